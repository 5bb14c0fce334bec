// The frame decoder over a byte stream, consumed as the monitor consumes its buffer. A frame
// that decodes valid re-encodes to exactly its bytes.
#include "FuzzSupport.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolCodec.h"

namespace {
// SOF, NB, CMD and CHK: the frame with an NB of 0 or 1 carries no OP.
constexpr int kShortFrameLength = 6;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    QRawData buffer(reinterpret_cast<const char*>(data), int(size));
    while (buffer.byteLen() > 0) {
        ZrqMessageGeneric message;
        const int result = decodeMessage(buffer, &message);
        FUZZ_CHECK(result == -1 || (result >= 1 && result <= buffer.byteLen()));
        // The decoder that makes a new message (the monitor's) reads the same frame.
        int made = 0;
        const ZrqMessageGeneric decoded = decodedMessage(buffer, 0, &made);
        FUZZ_CHECK(made == result && decoded.isValid() == message.isValid());
        if (result > 1)
            FUZZ_CHECK(encodeMessageAsIs(decoded) == encodeMessageAsIs(message));
        if (result == -1) {
            FUZZ_CHECK(!message.isValid());
            break;
        }
        if (message.isValid()) {
            const QRawData frame = buffer.getRange(0, result);
            QRawData encoded = encodeMessageAsIs(message);
            if (message.numberOfBytes() < 2) {
                FUZZ_CHECK(result == kShortFrameLength);
                FUZZ_CHECK(message.operationCode() == 0 && message.data().byteLen() == 0);
                // The encoder always writes OP; the short frame has none.
                QByteArray bytes = encoded.byteArray();
                bytes.remove(kZrqOperationCodeIndex, 1);
                encoded.setByteArray(bytes);
            }
            FUZZ_CHECK(encoded == frame);
            // The stored checksum is the one the encoder computes.
            FUZZ_CHECK(encodeMessage(message) == encodeMessageAsIs(message));
            // Bytes behind a frame change nothing in it.
            ZrqMessageGeneric alone;
            FUZZ_CHECK(decodeMessage(frame, &alone) == result && alone.isValid());
        }
        // As the monitor: a valid frame leaves whole, anything else one byte at a time.
        const int consumed = message.isValid() ? result : 1;
        buffer = buffer.right(buffer.byteLen() - consumed);
    }
    return 0;
}
