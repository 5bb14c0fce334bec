#pragma once

#include "RVFamilyUtils.h"
#include "RVProxyMember.h"
#include "RVProxyNames.h"
#include "RVRawValue.h"
#include "rvcommon_global.h"

#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QVector>

#include <functional>

class RVProxyContainer;
class RVProxyParameter;

// A node of the parameter tree: one object of a device. Its members (parameters, containers
// of child proxies, sub-proxies) are built from the catalogue records of its family and proxy
// type that are valid for its card types, revision and child id, and rebuilt when those change.
class RVCOMMON_EXPORT RVProxy : public RVProxyMember
{
    Q_OBJECT

public:
    using Creator = RVProxy* (*)(RVProxyParamConstants::RVProxyType type,
        RVProxyParamConstants::RVProxyParamName name, RVProxy* parent, int childID,
        QObject* qparent);
    using ParamNames = QVector<RVProxyParamConstants::RVProxyParamName>;
    using MutualizedDictionary = QHash<QString, ParamNames>;
    using MemberCallback
        = std::function<void(const RVProxyParamPath& path, RVProxyMember* member, bool* stop)>;

    // Factory by class name; "RVProxy" at load, hosts may add their classes.
    static QHash<QString, Creator> g_RVProxyTable;
    // Shared scope lists by family, proxy type and list key.
    static QHash<RVFamilyUtils::RVDeviceFamily,
        QHash<RVProxyParamConstants::RVProxyType, MutualizedDictionary>>
        g_RVProxyMutualizedKeys;
    static const QVector<RVProxy*> kRVNullProxyVector;
    static const QList<RVProxy*> kRVNullProxyList;

    // A root: no parent and no root until setParentProxyAndRootProxy(nullptr, this).
    RVProxy(RVFamilyUtils::RVDeviceFamily family, RVProxyParamConstants::RVProxyType proxyType,
        RVProxyParamConstants::RVProxyParamName name, RVProxy* parent, int childID,
        RVCardTypes cardTypes, quint32 revision, QObject* qparent = nullptr);
    // A child: family, card types and revision from parent, which must not be null.
    RVProxy(RVProxyParamConstants::RVProxyType proxyType,
        RVProxyParamConstants::RVProxyParamName name, RVProxy* parent, int childID,
        QObject* qparent);
    // Members rebuilt and values taken from other; the copy's parameters stay without parent
    // proxy until the copy's top node is relinked.
    RVProxy(const RVProxy& other, QObject* qparent = nullptr);
    ~RVProxy() override;
    RVProxy& operator=(const RVProxy& other);

    static RVProxy* initRVProxy(RVProxyParamConstants::RVProxyType type,
        RVProxyParamConstants::RVProxyParamName name, RVProxy* parent, int childID,
        QObject* qparent);
    // A plain RVProxy for a class name without a creator.
    static RVProxy* initRVProxyForClassName(const QString& className,
        RVProxyParamConstants::RVProxyType type, RVProxyParamConstants::RVProxyParamName name,
        RVProxy* parent, int childID, QObject* qparent);

    // QObjectExtended and QObjectXML.
    QVariant toVariant() const override;
    QVariant toVariantForKeys(const QStringList& keys) const override;
    void fromVariant(const QVariant& value) override;
    QString getDescription() const override;
    QString xmlNodeName() const override;
    QVariant xmlValueForKey(const QString& key) const override;
    // RVProxyMember.
    RVProxy* clone(QObject* parent) const override;
    // Relinks every member below, so one call on a subtree's top relinks the subtree.
    void setParentProxyAndRootProxy(RVProxy* parent, RVProxy* root) override;
    QVariant toVariantForScope(RVProxyParamConstants::RVProxyParamScopes scopes,
        RVProxyParamConstants::RVHandlerType handlerType,
        RVProxyParamConstants::RVApplyingTypes applyingTypes,
        RVProxyValueType valueType) const override;
    QStringList getDescriptionsIndented(int indent) const override;

