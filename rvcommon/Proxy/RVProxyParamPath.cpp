/*
 * Represents the address of a parameter as a list of components, each a name and the id of the
 * child to enter next, and converts it to and from dotted text, SQL column names and localised
 * texts. Copies share one data block; a change first detaches it through d_func, then edits the
 * components, then calls invalidateCaches. Text and flag caches live in the shared block, are
 * filled on demand by const methods and are guarded by its mutex. One flag for the whole path
 * decides whether ids are plain numbers or bit masks, and enumerate expands masks into plain
 * paths.
 */
#include "RVProxyParamPath.h"

#include "CorvanConstants.h"
#include "RVCommonConstants.h"
#include "RVIDUtils.h"
#include "RVInfoNames.h"
#include "RVProxyNames.h"

using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

// EmptyPath, All and MaskIndicator are built in RVParamModelStatics.cpp.

namespace {

constexpr int kReservedComponents = 8;
// Mask paths hold ids 1 to 32; the walks over "ids 1 to 255" meet every set bit within these.
constexpr unsigned kMaskWidth = 32;
constexpr int kHighestMaskSearchID = 255;

// Literal twins of All and MaskIndicator: paths may be parsed before the statics are built.
const QLatin1String kAllText("all");
const QLatin1String kMaskPrefix("mask:");

// Decides whether the parser reads the next key as a child id. The first record of the name in
// table order answers for all proxy types, and a name without a record is no container.
bool isContainerName(RVProxyParamName name)
{
    const RVProxyParamDescr* descr = RVProxyParamDescrForName(name, RVProxyTypeAny);
    if (!descr)
        return false;
    const RVTransformConstants::RVRawType rawType = descr->rawType;
    return RVTransformConstants::RVRawTypeIsAContainer(rawType);
}

// Lowest id whose bit the mask holds; 0 when none.
int lowestIDOfMask(int mask)
{
    return RVIDFromMask(static_cast<unsigned>(mask), kMaskWidth);
}

// A lookup that gives back the key itself counts as not found. The text is returned in either
// case, so callers that need a real description must check the flag.
QString infoDescription(const QString& key, bool* found)
{
    const QString text = CorvanConstants::qLocalizedStringFromTable(
        key, &InfoDescriptions::k_RVInfoDescHash, nullptr, -1);
    *found = !text.isEmpty() && text != key;
    return text;
}

using Components = QVector<RVProxyParamPathComponent>;

// Lowest id above `after` whose bit the mask holds; 0 when none.
int nextIDOfMask(int mask, int after)
{
    // Bit 0 belongs to id 1. Mask 5 therefore gives 1 after 0, 3 after 1, and 0 after 3.
    for (int id = after + 1; id <= static_cast<int>(kMaskWidth); ++id) {
        if (RVMaskContainsID(static_cast<unsigned>(mask), id))
            return id;
    }
    return 0;
}

// Calls back with every plain path the masks stand for, the first mask varying slowest, until
// the callback sets its stop flag. The masked components turn like an odometer: the walk takes
// no stack per component.
void expandMasks(Components components, const RVProxyParamPath::Callback& callback)
{
    // The two lists run in parallel: the position of a masked component and its full mask. The
    // mask has to be kept apart because the component itself is overwritten with the current id.
    QVector<int> masked;
    QVector<int> masks;
    for (int index = 0; index < components.size(); ++index) {
        const int mask = components[index].idForNext;
        if (mask <= 0)
            continue;
        masked.append(index);
        masks.append(mask);
        components[index].idForNext = nextIDOfMask(mask, 0);
    }
    for (;;) {
        // Each round gets its own data block, which the path takes over, so a callback may keep
        // the path while the walk goes on.
        RVProxyParamPathPrivate* data = new RVProxyParamPathPrivate;
        data->components = components;
        const RVProxyParamPath path(*data);
        bool stop = false;
        callback(path, &stop);
        if (stop)
            return;
        // The last masked component turns fastest. Masks 3 and 5 give the id pairs 1 and 1, 1 and
        // 3, 2 and 1, 2 and 3.
        int turning = masked.size() - 1;
        for (; turning >= 0; --turning) {
            int& id = components[masked[turning]].idForNext;
            const int next = nextIDOfMask(masks[turning], id);
            if (next > 0) {
                id = next;
                break;
            }
            // This component has used up its ids, so it starts again at its lowest one and the
            // loop carries on to the component on its left.
            id = nextIDOfMask(masks[turning], 0);
        }
        // Either all masked components have wrapped round, or there were none and the single path
        // has been delivered.
        if (turning < 0)
            return;
    }
}

} // namespace

// Private data

RVProxyParamPathPrivate::RVProxyParamPathPrivate()
{
    // Space for the usual short path is taken once, so the first appends do not reallocate.
    components.reserve(kReservedComponents);
}

// Runs when shared data is detached. The copy starts with its own reference count and its own
// mutex, and takes over the caches with their stale marks, so texts already built need not be
// built again until the next change.
RVProxyParamPathPrivate::RVProxyParamPathPrivate(const RVProxyParamPathPrivate& other)
    : QSharedData(other), components(other.components), idsAreMasks(other.idsAreMasks)
{
    // Readers of the source may be filling its caches on other threads.
    const std::lock_guard<std::mutex> locker(other.cacheMutex);
    stringValueIsStale = other.stringValueIsStale;
    stringValue = other.stringValue;
    sqlColumnName = other.sqlColumnName;
    sqlColumnNameIsStale = other.sqlColumnNameIsStale;
    flags = other.flags;
}

// Construction

RVProxyParamPath::RVProxyParamPath() : d(new RVProxyParamPathPrivate) { }

RVProxyParamPath::RVProxyParamPath(const RVProxyParamPath& other) = default;

RVProxyParamPath::RVProxyParamPath(RVProxyParamPath&& other) noexcept
    : XMLSupport(other), d(other.d)
{
    // The source keeps the data: a moved-from path is still a valid path.
}

// Takes over the block: the shared pointer deletes it with the last path that uses it, so it must
// come from new and must not be deleted by the caller.
RVProxyParamPath::RVProxyParamPath(RVProxyParamPathPrivate& data) : d(&data) { }

