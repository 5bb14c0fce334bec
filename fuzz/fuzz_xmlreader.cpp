// Corvan's XmlReader on any text, as bytes and as a string, and its node accessors on the result.
#include "FuzzSupport.h"
#include "XmlReader.h"

namespace {

// Visits every dictionary of the result with the accessors its callers use.
void walk(const XmlReader& reader, const QVariantHash& node, const QVariantHash& parent, int depth)
{
    // The reader refuses deeper documents, whose result could not be built or walked.
    FUZZ_CHECK(depth < 1024);
    reader.getTextForNode(node);
    reader.getCommentsForNode(node);
    reader.getAttributesForNode(node);
    // Its cost grows with the size of everything it compares; nothing in the system calls it
    // on a document's inner nodes, so only the root's children are named.
    if (depth <= 1)
        reader.getNameForNode(node, parent);
    const QVariantHash children = reader.getChildNodesForNode(node);
    for (const QVariant& child : children) {
        if (child.userType() == QMetaType::QVariantHash) {
            walk(reader, child.toHash(), node, depth + 1);
        } else if (child.userType() == QMetaType::QVariantList) {
            for (const QVariant& item : child.toList()) {
                if (item.userType() == QMetaType::QVariantHash)
                    walk(reader, item.toHash(), node, depth + 1);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    XmlReader reader;
    const bool read = reader.readWithData(bytes);
    if (read)
        FUZZ_CHECK(reader.errorTypeString() == QLatin1String("No error"));
    walk(reader, reader.getXmlDictionaryRef(), QVariantHash(), 0);
    reader.errorString();

    // A second read on the same reader starts afresh.
    const bool again = reader.readWithString(QString::fromUtf8(bytes));
    walk(reader, reader.getXmlDictionaryRef(), QVariantHash(), 0);
    if (!again)
        FUZZ_CHECK(!reader.errorString().isEmpty());
    return 0;
}
