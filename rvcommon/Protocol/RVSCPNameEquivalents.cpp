/*
 * Translates between text control names and parameter paths by searching two constant tables that
 * hold the same records in different orders. Both lookups jump over whole groups through the end
 * indexes stored in the records, so they depend on the grouping and those indexes agreeing. For an
 * "all" argument, RVPPPathForSCPName builds the path for child 1 and hands out the record;
 * RVPPPathIncrement then moves that path on, given the same record and the original child ids.
 */
#include "RVSCPNameEquivalents.h"

#include "RVIDUtils.h"

#include <QByteArray>

#include <limits>

using namespace RVProxyParamConstants;

namespace RVSubscriptionsConstants {

namespace {

constexpr quint32 kCount = kRVSCPNameEquivalentCount;
constexpr int kMaxDepth = 4;
constexpr int kMaxChildID = 255;

int argumentFromPath(const RVProxyParamPath& path, int component)
{
    // A negative component means the name takes no such argument; -1 passes that on.
    if (component < 0)
        return -1;
    // Child id 3 becomes argument 2. Child id 0 would give -1, which already means "no argument",
    // so it is raised to 0.
    const int argument = path.getIdForNext(component) - 1;
    return argument < 0 ? 0 : argument;
}

} // namespace

quint64 RVHashCString(const char* p_text)
{
    quint64 hash = 5381;
    if (!p_text)
        return hash;
    for (const char* byte = p_text; *byte != '\0'; ++byte) {
        // Bytes from 0x80 up count sign-extended: b + 2^32 - 256.
        const auto widened = quint64(quint32(qint32(qint8(*byte))));
        // Unsigned arithmetic wraps modulo 2^64. "A" (65) gives 5381 * 33 + 65 = 177638.
        hash = hash * 33u + widened;
    }
    return hash;
}

quint64 RVHashString(const QString& p_text)
{
    const QByteArray latin1 = p_text.toLatin1();
    return RVHashCString(latin1.constData());
}

const RVSCPNameEquivalent* RVSCPNameEquivalentForName(const QString& p_name)
{
    const int length = p_name.size();
    quint32 begin = 0;
    // Every record of a group holds the same end index, so one length comparison settles the whole
    // group. Each end must lie beyond its own group, or this loop would not finish.
    while (begin < kCount && kRVSCPNameEquivalent_SortedLength[begin].name.size() != length)
        begin = kRVSCPNameEquivalent_SortedLength[begin].lengthGroupEnd;
    if (begin >= kCount)
        return nullptr;
    const quint32 end = kRVSCPNameEquivalent_SortedLength[begin].lengthGroupEnd;

    // The hash only narrows the group: a foreign text may share it ("Tarvo:LD#" and
    // "Tarvo:LCD"), so a record counts only when its text is the name.
    const quint64 hash = RVHashString(p_name);
    for (quint32 index = begin; index < end; ++index) {
        const RVSCPNameEquivalent& record = kRVSCPNameEquivalent_SortedLength[index];
        if (record.hash == hash && record.name == p_name)
            return &record;
    }
    return nullptr;
}

const RVSCPNameEquivalent* RVSCPNameEquivalentForPath(const RVProxyParamPath& p_path)
{
    const int count = p_path.count();
    // The cap keeps the loop below within the four slots of parents.
    int depth = count - 1;
    if (count == 0 || depth > kMaxDepth)
        depth = kMaxDepth;
    const RVProxyParamName last = p_path.getLastName();
    RVProxyParamName parents[kMaxDepth];
    // A path lists its outermost name first, a record its nearest parent first, so the order is
    // reversed: at depth 3, parents[0] is component 2 and parents[2] is component 0.
    for (int index = 0; index < depth; ++index)
        parents[index] = p_path.getName(depth - 1 - index);

    quint32 index = 0;
    while (index < kCount) {
        const RVSCPNameEquivalent& record = kRVSCPNameEquivalent_SortedParent[index];
        if (record.depth != depth) {
            index = record.depthGroupEnd;
            continue;
        }
        // At depth 0 there is nothing to compare, so the flag stays true and the group's names are
        // searched directly.
        bool sameParents = true;
        for (int parent = 0; parent < depth && sameParents; ++parent)
            sameParents = record.parents[parent] == parents[parent];
        if (sameParents) {
            for (quint32 candidate = index; candidate < record.parentGroupEnd; ++candidate) {
                if (kRVSCPNameEquivalent_SortedParent[candidate].paramName == last)
                    return &kRVSCPNameEquivalent_SortedParent[candidate];
            }
        }
        index = record.parentGroupEnd;
    }
    return nullptr;
}

QString RVSCPNameForPPPath(const RVProxyParamPath& p_path, int* p_argument1, int* p_argument2)
{
    // For an unknown path the return comes before the arguments are written, so the caller's
    // variables keep their values.
    const RVSCPNameEquivalent* equivalent = RVSCPNameEquivalentForPath(p_path);
    if (!equivalent)
        return kRVNullString;
    if (p_argument1 && p_argument2) {
        *p_argument1 = argumentFromPath(p_path, equivalent->argComponent1);
        *p_argument2 = argumentFromPath(p_path, equivalent->argComponent2);
    }
    return equivalent->name;
}

RVProxyParamPath RVPPPathForSCPName(const QString& p_name, int p_childId1, int p_childId2,
    int* p_kind, const RVSCPNameEquivalent** p_equivalent)
{
    const RVSCPNameEquivalent* equivalent = RVSCPNameEquivalentForName(p_name);
    if (!equivalent)
        return RVProxyParamPath();
    const int depth = equivalent->depth;
    const int count = depth + 1;
    RVProxyParamName names[kMaxDepth + 1];
    int ids[kMaxDepth + 1] = {};
    // Turns the stored order round again: depth 2 yields parents[1], parents[0], then paramName.
    for (int index = 0; index < depth; ++index)
        names[index] = equivalent->parents[depth - 1 - index];
    names[depth] = equivalent->paramName;
    const int component1 = equivalent->argComponent1;
    const int component2 = equivalent->argComponent2;
    // The range test skips -1 and keeps the write inside the components in use; the others keep id
    // 0.
    if (component1 >= 0 && component1 < count)
        ids[component1] = p_childId1 == 0 ? 1 : p_childId1;
    if (component2 >= 0 && component2 < count)
        ids[component2] = p_childId2 == 0 ? 1 : p_childId2;
    // Without a zero child id the caller's pointer is left as it was, so it should start as null:
    // RVPPPathIncrement does nothing for a null record.
    if ((p_childId1 == 0 || p_childId2 == 0) && p_equivalent)
        *p_equivalent = equivalent;
    if (p_kind)
        *p_kind = equivalent->kind;
    return RVProxyParamPath::initWithParamsAndIdForNexts(names, ids, count);
}

void RVPPPathIncrement(RVProxyParamPath* p_path, int p_childId1, int p_childId2,
    const RVSCPNameEquivalent* p_equivalent)
{
    if (!p_equivalent || !p_path)
        return;
    // The ids tested are those of the original request, not the path's current ones. If both are
    // 0, both components step in the same call, so the pair advances together rather than through
    // every combination.
    if (p_childId1 == 0 && p_equivalent->argComponent1 != -1)
        p_path->incrementIdForNext(p_equivalent->argComponent1, 1, 1, kMaxChildID);
    if (p_childId2 == 0 && p_equivalent->argComponent2 != -1)
        p_path->incrementIdForNext(p_equivalent->argComponent2, 1, 1, kMaxChildID);
}

int RVChildIDFromSCP(const QString& p_word)
{
    // Tested before the number, since "all" would fail the conversion below and count as child 1.
    if (p_word == kRVSCPArgumentAll)
        return 0;
    bool ok = false;
    // Conversion also fails for a value too large for int, which then gives child 1 like other
    // unreadable words. "2" gives child 3.
    const int value = p_word.toInt(&ok, 10);
    if (!ok)
        return 1;
    // The largest int has no next child id: it stays the largest.
    return value == std::numeric_limits<int>::max() ? value : value + 1;
}

} // namespace RVSubscriptionsConstants
