/*
 * Holds the state and the filters that parameters, sub-proxies and containers of a parameter tree
 * have in common. A node made for a name has no catalogue records at first;
 * setParamDescrAndVariant installs them and signals didUpdateDescrs, which runs the subclass's
 * onUpdateDescrs. The parent proxy supplies the start of a node's path, and the root answers the
 * questions about the editing state. A copy starts detached from both, so it has no path until
 * setParentProxyAndRootProxy links it. The static functions tell the kinds of node apart and
 * create the kind that a record asks for.
 */
#include "RVProxyMember.h"

#include "ModuleLog.h"
#include "RVProxy.h"
#include "RVProxyContainer.h"
#include "RVProxyParameter.h"

#include <typeinfo>

using namespace RVProxyParamConstants;
using namespace RVTransformConstants;

RVProxyMember::RVProxyMember(RVFamilyUtils::RVDeviceFamily family, RVProxyParamName name,
    RVProxy* parentProxy, int childID, QObject* qparent)
    : QObjectXML(qparent),
      m_family(family),
      m_name(name),
      m_childID(childID),
      m_parentProxy(parentProxy)
{
    if (parentProxy)
        m_rootProxy = parentProxy->getRootProxy() ? parentProxy->getRootProxy() : parentProxy;
    registerAndConnect();
}

// The records are copied without a signal, so onUpdateDescrs does not run and nothing that a
// subclass derives from them is rebuilt here.
RVProxyMember::RVProxyMember(const RVProxyMember& other, QObject* qparent)
    : QObjectXML(other, qparent),
      m_family(other.m_family),
      m_name(other.m_name),
      m_childID(other.m_childID),
      m_variantDescr(other.m_variantDescr),
      m_paramDescr(other.m_paramDescr)
{
    registerAndConnect();
}

RVProxyMember::~RVProxyMember() = default;

QString RVProxyMember::logModule()
{
    return QStringLiteral("RVProxyMember");
}

void RVProxyMember::registerAndConnect()
{
    ModuleLog(logModule()).addDestination();
    // The slot is virtual and is resolved when the signal is emitted, so a connection made in this
    // base constructor still reaches the subclass's version.
    connect(this, &RVProxyMember::didUpdateDescrs, this, &RVProxyMember::onUpdateDescrs);
}

bool RVProxyMember::isOnlineEditing() const
{
    // A root that names itself as its root would otherwise call this method on itself without end.
    if (!m_rootProxy || m_rootProxy == this)
        return false;
    return m_rootProxy->isOnlineEditing();
}

bool RVProxyMember::isReadyForControlOrOfflineEditing() const
{
    if (!m_rootProxy || m_rootProxy == this)
        return true;
    return m_rootProxy->isReadyForControlOrOfflineEditing();
}

void RVProxyMember::setParentProxyAndRootProxy(RVProxy* parent, RVProxy* root)
{
    m_parentProxy = parent;
    m_rootProxy = root;
}

QVariant RVProxyMember::toVariantForScope(RVProxyParamScopes scopes, RVHandlerType handlerType,
    RVApplyingTypes applyingTypes, RVProxyValueType valueType) const
{
    Q_UNUSED(scopes)
    Q_UNUSED(handlerType)
    Q_UNUSED(applyingTypes)
    Q_UNUSED(valueType)
    return QVariant();
}

// Not virtual: a call through the base type copies only these fields, even when the object is a
// container, whose own copyFrom merely hides this one.
void RVProxyMember::copyFrom(const RVProxyMember& other)
{
    // Copying a node onto itself would otherwise cut it off from its tree.
    if (&other == this)
        return;
    m_family = other.m_family;
    m_name = other.m_name;
    m_childID = other.m_childID;
    m_variantDescr = other.m_variantDescr;
    m_paramDescr = other.m_paramDescr;
    m_parentProxy = nullptr;
    m_rootProxy = nullptr;
    // A path that is not empty is never computed again, so the old one would survive a move to
    // another parent.
    m_pathFromRoot = RVProxyParamPath();
}

void RVProxyMember::copyFrom(const RVProxyMember* other)
{
    if (!other) {
        qWarning("%s, %s: Pointer for copy is NULL.", metaObject()->className(), "copyFrom");
        return;
    }
    copyFrom(*other);
}

// Records are compared by address, not by content; parent proxy, root and cached path do not
// count.
bool RVProxyMember::operator==(const RVProxyMember& other) const
{
    return m_family == other.m_family && m_name == other.m_name && m_childID == other.m_childID
        && m_variantDescr == other.m_variantDescr && m_paramDescr == other.m_paramDescr;
}

