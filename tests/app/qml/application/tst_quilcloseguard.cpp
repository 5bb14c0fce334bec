#include "ApplicationTestSupport.h"
#include "HidSimulatorFirmwareResponder.h"
#include "HidSimulatorProfiles.h"
#include "QuilCloseGuard.h"
#include "ThreadHold.h"
#include "ZrqController.h"
#include "ZrqFirmwareImageBuilder.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqRequestProcessor.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The cable goes as the device takes this block, or never.
constexpr int kNoFault = -1;
// A DSP block of the built-in image, and a main firmware block taken late enough for the upload
// to be seen running.
constexpr int kFailingDspBlock = 10;
constexpr int kFailingMainBlock = 60;
constexpr int kConnectTimeoutMs = 20000;
// A whole DSP upload, or its failure after the device's replies have timed out, under the
// sanitizers on a busy machine.
constexpr int kUploadTimeoutMs = 120000;

enum class Upload { Dsp, SubPreset, Everything };

} // namespace

Q_DECLARE_METATYPE(Upload)

// The window's close asked for during a firmware upload: held back with a notice that names the
// upload and says the program closes by itself; the close follows a good upload, while a failed
// one cancels it and leaves its failure on screen.
class tst_QuilCloseGuard : public ViewTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void closeDuringAnUpload_data();
    void closeDuringAnUpload();
    void closeHeldAsAReloadIsQueued_data();
    void closeHeldAsAReloadIsQueued();

private:
    // The views on an unlocked simulated device whose cable goes as it takes failingBlock of an
    // upload; true once the state machine polls.
    bool startPolling(int failingBlock = kNoFault);

    bool m_quitOnLastWindowClosed = true;
};

void tst_QuilCloseGuard::initTestCase()
{
    ViewTestBase::initTestCase();
    // The guard's own close would end the test's event loops with the application.
    m_quitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void tst_QuilCloseGuard::cleanupTestCase()
{
    QGuiApplication::setQuitOnLastWindowClosed(m_quitOnLastWindowClosed);
    ViewTestBase::cleanupTestCase();
}

bool tst_QuilCloseGuard::startPolling(int failingBlock)
{
    HidSimulatorProfiles::Profile profile;
    if (!HidSimulatorProfiles::profileFor(
            QStringLiteral("unlocked"), QString(), QString(), &profile))
        return false;
    const auto firmware = HidSimulatorProfiles::configureDevice(m_fx->device, profile);
    if (failingBlock != kNoFault)
        firmware->setUnplugAfterBlock(failingBlock);
    m_fx->startDevice();
    return loadRoot(*m_fx, QSize(640, 480))
        && m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs);
}

void tst_QuilCloseGuard::closeDuringAnUpload_data()
{
    QTest::addColumn<Upload>("upload");
    QTest::addColumn<int>("failingBlock");
    // How the notice names the upload.
    QTest::addColumn<QString>("named");
    // The worker's state once it has taken the upload.
    QTest::addColumn<QString>("running");

    const QString dsp = QStringLiteral("DSP firmware update in progress");
    QTest::newRow("a DSP upload that fails")
        << Upload::Dsp << kFailingDspBlock << dsp << QStringLiteral("UploadingDsp");
    QTest::newRow("a DSP upload that succeeds")
        << Upload::Dsp << kNoFault << dsp << QStringLiteral("UploadingDsp");
    QTest::newRow("a speaker preset upload that succeeds")
        << Upload::SubPreset << kNoFault << QStringLiteral("Speaker preset upload in progress")
        << QStringLiteral("UploadingPreset");
    QTest::newRow("a firmware update that fails")
        << Upload::Everything << kFailingMainBlock << QStringLiteral("Firmware update in progress")
        << QStringLiteral("Reboot");
}

