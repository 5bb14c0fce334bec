#include "screentestsupport.h"

#include "ZrqOutputItem.h"
#include "ZrqOutputListModel.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using ScreenTest::child;
using ScreenTest::deviceNameOfType;
using ScreenTest::WriteSpies;

namespace {

const QString kOutputScreen = QStringLiteral("qrc:/Views/ApplicationView/OutputScreen.qml");
const QSize kTallView(480, 1200);
const QSize kDesignView(480, 320);

} // namespace

// The outputs screen once shown: the delay list it reads then, its panels, the polling pause
// while scrolling, its keys, and screenshots.
class tst_OutputScreenShown : public ViewTestBase
{
    Q_OBJECT

private slots:
    void delayEditsAndUnitsInEveryColumn();
    void delayFieldHoldsTheDevicesDelay();
    void doubleClickGoesBackToTheDelayHeld_data();
    void doubleClickGoesBackToTheDelayHeld();
    void panelsOpenOverTheScreenAndAreReleased();
    void scrollingPausesPollingAndEscapeLeaves();
    void screenshots();

private:
    // Loaded, then shown: "output" is the active screen and the delay list has been read.
    bool showScreen(int deviceType = 0, QSize size = kTallView)
    {
        if (!ScreenTest::loadScreen(
                *m_fx, kOutputScreen, deviceType, size, {QStringLiteral("gainField0")}))
            return false;
        model()->setActiveScreen(QStringLiteral("output"));
        QQuickItem* field = m_fx->item(QStringLiteral("delayField0"));
        return QTest::qWaitFor(
            [field] {
                return field->property("isLoaded").toBool()
                    && !field->property("unitText").toString().isEmpty();
            },
            ScreenTest::kListLoadTimeoutMs);
    }
    ZrqModel* model() const { return m_fx->model(); }
    ZrqOutputListModel* outputs() const
    {
        return qobject_cast<ZrqOutputListModel*>(model()->outputList());
    }
    ZrqOutputItem* output(int index) const { return model()->getOutput(index); }
    QString fieldText(const QString& field, const char* part = "slideFieldText") const
    {
        return child(m_fx->item(field), QString::fromLatin1(part))->property("text").toString();
    }
};

void tst_OutputScreenShown::delayEditsAndUnitsInEveryColumn()
{
    QVERIFY(showScreen());
    model()->updateOutputDelays({39, 100, 2280});
    ZrqOutputItem* edited = output(1);
    QList<QList<quint16>> writes;
    QList<bool> flagsAtWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteDelays, this, [&](QList<quint16> delays) {
        writes << delays;
        flagsAtWrites << edited->isEditingDelay();
    });

    // Two decimals, no "k": 39 is 3.25 ms, 2280 is 190.00 ms.
    QCOMPARE(fieldText("delayField0"), QStringLiteral("3.25"));
    QCOMPARE(fieldText("delayField2"), QStringLiteral("190.00"));
    QCOMPARE(fieldText("delayField2", "slideFieldUnit"), QStringLiteral("ms"));

    // In the outputs' list the field takes the wheel once the user has chosen it.
    QQuickItem* textArea = child(m_fx->item("delayField1"), QStringLiteral("slideFieldTextArea"));
    m_fx->click(textArea);
    m_fx->wheel(textArea, 120);
    QCOMPARE(int(edited->delay()), 101);
    m_fx->wheel(textArea, -120);
    m_fx->wheel(textArea, -120);
    QCOMPARE(int(edited->delay()), 99);
    QCOMPARE(writes.size(), 3);
    QCOMPARE(writes.last(), (QList<quint16> {39, 99, 2280}));
    QVERIFY(!flagsAtWrites.contains(false));
    QVERIFY(!edited->isEditingDelay());

    // A unit chosen in one column: every column follows, through the outputs' unit index.
    WriteSpies unitWrites(model());
    const struct
    {
        const char* clickedField;
        int unit;
        const char* label;
        const char* texts[3];
    } choices[] = {
        {"delayField1", 1, "m", {"1.11", "2.81", "64.60"}},
        {"delayField2", 2, "ft", {"3.63", "9.20", "211.94"}},
        {"delayField0", 0, "ms", {"3.25", "8.25", "190.00"}},
    };
    for (const auto& choice : choices) {
        m_fx->click(child(m_fx->item(QString::fromLatin1(choice.clickedField)),
            QStringLiteral("slideFieldUnit")));
        for (int i = 0; i < 3; ++i) {
            const QString field = QStringLiteral("delayField%1").arg(i);
            QCOMPARE(output(i)->delayUnitOfMeasureIndex(), choice.unit);
            QCOMPARE(fieldText(field, "slideFieldUnit"), QString::fromLatin1(choice.label));
            QCOMPARE(fieldText(field), QString::fromLatin1(choice.texts[i]));
        }
    }
    // A unit is a way of showing, not a setting of the device.
    QCOMPARE(unitWrites.total(), 0);
}

