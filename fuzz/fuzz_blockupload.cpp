// A DSP firmware upload of a few dozen blocks through the request processor, against the
// simulated firmware device, whose answers to the block writes come from the input. Whatever the
// device answers, the end status is written only with every block on the device, byte for byte,
// and an upload that says Ok has written it. (One that fails may have written it: the status poll
// after it can still run out.)
// Input: a first byte, then one byte for each block write the device receives, in order (writes
// after the input's end are answered plainly):
//   first byte: bits 0-3: the device's answer latency, 0 to 15 ms, each answer after its request
//               and never ahead of an earlier one; bits 4-6: what its block Acks carry, the forms
//               of HidSimulatorFirmwareResponder::BlockAck (5 to 7: the selector and the id).
//   per write:  bit 0: the block is refused with a Nack and not stored; bit 1: its answer comes
//               behind a copy of the previous block's Ack; bit 2: its answer is lost, the block
//               stored; bits 3-4: its answer comes that many reply time-outs late (0: in order).
// A device keeps one form of Ack: whether it names its blocks is learned from what it has shown,
// so each input is a device of its own, plugged in anew.
#include "FuzzLink.h"
#include "HidSimulatorFirmwareResponder.h"
#include "ZrqFirmwareImageBuilder.h"
#include "ZrqFirmwareWorker.h"

#include <QMap>
#include <QMutex>

#include <memory>

namespace {

using Device = HidSimulatorFirmwareResponder;

constexpr int kReplyTimeoutMs = 25;
constexpr int kBlocks = 24;
constexpr int kBlockSize = 16;
constexpr int kConnectMs = 5000;
constexpr quint8 kOpDeviceFirmware = 0x02;
constexpr quint8 kDspBlock = 0x03;

bool isDspBlockWrite(const HidSimulatorFrame& frame)
{
    return (frame.commandType & 0x01) != 0 && frame.operationCode == kOpDeviceFirmware
        && frame.data.size() >= 2 && quint8(frame.data.at(0)) == kDspBlock;
}

// The firmware device, with the input's script laid over its answers to block writes.
class ScriptedDevice
{
public:
    void start(const QByteArray& script, Device::BlockAck form)
    {
        QMutexLocker lock(&m_mutex);
        m_device = std::make_shared<Device>();
        m_device->setBlockAck(form);
        m_script = script;
        m_next = 0;
    }

    QList<QByteArray> answer(const HidSimulatorFrame& frame)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_device)
            return {};
        if (!isDspBlockWrite(frame) || m_next >= m_script.size())
            return m_device->respond(frame);
        const quint8 step = quint8(m_script.at(m_next++));
        const int id = quint8(frame.data.at(1));
        if (step & 0x01)
            m_device->setBlockRefused(id, 1);
        if (step & 0x02)
            m_device->setAckCopiedAheadOfBlock(id, 1);
        const QList<QByteArray> answers = m_device->respond(frame);
        if (step & 0x04)
            return {};
        const int lateTimeouts = (step >> 3) & 0x03;
        if (lateTimeouts == 0)
            return answers;
        QByteArray bytes;
        for (const QByteArray& answer : answers)
            bytes += answer;
        HidSimulator::sendToHost(bytes, lateTimeouts * kReplyTimeoutMs);
        return {};
    }

    QMap<int, QByteArray> blocks() const
    {
        QMutexLocker lock(&m_mutex);
        return m_device->blocks(Device::Target::Dsp);
    }

    bool endStatusWritten() const
    {
        QMutexLocker lock(&m_mutex);
        return m_device->endStatus(Device::Target::Dsp).written;
    }

private:
    mutable QMutex m_mutex;
    std::shared_ptr<Device> m_device;
    QByteArray m_script;
    int m_next = 0;
};

struct Fixture
{
    Fixture() : link(kReplyTimeoutMs)
    {
        // An image holds main firmware too.
        ZrqFirmwareImageBuilder builder;
        const auto main = builder.section("OZRQ", 1, kBlockSize, "2.11");
        section = builder.section("ODSP", kBlocks, kBlockSize, "2.12");
        const QString path = FuzzSupport::writeScratchFile(QStringLiteral("blocks.rvf"),
            ZrqFirmwareImageBuilder::frame(main) + ZrqFirmwareImageBuilder::frame(section));
        worker = std::make_unique<ZrqFirmwareWorker>(false, path);
        ZrqFirmwareWorker::enErrCode code = ZrqFirmwareWorker::enErrCode_BadState;
        FUZZ_CHECK(QMetaObject::invokeMethod(worker.get(), "loadFile", Qt::DirectConnection,
            Q_RETURN_ARG(ZrqFirmwareWorker::enErrCode, code), Q_ARG(QString, path)));
        FUZZ_CHECK(code == ZrqFirmwareWorker::enErrCode_Ok);
        worker->setRequestProcessor(link.processor);
        worker->setStatusPollRounds(1);
        link.setResponder([this](const HidSimulatorFrame& frame) { return device.answer(frame); });
        for (const ZrqFirmwareImageBuilder::Block& block : section.blocks)
            expected.insert(int(block.id & 0xFF), block.payload);
    }

    // What the processor learned of the last device goes with it.
    void plugInAnew()
    {
        HidSimulator::unplug();
        FUZZ_CHECK(
            FuzzLink::waitFor([this] { return !link.processor->isZrqConnected(); }, kConnectMs));
        HidSimulator::replug();
        FUZZ_CHECK(
            FuzzLink::waitFor([this] { return link.processor->isZrqConnected(); }, kConnectMs));
    }

    ScriptedDevice device;
    FuzzLink link;
    ZrqFirmwareImageBuilder::Section section;
    QMap<int, QByteArray> expected;
    std::unique_ptr<ZrqFirmwareWorker> worker;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    Fixture& fixture = FuzzSupport::fixture<Fixture>();
    FuzzSupport::InputReader input(data, size);
    const quint8 head = input.byte();
    const int form = (head >> 4) & 0x07;
    fixture.plugInAnew();
    HidSimulator::setAnswerLatency(head & 0x0F);
    fixture.device.start(input.bytes(4 * kBlocks),
        form <= int(Device::BlockAck::NoData) ? Device::BlockAck(form)
                                              : Device::BlockAck::SelectorAndId);

    ZrqFirmwareWorker::enErrCode code = ZrqFirmwareWorker::enErrCode_BadState;
    FUZZ_CHECK(QMetaObject::invokeMethod(fixture.worker.get(), "uploadDspFirmware",
        Qt::DirectConnection, Q_RETURN_ARG(ZrqFirmwareWorker::enErrCode, code)));
    if (fixture.device.endStatusWritten())
        FUZZ_CHECK(fixture.device.blocks() == fixture.expected);
    if (code == ZrqFirmwareWorker::enErrCode_Ok)
        FUZZ_CHECK(fixture.device.endStatusWritten());
    FUZZ_CHECK(fixture.link.processor->queuedCount() == 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
