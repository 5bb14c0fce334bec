/*
 * Writes an object and what lies below it as indented XML. xmlRepresentation puts the declaration
 * before the joined lines of xmlLinesIndented, which builds the start tag from the attribute keys
 * and then adds the child keys through xmlAppendChildLinesIndented or, without child keys, the
 * object's own xmlValue. Nested objects lead back into xmlLinesIndented through
 * appendElementLines. Subclasses steer names and values by overriding the virtual hooks. Refused
 * names and other text problems are collected in an Issues value that goes to warnAbout before the
 * method returns.
 */
#include "XMLSupport.h"

#include "QObjectXML.h"
#include "RVStringUtils.h"
#include "RVVariantUtils.h"
#include "XmlWriting_p.h"

#include <QMetaType>

using XmlWriting::Issues;
using XmlWriting::ValueKind;

namespace {

// Whoever turns the finished text into bytes must encode it as UTF-8 to match this.
const QString kXmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString tabs(int level)
{
    return RVStringUtils::tabStringOfLength(level);
}

// A nested object is written as its own element; any other value as one line holding its
// escaped text. A plain value without a name is not written.
void appendElementLines(const QVariant& value, int level, const QString& name,
    const QHash<QString, QVariant>& attributes, QStringList& lines, Issues* issues)
{
    // An empty name passes: a nested object then falls back to its own xmlNodeName.
    if (!name.isEmpty() && !XmlWriting::isXmlName(name)) {
        if (!issues->refusedNames.contains(name))
            issues->refusedNames << name;
        return;
    }
    if (XMLSupport* object = XmlWriting::nestedObject(value)) {
        lines << object->xmlLinesIndented(level, name, attributes);
        return;
    }
    if (name.isEmpty())
        return;
    const QString pairs = XmlWriting::attributePairs(attributes, issues);
    const QString attributeText = pairs.isEmpty() ? QString() : QLatin1Char(' ') + pairs;
    // All five texts go in with one arg call, so a "%1" inside a value stays text instead of being
    // taken as a place marker.
    lines << QStringLiteral("%1<%2%3>%4</%5>")
                 .arg(tabs(level), name, attributeText,
                     XmlWriting::escapedText(value.toString(), issues), name);
}

// The text form leaves out a QString that is empty, or whose first U+0000 stands after its
// first character; the dictionary image keeps every string.
bool isEmptyText(const QString& text)
{
    // indexOf gives -1 without U+0000 and 0 for a leading one, and both count as text; "a",
    // U+0000, "b" gives 1 and is left out.
    return text.isEmpty() || text.indexOf(QChar(0)) > 0;
}

} // namespace

XMLSupport::XMLSupport() = default;

XMLSupport::~XMLSupport() = default;

QString XMLSupport::xmlNodeName() const
{
    return QStringLiteral("10XMLSupport");
}

QStringList XMLSupport::xmlAttributesKeys() const
{
    return QStringList();
}

QStringList XMLSupport::xmlChildrenKeys() const
{
    return QStringList();
}

// Governs attributes with empty text and children that are null or empty strings; lists and
// dictionaries are written even when empty.
bool XMLSupport::xmlSkipEmptyChildren() const
{
    return true;
}

QVariant XMLSupport::xmlValueForKey(const QString& key) const
{
    return QVariant(key);
}

// The variant holds a bare pointer, so the object must outlive it.
QVariant XMLSupport::xmlValue()
{
    pointerTypeId();
    return QVariant::fromValue<XMLSupport*>(this);
}

QVariant XMLSupport::valueFromXMLStringForKey(const QString& text, const QString& key) const
{
    Q_UNUSED(key)
    // The reader has decoded the entities already; decoding again would turn a written "&lt;"
    // into "<".
    return QVariant(text);
}

QVariant XMLSupport::xmlValueForKeyUsingDateFormat(const QString& key, const QString& format) const
{
    Q_UNUSED(format)
    return QVariant(key);
}

// Used for attributes and children when writing and by QObjectXML when restoring, so one override
// keeps both directions in step. An empty name keeps the key out of the written XML.
QString XMLSupport::xmlChildNameForKey(const QString& key) const
{
    return key;
}

// With no entry name, plain list elements are not written; nested objects use their own node
// names.
QString XMLSupport::xmlNodeNameForChildrenInArrayForKey(const QString& key) const
{
    Q_UNUSED(key)
    return QString();
}

QString XMLSupport::xmlNodeNameForChildrenInDictionaryForKey(
    const QString& key, QString& attributeName) const
{
    Q_UNUSED(key)
    Q_UNUSED(attributeName)
    return QString();
}

QString XMLSupport::xmlNodeNameForChildAtKeyInDict(
    const QString& entryKey, const QString& key) const
{
    Q_UNUSED(key)
    return entryKey;
}

QString XMLSupport::xmlAttributeValueForChildWithKeyInDict(
    const QVariant& entryKey, const QString& key) const
{
    Q_UNUSED(entryKey)
    Q_UNUSED(key)
    return QString();
}

