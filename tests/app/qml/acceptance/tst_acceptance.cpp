#include "HidSimulator.h"
#include "HidSimulatorDeviceResponder.h"
#include "HidSimulatorProfiles.h"
#include "ViewFixture.h"
#include "ZrqController.h"
#include "ZrqModel.h"
#include "ZrqRequestProcessor.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The whole interface as a user drives it: the program's root over the device side and the
// simulated device, every action a click on an item found by its objectName.

namespace {

constexpr quint8 kGainSettings = 0x03;
constexpr quint8 kOutputGains = 0x40;
// The mode byte of the speaker-mode switch in its user position.
constexpr quint8 kUserMode = 1;
const QString kDevicePin = QStringLiteral("2468");
// Big enough for the gain rows of the outputs screen to show without scrolling.
const QSize kWindow(960, 640);
constexpr int kConnectTimeoutMs = 20000;

// The data of every output gains write the device received, in hex.
QStringList gainWrites()
{
    const HidSimulatorFrameFilter filter
        = HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, kGainSettings, kOutputGains);
    QStringList writes;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
        if (frame.isValid && filter.matches(frame))
            writes << QString::fromLatin1(frame.data.toHex());
    }
    return writes;
}

// Items of the PIN pad's bullet row that are fully lit.
int litBullets(QQuickItem* row)
{
    int lit = 0;
    for (QQuickItem* bullet : row->childItems())
        lit += bullet->objectName() == QLatin1String("pinBullet") && bullet->opacity() == 1.0;
    return lit;
}

bool waitForFrame(QQuickWindow* window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(5000);
}

} // namespace

class tst_Acceptance : public ViewTestBase
{
    Q_OBJECT

private slots:
    void lockedDeviceIsUnlockedThenItsGainIsWritten();
    void developerModeOpensTheDeveloperPages();
    void backKeyWaitsForAnUnlock();

private:
    // The root loaded, the splash gone and the device polled in the given lock state.
    void start(bool locked);
    // The helpers below answer false when what they wait for or act on did not come.
    // Waits until the page stack is still with `depth` pages and the frame after has been drawn.
    bool waitForStack(int depth) const;
    // Waits until the screen list has brought `screen` into place.
    bool waitForScreen(const QString& screen) const;
    // Clicks the item with that objectName when it is shown.
    bool click(const QString& objectName) const;
    bool shoot(const QString& step) const { return m_fx->saveScreenshot(step); }

    int depth() const { return m_fx->eval(QStringLiteral("stackView.depth")).toInt(); }
    QString activeScreen() const { return m_fx->model()->activeScreen(); }
    bool isShown(const QString& objectName) const
    {
        QQuickItem* found = m_fx->item(objectName);
        return found && found->isVisible();
    }
};

void tst_Acceptance::start(bool locked)
{
    // The device that run-simulated.sh starts: its mode switch in the user position, so only the
    // lock stands in the way of edits.
    HidSimulatorProfiles::Profile profile;
    QVERIFY(HidSimulatorProfiles::profileFor(
        locked ? QStringLiteral("locked") : QStringLiteral("unlocked"), QString(), QString(),
        &profile));
    HidSimulatorProfiles::configureDevice(m_fx->device, profile);
    QCOMPARE(quint8(m_fx->device->speakerMode().at(0)), kUserMode);
    m_fx->device->setPin(kDevicePin);
    m_fx->device->setOutputGains(QByteArray::fromHex("1e2832"));
    QVERIFY2(m_fx->load(QStringLiteral("qrc:/QuilMain.qml"), kWindow),
        qPrintable(m_fx->errors().join(QLatin1Char('\n'))));
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs));
    QTRY_COMPARE(m_fx->model()->isLocked(), locked);
    // Nothing covers the screens once the splash and the state overlays have faded out.
    for (const char* cover :
        {"splash", "waitingView", "fatalView", "firmwareRequestView", "firmwareUploadingView"})
        QTRY_VERIFY2(!isShown(QLatin1String(cover)), cover);
    QVERIFY(waitForStack(1));
    QCOMPARE(activeScreen(), QStringLiteral("main"));
}

