#include "CrossThreadCount.h"
#include "FirmwareLinkTestBase.h"
#include "FirmwareTestSupport.h"
#include "FirmwareWorkerRig.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "HidSimulatorFrameCodec.h"
#include "LinkFixture.h"
#include "LogCapture.h"
#include "UploadStepHold.h"
#include "ZrqFirmwareWorker.h"
#include "ZrqRequestProcessor.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace FirmwareTestSupport;

namespace {

using Code = ZrqFirmwareWorker::enErrCode;
using Device = HidSimulatorFirmwareResponder;
using Filter = HidSimulatorFrameFilter;

// Where the device answers, only a hang reaches the reply time-out.
constexpr int kReplyTimeoutMs = LinkFixture::kAnsweredReplyTimeoutMs;
// The product's time-out, where the device stays silent and the time-out is what is tested.
constexpr int kSilenceReplyTimeoutMs = LinkFixture::kReplyTimeoutMs;
constexpr int kPollRounds = 3;

constexpr quint8 kOpDeviceInfo = 0x01;
constexpr quint8 kOpDeviceFirmware = 0x02;

enum Procedure { MainUpload, DspUpload, MainPresetUpload, SubPresetUpload, BootLock };

// Main firmware of 13 blocks (2000 ms of main wait, 8 steps), DSP firmware of 3 blocks, main
// presets "AB1" (1 block) and "XX0" (2 blocks), sub preset "YY0" (1 block); and, in an image of
// its own with the main firmware, DSP firmware of 100 blocks; and, in one of its own with the
// rest, main firmware of 5 blocks (no main wait).
struct TestImage
{
    Builder::Section main;
    Builder::Section dsp;
    Builder::Section xx0;
    Builder::Section ab1;
    Builder::Section yy0;
    Builder::Section longDsp;
    Builder::Section shortMain;

    TestImage()
    {
        Builder builder(11);
        main = builder.section("OZRQ", 13, 16, "2.11", 8192);
        dsp = builder.section("ODSP", 3, 16, "2.12");
        xx0 = builder.preset("XX0", "PASS", 2, 140);
        ab1 = builder.preset("AB1", "PASS", 1, 140);
        yy0 = builder.preset("YY0", "SUB ", 1, 139);
        longDsp = builder.section("ODSP", 100, 16, "2.12");
        shortMain = builder.section("OZRQ", 5, 16, "2.11", 8192);
    }

    QByteArray longBytes() const { return Builder::frame(main) + Builder::frame(longDsp); }

    QByteArray shortBytes() const
    {
        return Builder::frame(shortMain) + Builder::frame(dsp) + Builder::frame(xx0)
            + Builder::frame(ab1) + Builder::frame(yy0);
    }

    QByteArray bytes(bool withSubPresets) const
    {
        QByteArray image = Builder::frame(main) + Builder::frame(dsp) + Builder::frame(xx0)
            + Builder::frame(ab1);
        if (withSubPresets)
            image += Builder::frame(yy0);
        return image;
    }

    const Builder::Section& section(const QString& name) const
    {
        if (name == QLatin1String("main"))
            return main;
        if (name == QLatin1String("dsp"))
            return dsp;
        if (name == QLatin1String("XX0"))
            return xx0;
        if (name == QLatin1String("AB1"))
            return ab1;
        return yy0;
    }
};

QByteArray request(quint8 commandType, quint8 operationCode, const QByteArray& data)
{
    return HidSimulatorFrameCodec::encode(commandType, operationCode, data);
}

QByteArray firmwareWrite(const QByteArray& data)
{
    return request(0x01, kOpDeviceFirmware, data);
}

QByteArray byteOf(int value)
{
    return QByteArray(1, char(value));
}

QByteArray bigEndian16(int value)
{
    return byteOf(value >> 8) + byteOf(value & 0xFF);
}

QStringList hexList(const QList<QByteArray>& frames)
{
    QStringList list;
    for (const QByteArray& frame : frames)
        list << QString::fromLatin1(frame.toHex());
    return list;
}

QStringList receivedHex()
{
    QList<QByteArray> frames;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames())
        frames << frame.bytes;
    return hexList(frames);
}

int dataSize(const Builder::Section& section)
{
    return int((quint64(section.blockCount % 65536) * section.blockSize) % 65536);
}

// The test's upload rig, the reply time-out the device's answers need by default.
struct Rig : FirmwareWorkerRig
{
    Rig(bool checkBlocks, const QString& imagePath, int replyTimeoutMs = kReplyTimeoutMs)
        : FirmwareWorkerRig(checkBlocks, imagePath, replyTimeoutMs, kPollRounds)
    {
    }
};

} // namespace

