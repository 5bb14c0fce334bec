/*
 * Drives the main screen's QML through a view fixture and a simulated USB device, and checks what
 * it shows online, offline, locked and idle. A test puts the device or the model into a state,
 * loads the screen, then reads properties of items found by object name, or clicks them and looks
 * at signals, pages and received frames. Tests that set the connection by hand run over a device
 * that does not answer, while those about polling or unplugging use one that does. What follows an
 * animation or a reply is waited for with the QTRY macros; the rest is compared at once.
 */
#include "ApplicationTestSupport.h"
#include "ViewFixture.h"

#include "HidSimulator.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kMainScreen = QStringLiteral("qrc:/Views/ApplicationView/MainScreen.qml");
// Longer than two polling ticks: eight replies or more come meanwhile.
constexpr int kQuietMs = 600;
// Frames the opening may still draw (its fades) before the screen is quiet.
constexpr int kMostSettlingFrames = 200;

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows of the
// slot it is named after. The helpers below only return false or null on failure, so their callers
// have to wrap them in QVERIFY to stop the test.
class tst_MainScreen : public ViewTestBase
{
    Q_OBJECT

private slots:
    void offlineTitleShowsTheLastConnection();
    void connectionDropsTheOfflineTexts();
    void lockButtonOnlyWhileConnectedAndLocked_data();
    void lockButtonOnlyWhileConnectedAndLocked();
    void lockButtonOpensThePinPageToUnlock();
    void toolbarButtonsKeepTheirPlaces_data();
    void toolbarButtonsKeepTheirPlaces();
    void modeNamedBlankIsLeftOut();
    void outputListGeometry_data();
    void outputListGeometry();
    void toolbarAndSpeakersReport_data();
    void toolbarAndSpeakersReport();
    void stillDeviceDrawsNothing();

private:
    // The main screen at the design size over a device that answers (and is polled) or does
    // not (and is waited for).
    bool loadOverDevice(bool answering);
    // Null when the list has no delegate at that index.
    QQuickItem* output(int index) const;
    // Looks inside one output's delegate only, since the delegates repeat the same object names
    // and a search of the whole view could not tell the outputs apart.
    QQuickItem* outputChild(int index, const QString& objectName) const;
    // Opacity of both pictures of the connection indicator.
    bool indicatorOpacityIs(qreal opacity) const;
};

bool tst_MainScreen::loadOverDevice(bool answering)
{
    // The device starts before the screen loads, so that the bindings first evaluate against a
    // settled connection state. When the state is not reached the screen is not loaded at all, and
    // the caller sees one false for either failure.
    m_fx->startDevice(answering);
    return m_fx->waitForState(answering ? QStringLiteral("Polling") : QStringLiteral("WaitingZrq"))
        && m_fx->load(kMainScreen, QSize(480, 320));
}

QQuickItem* tst_MainScreen::output(int index) const
{
    // The expression uses the list's QML id, so it is evaluated in the context of the loaded
    // screen. A missing delegate arrives as a null object, which the cast passes on as null.
    return qobject_cast<QQuickItem*>(
        m_fx->eval(QStringLiteral("outputs.itemAtIndex(%1)").arg(index)).value<QObject*>());
}

QQuickItem* tst_MainScreen::outputChild(int index, const QString& objectName) const
{
    QQuickItem* delegate = output(index);
    return delegate ? delegate->findChild<QQuickItem*>(objectName) : nullptr;
}

bool tst_MainScreen::indicatorOpacityIs(qreal opacity) const
{
    // qFuzzyCompare is relative and so cannot match anything against 0: 0 and 1e-17 would differ,
    // while 1 and 1 + 1e-17 are equal. Adding 1 to both sides makes the check work for opacity 0
    // as well as for 1.
    return qFuzzyCompare(1 + m_fx->item(QStringLiteral("deviceImage"))->opacity(), 1 + opacity)
        && qFuzzyCompare(1 + m_fx->item(QStringLiteral("usbImage"))->opacity(), 1 + opacity);
}