// Reads back what getStringValue writes, including the prefix that marks a mask path. The numbers
// after that prefix are taken as masks, so 5 stands for ids 1 and 3.
RVProxyParamPath::RVProxyParamPath(const QString& text) : RVProxyParamPath()
{
    if (text.startsWith(kMaskPrefix)) {
        // Writing without d_func is allowed here because the delegated constructor has just
        // created the data and no other path shares it yet.
        d->idsAreMasks = true;
        appendParsed(text, kMaskPrefix.size());
    } else {
        appendParsed(text);
    }
}

// The caller states how ids are to be read. A mask prefix is not recognised here and would become
// part of the first key.
RVProxyParamPath::RVProxyParamPath(const QString& keyPath, bool idsAreMasks) : RVProxyParamPath()
{
    d->idsAreMasks = idsAreMasks;
    appendParsed(keyPath);
}

RVProxyParamPath::~RVProxyParamPath() = default;

RVProxyParamPath& RVProxyParamPath::operator=(const RVProxyParamPath& other)
{
    if (this != &other)
        d = other.d;
    return *this;
}

RVProxyParamPath& RVProxyParamPath::operator=(RVProxyParamPath&& other) noexcept
{
    if (this != &other)
        d = other.d;
    return *this;
}

QVariant RVProxyParamPath::xmlValue()
{
    return QVariant(getStringValue());
}

bool RVProxyParamPath::xmlRestoreValueForKey(
    const QString& /*key*/, const QHash<QString, QVariant>& /*xml*/)
{
    return false;
}

void RVProxyParamPath::copyFrom(const RVProxyParamPath& other)
{
    *this = other;
}

// A null pointer leaves the path unchanged.
void RVProxyParamPath::copyFrom(RVProxyParamPath* other)
{
    if (other)
        *this = *other;
}

// Paths that share data are equal without a look at the components. Otherwise the mask flag counts
// too: id 2 and mask 2 are different children. The caches take no part.
bool RVProxyParamPath::operator==(const RVProxyParamPath& other) const
{
    return d == other.d
        || (d->idsAreMasks == other.d->idsAreMasks && cd()->components == other.cd()->components);
}

bool RVProxyParamPath::operator!=(const RVProxyParamPath& other) const
{
    return !(*this == other);
}

QString RVProxyParamPath::getDescription() const
{
    return getStringValue();
}

// Gives this path its own data before a change. Writing to the components without this call would
// change all copies that share the block.
RVProxyParamPathPrivate* RVProxyParamPath::d_func()
{
    d.detach();
    return d.data();
}

RVProxyParamPath RVProxyParamPath::initWithStringValue(const QString& text)
{
    return RVProxyParamPath(text);
}

RVProxyParamPath RVProxyParamPath::RVPPathFromKeyPath(const QString& keyPath)
{
    return RVProxyParamPath(keyPath);
}

RVProxyParamPath RVProxyParamPath::initWithKeyPath(const QString& keyPath, bool idsAreMasks)
{
    return RVProxyParamPath(keyPath, idsAreMasks);
}

RVProxyParamPath RVProxyParamPath::initWithSQLColumnName(const QString& column)
{
    return initWithKeyPath(keyPathFromSQLColumnName(column), false);
}

// Undoes the brackets that getSQLColumnName adds. Each bracket is optional and at most one is
// removed at either end, so a bare key path passes through unchanged.
QString RVProxyParamPath::keyPathFromSQLColumnName(const QString& column)
{
    QString keyPath = column;
    if (keyPath.startsWith(QLatin1Char('[')))
        keyPath.remove(0, 1);
    if (keyPath.endsWith(QLatin1Char(']')))
        keyPath.chop(1);
    return keyPath;
}

// Takes the whole text as one key and does not split it at dots. An unknown key still gives a path
// of one component, named RVPPUnknown, not an empty path.
RVProxyParamPath RVProxyParamPath::initWithKey(const QString& key)
{
    RVProxyParamPath path;
    path.d_func()->components.append({RVProxyParamNameFromKey(key), 0});
    return path;
}

RVProxyParamPath RVProxyParamPath::RVPPathFromKey(const QString& key)
{
    return initWithKey(key);
}

// Both arrays must hold at least count entries; a count of zero or less gives an empty path.
RVProxyParamPath RVProxyParamPath::initWithParamsAndIdForNexts(
    const RVProxyParamName* names, const int* ids, int count)
{
    RVProxyParamPath path;
    for (int index = 0; index < count; ++index)
        path.d_func()->components.append({names[index], ids[index]});
    return path;
}

// Reads names and ids in turn until -1, which may stand in place of a name or of an id.
// RVPPInputs, 2, RVPPGain, -1 gives inputs with id 2, then gain with id 0. Without the closing -1
// the loop would read past the arguments.
RVProxyParamPath RVProxyParamPath::initWithParamList(int first, bool idsAreMasks, va_list args)
{
    RVProxyParamPath path;
    path.d_func()->idsAreMasks = idsAreMasks;
    int name = first;
    while (name != -1) {
        const auto paramName = static_cast<RVProxyParamName>(name);
        // These two names take no id, so the argument after them is already the next name:
        // RVPPDevice, RVPPName, -1 gives two components with id 0.
        if (paramName == RVPPDevice || paramName == RVPPParent) {
            path.d_func()->components.append({paramName, 0});
            name = va_arg(args, int);
            continue;
        }
        const int id = va_arg(args, int);
        if (id == -1) {
            path.d_func()->components.append({paramName, 0});
            break;
        }
        path.d_func()->components.append({paramName, id});
        name = va_arg(args, int);
    }
    return path;
}

RVProxyParamPath RVProxyParamPath::initWithParams(int first, ...)
{
    va_list args;
    va_start(args, first);
    RVProxyParamPath path = initWithParamList(first, false, args);
    // The list was consumed by the callee, so after the call it may only be ended, not read
    // further.
    va_end(args);
    return path;
}

RVProxyParamPath RVProxyParamPath::RVPPathCreate(int first, ...)
{
    va_list args;
    va_start(args, first);
    RVProxyParamPath path = initWithParamList(first, false, args);
    va_end(args);
    return path;
}

