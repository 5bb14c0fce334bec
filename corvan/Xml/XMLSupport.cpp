#include "XMLSupport.h"

#include "QObjectXML.h"
#include "RVArrayUtils.h"
#include "RVStringUtils.h"
#include "RVVariantUtils.h"

#include <QMetaType>

namespace {

const QString kXmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString tabs(int level)
{
    return RVStringUtils::tabStringOfLength(level);
}

QString attributePairs(const QHash<QString, QVariant>& attributes)
{
    QStringList pairs;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        pairs << QStringLiteral("%1=\"%2\"")
                     .arg(it.key(), RVStringUtils::xmlSimpleEscapeString(it.value().toString()));
    }
    return pairs.join(QLatin1Char(' '));
}

// The nested object a value holds as "XMLSupport*" or "QObjectXML*", or null.
XMLSupport* nestedObject(const QVariant& value)
{
    if (value.isNull() || !RVVariantUtils::hasXMLSupportPointer(value))
        return nullptr;
    return RVVariantUtils::xmlSupportValueFromVariant(value);
}

// A nested object is written as its own element; any other value as one line holding its
// escaped text. A plain value without a name is not written.
void appendElementLines(const QVariant& value, int level, const QString& name,
    const QHash<QString, QVariant>& attributes, QStringList& lines)
{
    if (XMLSupport* object = nestedObject(value)) {
        lines << object->xmlLinesIndented(level, name, attributes);
        return;
    }
    if (name.isEmpty())
        return;
    const QString attributeText
        = attributes.isEmpty() ? QString() : QLatin1Char(' ') + attributePairs(attributes);
    lines << QStringLiteral("%1<%2%3>%4</%5>")
                 .arg(tabs(level), name, attributeText,
                     RVStringUtils::xmlSimpleEscapeString(value.toString()), name);
}

// A QString whose first U+0000 stands after its first character counts as empty too.
bool isEmptyChild(const QVariant& value)
{
    if (value.isNull())
        return true;
    if (!RVVariantUtils::isString(value))
        return false;
    const QString text = value.toString();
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

bool XMLSupport::xmlSkipEmptyChildren() const
{
    return true;
}

QVariant XMLSupport::xmlValueForKey(const QString& key) const
{
    return QVariant(key);
}

QVariant XMLSupport::xmlValue()
{
    pointerTypeId();
    return QVariant::fromValue<XMLSupport*>(this);
}

QVariant XMLSupport::valueFromXMLStringForKey(const QString& text, const QString& key) const
{
    Q_UNUSED(key)
    return QVariant(RVStringUtils::xmlSimpleUnescapeString(text));
}

QVariant XMLSupport::xmlValueForKeyUsingDateFormat(const QString& key, const QString& format) const
{
    Q_UNUSED(format)
    return QVariant(key);
}

QString XMLSupport::xmlChildNameForKey(const QString& key) const
{
    return key;
}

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
    const QStringList attributeKeys = xmlAttributesKeys();
    const QStringList childKeys = xmlChildrenKeys();

    // The blank after the name stays even when every declared attribute is left out.
    QString line = attributeKeys.isEmpty()
        ? QStringLiteral("%1<%2").arg(indent, name)
        : QStringLiteral("%1<%2 %3")
              .arg(indent, name, xmlStringForAttributeKeys(attributeKeys, xmlSkipEmptyChildren()));
    if (!extraAttributes.isEmpty())
        line += QLatin1Char(' ') + attributePairs(extraAttributes);

    QStringList lines;
    if (!childKeys.isEmpty()) {
        lines << line + QLatin1Char('>');
        for (const QString& key : childKeys)
            xmlAppendChildLinesIndented(key, level, childIndent, extraAttributes, lines);
        lines << QStringLiteral("%1</%2>").arg(indent, name);
        return lines;
    }

    const QVariant value = xmlValue();
    if (RVVariantUtils::isString(value)) {
        // Own string content is written as given, unescaped.
        lines << line + QStringLiteral(">%1</%2>").arg(value.toString(), name);
    } else if (RVVariantUtils::isArray(value)) {
        lines << line + QLatin1Char('>');
        const QString entryName = xmlNodeNameForChildrenInArrayForKey(QString());
        if (value.userType() == QMetaType::QVariantList) {
            const QVariantList elements = value.toList();
            for (const QVariant& element : elements)
                appendElementLines(element, level + 2, entryName, {}, lines);
        }
        lines << QStringLiteral("%1</%2>").arg(indent, name);
    } else {
        lines << line + QStringLiteral("/>");
    }
    return lines;
}

