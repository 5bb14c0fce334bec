/*
 * Each test fires one polling tick and compares the frames that reach the simulated device, in
 * order, with the reads expected for the active screen and device type. The expected lists are put
 * together from ready-made hex frames, with outputTick and inputTick covering the two screens
 * whose reads depend on the type. A test connects the fixture, sets the device name and the screen
 * on the model, then calls tick, which clears the record of frames, emits the signal and waits for
 * the queue to empty. Because whole lists are compared, an extra, missing or reordered read fails
 * the test.
 */
#include "DeviceSideFixture.h"
#include "LinkTestBase.h"

using namespace ControllerTestSupport;

namespace {

// The payload is the selector byte alone. The result is hex text, so it compares directly with the
// entries of sentFrames().
QString read(quint8 operationCode, quint8 selector)
{
    return hex(frame(kRead, operationCode, QByteArray(1, char(selector))));
}

// Device Info
const QString kSecurity = read(0x01, 0x05);
const QString kInputMeters = read(0x01, 0x80);
const QString kOutputMeters = read(0x01, 0x81);
const QString kCompressorMeters = read(0x01, 0x86);
// Speaker Mode Settings
const QString kPreset = read(0x08, 0x00);
const QString kMode = read(0x08, 0x01);
const QString kOutputGains = read(0x03, 0x40);
const QString kFrontPanelGains = read(0x03, 0x80);
const QString kDelays = read(0x04, 0x40);
const QString kDigitalMux = read(0xFD, 0x00);
// One read per output, selectors 0x40 to 0x42. The order in each list is the order expected on the
// wire.
const QStringList kCompressors {read(0x07, 0x40), read(0x07, 0x41), read(0x07, 0x42)};
const QStringList kOutputPatches {read(0x05, 0x40), read(0x05, 0x41), read(0x05, 0x42)};
// The same operation code as the output patches; only the selector tells the two kinds apart.
const QStringList kPreProcPatches {read(0x05, 0x30), read(0x05, 0x31)};
const QStringList kEqs {read(0x06, 0x30), read(0x06, 0x31)};

// The list is in sending order: 13 frames, or 14 with the front panel gains, which go between the
// output gains and the mode.
QStringList outputTick(bool frontPanel)
{
    QStringList frames = kCompressors + kOutputPatches
        + QStringList {kPreset, kOutputMeters, kCompressorMeters, kDelays, kOutputGains};
    if (frontPanel)
        frames << kFrontPanelGains;
    return frames << kMode << kSecurity;
}

// Seven frames, or eight with the digital mux, which goes just before the mode and security reads
// that end both lists.
QStringList inputTick(bool digitalMux)
{
    QStringList frames = kPreProcPatches + kEqs + QStringList {kInputMeters};
    if (digitalMux)
        frames << kDigitalMux;
    return frames << kMode << kSecurity;
}

// deviceType indexes the suffix table directly, so it must be 0 to 3; the unknown type has no name
// here. Type 1 gives "ZRQ-T-N-000001".
QString nameOfType(int deviceType)
{
    static const char* const kSuffixes[] = {"-T-U", "-T-N", "-I-U", "-I-N"};
    return QStringLiteral("ZRQ") + QLatin1String(kSuffixes[deviceType]) + QStringLiteral("-000001");
}

} // namespace

class tst_QuilScreenController : public LinkTestBase
{
    Q_OBJECT

private slots:
    void oneTickReadsWhatTheScreenShows_data();
    void oneTickReadsWhatTheScreenShows();
    void setFollowsTheDeviceTypeOnItsScreen();
    void changingScreenRemovesThePreviousReads();

private:
    // Emits one tick and gives the frames it sent once the device has answered them all.
    static QStringList tick(DeviceSideFixture& side, int expectedCount);

    TestEnvironment m_environment;
};

QStringList tst_QuilScreenController::tick(DeviceSideFixture& side, int expectedCount)
{
    // Frames of connecting or of an earlier tick would otherwise be counted as part of this one.
    HidSimulator::clearReceivedFrames();
    emit side.screen.pollingTimeout();
    // Every read of a tick is posted before the emit returns.
    if (!QTest::qWaitFor([&] { return sentFrames().size() >= expectedCount; }, 5000))
        return sentFrames();
    // Waiting for the queue as well as the count lets reads beyond expectedCount show up. With an
    // expected count of 0 the first wait is over at once, and this is the one that catches
    // unwanted reads. The text returned on failure is no frame, so it cannot equal even an empty
    // expected list.
    const bool drained
        = QTest::qWaitFor([&] { return !side.controller.processor()->hasQueuedRequests(); }, 5000);
    return drained ? sentFrames() : QStringList {QStringLiteral("requests left queued")};
}