// Here the numbers after the names are masks: 5 selects ids 1 and 3. As -1 ends the list, a mask
// with all 32 bits set cannot be passed this way.
RVProxyParamPath RVProxyParamPath::RVPPathMaskCreate(int first, ...)
{
    va_list args;
    va_start(args, first);
    RVProxyParamPath path = initWithParamList(first, true, args);
    va_end(args);
    return path;
}

// Equality, order and hashing

bool RVProxyParamPath::isEqualToParamPath(const RVProxyParamPath& other) const
{
    return *this == other;
}

// Compares the names in order and ignores both the ids and the mask flag, so the same parameter of
// two different channels counts as equal.
bool RVProxyParamPath::isEqualToParamPathChildless(const RVProxyParamPath& other) const
{
    const int n = count();
    if (n != other.count())
        return false;
    for (int index = 0; index < n; ++index) {
        if (cd()->components[index].name != other.cd()->components[index].name)
            return false;
    }
    return true;
}

// Orders paths for sorting, not for identity: the id of the last component and the mask flag are
// left out, so a result of 0 does not imply operator==. When one path ends before the other, the
// component counts decide.
int RVProxyParamPath::compare(const RVProxyParamPath& other) const
{
    const Components& mine = cd()->components;
    const Components& theirs = other.cd()->components;
    const int n = mine.size();
    const int m = theirs.size();
    // An empty path has no component to look at, so the counts decide before the loop indexes
    // anything.
    if (n == 0 || m == 0)
        return RVCompare(n, m);
    for (int i = 0;; ++i) {
        if (i + 1 == n) {
            if (m != n)
                return RVCompare(n, m);
            return RVCompare(mine[i].name, theirs[i].name);
        }
        if (i + 1 == m)
            return RVCompare(n, m);
        int result = RVCompare(mine[i].name, theirs[i].name);
        if (result != 0)
            return result;
        // At the first level the second name goes before the first id, which keeps one parameter
        // of all children together: gain of input 1, gain of input 2, then mute of input 1. Both
        // paths have a second component here, since the checks above have returned otherwise.
        if (i == 0) {
            result = RVCompare(mine[1].name, theirs[1].name);
            if (result == 0)
                result = RVCompare(mine[0].idForNext, theirs[0].idForNext);
        } else {
            result = RVCompare(mine[i].idForNext, theirs[i].idForNext);
        }
        if (result != 0)
            return result;
    }
}

// Mixes in components up to and including the first one without an id; later ones do not count.
// Equal paths hash alike, and operator== must separate the rest. Inputs (4) with id 1 followed by
// gain (89) gives, with seed 0, 256 + 4 = 260, then 260 ^ 89 = 349.
uint RVProxyParamPath::hash(uint seed) const
{
    uint h = seed;
    for (const Component& component : cd()->components) {
        if (component.idForNext <= 0)
            return h ^ static_cast<uint>(component.name);
        // 1 << ((idForNext + 7) mod 32), taken as the mask of that bit's id.
        const int bitID = static_cast<int>((static_cast<uint>(component.idForNext) + 7u) % 32u) + 1;
        h ^= RVIDMask(bitID) + static_cast<uint>(component.name);
    }
    return h;
}

// Component access

bool RVProxyParamPath::isEmpty() const
{
    return cd()->components.isEmpty();
}

int RVProxyParamPath::count() const
{
    return cd()->components.size();
}

// Unlike getName and getIdForNext, this does no range check of its own: the index must be valid.
// The reference ends with the next change of the components.
const RVProxyParamPath::Component& RVProxyParamPath::at(int index) const
{
    return cd()->components.at(index);
}

// The path must not be empty, here and in last.
const RVProxyParamPath::Component& RVProxyParamPath::first() const
{
    return cd()->components.first();
}

const RVProxyParamPath::Component& RVProxyParamPath::last() const
{
    return cd()->components.last();
}

// An index out of range gives RVPPUnknown, so callers may probe beyond the end.
RVProxyParamName RVProxyParamPath::getName(int index) const
{
    return index >= 0 && index < count() ? cd()->components[index].name : RVPPUnknown;
}

int RVProxyParamPath::getIdForNext(int index) const
{
    return index >= 0 && index < count() ? cd()->components[index].idForNext : 0;
}

QString RVProxyParamPath::getKey(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    return *RVProxyParamKeyFromName(cd()->components[index].name);
}

RVProxyParamName RVProxyParamPath::getLastName() const
{
    return isEmpty() ? RVPPUnknown : cd()->components.last().name;
}

// Searches from the end for an id above 0. In a mask path the result is the mask itself, not a
// child id.
int RVProxyParamPath::getLastChildID() const
{
    for (int index = count() - 1; index >= 0; --index) {
        if (cd()->components[index].idForNext > 0)
            return cd()->components[index].idForNext;
    }
    return 0;
}

int RVProxyParamPath::getLastIncrementableComponentIndex() const
{
    for (int index = count() - 1; index >= 0; --index) {
        if (cd()->components[index].idForNext >= 1)
            return index;
    }
    return -1;
}

// Splits off the last parameter, the container before it and the child id between them. Inputs
// with id 2 and then gain gives gain, inputs and 2. A path that ends in an id names a child, not a
// parameter, so the result is RVPPUnknown while container and id are still set. A single name
// without an id has no container. Either pointer may be null.
RVProxyParamName RVProxyParamPath::getLastParamIDAndName(
    int* id, RVProxyParamName* containerName) const
{
    RVProxyParamName container = RVPPUnknown;
    int childID = 0;
    RVProxyParamName result = RVPPUnknown;
    const int n = count();
    if (n > 0) {
        const Component& lastComponent = cd()->components[n - 1];
        if (lastComponent.idForNext > 0) {
            container = lastComponent.name;
            childID = lastComponent.idForNext;
        } else if (n == 1) {
            result = lastComponent.name;
        } else {
            container = cd()->components[n - 2].name;
            childID = cd()->components[n - 2].idForNext;
            result = lastComponent.name;
        }
    }
    if (id)
        *id = childID;
    if (containerName)
        *containerName = container;
    return result;
}

