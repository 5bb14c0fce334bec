#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class XMLSupport;

// What XMLSupport's two forms (the XML text and the dictionary image) and RVArrayUtils share:
// the one classification of a key's value, the walk over a dictionary-valued key, and the text
// rules of XML 1.0. Internal to the library.
namespace XmlWriting {

// How a value is written. Both forms dispatch on this; they differ only in what each kind
// becomes.
enum class ValueKind {
    Null,
    String,
    StringList,
    Array, // any other array kind
    Dictionary,
    Object, // a nested object held as "XMLSupport*" or "QObjectXML*"
    Other, // numbers, bool, dates, byte arrays and any other type
};

ValueKind kindOf(const QVariant& value);
// The nested object a value holds, or null.
XMLSupport* nestedObject(const QVariant& value);
// The elements of a QVariantList; any other array kind has none.
QVariantList listElements(const QVariant& value);
// The entries of a QVariantHash; any other dictionary kind has none.
QVariantHash hashEntries(const QVariant& value);
// The values gathered from a dictionary entry's written value: a list's elements, or a hash's
// values in iteration order.
QVariantList gatheredElements(const QVariant& written);

// One entry of a dictionary-valued key, through the object's hooks.
struct DictionaryEntry
{
    QString key;
    // Value of the identity attribute, kept only when both it and the attribute name are set.
    QString attributeValue;
    bool hasAttribute = false;
    // xmlNodeNameForChildAtKeyInDict of the entry.
    QString ownName;
    // xmlValueForObjectAtKeyInDict of the entry.
    QVariant written;
};

struct DictionaryWalk
{
    QString commonName;
    QString attributeName;
    QString arrayEntryName;
    // In the hash's iteration order; entries holding null are left out.
    QVector<DictionaryEntry> entries;
};

DictionaryWalk walkDictionary(const XMLSupport& object, const QString& key, const QVariant& value);

// What writing one key met that cannot go into XML, said once per key.
struct Issues
{
    bool droppedCharacters = false;
    QStringList refusedNames;
};
// One Warning for the key when anything was left out.
void warnAbout(const Issues& issues, const QString& nodeName, const QString& key);

// A name XML 1.0 and a namespace-aware reader accept: no blank, no colon, no leading digit.
bool isXmlName(const QString& name);
// Escaped text content: "&", quotes, "<" and ">" as entities, a carriage return as a character
// reference so that it is not read back as a line feed, and characters XML 1.0 cannot hold left
// out (issues->droppedCharacters then set).
QString escapedText(const QString& text, Issues* issues);
// As escapedText, with TAB and line feed also as references: attribute values keep them.
QString escapedAttribute(const QString& text, Issues* issues);
// The text with the characters XML 1.0 cannot hold left out, nothing else changed.
QString withoutForbiddenCharacters(const QString& text, Issues* issues);
// name="value" pairs in the hash's iteration order, joined by blanks; a pair whose name is no
// XML name is left out and listed in the issues.
QString attributePairs(const QHash<QString, QVariant>& attributes, Issues* issues);
// Wraps lines in an element (RVArrayUtils::xmlEmbedInNodeWithName).
void embedInNode(QStringList& lines, const QString& nodeName, const QString& indent,
    const QHash<QString, QVariant>& attributes, Issues* issues);

} // namespace XmlWriting
