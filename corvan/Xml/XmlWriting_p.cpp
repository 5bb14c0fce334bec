/*
 * Turns variants and strings into pieces of XML: sorts a value into the kind that decides how it
 * is written, gathers a dictionary's entries through the owning object's hooks, and escapes text,
 * checks names and wraps lines in tags. The three escaping functions share one scanner and differ
 * only in the context they pass; attributePairs and embedInNode build on them and on isXmlName.
 * What XML cannot hold is left out and noted in the caller's Issues, which warnAbout turns into
 * log lines.
 */
#include "XmlWriting_p.h"

#include "RVVariantUtils.h"
#include "XMLSupport.h"

#include <QMetaType>
#include <QXmlStreamReader>

namespace XmlWriting {

// The first matching test wins. Null comes first, so a typed but null value is Null rather than
// the kind of its type, and a held pointer that converts to null ends as Other.
ValueKind kindOf(const QVariant& value)
{
    if (value.isNull())
        return ValueKind::Null;
    if (RVVariantUtils::isString(value))
        return ValueKind::String;
    if (RVVariantUtils::isStringList(value))
        return ValueKind::StringList;
    if (RVVariantUtils::isArray(value))
        return ValueKind::Array;
    if (RVVariantUtils::isDict(value))
        return ValueKind::Dictionary;
    if (nestedObject(value))
        return ValueKind::Object;
    return ValueKind::Other;
}

XMLSupport* nestedObject(const QVariant& value)
{
    if (value.isNull() || !RVVariantUtils::hasXMLSupportPointer(value))
        return nullptr;
    return RVVariantUtils::xmlSupportValueFromVariant(value);
}

QVariantList listElements(const QVariant& value)
{
    // The exact type is compared because toList would also convert a QStringList, which has a kind
    // of its own.
    return value.userType() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantHash hashEntries(const QVariant& value)
{
    return value.userType() == QMetaType::QVariantHash ? value.toHash() : QVariantHash();
}

QVariantList gatheredElements(const QVariant& written)
{
    if (written.userType() == QMetaType::QVariantList)
        return written.toList();
    // Only the values survive; the keys of the inner hash are lost. A plain string or a null gives
    // an empty list.
    if (written.userType() == QMetaType::QVariantHash)
        return written.toHash().values();
    return QVariantList();
}

DictionaryWalk walkDictionary(const XMLSupport& object, const QString& key, const QVariant& value)
{
    DictionaryWalk walk;
    // Must run before the loop: this call can fill attributeName, which decides hasAttribute for
    // the entries below.
    walk.commonName = object.xmlNodeNameForChildrenInDictionaryForKey(key, walk.attributeName);
    walk.arrayEntryName = object.xmlNodeNameForChildrenInArrayForKey(key);
    const QVariantHash entries = hashEntries(value);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.value().isNull())
            continue;
        DictionaryEntry entry;
        entry.key = it.key();
        entry.attributeValue
            = object.xmlAttributeValueForChildWithKeyInDict(QVariant(it.key()), key);
        // Both tests are for null, not for empty, so an empty but non-null value still counts as
        // an attribute.
        entry.hasAttribute = !entry.attributeValue.isNull() && !walk.attributeName.isNull();
        entry.ownName = object.xmlNodeNameForChildAtKeyInDict(it.key(), key);
        entry.written = object.xmlValueForObjectAtKeyInDict(it.value(), it.key(), key);
        walk.entries.append(entry);
    }
    return walk;
}

void warnAbout(const Issues& issues, const QString& nodeName, const QString& key)
{
    const QByteArray node = nodeName.toLocal8Bit();
    const QByteArray where
        = (key.isEmpty() ? QStringLiteral("its own element") : QStringLiteral("key '%1'").arg(key))
              .toLocal8Bit();
    if (issues.droppedCharacters) {
        qWarning("%s: characters XML cannot hold were left out of %s", node.constData(),
            where.constData());
    }
    if (!issues.refusedNames.isEmpty()) {
        // The format adds the outer quotes, so the names "a b" and "1x" are logged as 'a b', '1x'.
        const QByteArray refused = issues.refusedNames.join(QStringLiteral("', '")).toLocal8Bit();
        qWarning("%s: '%s' of %s cannot be an XML name and was left out", node.constData(),
            refused.constData(), where.constData());
    }
}