int RVProxyParamPath::indexOf(RVProxyParamName name, int from) const
{
    // A negative start is taken as 0.
    for (int index = qMax(from, 0); index < count(); ++index) {
        if (cd()->components[index].name == name)
            return index;
    }
    return -1;
}

bool RVProxyParamPath::contains(RVProxyParamName name) const
{
    return indexOf(name, 0) >= 0;
}

// 0 can mean that the container is absent or that it has no id; contains tells the two apart.
int RVProxyParamPath::getIdForChildInContainerNamed(RVProxyParamName name) const
{
    const int index = indexOf(name, 0);
    return index < 0 ? 0 : cd()->components[index].idForNext;
}

RVProxyParamName RVProxyParamPath::getNameOfParentOfParamNamed(RVProxyParamName name) const
{
    const int index = indexOf(name, 0);
    // An index of 0 means that the name is found but has nothing before it, which gives the same
    // answer as a missing name.
    return index <= 0 ? RVPPUnknown : cd()->components[index - 1].name;
}

bool RVProxyParamPath::idsAreMasks() const
{
    return d->idsAreMasks;
}

// Id 1 still counts as childless, because setChildless reduces higher ids to 1 and the two must
// agree.
bool RVProxyParamPath::isChildless() const
{
    for (const Component& component : cd()->components) {
        if (component.idForNext > 1)
            return false;
    }
    return true;
}

// A path without a container gives RVProxyTypeDevice, the default of RVProxyTypeForParent.
RVProxyType RVProxyParamPath::getProxyType() const
{
    RVProxyParamName container = RVPPUnknown;
    getLastParamIDAndName(nullptr, &container);
    return RVProxyTypeForParent(container);
}

RVProxyType RVProxyParamPath::getProxyTypeForParamOfParent(
    RVProxyParamName /*name*/, RVProxyParamName parentName)
{
    return RVProxyTypeForParent(parentName);
}

unsigned RVProxyParamPath::maskFromIDForNext(int id) const
{
    return d->idsAreMasks ? static_cast<unsigned>(id) : RVIDMask(id);
}

// A plain id is returned as it is, without regard to the range. For mask 6, which holds ids 2 and
// 3, a range from 1 gives 2 and a range from 3 gives 3; 0 means no id of the mask lies in the
// range.
int RVProxyParamPath::firstChildIDFromIDForNext(int idForNext, int firstID, int lastID) const
{
    if (!d->idsAreMasks || idForNext <= 0)
        return idForNext;
    for (int id = qMax(firstID, 1); id <= lastID; ++id) {
        if (RVMaskContainsID(static_cast<unsigned>(idForNext), id))
            return id;
    }
    return 0;
}

bool RVProxyParamPath::containsIDAtComponentIndex(int index, int id) const
{
    return idForNextContainsID(getIdForNext(index), id);
}

// Membership for masks, equality for plain ids: 6 contains id 2 in a mask path but only id 6 in a
// plain one.
bool RVProxyParamPath::idForNextContainsID(int idForNext, int id) const
{
    if (d->idsAreMasks)
        return RVMaskContainsID(static_cast<unsigned>(idForNext), id);
    return idForNext == id;
}

bool RVProxyParamPath::needUpdateStringValue() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    return d->stringValueIsStale;
}

// Text forms

void RVProxyParamPath::refreshStringValueLocked() const
{
    // The caller must hold cacheMutex. The mutex is not recursive, so nothing called from here may
    // lock it again.
    if (!d->stringValueIsStale)
        return;
    QString text;
    for (const Component& component : cd()->components) {
        if (!text.isEmpty())
            text += QLatin1Char('.');
        text += *RVProxyParamKeyFromName(component.name);
        // An id of 0 is not written: gain without a child is just its key, while inputs with id 2
        // is its key, a dot and 2.
        if (component.idForNext > 0) {
            text += QLatin1Char('.');
            text += RVIDString(component.idForNext);
        }
    }
    if (d->idsAreMasks)
        text.prepend(kMaskPrefix);
    d->stringValue = text;
    d->stringValueIsStale = false;
    // The column name is built from this text, so it must be rebuilt whenever the text was.
    d->sqlColumnNameIsStale = true;
}

void RVProxyParamPath::refreshSQLColumnNameLocked() const
{
    // The text has to come first, as renewing it marks the column name stale. With the steps the
    // other way round, an outdated column name could pass the check below.
    refreshStringValueLocked();
    if (!d->sqlColumnNameIsStale && !d->sqlColumnName.isEmpty())
        return;
    d->sqlColumnName = QStringLiteral("[%1]").arg(d->stringValue);
    d->sqlColumnNameIsStale = false;
}

QString RVProxyParamPath::getStringValue() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    refreshStringValueLocked();
    return d->stringValue;
}

// The reference points into the shared data and is used after the lock is released. It holds only
// until the path changes or the last path with this data goes away; use getStringValue to keep the
// text.
const QString& RVProxyParamPath::getStringValueRef() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    refreshStringValueLocked();
    return d->stringValue;
}

QString RVProxyParamPath::getSQLColumnName() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    refreshSQLColumnNameLocked();
    return d->sqlColumnName;
}

const QString& RVProxyParamPath::getSQLColumnNameRef() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    refreshSQLColumnNameLocked();
    return d->sqlColumnName;
}

// Rebuilds the text even if it is current, by marking it stale under the same lock.
void RVProxyParamPath::updateStringValue() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    d->stringValueIsStale = true;
    refreshStringValueLocked();
}

void RVProxyParamPath::updateSQLColumnName() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    d->sqlColumnNameIsStale = true;
    refreshSQLColumnNameLocked();
}

// Builds the lookup key for localised texts: the keys without ids, starting after the last device
// component. Device, inputs with id 2 and gain gives the keys of inputs and gain joined by a dot.
QString RVProxyParamPath::getStringInfoTable() const
{
    QString text;
    for (const Component& component : cd()->components) {
        if (component.name == RVPPDevice) {
            text.clear();
            continue;
        }
        if (!text.isEmpty())
            text += QLatin1Char('.');
        text += *RVProxyParamKeyFromName(component.name);
    }
    return text;
}

// Derived paths

