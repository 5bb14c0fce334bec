#include "EqEditorTestBase.h"

#include "ZrqEqBand.h"

#include <QQuickWindow>
#include <QSignalSpy>

using namespace EqTest;

// The EQ editor's band list, add buttons, notices and toolbar.
class tst_PreProcessingEq : public EqEditorTestBase
{
    Q_OBJECT

private slots:
    void addButtonPlacesTheNewBand_data();
    void addButtonPlacesTheNewBand();
    void fullEqRefusesANewBand();
    void doubleClickAddsABandAtThePoint();
    void bandListEditsTheSelectedBand();
    void qFieldsShowTheBandsQ();
    void doubleClickGoesBackOnlyToTheBandsOwnValue_data();
    void doubleClickGoesBackOnlyToTheBandsOwnValue();
    void toolbarActsOnTheLinkedPair();
    void clearLeavesTheButtonsBesideItInPlace();
    void toolbarThatCannotEditLooksItAndRefuses_data();
    void toolbarThatCannotEditLooksItAndRefuses();
};

void tst_PreProcessingEq::addButtonPlacesTheNewBand_data()
{
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty") << QList<int>() << 0;
    // 80 + (120 - 80) / 6 = 86.67: the integer part.
    QTest::newRow("two used") << QList<int> {40, 80} << 86;
    QTest::newRow("seven used") << QList<int> {10, 20, 30, 40, 50, 60, 70} << 120;
}

void tst_PreProcessingEq::addButtonPlacesTheNewBand()
{
    QFETCH(QList<int>, used);
    QFETCH(int, expected);

    QVERIFY(loadEditor());
    for (int frequency : used)
        eq()->addBand(uchar(frequency), kGain0, kQ1p4, true, kBell);

    m_fx->click(m_fx->item(QStringLiteral("reducedAddButton")));
    QCOMPARE(eq()->usedBandCount(), used.size() + 1);
    const RVEQBand* band = eq()->selectedBand();
    QVERIFY(band);
    QCOMPARE(int(band->frequency()), expected);
    QCOMPARE(int(band->gain()), int(kGain0));
    QCOMPARE(int(band->qualityFactor()), int(kQ1p4));
    QCOMPARE(int(band->bandType()), int(kBell));
    QVERIFY(band->isEnabled());
    if (used.isEmpty())
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("reduced")));
}

void tst_PreProcessingEq::fullEqRefusesANewBand()
{
    QVERIFY(loadEditor());
    for (int i = 0; i < 8; ++i)
        eq()->addBand(uchar(10 * i), kGain0, kQ1p4, true, kBell);
    QVERIFY(eq()->isFull());
    QObject* notice = m_fx->object(QStringLiteral("maxBandsPopup"));
    QCOMPARE(notice->property("popupText").toString(),
        QStringLiteral("Maximum number of bands reached"));
    QSignalSpy writes(m_fx->model(), &ZrqModel::notifyRequestToWriteEq);

    m_fx->click(m_fx->item(QStringLiteral("reducedAddButton")));
    QTRY_VERIFY(notice->property("visible").toBool());
    // It hides itself.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->property("visible").toBool(), 8000);
    m_fx->doubleClick(plot(), plotPoint(15000, 12));
    QTRY_VERIFY(notice->property("visible").toBool());
    QCOMPARE(eq()->usedBandCount(), 8);
    QCOMPARE(writes.count(), 0);
}

void tst_PreProcessingEq::doubleClickAddsABandAtThePoint()
{
    QVERIFY(loadEditor());
    eq()->addBand(kHz100, kGain0, kQ0p7, true, kHighPass);

    m_fx->doubleClick(plot(), plotPoint(2000, -6));
    QCOMPARE(eq()->usedBandCount(), 2);
    const RVEQBand* band = eq()->selectedBand();
    QVERIFY(band);
    QCOMPARE(band->deviceIndex(), 1);
    QCOMPARE(int(band->frequency()), int(kHz2000));
    QCOMPARE(int(band->gain()), int(kGainMinus6));
    QCOMPARE(int(band->qualityFactor()), int(kQ1p4));
    QCOMPARE(band->displayIndex(), 2);
}