bool tst_Acceptance::waitForStack(int expected) const
{
    return QTest::qWaitFor([&] {
        return depth() == expected && !m_fx->eval(QStringLiteral("stackView.busy")).toBool();
    }) && waitForFrame(m_fx->view());
}

bool tst_Acceptance::waitForScreen(const QString& screen) const
{
    QQuickItem* target = m_fx->item(screen);
    QQuickItem* list = m_fx->item(QStringLiteral("screenList"));
    return target && list && QTest::qWaitFor([&] {
        return qAbs(target->mapToScene(QPointF()).y() - list->mapToScene(QPointF()).y()) < 0.5
            && !list->property("moving").toBool();
    }) && waitForFrame(m_fx->view());
}

bool tst_Acceptance::click(const QString& objectName) const
{
    QQuickItem* target = m_fx->item(objectName);
    if (!target || !target->isVisible())
        return false;
    m_fx->click(target);
    return true;
}

void tst_Acceptance::lockedDeviceIsUnlockedThenItsGainIsWritten()
{
    start(true);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(isShown(QStringLiteral("lockButton")));
    QVERIFY(shoot(QStringLiteral("1-locked-main")));

    // Locked, the outputs screen refuses the edit and nothing reaches the device.
    QVERIFY(click(QStringLiteral("outputSettingsButton")));
    QVERIFY(waitForScreen(QStringLiteral("outputScreen")));
    QCOMPARE(activeScreen(), QStringLiteral("output"));
    HidSimulator::clearReceivedFrames();
    QQuickItem* slider = m_fx->item(QStringLiteral("gainSlider0"));
    QVERIFY(slider);
    QQuickItem* panel = m_fx->item(QStringLiteral("outputFlickable"));
    const QRectF panelArea = panel->mapRectToScene(panel->boundingRect());
    QVERIFY(panelArea.contains(slider->mapRectToScene(slider->boundingRect())));
    m_fx->doubleClick(slider);
    QTRY_VERIFY(isShown(QStringLiteral("lockedPopup")));
    QVERIFY(shoot(QStringLiteral("2-locked-outputs")));
    QCOMPARE(m_fx->device->outputGains(), QByteArray::fromHex("1e2832"));
    QVERIFY(gainWrites().isEmpty());
    // A click puts the notice away.
    QVERIFY(click(QStringLiteral("lockedPopup")));
    QTRY_VERIFY(!isShown(QStringLiteral("lockedPopup")));

    QVERIFY(click(QStringLiteral("outputBackButton")));
    QVERIFY(waitForScreen(QStringLiteral("mainScreen")));
    QCOMPARE(activeScreen(), QStringLiteral("main"));

    // The lock button opens the PIN page; the device's PIN unlocks it.
    QVERIFY(click(QStringLiteral("lockButton")));
    QVERIFY(waitForStack(2));
    QVERIFY(m_fx->item(QStringLiteral("pinView")));
    QCOMPARE(activeScreen(), QStringLiteral("settings"));
    for (const QChar digit : kDevicePin)
        QVERIFY(click(QStringLiteral("pinKey") + digit));
    // One lit bullet per digit, the digits themselves nowhere.
    QQuickItem* bullets = m_fx->item(QStringLiteral("pinBullets"));
    QVERIFY(bullets);
    QTRY_COMPARE(litBullets(bullets), kDevicePin.size());
    QVERIFY(shoot(QStringLiteral("3-pin-typed")));
    QVERIFY(click(QStringLiteral("pinKeyEnter")));
    QVERIFY(waitForStack(1));
    QVERIFY(!m_fx->device->isLocked());
    QCOMPARE(activeScreen(), QStringLiteral("main"));
    QTRY_VERIFY(!m_fx->model()->isLocked());
    QTRY_VERIFY(!isShown(QStringLiteral("lockButton")));
    QVERIFY(shoot(QStringLiteral("4-unlocked-main")));

    // Unlocked, the same edit leaves as one write of all three gains.
    QVERIFY(click(QStringLiteral("outputSettingsButton")));
    QVERIFY(waitForScreen(QStringLiteral("outputScreen")));
    HidSimulator::clearReceivedFrames();
    m_fx->doubleClick(slider);
    QTRY_COMPARE(gainWrites(), QStringList {QStringLiteral("40242832")});
    QTRY_COMPARE(m_fx->device->outputGains(), QByteArray::fromHex("242832"));
    // A poll answered before the write may show the old value for a moment.
    QTRY_COMPARE(slider->property("value").toReal(), 0.0);
    QVERIFY(waitForFrame(m_fx->view()));
    QVERIFY(shoot(QStringLiteral("5-gain-written")));
}