RVProxyParamPath RVProxyParamPath::getParamPathToComponentIndex(int index) const
{
    RVProxyParamPath path;
    path.d_func()->idsAreMasks = d->idsAreMasks;
    // The component at the index is not included: index 1 of inputs 2, gain leaves inputs 2. The
    // bounds matter because mid takes a length of -1 as everything up to the end.
    path.d_func()->components = cd()->components.mid(0, qBound(0, index, count()));
    return path;
}

// A name in first place also gives an empty path, so only the found flag tells this from a missing
// name.
RVProxyParamPath RVProxyParamPath::getParamPathToName(RVProxyParamName name, bool* found) const
{
    const int index = indexOf(name, 0);
    if (found)
        *found = index >= 0;
    return index < 0 ? RVProxyParamPath() : getParamPathToComponentIndex(index);
}

RVProxyParamPath RVProxyParamPath::getParamPathFromComponentIndex(int index) const
{
    RVProxyParamPath path;
    path.d_func()->idsAreMasks = d->idsAreMasks;
    // An index equal to the count is valid and gives an empty path.
    const int from = qBound(0, index, count());
    path.d_func()->components = cd()->components.mid(from);
    return path;
}

RVProxyParamPath RVProxyParamPath::getParamPathFromName(RVProxyParamName name) const
{
    const int index = indexOf(name, 0);
    return index < 0 ? RVProxyParamPath() : getParamPathFromComponentIndex(index);
}

// Removes a leading base path. With base inputs 2, the path inputs 2, gain becomes gain; with
// ignoreIDs a base of inputs 1 would match too. Identical paths give an empty result with ok set
// to true, while a mismatch or a longer base gives an empty result with ok set to false. The mask
// flags are not compared.
RVProxyParamPath RVProxyParamPath::getParamPathRelativeToParamPath(
    const RVProxyParamPath& base, bool ignoreIDs, bool* ok) const
{
    const int m = base.count();
    bool matches = count() >= m;
    for (int index = 0; matches && index < m; ++index) {
        const Component& mine = cd()->components[index];
        const Component& theirs = base.cd()->components[index];
        matches = mine.name == theirs.name && (ignoreIDs || mine.idForNext == theirs.idForNext);
    }
    if (ok)
        *ok = matches;
    return matches ? getParamPathFromComponentIndex(m) : RVProxyParamPath();
}

RVProxyParamPath RVProxyParamPath::getChildlessParamPath() const
{
    // The copy shares its data until the setter detaches it, so this path keeps its ids.
    RVProxyParamPath path(*this);
    path.setChildless();
    return path;
}

RVProxyParamPath RVProxyParamPath::getParamPathWithFirstChildID(int id) const
{
    RVProxyParamPath path(*this);
    path.setFirstChildID(id);
    return path;
}

RVProxyParamPath RVProxyParamPath::replacingLastParamName(RVProxyParamName name) const
{
    RVProxyParamPath path(*this);
    path.setLastName(name);
    return path;
}

RVProxyParamPath RVProxyParamPath::appending(
    int idForLast, RVProxyParamName name, int idForNext) const
{
    RVProxyParamPath path(*this);
    // A negative idForLast keeps the present id of the last component, whereas 0 clears it.
    if (idForLast >= 0 && !path.isEmpty())
        path.setLastIdForNext(idForLast);
    path.append(name, idForNext);
    return path;
}

RVProxyParamPath RVProxyParamPath::appending(const RVProxyParamPath& other, int idForLast) const
{
    RVProxyParamPath path(*this);
    if (idForLast >= 0 && !path.isEmpty())
        path.setLastIdForNext(idForLast);
    path.append(other);
    return path;
}

RVProxyParamPath RVProxyParamPath::prepending(RVProxyParamName name, int idForNext) const
{
    RVProxyParamPath path(*this);
    path.prepend(name, idForNext);
    return path;
}

QVector<RVProxyParamPath> RVProxyParamPath::getParamPaths() const
{
    // The number of paths is the product of the ids in the masks: a mask of two ids and one of
    // three give six paths.
    QVector<RVProxyParamPath> paths;
    enumerate([&paths](const RVProxyParamPath& path, bool*) { paths.append(path); });
    return paths;
}

// A plain path is delivered once, as itself, and the stop flag then has nothing left to stop.
void RVProxyParamPath::enumerate(const Callback& callback) const
{
    if (!d->idsAreMasks) {
        bool stop = false;
        callback(*this, &stop);
        return;
    }
    expandMasks(cd()->components, callback);
}

// Changing operations

void RVProxyParamPath::invalidateCaches()
{
    // Must follow d_func, not precede it: before the detach the data may still belong to other
    // paths, whose caches are valid.
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    d->stringValueIsStale = true;
    d->sqlColumnNameIsStale = true;
    // Clearing this one bit is enough, since isRemo and isGraphical recompute both flags when it
    // is missing.
    d->flags &= ~RVProxyParamPathPrivate::FlagComputed;
}

void RVProxyParamPath::append(RVProxyParamName name, int idForNext)
{
    d_func()->components.append({name, idForNext});
    invalidateCaches();
}

void RVProxyParamPath::prepend(RVProxyParamName name, int idForNext)
{
    d_func()->components.prepend({name, idForNext});
    invalidateCaches();
}

// Does not look for a mask prefix, unlike the constructor from text.
void RVProxyParamPath::append(const QString& text)
{
    appendParsed(text);
}