void tst_PreProcessingEq::bandListEditsTheSelectedBand()
{
    QVERIFY(loadEditor(0, QSize(900, 600)));
    QVERIFY(m_fx->item(QStringLiteral("eqFullBar"))->isVisible());
    m_fx->click(m_fx->item(QStringLiteral("eqAddButton")));
    eq()->addBand(kHz2000, kGainPlus6, kQ1p4, true, kBell);
    eq()->clearSelected();
    QTRY_VERIFY(m_fx->item(QStringLiteral("eqBandRow_1")));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("full")));

    // A row click selects; the type menu sets the type.
    m_fx->click(m_fx->item(QStringLiteral("eqBandRow_1")), Qt::LeftButton, QPointF(5, 5));
    QCOMPARE(eq()->selectedBandId(), 1);
    m_fx->click(bandRowItem(0, QStringLiteral("bandTypeButton")));
    QCOMPARE(eq()->selectedBandId(), 0);
    QTRY_VERIFY(m_fx->item(QStringLiteral("eqTypeMenu"))->isVisible());
    m_fx->click(m_fx->item(QStringLiteral("eqTypeEntry_4")));
    QCOMPARE(int(eq()->bandAt(0)->bandType()), int(kHighShelf));
    QVERIFY(!m_fx->item(QStringLiteral("eqTypeMenu"))->isVisible());

    // A wheel over the frequency field, once chosen by a click on its number, moves one row.
    QQuickItem* frequency = childOf(
        bandRowItem(1, QStringLiteral("bandFrequencyField")), QStringLiteral("slideFieldTextArea"));
    m_fx->click(frequency);
    m_fx->wheel(frequency, 120);
    QCOMPARE(eq()->selectedBandId(), 1);
    QCOMPARE(int(eq()->bandAt(1)->frequency()), kHz2000 + 1);

    // Switching a band off removes its handle.
    QVERIFY(m_fx->item(QStringLiteral("eqHandle_1")));
    m_fx->click(
        childOf(bandRowItem(1, QStringLiteral("bandOnOff")), QStringLiteral("bandSwitchArea")));
    QVERIFY(!eq()->bandAt(1)->isEnabled());
    QTRY_VERIFY(!m_fx->item(QStringLiteral("eqHandle_1")));

    // More: paste is inert until a band was copied.
    m_fx->click(bandRowItem(0, QStringLiteral("bandMoreButton")));
    QTRY_VERIFY(eq()->bandAt(0)->isMoreOpen());
    QVERIFY(!bandRowItem(0, QStringLiteral("bandPasteButton"))->property("clickEnabled").toBool());
    m_fx->click(bandRowItem(0, QStringLiteral("bandPasteButton")));
    QCOMPARE(int(eq()->bandAt(0)->frequency()), 0);
    m_fx->click(bandRowItem(1, QStringLiteral("bandMoreButton")));
    QTRY_VERIFY(bandRowItem(1, QStringLiteral("bandCopyButton"))->isVisible());
    m_fx->click(bandRowItem(1, QStringLiteral("bandCopyButton")));
    QVERIFY(eq()->hasCopy());
    m_fx->click(bandRowItem(0, QStringLiteral("bandMoreButton")));
    QTRY_VERIFY(bandRowItem(0, QStringLiteral("bandPasteButton"))->isVisible());
    m_fx->click(bandRowItem(0, QStringLiteral("bandPasteButton")));
    QCOMPARE(int(eq()->bandAt(0)->frequency()), kHz2000 + 1);
    QCOMPARE(int(eq()->bandAt(0)->gain()), int(kGainPlus6));
    QCOMPARE(int(eq()->bandAt(0)->bandType()), int(kBell));

    // Remove, then the Delete key on the selected band.
    QVERIFY(bandRowItem(0, QStringLiteral("bandRemoveButton"))->isVisible());
    m_fx->click(bandRowItem(0, QStringLiteral("bandRemoveButton")));
    QVERIFY(!eq()->bandAt(0)->isUsed());
    m_fx->click(m_fx->item(QStringLiteral("eqBandRow_1")), Qt::LeftButton, QPointF(5, 5));
    m_fx->key(Qt::Key_Delete);
    QCOMPARE(eq()->usedBandCount(), 0);
}

