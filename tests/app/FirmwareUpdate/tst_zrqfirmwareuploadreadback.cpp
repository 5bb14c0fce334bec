#include "FirmwareLinkTestBase.h"
#include "FirmwareTestSupport.h"
#include "FirmwareWorkerRig.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "LinkFixture.h"
#include "LogCapture.h"
#include "ZrqFirmwareWorker.h"

#include <QtTest>

using namespace FirmwareTestSupport;

namespace {

using Code = ZrqFirmwareWorker::enErrCode;
using Device = HidSimulatorFirmwareResponder;
using Filter = HidSimulatorFrameFilter;
using BlockAck = Device::BlockAck;

// The product's time-out: late answers are counted in it.
constexpr int kReplyTimeoutMs = LinkFixture::kReplyTimeoutMs;
// Longer than the worker takes to write the next block once a block is answered: the device is
// still busy with one block when the next arrives, and answers each in turn.
constexpr int kFlashWriteMs = 40;
constexpr quint8 kOpDeviceFirmware = 0x02;
constexpr quint8 kDspBlock = 0x03;

Filter dspBlock(Filter::Command command, int id = -1)
{
    return Filter::of(command, kOpDeviceFirmware, kDspBlock, id);
}

// The DSP block writes and reads the device received, by block id.
struct BlockFrames
{
    QMap<int, int> writes;
    QMap<int, int> reads;

    static BlockFrames received()
    {
        BlockFrames frames;
        for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
            if (dspBlock(Filter::Write).matches(frame))
                ++frames.writes[quint8(frame.data.at(1))];
            else if (dspBlock(Filter::Read).matches(frame))
                ++frames.reads[quint8(frame.data.at(1))];
        }
        return frames;
    }

    int readCount() const
    {
        int count = 0;
        for (const int reads : this->reads)
            count += reads;
        return count;
    }
};

QString formName(BlockAck form)
{
    switch (form) {
    case BlockAck::SelectorAndId:
        return QStringLiteral("Acks name the block");
    case BlockAck::SelectorAndOne:
        return QStringLiteral("Acks of the selector and 0x01");
    case BlockAck::SelectorAndZero:
        return QStringLiteral("Acks of the selector and 0x00");
    case BlockAck::SelectorOnly:
        return QStringLiteral("Acks of the selector alone");
    case BlockAck::NoData:
        return QStringLiteral("Acks without data");
    }
    return QString();
}

bool endStatusWritten(const Device& device)
{
    return device.statusWrites(Device::Target::Dsp).contains(0x81);
}

} // namespace

// An upload says Ok only when every block is on the device. Where the device's answers cannot tell
// which block they answer, the blocks are read back, and those the device lacks are written again.
class tst_ZrqFirmwareUploadReadBack : public FirmwareLinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();

    void uploadSaysOkOnlyWithEveryBlockStored_data();
    void uploadSaysOkOnlyWithEveryBlockStored();
    void blocksToldByNameAreNotReadBack_data();
    void blocksToldByNameAreNotReadBack();
    void readBackWritesAgainWhatTheDeviceLacks_data();
    void readBackWritesAgainWhatTheDeviceLacks();
    void blocksSharingAnIdByteCannotBeReadBack_data();
    void blocksSharingAnIdByteCannotBeReadBack();

private:
    QString imagePath(int blocks) const;
    Code uploadDsp(FirmwareWorkerRig& rig) { return rig.worker.uploadDspFirmware(); }

    Builder::Section m_longDsp;
    Builder::Section m_dsp;
    Builder::Section m_shortDsp;
    Builder::Section m_sharedIdDsp;
    QString m_longPath;
    QString m_path;
    QString m_shortPath;
    QString m_sharedIdPath;
};

void tst_ZrqFirmwareUploadReadBack::initTestCase()
{
    FirmwareLinkTestBase::initTestCase();
    Builder builder(7);
    const Builder::Section main = builder.section("OZRQ", 2, 16, "2.11", 8192);
    m_longDsp = builder.section("ODSP", 100, 16, "2.12");
    m_dsp = builder.section("ODSP", 20, 16, "2.12");
    m_shortDsp = builder.section("ODSP", 4, 16, "2.12");
    // Ids 0, 1, 2 and 256: the device is told 0 for the first and the last.
    m_sharedIdDsp = builder.section("ODSP", 4, 16, "2.12");
    m_sharedIdDsp.blocks[3].id = 256;
    m_sharedIdDsp.checksum = Builder::payloadChecksum(m_sharedIdDsp);
    m_longPath = write(Builder::frame(main) + Builder::frame(m_longDsp));
    m_path = write(Builder::frame(main) + Builder::frame(m_dsp));
    m_shortPath = write(Builder::frame(main) + Builder::frame(m_shortDsp));
    m_sharedIdPath = write(Builder::frame(main) + Builder::frame(m_sharedIdDsp));
}

