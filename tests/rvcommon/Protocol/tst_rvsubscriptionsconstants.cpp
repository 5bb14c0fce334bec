/*
 * Checks a constant table of subscription records and the lookups that read it. The records come
 * in triples, one per protocol slot, so a parameter starts at a multiple of three and the slot
 * number picks the record within its triple. The tests compare the table with hand-written
 * expectations for group bounds, Dedazir2 lists and chosen full records, then check its strings
 * against the text and binary command tables. The last tests run the lookups by name and by state
 * and compare the indices they give. The slots share only constant data, so they need no order
 * among themselves.
 */
#include "RVPWXConstants.h"
#include "RVSCPNameEquivalents.h"
#include "RVSubscriptionsConstants.h"

#include <QtTest>

using namespace RVSubscriptionsConstants;
using namespace RVProxyParamConstants;
using namespace RVFamilyUtils;

namespace {

// The last entry of kGroups ends at 525 and groupsAndSkipLinks compares that end with this count,
// so adding records means moving both.
constexpr int kCount = kRVSimpleSubscriptionDescrsCount;

// The index is not checked here, so callers keep it from 0 to kCount - 1.
const RVSimpleSubscriptionDescr& record(int index)
{
    return kRVSimpleSubscriptionDescrs[index];
}

// Turns a lookup result into a table position so that failures print as numbers. The subtraction
// is defined only for a pointer into this same table; null becomes -1, which the data rows use for
// "not found".
int indexOf(const RVSimpleSubscriptionDescr* descr)
{
    return descr ? int(descr - kRVSimpleSubscriptionDescrs) : -1;
}

// One run of records with the same family and proxy type, given as the half-open range from first
// to end. The Tarvo device run 0 to 69 holds 69 / 3 = 23 parameters.
struct Group
{
    RVDeviceFamily family;
    RVProxyType type;
    int first;
    int end;
    int parameters;
    // Start of the following family, the same for each run of one family: the three Tarvo runs all
    // give 153. For the last family it is the table size, 525.
    int nextFamily;
};

// The runs must stay in table order without gaps, because groupsAndSkipLinks walks them with one
// running index. The order of proxy types differs by family: Tarvo has Input before Channel, Zrq
// has Channel before Input.
const QList<Group> kGroups = {
    {RVFamilyTarvo, RVProxyTypeDevice, 0, 69, 23, 153},
    {RVFamilyTarvo, RVProxyTypeInput, 69, 72, 1, 153},
    {RVFamilyTarvo, RVProxyTypeChannel, 72, 153, 27, 153},
    {RVFamilyZrq, RVProxyTypeDevice, 153, 183, 10, 213},
    {RVFamilyZrq, RVProxyTypeChannel, 183, 207, 8, 213},
    {RVFamilyZrq, RVProxyTypeInput, 207, 210, 1, 213},
    {RVFamilyZrq, RVProxyTypePreproc, 210, 213, 1, 213},
    {RVFamilyDedazir2, RVProxyTypeDevice, 213, 393, 60, 525},
    {RVFamilyDedazir2, RVProxyTypeInput, 393, 402, 3, 525},
    {RVFamilyDedazir2, RVProxyTypeChannel, 402, 495, 31, 525},
    {RVFamilyDedazir2, RVProxyTypeEQBand, 495, 513, 6, 525},
    {RVFamilyDedazir2, RVProxyTypeGPIO, 513, 525, 4, 525},
};

// The strings that vary between records. The fourth one, extra, is left out because compareSlot
// expects it to be empty in each record it checks.
struct Slot
{
    QString verb;
    QString item;
    QString argument;
};

// Dedazir2: five lists, one default slot and the exceptions, written again from the rule.
const QList<QPair<RVProxyType, QList<RVProxyParamName>>> kDedazir2Lists = {
    {RVProxyTypeDevice,
        {RVPPGPIOMode, RVPPGPIOStatus, RVPPRevision, RVPPBootFirmwareVersion,
            RVPPBoot2FirmwareVersion, RVPPDataVersion, RVPPSceneVersion, RVPPLockedFrontPanel,
            RVPPLockedRemote, RVPPStandBy, RVPPAnalogFallback, RVPPDigitalMuxStatus,
            RVPPDigitalSync, RVPPOvermute, RVPPDelayUnit, RVPPBridgeMode, RVPPSetupNumber, RVPPLoad,
            RVPPSceneNumber, RVPPMainsAVoltage, RVPPMainsBVoltage, RVPPSupAVoltage, RVPPSupBVoltage,
            RVPPMutingOutput, RVPPLimitingOutput, RVPPAmpProtect, RVPPSupAMainsError,
            RVPPSupBMainsError, RVPPSupAOutVoltageError, RVPPSupBOutVoltageError, RVPPSupAOvertemp,
            RVPPSupBOvertemp, RVPPFan1NotRotated, RVPPFan2NotRotated, RVPPFan3NotRotated,
            RVPPIdentifying, RVPPName, RVPPDeviceID, RVPPLockAskPassword, RVPPLockMuteAvailable,
            RVPPLockReadOnly, RVPPInactiveTimeout, RVPPSleepTimeout, RVPPEditingLuminosity,
            RVPPInactiveLuminosity, RVPPAlertLuminosity, RVPPTintColor, RVPPTintColorFactoryIndex,
            RVPPTintColorDependsOnGroup, RVPPPreferredRemoteClient, RVPPOutputMode,
            RVPPDanteLatency, RVPPDantePortMode, RVPPEnergySaverEnabled, RVPPEnergySaverMute,
            RVPPEnergySaverInterval, RVPPEnergySaverThreshold, RVPPVeskMode, RVPPLogAvgInterval,
            RVPPEnergySaverInLevel}},
    {RVProxyTypeInput, {RVPPLevel, RVPPGain, RVPPDelay}},
    {RVProxyTypeChannel,
        {RVPPMute, RVPPDelay, RVPPVolume, RVPPGain, RVPPAirAbsorption, RVPPArrayEQLow,
            RVPPArrayEQHigh, RVPPInpatch, RVPPDescriptor, RVPPBridged, RVPPOutVoltage,
            RVPPOutCurrent, RVPPDispLevel, RVPPTempLevel, RVPPProtectLevel, RVPPImpedance, RVPPPeak,
            RVPPSense, RVPPProtect, RVPPAmpTemp, RVPPHighLoadAlert, RVPPLowLoadAlert,
            RVPPAmpDCOutAlert, RVPPAmpOvertemp, RVPPIdentifying, RVPPEQOn, RVPPLoadMonMode,
            RVPPLoadMonFrequency, RVPPLoadMonLevel, RVPPLoadMonHighLimit, RVPPLoadMonLowLimit}},
    {RVProxyTypeEQBand, {RVPPUsed, RVPPOn, RVPPType, RVPPFrequency, RVPPGain, RVPPQ}},
    {RVProxyTypeGPIO, {RVPPFunction, RVPPParam1, RVPPParam2, RVPPPolarity}},
};

// A departure from the default Dedazir2 slot, which is the verb "get", no item, no argument and
// mask 0.
struct Exception
{
    int first;
    // Inclusive, unlike Group::end: 282 to 315 stands for (315 - 282) / 3 + 1 = 12 parameters.
    int last; // every third index from first
    Slot slot;
    // Expected stateMask. Some entries repeat the default strings and are listed for their mask
    // alone, such as 234 with 0x1C.
    quint32 mask;
};

// Indices name the first record of a triple, so they equal 213 plus three times the position in
// kDedazir2Lists. RVPPStandBy is at position 9 of the device list, hence 213 + 27 = 240. Inserting
// a name into a list shifts the index of each later entry here.
const QList<Exception> kDedazir2Exceptions = {
    {216, 216, {"mtr", "", ""}, 0},
    {219, 219, {"devinfo", "paramsetver", ""}, 0x04},
    {222, 222, {"devinfo", "version", "BOOT"}, 0x04},
    {225, 225, {"devinfo", "version", "BOOT2"}, 0x04},
    {228, 228, {"devinfo", "version", "CURRENT"}, 0x04},
    {231, 231, {"devinfo", "version", "SCENE"}, 0x04},
    {234, 234, {"get", "", ""}, 0x1C},
    {237, 237, {"get", "", ""}, 0x1C},
    {240, 240, {"get", "AMP:Power", ""}, 0x3C},
    {258, 258, {"get", "AMP:Ch/Link", "x"}, 0},
    {264, 264, {"devinfo", "version", ""}, 0},
    {267, 267, {"sscurrent", "", ""}, 0},
    {282, 315, {"get", "Tarvo:AlertStatus", ""}, 0},
    {318, 318, {"get", "", ""}, 0x10},
    {321, 321, {"devinfo", "devicename", ""}, 0x3C},
    {324, 324, {"devinfo", "deviceid", ""}, 0x3C},
    {360, 360, {"get", "", ""}, 0x10},
    {375, 375, {"get", "", ""}, 0x1C},
    {390, 390, {"mtr", "", ""}, 0},
    {393, 393, {"mtr", "", ""}, 0},
    {429, 429, {"get", "", ""}, 0x18},
    {432, 447, {"mtr", "", ""}, 0},
    {450, 456, {"mtr", "Tarvo:Ch/Status", ""}, 0},
    {462, 471, {"get", "Tarvo:AlertStatus", ""}, 0},
};

// QVERIFY2 returns from this helper only, not from the test that called it, so a caller that loops
// must ask QTest::currentTestFailed() to stop.
void compareSlot(const RVSimpleSubscriptionDescr& descr, const Slot& slot, const char* where)
{
    QVERIFY2(descr.verb == slot.verb, where);
    QVERIFY2(descr.item == slot.item, where);
    QVERIFY2(descr.argument == slot.argument, where);
    // Extra has to be an empty string and not a null one; QString tells the two apart, though they
    // compare equal.
    QVERIFY2(descr.extra.isEmpty() && !descr.extra.isNull(), where);
}

// Accepts null strings as well as empty ones; that no string is null is checked in
// recordsComeInTriples.
bool isEmptySlot(const RVSimpleSubscriptionDescr& descr)
{
    return descr.verb.isEmpty() && descr.item.isEmpty() && descr.argument.isEmpty()
        && descr.extra.isEmpty();
}

// Copies the used part of the parents array, depth entries, into a list that can be compared as a
// whole with the chains of parentChainsFor. Order counts in that comparison.
QList<RVProxyParamName> parentsOf(const RVSCPNameEquivalent& equivalent)
{
    QList<RVProxyParamName> parents;
    for (int index = 0; index < equivalent.depth; ++index)
        parents << equivalent.parents[index];
    return parents;
}

// The parent chains under which a parameter of the proxy type has its text-protocol name.
QList<QList<RVProxyParamName>> parentChainsFor(RVProxyType type)
{
    switch (type) {
    case RVProxyTypeDevice:
        // One chain with no parents, meaning the top level. This differs from the empty result of
        // the default case, which has no chain at all.
        return {{}};
    case RVProxyTypeInput:
        return {{RVPPInputs}};
    case RVProxyTypeChannel:
        return {{RVPPChannels}};
    case RVProxyTypeEQBand:
        return {{RVPPBands, RVPPOutputEQs, RVPPEQBanks}};
    case RVProxyTypeGPIO:
        // Two chains, so a GPIO parameter needs a name under each of them, and
        // textNamesOfTheNativeSlot then expects two names instead of one.
        return {{RVPPGPIs}, {RVPPGPOs}};
    default:
        return {};
    }
}

// Gives the Tarvo command names from the opcode table or the direct table. If the family had no
// entry, value() would return an empty map and the contains() checks of the callers would fail.
QStringList commandNames(bool opcode)
{
    if (opcode)
        return RVPWXConstants::kRVPWXOpcodeCommandDescrs.value(RVFamilyTarvo).keys();
    return RVPWXConstants::kRVPWXDirectCommandDescrs.value(RVFamilyTarvo).keys();
}

} // namespace