QVariant XMLSupport::xmlValueForObjectAtKeyInDict(
    const QVariant& value, const QString& entryKey, const QString& key) const
{
    Q_UNUSED(entryKey)
    Q_UNUSED(key)
    return value;
}

QString XMLSupport::xmlStringIndented(int level)
{
    return xmlLinesIndented(level, QString(), {}).join(QLatin1Char('\n'));
}

QStringList XMLSupport::xmlLinesIndented(
    int level, const QString& nodeName, const QHash<QString, QVariant>& extraAttributes)
{
    const QString indent = tabs(level);
    const QString childIndent = tabs(level + 1);
    const QString name = nodeName.isEmpty() ? xmlNodeName() : nodeName;
    Issues issues;
    // A refused element name drops the whole element with its children, as lines without their tag
    // would end up in the wrong parent.
    if (!XmlWriting::isXmlName(name)) {
        issues.refusedNames << name;
        XmlWriting::warnAbout(issues, xmlNodeName(), QString());
        return QStringList();
    }
    const QStringList attributeKeys = xmlAttributesKeys();
    const QStringList childKeys = xmlChildrenKeys();

    // The blank after the name stays even when every declared attribute is left out.
    QString line = attributeKeys.isEmpty()
        ? QStringLiteral("%1<%2").arg(indent, name)
        : QStringLiteral("%1<%2 %3")
              .arg(indent, name, xmlStringForAttributeKeys(attributeKeys, xmlSkipEmptyChildren()));
    // These follow the object's own attributes and are not compared with them: the names must
    // differ, since XML allows a name once per tag.
    if (!extraAttributes.isEmpty())
        line += QLatin1Char(' ') + XmlWriting::attributePairs(extraAttributes, &issues);

    QStringList lines;
    if (!childKeys.isEmpty()) {
        lines << line + QLatin1Char('>');
        // Children start one tab deeper. extraAttributes goes along too, but just a list child
        // puts it on its element.
        for (const QString& key : childKeys)
            xmlAppendChildLinesIndented(key, level, childIndent, extraAttributes, lines);
        lines << QStringLiteral("%1</%2>").arg(indent, name);
        XmlWriting::warnAbout(issues, name, QString());
        return lines;
    }

    // The default xmlValue is the object itself, which falls to the self-closing case; descending
    // into it would never end.
    const QVariant value = xmlValue();
    switch (XmlWriting::kindOf(value)) {
    // A subclass returning text must escape it first, or hand over finished markup.
    case ValueKind::String:
        // Own string content is written as given, unescaped.
        lines << line
                + QStringLiteral(">%1</%2>")
                      .arg(XmlWriting::withoutForbiddenCharacters(value.toString(), &issues), name);
        break;
    case ValueKind::StringList:
    case ValueKind::Array: {
        lines << line + QLatin1Char('>');
        const QString entryName = xmlNodeNameForChildrenInArrayForKey(QString());
        for (const QVariant& element : XmlWriting::listElements(value))
            appendElementLines(element, level + 2, entryName, {}, lines, &issues);
        lines << QStringLiteral("%1</%2>").arg(indent, name);
        break;
    }
    default:
        lines << line + QStringLiteral("/>");
        break;
    }
    XmlWriting::warnAbout(issues, name, QString());
    return lines;
}

QString XMLSupport::xmlRepresentation()
{
    // Without its root element the text would be no document: nothing is written.
    const QString root = xmlStringIndented(0);
    if (root.isEmpty())
        return QString();
    return QStringLiteral("%1\n%2\n").arg(kXmlDeclaration, root);
}

QVariantList XMLSupport::xmlArrayOfDictionaries() const
{
    const QByteArray name = xmlNodeName().toLocal8Bit();
    qWarning("%s, %s: unable to get array from: %s", name.constData(), "xmlArrayOfDictionaries",
        name.constData());
    return QVariantList();
}

// False means nothing was restored; QObjectXML overrides this to write the property.
bool XMLSupport::xmlRestoreValueForKey(const QString& key, const QHash<QString, QVariant>& xml)
{
    Q_UNUSED(key)
    Q_UNUSED(xml)
    return false;
}

bool XMLSupport::xmlRestoreValueForKeys(
    const QStringList& keys, const QHash<QString, QVariant>& xml)
{
    Q_UNUSED(keys)
    Q_UNUSED(xml)
    return false;
}

QString XMLSupport::xmlStringForAttributeKeys(const QStringList& keys, bool skipEmpty) const
{
    QStringList pairs;
    for (const QString& key : keys) {
        // An empty name suppresses the key, as it does for a child; a nameless attribute would
        // make the document unreadable.
        const QString name = xmlChildNameForKey(key);
        const QString text = xmlValueForKey(key).toString();
        // A null text always leaves the attribute out, an empty one just with skipEmpty; otherwise
        // it is written as name="".
        if (name.isEmpty() || text.isNull() || (skipEmpty && text.isEmpty()))
            continue;
        Issues issues;
        if (XmlWriting::isXmlName(name))
            pairs << QStringLiteral("%1=\"%2\"")
                         .arg(name, XmlWriting::escapedAttribute(text, &issues));
        else
            issues.refusedNames << name;
        XmlWriting::warnAbout(issues, xmlNodeName(), key);
    }
    return pairs.join(QLatin1Char(' '));
}

