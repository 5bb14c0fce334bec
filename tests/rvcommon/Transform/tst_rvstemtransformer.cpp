/*
 * Checks table-driven conversion both ways: an internal value selects a row of a named table, and
 * a display value is turned back into the index of the nearest row. An offset, a reverse flag,
 * unit columns and replacement texts change how rows are found and shown. The duration transformer
 * works on the same tables but shows and reads texts such as 1 h 30 min. Its words come from a
 * global registry, so tests that need them hold a guard object while they run.
 */
#include "Corvan.h"
#include "RVArrayUtils.h"
#include "RVStemDurationTransformer.h"
#include "RVStemTransformer.h"
#include "RVTransformConstants.h"
#include "TransformerTestSupport.h"

#include <QtTest>

#include <limits>

using namespace RVTransformConstants;
using Options = QHash<QString, QVariant>;

namespace {

// Timeout tables hold this value for an endless time. It is shown as a text such as never or
// forever, and that text reads back as this value.
constexpr float kLargest = std::numeric_limits<float>::max();

const QString kLocalizableName = QStringLiteral("RVLocalizable");
// The table is registered by address, so it sits at namespace scope and outlives the guards. Weeks
// and days have singular and plural words, the smaller units one short form.
const CorvanConstants::LocalizedTable kDurationWords = {
    {QStringLiteral("CTXT"), "RVLocalizable"},
    {QStringLiteral("NEVER"), "never"},
    {QStringLiteral("WEEKS_SING"), "week"},
    {QStringLiteral("WEEKS_PLUR"), "weeks"},
    {QStringLiteral("DAYS_SING"), "day"},
    {QStringLiteral("DAYS_PLUR"), "days"},
    {QStringLiteral("HOUR_SHORT"), "h"},
    {QStringLiteral("MINUTE_SHORT"), "min"},
    {QStringLiteral("SECOND_SHORT"), "s"},
};

// Registers the duration words for one test; Corvan's look-up falls back to every registered
// table, so nothing may stay behind.
class DurationWords
{
public:
    DurationWords() { Corvan::addQLocalTable(kLocalizableName, &kDurationWords); }
    // A failing QCOMPARE leaves the test function at once, so the removal belongs in the
    // destructor, which runs on that path too.
    ~DurationWords() { Corvan::g_qLocalizedTables.remove(kLocalizableName); }
    // A copy would remove the table on its own destruction while the first guard still counts on
    // it.
    DurationWords(const DurationWords&) = delete;
    DurationWords& operator=(const DurationWords&) = delete;
};

// Turns a text such as "table: TarvoQs, reverse: 1" into the hash that the constructors and
// setOptions take. Commas part the entries and a colon parts key from value.
Options options(const QString& text)
{
    return RVArrayUtils::dictionaryFromTransformOptions(text);
}

} // namespace

// Qt Test runs the private slots as tests; a slot with a partner ending in _data runs once for
// each row of it. The slots up to the Durations mark cover RVStemTransformer, those after it the
// duration transformer.
class TestRVStemTransformer : public QObject
{
    Q_OBJECT

private slots:
    void gainTable_data()
    {
        QTest::addColumn<bool>("toDisplay");
        QTest::addColumn<float>("input");
        QTest::addColumn<float>("expected");
        QTest::newRow("internal 36 is 0 dB") << true << 36.0f << 0.0f;
        QTest::newRow("internal above the last row") << true << 100.0f << 18.0f;
        QTest::newRow("internal below the first row") << true << -5.0f << -18.0f;
        // The fraction is dropped, not rounded, so 36.9 still reads row 36.
        QTest::newRow("internal truncated") << true << 36.9f << 0.0f;
        QTest::newRow("0.2 is nearer 0") << false << 0.2f << 36.0f;
        // 0.25 lies halfway between 0 dB in row 36 and 0.5 dB in row 37. The later row wins, which
        // in this rising table is the larger gain.
        QTest::newRow("tie goes to the later row") << false << 0.25f << 37.0f;
        QTest::newRow("0.3 is nearer 0.5") << false << 0.3f << 37.0f;
        QTest::newRow("below the table") << false << -20.0f << 0.0f;
        QTest::newRow("above the table") << false << 20.0f << 72.0f;
    }

