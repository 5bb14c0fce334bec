/*
 * Drives a ZrqProtocolTester bench against a LinkFixture processor and the simulated HID device,
 * and checks its counters, states, texts and the frames the device received. Most tests hand the
 * processor to the bench, script a fault in HidSimulator and call the bench's slots; stress runs
 * are followed through QTRY waits, while one-shot slots have their text ready on return. Expected
 * run texts are rebuilt from the bench's own counters. The simulator is shared by all tests, so
 * init() sets its read cap and reply handler anew. Requests a test posts itself are declared
 * before the LinkFixture and so outlive its processor.
 */
#include "CrossThreadCount.h"
#include "HidSimulator.h"
#include "LinkFixture.h"
#include "LinkTestBase.h"
#include "QLoggerManager.h"
#include "QuilTypes.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolTester.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// benchWithoutProcessorIsSafeFromQml compares this with debugMessage after each call that would
// send something.
const QString kNoProcessor = QStringLiteral("No request processor: the bench is not connected");
// A bound on what will happen: only a hang reaches it, whatever the machine's load.
constexpr int kHangMs = LinkFixture::kAnsweredReplyTimeoutMs;
// For a test whose device leaves some requests unanswered: each costs this, and an answered one
// must not reach it however busy the machine is (a tenth of it did, under a full sanitized suite).
constexpr int kMixedReplyTimeoutMs = 1000;
// The bench's default stress request: Read / Device Info, device status.
const QByteArray kStatusRead = QByteArray::fromHex("550003000104ffa3");

// Statistics texts as the bench has to show them, from its counters.
QString rateText(quint64 succeeded, quint64 written)
{
    // Six significant digits: 2 of 3 gives "66.6667%", while 3 of 4 gives "75%" because the 'g'
    // format drops trailing zeros. With nothing written there is nothing to divide by.
    return written == 0 ? QStringLiteral("0%")
                        : QString::number(double(succeeded) * 100 / double(written), 'g', 6) + "%";
}

QString averageText(int total, quint64 written)
{
    // The unit is missing when nothing was written: "0", against "0 ms" for a total of 0 over some
    // writes. The total is divided by the requests written, not by those answered.
    return written == 0 ? QStringLiteral("0")
                        : QString::number(double(total) / double(written), 'g', 6) + " ms";
}

// Uses the counters as they are at the call, so it has to be called while the bench's signal is
// being handled; later they have moved on.
QString expectedProgress(const ZrqProtocolTester& bench)
{
    // The first number adds successes and time-outs but not errors: a run with two errors and
    // nothing else reads "0 of 2".
    return QStringLiteral("%1 of %2, success rate: %3, avg time: %4, errors: %5, timeouts: %6")
        .arg(bench.succeededCount() + bench.timeoutCount())
        .arg(bench.queuedCount())
        .arg(rateText(bench.succeededCount(), bench.writtenCount()))
        .arg(averageText(bench.totalTime(), bench.writtenCount()))
        .arg(bench.errorCount())
        .arg(bench.timeoutCount());
}

// Counterpart of expectedProgress() for the end of a run; it names time-outs before errors, the
// reverse of the progress text.
QString expectedFinal(const ZrqProtocolTester& bench)
{
    return QStringLiteral("Test completed, success rate: %1, avg time: %2, total queued: %3, "
                          "total timeout: %4, total errors: %5")
        .arg(rateText(bench.succeededCount(), bench.writtenCount()))
        .arg(averageText(bench.totalTime(), bench.writtenCount()))
        .arg(bench.queuedCount())
        .arg(bench.timeoutCount())
        .arg(bench.errorCount());
}

// Requests with an outcome. The difference from queuedCount() is what still waits or is in flight;
// a request dropped by stopTest() stays in the queued count without an outcome, so after such a
// stop the difference remains 1.
quint64 ended(const ZrqProtocolTester& bench)
{
    return bench.succeededCount() + bench.timeoutCount() + bench.errorCount();
}

// Every message and state the bench shows, in order.
struct Recorder
{
    // Text and state are read inside the signal, since the next change overwrites them. The
    // lambdas write through this, so a Recorder must stay where it was built.
    explicit Recorder(ZrqProtocolTester* bench)
    {
        QObject::connect(bench, &ZrqProtocolTester::debugMessageChanged, &context,
            [this, bench] { messages << bench->debugMessage(); });
        QObject::connect(bench, &ZrqProtocolTester::stateChanged, &context,
            [this, bench] { states << bench->stateString(); });
    }

    // Receiver of both connections: when it goes, they are cut. The tests declare the Recorder
    // after the bench, so it is destroyed first and a late signal from the bench cannot reach
    // lists already gone.
    QObject context;
    QStringList messages;
    QStringList states;
};

QList<QByteArray> receivedBytes()
{
    QList<QByteArray> frames;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames())
        frames << frame.bytes;
    return frames;
}

