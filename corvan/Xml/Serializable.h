#pragma once

#include "corvan_global.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

// An object that can describe itself as plain variant data and be rebuilt from it.
class CORVAN_EXPORT Serializable
{
public:
    virtual ~Serializable();
    virtual QVariant toVariant() const = 0;
    virtual QVariant toVariantForKeys(const QStringList& keys) const = 0;
    virtual void fromVariant(const QVariant& value) = 0;
    // The keys read by toVariant, in order; the list outlives the call.
    virtual const QStringList& getKeysForSerialization() const = 0;
};

// The interface id is the cast name answered by qt_metacast.
Q_DECLARE_INTERFACE(Serializable, "Serializable")
