/*
 * These tests cover the life of the controller: what exists before it starts, how connection
 * changes are announced, and how it is torn down when idle, connected or in the middle of a
 * firmware upload. Where a device is needed, a test calls start() and then connectDevice, which
 * plugs in a simulated bridge and enables the monitor. The teardown tests also create a
 * MessageCapture before the controller, so that thread warnings and the order of log lines can be
 * checked after the controller is gone.
 */
#include "HidSimulator.h"
#include "HidSimulatorDeviceResponder.h"
#include "HidSimulatorFirmwareResponder.h"
#include "LinkFixture.h"
#include "LinkTestBase.h"
#include "LogCapture.h"
#include "QuilTypes.h"
#include "UploadStepHold.h"
#include "ZrqController.h"
#include "ZrqController_CompressorSettings.h"
#include "ZrqController_DelaysSettings.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_EqSettings.h"
#include "ZrqController_GainsSettings.h"
#include "ZrqController_PatchSettings.h"
#include "ZrqController_SecuritySettings.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqController_SpecificFunctions.h"
#include "ZrqFirmwareImageBuilder.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqMonitor.h"
#include "ZrqRequestProcessor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Fw = HidSimulatorFirmwareResponder;

// Every message while a test runs, in order: Qt's own and the log's lines, which the logger
// writes as info messages (passed on to LogCapture).
class MessageCapture
{
public:
    // Empties the shared lists and then installs the handler, so a capture starts with no messages
    // of an earlier test. Only one may exist at a time: a second would store this same handler as
    // the previous one, and passing a message on would then recurse without end.
    MessageCapture()
    {
        QMutexLocker lock(&s_mutex);
        s_messages.clear();
        s_warnings.clear();
        s_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture() { qInstallMessageHandler(s_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // Looks only at warnings and critical messages, in any letter case. Qt reports misuse such as
    // stopping a timer from another thread with warnings of this kind.
    static QStringList warningsAboutThreads()
    {
        QMutexLocker lock(&s_mutex);
        QStringList found;
        for (const QString& text : s_warnings) {
            if (text.contains(QLatin1String("thread"), Qt::CaseInsensitive))
                found << text;
        }
        return found;
    }

    // Of the first message holding text; -1 when none does.
    static int indexOf(const QString& text)
    {
        QMutexLocker lock(&s_mutex);
        for (int i = 0; i < s_messages.size(); ++i) {
            if (s_messages.at(i).contains(text))
                return i;
        }
        return -1;
    }

private:
    // Qt calls the handler on whichever thread logs the message, so the processor's thread can be
    // in here together with the test's.
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        {
            // The inner block releases the mutex before the message is passed on. A previous
            // handler that logged something itself would otherwise block on a mutex its own thread
            // already holds.
            QMutexLocker lock(&s_mutex);
            s_messages << text;
            if (type == QtWarningMsg || type == QtCriticalMsg)
                s_warnings << text;
        }
        if (s_previous)
            s_previous(type, context, text);
    }

    // All state is static because Qt takes a plain function pointer as its message handler and
    // hands it no object.
    static QMutex s_mutex;
    static QStringList s_messages;
    static QStringList s_warnings;
    static QtMessageHandler s_previous;
};

QMutex MessageCapture::s_mutex;
QStringList MessageCapture::s_messages;
QStringList MessageCapture::s_warnings;
QtMessageHandler MessageCapture::s_previous = nullptr;

// A bound only a hang reaches, however busy the machine.
constexpr int kHangMs = LinkFixture::kAnsweredReplyTimeoutMs;

// Plugs in a bridge and lets the processor look for it, as the main state machine does.
bool connectDevice(ZrqController& controller)
{
    // The spy exists before the bridge is plugged in, so a quick connection cannot be missed.
    QSignalSpy connected(&controller, &ZrqController::zrqConnected);
    // The monitor can still be null shortly after start(), so it is waited for, with events
    // running, before it is used.
    if (!QTest::qWaitFor([&] { return controller.processor()->monitor() != nullptr; }, kHangMs))
        return false;
    HidSimulator::addBridge();
    controller.processor()->monitor()->enable();
    // wait() only notices a signal that comes after it is called; the count covers one that was
    // already recorded by then.
    return connected.wait(kHangMs) || connected.count() == 1;
}

} // namespace

class tst_ZrqController : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void everythingExistsBeforeStart();
    void connectionSignalsReachTheGuiThread();
    void verifyAnnouncesTheCurrentStateEachTime();
    void destructionReleasesTheProcessor_data();
    void destructionReleasesTheProcessor();
    void destructionDuringAFirmwareUploadEndsIt();

private:
    std::shared_ptr<HidSimulatorDeviceResponder> m_device;
    QTemporaryDir m_dir;
};

void tst_ZrqController::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Sends Qt's standard paths to test locations, so that the user's own settings and data stay
    // untouched.
    QStandardPaths::setTestModeEnabled(true);
    QuilTypes::registerTypes();
    LogCapture::install();
}

