/*
 * Builds and maintains a tree of device parameters from the record table
 * kRVProxyParamVariantDescrs. updateMembers picks the records that fit this node's family, proxy
 * type, child ID, card types and revision, then creates, keeps or deletes members to match.
 * m_members owns those objects by name, while m_parameters, m_subProxies, m_containers and
 * m_childProxies are views of the same pointers that the search, comparison and copy methods walk.
 * Type, card types and revision must be set before a rebuild, and a rebuild must come before
 * values are taken from another proxy. The remo flag and the scope name lists are shared between
 * instances.
 */
#include "RVProxy.h"

#include "ModuleLog.h"
#include "RVIDUtils.h"
#include "RVProxyContainer.h"
#include "RVProxyParameter.h"
#include "RVStringUtils.h"

using namespace RVProxyParamConstants;
using namespace RVTransformConstants;
using namespace RVFamilyUtils;

namespace {

// Generous starting size for the first build, so that appending does not reallocate again and
// again; updateMembers squeezes the surplus away at the end.
constexpr int kFirstBuildCapacity = 128;
constexpr int kFamilyCapacity = 16;
constexpr int kTypeCapacity = 5;
constexpr int kKeyNameWidth = 24;

// Keys of the per-type dictionary that holds the scope name lists. The number of keys present also
// tells updateMembers whether the lists were already built.
const QLatin1String kSavedKey("saved");
const QLatin1String kEditableKey("editable");
const QLatin1String kEditableOfflineKey("editableOffline");
const QLatin1String kReadKey("read");
const QLatin1String kLoggedKey("logged");

} // namespace

RVProxy::RVProxy(RVDeviceFamily family, RVProxyType proxyType, RVProxyParamName name,
    RVProxy* parent, int childID, RVCardTypes cardTypes, quint32 revision, QObject* qparent)
    : RVProxyMember(family, name, parent, childID, qparent),
      m_proxyType(proxyType),
      m_cardTypes(cardTypes),
      m_revision(revision)
{
    // Runs last because the record filter reads the type, card types and revision set in the
    // initialiser list.
    updateMembers();
}

// Takes family, card types and revision from the parent, which is dereferenced before anything
// else and so must not be null.
RVProxy::RVProxy(
    RVProxyType proxyType, RVProxyParamName name, RVProxy* parent, int childID, QObject* qparent)
    : RVProxyMember(parent->getFamily(), name, parent, childID, qparent),
      m_proxyType(proxyType),
      m_cardTypes(parent->getCardTypes()),
      m_revision(parent->getRevision())
{
    updateMembers();
}

// The member map is not copied: the new proxy builds its own members from the record table and
// then takes over the values, so the two trees share no member objects.
RVProxy::RVProxy(const RVProxy& other, QObject* qparent)
    : RVProxyMember(other, qparent),
      m_proxyType(other.m_proxyType),
      m_cardTypes(other.m_cardTypes),
      m_revision(other.m_revision)
{
    updateMembers();
    takeValuesFromProxy(other);
}

RVProxy::~RVProxy()
{
    // Limited to roots, so tearing down a whole tree logs one line instead of one for every nested
    // proxy.
    if (!m_parentProxy) {
        const ModuleLog log(logModule());
        MODULE_LOG(log, Debug,
            QStringLiteral("## RVProxy invalidation: %1 %2")
                .arg(*RVProxyParamKeyFromName(m_name), RVDeviceFamilyString(m_family)));
    }
}

RVProxy& RVProxy::operator=(const RVProxy& other)
{
    if (&other != this)
        copyFrom(other);
    return *this;
}

RVProxy* RVProxy::initRVProxy(
    RVProxyType type, RVProxyParamName name, RVProxy* parent, int childID, QObject* qparent)
{
    return new RVProxy(type, name, parent, childID, qparent);
}

// Looks up a creator for a specialised class and falls back to a plain RVProxy when the class name
// is not registered. The caller gets a new object in both cases.
RVProxy* RVProxy::initRVProxyForClassName(const QString& className, RVProxyType type,
    RVProxyParamName name, RVProxy* parent, int childID, QObject* qparent)
{
    const Creator creator = g_RVProxyTable.value(className, nullptr);
    if (!creator)
        return initRVProxy(type, name, parent, childID, qparent);
    return creator(type, name, parent, childID, qparent);
}