// A device that answers the bench's reads with plausible data and acknowledges the rest.
QList<QByteArray> deviceReply(const HidSimulatorFrame& request)
{
    // Device information reads: the answer begins with the selector that was asked for, followed
    // by the text the bench shows.
    if (request.commandType == 0x00 && request.operationCode == 0x01) {
        switch (request.selector()) {
        case 0x00:
            // The length is given because the data starts with a zero byte, at which a plain C
            // string would end: 1 byte of selector and the 5 of "ZRQ-1" make 6.
            return {HidSimulatorResponder::ackFor(request, QByteArray("\x00ZRQ-1", 6))};
        case 0x02:
            return {HidSimulatorResponder::ackFor(request, QByteArray("\x02SN0042", 7))};
        case 0x04:
            return {HidSimulatorResponder::ackFor(request, QByteArray("\x04OK", 3))};
        }
    }
    // The 7 in this answer is what the "firmware status" row expects in "Fw status is 7".
    if (request.commandType == 0x00 && request.operationCode == 0x02 && request.selector() == 0x00)
        return {HidSimulatorResponder::ackFor(request, QByteArray::fromHex("0007"))};
    // The request's own data comes back as the acknowledgement. A device information read with
    // another selector leaves the switch above and ends here too.
    return {HidSimulatorResponder::ackFor(request, request.data)};
}

} // namespace

// Tests that need a link build their own LinkFixture and bench on the stack, so processor and
// counters start afresh each time. What passes from test to test is the simulator's state and what
// initTestCase() has set up.
class tst_ZrqProtocolTester : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void statisticsTexts_data();
    void statisticsTexts();
    void intervalAndTimeoutAreTheProcessors();

    void stressRunCountsMixedOutcomesAndEndsWithFinalText();
    void communicationErrorIsCountedAndRunGoesOn();
    void mergedStressRequestIsCountedAndRunGoesOn();
    void stopDropsOnlyTheBenchRequestAndCompletesIt();
    void pauseHoldsTheRunAndResumeGoesOn();
    void transitionsOutsideTheirStateDoNothing();
    void destroyedBenchLeavesNoRequestBehind();

    void oneShotRequestsShowTheirTexts_data();
    void oneShotRequestsShowTheirTexts();
    void blockIndexWrapsAfterEightWritesWhateverTheirStatus();

    void benchWithoutProcessorIsSafeFromQml();

private:
    // Holds the log files. It is removed with the test object, after cleanupTestCase() has closed
    // the logger.
    QTemporaryDir m_dir;
};

void tst_ZrqProtocolTester::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // The QML test's import needs the types registered before its component is compiled.
    QuilTypes::registerTypes();
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestinationFolder(m_dir.path());
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestination(QStringLiteral("bench"));
}

void tst_ZrqProtocolTester::init()
{
    // The base goes first, so that nothing it sets up can replace the cap and the handler set
    // below.
    LinkTestBase::init();
    // Closing the link waits for the listener's blocked read; keep that short.
    HidSimulator::setReadTimeoutCap(20);
    // A test may put its own handler in place until the next init(): the mixed-outcome run wraps
    // this one to leave two frames unanswered.
    HidSimulator::setReplyHandler(deviceReply);
}

