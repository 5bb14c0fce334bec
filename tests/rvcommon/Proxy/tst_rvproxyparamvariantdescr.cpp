/*
 * Pins the contents of kRVProxyParamVariantDescrs and the functions that search it, validate,
 * compare and turn its records into default values. Records are addressed by literal index
 * throughout, so inserting or moving one shifts the indexes expected here. Lookups go from a key
 * to an index, the row tests go from an index to the fields, and a structural walk driven by
 * kFamilies checks that families and groups follow each other without gaps. Qt Test runs a
 * function named with the suffix _data before its partner and then calls the partner once per row.
 * The tests only read constant tables, so they don't depend on each other's order.
 */
#include "QRawData.h"
#include "RVProxyParamVariantDefaults.h"
#include "RVProxyParamVariantDescr.h"
#include "RVRawValue.h"

#include <QtTest>

using namespace RVProxyParamConstants;
using namespace RVTransformConstants;
using namespace RVFamilyUtils;

namespace {

// One run of neighbouring records that share a proxy type, as the half-open range begin to end.
// {RVProxyTypeInput, 33, 35} covers records 33 and 34.
struct Group
{
    // Held as int because it is compared with int(descr.proxyType).
    int type;
    int begin;
    // Exclusive, and also the value each record of the group must carry in groupEnd.
    int end;
};

// The records of one device family, again as a half-open range, split into groups that must cover
// it completely.
struct FamilyGroups
{
    RVDeviceFamily family;
    int begin;
    // Exclusive, and equal to the nextFamilyIndex expected in each record of the family.
    int end;
    // Must be listed in table order, since tableIntegrity expects each group to begin where the
    // previous one ended.
    QList<Group> groups;
};

// Expected layout of the whole table: 98 records for Tarvo, 47 for Zrq and 147 for Dedazir2, 292
// together. When a record is added, the end of its group and all later bounds have to move with
// it, as do the literal indexes used in the tests.
const QList<FamilyGroups> kFamilies = {
    {RVFamilyTarvo, 0, 98,
        {{RVProxyTypeDevice, 0, 33}, {RVProxyTypeInput, 33, 35}, {RVProxyTypeChannel, 35, 82},
            {RVProxyTypeEQBank, 82, 83}, {RVProxyTypeChannelEQ, 83, 84},
            {RVProxyTypeEQBand, 84, 91}, {RVProxyTypeProtect, 91, 98}}},
    {RVFamilyZrq, 98, 145,
        {{RVProxyTypeDevice, 98, 115}, {RVProxyTypeInput, 115, 117}, {RVProxyTypePreproc, 117, 121},
            {RVProxyTypeChannel, 121, 134}, {RVProxyTypeChannelEQ, 134, 135},
            {RVProxyTypeEQBand, 135, 141}, {RVProxyTypeDynamic, 141, 145}}},
    {RVFamilyDedazir2, 145, 292,
        {{RVProxyTypeDevice, 145, 218}, {RVProxyTypeInput, 218, 222},
            {RVProxyTypeChannel, 222, 272}, {RVProxyTypeEQBank, 272, 273},
            {RVProxyTypeChannelEQ, 273, 274}, {RVProxyTypeEQBand, 274, 281},
            {RVProxyTypeProtect, 281, 288}, {RVProxyTypeGPIO, 288, 292}}},
};

// Turns a lookup result into a position by pointer subtraction, which is defined only for pointers
// into kRVProxyParamVariantDescrs. Null becomes -1, so the data rows can express "no record" as a
// plain number.
int recordIndex(const RVProxyParamVariantDescr* descr)
{
    return descr ? static_cast<int>(descr - kRVProxyParamVariantDescrs) : -1;
}

// Does no bounds check: the index must lie between 0 and kRVProxyParamVariantDescrsCount - 1.
const RVProxyParamVariantDescr* record(int index)
{
    return &kRVProxyParamVariantDescrs[index];
}

// The raw type is not read from the variant record; it comes from the parameter description found
// by name and proxy type. A key without a description yields RVRawTypeProxy. tableIntegrity checks
// that the description exists before it calls this, so the fallback isn't reached there.
RVTransformConstants::RVRawType rawTypeOf(const RVProxyParamVariantDescr& descr)
{
    const RVProxyParamDescr* param = RVProxyParamDescrForName(descr.name, descr.proxyType);
    return param ? RVTransformConstants::RVRawType(param->rawType) : RVRawTypeProxy;
}

} // namespace

