// Path resolution of RVProxy: from paths to members, and from proxies to paths.
#include "RVProxy.h"

#include "RVIDUtils.h"
#include "RVProxyContainer.h"
#include "RVProxyParameter.h"

#include <algorithm>

using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

constexpr int kLastChildID = 255;
// Room reserved up front for an expansion, not a limit: the list can grow past it and is squeezed
// to its size afterwards.
constexpr int kExpansionCapacity = 100;
constexpr int kScopePathCapacity = 1024;

bool isMove(RVProxyParamName name)
{
    return name == RVPPParent || name == RVPPDevice;
}

// The copy in which the walks write concrete ids: a plain path, so that an id is never read
// back as a mask.
RVProxyParamPath workingCopy(const RVProxyParamPath& path)
{
    RVProxyParamPath working = path;
    working.setIdsAreMasks(false);
    return working;
}

// A container of a mask walk whose children are still to visit.
struct ChildBranch
{
    // Points at the container's own list, which is read by position, so children must not be added
    // or removed while a walk is under way, from a callback included.
    const QVector<RVProxy*>* children;
    int next; // position of the next child to consider
    int component; // the path component that names the container
    int mask;
    bool everyChild;
};

// The next child to walk, innermost container first, with its id written into the working path
// and `from` set after the container's component; null once every branch is done. The walks keep
// their open containers here instead of on the stack, so that a path of any length is safe.
// With a stop flag, a container that has walked a child gives up once the flag is set.
RVProxy* nextBranchChild(QVector<ChildBranch>& branches, RVProxyParamPath& working, bool stoppable,
    const bool* stop, int* from)
{
    // The walk is depth first: an inner container is drained before the outer one moves on. With
    // two masked components that each select children 1 and 2, the ids come out as 1/1, 1/2, 2/1,
    // 2/2.
    while (!branches.isEmpty()) {
        ChildBranch& branch = branches.last();
        // A position above 0 means that a child of this container has been handed out, since a
        // container without a matching child is removed in the call that first looks at it. The
        // null ends the whole walk, outer containers included.
        if (stoppable && branch.next > 0 && *stop)
            return nullptr;
        while (branch.next < branch.children->size()) {
            RVProxy* child = branch.children->at(branch.next++);
            if (!branch.everyChild
                && (static_cast<unsigned>(branch.mask) & RVIDMask(child->getChildID())) == 0)
                continue;
            // Overwrites the id left by the previous sibling, so whoever keeps the working path
            // must copy it.
            working.setIdForNext(branch.component, child->getChildID());
            *from = branch.component + 1;
            return child;
        }
        // The outer container takes over where it left off. `branch` refers to the element removed
        // here and must not be used after this.
        branches.removeLast();
    }
    return nullptr;
}

} // namespace

void RVProxy::warnPathError(const char* operation, const RVProxyParamPath& path) const
{
    qWarning("%s, %s: error with path: %s in proxy: %s %s", metaObject()->className(), operation,
        qPrintable(path.getStringValue()), qPrintable(*RVProxyTypeKey(m_proxyType)),
        qPrintable(RVDeviceFamilyString(m_family)));
}

// Takes the run of moves at *from and returns the proxy it leads to, with *from at the next
// component to look up. The last component is not taken, even when it is a move. For parent,
// device, X with end 3 it goes to the parent, then to that proxy's root, and stops at 2; for
// parent alone it returns this and leaves *from at 0.
RVProxy* RVProxy::followMoves(const RVProxyParamPath& path, int* from, int end)
{
    // A root has no parent, and a root not yet linked no root: null, and the walk ends there.
    RVProxy* proxy = this;
    while (proxy && *from + 1 < end && isMove(path.getName(*from))) {
        proxy = path.getName(*from) == RVPPParent ? proxy->m_parentProxy : proxy->m_rootProxy;
        ++*from;
    }
    return proxy;
}

RVProxyMember* RVProxy::getMemberForParamPath(const RVProxyParamPath& path)
{
    return getMemberForParamPath(path, 0, path.count());
}

const RVProxyMember* RVProxy::getMemberForParamPathConst(const RVProxyParamPath& path) const
{
    return const_cast<RVProxy*>(this)->getMemberForParamPath(path, 0, path.count());
}

