// The renderer check's answer: the standard output of the child that reads the OpenGL renderer,
// which a driver may write into too. A renderer text taken is printable and bounded, and the
// first complete answer line stands, whatever follows it.
#include "FuzzSupport.h"
#include "QuilRendererCheck.h"

using Check = QuilRendererCheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray output(reinterpret_cast<const char*>(data), int(size));
    const std::optional<Check::Result> answer = Check::parseOutput(output);

    // An answer line after the output is always read, when no answer came before it.
    const std::optional<Check::Result> ended = Check::parseOutput(output + "\nNO_CONTEXT\n");
    FUZZ_CHECK(ended.has_value());
    if (!answer)
        return 0;
    FUZZ_CHECK(ended->outcome == answer->outcome && ended->renderer == answer->renderer);
    if (answer->outcome == Check::Outcome::Renderer) {
        FUZZ_CHECK(!answer->renderer.isEmpty());
        FUZZ_CHECK(answer->renderer.size() <= QuilConstants::kRendererTextMaxLength);
        for (const char c : answer->renderer)
            FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
    } else if (answer->outcome == Check::Outcome::Failed) {
        FUZZ_CHECK(!answer->failure.isEmpty());
    }
    return 0;
}
