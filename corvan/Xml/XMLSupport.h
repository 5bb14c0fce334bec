#pragma once

#include "corvan_global.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// XML writing interface. A class answers the virtual hooks (its element name, which keys are
// attributes and which are child elements, the value and name of each key, how list and
// dictionary entries are named) and the base turns the answers into tab-indented XML lines,
// or into a dictionary image of the same content. The two forms classify values alike; the
// image keeps what the text leaves out as empty (an empty string, a string with U+0000 after
// its first character). The text holds only what XML 1.0 allows: characters it cannot hold are
// left out and names it cannot hold refused, each with one Warning naming the key. A plain
// value class may derive from it: it has no data and copies freely.
class CORVAN_EXPORT XMLSupport
{
public:
    XMLSupport();
    XMLSupport(const XMLSupport& other) = default;
    XMLSupport& operator=(const XMLSupport& other) = default;

    // The virtual operations keep this order: derived classes in both libraries rely on it.
    virtual ~XMLSupport();
    virtual QString xmlNodeName() const;
    virtual QStringList xmlAttributesKeys() const;
    virtual QStringList xmlChildrenKeys() const;
    // Whether empty children and empty attributes are left out.
    virtual bool xmlSkipEmptyChildren() const;
    virtual QVariant xmlValueForKey(const QString& key) const;
    // Own content when there are no child keys: a string becomes the element's text, a list a
    // run of entries, anything else an empty element.
    virtual QVariant xmlValue();
    virtual QVariant valueFromXMLStringForKey(const QString& text, const QString& key) const;
    virtual QVariant xmlValueForKeyUsingDateFormat(const QString& key, const QString& format) const;
    // An empty name suppresses the key.
    virtual QString xmlChildNameForKey(const QString& key) const;
    virtual QString xmlNodeNameForChildrenInArrayForKey(const QString& key) const;
    // The common element name of a dictionary's entries; attributeName receives the name of
    // the attribute that carries each entry's identity.
    virtual QString xmlNodeNameForChildrenInDictionaryForKey(
        const QString& key, QString& attributeName) const;
    virtual QString xmlNodeNameForChildAtKeyInDict(
        const QString& entryKey, const QString& key) const;
    virtual QString xmlAttributeValueForChildWithKeyInDict(
        const QVariant& entryKey, const QString& key) const;
    virtual QVariant xmlValueForObjectAtKeyInDict(
        const QVariant& value, const QString& entryKey, const QString& key) const;
    virtual QString xmlStringIndented(int level);
    virtual QStringList xmlLinesIndented(
        int level, const QString& nodeName, const QHash<QString, QVariant>& extraAttributes);
    // The document: the declaration and the object's element. A null string when the element
    // could not be written (its name is no XML name), after the Warning that names it.
    virtual QString xmlRepresentation();
    virtual QVariantList xmlArrayOfDictionaries() const;
    virtual QHash<QString, QVariant> xmlDictionaryRepresentation(
        const QHash<QString, QVariant>& base) const;
    virtual bool xmlRestoreValueForKey(const QString& key, const QHash<QString, QVariant>& xml);
    virtual bool xmlRestoreValueForKeys(
        const QStringList& keys, const QHash<QString, QVariant>& xml);
    virtual QString xmlStringForAttributeKeys(const QStringList& keys, bool skipEmpty) const;

    // Lines of one child key of an object at level; indent is level + 1 TABs when called from
    // xmlLinesIndented.
    void xmlAppendChildLinesIndented(const QString& key, int level, const QString& indent,
        const QHash<QString, QVariant>& extraAttributes, QStringList& lines);
    QString xmlChildStringIndented(const QString& key, int level);
    void xmlAppendChildDictionaryRepresentation(
        const QString& key, QHash<QString, QVariant>& dictionary) const;
    QHash<QString, QVariant> xmlChildDictionaryRepresentation(const QString& key) const;

    // Type ids of the variant forms, registered on first use.
    static int pointerTypeId(); // "XMLSupport*"
    static int valueTypeId(); // "XMLSupport"
};

Q_DECLARE_INTERFACE(XMLSupport, "XMLSupport")
Q_DECLARE_METATYPE(XMLSupport*)
