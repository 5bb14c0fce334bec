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

// The requests of the scripts:
// - r1, r3: Device Info reads of 0x01 and 0x03 (r1b: the same read, asked by another request);
// - wA, wB, wC: writes of the output gains (1, 2, 3), (4, 5, 6) and (7, 8, 9), with one DATA_0
//   (wAb: wA asked again);
// - ul: the unlock with the PIN "1234";
// - sr, s1, s2: the DSP firmware status read and writes of the start statuses 1 and 2;
// - bl: the boot lock, a Null Command read without data;
// - b0 to b9: main firmware blocks 0 to 9 (b0b, b1b: the same block asked again); d0: DSP block 0.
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
    if (name == QLatin1String("ul"))
        return buildUnlockRequest(QStringLiteral("1234"));
    if (name == QLatin1String("sr"))
        return buildDspStatusReadRequest();
    if (name == QLatin1String("s1") || name == QLatin1String("s2"))
        return buildDspStatusWriteRequest(quint8(name.at(1).digitValue()));
    if (name == QLatin1String("bl"))
        return buildNullCommandReadRequest();
    const quint8 block = quint8(name.at(1).digitValue());
    const QRawData payload(QByteArray(16, char(0x10 + block)), 0);
    if (name.startsWith(QLatin1Char('d')))
        return buildDspBlockWriteRequest(block, payload);
    return buildMainBlockWriteRequest(block, payload);
}

// The device's answer to a request, in one of the forms a device may give it:
// - "ack": an Ack with the request's data (a block write's names its block in data byte 1);
// - "ack0": DATA_0 alone; "ack-": no data;
// - "ack1", "ack00", "ack9": DATA_0 (when the request has data) then 0x01 (as the unlock's Ack,
//   its result), 0x00 or 0x99;
// - "nack": a Nack of DATA_0 alone.
ZrqMessageGeneric answerTo(const ZrqMessageGeneric& request, const QString& form)
{
    ZrqMessageGeneric answer;
    answer.setStartOfFrame(0xAA);
    const bool nack = form == QLatin1String("nack");
    answer.setCommandType(
        quint8((nack ? kZrqCommandNackRead : kZrqCommandAckRead) | request.commandType()));
    answer.setOperationCode(request.operationCode());
    QRawData data = request.data();
    if (form == QLatin1String("ack-"))
        data = QRawData();
    else if (form != QLatin1String("ack"))
        data = data.getRange(0, 1);
    if (form == QLatin1String("ack1"))
        data.append(static_cast<unsigned char>(0x01));
    else if (form == QLatin1String("ack00"))
        data.append(static_cast<unsigned char>(0x00));
    else if (form == QLatin1String("ack9"))
        data.append(static_cast<unsigned char>(0x99));
    answer.setData(data);
    return answer;
}

// The requests of a script by their names, each made when first named.
class Requests
{
public:
    ZrqRequest* operator()(const QString& name)
    {
        std::unique_ptr<ZrqRequest>& made = m_made[name];
        if (!made) {
            made = std::make_unique<ZrqRequest>();
            made->setRequest(messageOf(name));
        }
        return made.get();
    }

private:
    std::map<QString, std::unique_ptr<ZrqRequest>> m_made;
};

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

// The device shows that it names its blocks: two Acks in a row, each of the block in flight with
// nothing owed, name two different blocks.
QStringList learned(qint64 ms = 0)
{
    return {at(ms, "in b8: ack b8 -> reply"), at(ms + 1, "in b9: ack b9 -> reply"),
        at(ms + 2, "names yes")};
}

} // namespace

// Which request a frame answers, on a clock the script sets. Each step is one of:
// - "<ms> in <request or ->: <answer form> <request> -> <verdict>": a frame comes while that
//   request waits for its reply;
// - "<ms> timeout <request>": its reply time-out has passed;
// - "<ms> retry <request>": it is posted again;
// - "<ms> names yes|no": whether the device has shown that it names its blocks;
// - "<ms> gone": the device went.
class tst_ZrqOwedReplies : public QObject
{
    Q_OBJECT

private slots:
    void frameAnswersTheRequestItsShapeTells_data();
    void frameAnswersTheRequestItsShapeTells();
    void whatIsNotMatchedIsCountedWithWhatTheDeviceHadShown();
};