void tst_MainScreen::offlineTitleShowsTheLastConnection()
{
    QVERIFY(loadOverDevice(false));

    QCOMPARE(m_fx->item(QStringLiteral("mainTitle"))->property("text").toString(),
        QStringLiteral("ZRQ (Offline)"));
    QQuickItem* lastConnection = m_fx->item(QStringLiteral("lastConnectionText"));
    QVERIFY(lastConnection->isVisible());
    QCOMPARE(lastConnection->property("text").toString(), QStringLiteral("never viewed"));
    QVERIFY(indicatorOpacityIs(0));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("offline")));

    // A name wider than its space is drawn smaller, never cut.
    QQuickItem* title = m_fx->item(QStringLiteral("mainTitle"));
    m_fx->model()->updateDeviceName(QStringLiteral("ZRQ-LOUDSPEAKER-PROCESSOR-T-U-123456"));
    QTRY_VERIFY(title->property("contentWidth").toReal() <= title->width());
    // The lower bound keeps the check above from passing on a text that is empty or far too small:
    // the shrunk name must still fill more than 80% of its space.
    QVERIFY(title->property("contentWidth").toReal() > title->width() * 0.8);
}

void tst_MainScreen::connectionDropsTheOfflineTexts()
{
    QVERIFY(loadOverDevice(true));

    QQuickItem* title = m_fx->item(QStringLiteral("mainTitle"));
    QCOMPARE(title->property("text").toString(), m_fx->model()->name());
    QVERIFY(!m_fx->item(QStringLiteral("lastConnectionText"))->isVisible());
    // Waited for, as the pictures fade; the title and the hidden text before it must already be
    // right when the screen has loaded.
    QTRY_VERIFY(indicatorOpacityIs(1));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("online")));

    // From here the device is gone, and the model keeps the name it had read, so the title is that
    // name with the suffix rather than a default one.
    HidSimulator::unplug();
    QTRY_COMPARE(title->property("text").toString(), m_fx->model()->name() + " (Offline)");
    QQuickItem* lastConnection = m_fx->item(QStringLiteral("lastConnectionText"));
    QVERIFY(lastConnection->isVisible());
    QVERIFY(lastConnection->property("text").toString().startsWith("last viewed today, "));
    QTRY_VERIFY(indicatorOpacityIs(0));
}

void tst_MainScreen::lockButtonOnlyWhileConnectedAndLocked_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("security");
    QTest::addColumn<bool>("visible");

    QTest::newRow("connected and locked") << true << "locked" << true;
    QTest::newRow("connected and unlocked") << true << "unlocked" << false;
    QTest::newRow("lock state unknown") << true << "" << false;
    // The lock state alone is not enough: the last known "locked" must not bring the button up
    // without a connection.
    QTest::newRow("locked but disconnected") << false << "locked" << false;
}

void tst_MainScreen::lockButtonOnlyWhileConnectedAndLocked()
{
    QFETCH(bool, connected);
    QFETCH(QString, security);
    QFETCH(bool, visible);

    // With a silent device no polled reply can replace the connection and lock state set by hand
    // below.
    QVERIFY(loadOverDevice(false));
    if (connected)
        m_fx->model()->onZrqConnected();
    m_fx->model()->updateSecurityStatus(security);
    QCOMPARE(m_fx->item(QStringLiteral("lockButton"))->isVisible(), visible);
    // The other toolbar buttons stay whatever the lock.
    QVERIFY(m_fx->item(QStringLiteral("settingsButton"))->isVisible());
}

