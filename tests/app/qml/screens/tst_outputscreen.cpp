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
// High enough for every row of the columns to be in view without scrolling.
const QSize kTallView(480, 1200);

} // namespace

// The outputs screen's edits, with the screen loaded but never shown (the delay list unread).
class tst_OutputScreen : public ViewTestBase
{
    Q_OBJECT

private slots:
    void gainEditsAreWrittenInsideTheGainFlag();
    void patchBulletFlipsOnlyItsBit();
    void linkChecksAndAbsoluteLink();
    void compressorSwitchReachesTheLinkedOutputsInListOrder_data();
    void compressorSwitchReachesTheLinkedOutputsInListOrder();
    void compressorThumbnailKeepsValuesMissingFromTheLists();
    void editingControlsRefuseWhileReadOnly_data();
    void editingControlsRefuseWhileReadOnly();
    void frontGainRowByDeviceType();

private:
    bool loadScreen(int deviceType = 0)
    {
        return ScreenTest::loadScreen(
            *m_fx, kOutputScreen, deviceType, kTallView, {QStringLiteral("gainField0")});
    }
    ZrqModel* model() const { return m_fx->model(); }
    ZrqOutputListModel* outputs() const
    {
        return qobject_cast<ZrqOutputListModel*>(model()->outputList());
    }
    ZrqOutputItem* output(int index) const { return model()->getOutput(index); }
};

void tst_OutputScreen::gainEditsAreWrittenInsideTheGainFlag()
{
    QVERIFY(loadScreen());
    ZrqOutputItem* edited = output(1);
    QList<QList<quint8>> writes;
    QList<bool> flagsAtWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteGains, this, [&](QList<quint8> gains) {
        writes << gains;
        flagsAtWrites << edited->isEditingGain();
    });

    struct Edit
    {
        const char* control;
        const char* gesture;
        quint8 startGain;
        quint8 expectedGain;
    };
    // The slider is in dB: device value (dB + 18) x 2.
    const Edit edits[] = {
        {"gainField1", "wheelUp", 40, 41},
        {"gainField1", "wheelDown", 40, 39},
        {"gainSlider1", "dragToTheEnd", 40, 72},
        {"gainSlider1", "doubleClick", 40, 36},
    };
    for (const Edit& edit : edits) {
        const QByteArray what = QByteArray(edit.control) + ' ' + edit.gesture;
        // Straight to the outputs: the model holds device values back after an edit.
        output(0)->updateGain(30);
        edited->updateGain(edit.startGain);
        output(2)->updateGain(50);
        writes.clear();
        flagsAtWrites.clear();
        QQuickItem* item = m_fx->item(QString::fromLatin1(edit.control));
        QVERIFY2(item, what);
        const QByteArray gesture(edit.gesture);
        if (gesture.startsWith("wheel")) {
            // In the outputs' list the field takes the wheel once the user has chosen it.
            QQuickItem* number = child(item, QStringLiteral("slideFieldTextArea"));
            m_fx->click(number);
            m_fx->wheel(number, gesture == "wheelUp" ? 120 : -120);
        } else if (gesture == "dragToTheEnd") {
            const QPointF beyond(item->width() + 40, item->height() / 2);
            m_fx->press(child(item, QStringLiteral("sliderHandle")));
            m_fx->move(item, beyond);
            m_fx->release(item, Qt::LeftButton, beyond);
        } else {
            m_fx->doubleClick(item);
        }
        QVERIFY2(int(edited->gain()) == edit.expectedGain, what);
        QVERIFY2(!writes.isEmpty(), what);
        QVERIFY2(writes.last() == (QList<quint8> {30, edit.expectedGain, 50}), what);
        QVERIFY2(!flagsAtWrites.contains(false), what);
        QVERIFY2(!edited->isEditingGain(), what);
        QCOMPARE(
            m_fx->item("gainSlider1")->property("value").toReal(), edit.expectedGain / 2.0 - 18);
    }
    // 36 is 0 dB, on the slider and in the field.
    QCOMPARE(child(m_fx->item("gainField1"), "slideFieldText")->property("text").toString(),
        QStringLiteral("0.0"));
}

