/*
 * Checks the lookup tables that turn parameter names, proxy types and handler types into text keys
 * and back, and the packed descriptor records found by name or key. The table-driven tests come in
 * pairs: a _data slot adds rows, and QtTest runs the slot of the same name once per row.
 * Enumerators travel through the rows as int and are cast back just before the call. Expected
 * records are plain indexes into kRVProxyParamDescrs, so kGroups, the rows and the indexed checks
 * must move together when a record is inserted.
 */
#include "RVIDUtils.h"
#include "RVProxyParamConstants.h"

#include <QMetaEnum>
#include <QSet>
#include <QtTest>

using namespace RVProxyParamConstants;
using namespace RVTransformConstants;

namespace {

// Fields of the packed records are copied out before use: a reference to one is misaligned.
struct Group
{
    // The range is half-open: begin is the first record of the group and end is one past the last.
    // The input group {88, 92} covers records 88 to 91.
    int begin;
    int end;
    int type;
};

// The ranges follow the table without gaps: each group begins where the one before it ends, from 0
// to 199. descriptorTableIntegrity relies on this to visit each record once. One more channel
// record would raise 161 and shift the later bounds too.
const QList<Group> kGroups = {
    {0, 88, RVProxyTypeDevice},
    {88, 92, RVProxyTypeInput},
    {92, 96, RVProxyTypePreproc},
    {96, 161, RVProxyTypeChannel},
    {161, 164, RVProxyTypeEQBank},
    {164, 166, RVProxyTypeChannelEQ},
    {166, 173, RVProxyTypeEQBand},
    {173, 180, RVProxyTypeProtect},
    {180, 183, RVProxyTypeDynBank},
    {183, 185, RVProxyTypeChannelDyn},
    {185, 194, RVProxyTypeDynamic},
    {194, 199, RVProxyTypeGPIO},
};

// Pointer subtraction gives the position, which is defined only for a pointer into
// kRVProxyParamDescrs. A null result becomes -1, so a data row can expect a miss with a plain
// number.
int recordIndex(const RVProxyParamDescr* descr)
{
    return descr ? static_cast<int>(descr - kRVProxyParamDescrs) : -1;
}

} // namespace

class TestRVProxyParamConstants : public QObject
{
    Q_OBJECT

private slots:
    // A key cannot be derived from its enumerator: RVPPOutputEQs, for one, goes with
    // "channelsBands". The rows therefore spell out both sides.
    void keysAndNamesBothWays_data()
    {
        QTest::addColumn<int>("name");
        QTest::addColumn<QString>("key");

        QTest::newRow("first") << int(RVPPProxyID) << "proxyId";
        QTest::newRow("passwordNew") << int(RVPPNewPassword) << "passwordNew";
        QTest::newRow("cab") << int(RVPPCabName) << "cab";
        QTest::newRow("channelsBands") << int(RVPPOutputEQs) << "channelsBands";
        QTest::newRow("relese") << int(RVPPRelease) << "relese";
        QTest::newRow("inputDyns") << int(RVPPInputDynamics) << "inputDyns";
        QTest::newRow("outputDyns") << int(RVPPOutputDynamics) << "outputDyns";
        QTest::newRow("Q") << int(RVPPQ) << "Q";
        // Bare numbers pin the enumerator values, so renumbering the names breaks this row and the
        // next even if the key table is moved along with them.
        QTest::newRow("channels") << 6 << "channels";
        QTest::newRow("gain") << 89 << "gain";
        QTest::newRow("last") << int(RVPPPolarity) << "polarity";
        QTest::newRow("device") << int(RVPPDevice) << "device";
        QTest::newRow("parent") << int(RVPPParent) << "parent";
    }

    void keysAndNamesBothWays()
    {
        QFETCH(int, name);
        QFETCH(QString, key);

        QCOMPARE(*RVProxyParamKeyFromName(static_cast<RVProxyParamName>(name)), key);
        QCOMPARE(int(RVProxyParamNameFromKey(key)), name);
        // Upper-casing turns "passwordNew" into "PASSWORDNEW", which only a lookup that ignores
        // case can match. For "Q" it changes nothing, so specialAndUnknownNames tries the
        // lower-case form.
        QCOMPARE(int(RVProxyParamNameFromKeyCaseInsensitive(key.toUpper())), name);
    }