Q_DECLARE_METATYPE(RVProtocolName)

class TestRVSubscriptionsConstants : public QObject
{
    Q_OBJECT

private slots:
    void namespaceAndRecordTypes()
    {
        const QMetaObject& meta = RVSubscriptionsConstants::staticMetaObject;
        QCOMPARE(QByteArray(meta.className()), QByteArray("RVSubscriptionsConstants"));
        // No enum of the namespace may be registered with its meta object.
        QCOMPARE(meta.enumeratorCount(), 0);
        // Two bytes, so 0xFFFF is the largest protocol value a caller can pass; lookupByName_data
        // has a row for it.
        QCOMPARE(sizeof(RVProtocolName), sizeof(quint16));
        // The values are the position in the triple plus one. The slot arithmetic in the tests
        // below depends on that.
        QCOMPARE(int(RVProtocolNative), 1);
        QCOMPARE(int(RVProtocolQzs), 2);
        QCOMPARE(int(RVProtocolGroupItem), 3);
        // Natural alignment: the strings of every record sit where a QString may be used.
        QCOMPARE(quintptr(&record(1).verb) % alignof(QString), quintptr(0));
        QCOMPARE(quintptr(&record(524).extra) % alignof(QString), quintptr(0));
    }

    // Compares the shared fields of each record with the first of its triple. Other tests rely on
    // this when they step by three or read the name and mask from one slot only.
    void recordsComeInTriples()
    {
        for (int index = 0; index < kCount; index += 3) {
            const QByteArray where = QByteArray::number(index);
            for (int slot = 0; slot < 3; ++slot) {
                const RVSimpleSubscriptionDescr& descr = record(index + slot);
                QVERIFY2(int(descr.protocol) == slot + 1, where);
                QVERIFY2(descr.family == record(index).family, where);
                QVERIFY2(descr.proxyType == record(index).proxyType, where);
                QVERIFY2(descr.paramName == record(index).paramName, where);
                QVERIFY2(descr.stateMask == record(index).stateMask, where);
                QVERIFY2(descr.nextFamilyIndex == record(index).nextFamilyIndex, where);
                QVERIFY2(descr.groupEndIndex == record(index).groupEndIndex, where);
                // Pointers keep the loop from copying the strings. Unfilled strings must be empty
                // rather than null, which is what a default-constructed QString would be.
                for (const QString* text :
                    {&descr.verb, &descr.item, &descr.argument, &descr.extra})
                    QVERIFY2(!text->isNull(), where);
                QVERIFY2(descr.extra.isEmpty(), where);
            }
        }
    }

