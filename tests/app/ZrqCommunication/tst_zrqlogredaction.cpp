#include "HidSimulator.h"
#include "LinkTestBase.h"
#include "QLoggerManager.h"
#include "QRawData.h"
#include "UsbHidUart.h"
#include "ZrqLogRedaction.h"
#include "ZrqMessageGeneric.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolCodec.h"
#include "ZrqProtocolTypes.h"
#include "ZrqProtocolVocabulary.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// The monitor's parse time-out.
constexpr int kParseTimeoutMs = 50;

// How the device's echo of an unlock request reaches the monitor.
struct SplitReply
{
    const char* name;
    QString pin;
    QByteArray garbage;
    int bytesPerReport;
    int pauseMs;
};

// The hex bytes of the monitor's receive buffer lines, each as two characters, "**" when hidden.
QStringList receiveBufferBytes(const QString& log)
{
    QStringList bytes;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        for (const QString& start :
            {QStringLiteral("parsing message "), QStringLiteral("clear input buffer [")}) {
            const int from = line.indexOf(start);
            if (from < 0)
                continue;
            const QString hex = line.mid(from + start.size()).section(QLatin1Char(' '), 0, 0);
            for (int i = 0; i + 1 < hex.size() && hex.at(i) != QLatin1Char(']'); i += 2)
                bytes << hex.mid(i, 2);
        }
    }
    return bytes;
}

} // namespace

class tst_ZrqLogRedaction : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void framesAreRedactedWhereverTheyStart_data();
    void framesAreRedactedWhereverTheyStart();
    void streamSplitAnywhereGivesTheSameText();
    void stateStartedMidStreamHidesNoLess();
    void messageDataKeepsSelectorAndLengthOnly_data();
    void messageDataKeepsSelectorAndLengthOnly();
    void pinStaysHiddenWhenLoggingStartsMidFrame();
    void pinOfReplySplitByParserHidesInMonitorLog();

private:
    QTemporaryDir m_dir;
};

void tst_ZrqLogRedaction::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    ZrqProtocolTypes::registerTypes();
    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    logger->setDefaultFileDestinationFolder(m_dir.path());
    logger->setDefaultFileDestination(QStringLiteral("redaction"));
    logger->setDefaultLevel(QLogger::Trace);
    logger->overwriteMaxFileSize(1 << 30);
}

