// The dictionary image of an XMLSupport object: the content of its XML as nested variants.
#include "QObjectXML.h"
#include "RVVariantUtils.h"
#include "XMLSupport.h"
#include "XmlWriting_p.h"

#include <QMetaType>

using XmlWriting::ValueKind;

namespace {

// Key of gathered list elements when the class names no element for them.
const QString kUnnamedElementsKey = QStringLiteral("8QVariant");

// A nested object's own image on top of base; any other value as it is.
QVariant imageOf(const QVariant& value, const QHash<QString, QVariant>& base)
{
    // The object's result starts from base, so the entries of base survive unless one of its own
    // keys has the same name. For a value that is no object, base goes unused.
    if (XMLSupport* object = XmlWriting::nestedObject(value))
        return QVariant(object->xmlDictionaryRepresentation(base));
    return value;
}

// Folds the elements into one dictionary that starts as base, all under a single key. With base
// {id: 7}, elements "a" and "b" and the name "item", the result is {id: 7, item: ["a", "b"]}. Each
// nested object is also given base, so its own image repeats those entries.
QVariant gather(
    const QVariantList& elements, const QString& elementName, const QHash<QString, QVariant>& base)
{
    QVariantHash result = base;
    const QString key = elementName.isEmpty() ? kUnnamedElementsKey : elementName;
    for (const QVariant& element : elements) {
        const QVariant image = imageOf(element, base);
        if (image.isNull())
            continue;
        const QVariant existing = result.value(key);
        // Only a non-empty list is extended. Any other value under the key, including one that
        // came from base, gives way to a new list of one element.
        if (existing.userType() == QMetaType::QVariantList && !existing.toList().isEmpty()) {
            QVariantList list = existing.toList();
            list.append(image);
            result.insert(key, list);
        } else {
            result.insert(key, QVariantList {image});
        }
    }
    return result;
}

} // namespace

QHash<QString, QVariant> XMLSupport::xmlDictionaryRepresentation(
    const QHash<QString, QVariant>& base) const
{
    QHash<QString, QVariant> result = base;
    // Children come after attributes, so a child whose name equals an attribute's replaces it in
    // the image.
    const QStringList keys = xmlAttributesKeys() + xmlChildrenKeys();
    for (const QString& key : keys)
        xmlAppendChildDictionaryRepresentation(key, result);
    return result;
}

QHash<QString, QVariant> XMLSupport::xmlChildDictionaryRepresentation(const QString& key) const
{
    QHash<QString, QVariant> dictionary;
    xmlAppendChildDictionaryRepresentation(key, dictionary);
    return dictionary;
}

// Adds at most one entry, replacing any of the same name. The dictionary stays untouched for a
// suppressed key, a skipped null or a dictionary without entries.
void XMLSupport::xmlAppendChildDictionaryRepresentation(
    const QString& key, QHash<QString, QVariant>& dictionary) const
{
    const QString childName = xmlChildNameForKey(key);
    if (childName.isEmpty())
        return;
    const QVariant value = xmlValueForKey(key);

    switch (XmlWriting::kindOf(value)) {
    case ValueKind::Null:
        if (!xmlSkipEmptyChildren())
            dictionary.insert(childName, QStringLiteral(""));
        break;
    case ValueKind::String:
        // Stored empty or not: unlike the text, the image keeps every string.
        dictionary.insert(childName, value);
        break;
    case ValueKind::StringList:
        // Converted so that both kinds of list have the same variant type in the image.
        dictionary.insert(childName, value.toList());
        break;
    case ValueKind::Array: {
        QVariantList images;
        for (const QVariant& element : XmlWriting::listElements(value)) {
            const QVariant image = imageOf(element, {});
            // Null elements drop out, so positions can shift; if none remain, an empty list is
            // still stored.
            if (!image.isNull())
                images.append(image);
        }
        dictionary.insert(childName, images);
        break;
    }
    case ValueKind::Dictionary: {
        if (XmlWriting::hashEntries(value).isEmpty())
            break;
        const XmlWriting::DictionaryWalk walk = XmlWriting::walkDictionary(*this, key, value);
        // Entries without an identity attribute rename the running name.
        QString name = walk.commonName;
        // Entries without an identity attribute get a key each in result; those with one share a
        // list in grouped. With common name "entry", attribute "id" and array entry name "value",
        // strings x at a and y at b become {entry: [{id: a, value: x}, {id: b, value: y}]}.
        QVariantHash result;
        QVariantList grouped;
        for (const XmlWriting::DictionaryEntry& entry : walk.entries) {
            QHash<QString, QVariant> entryBase;
            if (entry.hasAttribute)
                entryBase.insert(walk.attributeName, entry.attributeValue);
            else
                name = entry.ownName;

            QVariant image;
            switch (XmlWriting::kindOf(entry.written)) {
            case ValueKind::StringList:
            case ValueKind::Array:
            case ValueKind::Dictionary:
                image = gather(
                    XmlWriting::gatheredElements(entry.written), walk.arrayEntryName, entryBase);
                break;
            case ValueKind::String:
                if (entry.hasAttribute) {
                    // A string has no place for the identity, so a small dictionary carries both.
                    QVariantHash pair {{walk.attributeName, entry.attributeValue}};
                    pair.insert(
                        walk.arrayEntryName.isNull() ? name : walk.arrayEntryName, entry.written);
                    image = pair;
                } else {
                    image = entry.written;
                }
                break;
            default:
                image = imageOf(entry.written, entryBase);
                break;
            }

            if (entry.hasAttribute)
                grouped.append(image);
            else
                result.insert(name, image);
        }
        // Done after the loop because the list must be complete before it is copied into result.
        if (!grouped.isEmpty() && !name.isNull())
            result.insert(name, grouped);
        dictionary.insert(childName, result);
        break;
    }
    case ValueKind::Object:
    case ValueKind::Other:
        // The empty base keeps entries already in dictionary out of the nested object's image.
        dictionary.insert(childName, imageOf(value, {}));
        break;
    }
}
