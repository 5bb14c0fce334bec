#pragma once

#include "RVFamilyUtils.h"
#include "rvcommon_global.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// Vocabulary and command layouts of the amplifier family's binary protocol: command names, the
// keys of the items the commands carry, and where each item sits in a command's 16-bit data
// words. Built at library load, never changed afterwards; any thread may read them.
namespace RVPWXConstants {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

// Opcode commands (request/reply transactions), in opcode order. Each text equals its name.
namespace PWXOpcodeCommandName {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

RVCOMMON_EXPORT extern const QString KVB_null_command;
RVCOMMON_EXPORT extern const QString KVB_read_LCD;
RVCOMMON_EXPORT extern const QString KVB_bulk_globalsettings;
RVCOMMON_EXPORT extern const QString KVB_set_mutestatus;
RVCOMMON_EXPORT extern const QString KVB_load_revision;
RVCOMMON_EXPORT extern const QString KVB_read_cab_names;
RVCOMMON_EXPORT extern const QString KVB_set_standby;
RVCOMMON_EXPORT extern const QString KVB_bulk_settings2;
RVCOMMON_EXPORT extern const QString KVB_read_cabinet_xo_mode_list;
RVCOMMON_EXPORT extern const QString KVB_read_recall_custom;
RVCOMMON_EXPORT extern const QString KVB_identify;
RVCOMMON_EXPORT extern const QString KVB_read_write_protect;
RVCOMMON_EXPORT extern const QString KVB_eq_settings;
RVCOMMON_EXPORT extern const QString KVB_read_store_scene;
RVCOMMON_EXPORT extern const QString KVB_security;
RVCOMMON_EXPORT extern const QString KVB_save_recall_scene;
RVCOMMON_EXPORT extern const QString KVB_read_recall_setup_1;
RVCOMMON_EXPORT extern const QString KVB_read_recall_setup_2;
RVCOMMON_EXPORT extern const QString KVB_read_series_cabinet_list;

} // namespace PWXOpcodeCommandName

// Direct commands (blocks of data words read as a whole). Each text equals its name.
namespace PWXDirectCommandName {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

RVCOMMON_EXPORT extern const QString Amp_status;
RVCOMMON_EXPORT extern const QString Debug;
RVCOMMON_EXPORT extern const QString Leds;
RVCOMMON_EXPORT extern const QString Sense_Info;
RVCOMMON_EXPORT extern const QString VU_meters;

} // namespace PWXDirectCommandName

// Items of the opcode commands. A text is its name with the first letter lowered (unless the
// name begins with an abbreviation such as "LCD", "GPIO" or "XO"); a name ending in "Pattern"
// holds "%1" there, filled with QString::arg and a channel, band or setup number from 1.
namespace PWXOpcodeInfoKey {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

// KVB_read_LCD
RVCOMMON_EXPORT extern const QString LCDPartToRead;
RVCOMMON_EXPORT extern const QString LCD;
// KVB_bulk_globalsettings
RVCOMMON_EXPORT extern const QString None;
RVCOMMON_EXPORT extern const QString Reserved;
RVCOMMON_EXPORT extern const QString SecurityStatus;
RVCOMMON_EXPORT extern const QString GPIOMode;
RVCOMMON_EXPORT extern const QString SceneNumber;
// KVB_load_revision
RVCOMMON_EXPORT extern const QString MainOrBoot;
// KVB_bulk_settings2
RVCOMMON_EXPORT extern const QString DelayChPattern;
RVCOMMON_EXPORT extern const QString SetupNumber;
RVCOMMON_EXPORT extern const QString DelayAddChPattern;
// KVB_read_cabinet_xo_mode_list
RVCOMMON_EXPORT extern const QString CabinetXOModeRead;
RVCOMMON_EXPORT extern const QString CabinetModeDescriptorRead;
RVCOMMON_EXPORT extern const QString XOModeDescriptorRead;
RVCOMMON_EXPORT extern const QString CabinetXONameRead;
RVCOMMON_EXPORT extern const QString XOModeCount;
// KVB_read_recall_custom
RVCOMMON_EXPORT extern const QString DescriptorChPattern;
RVCOMMON_EXPORT extern const QString XODescriptorChPattern;
// KVB_read_write_protect
RVCOMMON_EXPORT extern const QString ProtectTypeR;
RVCOMMON_EXPORT extern const QString ProtectChNumR;
RVCOMMON_EXPORT extern const QString ProtectStatus;
RVCOMMON_EXPORT extern const QString ProtectThreshold;
RVCOMMON_EXPORT extern const QString ProtectGain;
RVCOMMON_EXPORT extern const QString ProtectAttack;
RVCOMMON_EXPORT extern const QString ProtectRelease;
RVCOMMON_EXPORT extern const QString ProtectChNumW;
RVCOMMON_EXPORT extern const QString ProtectTypeW;
// KVB_eq_settings
RVCOMMON_EXPORT extern const QString EqNotOnlyOnRead;
RVCOMMON_EXPORT extern const QString EqChNumberRead;
RVCOMMON_EXPORT extern const QString EqOn;
RVCOMMON_EXPORT extern const QString EqTypeBandPattern;
RVCOMMON_EXPORT extern const QString EqOnBandPattern;
RVCOMMON_EXPORT extern const QString EqUsedBandPattern;
RVCOMMON_EXPORT extern const QString EqFreqBandPattern;
RVCOMMON_EXPORT extern const QString EqGainBandPattern;
RVCOMMON_EXPORT extern const QString EqQBandPattern;
RVCOMMON_EXPORT extern const QString EqChNumberWrite;
RVCOMMON_EXPORT extern const QString EqNotOnlyOnWrite;
// KVB_read_store_scene
RVCOMMON_EXPORT extern const QString SceneParamCopy;
RVCOMMON_EXPORT extern const QString ScenePartCopy;
RVCOMMON_EXPORT extern const QString SceneDataCopy;
RVCOMMON_EXPORT extern const QString SceneChecksumCopy;
RVCOMMON_EXPORT extern const QString TarvoSettingsRev;
RVCOMMON_EXPORT extern const QString SceneMaxPartCopy;
RVCOMMON_EXPORT extern const QString SceneParamPaste;
RVCOMMON_EXPORT extern const QString ScenePartPaste;
RVCOMMON_EXPORT extern const QString SceneDataPaste;
RVCOMMON_EXPORT extern const QString SceneChecksumPaste;
RVCOMMON_EXPORT extern const QString Zero;
RVCOMMON_EXPORT extern const QString SceneNextPartPaste;
// KVB_save_recall_scene
RVCOMMON_EXPORT extern const QString SceneParamRead;
RVCOMMON_EXPORT extern const QString SceneFamily;
RVCOMMON_EXPORT extern const QString SceneStatus;
RVCOMMON_EXPORT extern const QString SceneNameRead;
RVCOMMON_EXPORT extern const QString SceneBridgeMode;
RVCOMMON_EXPORT extern const QString SceneDescriptorChPattern;
RVCOMMON_EXPORT extern const QString SceneXODescriptorChPattern;
RVCOMMON_EXPORT extern const QString SceneParamSave;
RVCOMMON_EXPORT extern const QString SceneNameSave;
// KVB_read_recall_setup_1 and KVB_read_recall_setup_2
RVCOMMON_EXPORT extern const QString SetupParamPattern;
RVCOMMON_EXPORT extern const QString SetupFamily;
RVCOMMON_EXPORT extern const QString SetupName;
RVCOMMON_EXPORT extern const QString SetupNumberPattern;
// KVB_read_series_cabinet_list
RVCOMMON_EXPORT extern const QString CabinetSeriesParam;
RVCOMMON_EXPORT extern const QString CabinetSeriesDescriptor;
RVCOMMON_EXPORT extern const QString CabinetSeriesName;
RVCOMMON_EXPORT extern const QString CabinetSeriesCount;

} // namespace PWXOpcodeInfoKey

// Items of the Debug direct command (BridgePattern has no filled form in the tables).
namespace PWXDirectInfoKey {
Q_NAMESPACE_EXPORT(RVCOMMON_EXPORT)

RVCOMMON_EXPORT extern const QString BridgePattern;
RVCOMMON_EXPORT extern const QString AmpVCA;
RVCOMMON_EXPORT extern const QString DspOutLevel;
RVCOMMON_EXPORT extern const QString SpeakerVCA;
RVCOMMON_EXPORT extern const QString VcaInterTrigger;
RVCOMMON_EXPORT extern const QString VcaPhysioTrigger;
RVCOMMON_EXPORT extern const QString VcaPkLim1Trigger;
RVCOMMON_EXPORT extern const QString VcaPkLim2Trigger;
RVCOMMON_EXPORT extern const QString VcaTemp2Trigger;
RVCOMMON_EXPORT extern const QString VcaTempTrigger;
RVCOMMON_EXPORT extern const QString VceqPattern;
RVCOMMON_EXPORT extern const QString VceqTemp;

} // namespace PWXDirectInfoKey

// One bit range of a 16-bit data word.
struct RVPWXInfoField
{
    qint32 word;
    qint32 firstBit;
    qint32 bitCount;
};

// One item of a command. The fields of a value of several pieces follow each other in order.
// isParam: the key is the path text of the parameter whose value the item carries.
struct RVPWXInfoDescr
{
    bool isParam;
    bool mark;
    QList<RVPWXInfoField> fields;
};

using RVPWXInfoDescrMap = QMap<QString, RVPWXInfoDescr>;

struct RVPWXDirectCommandDescr
{
    bool flag;
    double interval;
    RVPWXInfoDescrMap infos;
};

struct RVPWXOpcodeCommandDescr
{
    qint32 opcode;
    bool flagA;
    bool flagB;
    double interval;
    RVPWXInfoDescrMap readRequest;
    RVPWXInfoDescrMap readReply;
    RVPWXInfoDescrMap writeRequest;
    RVPWXInfoDescrMap writeReply;
};

using RVPWXDirectCommandDescrMap = QMap<QString, RVPWXDirectCommandDescr>;
using RVPWXOpcodeCommandDescrMap = QMap<QString, RVPWXOpcodeCommandDescr>;

// Command descriptors by family, then by command name. Only RVFamilyTarvo has entries.
RVCOMMON_EXPORT extern const QMap<RVFamilyUtils::RVDeviceFamily, RVPWXDirectCommandDescrMap>
    kRVPWXDirectCommandDescrs;
RVCOMMON_EXPORT extern const QMap<RVFamilyUtils::RVDeviceFamily, RVPWXOpcodeCommandDescrMap>
    kRVPWXOpcodeCommandDescrs;

// The first parameter item (isParam) keyed p_key in the family's direct commands, commands and
// items taken in key order. On a match p_command receives the command's name and p_descr its
// descriptor, when given. A miss returns an empty descriptor (no fields) and writes neither.
// Everything returned points into kRVPWXDirectCommandDescrs.
RVCOMMON_EXPORT const RVPWXInfoDescr& RVPWXDirectInfoDescrForKey(const QString& p_key,
    RVFamilyUtils::RVDeviceFamily p_family, QString* p_command = nullptr,
    const RVPWXDirectCommandDescr** p_descr = nullptr);

} // namespace RVPWXConstants

Q_DECLARE_TYPEINFO(RVPWXConstants::RVPWXInfoField, Q_PRIMITIVE_TYPE);
