#include "QRawData.h"
#include "ZrqLogRedaction.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolCodec.h"
#include "ZrqProtocolVocabulary.h"

#include <QtTest>

namespace {

QRawData lockFrame(const QString& pin)
{
    return encodeMessage(buildLockRequest(pin));
}

QRawData bytes(const char* hex)
{
    return QRawData(QByteArray::fromHex(hex), 0);
}

QRawData joined(const QList<QRawData>& parts)
{
    QRawData all;
    for (const QRawData& part : parts)
        all.append(part);
    return all;
}

QString hidden(int count)
{
    return QString(count * 2, QLatin1Char('*'));
}

} // namespace

class tst_ZrqLogRedaction : public QObject
{
    Q_OBJECT

private slots:
    void framesAreRedactedWhereverTheyStart_data();
    void framesAreRedactedWhereverTheyStart();
    void streamSplitAnywhereGivesTheSameText();
    void stateStartedMidStreamHidesNoLess();
    void messageDataKeepsSelectorAndLengthOnly_data();
    void messageDataKeepsSelectorAndLengthOnly();
};

void tst_ZrqLogRedaction::framesAreRedactedWhereverTheyStart_data()
{
    const QRawData lock = lockFrame(QStringLiteral("1234"));
    const QRawData gains = encodeMessage(buildOutputGainsWriteRequest({1, 2, 3}));
    // 55 00 08 01 09 | 01 04 | PIN (4) | checksum (2)
    const QString lockText = lock.hexString().left(14) + hidden(6);

    QTest::addColumn<QRawData>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("other frame untouched") << gains << gains.hexString();
    QTest::newRow("lock") << lock << lockText;
    QTest::newRow("empty pin") << encodeMessage(buildUnlockRequest(QString()))
                               << encodeMessage(buildUnlockRequest(QString())).hexString();
    // The device's answer to an unlock: selector and result, nothing secret.
    QTest::newRow("unlock reply") << bytes("55000481090001ff1c")
                                  << QStringLiteral("55000481090001ff1c");
    QTest::newRow("frames around a lock")
        << joined({gains, lock, gains}) << gains.hexString() + lockText + gains.hexString();
    QTest::newRow("garbage and a false start before")
        << joined({bytes("1234aa55"), lock}) << QStringLiteral("1234aa55") + lockText;
    QTest::newRow("cut inside the pin")
        << lock.getRange(0, 9) << lock.hexString().left(14) + hidden(2);
    QTest::newRow("echo of a lock")
        << bytes("5500088109010431323334fe4a") << QStringLiteral("55000881090104") + hidden(6);
}

void tst_ZrqLogRedaction::framesAreRedactedWhereverTheyStart()
{
    QFETCH(QRawData, input);
    QFETCH(QString, expected);
    QCOMPARE(redactedFrameHex(input), expected);
}

void tst_ZrqLogRedaction::streamSplitAnywhereGivesTheSameText()
{
    QString longPin;
    for (int i = 0; i < 150; ++i)
        longPin += QChar(QLatin1Char(char('a' + i % 26)));
    const QRawData stream = joined({bytes("00"), lockFrame(QStringLiteral("9876")),
        encodeMessage(buildOutputGainsReadRequest()), encodeMessage(buildUnlockRequest(longPin))});
    const QString whole = redactedFrameHex(stream);
    QVERIFY(!whole.contains(QStringLiteral("39383736")));
    QVERIFY(!whole.contains(QStringLiteral("616263")));

    for (int cut = 0; cut <= stream.byteLen(); ++cut) {
        ZrqLogRedactionState state;
        QString text = redactedFrameHex(stream.getRange(0, cut), &state);
        text += redactedFrameHex(QRawData(stream.byteArray(), cut), &state);
        QVERIFY2(text == whole, qPrintable(QString::number(cut)));
    }
    // In the transport's 63-byte pieces.
    ZrqLogRedactionState state;
    QString pieces;
    for (int from = 0; from < stream.byteLen(); from += 63)
        pieces += redactedFrameHex(QRawData(stream.byteArray(), from, 63), &state);
    QCOMPARE(pieces, whole);
}

void tst_ZrqLogRedaction::stateStartedMidStreamHidesNoLess()
{
    const QRawData lock = lockFrame(QStringLiteral("5555"));
    const QString fresh = redactedFrameHex(lock);
    // Whatever came before, the frame shows no more than when it starts the stream.
    for (const char* before : {"55", "5500", "550008", "55000801", "5500080109", "aa00ff0109"}) {
        ZrqLogRedactionState state;
        redactedFrameHex(bytes(before), &state);
        const QString text = redactedFrameHex(lock, &state);
        for (int i = 0; i < fresh.size(); ++i) {
            if (fresh.at(i) == QLatin1Char('*'))
                QVERIFY2(text.at(i) == QLatin1Char('*'), before);
        }
    }
}

void tst_ZrqLogRedaction::messageDataKeepsSelectorAndLengthOnly_data()
{
    QTest::addColumn<quint8>("operationCode");
    QTest::addColumn<QRawData>("data");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("printable");
    QTest::newRow("lock") << kZrqOpSecuritySettings << bytes("010441424344") << 0 << -1
                          << QStringLiteral("0104********") << QStringLiteral("0104****");
    QTest::newRow("lock after DATA_0") << kZrqOpSecuritySettings << bytes("010441424344") << 1 << -1
                                       << QStringLiteral("04********") << QStringLiteral("04****");
    QTest::newRow("lock, first bytes") << kZrqOpSecuritySettings << bytes("010441424344") << 1 << 2
                                       << QStringLiteral("04**") << QStringLiteral("04*");
    QTest::newRow("gains") << kZrqOpGainSettings << bytes("4041424344") << 1 << -1
                           << QStringLiteral("41424344") << QStringLiteral("ABCD");
    QTest::newRow("past the end") << kZrqOpGainSettings << bytes("40") << 3 << 5 << QString()
                                  << QString();
}

void tst_ZrqLogRedaction::messageDataKeepsSelectorAndLengthOnly()
{
    QFETCH(quint8, operationCode);
    QFETCH(QRawData, data);
    QFETCH(int, from);
    QFETCH(int, count);
    QFETCH(QString, hex);
    QFETCH(QString, printable);
    QCOMPARE(redactedDataHex(operationCode, data, from, count), hex);
    QCOMPARE(redactedDataPrintable(operationCode, data, from, count), printable);
}

QTEST_GUILESS_MAIN(tst_ZrqLogRedaction)

#include "tst_zrqlogredaction.moc"