// The Q a band holds is the Q its fields show, its curve draws and the device is sent: a shelf
// read from the device with Q 2.0 shows 2.00, and a Bell of Q 2.0 made a shelf from the type
// menu is written, drawn and shown at Q 1.40.
void tst_PreProcessingEq::qFieldsShowTheBandsQ()
{
    QVERIFY(loadEditor(0, QSize(900, 600)));
    eq()->addBand(kHz100, kGainPlus6, kQ2, true, kHighShelf);
    eq()->addBand(kHz1000, kGainPlus6, kQ2, true, kBell);
    eq()->clearSelected();
    QTRY_VERIFY(m_fx->item(QStringLiteral("eqBandRow_1")));
    const auto qText = [this](int band) {
        return childOf(
            bandRowItem(band, QStringLiteral("bandQField")), QStringLiteral("slideFieldText"))
            ->property("text")
            .toString();
    };
    QCOMPARE(qText(0), QStringLiteral("2.00"));
    QCOMPARE(qText(1), QStringLiteral("2.00"));
    QList<int> writtenQ;
    connect(m_fx->model(), &ZrqModel::notifyRequestToWriteEq, this,
        [&](int, bool, QList<ZrqEqBand*> bands) { writtenQ << bands.at(1)->qualityFactor(); });

    m_fx->click(bandRowItem(1, QStringLiteral("bandTypeButton")));
    QTRY_VERIFY(m_fx->item(QStringLiteral("eqTypeMenu"))->isVisible());
    m_fx->click(m_fx->item(QStringLiteral("eqTypeEntry_5")));
    QCOMPARE(int(eq()->bandAt(1)->bandType()), int(kLowShelf));
    QCOMPARE(writtenQ, QList<int> {kQ1p4});
    QCOMPARE(int(eq()->bandAt(1)->qualityFactor()), int(kQ1p4));
    QCOMPARE(qText(1), QStringLiteral("1.40"));
    QCOMPARE(qText(0), QStringLiteral("2.00"));
    QCOMPARE(bandRowItem(1, QStringLiteral("bandOnOff"))->property("q").toReal(), 1.4);
    // The curve draws the two shelves with the Q each holds.
    const QString expected = QStringLiteral(
        "(function() {"
        "  var high = RVEQBiquadFilter.coefficients(4, 100 / 48000, 6, 2.0);"
        "  var low = RVEQBiquadFilter.coefficients(5, 1000 / 48000, 6, 1.4);"
        "  var levels = [];"
        "  for (var i = 0; i < control.frequencies.length; ++i) {"
        "    var f = control.frequencies[i] / 48000;"
        "    levels.push(20 * Math.log(RVEQBiquadFilter.magnitude(high, f)"
        "                              * RVEQBiquadFilter.magnitude(low, f)) / Math.LN10);"
        "  }"
        "  return levels;"
        "})()");
    QObject* curve = m_fx->object(QStringLiteral("eqCurve"));
    const auto curveIsExpected = [&] {
        const QVariantList levels = m_fx->eval(QStringLiteral("levels"), plot()).toList();
        const QVariantList reference = m_fx->eval(expected, curve).toList();
        if (levels.size() != 200 || reference.size() != 200)
            return false;
        for (int i = 0; i < 200; ++i) {
            if (!near(levels.at(i).toDouble(), reference.at(i).toDouble()))
                return false;
        }
        return true;
    };
    QTRY_VERIFY(curveIsExpected());

    // The reduced bar of the selected band shows the same.
    m_fx->eval(QStringLiteral("isBottomBarHidden = true"));
    QTRY_VERIFY(m_fx->item(QStringLiteral("eqReducedBar"))->isVisible());
    const auto reducedQText = [this] {
        return childOf(
            m_fx->item(QStringLiteral("reducedQField")), QStringLiteral("slideFieldText"))
            ->property("text")
            .toString();
    };
    QCOMPARE(reducedQText(), QStringLiteral("1.40"));
    preProcList()->setSelectedBandId(0, 0);
    QCOMPARE(reducedQText(), QStringLiteral("2.00"));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("shelfQ")));
}