class tst_ZrqFirmwareUpload : public FirmwareLinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();

    void uploadsWriteTheExpectedFrames_data();
    void uploadsWriteTheExpectedFrames();
    void deviceFaultsGiveTheirResults_data();
    void deviceFaultsGiveTheirResults();
    void chainUploadCompletesWhateverTheAcknowledgementsCarry_data();
    void chainUploadCompletesWhateverTheAcknowledgementsCarry();
    void everyBlockIsSentOnItsOwnAcknowledgement_data();
    void everyBlockIsSentOnItsOwnAcknowledgement();
    void abortDuringTheMainWaitInterruptsPromptly();
    void rebootedDeviceComesBackAndIsLockedOnBoot();
    void rebootsInARowAreEachReleasedOnce();

private:
    Code run(ZrqFirmwareWorker& worker, int procedure, const QString& presetId);
    static void setUploadType(ZrqFirmwareWorker& worker, ZrqFirmwareWorker::enFwUploadType type);
    QString imagePath(bool withSubPresets) const;
    QString longImagePath() const;
    QString shortImagePath() const;

    TestImage m_image;
};

void tst_ZrqFirmwareUpload::initTestCase()
{
    FirmwareLinkTestBase::initTestCase();
    for (bool withSubPresets : {true, false})
        QVERIFY(writeFile(imagePath(withSubPresets), m_image.bytes(withSubPresets)));
    QVERIFY(writeFile(longImagePath(), m_image.longBytes()));
    QVERIFY(writeFile(shortImagePath(), m_image.shortBytes()));
}

QString tst_ZrqFirmwareUpload::longImagePath() const
{
    return m_dir.filePath(QStringLiteral("long.rvf"));
}

QString tst_ZrqFirmwareUpload::shortImagePath() const
{
    return m_dir.filePath(QStringLiteral("short.rvf"));
}

QString tst_ZrqFirmwareUpload::imagePath(bool withSubPresets) const
{
    return m_dir.filePath(
        withSubPresets ? QStringLiteral("full.rvf") : QStringLiteral("nosub.rvf"));
}

void tst_ZrqFirmwareUpload::setUploadType(
    ZrqFirmwareWorker& worker, ZrqFirmwareWorker::enFwUploadType type)
{
    QMutexLocker lock(&worker.m_requestMutex);
    worker.m_uploadType = type;
}

Code tst_ZrqFirmwareUpload::run(ZrqFirmwareWorker& worker, int procedure, const QString& presetId)
{
    switch (procedure) {
    case MainUpload:
        return worker.uploadMainFirmware();
    case DspUpload:
        return worker.uploadDspFirmware();
    case MainPresetUpload:
        return worker.uploadMainPreset(presetId);
    case SubPresetUpload:
        return worker.uploadSubPreset(presetId);
    default:
        return worker.stopMainLoad();
    }
}

void tst_ZrqFirmwareUpload::uploadsWriteTheExpectedFrames_data()
{
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("startStatus");
    QTest::addColumn<int>("endStatus");
    // The status read and the start status, written out.
    QTest::addColumn<QStringList>("firstFrames");
    QTest::addColumn<int>("steps");

    const int main = int(Device::Target::Main);
    const int dsp = int(Device::Target::Dsp);
    // 13 blocks and 2000 ms of main wait in 250 ms steps; the others N + 1.
    QTest::newRow("main firmware")
        << int(MainUpload) << QString() << "main" << main << 0x01 << 0x81
        << QStringList {"550003000200ffa6", "55000401020001ffa3"} << 13 + 8;
    QTest::newRow("DSP firmware") << int(DspUpload) << QString() << "dsp" << dsp << 0x01 << 0x81
                                  << QStringList {"550003000202ffa4", "55000401020201ffa1"}
                                  << 3 + 1;
    QTest::newRow("main preset XX0")
        << int(MainPresetUpload) << "XX0"
        << "XX0" << dsp << 0x02 << 0x82 << QStringList {"550003000202ffa4", "55000401020202ffa0"}
        << 2 + 1;
    QTest::newRow("sub preset YY0")
        << int(SubPresetUpload) << "YY0"
        << "YY0" << dsp << 0x03 << 0x83 << QStringList {"550003000202ffa4", "55000401020203ff9f"}
        << 1 + 1;
}