RVProxy* RVProxy::clone(QObject* parent) const
{
    return new RVProxy(*this, parent);
}

// The root is handed down unchanged while the parent becomes this proxy. m_childProxies also lists
// the proxies inside containers, so those get this proxy, not their container, as parent.
void RVProxy::setParentProxyAndRootProxy(RVProxy* parent, RVProxy* root)
{
    RVProxyMember::setParentProxyAndRootProxy(parent, root);
    for (RVProxyParameter* parameter : qAsConst(m_parameters))
        parameter->setParentProxyAndRootProxy(this, root);
    for (RVProxyContainer* container : qAsConst(m_containers))
        container->setParentProxyAndRootProxy(this, root);
    for (RVProxy* child : qAsConst(m_childProxies))
        child->setParentProxyAndRootProxy(this, root);
}

QString RVProxy::getDescription() const
{
    return QStringLiteral("%1 %2 %3 %4 params, %5 proxies, %6 containers")
        .arg(*RVProxyTypeKey(m_proxyType), RVDeviceFamilyString(m_family))
        .arg(m_childID)
        .arg(m_parameters.size())
        .arg(m_childProxies.size())
        .arg(m_containers.size());
}

QStringList RVProxy::getDescriptionsIndented(int indent) const
{
    const QString tabs = RVStringUtils::tabStringOfLength(indent);
    QStringList lines;
    // Members come out in the map's iteration order, not in record order. Names are padded to a
    // fixed width so that the columns line up.
    for (auto it = m_members.cbegin(); it != m_members.cend(); ++it) {
        const RVProxyMember* member = it.value();
        lines << QStringLiteral("%1%2: %3 %4")
                     .arg(tabs,
                         QStringLiteral("%1").arg(
                             *RVProxyParamKeyFromName(it.key()), kKeyNameWidth),
                         QString::fromLatin1(member->metaObject()->className()),
                         member->getDescription());
        const RVProxyParamPath& path = member->getParamPathFromRootProxy();
        if (!path.isEmpty())
            lines << QStringLiteral("%1[%2]").arg(tabs, path.getDescription());
        // Parameters are leaves and already described by their own line; proxies and containers
        // add their contents one level deeper.
        if (!isParameter(member))
            lines << member->getDescriptionsIndented(indent + 1);
    }
    return lines;
}

QString RVProxy::getLongDescription() const
{
    return getDescriptionsIndented(0).join(QLatin1Char('\n'));
}

void RVProxy::logProxyMember() const
{
    for (const RVProxyMember* member : m_members)
        member->logProxyMember();
}

// Copying and comparison

void RVProxy::copyFrom(const RVProxy& other)
{
    if (&other == this)
        return;
    RVProxyMember::copyFrom(other);
    m_proxyType = other.m_proxyType;
    m_cardTypes = other.m_cardTypes;
    m_revision = other.m_revision;
    // Old members must go before the rebuild. updateMembers visits records of the current proxy
    // type alone, so a member left from the previous type, with no record in the new one, would
    // never be marked for deletion. Pointers to the old members are invalid after this call.
    deleteMembers();
    updateMembers();
    takeValuesFromProxy(other);
}

void RVProxy::copyFrom(const RVProxy* other)
{
    if (!other) {
        qWarning("%s, %s: %s Pointer for copy is NULL.", metaObject()->className(), "copyFrom",
            qPrintable(RVDeviceFamilyString(m_family)));
        return;
    }
    copyFrom(*other);
}

// Copies values into existing members and creates none. Parameters are matched by name, and one
// that the source lacks keeps its current value.
void RVProxy::takeValuesFromProxy(const RVProxy& other)
{
    if (&other == this)
        return;
    for (RVProxyParameter* parameter : qAsConst(m_parameters)) {
        if (const RVProxyParameter* source = other.getParameterNamed(parameter->getName()))
            parameter->copyFrom(*source);
    }
    // Children are paired by position, so with unequal counts the pairs could be unrelated. The
    // parameters of this level have already been copied at that point.
    if (m_childProxies.size() != other.m_childProxies.size())
        return;
    for (int i = 0; i < m_childProxies.size(); ++i)
        m_childProxies[i]->takeValuesFromProxy(*other.m_childProxies.at(i));
}

