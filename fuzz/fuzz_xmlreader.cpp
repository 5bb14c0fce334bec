// Corvan's XmlReader on any text as bytes, and its node accessors on the result; an input of a
// few kilobytes also as a string, and written by the XML writer, as a text and as a dictionary
// key, and read back.
#include "FuzzSupport.h"
#include "XMLSupport.h"
#include "XmlReader.h"

namespace {

// The second read (as a string) and the writer's escapes and names show on a few kilobytes; a
// larger input (the seeds that guard the reader's linear time) is read once, as bytes: the
// document the writer makes of it is some five times its size, and each read costs as much as
// the first.
constexpr int kReadAgainMaxBytes = 16 * 1024;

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

// An object with the text as an attribute, as a child and as the key of a dictionary entry.
class TextHolder : public XMLSupport
{
public:
    explicit TextHolder(const QString& text) : m_text(text) { }

    QString xmlNodeName() const override { return QStringLiteral("holder"); }
    QStringList xmlAttributesKeys() const override { return {QStringLiteral("a")}; }
    QStringList xmlChildrenKeys() const override
    {
        return {QStringLiteral("text"), QStringLiteral("table")};
    }
    QVariant xmlValueForKey(const QString& key) const override
    {
        if (key == QLatin1String("table"))
            return QVariantHash {{m_text, QStringLiteral("v")}, {QStringLiteral("z"), 1}};
        return m_text;
    }

private:
    QString m_text;
};

// The text less what XML 1.0 cannot hold.
QString xmlCharacters(const QString& text)
{
    QString kept;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
        } else if (!c.isSurrogate() && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF
            && (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n')
                || c == QLatin1Char('\r'))) {
            kept += c;
        }
    }
    return kept;
}

bool isBlank(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// Whatever the writer writes, the reader reads: texts come back less the characters XML cannot
// hold, and a key becomes an element only when it can be an XML name.
void writeAndReadBack(const QString& text)
{
    TextHolder holder(text);
    const QString document = holder.xmlRepresentation();

    XmlReader reader;
    FUZZ_CHECK(reader.readWithString(document));
    const QVariantHash node = reader.getXmlDictionaryRef();
    const QString kept = xmlCharacters(text);
    if (!kept.isEmpty())
        FUZZ_CHECK(node.value(QStringLiteral("a")).toString() == kept);
    if (!isBlank(kept) && text.indexOf(QChar(0)) <= 0)
        FUZZ_CHECK(node.value(QStringLiteral("text")).toString() == kept);
    const QVariantHash table = node.value(QStringLiteral("table")).toHash();
    FUZZ_CHECK(table.value(QStringLiteral("z")).toString() == QLatin1String("1"));
    FUZZ_CHECK(table.size() <= 2);
    if (text != QLatin1String("z") && table.contains(text))
        FUZZ_CHECK(table.value(text).toString() == QLatin1String("v"));
    // An entry named like the reader's own keys is kept aside, never taken for the table's own
    // text or name.
    FUZZ_CHECK(!table.contains(XmlReader::g_XMLDictionaryTextKey)
        && !table.contains(XmlReader::g_XMLDictionaryNodeNameKey));
    const QVariantHash reserved
        = table.value(XmlReader::g_XMLDictionaryReservedChildrenKey).toHash();
    if (reserved.contains(text))
        FUZZ_CHECK(reserved.value(text).toString() == QLatin1String("v"));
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
    if (bytes.size() > kReadAgainMaxBytes)
        return 0;

    // A second read on the same reader starts afresh.
    const bool again = reader.readWithString(QString::fromUtf8(bytes));
    walk(reader, reader.getXmlDictionaryRef(), QVariantHash(), 0);
    if (!again)
        FUZZ_CHECK(!reader.errorString().isEmpty());

    writeAndReadBack(QString::fromUtf8(bytes));
    return 0;
}
