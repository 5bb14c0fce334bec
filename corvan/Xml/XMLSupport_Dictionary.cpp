// The dictionary image of an XMLSupport object: the content of its XML as nested variants.
#include "QObjectXML.h"
#include "RVVariantUtils.h"
#include "XMLSupport.h"

#include <QMetaType>

namespace {

// Key of gathered list elements when the class names no element for them.
const QString kUnnamedElementsKey = QStringLiteral("8QVariant");

// A nested object's own image on top of base; any other value as it is.
QVariant imageOf(const QVariant& value, const QHash<QString, QVariant>& base)
{
    if (!value.isNull() && RVVariantUtils::hasXMLSupportPointer(value)) {
        if (XMLSupport* object = RVVariantUtils::xmlSupportValueFromVariant(value))
            return QVariant(object->xmlDictionaryRepresentation(base));
    }
    return value;
}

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

void XMLSupport::xmlAppendChildDictionaryRepresentation(
    const QString& key, QHash<QString, QVariant>& dictionary) const
{
    const QString childName = xmlChildNameForKey(key);
    if (childName.isEmpty())
        return;
    const QVariant value = xmlValueForKey(key);

    if (value.isNull()) {
        if (!xmlSkipEmptyChildren())
            dictionary.insert(childName, QStringLiteral(""));
        return;
    }
    if (RVVariantUtils::isString(value)) {
        dictionary.insert(childName, value);
        return;
    }
    if (RVVariantUtils::isStringList(value)) {
        dictionary.insert(childName, value.toList());
        return;
    }
    if (RVVariantUtils::isArray(value)) {
        QVariantList images;
        if (value.userType() == QMetaType::QVariantList) {
            const QVariantList elements = value.toList();
            for (const QVariant& element : elements) {
                const QVariant image = imageOf(element, {});
                if (!image.isNull())
                    images.append(image);
            }
        }
        dictionary.insert(childName, images);
        return;
    }
    if (RVVariantUtils::isDict(value)) {
        const QVariantHash entries
            = value.userType() == QMetaType::QVariantHash ? value.toHash() : QVariantHash();
        if (entries.isEmpty())
            return;

        QString attributeName;
        // Entries without an identity attribute rename the running name.
        QString name = xmlNodeNameForChildrenInDictionaryForKey(key, attributeName);
        const QString arrayEntryName = xmlNodeNameForChildrenInArrayForKey(key);
        QVariantHash result;
        QVariantList grouped;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.value().isNull())
                continue;
            const QString attributeValue
                = xmlAttributeValueForChildWithKeyInDict(QVariant(it.key()), key);
            const bool hasAttribute = !attributeValue.isNull() && !attributeName.isNull();
            QHash<QString, QVariant> entryBase;
            if (hasAttribute)
                entryBase.insert(attributeName, attributeValue);
            else
                name = xmlNodeNameForChildAtKeyInDict(it.key(), key);
            const QVariant written = xmlValueForObjectAtKeyInDict(it.value(), it.key(), key);

            QVariant image;
            if (RVVariantUtils::isArray(written)) {
                image = gather(written.userType() == QMetaType::QVariantList ? written.toList()
                                                                             : QVariantList(),
                    arrayEntryName, entryBase);
            } else if (RVVariantUtils::isDict(written)) {
                image = gather(written.userType() == QMetaType::QVariantHash
                        ? written.toHash().values()
                        : QVariantList(),
                    arrayEntryName, entryBase);
            } else if (RVVariantUtils::isString(written)) {
                if (hasAttribute) {
                    QVariantHash pair {{attributeName, attributeValue}};
                    pair.insert(arrayEntryName.isNull() ? name : arrayEntryName, written);
                    image = pair;
                } else {
                    image = written;
                }
            } else {
                image = imageOf(written, entryBase);
            }

            if (hasAttribute)
                grouped.append(image);
            else
                result.insert(name, image);
        }
        if (!grouped.isEmpty() && !name.isNull())
            result.insert(name, grouped);
        dictionary.insert(childName, result);
        return;
    }
    dictionary.insert(childName, imageOf(value, {}));
}