void tst_QuilScreenController::oneTickReadsWhatTheScreenShows_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QStringList>("frames");

    QTest::newRow("main") << "main" << 0 << QStringList {kOutputMeters, kPreset, kMode, kSecurity};
    // Types 0 and 1 expect the front panel gains, types 1 and 3 the digital mux. Type 1 therefore
    // has both and type 2 neither.
    for (int type = 0; type < 4; ++type) {
        QTest::addRow("output, type %d", type) << "output" << type << outputTick(type <= 1);
        QTest::addRow("input, type %d", type)
            << "input" << type << inputTick(type == 1 || type == 3);
    }
    QTest::newRow("settings") << "settings" << 0 << QStringList {kSecurity};
    QTest::newRow("eq") << "eq" << 0 << (kEqs + QStringList {kMode, kSecurity});
    QTest::newRow("compressor") << "compressor" << 0
                                << (kCompressors
                                       + QStringList {kCompressorMeters, kMode, kSecurity});
    const QStringList speaker {kPreset, kMode, kSecurity};
    QTest::newRow("speakerAndMode") << "speakerAndMode" << 0 << speaker;
    QTest::newRow("speaker") << "speaker" << 0 << speaker;
    // These names must install no reads at all. "Output" differs from the polled "output" only in
    // case, so names have to match exactly.
    for (const char* none :
        {"requestToUpgrade", "uploadingFirmware", "disconnected", "invalid", "Output", ""})
        QTest::addRow("nothing for \"%s\"", none) << none << 0 << QStringList();
}

void tst_QuilScreenController::oneTickReadsWhatTheScreenShows()
{
    QFETCH(QString, screen);
    QFETCH(int, deviceType);
    QFETCH(QStringList, frames);

    DeviceSideFixture side;
    QVERIFY(side.connectWithoutMachine());
    side.model.updateDeviceName(nameOfType(deviceType));
    // Ties the order of the suffix table to the model's numbering: if they drifted apart, the rows
    // would test the wrong type.
    QCOMPARE(side.model.deviceType(), deviceType);
    // From another screen, so that the set is installed now.
    side.model.setActiveScreen(QStringLiteral("settings"));
    side.model.setActiveScreen(screen);

    QCOMPARE(tick(side, frames.size()), frames);
}

void tst_QuilScreenController::setFollowsTheDeviceTypeOnItsScreen()
{
    DeviceSideFixture side;
    QVERIFY(side.connectWithoutMachine());
    // No name has been given yet, so the output screen must do without the front panel read.
    QCOMPARE(side.model.deviceType(), int(ZrqModel::kUnknownDeviceType));
    side.model.setActiveScreen(QStringLiteral("output"));
    QCOMPARE(tick(side, outputTick(false).size()), outputTick(false));

    // The device's type becomes known, as when a device comes back while its screen stays.
    side.model.updateDeviceName(nameOfType(1));
    // The screen is not set again here: the change of type alone has to replace the set of reads.
    QCOMPARE(tick(side, outputTick(true).size()), outputTick(true));
    side.model.setActiveScreen(QStringLiteral("input"));
    QCOMPARE(tick(side, inputTick(true).size()), inputTick(true));
    // From type 1 to type 0 the digital mux read must go, leaving seven frames.
    side.model.updateDeviceName(nameOfType(0));
    QCOMPARE(tick(side, inputTick(false).size()), inputTick(false));
    // Gone again: no read of a type it may not have.
    side.model.clear();
    side.model.setActiveScreen(QStringLiteral("output"));
    QCOMPARE(tick(side, outputTick(false).size()), outputTick(false));
}

void tst_QuilScreenController::changingScreenRemovesThePreviousReads()
{
    DeviceSideFixture side;
    QVERIFY(side.connectWithoutMachine());
    side.model.updateDeviceName(nameOfType(0));
    side.model.setActiveScreen(QStringLiteral("output"));
    side.model.setActiveScreen(QStringLiteral("eq"));
    // Two equaliser reads, the mode and security make four. Reads left over from the output screen
    // would lengthen the list, since tick collects frames until the queue is empty.
    QCOMPARE(tick(side, 4), (kEqs + QStringList {kMode, kSecurity}));

    // The state machine's connection to the tick is not the screen controller's to remove.
    QSignalSpy ticks(&side.screen, &QuilScreenController::pollingTimeout);
    // A count of 0 would mean that changing screens had cut this connection, and 2 that it had
    // been made twice.
    emit side.machine.pollingTimeout();
    QCOMPARE(ticks.count(), 1);
}

QTEST_MAIN(tst_QuilScreenController)
#include "tst_quilscreencontroller.moc"