void tst_ZrqFirmwareUpload::uploadsWriteTheExpectedFrames()
{
    QFETCH(int, procedure);
    QFETCH(QString, presetId);
    QFETCH(QString, section);
    QFETCH(int, target);
    QFETCH(int, startStatus);
    QFETCH(int, endStatus);
    QFETCH(QStringList, firstFrames);
    QFETCH(int, steps);

    Rig rig(false, imagePath(true));
    QVERIFY(rig.start());
    const Builder::Section& sent = m_image.section(section);
    const bool isMain = procedure == MainUpload;
    const int statusSelector = isMain ? 0x00 : 0x02;

    QCOMPARE(run(rig.worker, procedure, presetId), ZrqFirmwareWorker::enErrCode_Ok);

    QList<QByteArray> expected;
    expected << request(0x00, kOpDeviceFirmware, byteOf(statusSelector));
    expected << firmwareWrite(byteOf(statusSelector) + byteOf(startStatus));
    for (const Builder::Block& block : sent.blocks)
        expected << firmwareWrite(byteOf(statusSelector + 1) + byteOf(block.id) + block.payload);
    // The status read after the blocks closes their run.
    expected << request(0x00, kOpDeviceFirmware, byteOf(statusSelector));
    expected << firmwareWrite(
        byteOf(statusSelector) + byteOf(endStatus) + bigEndian16(dataSize(sent)) + sent.checksum);
    // The DSP side is polled for its device status once it has taken the end status.
    if (!isMain)
        expected << QByteArray::fromHex("550003000104ffa3");
    QCOMPARE(receivedHex(), hexList(expected));
    QCOMPARE(receivedHex().mid(0, 2), firstFrames);

    QCOMPARE(rig.steps.count(), steps);
    QCOMPARE(rig.failed.count(), 0);

    const auto deviceTarget = Device::Target(target);
    QCOMPARE(rig.device->blocks(deviceTarget), blocksOf(sent));
    const Device::EndStatus end = rig.device->endStatus(deviceTarget);
    QVERIFY(end.written);
    QCOMPARE(int(end.status), endStatus);
    QCOMPARE(int(end.value), dataSize(sent));
    QCOMPARE(end.checksum.toHex(), sent.checksum.toHex());
    QCOMPARE(int(rig.device->status(deviceTarget)), 0);
}

