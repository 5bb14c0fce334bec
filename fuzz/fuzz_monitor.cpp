// The monitor's receive path without a bridge: bytes appended in arbitrary chunks, each chunk
// followed by a parse pass and, where the input says so, by the 50 ms parse time-out.
// Input: records of a control byte (bits 0-5: chunk length, bit 6: the time-out expires after
// the chunk) and the chunk.
#include "FuzzSupport.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolCodec.h"

namespace {
constexpr quint8 kLengthMask = 0x3F;
constexpr quint8 kTimeoutBit = 0x40;

// What a parse pass must leave: nothing, or the start of a frame that may still complete.
bool holdsOnlyAnIncompleteFrame(const QRawData& buffer)
{
    if (buffer.byteLen() == 0)
        return true;
    if (!isStartOfFrame(buffer.at(0)))
        return false;
    if (buffer.byteLen() >= 3 && buffer.getUint16Val(1) > kZrqMaxDeviceNumberOfBytes)
        return false;
    ZrqMessageGeneric message;
    return decodeMessage(buffer, &message) == -1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    FuzzSupport::InputReader input(data, size);
    ZrqMonitor monitor(false);
    int frames = 0;
    QObject::connect(&monitor, &ZrqMonitor::messageArrived, [&frames](ZrqMessageGeneric message) {
        FUZZ_CHECK(message.isValid());
        FUZZ_CHECK(encodeMessage(message) == encodeMessageAsIs(message));
        ++frames;
    });
    while (!input.atEnd()) {
        const quint8 control = input.byte();
        monitor.appendToReceiveBuffer(QRawData(input.bytes(control & kLengthMask), 0));
        monitor.parseReceiveBuffer();
        FUZZ_CHECK(holdsOnlyAnIncompleteFrame(monitor.receiveBuffer()));
        if (control & kTimeoutBit) {
            monitor.expireParseTimeout();
            FUZZ_CHECK(monitor.receiveBuffer().byteLen() == 0);
        }
    }
    FUZZ_CHECK(frames <= int(size) / 6);
    return 0;
}
