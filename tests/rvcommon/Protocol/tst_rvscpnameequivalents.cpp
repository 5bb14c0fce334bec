/*
 * Tests the translation between textual names such as Tarvo:Ch/Gain and proxy parameter paths, in
 * both directions, along with the two static tables behind it. kNames and kParentGroups restate
 * the expected contents of the parent-ordered table, and the length-ordered table is then checked
 * against that one. Child ids in paths count from 1 while arguments count from 0. A child id of 0
 * handed to RVPPPathForSCPName asks for a walk through all children, which RVPPPathIncrement
 * carries on. referenceHash computes the hash a second way, so that the hash functions are not
 * merely compared with each other.
 */
#include "RVIDUtils.h"
#include "RVSCPNameEquivalents.h"

#include <QtTest>

#include <climits>

using namespace RVSubscriptionsConstants;
using namespace RVProxyParamConstants;

namespace {

// An int, so that it compares with signed loop indexes and container sizes without casts. It also
// sizes kNames: one initialiser too many would not compile, one too few would leave a null name at
// the end.
constexpr int kCount = kRVSCPNameEquivalentCount;

// One expected record without its parents, which come from kParentGroups by index. The param alone
// does not identify a record: RVPPGain stands for Tarvo:Ch/Gain, Tarvo:In/Gain and
// Tarvo:Ch/UserEQ/Band/Gain.
struct Name
{
    const char* name;
    RVProxyParamName param;
    // Takes the values 0, 1 and 2; among the 86 names, eight have kind 1 and one has kind 2.
    int kind;
};

// The names in parent order.
const Name kNames[kCount] = {
    {"Tarvo:DeviceName", RVPPName, 0},
    {"Tarvo:DeviceID", RVPPDeviceID, 0},
    {"Tarvo:AnalogFallback", RVPPAnalogFallback, 0},
    {"Tarvo:Slot/DigitalSource", RVPPDigitalMuxStatus, 0},
    {"AMP:Overmute", RVPPOvermute, 0},
    {"Tarvo:SetupNumber", RVPPSetupNumber, 0},
    {"Tarvo:DelayUnit", RVPPDelayUnit, 0},
    {"AMP:Identified", RVPPIdentifying, 0},
    {"Tarvo:LCD", RVPPLCD, 0},
    {"Tarvo:GPIOMode", RVPPGPIOMode, 0},
    {"Tarvo:RemoteCtrlRev", RVPPRevision, 0},
    {"Tarvo:Password", RVPPPassword, 0},
    {"Tarvo:FrontPanelLock", RVPPLockedFrontPanel, 0},
    {"Tarvo:NetworkLock", RVPPLockedRemote, 0},
    {"Tarvo:LockOption/AskPassword", RVPPLockAskPassword, 0},
    {"Tarvo:LockOption/MuteAvailable", RVPPLockMuteAvailable, 0},
    {"Tarvo:LockOption/ReadOnly", RVPPLockReadOnly, 0},
    {"Tarvo:InactiveTimeout", RVPPInactiveTimeout, 0},
    {"Tarvo:SleepTimeout", RVPPSleepTimeout, 0},
    {"Tarvo:Luminosity/Editing", RVPPEditingLuminosity, 0},
    {"Tarvo:Luminosity/Inactive", RVPPInactiveLuminosity, 0},
    {"Tarvo:Luminosity/Alert", RVPPAlertLuminosity, 0},
    {"Tarvo:TintColor/RGB", RVPPTintColor, 0},
    {"Tarvo:TintColor/Factory", RVPPTintColorFactoryIndex, 0},
    {"Tarvo:TintColor/DependsOnGroup", RVPPTintColorDependsOnGroup, 0},
    {"Tarvo:PreferredRemoteClient", RVPPPreferredRemoteClient, 0},
    {"Tarvo:OutputMode", RVPPOutputMode, 0},
    {"Tarvo:DanteLatency", RVPPDanteLatency, 0},
    {"Tarvo:DantePortMode", RVPPDantePortMode, 0},
    {"Tarvo:Mains1Voltage", RVPPMainsAVoltage, 0},
    {"Tarvo:Mains2Voltage", RVPPMainsBVoltage, 0},
    {"Tarvo:PS1Voltage", RVPPSupAVoltage, 0},
    {"Tarvo:PS2Voltage", RVPPSupBVoltage, 0},
    {"Tarvo:DigitalSync", RVPPDigitalSync, 0},
    {"Tarvo:GPIOStatus", RVPPGPIOStatus, 1},
    {"Tarvo:EnergySaver/Enable", RVPPEnergySaverEnabled, 0},
    {"Tarvo:EnergySaver/Mute", RVPPEnergySaverMute, 0},
    {"Tarvo:EnergySaver/Threshold", RVPPEnergySaverThreshold, 0},
    {"Tarvo:EnergySaver/Interval", RVPPEnergySaverInterval, 0},
    {"Tarvo:EnergySaverIn", RVPPEnergySaverInLevel, 1},
    {"Tarvo:VeskMode", RVPPVeskMode, 0},
    {"Tarvo:LogAvgInterval", RVPPLogAvgInterval, 0},
    {"Tarvo:Ch/Setup", RVPPDescriptor, 0},
    {"AMP:Ch/Link", RVPPBridged, 0},
    {"Tarvo:Ch/Inpatch", RVPPInpatch, 0},
    {"AMP:Ch/Mute", RVPPMute, 0},
    {"AMP:Ch/Volume", RVPPVolume, 0},
    {"Tarvo:Ch/Delay", RVPPDelay, 0},
    {"Tarvo:Ch/Gain", RVPPGain, 0},
    {"Tarvo:Ch/AirAbsorption", RVPPAirAbsorption, 0},
    {"Tarvo:Ch/ArrayEQ", RVPPShelf, 0},
    {"Tarvo:Ch/ArrayEQ/Low", RVPPArrayEQLow, 0},
    {"Tarvo:Ch/ArrayEQ/High", RVPPArrayEQHigh, 0},
    {"Tarvo:Ch/Identified", RVPPIdentifying, 0},
    {"Tarvo:Ch/Headroom", RVPPHeadroom, 0},
    {"Tarvo:Ch/SupVoltage", RVPPSupVoltage, 0},
    {"Tarvo:Ch/AmpTemp", RVPPAmpTemp, 0},
    {"AMP:Ch/OutputVoltage", RVPPOutVoltage, 1},
    {"AMP:Ch/OutputCurrent", RVPPOutCurrent, 1},
    {"Tarvo:Ch/Disp", RVPPDispLevel, 1},
    {"Tarvo:Ch/Temp", RVPPTempLevel, 1},
    {"Tarvo:Ch/Protect", RVPPProtectLevel, 1},
    {"Tarvo:Ch/Impedance", RVPPImpedance, 2},
    {"Tarvo:Ch/LoadMonitor/Mode", RVPPLoadMonMode, 0},
    {"Tarvo:Ch/LoadMonitor/Freq", RVPPLoadMonFrequency, 0},
    {"Tarvo:Ch/LoadMonitor/Level", RVPPLoadMonLevel, 0},
    {"Tarvo:Ch/LoadMonitor/HighLimit", RVPPLoadMonHighLimit, 0},
    {"Tarvo:Ch/LoadMonitor/LowLimit", RVPPLoadMonLowLimit, 0},
    {"Tarvo:Ch/UserEQ/On", RVPPEQOn, 0},
    {"Tarvo:GPIn/Function", RVPPFunction, 0},
    {"Tarvo:GPIn/Param1", RVPPParam1, 0},
    {"Tarvo:GPIn/Param2", RVPPParam2, 0},
    {"Tarvo:GPIn/Polarity", RVPPPolarity, 0},
    {"Tarvo:GPOut/Function", RVPPFunction, 0},
    {"Tarvo:GPOut/Param1", RVPPParam1, 0},
    {"Tarvo:GPOut/Param2", RVPPParam2, 0},
    {"Tarvo:GPOut/Polarity", RVPPPolarity, 0},
    {"AMP:In/Level", RVPPLevel, 1},
    {"Tarvo:In/Gain", RVPPGain, 0},
    {"Tarvo:In/Delay", RVPPDelay, 0},
    {"Tarvo:Ch/UserEQ/Band/Used", RVPPUsed, 0},
    {"Tarvo:Ch/UserEQ/Band/On", RVPPOn, 0},
    {"Tarvo:Ch/UserEQ/Band/Type", RVPPType, 0},
    {"Tarvo:Ch/UserEQ/Band/Freq", RVPPFrequency, 0},
    {"Tarvo:Ch/UserEQ/Band/Gain", RVPPGain, 0},
    {"Tarvo:Ch/UserEQ/Band/Q", RVPPQ, 0},
};

// A run of neighbouring records with the same parents. It starts where the previous run ends, so
// no start is stored.
struct ParentGroup
{
    // One past the last index of the run: with 42 and 69 as ends, the channel names take up 42 to
    // 68.
    int end;
    QList<RVProxyParamName> parents; // nearest first
    // Index of the path component whose id carries the first argument, or -1 if the name takes
    // none. It counts from the outermost component, the opposite direction to parents.
    int argComponent1;
    int argComponent2;
};

// The ends have to rise, since groupOf takes the first one above the index, and the last has to
// equal the table size. In the last group the path reads EQBanks, OutputEQs, Bands, parameter, so
// components 1 and 2 are OutputEQs and Bands, while EQBanks keeps id 0.
const QList<ParentGroup> kParentGroups = {
    {42, {}, -1, -1},
    {69, {RVPPChannels}, 0, -1},
    {73, {RVPPGPIs}, 0, -1},
    {77, {RVPPGPOs}, 0, -1},
    {80, {RVPPInputs}, 0, -1},
    {86, {RVPPBands, RVPPOutputEQs, RVPPEQBanks}, 1, 2},
};

const ParentGroup& groupOf(int index)
{
    // Index 41 still lies below the end 42; index 42 goes on to the channel group.
    for (const ParentGroup& group : kParentGroups) {
        if (index < group.end)
            return group;
    }
    return kParentGroups.last();
}

// The hash written again: bytes sign-extended to 32 bits, then taken as unsigned.
quint64 referenceHash(const QByteArray& bytes)
{
    // Multiplies by 33 and adds per byte, modulo 2^64 through unsigned overflow, which C++
    // defines. For abc the steps are 177670, 5863208 and 193485963.
    quint64 hash = 5381;
    for (char byte : bytes) {
        // A QByteArray may hold NUL bytes inside, whereas a C string ends at the first, so
        // stopping here keeps the two in step.
        if (byte == '\0')
            break;
        // Whether plain char is signed depends on the platform, so the cast settles it. 0xE9
        // becomes -23 and, as quint32, 4294967273; that amount is added in 64 bits without further
        // sign extension.
        const qint32 widened = static_cast<signed char>(byte);
        hash = hash * 33 + static_cast<quint32>(widened);
    }
    return hash;
}

// The record's path with the given child ids at its argument components.
RVProxyParamPath pathOf(const RVSCPNameEquivalent& record, int id1, int id2)
{
    QVector<RVProxyParamName> names;
    QVector<int> ids;
    // The record lists its parents nearest first and a path runs from the outermost, hence the
    // loop from the back.
    for (int index = record.depth - 1; index >= 0; --index)
        names << record.parents[index];
    names << record.paramName;
    // fill with a size also resizes, so there is one id per name, and components without an
    // argument keep 0.
    ids.fill(0, names.size());
    // With ids 3 and 5 a channel name gets {3, 0} and drops the 5, while a band name gets {0, 3,
    // 5, 0}.
    if (record.argComponent1 >= 0)
        ids[record.argComponent1] = id1;
    if (record.argComponent2 >= 0)
        ids[record.argComponent2] = id2;
    return RVProxyParamPath::initWithParamsAndIdForNexts(
        names.constData(), ids.constData(), names.size());
}

int indexInLength(const RVSCPNameEquivalent* record)
{
    // Pointer subtraction has meaning just within one array, so record has to come from the
    // length-sorted table. Null gives -1, which is outside the valid indexes.
    return record ? int(record - kRVSCPNameEquivalent_SortedLength) : -1;
}

int indexInParent(const RVSCPNameEquivalent* record)
{
    // The counterpart for records found by path, which come from the parent-sorted table.
    return record ? int(record - kRVSCPNameEquivalent_SortedParent) : -1;
}

} // namespace