void tst_ZrqFirmwareUploadReadBack::uploadSaysOkOnlyWithEveryBlockStored_data()
{
    QTest::addColumn<int>("blockAck");
    QTest::addColumn<bool>("longSection");
    // Block 0's first answer comes that many reply time-outs late (0: in its time).
    QTest::addColumn<int>("lateTimeouts");
    // The block whose answer comes behind a copy of the previous block's Ack (-1: none), and
    // whether the copy is sent on its own, ahead of the answer, rather than in it.
    QTest::addColumn<int>("copyAhead");
    QTest::addColumn<bool>("copyOnItsOwn");
    // The block the device refuses once.
    QTest::addColumn<int>("refusedBlock");
    QTest::addColumn<bool>("mayReadBack");

    for (const BlockAck form : {BlockAck::SelectorAndId, BlockAck::SelectorAndOne,
             BlockAck::SelectorAndZero, BlockAck::SelectorOnly, BlockAck::NoData}) {
        const QString name = formName(form);
        // Late before the device has shown anything of its naming: every answer after it
        // may be one behind its block.
        QTest::addRow("%s, block 0 late at 5 reply time-outs, block 95 refused", qPrintable(name))
            << int(form) << true << 5 << -1 << false << 95 << true;
        QTest::addRow(
            "%s, a copy of block 5's Ack ahead of refused block 6's answer", qPrintable(name))
            << int(form) << false << 0 << 6 << false << 6 << true;
        // The copy completes block 6 on its own; the run is one answer behind from there to its
        // end, which only the status read after the last block shows.
        QTest::addRow("%s, a copy of block 5's Ack on its own, ahead of refused block 6's answer",
            qPrintable(name))
            << int(form) << false << 0 << 6 << true << 6 << true;
        QTest::addRow("%s, nothing late, block 10 refused", qPrintable(name))
            << int(form) << false << 0 << -1 << false << 10 << false;
    }
    // The late answer comes while blocks still go, and shifts the rest of the run.
    for (const int late : {2, 10}) {
        QTest::addRow("%s, block 0 late at %d reply time-outs, block 95 refused",
            qPrintable(formName(BlockAck::SelectorAndOne)), late)
            << int(BlockAck::SelectorAndOne) << true << late << -1 << false << 95 << true;
    }
}

// A device slower to acknowledge a block than the worker is to write the next one, that answers
// in each form the protocol leaves open: whatever comes late or twice, an upload that says Ok
// has every block on the device, byte for byte; a run whose answers all fit reads nothing back.
void tst_ZrqFirmwareUploadReadBack::uploadSaysOkOnlyWithEveryBlockStored()
{
    QFETCH(int, blockAck);
    QFETCH(bool, longSection);
    QFETCH(int, lateTimeouts);
    QFETCH(int, copyAhead);
    QFETCH(bool, copyOnItsOwn);
    QFETCH(int, refusedBlock);
    QFETCH(bool, mayReadBack);

    const Builder::Section& section = longSection ? m_longDsp : m_dsp;
    FirmwareWorkerRig rig(false, longSection ? m_longPath : m_path, kReplyTimeoutMs);
    QVERIFY(rig.start());
    HidSimulator::setAnswerLatency(kFlashWriteMs);
    rig.device->setBlockAck(BlockAck(blockAck));
    rig.device->setBlockRefused(refusedBlock);
    if (copyAhead >= 0)
        rig.device->setAckCopiedAheadOfBlock(copyAhead, 1,
            copyOnItsOwn ? Device::AckCopy::OnItsOwn : Device::AckCopy::InTheAnswer);
    if (lateTimeouts > 0)
        HidSimulator::setFaultLateReply(
            lateTimeouts * kReplyTimeoutMs, 1, dspBlock(Filter::Write, 0));

    QCOMPARE(uploadDsp(rig), ZrqFirmwareWorker::enErrCode_Ok);
    QCOMPARE(rig.device->blocks(Device::Target::Dsp), blocksOf(section));
    QVERIFY(endStatusWritten(*rig.device));
    QCOMPARE(rig.steps.count(), section.blocks.size() + 1);
    QCOMPARE(rig.failed.count(), 0);
    const BlockFrames frames = BlockFrames::received();
    QVERIFY(frames.writes.value(refusedBlock) >= 2);
    if (!mayReadBack)
        QCOMPARE(frames.readCount(), 0);
}

