#pragma once

#include "RVFamilyUtils.h"
#include "RVTransformConstants.h"
#include "rvcommon_global.h"

#include <QFlags>
#include <QObject>
#include <QString>

// Vocabulary of the parameter model: proxy types, parameter names and families, handler and
// applying types, scopes, their key tables and the parameter descriptor table. Lookups fail
// softly: "unknown" keys and types, empty keys, null descriptors.
namespace RVProxyParamConstants {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

enum RVProxyType : qint32 {
    RVProxyTypeDevice = 0,
    RVProxyTypeInput = 1,
    RVProxyTypePreproc = 2,
    RVProxyTypeChannel = 3,
    RVProxyTypeEQBank = 4,
    RVProxyTypeChannelEQ = 5,
    RVProxyTypeEQBand = 6,
    RVProxyTypeProtect = 7,
    RVProxyTypeDynBank = 8,
    RVProxyTypeChannelDyn = 9,
    RVProxyTypeDynamic = 10,
    RVProxyTypeGPIO = 11,
    RVProxyTypeAny = 254,
    RVProxyTypeUnknown = 255
};
Q_ENUM_NS(RVProxyType)

enum RVParamFamily : qint32 {
    RVParamFamilyNone = 0,
    RVParamFamilyVoltage = 1,
    RVParamFamilyCurrent = 2,
    RVParamFamilyTemp = 3,
    RVParamFamilyLevel = 4,
    RVParamFamilyAlert = 5,
    RVParamFamilyError = 6,
    RVParamFamilyMute = 7,
    RVParamFamilySecurity = 8,
    RVParamFamilySetting = 9,
    RVParamFamilyEQ = 10,
    RVParamFamilyDynamic = 11,
    RVParamFamilySetup = 12,
    RVParamFamilyScene = 13,
    RVParamFamilyGain = 14,
    RVParamFamilyRemo = 15,
    RVParamFamilyLoadMonitoring = 16,
    RVParamFamilyGPIO = 17,
    RVParamFamilyFixed = 253,
    RVParamFamilyConst = 254
};
Q_ENUM_NS(RVParamFamily)

// Values 0 to 171 index kRVProxyParamKeys.
enum RVProxyParamName : qint32 {
    RVPPProxyID = 0,
    RVPPSerialNumber = 1,
    RVPPRevision = 2,
    RVPPNumberOfScenes = 3,
    RVPPInputs = 4,
    RVPPPrepros = 5,
    RVPPChannels = 6,
    RVPPScenes = 7,
    RVPPEQBanks = 8,
    RVPPDynBanks = 9,
    RVPPGPIs = 10,
    RVPPGPOs = 11,
    RVPPDeviceID = 12,
    RVPPBootMode = 13,
    RVPPName = 14,
    RVPPIdentifying = 15,
    RVPPNetworkDelayCompens = 16,
    RVPPDigitalMuxStatus = 17,
    RVPPNumberOfGPIOModes = 18,
    RVPPGPIOMode = 19,
    RVPPGPIOStatus = 20,
    RVPPPassword = 21,
    RVPPNewPassword = 22,
    RVPPLockedFrontPanel = 23,
    RVPPLockedRemote = 24,
    RVPPStandBy = 25,
    RVPPAnalogFallback = 26,
    RVPPDigitalSync = 27,
    RVPPLCD = 28,
    RVPPOvermute = 29,
    RVPPSolo = 30,
    RVPPShouldMuteWhenUnsolo = 31,
    RVPPDelayUnit = 32,
    RVPPBridgeMode = 33,
    RVPPSetupNumber = 34,
    RVPPSetupMode = 35,
    RVPPVeskMode = 36,
    RVPPMainFirmwareVersion = 37,
    RVPPPrsFirmwareVersion = 38,
    RVPPDSPFirmwareVersion = 39,
    RVPPBootFirmwareVersion = 40,
    RVPPBoot2FirmwareVersion = 41,
    RVPPDataVersion = 42,
    RVPPSceneVersion = 43,
    RVPPLoad = 44,
    RVPPMainFirmwareUpdateStatus = 45,
    RVPPDSPFirmwareUpdateStatus = 46,
    RVPPSceneNumber = 47,
    RVPPMainsAVoltage = 48,
    RVPPMainsBVoltage = 49,
    RVPPSupAVoltage = 50,
    RVPPSupBVoltage = 51,
    RVPPSupAMainsError = 52,
    RVPPSupBMainsError = 53,
    RVPPSupAOutVoltageError = 54,
    RVPPSupBOutVoltageError = 55,
    RVPPSupAOvertemp = 56,
    RVPPSupBOvertemp = 57,
    RVPPFan1NotRotated = 58,
    RVPPFan2NotRotated = 59,
    RVPPFan3NotRotated = 60,
    RVPPAmpProtect = 61,
    RVPPPower = 62,
    RVPPMutingOutput = 63,
    RVPPLimitingOutput = 64,
    RVPPActiveEQBankId = 65,
    RVPPActiveDynBankId = 66,
    RVPPLockAskPassword = 67,
    RVPPLockMuteAvailable = 68,
    RVPPLockReadOnly = 69,
    RVPPInactiveTimeout = 70,
    RVPPSleepTimeout = 71,
    RVPPEditingLuminosity = 72,
    RVPPInactiveLuminosity = 73,
    RVPPAlertLuminosity = 74,
    RVPPTintColor = 75,
    RVPPTintColorFactoryIndex = 76,
    RVPPTintColorDependsOnGroup = 77,
    RVPPPreferredRemoteClient = 78,
    RVPPOutputMode = 79,
    RVPPDanteLatency = 80,
    RVPPDantePortMode = 81,
    RVPPLogAvgInterval = 82,
    RVPPEnergySaverEnabled = 83,
    RVPPEnergySaverMute = 84,
    RVPPEnergySaverInterval = 85,
    RVPPEnergySaverThreshold = 86,
    RVPPEnergySaverInLevel = 87,
    RVPPLevel = 88,
    RVPPGain = 89,
    RVPPDelay = 90,
    RVPPInpatch = 91,
    RVPPEQOn = 92,
    RVPPEQ = 93,
    RVPPStrong = 94,
    RVPPProtects = 95,
    RVPPBridged = 96,
    RVPPFrontPanelGain = 97,
    RVPPMute = 98,
    RVPPVolume = 99,
    RVPPHeadroom = 100,
    RVPPShelf = 101,
    RVPPArrayEQLow = 102,
    RVPPArrayEQHigh = 103,
    RVPPAirAbsorption = 104,
    RVPPDescriptor = 105,
    RVPPCabName = 106,
    RVPPCompressor = 107,
    RVPPSupVoltage = 108,
    RVPPAmpTemp = 109,
    RVPPAvgOutputCurrent = 110,
    RVPPOutVoltage = 111,
    RVPPOutCurrent = 112,
    RVPPDispLevel = 113,
    RVPPProtectLevel = 114,
    RVPPTempLevel = 115,
    RVPPUserCompLevel = 116,
    RVPPOrviCompLevel = 117,
    RVPPImpedance = 118,
    RVPPSense = 119,
    RVPPPeak = 120,
    RVPPProtect = 121,
    RVPPHighLoadAlert = 122,
    RVPPLowLoadAlert = 123,
    RVPPSupOvertemp = 124,
    RVPPSupMainsError = 125,
    RVPPSupOutVoltageError = 126,
    RVPPSupOnOffStatus = 127,
    RVPPSupStartingStatus = 128,
    RVPPAmpDCOutAlert = 129,
    RVPPAmpOvertemp = 130,
    RVPPAmpOvercurrent = 131,
    RVPPDSPOutLevel = 132,
    RVPPVCEQ1 = 133,
    RVPPVCEQ2 = 134,
    RVPPVCEQ3 = 135,
    RVPPVCEQTemp = 136,
    RVPPSpeakerVCA = 137,
    RVPPAmpVCA = 138,
    RVPPVCATempTrigger = 139,
    RVPPVCAInterTrigger = 140,
    RVPPVCAPhysioTrigger = 141,
    RVPPVCATemp2Trigger = 142,
    RVPPVCAPkLim1Trigger = 143,
    RVPPVCAPkLim2Trigger = 144,
    RVPPLoadMonMode = 145,
    RVPPLoadMonFrequency = 146,
    RVPPLoadMonLevel = 147,
    RVPPLoadMonHighLimit = 148,
    RVPPLoadMonLowLimit = 149,
    RVPPPreprocEQs = 150,
    RVPPOutputEQs = 151,
    RVPPBands = 152,
    RVPPOn = 153,
    RVPPType = 154,
    RVPPFrequency = 155,
    RVPPQ = 156,
    RVPPSlope = 157,
    RVPPUsed = 158,
    RVPPThreshold = 159,
    RVPPAttack = 160,
    RVPPRelease = 161,
    RVPPInputDynamics = 162,
    RVPPOutputDynamics = 163,
    RVPPDynamics = 164,
    RVPPKnee = 165,
    RVPPRatio = 166,
    RVPPGPIOType = 167,
    RVPPFunction = 168,
    RVPPParam1 = 169,
    RVPPParam2 = 170,
    RVPPPolarity = 171,
    RVPPDevice = 65532,
    RVPPParent = 65533,
    RVPPUnknown = 65535
};
Q_ENUM_NS(RVProxyParamName)

enum RVHandlerType : quint16 {
    RVHandlerTypeNone = 0,
    RVHandlerTypeGlobal = 1,
    RVHandlerTypeMuteSolo = 2,
    RVHandlerTypeBulk = 3,
    RVHandlerTypeSense = 4,
    RVHandlerTypeEQ = 5,
    RVHandlerTypeDyn = 6,
    RVHandlerTypeLoad = 7,
    RVHandlerTypeScenes = 8,
    RVHandlerTypeTarvoFirmware = 9,
    RVHandlerTypeZrqFirmware = 10,
    RVHandlerTypeProtects = 11
};
Q_ENUM_NS(RVHandlerType)

enum RVApplyingType : quint16 {
    RVApplyingTypeNone = 0,
    RVApplyingTypeNameAndID = 1,
    RVApplyingTypeInputSetting = 2,
    RVApplyingTypeLoadMonitoring = 4,
    RVApplyingTypeGPIO = 8,
    RVApplyingTypeDeviceSetting = 16,
    RVApplyingTypeSetup = 32,
    RVApplyingTypeInpatch = 64,
    RVApplyingTypeChannelSetting = 128,
    RVApplyingTypeEQ = 256,
    RVApplyingTypeDyn = 512,
    RVApplyingTypeMute = 1024
};
Q_ENUM_NS(RVApplyingType)
Q_DECLARE_FLAGS(RVApplyingTypes, RVApplyingType)
Q_FLAG_NS(RVApplyingTypes)

enum RVProxyParamScope : qint32 {
    RVProxyParamScopeNone = 0,
    RVProxyParamScopeReadable = 1,
    RVProxyParamScopeEditable = 2,
    RVProxyParamScopeEditableOffline = 4,
    RVProxyParamScopeSaved = 8,
    RVProxyParamScopeNotifies = 16,
    RVProxyParamScopeMeter = 32,
    RVProxyParamScopeLogged = 64,
    RVProxyParamScopeAlerts = 128,
    RVProxyParamScopeAll = 65535
};
Q_ENUM_NS(RVProxyParamScope)
Q_DECLARE_FLAGS(RVProxyParamScopes, RVProxyParamScope)
Q_FLAG_NS(RVProxyParamScopes)

constexpr int kRVProxyParamNameCount = 172;
// Slots of kRVProxyParamKeys and records of kRVProxyParamDescrs.
constexpr int kRVProxyParamKeysCount = 199;
constexpr int kRVProxyParamDescrsCount = 199;
constexpr int kRVProxyTypeCount = 12;
constexpr int kRVHandlerTypeCount = 12;

// Slots 0 to 171 hold the keys of the names, 172 to 198 empty texts.
RVCOMMON_EXPORT extern const QString kRVProxyParamKeys[kRVProxyParamKeysCount];
RVCOMMON_EXPORT extern const QString RVPPDeviceKey;
RVCOMMON_EXPORT extern const QString RVPPParentKey;
RVCOMMON_EXPORT extern const QString RVPPUnknownKey;
// Key of a child id in the serialised forms of the tree.
RVCOMMON_EXPORT extern const QString RVIdKey;
RVCOMMON_EXPORT extern const QString kRVProxyTypeKeys[kRVProxyTypeCount];
RVCOMMON_EXPORT extern const QString RVProxyTypeAnyKey;
RVCOMMON_EXPORT extern const QString RVProxyTypeUnknownKey;
// Class names handed to the proxy factory.
RVCOMMON_EXPORT extern const QString kRVProxyTypeClasses[kRVProxyTypeCount];
RVCOMMON_EXPORT extern const QString kRVProxyTypeClassDefault;
RVCOMMON_EXPORT extern const QString kRVHandlerTypeKeys[kRVHandlerTypeCount];

// One parameter of one proxy type. Packed, so nextGroupIndex is misaligned: read the fields by
// value, never through a pointer or reference to a field. A container raw type marks a container
// of child proxies, RVRawTypeProxy a single sub-proxy. The flag is data that nothing reads.
#pragma pack(push, 1)
struct RVProxyParamDescr
{
    RVProxyParamName name;
    RVProxyType proxyType;
    RVParamFamily paramFamily;
    RVTransformConstants::RVRawType rawType;
    RVHandlerType handlerType;
    RVApplyingType applyingTypes; // RVApplyingType flags
    quint8 flag;
    qint32 nextGroupIndex; // first record of the next proxy-type group
};
#pragma pack(pop)
static_assert(sizeof(RVProxyParamDescr) == 25, "descriptor records are packed");

// Twelve groups, one per proxy type in the order of RVProxyType.
RVCOMMON_EXPORT extern const RVProxyParamDescr kRVProxyParamDescrs[kRVProxyParamDescrsCount];

// Key of types 0 to 11, "any" for RVProxyTypeAny, "unknown" otherwise.
RVCOMMON_EXPORT const QString* RVProxyTypeKey(RVProxyType type);
// Case-sensitive; RVProxyTypeUnknown when no key matches.
RVCOMMON_EXPORT RVProxyType RVProxyTypeFromKey(const QString& key);
// kRVProxyTypeClassDefault outside types 0 to 11; the family is not used.
RVCOMMON_EXPORT const QString* RVProxyTypeClass(
    RVProxyType type, RVFamilyUtils::RVDeviceFamily family);
// Type of the children of a container parameter; RVProxyTypeDevice for other names.
RVCOMMON_EXPORT RVProxyType RVProxyTypeForParent(RVProxyParamName name);
// The container that holds proxies of the type where that is one plain container: RVPPDevice for
// the device, RVPPUnknown where there is none.
RVCOMMON_EXPORT RVProxyParamName RVSimpleParentForProxyType(RVProxyType type);
// kRVNullString outside types 0 to 11.
RVCOMMON_EXPORT QString RVHandlerTypeKey(RVHandlerType type);
RVCOMMON_EXPORT uint qHash(RVHandlerType type, uint seed = 0);

// Slot of kRVProxyParamKeys (empty for 172 to 198), the special keys, "unknown" otherwise.
RVCOMMON_EXPORT const QString* RVProxyParamKeyFromName(RVProxyParamName name);
// The special names, else the first slot whose key matches (an empty key finds slot 172), else
// RVPPUnknown.
RVCOMMON_EXPORT RVProxyParamName RVProxyParamNameFromKey(const QString& key);
RVCOMMON_EXPORT RVProxyParamName RVProxyParamNameFromKeyCaseInsensitive(const QString& key);
// The record of the name in the group of the type; with RVProxyTypeAny or RVProxyTypeUnknown the
// first record of the name in table order. Null when there is none.
RVCOMMON_EXPORT const RVProxyParamDescr* RVProxyParamDescrForName(
    RVProxyParamName name, RVProxyType type);
RVCOMMON_EXPORT const RVProxyParamDescr* RVProxyParamDescrForKey(
    const QString& key, RVProxyType type);

} // namespace RVProxyParamConstants

Q_DECLARE_OPERATORS_FOR_FLAGS(RVProxyParamConstants::RVApplyingTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(RVProxyParamConstants::RVProxyParamScopes)