namespace {

// Takes whole code points, not UTF-16 units, or the last range could not match. The multiplication
// sign (0xD7) and division sign (0xF7) fall in the gaps between the ranges.
bool isNameStart(uint c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF)
        || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCharacter(uint c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

enum class Context { Text, Attribute, Raw };

// The reference a character is written as in text or in an attribute value; null when it is
// written as it is.
QLatin1String reference(ushort u, Context context)
{
    switch (u) {
    case '&':
        return QLatin1String("&amp;");
    case '"':
        return QLatin1String("&quot;");
    case '\'':
        return QLatin1String("&#x27;");
    case '>':
        return QLatin1String("&gt;");
    case '<':
        return QLatin1String("&lt;");
    case 0x0D:
        return QLatin1String("&#xD;");
    case 0x09:
        // A parser turns a bare TAB or line feed in an attribute value into a blank, but keeps
        // both in text.
        return context == Context::Attribute ? QLatin1String("&#x9;") : QLatin1String();
    case 0x0A:
        return context == Context::Attribute ? QLatin1String("&#xA;") : QLatin1String();
    default:
        return QLatin1String();
    }
}

// Everything before run is already copied, replaced or dropped. For "a<b" in text, i = 1 appends
// "a" and "&lt;" and sets run to 2; the tail "b" follows after the loop.
QString written(const QString& text, Context context, Issues* issues)
{
    const QChar* data = text.constData();
    const int size = text.size();
    QString out;
    // The characters written as they are go over in runs, one copy each.
    int run = 0;
    for (int i = 0; i < size; ++i) {
        const ushort u = data[i].unicode();
        // A valid pair stays in the run as a whole. This must come before the forbidden test,
        // which drops any surrogate that reaches it.
        if (QChar::isHighSurrogate(u) && i + 1 < size && data[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // XML 1.0 holds TAB, LF and CR of the C0 controls, and no U+FFFE, U+FFFF or lone
        // surrogate.
        const bool forbidden = (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE
            || u == 0xFFFF || QChar::isSurrogate(u);
        // In Raw nothing is replaced, so only forbidden characters interrupt the run there.
        const QLatin1String replacement
            = forbidden || context == Context::Raw ? QLatin1String() : reference(u, context);
        if (!forbidden && replacement.isNull())
            continue;
        if (run == 0) // the first change
            out.reserve(size + size / 8);
        out.append(data + run, i - run);
        run = i + 1;
        // Forbidden characters are dropped even when the caller passes no issues; they just go
        // unreported.
        if (forbidden) {
            if (issues)
                issues->droppedCharacters = true;
        } else {
            out.append(replacement);
        }
    }
    // Nothing to change: the text itself, shared.
    if (run == 0)
        return text;
    out.append(data + run, size - run);
    return out;
}

} // namespace

bool isXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QVector<uint> codes = name.toUcs4();
    if (!isNameStart(codes.first()))
        return false;
    bool ascii = true;
    for (const uint c : codes) {
        if (!isNameCharacter(c))
            return false;
        ascii = ascii && c < 0x80;
    }
    // An ASCII name is settled by the tables alone, which saves starting a parser for it.
    if (ascii)
        return true;
    // The stream reader that reads the documents back holds to an older table of name
    // characters, which lacks some of the rule's (U+FFFD, for one): a name must pass both.
    QXmlStreamReader reader(QLatin1Char('<') + name + QStringLiteral("/>"));
    // The name holds only name characters by now, so it cannot end the tag or add markup to this
    // one-element document.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

QString escapedText(const QString& text, Issues* issues)
{
    return written(text, Context::Text, issues);
}

QString escapedAttribute(const QString& text, Issues* issues)
{
    return written(text, Context::Attribute, issues);
}

QString withoutForbiddenCharacters(const QString& text, Issues* issues)
{
    // The result may still hold "&" and "<", so it is not yet fit to stand as element text.
    return written(text, Context::Raw, issues);
}

QString attributePairs(const QHash<QString, QVariant>& attributes, Issues* issues)
{
    QStringList pairs;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        if (!isXmlName(it.key())) {
            if (issues)
                issues->refusedNames << it.key();
            continue;
        }
        // Both arguments go in at one pass, so a "%1" or "%2" inside the name or value is not
        // substituted again.
        pairs << QStringLiteral("%1=\"%2\"")
                     .arg(it.key(), escapedAttribute(it.value().toString(), issues));
    }
    return pairs.join(QLatin1Char(' '));
}

void embedInNode(QStringList& lines, const QString& nodeName, const QString& indent,
    const QHash<QString, QVariant>& attributes, Issues* issues)
{
    // No name means no wrapping: the lines stay as they are, and the attributes are ignored.
    if (nodeName.isEmpty())
        return;
    if (!isXmlName(nodeName)) {
        if (issues)
            issues->refusedNames << nodeName;
        // A refused element takes its content with it, since lines without their element would
        // land in the parent.
        lines.clear();
        return;
    }
    const QString pairs = attributePairs(attributes, issues);
    const QString attributeText = pairs.isEmpty() ? QString() : QLatin1Char(' ') + pairs;
    if (lines.isEmpty()) {
        // With indent of two blanks, name "a" and no attributes this gives "  <a/>".
        lines << QStringLiteral("%1<%2%3/>").arg(indent, nodeName, attributeText);
        return;
    }
    // Only the two tags get the indent; the content lines must already carry their own.
    lines.prepend(QStringLiteral("%1<%2%3>").arg(indent, nodeName, attributeText));
    lines << QStringLiteral("%1</%2>").arg(indent, nodeName);
}

} // namespace XmlWriting
