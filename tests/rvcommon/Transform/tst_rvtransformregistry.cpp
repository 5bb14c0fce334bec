/*
 * Tests the shared registry that hands out value transformers by enum name or by text key,
 * together with the tables it is built from. The first lookup with a real name or key builds the
 * registry, and clearing it deletes its objects, so pointers fetched before a clear must not be
 * used afterwards. The early tests check option parsing, name lookups and value tables; the middle
 * ones compare the built objects with expected settings and conversions; the last ones replace
 * entries and watch which objects get destroyed. Tests that alter settings such as the unit work
 * on a clone, because registry objects are shared.
 */
#include "RVArrayUtils.h"
#include "RVReverseTransformer.h"
#include "RVStemTransformer.h"
#include "RVStringTransformer.h"
#include "RVTransformConstants.h"
#include "RVTransformer.h"

#include <QtTest>

#include <climits>
#include <limits>
#include <memory>

using namespace RVTransformConstants;
using Options = QHash<QString, QVariant>;

namespace {

// These two mark the rows of namedTransforms_data() whose transformer has no narrower limits than
// int itself.
constexpr int kIntMin = INT_MIN;
constexpr int kIntMax = INT_MAX;

// Every registry transformer, by name.
QVector<RVTransformer*> registryByName()
{
    // The pointers are borrowed from the registry. They dangle once clearTransformers() runs or an
    // entry is replaced, so the list is good only for comparisons made before that.
    QVector<RVTransformer*> all;
    // The first pass asks for a valid name, which builds the registry when it is not there yet.
    // Callers need no lookup of their own first.
    for (int name = 0; name < kRVTransformNameCount; ++name)
        all << RVTransformer::transformerNamed(static_cast<RVTransformName>(name));
    return all;
}

// Two decimals, a tie rounded up, from an exact fraction.
qint64 roundedHundredths(qint64 numerator, qint64 denominator)
{
    // Integer division keeps ties exact, which floating point could not promise. For 34 * 3 / 12
    // the whole part is 8 and the remainder 6; twice 6 reaches 12, so the result is 9. Both
    // arguments must be non-negative, as C++ division truncates towards zero and the remainder
    // would turn negative.
    const qint64 whole = numerator / denominator;
    const qint64 remainder = numerator % denominator;
    return 2 * remainder >= denominator ? whole + 1 : whole;
}

} // namespace

