#pragma once

#include "RVFamilyUtils.h"
#include "RVProxyParamConstants.h"
#include "RVProxyParamVariantDescr.h"
#include "XMLSupport.h"
#include "rvcommon_global.h"

#include <QDebug>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMetaType>
#include <QSharedData>
#include <QString>
#include <QVector>

#include <cstdarg>
#include <functional>
#include <mutex>

// One step of a parameter path: the parameter named there and the id of the child into which
// the path goes on (0 or below: none). On a mask path the id is a set of ids, bit n - 1 for id n.
struct RVProxyParamPathComponent
{
    RVProxyParamConstants::RVProxyParamName name;
    int idForNext;

    bool operator==(const RVProxyParamPathComponent& other) const
    {
        return name == other.name && idForNext == other.idForNext;
    }
    bool operator!=(const RVProxyParamPathComponent& other) const { return !(*this == other); }
};
Q_DECLARE_TYPEINFO(RVProxyParamPathComponent, Q_PRIMITIVE_TYPE);

// Shared data of the paths. The components and the mask flag change only in an unshared
// instance (writers detach first); the caches are filled by readers of a possibly shared
// instance, so they are guarded by cacheMutex. A copy gets a mutex of its own.
class RVCOMMON_EXPORT RVProxyParamPathPrivate : public QSharedData
{
public:
    enum Flag : quint8 { FlagComputed = 0x1, FlagRemo = 0x2, FlagGraphical = 0x4 };

    RVProxyParamPathPrivate();
    RVProxyParamPathPrivate(const RVProxyParamPathPrivate& other);
    RVProxyParamPathPrivate& operator=(const RVProxyParamPathPrivate&) = delete;

    QVector<RVProxyParamPathComponent> components;
    bool idsAreMasks = false;
    bool stringValueIsStale = true;
    QString stringValue;
    QString sqlColumnName;
    quint8 flags = 0;

    // Not part of the data: guards stringValue, sqlColumnName, the stale flags and flags.
    mutable std::mutex cacheMutex;
    bool sqlColumnNameIsStale = true;
};

// The address of one parameter of a device's parameter tree, or with masks of several. A value
// type with implicitly shared data: copies share until one of them changes.
class RVCOMMON_EXPORT RVProxyParamPath : public XMLSupport
{
    Q_GADGET
    Q_PROPERTY(RVProxyParamConstants::RVProxyType proxyType READ getProxyType)
    Q_PROPERTY(QString key READ getFirstKey)
    Q_PROPERTY(QString stringValue READ getStringValue)
    Q_PROPERTY(QString sqlColumnName READ getSQLColumnName)
    Q_PROPERTY(QString stringInfoTable READ getStringInfoTable)
    Q_PROPERTY(RVProxyParamConstants::RVProxyParamName lastName READ getLastName)

public:
    using Component = RVProxyParamPathComponent;
    using Callback = std::function<void(const RVProxyParamPath& path, bool* stop)>;

    static const RVProxyParamPath EmptyPath;
    static const QString All; // "all"
    static const QString MaskIndicator; // "mask:"
    // Longest path a text may give; real paths have fewer than 16 components.
    static constexpr int kMaxParsedComponents = 64;

    // Construction and creation.
    RVProxyParamPath();
    RVProxyParamPath(const RVProxyParamPath& other);
    RVProxyParamPath(RVProxyParamPath&& other) noexcept;
    explicit RVProxyParamPath(RVProxyParamPathPrivate& data);
    // The text form, with the "mask:" prefix recognised.
    explicit RVProxyParamPath(const QString& text);
    // The mask flag as passed; the text is parsed without looking for the prefix.
    RVProxyParamPath(const QString& keyPath, bool idsAreMasks);
    ~RVProxyParamPath() override;

    RVProxyParamPath& operator=(const RVProxyParamPath& other);
    RVProxyParamPath& operator=(RVProxyParamPath&& other) noexcept;

    // XMLSupport: the text form; nothing is restored.
    QVariant xmlValue() override;
    bool xmlRestoreValueForKey(const QString& key, const QHash<QString, QVariant>& xml) override;

    virtual void copyFrom(const RVProxyParamPath& other);
    virtual void copyFrom(RVProxyParamPath* other);
    virtual bool operator==(const RVProxyParamPath& other) const;
    virtual bool operator!=(const RVProxyParamPath& other) const;
    virtual QString getDescription() const;

    // The data for writing, detached first when it is shared.
    RVProxyParamPathPrivate* d_func();