void tst_ZrqFirmwareUpload::deviceFaultsGiveTheirResults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<bool>("checkBlocks");
    QTest::addColumn<bool>("withSubPresets");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("steps");
    // Frames the device received; -1: not fixed.
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("endStatusTaken");
    QTest::addColumn<QString>("logText");

    const int ok = ZrqFirmwareWorker::enErrCode_Ok;
    const int commError = ZrqFirmwareWorker::enErrCode_CommunicationError;
    const int badReply = ZrqFirmwareWorker::enErrCode_BadReply;
    const int main = MainUpload;
    const int dsp = DspUpload;
    // DSP upload: status read, start status, 3 blocks, status read, end status, device status.
    QTest::newRow("busy status") << "busy" << main << QString() << false << true
                                 << int(ZrqFirmwareWorker::enErrCode_BadState) << 0 << 1 << false
                                 << "Firmware is already downloading, stop new download";
    QTest::newRow("one-byte status reply")
        << "shortStatus" << main << QString() << false << true << badReply << 0 << 1 << false
        << "Bad reply, data is too short (1 bytes";
    QTest::newRow("block Nack twice, then taken")
        << "blockNack2" << dsp << QString() << false << true << ok << 4 << 10 << true << QString();
    // Before the device has shown that it names its blocks, nothing tells the next block's Ack
    // from the lost one: taken for that, it costs the next block one write more, and the three
    // blocks are read back.
    QTest::newRow("block unanswered twice, then taken")
        << "blockSilent2" << dsp << QString() << false << true << ok << 4 << 14 << true
        << "reading them back";
    QTest::newRow("block write error once") << "blockWriteError" << dsp << QString() << false
                                            << true << ok << 4 << -1 << true << QString();
    QTest::newRow("block Nack three times")
        << "blockNack3" << dsp << QString() << false << true << badReply << 0 << 5 << false
        << "Error uploading firmware, Bad Reply";
    QTest::newRow("read-back differs")
        << "corruptReadBack" << dsp << QString() << true << true << commError << 0 << 4 << false
        << "Error uploading firmware, mismatch on sent block";
    QTest::newRow("device gone while taking a block")
        << "unplugAtBlock1" << dsp << QString() << false << true << commError << 1 << 4 << false
        << "Error uploading firmware, Communication Error";
    // The full main wait runs all the same.
    QTest::newRow("end status write fails")
        << "endStatusWriteError" << main << QString() << false << true << commError << 13 + 8 << 16
        << false << "Error posting request, Communication Error";
    // Gone before the status read after the blocks: that the blocks are on the device cannot be
    // told, and the upload ends there.
    QTest::newRow("device gone before the end status")
        << "unplugBeforeEnd" << main << QString() << false << true << commError << 13 << 15 << false
        << "Not Sent";
    // The fall-back preset only in a preset upload of its own.
    QTest::newRow("missing preset id falls back to XX0")
        << "presetsOnly" << int(MainPresetUpload) << "QQ9" << false << true << ok << 3 << 7 << true
        << "Sending preset blocks for XX0";
    QTest::newRow("no preset at all")
        << "presetsOnly" << int(SubPresetUpload) << "ZZ1" << false << false
        << int(ZrqFirmwareWorker::enErrCode_BadFile) << 0 << 0 << false << "No preset fw for ZZ1";
    QTest::newRow("missing preset id in a full update")
        << "chain" << int(MainPresetUpload) << "QQ9" << false << true << ok << 0 << 0 << false
        << "No preset fw for QQ9, the device keeps its preset";
    QTest::newRow("device status after two silent reads")
        << "statusSilent2" << dsp << QString() << false << true << ok << 4 << 10 << true
        << QString();
    // A late answer to another Device Info read answers no device status read.
    QTest::newRow("another item before the device status")
        << "otherInfoFirst" << dsp << QString() << false << true << ok << 4 << 8 << true
        << "Unexpected message:";
    QTest::newRow("read-back names another block")
        << "otherBlockRead" << dsp << QString() << true << true << ok << 4 << 11 << true
        << "Error getting block, bad reply received";
    QTest::newRow("device status never answered")
        << "statusSilent" << dsp << QString() << false << true
        << int(ZrqFirmwareWorker::enErrCode_Timeout) << 4 << 10 << true
        << "No device status after 3 reads, Timeout";
    QTest::newRow("boot lock acknowledged") << "none" << int(BootLock) << QString() << false << true
                                            << ok << 0 << 1 << false << "Device locked on boot";
    // What a boot loader's answer carries is not said: a byte of data answers it as well.
    QTest::newRow("boot lock acknowledged with a data byte")
        << "bootLockByte" << int(BootLock) << QString() << false << true << ok << 0 << 1 << false
        << "Device locked on boot";
    QTest::newRow("boot lock refused") << "bootLockNack" << int(BootLock) << QString() << false
                                       << true << ok << 0 << 1 << false << "Device locked on boot";
    // The request and its three retries.
    QTest::newRow("boot lock unanswered")
        << "bootLockSilent" << int(BootLock) << QString() << false << true << commError << 0 << 4
        << false << "Error posting request, Communication Error";
}

