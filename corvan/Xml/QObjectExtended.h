#pragma once

#include "Serializable.h"
#include "corvan_global.h"

#include <QDebug>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// QObject base of model objects that serialise the Qt properties named by
// getKeysForSerialization into a variant dictionary, descending into nested objects, lists and
// dictionaries. Nested objects travel in variants as "const QObjectExtended*".
class CORVAN_EXPORT QObjectExtended : public QObject, public Serializable
{
    Q_OBJECT
    Q_INTERFACES(Serializable)
    Q_PROPERTY(QVariant toVariant READ toVariant CONSTANT)

public:
    explicit QObjectExtended(QObject* parent = nullptr);
    // Copies nothing but the placement: a null parent takes the other object's parent.
    QObjectExtended(const QObjectExtended& other, QObject* parent = nullptr);
    QObjectExtended& operator=(const QObjectExtended& other);
    ~QObjectExtended() override;

    // Declared in this order: subclasses in both libraries rely on the table layout.
    QVariant toVariant() const override;
    QVariant toVariantForKeys(const QStringList& keys) const override;
    void fromVariant(const QVariant& value) override;
    const QStringList& getKeysForSerialization() const override;
    virtual QString getDescription() const;

    // Property access by name (Latin-1); an undeclared name is set as a dynamic property and
    // gives false.
    QVariant getValueForKey(const QString& key) const;
    bool setValueForKey(const QString& key, const QVariant& value);
    bool hasQPropertyForKey(const QString& key) const;
    static bool hasQProperty(const QObject* object, const char* name);

    // The serialised form of the property key of the object held by object, or of object
    // itself when key is empty. Values that have no serialised form give an invalid variant.
    static QVariant variantValueForKeyInObj(const QVariant& object, const QString& key);
    static QString variantValueToString(const QVariant& value);

    // Type ids of the variant forms, registered on first use.
    static int pointerTypeId(); // "QObjectExtended*"
    static int constPointerTypeId(); // "const QObjectExtended*"
    static int valueTypeId(); // "QObjectExtended"
};

Q_DECLARE_METATYPE(const QObjectExtended*)

CORVAN_EXPORT QString& operator<<(QString& text, const QObjectExtended& object);
CORVAN_EXPORT QDebug operator<<(QDebug debug, const QObjectExtended& object);
