#pragma once

#include "QObjectExtended.h"
#include "XMLSupport.h"
#include "corvan_global.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// A QObject written as XML from its Qt properties: the element is named after the most
// derived class, a key's value is the property of that name, and restoring a key writes the
// property back from the reader's dictionary of the element.
class CORVAN_EXPORT QObjectXML : public QObjectExtended, public XMLSupport
{
    Q_OBJECT
    Q_INTERFACES(XMLSupport)

public:
    explicit QObjectXML(QObject* parent = nullptr);
    QObjectXML(const QObjectXML& other, QObject* parent = nullptr);
    ~QObjectXML() override;

    // Declared in this order: subclasses in both libraries rely on the table layout.
    QVariant xmlValue() override;
    QString xmlNodeName() const override;
    QVariant xmlValueForKey(const QString& key) const override;
    QVariant xmlValueForKeyUsingDateFormat(
        const QString& key, const QString& format) const override;
    bool xmlRestoreValueForKey(const QString& key, const QHash<QString, QVariant>& xml) override;
    bool xmlRestoreValueForKeys(
        const QStringList& keys, const QHash<QString, QVariant>& xml) override;

    // The value restoring key would write, or an invalid variant.
    QVariant xmlRestorationValueForKey(
        const QString& key, const QHash<QString, QVariant>& xml) const;

    // Type ids of the variant forms, registered on first use.
    static int pointerTypeId(); // "QObjectXML*"
    static int valueTypeId(); // "QObjectXML"
};