void tst_ZrqFirmwareUpload::deviceFaultsGiveTheirResults()
{
    QFETCH(QString, fault);
    QFETCH(int, procedure);
    QFETCH(QString, presetId);
    QFETCH(bool, checkBlocks);
    QFETCH(bool, withSubPresets);
    QFETCH(int, result);
    QFETCH(int, steps);
    QFETCH(int, frames);
    QFETCH(bool, endStatusTaken);
    QFETCH(QString, logText);

    // Where a reply never comes (a silent device, one gone with a request in flight), the
    // product's time-out ends the wait.
    const bool silence
        = fault.contains(QLatin1String("Silent")) || fault == QLatin1String("unplugAtBlock1");
    Rig rig(
        checkBlocks, imagePath(withSubPresets), silence ? kSilenceReplyTimeoutMs : kReplyTimeoutMs);
    QVERIFY(rig.start());
    const Filter dspBlockWrites = Filter::of(Filter::Write, kOpDeviceFirmware, 0x03);
    if (fault == QLatin1String("busy")) {
        rig.device->setStatus(Device::Target::Main, 0x01);
    } else if (fault == QLatin1String("shortStatus")) {
        rig.device->setShortStatusReply(true);
    } else if (fault == QLatin1String("blockNack2")) {
        HidSimulator::setFaultNack(2, dspBlockWrites);
    } else if (fault == QLatin1String("blockNack3")) {
        HidSimulator::setFaultNack(3, dspBlockWrites);
    } else if (fault == QLatin1String("blockSilent2")) {
        HidSimulator::setFaultNoReply(2, dspBlockWrites);
    } else if (fault == QLatin1String("blockWriteError")) {
        // The link's error that follows may end the next attempt too.
        HidSimulator::setFaultWriteError(0, -1, 1, dspBlockWrites);
    } else if (fault == QLatin1String("corruptReadBack")) {
        rig.device->setCorruptBlockReads(1);
    } else if (fault == QLatin1String("unplugAtBlock1")) {
        rig.device->setUnplugAfterBlock(1);
    } else if (fault == QLatin1String("endStatusWriteError")) {
        // The start status is the first write of the main status, the end status the second.
        HidSimulator::setFaultWriteError(
            1, -1, 1, Filter::of(Filter::Write, kOpDeviceFirmware, 0x00));
    } else if (fault == QLatin1String("statusSilent2")) {
        rig.device->setSilentDeviceStatus(2);
    } else if (fault == QLatin1String("statusSilent")) {
        rig.device->setSilentDeviceStatus(-1);
    } else if (fault == QLatin1String("otherInfoFirst")) {
        rig.device->setOtherInfoBeforeDeviceStatus(1);
    } else if (fault == QLatin1String("otherBlockRead")) {
        rig.device->setBlockReadsNameAnotherBlock(1);
    } else if (fault == QLatin1String("presetsOnly") || fault == QLatin1String("chain")) {
        setUploadType(rig.worker, fault == QLatin1String("chain") ? ZrqFirmwareWorker::enFwUploadType_Chain
                                                         : ZrqFirmwareWorker::enFwUploadType_Presets);
    } else if (fault == QLatin1String("bootLockNack")) {
        rig.device->setBootLockRefused(true);
    } else if (fault == QLatin1String("bootLockByte")) {
        rig.device->setBootLockAck(Device::BootLockAck::OneByte);
    } else if (fault == QLatin1String("bootLockSilent")) {
        HidSimulator::setFaultNoReply(-1, Filter::of(Filter::Read, 0x00));
    }

    QObject context;
    if (fault == QLatin1String("unplugBeforeEnd")) {
        // Once the last block has gone through, and before the end status is written, the
        // device leaves and the link has noticed it.
        const int blocks = m_image.main.blocks.size();
        QObject::connect(&rig.worker, &ZrqFirmwareWorker::stepDone, &context, [&rig, blocks] {
            if (rig.steps.count() != blocks)
                return;
            HidSimulator::unplug();
            QVERIFY(
                QTest::qWaitFor([&rig] { return !rig.link.processor->isZrqConnected(); }, 5000));
        });
    }

    QCOMPARE(int(run(rig.worker, procedure, presetId)), result);
    QCOMPARE(rig.steps.count(), steps);
    if (frames >= 0)
        QCOMPARE(HidSimulator::receivedFrames().size(), frames);

    bool endStatusSeen = false;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
        if (frame.operationCode == kOpDeviceFirmware && (frame.selector() & 0x01) == 0
            && frame.data.size() > 1 && quint8(frame.data.at(1)) >= 0x80)
            endStatusSeen = true;
    }
    QCOMPARE(endStatusSeen, endStatusTaken);

    // The state machine reports a failure, not the procedure.
    QCOMPARE(rig.failed.count(), 0);
    if (fault == QLatin1String("presetsOnly") && procedure == MainPresetUpload)
        QCOMPARE(rig.device->blocks(Device::Target::Dsp), blocksOf(m_image.xx0));
    if (!logText.isEmpty()) {
        QVERIFY(LogCapture::sync());
        QVERIFY2(LogCapture::contains(logText), qPrintable(logText));
    }
}

void tst_ZrqFirmwareUpload::chainUploadCompletesWhateverTheAcknowledgementsCarry_data()
{
    QTest::addColumn<int>("blockAck");
    QTest::addColumn<int>("bootLockAck");

    // The protocol leaves open what a block write's Ack carries, and the boot lock's.
    const int shortLock = int(Device::BootLockAck::NoData);
    const int byteLock = int(Device::BootLockAck::OneByte);
    QTest::newRow("Acks name the block") << int(Device::BlockAck::SelectorAndId) << shortLock;
    QTest::newRow("Acks of the selector and 0x01")
        << int(Device::BlockAck::SelectorAndOne) << byteLock;
    QTest::newRow("Acks of the selector and 0x00")
        << int(Device::BlockAck::SelectorAndZero) << shortLock;
    QTest::newRow("Acks of the selector alone") << int(Device::BlockAck::SelectorOnly) << byteLock;
    QTest::newRow("Acks without data") << int(Device::BlockAck::NoData) << shortLock;
}

