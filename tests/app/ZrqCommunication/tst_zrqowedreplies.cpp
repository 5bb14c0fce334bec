#include "ZrqMessageGeneric.h"
#include "ZrqOwedReplies.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequest.h"

#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <memory>

namespace {

constexpr int kReplyTimeoutMs = 300;

// The requests of the scripts: Device Info reads, two writes of the output gains, and the same
// read or write asked by another request (r1b, wAb).
ZrqMessageGeneric messageOf(const QString& name)
{
    if (name == QLatin1String("r1") || name == QLatin1String("r1b"))
        return buildDeviceInfoReadRequest(0x01);
    if (name == QLatin1String("r3"))
        return buildDeviceInfoReadRequest(0x03);
    if (name == QLatin1String("r5"))
        return buildDeviceInfoReadRequest(0x05);
    if (name == QLatin1String("wA") || name == QLatin1String("wAb"))
        return buildOutputGainsWriteRequest({1, 2, 3});
    return buildOutputGainsWriteRequest({4, 5, 6});
}

// The device's answer to a request: an Ack or a Nack of its command, with its data (a Nack
// keeps DATA_0 only).
ZrqMessageGeneric answerTo(const ZrqMessageGeneric& request, bool nack)
{
    ZrqMessageGeneric answer;
    answer.setStartOfFrame(0xAA);
    answer.setCommandType(
        quint8((nack ? kZrqCommandNackRead : kZrqCommandAckRead) | request.commandType()));
    answer.setOperationCode(request.operationCode());
    QRawData data = request.data();
    if (nack)
        data = data.getRange(0, 1);
    answer.setData(data);
    return answer;
}

QString verdictName(ZrqOwedReplies::enVerdict verdict)
{
    switch (verdict) {
    case ZrqOwedReplies::enVerdict_Reply:
        return QStringLiteral("reply");
    case ZrqOwedReplies::enVerdict_Late:
        return QStringLiteral("late");
    case ZrqOwedReplies::enVerdict_Unsure:
        return QStringLiteral("unsure");
    case ZrqOwedReplies::enVerdict_Unexpected:
        return QStringLiteral("unexpected");
    }
    return QString();
}

} // namespace

// The account of owed replies on its own, on a clock the script sets. Each step is
// "<ms> timeout <request>" (its reply time-out, 300 ms, has passed), "<ms> retry <request>" (it
// is posted again) or "<ms> in <request or ->: <ack or nack> <request> -> <verdict>" (a frame
// comes while that request waits for its reply).
class tst_ZrqOwedReplies : public QObject
{
    Q_OBJECT

private slots:
    void frameAnswersTheRequestItBelongsTo_data();
    void frameAnswersTheRequestItBelongsTo();
};