void tst_MainScreen::lockButtonOpensThePinPageToUnlock()
{
    // Locked before it starts, so that the first read of the security state already finds it
    // locked.
    m_fx->device->setLocked(true);
    m_fx->startDevice(true);
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling")));
    // The screen on a page stack of its own, as the application view holds it.
    QVERIFY2(m_fx->loadSource(QByteArrayLiteral(R"(
import QtQuick 2.10
import QtQuick.Controls 2.3
import "Views/ApplicationView"
StackView {
    id: stack
    objectName: "stack"
    width: 480
    height: 320
    initialItem: MainScreen { stackView: stack }
}
)")),
        qPrintable(m_fx->errors().join('\n')));
    QTRY_VERIFY(m_fx->model()->readGroups() & ZrqModel::ReadGroup_Security);
    QQuickItem* lock = m_fx->item(QStringLiteral("lockButton"));
    QVERIFY(lock && lock->isVisible());
    // Drops the frames of the start and the polling, so that the list compared below holds only
    // what the PIN entry sent.
    HidSimulator::clearReceivedFrames();

    // The button pushes the PIN page on the stack. Clicks have to wait until the stack is no
    // longer busy, because the keys are still moving during the transition.
    m_fx->click(lock);
    QTRY_VERIFY(m_fx->item(QStringLiteral("pinView")));
    QTRY_COMPARE(m_fx->eval(QStringLiteral("stack.busy")).toBool(), false);
    QCOMPARE(m_fx->item(QStringLiteral("pinPad"))->property("titleText").toString(),
        QStringLiteral("Enter PIN to unlock"));
    // The keys 1 to 4 make the PIN "1234", whose characters are 31 32 33 34 in hex; with the
    // selector 00 and the length 04 before them this gives 000431323334. The list must match
    // exactly, so a second unlock command would fail as well.
    for (const char* key : {"pinKey1", "pinKey2", "pinKey3", "pinKey4", "pinKeyEnter"})
        m_fx->click(m_fx->item(QLatin1String(key)));

    // Security Settings, unlock: selector 0x00, then the PIN's length and its characters.
    QCOMPARE(ViewFixture::receivedData(0x09), QStringList {QStringLiteral("000431323334")});
    QVERIFY(!m_fx->device->isLocked());
    // Depth 1 means the PIN page has left by itself after the unlock, with the main screen alone
    // on the stack.
    QTRY_COMPARE(m_fx->eval(QStringLiteral("stack.depth")).toInt(), 1);
}

void tst_MainScreen::toolbarButtonsKeepTheirPlaces_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("connectedAfter");
    QTest::addColumn<QString>("after");

    // The lock button goes, or comes, beside the others.
    QTest::newRow("unlocked with the PIN") << "locked" << true << "unlocked";
    // The lock state stays the same in this row; only the lost connection hides the button.
    QTest::newRow("a locked device unplugged") << "locked" << false << "locked";
    QTest::newRow("locked from another place") << "unlocked" << true << "locked";
}

// Whatever shows or hides the lock button, the buttons beside it stay where the pointer found
// them: the next click lands on the button that was there.
void tst_MainScreen::toolbarButtonsKeepTheirPlaces()
{
    QFETCH(QString, before);
    QFETCH(bool, connectedAfter);
    QFETCH(QString, after);

    QVERIFY(loadOverDevice(false));
    m_fx->model()->onZrqConnected();
    m_fx->model()->updateSecurityStatus(before);
    QQuickItem* lock = m_fx->item(QStringLiteral("lockButton"));
    QVERIFY(lock);
    QCOMPARE(lock->isVisible(), before == QLatin1String("locked"));
    const QStringList names{QStringLiteral("patchButton"), QStringLiteral("outputSettingsButton"),
        QStringLiteral("settingsButton")};
    // Taken after a frame, because the toolbar's row moves its buttons only when it is next drawn;
    // read earlier, the places could be those of the old layout.
    const QList<QPointF> places = m_fx->scenePlacesAfterAFrame(names);
    // Without this, two lists that both came back empty would compare equal below and prove
    // nothing.
    QCOMPARE(places.size(), names.size());

    if (!connectedAfter)
        m_fx->model()->onZrqDisconnected();
    m_fx->model()->updateSecurityStatus(after);
    // Only the row that ends connected and locked shows the button; the other two hide it, so both
    // directions of the change are covered.
    QCOMPARE(lock->isVisible(), connectedAfter && after == QLatin1String("locked"));
    QCOMPARE(m_fx->scenePlacesAfterAFrame(names), places);
}

