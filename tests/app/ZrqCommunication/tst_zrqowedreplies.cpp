#include "ZrqLinkConstants.h"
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

constexpr qint64 kLapseMs = ZrqLinkConstants::kOwedReplyLapseMs;

// The requests of the scripts: Device Info reads, three writes of the output gains, the DSP
// firmware status read and writes of its start statuses 1 and 2, main firmware blocks 0 to 2, and
// the same read, write or block asked by another request (r1b, wAb, b0b).
ZrqMessageGeneric messageOf(const QString& name)
{
    if (name == QLatin1String("r1") || name == QLatin1String("r1b"))
        return buildDeviceInfoReadRequest(0x01);
    if (name == QLatin1String("r3"))
        return buildDeviceInfoReadRequest(0x03);
    if (name == QLatin1String("wA") || name == QLatin1String("wAb"))
        return buildOutputGainsWriteRequest({1, 2, 3});
    if (name == QLatin1String("wB"))
        return buildOutputGainsWriteRequest({4, 5, 6});
    if (name == QLatin1String("wC"))
        return buildOutputGainsWriteRequest({7, 8, 9});
    if (name == QLatin1String("sr"))
        return buildDspStatusReadRequest();
    if (name == QLatin1String("s1") || name == QLatin1String("s2"))
        return buildDspStatusWriteRequest(quint8(name.at(1).digitValue()));
    const quint8 block = quint8(name.at(1).digitValue());
    return buildMainBlockWriteRequest(block, QRawData(QByteArray(16, char(0x10 + block)), 0));
}

// The device's answer to a request, in one of the forms a device may give it: "ack" (an Ack with
// the request's data, as the device echoes a block write's selector and id), "nack" (DATA_0
// only), "ack0" (an Ack of DATA_0 alone), "ack-" (an Ack without data) or "ack9" (an Ack of
// DATA_0 and 0x99, as an unlock's result).
ZrqMessageGeneric answerTo(const ZrqMessageGeneric& request, const QString& form)
{
    ZrqMessageGeneric answer;
    answer.setStartOfFrame(0xAA);
    const bool nack = form == QLatin1String("nack");
    answer.setCommandType(
        quint8((nack ? kZrqCommandNackRead : kZrqCommandAckRead) | request.commandType()));
    answer.setOperationCode(request.operationCode());
    QRawData data = request.data();
    if (nack || form == QLatin1String("ack0"))
        data = data.getRange(0, 1);
    else if (form == QLatin1String("ack-"))
        data = QRawData();
    else if (form == QLatin1String("ack9")) {
        data = data.getRange(0, 1);
        data.append(static_cast<unsigned char>(0x99));
    }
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
    case ZrqOwedReplies::enVerdict_Unexpected:
        return QStringLiteral("unexpected");
    }
    return QString();
}

QString at(qint64 ms, const QString& step)
{
    return QString::number(ms) + QLatin1Char(' ') + step;
}

} // namespace