bool RVProxy::operator==(const RVProxy& other) const
{
    return RVProxyMember::operator==(other) && m_proxyType == other.m_proxyType
        && m_cardTypes == other.m_cardTypes && m_revision == other.m_revision
        && m_parameters == other.m_parameters && m_childProxies == other.m_childProxies;
}

// Sorts by child ID alone; proxies with the same ID count as equivalent whatever their type or
// values.
bool RVProxy::operator<(const RVProxy& other) const
{
    return m_childID < other.m_childID;
}

// Compares expected values, recursively, for parameters whose scopes overlap the given mask. A
// parameter without a variant, or one the other proxy lacks, is passed over instead of counting as
// a difference. Children are compared by position, and a different number of them means not equal.
bool RVProxy::isEqualToProxy(const RVProxy* other, RVProxyParamScope scope) const
{
    if (!other || !isProxy(other))
        return false;
    for (const RVProxyParameter* parameter : m_parameters) {
        const RVProxyParamVariantDescr* variant = parameter->getVariantDescr();
        if (!variant || (static_cast<int>(variant->scopes) & scope) == 0)
            continue;
        const RVProxyParameter* theirs = other->getParameterNamed(parameter->getName());
        if (theirs
            && parameter->getValueForType(RVProxyValueTypeExpected)
                != theirs->getValueForType(RVProxyValueTypeExpected))
            return false;
    }
    if (m_childProxies.size() != other->m_childProxies.size())
        return false;
    for (int i = 0; i < m_childProxies.size(); ++i) {
        if (!m_childProxies.at(i)->isEqualToProxy(other->m_childProxies.at(i), scope))
            return false;
    }
    return true;
}

bool RVProxy::isEqualToProxyForEditableParams(const RVProxy* other) const
{
    return isEqualToProxy(other, RVProxyParamScopeEditable);
}

// Members

bool RVProxy::hasMemberNamed(RVProxyParamName name) const
{
    return getMemberNamed(name) != nullptr;
}

RVProxyMember* RVProxy::getMemberNamed(RVProxyParamName name) const
{
    return m_members.value(name, nullptr);
}

// Returns null both when the name is unknown and when it belongs to a proxy or container, since
// qobject_cast yields null for either. The value getters below rely on this.
RVProxyParameter* RVProxy::getParameterNamed(RVProxyParamName name) const
{
    return qobject_cast<RVProxyParameter*>(getMemberNamed(name));
}

RVProxyContainer* RVProxy::getContainerNamed(RVProxyParamName name) const
{
    return qobject_cast<RVProxyContainer*>(getMemberNamed(name));
}

const QVector<RVProxy*>& RVProxy::getProxiesOfContainerNamed(RVProxyParamName name) const
{
    if (const RVProxyContainer* container = getContainerNamed(name))
        return container->getProxies();
    // A reference is returned, so the fallback has to be a lasting object and not a local vector.
    return kRVNullProxyVector;
}

// The child ID matters only if the name belongs to a container; a proxy that is itself the member
// is returned whatever ID is asked for.
RVProxy* RVProxy::getProxyNamed(RVProxyParamName name, int childID) const
{
    RVProxyMember* member = getMemberNamed(name);
    if (const RVProxyContainer* container = qobject_cast<RVProxyContainer*>(member))
        return container->getProxyForID(childID);
    return qobject_cast<RVProxy*>(member);
}

QList<RVProxy*> RVProxy::getProxiesNamed(RVProxyParamName name, unsigned mask) const
{
    QList<RVProxy*> proxies;
    for (RVProxy* proxy : getProxiesOfContainerNamed(name)) {
        if (RVMaskContainsID(mask, proxy->getChildID()))
            proxies.append(proxy);
    }
    return proxies;
}