// Qt Test runs each private slot as a test and calls cleanup() after it, and for a data-driven
// test after every row. A slot ending in _data only supplies the rows for the slot of the same
// name, so the two must agree on column names and types.
class TestRVTransformRegistry : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts with the registry not built.
    void cleanup() { RVTransformer::clearTransformers(); }

    void lookupsBuildTheRegistryOnlyWhereTheyMay()
    {
        // These two checks must come before any valid lookup. With no registry built, an
        // out-of-range name or a null key gives a null pointer and builds nothing; the same calls
        // further down give the identity, because by then the registry exists.
        QVERIFY(!RVTransformer::transformerNamed(static_cast<RVTransformName>(45)));
        QVERIFY(!RVTransformer::transformerForName(QString()));

        RVTransformer* freq = RVTransformer::transformerNamed(RVTransformEQFreq);
        QVERIFY(freq);
        QCOMPARE(freq->getKeyRef(), QStringLiteral("eqFreq"));
        QCOMPARE(freq->getUnitRef(), QStringLiteral("Hz"));
        QCOMPARE(freq->getResolution(), 3);
        QCOMPARE(freq->getPrecision(), 0);
        QVERIFY(freq->allowsKilo());
        // Position 120 is the top of the eqFreq range and stands for 20000 Hz. Three significant
        // digits with the kilo prefix allowed turn that into 20.0 kHz, so the precision of 0 does
        // not decide the decimals here.
        QCOMPARE(freq->getStringFromInternal(120.0f, false, true), QStringLiteral("20.0 kHz"));

        RVTransformer* identity = RVTransformer::transformerNamed(RVTransformIdentity);
        // Out-of-range names on both sides, and keys nobody registered, fall back to the identity
        // object instead of null. Callers can therefore use the result without a check once the
        // registry is built.
        QCOMPARE(RVTransformer::transformerNamed(static_cast<RVTransformName>(45)), identity);
        QCOMPARE(RVTransformer::transformerNamed(static_cast<RVTransformName>(-1)), identity);
        QCOMPARE(RVTransformer::transformerForName(QString()), identity);
        QCOMPARE(RVTransformer::transformerForName(QStringLiteral("noSuchKey")), identity);
        QCOMPARE(RVTransformer::transformerForName(QStringLiteral("eqGain")),
            RVTransformer::transformerNamed(RVTransformEQGain));
    }

    void lookupByKeyBuildsTheRegistry()
    {
        RVTransformer* gain = RVTransformer::transformerForName(QStringLiteral("eqGain"));
        QVERIFY(gain);
        QCOMPARE(gain->getName(), RVTransformEQGain);
        QCOMPARE(RVTransformer::transformerNamed(RVTransformEQGain), gain);

        // Clearing in the middle of the test brings back the unbuilt state and leaves gain
        // dangling. That is why the object is fetched anew into another variable instead of being
        // compared with the old pointer.
        RVTransformer::clearTransformers();
        QVERIFY(!RVTransformer::transformerForName(QString()));
        QVERIFY(!RVTransformer::transformerNamed(static_cast<RVTransformName>(50)));
        RVTransformer* again = RVTransformer::transformerNamed(RVTransformEQGain);
        QVERIFY(again);
        QCOMPARE(again->getKeyRef(), QStringLiteral("eqGain"));
        QCOMPARE(registryByName().size(), kRVTransformNameCount);
    }

    void optionTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Options>("expected");
        // Pairs are separated by commas, key and value by a colon. Numbers are not converted: -105
        // stays the text "-105", and it is left to the reader of the option to interpret it.
        QTest::newRow("two pairs")
            << QStringLiteral("a: 0.5, b: -105")
            << Options({{"a", QStringLiteral("0.5")}, {"b", QStringLiteral("-105")}});
        QTest::newRow("trailing comma") << QStringLiteral("table: TarvoSlopes,")
                                        << Options({{"table", QStringLiteral("TarvoSlopes")}});
        QTest::newRow("later pair wins") << QStringLiteral("reverse: 1, reverse: 0")
                                         << Options({{"reverse", QStringLiteral("0")}});
        // A piece without a colon, or with nothing on either side of it, is dropped without
        // affecting the result otherwise, so malformed text yields an empty hash and not an error.
        QTest::newRow("no colon") << QStringLiteral("table ZrqGains") << Options();
        QTest::newRow("empty key and value") << QStringLiteral(": x, y:") << Options();
        // White space around keys and values is trimmed and runs inside them shrink to one blank,
        // so "  long   key " is stored as "long key".
        QTest::newRow("inner blanks") << QStringLiteral("  long   key :  a   b  ")
                                      << Options({{"long key", QStringLiteral("a b")}});
        QTest::newRow("empty") << QString() << Options();
    }

    void optionTexts()
    {
        QFETCH(QString, text);
        QFETCH(Options, expected);
        const Options parsed = RVArrayUtils::dictionaryFromTransformOptions(text);
        QCOMPARE(parsed, expected);
        // Comparing two QVariants can convert between types in some Qt versions, so a number could
        // pass for its text. Checking the stored type separately rules that out.
        for (const QVariant& value : parsed)
            QCOMPARE(value.userType(), int(QMetaType::QString));
    }

    void namesAndKeys()
    {
        // Keys are matched with case, so "EQGAIN" is as unknown as a null key, and both give the
        // identity name.
        QCOMPARE(RVTransformNameFromKey(QStringLiteral("eqGain")), RVTransformEQGain);
        QCOMPARE(RVTransformNameFromKey(QStringLiteral("EQGAIN")), RVTransformIdentity);
        QCOMPARE(RVTransformNameFromKey(QString()), RVTransformIdentity);
        QCOMPARE(
            RVTransformNameFromKey(QStringLiteral("zrqPreprocPatch")), RVTransformZrqPreprocPatch);
        // Names beyond either end of the table give a null string, so the functions must check the
        // range before they index.
        QVERIFY(RVTransformKeyFromName(static_cast<RVTransformName>(45)).isNull());
        QVERIFY(RVTransformKeyFromName(static_cast<RVTransformName>(-1)).isNull());
        QVERIFY(RVTransformTypeForName(static_cast<RVTransformName>(45)).isNull());
        QCOMPARE(RVTransformKeyFromName(RVTransformEQQ), QStringLiteral("eqQ"));
        QCOMPARE(RVTransformTypeForName(RVTransformDynRatio), QStringLiteral("RVRatioTransformer"));
        QVERIFY(RVTransformKeyFromName(RVTransformIdentity).isEmpty());
        // Each description must sit at the index equal to its own name. Inserting or reordering
        // enum values without doing the same in the table breaks this.
        for (int name = 0; name < kRVTransformNameCount; ++name)
            QCOMPARE(kRVTransformDescrs[name].name, name);
        QVERIFY(!RVValueTableForKey(QStringLiteral("zrqgains")));
    }

    void valueTables()
    {
        // The names and the counts below are parallel lists in the order of kRVValueTables. A new
        // table needs an entry at the same place in both.
        const QStringList names = {"ZrqGains", "ZrqDelays", "ZrqDelayUnits", "TarvoVolumes",
            "TarvoFrequencies", "TarvoQs", "TarvoSlopes", "TarvoOvertemps", "Dedazir2SleepTimeouts",
            "Dedazir2InactiveTimeouts", "Dedazir2SaverTimeouts", "Dedazir2LoadMonFrequencies",
            "Dedazir2LoadMonLevels", "Dedazir2LogAvgIntervals", "ZrqCompRatios",
            "ZrqCompRatioStrings"};
        // The counts follow from the contents: gains from -18 to 18 in steps of 0.5 make 36 / 0.5
        // + 1 = 73, and the delays hold 2401 rows of three units, 7203 values in one flat array.
        const QVector<int> counts = {73, 7203, 3, 15, 121, 41, 2, 4, 8, 10, 10, 28, 11, 11, 11, 11};
        QCOMPARE(kRVValueTableCount, names.size());
        for (int i = 0; i < names.size(); ++i) {
            const RVValueTable& table = kRVValueTables[i];
            QCOMPARE(table.name, names.at(i));
            // Addresses are compared, so the lookup has to return the table entry itself and not
            // an equal copy.
            QCOMPARE(RVValueTableForKey(names.at(i)), &table);
            QCOMPARE(table.count, counts.at(i));
            // The offset is where a table starts reading in its value array. The saver timeouts
            // borrow the ten inactive timeouts and skip the first two, which leaves eight usable
            // positions, 0 to 7.
            QCOMPARE(table.offset, table.name == QStringLiteral("Dedazir2SaverTimeouts") ? 2 : 0);
            // A table has either texts or numbers, never both, and the unused pointer is null.
            // Code that reads a table must pick the right one; the name endings serve here only to
            // tell the two kinds apart.
            const bool text = names.at(i).endsWith(QStringLiteral("Units"))
                || names.at(i).endsWith(QStringLiteral("Strings"));
            QCOMPARE(table.texts != nullptr, text);
            QCOMPARE(table.values != nullptr, !text);
        }

        const RVValueTable* gains = RVValueTableForKey(QStringLiteral("ZrqGains"));
        // Steps of 0.5 are exact in float, so no error builds up. At i = 36 the sum is exactly 0,
        // which matters because the fuzzy float comparison in QCOMPARE accepts nothing but 0
        // itself there.
        for (int i = 0; i < gains->count; ++i)
            QCOMPARE(gains->values[i], -18.0f + 0.5f * static_cast<float>(i));
        const RVValueTable* levels = RVValueTableForKey(QStringLiteral("Dedazir2LoadMonLevels"));
        QCOMPARE(levels->values[10], 5.0f);
        const RVValueTable* units = RVValueTableForKey(QStringLiteral("ZrqDelayUnits"));
        // The order of the units has to match the columns of ZrqDelays, since a unit index picks
        // the column. Reading three texts is within bounds because the count of 3 was checked in
        // the loop above.
        QCOMPARE(QStringList(units->texts, units->texts + 3), QStringList({"ms", "m", "ft"}));
        const RVValueTable* sleep = RVValueTableForKey(QStringLiteral("Dedazir2SleepTimeouts"));
        QCOMPARE(sleep->values[0], std::numeric_limits<float>::max());
        // Comparing the pointers shows that both names share one array, so a change to its values
        // reaches both timeouts.
        QCOMPARE(RVValueTableForKey(QStringLiteral("Dedazir2SaverTimeouts"))->values,
            RVValueTableForKey(QStringLiteral("Dedazir2InactiveTimeouts"))->values);
        const RVValueTable* ratios = RVValueTableForKey(QStringLiteral("ZrqCompRatioStrings"));
        QCOMPARE(ratios->texts[10], QStringLiteral("∞:1"));
    }

    // Each column from its exact fraction of i: ms = 100 i / 12, m = 34 i / 12 and
    // ft = 34 i / 12 / 0.3048 = 340000 i / 36576 hundredths.
    void zrqDelaysFollowTheirRule()
    {
        // The table is flat: row i takes the entries i * 3 to i * 3 + 2, in the order ms, m, ft.
        const RVValueTable* delays = RVValueTableForKey(QStringLiteral("ZrqDelays"));
        QCOMPARE(delays->count, 2401 * 3);
        int ties = 0;
        for (qint64 i = 0; i < 2401; ++i) {
            const qint64 expected[3] = {roundedHundredths(100 * i, 12),
                roundedHundredths(34 * i, 12), roundedHundredths(340000 * i, 36576)};
            // A remainder of 6 out of 12 is an exact half. Only the metre column gets there: 100 i
            // leaves 0, 4 or 8, while 34 i leaves 6 at i = 3, 9, 15 and so on, 400 rows in all.
            if ((100 * i) % 12 == 6 || (34 * i) % 12 == 6)
                ++ties;
            for (int c = 0; c < 3; ++c) {
                const float entry = delays->values[i * 3 + c];
                // The comparison is exact on purpose, as QCOMPARE would allow a small float error.
                // The hundredths are small enough to be exact in float, so dividing by 100 gives
                // the float nearest to the decimal value. The message prints nine significant
                // digits, enough to tell any two floats apart.
                if (entry != static_cast<float>(expected[c]) / 100.0f)
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3, expected %4 hundredths")
                                         .arg(i)
                                         .arg(c)
                                         .arg(static_cast<double>(entry), 0, 'g', 9)
                                         .arg(expected[c])));
            }
        }
        // Makes sure that the rounding direction of ties was really exercised. Without tied rows,
        // a table rounded half down would pass as well.
        QVERIFY(ties > 100);
        // Row 3 begins at index 9. Its values are 300 / 12 = 25 hundredths, 102 / 12 = 8.5 rounded
        // up to 9, and 1020000 / 36576 = 27.9 rounded to 28.
        QCOMPARE(delays->values[9], 0.25f);
        QCOMPARE(delays->values[10], 0.09f);
        QCOMPARE(delays->values[11], 0.28f);
        QCOMPARE(delays->values[2400 * 3], 200.0f);
        QCOMPARE(delays->values[2400 * 3 + 1], 68.0f);
        QCOMPARE(delays->values[2400 * 3 + 2], 223.1f);
    }

    void tarvoFrequenciesFollowTheirRule()
    {
        // Forty steps of one decade. Multiplied by 10, 100, 1000 and 10000 they produce every
        // frequency in the table, in ascending order.
        const double mantissas[]
            = {1.00, 1.06, 1.12, 1.18, 1.25, 1.32, 1.40, 1.50, 1.60, 1.70, 1.80, 1.90, 2.00, 2.12,
                2.24, 2.36, 2.50, 2.65, 2.80, 3.00, 3.15, 3.35, 3.55, 3.75, 4.00, 4.25, 4.50, 4.75,
                5.00, 5.30, 5.60, 6.00, 6.30, 6.70, 7.10, 7.50, 8.00, 8.50, 9.00, 9.50};
        QVector<float> expected;
        for (int decade = 1; decade <= 4; ++decade) {
            for (double m : mantissas) {
                // The mantissa is rounded to a whole number of hundredths before scaling, which
                // removes the binary error of products such as 1.12 * 100. For 2.12 in the first
                // decade this gives 212 * 10 = 2120 hundredths, that is 21.2 Hz.
                const long long hundredths
                    = std::llround(m * 100.0) * static_cast<long long>(std::pow(10, decade));
                // Keeps 20 Hz to 20 kHz with both ends included. The four decades then contribute
                // 28, 40, 40 and 13 values, 121 in total.
                if (hundredths >= 2000 && hundredths <= 2000000)
                    expected << static_cast<float>(static_cast<double>(hundredths) / 100.0);
            }
        }
        const RVValueTable* table = RVValueTableForKey(QStringLiteral("TarvoFrequencies"));
        // Both sizes are checked before the loop, because it indexes the expected list by the
        // count of the table.
        QCOMPARE(expected.size(), 121);
        QCOMPARE(table->count, 121);
        for (int i = 0; i < table->count; ++i)
            QCOMPARE(table->values[i], expected.at(i));
        QCOMPARE(table->values[0], 20.0f);
        QCOMPARE(table->values[1], 21.2f);
        // Positions follow from the decades: 28 values lie below 100 Hz and 40 more below 1000 Hz,
        // so 1000 Hz is at 68 and 10000 Hz another 40 further on.
        QCOMPARE(table->values[68], 1000.0f);
        QCOMPARE(table->values[108], 10000.0f);
    }

    void namedTransforms_data()
    {
        // Each row must stream its values in the order and with the exact types of these columns;
        // Qt Test does not convert them. That is why class names are QByteArray and texts are
        // QString throughout.
        QTest::addColumn<RVTransformName>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<bool>("allowsMilli");
        QTest::addColumn<bool>("allowsKilo");
        QTest::addColumn<bool>("linear");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // A resolution of -1 marks a transformer without a significant-digit setting. A unit
        // written as QString() is null, which the test tells apart from an empty one.
        QTest::newRow("identity") << RVTransformIdentity << QStringLiteral("")
                                  << QByteArrayLiteral("RVTransformer") << QString() << 0 << -1
                                  << false << false << false << kIntMin << kIntMax;
        QTest::newRow("dBGain") << RVTransformTarvodB << QStringLiteral("dBGain")
                                << QByteArrayLiteral("RVAffineTransformer") << QStringLiteral("dB")
                                << 1 << -1 << false << false << true << kIntMin << kIntMax;
        // The limits of a stem transformer are positions in its value table, not physical values:
        // 73 gains give 0 to 72, not -18 to 18.
        QTest::newRow("zrqGain") << RVTransformZrqGain << QStringLiteral("zrqGain")
                                 << QByteArrayLiteral("RVStemTransformer") << QStringLiteral("dB")
                                 << 1 << -1 << false << false << true << 0 << 72;
        // Here the maximum is the last row and not the last value: 7203 values in three units are
        // 2401 rows, so it is 2400.
        QTest::newRow("zrqDelay") << RVTransformZrqDelay << QStringLiteral("zrqDelay")
                                  << QByteArrayLiteral("RVStemTransformer") << QStringLiteral("ms")
                                  << 2 << -1 << false << false << true << 0 << 2400;
        QTest::newRow("delay") << RVTransformTarvoDelay << QStringLiteral("delay")
                               << QByteArrayLiteral("TarvoDelayTransformer") << QStringLiteral("ms")
                               << 2 << -1 << false << false << true << kIntMin << kIntMax;
        QTest::newRow("mk2Delay") << RVTransformDedazir2Delay << QStringLiteral("mk2Delay")
                                  << QByteArrayLiteral("Dedazir2DelayTransformer")
                                  << QStringLiteral("ms") << 2 << -1 << false << false << true
                                  << kIntMin << kIntMax;
        QTest::newRow("dBVolume") << RVTransformTarvoVolume << QStringLiteral("dBVolume")
                                  << QByteArrayLiteral("RVStemTransformer") << QStringLiteral("dB")
                                  << 1 << -1 << false << false << false << 0 << 14;
        QTest::newRow("dBFS") << RVTransformTarvodBFS << QStringLiteral("dBFS")
                              << QByteArrayLiteral("RVAffineTransformer") << QStringLiteral("dBFS")
                              << 1 << -1 << false << false << true << kIntMin << kIntMax;
        QTest::newRow("scpdBFS") << RVTransformSCPdBFS << QStringLiteral("scpdBFS")
                                 << QByteArrayLiteral("RVAffineTransformer")
                                 << QStringLiteral("dBFS") << 1 << -1 << false << false << true
                                 << kIntMin << kIntMax;
        QTest::newRow("ptLvl") << RVTransformProtectLevel << QStringLiteral("ptLvl")
                               << QByteArrayLiteral("RVAffineTransformer") << QStringLiteral("dBFS")
                               << 1 << -1 << false << false << true << kIntMin << kIntMax;
        QTest::newRow("zrqdBFS") << RVTransformZrqdBFS << QStringLiteral("zrqdBFS")
                                 << QByteArrayLiteral("RVAffineTransformer")
                                 << QStringLiteral("dBFS") << 1 << -1 << false << false << true
                                 << kIntMin << kIntMax;
        // The one row that allows the kilo prefix. It sets a resolution as well, so the number of
        // decimals varies with the size of the value.
        QTest::newRow("eqFreq") << RVTransformEQFreq << QStringLiteral("eqFreq")
                                << QByteArrayLiteral("RVStemTransformer") << QStringLiteral("Hz")
                                << 0 << 3 << false << true << false << 0 << 120;
        QTest::newRow("eqGain") << RVTransformEQGain << QStringLiteral("eqGain")
                                << QByteArrayLiteral("RVAffineTransformer") << QStringLiteral("dB")
                                << 1 << -1 << false << false << true << kIntMin << kIntMax;
        QTest::newRow("eqQ") << RVTransformEQQ << QStringLiteral("eqQ")
                             << QByteArrayLiteral("RVStemTransformer") << QString() << 0 << 2
                             << false << false << false << 0 << 40;
        QTest::newRow("eqSlope") << RVTransformEQSlope << QStringLiteral("eqSlope")
                                 << QByteArrayLiteral("RVStemTransformer") << QStringLiteral("dB")
                                 << 0 << -1 << false << false << false << 0 << 1;
        QTest::newRow("ptThre") << RVTransformProtectThreshold << QStringLiteral("ptThre")
                                << QByteArrayLiteral("RVLogdBTransformer") << QStringLiteral("dB")
                                << 3 << -1 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("ptGain") << RVTransformProtectGain << QStringLiteral("ptGain")
                                << QByteArrayLiteral("RVLogdBTransformer") << QStringLiteral("dB")
                                << 3 << -1 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("ptAtk") << RVTransformProtectAttack << QStringLiteral("ptAtk")
                               << QByteArrayLiteral("RVReverseTransformer") << QStringLiteral("ms")
                               << 4 << -1 << false << false << false << 4 << 174762645;
        QTest::newRow("ptRel") << RVTransformProtectRelease << QStringLiteral("ptRel")
                               << QByteArrayLiteral("RVReverseTransformer") << QStringLiteral("ms")
                               << 4 << -1 << false << false << false << 4 << 174762645;
        QTest::newRow("volt") << RVTransformVolt << QStringLiteral("volt")
                              << QByteArrayLiteral("RVTransformer") << QStringLiteral("V") << 0
                              << -1 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("degree") << RVTransformDegree << QStringLiteral("degree")
                                << QByteArrayLiteral("RVTransformer") << QStringLiteral("°C") << 0
                                << -1 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("overtemp") << RVTransformOvertemp << QStringLiteral("overtemp")
                                  << QByteArrayLiteral("RVStemTransformer") << QStringLiteral("°C")
                                  << 0 << -1 << false << false << false << 0 << 3;
        QTest::newRow("8bitsString") << RVTransformTarvoPatch << QStringLiteral("8bitsString")
                                     << QByteArrayLiteral("RVBinaryTransformer") << QString() << 0
                                     << -1 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("dB16") << RVTransformdB16 << QStringLiteral("dB16")
                              << QByteArrayLiteral("RVLogdBTransformer") << QStringLiteral("dB")
                              << 0 << -1 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("dB16Rev") << RVTransformdB16Rev << QStringLiteral("dB16Rev")
                                 << QByteArrayLiteral("RVLogdBTransformer") << QStringLiteral("dB")
                                 << 0 << -1 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("ms") << RVTransformTarvoMs << QStringLiteral("ms")
                            << QByteArrayLiteral("RVAffineTransformer") << QStringLiteral("ms") << 1
                            << -1 << false << false << true << kIntMin << kIntMax;
        QTest::newRow("ft") << RVTransformTarvoFeet << QStringLiteral("ft")
                            << QByteArrayLiteral("RVFeetTransformer") << QStringLiteral("ft") << 0
                            << -1 << false << false << true << kIntMin << kIntMax;
        QTest::newRow("m") << RVTransformTarvoMeter << QStringLiteral("m")
                           << QByteArrayLiteral("RVAffineTransformer") << QStringLiteral("m") << 1
                           << -1 << false << false << true << kIntMin << kIntMax;
        QTest::newRow("slpDuration") << RVTransformSleepDuration << QStringLiteral("slpDuration")
                                     << QByteArrayLiteral("RVStemDurationTransformer") << QString()
                                     << 0 << -1 << false << false << false << 0 << 7;
        QTest::newRow("inaDuration") << RVTransformInactiveDuration << QStringLiteral("inaDuration")
                                     << QByteArrayLiteral("RVStemDurationTransformer") << QString()
                                     << 0 << -1 << false << false << false << 0 << 9;
        // The maximum of 7 accounts for the table offset: ten shared values less the two skipped
        // leave eight positions. The inactive duration, which skips none, reaches 9.
        QTest::newRow("esaDuration") << RVTransformSaverDuration << QStringLiteral("esaDuration")
                                     << QByteArrayLiteral("RVStemDurationTransformer") << QString()
                                     << 0 << -1 << false << false << false << 0 << 7;
        QTest::newRow("ldMnFq") << RVTransformLoadMonFreq << QStringLiteral("ldMnFq")
                                << QByteArrayLiteral("RVStemTransformer") << QStringLiteral("Hz")
                                << 0 << -1 << false << false << false << 0 << 27;
        QTest::newRow("ldMnLvl") << RVTransformLoadMonLevel << QStringLiteral("ldMnLvl")
                                 << QByteArrayLiteral("RVStemTransformer") << QStringLiteral("V")
                                 << 1 << -1 << false << false << false << 0 << 10;
        // Not linear, although the impedance row further down has the same class, unit and
        // precision and is linear. The flag therefore belongs to the entry and cannot be derived
        // from the class.
        QTest::newRow("ldMnLim") << RVTransformLoadMonLimit << QStringLiteral("ldMnLim")
                                 << QByteArrayLiteral("RVAffineTransformer") << QStringLiteral("Ω")
                                 << 1 << -1 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("dlyUnit") << RVTransformDelayUnit << QStringLiteral("dlyUnit")
                                 << QByteArrayLiteral("RVStringTransformer") << QString() << 0 << -1
                                 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("outMode") << RVTransformOutMode << QStringLiteral("outMode")
                                 << QByteArrayLiteral("RVStringTransformer") << QString() << 0 << -1
                                 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("veskMode") << RVTransformVeskMode << QStringLiteral("veskMode")
                                  << QByteArrayLiteral("RVStringTransformer") << QString() << 0
                                  << -1 << false << false << false << kIntMin << kIntMax;
        QTest::newRow("avgDuration") << RVTransformLogAvgDuration << QStringLiteral("avgDuration")
                                     << QByteArrayLiteral("RVStemDurationTransformer") << QString()
                                     << 0 << -1 << false << false << false << 0 << 10;
        // A plain RVTransformer that is marked linear, unlike volt and degree, which use the same
        // class.
        QTest::newRow("linPercent") << RVTransformLinearPercent << QStringLiteral("linPercent")
                                    << QByteArrayLiteral("RVTransformer") << QStringLiteral("%")
                                    << 0 << -1 << false << false << true << kIntMin << kIntMax;
        QTest::newRow("impedance")
            << RVTransformImpedance << QStringLiteral("impedance")
            << QByteArrayLiteral("RVAffineTransformer") << QStringLiteral("Ω") << 1 << -1 << false
            << false << true << kIntMin << kIntMax;
        QTest::newRow("dynRatio") << RVTransformDynRatio << QStringLiteral("dynRatio")
                                  << QByteArrayLiteral("RVRatioTransformer") << QString() << 0 << -1
                                  << false << false << false << 0 << 10;
        QTest::newRow("dynThresh")
            << RVTransformDynThreshold << QStringLiteral("dynThresh")
            << QByteArrayLiteral("RVAffineTransformer") << QStringLiteral("dB") << 1 << -1 << false
            << false << true << kIntMin << kIntMax;
        QTest::newRow("tarvoInputPatch")
            << RVTransformTarvoInputPatch << QStringLiteral("tarvoInputPatch")
            << QByteArrayLiteral("RVPatchTransformer") << QString() << 0 << -1 << false << false
            << false << kIntMin << kIntMax;
        QTest::newRow("zrqInputPatch")
            << RVTransformZrqInputPatch << QStringLiteral("zrqInputPatch")
            << QByteArrayLiteral("RVPatchTransformer") << QString() << 0 << -1 << false << false
            << false << kIntMin << kIntMax;
        QTest::newRow("zrqPreprocPatch")
            << RVTransformZrqPreprocPatch << QStringLiteral("zrqPreprocPatch")
            << QByteArrayLiteral("RVPatchTransformer") << QString() << 0 << -1 << false << false
            << false << kIntMin << kIntMax;
    }

    void namedTransforms()
    {
        QFETCH(RVTransformName, name);
        QFETCH(QString, key);
        QFETCH(QByteArray, className);
        QFETCH(QString, unit);
        QFETCH(int, precision);
        QFETCH(int, resolution);
        QFETCH(bool, allowsMilli);
        QFETCH(bool, allowsKilo);
        QFETCH(bool, linear);
        QFETCH(int, minimum);
        QFETCH(int, maximum);

        RVTransformer* t = RVTransformer::transformerNamed(name);
        QVERIFY(t);
        // Registry objects have no QObject parent; the registry alone deletes them. Giving one a
        // parent would add a second owner.
        QVERIFY(!t->parent());
        QCOMPARE(RVTransformTypeForName(name), QString::fromLatin1(className));
        // Two classes have no meta-object of their own.
        if (className == "RVStringTransformer" || className == "RVReverseTransformer") {
            // A class without Q_OBJECT reports the name of its nearest base that has it, here
            // RVTransformer. Only dynamic_cast can tell the real type, so the class name is
            // checked in two ways.
            QVERIFY(className == "RVStringTransformer"
                    ? bool(dynamic_cast<RVStringTransformer*>(t))
                    : bool(dynamic_cast<RVReverseTransformer*>(t)));
            QCOMPARE(t->metaObject()->className(), "RVTransformer");
        } else {
            QCOMPARE(QByteArray(t->metaObject()->className()), className);
        }
        QCOMPARE(t->getName(), name);
        QCOMPARE(t->getKeyRef(), key);
        QCOMPARE(RVTransformer::transformerForName(key),
            name == RVTransformIdentity ? RVTransformer::transformerNamed(RVTransformIdentity) : t);
        QCOMPARE(t->getUnitRef(), unit);
        // QString treats null and empty as equal, so the comparison above would miss a difference
        // between no unit and an empty one.
        QCOMPARE(t->getUnitRef().isNull(), unit.isNull());
        QCOMPARE(t->getPrecision(), precision);
        QCOMPARE(t->getResolution(), resolution);
        QCOMPARE(t->allowsMilli(), allowsMilli);
        QCOMPARE(t->allowsKilo(), allowsKilo);
        QCOMPARE(t->isLinear(), linear);
        QCOMPARE(t->getMinimum(), minimum);
        QCOMPARE(t->getMaximum(), maximum);
    }

    void nanWithLimitsGivesTheMinimum_data()
    {
        QTest::addColumn<RVTransformName>("name");
        // The rows come from the name table itself, so a newly added transform is covered without
        // an edit here. The number in front keeps the row titles distinct even when a key is
        // empty.
        for (int name = 0; name < kRVTransformNameCount; ++name) {
            const auto named = static_cast<RVTransformName>(name);
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(name).arg(RVTransformKeyFromName(named))))
                << named;
        }
    }

    void nanWithLimitsGivesTheMinimum()
    {
        QFETCH(RVTransformName, name);

        RVTransformer* t = RVTransformer::transformerNamed(name);
        // Every ordered comparison with NaN is false, so a clamp made of plain less-than and
        // greater-than tests can let it through. The expected result is the lower limit, such as 4
        // for ptAtk.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // The minimum values in use (INT_MIN, 0 and 4) are all exact in float, so the conversion
        // loses nothing.
        const float minimum = static_cast<float>(t->getMinimum());
        QCOMPARE(t->getInternalFromFloat(nan, false), minimum);
        // As QML calls it.
        float invoked = 0.0f;
        // Calls the method by name through the meta-object with only one argument. This needs the
        // method to be invokable and its second parameter to keep a default; dropping either makes
        // invokeMethod return false.
        QVERIFY(QMetaObject::invokeMethod(
            t, "getInternalFromFloat", Q_RETURN_ARG(float, invoked), Q_ARG(float, nan)));
        QCOMPARE(invoked, minimum);
    }

    void everyNameHasItsOwnTransformer()
    {
        const QVector<RVTransformer*> all = registryByName();
        QCOMPARE(all.size(), kRVTransformNameCount);
        // A set drops duplicates, so its size reaches the full count only if no two names share an
        // object. Sharing would let a replacement under one name alter another.
        QCOMPARE(QSet<RVTransformer*>(all.cbegin(), all.cend()).size(), kRVTransformNameCount);
    }

    void zrqDelayInItsThreeUnits()
    {
        // Changing the unit on the registry object would alter it for everyone, so the test works
        // on a clone. The null parent leaves the unique_ptr as its only owner.
        std::unique_ptr<RVTransformer> t(
            RVTransformer::transformerNamed(RVTransformZrqDelay)->clone(nullptr));
        // Position 3 selects row 3, and the unit selects the column: 0.25 in ms, 0.09 in m, 0.28
        // in ft. The texts differ in form too, since metres are written without a blank before the
        // unit.
        QCOMPARE(t->getStringFromInternal(3.0f, false, true), QStringLiteral("0.25 ms"));
        t->setUnitIndex(1);
        QCOMPARE(t->getStringFromInternal(3.0f, false, true), QStringLiteral("0.09m"));
        t->setUnit(QStringLiteral("ft"));
        QCOMPARE(t->getStringFromInternal(2400.0f, false, true), QStringLiteral("223.10 ft"));
        // The way back searches the column of the current unit. In feet 0.28 is exactly row 3,
        // while in milliseconds it would fall between the rows for 0.25 and 0.33.
        QCOMPARE(t->getInternalFromFloat(0.28f, false), 3.0f);
        QCOMPARE(t->property("units").toStringList(), QStringList({"ms", "m", "ft"}));
        // The unit changes made on the clone must not have reached the shared object.
        QCOMPARE(RVTransformer::transformerNamed(RVTransformZrqDelay)->getUnitRef(),
            QStringLiteral("ms"));
    }

    void ratios_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("ok");
        // With a colon the value is the second part divided by the first, so 2:1 becomes 1 / 2 =
        // 0.5. With a slash it is the other way round, and 1/4 is read as 0.25.
        QTest::newRow("2:1") << QStringLiteral("2:1") << 0.5f << true;
        QTest::newRow("10:1") << QStringLiteral("10:1") << 0.1f << true;
        QTest::newRow("4:1") << QStringLiteral("4:1") << 0.25f << true;
        // A first part of 0 gives 0 and no division by zero, the same result as an infinite first
        // part.
        QTest::newRow("first part 0") << QStringLiteral("0:1") << 0.0f << true;
        QTest::newRow("endless") << QStringLiteral("inf:1") << 0.0f << true;
        QTest::newRow("endless sign") << QStringLiteral("∞:1") << 0.0f << true;
        QTest::newRow("fraction") << QStringLiteral("1/4") << 0.25f << true;
        // A zero divisor after a slash still counts as readable and gives 1, not infinity.
        QTest::newRow("divisor 0") << QStringLiteral("1/0") << 1.0f << true;
        QTest::newRow("no separator") << QStringLiteral("3") << 3.0f << true;
        // Unreadable text gives 0 with the flag off. As 0 is also the proper value of an endless
        // ratio, callers have to look at the flag to tell the two apart.
        QTest::newRow("second part unreadable") << QStringLiteral("2:x") << 0.0f << false;
        QTest::newRow("nothing") << QStringLiteral("ratio") << 0.0f << false;
    }

    void ratios()
    {
        QFETCH(QString, text);
        QFETCH(float, value);
        QFETCH(bool, ok);
        RVTransformer* t = RVTransformer::transformerNamed(RVTransformDynRatio);
        QCOMPARE(t->metaObject()->className(), "RVRatioTransformer");
        // Starts as the opposite of the expected flag, so the test fails if the conversion leaves
        // it unwritten.
        bool read = !ok;
        QCOMPARE(t->getFloatFromString(text, &read), value);
        QCOMPARE(read, ok);
    }

    void ratioTextsGoRoundTrip()
    {
        RVTransformer* t = RVTransformer::transformerNamed(RVTransformDynRatio);
        // The text 2:1 gives 0.5, which is position 5 in the ratio table, and position 5 reads 2:1
        // again. The flag pointer is left out here, so it has to stay optional.
        const float slope = t->getFloatFromString(QStringLiteral("2:1"));
        QCOMPARE(t->getInternalFromFloat(slope, false), 5.0f);
        QCOMPARE(t->getStringFromInternal(5.0f, false, false), QStringLiteral("2:1"));
        QCOMPARE(t->getStringFromFloat(0.0f, false, false), QStringLiteral("∞:1"));

        // A clone must keep both its class and its tables: position 8 still reads 5:1, and 5:1
        // still parses to 1 / 5 = 0.2.
        std::unique_ptr<RVTransformer> copy(t->clone(nullptr));
        QCOMPARE(copy->metaObject()->className(), "RVRatioTransformer");
        QCOMPARE(copy->getFloatFromString(QStringLiteral("5:1")), 0.2f);
        QCOMPARE(copy->getStringFromInternal(8.0f, false, false), QStringLiteral("5:1"));
    }

    void prototypes()
    {
        // The owner lives on the stack and deletes its children when the test ends, so the objects
        // made with it need no delete.
        QObject owner;
        RVTransformer* stem
            = RVTransformer::initTransformClass(QStringLiteral("RVStemTransformer"), &owner);
        QVERIFY(stem);
        QCOMPARE(stem->parent(), &owner);
        QCOMPARE(stem->metaObject()->className(), "RVStemTransformer");
        // A fresh object carries none of the settings of a registry entry. Its maximum is -1,
        // where the stem transformer of zrqGain has 72.
        QCOMPARE(stem->getMaximum(), -1);
        RVTransformer* other
            = RVTransformer::initTransformClass(QStringLiteral("RVStemTransformer"), &owner);
        QVERIFY(other != stem);

        // Must come before the call that triggers the warning. The text has to match exactly, and
        // Qt Test fails the test if the message never appears.
        QTest::ignoreMessage(
            QtWarningMsg, "RVTransformer, initTransformClass: prototype not found.");
        QVERIFY(!RVTransformer::initTransformClass(QStringLiteral("rvstemtransformer"), &owner));

        // After clearing, the prototypes are made again.
        RVTransformer::clearTransformers();
        std::unique_ptr<RVTransformer> patch(
            RVTransformer::initTransformClass(QStringLiteral("RVPatchTransformer"), nullptr));
        QVERIFY(patch);
        QCOMPARE(patch->metaObject()->className(), "RVPatchTransformer");
    }

    void replacingANamedTransform()
    {
        // A QPointer turns null when its object is destroyed, which is how this test and the
        // following ones observe deletions without touching freed memory.
        QPointer<RVTransformer> held = RVTransformer::transformerNamed(RVTransformEQGain);
        auto* replacement = new RVTransformer;
        // The registry takes ownership of the new object, so the test never deletes it. The object
        // also receives the key of the entry it fills, and the lookup by key must lead to it as
        // well.
        RVTransformer::setTransformerNamed(replacement, RVTransformEQGain);
        QVERIFY(held.isNull());
        QCOMPARE(RVTransformer::transformerNamed(RVTransformEQGain), replacement);
        QCOMPARE(RVTransformer::transformerForName(QStringLiteral("eqGain")), replacement);
        QCOMPARE(replacement->getKeyRef(), QStringLiteral("eqGain"));

        // A holder whose transformer was replaced fetches the new one.
        held = RVTransformer::transformerForName(QStringLiteral("eqGain"));
        QCOMPARE(held.data(), replacement);

        // Registering the object in place changes nothing.
        RVTransformer::setTransformerNamed(replacement, RVTransformEQGain);
        RVTransformer::setTransformerForName(replacement, QStringLiteral("eqGain"));
        // The QPointer would be null by now if registering the same object again had treated it as
        // an outdated one and deleted it.
        QCOMPARE(held.data(), replacement);
        QCOMPARE(RVTransformer::transformerNamed(RVTransformEQGain), replacement);

        // Names outside the table and null transformers change nothing.
        auto* stray = new RVTransformer;
        RVTransformer::setTransformerNamed(stray, static_cast<RVTransformName>(45));
        RVTransformer::setTransformerNamed(nullptr, RVTransformEQGain);
        RVTransformer::setTransformerForName(nullptr, QStringLiteral("eqGain"));
        RVTransformer::setTransformerForName(stray, QString());
        QCOMPARE(RVTransformer::transformerNamed(RVTransformEQGain), replacement);
        // None of the rejected calls took ownership, so the object still belongs to the test and
        // has to be deleted here.
        delete stray;
    }

    void replacingByKey()
    {
        // Taken before the change, so the later comparison can show that an unknown key only adds
        // an entry to the key lookup and leaves every named transformer in place.
        const QVector<RVTransformer*> before = registryByName();
        auto* custom = new RVTransformer;
        RVTransformer::setTransformerForName(custom, QStringLiteral("custom"));
        QCOMPARE(RVTransformer::transformerForName(QStringLiteral("custom")), custom);
        QCOMPARE(custom->getKeyRef(), QStringLiteral("custom"));
        QCOMPARE(registryByName(), before);

        // A transformer no entry holds any more is destroyed.
        QPointer<RVTransformer> first = custom;
        RVTransformer::setTransformerForName(new RVTransformer, QStringLiteral("custom"));
        QVERIFY(first.isNull());

        // A named key replaces the named entry too.
        QPointer<RVTransformer> freq = RVTransformer::transformerNamed(RVTransformEQFreq);
        auto* newFreq = new RVTransformer;
        RVTransformer::setTransformerForName(newFreq, QStringLiteral("eqFreq"));
        QVERIFY(freq.isNull());
        QCOMPARE(RVTransformer::transformerNamed(RVTransformEQFreq), newFreq);
    }

    void aliasesFollowTheReplacement()
    {
        RVTransformer* gain = RVTransformer::transformerNamed(RVTransformEQGain);
        // One object may be held by several entries. Registering it under a further key adds a
        // holder and leaves the named entry as it was.
        RVTransformer::setTransformerForName(gain, QStringLiteral("alias"));
        QCOMPARE(RVTransformer::transformerForName(QStringLiteral("alias")), gain);
        QCOMPARE(RVTransformer::transformerNamed(RVTransformEQGain), gain);

        // Replacing the alias alone keeps the object: the named entry still holds it.
        QPointer<RVTransformer> held = gain;
        auto* other = new RVTransformer;
        RVTransformer::setTransformerForName(other, QStringLiteral("alias"));
        QVERIFY(!held.isNull());
        // Puts gain back under the alias. No entry holds other after this, so it is destroyed, and
        // its pointer must not be dereferenced from here on.
        RVTransformer::setTransformerForName(gain, QStringLiteral("alias"));

        auto* replacement = new RVTransformer;
        // Replacing under the main name moves every entry that held the old object, the alias
        // included. Otherwise the alias would be left pointing to a deleted transformer.
        RVTransformer::setTransformerNamed(replacement, RVTransformEQGain);
        QVERIFY(held.isNull());
        QCOMPARE(RVTransformer::transformerForName(QStringLiteral("alias")), replacement);
        QVERIFY(other);
    }

    void oneObjectUnderTwoNames()
    {
        RVTransformer* gain = RVTransformer::transformerNamed(RVTransformEQGain);
        // Because eqFreq is the key of a named transform, this changes the named entry as well.
        // The gain object now sits under two names and two keys.
        RVTransformer::setTransformerForName(gain, QStringLiteral("eqFreq"));
        QCOMPARE(RVTransformer::transformerNamed(RVTransformEQFreq), gain);
        QCOMPARE(RVTransformer::transformerNamed(RVTransformEQGain), gain);

        // Replacing one of its names replaces every entry that held it.
        auto* replacement = new RVTransformer;
        RVTransformer::setTransformerNamed(replacement, RVTransformEQGain);
        QCOMPARE(RVTransformer::transformerNamed(RVTransformEQFreq), replacement);
        QCOMPARE(RVTransformer::transformerForName(QStringLiteral("eqFreq")), replacement);
        // cleanup() then deletes the object once, though four entries hold it.
    }

    void replacingTheIdentity()
    {
        QPointer<RVTransformer> old = RVTransformer::transformerNamed(RVTransformIdentity);
        // The identity is also what failed lookups return, so replacing it has to redirect unknown
        // keys and out-of-range names too; any path still using the old pointer would reach a
        // deleted object.
        auto* identity = new RVTransformer;
        RVTransformer::setTransformerNamed(identity, RVTransformIdentity);
        QVERIFY(old.isNull());
        QCOMPARE(RVTransformer::transformerNamed(RVTransformIdentity), identity);
        QCOMPARE(RVTransformer::transformerForName(QString()), identity);
        QCOMPARE(RVTransformer::transformerForName(QStringLiteral("noSuchKey")), identity);
        QCOMPARE(RVTransformer::transformerNamed(static_cast<RVTransformName>(99)), identity);
        // cleanup() clears the map's "" entry without deleting anything twice.
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because a Q_OBJECT class defined in a source file needs its meta-object code compiled in
// that same file.
QTEST_GUILESS_MAIN(TestRVTransformRegistry)
#include "tst_rvtransformregistry.moc"
