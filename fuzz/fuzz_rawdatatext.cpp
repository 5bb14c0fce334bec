// QRawData's readers of text: hex text, C tables and Intel HEX files. They never throw.
// Input: a selector byte, then the text.
#include "FuzzSupport.h"
#include "QRawData.h"

#include <QDir>
#include <QFile>

#include <cctype>

namespace {

// Empty text passes, so a caller for whom that matters must test for it.
bool isHexText(const QByteArray& text)
{
    for (const char c : text) {
        // The cast keeps bytes above 0x7F from reaching isxdigit as negative values, which is
        // undefined.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    FuzzSupport::InputReader input(data, size);
    const quint8 selector = input.byte();
    const QByteArray bytes = input.rest();
    const QString text = QString::fromUtf8(bytes);

    // Remainders 4 and 5 both reach the default case, so the Intel HEX reader gets two selector
    // values in six.
    switch (selector % 6) {
    case 0: {
        QRawData raw;
        raw.setHexString(text);
        // Hex digits are ASCII, so here text has one character per byte; "AB" must read back as
        // "ab".
        if (!text.isEmpty() && text.size() % 2 == 0 && isHexText(bytes))
            FUZZ_CHECK(raw.hexString() == text.toLower());
        // A locked buffer keeps its length.
        QRawData locked(3);
        locked.setByteLenIsLocked(true);
        locked.setHexString(text);
        FUZZ_CHECK(locked.byteLen() == 3);
        const QRawData constructed(text);
        // Holds for any text: five characters may give two bytes at most.
        FUZZ_CHECK(constructed.byteLen() <= text.size() / 2);
        break;
    }
    case 1: {
        const QRawData decoded = QRawData::readFromHex(QRawData(bytes, 0));
        // The extra one leaves room for an odd last digit: five characters may give three bytes.
        FUZZ_CHECK(decoded.byteLen() <= bytes.size() / 2 + 1);
        // Unlike the check in case 0, this one includes empty input, which must decode to nothing.
        if (bytes.size() % 2 == 0 && isHexText(bytes))
            FUZZ_CHECK(decoded.hexString() == QString::fromLatin1(bytes).toLower());
        QRawData::isValidHexString(text);
        break;
    }
    case 2:
        // Eleven characters may give two bytes at most.
        FUZZ_CHECK(QRawData::readFromHTableString(text).byteLen() <= text.size() / 4);
        break;
    case 3: {
        const QString path = FuzzSupport::writeScratchFile(QStringLiteral("input.txt"), bytes);
        // The results are dropped: these four reads of one file need only return.
        QRawData::readFromHFile(path);
        QRawData::readFromHFile(path, QString());
        QRawData::readFromHFile(path, QStringLiteral("all"));
        QRawData::readFromHFile(path, QStringLiteral("table"));
        break;
    }
    default:
        QRawData::readFromHexFile(
            FuzzSupport::writeScratchFile(QStringLiteral("input.txt"), bytes));
        break;
    }
    return 0;
}