QList<RVProxy*> RVProxy::proxiesNamed(
    const QList<RVProxy*>& proxies, RVProxyParamName name, unsigned mask)
{
    QList<RVProxy*> result;
    for (const RVProxy* proxy : proxies) {
        if (proxy)
            result.append(proxy->getProxiesNamed(name, mask));
    }
    return result;
}

// Depth-first search for the first proxy of the given type that has the member. A proxy of that
// type is not searched below, even when it lacks the name; the search then goes on with its
// siblings. Proxies inside containers are not visited.
RVProxyMember* RVProxy::getFirstMemberNamed(RVProxyParamName name, RVProxyType type) const
{
    if (m_proxyType == type)
        return getMemberNamed(name);
    for (const RVProxy* proxy : m_subProxies) {
        if (RVProxyMember* member = proxy->getFirstMemberNamed(name, type))
            return member;
    }
    return nullptr;
}

RVProxy* RVProxy::getParentOfType(RVProxyType type) const
{
    // Starts at the parent, so a proxy never finds itself.
    for (RVProxy* proxy = m_parentProxy; proxy; proxy = proxy->m_parentProxy) {
        if (proxy->m_proxyType == type)
            return proxy;
    }
    return nullptr;
}

bool RVProxy::hasChildrenOfType(RVProxyType type) const
{
    for (const RVProxy* child : m_childProxies) {
        if (child->m_proxyType == type || child->hasChildrenOfType(type))
            return true;
    }
    return false;
}

QVector<RVProxy*> RVProxy::getChildrenOfType(RVProxyType type) const
{
    QVector<RVProxy*> children;
    for (RVProxy* child : m_childProxies) {
        if (child->m_proxyType == type)
            children.append(child);
    }
    // Direct matches end the descent. Otherwise each child reports its own nearest matches, so the
    // result can mix depths: with no direct match, one child may contribute grandchildren and
    // another great-grandchildren.
    if (!children.isEmpty())
        return children;
    for (const RVProxy* child : m_childProxies)
        children += child->getChildrenOfType(type);
    return children;
}

QVector<RVProxyParameter*> RVProxy::getAllParams() const
{
    QVector<RVProxyParameter*> params;
    populateAllParameters(params);
    return params;
}

// Appends to the caller's vector: own parameters first, then those of direct sub-proxies, then
// those of proxies in containers. The vector is not cleared, which is what lets the recursion
// collect into one list.
void RVProxy::populateAllParameters(QVector<RVProxyParameter*>& params) const
{
    params += m_parameters;
    for (const RVProxy* proxy : m_subProxies)
        proxy->populateAllParameters(params);
    for (const RVProxyContainer* container : m_containers) {
        for (const RVProxy* proxy : container->getProxies())
            proxy->populateAllParameters(params);
    }
}

// Values

const RVRawValue& RVProxy::getValueForParamNamed(RVProxyParamName name, RVProxyValueType type) const
{
    if (const RVProxyParameter* parameter = getParameterNamed(name))
        return parameter->getValueForType(type);
    return RVRawValue::kRVNullRawValue;
}

// The fallback covers a missing parameter only; a parameter that exists answers with whatever it
// holds.
float RVProxy::getExpectedFloatValue(RVProxyParamName name, float fallback) const
{
    const RVProxyParameter* parameter = getParameterNamed(name);
    return parameter ? parameter->getExpectedFloatValue() : fallback;
}

int RVProxy::getExpectedIntValue(RVProxyParamName name, int fallback) const
{
    const RVProxyParameter* parameter = getParameterNamed(name);
    return parameter ? parameter->getValueForType(RVProxyValueTypeExpected).value.toInt()
                     : fallback;
}

double RVProxy::getExpectedNormalValue(RVProxyParamName name, double fallback) const
{
    const RVProxyParameter* parameter = getParameterNamed(name);
    // Here the fallback is passed on as well, so the parameter can use it itself, unlike in the
    // float and int getters.
    return parameter ? parameter->getExpectedNormalValue(fallback) : fallback;
}