// A delay field shows the delay the device holds, also one beyond the delay list's last row, and
// what the user types is compared with it; a press and release of a delay's handle that takes no
// step changes nothing, on its output or on a linked one. Main L is output 0, Main R output 2.
void tst_OutputScreenShown::delayFieldHoldsTheDevicesDelay()
{
    QVERIFY(showScreen());
    QList<QList<quint16>> writes;
    connect(model(), &ZrqModel::notifyRequestToWriteDelays, this,
        [&](QList<quint16> delays) { writes << delays; });
    WriteSpies allWrites(model());
    // Straight to the outputs: the model holds device values back after an edit.
    const auto hold = [this](quint16 mainL, quint16 mainR) {
        output(0)->updateDelay(mainL);
        output(1)->updateDelay(0);
        output(2)->updateDelay(mainR);
    };
    const auto type = [this](const QString& field, const QString& text) {
        m_fx->click(child(m_fx->item(field), QStringLiteral("slideFieldTextArea")));
        for (const QChar c : text)
            QTest::keyClick(m_fx->view(), c.toLatin1());
        m_fx->key(Qt::Key_Return);
    };

    // 2400 is 200 ms, in each unit as the list computes its rows.
    hold(2040, 2400);
    const struct
    {
        const char* unit;
        const char* text;
    } shown[] = {{"m", "68.00"}, {"ft", "223.10"}, {"ms", "200.00"}};
    for (const auto& unit : shown) {
        m_fx->click(child(m_fx->item("delayField2"), QStringLiteral("slideFieldUnit")));
        QCOMPARE(fieldText("delayField2", "slideFieldUnit"), QString::fromLatin1(unit.unit));
        QCOMPARE(fieldText("delayField2"), QString::fromLatin1(unit.text));
    }
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("delay200ms")));

    // Still clicks and vertical moves on Main R's handle, unlinked and linked.
    const struct
    {
        const char* link;
        quint16 mainL;
        quint16 mainR;
    } links[] = {{"none", 2040, 2400}, {"Abs", 2040, 2280}, {"Rel", 2220, 2400}};
    QQuickItem* handle = child(m_fx->item("delayField2"), QStringLiteral("slideFieldHandle"));
    const QPointF centre(handle->width() / 2, handle->height() / 2);
    for (const auto& link : links) {
        const bool isLinked = qstrcmp(link.link, "none") != 0;
        outputs()->setIsLinked(0, isLinked);
        outputs()->setIsLinked(2, isLinked);
        model()->setIsAbsoluteLink(qstrcmp(link.link, "Abs") == 0);
        for (const QList<QPointF>& moves : {QList<QPointF> {},
                 QList<QPointF> {centre + QPointF(0, 15), centre + QPointF(1, 30)}}) {
            const QByteArray what = QByteArray(link.link) + (moves.isEmpty() ? " click" : " move");
            hold(link.mainL, link.mainR);
            m_fx->press(handle, Qt::LeftButton, centre);
            QPointF at = centre;
            for (const QPointF& point : moves)
                m_fx->move(handle, at = point);
            m_fx->release(handle, Qt::LeftButton, at);
            QVERIFY2(allWrites.total() == 0, what);
            QVERIFY2(output(0)->delay() == link.mainL, what);
            QVERIFY2(output(2)->delay() == link.mainR, what);
            QVERIFY2(!output(2)->isEditingDelay(), what);
        }
    }

    // Relative link at 170 and 190 ms: 185 typed into Main L raises Main R no further.
    hold(2040, 2280);
    type(QStringLiteral("delayField0"), QStringLiteral("185"));
    QCOMPARE(writes, (QList<QList<quint16>> {{2220, 0, 2280}}));
    QCOMPARE(fieldText("delayField2"), QStringLiteral("190.00"));

    // Unlinked, over 200 ms: the value shown typed again is no change; 190 is.
    outputs()->setIsLinked(0, false);
    outputs()->setIsLinked(2, false);
    writes.clear();
    hold(2040, 2400);
    type(QStringLiteral("delayField2"), QStringLiteral("200"));
    QCOMPARE(writes.size(), 0);
    type(QStringLiteral("delayField2"), QStringLiteral("190"));
    QCOMPARE(writes, (QList<QList<quint16>> {{2040, 0, 2280}}));
    QCOMPARE(fieldText("delayField2"), QStringLiteral("190.00"));

    // Relative link, Main L at 194.33 ms, past the list's end, and Main R at 175 ms: 205 typed
    // into Main L asks for more than the list's end, which is less: neither output is written.
    // Over 166.67 ms, 205 takes Main L to the list's end, and Main R as far as the list goes.
    outputs()->setIsLinked(0, true);
    outputs()->setIsLinked(2, true);
    model()->setIsAbsoluteLink(false);
    writes.clear();
    hold(2332, 2100);
    type(QStringLiteral("delayField0"), QStringLiteral("205"));
    QCOMPARE(writes.size(), 0);
    QCOMPARE(int(output(0)->delay()), 2332);
    QCOMPARE(int(output(2)->delay()), 2100);
    QCOMPARE(fieldText("delayField0"), QStringLiteral("194.33"));
    hold(2000, 2100);
    type(QStringLiteral("delayField0"), QStringLiteral("205"));
    QCOMPARE(writes.last(), (QList<quint16> {2280, 0, 2280}));
}