void tst_Acceptance::developerModeOpensTheDeveloperPages()
{
    start(false);
    if (QTest::currentTestFailed())
        return;

    // Six clicks, each within a second of the one before.
    QQuickItem* hidden = m_fx->item(QStringLiteral("devModeButton"));
    QVERIFY(hidden && hidden->isVisible());
    for (int i = 0; i < 6; ++i)
        m_fx->click(hidden, Qt::LeftButton, QPointF(30 + 5 * i, 40));
    QVERIFY(m_fx->model()->devModeEnabled());
    QVERIFY(!hidden->isVisible());
    QVERIFY(shoot(QStringLiteral("1-developer-mode")));

    QVERIFY(click(QStringLiteral("settingsButton")));
    QVERIFY(waitForStack(2));
    QCOMPARE(activeScreen(), QStringLiteral("settings"));
    QQuickItem* firmwareRow = m_fx->item(QStringLiteral("firmwareRow"));
    QVERIFY(firmwareRow);
    QTRY_COMPARE(firmwareRow->opacity(), 1.0);
    QVERIFY(isShown(QStringLiteral("devModeRow")));
    QVERIFY(shoot(QStringLiteral("2-settings")));

    QVERIFY(click(QStringLiteral("firmwareRowButton")));
    QVERIFY(waitForStack(3));
    QVERIFY(m_fx->item(QStringLiteral("firmwareView")));
    QQuickItem* connection = m_fx->item(QStringLiteral("firmwareConnectionIcon"));
    QVERIFY(connection);
    QVERIFY(connection->property("source").toString().endsWith(QLatin1String("/usb.svg")));
    QVERIFY(shoot(QStringLiteral("3-firmware")));

    // Back through both pages to the main screen.
    QVERIFY(click(QStringLiteral("firmwareBackButton")));
    QVERIFY(waitForStack(2));
    QVERIFY(click(QStringLiteral("settingsBackButton")));
    QVERIFY(waitForStack(1));
    QCOMPARE(activeScreen(), QStringLiteral("main"));
    QVERIFY(m_fx->model()->devModeEnabled());
}

// The PIN page waits for the unlock's answer inside its own function: the back key must not
// pop (and delete) it meanwhile.
void tst_Acceptance::backKeyWaitsForAnUnlock()
{
    start(true);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(click(QStringLiteral("lockButton")));
    QVERIFY(waitForStack(2));
    // Far beyond the late answer, so that a loaded machine sends no retry meanwhile.
    m_fx->controller()->processor()->setReplyTimeout(3000);
    HidSimulator::setFaultLateReply(
        300, 1, HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, 0x09));
    for (const QChar digit : kDevicePin)
        QVERIFY(click(QStringLiteral("pinKey") + digit));

    int depthWhileWaiting = -1;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!m_fx->eval(QStringLiteral("waiting"), m_fx->item(QStringLiteral("pinView"))).toBool())
            return;
        poll.stop();
        m_fx->key(Qt::Key_Escape);
        depthWhileWaiting
            = m_fx->eval(QStringLiteral("depth"), m_fx->item(QStringLiteral("stackView"))).toInt();
    });
    poll.start();
    QVERIFY(click(QStringLiteral("pinKeyEnter")));

    QCOMPARE(depthWhileWaiting, 2);
    // The answer came: the page leaves by itself, the device unlocked.
    QVERIFY(waitForStack(1));
    QTRY_VERIFY(!m_fx->model()->isLocked());
}

QTEST_MAIN(tst_Acceptance)
#include "tst_acceptance.moc"