bool RVProxy::isExpectingValueForParamNamed(RVProxyParamName name) const
{
    const RVProxyParameter* parameter = getParameterNamed(name);
    return parameter && parameter->isExpecting();
}

bool RVProxy::hasActualValueForParamNamed(RVProxyParamName name) const
{
    const RVProxyParameter* parameter = getParameterNamed(name);
    return parameter && parameter->isValid();
}

// A null other proxy is treated as one without the member. Missing on both sides counts as equal,
// missing on one side as different. Two members that are not parameters count as equal without a
// look at their contents, while a parameter against a non-parameter does not.
bool RVProxy::isExpectedValueForParamNamedEqualTo(RVProxyParamName name, const RVProxy* other) const
{
    const RVProxyMember* mine = getMemberNamed(name);
    const RVProxyMember* theirs = other ? other->getMemberNamed(name) : nullptr;
    if (!mine)
        return !theirs;
    if (!theirs)
        return false;
    const auto* myParameter = qobject_cast<const RVProxyParameter*>(mine);
    const auto* theirParameter = qobject_cast<const RVProxyParameter*>(theirs);
    if (myParameter && theirParameter) {
        return myParameter->getValueForType(RVProxyValueTypeExpected).value
            == theirParameter->getValueForType(RVProxyValueTypeExpected).value;
    }
    return !myParameter && !theirParameter;
}

bool RVProxy::isParamSavedOrEditable(RVProxyParamName name) const
{
    const RVProxyMember* member = getMemberNamed(name);
    const RVProxyParamVariantDescr* variant = member ? member->getVariantDescr() : nullptr;
    return variant
        && (static_cast<int>(variant->scopes)
               & (RVProxyParamScopeSaved | RVProxyParamScopeEditable))
        != 0;
}

// Shared scope lists

RVProxy::MutualizedDictionary& RVProxy::mutualizedDictionaryCreateIfNeeded(
    bool create, int* keyCount) const
{
    if (create && g_RVProxyMutualizedKeys.isEmpty())
        g_RVProxyMutualizedKeys.reserve(kFamilyCapacity);
    auto& types = g_RVProxyMutualizedKeys[m_family];
    if (create && types.isEmpty())
        types.reserve(kTypeCapacity);
    // The subscript inserts an empty entry when there is none, so the reference is valid even for
    // a family and type seen for the first time. The key count is then 0, which updateMembers
    // takes as the sign to fill the lists.
    MutualizedDictionary& dictionary = types[m_proxyType];
    if (keyCount)
        *keyCount = dictionary.size();
    return dictionary;
}

// Returns the shared list itself, not a copy: a change made through it is seen by all proxies of
// the same family and type.
RVProxy::ParamNames& RVProxy::mutualizedParamNamesForKeyType(QLatin1String key) const
{
    ParamNames& names = mutualizedDictionaryCreateIfNeeded(true, nullptr)[QString(key)];
    if (names.isEmpty())
        names.reserve(kRVProxyParamKeysCount);
    return names;
}

RVProxy::ParamNames& RVProxy::getSavedParamNames() const
{
    return mutualizedParamNamesForKeyType(kSavedKey);
}

RVProxy::ParamNames& RVProxy::getEditableParamNames() const
{
    return mutualizedParamNamesForKeyType(kEditableKey);
}

RVProxy::ParamNames& RVProxy::getEditableOfflineParamNames() const
{
    return mutualizedParamNamesForKeyType(kEditableOfflineKey);
}

RVProxy::ParamNames& RVProxy::getReadParamNames() const
{
    return mutualizedParamNamesForKeyType(kReadKey);
}

RVProxy::ParamNames& RVProxy::getLoggedParamNames() const
{
    return mutualizedParamNamesForKeyType(kLoggedKey);
}

// Rebuild

void RVProxy::updateForCardTypeAndRevision(RVCardTypes p_cardTypes, uint p_revision)
{
    // updateMembers calls this on the child proxies it keeps, so the early return stops unchanged
    // branches from announcing an update on every pass.
    if (p_cardTypes == m_cardTypes && p_revision == m_revision)
        return;
    m_cardTypes = p_cardTypes;
    m_revision = p_revision;
    // Both fields are stored before the signal, so that a rebuild started from it filters with the
    // new values.
    emit didUpdateDescrs();
}

