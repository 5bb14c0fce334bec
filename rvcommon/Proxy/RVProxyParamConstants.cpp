/*
 * Turns proxy types, handler types and parameter names into their texts and back, and finds the
 * descriptor record of a parameter. Key lookups go through one shared search that differs only in
 * case sensitivity, and descriptor lookups by key first become lookups by name. The key and
 * descriptor tables are only read here, so they must be built before the first call. Results are
 * mostly pointers into those tables, which the caller does not own.
 */
#include "RVProxyParamConstants.h"

#include "RVIDUtils.h"

// The tables themselves are built in RVParamModelStatics.cpp.

namespace RVProxyParamConstants {

namespace {

RVProxyParamName nameFromKey(const QString& key, Qt::CaseSensitivity sensitivity)
{
    // The parent and device names have values far above the table slots, so the loop below could
    // not produce them.
    if (key.compare(RVPPParentKey, sensitivity) == 0)
        return RVPPParent;
    if (key.compare(RVPPDeviceKey, sensitivity) == 0)
        return RVPPDevice;
    for (int slot = 0; slot < kRVProxyParamKeysCount; ++slot) {
        if (kRVProxyParamKeys[slot].compare(key, sensitivity) == 0)
            return static_cast<RVProxyParamName>(slot);
    }
    return RVPPUnknown;
}

const RVProxyParamDescr* firstRecordNamed(RVProxyParamName name, int begin, int end)
{
    // The end comes from the table's own group index, so the table size is checked as well.
    for (int index = begin; index < end && index < kRVProxyParamDescrsCount; ++index) {
        if (kRVProxyParamDescrs[index].name == name)
            return &kRVProxyParamDescrs[index];
    }
    return nullptr;
}

} // namespace

const QString* RVProxyTypeKey(RVProxyType type)
{
    // Value 254 would fail the range test below and come out as "unknown", so it is handled first.
    if (type == RVProxyTypeAny)
        return &RVProxyTypeAnyKey;
    if (type < RVProxyTypeDevice || type >= kRVProxyTypeCount)
        return &RVProxyTypeUnknownKey;
    return &kRVProxyTypeKeys[type];
}

RVProxyType RVProxyTypeFromKey(const QString& key)
{
    if (key == RVProxyTypeAnyKey)
        return RVProxyTypeAny;
    const int type = RVIndexOfString(key, kRVProxyTypeKeys, kRVProxyTypeCount, RVProxyTypeDevice);
    return type < 0 ? RVProxyTypeUnknown : static_cast<RVProxyType>(type);
}

const QString* RVProxyTypeClass(RVProxyType type, RVFamilyUtils::RVDeviceFamily /*family*/)
{
    const QString& name
        = RVStringAtIndex(type, kRVProxyTypeClasses, kRVProxyTypeCount, RVProxyTypeDevice);
    // The test compares addresses, not texts: only the shared null string selects the default
    // class, while an empty text in a table slot would be returned as it is.
    return &name == &kRVNullString ? &kRVProxyTypeClassDefault : &name;
}

RVProxyType RVProxyTypeForParent(RVProxyParamName name)
{
    switch (name) {
    case RVPPInputs:
        return RVProxyTypeInput;
    case RVPPPrepros:
        return RVProxyTypePreproc;
    case RVPPChannels:
        return RVProxyTypeChannel;
    case RVPPEQBanks:
        return RVProxyTypeEQBank;
    // Two containers share this child type, so the mapping cannot be reversed from the type alone.
    case RVPPEQ:
    case RVPPOutputEQs:
        return RVProxyTypeChannelEQ;
    case RVPPBands:
        return RVProxyTypeEQBand;
    case RVPPProtects:
        return RVProxyTypeProtect;
    case RVPPDynBanks:
        return RVProxyTypeDynBank;
    case RVPPOutputDynamics:
        return RVProxyTypeChannelDyn;
    case RVPPCompressor:
        return RVProxyTypeDynamic;
    case RVPPGPIs:
    case RVPPGPOs:
        return RVProxyTypeGPIO;
    default:
        return RVProxyTypeDevice;
    }
}

RVProxyParamName RVSimpleParentForProxyType(RVProxyType type)
{
    switch (type) {
    case RVProxyTypeDevice:
        return RVPPDevice;
    case RVProxyTypeInput:
        return RVPPInputs;
    case RVProxyTypePreproc:
        return RVPPPrepros;
    case RVProxyTypeChannel:
        return RVPPChannels;
    case RVProxyTypeEQBank:
        return RVPPEQBanks;
    case RVProxyTypeEQBand:
        return RVPPBands;
    default:
        return RVPPUnknown;
    }
}

QString RVHandlerTypeKey(RVHandlerType type)
{
    return RVStringAtIndex(type, kRVHandlerTypeKeys, kRVHandlerTypeCount, RVHandlerTypeNone);
}

uint qHash(RVHandlerType type, uint seed)
{
    return static_cast<uint>(static_cast<quint16>(type)) ^ seed;
}

const QString* RVProxyParamKeyFromName(RVProxyParamName name)
{
    if (name >= 0 && name < kRVProxyParamKeysCount)
        return &kRVProxyParamKeys[name];
    if (name == RVPPParent)
        return &RVPPParentKey;
    if (name == RVPPDevice)
        return &RVPPDeviceKey;
    return &RVPPUnknownKey;
}

RVProxyParamName RVProxyParamNameFromKey(const QString& key)
{
    return nameFromKey(key, Qt::CaseSensitive);
}

RVProxyParamName RVProxyParamNameFromKeyCaseInsensitive(const QString& key)
{
    return nameFromKey(key, Qt::CaseInsensitive);
}

const RVProxyParamDescr* RVProxyParamDescrForName(RVProxyParamName name, RVProxyType type)
{
    // Special names such as RVPPDevice (65532) end here, since they lie above the record count.
    if (name < 0 || name >= kRVProxyParamDescrsCount)
        return nullptr;
    if (type == RVProxyTypeAny || type == RVProxyTypeUnknown)
        return firstRecordNamed(name, 0, kRVProxyParamDescrsCount);
    // Hops from the first record of one group to the first of the next and compares only that
    // record's type. This relies on the records of a type lying together.
    int begin = 0;
    while (begin < kRVProxyParamDescrsCount) {
        const RVProxyParamDescr& head = kRVProxyParamDescrs[begin];
        const int end = head.nextGroupIndex;
        // The matching group settles the answer: a name it lacks gives null even if another group
        // has it.
        if (head.proxyType == type)
            return firstRecordNamed(name, begin, end);
        // A group index that does not move forward would keep the loop running for ever.
        if (end <= begin)
            break;
        begin = end;
    }
    return nullptr;
}

const RVProxyParamDescr* RVProxyParamDescrForKey(const QString& key, RVProxyType type)
{
    return RVProxyParamDescrForName(RVProxyParamNameFromKey(key), type);
}

} // namespace RVProxyParamConstants
