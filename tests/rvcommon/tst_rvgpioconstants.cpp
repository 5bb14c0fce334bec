/*
 * Checks the GPIO enums by number: the values registered with Qt's meta-object system, the test of
 * a polarity against a bit mask, and the conversions to and from SCP codes and option texts. Qt
 * Test runs each slot once, or once per row where a slot of the same name ending in _data fills a
 * table. The tables carry enum values as plain int and the test slots cast them, so a row can also
 * hold a number that has no enumerator.
 */
#include "RVGPIOConstants.h"
#include "RVIDUtils.h"

#include <QMetaEnum>
#include <QtTest>

using namespace RVGPIOConstants;

class TestRVGPIOConstants : public QObject
{
    Q_OBJECT

private slots:
    void enumeratorsThroughTheMetaObject()
    {
        const QMetaObject& meta = RVGPIOConstants::staticMetaObject;
        QCOMPARE(QByteArray(meta.className()), QByteArray("RVGPIOConstants"));
        // Counts the enums registered in the namespace, so registering a further one there changes
        // this number.
        QCOMPARE(meta.enumeratorCount(), 3);
        QCOMPARE(QMetaEnum::fromType<RVGPIOType>().keyToValue("RVGPIOTypeGPO"), 1);
        QCOMPARE(QMetaEnum::fromType<RVGPIOPolarity>().keyToValue("RVGPIOPolarityMultiple"), 3);
        QCOMPARE(QMetaEnum::fromType<RVGPIOOption>().keyToValue("RVGPIOOptionScene"), 2);
    }

    void polarityIsAllowed_data()
    {
        QTest::addColumn<int>("polarity");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("impulse allowed") << 2 << 0b101u << true;
        QTest::newRow("high not allowed") << 1 << 0b101u << false;
        QTest::newRow("low allowed") << 0 << 0b101u << true;
        QTest::newRow("empty mask") << 3 << 0u << false;
        // The polarity picks its bit modulo 32: 33 gives bit 1, which 0b10 has set.
        QTest::newRow("polarity 33 uses bit 1") << 33 << 0b10u << true;
        QTest::newRow("negative uses bit 31") << -1 << 0x80000000u << true;
    }

    void polarityIsAllowed()
    {
        QFETCH(int, polarity);
        QFETCH(uint, mask);
        QFETCH(bool, allowed);

        QCOMPARE(RVGPIOPolarityIsAllowed(static_cast<RVGPIOPolarity>(polarity), mask), allowed);
    }

    void scpCodes_data()
    {
        QTest::addColumn<int>("polarity");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("back");

        QTest::newRow("low") << 0 << 1 << 0;
        QTest::newRow("high") << 1 << 2 << 1;
        QTest::newRow("impulse") << 2 << 3 << 2;
        // The way back is lossy: 3 is sent as code 3, and code 3 reads as 2.
        QTest::newRow("multiple comes back as impulse") << 3 << 3 << 2;
        QTest::newRow("unknown is sent as impulse") << 9 << 3 << 2;
    }

    void scpCodes()
    {
        QFETCH(int, polarity);
        QFETCH(int, code);
        QFETCH(int, back);

        QCOMPARE(RVGPIOPolarityToSCP(static_cast<RVGPIOPolarity>(polarity)), code);
        QCOMPARE(int(RVGPIOPolarityFromSCP(code)), back);
    }

    void unknownScpCodesReadAsHigh()
    {
        // Code 2 is what high is sent as; the other values here belong to no polarity and fall
        // back to high.
        for (const int code : {0, 2, 4, -1, 255})
            QCOMPARE(RVGPIOPolarityFromSCP(code), RVGPIOPolarityHigh);
    }

    void optionTexts_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("text");

        QTest::newRow("none") << 0 << "none";
        QTest::newRow("channel") << 1 << "channel";
        QTest::newRow("scene") << 2 << "scene";
    }

    void optionTexts()
    {
        QFETCH(int, option);
        QFETCH(QString, text);

        QCOMPARE(RVGPIOOptionString(static_cast<RVGPIOOption>(option)), text);
        QCOMPARE(int(RVGPIOOptionFromString(text)), option);
        // The table is indexed by the enumerator value, so its order must follow the enum.
        QCOMPARE(kRVGPIOOptionStrings[option], text);
    }

    void unknownOptions()
    {
        // A value outside the enum gives a null string, which keeps it apart from the real text
        // "none".
        QVERIFY(RVGPIOOptionString(static_cast<RVGPIOOption>(3)).isNull());
        QVERIFY(RVGPIOOptionString(static_cast<RVGPIOOption>(-1)).isNull());
        // Matching is case-sensitive, so "Scene" is as unknown as "bogus".
        QCOMPARE(RVGPIOOptionFromString(QStringLiteral("Scene")), RVGPIOOptionNone);
        QCOMPARE(RVGPIOOptionFromString(QStringLiteral("bogus")), RVGPIOOptionNone);
        QCOMPARE(RVGPIOOptionFromString(kRVNullString), RVGPIOOptionNone);
        QCOMPARE(RVGPIOOptionFromString(QStringLiteral("channel")), RVGPIOOptionChannel);
    }
};

QTEST_GUILESS_MAIN(TestRVGPIOConstants)
#include "tst_rvgpioconstants.moc"