void RVProxy::onUpdateDescrs()
{
    updateMembers();
}

// Empties the views without deleting anything, because m_members owns the objects.
void RVProxy::clearViews()
{
    // clear() keeps the capacity.
    m_childProxies.clear();
    m_containers.clear();
    m_subProxies.clear();
    m_parameters.clear();
}

void RVProxy::deleteMembers()
{
    if (m_members.isEmpty())
        return;
    clearViews();
    // The pointers are set aside and the map emptied before any destructor runs, so a lookup made
    // meanwhile cannot return a member that is being destroyed.
    const QList<RVProxyMember*> members = m_members.values();
    m_members.clear();
    qDeleteAll(members);
}

void RVProxy::appendToViews(RVProxyMember* member)
{
    if (auto* container = qobject_cast<RVProxyContainer*>(member)) {
        m_containers.append(container);
        // This copies the container's list as it is now; proxies added to the container later show
        // up here only after the next rebuild. The order follows the record walk, which the
        // position-based pairing in takeValuesFromProxy and isEqualToProxy depends on.
        m_childProxies += container->getProxies();
    } else if (auto* proxy = qobject_cast<RVProxy*>(member)) {
        m_subProxies.append(proxy);
        m_childProxies.append(proxy);
    } else if (auto* parameter = qobject_cast<RVProxyParameter*>(member)) {
        m_parameters.append(parameter);
    }
}