    void groupsAndSkipLinks()
    {
        // Declared outside the loop so that it carries over from run to run; a gap or overlap
        // between runs then shows up as a mismatch with the next first.
        int index = 0;
        for (const Group& group : kGroups) {
            QCOMPARE(index, group.first);
            QCOMPARE((group.end - group.first) / 3, group.parameters);
            // Names must be unique within a run only. RVPPGain, for example, occurs in the Input,
            // Channel and EQBand runs of Dedazir2.
            QSet<int> names;
            for (; index < group.end; ++index) {
                const RVSimpleSubscriptionDescr& descr = record(index);
                QCOMPARE(descr.family, group.family);
                QCOMPARE(descr.proxyType, group.type);
                // Each record, not just the first of a run, carries both links, so they can be
                // followed from wherever a search stands.
                QCOMPARE(int(descr.groupEndIndex), group.end);
                QCOMPARE(int(descr.nextFamilyIndex), group.nextFamily);
                // The three slots share one name, so it is recorded once per triple; otherwise the
                // second slot would count as a duplicate.
                if (index % 3 == 0) {
                    QVERIFY2(!names.contains(descr.paramName), QByteArray::number(index));
                    names.insert(descr.paramName);
                }
            }
        }
        // The runs must cover the table to its end, leaving no record outside them.
        QCOMPARE(index, kCount);
    }