QString XMLSupport::xmlRepresentation()
{
    return QStringLiteral("%1\n%2\n").arg(kXmlDeclaration, xmlStringIndented(0));
}

QVariantList XMLSupport::xmlArrayOfDictionaries() const
{
    const QByteArray name = xmlNodeName().toLocal8Bit();
    qWarning("%s, %s: unable to get array from: %s", name.constData(), "xmlArrayOfDictionaries",
        name.constData());
    return QVariantList();
}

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
        if (name.isEmpty() || text.isNull() || (skipEmpty && text.isEmpty()))
            continue;
        pairs << QStringLiteral("%1=\"%2\"").arg(name, RVStringUtils::xmlSimpleEscapeString(text));
    }
    return pairs.join(QLatin1Char(' '));
}

void XMLSupport::xmlAppendChildLinesIndented(const QString& key, int level, const QString& indent,
    const QHash<QString, QVariant>& extraAttributes, QStringList& lines)
{
    const QString childName = xmlChildNameForKey(key);
    if (childName.isEmpty())
        return;
    const QVariant value = xmlValueForKey(key);

    if (isEmptyChild(value)) {
        if (!xmlSkipEmptyChildren())
            lines << QStringLiteral("%1<%2/>").arg(indent, childName);
        return;
    }

    if (RVVariantUtils::isString(value)) {
        lines << QStringLiteral("%1<%2>%3</%4>")
                     .arg(indent, childName, RVStringUtils::xmlSimpleEscapeString(value.toString()),
                         childName);
        return;
    }

    // Lists are placed from the level, not from the indent argument.
    if (RVVariantUtils::isArray(value)) {
        const QString entryName = xmlNodeNameForChildrenInArrayForKey(key);
        QStringList entries;
        if (RVVariantUtils::isStringList(value)) {
            const QStringList strings = value.toStringList();
            for (const QString& text : strings)
                appendElementLines(QVariant(text), level + 2, entryName, {}, entries);
        } else if (value.userType() == QMetaType::QVariantList) {
            const QVariantList elements = value.toList();
            for (const QVariant& element : elements)
                appendElementLines(element, level + 2, entryName, {}, entries);
        }
        RVArrayUtils::xmlEmbedInNodeWithName(entries, childName, tabs(level + 1), extraAttributes);
        lines << entries;
        return;
    }

    if (RVVariantUtils::isDict(value)) {
        const QVariantHash entries
            = value.userType() == QMetaType::QVariantHash ? value.toHash() : QVariantHash();
        bool anyEntry = false;
        for (auto it = entries.cbegin(); it != entries.cend() && !anyEntry; ++it)
            anyEntry = !it.value().isNull();
        if (!anyEntry) {
            lines << QStringLiteral("%1<%2/>").arg(indent, childName);
            return;
        }

        QString attributeName;
        const QString commonName = xmlNodeNameForChildrenInDictionaryForKey(key, attributeName);
        const QString arrayEntryName = xmlNodeNameForChildrenInArrayForKey(key);
        QStringList entryLines;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.value().isNull())
                continue;
            const QString attributeValue
                = xmlAttributeValueForChildWithKeyInDict(QVariant(it.key()), key);
            QHash<QString, QVariant> entryAttributes;
            if (!attributeName.isNull() && !attributeValue.isNull())
                entryAttributes.insert(attributeName, attributeValue);
            const QString entryName
                = commonName.isNull() ? xmlNodeNameForChildAtKeyInDict(it.key(), key) : commonName;
            const QVariant written = xmlValueForObjectAtKeyInDict(it.value(), it.key(), key);

            if (RVVariantUtils::isArray(written) || RVVariantUtils::isDict(written)) {
                QVariantList elements;
                if (written.userType() == QMetaType::QVariantList)
                    elements = written.toList();
                else if (written.userType() == QMetaType::QVariantHash)
                    elements = written.toHash().values();
                QStringList nested;
                for (const QVariant& element : elements)
                    appendElementLines(element, level + 3, arrayEntryName, {}, nested);
                RVArrayUtils::xmlEmbedInNodeWithName(
                    nested, entryName, tabs(level + 2), entryAttributes);
                entryLines << nested;
            } else {
                appendElementLines(written, level + 2, entryName, entryAttributes, entryLines);
            }
        }
        RVArrayUtils::xmlEmbedInNodeWithName(entryLines, childName, indent, {});
        lines << entryLines;
        return;
    }

    appendElementLines(value, level + 1, childName, {}, lines);
}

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

int XMLSupport::valueTypeId()
{
    static const int id = qRegisterMetaType<XMLSupport>("XMLSupport");
    return id;
}
