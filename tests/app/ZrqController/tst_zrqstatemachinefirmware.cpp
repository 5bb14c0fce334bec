/*
 * Brings a session up to Polling against a simulated device, then gives the firmware updater an
 * unusable image file and checks that only the load fails. The data function derives the bad
 * images from the built-in one. The test body writes one to disk, waits for Polling, attaches its
 * spies, reloads, and compares state, versions and catalogue with their earlier values.
 */
#include "DeviceSideFixture.h"
#include "LinkTestBase.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqFirmwareUpdateController.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace ControllerTestSupport;

namespace {

// Generous: the built-in firmware image is read under the sanitizers first.
constexpr int kLongWaitMs = 30000;

// An empty result means that the file could not be read; the data function checks for that before
// deriving rows from it.
QByteArray builtInImage()
{
    QFile file(QString::fromLatin1(kFwBuiltInImagePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The main state machine and the firmware image: what a reload does to a working session.
class tst_ZrqStateMachineFirmware : public LinkTestBase
{
    Q_OBJECT

private slots:
    void failedReloadLeavesPollingAlone_data();
    void failedReloadLeavesPollingAlone();

private:
    TestEnvironment m_environment;
    QTemporaryDir m_dir;
};

void tst_ZrqStateMachineFirmware::failedReloadLeavesPollingAlone_data()
{
    QTest::addColumn<QByteArray>("image");

    const QByteArray image = builtInImage();
    // Without an image all three rows would shrink to the same empty file.
    QVERIFY(!image.isEmpty());
    QTest::newRow("truncated image") << image.left(image.size() / 2);
    QTest::newRow("file of zeros") << QByteArray(image.size(), '\0');
    QTest::newRow("empty file") << QByteArray();
}

void tst_ZrqStateMachineFirmware::failedReloadLeavesPollingAlone()
{
    QFETCH(QByteArray, image);
    const QString path = m_dir.filePath(QStringLiteral("dropped.rvf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(image), qint64(image.size()));
    // Closing flushes the buffered bytes, so the whole image is on disk before the updater is
    // given its path.
    file.close();

    DeviceSideFixture side;
    // The versions of the built-in image.
    side.device->setMainFwVersion(QStringLiteral("2.11"));
    side.device->setDspFwVersion(QStringLiteral("2.11"));
    side.device->setPresetFwVersion(QStringLiteral("2.11/2.11"));
    HidSimulator::addBridge();
    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));
    ZrqFirmwareUpdateController* updater = side.controller.firmwareUpdateController();
    const QStringList mains = side.db.mains();
    const QStringList subs = side.db.subs();
    QVERIFY(!mains.isEmpty());
    // Attached only once Polling is reached, so the state changes of the start-up are not counted.
    QSignalSpy states(&side.machine, &ZrqStateMachine::stateChanged);
    QSignalSpy catalogueChanged(&side.db, &ZrqFirmwareDb::dataChanged);
    QSignalSpy loadFailed(updater, &ZrqFirmwareUpdateController::loadFailed);
    QSignalSpy uploadFailed(updater, &ZrqFirmwareUpdateController::failed);

    updater->reload(path);
    QVERIFY(loadFailed.wait(kLongWaitMs));
    // Retried rather than compared once, so the test does not rely on Idle being set already when
    // loadFailed arrives.
    QTRY_COMPARE(updater->state(), QStringLiteral("Idle"));
    // Polling goes on past the failure.
    const int sent = sentFrames().size();
    QTRY_VERIFY(sentFrames().size() >= sent + 8);

    QVERIFY(side.isIn(QStringLiteral("Polling")));
    QCOMPARE(side.model.state(), QStringLiteral("Polling"));
    // Stricter than the state checks above: this also rules out leaving Polling and coming back.
    QVERIFY(states.isEmpty());
    QCOMPARE(uploadFailed.count(), 0);
    QCOMPARE(catalogueChanged.count(), 0);
    QCOMPARE(updater->mainFwVersion(), QStringLiteral("2.11"));
    QCOMPARE(updater->mainPresetIds(), mains);
    QCOMPARE(side.db.mains(), mains);
    QCOMPARE(side.db.subs(), subs);
    QCOMPARE(side.db.presetFwVersion(), QStringLiteral("2.11/2.11"));
    QCOMPARE(updater->debugMessage(), QStringLiteral("Failed, Bad File"));
}

QTEST_MAIN(tst_ZrqStateMachineFirmware)
#include "tst_zrqstatemachinefirmware.moc"
