/*
 * Checks how device families and card types turn into texts and back, and how families are packed
 * into bit masks and unpacked again. The two text lookups report a miss differently: -1 for a
 * family, RVCardTypeNone for a card type. Packing and unpacking are not exact mirrors, since
 * RVFamilyAny is left out of list masks and unpacking follows a fixed order of its own. The
 * numeric values and the counts of enumerators are pinned too, so adding a family, subfamily or
 * card type means going through these tables.
 */
#include "RVFamilyUtils.h"
#include "RVIDUtils.h"

#include <QMetaEnum>
#include <QtTest>

using namespace RVFamilyUtils;

using FamilyList = QList<RVDeviceFamily>;

class TestRVFamilyUtils : public QObject
{
    Q_OBJECT

private slots:
    void familyTexts_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("text");

        QTest::newRow("unknown") << 0 << "unknown";
        QTest::newRow("tarvo") << 1 << "tarvo";
        QTest::newRow("dedazir2") << 2 << "dedazir2";
        QTest::newRow("vesk") << 3 << "vesk";
        QTest::newRow("zrq") << 4 << "zrq";
        QTest::newRow("palto") << 5 << "palto";
        // The value lies far from the others, which run from 0 to 5 without a gap.
        QTest::newRow("any") << 255 << "any";
    }

    void familyTexts()
    {
        QFETCH(int, family);
        QFETCH(QString, text);

        QCOMPARE(RVDeviceFamilyString(static_cast<RVDeviceFamily>(family)), text);
        QCOMPARE(int(RVDeviceFamilyFromString(text)), family);
    }

    // Numbers without a text give a null string. 256 and -1 must not be cut down to eight bits,
    // where they would become 0 and 255 and read as "unknown" and "any".
    void unknownFamiliesAndTexts()
    {
        for (const int family : {6, 254, 256, -1}) {
            const QString text = RVDeviceFamilyString(static_cast<RVDeviceFamily>(family));
            QVERIFY2(text.isNull(), qPrintable(QString::number(family)));
        }
        // Texts must match in full, including case, so a capital letter or a trailing blank is a
        // miss. The answer -1 differs from 0, which is what the text "unknown" gives.
        QCOMPARE(int(RVDeviceFamilyFromString(QStringLiteral("Tarvo"))), -1);
        QCOMPARE(int(RVDeviceFamilyFromString(QStringLiteral("ANY"))), -1);
        QCOMPARE(int(RVDeviceFamilyFromString(QString())), -1);
        QCOMPARE(int(RVDeviceFamilyFromString(QStringLiteral("zrq "))), -1);
    }

    // A family's bit is its number modulo 32: 4 gives 0b10000, 32 comes round to bit 0, and 255
    // lands on bit 31 because 255 = 7 * 32 + 31.
    void familyMasks()
    {
        QCOMPARE(RVFamilyMask(RVFamilyUnknown), 1u);
        QCOMPARE(RVFamilyMask(RVFamilyZrq), 0b10000u);
        QCOMPARE(RVFamilyMask(RVFamilyAny), 0x80000000u);
        QCOMPARE(RVFamilyMask(static_cast<RVDeviceFamily>(32)), 1u);
        // -1, the answer for an unknown text, lands on the bit of RVFamilyAny.
        QCOMPARE(RVFamilyMask(static_cast<RVDeviceFamily>(-1)), 0x80000000u);

        // The list form skips RVFamilyAny, so only bits 1 and 4 are set. Combining the single
        // masks by hand would set bit 31 as well.
        QCOMPARE(RVFamiliesMask({RVFamilyTarvo, RVFamilyAny, RVFamilyZrq}), 0b10010u);
        QCOMPARE(RVFamiliesMask({}), 0u);
        QCOMPARE(RVFamiliesMask({RVFamilyAny}), 0u);
    }

    // The single answer is the lowest set bit among bits 0 to 5, while the list holds every family
    // found there.
    void familyFromMask_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<int>("family");
        QTest::addColumn<FamilyList>("families");

        // Without a usable bit the single answer is 0, the same as RVFamilyUnknown. Only the empty
        // list tells the two cases apart.
        QTest::newRow("empty") << 0u << 0 << FamilyList {};
        QTest::newRow("all six in the fixed order")
            << 0b111111u << 0
            << FamilyList {RVFamilyDedazir2, RVFamilyTarvo, RVFamilyVesk, RVFamilyZrq,
                   RVFamilyPalto, RVFamilyUnknown};
        QTest::newRow("tarvo and zrq") << 0b10010u << 1 << FamilyList {RVFamilyTarvo, RVFamilyZrq};
        // The two answers disagree on what comes first: bit 1 is the lowest, but the list's fixed
        // order puts RVFamilyDedazir2 before RVFamilyTarvo.
        QTest::newRow("lowest of two")
            << 0b110u << 1 << FamilyList {RVFamilyDedazir2, RVFamilyTarvo};
        QTest::newRow("only the any bit") << 0x80000000u << 0 << FamilyList {};
        // The low six bits of 0xC8 are 0b001000, so just bit 3 remains, which is RVFamilyVesk.
        QTest::newRow("bits above 5 ignored") << 0xFFFFFFC8u << 3 << FamilyList {RVFamilyVesk};
    }

    void familyFromMask()
    {
        QFETCH(uint, mask);
        QFETCH(int, family);
        QFETCH(FamilyList, families);

        QCOMPARE(int(RVFamilyFromMask(mask)), family);
        QCOMPARE(RVFamiliesFromMask(mask), families);
    }

    void enumeratorsThroughTheMetaObject()
    {
        const QMetaEnum families = QMetaEnum::fromType<RVDeviceFamily>();
        QVERIFY(families.isValid());
        QCOMPARE(QByteArray(families.scope()), QByteArray("RVFamilyUtils"));
        QCOMPARE(families.keyToValue("RVFamilyZrq"), 4);
        QCOMPARE(families.keyToValue("RVFamilyAny"), 255);
        QCOMPARE(QByteArray(families.valueToKey(2)), QByteArray("RVFamilyDedazir2"));
        // Six families and RVFamilyAny, the same seven that familyTexts_data lists.
        QCOMPARE(families.keyCount(), 7);

        const QMetaEnum subfamilies = QMetaEnum::fromType<RVDeviceSubfamily>();
        QCOMPARE(subfamilies.keyToValue("RVSubfamilyZrqIU"), 6);
        QCOMPARE(subfamilies.keyToValue("RVSubfamilyDedazir24x4"), 9);
        QCOMPARE(subfamilies.keyToValue("RVSubfamilyAny"), 255);
        QCOMPARE(subfamilies.keyCount(), 11);

        // Families and subfamilies are the only enumerations registered with the namespace, so
        // registering another one fails here.
        QCOMPARE(RVFamilyUtils::staticMetaObject.enumeratorCount(), 2);
    }

    // Apart from 0, the types are single bits so that they can be combined as flags. 64,
    // "unknown", is an entry of its own and not the answer for a miss.
    void cardTypeTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");

        QTest::newRow("dante") << 1 << "dante";
        QTest::newRow("es") << 2 << "es";
        QTest::newRow("aes") << 4 << "aes";
        QTest::newRow("rm") << 8 << "rm";
        QTest::newRow("aedt") << 16 << "aedt";
        QTest::newRow("serial") << 32 << "serial";
        QTest::newRow("none") << 0 << "none";
        QTest::newRow("unknown") << 64 << "unknown";
    }

    void cardTypeTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, text);

        QCOMPARE(RVCardTypeString(static_cast<RVCardType>(type)), text);
        QCOMPARE(int(RVCardTypeFromString(text)), type);
    }

    void cardTypeTablesAndMisses()
    {
        // The type and text tables are matched by position: index 6 holds none and index 7
        // unknown, after the six real types.
        QCOMPARE(kRVCardTypes[6], 0);
        QCOMPARE(kRVCardTypeStrings[7], QStringLiteral("unknown"));
        // 3 is the two flags 1 and 2 together, and a combination has no text, just as the
        // unassigned bit 128 has none.
        QVERIFY(RVCardTypeString(static_cast<RVCardType>(3)).isNull());
        QVERIFY(RVCardTypeString(static_cast<RVCardType>(128)).isNull());
        // A miss gives the same answer as the text "none", so a caller cannot tell them apart by
        // the result.
        QCOMPARE(RVCardTypeFromString(QStringLiteral("AES")), RVCardTypeNone);
        QCOMPARE(RVCardTypeFromString(QString()), RVCardTypeNone);

        const RVCardTypes cards = RVCardTypeDante | RVCardTypeAES;
        QVERIFY(cards.testFlag(RVCardTypeAES));
        QVERIFY(!cards.testFlag(RVCardTypeES));
        QCOMPARE(int(cards), 5);
    }
};

QTEST_GUILESS_MAIN(TestRVFamilyUtils)
#include "tst_rvfamilyutils.moc"