// Brings the members in line with the record table. Members that stay valid keep their object, so
// pointers to them and their values survive a rebuild; the views are refilled from scratch.
void RVProxy::updateMembers()
{
    emit willUpdateMembers();

    int listKeys = 0;
    mutualizedDictionaryCreateIfNeeded(true, &listKeys);
    // Decided once before the walk, because the first name appended below makes the key count
    // non-zero and would otherwise stop the filling halfway.
    const bool buildLists = listKeys == 0;

    if (!m_members.isEmpty()) {
        clearViews();
    } else if (m_members.capacity() == 0) {
        m_members.reserve(kFirstBuildCapacity);
        m_childProxies.reserve(kFirstBuildCapacity);
        m_containers.reserve(kFirstBuildCapacity);
        m_subProxies.reserve(kFirstBuildCapacity);
        m_parameters.reserve(kFirstBuildCapacity);
    }

    // A name may have several records (split by child mask, card or revision): a member is
    // deleted only when none of its records was valid in this pass, decided after the walk.
    QSet<RVProxyParamName> met;
    QVector<RVProxyParamName> invalidated;
    // Bound by reference on purpose: the address of the record is handed to members, and the
    // address of a loop copy would be useless after the iteration.
    for (const RVProxyParamVariantDescr& record : kRVProxyParamVariantDescrs) {
        if (record.family != m_family || record.proxyType != m_proxyType)
            continue;
        const RVProxyParamDescr* descr = RVProxyParamDescrForName(record.name, m_proxyType);
        // A record must exist for this type, suit the card types and revision, and include this
        // child ID in its mask. Child ID 0 skips the mask test.
        bool valid = descr
            && RVProxyParamVariantDescrValidForRevisionCardType(&record, m_cardTypes, m_revision)
            && (m_childID == 0 || (record.childIDMask & RVIDMask(m_childID)) != 0);
        // Parameters of the remo family also depend on the global flag. It can only take validity
        // away: a record that failed the tests above stays invalid.
        if (valid && descr->paramFamily == RVParamFamilyRemo)
            valid = s_remo;

        // Looked up anew for each record, since an earlier record of the same name may have
        // created the member in this very pass.
        RVProxyMember* member = getMemberNamed(record.name);
        if (valid) {
            if (member) {
                // When several records of one name are valid, the last one walked determines the
                // descriptor and variant.
                member->setParamDescrAndVariant(descr, &record);
                if (auto* proxy = qobject_cast<RVProxy*>(member)) {
                    proxy->updateForCardTypeAndRevision(m_cardTypes, m_revision);
                } else if (auto* container = qobject_cast<RVProxyContainer*>(member)) {
                    for (RVProxy* child : container->getProxies())
                        child->updateForCardTypeAndRevision(m_cardTypes, m_revision);
                }
            } else {
                // If the new member is a proxy, its constructor runs updateMembers in turn, so the
                // tree below it is complete before the walk continues. A null result is tolerated
                // and leaves the name without a member.
                member = RVProxyMember::initRVProxyClassWithVariant(descr, &record, this);
                if (member)
                    member->setParamDescrAndVariant(descr, &record);
            }
            // Guards the views against duplicates: a second valid record for the name updates the
            // member but does not list it again.
            if (member && !met.contains(record.name)) {
                appendToViews(member);
                m_members.insert(record.name, member);
                met.insert(record.name);
            }
        } else if (member) {
            // Example with two records for one name and an existing member: invalid then valid
            // puts the name in both lists, and the loop after the walk keeps the member. Valid
            // then invalid ends in the warning below, and the member stays too.
            if (!met.contains(record.name)) {
                if (!invalidated.contains(record.name))
                    invalidated.append(record.name);
            } else {
                qWarning("%s, %s: %s param: %s, not deleted because already validated.",
                    metaObject()->className(), "updateMembers",
                    qPrintable(RVDeviceFamilyString(m_family)),
                    qPrintable(*RVProxyParamKeyFromName(record.name)));
            }
        }

        // Validity is deliberately not tested here: the lists serve all proxies of this family and
        // type, whatever their card types, revision or child ID. Containers and proxies are left
        // out, as the lists name plain parameters.
        if (buildLists && descr && !RVRawTypeIsAContainer(descr->rawType)
            && !RVRawTypeDerives(descr->rawType, RVRawTypeProxy)) {
            const int scopes = static_cast<int>(record.scopes);
            if (scopes & RVProxyParamScopeSaved)
                getSavedParamNames().append(record.name);
            if (scopes & RVProxyParamScopeEditable)
                getEditableParamNames().append(record.name);
            if (scopes & RVProxyParamScopeEditableOffline)
                getEditableOfflineParamNames().append(record.name);
            if (scopes & RVProxyParamScopeReadable)
                getReadParamNames().append(record.name);
            if (scopes & RVProxyParamScopeLogged)
                getLoggedParamNames().append(record.name);
        }
    }

    for (RVProxyParamName name : qAsConst(invalidated)) {
        if (met.contains(name))
            continue;
        // No view needs adjusting: they were emptied before the walk and refilled with validated
        // names only. Taking the entry out first keeps the map free of a dangling pointer while
        // the destructor runs.
        delete m_members.take(name);
    }

    // Gives back the unused part of the large first reservation, which would otherwise be held by
    // every proxy in the tree.
    m_members.squeeze();
    m_childProxies.squeeze();
    m_containers.squeeze();
    m_subProxies.squeeze();
    m_parameters.squeeze();

    emit didUpdateMembers();
}

// Statics

bool RVProxy::isRemo()
{
    return s_remo;
}

// Applies to all proxies but rebuilds none. Existing trees follow at their next updateMembers, and
// updateForCardTypeAndRevision with unchanged arguments does not bring that about.
void RVProxy::setRemo(bool remo)
{
    s_remo = remo;
}

// Packs both numbers into one key, family in the upper 32 bits and revision in the lower. Family 3
// with revision 16 gives 0x0000000300000010.
quint64 RVProxy::familyAndRevision(RVDeviceFamily family, quint32 revision)
{
    return (static_cast<quint64>(static_cast<quint32>(family)) << 32) | revision;
}

RVDeviceFamily RVProxy::extractFamilyAndRevision(quint64 key, quint32& revision)
{
    revision = static_cast<quint32>(key & 0xFFFFFFFFu);
    // Going through qint32 restores a negative family: -1 is packed as 0xFFFFFFFF in the upper
    // half and comes back as -1 instead of 4294967295.
    return static_cast<RVDeviceFamily>(static_cast<qint32>(key >> 32));
}