// Follows a single line of proxies in a loop: a move goes to the parent or root, a container with
// a positive id to one child, a sub-proxy into itself. A path that ends on a proxy gives that
// proxy, so an empty range gives this.
RVProxyMember* RVProxy::getMemberForParamPath(const RVProxyParamPath& path, int from, int end)
{
    RVProxy* proxy = this;
    while (from < end) {
        const RVProxyParamName name = path.getName(from);
        const int id = path.getIdForNext(from);
        ++from;
        if (isMove(name)) {
            // A move that ends the path names nothing.
            RVProxy* next = from < end
                ? (name == RVPPParent ? proxy->m_parentProxy : proxy->m_rootProxy)
                : nullptr;
            if (!next)
                return nullptr;
            proxy = next;
            continue;
        }
        RVProxyMember* member = proxy->getMemberNamed(name);
        // Even an id that is a mask is reduced to one child here; reaching all the children a mask
        // selects takes getMembersForParamPath. With an id of 0 the container is not entered, and
        // as the last component it is the result itself.
        if (id > 0 && isContainer(member)) {
            const auto* container = static_cast<RVProxyContainer*>(member);
            proxy = container->getProxyForID(path.firstChildIDFromIDForNext(id, 1, kLastChildID));
            if (!proxy)
                return nullptr;
            continue;
        }
        if (isProxy(member)) {
            proxy = static_cast<RVProxy*>(member);
            continue;
        }
        // A leaf with components left after it cannot be followed and is reported. A missing
        // parent, root or child above gives null without a warning.
        if (from < end) {
            proxy->warnPathError("getMemberForParamPath", path);
            return nullptr;
        }
        return member;
    }
    return proxy;
}

bool RVProxy::hasMemberForParamPath(const RVProxyParamPath& path)
{
    return getMemberForParamPath(path) != nullptr;
}

RVProxyParameter* RVProxy::getParameterForParamPath(const RVProxyParamPath& path)
{
    return qobject_cast<RVProxyParameter*>(getMemberForParamPath(path));
}

RVProxy* RVProxy::getProxyForParamPath(const RVProxyParamPath& path)
{
    return qobject_cast<RVProxy*>(getMemberForParamPath(path));
}

// The shared null value stands in for a path that names no parameter, so the caller gets a
// readable reference in that case too.
const RVRawValue& RVProxy::getValueForParamPath(const RVProxyParamPath& path, RVProxyValueType type)
{
    if (const RVProxyParameter* parameter = getParameterForParamPath(path))
        return parameter->getValueForType(type);
    return RVRawValue::kRVNullRawValue;
}

QVector<RVProxyMember*> RVProxy::getMembersForParamPath(
    const RVProxyParamPath& path, QVector<RVProxyParamPath>* paths)
{
    QVector<RVProxyMember*> result;
    // A path with plain ids has one member at most and takes the direct lookup; `paths` is filled
    // by the mask walk only.
    if (!path.idsAreMasks()) {
        if (RVProxyMember* member = getMemberForParamPath(path))
            result.append(member);
        return result;
    }
    RVProxyParamPath working = workingCopy(path);
    getMembersForParamPath(path, working, 0, path.count(), result, paths);
    return result;
}