class TestRVSCPNameEquivalents : public QObject
{
    Q_OBJECT

private slots:
    void hashValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint64>("hash");

        // No byte is consumed, so the seed itself comes back.
        QTest::newRow("empty") << QByteArray() << Q_UINT64_C(5381);
        QTest::newRow("abc") << QByteArray("abc") << Q_UINT64_C(193485963);
        // The 32-bit widening written out: 5381 * 33 = 177573, plus 2^32 - 256 + 0xE9 =
        // 4294967273. Without sign extension the byte would add just 233.
        QTest::newRow("byte 0xE9 sign-extended")
            << QByteArray("\xE9") << Q_UINT64_C(5381) * 33 + 0xE9 + Q_UINT64_C(0x100000000) - 256;
        // The largest byte with a clear top bit: 177573 + 127 = 177700.
        QTest::newRow("byte 0x7F not extended") << QByteArray("\x7F") << Q_UINT64_C(177700);
        // The explicit length keeps the bytes after the NUL in the array. Without it the
        // constructor would stop there and the row would be plain ab.
        QTest::newRow("stops at NUL") << QByteArray("ab\0cd", 5) << referenceHash("ab");
        // Thirty characters, each multiplying by 33 or a little over five bits, go far beyond 64
        // bits, so the overflow is exercised.
        QTest::newRow("wraps modulo 2^64") << QByteArray("Tarvo:Ch/LoadMonitor/HighLimit")
                                           << referenceHash("Tarvo:Ch/LoadMonitor/HighLimit");
        QTest::newRow("high bytes wrap too")
            << QByteArray("\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8\xF7\xF6\xF5\xF4\xF3\xF2")
            << referenceHash("\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8\xF7\xF6\xF5\xF4\xF3\xF2");
    }

    void hashValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint64, hash);
        QCOMPARE(RVHashCString(bytes.constData()), hash);
        // The size argument carries an embedded NUL into the QString, so RVHashString gets the
        // longer text and still has to stop at the NUL.
        QCOMPARE(RVHashString(QString::fromLatin1(bytes.constData(), bytes.size())), hash);
    }

    void hashOfTextsOutsideLatin1()
    {
        // A null pointer counts as an empty string and gives the seed.
        QCOMPARE(RVHashCString(nullptr), Q_UINT64_C(5381));
        // é is Latin-1 0xE9; € has no Latin-1 byte and counts as '?'.
        QCOMPARE(RVHashString(QString::fromUtf8("\xC3\xA9")), RVHashCString("\xE9"));
        QCOMPARE(RVHashString(QString::fromUtf8("a\xE2\x82\xAC")), RVHashCString("a?"));
        // Ties the value to a number apart from either function: 177670 * 33 + 63, where 63 is the
        // question mark.
        QCOMPARE(RVHashString(QString::fromUtf8("a\xE2\x82\xAC")), Q_UINT64_C(5863173));
    }

    void parentTableInOrder()
    {
        // Ends up smaller than the table if two names share a hash. The expected order of the
        // length table depends on the hashes being distinct.
        QSet<quint64> hashes;
        int kinds[3] = {};
        for (int index = 0; index < kCount; ++index) {
            const RVSCPNameEquivalent& record = kRVSCPNameEquivalent_SortedParent[index];
            const ParentGroup& group = groupOf(index);
            const QByteArray where = QByteArray::number(index);
            QCOMPARE(record.name, QString::fromLatin1(kNames[index].name));
            QCOMPARE(record.paramName, kNames[index].param);
            QCOMPARE(record.kind, kNames[index].kind);
            QCOMPARE(record.depth, group.parents.size());
            // Walks the full four slots, so the unused ones have to hold RVPPUnknown.
            for (int parent = 0; parent < 4; ++parent) {
                const RVProxyParamName expected
                    = parent < group.parents.size() ? group.parents.at(parent) : RVPPUnknown;
                QVERIFY2(record.parents[parent] == expected, where.constData());
            }
            QCOMPARE(record.argComponent1, group.argComponent1);
            QCOMPARE(record.argComponent2, group.argComponent2);
            QCOMPARE(record.hash, RVHashString(record.name));
            QCOMPARE(int(record.parentGroupEnd), group.end);
            // Depth groups can span several parent groups: no parent up to 42, one parent up to
            // 80, three parents up to 86. No name has exactly two.
            QCOMPARE(int(record.depthGroupEnd), index < 42 ? 42 : index < 80 ? 80 : 86);
            // This end belongs to the length-sorted table and stays 0 here; the other two ends are
            // 0 over there.
            QCOMPARE(record.lengthGroupEnd, 0u);
            hashes.insert(record.hash);
            // kind is a valid index by now, because the comparison with kNames above returns from
            // the test on any other value.
            ++kinds[record.kind];
        }
        QCOMPARE(hashes.size(), kCount);
        QCOMPARE(kinds[1], 8);
        QCOMPARE(kinds[2], 1);
    }

    void lengthTableFollowsFromTheParentTable()
    {
        QList<const RVSCPNameEquivalent*> sorted;
        for (const RVSCPNameEquivalent& record : kRVSCPNameEquivalent_SortedParent)
            sorted << &record;
        // Length first, hash second. std::sort does not keep equal elements in order, but as the
        // hashes differ there are none and the result is unique.
        std::sort(sorted.begin(), sorted.end(),
            [](const RVSCPNameEquivalent* a, const RVSCPNameEquivalent* b) {
                if (a->name.size() != b->name.size())
                    return a->name.size() < b->name.size();
                return a->hash < b->hash;
            });
        for (int index = 0; index < kCount; ++index) {
            const RVSCPNameEquivalent& record = kRVSCPNameEquivalent_SortedLength[index];
            const RVSCPNameEquivalent& source = *sorted.at(index);
            QCOMPARE(record.name, source.name);
            QCOMPARE(record.paramName, source.paramName);
            QCOMPARE(record.depth, source.depth);
            QVERIFY(std::equal(record.parents, record.parents + 4, source.parents));
            QCOMPARE(record.argComponent1, source.argComponent1);
            QCOMPARE(record.argComponent2, source.argComponent2);
            QCOMPARE(record.kind, source.kind);
            QCOMPARE(record.hash, source.hash);
            QCOMPARE(record.parentGroupEnd, 0u);
            QCOMPARE(record.depthGroupEnd, 0u);
            // Counts forward to the first record of another length. Tarvo:LCD is the sole name
            // with 9 characters, so index 0 has the end 1; AMP:Ch/Link and AMP:Ch/Mute, with 11,
            // share the end 3.
            int end = index;
            while (end < kCount
                && kRVSCPNameEquivalent_SortedLength[end].name.size() == record.name.size())
                ++end;
            QCOMPARE(int(record.lengthGroupEnd), end);
        }
    }

    void everyNameFoundByNameAndByPath()
    {
        for (int index = 0; index < kCount; ++index) {
            const RVSCPNameEquivalent& record = kRVSCPNameEquivalent_SortedParent[index];
            const QByteArray where = record.name.toLatin1();

            // The lookup by name answers from the length-sorted table and the lookup by path from
            // the parent-sorted one, so the two pointers for one name differ and cannot be
            // compared directly.
            const RVSCPNameEquivalent* byName = RVSCPNameEquivalentForName(record.name);
            QVERIFY2(
                indexInLength(byName) >= 0 && indexInLength(byName) < kCount, where.constData());
            QCOMPARE(byName->name, record.name);

            // Two different ids make swapped arguments show, and neither is 0, so no walk is asked
            // for.
            const RVProxyParamPath path = pathOf(record, 3, 5);
            QCOMPARE(indexInParent(RVSCPNameEquivalentForPath(path)), index);

            // Name to path and back.
            int kind = -1;
            const RVSCPNameEquivalent* equivalent = nullptr;
            const RVProxyParamPath made = RVPPPathForSCPName(record.name, 3, 5, &kind, &equivalent);
            QCOMPARE(made, path);
            QVERIFY(!made.idsAreMasks());
            QCOMPARE(kind, record.kind);
            // Without a child id of 0 there is nothing to step through, and the record is not
            // handed out.
            QCOMPARE(equivalent, nullptr);
            // -5 is neither a valid argument nor the -1 for a missing one, so a value left
            // unwritten would show.
            int argument1 = -5;
            int argument2 = -5;
            QCOMPARE(RVSCPNameForPPPath(made, &argument1, &argument2), record.name);
            // Child id 3 goes back to argument 2, and 5 to 4.
            QCOMPARE(argument1, record.argComponent1 < 0 ? -1 : 2);
            QCOMPARE(argument2, record.argComponent2 < 0 ? -1 : 4);
        }
    }

    void nameLookupMisses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        // A table name with the same length and hash as the name, for a colliding text.
        QTest::addColumn<QString>("sameHashAs");

        QTest::newRow("other case") << "tarvo:ch/gain"
                                    << "" << "";
        // The shortest name in the table has 9 characters.
        QTest::newRow("unknown length") << "x"
                                        << "" << "";
        QTest::newRow("empty") << ""
                               << "" << "";
        QTest::newRow("null") << QString() << "" << "";
        // Has 13 characters like Tarvo:Ch/Gain, but m is one below n, and so the hash is one
        // lower.
        QTest::newRow("known length, unknown hash") << "Tarvo:Ch/Gaim"
                                                    << "" << "";
        QTest::newRow("catalogue-only name") << "Tarvo:AlertStatus"
                                             << "" << "";
        // 'C' * 33 + 'D' == 'D' * 33 + '#': the hash alone would address the LCD.
        QTest::newRow("colliding text") << "Tarvo:LD#"
                                        << ""
                                        << "Tarvo:LCD";
        // The same sum further along: i * 33 + n = 105 * 33 + 110 = 3575, and j * 33 + M = 106 *
        // 33 + 77 = 3575. Length and hash agree with the Gain name, so the text itself has to be
        // compared.
        QTest::newRow("colliding text, other group") << "Tarvo:Ch/GajM"
                                                     << ""
                                                     << "Tarvo:Ch/Gain";
        QTest::newRow("the collided name itself") << "Tarvo:LCD"
                                                  << "Tarvo:LCD"
                                                  << "";
    }

    void nameLookupMisses()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        QFETCH(QString, sameHashAs);
        // Confirms that the row really collides; otherwise a mistyped name would pass as an
        // ordinary miss.
        if (!sameHashAs.isEmpty()) {
            QCOMPARE(name.size(), sameHashAs.size());
            QCOMPARE(RVHashString(name), RVHashString(sameHashAs));
        }
        const RVSCPNameEquivalent* record = RVSCPNameEquivalentForName(name);
        if (found.isEmpty()) {
            QCOMPARE(record, nullptr);
            // Child ids of 0 would hand out a record on a hit, so the null below shows that a miss
            // writes neither out-parameter.
            int kind = -1;
            const RVSCPNameEquivalent* equivalent = nullptr;
            QVERIFY(RVPPPathForSCPName(name, 0, 0, &kind, &equivalent).isEmpty());
            QCOMPARE(kind, -1);
            QCOMPARE(equivalent, nullptr);
            return;
        }
        QVERIFY(record);
        QCOMPARE(record->name, found);
    }

    void nameToPath()
    {
        int kind = -1;
        const RVSCPNameEquivalent* equivalent = nullptr;
        // Gain takes one argument, yet the second id of 0 is enough to have the record handed out,
        // although the path has no component for it.
        const RVProxyParamPath gain
            = RVPPPathForSCPName(QStringLiteral("Tarvo:Ch/Gain"), 3, 0, &kind, &equivalent);
        QCOMPARE(gain, RVProxyParamPath::RVPPathCreate(RVPPChannels, 3, RVPPGain, 0, -1));
        QCOMPARE(kind, 0);
        QVERIFY(equivalent);
        QCOMPARE(equivalent->name, QStringLiteral("Tarvo:Ch/Gain"));
        QCOMPARE(indexInLength(equivalent) >= 0, true);

        // Its address is neither null nor in a table, so an unchanged pointer proves that nothing
        // was written, not even a null.
        const RVSCPNameEquivalent sentinel {};
        const RVSCPNameEquivalent* untouched = &sentinel;
        // Reset because the first call left 0 here, and the check for 0 below would then hold
        // without a write.
        kind = -1;
        QCOMPARE(
            RVPPPathForSCPName(QStringLiteral("Tarvo:Ch/Gain"), 3, 5, &kind, &untouched), gain);
        QCOMPARE(untouched, &sentinel);
        QCOMPARE(kind, 0);

        // "all" starts at child 1; the out-parameters are optional.
        QCOMPARE(RVPPPathForSCPName(QStringLiteral("AMP:In/Level"), 0, 0, nullptr, nullptr),
            RVProxyParamPath::RVPPathCreate(RVPPInputs, 1, RVPPLevel, 0, -1));
        RVPPPathForSCPName(QStringLiteral("AMP:In/Level"), 2, 0, &kind, nullptr);
        QCOMPARE(kind, 1);
        // A name without arguments hands out its record for a zero child id all the same.
        QCOMPARE(RVPPPathForSCPName(QStringLiteral("Tarvo:DeviceName"), 0, 7, nullptr, &untouched),
            RVProxyParamPath::RVPPathCreate(RVPPName, 0, -1));
        QCOMPARE(untouched->name, QStringLiteral("Tarvo:DeviceName"));

        untouched = &sentinel;
        kind = -1;
        const RVProxyParamPath none
            = RVPPPathForSCPName(QStringLiteral("Tarvo:Nothing"), 0, 0, &kind, &untouched);
        QVERIFY(none.isEmpty());
        QCOMPARE(kind, -1);
        QCOMPARE(untouched, &sentinel);
    }

    void steppingThroughAll()
    {
        const RVSCPNameEquivalent* equivalent = nullptr;
        RVProxyParamPath path = RVPPPathForSCPName(
            QStringLiteral("Tarvo:Ch/UserEQ/Band/Gain"), 3, 0, nullptr, &equivalent);
        QVERIFY(equivalent);
        const RVProxyParamName names[] = {RVPPEQBanks, RVPPOutputEQs, RVPPBands, RVPPGain};
        // The first argument is fixed at 3; the second was given as 0 and starts at 1.
        const int first[] = {0, 3, 1, 0};
        QCOMPARE(path, RVProxyParamPath::initWithParamsAndIdForNexts(names, first, 4));
        // Starts at 2 because creating the path has already set band 1. The fixed first argument
        // is passed again on each step and keeps its id.
        for (int band = 2; band <= 255; ++band) {
            RVPPPathIncrement(&path, 3, 0, equivalent);
            QCOMPARE(path.getIdForNext(2), band);
            QCOMPARE(path.getIdForNext(1), 3);
        }
        // 255 is the upper end: a further step leaves the id there instead of wrapping round.
        RVPPPathIncrement(&path, 3, 0, equivalent);
        QCOMPARE(path.getIdForNext(2), 255);
        QCOMPARE(RVSCPNameForPPPath(path, nullptr, nullptr),
            QStringLiteral("Tarvo:Ch/UserEQ/Band/Gain"));

        // Both arguments "all": both ids step together.
        RVProxyParamPath both = RVPPPathForSCPName(
            QStringLiteral("Tarvo:Ch/UserEQ/Band/Q"), 0, 0, nullptr, &equivalent);
        // From 1 and 1 to 2 and 2, so stepping visits equal pairs and not every combination.
        RVPPPathIncrement(&both, 0, 0, equivalent);
        QCOMPARE(both.getIdForNext(1), 2);
        QCOMPARE(both.getIdForNext(2), 2);

        // Without a record, or with fixed arguments, nothing moves.
        const RVProxyParamPath before = both;
        RVPPPathIncrement(&both, 0, 0, nullptr);
        RVPPPathIncrement(&both, 4, 6, equivalent);
        RVPPPathIncrement(nullptr, 0, 0, equivalent);
        QCOMPARE(both, before);
        const RVSCPNameEquivalent* device
            = RVSCPNameEquivalentForName(QStringLiteral("Tarvo:DeviceName"));
        RVProxyParamPath name = RVProxyParamPath::RVPPathCreate(RVPPName, 0, -1);
        // The ids are 0 and a record is given, but this name has no argument component to raise.
        RVPPPathIncrement(&name, 0, 0, device);
        QCOMPARE(name, RVProxyParamPath::RVPPathCreate(RVPPName, 0, -1));
    }

    void pathToName_data()
    {
        QTest::addColumn<RVProxyParamPath>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("argument1");
        QTest::addColumn<int>("argument2");

        // -1 ends the variable argument list, and the id after the last parameter may be left out,
        // as the next row does.
        QTest::newRow("channel 2 gain")
            << RVProxyParamPath::RVPPathCreate(RVPPChannels, 2, RVPPGain, 0, -1) << "Tarvo:Ch/Gain"
            << 1 << -1;
        // Child 0 gives argument 0, the same as child 1 would, and not the -1 that stands for no
        // argument.
        QTest::newRow("channel 0 gain")
            << RVProxyParamPath::RVPPathCreate(RVPPChannels, 0, RVPPGain, -1) << "Tarvo:Ch/Gain"
            << 0 << -1;
        QTest::newRow("device name")
            << RVProxyParamPath::RVPPathCreate(RVPPName, -1) << "Tarvo:DeviceName" << -1 << -1;
        // RVPPPolarity occurs under both GPOs and GPIs; the parent decides between this name and
        // the one in the next row.
        QTest::newRow("output polarity")
            << RVProxyParamPath::RVPPathCreate(RVPPGPOs, 1, RVPPPolarity, -1)
            << "Tarvo:GPOut/Polarity" << 0 << -1;
        QTest::newRow("input polarity")
            << RVProxyParamPath::RVPPathCreate(RVPPGPIs, 1, RVPPPolarity, -1)
            << "Tarvo:GPIn/Polarity" << 0 << -1;
        QTest::newRow("band") << RVProxyParamPath::RVPPathCreate(
            RVPPEQBanks, 0, RVPPOutputEQs, 4, RVPPBands, 7, RVPPFrequency, -1)
                              << "Tarvo:Ch/UserEQ/Band/Freq" << 3 << 6;
        // The stored 0x4 is read as the plain number 4, giving argument 3; it is not turned into a
        // bit position.
        QTest::newRow("mask taken as stored")
            << RVProxyParamPath::RVPPathMaskCreate(RVPPChannels, 0x4, RVPPMute, -1) << "AMP:Ch/Mute"
            << 3 << -1;
        // From here on the paths have no name: the result is a null QString, and the 9s preset by
        // the test come back untouched.
        QTest::newRow("LCD has no parent")
            << RVProxyParamPath::RVPPathCreate(RVPPChannels, 1, RVPPLCD, -1) << QString() << 9 << 9;
        // Mute exists under channels, and inputs have Level, Gain and Delay, so parameter and
        // parent are both known but not as a pair.
        QTest::newRow("wrong parent")
            << RVProxyParamPath::RVPPathCreate(RVPPInputs, 1, RVPPMute, -1) << QString() << 9 << 9;
        QTest::newRow("no name") << RVProxyParamPath::RVPPathCreate(RVPPSolo, -1) << QString() << 9
                                 << 9;
        QTest::newRow("empty") << RVProxyParamPath() << QString() << 9 << 9;
        QTest::newRow("five components") << RVProxyParamPath::RVPPathCreate(
            RVPPDevice, RVPPEQBanks, 0, RVPPOutputEQs, 4, RVPPBands, 7, RVPPFrequency, -1)
                                         << QString() << 9 << 9;
        QTest::newRow("six components") << RVProxyParamPath::RVPPathCreate(RVPPDevice, RVPPDevice,
            RVPPEQBanks, 0, RVPPOutputEQs, 4, RVPPBands, 7, RVPPFrequency, -1)
                                        << QString() << 9 << 9;
    }

    void pathToName()
    {
        QFETCH(RVProxyParamPath, path);
        QFETCH(QString, name);
        QFETCH(int, argument1);
        QFETCH(int, argument2);

        int first = 9;
        int second = 9;
        const QString found = RVSCPNameForPPPath(path, &first, &second);
        QCOMPARE(found, name);
        // QString treats null and empty as equal, so the null state is compared separately.
        QCOMPARE(found.isNull(), name.isNull());
        QCOMPARE(first, argument1);
        QCOMPARE(second, argument2);

        // With either pointer missing, neither is written.
        first = 9;
        second = 9;
        QCOMPARE(RVSCPNameForPPPath(path, &first, nullptr), name);
        QCOMPARE(RVSCPNameForPPPath(path, nullptr, &second), name);
        QCOMPARE(first, 9);
        QCOMPARE(second, 9);
        if (name.isNull())
            QCOMPARE(RVSCPNameEquivalentForPath(path), nullptr);
    }

    void childIdFromArgumentWord_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("id");

        // Child id 0 stands for all children, so numbers move up by one: 0 gives 1 and 7 gives 8.
        QTest::newRow("all") << "all" << 0;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("7") << "7" << 8;
        // The word is matched with its case. Text that is no number counts as 0 and so gives child
        // 1.
        QTest::newRow("ALL") << "ALL" << 1;
        QTest::newRow("x") << "x" << 1;
        // -1 + 1 = 0, the same id as for all.
        QTest::newRow("-1") << "-1" << 0;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("hex is no number") << "0x10" << 1;
        QTest::newRow("too large for an int") << "99999999999" << 1;
        // Adding one would overflow a signed int, so this value is kept as it is.
        QTest::newRow("largest int stays") << "2147483647" << INT_MAX;
    }

    void childIdFromArgumentWord()
    {
        QFETCH(QString, word);
        QFETCH(int, id);
        QCOMPARE(RVChildIDFromSCP(word), id);
        QCOMPARE(kRVSCPArgumentAll, QStringLiteral("all"));
    }
};

QTEST_MAIN(TestRVSCPNameEquivalents)
#include "tst_rvscpnameequivalents.moc"
