#pragma once

#include "XMLSupport.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

// A plain value class that answers every hook from a configuration dictionary:
// "name", "attributes", "children", "values", "skip", "own", "childNames", "arrayName",
// "dictName", "dictAttribute" (identity attribute "id" holding "k-" + the entry key, for the
// entries listed in "attributeEntries", or for all when that list is absent).
class Configured : public XMLSupport
{
public:
    explicit Configured(const QVariantHash& config = {}) : m_config(config) { }

    QString xmlNodeName() const override { return m_config.value("name", "Item").toString(); }
    QStringList xmlAttributesKeys() const override
    {
        return m_config.value("attributes").toStringList();
    }
    QStringList xmlChildrenKeys() const override
    {
        return m_config.value("children").toStringList();
    }
    bool xmlSkipEmptyChildren() const override { return m_config.value("skip", true).toBool(); }
    QVariant xmlValueForKey(const QString& key) const override
    {
        return m_config.value("values").toHash().value(key);
    }
    QVariant xmlValue() override
    {
        return m_config.contains("own") ? m_config.value("own") : XMLSupport::xmlValue();
    }
    QString xmlChildNameForKey(const QString& key) const override
    {
        const QVariantHash names = m_config.value("childNames").toHash();
        return names.contains(key) ? names.value(key).toString() : key;
    }
    QString xmlNodeNameForChildrenInArrayForKey(const QString& key) const override
    {
        Q_UNUSED(key)
        return m_config.value("arrayName").toString();
    }
    QString xmlNodeNameForChildrenInDictionaryForKey(
        const QString& key, QString& attributeName) const override
    {
        Q_UNUSED(key)
        if (m_config.value("dictAttribute").toBool())
            attributeName = QStringLiteral("id");
        return m_config.value("dictName").toString();
    }
    QString xmlAttributeValueForChildWithKeyInDict(
        const QVariant& entryKey, const QString& key) const override
    {
        Q_UNUSED(key)
        if (!m_config.value("dictAttribute").toBool())
            return QString();
        if (m_config.contains("attributeEntries")
            && !m_config.value("attributeEntries").toStringList().contains(entryKey.toString()))
            return QString();
        return "k-" + entryKey.toString();
    }

    QVariantHash m_config;
};
