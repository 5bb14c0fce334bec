/*
 * Keeps the ordered child proxies of one kind under a parent proxy, as many as the variant
 * descriptor's defaultInt asks for. Descriptor updates, copying and a relink that finds the wrong
 * count all go through updateMembers, which trims or grows the list and then passes the parent's
 * card types and revision down. Growing needs a parent proxy, so links must be set before children
 * can appear. Values are copied only after that, child by child, between lists of equal length.
 * Lookups by position or id share one bounds check and give nullptr outside the list.
 */
#include "RVProxyContainer.h"

#include "RVIDUtils.h"
#include "RVProxy.h"
#include "RVStringUtils.h"

using namespace RVProxyParamConstants;

namespace {

constexpr int kInitialCapacity = 64;

} // namespace

// The parent supplies the family and must not be null. No children are made here; the list stays
// empty until updateMembers runs.
RVProxyContainer::RVProxyContainer(RVProxyParamName name, RVProxy* parent)
    : RVProxyMember(parent->getFamily(), name, parent, 0, parent)
{
}

RVProxyContainer::RVProxyContainer(const RVProxyContainer& other, QObject* qparent)
    : RVProxyMember(other, qparent)
{
    // The children are made with the parent proxy, so it is set before they are.
    RVProxy* owner = qobject_cast<RVProxy*>(parent());
    // A QObject parent that is a proxy wins; otherwise the copy builds its children under the
    // source's parent proxy.
    if (!owner)
        owner = other.m_parentProxy;
    if (owner) {
        m_parentProxy = owner;
        // A parent without a root is itself taken as the root.
        m_rootProxy = owner->getRootProxy() ? owner->getRootProxy() : owner;
    }
    updateMembers();
    takeValuesFromContainer(other);
}

RVProxyContainer::~RVProxyContainer() = default;

RVProxyContainer& RVProxyContainer::operator=(const RVProxyContainer& other)
{
    if (&other != this)
        copyFrom(other);
    return *this;
}

QVariant RVProxyContainer::toVariant() const
{
    return toVariantForScope(
        RVProxyParamScopeAll, RVHandlerTypeNone, RVApplyingTypes(), RVProxyValueTypeExpected);
}

QVariant RVProxyContainer::toVariantForKeys(const QStringList& keys) const
{
    // QString::toInt turns a key that is no number into 0, which is then looked up like any other
    // id.
    QVector<int> ids;
    ids.reserve(keys.size());
    for (const QString& key : keys)
        ids.append(key.toInt());
    return toVariantForChildIDs(ids);
}

// Follows the order of ids, repeats included, and skips ids without a child. With nothing found
// the result is an invalid QVariant, not an empty list.
QVariant RVProxyContainer::toVariantForChildIDs(const QVector<int>& ids) const
{
    QVariantList list;
    for (int id : ids) {
        if (const RVProxy* child = getProxyForID(id))
            list.append(child->toVariant());
    }
    return list.isEmpty() ? QVariant() : QVariant(list);
}

QString RVProxyContainer::getDescription() const
{
    return QStringLiteral("%1 proxies").arg(m_proxies.size());
}

RVProxyContainer* RVProxyContainer::clone(QObject* parent) const
{
    return new RVProxyContainer(*this, parent);
}

void RVProxyContainer::setParentProxyAndRootProxy(RVProxy* parent, RVProxy* root)
{
    RVProxyMember::setParentProxyAndRootProxy(parent, root);
    if (parent && m_variantDescr && m_proxies.size() != m_variantDescr->defaultInt)
        updateMembers();
}

QVariant RVProxyContainer::toVariantForScope(RVProxyParamScopes scopes, RVHandlerType handlerType,
    RVApplyingTypes applyingTypes, RVProxyValueType valueType) const
{
    QVariantList list;
    list.reserve(m_childCount);
    for (const RVProxy* child : m_proxies) {
        const QVariant value
            = child->toVariantForScope(scopes, handlerType, applyingTypes, valueType);
        // Children with nothing in scope leave no gap, so a position in the result need not match
        // the child's position or id.
        if (!value.isNull())
            list.append(value);
    }
    return list.isEmpty() ? QVariant() : QVariant(list);
}

QStringList RVProxyContainer::getDescriptionsIndented(int indent) const
{
    const QString tabs = RVStringUtils::tabStringOfLength(indent);
    QStringList lines;
    for (const RVProxy* child : m_proxies) {
        lines << QStringLiteral("%1%2").arg(tabs, child->getDescription());
        const RVProxyParamPath& path = child->getParamPathFromRootProxy();
        if (!path.isEmpty())
            lines << QStringLiteral("%1[%2]").arg(tabs, path.getDescription());
        lines << child->getDescriptionsIndented(indent + 1);
    }
    return lines;
}