// `result` and `paths` grow together, so the member at an index is the one reached by the path at
// the same index. Each pass of the outer loop follows one branch to its end, the first from this
// proxy and the later ones from a child that nextBranchChild hands out.
void RVProxy::getMembersForParamPath(const RVProxyParamPath& path, RVProxyParamPath& working,
    int from, int end, QVector<RVProxyMember*>& result, QVector<RVProxyParamPath>* paths)
{
    QVector<ChildBranch> branches;
    RVProxy* proxy = this;
    do {
        // Down one branch; a container with a mask is left to the branches.
        for (;;) {
            if (from >= end) {
                result.append(proxy);
                if (paths)
                    paths->append(working);
                break;
            }
            proxy = proxy->followMoves(path, &from, end);
            if (!proxy)
                break;
            const RVProxyParamName name = path.getName(from);
            const int mask = path.getIdForNext(from);
            const int next = from + 1;
            RVProxyMember* member = proxy->getMemberNamed(name);
            // A positive mask asks for the children, so the container itself is not a result here,
            // and a member that is no container ends the branch without a warning. With a mask of
            // 0 on the last component the container itself is the result.
            if (mask > 0) {
                if (const auto* container = qobject_cast<RVProxyContainer*>(member))
                    branches.append({&container->getProxies(), 0, from, mask, false});
                break;
            }
            if (auto* child = qobject_cast<RVProxy*>(member)) {
                proxy = child;
                from = next;
                continue;
            }
            if (next < end) {
                proxy->warnPathError("getMembersForParamPath", path);
                break;
            }
            result.append(member);
            if (paths)
                paths->append(working);
            break;
        }
        proxy = nextBranchChild(branches, working, false, nullptr, &from);
    } while (proxy);
}

void RVProxy::enumerateMembersForParamPath(
    const RVProxyParamPath& path, const MemberCallback& callback)
{
    bool stop = false;
    if (path.idsAreMasks()) {
        RVProxyParamPath working = workingCopy(path);
        enumerateMembersForParamPath(path, working, 0, path.count(), false, callback, &stop);
        return;
    }
    // The callback runs at most once here, so setting its stop flag has no effect.
    if (RVProxyMember* member = getMemberForParamPath(path))
        callback(path, member, &stop);
}

// With `all` set the ids in the path are ignored: each container met is walked through all its
// children, and a component named RVPPUnknown is reported with a null member, which the callback
// must expect.
void RVProxy::enumerateMembersForParamPath(const RVProxyParamPath& path, RVProxyParamPath& working,
    int from, int end, bool all, const MemberCallback& callback, bool* stop)
{
    QVector<ChildBranch> branches;
    RVProxy* proxy = this;
    do {
        // Down one branch; a container is left to the branches.
        for (;;) {
            if (from >= end) {
                // The callback gets the shared working path, whose ids may change after it
                // returns; one that keeps the path must copy it.
                callback(working, proxy, stop);
                break;
            }
            proxy = proxy->followMoves(path, &from, end);
            if (!proxy)
                break;
            const RVProxyParamName name = path.getName(from);
            const int id = path.getIdForNext(from);
            const int next = from + 1;
            if (all && name == RVPPUnknown) {
                callback(working, nullptr, stop);
                break;
            }
            RVProxyMember* member = proxy->getMemberNamed(name);
            if (!member) {
                proxy->warnPathError("enumerateMembersForParamPath", path);
                break;
            }
            if (const auto* container = qobject_cast<RVProxyContainer*>(member)) {
                // Without `all`, a container whose id is 0 yields nothing, not even itself, unlike
                // in getMembersForParamPath. With `all`, a path that ends on the container yields
                // each of its children.
                if (id > 0 || all)
                    branches.append({&container->getProxies(), 0, from, id, all});
                break;
            }
            if (auto* child = qobject_cast<RVProxy*>(member)) {
                proxy = child;
                from = next;
                continue;
            }
            if (next < end) {
                proxy->warnPathError("enumerateMembersForParamPath", path);
                break;
            }
            callback(working, member, stop);
            break;
        }
        proxy = nextBranchChild(branches, working, true, stop, &from);
    } while (proxy);
}

// Gives the concrete paths behind a path that names its containers without choosing children.
// Where a container holds children 1 and 2, a path through it to one parameter becomes two paths,
// one with id 1 and one with id 2.
QVector<RVProxyParamPath> RVProxy::expandedParamPathsForChildlessParamPath(
    const RVProxyParamPath& path)
{
    QVector<RVProxyParamPath> result;
    result.reserve(kExpansionCapacity);
    RVProxyParamPath working = workingCopy(path);
    bool stop = false;
    enumerateMembersForParamPath(
        path, working, 0, path.count(), true,
        [&result](const RVProxyParamPath& found, RVProxyMember*, bool*) { result.append(found); },
        &stop);
    result.squeeze();
    return result;
}