void tst_OutputScreenShown::doubleClickGoesBackToTheDelayHeld_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QList<QList<quint16>>>("written"); // one write per output the link changes

    QTest::newRow("unlinked") << "none" << QList<QList<quint16>> {{0, 0, 2100}, {2332, 0, 2100}};
    QTest::newRow("Abs: Main R takes Main L's value")
        << "Abs" << QList<QList<quint16>> {{0, 0, 2100}, {0, 0, 0}, {2332, 0, 0}, {2332, 0, 2332}};
    QTest::newRow("Rel: Main R moves by Main L's change, within the list")
        << "Rel" << QList<QList<quint16>> {{0, 0, 2100}, {0, 0, 0}, {2332, 0, 0}, {2332, 0, 2280}};
}

// A double click on Main L's delay handle, 194.33 ms read from the device (past the list's end at
// 190 ms), resets it to 0 and the next goes back to 194.33 ms, as the device held it; a linked
// Main R (175 ms) follows as its link does.
void tst_OutputScreenShown::doubleClickGoesBackToTheDelayHeld()
{
    QFETCH(QString, link);
    QFETCH(QList<QList<quint16>>, written);
    QVERIFY(showScreen());
    const bool isLinked = link != QLatin1String("none");
    outputs()->setIsLinked(0, isLinked);
    outputs()->setIsLinked(2, isLinked);
    model()->setIsAbsoluteLink(link == QLatin1String("Abs"));
    // Straight to the outputs: the model holds device values back after an edit.
    output(0)->updateDelay(2332);
    output(1)->updateDelay(0);
    output(2)->updateDelay(2100);
    QList<QList<quint16>> writes;
    connect(model(), &ZrqModel::notifyRequestToWriteDelays, this,
        [&](QList<quint16> delays) { writes << delays; });
    QQuickItem* handle = child(m_fx->item("delayField0"), QStringLiteral("slideFieldHandle"));

    m_fx->doubleClick(handle);
    QCOMPARE(fieldText("delayField0"), QStringLiteral("0.00"));
    m_fx->doubleClick(handle);
    QCOMPARE(writes, written);
    QCOMPARE(fieldText("delayField0"), QStringLiteral("194.33"));
    QVERIFY(!output(0)->isEditingDelay());
}