    static RVProxyParamPath initWithStringValue(const QString& text);
    Q_INVOKABLE static RVProxyParamPath RVPPathFromKeyPath(const QString& keyPath);
    static RVProxyParamPath initWithKeyPath(const QString& keyPath, bool idsAreMasks);
    static RVProxyParamPath initWithSQLColumnName(const QString& column);
    static QString keyPathFromSQLColumnName(const QString& column);
    static RVProxyParamPath initWithKey(const QString& key);
    Q_INVOKABLE static RVProxyParamPath RVPPathFromKey(const QString& key);
    static RVProxyParamPath initWithParamsAndIdForNexts(
        const RVProxyParamConstants::RVProxyParamName* names, const int* ids, int count);
    // Names and ids as ints, ended by -1: a name reads its id next, except RVPPDevice and
    // RVPPParent, which take none; an id of -1 ends the path too.
    static RVProxyParamPath initWithParamList(int first, bool idsAreMasks, va_list args);
    static RVProxyParamPath initWithParams(int first, ...);
    static RVProxyParamPath RVPPathCreate(int first, ...);
    static RVProxyParamPath RVPPathMaskCreate(int first, ...);

    // Equality, order and hashing.
    Q_INVOKABLE bool isEqualToParamPath(const RVProxyParamPath& other) const;
    bool isEqualToParamPathChildless(const RVProxyParamPath& other) const;
    // Not consistent with ==: ids after the last components do not count, and the names at 1
    // are compared before the ids at 0. Never key a sorted container with it.
    int compare(const RVProxyParamPath& other) const;
    // Stops at the first component without a positive id; the mask flag does not count.
    uint hash(uint seed = 0) const;

    // Component access.
    Q_INVOKABLE bool isEmpty() const;
    Q_INVOKABLE int count() const;
    const Component& at(int index) const;
    const Component& first() const;
    const Component& last() const;
    RVProxyParamConstants::RVProxyParamName getName(int index) const;
    int getIdForNext(int index) const;
    QString getKey(int index) const;
    RVProxyParamConstants::RVProxyParamName getLastName() const;
    int getLastChildID() const;
    int getLastIncrementableComponentIndex() const;
    // The parameter (result) and the container that holds it with the child id there.
    RVProxyParamConstants::RVProxyParamName getLastParamIDAndName(
        int* id, RVProxyParamConstants::RVProxyParamName* containerName) const;
    int indexOf(RVProxyParamConstants::RVProxyParamName name, int from = 0) const;
    bool contains(RVProxyParamConstants::RVProxyParamName name) const;
    int getIdForChildInContainerNamed(RVProxyParamConstants::RVProxyParamName name) const;
    RVProxyParamConstants::RVProxyParamName getNameOfParentOfParamNamed(
        RVProxyParamConstants::RVProxyParamName name) const;
    Q_INVOKABLE bool idsAreMasks() const;
    bool isChildless() const;
    RVProxyParamConstants::RVProxyType getProxyType() const;
    static RVProxyParamConstants::RVProxyType getProxyTypeForParamOfParent(
        RVProxyParamConstants::RVProxyParamName name,
        RVProxyParamConstants::RVProxyParamName parentName);
    unsigned maskFromIDForNext(int id) const;
    int firstChildIDFromIDForNext(int idForNext, int firstID, int lastID) const;
    bool containsIDAtComponentIndex(int index, int id) const;
    bool idForNextContainsID(int idForNext, int id) const;
    bool needUpdateStringValue() const;

    // Text forms, cached until a change. The references point into the shared cache and stay
    // valid until this path changes or is released.
    QString getStringValue() const;
    const QString& getStringValueRef() const;
    QString getSQLColumnName() const;
    const QString& getSQLColumnNameRef() const;
    QString getStringInfoTable() const;
    void updateStringValue() const;
    void updateSQLColumnName() const;

    // Derived paths; this path is not changed.
    RVProxyParamPath getParamPathToComponentIndex(int index) const;
    RVProxyParamPath getParamPathToName(
        RVProxyParamConstants::RVProxyParamName name, bool* found = nullptr) const;
    RVProxyParamPath getParamPathFromComponentIndex(int index) const;
    RVProxyParamPath getParamPathFromName(RVProxyParamConstants::RVProxyParamName name) const;
    RVProxyParamPath getParamPathRelativeToParamPath(
        const RVProxyParamPath& base, bool ignoreIDs, bool* ok = nullptr) const;
    RVProxyParamPath getChildlessParamPath() const;
    RVProxyParamPath getParamPathWithFirstChildID(int id) const;
    RVProxyParamPath replacingLastParamName(RVProxyParamConstants::RVProxyParamName name) const;
    RVProxyParamPath appending(
        int idForLast, RVProxyParamConstants::RVProxyParamName name, int idForNext = 0) const;
    RVProxyParamPath appending(const RVProxyParamPath& other, int idForLast = -1) const;
    RVProxyParamPath prepending(RVProxyParamConstants::RVProxyParamName name, int idForNext) const;
    // The plain paths a mask path stands for, ascending ids, the first mask varying slowest.
    QVector<RVProxyParamPath> getParamPaths() const;
    void enumerate(const Callback& callback) const;