// Reads a key, then an id if the key names a container, and collects the result apart from the
// path. The path is touched only at the end, so a text that is rejected midway leaves none of its
// earlier components behind.
void RVProxyParamPath::appendParsed(const QString& text, int from)
{
    // One forward scan over the keys between the "."s; a "." that ends the text ends the last
    // key. The scan stops at the first component past the limit, so any text costs little.
    const int size = text.size();
    int position = from;
    const auto nextKey = [&text, size, &position](QStringRef* key) {
        if (position >= size)
            return false;
        // Two dots in a row give an empty key between them, not a skipped one.
        int dot = text.indexOf(QLatin1Char('.'), position);
        if (dot < 0)
            dot = size;
        *key = text.midRef(position, dot - position);
        position = dot + 1;
        return true;
    };

    // Components already in the path count towards the limit, so repeated appends cannot pass it
    // by parsing.
    const int room = kMaxParsedComponents - count();
    Components parsed;
    bool masks = false;
    QStringRef key;
    while (nextKey(&key)) {
        if (parsed.size() >= room) {
            const QStringRef shown = text.midRef(from, 80);
            qWarning("%s, %s: invalid path: more than %d components: %s%s", "RVProxyParamPath",
                "append", kMaxParsedComponents, qPrintable(shown.toString()),
                shown.size() < size - from ? "..." : "");
            // Read as an unknown key: the path names nothing.
            parsed = Components {{RVPPUnknown, 0}};
            // An "all" read before the limit was hit must not turn the path into a mask path once
            // its component is thrown away.
            masks = false;
            break;
        }
        const RVProxyParamName name = RVProxyParamNameFromKey(key.toString());
        int idForNext = 0;
        QStringRef idText;
        // The order of the tests matters: nextKey uses up text, so it may run only after the name
        // has proved to be a container. A container at the end of the text gets id 0.
        if (isContainerName(name) && nextKey(&idText)) {
            if (idText == kAllText) {
                // Ids read before stay as they are.
                masks = true;
                // The path becomes a mask path, so 255 is read as a mask whose eight low bits
                // stand for ids 1 to 8.
                idForNext = kHighestMaskSearchID;
            } else {
                // Text that is not a number gives 0, and it is used up as the id all the same, not
                // read again as a name.
                idForNext = idText.toInt();
            }
        }
        parsed.append({name, idForNext});
    }
    // Nothing was read, so the data stays shared and the caches stay valid.
    if (parsed.isEmpty())
        return;
    RVProxyParamPathPrivate* data = d_func();
    data->components += parsed;
    // The flag is only switched on here; a text without "all" leaves a mask path as it was.
    if (masks)
        data->idsAreMasks = true;
    invalidateCaches();
}

void RVProxyParamPath::append(const RVProxyParamPath& other)
{
    // Copied first: other may be this path or share its data.
    const bool otherMasks = other.d->idsAreMasks;
    const Components appended = other.cd()->components;
    RVProxyParamPathPrivate* data = d_func();
    if (data->idsAreMasks == otherMasks) {
        data->components += appended;
    } else if (data->idsAreMasks) {
        // The appended path has plain ids and this one holds masks, so each id is turned into its
        // bit on the way: id 3 becomes mask 4.
        for (Component component : appended) {
            component.idForNext = static_cast<int>(RVIDMask(component.idForNext));
            data->components.append(component);
        }
    } else {
        // The other path holds masks, so the ids already present are converted before its
        // components join. A path cannot hold both kinds, since one flag covers all its
        // components.
        data->idsAreMasks = true;
        for (Component& component : data->components)
            component.idForNext = static_cast<int>(RVIDMask(component.idForNext));
        data->components += appended;
    }
    invalidateCaches();
}

void RVProxyParamPath::setName(int index, RVProxyParamName name)
{
    // An unchanged name returns before d_func, which keeps the data shared and the cached texts
    // valid.
    if (index < 0 || index >= count() || cd()->components[index].name == name)
        return;
    d_func()->components[index].name = name;
    invalidateCaches();
}

void RVProxyParamPath::setLastName(RVProxyParamName name)
{
    // For an empty path the index is -1, which setName ignores.
    setName(count() - 1, name);
}

void RVProxyParamPath::setIdForNext(int index, int id)
{
    if (index < 0 || index >= count() || cd()->components[index].idForNext == id)
        return;
    d_func()->components[index].idForNext = id;
    invalidateCaches();
}

void RVProxyParamPath::setLastIdForNext(int id)
{
    setIdForNext(count() - 1, id);
}

// Changes the first component that already has an id above 0. If none has one, the path stays as
// it is and no id is added.
void RVProxyParamPath::setFirstChildID(int id)
{
    for (int index = 0; index < count(); ++index) {
        if (cd()->components[index].idForNext > 0) {
            setIdForNext(index, id);
            return;
        }
    }
}

// Writes the id into all components, including a last parameter that had none before.
void RVProxyParamPath::setAllChildIDs(int id)
{
    if (isEmpty())
        return;
    for (Component& component : d_func()->components)
        component.idForNext = id;
    invalidateCaches();
}

// Ids of 0 stay, so a plain parameter gains no child. The value 1 suits both kinds of path, being
// child 1 as an id and the bit of child 1 as a mask.
void RVProxyParamPath::setChildless()
{
    if (isChildless())
        return;
    for (Component& component : d_func()->components) {
        if (component.idForNext > 1)
            component.idForNext = 1;
    }
    invalidateCaches();
}

// Converts the ids along with the flag. Going to masks, id 3 becomes 4; going back, mask 6 becomes
// id 2 and its other child is lost, so the round trip keeps only masks of a single id.
void RVProxyParamPath::setIdsAreMasks(bool masks)
{
    if (d->idsAreMasks == masks)
        return;
    RVProxyParamPathPrivate* data = d_func();
    data->idsAreMasks = masks;
    for (Component& component : data->components) {
        // An id of 0 means no child in both readings and is left alone.
        if (component.idForNext <= 0)
            continue;
        // Each mask becomes its lowest id directly: the mask flag is already set here.
        component.idForNext = masks ? static_cast<int>(RVIDMask(component.idForNext))
                                    : lowestIDOfMask(component.idForNext);
    }
    invalidateCaches();
}

void RVProxyParamPath::incrementIdForNext(int index, int step, int min, int max)
{
    if (index < 0 || index >= count())
        return;
    const auto bounded = [min, max](int value) {
        // The lower bound is applied last, so it wins if min is greater than max.
        if (value > max)
            value = max;
        if (value < min)
            value = min;
        return value;
    };
    RVProxyParamPathPrivate* data = d_func();
    int& idForNext = data->components[index].idForNext;
    if (!data->idsAreMasks) {
        idForNext = bounded(idForNext + step);
    } else if (idForNext > 0) {
        // A mask moves as one child, its lowest: mask 6 with step 1 goes from id 2 to id 3 and
        // becomes mask 4. The other ids of the mask are dropped.
        const int lowest = lowestIDOfMask(idForNext);
        if (lowest > 0)
            idForNext = static_cast<int>(RVIDMask(bounded(lowest + step)));
    }
    invalidateCaches();
}