void tst_PreProcessingEq::doubleClickGoesBackOnlyToTheBandsOwnValue_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("band"); // the band the last double click is on
    // the gains, or the Qs for a double click on a Q field, the last double click writes
    QTest::addColumn<QList<int>>("written");

    // Band 0 at +8 dB, band 1 at -6 dB or 0 dB. "reset" double-clicks the reduced bar's gain, or
    // row N's gain ("reset N") in the band list; "reset q" and "reset q N" the Q fields.
    const QSize reduced(800, 450);
    const QSize full(900, 600);
    const QList<int> none;
    QTest::newRow("reduced bar, another band at 0 dB chosen")
        << reduced << QStringList {"band 1 at 0", "choose 0", "reset", "choose 1", "reset"} << 1
        << none;
    QTest::newRow("reduced bar, another band away from 0 dB chosen: reset")
        << reduced << QStringList {"choose 0", "reset", "choose 1", "reset"} << 1
        << QList<int> {kGain0};
    QTest::newRow("reduced bar, another band reset: back to its own")
        << reduced << QStringList {"choose 0", "reset", "choose 1", "reset", "reset"} << 1
        << QList<int> {kGainMinus6};
    QTest::newRow("reduced bar, the same band chosen again")
        << reduced << QStringList {"choose 0", "reset", "choose 0", "reset"} << 0
        << QList<int> {kGainPlus8};
    QTest::newRow("band list, a band added in the freed row")
        << full << QStringList {"reset 0", "remove 0", "add", "reset 0"} << 0 << none;
    QTest::newRow("band list, the same band")
        << full << QStringList {"reset 0", "reset 0"} << 0 << QList<int> {kGainPlus8};
    // A shelf read from the device with Q 2.0, past the Q 1.4 its fields let the user set: the
    // way back is the Q it held.
    QTest::newRow("band list, a shelf's Q of 2.0 read: back to 2.0")
        << full << QStringList {"band 0 shelf", "reset q 0", "reset q 0"} << 0 << QList<int> {kQ2};
    QTest::newRow("reduced bar, a shelf's Q of 2.0 read: back to 2.0")
        << reduced << QStringList {"band 0 shelf", "choose 0", "reset q", "reset q"} << 0
        << QList<int> {kQ2};
}