// The boot lock, then the main firmware, the DSP firmware and both presets, against a device that
// answers every block write and the boot lock in one of the forms a device may give: everything
// completes, and every block is written once.
void tst_ZrqFirmwareUpload::chainUploadCompletesWhateverTheAcknowledgementsCarry()
{
    QFETCH(int, blockAck);
    QFETCH(int, bootLockAck);

    Rig rig(false, shortImagePath());
    QVERIFY(rig.start());
    rig.device->setBlockAck(Device::BlockAck(blockAck));
    rig.device->setBootLockAck(Device::BootLockAck(bootLockAck));
    const Filter blockWrites = Filter::of(Filter::Write, kOpDeviceFirmware);
    const auto blocksWritten = [&blockWrites] {
        QMap<int, int> writes;
        for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
            if (blockWrites.matches(frame) && (frame.selector() & 0x01) != 0)
                ++writes[quint8(frame.data.at(1))];
        }
        HidSimulator::clearReceivedFrames();
        return writes;
    };
    const auto once = [](const Builder::Section& section) {
        QMap<int, int> writes;
        for (const Builder::Block& block : section.blocks)
            writes.insert(int(block.id & 0xFF), 1);
        return writes;
    };

    QCOMPARE(rig.worker.stopMainLoad(), ZrqFirmwareWorker::enErrCode_Ok);
    QVERIFY(rig.device->mode() == Device::Mode::Boot);
    HidSimulator::clearReceivedFrames();
    QCOMPARE(rig.worker.uploadMainFirmware(), ZrqFirmwareWorker::enErrCode_Ok);
    QCOMPARE(blocksWritten(), once(m_image.shortMain));
    QCOMPARE(rig.device->blocks(Device::Target::Main), blocksOf(m_image.shortMain));
    QCOMPARE(rig.worker.uploadDspFirmware(), ZrqFirmwareWorker::enErrCode_Ok);
    QCOMPARE(blocksWritten(), once(m_image.dsp));
    QCOMPARE(rig.device->blocks(Device::Target::Dsp), blocksOf(m_image.dsp));
    QCOMPARE(rig.worker.uploadMainPreset(QStringLiteral("XX0")), ZrqFirmwareWorker::enErrCode_Ok);
    QCOMPARE(blocksWritten(), once(m_image.xx0));
    QCOMPARE(rig.device->blocks(Device::Target::Dsp), blocksOf(m_image.xx0));
    QCOMPARE(rig.worker.uploadSubPreset(QStringLiteral("YY0")), ZrqFirmwareWorker::enErrCode_Ok);
    QCOMPARE(blocksWritten(), once(m_image.yy0));
    QCOMPARE(rig.device->blocks(Device::Target::Dsp), blocksOf(m_image.yy0));
    QCOMPARE(rig.device->statusWrites(Device::Target::Main), (QList<quint8> {0x01, 0x81}));
    QCOMPARE(rig.device->statusWrites(Device::Target::Dsp),
        (QList<quint8> {0x01, 0x81, 0x02, 0x82, 0x03, 0x83}));
    QCOMPARE(rig.failed.count(), 0);
}