void tst_OutputScreen::patchBulletFlipsOnlyItsBit()
{
    QVERIFY(loadScreen());
    ZrqOutputItem* edited = output(2);
    edited->updatePatch(3);
    QList<int> writes;
    QList<bool> flagsAtWrites;
    connect(
        model(), &ZrqModel::notifyRequestToWriteOutputPatch, this, [&](int channel, uchar patch) {
            QCOMPARE(channel, 2);
            writes << patch;
            flagsAtWrites << edited->isEditingPatch();
        });

    struct Click
    {
        const char* bullet;
        int expectedPatch;
    };
    // From both inputs: each bullet once off and on again, through no input at all.
    const Click clicks[] = {{"L", 2}, {"R", 0}, {"L", 1}, {"R", 3}, {"R", 1}, {"L", 0}};
    QQuickItem* attenuation = m_fx->item("patchAttenuation2");
    QVERIFY(attenuation->isVisible());
    for (const Click& click : clicks) {
        m_fx->click(m_fx->item(QStringLiteral("patchBullet%1%2").arg(click.bullet).arg(2)));
        QCOMPARE(int(edited->patch()), click.expectedPatch);
        QCOMPARE(writes.last(), click.expectedPatch);
        QCOMPARE(attenuation->isVisible(), click.expectedPatch == 3);
    }
    QCOMPARE(writes.size(), 6);
    QVERIFY(!flagsAtWrites.contains(false));
    QVERIFY(!edited->isEditingPatch());
    QCOMPARE(int(output(0)->patch()), 0);
}

void tst_OutputScreen::linkChecksAndAbsoluteLink()
{
    QVERIFY(loadScreen());
    WriteSpies writes(model());
    QQuickItem* check = m_fx->item("linkCheck2");

    m_fx->click(check);
    QVERIFY(output(2)->isLinked());
    QVERIFY(!output(0)->isLinked());
    QTRY_COMPARE(m_fx->item("gainLinkIcon2")->opacity(), 1.0);
    m_fx->click(check);
    QVERIFY(!output(2)->isLinked());
    // The checks follow the model too.
    outputs()->setIsLinked(1, true);
    QVERIFY(m_fx->item("linkCheck1")->property("isActivated").toBool());

    QQuickItem* absRel = m_fx->item("absoluteLinkSwitch");
    QVERIFY(!model()->isAbsoluteLink());
    QCOMPARE(absRel->property("currentIndex").toInt(), 1);
    m_fx->click(child(absRel, QStringLiteral("choice0")));
    QVERIFY(model()->isAbsoluteLink());
    m_fx->click(child(absRel, QStringLiteral("choice1")));
    QVERIFY(!model()->isAbsoluteLink());
    model()->setIsAbsoluteLink(true);
    QCOMPARE(absRel->property("currentIndex").toInt(), 0);
    QCOMPARE(writes.total(), 0);
}

void tst_OutputScreen::compressorSwitchReachesTheLinkedOutputsInListOrder_data()
{
    QTest::addColumn<QList<int>>("linked");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("expectedWrites");

    QTest::newRow("linked pair, switched on the last")
        << QList<int> {0, 2} << 2 << QList<int> {0, 2};
    QTest::newRow("unlinked beside a linked pair") << QList<int> {0, 2} << 1 << QList<int> {1};
}

void tst_OutputScreen::compressorSwitchReachesTheLinkedOutputsInListOrder()
{
    QFETCH(QList<int>, linked);
    QFETCH(int, clicked);
    QFETCH(QList<int>, expectedWrites);

    QVERIFY(loadScreen());
    for (int index : linked)
        outputs()->setIsLinked(index, true);
    QList<int> writes;
    QList<bool> flagsAtWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteCompressor, this,
        [&](int channel, uchar, uchar, uchar, bool isEnabled) {
            writes << channel;
            flagsAtWrites << (isEnabled && output(channel)->isEditingCompressor());
        });

    QQuickItem* thumbnail = m_fx->item(QStringLiteral("compressorThumbnail%1").arg(clicked));
    m_fx->click(child(thumbnail, QStringLiteral("compressorThumbnailSwitch")));

    QCOMPARE(writes, expectedWrites);
    QVERIFY(!flagsAtWrites.contains(false));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(output(i)->isCustomCompressionEnabled(), expectedWrites.contains(i));
        QVERIFY(!output(i)->isEditingCompressor());
    }
    QVERIFY(thumbnail->property("isOn").toBool());

    // And off again, the same way.
    m_fx->click(child(thumbnail, QStringLiteral("compressorThumbnailSwitch")));
    QCOMPARE(writes, expectedWrites + expectedWrites);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!output(i)->isCustomCompressionEnabled());
}