void tst_ZrqFirmwareUploadReadBack::blocksToldByNameAreNotReadBack_data()
{
    QTest::addColumn<int>("lateTimeouts");
    QTest::addColumn<bool>("heldForRefusedBlock");

    QTest::newRow("block 3 late at 2 reply time-outs") << 2 << false;
    QTest::newRow("block 3 late at 5 reply time-outs") << 5 << false;
    QTest::newRow("block 3 late while refused block 20 is in flight") << 0 << true;
}

// Once the device has shown that it names its blocks, a late answer is told by the block it
// names: every block is counted on its own Ack, the refused block is written again, and nothing
// needs reading back.
void tst_ZrqFirmwareUploadReadBack::blocksToldByNameAreNotReadBack()
{
    QFETCH(int, lateTimeouts);
    QFETCH(bool, heldForRefusedBlock);

    const int lateBlock = 3;
    const int refusedBlock = 20;
    FirmwareWorkerRig rig(false, m_longPath, kReplyTimeoutMs);
    QVERIFY(rig.start());
    HidSimulator::setAnswerLatency(kFlashWriteMs);
    rig.device->setBlockRefused(refusedBlock);
    if (heldForRefusedBlock) {
        HidSimulator::setFaultLateReply(
            HidSimulator::LateReply::BeforeNextAnswer, 1, dspBlock(Filter::Write, lateBlock));
        HidSimulator::setHeldReplyReleasedBy(dspBlock(Filter::Write, refusedBlock));
    } else {
        HidSimulator::setFaultLateReply(
            lateTimeouts * kReplyTimeoutMs, 1, dspBlock(Filter::Write, lateBlock));
    }

    QCOMPARE(uploadDsp(rig), ZrqFirmwareWorker::enErrCode_Ok);
    QCOMPARE(rig.device->blocks(Device::Target::Dsp), blocksOf(m_longDsp));
    QCOMPARE(rig.steps.count(), m_longDsp.blocks.size() + 1);
    const BlockFrames frames = BlockFrames::received();
    QMap<int, int> expected;
    for (const Builder::Block& block : m_longDsp.blocks)
        expected.insert(int(block.id), 1);
    expected[lateBlock] = 2;
    expected[refusedBlock] = 2;
    QCOMPARE(frames.writes, expected);
    QCOMPARE(frames.readCount(), 0);
    QCOMPARE(rig.failed.count(), 0);
}

void tst_ZrqFirmwareUploadReadBack::readBackWritesAgainWhatTheDeviceLacks_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    // Block 0's writes and reads.
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("reads");
    QTest::addColumn<QString>("logText");

    const int ok = ZrqFirmwareWorker::enErrCode_Ok;
    // Block 0's first answer never comes: nothing tells which write each later Ack is for.
    QTest::newRow("nothing wrong on the device")
        << "none" << ok << 2 << 1
        << "The device's answers to the 4 blocks could not all be matched to their writes, "
           "reading them back";
    QTest::newRow("a block the device does not hold")
        << "readNack" << ok << 3 << 2 << "Error getting block, bad reply received";
    QTest::newRow("a block read back different")
        << "corruptOnce" << ok << 3 << 2 << "Block #0 is not on the device as sent";
    QTest::newRow("a read answered for another block")
        << "otherBlockRead" << ok << 2 << 2 << "Error getting block, bad reply received";
    // The read and its five retries go unanswered; the next attempt is answered.
    QTest::newRow("a read unanswered through its retries")
        << "readSilent" << ok << 2 << 7 << "Error on retry after request timeout";
    QTest::newRow("a block that stays different")
        << "corruptAlways" << int(ZrqFirmwareWorker::enErrCode_CommunicationError) << 4 << 3
        << "Error uploading firmware, mismatch on sent block";
    // Every block answered in its time, but not the status read after them, request and
    // retries alike.
    QTest::newRow("no answer to the status read after the blocks")
        << "closingReadSilent" << ok << 1 << 1
        << "No answer to the firmware state read after the blocks, Timeout";
}