void tst_ZrqFirmwareUpload::everyBlockIsSentOnItsOwnAcknowledgement_data()
{
    QTest::addColumn<int>("blockAck");
    // How block 0's first answer comes: that many reply time-outs after its write, or held back
    // for a later frame and sent ahead of or behind that frame's answer.
    QTest::addColumn<int>("lateTimeouts");
    QTest::addColumn<int>("order");
    // The frame whose answer lets the held answer go: the block with that id (-1: the next
    // frame, whatever it is).
    QTest::addColumn<int>("releasedByBlock");
    // The block the device refuses once.
    QTest::addColumn<int>("refusedBlock");

    const int named = int(Device::BlockAck::SelectorAndId);
    const int ahead = int(HidSimulator::LateReply::BeforeNextAnswer);
    const int behind = int(HidSimulator::LateReply::AfterNextAnswer);
    const int last = 99;
    // The device names its blocks; block 0's answer comes after later blocks' answers.
    QTest::newRow("Acks name the block, late at 2 reply time-outs") << named << 2 << -1 << -1 << 20;
    QTest::newRow("Acks name the block, late at 5 reply time-outs") << named << 5 << -1 << -1 << 20;
    QTest::newRow("Acks name the block, late while the refused block is in flight")
        << named << 0 << ahead << 20 << 20;
    QTest::newRow("Acks name the block, late ahead of the next answer")
        << named << 0 << ahead << -1 << last;
    QTest::newRow("Acks name the block, late behind the next answer")
        << named << 0 << behind << -1 << last;
    // Told apart by order only: block 0's answer comes late but in order.
    QTest::newRow("Acks of the selector and 0x01, late ahead of the next answer")
        << int(Device::BlockAck::SelectorAndOne) << 0 << ahead << -1 << 2;
    QTest::newRow("Acks of the selector and 0x00, late ahead of the next answer")
        << int(Device::BlockAck::SelectorAndZero) << 0 << ahead << -1 << 2;
    QTest::newRow("Acks of the selector alone, late ahead of the next answer")
        << int(Device::BlockAck::SelectorOnly) << 0 << ahead << -1 << last;
    QTest::newRow("Acks of the selector alone, late behind the next answer")
        << int(Device::BlockAck::SelectorOnly) << 0 << behind << -1 << last;
    QTest::newRow("Acks without data, late ahead of the next answer")
        << int(Device::BlockAck::NoData) << 0 << ahead << -1 << last;
}

// A late answer to block 0, and one block refused once, in a DSP upload of 100 blocks that lasts
// longer than the late answer takes: every block is counted on its own answer, so the refused
// block is written again and every block is stored, each within the worker's attempts.
void tst_ZrqFirmwareUpload::everyBlockIsSentOnItsOwnAcknowledgement()
{
    QFETCH(int, blockAck);
    QFETCH(int, lateTimeouts);
    QFETCH(int, order);
    QFETCH(int, releasedByBlock);
    QFETCH(int, refusedBlock);

    const Builder::Section& section = m_image.longDsp;
    // The product's time-out: the late answer is the time-out's doing.
    Rig rig(false, longImagePath(), kSilenceReplyTimeoutMs);
    QVERIFY(rig.start());
    rig.device->setBlockAck(Device::BlockAck(blockAck));
    rig.device->setBlockRefused(refusedBlock);
    // At least 20 ms a block with the write interval: the late answer comes during the run.
    HidSimulator::setFaultSlowWrite(10);
    const Filter blockWrites = Filter::of(Filter::Write, kOpDeviceFirmware, 0x03);
    if (lateTimeouts > 0) {
        HidSimulator::setFaultLateReply(lateTimeouts * kSilenceReplyTimeoutMs, 1, blockWrites);
    } else {
        HidSimulator::setFaultLateReply(HidSimulator::LateReply(order), 1, blockWrites);
        if (releasedByBlock >= 0) {
            HidSimulator::setHeldReplyReleasedBy(
                Filter::of(Filter::Write, kOpDeviceFirmware, 0x03, releasedByBlock));
        }
    }

    QCOMPARE(rig.worker.uploadDspFirmware(), ZrqFirmwareWorker::enErrCode_Ok);
    // The device keeps no block it refused: the refused block was written again.
    QCOMPARE(rig.device->blocks(Device::Target::Dsp), blocksOf(section));
    QCOMPARE(rig.steps.count(), section.blocks.size() + 1);
    QMap<int, int> writes;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
        if (blockWrites.matches(frame))
            ++writes[quint8(frame.data.at(1))];
    }
    QCOMPARE(writes.size(), section.blocks.size());
    for (auto block = writes.cbegin(); block != writes.cend(); ++block)
        QVERIFY2(block.value() <= 3, qPrintable(QString::number(block.key())));
    QVERIFY(writes.value(0) >= 2);
    QVERIFY(writes.value(refusedBlock) >= 2);
    QCOMPARE(rig.failed.count(), 0);
}