// Which request a frame answers, on a clock the script sets. Each step is "<ms> timeout
// <request>" (its reply time-out has passed), "<ms> retry <request>" (it is posted again) or
// "<ms> in <request or ->: <answer form> <request> -> <verdict>" (a frame comes while that
// request waits for its reply).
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

    // What a frame carries of its request decides, whether or not anything is owed.
    QTest::newRow("DATA_0 decides") << QStringList {"0 in r3: ack r1 -> unexpected",
        "10 in r3: nack r1 -> unexpected", "20 in r3: ack wA -> unexpected",
        "30 in r3: ack r3 -> reply", "40 in r3: nack r3 -> reply", "50 in -: ack r3 -> unexpected"};
    QTest::newRow("a frame without data answers by kind")
        << QStringList {"0 in r3: ack- r1 -> reply", "10 in wB: ack- wA -> reply"};
    QTest::newRow("the Ack of a block write names its block") << QStringList {
        "0 in b1: ack b0 -> unexpected", "10 in b1: ack9 b1 -> unexpected",
        "20 in b1: ack b1 -> reply", "30 in b1: ack0 b0 -> reply", "40 in b1: nack b0 -> reply"};
    // Data byte 1 of any other write is no echo.
    QTest::newRow("data byte 1 of another write")
        << QStringList {"0 in wB: ack wA -> reply", "10 in wB: ack9 wB -> reply"};
    QTest::newRow("duplicate answer") << QStringList {
        "0 in r1: ack r1 -> reply", "10 in r3: ack r1 -> unexpected", "20 in r3: ack r3 -> reply"};

    // However late: a reply that carries its request's DATA_0 or block answers nothing else.
    for (const qint64 late : {qint64(300), qint64(5000), kLapseMs + 1000}) {
        // Dropped either way: as the reply still owed, or once that has lapsed as no reply.
        const QString dropped = late < kLapseMs ? "late" : "unexpected";
        QTest::addRow("late read at %lld ms", late) << QStringList {"0 timeout r1",
            at(late, "in r3: ack r1 -> " + dropped), at(late + 10, "in r3: ack r3 -> reply")};
        QTest::addRow("late block at %lld ms", late) << QStringList {"0 timeout b0",
            "10 in b0b: ack b0 -> reply", at(late, "in b2: ack b0 -> " + dropped),
            at(late + 10, "in b2: ack b2 -> reply")};
    }
    // The device answered a later request of the operation: the lost reply is owed no longer.
    QTest::newRow("lost read, another selector answered") << QStringList {
        "0 timeout r1", "10 in r3: ack r3 -> reply", "20 in -: ack r1 -> unexpected"};
    QTest::newRow("lost block, the next block acknowledged") << QStringList {"0 timeout b0",
        "10 in b0b: ack b0 -> reply", "20 in b1: ack b1 -> reply", "30 in b2: nack b2 -> reply"};
    QTest::newRow("lost status write, the status read answered")
        << QStringList {"0 timeout s2", "10 in sr: ack sr -> reply", "20 in s1: ack s1 -> reply"};
    // The same frame asked again: either answer answers it, the other stays owed.
    QTest::newRow("late read, its retry") << QStringList {"0 timeout r1", "5 retry r1",
        "10 in r1: ack r1 -> reply", "20 in -: ack r1 -> late", "30 in -: ack r1 -> unexpected"};
    QTest::newRow("lost read, the same read again")
        << QStringList {"0 timeout r1", "10 in r1b: ack r1 -> reply", "20 in -: ack r1 -> late"};

    // What cannot be told apart is told by order: an owed reply comes first.
    QTest::newRow("late Ack of a write, the next write answered behind it")
        << QStringList {"0 timeout wA", "5000 in wB: ack wA -> late", "5010 in wB: nack wB -> late",
               "5300 timeout wB", "5305 retry wB", "5310 in wB: nack wB -> reply",
               "5320 in -: nack wB -> unexpected"};
    // Had the device answered out of order, the frame after the one taken for the owed reply
    // would be that: no frame answers the attempt, and its retry is answered afresh.
    QTest::newRow("late Ack of a write, the next write answered ahead of it")
        << QStringList {"0 timeout wA", "10 in wB: nack wB -> late", "20 in wB: ack wA -> late",
               "300 timeout wB", "305 retry wB", "310 in wB: nack wB -> reply"};
    // The frame taken for the owed reply may have been the attempt's own: nothing is owed after
    // it, and the lost reply costs one retry.
    QTest::newRow("lost Ack of a write")
        << QStringList {"0 timeout wA", "10 in wB: ack wB -> late", "300 timeout wB",
               "305 retry wB", "310 in wB: ack wB -> reply", "320 in wAb: ack wA -> reply"};
    QTest::newRow("block Acks of DATA_0 alone")
        << QStringList {"0 timeout b0", "10 in b0b: ack0 b0 -> reply", "20 in -: ack0 b0 -> late",
               "30 in b1: ack0 b1 -> reply", "40 in b2: nack b2 -> reply"};
    QTest::newRow("block Acks without data, one more than there were writes")
        << QStringList {"0 timeout b0", "10 in b0b: ack- b0 -> reply", "20 in b1: ack- b1 -> late",
               "30 in b1: ack- b0 -> late", "330 timeout b1", "335 retry b1",
               "340 in b1: ack- b1 -> reply"};
    // Replies that look alike are owed once: a device silent for a while costs the next request
    // of the kind one retry.
    QTest::newRow("unanswered writes that look alike") << QStringList {"0 timeout wA", "5 retry wA",
        "300 timeout wA", "310 timeout wB", "320 in wC: ack wC -> late", "620 timeout wC",
        "625 retry wC", "630 in wC: ack wC -> reply"};
    QTest::newRow("owed just short of the bound")
        << QStringList {"0 timeout wA", at(kLapseMs - 1, "in -: ack wB -> late")};
    QTest::newRow("owed no longer than the bound")
        << QStringList {"0 timeout wA", at(kLapseMs, "in wB: ack wB -> reply")};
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
        QStringLiteral("^(\\d+) in (\\S+): (\\S+) (\\S+) -> (\\S+)$"));
    const QRegularExpression otherStep(QStringLiteral("^(\\d+) (timeout|retry) (\\S+)$"));
    for (const QString& step : script) {
        const QRegularExpressionMatch frame = frameStep.match(step);
        const QRegularExpressionMatch other = otherStep.match(step);
        if (frame.hasMatch()) {
            ZrqRequest* inFlight
                = frame.captured(2) == QLatin1String("-") ? nullptr : request(frame.captured(2));
            const ZrqMessageGeneric answer
                = answerTo(messageOf(frame.captured(4)), frame.captured(3));
            const QString verdict
                = verdictName(owed.match(answer, inFlight, frame.captured(1).toLongLong()));
            QVERIFY2(verdict == frame.captured(5), qPrintable(step + " gave " + verdict));
        } else if (other.hasMatch() && other.captured(2) == QLatin1String("timeout")) {
            owed.timedOut(request(other.captured(3)), other.captured(1).toLongLong());
        } else if (other.hasMatch()) {
            request(other.captured(3))->incrementRetryCount();
        } else {
            QFAIL(qPrintable("Unreadable step: " + step));
        }
    }
}

QTEST_GUILESS_MAIN(tst_ZrqOwedReplies)
#include "tst_zrqowedreplies.moc"