void tst_ZrqController::init()
{
    // This slot takes the place of the base class's init(), which therefore has to be called by
    // hand. The new responder made after it keeps device state, such as the fallback set by the
    // upload test, from reaching the next test.
    LinkTestBase::init();
    m_device = std::make_shared<HidSimulatorDeviceResponder>();
    HidSimulator::setResponder(m_device);
    // Closing the link waits for the listener's blocked read; keep that short.
    HidSimulator::setReadTimeoutCap(20);
    // Lines of the previous test are written before a test captures its own.
    QVERIFY(LogCapture::sync());
}

void tst_ZrqController::cleanupTestCase()
{
    LogCapture::uninstall();
}

void tst_ZrqController::everythingExistsBeforeStart()
{
    ZrqController controller;

    QVERIFY(controller.processor());
    // Qt refuses to move an object with a parent to another thread, so the processor cannot be a
    // child of the controller. Its release has to be handled separately, which the destruction
    // tests check.
    QCOMPARE(controller.processor()->parent(), nullptr);
    QVERIFY(controller.processor()->thread() != QThread::currentThread());
    const ZrqRequestProcessor* processor = controller.processor();
    QCOMPARE(processor->replyTimeout(), 300);

    const QList<QObject*> children {controller.firmwareUpdateController(), controller.deviceInfo(),
        controller.gains(), controller.delays(), controller.patch(), controller.eq(),
        controller.compressor(), controller.speaker(), controller.security(),
        controller.specificFunctions()};
    for (QObject* child : children) {
        QVERIFY(child);
        // Being children, these objects are deleted along with the controller at the latest.
        QCOMPARE(child->parent(), &controller);
    }
    // The channel counts are in place before any device has been seen.
    QCOMPARE(controller.patch()->outputChannelCount(), 3);
    QCOMPARE(controller.patch()->preProcessingChannelCount(), 2);
    QCOMPARE(controller.eq()->channelCount(), 2);
    QCOMPARE(controller.compressor()->channelCount(), 3);
    QCOMPARE(controller.speaker()->processor(), controller.processor());
    QCOMPARE(controller.security()->processor(), controller.processor());
}

void tst_ZrqController::connectionSignalsReachTheGuiThread()
{
    ZrqController controller;
    QObject receiver;
    // Each list must end up with exactly one entry, so a repeated announcement fails just as a
    // missing one does.
    QList<QThread*> connectedOn;
    QList<QThread*> disconnectedOn;
    connect(&controller, &ZrqController::zrqConnected, &receiver,
        [&] { connectedOn << QThread::currentThread(); });
    connect(&controller, &ZrqController::zrqDisconnected, &receiver,
        [&] { disconnectedOn << QThread::currentThread(); });

    controller.start();
    QVERIFY(connectDevice(controller));
    QCOMPARE(connectedOn, QList<QThread*> {QThread::currentThread()});

    HidSimulator::unplug();
    // The unplugging is noticed some time later, so the list is polled while events run.
    QTRY_COMPARE(disconnectedOn, QList<QThread*> {QThread::currentThread()});
}

void tst_ZrqController::verifyAnnouncesTheCurrentStateEachTime()
{
    ZrqController controller;
    QSignalSpy connected(&controller, &ZrqController::zrqConnected);
    QSignalSpy disconnected(&controller, &ZrqController::zrqDisconnected);

    // Before the processor has ever connected.
    controller.verifyZrqConnection();
    controller.verifyZrqConnection();
    // The counts are read without waiting: each call has to emit before it returns, and the second
    // call must emit again although nothing has changed.
    QCOMPARE(disconnected.count(), 2);
    QCOMPARE(connected.count(), 0);

    controller.start();
    QVERIFY(connectDevice(controller));
    // Drops the announcement made by the connection itself, so that only the two calls below are
    // counted.
    connected.clear();
    disconnected.clear();
    controller.verifyZrqConnection();
    controller.verifyZrqConnection();
    QCOMPARE(connected.count(), 2);
    QCOMPARE(disconnected.count(), 0);
}

void tst_ZrqController::destructionReleasesTheProcessor_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("stoppedFirst");

    QTest::newRow("never started") << false << false;
    QTest::newRow("started") << true << false;
    // The deferred deletes of stop() run before the destructor's own stop().
    QTest::newRow("stopped, then destroyed") << true << true;
}