void tst_OutputScreen::compressorThumbnailKeepsValuesMissingFromTheLists()
{
    QVERIFY(loadScreen());
    QQuickItem* thumbnail = m_fx->item("compressorThumbnail0");
    // Threshold device value 80 is -20 dB; ratio 10 (100:1) the inverse 0.
    emit model()->compressorRead(0, 10, 0, 80, true);
    QTRY_COMPARE(thumbnail->property("threshold").toReal(), -20.0);
    QTRY_COMPARE(thumbnail->property("inverseCompressionRatio").toReal(), 0.0);
    QCOMPARE(thumbnail->property("minThreshold").toReal(), -60.0);
    QCOMPARE(thumbnail->property("maxThreshold").toReal(), 0.0);
    QVERIFY(thumbnail->property("isOn").toBool());

    output(0)->updateCompressionThreshold(200);
    output(0)->updateCompressionRatio(11);
    QCOMPARE(thumbnail->property("threshold").toReal(), -20.0);
    QCOMPARE(thumbnail->property("inverseCompressionRatio").toReal(), 0.0);
}

void tst_OutputScreen::editingControlsRefuseWhileReadOnly_data()
{
    QTest::addColumn<QString>("cause");

    QTest::newRow("locked") << "locked";
    QTest::newRow("hardware mode") << "hardware mode";
    QTest::newRow("no device") << "no device";
    QTest::newRow("device back, its values not read yet") << "not read";
}

void tst_OutputScreen::editingControlsRefuseWhileReadOnly()
{
    QFETCH(QString, cause);

    QVERIFY(loadScreen());
    model()->updateOutputGains({36, 36, 36});
    if (cause == QLatin1String("locked"))
        model()->updateSecurityStatus(QStringLiteral("locked"));
    else if (cause == QLatin1String("hardware mode"))
        model()->updateIsHwMode(true);
    else
        m_fx->setModelConnected(false);
    if (cause == QLatin1String("not read"))
        model()->onZrqConnected();
    QSignalSpy refusals(m_fx->root(), SIGNAL(readOnlyInteraction()));
    WriteSpies writes(model());

    // Each control and the part of it a finger touches; each touch moves, as on a slider.
    const QPair<const char*, const char*> controls[] = {
        {"gainField0", "slideFieldTextArea"},
        {"gainSlider0", nullptr},
        {"delayField0", "slideFieldHandle"},
        {"patchBulletL0", nullptr},
        {"compressorThumbnail0", "compressorThumbnailSwitch"},
    };
    int expectedRefusals = 0;
    for (const auto& control : controls) {
        QQuickItem* item = m_fx->item(QString::fromLatin1(control.first));
        QQuickItem* target
            = control.second ? child(item, QString::fromLatin1(control.second)) : item;
        QVERIFY2(target, control.first);
        const QPointF end(target->width() * 0.9, target->height() / 2);
        m_fx->press(target, Qt::LeftButton, QPointF(target->width() * 0.6, target->height() / 2));
        m_fx->move(target, end);
        m_fx->release(target, Qt::LeftButton, end);
        QVERIFY2(refusals.count() == ++expectedRefusals, control.first);
    }

    QCOMPARE(writes.total(), 0);
    QCOMPARE(int(output(0)->gain()), 36);
    QCOMPARE(int(output(0)->patch()), 0);
    QVERIFY(!output(0)->isCustomCompressionEnabled());
    QVERIFY(!output(0)->isEditingGain());
    QVERIFY(!output(0)->isEditingDelay());
}

void tst_OutputScreen::frontGainRowByDeviceType()
{
    QVERIFY(loadScreen(0));
    // An unknown type (the device gone) keeps the row of the last type known in its place.
    const QList<QPair<int, bool>> types {
        {0, true}, {1, true}, {2, false}, {3, false}, {255, false}, {1, true}, {255, true}};
    for (const auto& type : types) {
        model()->updateDeviceName(deviceNameOfType(type.first));
        QCOMPARE(model()->deviceType(), type.first);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_fx->item(QStringLiteral("frontGainRow%1").arg(i))->isVisible(), type.second);
        }
    }
    // Shown, never edited: a front-panel gain of 40 reads 2 dB, on the slider too.
    model()->updateFrontPanelGains({40, 36, 36});
    QCOMPARE(m_fx->item("frontGainSlider0")->property("value").toReal(), 2.0);
    QCOMPARE(child(m_fx->item("frontGainField0"), "slideFieldText")->property("text").toString(),
        QStringLiteral("2.0"));
    QVERIFY(m_fx->item("frontGainField0")->property("isReadOnly").toBool());
    QVERIFY(m_fx->item("frontGainSlider0")->property("isReadOnly").toBool());
}

QTEST_MAIN(tst_OutputScreen)
#include "tst_outputscreen.moc"
