#pragma once

#include "rvcommon_global.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

class RVTransformer;

// The prototypes of the transformer classes and the registry of named transforms. The single
// instance is made at library load (with the prototypes) and, at unload, deletes every
// transformer it still holds.
class RVTransformRegistry
{
public:
    RVTransformRegistry();
    ~RVTransformRegistry();
    RVTransformRegistry(const RVTransformRegistry&) = delete;
    RVTransformRegistry& operator=(const RVTransformRegistry&) = delete;

    static RVTransformRegistry& instance();

    void makePrototypes();
    // Deletes every object once, whatever the number of entries that hold it.
    void clear();
    // Every entry that holds from holds to instead.
    void repoint(RVTransformer* from, RVTransformer* to);
    // Deletes transformer when no entry holds it.
    void deleteIfUnheld(RVTransformer* transformer);

    QMap<QString, RVTransformer*> prototypes;
    QVector<RVTransformer*> byName;
    QHash<QString, RVTransformer*> byKey;

private:
    static RVTransformRegistry s_instance;
};