// Qt Test finds the tests through the meta-object, so a new test must be a private slot. A failing
// QCOMPARE or QVERIFY returns from the current function, which ends that row but not the run.
class TestRVProxyParamVariantDescr : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a lookup key plus the expected record index, with -1 for no match. Enums travel
    // as int and revisions as uint; the streamed types have to match the column types exactly,
    // hence the 0u literals.
    void lookups_data()
    {
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("cardTypes");
        QTest::addColumn<uint>("revision");
        QTest::addColumn<int>("record");

        // The Zrq channel group starts at 121 and its gain is the third record, so the expected
        // index is 123.
        QTest::newRow("Zrq channel gain")
            << int(RVPPGain) << int(RVProxyTypeChannel) << int(RVFamilyZrq) << 0 << 0u << 123;
        // Slope exists in the EQ band group as record 88, but its minimum revision of 0xFFFFFFFF
        // marks it as disabled. The lookup must hide it even when revision 0 asks for any
        // revision.
        QTest::newRow("Tarvo slope disabled")
            << int(RVPPSlope) << int(RVProxyTypeEQBand) << int(RVFamilyTarvo) << 0 << 0u << -1;
        QTest::newRow("Dedazir2 slope disabled")
            << int(RVPPSlope) << int(RVProxyTypeEQBand) << int(RVFamilyDedazir2) << 0 << 0u << -1;
        // Record 50 has a minimum revision of 5. Revision 4 is rejected, 5 is accepted because the
        // bound is inclusive, and 0 skips the revision filter altogether.
        QTest::newRow("Tarvo eqOn before revision 5")
            << int(RVPPEQOn) << int(RVProxyTypeChannel) << int(RVFamilyTarvo) << 0 << 4u << -1;
        QTest::newRow("Tarvo eqOn at revision 5")
            << int(RVPPEQOn) << int(RVProxyTypeChannel) << int(RVFamilyTarvo) << 0 << 5u << 50;
        QTest::newRow("Tarvo eqOn, any revision")
            << int(RVPPEQOn) << int(RVProxyTypeChannel) << int(RVFamilyTarvo) << 0 << 0u << 50;
        // Card types are bit masks that must overlap. Record 6 holds 0x11, so 0x2 shares no bit
        // and fails while 0x10 matches. A mask of 0 in the request accepts any card.
        QTest::newRow("Tarvo deviceID, other card")
            << int(RVPPDeviceID) << int(RVProxyTypeDevice) << int(RVFamilyTarvo) << 0x2 << 0u << -1;
        QTest::newRow("Tarvo deviceID, card 0x10")
            << int(RVPPDeviceID) << int(RVProxyTypeDevice) << int(RVFamilyTarvo) << 0x10 << 0u << 6;
        QTest::newRow("Tarvo deviceID, any card")
            << int(RVPPDeviceID) << int(RVProxyTypeDevice) << int(RVFamilyTarvo) << 0 << 0u << 6;
        // The major version sits in the top byte and the minor version in the next one: 2.2 is 2 *
        // 16777216 + 2 * 65536 = 33685504, and 2.3 is 33751040. Record 168 requires at least the
        // latter.
        QTest::newRow("Dedazir2 digitalMuxStatus at 2.2")
            << int(RVPPDigitalMuxStatus) << int(RVProxyTypeDevice) << int(RVFamilyDedazir2) << 0
            << 33685504u << -1;
        QTest::newRow("Dedazir2 digitalMuxStatus at 2.3")
            << int(RVPPDigitalMuxStatus) << int(RVProxyTypeDevice) << int(RVFamilyDedazir2) << 0
            << 33751040u << 168;
        // As a signed int 0x80000000 would be negative and fall below the minimum of 33751040;
        // only an unsigned comparison finds the record.
        QTest::newRow("revisions compare unsigned")
            << int(RVPPDigitalMuxStatus) << int(RVProxyTypeDevice) << int(RVFamilyDedazir2) << 0
            << 0x80000000u << 168;
        // Records 126 and 127 have the same key and differ in childIDMask. The lookup takes no
        // child ID, so it returns the first of the two.
        QTest::newRow("Zrq descriptor, whatever the child")
            << int(RVPPDescriptor) << int(RVProxyTypeChannel) << int(RVFamilyZrq) << 0 << 0u << 126;
        QTest::newRow("Zrq input level")
            << int(RVPPLevel) << int(RVProxyTypeInput) << int(RVFamilyZrq) << 255 << 0u << 116;
        // Record 144 is the last one before Zrq's exclusive end at 145. This row and the next
        // catch a search that stops one record too early.
        QTest::newRow("Zrq last record")
            << int(RVPPRatio) << int(RVProxyTypeDynamic) << int(RVFamilyZrq) << 0 << 0u << 144;
        QTest::newRow("Dedazir2 last record")
            << int(RVPPPolarity) << int(RVProxyTypeGPIO) << int(RVFamilyDedazir2) << 0 << 0u << 291;
        // A group missing from a family must end the search without a match. GPIO records exist
        // only under Dedazir2, and the search must not run on into that family.
        QTest::newRow("Tarvo has no GPIO group")
            << int(RVPPPolarity) << int(RVProxyTypeGPIO) << int(RVFamilyTarvo) << 0 << 0u << -1;
        QTest::newRow("Zrq has no channel gain in its device group")
            << int(RVPPGain) << int(RVProxyTypeDevice) << int(RVFamilyZrq) << 0 << 0u << -1;
        // This row and the two after it use family values that own no records. RVFamilyAny is not
        // a wildcard here: it matches nothing, just like RVFamilyUnknown.
        QTest::newRow("Vesk has nothing")
            << int(RVPPGain) << int(RVProxyTypeChannel) << int(RVFamilyVesk) << 0 << 0u << -1;
        QTest::newRow("Unknown has nothing")
            << int(RVPPChannels) << int(RVProxyTypeDevice) << int(RVFamilyUnknown) << 0 << 0u << -1;
        QTest::newRow("Any has nothing")
            << int(RVPPChannels) << int(RVProxyTypeDevice) << int(RVFamilyAny) << 0 << 0u << -1;
        QTest::newRow("special name")
            << int(RVPPDevice) << int(RVProxyTypeDevice) << int(RVFamilyZrq) << 0 << 0u << -1;
        // RVProxyTypeAny doesn't match every group either, although Zrq has several records named
        // RVPPGain.
        QTest::newRow("proxy type Any")
            << int(RVPPGain) << int(RVProxyTypeAny) << int(RVFamilyZrq) << 0 << 0u << -1;
    }

    // Rebuilds the typed key from the plain columns, looks it up and compares positions rather
    // than pointers, so a failure prints the index that was found.
    void lookups()
    {
        QFETCH(int, name);
        QFETCH(int, type);
        QFETCH(int, family);
        QFETCH(int, cardTypes);
        QFETCH(uint, revision);
        QFETCH(int, record);

        const RVProxyParamVariantDescr* descr = RVProxyParamVariantDescrForName(
            static_cast<RVProxyParamName>(name), static_cast<RVProxyType>(type),
            static_cast<RVDeviceFamily>(family), RVCardTypes(QFlag(cardTypes)), revision);
        QCOMPARE(recordIndex(descr), record);
    }

    // Tests the filter on single records, without the search around it. An empty card set and
    // revision 0 each mean "no restriction"; a null record is never valid.
    void validity()
    {
        const RVCardTypes any;
        QVERIFY(!RVProxyParamVariantDescrValidForRevisionCardType(nullptr, any, 0));
        // Disabled: never valid, whatever the cards and revision.
        QVERIFY(!RVProxyParamVariantDescrValidForRevisionCardType(record(88), any, 0));
        // The minimum and the maximum revision of record 196 are both 0xFFFFFFFF, so a plain range
        // check would accept this revision. The disabled marker therefore has to be tested
        // separately from the range.
        QVERIFY(!RVProxyParamVariantDescrValidForRevisionCardType(
            record(196), RVCardTypes(QFlag(0xff)), 0xFFFFFFFFu));
        QVERIFY(RVProxyParamVariantDescrValidForRevisionCardType(record(168), any, 0));
        // Record 168 accepts card mask 0x10, which RVCardTypeAEDT overlaps. The revision is one
        // below the disabled marker and still counts as an ordinary high revision.
        QVERIFY(RVProxyParamVariantDescrValidForRevisionCardType(
            record(168), RVCardTypes(RVCardTypeAEDT), 0xFFFFFFFEu));
        // Revision 0 leaves the card type as the only possible reason for rejection.
        QVERIFY(!RVProxyParamVariantDescrValidForRevisionCardType(
            record(168), RVCardTypes(RVCardTypeDante), 0));
        // One below the minimum fails and the minimum itself passes, which pins the bound as
        // inclusive.
        QVERIFY(!RVProxyParamVariantDescrValidForRevisionCardType(record(168), any, 33751039u));
        QVERIFY(RVProxyParamVariantDescrValidForRevisionCardType(record(168), any, 33751040u));
    }

    // Two records are compatible when minimum, maximum and transform agree. A null on either side,
    // or on both, makes the answer false.
    void compatibility()
    {
        // Tarvo's EQ gain and Dedazir2's share range and transform.
        QVERIFY(RVProxyParamVariantDescrsAreCompatible(record(87), record(277)));
        // These two differ in default text and childIDMask, so neither may take part in the
        // comparison.
        QVERIFY(RVProxyParamVariantDescrsAreCompatible(record(126), record(127)));
        // Zrq's gain and front-panel gain share the transform, not the range.
        QVERIFY(!RVProxyParamVariantDescrsAreCompatible(record(123), record(122)));
        // Same range, other transform.
        QVERIFY(!RVProxyParamVariantDescrsAreCompatible(record(129), record(130)));
        QVERIFY(!RVProxyParamVariantDescrsAreCompatible(record(87), nullptr));
        QVERIFY(!RVProxyParamVariantDescrsAreCompatible(nullptr, nullptr));
    }

    // Each row gives a record index, the raw type expected for its parameter and the exact
    // default. The variant's own type matters as well: numbers are unsigned, texts and colours are
    // QString, dictionaries and sub-proxies are QByteArray.
    void defaultValues_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("rawType");
        QTest::addColumn<QVariant>("value");

        // Record 105 stores its default as -1 in a signed field. Converted to unsigned, it must
        // come out as 4294967295.
        QTest::newRow("Zrq revision: unsigned, all bits")
            << 105 << int(RVRawTypeInt) << QVariant(4294967295u);
        QTest::newRow("Zrq channel gain") << 123 << int(RVRawTypeDB) << QVariant(36u);
        // The record's defaultInt is 3, the number of children, but for a dictionary that number
        // must not leak into the value, which is an empty byte array.
        QTest::newRow("Zrq channel count")
            << 108 << int(RVRawTypeDictionary) << QVariant(QByteArray(""));
        QTest::newRow("Zrq firmware version text")
            << 100 << int(RVRawTypeString) << QVariant(QStringLiteral("2.00"));
        QTest::newRow("Zrq name, no default text")
            << 110 << int(RVRawTypeString) << QVariant(QString(QLatin1String("")));
        QTest::newRow("Zrq preproc eq, a sub-proxy")
            << 119 << int(RVRawTypeProxy) << QVariant(QByteArray(""));
        // Record 196 is disabled, yet its default can still be built: the conversion doesn't apply
        // the revision filter.
        QTest::newRow("Dedazir2 tint colour")
            << 196 << int(RVRawTypeColor) << QVariant(QStringLiteral("#429bff"));
        // The record's range is 70 to 90 and its default is 0. The default is expected unchanged,
        // not clamped to the range.
        QTest::newRow("Dedazir2 energy saver threshold") << 216 << int(RVRawTypeDB) << QVariant(0u);
        QTest::newRow("Tarvo EQ bank count")
            << 5 << int(RVRawTypeDictionary) << QVariant(QByteArray(""));
    }

    // Starts from the record and fetches the parameter description that belongs to it, so both
    // arguments of the conversion describe the same key.
    void defaultValues()
    {
        QFETCH(int, record);
        QFETCH(int, rawType);
        QFETCH(QVariant, value);

        // The fetched column is a local variable named record that hides the helper function; the
        // leading :: reaches the function.
        const RVProxyParamVariantDescr* variant = ::record(record);
        const RVProxyParamDescr* descr
            = RVProxyParamDescrForName(variant->name, variant->proxyType);
        QVERIFY(descr);
        const RVRawValue raw = RVRawValue::valueFromParamDescrAndVariantDescr(descr, variant);
        QCOMPARE(int(raw.type), rawType);
        // QVariant can compare numbers of different types as equal, for example int 36 and uint
        // 36, so the type needs a check of its own.
        QCOMPARE(raw.value.userType(), value.userType());
        QCOMPARE(raw.value, value);
        // Qt treats a null string and an empty one as equal, so the comparison above can't tell
        // them apart on its own.
        QVERIFY(!raw.value.isNull());
    }

    // With either argument null, the result must be an invalid QVariant. Its type is then
    // RVRawTypeInt, not the parameter's own type, which is RVRawTypeDB for channel gain.
    void defaultValueWithoutRecords()
    {
        const RVProxyParamDescr* descr = RVProxyParamDescrForName(RVPPGain, RVProxyTypeChannel);
        const RVRawValue raw = RVRawValue::valueFromParamDescrAndVariantDescr(descr, nullptr);
        QVERIFY(!raw.value.isValid());
        QCOMPARE(raw.type, RVRawTypeInt);
        QVERIFY(
            !RVRawValue::valueFromParamDescrAndVariantDescr(nullptr, record(0)).value.isValid());
    }

    // Walks the table in step with kFamilies. Two running positions, one for families and one for
    // groups, prove that the ranges join up, and the final count proves that no record lies beyond
    // the last family.
    void tableIntegrity()
    {
        int expectedBegin = 0;
        for (const FamilyGroups& family : kFamilies) {
            QCOMPARE(family.begin, expectedBegin);
            int groupBegin = family.begin;
            for (const Group& group : family.groups) {
                QCOMPARE(group.begin, groupBegin);
                for (int index = group.begin; index < group.end; ++index) {
                    const RVProxyParamVariantDescr& descr = kRVProxyParamVariantDescrs[index];
                    // Built before the checks so that each failure message names the record, which
                    // the loop index alone would not show.
                    const QString where = QStringLiteral("record %1").arg(index);
                    QVERIFY2(descr.family == family.family, qPrintable(where));
                    // Each record stores where its family and its group end. Records 0 to 32, for
                    // instance, must hold nextFamilyIndex 98 and groupEnd 33.
                    QVERIFY2(descr.nextFamilyIndex == family.end, qPrintable(where));
                    QVERIFY2(int(descr.proxyType) == group.type, qPrintable(where));
                    QVERIFY2(descr.groupEnd == group.end, qPrintable(where));
                    // Every key is a parameter of its proxy type.
                    QVERIFY2(
                        RVProxyParamDescrForName(descr.name, descr.proxyType), qPrintable(where));
                    QVERIFY2(descr.maxRevision == 0xFFFFFFFFu, qPrintable(where));
                    if (RVRawTypeIsAContainer(rawTypeOf(descr))) {
                        // A container has no value range, so its maximum is 0 and defaultInt holds
                        // the number of children, which must be at least 1.
                        QVERIFY2(descr.maximum == 0 && descr.defaultInt > 0, qPrintable(where));
                    }
                }
                groupBegin = group.end;
            }
            QCOMPARE(groupBegin, family.end);
            expectedBegin = family.end;
        }
        QCOMPARE(expectedBegin, kRVProxyParamVariantDescrsCount);
    }

    // Expected fields for records whose values can't be derived from the shared defaults. The
    // transform, scope and card columns are ints, the child mask and the minimum revision are
    // unsigned.
    void tellingRows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("defaultInt");
        QTest::addColumn<int>("transform");
        QTest::addColumn<int>("scopes");
        QTest::addColumn<uint>("childIDMask");
        QTest::addColumn<int>("cardTypes");
        QTest::addColumn<uint>("minRevision");
        QTest::addColumn<QString>("defaultString");

        // Keeps the rows typed and short. The values must be streamed in the order of the columns
        // above; the row name is the record index, so a failure points straight at the record.
        const auto row
            = [](int index, RVProxyParamName name, int minimum, int maximum, int defaultInt,
                  RVTransformName transform, int scopes, uint childIDMask, int cardTypes,
                  uint minRevision, const QString& defaultString) {
                  QTest::addRow("%d", index)
                      << index << int(name) << minimum << maximum << defaultInt << int(transform)
                      << scopes << childIDMask << cardTypes << minRevision << defaultString;
              };
        // clang-format off
        row(5, RVPPEQBanks, 0, 0, 1, RVTransformIdentity, 0x0, 0xFF, 0xFF, 5u, QString());
        // Card mask 0x11 is what the three deviceID rows in lookups_data rely on.
        row(6, RVPPDeviceID, 0, 65535, 0, RVTransformIdentity, 0x1D, 0xFF, 0x11, 0u, QString());
        row(15, RVPPAnalogFallback, 0, 1, 0, RVTransformIdentity, 0x5F, 0xFF, 0xFF, 4u, QString());
        row(16, RVPPDigitalSync, 0, 1, 0, RVTransformIdentity, 0x71, 0xFF, 0xFF, 4u, QString());
        // For a text record like this one the maximum is a length: "LOAD4_00" has exactly 8
        // characters.
        row(24, RVPPLoad, 0, 8, 0, RVTransformIdentity, 0x5D, 0xFF, 0xFF, 0u, QStringLiteral("LOAD4_00"));
        // 0xFFFFFFFF as minimum revision disables a record. Its other fields are still pinned
        // here, although a lookup never returns it.
        row(32, RVPPActiveEQBankId, 1, 1, 1, RVTransformIdentity, 0x8, 0xFF, 0xFF, 0xFFFFFFFFu, QString());
        row(33, RVPPName, 1, 1, 0, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QStringLiteral("A"));
        row(37, RVPPProtects, 0, 0, 6, RVTransformIdentity, 0x0, 0xFF, 0xFF, 4u, QString());
        row(48, RVPPDescriptor, 4, 4, 0, RVTransformIdentity, 0x5F, 0xFF, 0xFF, 0u, QStringLiteral("XX00"));
        row(50, RVPPEQOn, 0, 1, 0, RVTransformIdentity, 0x5F, 0xFF, 0xFF, 5u, QString());
        row(81, RVPPIdentifying, 0, 1, 0, RVTransformIdentity, 0x33, 0xFF, 0xFF, 5u, QString());
        row(82, RVPPOutputEQs, 0, 0, 4, RVTransformIdentity, 0x0, 0xFF, 0xFF, 5u, QString());
        row(83, RVPPBands, 0, 0, 8, RVTransformIdentity, 0x0, 0xFF, 0xFF, 5u, QString());
        row(84, RVPPType, 0, 7, 0, RVTransformIdentity, 0x1F, 0xFF, 0xFF, 5u, QString());
        row(85, RVPPFrequency, 0, 120, 0, RVTransformEQFreq, 0x1F, 0xFF, 0xFF, 5u, QString());
        row(86, RVPPQ, 0, 40, 0, RVTransformEQQ, 0x1F, 0xFF, 0xFF, 5u, QString());
        row(87, RVPPGain, 0, 60, 36, RVTransformEQGain, 0x1F, 0xFF, 0xFF, 5u, QString());
        row(88, RVPPSlope, 0, 0, 0, RVTransformEQSlope, 0x1F, 0xFF, 0xFF, 0xFFFFFFFFu, QString());
        row(89, RVPPUsed, 0, 1, 0, RVTransformIdentity, 0x1F, 0xFF, 0xFF, 5u, QString());
        row(90, RVPPOn, 0, 1, 0, RVTransformIdentity, 0x1F, 0xFF, 0xFF, 5u, QString());
        row(91, RVPPType, 0, 65535, 65535, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        row(92, RVPPThreshold, 41943, 8388607, 41943, RVTransformProtectThreshold, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(93, RVPPGain, 8191, 8388607, 8191, RVTransformProtectGain, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(94, RVPPAttack, 43, 8388607, 210, RVTransformProtectAttack, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(95, RVPPRelease, 43, 8388607, 43, RVTransformProtectRelease, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(96, RVPPOn, 0, 1, 0, RVTransformIdentity, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(97, RVPPUsed, 0, 1, 1, RVTransformIdentity, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(98, RVPPSerialNumber, 0, 255, 0, RVTransformIdentity, 0x9, 0xFF, 0xFF, 0u, QString());
        row(99, RVPPBootMode, 0, 1, 0, RVTransformIdentity, 0x1, 0xFF, 0xFF, 0u, QString());
        row(100, RVPPMainFirmwareVersion, 4, 4, 0, RVTransformIdentity, 0x1D, 0xFF, 0xFF, 0u, QStringLiteral("2.00"));
        row(101, RVPPDSPFirmwareVersion, 4, 4, 0, RVTransformIdentity, 0x1D, 0xFF, 0xFF, 0u, QStringLiteral("2.00"));
        row(102, RVPPPrsFirmwareVersion, 4, 4, 0, RVTransformIdentity, 0x1D, 0xFF, 0xFF, 0u, QStringLiteral("2.00"));
        row(103, RVPPMainFirmwareUpdateStatus, 0, 1, 0, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        row(104, RVPPDSPFirmwareUpdateStatus, 0, 1, 0, RVTransformIdentity, 0x1, 0xFF, 0xFF, 0u, QString());
        // Maximum and default are -1 because the fields are signed; read as unsigned they cover
        // the full 32 bits.
        row(105, RVPPRevision, 0, -1, -1, RVTransformIdentity, 0x9, 0xFF, 0xFF, 0u, QString());
        row(106, RVPPInputs, 0, 0, 6, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        row(107, RVPPPrepros, 0, 0, 2, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        row(108, RVPPChannels, 0, 0, 3, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        row(109, RVPPDeviceID, 0, 65535, 0, RVTransformIdentity, 0x1C, 0xFF, 0x1, 0u, QString());
        row(110, RVPPName, 0, 255, 0, RVTransformIdentity, 0x1F, 0xFF, 0xFF, 0u, QString());
        row(111, RVPPPassword, 0, 8, 0, RVTransformIdentity, 0x2, 0xFF, 0xFF, 0u, QString());
        row(112, RVPPLockedRemote, 0, 1, 0, RVTransformIdentity, 0x5B, 0xFF, 0xFF, 0u, QString());
        row(113, RVPPDigitalMuxStatus, 0, 1, 0, RVTransformIdentity, 0x1B, 0xFF, 0xFF, 0u, QString());
        row(114, RVPPSetupMode, 0, 2, 1, RVTransformIdentity, 0x51, 0xFF, 0xFF, 0u, QString());
        row(115, RVPPName, 1, 5, 0, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QStringLiteral("Ana L"));
        row(116, RVPPLevel, 0, 255, 0, RVTransformZrqdBFS, 0x71, 0xFF, 0xFF, 0u, QString());
        row(117, RVPPName, 1, 1, 0, RVTransformIdentity, 0x11, 0xFF, 0xFF, 0u, QStringLiteral("L"));
        row(118, RVPPInpatch, 0, 255, 0, RVTransformZrqInputPatch, 0x5F, 0xFF, 0xFF, 0u, QString());
        // A sub-proxy rather than a container: its defaultInt is 0, whereas containers need a
        // child count above 0.
        row(119, RVPPEQ, 0, 0, 0, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        row(120, RVPPEQOn, 0, 1, 0, RVTransformIdentity, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(121, RVPPName, 1, 1, 1, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        // Narrower than the gain in the next row, 24 to 48 against 0 to 72, with the same
        // transform. The compatibility test uses this pair for its range mismatch.
        row(122, RVPPFrontPanelGain, 24, 48, 36, RVTransformZrqGain, 0x59, 0xFF, 0xFF, 0u, QString());
        row(123, RVPPGain, 0, 72, 36, RVTransformZrqGain, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(124, RVPPDelay, 0, 2280, 0, RVTransformZrqDelay, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(125, RVPPInpatch, 0, 3, 0, RVTransformZrqPreprocPatch, 0x5F, 0xFF, 0xFF, 0u, QString());
        // The masks 0x5 and 0x2 of this row and the next share no bit, so at most one of the two
        // records applies to a given child bit.
        row(126, RVPPDescriptor, 4, 4, 0, RVTransformIdentity, 0x5F, 0x5, 0xFF, 0u, QStringLiteral("XX00"));
        row(127, RVPPDescriptor, 4, 4, 0, RVTransformIdentity, 0x5F, 0x2, 0xFF, 0u, QStringLiteral("YY00"));
        row(128, RVPPCompressor, 0, 0, 0, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        row(129, RVPPLevel, 0, 255, 0, RVTransformIdentity, 0x71, 0xFF, 0xFF, 0u, QString());
        row(130, RVPPUserCompLevel, 0, 255, 0, RVTransformProtectLevel, 0x71, 0xFF, 0xFF, 0u, QString());
        row(131, RVPPOrviCompLevel, 0, 255, 0, RVTransformProtectLevel, 0x71, 0xFF, 0xFF, 0u, QString());
        row(132, RVPPSense, 0, 1, 0, RVTransformIdentity, 0x30, 0xFF, 0xFF, 0u, QString());
        row(133, RVPPIdentifying, 0, 1, 0, RVTransformIdentity, 0x32, 0xFF, 0xFF, 0u, QString());
        row(134, RVPPBands, 0, 0, 8, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        row(135, RVPPType, 0, 7, 1, RVTransformIdentity, 0x1F, 0xFF, 0xFF, 0u, QString());
        row(136, RVPPFrequency, 0, 120, 0, RVTransformEQFreq, 0x1F, 0xFF, 0xFF, 0u, QString());
        row(137, RVPPQ, 0, 40, 0, RVTransformEQQ, 0x1F, 0xFF, 0xFF, 0u, QString());
        // Runs to 72, while Tarvo's EQ gain in record 87 stops at 60, although both use
        // RVTransformEQGain.
        row(138, RVPPGain, 0, 72, 0, RVTransformEQGain, 0x1F, 0xFF, 0xFF, 0u, QString());
        row(139, RVPPUsed, 0, 1, 0, RVTransformIdentity, 0x1F, 0xFF, 0xFF, 0u, QString());
        row(140, RVPPOn, 0, 1, 0, RVTransformIdentity, 0x1F, 0xFF, 0xFF, 0u, QString());
        row(141, RVPPType, 0, 0, 0, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QString());
        row(142, RVPPOn, 0, 1, 0, RVTransformIdentity, 0x5F, 0xFF, 0xFF, 0u, QString());
        row(143, RVPPThreshold, 0, 120, 120, RVTransformDynThreshold, 0x1F, 0xFF, 0xFF, 0u, QString());
        row(144, RVPPRatio, 0, 10, 0, RVTransformDynRatio, 0x1F, 0xFF, 0xFF, 0u, QString());
        row(153, RVPPBootFirmwareVersion, 0, 0, 0, RVTransformIdentity, 0x9, 0xFF, 0xFF, 0u, QStringLiteral("1.0"));
        row(154, RVPPBoot2FirmwareVersion, 0, 0, 0, RVTransformIdentity, 0x9, 0xFF, 0xFF, 33619968u, QStringLiteral("1.0"));
        row(155, RVPPDataVersion, 0, 0, 0, RVTransformIdentity, 0x9, 0xFF, 0xFF, 0u, QStringLiteral("1.0"));
        row(156, RVPPSceneVersion, 0, 0, 0, RVTransformIdentity, 0x9, 0xFF, 0xFF, 0u, QStringLiteral("1.0"));
        row(168, RVPPDigitalMuxStatus, 0, 1, 0, RVTransformIdentity, 0x5F, 0xFF, 0x10, 33751040u, QString());
        row(176, RVPPVeskMode, 0, 2, 0, RVTransformVeskMode, 0x1F, 0xFF, 0xFF, 33554432u, QString());
        row(177, RVPPLoad, 0, 8, 0, RVTransformIdentity, 0x5D, 0xFF, 0xFF, 0u, QStringLiteral("LOAD4_19"));
        row(195, RVPPActiveEQBankId, 1, 1, 1, RVTransformIdentity, 0x9, 0xFF, 0xFF, 0xFFFFFFFFu, QString());
        row(196, RVPPTintColor, 7, 7, 0, RVTransformIdentity, 0xB, 0xFF, 0xFF, 0xFFFFFFFFu, QStringLiteral("#429bff"));
        row(210, RVPPDanteLatency, 0, 1000, 0, RVTransformIdentity, 0xB, 0xFF, 0xFF, 0xFFFFFFFFu, QString());
        row(211, RVPPDantePortMode, 0, 10, 0, RVTransformIdentity, 0xB, 0xFF, 0xFF, 0xFFFFFFFFu, QString());
        row(212, RVPPLogAvgInterval, 0, 10, 0, RVTransformLogAvgDuration, 0xF, 0xFF, 0xFF, 33554432u, QString());
        row(213, RVPPEnergySaverEnabled, 0, 1, 0, RVTransformIdentity, 0xF, 0xFF, 0xFF, 33619968u, QString());
        row(214, RVPPEnergySaverMute, 0, 1, 0, RVTransformIdentity, 0xF, 0xFF, 0xFF, 33619968u, QString());
        row(215, RVPPEnergySaverInterval, 0, 5, 0, RVTransformSaverDuration, 0xF, 0xFF, 0xFF, 33619968u, QString());
        row(216, RVPPEnergySaverThreshold, 70, 90, 0, RVTransformTarvodB, 0xF, 0xFF, 0xFF, 33619968u, QString());
        row(217, RVPPEnergySaverInLevel, 56, 66, 0, RVTransformSCPdBFS, 0x1, 0xFF, 0xFF, 33619968u, QString());
        row(218, RVPPName, 1, 1, 0, RVTransformIdentity, 0x0, 0xFF, 0xFF, 0u, QStringLiteral("A"));
        // The default 210 lies in the middle of the range, 12 steps from either end.
        row(220, RVPPGain, 198, 222, 210, RVTransformTarvodB, 0x1F, 0xFF, 0xFF, 33554432u, QString());
        row(221, RVPPDelay, 0, 120, 0, RVTransformDedazir2Delay, 0x1F, 0xFF, 0xFF, 33619968u, QString());
        row(233, RVPPAirAbsorption, 198, 222, 210, RVTransformTarvodB, 0x58, 0xFF, 0xFF, 0xFFFFFFFFu, QString());
        row(235, RVPPDescriptor, 4, 4, 0, RVTransformIdentity, 0x5F, 0xFF, 0xFF, 0u, QStringLiteral("XX00"));
        row(267, RVPPLoadMonMode, 0, 2, 0, RVTransformIdentity, 0x1F, 0xFF, 0xFF, 33685504u, QString());
        row(278, RVPPSlope, 0, 0, 0, RVTransformEQSlope, 0x1F, 0xFF, 0xFF, 0xFFFFFFFFu, QString());
        // clang-format on
    }

    // Reads the table directly by index instead of looking the key up, because a lookup would
    // return null for the disabled records. The name is compared first, so a shifted table shows
    // up as a wrong name.
    void tellingRows()
    {
        QFETCH(int, index);
        QFETCH(int, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, defaultInt);
        QFETCH(int, transform);
        QFETCH(int, scopes);
        QFETCH(uint, childIDMask);
        QFETCH(int, cardTypes);
        QFETCH(uint, minRevision);
        QFETCH(QString, defaultString);

        const RVProxyParamVariantDescr& descr = kRVProxyParamVariantDescrs[index];
        QCOMPARE(int(descr.name), name);
        QCOMPARE(descr.minimum, minimum);
        QCOMPARE(descr.maximum, maximum);
        QCOMPARE(descr.defaultInt, defaultInt);
        QCOMPARE(int(descr.transformName), transform);
        QCOMPARE(int(descr.scopes), scopes);
        QCOMPARE(descr.childIDMask, childIDMask);
        QCOMPARE(int(descr.cardTypes), cardTypes);
        QCOMPARE(descr.minRevision, minRevision);
        // Not a column, since the upper bound is the same for every record.
        QCOMPARE(descr.maxRevision, 0xFFFFFFFFu);
        QCOMPARE(descr.defaultString, defaultString);
    }

    // Covers records without a row of their own in three ways: by comparison with the matching
    // Tarvo record, against the shared defaults, and by child count for containers.
    void unlistedRecordsFollowTheDefaults()
    {
        namespace D = RVProxyParamVariantDefaults;
        // Dedazir2's EQ band and protection records mirror Tarvo's.
        for (int index = 274; index < 288; ++index) {
            // Tarvo's slope is disabled too, so the lookup below would return null and fail the
            // check that follows it.
            if (index == 278)
                continue; // "slope" has data of its own
            const RVProxyParamVariantDescr& own = kRVProxyParamVariantDescrs[index];
            // Revision 0 is needed because Tarvo's EQ band records start at revision 5. Record
            // 277, for example, finds record 87 and must repeat its range 0 to 60 and default 36.
            const RVProxyParamVariantDescr* tarvo = RVProxyParamVariantDescrForName(
                own.name, own.proxyType, RVFamilyTarvo, RVCardTypes(), 0);
            QVERIFY2(tarvo, qPrintable(QString::number(index)));
            QCOMPARE(own.minimum, tarvo->minimum);
            QCOMPARE(own.maximum, tarvo->maximum);
            QCOMPARE(own.defaultInt, tarvo->defaultInt);
            QCOMPARE(own.transformName, tarvo->transformName);
            QCOMPARE(own.scopes, tarvo->scopes);
            // Compared with the shared default instead of Tarvo's value, because the minimum
            // revision is where the two families differ for the EQ bands.
            QCOMPARE(own.minRevision, D::kMinRevision);
        }

        // Records without data are readable only, over the full range of their storage.
        const QList<QPair<int, int>> plain = {
            {0, D::kTextMaximumLength}, // Tarvo "serialNumber"
            {1, D::kIntMaximum}, // Tarvo "revision"
            {30, D::kBoolMaximum}, // Tarvo "mutingOutput"
            {243, D::kIntMaximum}, // Dedazir2 channel "impedance"
            {288, D::kIntMaximum}, // Dedazir2 GPIO "function"
        };
        // Each pair is a record index and the maximum expected for its storage type.
        for (const auto& pair : plain) {
            const RVProxyParamVariantDescr& descr = kRVProxyParamVariantDescrs[pair.first];
            QCOMPARE(descr.minimum, 0);
            QCOMPARE(descr.maximum, pair.second);
            QCOMPARE(descr.defaultInt, D::kDefaultInt);
            QCOMPARE(descr.transformName, D::kTransform);
            QCOMPARE(descr.scopes, RVProxyParamScopes(RVProxyParamScopeReadable));
            QVERIFY(descr.defaultString.isEmpty());
        }
        // The indexes above are tied to names only by their comments; this confirms that 243 still
        // is the impedance record.
        QCOMPARE(int(kRVProxyParamVariantDescrs[243].name), int(RVPPImpedance));

        // Containers: no range, no scope, and the child counts.
        const QList<QPair<int, int>> containers = {
            {2, 8}, {3, 4}, {147, 8}, {148, 4}, {150, 1}, {151, 2}, {152, 2}, {272, 4}, {273, 8}};
        // Each pair is a record index and its child count. Records 272 and 273 must hold 4 and 8,
        // the same as Tarvo's records 82 and 83.
        for (const auto& pair : containers) {
            const RVProxyParamVariantDescr& descr = kRVProxyParamVariantDescrs[pair.first];
            QVERIFY(RVRawTypeIsAContainer(rawTypeOf(descr)));
            QCOMPARE(descr.defaultInt, pair.second);
            QCOMPARE(descr.maximum, 0);
            QCOMPARE(int(descr.scopes), 0);
        }
    }
};

// Creates no application object, so tests added here can't rely on an event loop. The class is
// declared in a .cpp file, which is why the moc output has to be included after it.
QTEST_APPLESS_MAIN(TestRVProxyParamVariantDescr)
#include "tst_rvproxyparamvariantdescr.moc"