// The value a double click on a gain or Q field goes back to is the band's own, as the band held
// it: a field that follows one band after another (the reduced bar's, a list row whose band was
// removed and another added in its place) never gives a band the value of the one before, and a
// value held past what the field lets the user set comes back whole.
void tst_PreProcessingEq::doubleClickGoesBackOnlyToTheBandsOwnValue()
{
    QFETCH(QSize, size);
    QFETCH(QStringList, steps);
    QFETCH(int, band);
    QFETCH(QList<int>, written);

    QVERIFY(loadEditor(0, size));
    eq()->addBand(kHz100, kGainPlus8, kQ1p4, true, kBell);
    eq()->addBand(kHz1000, kGainMinus6, kQ1p4, true, kBell);
    QTRY_VERIFY(m_fx->item(QStringLiteral("eqBandRow_1")));
    const bool isReduced = size.height() < 500;
    QCOMPARE(m_fx->item(QStringLiteral("eqReducedBar"))->isVisible(), isReduced);
    const bool isQ = steps.last().startsWith(QLatin1String("reset q"));
    const auto valueOf
        = [isQ](const auto* of) { return int(isQ ? of->qualityFactor() : of->gain()); };
    QList<int> writes;
    connect(m_fx->model(), &ZrqModel::notifyRequestToWriteEq, this,
        [&](int, bool, QList<ZrqEqBand*> bands) { writes << valueOf(bands.at(band)); });

    const auto resetField = [this](const QString& step) {
        QStringList words = step.split(QLatin1Char(' '));
        const bool isQField = words.size() > 1 && words.at(1) == QLatin1String("q");
        if (isQField)
            words.removeAt(1);
        QQuickItem* field = words.size() > 1
            ? bandRowItem(words.at(1).toInt(),
                isQField ? QStringLiteral("bandQField") : QStringLiteral("bandGainField"))
            : m_fx->item(
                isQField ? QStringLiteral("reducedQField") : QStringLiteral("reducedGainField"));
        return childOf(field, QStringLiteral("slideFieldHandle"));
    };
    for (const QString& step : steps.mid(0, steps.size() - 1)) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.at(0) == QLatin1String("band")) {
            RVEQBand* read = eq()->bandAt(words.at(1).toInt());
            if (words.at(2) == QLatin1String("shelf")) {
                read->updateBandType(kHighShelf);
                read->updateQualityFactor(kQ2);
            } else {
                read->updateGain(kGain0);
            }
        } else if (words.at(0) == QLatin1String("choose")) {
            preProcList()->setSelectedBandId(0, words.at(1).toInt());
        } else if (words.at(0) == QLatin1String("remove")) {
            m_fx->eval(QStringLiteral("removeBand(%1)").arg(words.at(1)));
        } else if (words.at(0) == QLatin1String("add")) {
            m_fx->click(m_fx->item(QStringLiteral("eqAddButton")));
        } else {
            m_fx->doubleClick(resetField(step));
        }
    }
    if (steps.contains(QStringLiteral("add")))
        QVERIFY(eq()->bandAt(band)->isUsed());
    const int held = valueOf(eq()->bandAt(band));
    writes.clear();

    m_fx->doubleClick(resetField(steps.last()));
    QCOMPARE(writes, written);
    QCOMPARE(valueOf(eq()->bandAt(band)), written.isEmpty() ? held : written.last());
}

void tst_PreProcessingEq::toolbarActsOnTheLinkedPair()
{
    QVERIFY(loadEditor());
    eq(0)->addBand(kHz1000, kGainPlus6, kQ1p4, true, kBell);
    eq(1)->addBand(kHz100, kGain0, kQ0p7, true, kHighPass);
    EqRecorder left(eq(0));
    EqRecorder right(eq(1));
    QQuickItem* paste = m_fx->item(QStringLiteral("eqPasteButton"));

    // Without a copy paste is faint and does nothing.
    QVERIFY(!preProcList()->hasEqCopy());
    QCOMPARE(paste->opacity(), 0.1);
    m_fx->click(paste);
    QVERIFY(left.events.isEmpty());
    m_fx->click(m_fx->item(QStringLiteral("eqCopyButton")));
    QVERIFY(preProcList()->hasEqCopy());
    QCOMPARE(paste->opacity(), 1.0);
    m_fx->click(paste);
    QCOMPARE(left.events.first(), QStringLiteral("editing"));
    QCOMPARE(left.events.last(), QStringLiteral("edited"));
    QCOMPARE(eq(0)->usedBandCount(), 1);

    // Linked: one title for both, no channel copy, and Clear and On/Off on both channels.
    preProcList()->toggleLinkEq();
    QCOMPARE(m_fx->item(QStringLiteral("eqTitleName"))->property("text").toString(),
        QStringLiteral("Left + Right"));
    QVERIFY(!paste->isVisible());
    QVERIFY(!m_fx->item(QStringLiteral("eqCopyButton"))->isVisible());
    QQuickItem* onOff = m_fx->item(QStringLiteral("eqOnOffButton"));
    QCOMPARE(onOff->property("text").toString(), QStringLiteral("On"));
    left.events.clear();
    m_fx->click(onOff);
    const QStringList switchedOff {"editing", "off", "write", "edited"};
    QCOMPARE(left.events, switchedOff);
    QCOMPARE(right.events, switchedOff);
    QCOMPARE(onOff->property("text").toString(), QStringLiteral("Off"));
    QTRY_VERIFY(m_fx->saveScreenshot(QStringLiteral("linkedOff")));

    left.events.clear();
    right.events.clear();
    m_fx->click(m_fx->item(QStringLiteral("eqClearButton")));
    QCOMPARE(eq(0)->usedBandCount(), 0);
    QCOMPARE(eq(1)->usedBandCount(), 0);
    QCOMPARE(left.events, QStringList({"editing", "write", "edited"}));
    QCOMPARE(right.events, QStringList({"editing", "write", "edited"}));
    QVERIFY(!m_fx->item(QStringLiteral("eqClearButton"))->isVisible());
}

