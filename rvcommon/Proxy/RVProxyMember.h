#pragma once

#include "QObjectXML.h"
#include "RVFamilyUtils.h"
#include "RVProxyParamConstants.h"
#include "RVProxyParamPath.h"
#include "RVProxyParamVariantDescr.h"
#include "RVProxyValueType.h"
#include "rvcommon_global.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

class RVProxy;

// Common base of the parameter tree's nodes: what a node knows of itself (family, name, child
// id, the catalogue records in force, its parent proxy and the tree's root) and the filters by
// which a proxy selects members. Neither the records nor the proxies are owned.
class RVCOMMON_EXPORT RVProxyMember : public QObjectXML
{
    Q_OBJECT

public:
    // The root is the parent proxy's root, else the parent proxy itself; none without a parent.
    RVProxyMember(RVFamilyUtils::RVDeviceFamily family,
        RVProxyParamConstants::RVProxyParamName name, RVProxy* parentProxy, int childID,
        QObject* qparent);
    // Copies family, name, child id and records; no parent proxy, no root.
    RVProxyMember(const RVProxyMember& other, QObject* qparent);
    ~RVProxyMember() override;

    virtual RVProxyMember* clone(QObject* parent) const = 0;
    // Both answered by the tree's root; a root, or a member without one, is not editing online
    // and is ready.
    virtual bool isOnlineEditing() const;
    virtual bool isReadyForControlOrOfflineEditing() const;
    virtual void setParentProxyAndRootProxy(RVProxy* parent, RVProxy* root);
    virtual QVariant toVariantForScope(RVProxyParamConstants::RVProxyParamScopes scopes,
        RVProxyParamConstants::RVHandlerType handlerType,
        RVProxyParamConstants::RVApplyingTypes applyingTypes, RVProxyValueType valueType) const;
    virtual QStringList getDescriptionsIndented(int indent) const = 0;

    // Copies family, name, child id and records, and leaves the member without parent proxy,
    // root and cached path. Emits nothing.
    void copyFrom(const RVProxyMember& other);
    void copyFrom(const RVProxyMember* other);
    bool operator==(const RVProxyMember& other) const;

    // Emits didUpdateDescrs unless the pair is already in force.
    void setParamDescrAndVariant(const RVProxyParamConstants::RVProxyParamDescr* paramDescr,
        const RVProxyParamConstants::RVProxyParamVariantDescr* variantDescr);

    // False while the record they read is missing.
    bool isValidForScopes(RVProxyParamConstants::RVProxyParamScopes scopes) const;
    bool isValidForHandlerType(RVProxyParamConstants::RVHandlerType handlerType) const;
    // Every applying type of the record is asked for; a record without any matches only an
    // empty request.
    bool isValidForApplyingTypes(RVProxyParamConstants::RVApplyingTypes applyingTypes) const;

    // (name, child id) under a parent proxy, else empty.
    RVProxyParamPath getParamPathFromParentProxy() const;
    // Cached on first use; empty for a root. Only copyFrom clears the cache.
    const RVProxyParamPath& getParamPathFromRootProxy() const;
    RVProxyParamPath getParamPathFromRootForName(
        RVProxyParamConstants::RVProxyParamName name) const;

    RVFamilyUtils::RVDeviceFamily getFamily() const { return m_family; }
    RVProxyParamConstants::RVProxyParamName getName() const { return m_name; }
    int getChildID() const { return m_childID; }
    const RVProxyParamConstants::RVProxyParamVariantDescr* getVariantDescr() const
    {
        return m_variantDescr;
    }
    const RVProxyParamConstants::RVProxyParamDescr* getParamDescr() const { return m_paramDescr; }
    RVProxy* getParentProxy() const { return m_parentProxy; }
    RVProxy* getRootProxy() const { return m_rootProxy; }

    // By reference: exactly that class. By pointer: that class or a subclass; false for null.
    static bool isParameter(const QObject& object);
    static bool isProxy(const QObject& object);
    static bool isContainer(const QObject& object);
    static bool isParameter(const QObject* object);
    static bool isProxy(const QObject* object);
    static bool isContainer(const QObject* object);
    // By the run-time type.
    static bool isProxyBis(const QObject* object);

    // A container, a sub-proxy or a parameter for the record, held by parent. The caller then
    // sets the record pair on it.
    static RVProxyMember* initRVProxyClassWithVariant(
        const RVProxyParamConstants::RVProxyParamDescr* paramDescr,
        const RVProxyParamConstants::RVProxyParamVariantDescr* variantDescr, RVProxy* parent);

    // Module under which every node logs.
    static QString logModule();

public slots:
    virtual void logProxyMember() const = 0;

signals:
    void didUpdateDescrs();

protected slots:
    virtual void onUpdateDescrs() = 0;

protected:
    RVFamilyUtils::RVDeviceFamily m_family;
    RVProxyParamConstants::RVProxyParamName m_name;
    int m_childID;
    const RVProxyParamConstants::RVProxyParamVariantDescr* m_variantDescr = nullptr;
    const RVProxyParamConstants::RVProxyParamDescr* m_paramDescr = nullptr;
    RVProxy* m_parentProxy = nullptr;
    RVProxy* m_rootProxy = nullptr;
    mutable RVProxyParamPath m_pathFromRoot;

private:
    void registerAndConnect();
};
