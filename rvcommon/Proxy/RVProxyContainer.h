#pragma once

#include "RVProxyMember.h"
#include "rvcommon_global.h"

#include <QVector>

// A proxy's list of child proxies under one name; the child at position i has child id i + 1.
// The number of children is the default integer of the container's variant record. Children
// have the container as QObject parent and the container's owner as parent proxy.
class RVCOMMON_EXPORT RVProxyContainer : public RVProxyMember
{
    Q_OBJECT

public:
    // Empty until the record pair is set. parent must not be null.
    RVProxyContainer(RVProxyParamConstants::RVProxyParamName name, RVProxy* parent);
    // Takes as parent proxy the QObject parent when that is a proxy, else other's; without one
    // it stays empty until it is linked.
    RVProxyContainer(const RVProxyContainer& other, QObject* qparent = nullptr);
    ~RVProxyContainer() override;
    RVProxyContainer& operator=(const RVProxyContainer& other);

    QVariant toVariant() const override;
    // Keys read as child ids; a child found gives its dictionary, null or not.
    QVariant toVariantForKeys(const QStringList& keys) const override;
    QString getDescription() const override;
    RVProxyContainer* clone(QObject* parent) const override;
    // Creates the children it could not create while it had no parent proxy.
    void setParentProxyAndRootProxy(RVProxy* parent, RVProxy* root) override;
    // The children's dictionaries without the null ones; null when none is left.
    QVariant toVariantForScope(RVProxyParamConstants::RVProxyParamScopes scopes,
        RVProxyParamConstants::RVHandlerType handlerType,
        RVProxyParamConstants::RVApplyingTypes applyingTypes,
        RVProxyValueType valueType) const override;
    QStringList getDescriptionsIndented(int indent) const override;
    virtual QVariant toVariantForChildIDs(const QVector<int>& ids) const;

    // Keeps its own parent proxy and root.
    void copyFrom(const RVProxyContainer& other);
    void copyFrom(const RVProxyContainer* other);
    // Child by child, only when both hold as many children.
    void takeValuesFromContainer(const RVProxyContainer& other);
    bool operator==(const RVProxyContainer& other) const;

    // Null out of range.
    RVProxy* at(int position) const;
    RVProxy* getProxyAtIndex(int position) const;
    RVProxy* operator[](int position) const;
    RVProxy* getProxyForID(int childID) const;
    RVProxy* atID(int childID) const;
    bool containsChildProxy(const RVProxy* proxy) const;
    // Appends a non-null proxy; the child count is not changed.
    QVector<RVProxy*>& operator<<(RVProxy*& proxy);
    const QVector<RVProxy*>& getProxies() const { return m_proxies; }
    int getChildCount() const { return m_childCount; }

public slots:
    void logProxyMember() const override;

protected slots:
    void onUpdateDescrs() override;

private slots:
    void updateMembers();

private:
    QVector<RVProxy*> m_proxies;
    int m_childCount = 0;
};