    void familiesOfferTheirSlotsOnly()
    {
        QSet<quint32> masks;
        for (int index = 0; index < kCount; ++index) {
            const RVSimpleSubscriptionDescr& descr = record(index);
            const QByteArray where = QByteArray::number(index);
            // Collected before slots are skipped, so the masks of empty slots count too.
            masks.insert(descr.stateMask);
            // Tarvo fills slots 1 and 2, Zrq slot 3 and Dedazir2 slot 1. The remaining records
            // still exist, with empty strings, which keeps the step of three intact.
            const bool offered = (descr.family == RVFamilyTarvo && descr.protocol != 3)
                || (descr.family == RVFamilyZrq && descr.protocol == 3)
                || (descr.family == RVFamilyDedazir2 && descr.protocol == 1);
            if (!offered) {
                QVERIFY2(isEmptySlot(descr), where);
                continue;
            }
            if (descr.protocol == RVProtocolQzs) {
                // Tarvo's name alone has no slot 2.
                QCOMPARE(isEmptySlot(descr), descr.paramName == RVPPName);
                if (!isEmptySlot(descr)) {
                    QCOMPARE(descr.verb, QStringLiteral("qzs"));
                    // An item may come from either command table, so one match is enough.
                    QVERIFY2(commandNames(true).contains(descr.item)
                            || commandNames(false).contains(descr.item),
                        where);
                    QVERIFY2(descr.argument.isEmpty(), where);
                }
                continue;
            }
            // Only the verb is required here, since some requests have neither item nor argument,
            // such as "sscurrent" at index 39.
            QVERIFY2(!descr.verb.isEmpty(), where);
        }
        // The exact set of masks in use. A new combination of bits in the table must be added here
        // as well.
        QCOMPARE(masks, (QSet<quint32> {0, 0x04, 0x10, 0x18, 0x1C, 0x3C}));
    }

    void dedazir2RecordsFollowTheirLists()
    {
        // Ranges are expanded to one entry per parameter, so the walk below needs a single lookup
        // by index.
        QMap<int, QPair<Slot, quint32>> exceptions;
        for (const Exception& exception : kDedazir2Exceptions) {
            for (int index = exception.first; index <= exception.last; index += 3)
                exceptions.insert(index, {exception.slot, exception.mask});
        }
        // Overlapping ranges would overwrite each other's keys and make the map smaller than 45,
        // so this also guards the exception list itself.
        QCOMPARE(exceptions.size(), 45);
        // First Dedazir2 record. The lists hold 60 + 3 + 31 + 6 + 4 = 104 names, and 213 + 3 * 104
        // = 525 must be the table size at the end.
        int index = 213;
        for (const auto& list : kDedazir2Lists) {
            for (RVProxyParamName name : list.second) {
                const QByteArray where = QByteArray::number(index);
                // Indices without an exception fall back to the default slot and mask 0.
                const QPair<Slot, quint32> expected
                    = exceptions.value(index, {Slot {"get", "", ""}, 0u});
                QVERIFY2(record(index).family == RVFamilyDedazir2, where);
                QVERIFY2(record(index).proxyType == list.first, where);
                QVERIFY2(record(index).paramName == name, where);
                QVERIFY2(record(index).stateMask == expected.second, where);
                compareSlot(record(index), expected.first, where);
                // Dedazir2 uses the first slot only, so the other two of the triple must be empty.
                compareSlot(record(index + 1), {"", "", ""}, where);
                compareSlot(record(index + 2), {"", "", ""}, where);
                // compareSlot cannot end this test by itself; without this check the loop would go
                // on after a mismatch and report further ones.
                if (QTest::currentTestFailed())
                    return;
                index += 3;
            }
        }
        QCOMPARE(index, kCount);
    }

    void recordsInFull_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("name");
        QTest::addColumn<QStringList>("strings");
        QTest::addColumn<uint>("mask");