    virtual bool hasMemberNamed(RVProxyParamConstants::RVProxyParamName name) const;
    virtual RVProxyMember* getMemberNamed(RVProxyParamConstants::RVProxyParamName name) const;
    // Names that name no member are skipped; no "id" entry.
    virtual QVariant toVariantForParamNames(
        const QVector<RVProxyParamConstants::RVProxyParamName>& names) const;
    QStringList xmlAttributesKeys() const override;
    // The saved parameters, every sub-proxy and every container.
    QStringList xmlChildrenKeys() const override;
    QString xmlChildNameForKey(const QString& key) const override;
    virtual QString getLongDescription() const;

    // Parameters, then sub-proxies, then containers.
    QStringList xmlChildrenKeys(RVProxyParamConstants::RVProxyParamScopes scopes,
        RVProxyParamConstants::RVHandlerType handlerType) const;

    // Copying and comparison.
    void copyFrom(const RVProxy& other);
    void copyFrom(const RVProxy* other);
    void takeValuesFromProxy(const RVProxy& other);
    bool operator==(const RVProxy& other) const;
    bool operator<(const RVProxy& other) const;
    bool isEqualToProxy(const RVProxy* other, RVProxyParamConstants::RVProxyParamScope scope) const;
    bool isEqualToProxyForEditableParams(const RVProxy* other) const;

    // Members.
    RVProxyParameter* getParameterNamed(RVProxyParamConstants::RVProxyParamName name) const;
    RVProxyContainer* getContainerNamed(RVProxyParamConstants::RVProxyParamName name) const;
    const QVector<RVProxy*>& getProxiesOfContainerNamed(
        RVProxyParamConstants::RVProxyParamName name) const;
    RVProxy* getProxyNamed(RVProxyParamConstants::RVProxyParamName name, int childID) const;
    // Empty without the container.
    QList<RVProxy*> getProxiesNamed(
        RVProxyParamConstants::RVProxyParamName name, unsigned mask) const;
    static QList<RVProxy*> proxiesNamed(const QList<RVProxy*>& proxies,
        RVProxyParamConstants::RVProxyParamName name, unsigned mask);
    RVProxyMember* getFirstMemberNamed(RVProxyParamConstants::RVProxyParamName name,
        RVProxyParamConstants::RVProxyType type) const;
    RVProxy* getParentOfType(RVProxyParamConstants::RVProxyType type) const;
    bool hasChildrenOfType(RVProxyParamConstants::RVProxyType type) const;
    QVector<RVProxy*> getChildrenOfType(RVProxyParamConstants::RVProxyType type) const;
    QVector<RVProxyParameter*> getAllParams() const;
    void populateAllParameters(QVector<RVProxyParameter*>& params) const;

    const QVector<RVProxy*>& getChildProxies() const { return m_childProxies; }
    const QVector<RVProxyContainer*>& getContainers() const { return m_containers; }
    const QVector<RVProxy*>& getSubProxies() const { return m_subProxies; }
    const QVector<RVProxyParameter*>& getParameters() const { return m_parameters; }
    RVProxyParamConstants::RVProxyType getProxyType() const { return m_proxyType; }
    RVCardTypes getCardTypes() const { return m_cardTypes; }
    quint32 getRevision() const { return m_revision; }

    // Values; the fallback, a null raw value or false without the parameter.
    const RVRawValue& getValueForParamNamed(
        RVProxyParamConstants::RVProxyParamName name, RVProxyValueType type) const;
    float getExpectedFloatValue(RVProxyParamConstants::RVProxyParamName name, float fallback) const;
    int getExpectedIntValue(RVProxyParamConstants::RVProxyParamName name, int fallback) const;
    double getExpectedNormalValue(
        RVProxyParamConstants::RVProxyParamName name, double fallback) const;
    bool isExpectingValueForParamNamed(RVProxyParamConstants::RVProxyParamName name) const;
    bool hasActualValueForParamNamed(RVProxyParamConstants::RVProxyParamName name) const;
    bool isExpectedValueForParamNamedEqualTo(
        RVProxyParamConstants::RVProxyParamName name, const RVProxy* other) const;
    bool isParamSavedOrEditable(RVProxyParamConstants::RVProxyParamName name) const;