// Clear hides as it empties the EQ: the buttons beside it stay under the pointer.
void tst_PreProcessingEq::clearLeavesTheButtonsBesideItInPlace()
{
    QVERIFY(loadEditor());
    eq(0)->addBand(kHz1000, kGainPlus6, kQ1p4, true, kBell);
    QQuickItem* clear = m_fx->item(QStringLiteral("eqClearButton"));
    QTRY_VERIFY(clear->isVisible());
    const QStringList names {QStringLiteral("eqCopyButton"), QStringLiteral("eqPasteButton"),
        QStringLiteral("eqOnOffButton")};
    const QList<QPointF> places = m_fx->scenePlacesAfterAFrame(names);
    QCOMPARE(places.size(), names.size());

    m_fx->click(clear);
    QCOMPARE(eq(0)->usedBandCount(), 0);
    QVERIFY(!clear->isVisible());
    QCOMPARE(m_fx->scenePlacesAfterAFrame(names), places);
}

void tst_PreProcessingEq::toolbarThatCannotEditLooksItAndRefuses_data()
{
    QTest::addColumn<QString>("state");
    // The on/off button's opacity against the plot's, which follows the EQ's values.
    QTest::addColumn<qreal>("onOffShare");

    // Faded with the EQ's values, as the rest of the editor.
    QTest::newRow("no device") << "offline" << 1.0;
    // The values are the device's and the rest looks as ever, but the EQ cannot be switched:
    // the button looks as a disabled button does.
    QTest::newRow("hardware mode") << "hardware mode" << 0.4;
}

// Where nothing can be edited, Clear and On/Off refuse as they are pressed, as every other
// control of the editor, and On/Off looks so; nothing is written.
void tst_PreProcessingEq::toolbarThatCannotEditLooksItAndRefuses()
{
    QFETCH(QString, state);
    QFETCH(qreal, onOffShare);

    QVERIFY(loadEditor());
    eq(0)->addBand(kHz1000, kGainPlus6, kQ1p4, true, kBell);
    EqRecorder left(eq(0));
    QSignalSpy writes(m_fx->model(), &ZrqModel::notifyRequestToWriteEq);
    QSignalSpy refused(m_fx->root(), SIGNAL(readOnlyInteraction()));
    QQuickItem* clear = m_fx->item(QStringLiteral("eqClearButton"));
    QQuickItem* onOff = m_fx->item(QStringLiteral("eqOnOffButton"));
    QQuickItem* plot = m_fx->item(QStringLiteral("eqControl"));
    QVERIFY(clear->isVisible());
    QCOMPARE(clear->opacity(), 1.0);
    QCOMPARE(onOff->opacity(), 1.0);

    if (state == QLatin1String("offline")) {
        m_fx->setModelConnected(false);
        QVERIFY(plot->opacity() < 0.5);
    } else {
        m_fx->model()->updateIsHwMode(true);
        QCOMPARE(plot->opacity(), 1.0);
    }
    QCOMPARE(clear->opacity(), plot->opacity());
    QCOMPARE(onOff->opacity(), onOffShare * plot->opacity());
    for (QQuickItem* button : {clear, onOff}) {
        const int before = refused.count();
        m_fx->press(button);
        QCOMPARE(refused.count(), before + 1);
        m_fx->release(button);
        QCOMPARE(refused.count(), before + 1);
    }
    QVERIFY(left.events.isEmpty());
    QCOMPARE(writes.count(), 0);
    QCOMPARE(eq(0)->usedBandCount(), 1);
    QVERIFY(eq(0)->isEnabled());
    QVERIFY(m_fx->saveScreenshot(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
}

QTEST_MAIN(tst_PreProcessingEq)
#include "tst_preprocessingeq.moc"