void tst_QuilCloseGuard::closeDuringAnUpload()
{
    QFETCH(Upload, upload);
    QFETCH(int, failingBlock);
    QFETCH(QString, named);
    QFETCH(QString, running);
    const bool fails = failingBlock != kNoFault;

    QVERIFY(startPolling(failingBlock));
    QQuickView* view = m_fx->view();
    ZrqFirmwareUpdateController* updater = m_fx->controller()->firmwareUpdateController();
    QuilCloseGuard guard(view, updater);
    QSignalSpy cancelled(&guard, &QuilCloseGuard::closeCancelled);
    QSignalSpy succeeded(updater, &ZrqFirmwareUpdateController::uploadSucceeded);
    // Each state of the worker as the controller hears it.
    QSignalSpy statesHeard(updater, &ZrqFirmwareUpdateController::stateChanged);
    QQuickItem* notice = m_fx->item(QStringLiteral("programNotice"));
    QVERIFY(notice);

    // The link's thread held: the upload goes no further than its first exchange (a full
    // update than its reboot) until the close has been looked at.
    ThreadHold link(m_fx->controller()->processor()->thread());
    QVERIFY(link.waitHeld());
    switch (upload) {
    case Upload::Dsp:
        updater->startUploadDspFirmware();
        break;
    case Upload::SubPreset:
        QVERIFY(updater->startUploadSubPreset(updater->subPresetId(0)));
        break;
    case Upload::Everything:
        updater->startUploadFirmware(QStringLiteral("XX0"), QStringLiteral("YY0"));
        break;
    }
    // Held from the request on, before the worker has taken it.
    QVERIFY(updater->isUploading());
    QCloseEvent asked;
    QCoreApplication::sendEvent(view, &asked);
    QVERIFY(!asked.isAccepted());
    QVERIFY(guard.isCloseHeld());
    QVERIFY(view->isVisible());
    const QString text = notice->property("popupText").toString();
    QVERIFY2(text.startsWith(named + QLatin1Char(':')), qPrintable(text));
    QVERIFY2(
        text.contains(QStringLiteral("the program will close by itself when")), qPrintable(text));
    QTRY_COMPARE(notice->opacity(), 0.8);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("held")));
    // And once the worker runs it.
    QTRY_COMPARE(updater->state(), running);
    QCloseEvent close;
    QCoreApplication::sendEvent(view, &close);
    QVERIFY(!close.isAccepted());
    QVERIFY(guard.isCloseHeld());
    QVERIFY(view->isVisible());
    QCOMPARE(notice->property("popupText").toString(), text);
    link.release();

    if (!fails) {
        QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), kUploadTimeoutMs);
        QVERIFY(!guard.isCloseHeld());
        QCOMPARE(cancelled.count(), 0);
        QCOMPARE(succeeded.count(), 1);
        return;
    }
    // Failed: the close is off, the failure says what to do, and the promise of a close goes.
    QTRY_VERIFY_WITH_TIMEOUT(!updater->failureMessage().isEmpty(), kUploadTimeoutMs);
    QVERIFY(!updater->isUploading());
    // The worker is back in Idle, as the controller has heard it (its upload state, Failed,
    // Idle, and for the full update the reboot's three states before them): any close would
    // have come.
    const int heard = upload == Upload::Everything ? 6 : 3;
    QTRY_COMPARE(statesHeard.count(), heard);
    QCOMPARE(updater->state(), QStringLiteral("Idle"));
    QCOMPARE(succeeded.count(), 0);
    QVERIFY(view->isVisible());
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!guard.isCloseHeld());
    QQuickItem* failure = m_fx->item(QStringLiteral("uploadFailedNotice"));
    QVERIFY(failure);
    QTRY_COMPARE(failure->opacity(), 0.8);
    QVERIFY(failure->property("popupText")
                .toString()
                .startsWith(QStringLiteral("Firmware update failed")));
    QTRY_VERIFY(!notice->isVisible());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("failed")));

    // Read, the user closes again: nothing holds it now.
    QCloseEvent again;
    QCoreApplication::sendEvent(view, &again);
    QVERIFY(again.isAccepted());
}

void tst_QuilCloseGuard::closeHeldAsAReloadIsQueued_data()
{
    QTest::addColumn<bool>("presetKept");

    QTest::newRow("the new image holds the speaker preset") << true;
    QTest::newRow("the new image lacks it") << false;
}

void tst_QuilCloseGuard::closeHeldAsAReloadIsQueued()
{
    QFETCH(bool, presetKept);

    // The device's firmware versions, a main preset and one sub preset: "YY0", or another.
    using Builder = ZrqFirmwareImageBuilder;
    Builder builder;
    const QByteArray image = Builder::frame(builder.section("OZRQ", 1, 16))
        + Builder::frame(builder.section("ODSP", 1, 16))
        + Builder::frame(builder.preset("XX0", "PASS", 1, 140))
        + Builder::frame(builder.preset(presetKept ? "YY0" : "AS1", "SUB ", 2, 139));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("other.rvf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
    file.close();

    QVERIFY(startPolling());
    QQuickView* view = m_fx->view();
    ZrqFirmwareUpdateController* updater = m_fx->controller()->firmwareUpdateController();
    QuilCloseGuard guard(view, updater);
    QSignalSpy cancelled(&guard, &QuilCloseGuard::closeCancelled);
    QSignalSpy succeeded(updater, &ZrqFirmwareUpdateController::uploadSucceeded);

    {
        // The new file and the upload reach the worker's thread before it has looked at either.
        ThreadHold worker(&updater->m_thread);
        QVERIFY(worker.waitHeld());
        updater->reload(path);
        QVERIFY(updater->startUploadSubPreset(QStringLiteral("YY0")));
        QCloseEvent close;
        QCoreApplication::sendEvent(view, &close);
        QVERIFY(!close.isAccepted());
        QVERIFY(guard.isCloseHeld());
    }

    if (presetKept) {
        // Taken after the new image was read: the close follows its end.
        QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), kUploadTimeoutMs);
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(cancelled.count(), 0);
        return;
    }
    // Refused: the close is off and the refusal is on screen.
    const QString refusal = QStringLiteral(
        "Speaker preset upload failed: Firmware Not Loaded. Nothing was sent to the ZRQ.");
    QTRY_COMPARE_WITH_TIMEOUT(updater->failureMessage(), refusal, kUploadTimeoutMs);
    QVERIFY(!updater->isUploading());
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(succeeded.count(), 0);
    QVERIFY(!guard.isCloseHeld());
    QVERIFY(view->isVisible());
    QQuickItem* failure = m_fx->item(QStringLiteral("uploadFailedNotice"));
    QVERIFY(failure);
    QTRY_COMPARE(failure->opacity(), 0.8);
    QCOMPARE(failure->property("popupText").toString(), refusal);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("refused")));
    QCloseEvent again;
    QCoreApplication::sendEvent(view, &again);
    QVERIFY(again.isAccepted());
}

QTEST_MAIN(tst_QuilCloseGuard)
#include "tst_quilcloseguard.moc"