void tst_ZrqLogRedaction::cleanupTestCase()
{
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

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

// Lines filtered out by their level still follow the stream: a PIN whose frame began while the
// link logged only warnings stays hidden once the level is lowered to trace.
void tst_ZrqLogRedaction::pinStaysHiddenWhenLoggingStartsMidFrame()
{
    QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
    const QString pin = QStringLiteral("QZXJKW");
    const QByteArray request = encodeMessage(buildUnlockRequest(pin)).byteArray();
    // The echo's first report ends after its first PIN byte.
    constexpr int kFirstReport = kZrqDataIndex + 3;
    const QByteArray marker = HidSimulatorResponder::encodeFrame(
        kZrqCommandAckWrite, kZrqOpGainSettings, QByteArray::fromHex("400007"));

    HidSimulator::reset();
    HidSimulator::setReadTimeoutCap(20);
    HidSimulator::addBridge();
    ZrqMonitor monitor(false);
    QSignalSpy connected(&monitor, &ZrqMonitor::zrqConnected);
    QList<quint8> operations;
    QObject::connect(&monitor, &ZrqMonitor::messageArrived,
        [&operations](const ZrqMessageGeneric& message) { operations << message.operationCode(); });
    int reads = 0;
    monitor.initialize();
    QObject::connect(
        monitor.transport(), &UsbHidUart::readyRead, &monitor, [&reads] { ++reads; },
        Qt::QueuedConnection);
    monitor.enable();
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);

    logger->overwriteLogLevel(QLogger::Warning);
    constexpr int kPauseMs = 8 * kParseTimeoutMs;
    HidSimulator::setFaultSplitReply(kFirstReport, kPauseMs);
    QCOMPARE(monitor.write(QRawData(request, 0)), ZrqMonitor::enErrCode_Ok);
    QTRY_COMPARE_WITH_TIMEOUT(reads, 1, 5000);
    logger->overwriteLogLevel(QLogger::Trace);
    HidSimulator::sendToHost(marker, 3 * kPauseMs);
    QTRY_VERIFY_WITH_TIMEOUT(operations.contains(kZrqOpGainSettings), 10000);

    // Everything logged so far is in the files once the logger says so.
    QVERIFY(logger->flush());
    QString log;
    const QDir logs(m_dir.filePath(QStringLiteral("logs")));
    for (const QString& name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    // The rest of the echo was logged, hidden.
    QVERIFY(log.contains(QStringLiteral("<-- **********")));
    const QByteArray pinBytes = pin.toLatin1();
    for (int i = 0; i + 3 <= pinBytes.size(); ++i) {
        QVERIFY(!log.contains(QString::fromLatin1(pinBytes.mid(i, 3))));
        QVERIFY(
            !log.contains(QString::fromLatin1(pinBytes.mid(i, 3).toHex()), Qt::CaseInsensitive));
    }
}

// The parser drops a partial frame after its time-out, a false frame that swallowed the header,
// and bytes without a start byte one at a time; what is left of a frame then stands at the front
// of its buffer. One run for all cases, as the log is read once the logger is closed.
void tst_ZrqLogRedaction::pinOfReplySplitByParserHidesInMonitorLog()
{
    const QList<SplitReply> cases {
        // 55 000a 81 09 01 06, then the PIN and the checksum: 8 bytes end after one PIN byte.
        {"split after its first PIN byte, pieces further apart than the parse time-out",
            QStringLiteral("QZXJKW"), QByteArray(), 8, 3 * kParseTimeoutMs},
        // The false frame 55 0002 takes seven bytes, four of them the echo's header.
        {"single bytes behind a false start that swallows the header", QStringLiteral("VYGHMN"),
            QByteArray::fromHex("12550002"), 1, kParseTimeoutMs / 5},
        {"single bytes behind junk, further apart than the parse time-out",
            QStringLiteral("RTBPCO"), QByteArray::fromHex("1234"), 1, 2 * kParseTimeoutMs},
    };
    // Sent after each case's echo, to know when the monitor has seen all of it.
    const QByteArray marker = HidSimulatorResponder::encodeFrame(
        kZrqCommandAckWrite, kZrqOpGainSettings, QByteArray::fromHex("400007"));

    for (const SplitReply& split : cases) {
        const QByteArray pin = split.pin.toLatin1();
        // The Ack responder echoes the request's data.
        const QByteArray request = encodeMessage(buildUnlockRequest(split.pin)).byteArray();
        // The byte check below needs PIN bytes that no shown byte has; request and echo differ
        // in their command byte only.
        const QByteArray shown
            = split.garbage + request.left(kZrqDataIndex + 2) + char(kZrqCommandAckWrite) + marker;
        for (const char byte : pin)
            QVERIFY(!shown.contains(byte));

        HidSimulator::reset();
        // Closing the link waits for the listener's blocked read; keep that short.
        HidSimulator::setReadTimeoutCap(20);
        HidSimulator::addBridge();
        ZrqMonitor monitor(false);
        QSignalSpy connected(&monitor, &ZrqMonitor::zrqConnected);
        QList<quint8> operations;
        QObject::connect(
            &monitor, &ZrqMonitor::messageArrived, [&operations](const ZrqMessageGeneric& message) {
                operations << message.operationCode();
            });
        monitor.initialize();
        monitor.enable();
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);

        if (!split.garbage.isEmpty())
            HidSimulator::setFaultGarbageBeforeReply(split.garbage);
        HidSimulator::setFaultSplitReply(split.bytesPerReport, split.pauseMs);
        QCOMPARE(monitor.write(QRawData(request, 0)), ZrqMonitor::enErrCode_Ok);
        const int reports = (split.garbage.size() + request.size() + split.bytesPerReport - 1)
            / split.bytesPerReport;
        HidSimulator::sendToHost(marker, reports * split.pauseMs + 2 * kParseTimeoutMs);
        QTRY_VERIFY2_WITH_TIMEOUT(operations.contains(kZrqOpGainSettings), split.name, 10000);
        QCOMPARE(monitor.receiveBuffer().byteLen(), 0);
    }

    QLogger::QLoggerManager::getInstance()->closeLogger();
    QString log;
    const QDir logs(m_dir.filePath(QStringLiteral("logs")));
    for (const QString& name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        log += QString::fromUtf8(file.readAll());
    }
    const QStringList shownBytes = receiveBufferBytes(log);
    QVERIFY(shownBytes.contains(QStringLiteral("**")));

    for (const SplitReply& split : cases) {
        const QByteArray pin = split.pin.toLatin1();
        for (int i = 0; i + 3 <= pin.size(); ++i) {
            const QByteArray part = pin.mid(i, 3);
            QVERIFY2(!log.contains(QString::fromLatin1(part)), split.name);
            QVERIFY2(
                !log.contains(QString::fromLatin1(part.toHex()), Qt::CaseInsensitive), split.name);
        }
        // The pieces of a split frame are logged apart: not even one PIN byte may show.
        for (const char byte : pin) {
            QVERIFY2(
                !shownBytes.contains(QString::fromLatin1(QByteArray(1, byte).toHex())), split.name);
        }
    }
}

QTEST_GUILESS_MAIN(tst_ZrqLogRedaction)

#include "tst_zrqlogredaction.moc"
