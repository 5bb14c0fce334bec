/*
 * Checks how one parameter keeps its default, initial, expected and actual values, which signals a
 * change sends, and what is derived from the values: normal values, display values, descriptions
 * and statistics. Most tests start from makeGain, whose records put 36 in force, then write a slot
 * and read it back with slot(). Whether the parameter is expecting decides if a write to the
 * expected value also reaches the actual one, so the tests set that state before they write.
 * SignalLog is attached after the setup when only the step under test should be logged.
 */
#include "ProxyTreeFixture.h"
#include "RVProxyParamStats.h"

#include <QSignalSpy>

using namespace RVProxyParamConstants;
using namespace RVProxyParamStats;
using namespace RVFamilyUtils;

namespace {

// An index into kRVProxyParamVariantDescrs, as is the next constant. The tests count on the range
// and default noted here: 18 is a quarter of 72, and 36 is what an untouched slot reads.
constexpr int kZrqChannelGain = 123; // 0 to 72, default 36, ZrqGain
constexpr int kZrqDescriptor = 126; // text of 4 to 4 characters

// A channel gain outside any proxy, given its records.
std::unique_ptr<RVProxyParameter> makeGain()
{
    // The parameter is unusable for most tests until it has its records. Giving them puts the
    // default of 36 in both the expected and the actual slot, and those signals are over before a
    // caller can attach a log.
    auto gain = std::make_unique<RVProxyParameter>(RVFamilyZrq, RVPPGain);
    gain->setParamDescrAndVariant(
        RVProxyParamDescrForName(RVPPGain, RVProxyTypeChannel), variantRecord(kZrqChannelGain));
    return gain;
}

RVRawValue raw(int value)
{
    return RVRawValue(QVariant(value), RVTransformConstants::RVRawTypeDB);
}

QVariant slot(const RVProxyParameter& parameter, RVProxyValueType type)
{
    return parameter.getValueForType(type).value;
}

// The order in which one parameter's change signals arrive.
class SignalLog : public QObject
{
public:
    // Passing this as context ends the connections when the log is destroyed, so a log may go
    // before its parameter. The lambdas run inside the emitting call, which makes the order in
    // names the order of emission.
    explicit SignalLog(RVProxyParameter* parameter)
    {
        connect(parameter, &RVProxyParameter::defaultValueChanged, this,
            [this] { names << QStringLiteral("default"); });
        connect(parameter, &RVProxyParameter::initialValueChanged, this,
            [this] { names << QStringLiteral("initial"); });
        connect(parameter, &RVProxyParameter::expectedValueChanged, this,
            [this] { names << QStringLiteral("expected"); });
        connect(parameter, &RVProxyParameter::actualValueChanged, this,
            [this] { names << QStringLiteral("actual"); });
    }

    QStringList names;
};

// The order here is min, max, count, sum, last. RVProxyParamStatisticsMake takes the sum before
// the count, so Make(1, 2, 3, 4) is checked as 1, 2, 4, 3, -1.
bool sameStats(const RVProxyParamStatistics& s, int min, int max, int count, int sum, int last)
{
    return s.min == min && s.max == max && s.count == count && s.sum == sum && s.last == last;
}

} // namespace