    // The set catches a key stored twice, where a search by key could give back just one of the
    // two slots. The round trip then shows that each key leads back to its own slot.
    void everyKeyIsDistinctAndNamesItsSlot()
    {
        QSet<QString> keys;
        for (int slot = 0; slot < kRVProxyParamNameCount; ++slot) {
            const QString key = *RVProxyParamKeyFromName(static_cast<RVProxyParamName>(slot));
            QVERIFY2(!key.isEmpty(), qPrintable(QString::number(slot)));
            QVERIFY2(!keys.contains(key), qPrintable(key));
            keys.insert(key);
            QCOMPARE(int(RVProxyParamNameFromKey(key)), slot);
        }
        // Slots past the used ones are padding: the lookup still returns a pointer that can be
        // dereferenced, and the string behind it is empty.
        for (int slot = kRVProxyParamNameCount; slot < kRVProxyParamKeysCount; ++slot)
            QVERIFY(RVProxyParamKeyFromName(static_cast<RVProxyParamName>(slot))->isEmpty());
    }

    void specialAndUnknownNames()
    {
        // A null key gives 172, the number that descriptorLookups_data uses for its empty slot,
        // and not RVPPUnknown (65535). A caller that tests only for RVPPUnknown does not catch a
        // null key.
        QCOMPARE(int(RVProxyParamNameFromKey(QString())), 172);
        QCOMPARE(int(RVProxyParamNameFromKey(QStringLiteral(""))), 172);
        QCOMPARE(int(RVProxyParamNameFromKey(QStringLiteral("Channels"))), int(RVPPUnknown));
        QCOMPARE(int(RVProxyParamNameFromKeyCaseInsensitive(QStringLiteral("Channels"))),
            int(RVPPChannels));
        QCOMPARE(int(RVProxyParamNameFromKeyCaseInsensitive(QStringLiteral("q"))), int(RVPPQ));
        QCOMPARE(int(RVProxyParamNameFromKey(QStringLiteral("q"))), int(RVPPUnknown));
        QCOMPARE(int(RVProxyParamNameFromKey(QStringLiteral("release"))), int(RVPPUnknown));
        QCOMPARE(int(RVProxyParamNameFromKey(QStringLiteral("unknown"))), int(RVPPUnknown));
        QCOMPARE(
            int(RVProxyParamNameFromKeyCaseInsensitive(QStringLiteral("PARENT"))), int(RVPPParent));

        // Names outside the table give a pointer to "unknown", not null, so the result can be
        // dereferenced without a test. The -1 below makes sure that the lower bound is checked as
        // well as the upper one.
        QCOMPARE(*RVProxyParamKeyFromName(static_cast<RVProxyParamName>(199)),
            QStringLiteral("unknown"));
        QCOMPARE(*RVProxyParamKeyFromName(static_cast<RVProxyParamName>(200)),
            QStringLiteral("unknown"));
        QCOMPARE(
            *RVProxyParamKeyFromName(static_cast<RVProxyParamName>(-1)), QStringLiteral("unknown"));
        QCOMPARE(*RVProxyParamKeyFromName(RVPPUnknown), QStringLiteral("unknown"));
        QCOMPARE(RVIdKey, QStringLiteral("id"));
    }

    // Literal numbers 0 to 11 pin the enumerator values along with the keys. Several types share
    // the class "RVProxy", and channelDyn and dynamic share "RVDynamic", so a class name does not
    // identify a type.
    void proxyTypeKeysAndClasses_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("className");

