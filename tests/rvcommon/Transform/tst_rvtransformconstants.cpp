/*
 * Checks the raw-type helpers, the conversions between protocol counts and floats, and the
 * enumerator names reachable through the meta-object. Qt Test runs the private slots, and one
 * whose name ends in _data fills the table for the slot it is named after, which then runs once
 * per row. Enum values travel through the tables as int and are cast back just before the call. No
 * state is shared between slots.
 */
#include "RVTransformConstants.h"

#include <QMetaEnum>
#include <QtTest>

using namespace RVTransformConstants;

class TestRVTransformConstants : public QObject
{
    Q_OBJECT

private slots:
    void storageKinds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("isInt");
        QTest::addColumn<bool>("isContainer");

        QTest::newRow("Int") << int(RVRawTypeInt) << true << false;
        QTest::newRow("Bool is an int kind") << int(RVRawTypeBool) << true << false;
        QTest::newRow("DB") << int(RVRawTypeDB) << true << false;
        QTest::newRow("Raw") << int(RVRawTypeRaw) << true << false;
        QTest::newRow("String") << int(RVRawTypeString) << false << false;
        QTest::newRow("Color is a text kind") << int(RVRawTypeColor) << false << false;
        QTest::newRow("Data") << int(RVRawTypeData) << false << false;
        QTest::newRow("Dictionary") << int(RVRawTypeDictionary) << false << true;
        QTest::newRow("Array") << int(RVRawTypeArray) << false << true;
        QTest::newRow("Proxy is not a container") << int(RVRawTypeProxy) << false << false;
    }

    void storageKinds()
    {
        QFETCH(int, type);
        QFETCH(bool, isInt);
        QFETCH(bool, isContainer);

        QCOMPARE(RVRawTypeIsAnInt(static_cast<RVRawType>(type)), isInt);
        QCOMPARE(RVRawTypeIsAContainer(static_cast<RVRawType>(type)), isContainer);
    }

    // Rows with true pair types stored alike, such as Bool and DB, which are both int kinds. Data
    // and String differ even though both are neither int nor container, so the two flags of
    // storageKinds alone cannot decide derivation.
    void derivationComparesStorageKinds_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("derives");

        QTest::newRow("Color from String") << int(RVRawTypeColor) << int(RVRawTypeString) << true;
        QTest::newRow("Bool from DB") << int(RVRawTypeBool) << int(RVRawTypeDB) << true;
        QTest::newRow("DB from Int") << int(RVRawTypeDB) << int(RVRawTypeInt) << true;
        QTest::newRow("Array from Dictionary")
            << int(RVRawTypeArray) << int(RVRawTypeDictionary) << true;
        QTest::newRow("Color from Int") << int(RVRawTypeColor) << int(RVRawTypeInt) << false;
        QTest::newRow("Data from String") << int(RVRawTypeData) << int(RVRawTypeString) << false;
        QTest::newRow("Proxy from Int") << int(RVRawTypeProxy) << int(RVRawTypeInt) << false;
    }

    void derivationComparesStorageKinds()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, derives);

        QCOMPARE(RVRawTypeDerives(static_cast<RVRawType>(a), static_cast<RVRawType>(b)), derives);
        // The swapped call must give the same answer, so the relation is symmetric for these
        // pairs.
        QCOMPARE(RVRawTypeDerives(static_cast<RVRawType>(b), static_cast<RVRawType>(a)), derives);
    }

    // Counts are divided by a factor that depends on the type: 100 for dB and impedance, 1000 for
    // ratio, time and Q, 1 for the others listed here. For instance 799 / 100 = 7.99 and -1500 /
    // 1000 = -1.5.
    void countToFloat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<float>("value");

        QTest::newRow("dB lowest exact") << int(RVRawTypeDB) << -13800 << -138.0f;
        QTest::newRow("dB hundredths") << int(RVRawTypeDB) << 1234 << 12.34f;
        QTest::newRow("dB zero") << int(RVRawTypeDB) << 0 << 0.0f;
        QTest::newRow("impedance") << int(RVRawTypeImpedance) << 799 << 7.99f;
        QTest::newRow("ratio") << int(RVRawTypeRatio) << 2500 << 2.5f;
        QTest::newRow("time") << int(RVRawTypeTime) << -1500 << -1.5f;
        QTest::newRow("Q") << int(RVRawTypeQ) << 707 << 0.707f;
        QTest::newRow("freq unscaled") << int(RVRawTypeFreq) << 42 << 42.0f;
        QTest::newRow("int unscaled") << int(RVRawTypeInt) << -7 << -7.0f;
        QTest::newRow("voltage unscaled") << int(RVRawTypeVoltage) << 230 << 230.0f;
    }

    void countToFloat()
    {
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(float, value);

        QCOMPARE(RVSCPToFloat(count, static_cast<RVRawType>(type)), value);
    }

    // The reverse scaling multiplies and then drops the fraction toward zero. A dB result is held
    // at -13801 or above, one count under the lowest exact level of -13800.
    void floatToCount_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("count");

        QTest::newRow("dB far below the floor") << int(RVRawTypeDB) << -500.0f << -13801;
        QTest::newRow("dB floor after truncation") << int(RVRawTypeDB) << -138.015f << -13801;
        QTest::newRow("dB lowest exact") << int(RVRawTypeDB) << -138.0f << -13800;
        QTest::newRow("dB small negative truncates to 0") << int(RVRawTypeDB) << -0.009f << 0;
        QTest::newRow("dB negative truncates up") << int(RVRawTypeDB) << -12.349f << -1234;
        QTest::newRow("dB positive truncates down") << int(RVRawTypeDB) << 12.349f << 1234;
        // In double arithmetic these products come out one below the count.
        QTest::newRow("dB 0.29") << int(RVRawTypeDB) << 0.29f << 29;
        // 1.15f lies slightly below 1.15, but its product with 100 rounds to 115 in float. The
        // result depends on multiplying in float before truncating.
        QTest::newRow("dB 1.15") << int(RVRawTypeDB) << 1.15f << 115;
        QTest::newRow("dB -0.57") << int(RVRawTypeDB) << -0.57f << -57;
        QTest::newRow("impedance truncated, not rounded")
            << int(RVRawTypeImpedance) << 2.999f << 299;
        QTest::newRow("ratio") << int(RVRawTypeRatio) << 2.5f << 2500;
        QTest::newRow("time negative") << int(RVRawTypeTime) << -0.0019f << -1;
        QTest::newRow("Q") << int(RVRawTypeQ) << 0.707f << 707;
        QTest::newRow("freq truncated") << int(RVRawTypeFreq) << 99.9f << 99;
        QTest::newRow("int negative truncated") << int(RVRawTypeInt) << -2.7f << -2;
        // 1e30 * 1000 still fits a float but not an int, and casting it without a clamp would be
        // undefined in C++.
        QTest::newRow("huge product clamped") << int(RVRawTypeRatio) << 1e30f << 2147483647;
        // The lowest int is written as a subtraction because 2147483648 is no int literal, and the
        // value must match the int type of the column.
        QTest::newRow("huge negative clamped") << int(RVRawTypeInt) << -1e30f << (-2147483647 - 1);
    }

    void floatToCount()
    {
        QFETCH(int, type);
        QFETCH(float, value);
        QFETCH(int, count);

        QCOMPARE(RVSCPFromFloat(value, static_cast<RVRawType>(type)), count);
    }

    // Counts under the lowest exact level collapse to one float: -20000 and -13801 give the same
    // value, and that value converts back to -13801, not to -20000.
    void dBFloorRoundTrip()
    {
        const float belowFloor = RVSCPToFloat(-20000, RVRawTypeDB);
        QVERIFY(belowFloor < -138.01f);
        QCOMPARE(RVSCPFromFloat(belowFloor, RVRawTypeDB), -13801);
        QCOMPARE(RVSCPToFloat(-13801, RVRawTypeDB), belowFloor);
    }

    // The result is the level minus 126, so 200 gives 74 and 126 gives zero.
    void levelToFloat()
    {
        QCOMPARE(RVSCPLevelToFloat(0), -126.0f);
        QCOMPARE(RVSCPLevelToFloat(126), 0.0f);
        QCOMPARE(RVSCPLevelToFloat(200), 74.0f);
    }

    void enumeratorNamesThroughTheMetaObject()
    {
        const QMetaObject& meta = RVTransformConstants::staticMetaObject;
        QCOMPARE(QByteArray(meta.className()), QByteArray("RVTransformConstants"));

        const QMetaEnum rawTypes = meta.enumerator(meta.indexOfEnumerator("RVRawType"));
        QVERIFY(rawTypes.isValid());
        QCOMPARE(rawTypes.keyCount(), 21);
        QCOMPARE(QByteArray(rawTypes.valueToKey(RVRawTypeColor)), QByteArray("RVRawTypeColor"));
        QCOMPARE(rawTypes.keyToValue("RVRawTypeArray"), 259);
        QCOMPARE(QMetaEnum::fromType<RVRawType>().valueToKey(3584), "RVRawTypeRaw");

        const QMetaEnum transforms = meta.enumerator(meta.indexOfEnumerator("RVTransformName"));
        QVERIFY(transforms.isValid());
        QCOMPARE(transforms.keyCount(), kRVTransformNameCount);
        // Index and value must agree for each enumerator, so the list runs from 0 without gaps.
        // With 44 as the last named value, kRVTransformNameCount has to be 45.
        for (int value = 0; value < kRVTransformNameCount; ++value)
            QCOMPARE(transforms.value(value), value);
        QCOMPARE(QByteArray(transforms.valueToKey(0)), QByteArray("RVTransformIdentity"));
        QCOMPARE(QByteArray(transforms.valueToKey(10)), QByteArray("RVTransformZrqdBFS"));
        QCOMPARE(QByteArray(transforms.valueToKey(44)), QByteArray("RVTransformZrqPreprocPatch"));
        QCOMPARE(transforms.valueToKey(45), nullptr);
    }
};

// No application object is created, as nothing here needs an event loop. The moc include must
// follow because the class with Q_OBJECT is declared in a .cpp.
QTEST_APPLESS_MAIN(TestRVTransformConstants)
#include "tst_rvtransformconstants.moc"