QList<RVProxyParamPathAndFamily> RVProxy::expandedParamPathsAndFamilies(
    const QList<RVProxyParamPath>& paths, const QList<RVProxy*>& proxies)
{
    QList<RVProxyParamPathAndFamily> result;
    for (const RVProxyParamPath& path : paths) {
        for (RVProxy* proxy : proxies) {
            if (!proxy)
                continue;
            bool ok = false;
            const RVProxyParamPath relative = proxy->getRelativeParamPath(path, &ok);
            if (!ok)
                continue;
            const int familyBit = static_cast<int>(RVFamilyMask(proxy->getFamily()));
            const QVector<RVProxyParamPath> expanded
                = proxy->expandedParamPathsForChildlessParamPath(relative);
            for (const RVProxyParamPath& concrete : expanded) {
                // Entries are merged by path: were the family masks of two proxies 1 and 4, a path
                // found under both would give one entry with family 5. The list is searched from
                // its start for each path, so the cost grows with the square of its length.
                auto it = std::find_if(result.begin(), result.end(),
                    [&concrete](
                        const RVProxyParamPathAndFamily& entry) { return entry.path == concrete; });
                if (it != result.end())
                    it->family |= familyBit;
                else
                    result.append(RVProxyParamPathAndFamily {concrete, familyBit});
            }
        }
    }
    return result;
}

RVProxyParamPath RVProxy::getRelativeParamPath(const RVProxyParamPath& path, bool* ok) const
{
    if (m_proxyType != RVProxyTypeDevice)
        return path.getParamPathRelativeToParamPath(getParamPathFromRootProxy(), true, ok);
    if (ok)
        *ok = true;
    return path;
}

// There are three cases: this proxy is itself of the type and the path is empty; an ancestor is,
// and the path runs from that ancestor; or neither is, and the path starts with a device move, so
// that it leads through the root.
RVProxyParamPath RVProxy::getParamPathFromProxyOfType(RVProxyType type) const
{
    if (m_proxyType == type)
        return RVProxyParamPath();
    if (const RVProxy* ancestor = getParentOfType(type)) {
        return getParamPathFromRootProxy().getParamPathRelativeToParamPath(
            ancestor->getParamPathFromRootProxy(), true);
    }
    RVProxyParamPath path = RVProxyParamPath::RVPPathCreate(RVPPDevice, -1);
    path.append(getParamPathFromRootProxy());
    return path;
}

RVProxyParamPath RVProxy::getParamPathFromProxyOfType(RVProxyType type, RVProxyParamName name) const
{
    RVProxyParamPath path = getParamPathFromProxyOfType(type);
    // Empty when this proxy is itself of the type; the name alone is then the whole path.
    if (path.isEmpty())
        return RVProxyParamPath::RVPPathCreate(name, 0, -1);
    path.append(name, 0);
    return path;
}

void RVProxy::addParamPathsWithScopeToArray(
    RVProxyParamScopes scopes, QSet<RVProxyParamPath>& set) const
{
    for (const RVProxyParameter* parameter : m_parameters) {
        if (parameter->isValidForScopes(scopes))
            set.insert(parameter->getParamPathFromRootProxy());
    }
    for (const RVProxy* child : m_childProxies)
        child->addParamPathsWithScopeToArray(scopes, set);
}

// A set has no defined order, hence the sort. Paths that compare as equal keep the order in which
// the set gave them, which is not fixed.
QList<RVProxyParamPath> RVProxy::getParamPathsWithScopes(RVProxyParamScopes scopes) const
{
    QSet<RVProxyParamPath> set;
    set.reserve(kScopePathCapacity);
    addParamPathsWithScopeToArray(scopes, set);
    QList<RVProxyParamPath> paths = set.values();
    // compare is no strict weak order; a merge sort stays within bounds whatever it answers.
    std::stable_sort(paths.begin(), paths.end(),
        [](const RVProxyParamPath& a, const RVProxyParamPath& b) { return a.compare(b) < 0; });
    return paths;
}

QVector<RVProxyParamPath> RVProxy::willRegisterUndoForParamName(RVProxyParamName name) const
{
    return QVector<RVProxyParamPath> {RVProxyParamPath::RVPPathCreate(name, 0, -1)};
}
