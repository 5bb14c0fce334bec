#include "ApplicationTestSupport.h"
#include "HidSimulatorFirmwareResponder.h"
#include "HidSimulatorProfiles.h"
#include "QuilCloseGuard.h"
#include "ZrqController.h"
#include "ZrqFirmwareUpdateController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The built-in image's DSP upload, which needs no reboot: the cable goes as the device takes
// this block, or never.
constexpr int kFailingBlock = 10;
constexpr int kNoFault = -1;
constexpr int kConnectTimeoutMs = 20000;
// A whole DSP upload, or its failure after the device's replies have timed out, under the
// sanitizers on a busy machine.
constexpr int kUploadTimeoutMs = 120000;

} // namespace

// The window's close asked for during a firmware upload: held back with a notice that says the
// program closes by itself; the close follows a good upload, while a failed one cancels it and
// leaves its failure on screen.
class tst_QuilCloseGuard : public ViewTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void closeDuringAnUpload_data();
    void closeDuringAnUpload();

private:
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

void tst_QuilCloseGuard::closeDuringAnUpload_data()
{
    QTest::addColumn<int>("failingBlock");

    QTest::newRow("the upload fails") << kFailingBlock;
    QTest::newRow("the upload succeeds") << kNoFault;
}

void tst_QuilCloseGuard::closeDuringAnUpload()
{
    QFETCH(int, failingBlock);
    const bool fails = failingBlock != kNoFault;

    HidSimulatorProfiles::Profile profile;
    QVERIFY(HidSimulatorProfiles::profileFor(
        QStringLiteral("unlocked"), QString(), QString(), &profile));
    const auto firmware = HidSimulatorProfiles::configureDevice(m_fx->device, profile);
    if (fails)
        firmware->setUnplugAfterBlock(failingBlock);
    m_fx->startDevice();
    QVERIFY(loadRoot(*m_fx, QSize(640, 480)));
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling"), kConnectTimeoutMs));
    QQuickView* view = m_fx->view();
    ZrqFirmwareUpdateController* updater = m_fx->controller()->firmwareUpdateController();
    QuilCloseGuard guard(view, updater);
    QSignalSpy cancelled(&guard, &QuilCloseGuard::closeCancelled);
    QQuickItem* notice = m_fx->item(QStringLiteral("programNotice"));
    QVERIFY(notice);

    updater->startUploadDspFirmware();
    QTRY_COMPARE(updater->state(), QStringLiteral("UploadingDsp"));
    QCloseEvent close;
    QCoreApplication::sendEvent(view, &close);
    QVERIFY(!close.isAccepted());
    QVERIFY(guard.isCloseHeld());
    QVERIFY(view->isVisible());
    QVERIFY(notice->property("popupText").toString().contains(
        QStringLiteral("will close by itself when the update has ended")));
    QTRY_COMPARE(notice->opacity(), 0.8);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("held")));

    if (!fails) {
        QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), kUploadTimeoutMs);
        QVERIFY(!guard.isCloseHeld());
        QCOMPARE(cancelled.count(), 0);
        return;
    }
    // Failed: the close is off, the failure says what to do, and the promise of a close goes.
    QTRY_VERIFY_WITH_TIMEOUT(!updater->failureMessage().isEmpty(), kUploadTimeoutMs);
    // The worker is back in Idle, as the controller has heard it: any close would have come.
    QTRY_VERIFY(!updater->isUploadUnfinished() && updater->state() == QLatin1String("Idle"));
    QCoreApplication::processEvents();
    QVERIFY(view->isVisible());
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!guard.isCloseHeld());
    QQuickItem* failure = m_fx->item(QStringLiteral("uploadFailedNotice"));
    QVERIFY(failure);
    QTRY_COMPARE(failure->opacity(), 0.8);
    QVERIFY(failure->property("popupText").toString().startsWith(
        QStringLiteral("Firmware update failed")));
    QTRY_VERIFY(!notice->isVisible());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("failed")));

    // Read, the user closes again: nothing holds it now.
    QCloseEvent again;
    QCoreApplication::sendEvent(view, &again);
    QVERIFY(again.isAccepted());
}

QTEST_MAIN(tst_QuilCloseGuard)
#include "tst_quilcloseguard.moc"
