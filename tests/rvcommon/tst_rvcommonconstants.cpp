/*
 * Checks the enumerators, comparison helper, bit-mask helper and count-dependent texts of
 * RVCommonConstants against fixed tables. Each slot ending in _data fills a table, and the slot of
 * the same name without the ending runs once per row. The text tests put kLocalizable into
 * Corvan's table registry, which outlives a single row. cleanup() therefore empties that registry
 * after every row, so that rows expecting bare keys do not depend on what ran before them.
 */
#include "RVCommonConstants.h"

#include "Corvan.h"

#include <QMetaEnum>
#include <QtTest>

using namespace RVCommonConstants;

namespace {

// Registered under "RVLocalizable" by the tests that need it; Corvan does not own it.
const CorvanConstants::LocalizedTable kLocalizable = {
    {QStringLiteral("CTXT"), "RVLocalizable"},
    {QStringLiteral("FILES_ZERO"), "No file"},
    {QStringLiteral("FILES_SING"), "One file"},
    {QStringLiteral("FILES_PLUR"), "%1 files"},
};

} // namespace

class TestRVCommonConstants : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, not just after each slot. Without it, a table
    // registered by one row would still answer in the next.
    void cleanup()
    {
        // Empties the table registry.
        Corvan::onLeavingModule();
    }

    void enumeratorsThroughTheMetaObject_data()
    {
        // The values streamed into a row must follow the columns in number, order and type.
        QTest::addColumn<QByteArray>("enumeration");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("value");

        QTest::newRow("security type")
            << QByteArray("RVSecurityType") << QByteArray("RVSecurityTypeDisable") << 2;
        QTest::newRow("security mode")
            << QByteArray("RVSecurityMode") << QByteArray("RVSecurityModeSafe") << 1;
        QTest::newRow("map disposition") << QByteArray("RVNetworkMapDisposition")
                                         << QByteArray("RVNetworkMapDispositionTiles") << 2;
        QTest::newRow("map mode") << QByteArray("RVNetworkMapMode")
                                  << QByteArray("RVNetworkMapModeCustom") << 3;
        // keyToValue also returns -1 for a key it does not know, so in this row the value alone
        // proves nothing. The reverse lookup, from -1 to the key, shows that the enumerator
        // exists.
        QTest::newRow("negative matching way")
            << QByteArray("RVMatchingWay") << QByteArray("RVMatchingWayDeviceToPrototype") << -1;
        QTest::newRow("matching operation")
            << QByteArray("RVMatchingOperation") << QByteArray("RVMatchingOperationAutomatic") << 3;
        QTest::newRow("preferred matching")
            << QByteArray("RVPreferredMatching")
            << QByteArray("RVPreferredMatchingDeviceToPrototype") << 2;
    }

    void enumeratorsThroughTheMetaObject()
    {
        QFETCH(QByteArray, enumeration);
        QFETCH(QByteArray, key);
        QFETCH(int, value);

        const QMetaObject& meta = RVCommonConstants::staticMetaObject;
        QCOMPARE(QByteArray(meta.className()), QByteArray("RVCommonConstants"));
        const int index = meta.indexOfEnumerator(enumeration.constData());
        // indexOfEnumerator gives -1 for an unknown name, so this must hold before the index is
        // used.
        QVERIFY(index >= 0);
        QCOMPARE(meta.enumerator(index).keyToValue(key.constData()), value);
        // valueToKey returns the first key with that value, so a second enumerator of equal value
        // declared earlier would fail here.
        QCOMPARE(QByteArray(meta.enumerator(index).valueToKey(value)), key);
    }

    void screenshotModeIsOffAtLoad() { QCOMPARE(kRVScreenshotMode, false); }

    void compare_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("result");

        QTest::newRow("smaller") << 2 << 5 << -1;
        QTest::newRow("greater") << 5 << 2 << 1;
        QTest::newRow("equal") << 4 << 4 << 0;
        // Rules out comparing by subtraction: the smallest int minus the largest does not fit an
        // int and would wrap to 1, the opposite sign of the expected -1.
        QTest::newRow("extremes") << std::numeric_limits<int>::min()
                                  << std::numeric_limits<int>::max() << -1;
    }

    void compare()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, result);

        QCOMPARE(RVCompare(a, b), result);
    }

    // Texts give the same three answers as numbers, -1, 0 and 1, not a difference between
    // characters.
    void compareTexts()
    {
        QCOMPARE(RVCompare(QStringLiteral("b"), QStringLiteral("a")), 1);
        QCOMPARE(RVCompare(QStringLiteral("a"), QStringLiteral("b")), -1);
        QCOMPARE(RVCompare(QStringLiteral("a"), QStringLiteral("a")), 0);
        // 'B' is 66 and 'a' is 97, so upper case comes first. An order that ignored case would
        // give 1.
        QCOMPARE(RVCompare(QStringLiteral("B"), QStringLiteral("a")), -1); // UTF-16 order
        QCOMPARE(RVCompare(QString(), QString(QLatin1String(""))), 0);
    }

    // The value decides what happens to the chosen bits: 2 sets them in both masks, 1 sets them in
    // the first and clears them in the second, 0 clears them in both.
    void boolSetAtIndexMask_data()
    {
        QTest::addColumn<int>("on");
        QTest::addColumn<int>("warning");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("newOn");
        QTest::addColumn<int>("newWarning");

        QTest::newRow("warning sets both") << 0 << 0 << 0b100 << 2 << 0b100 << 0b100;
        QTest::newRow("yes clears the warning") << 0b100 << 0b100 << 0b100 << 1 << 0b100 << 0;
        // Clearing 0b011 turns 0b111 into 0b100 and 0b110 into 0b100, so the bit outside the
        // selection survives in both.
        QTest::newRow("no clears both") << 0b111 << 0b110 << 0b011 << 0 << 0b100 << 0b100;
        // 0b1000 gains 0b10 and becomes 0b1010, while the second mask keeps its 0b1 because that
        // bit was not selected.
        QTest::newRow("other bits stay") << 0b1000 << 0b1 << 0b10 << 1 << 0b1010 << 0b1;
        // The top bit makes the int negative, and it must be handled like the other bits.
        QTest::newRow("sign bit") << 0 << 0 << int(0x80000000) << 2 << int(0x80000000)
                                  << int(0x80000000);
    }

    void boolSetAtIndexMask()
    {
        QFETCH(int, on);
        QFETCH(int, warning);
        QFETCH(int, bits);
        QFETCH(int, value);
        QFETCH(int, newOn);
        QFETCH(int, newWarning);

        // Both masks are changed in place. QFETCH made local copies, so the row's own data stays
        // as it was.
        RVBoolSetAtIndexMask(on, warning, bits, static_cast<CorvanConstants::RVBOOL>(value));
        QCOMPARE(on, newOn);
        QCOMPARE(warning, newWarning);
    }

    // The count picks the ending added to the key: 0 gives _ZERO, 1 gives _SING, anything else
    // _PLUR. In the plural text %1 is replaced by the count.
    void numberedLocalizedString_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");

        // With no table registered the completed key itself comes back, which also shows which
        // ending was picked.
        QTest::newRow("zero without a table") << false << 0 << "FILES_ZERO";
        QTest::newRow("one without a table") << false << 1 << "FILES_SING";
        QTest::newRow("many without a table") << false << 7 << "FILES_PLUR";
        QTest::newRow("zero") << true << 0 << "No file";
        QTest::newRow("one") << true << 1 << "One file";
        QTest::newRow("many") << true << 7 << "7 files";
        // Only exactly 0 and 1 are special, so -2 takes the plural form and keeps its sign in the
        // text.
        QTest::newRow("negative is plural") << true << -2 << "-2 files";
    }

    void numberedLocalizedString()
    {
        QFETCH(bool, registered);
        QFETCH(int, count);
        QFETCH(QString, text);

        if (registered)
            Corvan::addQLocalTable(QStringLiteral("RVLocalizable"), &kLocalizable);
        QCOMPARE(RVNumberedLocalizedString(QStringLiteral("FILES"), count), text);
    }
};

QTEST_GUILESS_MAIN(TestRVCommonConstants)
#include "tst_rvcommonconstants.moc"