        QTest::newRow("device") << 0 << "device"
                                << "RVDeviceProxy";
        QTest::newRow("input") << 1 << "input"
                               << "RVProxy";
        QTest::newRow("preproc") << 2 << "preproc"
                                 << "RVProxy";
        QTest::newRow("channel") << 3 << "channel"
                                 << "RVChannelProxy";
        QTest::newRow("eqBank") << 4 << "eqBank"
                                << "RVProxy";
        QTest::newRow("channelEQ") << 5 << "channelEQ"
                                   << "RVEQChannelEQ";
        QTest::newRow("eqBand") << 6 << "eqBand"
                                << "RVEQBand";
        QTest::newRow("protect") << 7 << "protect"
                                 << "RVProxy";
        QTest::newRow("dynBank") << 8 << "dynBank"
                                 << "RVProxy";
        QTest::newRow("channelDyn") << 9 << "channelDyn"
                                    << "RVDynamic";
        QTest::newRow("dynamic") << 10 << "dynamic"
                                 << "RVDynamic";
        QTest::newRow("gpio") << 11 << "gpio"
                              << "RVProxy";
    }

    void proxyTypeKeysAndClasses()
    {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(QString, className);

        const auto proxyType = static_cast<RVProxyType>(type);
        QCOMPARE(*RVProxyTypeKey(proxyType), key);
        QCOMPARE(int(RVProxyTypeFromKey(key)), type);
        // A known family and the unknown one must give the same class, so the class name can be
        // had before the family is determined.
        QCOMPARE(*RVProxyTypeClass(proxyType, RVFamilyUtils::RVFamilyZrq), className);
        QCOMPARE(*RVProxyTypeClass(proxyType, RVFamilyUtils::RVFamilyUnknown), className);
    }

    // RVProxyTypeAny is 254, far past the last type (11), yet it has a key that reads back. Values
    // such as 12 and -1 fall back to "unknown", and letter case has to match exactly.
    void proxyTypeSpecialsAndOutOfRange()
    {
        QCOMPARE(*RVProxyTypeKey(RVProxyTypeAny), QStringLiteral("any"));
        QCOMPARE(*RVProxyTypeKey(RVProxyTypeUnknown), QStringLiteral("unknown"));
        QCOMPARE(*RVProxyTypeKey(static_cast<RVProxyType>(12)), QStringLiteral("unknown"));
        QCOMPARE(*RVProxyTypeKey(static_cast<RVProxyType>(-1)), QStringLiteral("unknown"));
        QCOMPARE(int(RVProxyTypeFromKey(QStringLiteral("any"))), int(RVProxyTypeAny));
        QCOMPARE(int(RVProxyTypeFromKey(QStringLiteral("ANY"))), int(RVProxyTypeUnknown));
        QCOMPARE(int(RVProxyTypeFromKey(QStringLiteral("Gpio"))), int(RVProxyTypeUnknown));
        QCOMPARE(int(RVProxyTypeFromKey(QStringLiteral("unknown"))), int(RVProxyTypeUnknown));
        QCOMPARE(int(RVProxyTypeFromKey(QString())), int(RVProxyTypeUnknown));
        QCOMPARE(*RVProxyTypeClass(static_cast<RVProxyType>(12), RVFamilyUtils::RVFamilyZrq),
            QStringLiteral("RVProxy"));
        QCOMPARE(*RVProxyTypeClass(RVProxyTypeAny, RVFamilyUtils::RVFamilyZrq),
            kRVProxyTypeClassDefault);
        QCOMPARE(*RVProxyTypeClass(static_cast<RVProxyType>(-1), RVFamilyUtils::RVFamilyZrq),
            QStringLiteral("RVProxy"));
    }

    // Several names can lead to one type: eq and channelsBands both give the channel EQ type, gpis
    // and gpos both give GPIO. From the device row on the answer is RVProxyTypeDevice, even for
    // the plain value gain, so that answer does not prove that a name is a container.
    void containersAndTheirProxyTypes_data()
    {
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("childType");

        QTest::newRow("inputs") << int(RVPPInputs) << int(RVProxyTypeInput);
        QTest::newRow("prepros") << int(RVPPPrepros) << int(RVProxyTypePreproc);
        QTest::newRow("channels") << int(RVPPChannels) << int(RVProxyTypeChannel);
        QTest::newRow("eqBanks") << int(RVPPEQBanks) << int(RVProxyTypeEQBank);
        QTest::newRow("eq") << int(RVPPEQ) << int(RVProxyTypeChannelEQ);
        QTest::newRow("channelsBands") << int(RVPPOutputEQs) << int(RVProxyTypeChannelEQ);
        QTest::newRow("bands") << int(RVPPBands) << int(RVProxyTypeEQBand);
        QTest::newRow("protects") << int(RVPPProtects) << int(RVProxyTypeProtect);
        QTest::newRow("dynBanks") << int(RVPPDynBanks) << int(RVProxyTypeDynBank);
        QTest::newRow("outputDyns") << int(RVPPOutputDynamics) << int(RVProxyTypeChannelDyn);
        QTest::newRow("compressor") << int(RVPPCompressor) << int(RVProxyTypeDynamic);
        QTest::newRow("gpis") << int(RVPPGPIs) << int(RVProxyTypeGPIO);
        QTest::newRow("gpos") << int(RVPPGPOs) << int(RVProxyTypeGPIO);
        QTest::newRow("device") << int(RVPPDevice) << int(RVProxyTypeDevice);
        QTest::newRow("preprocEQs") << int(RVPPPreprocEQs) << int(RVProxyTypeDevice);
        QTest::newRow("inputDyns") << int(RVPPInputDynamics) << int(RVProxyTypeDevice);
        QTest::newRow("dynamics") << int(RVPPDynamics) << int(RVProxyTypeDevice);
        QTest::newRow("scenes") << int(RVPPScenes) << int(RVProxyTypeDevice);
        QTest::newRow("gain") << int(RVPPGain) << int(RVProxyTypeDevice);
    }

    void containersAndTheirProxyTypes()
    {
        QFETCH(int, name);
        QFETCH(int, childType);

        QCOMPARE(int(RVProxyTypeForParent(static_cast<RVProxyParamName>(name))), childType);
    }

    // This is the way back from a type to its container, which is not a full inverse. Bands gives
    // the EQ band type and that type gives bands again, but the channel EQ type has two containers
    // and gives RVPPUnknown. Callers must be ready for that result even with a valid type.
    void simpleParents()
    {
        const QList<QPair<int, int>> expected = {
            {RVProxyTypeDevice, RVPPDevice},
            {RVProxyTypeInput, RVPPInputs},
            {RVProxyTypePreproc, RVPPPrepros},
            {RVProxyTypeChannel, RVPPChannels},
            {RVProxyTypeEQBank, RVPPEQBanks},
            {RVProxyTypeChannelEQ, RVPPUnknown},
            {RVProxyTypeEQBand, RVPPBands},
            {RVProxyTypeProtect, RVPPUnknown},
            {RVProxyTypeDynBank, RVPPUnknown},
            {RVProxyTypeChannelDyn, RVPPUnknown},
            {RVProxyTypeDynamic, RVPPUnknown},
            {RVProxyTypeGPIO, RVPPUnknown},
            {RVProxyTypeAny, RVPPUnknown},
            {RVProxyTypeUnknown, RVPPUnknown},
        };
        for (const auto& pair : expected) {
            QCOMPARE(
                int(RVSimpleParentForProxyType(static_cast<RVProxyType>(pair.first))), pair.second);
        }
    }

    void handlerTypes()
    {
        // The position in the list is the enumerator value: "eq" stands at 5 and "protects" at 11.
        // A new handler type belongs at its own number, and the first value out of range, 12
        // below, moves with it.
        const QStringList keys = {"none", "globalSettings", "muteSolo", "bulkSettings", "sense",
            "eq", "dyn", "loadAndSetup", "scenes", "tarvoFirmware", "zrqFirmware", "protects"};
        for (int type = 0; type < keys.size(); ++type)
            QCOMPARE(RVHandlerTypeKey(static_cast<RVHandlerType>(type)), keys.at(type));
        // Unlike the other key lookups, this one answers a value out of range with a null string
        // instead of "unknown".
        QVERIFY(RVHandlerTypeKey(static_cast<RVHandlerType>(12)).isNull());
        QVERIFY(RVHandlerTypeKey(static_cast<RVHandlerType>(0xffff)).isNull());

        // The hash combines value and seed: 11 with seed 0 stays 11, and 5 with 0xf0 gives 0xf5.
        QCOMPARE(qHash(RVHandlerTypeProtects, 0u), 11u);
        QCOMPARE(qHash(RVHandlerTypeEQ, 0xf0u), 0xf5u);
        QSet<RVHandlerType> set {RVHandlerTypeEQ, RVHandlerTypeDyn, RVHandlerTypeEQ};
        QCOMPARE(set.size(), 2);
    }

    // The record column is a table index, or -1 for a miss. Gain has records at 90 (input), 101
    // (channel) and 193 (dynamic); asking with the type any or unknown gives 90, the lowest of
    // them, while asking for a device gain finds nothing.
    void descriptorLookups_data()
    {
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("record");

        QTest::newRow("channel gain") << int(RVPPGain) << int(RVProxyTypeChannel) << 101;
        QTest::newRow("any gain: the input's") << int(RVPPGain) << int(RVProxyTypeAny) << 90;
        QTest::newRow("unknown type gain") << int(RVPPGain) << int(RVProxyTypeUnknown) << 90;
        QTest::newRow("no device gain") << int(RVPPGain) << int(RVProxyTypeDevice) << -1;
        QTest::newRow("eqBand type") << int(RVPPType) << int(RVProxyTypeEQBand) << 166;
        QTest::newRow("no channel type") << int(RVPPType) << int(RVProxyTypeChannel) << -1;
        QTest::newRow("first record") << int(RVPPProxyID) << int(RVProxyTypeDevice) << 0;
        QTest::newRow("last record") << int(RVPPPolarity) << int(RVProxyTypeGPIO) << 198;
        QTest::newRow("dynamic gain") << int(RVPPGain) << int(RVProxyTypeDynamic) << 193;
        QTest::newRow("protect relese") << int(RVPPRelease) << int(RVProxyTypeProtect) << 177;
        QTest::newRow("channel identifying")
            << int(RVPPIdentifying) << int(RVProxyTypeChannel) << 155;
        QTest::newRow("any identifying: the device's")
            << int(RVPPIdentifying) << int(RVProxyTypeAny) << 15;
        // From here on each row must miss: a type without a group, names without a record, an
        // empty slot and a negative index. None of them may cause a read outside the table.
        QTest::newRow("type outside the table") << int(RVPPGain) << 12 << -1;
        QTest::newRow("device name") << int(RVPPDevice) << int(RVProxyTypeAny) << -1;
        QTest::newRow("unknown name") << int(RVPPUnknown) << int(RVProxyTypeDevice) << -1;
        QTest::newRow("empty slot") << 172 << int(RVProxyTypeAny) << -1;
        QTest::newRow("negative name") << -1 << int(RVProxyTypeAny) << -1;
    }

    void descriptorLookups()
    {
        QFETCH(int, name);
        QFETCH(int, type);
        QFETCH(int, record);

        const auto paramName = static_cast<RVProxyParamName>(name);
        const auto proxyType = static_cast<RVProxyType>(type);
        QCOMPARE(recordIndex(RVProxyParamDescrForName(paramName, proxyType)), record);
        // A name outside the slots may not survive the detour through its key: -1 gives "unknown",
        // which leads to RVPPUnknown. Such names are looked up by name only.
        if (name >= 0 && name < kRVProxyParamNameCount) {
            QCOMPARE(recordIndex(
                         RVProxyParamDescrForKey(*RVProxyParamKeyFromName(paramName), proxyType)),
                record);
        }
    }

    void descriptorFields()
    {
        const RVProxyParamDescr* type = RVProxyParamDescrForName(RVPPType, RVProxyTypeEQBand);
        QVERIFY(type);
        const RVRawType rawType = type->rawType;
        QCOMPARE(rawType, RVRawTypeEQType);

        // Records are taken by fixed index from here on, so inserting one earlier in the table
        // shifts what these checks see.
        const RVProxyParamDescr record = kRVProxyParamDescrs[16]; // "networkDelayCompens"
        QCOMPARE(int(record.name), int(RVPPNetworkDelayCompens));
        QCOMPARE(int(record.proxyType), int(RVProxyTypeDevice));
        QCOMPARE(int(record.paramFamily), int(RVParamFamilyNone));
        QCOMPARE(int(record.rawType), int(RVRawTypeTime));
        QCOMPARE(int(record.handlerType), int(RVHandlerTypeGlobal));
        QCOMPARE(
            RVApplyingTypes(record.applyingTypes), RVApplyingTypes(RVApplyingTypeInputSetting));
        QCOMPARE(int(record.flag), 1);
        QCOMPARE(int(record.nextGroupIndex), 88);

        const RVProxyParamDescr eq = kRVProxyParamDescrs[95];
        QCOMPARE(int(eq.rawType), int(RVRawTypeProxy));
        QCOMPARE(int(eq.applyingTypes), int(RVApplyingTypeEQ));
        const RVProxyParamDescr bands = kRVProxyParamDescrs[164];
        QVERIFY(RVRawTypeIsAContainer(bands.rawType));
        QCOMPARE(int(kRVProxyParamDescrs[102].applyingTypes), int(RVApplyingTypeMute));
        QCOMPARE(int(kRVProxyParamDescrs[196].applyingTypes), int(RVApplyingTypeGPIO));
        QCOMPARE(int(kRVProxyParamDescrs[157].rawType), int(RVRawTypeFreq));
        QCOMPARE(int(kRVProxyParamDescrs[140].rawType), int(RVRawTypeRaw));
        QCOMPARE(int(kRVProxyParamDescrs[75].rawType), int(RVRawTypeColor));
    }

    void descriptorTableIntegrity()
    {
        // The odd size shows that the record has no padding. Neighbours lie 25 bytes apart, so a
        // field of 2 or 4 bytes can start at an odd address.
        QCOMPARE(int(sizeof(RVProxyParamDescr)), 25);
        int flags = 0;
        for (const Group& group : kGroups) {
            // The set starts fresh for each group because a name is unique only within its proxy
            // type; gain occurs in several groups.
            QSet<int> names;
            for (int index = group.begin; index < group.end; ++index) {
                const RVProxyParamDescr record = kRVProxyParamDescrs[index];
                const int name = record.name;
                const QString where = QStringLiteral("record %1").arg(index);
                QVERIFY2(int(record.proxyType) == group.type, qPrintable(where));
                // Each record stores where the next group starts: records 96 to 160, for example,
                // must hold 161.
                QVERIFY2(int(record.nextGroupIndex) == group.end, qPrintable(where));
                QVERIFY2(name >= 0 && name < kRVProxyParamNameCount, qPrintable(where));
                QVERIFY2(!names.contains(name), qPrintable(where));
                QVERIFY2(int(record.flag) == 0 || int(record.flag) == 1, qPrintable(where));
                QVERIFY2(int(record.handlerType) < kRVHandlerTypeCount, qPrintable(where));
                names.insert(name);
                // The flag was just shown to be 0 or 1, so the sum is the number of records that
                // have it set.
                flags += record.flag;
                QCOMPARE(
                    recordIndex(RVProxyParamDescrForName(record.name, record.proxyType)), index);
            }
        }
        // Ties the ranges to the real table size: a record appended without extending kGroups
        // would otherwise go unchecked.
        QCOMPARE(kGroups.last().end, kRVProxyParamDescrsCount);
        QCOMPARE(flags, 102);
    }

    void enumeratorNamesThroughTheMetaObject()
    {
        // The constants live in a namespace, so an enum can be found by text here only if it is
        // registered with the namespace's meta-object.
        const QMetaObject& meta = RVProxyParamConstants::staticMetaObject;
        QCOMPARE(QByteArray(meta.className()), QByteArray("RVProxyParamConstants"));
        for (const char* name :
            {"RVProxyType", "RVParamFamily", "RVProxyParamName", "RVHandlerType", "RVApplyingType",
                "RVProxyParamScope", "RVApplyingTypes", "RVProxyParamScopes"}) {
            QVERIFY2(meta.indexOfEnumerator(name) >= 0, name);
        }

        const QMetaEnum names = QMetaEnum::fromType<RVProxyParamName>();
        // The enum has three more names than the table has slots; RVPPDevice and RVPPUnknown below
        // have values far outside it.
        QCOMPARE(names.keyCount(), kRVProxyParamNameCount + 3);
        QCOMPARE(QByteArray(names.valueToKey(RVPPOutputEQs)), QByteArray("RVPPOutputEQs"));
        QCOMPARE(names.keyToValue("RVPPDevice"), 65532);
        QCOMPARE(names.keyToValue("RVPPUnknown"), 65535);
        QCOMPARE(QByteArray(QMetaEnum::fromType<RVProxyType>().valueToKey(254)),
            QByteArray("RVProxyTypeAny"));
        QCOMPARE(QMetaEnum::fromType<RVParamFamily>().keyToValue("RVParamFamilyConst"), 254);
        QCOMPARE(QByteArray(QMetaEnum::fromType<RVHandlerType>().valueToKey(11)),
            QByteArray("RVHandlerTypeProtects"));

        const QMetaEnum applying = meta.enumerator(meta.indexOfEnumerator("RVApplyingTypes"));
        QVERIFY(applying.isFlag());
        // The text is split at the bar and the values are ORed: 1280 is 0x500, or 0x400 and 0x100
        // together.
        QCOMPARE(applying.keysToValue("RVApplyingTypeEQ|RVApplyingTypeMute"), 1280);
        const QMetaEnum scopes = meta.enumerator(meta.indexOfEnumerator("RVProxyParamScopes"));
        QVERIFY(scopes.isFlag());
        QCOMPARE(scopes.keyToValue("RVProxyParamScopeAll"), 65535);
        QCOMPARE(int(sizeof(RVHandlerType)), 2);
        QCOMPARE(int(sizeof(RVApplyingType)), 2);
        QCOMPARE(int(sizeof(RVProxyParamName)), 4);
    }
};

// No application object is created, so a test that needs an event loop does not belong here.
QTEST_APPLESS_MAIN(TestRVProxyParamConstants)
#include "tst_rvproxyparamconstants.moc"
