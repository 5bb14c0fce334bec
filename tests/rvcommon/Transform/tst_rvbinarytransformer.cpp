/*
 * Checks the conversions between a float device value and a string of binary digits, in both
 * directions. One data table covers digits written from a float; the other covers digits read
 * back, which yields decimal text and not a number. The remaining tests pin down which conversions
 * ignore the bit notation and how options and equality treat the bit count. Each test works on its
 * own transformers, so no state passes between them.
 */
#include "RVBinaryTransformer.h"
#include "TransformerTestSupport.h"

#include <QtTest>

using Options = QHash<QString, QVariant>;

class TestRVBinaryTransformer : public QObject
{
    Q_OBJECT

private slots:
    // The bit count is a minimum width, not a limit: 300 needs nine digits and keeps them all in
    // an 8-bit transformer. Fractions are cut off, negatives become zero, and with a count of 0
    // the value zero gives no digits at all.
    void bitsFromDeviceValue_data()
    {
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<float>("internal");
        QTest::addColumn<QString>("text");
        QTest::newRow("five") << 8 << 5.0f << "00000101";
        QTest::newRow("zero") << 8 << 0.0f << "00000000";
        QTest::newRow("negative") << 8 << -3.0f << "00000000";
        QTest::newRow("wider than the count") << 8 << 300.0f << "100101100";
        QTest::newRow("truncated") << 8 << 5.9f << "00000101";
        QTest::newRow("four bits") << 4 << 15.0f << "1111";
        QTest::newRow("no padding") << 0 << 6.0f << "110";
        QTest::newRow("no digits") << 0 << 0.0f << "";
    }

    void bitsFromDeviceValue()
    {
        QFETCH(int, bitCount);
        QFETCH(float, internal);
        QFETCH(QString, text);
        RVBinaryTransformer t(bitCount);
        t.setUnit(QStringLiteral("bits"));
        // The two flags change nothing here, so neither a sign nor the unit "bits" may reach the
        // text.
        QCOMPARE(t.getStringFromInternal(internal, true, true), text);
        QCOMPARE(t.getStringFromInternal(internal, false, false), text);
    }

    void decimalTextFromBits_data()
    {
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("five") << 8 << "00000101" << QVariant(QStringLiteral("5"));
        // Digits fill from the highest bit: with 8 bits, "101" is read as 10100000, so 128 + 32 =
        // 160.
        QTest::newRow("short text is the high bits")
            << 8 << "101" << QVariant(QStringLiteral("160"));
        QTest::newRow("other characters are clear")
            << 8 << "1x000001" << QVariant(QStringLiteral("129"));
        QTest::newRow("extra characters ignored")
            << 4 << "11111111" << QVariant(QStringLiteral("15"));
        // Thirty-two ones must come back as an unsigned number; a signed 32-bit result would be
        // -1.
        QTest::newRow("32 bits") << 32 << QString(32, QLatin1Char('1'))
                                 << QVariant(QStringLiteral("4294967295"));
        QTest::newRow("no bits") << 0 << "1" << QVariant(QStringLiteral("0"));
        QTest::newRow("empty") << 8 << "" << QVariant();
    }

    void decimalTextFromBits()
    {
        QFETCH(int, bitCount);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const RVBinaryTransformer t(bitCount);
        const QVariant result = t.getInternalFromString(text);
        // Validity is compared first, since empty text gives an invalid variant and there is then
        // no string to examine.
        QCOMPARE(result.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(result.userType(), int(QMetaType::QString));
            QCOMPARE(result, expected);
        }
    }

    void otherConversionsAreTheBases()
    {
        RVBinaryTransformer t(8);
        t.setMaximum(10);
        QCOMPARE(t.getFloatFromInternal(12.0f, false), 10.0f);
        QCOMPARE(t.getInternalFromFloat(5.0f, false), 5.0f);
        QCOMPARE(t.getStringFromFloat(5.0f, true, false), QStringLiteral("+5"));
        // The text is read as a decimal number here: "101" gives 101 and not 5, unlike in
        // getInternalFromString().
        QCOMPARE(t.getFloatFromString(QStringLiteral("101"), nullptr), 101.0f);
        QVERIFY(t.getDescription().startsWith(QStringLiteral("<RVBinaryTransformer ")));
    }

    void optionsResetTheBitCount()
    {
        RVBinaryTransformer t(Options({{QStringLiteral("bitCount"), QStringLiteral("4")}}));
        QCOMPARE(t.getStringFromInternal(1.0f, false, false), QStringLiteral("0001"));
        t.setUnit(QStringLiteral("b"));
        // Empty options put the bit count back to 8 but leave the unit in place.
        t.setOptions(Options());
        QCOMPARE(t.getStringFromInternal(1.0f, false, false), QStringLiteral("00000001"));
        QCOMPARE(t.getUnitRef(), QStringLiteral("b"));
        QVERIFY(RVBinaryTransformer(Options()) == RVBinaryTransformer(8));
        QVERIFY(RVBinaryTransformer(4) != RVBinaryTransformer(8));
    }

    void valueSemantics()
    {
        checkValueSemantics<RVBinaryTransformer>(
            [](QObject* parent) { return new RVBinaryTransformer(8, parent); },
            [](RVBinaryTransformer& t) {
                configureBaseSettings(t);
                t.setOptions({{QStringLiteral("bitCount"), 16}});
            });
    }
};

QTEST_GUILESS_MAIN(TestRVBinaryTransformer)
#include "tst_rvbinarytransformer.moc"
