/*
 * Checks the band type enum, its table of two-letter codes, the conversions between them, and the
 * suggestion list. Functions ending in _data fill a table, and Qt Test calls the slot of the same
 * name once per row. Numbers and codes are written out here as literals, so renumbering or
 * reordering the enum fails a test even though the code still compiles.
 */
#include "RVEQConstants.h"

#include <QMetaEnum>
#include <QtTest>

using namespace RVEQConstants;

class TestRVEQConstants : public QObject
{
    Q_OBJECT

private slots:
    void bandTypesThroughTheMetaObject()
    {
        const QMetaObject& meta = RVEQConstants::staticMetaObject;
        QCOMPARE(QByteArray(meta.className()), QByteArray("RVEQConstants"));
        QCOMPARE(meta.enumeratorCount(), 1);
        const QMetaEnum types = QMetaEnum::fromType<RVEQBandType>();
        QCOMPARE(types.keyCount(), 14);
        QCOMPARE(types.keyToValue("RVEQTypeBell"), 1);
        QCOMPARE(types.keyToValue("RVEQTypeLowPass1"), 12);
        QCOMPARE(types.keyToValue("RVEQTypeNone"), 65535);
        QCOMPARE(sizeof(RVEQBandType), sizeof(qint32));
    }

    void codesBothWays_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("code");

        // The position is the enum value: "EQ" at 1 is RVEQTypeBell, "L1" at 12 is
        // RVEQTypeLowPass1. A larger kRVEQBandTypeCount needs more entries here, or the loop reads
        // past the end.
        const char* const codes[] = {
            "TH", "EQ", "HP", "LP", "SH", "SL", "NO", "BP", "AP", "VH", "VL", "H1", "L1"};
        for (int type = 0; type < kRVEQBandTypeCount; ++type) {
            QTest::newRow(QMetaEnum::fromType<RVEQBandType>().valueToKey(type))
                << type << QString::fromLatin1(codes[type]);
        }
    }

    void codesBothWays()
    {
        QFETCH(int, type);
        QFETCH(QString, code);

        QCOMPARE(kRVEQBandTypeStrings[type], code);
        QCOMPARE(RVEQBandTypeString(static_cast<RVEQBandType>(type)), code);
        QCOMPARE(int(RVEQBandTypeFromString(code)), type);
    }

    void typesWithoutACodeGiveTheNullString_data()
    {
        QTest::addColumn<int>("type");
        // RVEQTypeNone is 65535, far above the table; 13 and -1 are the values just outside it on
        // either side.
        QTest::newRow("none") << int(RVEQTypeNone);
        QTest::newRow("13") << 13;
        QTest::newRow("-1") << -1;
    }

    void typesWithoutACodeGiveTheNullString()
    {
        QFETCH(int, type);
        const QString code = RVEQBandTypeString(static_cast<RVEQBandType>(type));
        // QCOMPARE with QString() would also accept an empty string that is not null.
        QVERIFY(code.isNull());
    }

    void textsThatAreNoCodeReadAsThru_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString("");
        QTest::newRow("null") << QString();
        QTest::newRow("lower case") << QString("eq");
        QTest::newRow("no code") << QString("Bell");
        QTest::newRow("padded") << QString(" EQ");
    }

    void textsThatAreNoCodeReadAsThru()
    {
        QFETCH(QString, text);
        // Matching is exact: neither case nor a leading blank is forgiven.
        QCOMPARE(RVEQBandTypeFromString(text), RVEQTypeThru);
    }

    void suggestionsListBellAfterThePassAndShelfTypes()
    {
        const QList<QPair<QString, int>> expected {
            {"EQTypeHighPass", RVEQTypeHighPass},
            {"EQTypeLowPass", RVEQTypeLowPass},
            {"EQTypeHighShelf", RVEQTypeHighShelf},
            {"EQTypeLowShelf", RVEQTypeLowShelf},
            {"EQTypeBell", RVEQTypeBell},
            {"EQTypeNotch", RVEQTypeNotch},
        };
        // A failed QCOMPARE leaves the function, so the loop cannot index past expected.
        QCOMPARE(kRVEQSuggestionCount, expected.size());
        for (int i = 0; i < kRVEQSuggestionCount; ++i) {
            QCOMPARE(kRVEQSuggestions[i].name, expected[i].first);
            QCOMPARE(kRVEQSuggestions[i].type, expected[i].second);
        }
    }
};

QTEST_APPLESS_MAIN(TestRVEQConstants)
#include "tst_rveqconstants.moc"