// The blocks of a run that the device's answers leave in doubt are read back: a block the device
// lacks or holds different is written again, within three rounds; a read that fails or names
// another block is read again; a block still wrong after its rounds fails the upload before the
// end status.
void tst_ZrqFirmwareUploadReadBack::readBackWritesAgainWhatTheDeviceLacks()
{
    QFETCH(QString, fault);
    QFETCH(int, result);
    QFETCH(int, writes);
    QFETCH(int, reads);
    QFETCH(QString, logText);

    FirmwareWorkerRig rig(false, m_shortPath, kReplyTimeoutMs);
    QVERIFY(rig.start());
    const Filter block0Reads = dspBlock(Filter::Read, 0);
    // Status read, start status, four blocks: frame 3 is block 0's write, frame 7 the status
    // read after the blocks.
    HidSimulator::markFrames();
    if (fault == QLatin1String("closingReadSilent"))
        HidSimulator::setFaultAtFrame(HidSimulator::FrameFault::NoReply, 7, 4);
    else
        HidSimulator::setFaultAtFrame(HidSimulator::FrameFault::NoReply, 3, 1);
    // Block 0 is the first block read back.
    if (fault == QLatin1String("readNack"))
        HidSimulator::setFaultNack(1, block0Reads);
    else if (fault == QLatin1String("readSilent"))
        HidSimulator::setFaultNoReply(6, block0Reads);
    else if (fault == QLatin1String("corruptOnce"))
        rig.device->setCorruptBlockReads(1);
    else if (fault == QLatin1String("corruptAlways"))
        rig.device->setCorruptBlockReads(kFwReadBackRounds);
    else if (fault == QLatin1String("otherBlockRead"))
        rig.device->setBlockReadsNameAnotherBlock(1);

    QCOMPARE(int(uploadDsp(rig)), result);
    const BlockFrames frames = BlockFrames::received();
    QCOMPARE(frames.writes.value(0), writes);
    QCOMPARE(frames.reads.value(0), reads);
    const bool ok = result == ZrqFirmwareWorker::enErrCode_Ok;
    QCOMPARE(endStatusWritten(*rig.device), ok);
    if (ok) {
        QCOMPARE(rig.device->blocks(Device::Target::Dsp), blocksOf(m_shortDsp));
        // Every block read back once it was in doubt.
        QCOMPARE(frames.reads.size(), m_shortDsp.blocks.size());
    }
    // The read-back shows no progress of its own.
    QCOMPARE(rig.steps.count(), m_shortDsp.blocks.size() + (ok ? 1 : 0));
    QCOMPARE(rig.failed.count(), 0);
    QVERIFY(LogCapture::sync());
    QVERIFY2(LogCapture::contains(logText), qPrintable(logText));
}

void tst_ZrqFirmwareUploadReadBack::blocksSharingAnIdByteCannotBeReadBack_data()
{
    QTest::addColumn<bool>("answersFit");
    // The block whose answer is lost, or comes two reply time-outs late (-1: none).
    QTest::addColumn<int>("lostBlock");
    QTest::addColumn<int>("lateBlock");

    QTest::newRow("every answer fits its write") << true << -1 << -1;
    // Before the device has shown that it names its blocks (blocks 0 and 1 show it).
    QTest::newRow("an answer lost") << false << 1 << -1;
    // After it: the ids that would tell the late answer apart are shared.
    QTest::newRow("an answer late once the naming is learned") << false << -1 << 2;
}

// A section whose blocks share an id byte cannot be read back block by block: it is taken as
// sent only when the device's answers all fit their writes.
void tst_ZrqFirmwareUploadReadBack::blocksSharingAnIdByteCannotBeReadBack()
{
    QFETCH(bool, answersFit);
    QFETCH(int, lostBlock);
    QFETCH(int, lateBlock);

    FirmwareWorkerRig rig(false, m_sharedIdPath, kReplyTimeoutMs);
    QVERIFY(rig.start());
    if (lostBlock >= 0)
        HidSimulator::setFaultNoReply(1, dspBlock(Filter::Write, lostBlock));
    if (lateBlock >= 0)
        HidSimulator::setFaultLateReply(2 * kReplyTimeoutMs, 1, dspBlock(Filter::Write, lateBlock));

    const Code code = uploadDsp(rig);
    QCOMPARE(code,
        answersFit ? ZrqFirmwareWorker::enErrCode_Ok
                   : ZrqFirmwareWorker::enErrCode_CommunicationError);
    QCOMPARE(endStatusWritten(*rig.device), answersFit);
    QCOMPARE(BlockFrames::received().readCount(), 0);
    if (!answersFit) {
        QVERIFY(LogCapture::sync());
        QVERIFY(
            LogCapture::contains(QStringLiteral("blocks sharing an id byte cannot be read back")));
    }
}

QTEST_MAIN(tst_ZrqFirmwareUploadReadBack)
#include "tst_zrqfirmwareuploadreadback.moc"