    // Shared scope lists of this proxy's family and type, built by the first rebuild from every
    // record of the pair, valid or not.
    ParamNames& getSavedParamNames() const;
    ParamNames& getEditableParamNames() const;
    ParamNames& getEditableOfflineParamNames() const;
    ParamNames& getReadParamNames() const;
    ParamNames& getLoggedParamNames() const;
    MutualizedDictionary& mutualizedDictionaryCreateIfNeeded(bool create, int* keyCount) const;
    ParamNames& mutualizedParamNamesForKeyType(QLatin1String key) const;

    // Path resolution. Plain paths give one member; mask paths every member they cover.
    RVProxyMember* getMemberForParamPath(const RVProxyParamPath& path);
    const RVProxyMember* getMemberForParamPathConst(const RVProxyParamPath& path) const;
    RVProxyMember* getMemberForParamPath(const RVProxyParamPath& path, int from, int end);
    bool hasMemberForParamPath(const RVProxyParamPath& path);
    RVProxyParameter* getParameterForParamPath(const RVProxyParamPath& path);
    RVProxy* getProxyForParamPath(const RVProxyParamPath& path);
    const RVRawValue& getValueForParamPath(const RVProxyParamPath& path, RVProxyValueType type);
    QVector<RVProxyMember*> getMembersForParamPath(
        const RVProxyParamPath& path, QVector<RVProxyParamPath>* paths = nullptr);
    // path gives names and masks; working receives the concrete ids.
    void getMembersForParamPath(const RVProxyParamPath& path, RVProxyParamPath& working, int from,
        int end, QVector<RVProxyMember*>& result, QVector<RVProxyParamPath>* paths);
    void enumerateMembersForParamPath(const RVProxyParamPath& path, const MemberCallback& callback);
    void enumerateMembersForParamPath(const RVProxyParamPath& path, RVProxyParamPath& working,
        int from, int end, bool all, const MemberCallback& callback, bool* stop);
    // Every concrete path the tree holds for the path, all child ids taken.
    QVector<RVProxyParamPath> expandedParamPathsForChildlessParamPath(const RVProxyParamPath& path);
    // The family field of each result is a mask of the families whose proxies hold the path.
    static QList<RVProxyParamPathAndFamily> expandedParamPathsAndFamilies(
        const QList<RVProxyParamPath>& paths, const QList<RVProxy*>& proxies);
    RVProxyParamPath getRelativeParamPath(const RVProxyParamPath& path, bool* ok) const;
    RVProxyParamPath getParamPathFromProxyOfType(RVProxyParamConstants::RVProxyType type) const;
    RVProxyParamPath getParamPathFromProxyOfType(RVProxyParamConstants::RVProxyType type,
        RVProxyParamConstants::RVProxyParamName name) const;
    void addParamPathsWithScopeToArray(
        RVProxyParamConstants::RVProxyParamScopes scopes, QSet<RVProxyParamPath>& set) const;
    // Ascending by the paths' compare, which has ties between unequal paths.
    QList<RVProxyParamPath> getParamPathsWithScopes(
        RVProxyParamConstants::RVProxyParamScopes scopes) const;
    QVector<RVProxyParamPath> willRegisterUndoForParamName(
        RVProxyParamConstants::RVProxyParamName name) const;

    // Process-wide: whether parameters of the family RVParamFamilyRemo are built.
    static bool isRemo();
    static void setRemo(bool remo);
    static quint64 familyAndRevision(RVFamilyUtils::RVDeviceFamily family, quint32 revision);
    static RVFamilyUtils::RVDeviceFamily extractFamilyAndRevision(quint64 key, quint32& revision);