    void gainTable()
    {
        QFETCH(bool, toDisplay);
        QFETCH(float, input);
        QFETCH(float, expected);
        RVStemTransformer t(options(QStringLiteral("table: ZrqGains")));
        t.setUnit(QStringLiteral("dB"));
        QCOMPARE(t.getXCount(), 73);
        QCOMPARE(t.getMinimum(), 0);
        QCOMPARE(t.getMaximum(), 72);
        QCOMPARE(
            toDisplay ? t.getFloatFromInternal(input, false) : t.getInternalFromFloat(input, false),
            expected);
    }

    void reverseTable_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("internal");
        QTest::newRow("4.2 is nearer 4") << 4.2f << 8.0f;
        // In a falling table the later row holds the smaller value: 4.5 is in row 7 and 4 in row
        // 8, so 4.25 gives 8.
        QTest::newRow("tie between 4.5 and 4 goes to the later row") << 4.25f << 8.0f;
        QTest::newRow("4.3 is nearer 4.5") << 4.3f << 7.0f;
        // Falling order swaps the ends: a value above the table lands on index 0, one below it on
        // the last index, 40.
        QTest::newRow("above the first entry") << 20.0f << 0.0f;
        QTest::newRow("below the last entry") << 0.05f << 40.0f;
        QTest::newRow("an entry") << 1.0f << 20.0f;
    }

    void reverseTable()
    {
        QFETCH(float, value);
        QFETCH(float, internal);
        const RVStemTransformer t(options(QStringLiteral("table: TarvoQs, reverse: 1")));
        QVERIFY(t.isReverse());
        QCOMPARE(t.getInternalFromFloat(value, false), internal);
    }

    void offsetTable()
    {
        const RVStemTransformer t(options(QStringLiteral("table: Dedazir2SaverTimeouts")));
        QCOMPARE(t.getFloatFromInternal(0.0f, false), 60.0f);
        // The table begins two rows before internal 0, so internal -2 reads the first row. The
        // minimum of 0 does not stop this direction even with the limits switched on.
        QCOMPARE(t.getFloatFromInternal(-2.0f, false), 10.0f);
        QCOMPARE(t.getFloatFromInternal(7.0f, false), kLargest);
        QCOMPARE(t.getMinimum(), 0);
        QCOMPARE(t.getMaximum(), 7);
        // The search finds 10 in the first row, which is internal 0 - 2 = -2. The limits raise
        // that to 0, and the next check ignores them to see the plain result.
        QCOMPARE(t.getInternalFromFloat(10.0f, false), 0.0f);
        QCOMPARE(t.getInternalFromFloat(10.0f, true), -2.0f);
        QCOMPARE(t.getInternalFromFloat(3600.0f, false), 4.0f);
    }

    void unitColumns()
    {
        RVStemTransformer t(options(QStringLiteral("table: ZrqDelays, units: ZrqDelayUnits")));
        // Three units share one list of values: 7203 / 3 = 2401 rows, hence a maximum of 2400.
        QCOMPARE(t.getYCount(), 7203);
        QCOMPARE(t.getXCount(), 2401);
        QCOMPARE(t.getUnits(), QStringList({"ms", "m", "ft"}));
        QCOMPARE(t.getUnitRef(), QStringLiteral("ms"));
        QCOMPARE(t.getFloatFromInternal(3.0f, false), 0.25f);
        QCOMPARE(t.getMaximum(), 2400);

        t.setUnitIndex(1);
        // The internal value stays a row number whatever the unit. Row 3 reads 0.25 in ms, 0.09 in
        // m and 0.28 in ft.
        QCOMPARE(t.getFloatFromInternal(3.0f, false), 0.09f);
        QCOMPARE(t.getUnitRef(), QStringLiteral("m"));
        QCOMPARE(t.property("unitIndex").toInt(), 1);

        // An index past the last column is clamped to 3 - 1 = 2, and a negative one further down
        // to 0.
        t.setUnitIndex(5);
        QCOMPARE(t.getUnitIndex(), 2);
        QCOMPARE(t.getUnitRef(), QStringLiteral("ft"));
        QCOMPARE(t.getFloatFromInternal(2400.0f, false), 223.1f);
        // The reverse search stays within the current column: 0.28 is found in row 3 of the ft
        // column.
        QCOMPARE(t.getInternalFromFloat(0.28f, false), 3.0f);

        t.setUnitIndex(-1);
        QCOMPARE(t.getUnitIndex(), 0);
        QCOMPARE(t.getUnitRef(), QStringLiteral("ms"));

        // A unit picks its column; an unknown one the first; an empty one only resets the index.
        t.setUnit(QStringLiteral("ft"));
        QCOMPARE(t.getUnitIndex(), 2);
        t.setUnit(QStringLiteral("yd"));
        QCOMPARE(t.getUnitIndex(), 0);
        // Moves the index to 1 first, so that the reset by the empty unit can be seen.
        t.setUnit(QStringLiteral("m"));
        t.setUnit(QString());
        QCOMPARE(t.getUnitIndex(), 0);
        QCOMPARE(t.getUnits().size(), 3);
    }

    void unitOfItsOwn()
    {
        RVStemTransformer t(options(QStringLiteral("table: ZrqGains")));
        QVERIFY(t.getUnitRef().isNull());
        t.setUnit(QStringLiteral("dB"));
        QCOMPARE(t.getUnits(), QStringList({"dB"}));
        QCOMPARE(t.getUnitRef(), QStringLiteral("dB"));
        // A transformer without unit columns treats its unit as a list of one. A second unit
        // replaces that entry instead of adding a column, so the 73 values still make 73 rows.
        t.setUnit(QStringLiteral("V"));
        QCOMPARE(t.getUnits(), QStringList({"V"}));
        QCOMPARE(t.getXCount(), 73);

        // Without units the index is kept as given.
        RVStemTransformer bare(options(QStringLiteral("table: ZrqGains")));
        bare.setUnitIndex(4);
        QCOMPARE(bare.getUnitIndex(), 4);
        // Giving units clamps the kept index from 4 to 1 and divides the values again: 73 / 2 = 36
        // rows by integer division, with one value left over.
        bare.setUnits({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(bare.getUnitIndex(), 1);
        QCOMPARE(bare.getXCount(), 36);
        bare.setUnits({});
        QCOMPARE(bare.getXCount(), 73);
    }

    void specialTexts()
    {
        RVStemTransformer t(
            options(QStringLiteral("table: Dedazir2LoadMonLevels, stringForZero: OFF")));
        t.setUnit(QStringLiteral("V"));
        t.setPrecision(1);
        // The replacement text stands alone: no unit is added although the last argument asks for
        // one. The ordinary value 1.5 below does get its V, without a blank.
        QCOMPARE(t.getStringFromFloat(0.0f, false, true), QStringLiteral("OFF"));
        QCOMPARE(t.getStringFromInternal(0.0f, false, true), QStringLiteral("OFF"));
        QCOMPARE(t.getStringFromInternal(3.0f, false, true), QStringLiteral("1.5V"));
        bool ok = false;
        QCOMPARE(t.getFloatFromString(QStringLiteral("OFF"), &ok), 0.0f);
        QVERIFY(ok);
        QCOMPARE(t.getFloatFromString(QStringLiteral("2.5"), &ok), 2.5f);
        QVERIFY(ok);
        // Special texts are matched with regard to case, so "off" is neither the zero text nor a
        // number.
        t.getFloatFromString(QStringLiteral("off"), &ok);
        QVERIFY(!ok);

        RVStemTransformer endless(
            options(QStringLiteral("table: Dedazir2InactiveTimeouts, stringForIntMax: forever")));
        // Row 9 holds the largest float, which stringForIntMax replaces. Reading the text gives
        // that float back, so the pair survives a round trip.
        QCOMPARE(endless.getStringFromInternal(9.0f, false, false), QStringLiteral("forever"));
        QCOMPARE(endless.getFloatFromString(QStringLiteral("forever"), &ok), kLargest);
        QVERIFY(ok);
    }

    void stringValues()
    {
        RVStemTransformer t(options(
            QStringLiteral("table: ZrqCompRatios, stringTable: ZrqCompRatioStrings, reverse: 1")));
        QCOMPARE(t.getStringValues().size(), 11);
        QCOMPARE(t.getStringFromInternal(5.0f, false, false), QStringLiteral("2:1"));
        // There are 11 strings, so 20 is clamped to the last index, 10, just as -3 is clamped to
        // 0.
        QCOMPARE(t.getStringFromInternal(20.0f, false, false), QStringLiteral("∞:1"));
        QCOMPARE(t.getStringFromInternal(-3.0f, false, false), QStringLiteral("1:1"));
        // A display value is first taken to its nearest row, and that row picks the string: 0.5 is
        // row 5, while 0.04 falls to the last row.
        QCOMPARE(t.getStringFromFloat(0.5f, false, false), QStringLiteral("2:1"));
        QCOMPARE(t.getStringFromFloat(0.04f, false, false), QStringLiteral("∞:1"));
        // Without strings the number itself is shown again, using the precision.
        t.setStringValues({});
        t.setPrecision(1);
        QCOMPARE(t.getStringFromInternal(5.0f, false, false), QStringLiteral("0.5"));
    }

    void emptyOptionsGiveAnEmptyTable()
    {
        // The braces are needed: with round brackets the line would declare a function that
        // returns a transformer.
        RVStemTransformer t {Options()};
        // An empty table gives 0 both ways instead of reading outside its values.
        QCOMPARE(t.getFloatFromInternal(3.0f, false), 0.0f);
        QCOMPARE(t.getInternalFromFloat(3.0f, false), 0.0f);
        QCOMPARE(t.getYForX(0), 0.0f);
        // The description holds the object's address, which differs from run to run, so it is
        // matched by pattern.
        const QRegularExpression expected(
            QStringLiteral("^<RVStemTransformer %1: curr unit=, rev.=no, x=0, y=0>$")
                .arg(kAddressPattern()));
        QVERIFY2(expected.match(t.getDescription()).hasMatch(), qPrintable(t.getDescription()));

        t.setOptions(options(QStringLiteral("table: TarvoQs, reverse: 1")));
        t.setUnit(QStringLiteral("Q"));
        QVERIFY2(t.getDescription().endsWith(QStringLiteral("curr unit=Q, rev.=yes, x=41, y=41>")),
            qPrintable(t.getDescription()));
    }

    void laterOptionsReplaceTheTable()
    {
        RVStemTransformer t(options(QStringLiteral("table: ZrqGains, stringForZero: OFF")));
        t.setOptions(options(QStringLiteral("table: TarvoSlopes")));
        QCOMPARE(t.getYCount(), 2);
        QCOMPARE(t.getMaximum(), 1);
        QCOMPARE(t.getFloatFromInternal(1.0f, false), 12.0f);
        // setOptions starts afresh: the zero text of the first options is gone because the second
        // ones do not name it.
        QVERIFY(t.getStringForZero().isEmpty());

        t.setOptions(options(QStringLiteral("table: NoSuchTable")));
        // An unknown table name empties the transformer instead of keeping the former table.
        QCOMPARE(t.getYCount(), 0);
        QCOMPARE(t.getMaximum(), 0);
    }

    void optionsGiveTheSameResultBothWays()
    {
        const Options delays = options(QStringLiteral("table: ZrqDelays, units: ZrqDelayUnits"));
        RVStemTransformer viaSetter {Options()};
        viaSetter.setOptions(delays);
        QVERIFY(RVStemTransformer(delays) == viaSetter);
        QCOMPARE(viaSetter.getXCount(), 2401);
    }

    void arrayAndListForms()
    {
        const float values[] = {1.0f, 2.0f, 4.0f, 8.0f};
        // The last argument is the offset: the row is internal + 1, so internal 0 reads 2.0 and
        // the maximum is 4 - 1 - 1 = 2. The value 1.0 sits at internal -1, outside the limits.
        const RVStemTransformer fromArray(values, 4, 1);
        QCOMPARE(fromArray.getMinimum(), 0);
        QCOMPARE(fromArray.getMaximum(), 2);
        QCOMPARE(fromArray.getFloatFromInternal(0.0f, false), 2.0f);
        QCOMPARE(fromArray.getInternalFromFloat(8.0f, false), 2.0f);
        QCOMPARE(fromArray.getInternalFromFloat(1.0f, true), -1.0f);

        const RVStemTransformer fromList(QList<QVariant>({1.0f, 2.0f, 4.0f, 8.0f}), 4, 1);
        QVERIFY(fromList == fromArray);
        // Entries that do not read as numbers count as 0.
        const RVStemTransformer texts(
            QList<QVariant>({QStringLiteral("x"), QStringLiteral("3")}), 2, 0);
        QCOMPARE(texts.getYForX(0), 0.0f);
        QCOMPARE(texts.getYForX(1), 3.0f);
    }

    void reverseFromValues()
    {
        const float down[] = {3.0f, 2.0f, 1.0f};
        RVStemTransformer t(down, 3, 0);
        QVERIFY(!t.isReverse());
        // The constructor does not look at the order of the values; this call does, sets the flag
        // and returns it.
        QVERIFY(t.updateReverseFromYValues());
        QVERIFY(t.isReverse());
        const float one[] = {3.0f};
        RVStemTransformer single(one, 1, 0);
        // One entry has no direction, so it counts as not reversed.
        QVERIFY(!single.updateReverseFromYValues());
    }

    void stemValueSemantics()
    {
        checkValueSemantics<RVStemTransformer>(
            [](QObject* parent) { return new RVStemTransformer(Options(), parent); },
            [](RVStemTransformer& t) {
                t.setOptions(options(
                    QStringLiteral("table: ZrqDelays, units: ZrqDelayUnits, stringForZero: OFF")));
                configureBaseSettings(t);
                // The index is set last because a later setUnit would choose it anew.
                t.setUnitIndex(2);
            });
    }

    // Durations

    void durationTexts_data()
    {
        QTest::addColumn<float>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0f << QStringLiteral("0 s");
        // Part seconds are rounded up, so a short remaining time does not show as 0 s.
        QTest::newRow("half a second rounds up") << 0.5f << QStringLiteral("1 s");
        QTest::newRow("minute and seconds") << 90.0f << QStringLiteral("1 min 30 s");
        QTest::newRow("one hour") << 3600.0f << QStringLiteral("1 h");
        QTest::newRow("one day") << 86400.0f << QStringLiteral("1 day");
        QTest::newRow("one week") << 604800.0f << QStringLiteral("1 week");
        QTest::newRow("two weeks") << 1209600.0f << QStringLiteral("2 weeks");
        // 86400 + 7200 + 180 leaves 4.2 seconds, which rounds up to 5. Parts that come to zero are
        // left out, as in the rows above.
        QTest::newRow("every part") << 93784.2f << QStringLiteral("1 day 2 h 3 min 5 s");
        // The value exceeds a 32-bit signed int. 4960 weeks are 2999808000 seconds, and the
        // remaining 192000 make 2 days, 5 hours and 20 minutes.
        QTest::newRow("beyond int")
            << 3000000000.0f << QStringLiteral("4960 weeks 2 days 5 h 20 min");
        // A finite value this large already counts as endless, not just the largest float.
        QTest::newRow("2^32") << 4294967296.0f << QStringLiteral("never");
        QTest::newRow("largest float") << kLargest << QStringLiteral("never");
        QTest::newRow("negative") << -5.0f << QString();
    }

    void durationTexts()
    {
        QFETCH(float, seconds);
        QFETCH(QString, text);
        DurationWords words;
        QCOMPARE(RVStemDurationTransformer::durationStringFromSeconds(seconds), text);
    }

    void durationKeysWithoutWords()
    {
        // With no words registered the look-up returns the keys themselves, so the texts stay
        // complete but show key names.
        QCOMPARE(RVStemDurationTransformer::durationStringFromSeconds(90.0f),
            QStringLiteral("1 MINUTE_SHORT 30 SECOND_SHORT"));
        QCOMPARE(RVStemDurationTransformer::durationStringFromSeconds(172800.0f),
            QStringLiteral("2 DAYS_PLUR"));
        QCOMPARE(RVStemDurationTransformer::durationStringFromSeconds(kLargest),
            QStringLiteral("NEVER"));
        QCOMPARE(
            RVStemDurationTransformer::multiplierForUnit(QStringLiteral("HOUR_SHORT")), 3600.0f);
        // Units are compared with the looked-up words. While nothing is registered, "h" is unknown
        // and gets the neutral factor 1.
        QCOMPARE(RVStemDurationTransformer::multiplierForUnit(QStringLiteral("h")), 1.0f);
    }

    void durationReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("seconds");
        QTest::addColumn<bool>("ok");
        QTest::newRow("hours and minutes") << QStringLiteral("1 h 30 min") << 5400.0f << true;
        QTest::newRow("a number alone") << QStringLiteral("90") << 90.0f << true;
        QTest::newRow("weeks") << QStringLiteral("2 weeks") << 1209600.0f << true;
        QTest::newRow("one day") << QStringLiteral("1 day") << 86400.0f << true;
        QTest::newRow("minutes") << QStringLiteral("5 min") << 300.0f << true;
        // The unit is recognised after a blank, so here the 5 is read but not multiplied by 60.
        QTest::newRow("no blank: no unit") << QStringLiteral("5min") << 5.0f << true;
        QTest::newRow("seconds word counts once") << QStringLiteral("7 s") << 7.0f << true;
        QTest::newRow("no number first") << QStringLiteral("abc 5 min") << 0.0f << false;
        QTest::newRow("never") << QStringLiteral("never") << kLargest << true;
    }

    void durationReading()
    {
        QFETCH(QString, text);
        QFETCH(float, seconds);
        QFETCH(bool, ok);
        DurationWords words;
        const RVStemDurationTransformer t {Options()};
        // Starting from the opposite of the expected flag makes the check fail if the call leaves
        // it untouched.
        bool read = !ok;
        QCOMPARE(t.getFloatFromString(text, &read), seconds);
        QCOMPARE(read, ok);
    }

    void sleepDuration()
    {
        DurationWords words;
        RVStemDurationTransformer t(
            options(QStringLiteral("table: Dedazir2SleepTimeouts, reverse: 1")));
        QCOMPARE(t.getStringFromInternal(0.0f, false, false), QStringLiteral("never"));
        QCOMPARE(t.getStringFromInternal(7.0f, true, true), QStringLiteral("1 min"));
        QCOMPARE(t.getStringFromInternal(2.0f, false, false), QStringLiteral("3 h"));
        bool ok = false;
        const float never = t.getFloatFromString(QStringLiteral("never"), &ok);
        QVERIFY(ok);
        // The endless value sits in the first row of this falling table, so "never" leads back to
        // internal 0.
        QCOMPARE(t.getInternalFromFloat(never, false), 0.0f);
        QCOMPARE(
            t.getInternalFromFloat(t.getFloatFromString(QStringLiteral("10 min")), false), 5.0f);
        // Unlike the reverse transformer, this type reports a meta-object of its own.
        QCOMPARE(t.metaObject()->className(), "RVStemDurationTransformer");
    }

    void durationValueSemantics()
    {
        checkValueSemantics<RVStemDurationTransformer>(
            [](QObject* parent) { return new RVStemDurationTransformer(Options(), parent); },
            [](RVStemDurationTransformer& t) {
                t.setOptions(options(QStringLiteral("table: Dedazir2LogAvgIntervals")));
                configureBaseSettings(t);
            });
    }
};

QTEST_GUILESS_MAIN(TestRVStemTransformer)
#include "tst_rvstemtransformer.moc"