// level is the parent's level and indent the text before a plain child. Called from
// xmlLinesIndented with level 0, the child stands at one tab, list and dictionary entries at two,
// and the elements inside a dictionary entry at three.
void XMLSupport::xmlAppendChildLinesIndented(const QString& key, int level, const QString& indent,
    const QHash<QString, QVariant>& extraAttributes, QStringList& lines)
{
    const QString childName = xmlChildNameForKey(key);
    if (childName.isEmpty())
        return;
    Issues issues;
    if (!XmlWriting::isXmlName(childName)) {
        issues.refusedNames << childName;
        XmlWriting::warnAbout(issues, xmlNodeName(), key);
        return;
    }
    const QVariant value = xmlValueForKey(key);
    ValueKind kind = XmlWriting::kindOf(value);
    // Empty text takes the same path as null, so it gives either no line or a self-closing
    // element.
    if (kind == ValueKind::String && isEmptyText(value.toString()))
        kind = ValueKind::Null;

    switch (kind) {
    case ValueKind::Null:
        if (!xmlSkipEmptyChildren())
            lines << QStringLiteral("%1<%2/>").arg(indent, childName);
        break;
    case ValueKind::String:
        lines << QStringLiteral("%1<%2>%3</%4>")
                     .arg(indent, childName, XmlWriting::escapedText(value.toString(), &issues),
                         childName);
        break;
    case ValueKind::StringList:
    case ValueKind::Array: {
        // Lists are placed from the level, not from the indent argument.
        const QString entryName = xmlNodeNameForChildrenInArrayForKey(key);
        const QVariantList elements
            = kind == ValueKind::StringList ? value.toList() : XmlWriting::listElements(value);
        QStringList entries;
        for (const QVariant& element : elements)
            appendElementLines(element, level + 2, entryName, {}, entries, &issues);
        XmlWriting::embedInNode(entries, childName, tabs(level + 1), extraAttributes, &issues);
        lines << entries;
        break;
    }
    case ValueKind::Dictionary: {
        const XmlWriting::DictionaryWalk walk = XmlWriting::walkDictionary(*this, key, value);
        QStringList entryLines;
        for (const XmlWriting::DictionaryEntry& entry : walk.entries) {
            QHash<QString, QVariant> entryAttributes;
            if (entry.hasAttribute)
                entryAttributes.insert(walk.attributeName, entry.attributeValue);
            // A null common name lets each entry use its own; an empty one that is not null still
            // counts as common.
            const QString entryName = walk.commonName.isNull() ? entry.ownName : walk.commonName;
            const ValueKind writtenKind = XmlWriting::kindOf(entry.written);
            if (writtenKind == ValueKind::StringList || writtenKind == ValueKind::Array
                || writtenKind == ValueKind::Dictionary) {
                QStringList nested;
                // A container inside the dictionary gets its own element carrying the entry's
                // attribute, and its elements take arrayEntryName.
                for (const QVariant& element : XmlWriting::gatheredElements(entry.written))
                    appendElementLines(
                        element, level + 3, walk.arrayEntryName, {}, nested, &issues);
                XmlWriting::embedInNode(
                    nested, entryName, tabs(level + 2), entryAttributes, &issues);
                entryLines << nested;
            } else {
                appendElementLines(
                    entry.written, level + 2, entryName, entryAttributes, entryLines, &issues);
            }
        }
        // An empty dictionary, or one of null entries only, is one empty element.
        if (walk.entries.isEmpty())
            lines << QStringLiteral("%1<%2/>").arg(indent, childName);
        else {
            XmlWriting::embedInNode(entryLines, childName, indent, {}, &issues);
            lines << entryLines;
        }
        break;
    }
    case ValueKind::Object:
    case ValueKind::Other:
        // A nested object is written under the child name, not under its own node name.
        appendElementLines(value, level + 1, childName, {}, lines, &issues);
        break;
    }
    // One call covers all that this child collected; nested objects report their own issues from
    // xmlLinesIndented.
    XmlWriting::warnAbout(issues, xmlNodeName(), key);
}

// Plain children start at level tabs, but lists and nested objects are placed from the level and
// start one tab deeper: with level 1, text stands at one tab and a list at two.
QString XMLSupport::xmlChildStringIndented(const QString& key, int level)
{
    QStringList lines;
    xmlAppendChildLinesIndented(key, level, tabs(level), {}, lines);
    return lines.join(QLatin1Char('\n'));
}

int XMLSupport::pointerTypeId()
{
    static const int id = qRegisterMetaType<XMLSupport*>("XMLSupport*");
    return id;
}

// qRegisterMetaType builds and copies XMLSupport values, so the class must stay concrete; a pure
// virtual method would break this.
int XMLSupport::valueTypeId()
{
    static const int id = qRegisterMetaType<XMLSupport>("XMLSupport");
    return id;
}