void tst_ZrqOwedReplies::frameAnswersTheRequestItsShapeTells_data()
{
    QTest::addColumn<QStringList>("script");

    // Reads and writes with data: the kind, the operation and DATA_0 decide, whether or not
    // anything is owed; an answer without data answers by kind and operation.
    QTest::newRow("read, DATA_0 alike or not") << QStringList {"0 in r3: ack r1 -> unexpected",
        "10 in r3: nack r1 -> unexpected", "20 in r3: ack wA -> unexpected",
        "30 in r3: ack r3 -> reply", "40 in r3: nack r3 -> reply", "50 in -: ack r3 -> unexpected"};
    QTest::newRow("read, an answer without data") << QStringList {"0 in r3: ack- r1 -> reply"};
    // Data byte 1 of a write's Ack is no echo: that of the unlock is its result.
    QTest::newRow("write, DATA_0 alike")
        << QStringList {"0 in wB: ack wA -> reply", "10 in wB: ack9 wB -> reply",
               "20 in wB: ack- wA -> reply", "30 in wB: ack r1 -> unexpected",
               "40 in ul: ack1 ul -> reply", "50 in ul: ack00 ul -> reply"};
    // A request without data has nothing to compare: any answer of its kind and operation.
    QTest::newRow("request without data") << QStringList {"0 in bl: ack- bl -> reply",
        "10 in bl: ack1 bl -> reply", "20 in bl: nack bl -> reply",
        "30 in bl: ack r1 -> unexpected", "40 in bl: ack sr -> unexpected", "50 timeout bl",
        "60 in -: ack1 bl -> late", "70 in -: ack- bl -> unexpected"};

    // A block write before the device has shown that it names its blocks: DATA_0 and order, as
    // any write's Ack; data byte 1 decides nothing.
    QTest::newRow("block Acks, naming not learned") << QStringList {"0 in b1: ack b1 -> reply",
        "10 in b1: ack b0 -> reply", "20 in b1: ack1 b1 -> reply", "30 in b1: ack00 b1 -> reply",
        "40 in b1: ack9 b1 -> reply", "50 in b1: ack0 b1 -> reply", "60 in b1: ack- b1 -> reply",
        "70 in b1: nack b1 -> reply", "80 in b1: ack d0 -> unexpected", "90 names no"};
    // Once it has: an Ack of two data bytes or more answers only the block it names.
    QTest::newRow("block Acks, naming learned") << learned()
            + QStringList {"10 in b1: ack b1 -> reply", "20 in b1: ack b0 -> unexpected",
                "30 in b1: ack1 b1 -> reply", "40 in b1: ack00 b1 -> unexpected",
                "50 in b1: ack9 b1 -> unexpected", "60 in b1: ack0 b1 -> reply",
                "70 in b1: ack- b1 -> reply", "80 in b1: nack b1 -> reply",
                "90 in b1: ack d0 -> unexpected"};

    // How the naming is learned: two Acks in a row, each taken for the block in flight with
    // nothing owed that it could be, name two different blocks.
    QTest::newRow("Acks that name their blocks") << QStringList {
        "0 in b0: ack b0 -> reply", "1 names no", "10 in b1: ack b1 -> reply", "11 names yes"};
    // A byte that happens to equal the block in flight names nothing.
    QTest::newRow("Acks of DATA_0 and 0x01") << QStringList {"0 in b0: ack1 b0 -> reply",
        "10 in b1: ack1 b1 -> reply", "20 in b2: ack1 b2 -> reply", "30 in b3: ack1 b3 -> reply",
        "31 names no", "40 in b4: ack1 b3 -> reply"};
    QTest::newRow("Acks of DATA_0 and 0x00")
        << QStringList {"0 in b0: ack00 b0 -> reply", "10 in b1: ack00 b1 -> reply",
               "20 in b2: ack00 b2 -> reply", "21 names no", "30 in b3: ack b0 -> reply"};
    QTest::newRow("one block named twice")
        << QStringList {"0 in b1: ack b1 -> reply", "10 in b1b: ack b1 -> reply", "11 names no"};
    QTest::newRow("a copy between") << QStringList {"0 in b0: ack b0 -> reply",
        "10 in -: ack b0 -> unexpected", "20 in b1: ack b1 -> reply", "21 names no",
        "30 in b2: ack b2 -> reply", "31 names yes"};
    QTest::newRow("an Ack that names no block between") << QStringList {"0 in b0: ack b0 -> reply",
        "10 in b1: ack0 b1 -> reply", "20 in b2: ack b2 -> reply", "21 names no",
        "30 in b3: ack b3 -> reply", "31 names yes"};
    // A Nack is no Ack: it neither names a block nor breaks the row.
    QTest::newRow("a refusal between") << QStringList {"0 in b0: ack b0 -> reply",
        "10 in b1: nack b1 -> reply", "20 in b1b: ack b1 -> reply", "21 names yes"};
    QTest::newRow("an Ack taken while a block is owed")
        << QStringList {"0 timeout b0", "10 in b0b: ack b0 -> reply", "20 in b1: ack b1 -> late",
               "21 names no", "320 timeout b1", "325 retry b1", "330 in b1: ack b1 -> reply",
               "331 names no", "340 in b2: ack b2 -> reply", "341 names yes"};
    QTest::newRow("forgotten when the device goes")
        << learned() + QStringList {"10 gone", "11 names no", "20 in b1: ack b0 -> reply"};

    // A block owed: told by order until the naming is learned, by its name after.
    for (const qint64 late : {qint64(300), qint64(5000), kLapseMs + 1000}) {
        const bool lapsed = late >= kLapseMs;
        // Taken for the owed block, the frame costs the block in flight its attempt; once that
        // has lapsed, the frame is the block in flight's.
        const QString lateThenOwn = lapsed ? "reply" : "late";
        QTest::addRow("block owed at %lld ms, naming not learned", late)
            << QStringList {"0 timeout b0", "10 in b0b: ack b0 -> reply",
                   at(late, "in b2: ack b0 -> " + lateThenOwn),
                   at(late + 10, "in b2: ack b2 -> " + lateThenOwn)};
        QTest::addRow("block owed at %lld ms, naming learned", late) << learned()
                + QStringList {"10 timeout b1", "20 in b1b: ack b1 -> reply",
                    "30 in b3: ack b3 -> reply",
                    at(late, "in b4: ack b1 -> " + QString(lapsed ? "unexpected" : "late")),
                    at(late + 10, "in b4: ack b4 -> reply")};
    }
    QTest::newRow("block owed, the next blocks answered, naming not learned")
        << QStringList {"0 timeout b0", "10 in b0b: ack b0 -> reply", "20 in b1: ack b1 -> late",
               "320 timeout b1", "325 retry b1", "330 in b1: ack b1 -> reply",
               "340 in b2: nack b2 -> reply", "350 in -: ack b0 -> unexpected"};
    // An owed block stays owed until an Ack names it: no answer to a later block erases it, and
    // no answer without its name is taken for it.
    QTest::newRow("block owed, the next blocks answered, naming learned") << learned()
            + QStringList {"10 timeout b1", "20 in b1b: ack b1 -> reply",
                "30 in b2: ack b2 -> reply", "40 in b3: nack b3 -> reply",
                "50 in b3: ack0 b3 -> reply", "60 in b4: ack- b4 -> reply",
                "70 in b5: ack b1 -> late", "80 in b5: ack b1 -> unexpected",
                "90 in b5: ack b5 -> reply"};
    QTest::newRow("blocks owed alike, naming not learned") << QStringList {"0 timeout b0",
        "300 timeout b1", "310 in b2: ack b1 -> late", "320 in b2: ack b0 -> late",
        "620 timeout b2", "625 retry b2", "630 in b2: ack b2 -> reply"};
    QTest::newRow("blocks owed, naming learned") << learned()
            + QStringList {"10 timeout b1", "310 timeout b2", "320 in b3: ack b2 -> late",
                "330 in b3: ack b1 -> late", "340 in b3: ack b3 -> reply"};

    // However late: an answer that carries its request's DATA_0 answers nothing else.
    for (const qint64 late : {qint64(300), qint64(5000), kLapseMs + 1000}) {
        // Dropped either way: as the reply still owed, or once that has lapsed as no reply.
        const QString dropped = late < kLapseMs ? "late" : "unexpected";
        QTest::addRow("late read at %lld ms", late) << QStringList {"0 timeout r1",
            at(late, "in r3: ack r1 -> " + dropped), at(late + 10, "in r3: ack r3 -> reply")};
    }
    // The device answered a later request of the operation: the lost reply is owed no longer.
    QTest::newRow("lost read, another selector answered") << QStringList {
        "0 timeout r1", "10 in r3: ack r3 -> reply", "20 in -: ack r1 -> unexpected"};
    QTest::newRow("lost status write, the status read answered")
        << QStringList {"0 timeout s2", "10 in sr: ack sr -> reply", "20 in s1: ack s1 -> reply"};
    QTest::newRow("duplicate answer") << QStringList {
        "0 in r1: ack r1 -> reply", "10 in r3: ack r1 -> unexpected", "20 in r3: ack r3 -> reply"};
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
    QTest::newRow("nothing owed once the device went")
        << QStringList {"0 timeout wA", "10 gone", "20 in wB: ack wB -> reply"};
}