// The caller must hold cacheMutex. getParamDescription may be called under it because it reads
// only the components and takes no lock.
void RVProxyParamPath::refreshFlagsLocked() const
{
    // The computed bit is set even if no descriptor is found, so an unknown parameter is not
    // looked up again at each call.
    quint8 flags = RVProxyParamPathPrivate::FlagComputed;
    if (const RVProxyParamDescr* descr = getParamDescription()) {
        const RVParamFamily family = descr->paramFamily;
        const RVTransformConstants::RVRawType rawType = descr->rawType;
        if (family == RVParamFamilyRemo)
            flags |= RVProxyParamPathPrivate::FlagRemo;
        // Integer types count as graphical except masks, which are excluded by name.
        if (RVTransformConstants::RVRawTypeIsAnInt(rawType)
            && rawType != RVTransformConstants::RVRawTypeMask)
            flags |= RVProxyParamPathPrivate::FlagGraphical;
    }
    d->flags = flags;
}

void RVProxyParamPath::updateFlags() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    refreshFlagsLocked();
}

// Catalogue and flags

const RVProxyParamDescr* RVProxyParamPath::getParamDescription() const
{
    // The container decides which group of the table is searched, as the same name can have a
    // record in several groups. A path that ends in a child id has no parameter and so no
    // description.
    RVProxyParamName container = RVPPUnknown;
    const RVProxyParamName parameter = getLastParamIDAndName(nullptr, &container);
    if (parameter == RVPPUnknown)
        return nullptr;
    return RVProxyParamDescrForName(parameter, RVProxyTypeForParent(container));
}

const RVProxyParamVariantDescr* RVProxyParamPath::getDescriptionForParamPathParamDescr(
    const RVProxyParamPath& path, const RVProxyParamDescr** descr, RVDeviceFamily family,
    RVCardTypes cardTypes, quint32 revision, bool asChannel)
{
    // Cleared first, so that the early returns below do not leave an old pointer with the caller.
    if (descr)
        *descr = nullptr;
    if (family == RVFamilyUnknown || path.isEmpty())
        return nullptr;
    RVProxyParamName container = RVPPUnknown;
    const RVProxyParamName parameter = path.getLastParamIDAndName(nullptr, &container);
    if (parameter == RVPPUnknown)
        return nullptr;
    // A name alone does not say where it belongs, so the caller chooses between a channel
    // parameter and a device parameter.
    if (container == RVPPUnknown)
        container = asChannel ? RVPPChannels : RVPPDevice;
    const RVProxyType type = RVProxyTypeForParent(container);
    // Set independently of the return value: the general record can be found while the variant
    // lookup gives null.
    if (descr)
        *descr = RVProxyParamDescrForName(parameter, type);
    return RVProxyParamVariantDescrForName(parameter, type, family, cardTypes, revision);
}

const RVProxyParamVariantDescr* RVProxyParamPath::getVariantAndParamDescriptionForFamily(
    const RVProxyParamDescr** descr, RVDeviceFamily family, RVCardTypes cardTypes, quint32 revision,
    bool asChannel) const
{
    return getDescriptionForParamPathParamDescr(
        *this, descr, family, cardTypes, revision, asChannel);
}

const RVProxyParamVariantDescr* RVProxyParamPath::getVariantDescriptionForFamily(
    RVDeviceFamily family) const
{
    return getDescriptionForParamPathParamDescr(
        *this, nullptr, family, RVCardTypes(0xff), 0, false);
}

// Checks and fills the flags under one lock, so two threads cannot compute them side by side. The
// first question about either flag answers both.
bool RVProxyParamPath::isRemo() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    if (!(d->flags & RVProxyParamPathPrivate::FlagComputed))
        refreshFlagsLocked();
    return d->flags & RVProxyParamPathPrivate::FlagRemo;
}

bool RVProxyParamPath::isGraphical() const
{
    const std::lock_guard<std::mutex> locker(d->cacheMutex);
    if (!(d->flags & RVProxyParamPathPrivate::FlagComputed))
        refreshFlagsLocked();
    return d->flags & RVProxyParamPathPrivate::FlagGraphical;
}

// Localised texts

QString RVProxyParamPath::getLocalizedNameForFamily(
    int familyValue, bool includeChild, bool isShort) const
{
    // Goes from the most specific text to the most general: the name for a path that ends in a
    // child, the name for one certain child, the name for the whole key path, and last the name
    // for the final key alone.
    const auto family = static_cast<RVDeviceFamily>(familyValue);
    if (isEmpty())
        return kRVNullString;
    const QString infoTable = getStringInfoTable();
    const int n = count();
    const Component& lastComponent = cd()->components[n - 1];
    // A path of one component gets a parent with id 0, which keeps the parent branches below from
    // running.
    const Component parentComponent
        = n > 1 ? cd()->components[n - 2] : Component {static_cast<RVProxyParamName>(0), 0};
    bool found = false;

    if (includeChild && lastComponent.idForNext > 0) {
        // The trailing dot makes a separate key for the container followed by a child, distinct
        // from the key of the container itself.
        const QString name = RVProxyParameterNames::RVNameFromParamGlobalKey(
            infoTable + QLatin1Char('.'), family, isShort, &found);
        if (found) {
            const RVProxyType type = RVProxyTypeForParent(lastComponent.name);
            const QString child = d->idsAreMasks
                ? RVProxyNames::RVNameForChildMask(
                    static_cast<unsigned>(lastComponent.idForNext), type, family, false)
                : RVProxyNames::RVShortNameForChildID(lastComponent.idForNext, type, family);
            return QStringLiteral("%1 %2").arg(name, child);
        }
    }
    if (includeChild && parentComponent.idForNext > 0) {
        // Lets a single child have its own wording. For child 2 the key is the info table, a dot
        // and 2, and the text found already covers the child, so none is appended.
        const QString name = RVProxyParameterNames::RVNameFromParamGlobalKey(
            infoTable + QLatin1Char('.') + RVIDString(parentComponent.idForNext), family, isShort,
            &found);
        if (found)
            return name;
    }
    QString baseName
        = RVProxyParameterNames::RVNameFromParamGlobalKey(infoTable, family, isShort, &found);
    if (!found) {
        baseName = RVProxyParameterNames::RVNameFromParamGlobalKey(
            *RVProxyParamKeyFromName(lastComponent.name), family, isShort, &found);
    }
    // The name found is a general one, so the child is added behind it.
    if (includeChild && parentComponent.idForNext > 0) {
        return getStringByAppendingChilIdNameParent(parentComponent.idForNext, d->idsAreMasks,
            lastComponent.name, parentComponent.name, family, isShort, baseName);
    }
    return baseName;
}