void tst_MainScreen::modeNamedBlankIsLeftOut()
{
    m_fx->startDevice(false);
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    // "LB1" is a mode named " ", "AA0" the mode "Standard".
    m_fx->model()->updateSpeakerPreset(QStringLiteral("LB1"), QStringLiteral("AA0"));
    // Loaded after the presets are set, so the delegates are created with these modes.
    QVERIFY(m_fx->load(kMainScreen, QSize(480, 320)));

    QVERIFY(!outputChild(0, QStringLiteral("modeName"))->isVisible());
    // The second output is the counterpart: a mode with a real name stays visible, so the first
    // one is hidden for its blank name and not in general.
    QVERIFY(outputChild(1, QStringLiteral("modeName"))->isVisible());
    QCOMPARE(outputChild(1, QStringLiteral("modeName"))->property("text").toString(),
        QStringLiteral("Standard"));
    QCOMPARE(outputChild(0, QStringLiteral("outputName"))->property("text").toString(),
        QStringLiteral("Main L"));
    QVERIFY(!outputChild(0, QStringLiteral("cabinetName"))->property("text").toString().isEmpty());

    // No blank is added for the blank mode name.
    QQuickItem* line = outputChild(0, QStringLiteral("outputNameLine"));
    // Exactly one spacing, between the two texts. A blank mode name still laid out would add its
    // own width and a second spacing.
    const qreal nameAndCabinet = outputChild(0, QStringLiteral("outputName"))->width()
        + line->property("spacing").toReal()
        + outputChild(0, QStringLiteral("cabinetName"))->width();
    QCOMPARE(line->width(), nameAndCabinet);

    // Each line fits its output: the font shrinks for long names.
    for (int i = 0; i < 3; ++i) {
        QQuickItem* nameLine = outputChild(i, QStringLiteral("outputNameLine"));
        // An item's width does not include its scale, so the width on the screen is the product of
        // both.
        const qreal shownWidth = nameLine->width() * nameLine->scale();
        QVERIFY2(shownWidth <= output(i)->width(),
            qPrintable(QStringLiteral("output %1: %2 > %3")
                           .arg(i)
                           .arg(shownWidth)
                           .arg(output(i)->width())));
    }
}

void tst_MainScreen::outputListGeometry_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qreal>("toolBar");

    // A quarter of the height below 150 units, 150 units above.
    QTest::newRow("design size") << QSize(480, 320) << 1.0 << 80.0;
    // The limit of 150 units is 300 pixels at this ratio, so the quarter of 640, 160, still
    // applies. In the tall window a quarter would be 200, above the limit, and 150 is taken.
    QTest::newRow("double scale") << QSize(960, 640) << 2.0 << 160.0;
    QTest::newRow("tall window") << QSize(480, 800) << 1.0 << 150.0;
}

void tst_MainScreen::outputListGeometry()
{
    QFETCH(QSize, window);
    QFETCH(qreal, ratio);
    QFETCH(qreal, toolBar);

    m_fx->setDevicePixelRatio(ratio);
    QVERIFY(m_fx->load(kMainScreen, window));
    QCOMPARE(m_fx->item(QStringLiteral("mainToolBar"))->height(), toolBar);

    QQuickItem* list = m_fx->item(QStringLiteral("outputList"));
    const qreal areaWidth = window.width();
    const qreal areaHeight = window.height() - toolBar;
    const qreal itemWidth = areaWidth / 3.5;
    // Three outputs and two gaps fill 90% of the width. At 480 an output is 137.14 wide, three
    // take 411.43 of the 432, and each gap gets 10.29.
    const qreal spacing = (0.9 * areaWidth - 3 * itemWidth) / 2;
    QCOMPARE(list->property("count").toInt(), 3);
    QCOMPARE(output(0)->width(), itemWidth);
    QCOMPARE(list->property("spacing").toReal(), spacing);
    QCOMPARE(list->width(), 0.9 * areaWidth);
    // The smaller of the two bounds wins. At the design size they are 216 from the height and
    // 164.57 from the width, and in the other rows too the width decides.
    QCOMPARE(list->height(), qMin(0.9 * areaHeight, 1.2 * itemWidth));
    // Centred, to the whole pixel.
    const QPointF centre = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    QVERIFY(qAbs(centre.x() - areaWidth / 2) <= 0.5);
    QVERIFY(qAbs(centre.y() - (toolBar + areaHeight / 2)) <= 0.5);
    // At 480 the third output starts at 294.86 and ends at 432, the list's right edge, so
    // everything fits and the list needs no scrolling.
    QCOMPARE(output(2)->x(), 2 * (itemWidth + spacing));
    QVERIFY(!list->property("interactive").toBool());
}

void tst_MainScreen::toolbarAndSpeakersReport_data()
{
    // An outputIndex of -1 stands for a toolbar button, looked up in the whole view; from 0 on,
    // the item is looked up inside that output's delegate. An empty signal means that no spied
    // signal may fire and only the active screen changes.
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("outputIndex");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("screen");

    QTest::newRow("patch") << "patchButton" << -1 << QByteArray(SIGNAL(inputPatchClicked()))
                           << "main";
    QTest::newRow("output settings")
        << "outputSettingsButton" << -1 << QByteArray(SIGNAL(outputSettingsClicked())) << "main";
    QTest::newRow("settings") << "settingsButton" << -1 << QByteArray() << "settings";
    QTest::newRow("lock") << "lockButton" << -1 << QByteArray() << "settings";
    QTest::newRow("speaker of the sub")
        << "speakerImage" << 1 << QByteArray(SIGNAL(editSpeaker(int))) << "main";
    QTest::newRow("speaker of main right")
        << "speakerImage" << 2 << QByteArray(SIGNAL(editSpeaker(int))) << "main";
}