void tst_ZrqOwedReplies::frameAnswersTheRequestItsShapeTells()
{
    QFETCH(QStringList, script);

    ZrqOwedReplies owed;
    Requests request;
    const QRegularExpression frameStep(
        QStringLiteral("^(\\d+) in (\\S+): (\\S+) (\\S+) -> (\\S+)$"));
    const QRegularExpression requestStep(QStringLiteral("^(\\d+) (timeout|retry) (\\S+)$"));
    const QRegularExpression namesStep(QStringLiteral("^(\\d+) names (yes|no)$"));
    const QRegularExpression goneStep(QStringLiteral("^(\\d+) gone$"));
    for (const QString& step : script) {
        const QRegularExpressionMatch frame = frameStep.match(step);
        const QRegularExpressionMatch other = requestStep.match(step);
        const QRegularExpressionMatch names = namesStep.match(step);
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
        } else if (names.hasMatch()) {
            QVERIFY2(owed.namesBlocks() == (names.captured(2) == QLatin1String("yes")),
                qPrintable(step));
        } else if (goneStep.match(step).hasMatch()) {
            owed.clear();
        } else {
            QFAIL(qPrintable("Unreadable step: " + step));
        }
    }
}

// A block write's time-out, a frame dropped as late and one that answers nothing are counted,
// for good; so are they apart while the device had not shown that it names its blocks.
void tst_ZrqOwedReplies::whatIsNotMatchedIsCountedWithWhatTheDeviceHadShown()
{
    ZrqOwedReplies owed;
    Requests request;
    const auto frame = [&](const QString& inFlight, const QString& form, const QString& of) {
        return verdictName(owed.match(answerTo(messageOf(of), form),
            inFlight.isEmpty() ? nullptr : request(inFlight), 0));
    };
    const auto counted = [&owed] {
        const ZrqOwedReplies::Tally tally = owed.tally();
        return QString::number(tally.all) + QLatin1Char('/') + QString::number(tally.beforeNaming);
    };
    const ZrqOwedReplies::Tally start = owed.tally();

    QCOMPARE(frame("b0", "ack", "b0"), QStringLiteral("reply"));
    // A read's time-out counts nothing: its answer does, when it comes.
    owed.timedOut(request("r1"), 0);
    QCOMPARE(counted(), QStringLiteral("0/0"));
    QCOMPARE(frame("r3", "ack", "r1"), QStringLiteral("late"));
    QCOMPARE(frame(QString(), "ack", "r3"), QStringLiteral("unexpected"));
    owed.timedOut(request("b1"), 0);
    QCOMPARE(counted(), QStringLiteral("3/3"));
    QVERIFY(owed.tally().unmatchedSince(start, true));

    // Kept when the device goes.
    owed.clear();
    QCOMPARE(frame("b8", "ack", "b8"), QStringLiteral("reply"));
    QCOMPARE(frame("b9", "ack", "b9"), QStringLiteral("reply"));
    QVERIFY(owed.namesBlocks());
    const ZrqOwedReplies::Tally named = owed.tally();
    QCOMPARE(frame("b1", "ack", "b0"), QStringLiteral("unexpected"));
    owed.timedOut(request("b2"), 0);
    QCOMPARE(counted(), QStringLiteral("5/3"));
    // Blocks told apart by their id byte: what came once they are told by name leaves none in
    // doubt; blocks that share one are.
    QVERIFY(!owed.tally().unmatchedSince(named, true));
    QVERIFY(owed.tally().unmatchedSince(named, false));
}

QTEST_GUILESS_MAIN(tst_ZrqOwedReplies)
#include "tst_zrqowedreplies.moc"