class TestRVProxyParameter : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { closeTreeLogger(); }

    void firstRecordsGiveDefaultExpectedAndActual()
    {
        RVProxyParameter gain(RVFamilyZrq, RVPPGain);
        // Spy and log must be connected before the first records arrive, since that call is the
        // one that sends all three signals.
        QSignalSpy spy(&gain, &RVProxyParameter::expectedValueChanged);
        SignalLog log(&gain);
        gain.setParamDescrAndVariant(
            RVProxyParamDescrForName(RVPPGain, RVProxyTypeChannel), variantRecord(kZrqChannelGain));
        QCOMPARE(log.names, QStringList({"default", "expected", "actual"}));
        QCOMPARE(spy.at(0).at(0).value<RVProxyParameter*>(), &gain);
        QCOMPARE(slot(gain, RVProxyValueTypeExpected), QVariant(36u));
        QCOMPARE(slot(gain, RVProxyValueTypeActual), QVariant(36u));

        // The pair in force again: nothing. Another record: the default only.
        gain.setParamDescrAndVariant(gain.getParamDescr(), gain.getVariantDescr());
        // Moves the value off the default, so that the next record change can show that it keeps a
        // value already set. The write itself signals, hence the clear after it.
        setAndCheck(gain, raw(10), RVProxyValueTypeExpected);
        log.names.clear();
        gain.setParamDescrAndVariant(gain.getParamDescr(), variantRecord(122));
        QCOMPARE(log.names, QStringList({"default"}));
        QCOMPARE(slot(gain, RVProxyValueTypeExpected), QVariant(10));
    }

    // Each row starts with 36 in force and writes 50 to one slot. Without expecting, a write to
    // the expected slot also sets the actual one, and the actual signal comes first. While
    // expecting, the actual value stays at 36. The initial column reads 50 in both cases because
    // that slot is still null and follows the expected value.
    void settingSlots_data()
    {
        QTest::addColumn<bool>("expecting");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QVariant>("actual");
        QTest::addColumn<QVariant>("initial");

        QTest::newRow("expected") << false << int(RVProxyValueTypeExpected)
                                  << QStringList({"actual", "expected"}) << QVariant(50)
                                  << QVariant(50) << QVariant(50);
        QTest::newRow("expected while expecting")
            << true << int(RVProxyValueTypeExpected) << QStringList({"expected"}) << QVariant(50)
            << QVariant(36u) << QVariant(50);
        QTest::newRow("actual") << false << int(RVProxyValueTypeActual) << QStringList({"actual"})
                                << QVariant(36u) << QVariant(50) << QVariant(36u);
        QTest::newRow("initial, silently") << false << int(RVProxyValueTypeInitial) << QStringList()
                                           << QVariant(36u) << QVariant(36u) << QVariant(50);
        // The default belongs to the record, so writing it changes no slot and sends no signal.
        QTest::newRow("default, not stored")
            << false << int(RVProxyValueTypeDefault) << QStringList() << QVariant(36u)
            << QVariant(36u) << QVariant(36u);
    }

    void settingSlots()
    {
        QFETCH(bool, expecting);
        QFETCH(int, type);
        QFETCH(QStringList, changes);
        QFETCH(QVariant, expected);
        QFETCH(QVariant, actual);
        QFETCH(QVariant, initial);

        const auto gain = makeGain();
        gain->setExpecting(expecting);
        SignalLog log(gain.get());
        gain->setValueForType(raw(50), RVProxyValueType(type));
        QCOMPARE(log.names, changes);
        QCOMPARE(slot(*gain, RVProxyValueTypeExpected), expected);
        QCOMPARE(slot(*gain, RVProxyValueTypeActual), actual);
        // The initial slot reads the expected value while it is null.
        QCOMPARE(slot(*gain, RVProxyValueTypeInitial), initial);
        // A slot number with no meaning reads as the default. The first row proves it: expected,
        // actual and initial are all 50 there, and this still gives 36.
        QCOMPARE(slot(*gain, RVProxyValueType(7)), QVariant(36u));
    }

    void nullValueStandsForTheDefault()
    {
        const auto gain = makeGain();
        setAndCheck(*gain, raw(3), RVProxyValueTypeExpected);
        // The 3 written before makes the effect visible: a null value clears the slot, which then
        // reads 36 again, with the raw type of the default.
        gain->setValueForType(RVRawValue::kRVNullRawValue, RVProxyValueTypeExpected);
        QCOMPARE(slot(*gain, RVProxyValueTypeExpected), QVariant(36u));
        QCOMPARE(gain->getValueForType(RVProxyValueTypeExpected).type,
            RVTransformConstants::RVRawTypeDB);
        // A slot set from itself.
        gain->setValueForType(
            gain->getValueForType(RVProxyValueTypeExpected), RVProxyValueTypeActual);
        QCOMPARE(slot(*gain, RVProxyValueTypeActual), QVariant(36u));
    }

    void endOfExpecting_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("withInitial");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("validAfter");

        // The device's known value wins, then the initial value, else the device follows.
        QTest::newRow("known actual")
            << true << true << QStringList({"actual", "expected"}) << QVariant(10) << true;
        QTest::newRow("initial") << false << true << QStringList({"actual", "expected", "initial"})
                                 << QVariant(30) << true;
        QTest::newRow("neither") << false << false << QStringList({"actual"}) << QVariant(20)
                                 << false;
    }

    // Before the wait ends, actual is 10, expected is 20 and initial is 30 or null. A valid
    // parameter goes back to 10. One that is not valid takes the initial 30 for both slots and
    // becomes valid. With neither, the actual value moves to the expected 20 and the parameter
    // stays invalid.
    void endOfExpecting()
    {
        QFETCH(bool, valid);
        QFETCH(bool, withInitial);
        QFETCH(QStringList, changes);
        QFETCH(QVariant, value);
        QFETCH(bool, validAfter);

        const auto gain = makeGain();
        gain->setExpecting(true);
        gain->setValueForType(raw(10), RVProxyValueTypeActual);
        gain->setValid(valid);
        gain->setValueForType(raw(20), RVProxyValueTypeExpected);
        if (withInitial)
            gain->setValueForType(raw(30), RVProxyValueTypeInitial);
        SignalLog log(gain.get());

        // Asking for the state already in force must do nothing; only the change to false settles
        // the values.
        gain->setExpecting(true);
        QVERIFY(log.names.isEmpty());
        gain->setExpecting(false);
        QCOMPARE(log.names, changes);
        QCOMPARE(slot(*gain, RVProxyValueTypeExpected), value);
        QCOMPARE(slot(*gain, RVProxyValueTypeActual), value);
        QCOMPARE(gain->isValid(), validAfter);
        if (withInitial && !valid)
            QCOMPARE(gain->getValueForType(RVProxyValueTypeInitial).value, value);
    }

    void copiesCarryValuesNotState()
    {
        const auto gain = makeGain();
        gain->setExpecting(true);
        gain->setValid(true);
        setAndCheck(*gain, raw(44), RVProxyValueTypeExpected);

        // The clone has no parent, so the unique_ptr is its only owner.
        std::unique_ptr<RVProxyParameter> copy(gain->clone(nullptr));
        QCOMPARE(slot(*copy, RVProxyValueTypeExpected), QVariant(44));
        QCOMPARE(slot(*copy, RVProxyValueTypeActual), QVariant(36u));
        QVERIFY(!copy->isExpecting());
        QVERIFY(!copy->isValid());
        // Equality holds although the source is expecting and valid and the copy is neither: those
        // two flags do not take part in it.
        QVERIFY(*copy == *gain);

        const auto target = makeGain();
        SignalLog log(target.get());
        target->copyFrom(gain.get());
        // The target is not expecting, yet only the expected signal comes: copying does not pass
        // the value on to the actual slot as setValueForType would.
        QCOMPARE(log.names, QStringList({"expected"}));
        QVERIFY(*target == *gain);
        // The message has to be announced before the call that logs it, and the test fails if it
        // does not appear.
        QTest::ignoreMessage(QtWarningMsg, "RVProxyParameter, copyFrom: Pointer for copy is NULL.");
        target->copyFrom(static_cast<const RVProxyParameter*>(nullptr));
    }

    // While expecting, the text ends in "(exp.)" if both values agree and names the actual value
    // once they differ. Without expecting, the value stands alone.
    void descriptionShowsThePendingState()
    {
        const auto gain = makeGain();
        QCOMPARE(gain->getDescription(), QStringLiteral("gain=36"));
        gain->setExpecting(true);
        QCOMPARE(gain->getDescription(), QStringLiteral("gain=36 (exp.)"));
        gain->setValueForType(raw(40), RVProxyValueTypeExpected);
        QCOMPARE(gain->getDescription(), QStringLiteral("gain=40 (act. 36)"));
        QCOMPARE(gain->getDescriptionsIndented(3), QStringList({"gain=40 (act. 36)"}));
    }

    // A normal value is the place within the range: 18 of 0 to 72 is 0.25. The way back cuts the
    // fraction off: 0.26 * 72 is 18.72 and gives 18, and 0.999 * 72 is 71.93 and gives 71.
    void normalValues_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<double>("normal");
        QTest::addColumn<double>("backNormal");
        QTest::addColumn<int>("backValue");

        QTest::newRow("quarter") << kZrqChannelGain << QVariant(18) << 0.25 << 0.25 << 18;
        QTest::newRow("truncated") << kZrqChannelGain << QVariant(72) << 1.0 << 0.26 << 18;
        QTest::newRow("top") << kZrqChannelGain << QVariant(72) << 1.0 << 0.999 << 71;
        // With minimum and maximum both 4 there is no width to divide by. The normal value is then
        // 0, and any way back ends at the minimum, 4.
        QTest::newRow("empty range") << kZrqDescriptor << QVariant("AB12") << 0.0 << 0.7 << 4;
    }

    void normalValues()
    {
        QFETCH(int, record);
        QFETCH(QVariant, expected);
        QFETCH(double, normal);
        QFETCH(double, backNormal);
        QFETCH(int, backValue);

        RVProxyParameter parameter(RVFamilyZrq, kRVProxyParamVariantDescrs[record].name);
        // Without records there is no range, so the caller's own fallback comes back: -1.0 here
        // and -7 below.
        QCOMPARE(parameter.getExpectedNormalValue(-1.0), -1.0);
        QCOMPARE(parameter.intFromNormalValue(0.5, -7), -7);
        parameter.setParamDescrAndVariant(
            RVProxyParamDescrForName(parameter.getName(), RVProxyTypeChannel),
            variantRecord(record));
        // The raw type is taken from the default, which lets the same code serve the numeric and
        // the text record.
        parameter.setValueForType(
            RVRawValue(expected, parameter.getValueForType(RVProxyValueTypeDefault).type),
            RVProxyValueTypeExpected);
        QCOMPARE(parameter.getExpectedNormalValue(-1.0), normal);
        QCOMPARE(parameter.intFromNormalValue(backNormal, -7), backValue);
    }

    void displayValueComesFromTheTransformer()
    {
        const auto gain = makeGain();
        QCOMPARE(gain->getExpectedFloatValue(), 0.0f);
        setAndCheck(*gain, raw(48), RVProxyValueTypeExpected);
        QCOMPARE(gain->getExpectedFloatValue(), 6.0f);
        RVTransformer* first = gain->getTransformer();
        QCOMPARE(first, RVTransformer::transformerNamed(RVTransformConstants::RVTransformZrqGain));

        // A transformer replaced in the registry is fetched again.
        RVTransformer* replacement
            = RVTransformer::initTransformClass(first->metaObject()->className(), nullptr);
        // The parameter has already fetched the old transformer at this point, so the next check
        // shows that it does not hold on to it.
        RVTransformer::setTransformerNamed(replacement, RVTransformConstants::RVTransformZrqGain);
        QCOMPARE(gain->getTransformer(), replacement);
        // Empties the registry after the comparison, so that the replacement does not reach the
        // tests that follow.
        RVTransformer::clearTransformers();

        RVProxyParameter loose(RVFamilyZrq, RVPPGain);
        QCOMPARE(loose.getTransformer(),
            RVTransformer::transformerNamed(RVTransformConstants::RVTransformIdentity));
    }

    void statisticsRecords()
    {
        // The value given at creation counts as the first sample: 5, 3 and 9 make a count of 3 and
        // a sum of 17.
        RVProxyParamStatistics* stats = RVProxyParamStatisticsCreate(5);
        RVProxyParamStatisticsUpdate(stats, 3);
        QCOMPARE(RVProxyParamStatisticsUpdate(stats, 9), stats);
        QVERIFY(sameStats(*stats, 3, 9, 3, 17, 9));

        RVProxyParamStatistics out = RVProxyParamStatisticsNone;
        // Reading out restarts the record from its last sample, not from nothing: 9 remains as
        // minimum, maximum and sum, with a count of 1.
        QCOMPARE(RVProxyParamStatisticsGetAndReset(stats, &out), stats);
        QVERIFY(sameStats(out, 3, 9, 3, 17, 9));
        QVERIFY(sameStats(*stats, 9, 9, 1, 9, 9));

        QCOMPARE(RVProxyParamStatisticsGetAndReset(nullptr, &out), nullptr);
        QVERIFY(sameStats(out, -1, -1, 0, -1, -1));

        // A record without samples takes the first one whole, not folded into its markers.
        RVProxyParamStatisticsResetToValue(stats, -1);
        QVERIFY(sameStats(*stats, -1, -1, 0, -1, -1));
        // Folding 4 into the markers would leave a minimum of -1 and a sum of 3; the count of 0
        // tells that they are no samples.
        RVProxyParamStatisticsUpdate(stats, 4);
        QVERIFY(sameStats(*stats, 4, 4, 1, 4, 4));
        RVProxyParamStatisticsRelease(stats);

        QVERIFY(sameStats(RVProxyParamStatisticsMake(1, 2, 3, 4), 1, 2, 4, 3, -1));
    }

    void parameterStatisticsFollowTheActualValue()
    {
        const auto gain = makeGain();
        RVProxyParamStatistics out;
        // The record comes into being with the first update, so before that there is nothing to
        // hand out.
        QCOMPARE(gain->getAndResetStatistics(&out), nullptr);
        gain->updateStatistics();
        gain->setValueForType(raw(40), RVProxyValueTypeActual);
        gain->updateStatistics();
        QVERIFY(gain->getAndResetStatistics(&out));
        QVERIFY(sameStats(out, 36, 40, 2, 76, 40));
        // Text that is no number is not sampled. The record still shows the 40 kept by the last
        // readout, with a count of 1.
        gain->setValueForType(
            RVRawValue(QVariant("x"), RVTransformConstants::RVRawTypeDB), RVProxyValueTypeActual);
        gain->updateStatistics();
        gain->getAndResetStatistics(&out);
        QVERIFY(sameStats(out, 40, 40, 1, 40, 40));
    }

    // A request matches if it shares a bit with the record: 3 contains the 1 of record 12, while 2
    // does not. A request of 0 matches only a record that has no applying types.
    void applyingTypeFilter_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("request");
        QTest::addColumn<bool>("valid");

        QTest::newRow("none, none") << 0 << 0 << true;
        QTest::newRow("none, some") << 0 << 4 << false;
        QTest::newRow("NameAndID, itself") << 12 << 1 << true;
        QTest::newRow("NameAndID, more") << 12 << 3 << true;
        QTest::newRow("NameAndID, other") << 12 << 2 << false;
        QTest::newRow("NameAndID, none") << 12 << 0 << false;
    }

    void applyingTypeFilter()
    {
        QFETCH(int, record);
        QFETCH(int, request);
        QFETCH(bool, valid);

        RVProxyParameter parameter(RVFamilyZrq, RVPPName);
        const RVApplyingTypes asked {QFlag(request)};
        // Without a record the answer is false for each request, even for 0, which record 0
        // accepts afterwards.
        QVERIFY(!parameter.isValidForApplyingTypes(asked));
        parameter.setParamDescrAndVariant(&kRVProxyParamDescrs[record], nullptr);
        QCOMPARE(parameter.isValidForApplyingTypes(asked), valid);
        QVERIFY(!parameter.isValidForScopes(RVProxyParamScopeAll));
    }

    void kindTests()
    {
        const auto root = makeRoot(RVFamilyZrq);
        RVProxyParameter* name = root->getParameterNamed(RVPPName);
        RVProxyContainer* channels = root->getContainerNamed(RVPPChannels);
        QObject plain;

        QVERIFY(RVProxyMember::isParameter(*name));
        QVERIFY(RVProxyMember::isParameter(name));
        QVERIFY(RVProxyMember::isContainer(*channels));
        QVERIFY(RVProxyMember::isContainer(channels));
        QVERIFY(RVProxyMember::isProxy(*root));
        QVERIFY(!RVProxyMember::isProxy(channels));
        QVERIFY(!RVProxyMember::isParameter(plain));
        QVERIFY(!RVProxyMember::isContainer(&plain));
        QVERIFY(!RVProxyMember::isProxyBis(name));
        // A null pointer is of no kind and gives false, so callers need no test of their own
        // first.
        QVERIFY(!RVProxyMember::isProxy(static_cast<const QObject*>(nullptr)));
        QVERIFY(!RVProxyMember::isProxyBis(nullptr));
    }

private:
    void setAndCheck(RVProxyParameter& parameter, const RVRawValue& value, RVProxyValueType type)
    {
        parameter.setValueForType(value, type);
        QCOMPARE(parameter.getValueForType(type).value, value.value);
    }
};

// Creates a core application without a GUI, unlike the test of the constants, which runs without
// one.
QTEST_GUILESS_MAIN(TestRVProxyParameter)
#include "tst_rvproxyparameter.moc"