void tst_ZrqProtocolTester::cleanupTestCase()
{
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

void tst_ZrqProtocolTester::statisticsTexts_data()
{
    QTest::addColumn<quint64>("succeeded");
    QTest::addColumn<quint64>("written");
    QTest::addColumn<int>("totalTime");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("average");

    QTest::newRow("nothing written") << quint64(0) << quint64(0) << 0 << "0%"
                                     << "0";
    QTest::newRow("three of four") << quint64(3) << quint64(4) << 120 << "75%"
                                   << "30 ms";
    QTest::newRow("two of three") << quint64(2) << quint64(3) << 100 << "66.6667%"
                                  << "33.3333 ms";
    QTest::newRow("all") << quint64(7) << quint64(7) << 7000 << "100%"
                         << "1000 ms";
    // A count beyond 32 bits (5,000,000,000 against 4,294,967,295). With writes but no time the
    // average has its unit, unlike in the row where nothing was written.
    QTest::newRow("none of many") << quint64(0) << quint64(5000000000ULL) << 0 << "0%"
                                  << "0 ms";
}

void tst_ZrqProtocolTester::statisticsTexts()
{
    QFETCH(quint64, succeeded);
    QFETCH(quint64, written);
    QFETCH(int, totalTime);
    QFETCH(QString, rate);
    QFETCH(QString, average);

    QCOMPARE(ZrqProtocolTester::successRateText(succeeded, written), rate);
    QCOMPARE(ZrqProtocolTester::averageTimeText(totalTime, written), average);
}

// The bench's getters show the processor's values and its setters write through to it, with a
// signal when the value differs.
void tst_ZrqProtocolTester::intervalAndTimeoutAreTheProcessors()
{
    LinkFixture link;
    ZrqProtocolTester bench;
    bench.setRequestProcessor(link.processor);
    QSignalSpy intervalChanged(&bench, &ZrqProtocolTester::intervalChanged);
    QSignalSpy timeoutChanged(&bench, &ZrqProtocolTester::timeoutChanged);

    QCOMPARE(bench.interval(), 10);
    QCOMPARE(bench.timeout(), 300);
    // Each value is set twice: the second call finds it in place and must not signal, so both
    // spies end at 1.
    bench.setInterval(25);
    bench.setInterval(25);
    bench.setTimeout(120);
    bench.setTimeout(120);
    QCOMPARE(link.processor->writeInterval(), 25);
    QCOMPARE(std::as_const(*link.processor).replyTimeout(), 120);
    QCOMPARE(intervalChanged.count(), 1);
    QCOMPARE(timeoutChanged.count(), 1);

    // A value changed behind the bench's back is compared as it stands.
    link.processor->setWriteInterval(10);
    // The processor now holds 10 while the bench last wrote 25. Setting 10 must count as no
    // change; compared with a remembered 25 it would signal and the spy would show 2.
    QCOMPARE(bench.property("interval").toInt(), 10);
    bench.setInterval(10);
    QCOMPARE(intervalChanged.count(), 1);
}

// One run of seven requests: four successes, two time-outs and one write error. The failed one
// never left, so 6 were written and the rate is 4 / 6, "66.6667%", although 7 were queued.
void tst_ZrqProtocolTester::stressRunCountsMixedOutcomesAndEndsWithFinalText()
{
    LinkFixture link;
    QVERIFY(link.connectDevice());
    // Connecting may leave frames in the record; the comparison with six status reads at the end
    // has to start from none.
    HidSimulator::clearReceivedFrames();

    // Requests 3 and 5 go unanswered; request 7 cannot be written.
    std::atomic<int> frames {0};
    // Frames are numbered from 1 as they reach the device. The counter is atomic so that the
    // handler may run on another thread than the test.
    HidSimulator::setReplyHandler([&frames](const HidSimulatorFrame& request) {
        const int n = ++frames;
        return n == 3 || n == 5 ? QList<QByteArray>() : deviceReply(request);
    });
    // The argument is the number of writes that still succeed: 6 lets requests 1 to 6 out and
    // fails the seventh.
    HidSimulator::setFaultWriteError(6);

    ZrqProtocolTester bench;
    bench.setRequestProcessor(link.processor);
    bench.setTimeout(kMixedReplyTimeoutMs);
    Recorder record(&bench);
    // End the run after the seventh request: the flag is read when that request has ended.
    QObject::connect(&bench, &ZrqProtocolTester::debugMessageChanged, &record.context, [&bench] {
        // After the sixth outcome the seventh request is still to come. The call is queued so that
        // the flag changes after the bench has dealt with the sixth; changed at once, it could end
        // the run there, without the write error.
        if (ended(bench) == 6)
            QMetaObject::invokeMethod(
                &bench, [&bench] { bench.setRunForever(false); }, Qt::QueuedConnection);
    });
    QList<QString> expectedTexts;
    // Runs in the same emission as the Recorder's lambda, so the counters are those the shown text
    // was made from, and entry i of both lists belongs to the same message.
    QObject::connect(
        &bench, &ZrqProtocolTester::debugMessageChanged, &record.context, [&bench, &expectedTexts] {
            expectedTexts << (bench.debugMessage().startsWith("Test completed")
                    ? expectedFinal(bench)
                    : expectedProgress(bench));
        });

    bench.startTest();
    // The state and runForever change before startTest() returns; the first post needs the event
    // loop.
    QCOMPARE(record.states, QStringList {"Working"});
    QVERIFY(bench.runForever());
    // The first request goes out 10 ms later.
    QCOMPARE(bench.queuedCount(), quint64(0));
    QCOMPARE(link.processor->queuedCount(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(bench.stateString(), QStringLiteral("Idle"), 10000);
    QCOMPARE(record.states, (QStringList {"Working", "Idle"}));
    QCOMPARE(bench.queuedCount(), quint64(7));
    QCOMPARE(bench.writtenCount(), quint64(6));
    QCOMPARE(bench.succeededCount(), quint64(4));
    QCOMPARE(bench.timeoutCount(), quint64(2));
    QCOMPARE(bench.errorCount(), quint64(1));
    QCOMPARE(bench.successRate(), QStringLiteral("66.6667%"));
    QVERIFY(bench.totalTime() >= 0);

    // One progress text per ended request, then the final text.
    QCOMPARE(record.messages.size(), 7);
    // Seven requests give six progress texts and one final text: the last outcome goes straight to
    // the final text.
    QCOMPARE(record.messages, expectedTexts);
    // After request 3 there are two successes and one time-out for three written: 3 of 3, and a
    // rate of 2 / 3.
    QVERIFY(record.messages.at(2).startsWith("3 of 3, success rate: 66.6667%, avg time: "));
    QVERIFY(record.messages.at(2).endsWith(", errors: 0, timeouts: 1"));
    QVERIFY(
        record.messages.last().startsWith("Test completed, success rate: 66.6667%, avg time: "));
    QVERIFY(
        record.messages.last().endsWith(" ms, total queued: 7, total timeout: 2, total errors: 1"));
    QCOMPARE(bench.debugMessage(), bench.finalText());

    // Only the raw request went out, one at a time; every request was released.
    QCOMPARE(receivedBytes(), QVector<QByteArray>(6, kStatusRead).toList());
    // The request objects are deleted from the event loop, so their release has to be waited for.
    QTRY_COMPARE(bench.findChildren<ZrqRequest*>().size(), 0);
}

void tst_ZrqProtocolTester::communicationErrorIsCountedAndRunGoesOn()
{
    LinkFixture link;
    QVERIFY(link.connectDevice());
    ZrqProtocolTester bench;
    bench.setRequestProcessor(link.processor);

    // Two requests get through and the third write fails.
    HidSimulator::setFaultWriteError(2);
    bench.startTest();
    QTRY_VERIFY_WITH_TIMEOUT(bench.errorCount() >= 1, kHangMs);
    // Taken after the error, so that three further successes show the run has outlived it.
    const quint64 succeededAtError = bench.succeededCount();
    QTRY_VERIFY_WITH_TIMEOUT(bench.succeededCount() >= succeededAtError + 3, kHangMs);
    QCOMPARE(bench.state(), int(ZrqProtocolTester::State_Working));
    // At most the request in flight has not ended.
    QVERIFY(bench.queuedCount() - ended(bench) <= 1);

    bench.stopTest();
    QCOMPARE(bench.stateString(), QStringLiteral("Idle"));
}

void tst_ZrqProtocolTester::mergedStressRequestIsCountedAndRunGoesOn()
{
    // Not started: what is posted stays queued.
    ZrqRequest polling;
    // The same read as the bench's default request. Each post of the bench finds it in the queue,
    // is merged with it and ends as an error without being written.
    polling.setRequest(buildDeviceInfoReadRequest(0x04));
    LinkFixture link;
    QVERIFY(link.processor->postRequest(&polling, 0));

    ZrqProtocolTester bench;
    bench.setRequestProcessor(link.processor);
    Recorder record(&bench);
    bench.startTest();

    QTRY_VERIFY_WITH_TIMEOUT(bench.errorCount() >= 3, kHangMs);
    QCOMPARE(bench.state(), int(ZrqProtocolTester::State_Working));
    // The counts are unsigned: more errors than queued requests would wrap to a huge number and
    // fail here as well.
    QVERIFY(bench.queuedCount() - bench.errorCount() <= 1);
    QCOMPARE(bench.succeededCount() + bench.timeoutCount(), quint64(0));
    // The second text of the run. With nothing written, rate and average are the bare "0%" and
    // "0".
    QVERIFY(record.messages.contains(
        QStringLiteral("0 of 2, success rate: 0%, avg time: 0, errors: 2, timeouts: 0")));

    bench.stopTest();
    QCOMPARE(record.states, (QStringList {"Working", "Idle"}));
    // The application's read is still queued and untouched.
    QCOMPARE(link.processor->queuedCount(), 1);
    QCOMPARE(polling.status(), int(ZrqRequest::enStatus_Idle));
    QTRY_COMPARE(bench.findChildren<ZrqRequest*>().size(), 0);
    const quint64 errors = bench.errorCount();
    // Five intervals of 10 ms: a post still pending after stopTest() would raise the error count
    // in this time.
    QTest::qWait(50);
    QCOMPARE(bench.errorCount(), errors);
    // The processor still has polling queued, which is a local of this test, so the queue is
    // emptied before the two are destroyed.
    link.processor->clearAllQueues();
}

void tst_ZrqProtocolTester::stopDropsOnlyTheBenchRequestAndCompletesIt()
{
    ZrqRequest polling;
    polling.setRequest(buildOutputGainsReadRequest());
    ZrqRequest gains;
    gains.setRequest(buildOutputGainsWriteRequest({1, 2, 3}));
    LinkFixture link;
    QVERIFY(link.connectDevice());
    ZrqProtocolTester bench;
    bench.setRequestProcessor(link.processor);
    // Longer than the 1000 ms the first answer is held back below, so the read completes instead
    // of timing out.
    bench.setTimeout(3000);

    // The application's read is in flight (its answer comes late) and its write waits.
    HidSimulator::clearReceivedFrames();
    HidSimulator::setFaultLateReply(1000);
    QVERIFY(link.processor->postRequest(&polling, 0));
    // From here the read is in flight, and what is posted next has to wait behind it.
    QVERIFY(HidSimulator::waitForFrames(1, kHangMs));
    QVERIFY(link.processor->postRequest(&gains, 2));

    bench.startTest();
    QTRY_COMPARE(bench.queuedCount(), quint64(1));
    // The write and the bench's request; the read in flight is not in this number.
    QCOMPARE(link.processor->queuedCount(), 2);
    const QList<ZrqRequest*> own = bench.findChildren<ZrqRequest*>();
    QCOMPARE(own.size(), 1);
    // The pointer turns null when the dropped request is deleted, which is what the last check on
    // it waits for.
    QPointer<ZrqRequest> dropped(own.first());
    QSignalSpy droppedCompleted(dropped.data(), &ZrqRequest::completed);

    bench.stopTest();
    QCOMPARE(bench.stateString(), QStringLiteral("Idle"));
    // No event loop runs in between: stopTest() itself completes the dropped request, as NotSent,
    // and the deletion follows later.
    QCOMPARE(droppedCompleted.count(), 1);
    QCOMPARE(dropped->status(), int(ZrqRequest::enStatus_NotSent));
    QCOMPARE(link.processor->queuedCount(), 1);
    QTRY_VERIFY(dropped.isNull());

    // The application's requests go on and complete; the bench's never reaches the device.
    QTRY_COMPARE_WITH_TIMEOUT(gains.status(), int(ZrqRequest::enStatus_Completed), kHangMs);
    QCOMPARE(polling.status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(receivedBytes(),
        (QList<QByteArray> {buildOutputGainsReadFrame().byteArray(),
            buildOutputGainsWriteFrame({1, 2, 3}).byteArray()}));
    // The dropped request stays in the queued count but is neither a success, a time-out nor an
    // error.
    QCOMPARE(bench.queuedCount(), quint64(1));
    QCOMPARE(ended(bench), quint64(0));
}

void tst_ZrqProtocolTester::pauseHoldsTheRunAndResumeGoesOn()
{
    LinkFixture link;
    QVERIFY(link.connectDevice());
    ZrqProtocolTester bench;
    bench.setRequestProcessor(link.processor);
    Recorder record(&bench);

    bench.startTest();
    QTRY_VERIFY_WITH_TIMEOUT(bench.succeededCount() >= 2, kHangMs);
    bench.pauseTest();
    QCOMPARE(bench.stateString(), QStringLiteral("Paused"));
    QCOMPARE(
        bench.debugMessage(), QStringLiteral("Device disconnected, reconnect to restart testing"));

    // A request in flight is still counted, but none follows it.
    QTRY_COMPARE_WITH_TIMEOUT(ended(bench), bench.queuedCount(), kHangMs);
    const quint64 queuedWhilePaused = bench.queuedCount();
    // Ten intervals of 10 ms, in which a run that was not held would queue more requests.
    QTest::qWait(100);
    QCOMPARE(bench.queuedCount(), queuedWhilePaused);
    // One frame per queued request: the pause left nothing behind in the processor's queue.
    QCOMPARE(HidSimulator::receivedFrames().size(), int(queuedWhilePaused));
    QCOMPARE(
        bench.debugMessage(), QStringLiteral("Device disconnected, reconnect to restart testing"));

    bench.resumeTest();
    QCOMPARE(bench.debugMessage(), QStringLiteral("Test restarted"));
    QCOMPARE(bench.stateString(), QStringLiteral("Working"));
    // Counters go on from where they were.
    QTRY_VERIFY_WITH_TIMEOUT(bench.succeededCount() >= queuedWhilePaused + 2, kHangMs);

    // Resumed without runForever: the final text, Idle, then one more request and the end.
    bench.pauseTest();
    QTRY_COMPARE_WITH_TIMEOUT(ended(bench), bench.queuedCount(), kHangMs);
    QSignalSpy runForeverChanged(&bench, &ZrqProtocolTester::runForeverChanged);
    bench.setRunForever(false);
    QCOMPARE(runForeverChanged.count(), 1);
    // Taken before the resume, which shows this text first; the extra request then moves the
    // counters on.
    const QString finalAtResume = bench.finalText();
    const quint64 queuedAtResume = bench.queuedCount();
    const int messagesBefore = record.messages.size();
    bench.resumeTest();
    // The state has to be back at Working when resumeTest() returns. A wait that ended on the Idle
    // passed on the way would leave the list below without its last two entries.
    QTRY_COMPARE_WITH_TIMEOUT(bench.stateString(), QStringLiteral("Idle"), kHangMs);

    QCOMPARE(record.states,
        (QStringList {"Working", "Paused", "Working", "Paused", "Idle", "Working", "Idle"}));
    QCOMPARE(bench.queuedCount(), queuedAtResume + 1);
    QCOMPARE(record.messages.mid(messagesBefore),
        (QStringList {finalAtResume, "Test restarted", bench.finalText()}));
    QCOMPARE(bench.errorCount(), quint64(0));
}

void tst_ZrqProtocolTester::transitionsOutsideTheirStateDoNothing()
{
    LinkFixture link; // never started: the run's first request stays queued
    ZrqProtocolTester bench;
    bench.setRequestProcessor(link.processor);
    Recorder record(&bench);

    // None of the three applies to a bench that is Idle, so there must be no signal and no text.
    bench.stopTest();
    bench.resumeTest();
    bench.pauseTest();
    QVERIFY(record.states.isEmpty());
    QVERIFY(record.messages.isEmpty());
    QCOMPARE(bench.stateString(), QStringLiteral("Idle"));

    bench.startTest();
    QTRY_COMPARE(link.processor->queuedCount(), 1);
    // While Working, another start must not post a second request, and a resume has no pause to
    // end.
    bench.startTest();
    bench.resumeTest();
    QTest::qWait(50);
    QCOMPARE(record.states, QStringList {"Working"});
    QCOMPARE(bench.queuedCount(), quint64(1));
    QCOMPARE(link.processor->queuedCount(), 1);

    bench.stopTest();
    bench.stopTest();
    QCOMPARE(record.states, (QStringList {"Working", "Idle"}));
    QCOMPARE(link.processor->queuedCount(), 0);

    // A stop within the first post's delay cancels that post.
    bench.startTest();
    bench.stopTest();
    QTest::qWait(50);
    QCOMPARE(link.processor->queuedCount(), 0);
    // The earlier run left this count at 1 and a stop does not clear it, so 0 shows both that
    // startTest() resets the counters and that nothing was posted since.
    QCOMPARE(bench.queuedCount(), quint64(0));
}

void tst_ZrqProtocolTester::destroyedBenchLeavesNoRequestBehind()
{
    ZrqRequest next;
    next.setRequest(buildOutputGainsReadRequest());
    LinkFixture link;
    {
        ZrqProtocolTester bench;
        bench.setRequestProcessor(link.processor);
        bench.startTest();
        QTRY_COMPARE(link.processor->queuedCount(), 1);
    }
    // Read straight after the destructor, with no event loop in between: the bench takes its
    // waiting request out of the queue while it is being destroyed.
    QCOMPARE(link.processor->queuedCount(), 0);

    // In flight when the bench goes: the processor finishes it, and it releases itself.
    QVERIFY(link.connectDevice());
    HidSimulator::clearReceivedFrames();
    // One frame goes unanswered, so the request posted afterwards still gets its answer.
    HidSimulator::setFaultNoReply(1);
    QPointer<ZrqRequest> orphan;
    {
        ZrqProtocolTester bench;
        bench.setRequestProcessor(link.processor);
        // The time-out is written to the processor, so it still holds for the orphan when the
        // bench is gone.
        bench.setTimeout(kMixedReplyTimeoutMs);
        bench.startTest();
        QTRY_COMPARE_WITH_TIMEOUT(HidSimulator::receivedFrames().size(), 1, kHangMs);
        QCOMPARE(bench.findChildren<ZrqRequest*>().size(), 1);
        // Still a child of the bench here. To survive the bench it has to be released from it
        // before QObject deletes the children.
        orphan = bench.findChildren<ZrqRequest*>().first();
    }
    QVERIFY(orphan);
    // Completed on the processor's thread, maybe before this one looks.
    const CrossThreadCount completed(&next, &ZrqRequest::completed);
    // This request has to wait for the orphan's time-out, so its completion shows that the link
    // goes on working afterwards.
    QVERIFY(link.processor->postRequest(&next, 0));
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, kHangMs);
    QCOMPARE(next.status(), int(ZrqRequest::enStatus_Completed));
    QTRY_VERIFY(orphan.isNull());
}

// Each row names a slot, the fault set for it, the text left in debugMessage and the frame the
// device must have got. Unanswered reads show "Timeout" and an unanswered firmware status write
// shows "Error", while reset and lockOnBoot are done without an answer.
void tst_ZrqProtocolTester::oneShotRequestsShowTheirTexts_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("argument"); // for setFwStatus
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text"); // a regular expression
    QTest::addColumn<QByteArray>("frame"); // hex; empty when nothing reaches the device

    QTest::newRow("device type") << QByteArray("getDeviceType") << 0 << ""
                                 << "Device status is ZRQ-1" << QByteArray("550003000100ffa7");
    QTest::newRow("serial number") << QByteArray("getSN") << 0 << ""
                                   << "Device SN is SN0042" << QByteArray("550003000102ffa5");
    QTest::newRow("device status") << QByteArray("getStatus") << 0 << ""
                                   << "Device status is OK" << QByteArray("550003000104ffa3");
    QTest::newRow("firmware status")
        << QByteArray("getFwStatus") << 0 << ""
        << "Fw status is 7, executed in \\d+ ms" << QByteArray("550003000200ffa6");
    // A refused request still gets a frame back, which the text quotes; its last four hex digits
    // are left open.
    QTest::newRow("firmware status nacked")
        << QByteArray("getFwStatus") << 0 << "nack"
        << "Fw status reply too short: 550003c00200[0-9a-f]{4}" << QByteArray("550003000200ffa6");
    // 129 is 0x81 in decimal. This value goes out in a longer frame than the 0x01 of the next row,
    // so both forms are covered.
    QTest::newRow("set firmware status 0x81")
        << QByteArray("setFwStatus") << 0x81 << ""
        << "Fw status set to 129" << QByteArray("55000a01020081100000000000ff0d");
    QTest::newRow("set firmware status 0x01") << QByteArray("setFwStatus") << 0x01 << ""
                                              << "Fw status set to 1"
                                              << QByteArray("5500040102"
                                                            "0001"
                                                            "ffa3");
    QTest::newRow("set firmware status unanswered")
        << QByteArray("setFwStatus") << 0x01 << "noReply"
        << "Error" << QByteArray("55000401020001ffa3");
    QTest::newRow("read block") << QByteArray("readBlock") << 0 << ""
                                << "Fw block #0 read in \\d+ ms"
                                << QByteArray("55000400020100ffa4");
    QTest::newRow("read block unanswered") << QByteArray("readBlock") << 0 << "noReply"
                                           << "Timeout" << QByteArray("55000400020100ffa4");
    QTest::newRow("status unanswered") << QByteArray("getStatus") << 0 << "noReply"
                                       << "Timeout" << QByteArray("550003000104ffa3");
    QTest::newRow("reset") << QByteArray("reset") << 0 << "noReply"
                           << "Reset done" << QByteArray("5500020100ffa8");
    QTest::newRow("lock on boot") << QByteArray("lockOnBoot") << 0 << "noReply"
                                  << "Reset done" << QByteArray("5500020000ffa9");
    QTest::newRow("serial number, device gone") << QByteArray("getSN") << 0 << "unplugged"
                                                << "Not Sent" << QByteArray();
    QTest::newRow("reset, device gone") << QByteArray("reset") << 0 << "unplugged"
                                        << "Not Sent" << QByteArray();
}

void tst_ZrqProtocolTester::oneShotRequestsShowTheirTexts()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, argument);
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QFETCH(QByteArray, frame);

    LinkFixture link;
    QVERIFY(link.connectDevice());
    ZrqProtocolTester bench;
    bench.setRequestProcessor(link.processor);
    bench.setTimeout(kMixedReplyTimeoutMs);
    HidSimulator::clearReceivedFrames();
    if (fault == "noReply") {
        HidSimulator::setFaultNoReply(1);
    } else if (fault == "nack") {
        HidSimulator::setFaultNack(1);
    } else if (fault == "unplugged") {
        // Counting starts before the device is pulled, so a signal from another thread is not
        // missed. The slot is called after the processor has reported the loss.
        const CrossThreadCount disconnected(link.processor, &ZrqRequestProcessor::zrqDisconnected);
        HidSimulator::unplug();
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, kHangMs);
    }

    // Called by name, so the argument's type has to match the slot's signature: the int from the
    // table is narrowed to uchar, and 0x81 stays 129.
    const bool invoked = slot == "setFwStatus"
        ? QMetaObject::invokeMethod(&bench, slot.constData(), Q_ARG(uchar, uchar(argument)))
        : QMetaObject::invokeMethod(&bench, slot.constData());
    QVERIFY(invoked);

    const QRegularExpression expected(QRegularExpression::anchoredPattern(text));
    // Checked right after the call: a one-shot slot returns when its request has ended and its
    // text is set.
    QVERIFY2(expected.match(bench.debugMessage()).hasMatch(), qPrintable(bench.debugMessage()));
    const QList<QByteArray> received = receivedBytes();
    if (frame.isEmpty()) {
        QVERIFY(received.isEmpty());
    } else {
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().toHex(), frame);
    }
    // None of these slots writes a block, so the index stays where it began.
    QCOMPARE(int(bench.nextBlockId()), 0);
}