    // Counts and display names (see RVProxyNames).
    static unsigned countOfContainerNamed(RVProxyParamConstants::RVProxyParamName name,
        RVProxyParamConstants::RVProxyType type, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::countOfContainerNamed(name, type, family);
    }
    static unsigned RVChannelNumberForFamily(RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVChannelNumberForFamily(family);
    }
    static unsigned RVInputNumberForFamily(RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVInputNumberForFamily(family);
    }
    static unsigned RVPreprocNumberForFamily(RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVPreprocNumberForFamily(family);
    }
    static unsigned RVEQBandNumberForFamily(RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVEQBandNumberForFamily(family);
    }
    static QString RVNameForChannelID(int id, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVNameForChannelID(id, family);
    }
    static QString RVShortNameForChannelID(int id, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVShortNameForChannelID(id, family);
    }
    static QString RVNameForPreprocID(int id, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVNameForPreprocID(id, family);
    }
    static QString RVShortNameForPreprocID(int id, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVShortNameForPreprocID(id, family);
    }
    static QString RVNameForInputID(int id, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVNameForInputID(id, family);
    }
    static QString RVShortNameForInputID(int id, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVShortNameForInputID(id, family);
    }
    static QString RVShorterNameForInputID(int id, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVShorterNameForInputID(id, family);
    }
    static QString RVNameForBandID(int id, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVNameForBandID(id, family);
    }
    static QString RVShortNameForBandID(int id, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVShortNameForBandID(id, family);
    }
    static QString RVNameForZRQInputID(int id) { return RVProxyNames::RVNameForZRQInputID(id); }
    static QString RVShortNameForZRQInputID(int id)
    {
        return RVProxyNames::RVShortNameForZRQInputID(id);
    }
    static QString RVShorterNameForZRQInputID(int id)
    {
        return RVProxyNames::RVShorterNameForZRQInputID(id);
    }
    static QString RVNameForChildID(
        int id, RVProxyParamConstants::RVProxyType type, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVNameForChildID(id, type, family);
    }
    static QString RVShortNameForChildID(
        int id, RVProxyParamConstants::RVProxyType type, RVFamilyUtils::RVDeviceFamily family)
    {
        return RVProxyNames::RVShortNameForChildID(id, type, family);
    }
    static QString RVNameForChildMask(unsigned mask, RVProxyParamConstants::RVProxyType type,
        RVFamilyUtils::RVDeviceFamily family, bool isLong)
    {
        return RVProxyNames::RVNameForChildMask(mask, type, family, isLong);
    }
    static QString RVNameForChannelMask(
        unsigned mask, RVFamilyUtils::RVDeviceFamily family, bool isLong)
    {
        return RVProxyNames::RVNameForChannelMask(mask, family, isLong);
    }
    static QString RVNameForPreprocMask(
        unsigned mask, RVFamilyUtils::RVDeviceFamily family, bool isLong)
    {
        return RVProxyNames::RVNameForPreprocMask(mask, family, isLong);
    }
    static QString RVNameForInputMask(
        unsigned mask, RVFamilyUtils::RVDeviceFamily family, bool isLong)
    {
        return RVProxyNames::RVNameForInputMask(mask, family, isLong);
    }
    static QString RVNameForBandMask(
        unsigned mask, RVFamilyUtils::RVDeviceFamily family, bool isLong)
    {
        return RVProxyNames::RVNameForBandMask(mask, family, isLong);
    }
    static QString RVNameForChannelIDs(
        const QList<int>& ids, RVFamilyUtils::RVDeviceFamily family, bool isLong)
    {
        return RVProxyNames::RVNameForChannelIDs(ids, family, isLong);
    }
    static QString RVNameForPreprocIDs(
        const QList<int>& ids, RVFamilyUtils::RVDeviceFamily family, bool isLong)
    {
        return RVProxyNames::RVNameForPreprocIDs(ids, family, isLong);
    }

signals:
    void willUpdateMembers();
    void didUpdateMembers();

public slots:
    // Stores both and rebuilds when either changed.
    void updateForCardTypeAndRevision(RVCardTypes p_cardTypes, uint p_revision);
    void logProxyMember() const override;

protected slots:
    void onUpdateDescrs() override;
    virtual void updateMembers();

private:
    void clearViews();
    void deleteMembers();
    void appendToViews(RVProxyMember* member);
    void warnPathError(const char* operation, const RVProxyParamPath& path) const;
    // The walks' parent and root moves: from *from while another component follows.
    RVProxy* followMoves(const RVProxyParamPath& path, int* from, int end);

    static bool s_remo;

    RVProxyParamConstants::RVProxyType m_proxyType;
    RVCardTypes m_cardTypes;
    quint32 m_revision;
    QHash<RVProxyParamConstants::RVProxyParamName, RVProxyMember*> m_members;
    QVector<RVProxy*> m_childProxies;
    QVector<RVProxyContainer*> m_containers;
    QVector<RVProxy*> m_subProxies;
    QVector<RVProxyParameter*> m_parameters;
};