    // Changing operations.
    void append(RVProxyParamConstants::RVProxyParamName name, int idForNext);
    void prepend(RVProxyParamConstants::RVProxyParamName name, int idForNext);
    void append(const QString& text);
    void append(const RVProxyParamPath& other);
    void setName(int index, RVProxyParamConstants::RVProxyParamName name);
    void setLastName(RVProxyParamConstants::RVProxyParamName name);
    void setIdForNext(int index, int id);
    void setLastIdForNext(int id);
    void setFirstChildID(int id);
    void setAllChildIDs(int id);
    void setChildless();
    void setIdsAreMasks(bool masks);
    void incrementIdForNext(int index, int step, int min, int max);
    void updateFlags() const;

    // Catalogue and flags.
    const RVProxyParamConstants::RVProxyParamDescr* getParamDescription() const;
    static const RVProxyParamConstants::RVProxyParamVariantDescr*
    getDescriptionForParamPathParamDescr(const RVProxyParamPath& path,
        const RVProxyParamConstants::RVProxyParamDescr** descr,
        RVFamilyUtils::RVDeviceFamily family, RVCardTypes cardTypes, quint32 revision,
        bool asChannel);
    const RVProxyParamConstants::RVProxyParamVariantDescr* getVariantAndParamDescriptionForFamily(
        const RVProxyParamConstants::RVProxyParamDescr** descr,
        RVFamilyUtils::RVDeviceFamily family, RVCardTypes cardTypes, quint32 revision,
        bool asChannel) const;
    const RVProxyParamConstants::RVProxyParamVariantDescr* getVariantDescriptionForFamily(
        RVFamilyUtils::RVDeviceFamily family) const;
    bool isRemo() const;
    bool isGraphical() const;

    // Localised texts. The family is an RVFamilyUtils::RVDeviceFamily value, taken as an int so
    // that QML can pass it.
    Q_INVOKABLE QString getLocalizedNameForFamily(
        int family, bool includeChild = false, bool isShort = false) const;
    Q_INVOKABLE QString getLocalizedDescriptionForFamily(int family) const;
    static QString getLocalizedNameForParamPaths(
        const QList<RVProxyParamPath>& paths, RVFamilyUtils::RVDeviceFamily family);
    static QString getStringByAppendingChilIdNameParent(int childID, bool idsAreMasks,
        RVProxyParamConstants::RVProxyParamName paramName,
        RVProxyParamConstants::RVProxyParamName parentName, RVFamilyUtils::RVDeviceFamily family,
        bool isShort, const QString& name);

private:
    QString getFirstKey() const { return getKey(0); }
    // Read access that never detaches the components (the pointer's -> is not const-aware).
    const RVProxyParamPathPrivate* cd() const { return d.constData(); }
    // Both under d->cacheMutex.
    void refreshStringValueLocked() const;
    void refreshSQLColumnNameLocked() const;
    void refreshFlagsLocked() const;
    // After a change in detached data.
    void invalidateCaches();
    // Parses text from position `from` on and appends its components. A text that would make
    // the path longer than kMaxParsedComponents is refused with a warning: it appends one
    // unknown component, so that the path names nothing.
    void appendParsed(const QString& text, int from = 0);

    QExplicitlySharedDataPointer<RVProxyParamPathPrivate> d;
};

RVCOMMON_EXPORT uint qHash(const RVProxyParamPath& path, uint seed = 0);
RVCOMMON_EXPORT QString& operator<<(QString& text, const RVProxyParamPath& path);
RVCOMMON_EXPORT QDebug operator<<(QDebug debug, const RVProxyParamPath& path);

Q_DECLARE_METATYPE(RVProxyParamPath)

// A path with the device family value it belongs to; the search reads the family as a set of
// family bits.
struct RVCOMMON_EXPORT RVProxyParamPathAndFamily
{
    RVProxyParamPath path;
    int family = 0;

    bool operator==(const RVProxyParamPathAndFamily& other) const;
    // Components in order (name, then id; a prefix first), then plain before mask paths, then
    // the family: a strict weak order whose equivalence is ==, fit for sorted containers.
    bool operator<(const RVProxyParamPathAndFamily& other) const;
};

RVCOMMON_EXPORT uint qHash(const RVProxyParamPathAndFamily& value, uint seed = 0);

Q_DECLARE_TYPEINFO(RVProxyParamPathAndFamily, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(RVProxyParamPathAndFamily)