void tst_ZrqProtocolTester::blockIndexWrapsAfterEightWritesWhateverTheirStatus()
{
    LinkFixture link;
    QVERIFY(link.connectDevice());
    ZrqProtocolTester bench;
    bench.setRequestProcessor(link.processor);
    bench.setTimeout(kMixedReplyTimeoutMs);
    QSignalSpy nextBlockIdChanged(&bench, &ZrqProtocolTester::nextBlockIdChanged);
    HidSimulator::clearReceivedFrames();
    // The first three frames, blocks 0 to 2, stay unanswered.
    HidSimulator::setFaultNoReply(3);

    QStringList texts;
    for (int i = 0; i < 8; ++i) {
        bench.writeBlock();
        texts << bench.debugMessage();
        // The index moves on after an error as after a success, and block 7 is followed by (7 + 1)
        // % 8 = 0.
        QCOMPARE(bench.property("nextBlockId").toInt(), (i + 1) % 8);
    }
    QCOMPARE(nextBlockIdChanged.count(), 8);
    // The device has not shown that it names its blocks: nothing tells block 3's Ack from the
    // answer still owed since block 0's time-out, so it is taken for that, and block 3 times out
    // too.
    QCOMPARE(texts,
        (QStringList {"Error", "Error", "Error", "Error", "Fw block #4 written",
            "Fw block #5 written", "Fw block #6 written", "Fw block #7 written"}));

    // Blocks 0 to 7 of 512 zero bytes, behind the main-block selector.
    const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
    QCOMPARE(frames.size(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(frames.at(i).data.size(), 514);
        // The index is one byte, so block 5 gives "0105"; with these 2 bytes in front, 512 bytes
        // of block make 514.
        QCOMPARE(frames.at(i).data.left(2).toHex(),
            "01" + QByteArray::number(i, 16).rightJustified(2, '0'));
        QCOMPARE(frames.at(i).data.mid(2), QByteArray(512, '\0'));
    }

    bench.readBlock();
    QVERIFY(bench.debugMessage().startsWith("Fw block #0 read in "));
    QCOMPARE(int(bench.nextBlockId()), 0);

    // A write that fails on the link shows nothing and keeps the index.
    bench.writeBlock();
    QCOMPARE(int(bench.nextBlockId()), 1);
    // With 0 the very next write fails. Unlike a time-out this keeps the index, so the changes add
    // up to 8 from the loop and 1 from the write before.
    HidSimulator::setFaultWriteError(0);
    // Emptied so that showing nothing can be told from the previous write's text.
    bench.setDebugMessage(QString());
    bench.writeBlock();
    QCOMPARE(bench.debugMessage(), QString());
    QCOMPARE(int(bench.nextBlockId()), 1);
    QCOMPARE(nextBlockIdChanged.count(), 9);
}

void tst_ZrqProtocolTester::benchWithoutProcessorIsSafeFromQml()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import com.orvi.qmlcomponents 1.0\n"
                      "ZrqProtocolTester { interval: 25; timeout: 40; maxRetry: 2 }\n",
        QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* bench = qobject_cast<ZrqProtocolTester*>(object.data());
    QVERIFY(bench);

    // The assigned 25 and 40 have no processor to go to, so both read 0; maxRetry does not depend
    // on one and keeps its 2.
    QCOMPARE(bench->property("interval").toInt(), 0);
    QCOMPARE(bench->property("timeout").toInt(), 0);
    QCOMPARE(bench->property("maxRetry").toInt(), 2);
    QCOMPARE(bench->property("stateString").toString(), QStringLiteral("Idle"));
    QCOMPARE(bench->property("successRate").toString(), QStringLiteral("0%"));
    QCOMPARE(bench->property("rawTestRequest").toString(), QStringLiteral("550003000104ffa3"));
    QCOMPARE(bench->property("rawCustomRequest").toString(), QStringLiteral("550003000104ffa3"));
    QCOMPARE(bench->property("nextBlockId").toInt(), 0);
    QCOMPARE(bench->property("runForever").toBool(), false);
    QCOMPARE(bench->property("debugMessage").toString(), QString());

    QSignalSpy stateChanged(bench, &ZrqProtocolTester::stateChanged);
    const QList<QByteArray> sending {"startTest()", "resetUart()", "reset()", "lockOnBoot()",
        "getDeviceType()", "getSN()", "getStatus()", "getFwStatus()", "setFwStatus(1)",
        "writeBlock()", "readBlock()", "onPostTestRequest()"};
    for (const QByteArray& call : sending) {
        // Cleared for each call, so the notice seen afterwards comes from this call and not from
        // the one before.
        bench->setDebugMessage(QString());
        QQmlExpression expression(engine.rootContext(), bench, QString::fromLatin1(call));
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
        QVERIFY2(bench->debugMessage() == kNoProcessor, call.constData());
    }
    // With no run and no request these have nothing to act on; they must not raise an error in
    // QML, and their text is not compared.
    for (const char* call : {"stopTest()", "pauseTest()", "resumeTest()", "onRequestWritten()",
             "onRequestCompleted()"}) {
        QQmlExpression expression(engine.rootContext(), bench, QString::fromLatin1(call));
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    }
    // startTest() was among the calls and must not have left Idle.
    QCOMPARE(stateChanged.count(), 0);
    QCOMPARE(bench->stateString(), QStringLiteral("Idle"));
    QCOMPARE(bench->nextBlockId(), uchar(0));
    QCOMPARE(bench->queuedCount(), quint64(0));
    QCOMPARE(bench->writtenCount(), quint64(0));
}

// The test class is declared in a .cpp, so its moc file has to be included after it for the
// meta-object to be built.
QTEST_MAIN(tst_ZrqProtocolTester)
#include "tst_zrqprotocoltester.moc"