QString RVProxyParamPath::getStringByAppendingChilIdNameParent(int childID, bool idsAreMasks,
    RVProxyParamName /*paramName*/, RVProxyParamName parentName, RVDeviceFamily family,
    bool isShort, const QString& name)
{
    const RVProxyType type = RVProxyTypeForParent(parentName);
    QString child;
    if (idsAreMasks)
        child = RVProxyNames::RVNameForChildMask(
            static_cast<unsigned>(childID), type, family, !isShort);
    else if (isShort)
        child = RVProxyNames::RVShortNameForChildID(childID, type, family);
    else
        child = RVProxyNames::RVNameForChildID(childID, type, family);
    // Both texts are inserted in one call, so a percent sign with a digit inside the name is not
    // taken for the second marker.
    return QStringLiteral("%1 %2").arg(name, child);
}

// Names one parameter for several children. The first path supplies the parameter and the
// container; the other paths contribute only their ids, so all of them should address the same
// parameter.
QString RVProxyParamPath::getLocalizedNameForParamPaths(
    const QList<RVProxyParamPath>& paths, RVDeviceFamily family)
{
    if (paths.isEmpty() || paths.first().isEmpty())
        return QString();
    const RVProxyParamPath& firstPath = paths.first();
    const QString name = firstPath.getLocalizedNameForFamily(family, false, false);
    int id = 0;
    RVProxyParamName container = RVPPUnknown;
    firstPath.getLastParamIDAndName(&id, &container);
    // Without a child or a family there is nothing to list behind the name.
    if (id == 0 || family == RVFamilyUnknown)
        return name;
    unsigned mask = 0;
    for (const RVProxyParamPath& path : paths) {
        int pathID = 0;
        path.getLastParamIDAndName(&pathID, nullptr);
        // The ids are read as plain child ids, not masks. Ids 1 and 3 give mask 5, and a repeated
        // id sets the same bit again.
        if (pathID > 0)
            mask |= RVIDMask(pathID);
    }
    return QStringLiteral("%1 %2").arg(name,
        RVProxyNames::RVNameForChildMask(mask, RVProxyTypeForParent(container), family, true));
}

// Tries the key path with the child id, then without it, then the parameter key alone, and falls
// back to a general sentence for the kind of container.
QString RVProxyParamPath::getLocalizedDescriptionForFamily(int /*family*/) const
{
    const QString infoTable = getStringInfoTable();
    int id = 0;
    RVProxyParamName container = RVPPUnknown;
    const RVProxyParamName parameter = getLastParamIDAndName(&id, &container);
    bool found = false;
    QString text;
    if (id >= 1) {
        text = infoDescription(QStringLiteral("%1.%2").arg(infoTable, RVIDString(id)), &found);
        if (found)
            return text;
    }
    text = infoDescription(infoTable, &found);
    if (found)
        return text;
    text = infoDescription(*RVProxyParamKeyFromName(parameter), &found);
    if (found)
        return text;
    // The found flag is not checked for these last texts: whatever the lookup returns goes to the
    // caller. Other containers give an empty text.
    switch (RVProxyTypeForParent(container)) {
    case RVProxyTypeInput:
        return infoDescription(QStringLiteral("PER_INPUT"), &found);
    case RVProxyTypePreproc:
        return infoDescription(QStringLiteral("PER_PREPROC"), &found);
    case RVProxyTypeChannel:
        return infoDescription(QStringLiteral("PER_CHANNEL"), &found);
    default:
        return QString();
    }
}

// Free functions

uint qHash(const RVProxyParamPath& path, uint seed)
{
    return path.hash(seed);
}

// Adds to the text already there and does not replace it.
QString& operator<<(QString& text, const RVProxyParamPath& path)
{
    text += path.getStringValue();
    return text;
}

QDebug operator<<(QDebug debug, const RVProxyParamPath& path)
{
    {
        // Restoring the state writes the space when the stream inserts spaces.
        QDebugStateSaver saver(debug);
        debug.nospace().noquote() << path.getStringValue();
    }
    return debug;
}

bool RVProxyParamPathAndFamily::operator==(const RVProxyParamPathAndFamily& other) const
{
    return family == other.family && path == other.path;
}

// Unlike compare, this order looks at all names and ids, the mask flag and the family, so neither
// value sorts before the other only when the two are equal. That is what ordered containers need.
bool RVProxyParamPathAndFamily::operator<(const RVProxyParamPathAndFamily& other) const
{
    const int n = path.count();
    const int m = other.path.count();
    for (int i = 0; i < n && i < m; ++i) {
        const RVProxyParamPath::Component& mine = path.at(i);
        const RVProxyParamPath::Component& theirs = other.path.at(i);
        if (mine.name != theirs.name)
            return mine.name < theirs.name;
        if (mine.idForNext != theirs.idForNext)
            return mine.idForNext < theirs.idForNext;
    }
    // With the shared part equal, the shorter path comes first.
    if (n != m)
        return n < m;
    // The flags differ here, so exactly one path has masks, and the plain one sorts first.
    if (path.idsAreMasks() != other.path.idsAreMasks())
        return other.path.idsAreMasks();
    return family < other.family;
}

// The family takes part in the hash as it does in operator==, so the same path under two families
// normally lands in different places.
uint qHash(const RVProxyParamPathAndFamily& value, uint seed)
{
    return value.path.hash(seed) ^ seed ^ static_cast<uint>(value.family);
}