void tst_ZrqController::destructionReleasesTheProcessor()
{
    QFETCH(bool, started);
    QFETCH(bool, stoppedFirst);

    MessageCapture messages;
    auto* controller = new ZrqController;
    // These pointers turn null when their object is deleted, so the checks after the deletion
    // never touch freed memory.
    const QPointer<ZrqRequestProcessor> processor = controller->processor();
    const QPointer<ZrqFirmwareUpdateController> firmware = controller->firmwareUpdateController();
    const QPointer<ZrqController_SecuritySettings> security = controller->security();
    QSignalSpy processorDestroyed(processor.data(), &QObject::destroyed);
    // Taken now because the processor can no longer be asked for its thread once it is gone.
    QThread* processorThread = processor->thread();
    bool threadRunningAtRelease = false;
    // A direct connection runs the lambda inside the processor's deletion and so samples the
    // thread at that very moment. A queued call would be lost together with its receiver.
    connect(
        processor.data(), &QObject::destroyed, processor.data(),
        [&] { threadRunningAtRelease = processorThread->isRunning(); }, Qt::DirectConnection);

    if (started) {
        controller->start();
        QVERIFY(connectDevice(*controller));
    }
    if (stoppedFirst) {
        controller->stop();
        // The processor must be gone as soon as stop() returns. The groups are deleted later by
        // the event loop, hence the polling below, but their accessors give null at once.
        QVERIFY(processor.isNull());
        QCOMPARE(controller->security(), nullptr);
        QTRY_VERIFY(security.isNull() && firmware.isNull());
    }
    delete controller;

    QVERIFY(processor.isNull());
    QVERIFY(firmware.isNull());
    QVERIFY(security.isNull());
    QCOMPARE(processorDestroyed.count(), 1);
    // The flag starts out false, so it says something only together with the count just checked,
    // which proves that the release took place.
    QVERIFY(!threadRunningAtRelease);
    QCOMPARE(MessageCapture::warningsAboutThreads(), QStringList());
}

void tst_ZrqController::destructionDuringAFirmwareUploadEndsIt()
{
    ZrqFirmwareImageBuilder builder;
    const QByteArray image
        = ZrqFirmwareImageBuilder::frame(builder.section("OZRQ", 60, 16, "2.11", 8192))
        + ZrqFirmwareImageBuilder::frame(builder.section("ODSP", 2, 16, "2.12"))
        + ZrqFirmwareImageBuilder::frame(builder.preset("AB1", "PASS", 2, 140, "2.11"))
        + ZrqFirmwareImageBuilder::frame(builder.preset("YY0", "SUB ", 1, 139, "2x11"));
    const QString path = m_dir.filePath(QStringLiteral("upload.rvf"));
    QFile file(path);
    // Comparing the written size with the image's makes a short write fail here and not later as a
    // puzzling load error.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
    // Closing flushes the data, so that the controller reads the whole file.
    file.close();

    // The test shares ownership of the responder, so the blocks received can still be counted
    // after the controller has been destroyed.
    auto fw = std::make_shared<Fw>();
    fw->setReboot(Fw::Reboot::ReturnsAfterDelay, 300, Fw::Mode::Boot);
    m_device->setFallback(fw);
    MessageCapture messages;
    auto controller = std::make_unique<ZrqController>();
    // Owned by the controller, so it must not be used after reset(). The later checks go through
    // fw, hold and the captured messages.
    ZrqFirmwareUpdateController* firmware = controller->firmwareUpdateController();
    QSignalSpy loaded(firmware, &ZrqFirmwareUpdateController::fwLoaded);
    QSignalSpy failed(firmware, &ZrqFirmwareUpdateController::failed);

    controller->start();
    QVERIFY(connectDevice(*controller));
    // The built-in image first, then ours.
    QTRY_VERIFY_WITH_TIMEOUT(
        loaded.count() >= 1 && firmware->state() == QLatin1String("Idle"), kHangMs);
    firmware->reload(path);
    // A count of two tells the load of our file from the earlier one of the built-in image.
    QTRY_VERIFY_WITH_TIMEOUT(
        loaded.count() >= 2 && firmware->state() == QLatin1String("Idle"), kHangMs);

    // The run of 16-byte blocks lasts well under a second: the worker is held once it has sent
    // two, until it is asked to stop, so that the upload stands between two blocks when the
    // controller goes, however busy the machine.
    const UploadStepHold hold(firmware->m_worker, 2);
    firmware->startUploadMainFirmware();
    QTRY_VERIFY_WITH_TIMEOUT(hold.held(), kHangMs);
    QCOMPARE(failed.count(), 0);
    // Each block the worker sent was answered: none is on its way.
    const int blocksSent = fw->blocks(Fw::Target::Main).size();
    QCOMPARE(blocksSent, 2);

    QVERIFY(LogCapture::sync());
    LogCapture::clear();
    QElapsedTimer clock;
    clock.start();
    // The clock covers the destruction alone, which has to break off the upload and not see it
    // through.
    controller.reset();
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // Had the hold let go by itself, the end of the upload would not show that the destruction
    // stopped it.
    QVERIFY(!hold.gaveUp());
    // Not one block after the destruction, nor the end of the section.
    QCOMPARE(fw->blocks(Fw::Target::Main).size(), blocksSent);
    QVERIFY(!fw->endStatus(Fw::Target::Main).written);
    QVERIFY(LogCapture::sync());
    // The upload has ended before the processor is stopped.
    const int interrupted = MessageCapture::indexOf(QStringLiteral("Interrupted"));
    QVERIFY(interrupted >= 0);
    // If the second message were absent, its index would be -1 and the comparison would fail, as
    // interrupted is at least 0 here.
    QVERIFY(
        interrupted < MessageCapture::indexOf(QStringLiteral("Stopping the request processor")));
    QCOMPARE(MessageCapture::warningsAboutThreads(), QStringList());
}

QTEST_MAIN(tst_ZrqController)
#include "tst_zrqcontroller.moc"