void tst_MainScreen::toolbarAndSpeakersReport()
{
    QFETCH(QString, objectName);
    QFETCH(int, outputIndex);
    QFETCH(QByteArray, signal);
    QFETCH(QString, screen);

    m_fx->startDevice(false);
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    // Before loading: the toolbar's row lays its buttons out when it is next drawn.
    m_fx->model()->onZrqConnected();
    m_fx->model()->updateSecurityStatus(QStringLiteral("locked"));
    QVERIFY(m_fx->load(kMainScreen, QSize(480, 320)));
    QQuickItem* target
        = outputIndex < 0 ? m_fx->item(objectName) : outputChild(outputIndex, objectName);
    QVERIFY(target && target->isVisible());

    // Made after the load, as the root object they listen to exists only then. All five signals
    // are watched in each row, so a click that also fires a wrong one is caught.
    QList<QSignalSpy*> spies;
    for (const char* each : {SIGNAL(inputPatchClicked()), SIGNAL(outputSettingsClicked()),
             SIGNAL(editSpeaker(int)), SIGNAL(settingsClicked()), SIGNAL(unlockClicked())})
        spies << new QSignalSpy(m_fx->root(), each);

    // The right button does nothing on a speaker.
    if (outputIndex >= 0) {
        m_fx->click(target, Qt::RightButton);
        for (QSignalSpy* spy : spies)
            QCOMPARE(spy->count(), 0);
    }
    m_fx->click(target);

    for (QSignalSpy* spy : spies) {
        // The SIGNAL macro puts a one-character code before the signature, while the spy reports
        // it without one, hence mid(1). For an empty signal mid(1) is empty too and matches no
        // spy, so each count must be 0.
        const bool expected = spy->signal() == signal.mid(1);
        QCOMPARE(spy->count(), expected ? 1 : 0);
        // The signal has to carry the index of the output that was clicked.
        if (expected && outputIndex >= 0)
            QCOMPARE(spy->first().first().toInt(), outputIndex);
    }
    qDeleteAll(spies);
    QCOMPARE(m_fx->model()->activeScreen(), screen);
}

void tst_MainScreen::stillDeviceDrawsNothing()
{
    // One byte for each output: 28, 3c and 50, so the middle output must reach 0x3c below. Set
    // before the device starts, so the level does not change while the screen settles.
    m_fx->device->setOutputMeters(QByteArray::fromHex("283c50"));
    QVERIFY(loadOverDevice(true));
    QQuickItem* meter = outputChild(1, QStringLiteral("outputLevelMeter"));
    QVERIFY(meter);
    QSignalSpy frames(m_fx->view(), &QQuickWindow::frameSwapped);
    QTRY_COMPARE(int(m_fx->model()->getOutput(1)->outputLevel()), 0x3c);
    int settling = 0;
    // Each frame restarts the wait, so the loop ends once 600 ms pass without one. The count makes
    // a screen that never stops drawing fail instead of looping forever.
    while (frames.wait(kQuietMs))
        QVERIFY(++settling < kMostSettlingFrames);

    // The screen keeps polling: every reply repeats what is shown.
    frames.clear();
    // Marked at the start of the quiet period, so that the count of device frames below covers the
    // same span as the wait.
    HidSimulator::markFrames();
    QVERIFY(!frames.wait(kQuietMs));
    QCOMPARE(frames.count(), 0);
    // Shows that the stillness is real: had polling stopped, no frame would be drawn either and
    // the checks above would pass for the wrong reason.
    QVERIFY(HidSimulator::framesSinceMark() >= 8);

    // A level that lights more LEDs is drawn.
    m_fx->device->setOutputMeters(QByteArray::fromHex("28c850"));
    // Only the middle output changed, from 0x3c to 0xc8. This shows that the meter still reacts,
    // and so that the quiet before came from unchanged values.
    QVERIFY(frames.wait());
    QTRY_COMPARE(meter->property("currentValue").toInt(), 0xc8);
}

QTEST_MAIN(tst_MainScreen)
#include "tst_mainscreen.moc"