void RVProxyMember::setParamDescrAndVariant(
    const RVProxyParamDescr* paramDescr, const RVProxyParamVariantDescr* variantDescr)
{
    if (paramDescr == m_paramDescr && variantDescr == m_variantDescr)
        return;
    // Both pointers are stored before the signal, so that the slot never sees a new record beside
    // an old one.
    m_paramDescr = paramDescr;
    m_variantDescr = variantDescr;
    emit didUpdateDescrs();
}

// One common scope bit is enough, unlike the applying types, where the record's bits must all be
// asked for.
bool RVProxyMember::isValidForScopes(RVProxyParamScopes scopes) const
{
    return m_variantDescr && static_cast<int>(scopes & m_variantDescr->scopes) != 0;
}

bool RVProxyMember::isValidForHandlerType(RVHandlerType handlerType) const
{
    if (!m_paramDescr)
        return false;
    const RVHandlerType own = m_paramDescr->handlerType;
    return own == handlerType;
}

bool RVProxyMember::isValidForApplyingTypes(RVApplyingTypes applyingTypes) const
{
    if (!m_paramDescr)
        return false;
    const int asked = static_cast<int>(applyingTypes);
    const int own = static_cast<int>(m_paramDescr->applyingTypes);
    // With own 0b01 and asked 0b11 nothing of own is left over, so the member matches; with own
    // 0b11 and asked 0b01 bit 0b10 is left over and it does not.
    return (own & ~asked) == 0 && (own != 0 || asked == 0);
}

RVProxyParamPath RVProxyMember::getParamPathFromParentProxy() const
{
    if (!m_parentProxy)
        return RVProxyParamPath();
    return RVProxyParamPath::RVPPathCreate(m_name, m_childID, -1);
}

// Climbs to the root by recursion, and each proxy on the way caches its own path. A root's path is
// empty, so its direct members start a new path and deeper ones append their name and child id to
// the parent's.
const RVProxyParamPath& RVProxyMember::getParamPathFromRootProxy() const
{
    if (!m_pathFromRoot.isEmpty() || !m_parentProxy)
        return m_pathFromRoot;
    const RVProxyParamPath& parentPath = m_parentProxy->getParamPathFromRootProxy();
    if (parentPath.isEmpty())
        m_pathFromRoot = RVProxyParamPath::RVPPathCreate(m_name, m_childID, -1);
    else
        m_pathFromRoot = parentPath.appending(-1, m_name, m_childID);
    return m_pathFromRoot;
}

RVProxyParamPath RVProxyMember::getParamPathFromRootForName(RVProxyParamName name) const
{
    return getParamPathFromRootProxy().appending(-1, name, 0);
}

bool RVProxyMember::isParameter(const QObject& object)
{
    return qstrcmp(object.metaObject()->className(), "RVProxyParameter") == 0;
}

bool RVProxyMember::isProxy(const QObject& object)
{
    return qstrcmp(object.metaObject()->className(), "RVProxy") == 0;
}

bool RVProxyMember::isContainer(const QObject& object)
{
    return qstrcmp(object.metaObject()->className(), "RVProxyContainer") == 0;
}

bool RVProxyMember::isParameter(const QObject* object)
{
    return object && object->metaObject()->inherits(&RVProxyParameter::staticMetaObject);
}

bool RVProxyMember::isProxy(const QObject* object)
{
    return object && object->metaObject()->inherits(&RVProxy::staticMetaObject);
}

bool RVProxyMember::isContainer(const QObject* object)
{
    return object && object->metaObject()->inherits(&RVProxyContainer::staticMetaObject);
}

bool RVProxyMember::isProxyBis(const QObject* object)
{
    return dynamic_cast<const RVProxy*>(object) != nullptr;
}

RVProxyMember* RVProxyMember::initRVProxyClassWithVariant(const RVProxyParamDescr* paramDescr,
    const RVProxyParamVariantDescr* variantDescr, RVProxy* parent)
{
    if (!paramDescr || !variantDescr || !parent)
        return nullptr;
    const RVRawType rawType = paramDescr->rawType;
    // The container is still empty here; it learns its number of children from the variant record
    // that the caller sets next.
    if (RVRawTypeIsAContainer(rawType))
        return new RVProxyContainer(variantDescr->name, parent);
    if (RVRawTypeDerives(rawType, RVRawTypeProxy)) {
        // The type follows from the record's name, and the class from that type and the parent's
        // family.
        const RVProxyType type = RVProxyTypeForParent(variantDescr->name);
        const QString* className = RVProxyTypeClass(type, parent->getFamily());
        return RVProxy::initRVProxyForClassName(
            *className, type, variantDescr->name, parent, 0, parent);
    }
    const RVProxyParamName name = paramDescr->name;
    return new RVProxyParameter(name, parent);
}