void tst_OutputScreenShown::panelsOpenOverTheScreenAndAreReleased()
{
    QVERIFY(showScreen());
    WriteSpies writes(model());

    // A click on a compressor thumbnail, away from its switch.
    m_fx->click(m_fx->item("compressorThumbnail1"), Qt::LeftButton, QPointF(10, 10));
    QVERIFY(output(1)->isSelected());
    QVERIFY(!output(0)->isSelected());
    QCOMPARE(model()->activeScreen(), QStringLiteral("compressor"));
    QCOMPARE(m_fx->eval("currentOutputIndex").toInt(), 1);
    QQuickItem* compressorPanel = m_fx->item("compressorPanel");
    QTRY_COMPARE(compressorPanel->opacity(), 1.0);
    QVERIFY(!m_fx->item("speakerPanel")->isVisible());
    ScreenTest::closePanel(*m_fx, compressorPanel, QStringLiteral("compressorPanelLoader"));
    QCOMPARE(model()->activeScreen(), QStringLiteral("output"));
    QTRY_VERIFY(!compressorPanel->isVisible());
    QTRY_VERIFY(!m_fx->object("compressorPanelLoader")->property("active").toBool());

    // A click on a speaker's info row.
    QQuickItem* speakerPanel = m_fx->item("speakerPanel");
    m_fx->click(m_fx->item("outputName2"));
    QCOMPARE(model()->activeScreen(), QStringLiteral("speakerAndMode"));
    QCOMPARE(m_fx->eval("currentOutputIndex").toInt(), 2);
    QVERIFY(m_fx->object("speakerPanelLoader")->property("active").toBool());
    QTRY_COMPARE(speakerPanel->opacity(), 1.0);
    // The veil keeps clicks from the screen below.
    m_fx->click(speakerPanel, Qt::LeftButton, QPointF(5, speakerPanel->height() - 5));
    QCOMPARE(model()->activeScreen(), QStringLiteral("speakerAndMode"));
    m_fx->eval("editSpeaker(1)");
    QCOMPARE(m_fx->eval("currentOutputIndex").toInt(), 1);
    ScreenTest::closePanel(*m_fx, speakerPanel, QStringLiteral("speakerPanelLoader"));
    QCOMPARE(model()->activeScreen(), QStringLiteral("output"));
    QTRY_VERIFY(!speakerPanel->isVisible());
    QTRY_VERIFY(!m_fx->object("speakerPanelLoader")->property("active").toBool());
    QCOMPARE(writes.total(), 0);
}

void tst_OutputScreenShown::scrollingPausesPollingAndEscapeLeaves()
{
    QVERIFY(showScreen(0, kDesignView));
    QQuickItem* flickable = m_fx->item("outputFlickable");
    QVERIFY(flickable->property("interactive").toBool());
    QTRY_VERIFY(m_fx->root()->hasActiveFocus());

    QQuickItem* start = m_fx->item("outputName1");
    const QPointF from(start->width() / 2, 80);
    m_fx->press(start, Qt::LeftButton, from);
    for (int step = 1; step <= 5; ++step)
        m_fx->move(start, from - QPointF(0, 20 * step));
    QTRY_VERIFY(flickable->property("dragging").toBool());
    QCOMPARE(model()->activeScreen(), QStringLiteral("invalid"));
    m_fx->release(start, Qt::LeftButton, from - QPointF(0, 100));
    QCOMPARE(model()->activeScreen(), QStringLiteral("output"));
    QVERIFY(flickable->property("contentY").toReal() > 0);
    // The press became a drag, not a click on the speaker.
    QVERIFY(!m_fx->item("speakerPanel")->isVisible());

    // Escape leaves while the screen is the current one, and only then.
    QSignalSpy back(m_fx->root(), SIGNAL(backButtonClicked()));
    QTRY_VERIFY(m_fx->root()->hasActiveFocus());
    m_fx->key(Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
    model()->setActiveScreen(QStringLiteral("main"));
    QVERIFY(!m_fx->root()->hasActiveFocus());
    m_fx->key(Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
    m_fx->click(m_fx->item("outputBackButton"));
    QCOMPARE(back.count(), 2);
}

void tst_OutputScreenShown::screenshots()
{
    m_fx->setDevicePixelRatio(2);
    QVERIFY(showScreen(0, kDesignView * 2));
    model()->updateSpeakerPreset(QStringLiteral("AA1"), QStringLiteral("AS0"));
    model()->updateOutputGains({36, 30, 36});
    model()->updateFrontPanelGains({40, 36, 40});
    model()->updateOutputDelays({24, 0, 24});
    model()->updateOutputMeters({180, 120, 180});
    outputs()->setIsLinked(0, true);
    outputs()->setIsLinked(2, true);
    output(0)->updatePatch(1);
    output(1)->updatePatch(3);
    output(2)->updatePatch(2);
    emit model()->compressorRead(1, 5, 0, 90, true);
    QTRY_COMPARE(m_fx->item("compressorThumbnail1")->property("threshold").toReal(), -15.0);
    QQuickItem* flickable = m_fx->item("outputFlickable");
    for (int deviceType : {0, 3}) {
        model()->updateDeviceName(deviceNameOfType(deviceType));
        flickable->setProperty("contentY", 0);
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("type%1-top").arg(deviceType)));
        flickable->setProperty(
            "contentY", flickable->property("contentHeight").toReal() - flickable->height());
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("type%1-bottom").arg(deviceType)));
    }
}

QTEST_MAIN(tst_OutputScreenShown)
#include "tst_outputscreenshown.moc"