        // Names each row after its index, so a failure points straight at the record. Family and
        // type are plain numbers: 1 is Tarvo, 2 Dedazir2 and 4 Zrq; 0 is Device, 1 Input, 2
        // Preproc, 3 Channel and 11 GPIO.
        const auto row
            = [](int index, int family, int type, int name, QStringList strings, uint mask) {
                  QTest::newRow(qPrintable(QString::number(index)))
                      << index << family << type << name << strings << mask;
              };
        // The parameter is written as the number 89 here. lookupByName_data expects RVPPGain at
        // the same index, so together the two rows pin the numeric value of that enumerator.
        row(81, 1, 3, 89, {"rv", "KVB_bulk_settings2", ""}, 0);
        row(82, 1, 3, 89, {"qzs", "KVB_bulk_settings2", ""}, 0);
        row(83, 1, 3, 89, {"", "", ""}, 0);
        row(0, 1, 0, RVPPGPIOMode, {"rv", "KVB_bulk_globalsettings", ""}, 0);
        row(12, 1, 0, RVPPStandBy, {"get", "AMP:Power", ""}, 0x3C);
        row(13, 1, 0, RVPPStandBy, {"qzs", "Amp_status", ""}, 0x3C);
        row(27, 1, 0, RVPPBridgeMode, {"get", "AMP:Ch/Link", "x"}, 0);
        row(28, 1, 0, RVPPBridgeMode, {"qzs", "KVB_read_recall_custom", ""}, 0);
        row(36, 1, 0, RVPPLoad, {"rv", "KVB_load_revision", "mainOrBoot=0"}, 0x04);
        row(39, 1, 0, RVPPSceneNumber, {"sscurrent", "", ""}, 0);
        row(48, 1, 0, RVPPAmpProtect, {"get", "Tarvo:AlertStatus", ""}, 0);
        row(49, 1, 0, RVPPAmpProtect, {"qzs", "Leds", ""}, 0);
        row(60, 1, 0, RVPPIdentifying, {"rv", "KVB_identify", ""}, 0x10);
        row(63, 1, 0, RVPPName, {"devinfo", "devicename", ""}, 0x3C);
        // The strings are empty, yet the mask is the one of row 63, because masks belong to the
        // parameter and not to the slot.
        row(64, 1, 0, RVPPName, {"", "", ""}, 0x3C);
        row(66, 1, 0, RVPPDeviceID, {"devinfo", "deviceid", ""}, 0x3C);
        row(69, 1, 1, RVPPLevel, {"mtr", "", ""}, 0);
        row(70, 1, 1, RVPPLevel, {"qzs", "Sense_Info", ""}, 0);
        row(96, 1, 3, RVPPBridged, {"get", "", ""}, 0x18);
        row(105, 1, 3, RVPPPeak, {"mtr", "Tarvo:Ch/Status", ""}, 0);
        row(114, 1, 3, RVPPSupVoltage, {"direct", "130", "2"}, 0);
        row(120, 1, 3, RVPPAvgOutputCurrent, {"direct", "136", "4"}, 0);
        row(147, 1, 3, RVPPAmpOvertemp, {"get", "Tarvo:AlertStatus", ""}, 0);
        row(150, 1, 3, RVPPIdentifying, {"rv", "KVB_identify", ""}, 0);
        // Zrq has nothing in its first slot; the strings of the same parameter are in row 155, two
        // records on.
        row(153, 4, 0, RVPPSetupMode, {"", "", ""}, 0);
        row(155, 4, 0, RVPPSetupMode, {"preset", "modes", ""}, 0);
        row(158, 4, 0, RVPPBootMode, {"deviceInfo", "deviceStatus", ""}, 0x3C);
        row(161, 4, 0, RVPPDeviceID, {"deviceInfo", "name", ""}, 0x3C);
        row(176, 4, 0, RVPPDSPFirmwareUpdateStatus, {"deviceFirmware", "dspStatus", ""}, 0x3C);
        row(182, 4, 0, RVPPDigitalMuxStatus, {"specific", "mux", ""}, 0x18);
        row(185, 4, 3, RVPPDescriptor, {"preset", "info", ""}, 0);
        row(191, 4, 3, RVPPGain, {"gains", "channel", ""}, 0);
        row(194, 4, 3, RVPPFrontPanelGain, {"gains", "frontPanel", ""}, 0);
        row(203, 4, 3, RVPPUserCompLevel, {"deviceInfo", "outUserComp", ""}, 0);
        row(206, 4, 3, RVPPInpatch, {"patch", "channel", "x"}, 0);
        row(209, 4, 1, RVPPLevel, {"deviceInfo", "inMeters", ""}, 0);
        row(212, 4, 2, RVPPInpatch, {"patch", "preproc", "x"}, 0);
        row(213, 2, 0, RVPPGPIOMode, {"get", "", ""}, 0);
        row(524, 2, 11, RVPPPolarity, {"", "", ""}, 0);
    }

    void recordsInFull()
    {
        QFETCH(int, index);
        QFETCH(int, family);
        QFETCH(int, type);
        QFETCH(int, name);
        QFETCH(QStringList, strings);
        QFETCH(uint, mask);
        const RVSimpleSubscriptionDescr& descr = record(index);
        QCOMPARE(int(descr.family), family);
        QCOMPARE(int(descr.proxyType), type);
        QCOMPARE(int(descr.paramName), name);
        // The slot follows from the index and needs no column: 82 % 3 + 1 = 2.
        QCOMPARE(int(descr.protocol), index % 3 + 1);
        QCOMPARE(QStringList({descr.verb, descr.item, descr.argument}), strings);
        QVERIFY(descr.extra.isEmpty() && !descr.extra.isNull());
        QCOMPARE(descr.stateMask, mask);
    }

    void textNamesOfTheNativeSlot()
    {
        // "get" and "mtr" without an item: the one name of the parameter's path, of kind 0 for
        // "get" and 1 or 2 for "mtr".
        int checked = 0;
        for (int index = 0; index < kCount; index += 3) {
            const RVSimpleSubscriptionDescr& descr = record(index);
            const bool get = descr.verb == QLatin1String("get");
            // Records with an item carry their name themselves; this test concerns those whose
            // name has to come from the parameter's path.
            if ((!get && descr.verb != QLatin1String("mtr")) || !descr.item.isEmpty())
                continue;
            const QList<QList<RVProxyParamName>> chains = parentChainsFor(descr.proxyType);
            int names = 0;
            for (const RVSCPNameEquivalent& equivalent : kRVSCPNameEquivalent_SortedParent) {
                if (equivalent.paramName != descr.paramName
                    || !chains.contains(parentsOf(equivalent)))
                    continue;
                ++names;
                // The kind must be 0 exactly when the verb is "get", so a "mtr" record with a kind
                // 0 name fails as well.
                QVERIFY2((equivalent.kind == 0) == get, qPrintable(equivalent.name));
            }
            // A missing name and a surplus one both fail: one name is expected per chain, two for
            // GPIO.
            QVERIFY2(names == chains.size(), QByteArray::number(index));
            ++checked;
        }
        // Ten parameters are from Tarvo and 74 from Dedazir2: of its 104, the 45 exceptions
        // include 30 with an item or another verb. Zrq adds none, since its first slot is empty.
        QCOMPARE(checked, 10 + 74);

        QVERIFY(RVSCPNameEquivalentForName(QStringLiteral("AMP:Overmute")));
        // This name belongs to RVPPBridged, while the table also uses it for RVPPBridgeMode, where
        // it therefore has to be written out as the item.
        QCOMPARE(RVSCPNameEquivalentForName(QStringLiteral("AMP:Ch/Link"))->paramName, RVPPBridged);
        // These occur as items in the table but are not names of parameters, so the name lookup
        // must return null for them.
        for (const char* foreign : {"AMP:Power", "Tarvo:AlertStatus", "Tarvo:Ch/Status"})
            QVERIFY(!RVSCPNameEquivalentForName(QString::fromLatin1(foreign)));
    }

    void binaryCommandsOfTheNativeSlot()
    {
        int direct = 0;
        // Tarvo's records end at 153, and the step of three keeps to the first slot.
        for (int index = 0; index < 153; index += 3) {
            const RVSimpleSubscriptionDescr& descr = record(index);
            if (descr.verb == QLatin1String("rv")) {
                QVERIFY(commandNames(true).contains(descr.item));
                continue;
            }
            if (descr.verb != QLatin1String("direct"))
                continue;
            // The word holds the parameter in the direct commands; an argument spreads the four
            // channels over that many words.
            ++direct;
            // With item "130" and argument "2" the channels lie in words 130 and 131; with "136"
            // and "4" they lie in words 136 to 139.
            const int word = descr.item.toInt();
            const int words = descr.argument.isEmpty() ? 1 : descr.argument.toInt();
            const QString key = *RVProxyParamKeyFromName(descr.paramName);
            QStringList keys;
            // A device parameter has its bare key as path. A channel parameter gets four paths,
            // "channels.1." to "channels.4." followed by the key.
            if (descr.proxyType == RVProxyTypeDevice)
                keys << key;
            for (int n = 1; n <= 4 && descr.proxyType == RVProxyTypeChannel; ++n)
                keys << QStringLiteral("channels.%1.%2").arg(n).arg(key);
            for (const QString& path : keys) {
                const RVPWXConstants::RVPWXInfoDescr& info
                    = RVPWXConstants::RVPWXDirectInfoDescrForKey(path, RVFamilyTarvo);
                QVERIFY2(!info.fields.isEmpty(), qPrintable(path));
                // The range is half-open, and only the first field of a path is compared. Each of
                // the four channels must fall within the words that the record announces.
                QVERIFY2(
                    info.fields.first().word >= word && info.fields.first().word < word + words,
                    qPrintable(path));
            }
        }
        QCOMPARE(direct, 8);
    }

    void lookupByName_data()
    {
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("index");

        QTest::newRow("Tarvo gain native") << int(RVPPGain) << 3 << 1 << 1 << 81;
        QTest::newRow("Tarvo gain qzs") << int(RVPPGain) << 3 << 1 << 2 << 82;
        QTest::newRow("Tarvo gain group item") << int(RVPPGain) << 3 << 1 << 3 << 83;
        QTest::newRow("Zrq gain") << int(RVPPGain) << 3 << 4 << 3 << 191;
        // Gain exists for Tarvo channels but not for the device, so a match on the name alone must
        // not count.
        QTest::newRow("Tarvo device gain") << int(RVPPGain) << 0 << 1 << 1 << -1;
        QTest::newRow("Tarvo name qzs") << int(RVPPName) << 0 << 1 << 2 << 64;
        QTest::newRow("Tarvo device identifying") << int(RVPPIdentifying) << 0 << 1 << 1 << 60;
        QTest::newRow("Tarvo channel identifying") << int(RVPPIdentifying) << 3 << 1 << 1 << 150;
        QTest::newRow("Tarvo first") << int(RVPPGPIOMode) << 0 << 1 << 1 << 0;
        QTest::newRow("Tarvo input level") << int(RVPPLevel) << 1 << 1 << 2 << 70;
        QTest::newRow("Zrq preproc inpatch") << int(RVPPInpatch) << 2 << 4 << 3 << 212;
        QTest::newRow("Zrq channel inpatch") << int(RVPPInpatch) << 3 << 4 << 3 << 206;
        // A record is found even though its strings are empty; the lookup answers where the slot
        // is, not whether it can be used.
        QTest::newRow("Zrq input level") << int(RVPPLevel) << 1 << 4 << 1 << 207;
        QTest::newRow("Dedazir2 last") << int(RVPPPolarity) << 11 << 2 << 3 << 524;
        QTest::newRow("Dedazir2 band gain") << int(RVPPGain) << 6 << 2 << 1 << 507;
        QTest::newRow("Dedazir2 input delay") << int(RVPPDelay) << 1 << 2 << 2 << 400;
        QTest::newRow("no preproc group in Tarvo") << int(RVPPInpatch) << 2 << 1 << 1 << -1;
        QTest::newRow("Vesk has no rows") << int(RVPPGain) << 3 << 3 << 1 << -1;
        QTest::newRow("unknown family") << int(RVPPGain) << 3 << 0 << 1 << -1;
        QTest::newRow("any family") << int(RVPPGain) << 3 << 255 << 1 << -1;
        QTest::newRow("unknown name") << int(RVPPUnknown) << 3 << 1 << 1 << -1;
        // Taking 81 + 0 - 1 without a range check would give 80, the last slot of the preceding
        // parameter.
        QTest::newRow("protocol 0") << int(RVPPGain) << 3 << 1 << 0 << -1;
        // The same sum at the start of the table would give -1, a position before the first
        // record; the expected -1 stands for null.
        QTest::newRow("protocol 0 at index 0") << int(RVPPGPIOMode) << 0 << 1 << 0 << -1;
        QTest::newRow("protocol 4") << int(RVPPGain) << 3 << 1 << 4 << -1;
        // RVPPPolarity starts at 522, and 522 + 4 - 1 = 525 would be one past the last record.
        QTest::newRow("protocol 4 at the end") << int(RVPPPolarity) << 11 << 2 << 4 << -1;
        QTest::newRow("protocol 65535") << int(RVPPGain) << 3 << 1 << 0xFFFF << -1;
    }

    void lookupByName()
    {
        QFETCH(int, name);
        QFETCH(int, type);
        QFETCH(int, family);
        QFETCH(int, protocol);
        QFETCH(int, index);
        const RVSimpleSubscriptionDescr* descr
            = RVSimpleSubscriptionDescrForName(RVProxyParamName(name), RVProxyType(type),
                RVDeviceFamily(family), RVProtocolName(protocol));
        QCOMPARE(indexOf(descr), index);
    }

    // A round trip over the whole table: looking up a record's own four keys must lead back to its
    // index. It would fail if an earlier record had the same keys and hid a later one.
    void everyParameterFoundByName()
    {
        for (int index = 0; index < kCount; ++index) {
            const RVSimpleSubscriptionDescr& descr = record(index);
            QCOMPARE(indexOf(RVSimpleSubscriptionDescrForName(
                         descr.paramName, descr.proxyType, descr.family, descr.protocol)),
                index);
        }
    }

    void lookupByState_data()
    {
        QTest::addColumn<uint>("state");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QList<int>>("indices");

        QTest::newRow("0x04 Tarvo native")
            << 0x04u << 1 << 1 << QList<int> {6, 9, 12, 33, 36, 63, 66};
        // The masks are shared within a triple, so this list is the native one with each index
        // raised by one. It includes 64, whose strings are empty.
        QTest::newRow("0x04 Tarvo qzs")
            << 0x04u << 1 << 2 << QList<int> {7, 10, 13, 34, 37, 64, 67};
        QTest::newRow("0x04 Tarvo group item")
            << 0x04u << 1 << 3 << QList<int> {8, 11, 14, 35, 38, 65, 68};
        QTest::newRow("0x10 Tarvo native")
            << 0x10u << 1 << 1 << QList<int> {6, 9, 12, 60, 63, 66, 96};
        QTest::newRow("0x08 Tarvo native") << 0x08u << 1 << 1 << QList<int> {6, 9, 12, 63, 66, 96};
        QTest::newRow("0x20 Tarvo native") << 0x20u << 1 << 1 << QList<int> {12, 63, 66};
        QTest::newRow("0x20 Zrq group item")
            << 0x20u << 4 << 3 << QList<int> {158, 161, 164, 176, 179};
        QTest::newRow("0x04 Zrq group item")
            << 0x04u << 4 << 3 << QList<int> {158, 161, 164, 167, 170, 173, 176, 179};
        QTest::newRow("0x08 Zrq group item")
            << 0x08u << 4 << 3 << QList<int> {158, 161, 164, 176, 179, 182};
        QTest::newRow("0x20 Zrq native") << 0x20u << 4 << 1 << QList<int> {156, 159, 162, 174, 177};
        QTest::newRow("0x08 Dedazir2 native")
            << 0x08u << 2 << 1 << QList<int> {234, 237, 240, 321, 324, 375, 429};
        // One common bit is enough: 219 with mask 0x04 and 318 with mask 0x10 both match 0x3C.
        QTest::newRow("0x3C Dedazir2 native")
            << 0x3Cu << 2 << 1
            << QList<int> {219, 222, 225, 228, 231, 234, 237, 240, 318, 321, 324, 360, 375, 429};
        QTest::newRow("0x10 Dedazir2 native")
            << 0x10u << 2 << 1 << QList<int> {234, 237, 240, 318, 321, 324, 360, 375, 429};
        QTest::newRow("0x20 Dedazir2 group item") << 0x20u << 2 << 3 << QList<int> {242, 323, 326};
        // State 0 has no bit in common with any mask, so nothing is mandatory. The next three rows
        // use bits that occur in no mask.
        QTest::newRow("state 0") << 0u << 1 << 1 << QList<int> {};
        QTest::newRow("state 0x01") << 0x01u << 1 << 1 << QList<int> {};
        QTest::newRow("state 0x02") << 0x02u << 2 << 1 << QList<int> {};
        QTest::newRow("state 0x40") << 0x40u << 4 << 3 << QList<int> {};
        QTest::newRow("Palto") << 0x3Cu << 5 << 1 << QList<int> {};
        // The value 255 is no wildcard here: it matches no record's family and gives an empty
        // list.
        QTest::newRow("any family") << 0x3Cu << 255 << 1 << QList<int> {};
        QTest::newRow("protocol 0") << 0x3Cu << 1 << 0 << QList<int> {};
        QTest::newRow("protocol 4") << 0x3Cu << 1 << 4 << QList<int> {};
    }

    void lookupByState()
    {
        QFETCH(uint, state);
        QFETCH(int, family);
        QFETCH(int, protocol);
        QFETCH(QList<int>, indices);
        // QList comparison includes order, so the indices must come in ascending table order.
        QCOMPARE(RVMandatorySimpleSubscriptionDescrForState(
                     state, RVDeviceFamily(family), RVProtocolName(protocol)),
            indices);
    }

    void stateListsMatchTheMasks()
    {
        // Every state, family and slot: the records of that slot whose mask meets the state.
        // Dedazir2's slots 2 and 3 list records whose strings are all empty.
        for (RVDeviceFamily family : {RVFamilyTarvo, RVFamilyZrq, RVFamilyDedazir2}) {
            for (int protocol = 1; protocol <= 3; ++protocol) {
                // The masks use bits up to 0x20, so 0 to 0x7F covers each combination of them,
                // together with the neighbouring bits that must have no effect.
                for (uint state = 0; state < 0x80; ++state) {
                    QList<int> expected;
                    // Starts at the slot's place in the first triple: protocol 2 visits 1, 4, 7
                    // and so on.
                    for (int index = protocol - 1; index < kCount; index += 3) {
                        if (record(index).family == family
                            && (record(index).stateMask & state) != 0)
                            expected << index;
                    }
                    const QList<int> listed = RVMandatorySimpleSubscriptionDescrForState(
                        state, family, RVProtocolName(protocol));
                    QCOMPARE(listed, expected);
                    // Listing goes by the mask alone, so a caller may receive indices of records
                    // that hold no request and has to look at the strings.
                    if (family == RVFamilyDedazir2 && protocol > 1) {
                        for (int index : listed)
                            QVERIFY(isEmptySlot(record(index)));
                    }
                }
            }
        }
    }
};

// Supplies main() with a Qt application object and runs the private slots. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRVSubscriptionsConstants)
#include "tst_rvsubscriptionsconstants.moc"