void RVProxyContainer::copyFrom(const RVProxyContainer& other)
{
    if (&other == this)
        return;
    // The links are put back after the base copy, so the new children are built under this
    // container's own parent and not under other's.
    RVProxy* const ownParent = m_parentProxy;
    RVProxy* const ownRoot = m_rootProxy;
    RVProxyMember::copyFrom(other);
    m_parentProxy = ownParent;
    m_rootProxy = ownRoot;
    m_childCount = 0;
    // Existing children are destroyed and not reused, so pointers to them held elsewhere dangle
    // after a copy.
    qDeleteAll(m_proxies);
    m_proxies.clear();
    updateMembers();
    takeValuesFromContainer(other);
}

void RVProxyContainer::copyFrom(const RVProxyContainer* other)
{
    if (!other) {
        qWarning("%s, %s: Pointer for copy is NULL.", metaObject()->className(), "copyFrom");
        return;
    }
    copyFrom(*other);
}

// Pairs children by position. Lists of different length are left untouched, with no partial copy.
void RVProxyContainer::takeValuesFromContainer(const RVProxyContainer& other)
{
    if (&other == this || m_proxies.size() != other.m_proxies.size())
        return;
    for (int i = 0; i < m_proxies.size(); ++i)
        m_proxies[i]->copyFrom(other.m_proxies.at(i));
}

bool RVProxyContainer::operator==(const RVProxyContainer& other) const
{
    return RVProxyMember::operator==(other) && m_childCount == other.m_childCount
        && m_proxies == other.m_proxies;
}

RVProxy* RVProxyContainer::at(int position) const
{
    return position >= 0 && position < m_proxies.size() ? m_proxies.at(position) : nullptr;
}

RVProxy* RVProxyContainer::getProxyAtIndex(int position) const
{
    return at(position);
}

RVProxy* RVProxyContainer::operator[](int position) const
{
    return at(position);
}

RVProxy* RVProxyContainer::getProxyForID(int childID) const
{
    return at(RVIDIndex(childID));
}

RVProxy* RVProxyContainer::atID(int childID) const
{
    return getProxyForID(childID);
}

bool RVProxyContainer::containsChildProxy(const RVProxy* proxy) const
{
    for (const RVProxy* child : m_proxies) {
        if (child == proxy)
            return true;
    }
    return false;
}

QVector<RVProxy*>& RVProxyContainer::operator<<(RVProxy*& proxy)
{
    if (proxy)
        m_proxies.append(proxy);
    return m_proxies;
}

void RVProxyContainer::logProxyMember() const
{
    for (const RVProxy* child : m_proxies)
        child->logProxyMember();
}

void RVProxyContainer::onUpdateDescrs()
{
    updateMembers();
}

void RVProxyContainer::updateMembers()
{
    if (m_proxies.capacity() == 0)
        m_proxies.reserve(kInitialCapacity);
    // Without a descriptor the target is 0 and every child is deleted.
    const int target = m_variantDescr ? m_variantDescr->defaultInt : 0;
    // Trimming from the end keeps the ids of the remaining children: going from 4 to 2 deletes ids
    // 4 and 3.
    while (m_proxies.size() > target)
        delete m_proxies.takeLast();
    // Children need their parent proxy: an unlinked copy grows when it is linked.
    if (m_parentProxy) {
        const RVProxyType type = RVProxyTypeForParent(m_name);
        const QString& className = *RVProxyTypeClass(type, m_family);
        // Ids start at 1 and follow the position: with 2 children and a target of 4, the new ones
        // get ids 3 and 4. The container is passed as their QObject parent.
        while (m_proxies.size() < target) {
            m_proxies.append(RVProxy::initRVProxyForClassName(
                className, type, m_name, m_parentProxy, m_proxies.size() + 1, this));
        }
        const RVCardTypes cardTypes = m_parentProxy->getCardTypes();
        const quint32 revision = m_parentProxy->getRevision();
        // Kept children need this as much as new ones, since the parent's card types or revision
        // may have changed while the count did not.
        for (RVProxy* child : qAsConst(m_proxies))
            child->updateForCardTypeAndRevision(cardTypes, revision);
    }
    m_childCount = m_proxies.size();
    m_proxies.squeeze();
}