void tst_ZrqOwedReplies::frameAnswersTheRequestItBelongsTo_data()
{
    QTest::addColumn<QStringList>("script");

    // The command's low nibble and the operation decide, DATA_0 does not.
    QTest::newRow("nothing owed") << QStringList {"0 in r3: ack r1 -> reply",
        "10 in r3: ack wA -> unexpected", "20 in -: ack r3 -> unexpected"};
    QTest::newRow("late read, another read answered behind it")
        << QStringList {"0 timeout r1", "10 in r3: ack r1 -> late", "20 in r3: ack r3 -> reply"};
    QTest::newRow("late read, another read answered ahead of it") << QStringList {"0 timeout r1",
        "10 in r3: ack r3 -> reply", "20 in -: ack r1 -> late", "30 in r3: ack r1 -> reply"};
    // Either answer of the two is the answer to the question; the other stays owed.
    QTest::newRow("lost read, the same read again") << QStringList {"0 timeout r1",
        "10 in r1b: ack r1 -> reply", "20 in r3: ack r1 -> late", "30 in r3: ack r1 -> reply"};
    QTest::newRow("lost Ack, the same write asked again")
        << QStringList {"0 timeout wA", "10 in wAb: ack wA -> reply", "20 in -: ack wA -> late"};
    QTest::newRow("late write, its retry") << QStringList {
        "0 timeout wA", "5 retry wA", "10 in wA: ack wA -> reply", "20 in -: ack wA -> late"};
    // Taken in order: the first is the late one. The next might have been it, had the device
    // answered out of order: the retry is answered afresh.
    QTest::newRow("late Ack, a refused write answered behind it")
        << QStringList {"0 timeout wA", "10 in wB: ack wA -> late", "20 in wB: nack wB -> unsure",
               "30 in wB: nack wB -> unexpected", "250 timeout wB", "255 retry wB",
               "260 in wB: nack wB -> reply", "270 in -: nack wB -> unexpected"};
    QTest::newRow("late Ack, a refused write answered ahead of it")
        << QStringList {"0 timeout wA", "10 in wB: nack wB -> late", "20 in wB: ack wA -> unsure",
               "250 timeout wB", "255 retry wB", "260 in wB: nack wB -> reply"};
    // The frame taken for the lost reply was the write's own: its retry's answer may be either.
    QTest::newRow("lost Ack, another write")
        << QStringList {"0 timeout wA", "10 in wB: nack wB -> late", "250 timeout wB",
               "255 retry wB", "260 in wB: nack wB -> reply", "270 in -: nack wB -> late"};
    // Owed no longer than the lost reply was: a chain of retries does not keep it.
    QTest::newRow("lost Ack, another write timing out after the owed reply expired")
        << QStringList {"0 timeout wA", "10 in wB: nack wB -> late", "310 timeout wB",
               "315 retry wB", "320 in wB: nack wB -> reply"};
    QTest::newRow("owed for one reply time-out") << QStringList {
        "0 timeout wA", "299 in -: ack wA -> late", "300 timeout wA", "600 in wB: ack wA -> reply"};
    QTest::newRow("late write answered while a read waits")
        << QStringList {"0 timeout wA", "10 in r1: ack wA -> late", "20 in r1: ack r1 -> reply"};
    // A DATA_0 that nothing asked for tells nothing: taken for the late reply of its kind.
    QTest::newRow("DATA_0 not echoed")
        << QStringList {"0 timeout r1", "10 in r3: ack r5 -> late", "20 in r3: ack r3 -> unsure"};
    QTest::newRow("two late attempts") << QStringList {"0 timeout wA", "5 retry wA",
        "250 timeout wA", "260 in wB: ack wA -> late", "270 in wB: ack wA -> unsure",
        "280 in wB: nack wB -> unsure", "290 in wB: nack wB -> unexpected"};
}

void tst_ZrqOwedReplies::frameAnswersTheRequestItBelongsTo()
{
    QFETCH(QStringList, script);

    ZrqOwedReplies owed;
    std::map<QString, std::unique_ptr<ZrqRequest>> requests;
    const auto request = [&requests](const QString& name) {
        std::unique_ptr<ZrqRequest>& made = requests[name];
        if (!made) {
            made = std::make_unique<ZrqRequest>();
            made->setRequest(messageOf(name));
        }
        return made.get();
    };
    const QRegularExpression frameStep(
        QStringLiteral("^(\\d+) in (\\S+): (ack|nack) (\\S+) -> (\\S+)$"));
    const QRegularExpression otherStep(QStringLiteral("^(\\d+) (timeout|retry) (\\S+)$"));
    for (const QString& step : script) {
        const QRegularExpressionMatch frame = frameStep.match(step);
        const QRegularExpressionMatch other = otherStep.match(step);
        if (frame.hasMatch()) {
            ZrqRequest* inFlight
                = frame.captured(2) == QLatin1String("-") ? nullptr : request(frame.captured(2));
            const ZrqMessageGeneric answer = answerTo(
                messageOf(frame.captured(4)), frame.captured(3) == QLatin1String("nack"));
            const QString verdict
                = verdictName(owed.match(answer, inFlight, frame.captured(1).toLongLong()));
            QVERIFY2(verdict == frame.captured(5), qPrintable(step + " gave " + verdict));
        } else if (other.hasMatch() && other.captured(2) == QLatin1String("timeout")) {
            owed.timedOut(
                request(other.captured(3)), other.captured(1).toLongLong(), kReplyTimeoutMs);
        } else if (other.hasMatch()) {
            request(other.captured(3))->incrementRetryCount();
        } else {
            QFAIL(qPrintable("Unreadable step: " + step));
        }
    }
}

QTEST_GUILESS_MAIN(tst_ZrqOwedReplies)
#include "tst_zrqowedreplies.moc"