void tst_ZrqFirmwareUpload::abortDuringTheMainWaitInterruptsPromptly()
{
    Rig rig(false, imagePath(true));
    QVERIFY(rig.start());
    const int blocks = m_image.main.blocks.size();

    // Steps counted on this thread; the abort comes from another one once the main wait runs.
    std::mutex mutex;
    std::condition_variable stepped;
    int stepCount = 0;
    QObject context;
    QObject::connect(&rig.worker, &ZrqFirmwareWorker::stepDone, &context, [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++stepCount;
        stepped.notify_all();
    });
    // Held after the first step of the wait until the abort comes: the wait cannot end before it,
    // however late the other thread runs.
    const UploadStepHold hold(&rig.worker, blocks + 1);
    QElapsedTimer sinceAbort;
    std::atomic<bool> aborted {false};
    std::thread aborter([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!stepped.wait_for(lock, std::chrono::seconds(30), [&] { return stepCount > blocks; }))
            return;
        sinceAbort.start();
        rig.worker.requestAbort();
        aborted = true;
    });

    const Code code = rig.worker.uploadMainFirmware();
    const qint64 elapsed = aborted ? sinceAbort.elapsed() : -1;
    aborter.join();

    QVERIFY(aborted);
    QVERIFY(!hold.gaveUp());
    QCOMPARE(code, ZrqFirmwareWorker::enErrCode_Interrupted);
    // At most the wait step under way when the flag was raised.
    QVERIFY2(elapsed >= 0 && elapsed < 1000, qPrintable(QString::number(elapsed)));
    // Not one wait step after the one the abort followed.
    QCOMPARE(rig.steps.count(), blocks + 1);
    // The state machine reports it, not the procedure.
    QCOMPARE(rig.failed.count(), 0);
    QVERIFY(LogCapture::sync());
    QVERIFY(LogCapture::contains(QStringLiteral("Upload stopped, Interrupted")));
}

void tst_ZrqFirmwareUpload::rebootedDeviceComesBackAndIsLockedOnBoot()
{
    Rig rig(false, imagePath(true));
    QVERIFY(rig.start());
    rig.device->setReboot(Device::Reboot::ReturnsAfterDelay, 200, Device::Mode::Boot);
    const CrossThreadCount disconnected(rig.link.processor, &ZrqRequestProcessor::zrqDisconnected);
    const CrossThreadCount connected(rig.link.processor, &ZrqRequestProcessor::zrqConnected);

    rig.worker.reboot();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
    QCOMPARE(rig.device->rebootCount(), 1);
    QCOMPARE(rig.failed.count(), 0);

    QCOMPARE(rig.worker.stopMainLoad(), ZrqFirmwareWorker::enErrCode_Ok);
    QVERIFY(rig.device->mode() == Device::Mode::Boot);
    // Reboot, then the boot lock answered by the short acknowledgement.
    QCOMPARE(receivedHex(), (QStringList {"5500020100ffa8", "5500020000ffa9"}));
}

// A reboot is posted without waiting and released by the processor's thread once written, while
// the worker still looks at whether it was merged. The link's threads share one core with the
// worker, which posts at idle priority: the processor completes a post before the worker goes on.
// Each reboot is released once, merged or written (a use after free or a leak otherwise, in the
// sanitized build).
void tst_ZrqFirmwareUpload::rebootsInARowAreEachReleasedOnce()
{
    cpu_set_t before;
    QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
    int core = 0;
    while (!CPU_ISSET(core, &before))
        ++core;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    const auto setPolicy = [](int policy) {
        const sched_param param {};
        return sched_setscheduler(pid_t(syscall(SYS_gettid)), policy, &param) == 0;
    };
    const auto restore = qScopeGuard([&] {
        setPolicy(SCHED_OTHER);
        sched_setaffinity(0, sizeof before, &before);
    });

    // Made on that core: the link's threads start there.
    Rig rig(false, imagePath(true));
    QVERIFY(rig.start());
    rig.device->setReboot(Device::Reboot::Ignored);
    // Only the posts run at idle priority, so that a busy core slows the rest no further.
    const auto rebootAtIdle = [&] {
        const bool idle = setPolicy(SCHED_IDLE);
        rig.worker.reboot();
        return idle && setPolicy(SCHED_OTHER);
    };

    // One at a time, each written before the next.
    constexpr int kAlone = 40;
    for (int i = 1; i <= kAlone; ++i) {
        QVERIFY2(rebootAtIdle(), strerror(errno));
        QTRY_COMPARE_WITH_TIMEOUT(rig.device->rebootCount(), i, 10000);
    }
    // In a burst: those posted while a like one waits are merged into it.
    constexpr int kBurst = 100;
    for (int i = 0; i < kBurst; ++i)
        QVERIFY2(rebootAtIdle(), strerror(errno));
    QTRY_VERIFY_WITH_TIMEOUT(rig.device->rebootCount() > kAlone, 10000);
    rig.link.processor->stop();
    QVERIFY(rig.device->rebootCount() <= kAlone + kBurst);
    QCOMPARE(rig.failed.count(), 0);
}

QTEST_MAIN(tst_ZrqFirmwareUpload)
#include "tst_zrqfirmwareupload.moc"
