#include "CrossThreadCount.h"
#include "HidSimulator.h"
#include "HidSimulatorAckResponder.h"
#include "HidSimulatorFrameCodec.h"
#include "HidSimulatorResponder.h"
#include "LinkFixture.h"
#include "LinkTestBase.h"
#include "QLoggerManager.h"
#include "QRawData.h"
#include "ThreadHold.h"
#include "UsbHidUart.h"
#include "ZrqMessageGeneric.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolCodec.h"
#include "ZrqProtocolTypes.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QStandardPaths>
#include <QStateMachine>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QString kModule = QStringLiteral("ZrqRequestProcessor");
constexpr int kWriteIntervalMs = 10;
constexpr int kReplyTimeoutMs = 300;
// Where the exact reply time-out does not matter.
constexpr int kShortReplyTimeoutMs = 60;
constexpr int kLongReplyTimeoutMs = 5000;
// The queue limit of priorities 0 to 2.
constexpr int kQueueLimit = 5000;
// Enough for anything that should happen at once, even under the sanitizers.
constexpr int kPromptMs = 2000;

ZrqMessageGeneric readOfDeviceInfo(quint8 selector)
{
    return buildDeviceInfoReadRequest(selector);
}

QString hexOf(const ZrqMessageGeneric& message)
{
    return encodeMessage(message).hexString();
}

QStringList receivedHex()
{
    QStringList frames;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames())
        frames.append(QString::fromLatin1(frame.bytes.toHex()));
    return frames;
}

// Milliseconds between consecutive frames the device received.
QList<double> gapsBetweenFramesMs()
{
    const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
    QList<double> gaps;
    for (int i = 1; i < frames.size(); ++i)
        gaps.append((frames.at(i).elapsedUs - frames.at(i - 1).elapsedUs) / 1000.0);
    return gaps;
}

// When requests were taken for writing: their posted() is emitted on the processor's thread
// right after the dequeue.
class DequeueTimes
{
public:
    DequeueTimes() { m_clock.start(); }

    void track(ZrqRequest* request)
    {
        QObject::connect(
            request, &ZrqRequest::posted, request,
            [this] {
                QMutexLocker lock(&m_mutex);
                m_times.append(m_clock.nsecsElapsed());
            },
            Qt::DirectConnection);
    }

    qint64 now() const { return m_clock.nsecsElapsed(); }

    QVector<qint64> times() const
    {
        QMutexLocker lock(&m_mutex);
        return m_times;
    }

private:
    QElapsedTimer m_clock;
    mutable QMutex m_mutex;
    QVector<qint64> m_times;
};

double nsToMs(qint64 ns)
{
    return ns / 1e6;
}

// The device holds the next frame it receives inside the processor's write (the simulator asks
// it for its answer within the write) until released, and answers every frame as `answer` gives
// (by default as the default device does): whatever the test posts meanwhile waits behind that
// request, however slowly the test runs.
class WriteHold : public Hold
{
public:
    using Answer = std::function<QList<QByteArray>(const HidSimulatorFrame&)>;

    explicit WriteHold(Answer answer = ackOf)
    {
        HidSimulator::setReplyHandler(
            [wait = waiter(), taken = std::make_shared<bool>(false), answer = std::move(answer)](
                const HidSimulatorFrame& frame) {
                // The simulator calls the answer one frame at a time.
                if (!*taken) {
                    *taken = true;
                    wait();
                }
                return answer(frame);
            });
    }

private:
    static QList<QByteArray> ackOf(const HidSimulatorFrame& frame)
    {
        return HidSimulatorAckResponder().respond(frame);
    }
};

// A processor on a worker thread, started and stopped as the device controller does.
class ProcessorFixture
{
public:
    explicit ProcessorFixture(int replyTimeoutMs = kReplyTimeoutMs, bool startWorker = true)
    {
        processor = new ZrqRequestProcessor(false);
        processor->setReplyTimeout(replyTimeoutMs);
        processor->moveToThread(&worker);
        QObject::connect(&worker, &QThread::started, processor, &ZrqRequestProcessor::start);
        QObject::connect(processor, &ZrqRequestProcessor::finished, &worker, &QThread::quit);
        // Counted on the test's thread.
        QObject::connect(processor, &ZrqRequestProcessor::started, &context, [this] { ++started; });
        QObject::connect(
            processor, &ZrqRequestProcessor::zrqConnected, &context, [this] { ++connected; });
        QObject::connect(
            processor, &ZrqRequestProcessor::zrqDisconnected, &context, [this] { ++disconnected; });
        if (startWorker)
            worker.start();
    }

    ~ProcessorFixture()
    {
        shutDown();
        qDeleteAll(m_requests);
    }

    void shutDown()
    {
        if (!processor)
            return;
        if (m_blockerHold)
            m_blockerHold->release();
        processor->stop();
        worker.quit();
        worker.wait();
        delete processor;
        processor = nullptr;
    }

    bool waitStarted()
    {
        return QTest::qWaitFor([this] { return started == 1; }, kPromptMs);
    }

    // Starts detection and waits for the simulated device.
    bool connectDevice()
    {
        if (!waitStarted())
            return false;
        HidSimulator::addBridge();
        QMetaObject::invokeMethod(processor->monitor(), &ZrqMonitor::enable, Qt::QueuedConnection);
        return QTest::qWaitFor([this] { return connected == 1; }, 5000);
    }

    ZrqRequest* newRequest(const ZrqMessageGeneric& message, int maxRetry = 0)
    {
        auto* request = new ZrqRequest();
        request->setRequest(message);
        request->setMaxRetry(maxRetry);
        m_requests.append(request);
        return request;
    }

    // A read the device leaves unanswered, its write held until releaseBlocker(): the processor
    // is busy with it until it has timed out after its release. Null when the processor did not
    // reach its write.
    ZrqRequest* postBlocker(const ZrqMessageGeneric& message = buildMainStatusReadRequest())
    {
        m_blockerHold = std::make_unique<WriteHold>();
        HidSimulator::setFaultNoReply(1);
        ZrqRequest* blocker = newRequest(message);
        m_blockerWritten = std::make_unique<CrossThreadCount>(blocker, &ZrqRequest::written);
        processor->postRequest(blocker, 0);
        return m_blockerHold->waitHeld() ? blocker : nullptr;
    }

    // True once the blocker, let go, is written and waits for its reply.
    bool releaseBlocker()
    {
        m_blockerHold->release();
        return QTest::qWaitFor([this] { return m_blockerWritten->count() > 0; }, kPromptMs);
    }

    QThread worker;
    ZrqRequestProcessor* processor = nullptr;
    QObject context;
    int started = 0;
    int connected = 0;
    int disconnected = 0;

private:
    QList<ZrqRequest*> m_requests;
    std::unique_ptr<WriteHold> m_blockerHold;
    std::unique_ptr<CrossThreadCount> m_blockerWritten;
};

// Runs a function on a thread of its own.
class Sender
{
public:
    template<typename Function>
    explicit Sender(Function function)
    {
        m_thread.reset(QThread::create([this, function] {
            m_result = function();
            m_done = true;
        }));
        m_thread->start();
    }

    ~Sender() { m_thread->wait(); }

    bool waitDone(int timeoutMs) { return m_thread->wait(static_cast<unsigned long>(timeoutMs)); }
    bool done() const { return m_done.load(); }
    bool result() const { return m_result.load(); }

private:
    QScopedPointer<QThread> m_thread;
    std::atomic<bool> m_result {false};
    std::atomic<bool> m_done {false};
};

ZrqMessageGeneric distinctWrite(int index)
{
    // Unlike every other: the like test compares the data length and DATA_0.
    QRawData data;
    data.append(static_cast<unsigned char>(index % 256));
    data.append(index / 256, char(0));
    ZrqMessageGeneric message;
    message.setStartOfFrame(0x55);
    message.setCommandType(kZrqCommandWrite);
    message.setOperationCode(kZrqOpGainSettings);
    message.setData(data);
    return message;
}

QString hexOfText(const QString& text)
{
    return QString::fromLatin1(text.toLatin1().toHex());
}

// The gains the device of the late-answer tests refuses.
const QList<quint8> kRefusedGains {4, 5, 6};

// How that device answers a frame: a Device Info read with its selector and a byte of its own,
// a block write with its selector and id, a gains write with an Ack, or a Nack for the refused
// gains.
QByteArray answerOf(const HidSimulatorFrame& frame)
{
    QByteArray refused;
    for (const quint8 gain : kRefusedGains)
        refused.append(char(gain));
    if (frame.operationCode == kZrqOpGainSettings && frame.data.mid(1) == refused)
        return HidSimulatorResponder::nackFor(frame);
    QByteArray data = frame.data;
    if (frame.operationCode == kZrqOpDeviceInfo)
        data.append(char(0xA0 | frame.selector()));
    if (frame.operationCode == kZrqOpDeviceFirmware)
        data = data.left(2);
    return HidSimulatorResponder::ackFor(frame, data);
}

QByteArray answerOfHex(const QString& requestHex)
{
    const QByteArray bytes = QByteArray::fromHex(requestHex.toLatin1());
    return answerOf(HidSimulatorFrameCodec::decode(bytes).frame);
}

// The device of the late-answer tests, as a reply handler. It answers each frame at once (with
// `answer`), but the first frame that `late` matches, whose answer it sends as `sends` gives:
// each "now" (at once), "ahead" or "behind" (with the device's next answer, ahead of it or
// behind it) or a number n (n reply time-outs after the frame came). Each frame gets the reply
// time-out timeoutOf gives it (the handler runs within the processor's write, before the
// processor starts its timer).
class ScriptedDevice
{
public:
    using Answer = std::function<QByteArray(const HidSimulatorFrame&)>;
    using Timeout = std::function<int(int index, const HidSimulatorFrame&)>;

    ScriptedDevice(ZrqRequestProcessor* processor, const HidSimulatorFrameFilter& late,
        const QStringList& sends, Answer answer, Timeout timeoutOf)
        : m_processor(processor),
          m_late(late),
          m_sends(sends),
          m_answer(std::move(answer)),
          m_timeoutOf(std::move(timeoutOf))
    {
    }

    // The simulator calls it one frame at a time.
    QList<QByteArray> respond(const HidSimulatorFrame& frame)
    {
        m_processor->setReplyTimeout(m_timeoutOf(m_frames++, frame));
        QByteArray ahead;
        QByteArray behind;
        ahead.swap(m_ahead);
        behind.swap(m_behind);
        QByteArray now = m_answer(frame);
        if (!m_lateSeen && m_late.matches(frame)) {
            m_lateSeen = true;
            const QByteArray answer = now;
            now.clear();
            for (const QString& send : m_sends) {
                if (send == QLatin1String("now"))
                    now += answer;
                else if (send == QLatin1String("ahead"))
                    m_ahead += answer;
                else if (send == QLatin1String("behind"))
                    m_behind += answer;
                else
                    HidSimulator::sendToHost(answer, send.toInt() * kReplyTimeoutMs);
            }
        }
        const QByteArray stream = ahead + now + behind;
        return stream.isEmpty() ? QList<QByteArray>() : QList<QByteArray> {stream};
    }

private:
    ZrqRequestProcessor* const m_processor;
    const HidSimulatorFrameFilter m_late;
    const QStringList m_sends;
    const Answer m_answer;
    const Timeout m_timeoutOf;
    int m_frames = 0;
    bool m_lateSeen = false;
    QByteArray m_ahead;
    QByteArray m_behind;
};

HidSimulatorFrameFilter filterOf(const QString& requestHex)
{
    const HidSimulatorFrame frame
        = HidSimulatorFrameCodec::decode(QByteArray::fromHex(requestHex.toLatin1())).frame;
    return HidSimulatorFrameFilter::of((frame.commandType & 0x01) == 0
            ? HidSimulatorFrameFilter::Read
            : HidSimulatorFrameFilter::Write,
        frame.operationCode, frame.selector());
}

// "own" for a request completed with the answer expected, "timeout", or what else it ended
// with.
QString endOf(const ZrqRequest* request, const QByteArray& ownAnswer)
{
    if (request->status() == ZrqRequest::enStatus_Timeout)
        return QStringLiteral("timeout");
    if (request->status() != ZrqRequest::enStatus_Completed)
        return QStringLiteral("status %1").arg(request->status());
    const QByteArray reply = request->replyFrame().byteArray();
    return reply == ownAnswer
        ? QStringLiteral("own")
        : QStringLiteral("the reply %1").arg(QString::fromLatin1(reply.toHex()));
}

} // namespace

class tst_ZrqRequestProcessor : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startedMachineRestsWaitingForRequests();
    void readIsCompletedByItsAck();

    void higherPriorityIsServedFirst();
    void likeWriteWaitingAtSamePriorityTakesTheNewData();
    void likeReadWaitingAtSamePriorityIsDropped();
    void mergedReadKeepsTheRepostFlagThroughAFailure_data();
    void mergedReadKeepsTheRepostFlagThroughAFailure();
    void requestLikeTheOneInFlightIsQueued();
    void onlyRequestsStillWaitingAreMergedInto_data();
    void onlyRequestsStillWaitingAreMergedInto();
    void mergeFindsTheFirstLikeRequestStillWaiting();
    void queueLimitRefusesPostsAtEveryPriority();
    void priorityAbove3IsRefused();

    void writesAreAtLeastTheWriteIntervalApart();
    void requestAfterQuietPeriodIsWrittenWithoutDelay();
    void deviceSeesWritesAtLeastTheWriteIntervalApart();

    void everyAttemptWaitsTheFullReplyTimeout();
    void requestIsWrittenOnceMoreThanItsRetries_data();
    void requestIsWrittenOnceMoreThanItsRetries();
    void retriedRequestIsNeverMerged();
    void nackCompletesTheRequest();
    void unexpectedReplyIsLoggedAndRequestTimesOut();
    void noReplyRequestCompletesWhenWritten();
    void linkErrorFailsTheRequestInFlight();
    void linkErrorAfterAFailedWriteFailsTheRequestInFlight_data();
    void linkErrorAfterAFailedWriteFailsTheRequestInFlight();
    void replyBehindNoiseCompletesWithoutRetry_data();
    void replyBehindNoiseCompletesWithoutRetry();
    void lateReplyNeverCompletesAnotherRequest_data();
    void lateReplyNeverCompletesAnotherRequest();
    void blockWriteCompletesOnlyWithItsOwnAnswer_data();
    void blockWriteCompletesOnlyWithItsOwnAnswer();
    void doubledAnswerNeverCompletesTheNextLikeRead_data();
    void doubledAnswerNeverCompletesTheNextLikeRead();

    void unplugEndsQueuedRequestsOnePerWriteIntervalAndReplugWorks();
    void deviceBackAfterAnUnplugOwesNothing();

    void executeRequestResults_data();
    void executeRequestResults();
    void executeRequestMergedAtPriority3IsNotSent();
    void executedRequestMayBeDestroyedAtOnce();
    void stopDuringExecuteRequestReturnsFalse();
    void stopOrClearWakesSenderWaitingForCompletion_data();
    void stopOrClearWakesSenderWaitingForCompletion();
    void postAfterStopIsRefused();
    void stopBeforeItsMachineStartedKeepsItStopped();

    void pinNeverReachesTheLog();

private:
    QString logPath() const;
    QString logText() const;
    // Waits until every record queued so far is in the file.
    bool flushLog();

    QTemporaryDir m_dir;
};

void tst_ZrqRequestProcessor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    ZrqProtocolTypes::registerTypes();
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestinationFolder(m_dir.path());
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestination(QStringLiteral("processor"));
    // One file for the whole run: a test reads every line written during it.
    QLogger::QLoggerManager::getInstance()->overwriteMaxFileSize(1 << 30);
    // The processor's destination, as its constructor adds it.
    QLogger::QLoggerManager::getInstance()->addDestination(QString(), kModule,
        QLogger::LogLevel(-1), QString(), QLogger::LogMode(-1), QLogger::LogFileDisplay(-1),
        QLogger::LogMessageDisplays());
}

void tst_ZrqRequestProcessor::init()
{
    LinkTestBase::init();
    // Closing a link waits for the listener's blocked read; keep that short.
    HidSimulator::setReadTimeoutCap(20);
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Warning);
    // Each test sees only its own lines.
    QVERIFY(flushLog());
    QFile::remove(logPath());
}

void tst_ZrqRequestProcessor::cleanupTestCase()
{
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

QString tst_ZrqRequestProcessor::logPath() const
{
    return m_dir.filePath(QStringLiteral("logs/processor.log"));
}

QString tst_ZrqRequestProcessor::logText() const
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool tst_ZrqRequestProcessor::flushLog()
{
    return QLogger::QLoggerManager::getInstance()->flush();
}

void tst_ZrqRequestProcessor::startedMachineRestsWaitingForRequests()
{
    {
        // Through a const object: the non-const replyTimeout() is the signal of that name.
        const ZrqRequestProcessor fresh(false);
        QCOMPARE(fresh.replyTimeout(), kReplyTimeoutMs);
        QCOMPARE(fresh.writeInterval(), kWriteIntervalMs);
        QVERIFY(!fresh.isZrqConnected());
        QVERIFY(fresh.monitor() == nullptr);
    }
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Trace);
    ProcessorFixture fixture;
    QVERIFY(fixture.waitStarted());
    QVERIFY(flushLog());
    const QString log = logText();
    for (const QString& step : {QStringLiteral("Running"), QStringLiteral("Process queues"),
             QStringLiteral("Check for next request to process"),
             QStringLiteral("State machine started"), QStringLiteral("Waiting request to process")})
        QVERIFY2(log.count(QLatin1Char(' ') + step + QStringLiteral(" \n")) == 1, qPrintable(step));
    // start() again changes nothing.
    QMetaObject::invokeMethod(fixture.processor, &ZrqRequestProcessor::start, Qt::QueuedConnection);
    // Handled after that start(), and its started() would have reached the test before this.
    QMetaObject::invokeMethod(
        fixture.processor, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
    QCOMPARE(fixture.started, 1);
}

void tst_ZrqRequestProcessor::readIsCompletedByItsAck()
{
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    QVERIFY(fixture.processor->isZrqConnected());
    ZrqRequest* request = fixture.newRequest(readOfDeviceInfo(0x00));
    QStringList steps;
    QObject::connect(request, &ZrqRequest::posted, &fixture.context, [&] { steps << "posted"; });
    QObject::connect(request, &ZrqRequest::written, &fixture.context, [&] { steps << "written"; });
    QObject::connect(
        request, &ZrqRequest::completed, &fixture.context, [&] { steps << "completed"; });

    QVERIFY(fixture.processor->postRequest(request, 0));
    QTRY_COMPARE(request->status(), int(ZrqRequest::enStatus_Completed));
    QTRY_COMPARE(steps, (QStringList {"posted", "written", "completed"}));
    QCOMPARE(receivedHex(), QStringList {QStringLiteral("550003000100ffa7")});
    const ZrqMessageGeneric reply = request->reply();
    QCOMPARE(reply.commandType(), kZrqCommandAckRead);
    QCOMPARE(reply.operationCode(), kZrqOpDeviceInfo);
    QVERIFY(!reply.hasError());
    QVERIFY(request->writtenTime().isValid());
}

void tst_ZrqRequestProcessor::higherPriorityIsServedFirst()
{
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    ZrqRequest* blocker = fixture.postBlocker();
    QVERIFY(blocker);
    HidSimulator::clearReceivedFrames();

    QList<ZrqRequest*> reads;
    for (quint8 selector = 1; selector <= 3; ++selector) {
        reads.append(fixture.newRequest(readOfDeviceInfo(selector)));
        QVERIFY(fixture.processor->postRequest(reads.last(), 0));
    }
    ZrqRequest* write = fixture.newRequest(buildOutputGainsWriteRequest({1, 2, 3}));
    QVERIFY(fixture.processor->postRequest(write, 2));
    QVERIFY(fixture.releaseBlocker());

    QVERIFY(HidSimulator::waitForFrames(4, 5000));
    QTRY_COMPARE(reads.last()->status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(blocker->status(), int(ZrqRequest::enStatus_Timeout));
    QCOMPARE(receivedHex(),
        (QStringList {hexOf(buildOutputGainsWriteRequest({1, 2, 3})), hexOf(readOfDeviceInfo(1)),
            hexOf(readOfDeviceInfo(2)), hexOf(readOfDeviceInfo(3))}));
}

void tst_ZrqRequestProcessor::likeWriteWaitingAtSamePriorityTakesTheNewData()
{
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Trace);
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    QVERIFY(fixture.postBlocker());
    HidSimulator::clearReceivedFrames();

    ZrqRequest* queued = fixture.newRequest(buildOutputGainsWriteRequest({1, 2, 3}));
    ZrqRequest* newer = fixture.newRequest(buildOutputGainsWriteRequest({9, 9, 9}));
    ZrqRequest* otherPriority = fixture.newRequest(buildOutputGainsWriteRequest({7, 7, 7}));
    QVERIFY(fixture.processor->postRequest(queued, 2));
    QVERIFY(fixture.processor->postRequest(newer, 2));
    QCOMPARE(newer->status(), int(ZrqRequest::enStatus_Merged));
    QVERIFY(fixture.processor->postRequest(otherPriority, 0));
    QCOMPARE(otherPriority->status(), int(ZrqRequest::enStatus_Idle));
    QVERIFY(fixture.releaseBlocker());

    QTRY_COMPARE(otherPriority->status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(queued->status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(newer->status(), int(ZrqRequest::enStatus_Merged));
    QCOMPARE(receivedHex(),
        (QStringList {hexOf(buildOutputGainsWriteRequest({9, 9, 9})),
            hexOf(buildOutputGainsWriteRequest({7, 7, 7}))}));
    QVERIFY(flushLog());
    QVERIFY(logText().contains(
        QStringLiteral(" Merging request, changing data from 40010203 to 40090909 \n")));
}

void tst_ZrqRequestProcessor::likeReadWaitingAtSamePriorityIsDropped()
{
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Trace);
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    QVERIFY(fixture.postBlocker());
    HidSimulator::clearReceivedFrames();

    ZrqRequest* first = fixture.newRequest(buildOutputGainsReadRequest());
    ZrqRequest* second = fixture.newRequest(buildOutputGainsReadRequest());
    QVERIFY(fixture.processor->postRequest(first, 0));
    QVERIFY(fixture.processor->postRequest(second, 0));
    QCOMPARE(second->status(), int(ZrqRequest::enStatus_Merged));
    QVERIFY(fixture.releaseBlocker());

    QTRY_COMPARE(first->status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(receivedHex(), QStringList {hexOf(buildOutputGainsReadRequest())});
    QVERIFY(flushLog());
    QVERIFY(!logText().contains(QStringLiteral("Merging request")));
}

void tst_ZrqRequestProcessor::mergedReadKeepsTheRepostFlagThroughAFailure_data()
{
    QTest::addColumn<bool>("queuedRepost");
    QTest::addColumn<bool>("mergedRepost");

    QTest::newRow("polled read queued, reposting read merged") << false << true;
    QTest::newRow("reposting read queued, polled read merged") << true << false;
    QTest::newRow("neither reposts") << false << false;
}

void tst_ZrqRequestProcessor::mergedReadKeepsTheRepostFlagThroughAFailure()
{
    QFETCH(bool, queuedRepost);
    QFETCH(bool, mergedRepost);

    // A slow device: the like read waits behind one in flight.
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    QVERIFY(fixture.postBlocker());
    ZrqRequest* queued = fixture.newRequest(readOfDeviceInfo(0x05));
    queued->setRepostOnFail(queuedRepost);
    ZrqRequest* merged = fixture.newRequest(readOfDeviceInfo(0x05));
    merged->setRepostOnFail(mergedRepost);
    QVERIFY(fixture.processor->postRequest(queued, 0));
    QVERIFY(fixture.processor->postRequest(merged, 0));
    QCOMPARE(merged->status(), int(ZrqRequest::enStatus_Merged));

    // The read that stands for both fails; its sender must know whether to post it again.
    HidSimulator::setFaultNack(1);
    QVERIFY(fixture.releaseBlocker());
    QTRY_COMPARE(queued->status(), int(ZrqRequest::enStatus_Completed));
    QVERIFY(queued->reply().hasError());
    QCOMPARE(queued->repostOnFail(), queuedRepost || mergedRepost);
}

void tst_ZrqRequestProcessor::requestLikeTheOneInFlightIsQueued()
{
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    ZrqRequest* inFlight = fixture.postBlocker(buildOutputGainsWriteRequest({1, 2, 3}));
    QVERIFY(inFlight);

    ZrqRequest* like = fixture.newRequest(buildOutputGainsWriteRequest({4, 5, 6}), 1);
    QVERIFY(fixture.processor->postRequest(like, 0));
    QCOMPARE(like->status(), int(ZrqRequest::enStatus_Idle));
    QVERIFY(fixture.releaseBlocker());
    QTRY_COMPARE_WITH_TIMEOUT(
        like->status(), int(ZrqRequest::enStatus_Completed), LinkFixture::kAnsweredReplyTimeoutMs);
    QCOMPARE(inFlight->status(), int(ZrqRequest::enStatus_Timeout));
    QCOMPARE(inFlight->request().data(), buildOutputGainsWriteRequest({1, 2, 3}).data());
    // The first answer to the second write cannot be told from the first write's, which is still
    // owed: its retry is answered.
    QCOMPARE(receivedHex(),
        (QStringList {hexOf(buildOutputGainsWriteRequest({1, 2, 3})),
            hexOf(buildOutputGainsWriteRequest({4, 5, 6})),
            hexOf(buildOutputGainsWriteRequest({4, 5, 6}))}));
}

void tst_ZrqRequestProcessor::onlyRequestsStillWaitingAreMergedInto_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::addColumn<bool>("otherStays");

    QTest::newRow("taken for writing") << "take" << true;
    QTest::newRow("removed") << "remove" << true;
    QTest::newRow("its queue cleared") << "clearQueue" << false;
    QTest::newRow("all queues cleared") << "clearAll" << false;
}

void tst_ZrqRequestProcessor::onlyRequestsStillWaitingAreMergedInto()
{
    QFETCH(QString, leaving);
    QFETCH(bool, otherStays);

    // Never started: posts wait in the queues.
    ZrqRequestProcessor processor(false);
    QList<ZrqRequest*> requests;
    auto post = [&](const ZrqMessageGeneric& message, quint8 priority = 2) {
        auto* request = new ZrqRequest();
        request->setRequest(message);
        requests.append(request);
        return processor.postRequest(request, priority) ? request : nullptr;
    };
    auto withSecondByte = [](ZrqMessageGeneric message, quint8 value) {
        QRawData data = message.data();
        data.append(static_cast<unsigned char>(value));
        message.setData(data);
        return message;
    };
    // Alike: the same selector (DATA_0) and length, other data.
    const ZrqMessageGeneric first = withSecondByte(distinctWrite(1), 0x10);
    const ZrqMessageGeneric firstAgain = withSecondByte(distinctWrite(1), 0x20);
    const ZrqMessageGeneric firstOnceMore = withSecondByte(distinctWrite(1), 0x30);
    const ZrqMessageGeneric other = withSecondByte(distinctWrite(2), 0x10);
    const ZrqMessageGeneric otherAgain = withSecondByte(distinctWrite(2), 0x20);

    ZrqRequest* leaver = post(first);
    ZrqRequest* stayer = post(other);
    QVERIFY(leaver && stayer);
    // Like requests at another priority are never merged with.
    ZrqRequest* elsewhere = post(firstOnceMore, 1);
    QVERIFY(elsewhere);
    QCOMPARE(elsewhere->status(), int(ZrqRequest::enStatus_Idle));

    if (leaving == "take") {
        QCOMPARE(processor.takeNextRequest(), leaver);
    } else if (leaving == "remove") {
        QVERIFY(processor.removeRequest(leaver));
    } else if (leaving == "clearQueue") {
        processor.clearQueue(2);
    } else {
        processor.clearAllQueues();
        // Priority 1 was cleared too.
        QCOMPARE(elsewhere->status(), int(ZrqRequest::enStatus_NotSent));
    }

    // A like request is queued anew once the first left, and the next like one merges into it.
    ZrqRequest* successor = post(firstAgain);
    QVERIFY(successor);
    QCOMPARE(successor->status(), int(ZrqRequest::enStatus_Idle));
    ZrqRequest* merged = post(firstOnceMore);
    QVERIFY(merged);
    QCOMPARE(merged->status(), int(ZrqRequest::enStatus_Merged));
    QCOMPARE(successor->request().data(), firstOnceMore.data());

    // The request that stayed still takes what is like it.
    ZrqRequest* otherPost = post(otherAgain);
    QVERIFY(otherPost);
    QCOMPARE(otherPost->status(),
        int(otherStays ? ZrqRequest::enStatus_Merged : ZrqRequest::enStatus_Idle));
    QCOMPARE((otherStays ? stayer : otherPost)->request().data(), otherAgain.data());

    // Served in queue order, each once.
    QList<ZrqRequest*> served;
    while (ZrqRequest* next = processor.takeNextRequest())
        served.append(next);
    QList<ZrqRequest*> expected = otherStays ? QList<ZrqRequest*> {stayer, successor}
                                             : QList<ZrqRequest*> {successor, otherPost};
    if (leaving != "clearAll")
        expected.append(elsewhere);
    QCOMPARE(served, expected);
    processor.stop();
    qDeleteAll(requests);
}

// Posts of a few kinds at two priorities among takes, removals and cleared queues, beside a walk
// of each queue from its head as the merge is defined: every post merges into the same request
// (a write hands it its data) or is queued, and the queues serve the same requests in order.
void tst_ZrqRequestProcessor::mergeFindsTheFirstLikeRequestStillWaiting()
{
    constexpr int kSteps = 4000;
    constexpr int kKinds = 5;
    constexpr quint8 kPriorities[] = {0, 2};
    // Never started: posts wait in the queues.
    ZrqRequestProcessor processor(false);
    std::vector<std::unique_ptr<ZrqRequest>> requests;
    QMap<quint8, QList<ZrqRequest*>> walked;
    QRandomGenerator random(7);
    const auto kindOf = [](const ZrqRequest* request) {
        return int(request->requestMessage().data().at(0));
    };
    int merges = 0;
    for (int step = 0; step < kSteps; ++step) {
        const quint8 priority = kPriorities[random.bounded(2)];
        QList<ZrqRequest*>& queue = walked[priority];
        const int action = random.bounded(20);
        if (action < 12) {
            // A write of a kind (DATA_0) with data of its own behind it.
            ZrqMessageGeneric message = distinctWrite(random.bounded(kKinds));
            QRawData data = message.data();
            data.append(static_cast<unsigned short>(step), true);
            message.setData(data);
            requests.push_back(std::make_unique<ZrqRequest>());
            ZrqRequest* request = requests.back().get();
            request->setRequest(message);
            ZrqRequest* like = nullptr;
            for (ZrqRequest* waiting : qAsConst(queue)) {
                if (kindOf(waiting) == kindOf(request)) {
                    like = waiting;
                    break;
                }
            }
            QVERIFY(processor.postRequest(request, priority));
            if (like) {
                QCOMPARE(request->status(), int(ZrqRequest::enStatus_Merged));
                QCOMPARE(like->requestMessage().data().hexString(), data.hexString());
                ++merges;
            } else {
                QCOMPARE(request->status(), int(ZrqRequest::enStatus_Idle));
                queue.append(request);
            }
        } else if (action < 17) {
            ZrqRequest* expected = nullptr;
            if (!walked[2].isEmpty())
                expected = walked[2].takeFirst();
            else if (!walked[0].isEmpty())
                expected = walked[0].takeFirst();
            QCOMPARE(processor.takeNextRequest(), expected);
        } else if (action < 19) {
            if (queue.isEmpty())
                continue;
            ZrqRequest* leaving = queue.takeAt(random.bounded(queue.size()));
            QVERIFY(processor.removeRequest(leaving));
        } else {
            processor.clearQueue(priority);
            queue.clear();
        }
        QCOMPARE(processor.queuedCount(), walked[0].size() + walked[2].size());
    }
    // The walk took every turn: merges, queues long and short.
    QVERIFY(merges > kSteps / 10);
    processor.stop();
}

void tst_ZrqRequestProcessor::queueLimitRefusesPostsAtEveryPriority()
{
    // Never started: posts wait in the queues.
    ZrqRequestProcessor processor(false);
    QList<ZrqRequest*> requests;
    auto add = [&requests](const ZrqMessageGeneric& message) {
        auto* request = new ZrqRequest();
        request->setRequest(message);
        requests.append(request);
        return request;
    };
    for (int i = 0; i < kQueueLimit - 1; ++i)
        QVERIFY(processor.postRequest(add(distinctWrite(i)), quint8(i % 3)));
    QCOMPARE(processor.queuedCount(), kQueueLimit - 1);
    // Requests waiting at priority 3 do not count.
    for (int i = 0; i < 10; ++i)
        QVERIFY(processor.postRequest(add(distinctWrite(i)), 3));
    QCOMPARE(processor.queuedCount(), kQueueLimit - 1);
    QVERIFY(processor.postRequest(add(distinctWrite(kQueueLimit)), 2));
    QCOMPARE(processor.queuedCount(), kQueueLimit);

    for (quint8 priority = 0; priority <= 3; ++priority) {
        ZrqRequest* refused = add(distinctWrite(kQueueLimit + 1 + priority));
        QVERIFY(!processor.postRequest(refused, priority));
        QCOMPARE(refused->status(), int(ZrqRequest::enStatus_Idle));
    }
    ZrqRequest* executed = add(distinctWrite(kQueueLimit + 10));
    QVERIFY(!processor.executeRequest(executed));
    QCOMPARE(executed->status(), int(ZrqRequest::enStatus_NotSent));
    QVERIFY(flushLog());
    QVERIFY(logText().contains(QStringLiteral(" Request buffer is full \n")));

    // Destroying the processor completes what it still held.
    int held = 0;
    for (ZrqRequest* request : qAsConst(requests)) {
        if (request->status() == ZrqRequest::enStatus_Idle)
            ++held;
    }
    QCOMPARE(held, kQueueLimit + 10 + 4);
    processor.stop();
    int notSent = 0;
    for (ZrqRequest* request : qAsConst(requests)) {
        if (request->status() == ZrqRequest::enStatus_NotSent)
            ++notSent;
    }
    QCOMPARE(notSent, kQueueLimit + 10 + 1);
    qDeleteAll(requests);
}

void tst_ZrqRequestProcessor::priorityAbove3IsRefused()
{
    ZrqRequestProcessor processor(false);
    ZrqRequest request;
    request.setRequest(readOfDeviceInfo(0));
    QVERIFY(!processor.postRequest(&request, 4));
    QVERIFY(!processor.postRequest(&request, 255));
    request.setPriority(7);
    QVERIFY(!processor.postRequest(&request));
    QCOMPARE(request.status(), int(ZrqRequest::enStatus_Idle));
    QCOMPARE(processor.queuedCount(), 0);
    QVERIFY(processor.takeNextRequest() == nullptr);
    QVERIFY(flushLog());
    QVERIFY(logText().contains(QStringLiteral(" Priority 4 is not served, request refused")));
    QVERIFY(logText().contains(QStringLiteral("Priority 7 is not served, request refused")));
}

void tst_ZrqRequestProcessor::writesAreAtLeastTheWriteIntervalApart()
{
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    QVERIFY(fixture.postBlocker());
    HidSimulator::clearReceivedFrames();

    DequeueTimes dequeues;
    QList<ZrqRequest*> reads;
    for (quint8 selector = 1; selector <= 6; ++selector) {
        reads.append(fixture.newRequest(readOfDeviceInfo(selector)));
        dequeues.track(reads.last());
        QVERIFY(fixture.processor->postRequest(reads.last(), 0));
    }
    QVERIFY(fixture.releaseBlocker());
    QTRY_COMPARE(reads.last()->status(), int(ZrqRequest::enStatus_Completed));

    const QVector<qint64> times = dequeues.times();
    QCOMPARE(times.size(), 6);
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(nsToMs(times.at(i) - times.at(i - 1)) >= kWriteIntervalMs - 0.1,
            qPrintable(QString::number(nsToMs(times.at(i) - times.at(i - 1)))));
    QCOMPARE(HidSimulator::receivedFrames().size(), 6);
}

void tst_ZrqRequestProcessor::requestAfterQuietPeriodIsWrittenWithoutDelay()
{
    // A long interval makes a needless wait stand out from scheduling noise, even on a loaded
    // machine.
    constexpr int kIntervalMs = 1000;
    ProcessorFixture fixture;
    fixture.processor->setWriteInterval(kIntervalMs);
    QVERIFY(fixture.connectDevice());

    DequeueTimes dequeues;
    ZrqRequest* first = fixture.newRequest(readOfDeviceInfo(1));
    ZrqRequest* second = fixture.newRequest(readOfDeviceInfo(2));
    dequeues.track(first);
    dequeues.track(second);
    QVERIFY(fixture.processor->postRequest(first, 0));
    QVERIFY(fixture.processor->postRequest(second, 0));
    QTRY_COMPARE(second->status(), int(ZrqRequest::enStatus_Completed));

    QTest::qWait(kIntervalMs + 100); // the quiet period itself
    ZrqRequest* later = fixture.newRequest(readOfDeviceInfo(3));
    dequeues.track(later);
    const qint64 postedAt = dequeues.now();
    QVERIFY(fixture.processor->postRequest(later, 0));
    QTRY_COMPARE(later->status(), int(ZrqRequest::enStatus_Completed));

    const QVector<qint64> times = dequeues.times();
    QCOMPARE(times.size(), 3);
    QVERIFY(nsToMs(times.at(1) - times.at(0)) >= kIntervalMs - 0.1);
    QVERIFY2(nsToMs(times.at(2) - postedAt) < kIntervalMs / 2,
        qPrintable(QString::number(nsToMs(times.at(2) - postedAt))));
}

void tst_ZrqRequestProcessor::deviceSeesWritesAtLeastTheWriteIntervalApart()
{
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    // Frames reach the device when their last byte is through the UART.
    HidSimulator::setUartPace(true);
    // The first write is slow to reach the device, the next ones are quick: the interval must
    // hold between the frames as the device receives them, whatever delays the writes.
    HidSimulator::setFaultSlowWrite(kWriteIntervalMs * 8 / 10);
    HidSimulator::setReplyHandler([](const HidSimulatorFrame& request) {
        HidSimulator::setFaultSlowWrite(0);
        return QList<QByteArray> {HidSimulatorResponder::ackFor(request, request.data)};
    });
    QList<ZrqRequest*> reads;
    for (quint8 selector = 1; selector <= 6; ++selector) {
        reads.append(fixture.newRequest(readOfDeviceInfo(selector)));
        QVERIFY(fixture.processor->postRequest(reads.last(), 0));
    }
    QTRY_COMPARE(reads.last()->status(), int(ZrqRequest::enStatus_Completed));

    QCOMPARE(HidSimulator::receivedFrames().size(), 6);
    // The simulator stamps frames in whole microseconds.
    for (const double gap : gapsBetweenFramesMs())
        QVERIFY2(gap >= kWriteIntervalMs - 0.001, qPrintable(QString::number(gap)));
}

void tst_ZrqRequestProcessor::everyAttemptWaitsTheFullReplyTimeout()
{
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Info);
    ProcessorFixture fixture(kReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    HidSimulator::setUartPace(true);
    HidSimulator::setFaultNoReply(-1);
    ZrqRequest* request = fixture.newRequest(buildOutputGainsWriteRequest({1, 2, 3}), 3);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(fixture.processor->postRequest(request, 2));
    QTRY_COMPARE_WITH_TIMEOUT(request->status(), int(ZrqRequest::enStatus_Timeout), 10000);

    QCOMPARE(request->retryCount(), 3);
    QCOMPARE(HidSimulator::receivedFrames().size(), 4);
    for (const double gap : gapsBetweenFramesMs())
        QVERIFY2(gap >= kReplyTimeoutMs - 1, qPrintable(QString::number(gap)));
    QVERIFY(request->writtenTime().msecsTo(request->completedTime()) >= kReplyTimeoutMs - 1);
    QVERIFY(clock.elapsed() >= 4 * kReplyTimeoutMs);
    QVERIFY(flushLog());
    const QString log = logText();
    QCOMPARE(log.count(QStringLiteral(" <-- TIMEOUT: \n")), 4);
    QVERIFY(log.contains(QStringLiteral(" Error on retry after request timeout: %1 \n")
                             .arg(hexOf(buildOutputGainsWriteRequest({1, 2, 3})))));
}

void tst_ZrqRequestProcessor::requestIsWrittenOnceMoreThanItsRetries_data()
{
    QTest::addColumn<int>("maxRetry");
    QTest::newRow("no retry") << 0;
    QTest::newRow("one retry") << 1;
    QTest::newRow("five retries") << 5;
}

void tst_ZrqRequestProcessor::requestIsWrittenOnceMoreThanItsRetries()
{
    QFETCH(int, maxRetry);
    ProcessorFixture fixture(kShortReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    HidSimulator::setFaultNoReply(-1);
    ZrqRequest* request = fixture.newRequest(readOfDeviceInfo(0), maxRetry);
    int completions = 0;
    QObject::connect(request, &ZrqRequest::completed, &fixture.context, [&] { ++completions; });
    QVERIFY(fixture.processor->postRequest(request, 0));
    QTRY_COMPARE(request->status(), int(ZrqRequest::enStatus_Timeout));
    QCOMPARE(HidSimulator::receivedFrames().size(), maxRetry + 1);
    QCOMPARE(request->retryCount(), maxRetry);
    for (const double gap : gapsBetweenFramesMs())
        QVERIFY(gap >= kShortReplyTimeoutMs - 1);
    QTRY_COMPARE(completions, 1);
}

void tst_ZrqRequestProcessor::retriedRequestIsNeverMerged()
{
    ProcessorFixture fixture(kReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    HidSimulator::setFaultNoReply(1);
    WriteHold hold;
    ZrqRequest* retried = fixture.newRequest(buildOutputGainsReadRequest(), 1);
    QVERIFY(fixture.processor->postRequest(retried, 0));
    QVERIFY(hold.waitHeld());
    // A like read waits at priority 0 when the first one is posted again.
    ZrqRequest* waiting = fixture.newRequest(buildOutputGainsReadRequest());
    ZrqRequest* other = fixture.newRequest(readOfDeviceInfo(1));
    QVERIFY(fixture.processor->postRequest(waiting, 0));
    QVERIFY(fixture.processor->postRequest(other, 0));
    hold.release();

    QTRY_COMPARE(retried->status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(waiting->status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(retried->retryCount(), 1);
    // Posted again behind the requests already waiting at its priority.
    QCOMPARE(receivedHex(),
        (QStringList {hexOf(buildOutputGainsReadRequest()), hexOf(buildOutputGainsReadRequest()),
            hexOf(readOfDeviceInfo(1)), hexOf(buildOutputGainsReadRequest())}));
}

void tst_ZrqRequestProcessor::nackCompletesTheRequest()
{
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    HidSimulator::setFaultNack(1);
    ZrqRequest* request = fixture.newRequest(readOfDeviceInfo(0), 3);
    QVERIFY(fixture.processor->postRequest(request, 0));
    QTRY_COMPARE(request->status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(request->reply().commandType(), kZrqCommandNackRead);
    QVERIFY(request->reply().hasError());
    QCOMPARE(HidSimulator::receivedFrames().size(), 1);
}

void tst_ZrqRequestProcessor::unexpectedReplyIsLoggedAndRequestTimesOut()
{
    ProcessorFixture fixture(kShortReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    // The device answers with another operation code.
    HidSimulator::setReplyHandler([](const HidSimulatorFrame&) {
        return QList<QByteArray> {
            HidSimulatorResponder::encodeFrame(kZrqCommandAckRead, kZrqOpGainSettings, "\x40\x05")};
    });
    ZrqRequest* request = fixture.newRequest(readOfDeviceInfo(0));
    QVERIFY(fixture.processor->postRequest(request, 0));
    QTRY_COMPARE(request->status(), int(ZrqRequest::enStatus_Timeout));
    QVERIFY(flushLog());
    const QString log = logText();
    QVERIFY(log.contains(QStringLiteral(" Unexpected message: \n")));
    QVERIFY(log.contains(
        QStringLiteral(" Message received, CMD[80](Ack Read), OP_CODE[03](Gain Settings), "
                       "DATA_0[40](")));
}

void tst_ZrqRequestProcessor::noReplyRequestCompletesWhenWritten()
{
    ProcessorFixture fixture(kLongReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    HidSimulator::setFaultNoReply(-1);
    ZrqRequest* request = fixture.newRequest(buildMainStatusWriteRequest(0x01));
    request->setNoReply(true);
    ZrqRequest* next = fixture.newRequest(readOfDeviceInfo(0));
    next->setNoReply(true);
    QVERIFY(fixture.processor->postRequest(request, 2));
    QVERIFY(fixture.processor->postRequest(next, 0));
    // Far sooner than the reply time-out.
    QTRY_COMPARE_WITH_TIMEOUT(next->status(), int(ZrqRequest::enStatus_Completed), kPromptMs);
    QCOMPARE(request->status(), int(ZrqRequest::enStatus_Completed));
}

void tst_ZrqRequestProcessor::linkErrorFailsTheRequestInFlight()
{
    ProcessorFixture fixture(kLongReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    ZrqRequest* inFlight = fixture.postBlocker();
    QVERIFY(inFlight);
    ZrqRequest* next = fixture.newRequest(readOfDeviceInfo(1));
    QVERIFY(fixture.processor->postRequest(next, 0));
    QVERIFY(fixture.releaseBlocker());

    QMetaObject::invokeMethod(fixture.processor->monitor(), "error", Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(
        inFlight->status(), int(ZrqRequest::enStatus_CommunicationError), kPromptMs);
    QTRY_COMPARE_WITH_TIMEOUT(next->status(), int(ZrqRequest::enStatus_Completed), kPromptMs);
    QVERIFY(flushLog());
    QVERIFY(logText().contains(QStringLiteral(" Communication error \n")));
}

void tst_ZrqRequestProcessor::linkErrorAfterAFailedWriteFailsTheRequestInFlight_data()
{
    QTest::addColumn<bool>("writeRaisesError");
    // 150 ms a report: the 250 ms write time-out ends the block's nine reports after two.
    QTest::newRow("write cut by the write time-out") << false;
    QTest::newRow("write failed with its own error") << true;
}

void tst_ZrqRequestProcessor::linkErrorAfterAFailedWriteFailsTheRequestInFlight()
{
    QFETCH(bool, writeRaisesError);

    ProcessorFixture fixture(kLongReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    if (writeRaisesError)
        HidSimulator::setFaultWriteError(1, -1, 1);
    else
        HidSimulator::setFaultSlowWrite(150);
    ZrqRequest* failed = fixture.newRequest(
        buildMainBlockWriteRequest(0, QRawData(QByteArray(512, char(0x5A)), 0)));
    QVERIFY(fixture.processor->postRequest(failed, 2));
    QTRY_COMPARE_WITH_TIMEOUT(
        failed->status(), int(ZrqRequest::enStatus_CommunicationError), kPromptMs);
    HidSimulator::setFaultSlowWrite(0);

    // No blocker: the device takes the next frame's bytes for the rest of the cut block, so it
    // never holds that write. The reply time-out is long; the write is what counts.
    HidSimulator::setFaultNoReply(1);
    ZrqRequest* inFlight = fixture.newRequest(buildMainStatusReadRequest());
    QVERIFY(fixture.processor->postRequest(inFlight, 0));
    QTRY_COMPARE_WITH_TIMEOUT(inFlight->status(), int(ZrqRequest::enStatus_Written), kPromptMs);
    // Whatever the failed write raised has passed the monitor's thread and reached the machine.
    QMetaObject::invokeMethod(
        fixture.processor->monitor(), [] {}, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        fixture.processor, [] {}, Qt::BlockingQueuedConnection);
    QCOMPARE(inFlight->status(), int(ZrqRequest::enStatus_Written));

    QMetaObject::invokeMethod(fixture.processor->monitor(), "error", Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(
        inFlight->status(), int(ZrqRequest::enStatus_CommunicationError), kPromptMs);
}

void tst_ZrqRequestProcessor::replyBehindNoiseCompletesWithoutRetry_data()
{
    QTest::addColumn<QByteArray>("noise");
    QTest::newRow("stray start byte") << QByteArray::fromHex("55");
    // Takes the reply's first seven bytes into a frame whose checksum fails.
    QTest::newRow("start of a frame with a bad checksum") << QByteArray::fromHex("550005");
}

void tst_ZrqRequestProcessor::replyBehindNoiseCompletesWithoutRetry()
{
    QFETCH(QByteArray, noise);
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    HidSimulator::setFaultGarbageBeforeReply(noise);
    ZrqRequest* request = fixture.newRequest(readOfDeviceInfo(0), 1);
    QVERIFY(fixture.processor->postRequest(request, 0));
    QTRY_COMPARE_WITH_TIMEOUT(request->status(), int(ZrqRequest::enStatus_Completed), kPromptMs);
    QCOMPARE(request->retryCount(), 0);
    QCOMPARE(HidSimulator::receivedFrames().size(), 1);
    QCOMPARE(request->reply().operationCode(), kZrqOpDeviceInfo);
    QVERIFY(request->reply().isValid());
}

void tst_ZrqRequestProcessor::lateReplyNeverCompletesAnotherRequest_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("firstRetries");
    // How the device sends the answer to the first request's first attempt (ScriptedDevice).
    QTest::addColumn<QStringList>("firstAnswer");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("secondRetries");
    // The device leaves the second request unanswered.
    QTest::addColumn<bool>("secondSilent");
    // How long after the first request ended the second is posted (-1: as soon as the first is
    // written).
    QTest::addColumn<int>("secondAfterMs");
    // The reply time-out of each attempt, in the order the device receives them; past the list,
    // one only a hang reaches.
    QTest::addColumn<QList<int>>("timeoutsMs");
    // How the first and the second request are to end: "own" (completed with the device's
    // answer to it), "timeout", or either.
    QTest::addColumn<QStringList>("ends");

    const QString read1 = hexOf(readOfDeviceInfo(0x01));
    const QString read3 = hexOf(readOfDeviceInfo(0x03));
    const QString gains = hexOf(buildOutputGainsWriteRequest({1, 2, 3}));
    const QString refused = hexOf(buildOutputGainsWriteRequest(kRefusedGains));
    constexpr int T = kReplyTimeoutMs;
    const QStringList timeoutThenOwn {"timeout", "own"};

    // However late, an answer that carries its request's DATA_0 answers no other request: the
    // next read waits through its arrival and times out.
    for (const int late : {1, 2, 5}) {
        QTest::addRow("read answered at %d reply time-outs, the next read unanswered", late)
            << read1 << 0 << QStringList {QString::number(late)} << read3 << 0 << true << -1
            << QList<int> {T, (late + 2) * T}
            << QStringList {late == 1 ? "own or timeout" : "timeout", "timeout"};
    }
    QTest::newRow("read answered later, ahead of the next read's answer")
        << read1 << 0 << QStringList {"ahead"} << read3 << 0 << false << -1 << QList<int> {T}
        << timeoutThenOwn;
    QTest::newRow("read answered later, behind the next read's answer")
        << read1 << 0 << QStringList {"behind"} << read3 << 0 << false << -1 << QList<int> {T}
        << timeoutThenOwn;
    QTest::newRow("read answered twice, the copy ahead of the next read's answer")
        << read1 << 0 << QStringList {"now", "ahead"} << read3 << 0 << false << -1 << QList<int> {}
        << QStringList {"own", "own"};
    QTest::newRow("read answered twice, the copy behind the next read's answer")
        << read1 << 0 << QStringList {"now", "behind"} << read3 << 0 << false << -1 << QList<int> {}
        << QStringList {"own", "own"};
    // Its retry is answered at once; the two late answers come while the next read waits.
    QTest::newRow("read answered twice after its time-out, its retry answered")
        << read1 << 1 << QStringList {"2", "2"} << read3 << 0 << true << -1
        << QList<int> {T, LinkFixture::kAnsweredReplyTimeoutMs, 4 * T}
        << QStringList {"own", "timeout"};
    QTest::newRow("lost read, another selector") << read1 << 0 << QStringList {} << read3 << 0
                                                 << false << -1 << QList<int> {T} << timeoutThenOwn;
    QTest::newRow("lost read, the same read again")
        << read1 << 0 << QStringList {} << read1 << 0 << false << -1 << QList<int> {T}
        << timeoutThenOwn;

    // A write's Ack tells nothing of its data: the order of the answers does. Where it cannot
    // tell, the refused write's retry is answered afresh.
    QTest::newRow("late Ack, a refused write answered behind it")
        << gains << 0 << QStringList {"ahead"} << refused << 1 << false << -1 << QList<int> {T, T}
        << timeoutThenOwn;
    QTest::newRow("late Ack, a refused write answered ahead of it")
        << gains << 0 << QStringList {"behind"} << refused << 1 << false << -1 << QList<int> {T, T}
        << timeoutThenOwn;
    QTest::newRow("late Ack at 2 reply time-outs, a refused write without retry")
        << gains << 0 << QStringList {"2"} << refused << 0 << false << -1 << QList<int> {T, 3 * T}
        << QStringList {"timeout", "timeout"};
    QTest::newRow("lost Ack, a refused write")
        << gains << 0 << QStringList {} << refused << 1 << false << -1 << QList<int> {T, T}
        << timeoutThenOwn;
    // Owed longer than any pause here: the lost Ack costs the next write of its kind its answer.
    QTest::newRow("lost Ack, a refused write without retry seconds later")
        << gains << 0 << QStringList {} << refused << 0 << false << 2000 << QList<int> {T, T}
        << QStringList {"timeout", "timeout"};
}

void tst_ZrqRequestProcessor::lateReplyNeverCompletesAnotherRequest()
{
    QFETCH(QString, first);
    QFETCH(int, firstRetries);
    QFETCH(QStringList, firstAnswer);
    QFETCH(QString, second);
    QFETCH(int, secondRetries);
    QFETCH(bool, secondSilent);
    QFETCH(int, secondAfterMs);
    QFETCH(QList<int>, timeoutsMs);
    QFETCH(QStringList, ends);

    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    ZrqRequestProcessor* processor = fixture.processor;
    const QByteArray secondFrame = QByteArray::fromHex(second.toLatin1());
    auto device = std::make_shared<ScriptedDevice>(
        processor, filterOf(first), firstAnswer,
        [secondSilent, secondFrame](const HidSimulatorFrame& frame) {
            return secondSilent && frame.bytes == secondFrame ? QByteArray() : answerOf(frame);
        },
        [timeoutsMs](int index, const HidSimulatorFrame&) {
            return timeoutsMs.value(index, LinkFixture::kAnsweredReplyTimeoutMs);
        });
    HidSimulator::setReplyHandler(
        [device](const HidSimulatorFrame& frame) { return device->respond(frame); });

    ZrqRequest* firstRequest = fixture.newRequest(ZrqMessageGeneric(), firstRetries);
    firstRequest->setRequestFromHex(first);
    // Posted again at this priority: its retry goes ahead of the second request.
    firstRequest->setPriority(1);
    ZrqRequest* secondRequest = fixture.newRequest(ZrqMessageGeneric(), secondRetries);
    secondRequest->setRequestFromHex(second);
    const auto ended
        = [](ZrqRequest* request) { return request->status() >= ZrqRequest::enStatus_Completed; };
    QVERIFY(processor->postRequest(firstRequest));
    if (secondAfterMs < 0) {
        QTRY_VERIFY_WITH_TIMEOUT(firstRequest->status() >= ZrqRequest::enStatus_Written,
            LinkFixture::kAnsweredReplyTimeoutMs);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(ended(firstRequest), LinkFixture::kAnsweredReplyTimeoutMs);
        QTest::qWait(secondAfterMs);
    }
    QVERIFY(processor->postRequest(secondRequest, 0));
    QTRY_VERIFY_WITH_TIMEOUT(
        ended(firstRequest) && ended(secondRequest), 3 * LinkFixture::kAnsweredReplyTimeoutMs);

    const QStringList outcomes {
        endOf(firstRequest, answerOfHex(first)), endOf(secondRequest, answerOfHex(second))};
    for (int i = 0; i < outcomes.size(); ++i) {
        QVERIFY2(ends.at(i).split(QStringLiteral(" or ")).contains(outcomes.at(i)),
            qPrintable(QStringLiteral("request %1: %2").arg(i + 1).arg(outcomes.at(i))));
    }
}

void tst_ZrqRequestProcessor::blockWriteCompletesOnlyWithItsOwnAnswer_data()
{
    // The block whose first write the device answers as firstAnswer says: block 0, before the
    // device has shown that it names its blocks, or block 3, after blocks 0 and 1 have shown it.
    QTest::addColumn<int>("lateBlock");
    // How the device sends the answer to that block's first write (ScriptedDevice).
    QTest::addColumn<QStringList>("firstAnswer");
    // The reply time-out of block 4's first write, which the device leaves unanswered (0: it
    // answers): long enough for the late answer to come while it waits.
    QTest::addColumn<int>("silentTimeoutMs");

    constexpr int T = kReplyTimeoutMs;
    // Before the naming is learned, order tells: an answer that comes late but in order costs
    // nothing here. (One that comes after later blocks' answers, or a copy ahead of the next
    // block's answer, is byte for byte that next block's own from a device that does not name
    // its blocks.)
    QTest::newRow("first answer later, ahead of the next answer")
        << 0 << QStringList {"ahead"} << 0;
    QTest::newRow("first answer later, behind the next answer") << 0 << QStringList {"behind"} << 0;
    QTest::newRow("first answer twice, the copy behind the next answer")
        << 0 << QStringList {"now", "behind"} << 0;
    // Once it is learned, the block named decides, however late.
    for (const int late : {1, 2, 5, 10}) {
        QTest::addRow("naming learned, block 3 answered at %d reply time-outs", late)
            << 3 << QStringList {QString::number(late)} << (late + 2) * T;
    }
    QTest::newRow("naming learned, block 3 answered later, ahead of the next answer")
        << 3 << QStringList {"ahead"} << 0;
    QTest::newRow("naming learned, block 3 answered later, behind the next answer")
        << 3 << QStringList {"behind"} << 0;
    QTest::newRow("naming learned, block 3 answered twice, the copy ahead of the next answer")
        << 3 << QStringList {"now", "ahead"} << 0;
    QTest::newRow("naming learned, block 3 answered twice, the copy behind the next answer")
        << 3 << QStringList {"now", "behind"} << 0;
    QTest::newRow("naming learned, block 3 answered twice after its time-out")
        << 3 << QStringList {"2", "2"} << 4 * T;
}

// A run of firmware block writes as the upload makes it: each block posted once the one before
// ended, three attempts each. The device names each block in its Ack and refuses block 2 once.
// Every attempt completes with its own answer or times out, and the refused block's first
// attempt reports the refusal.
void tst_ZrqRequestProcessor::blockWriteCompletesOnlyWithItsOwnAnswer()
{
    QFETCH(int, lateBlock);
    QFETCH(QStringList, firstAnswer);
    QFETCH(int, silentTimeoutMs);

    constexpr int kBlocks = 8;
    constexpr int kRefusedBlock = 2;
    constexpr int kSilentBlock = 4;
    constexpr int kAttempts = 3;
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    ZrqRequestProcessor* processor = fixture.processor;
    const auto blockOf = [](const HidSimulatorFrame& frame) { return quint8(frame.data.at(1)); };
    // The simulator calls the answer one frame at a time.
    auto refusedOnce = std::make_shared<bool>(false);
    auto silentOnce = std::make_shared<bool>(silentTimeoutMs == 0);
    auto lateWritten = std::make_shared<bool>(false);
    auto device = std::make_shared<ScriptedDevice>(
        processor,
        HidSimulatorFrameFilter::of(
            HidSimulatorFrameFilter::Write, kZrqOpDeviceFirmware, 0x01, lateBlock),
        firstAnswer,
        [=](const HidSimulatorFrame& frame) {
            if (blockOf(frame) == kRefusedBlock && !*refusedOnce) {
                *refusedOnce = true;
                return HidSimulatorResponder::nackFor(frame);
            }
            if (blockOf(frame) == kSilentBlock && !*silentOnce) {
                *silentOnce = true;
                return QByteArray();
            }
            return answerOf(frame);
        },
        [=](int, const HidSimulatorFrame& frame) {
            if (blockOf(frame) == lateBlock && !*lateWritten) {
                *lateWritten = true;
                return kReplyTimeoutMs;
            }
            if (blockOf(frame) == kSilentBlock && !*silentOnce)
                return silentTimeoutMs;
            return LinkFixture::kAnsweredReplyTimeoutMs;
        });
    HidSimulator::setReplyHandler(
        [device](const HidSimulatorFrame& frame) { return device->respond(frame); });

    struct Attempt
    {
        int block;
        ZrqRequest* request;
    };
    QList<Attempt> attempts;
    int block = 0;
    int attempt = 0;
    bool failed = false;
    std::function<void()> postNext = [&] {
        const QRawData payload(QByteArray(16, char(0x10 + block)), 0);
        ZrqRequest* request
            = fixture.newRequest(buildMainBlockWriteRequest(quint8(block), payload));
        attempts.append({block, request});
        QObject::connect(request, &ZrqRequest::completed, &fixture.context, [&, request] {
            if (request->status() == ZrqRequest::enStatus_Completed
                && !request->reply().hasError()) {
                ++block;
                attempt = 0;
            } else if (++attempt == kAttempts) {
                failed = true;
                return;
            }
            if (block < kBlocks)
                postNext();
        });
        QVERIFY(processor->postRequest(request, 3));
    };
    postNext();
    QTRY_VERIFY_WITH_TIMEOUT(failed || block == kBlocks, 3 * LinkFixture::kAnsweredReplyTimeoutMs);
    QVERIFY(!failed);

    QMap<int, int> attemptsOf;
    for (const Attempt& made : qAsConst(attempts)) {
        const int number = attemptsOf[made.block]++;
        const HidSimulatorFrame frame
            = HidSimulatorFrameCodec::decode(made.request->requestFrame().byteArray()).frame;
        const QByteArray own = made.block == kRefusedBlock && number == 0
            ? HidSimulatorResponder::nackFor(frame)
            : answerOf(frame);
        // Only the attempts the device left unanswered in time may time out: no answer is
        // taken for another's, and the refusal comes at once.
        QStringList ends {QStringLiteral("own")};
        if (number == 0
            && (made.block == lateBlock || (made.block == kSilentBlock && silentTimeoutMs > 0)))
            ends << QStringLiteral("timeout");
        const QString end = endOf(made.request, own);
        QVERIFY2(ends.contains(end),
            qPrintable(QStringLiteral("block %1, attempt %2: %3")
                           .arg(made.block)
                           .arg(number + 1)
                           .arg(end)));
    }
    QCOMPARE(attemptsOf.value(kRefusedBlock), 2);
}

void tst_ZrqRequestProcessor::doubledAnswerNeverCompletesTheNextLikeRead_data()
{
    // When the device sends the copy of its answer to the first read: with it, in the same
    // report ("with the answer"); on its own once the first read has ended and before the second
    // is written, handed to the processor after that write ("before the next write") or taken
    // from the bridge only after it ("not taken"); with its answer to the second read, behind or
    // ahead of it ("behind", "ahead").
    QTest::addColumn<QString>("copy");
    // The device leaves the second read unanswered.
    QTest::addColumn<bool>("secondSilent");
    // How the second read is to end: "own", "timeout", or with the first read's answer ("copy").
    QTest::addColumn<QString>("secondEnds");

    QTest::newRow("copy with the answer, the next read answered")
        << "with the answer" << false << "own";
    QTest::newRow("copy with the answer, the next read unanswered")
        << "with the answer" << true << "timeout";
    QTest::newRow("copy before the next write, that read answered")
        << "before the next write" << false << "own";
    QTest::newRow("copy before the next write, that read unanswered")
        << "before the next write" << true << "timeout";
    // Received before the second read is written, but taken from the bridge only after it.
    QTest::newRow("copy not taken at the next write, that read answered")
        << "not taken" << false << "own";
    QTest::newRow("copy not taken at the next write, that read unanswered")
        << "not taken" << true << "timeout";
    QTest::newRow("copy after the next write, behind its answer") << "behind" << false << "own";
    // No frame tells the copy from the second read's answer: the read takes whichever comes
    // first after its write.
    QTest::newRow("copy after the next write, ahead of its answer") << "ahead" << false << "copy";
}

// Two firmware state reads, the second posted before the first has ended (as a sender whose
// next read is queued while the first is answered), and a device that answers the first twice.
// Its state moves on between the reads: the n-th frame it receives is answered with state n.
void tst_ZrqRequestProcessor::doubledAnswerNeverCompletesTheNextLikeRead()
{
    QFETCH(QString, copy);
    QFETCH(bool, secondSilent);
    QFETCH(QString, secondEnds);

    ProcessorFixture fixture(LinkFixture::kAnsweredReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    ZrqRequestProcessor* processor = fixture.processor;
    const auto answerOfFrame = [](const HidSimulatorFrame& frame, int n) {
        return HidSimulatorResponder::ackFor(frame, frame.data + char(n));
    };
    auto received = std::make_shared<std::atomic<int>>(0);
    WriteHold holdFirst([=](const HidSimulatorFrame& frame) -> QList<QByteArray> {
        const int n = ++*received;
        const QByteArray own = answerOfFrame(frame, n);
        if (n == 1)
            return copy == QLatin1String("with the answer") ? QList<QByteArray> {own, own}
                                                            : QList<QByteArray> {own};
        if (secondSilent) {
            processor->setReplyTimeout(kReplyTimeoutMs);
            return {};
        }
        const QByteArray first = answerOfFrame(frame, 1);
        if (copy == QLatin1String("behind"))
            return {own + first};
        if (copy == QLatin1String("ahead"))
            return {first + own};
        return {own};
    });

    ZrqRequest* first = fixture.newRequest(buildDspStatusReadRequest());
    ZrqRequest* second = fixture.newRequest(buildDspStatusReadRequest());
    QVERIFY(processor->postRequest(first, 0));
    QVERIFY(holdFirst.waitHeld());
    ZrqMonitor* monitor = processor->monitor();
    const CrossThreadCount decoded(monitor, &ZrqMonitor::messageArrived);
    const auto sendCopy = [&] {
        HidSimulator::sendToHost(answerOfFrame(
            HidSimulatorFrameCodec::decode(first->requestFrame().byteArray()).frame, 1));
    };
    if (copy == QLatin1String("before the next write")) {
        holdFirst.release();
        QTRY_COMPARE_WITH_TIMEOUT(first->status(), int(ZrqRequest::enStatus_Completed), kPromptMs);
        // The second read is taken, and the copy handed to the processor, only once the
        // processor's thread goes on: after the copy has come.
        ThreadHold processorHeld(&fixture.worker);
        QVERIFY(processorHeld.waitHeld());
        QVERIFY(processor->postRequest(second, 0));
        sendCopy();
        QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 2, kPromptMs);
    } else if (copy == QLatin1String("not taken")) {
        holdFirst.release();
        QTRY_COMPARE_WITH_TIMEOUT(first->status(), int(ZrqRequest::enStatus_Completed), kPromptMs);
        // The copy waits with the bridge while the second read is written and answered.
        ThreadHold monitorHeld(&processor->m_monitorThread);
        QVERIFY(monitorHeld.waitHeld());
        sendCopy();
        QTRY_VERIFY_WITH_TIMEOUT(monitor->transport()->bytesAvailable() > 0, kPromptMs);
        QVERIFY(processor->postRequest(second, 0));
        QTRY_COMPARE_WITH_TIMEOUT(HidSimulator::receivedFrames().size(), 2, kPromptMs);
    } else {
        QVERIFY(processor->postRequest(second, 0));
        QCOMPARE(second->status(), int(ZrqRequest::enStatus_Idle));
        holdFirst.release();
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        second->status() >= ZrqRequest::enStatus_Completed, LinkFixture::kAnsweredReplyTimeoutMs);

    QCOMPARE(HidSimulator::receivedFrames().size(), 2);
    const auto answerOfRead = [&](const ZrqRequest* request, int n) {
        return answerOfFrame(
            HidSimulatorFrameCodec::decode(request->requestFrame().byteArray()).frame, n);
    };
    QCOMPARE(endOf(first, answerOfRead(first, 1)), QStringLiteral("own"));
    const QString expected = secondEnds != QLatin1String("copy")
        ? secondEnds
        : QStringLiteral("the reply %1").arg(QString::fromLatin1(answerOfRead(first, 1).toHex()));
    QCOMPARE(endOf(second, answerOfRead(second, 2)), expected);
}

void tst_ZrqRequestProcessor::unplugEndsQueuedRequestsOnePerWriteIntervalAndReplugWorks()
{
    // The link is closed long before the request in flight times out.
    ProcessorFixture fixture(1000);
    QVERIFY(fixture.connectDevice());
    ZrqRequest* inFlight = fixture.postBlocker();
    QVERIFY(inFlight);
    DequeueTimes dequeues;
    QList<ZrqRequest*> queued;
    for (quint8 selector = 1; selector <= 20; ++selector) {
        queued.append(fixture.newRequest(readOfDeviceInfo(selector)));
        dequeues.track(queued.last());
        QVERIFY(fixture.processor->postRequest(queued.last(), 0));
    }
    QVERIFY(fixture.releaseBlocker());

    HidSimulator::unplug();
    QTRY_COMPARE(fixture.disconnected, 1);
    QVERIFY(!fixture.processor->isZrqConnected());
    QTRY_COMPARE_WITH_TIMEOUT(
        queued.last()->status(), int(ZrqRequest::enStatus_NotSent), 1000 + kPromptMs);
    QCOMPARE(inFlight->status(), int(ZrqRequest::enStatus_Timeout));
    for (ZrqRequest* request : qAsConst(queued))
        QCOMPARE(request->status(), int(ZrqRequest::enStatus_NotSent));
    const QVector<qint64> times = dequeues.times();
    QCOMPARE(times.size(), queued.size());
    for (int i = 1; i < times.size(); ++i)
        QVERIFY(nsToMs(times.at(i) - times.at(i - 1)) >= kWriteIntervalMs - 0.1);
    // One per write interval, not one per reply time-out.
    QVERIFY(nsToMs(times.last() - times.first()) < 19 * kReplyTimeoutMs / 2);
    QCOMPARE(HidSimulator::receivedFrames().size(), 1);

    HidSimulator::replug();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.connected, 2, 5000);
    ZrqRequest* after = fixture.newRequest(readOfDeviceInfo(0));
    QVERIFY(fixture.processor->postRequest(after, 0));
    QTRY_COMPARE(after->status(), int(ZrqRequest::enStatus_Completed));
}

// A write lost its Ack before the unplug. The device plugged in again answers the next write of
// that kind at once: its Ack is not taken for the one the device that went owed.
void tst_ZrqRequestProcessor::deviceBackAfterAnUnplugOwesNothing()
{
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    HidSimulator::setFaultNoReply(1);
    ZrqRequest* lost = fixture.newRequest(buildOutputGainsWriteRequest({1, 2, 3}));
    QVERIFY(fixture.processor->postRequest(lost, 0));
    QTRY_COMPARE(lost->status(), int(ZrqRequest::enStatus_Timeout));

    HidSimulator::unplug();
    QTRY_COMPARE(fixture.disconnected, 1);
    HidSimulator::replug();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.connected, 2, 5000);
    ZrqRequest* next = fixture.newRequest(buildOutputGainsWriteRequest({4, 5, 6}));
    QVERIFY(fixture.processor->postRequest(next, 0));
    QTRY_VERIFY(next->status() >= ZrqRequest::enStatus_Completed);
    QCOMPARE(next->status(), int(ZrqRequest::enStatus_Completed));
    QCOMPARE(HidSimulator::receivedFrames().size(), 2);
}

void tst_ZrqRequestProcessor::executeRequestResults_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("status");
    QTest::newRow("reply") << "reply" << true << int(ZrqRequest::enStatus_Completed);
    QTest::newRow("no reply, no retry") << "timeout" << true << int(ZrqRequest::enStatus_Timeout);
    QTest::newRow("not connected") << "disconnected" << true << int(ZrqRequest::enStatus_NotSent);
    QTest::newRow("write error") << "writeError" << false
                                 << int(ZrqRequest::enStatus_CommunicationError);
}

void tst_ZrqRequestProcessor::executeRequestResults()
{
    QFETCH(QString, situation);
    QFETCH(bool, result);
    QFETCH(int, status);
    // Only the time-out waits for its time-out; a reply may take long on a loaded machine.
    ProcessorFixture fixture(
        situation == QLatin1String("timeout") ? kShortReplyTimeoutMs : kLongReplyTimeoutMs);
    if (situation == QLatin1String("disconnected"))
        QVERIFY(fixture.waitStarted());
    else
        QVERIFY(fixture.connectDevice());
    if (situation == QLatin1String("timeout"))
        HidSimulator::setFaultNoReply(1);
    if (situation == QLatin1String("writeError"))
        HidSimulator::setFaultWriteError(0, -1);

    ZrqRequest* request = fixture.newRequest(readOfDeviceInfo(0));
    QCOMPARE(fixture.processor->executeRequest(request), result);
    QCOMPARE(request->status(), status);
}

void tst_ZrqRequestProcessor::executeRequestMergedAtPriority3IsNotSent()
{
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    QVERIFY(fixture.postBlocker());
    ZrqRequest* first = fixture.newRequest(readOfDeviceInfo(0));
    ZrqRequest* like = fixture.newRequest(readOfDeviceInfo(0));
    ZrqRequestProcessor* processor = fixture.processor;
    Sender sender([processor, first] { return processor->executeRequest(first); });
    QVERIFY(QTest::qWaitFor([processor] { return processor->isQueueFull(3); }, kPromptMs));

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!processor->executeRequest(like));
    QVERIFY(clock.elapsed() < kReplyTimeoutMs);
    QCOMPARE(like->status(), int(ZrqRequest::enStatus_NotSent));
    QVERIFY(fixture.releaseBlocker());
    QVERIFY(sender.waitDone(5000));
    QVERIFY(sender.result());
    QCOMPARE(first->status(), int(ZrqRequest::enStatus_Completed));
}

void tst_ZrqRequestProcessor::executedRequestMayBeDestroyedAtOnce()
{
    // As the protocol test bench does with its one-shot requests.
    ProcessorFixture fixture;
    QVERIFY(fixture.connectDevice());
    fixture.processor->setWriteInterval(0);
    for (int i = 0; i < 50; ++i) {
        ZrqRequest request;
        request.setRequest(readOfDeviceInfo(quint8(i)));
        QVERIFY(fixture.processor->executeRequest(&request));
        QCOMPARE(request.status(), int(ZrqRequest::enStatus_Completed));
    }
}

void tst_ZrqRequestProcessor::stopDuringExecuteRequestReturnsFalse()
{
    ProcessorFixture fixture(kLongReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    ZrqRequest* inFlight = fixture.postBlocker();
    QVERIFY(inFlight);
    ZrqRequest* executed = fixture.newRequest(readOfDeviceInfo(1));
    ZrqRequestProcessor* processor = fixture.processor;
    Sender sender([processor, executed] { return processor->executeRequest(executed); });
    QVERIFY(QTest::qWaitFor([processor] { return processor->isQueueFull(3); }, kPromptMs));
    QVERIFY(fixture.releaseBlocker());

    QElapsedTimer clock;
    clock.start();
    processor->stop();
    QVERIFY(sender.waitDone(kPromptMs));
    QVERIFY(clock.elapsed() < kLongReplyTimeoutMs);
    QVERIFY(!sender.result());
    QCOMPARE(executed->status(), int(ZrqRequest::enStatus_NotSent));
    QCOMPARE(inFlight->status(), int(ZrqRequest::enStatus_NotSent));
    QCOMPARE(HidSimulator::receivedFrames().size(), 1);
}

void tst_ZrqRequestProcessor::stopOrClearWakesSenderWaitingForCompletion_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("stop") << true;
    QTest::newRow("clearAllQueues") << false;
}

void tst_ZrqRequestProcessor::stopOrClearWakesSenderWaitingForCompletion()
{
    QFETCH(bool, stop);
    ProcessorFixture fixture(kLongReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    QVERIFY(fixture.postBlocker());
    ZrqRequest* waited = fixture.newRequest(buildOutputGainsWriteRequest({1, 2, 3}));
    ZrqRequestProcessor* processor = fixture.processor;
    Sender sender([processor, waited] {
        if (!processor->postRequest(waited, 2))
            return false;
        waited->waitForCompletion();
        return true;
    });
    QVERIFY(QTest::qWaitFor([processor] { return processor->queuedCount() == 1; }, kPromptMs));
    QVERIFY(fixture.releaseBlocker());

    QElapsedTimer clock;
    clock.start();
    if (stop)
        processor->stop();
    else
        processor->clearAllQueues();
    QVERIFY(sender.waitDone(kPromptMs));
    QVERIFY(clock.elapsed() < kPromptMs);
    QVERIFY(sender.result());
    QCOMPARE(waited->status(), int(ZrqRequest::enStatus_NotSent));
    QCOMPARE(processor->queuedCount(), 0);
}

void tst_ZrqRequestProcessor::postAfterStopIsRefused()
{
    ProcessorFixture fixture;
    QVERIFY(fixture.waitStarted());
    fixture.processor->stop();
    QVERIFY(fixture.processor->monitor() == nullptr);
    ZrqRequest* posted = fixture.newRequest(readOfDeviceInfo(0));
    QVERIFY(!fixture.processor->postRequest(posted, 0));
    QCOMPARE(posted->status(), int(ZrqRequest::enStatus_Idle));
    ZrqRequest* executed = fixture.newRequest(readOfDeviceInfo(1));
    QVERIFY(!fixture.processor->executeRequest(executed));
    QCOMPARE(executed->status(), int(ZrqRequest::enStatus_NotSent));
}

void tst_ZrqRequestProcessor::stopBeforeItsMachineStartedKeepsItStopped()
{
    ProcessorFixture fixture(kReplyTimeoutMs, false);
    ZrqRequestProcessor* processor = fixture.processor;
    // The processor's thread goes on after the stop, to whatever it still holds.
    QObject::disconnect(processor, &ZrqRequestProcessor::finished, &fixture.worker, &QThread::quit);
    const CrossThreadCount finished(processor, &ZrqRequestProcessor::finished);
    // The monitor's thread held as it begins, before it asks for the machine's start, and again
    // once it has asked.
    QSemaphore monitorBegun;
    QSemaphore monitorGoesOn;
    QObject::connect(&processor->m_monitorThread, &QThread::started, [&] {
        monitorBegun.release();
        monitorGoesOn.acquire();
    });
    ThreadHold monitorAsked(&processor->m_monitorThread);
    // The processor's thread held once it has started the monitor's.
    ThreadHold processorHeld(&fixture.worker);
    fixture.worker.start();
    QVERIFY(processorHeld.waitHeld());
    QVERIFY(monitorBegun.tryAcquire(1, 10000));
    QStateMachine* machine = processor->m_stateMachine;
    QVERIFY(machine);
    const CrossThreadCount machineStarted(machine, &QStateMachine::started);

    // A stop reaches the processor's thread first, the machine's start behind it.
    QMetaObject::invokeMethod(
        processor, [processor] { processor->stop(); }, Qt::QueuedConnection);
    monitorGoesOn.release();
    QVERIFY(monitorAsked.waitHeld());
    monitorAsked.release();
    processorHeld.release();
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    // Behind everything the processor's thread held.
    QMetaObject::invokeMethod(
        processor, [] {}, Qt::BlockingQueuedConnection);

    QCOMPARE(machineStarted.count(), 0);
    QCOMPARE(fixture.started, 0);
    QVERIFY(processor->monitor() == nullptr);
}

void tst_ZrqRequestProcessor::pinNeverReachesTheLog()
{
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Trace);
    const QString shortPin = QStringLiteral("Kx9Q");
    const QString otherPin = QStringLiteral("Rv3T");
    QString longPin;
    for (int i = 0; longPin.size() < 100; ++i)
        longPin += QStringLiteral("Zg%1w").arg(i, 2, 10, QLatin1Char('0'));
    bool ok = false;
    const ZrqMessageGeneric lock = buildLockRequest(shortPin, &ok);
    QVERIFY(ok);
    const ZrqMessageGeneric otherLock = buildLockRequest(otherPin, &ok);
    QVERIFY(ok);
    const ZrqMessageGeneric longUnlock = buildUnlockRequest(longPin, &ok);
    QVERIFY(ok);

    ProcessorFixture fixture(kReplyTimeoutMs);
    QVERIFY(fixture.connectDevice());
    ZrqRequestProcessor* processor = fixture.processor;

    // A lock the device acknowledges, echoing the PIN.
    ZrqRequest* locked = fixture.newRequest(lock, 3);
    QVERIFY(processor->postRequest(locked, 2));
    QTRY_COMPARE(locked->status(), int(ZrqRequest::enStatus_Completed));

    // A long PIN, sent in several reports and echoed back in small pieces.
    HidSimulator::setFaultSplitReply(10, 2);
    ZrqRequest* unlocked = fixture.newRequest(longUnlock, 3);
    QVERIFY(processor->executeRequest(unlocked));
    QCOMPARE(unlocked->status(), int(ZrqRequest::enStatus_Completed));

    // A merge of two locks, then a lock that times out after a retry.
    QVERIFY(fixture.postBlocker());
    ZrqRequest* queued = fixture.newRequest(lock, 3);
    ZrqRequest* merged = fixture.newRequest(otherLock, 3);
    QVERIFY(processor->postRequest(queued, 2));
    QVERIFY(processor->postRequest(merged, 2));
    QCOMPARE(merged->status(), int(ZrqRequest::enStatus_Merged));
    QVERIFY(fixture.releaseBlocker());
    QTRY_COMPARE(queued->status(), int(ZrqRequest::enStatus_Completed));

    // A second echo of a lock is no reply of anything: logged as an unexpected frame.
    HidSimulator::setReplyHandler([](const HidSimulatorFrame& frame) {
        const QByteArray echo = HidSimulatorResponder::ackFor(frame, frame.data);
        return QList<QByteArray> {echo, echo};
    });
    ZrqRequest* echoedTwice = fixture.newRequest(lock);
    QVERIFY(processor->postRequest(echoedTwice, 2));
    QTRY_COMPARE(echoedTwice->status(), int(ZrqRequest::enStatus_Completed));
    QVERIFY(flushLog());
    QTRY_VERIFY(logText().contains(QStringLiteral(" Unexpected message: \n")));

    // A lock that times out after a retry; its echo, late, is dropped as such.
    HidSimulator::setResponder(std::make_shared<HidSimulatorAckResponder>());
    HidSimulator::setFaultNoReply(2);
    ZrqRequest* timedOut = fixture.newRequest(lock, 1);
    QVERIFY(processor->postRequest(timedOut, 2));
    QTRY_COMPARE(timedOut->status(), int(ZrqRequest::enStatus_Timeout));
    HidSimulator::sendToHost(HidSimulatorResponder::encodeFrame(
        kZrqCommandAckWrite, kZrqOpSecuritySettings, lock.data().byteArray()));
    QVERIFY(flushLog());
    QTRY_VERIFY(logText().contains(QStringLiteral(" Late reply dropped: \n")));
    fixture.shutDown();
    QVERIFY(flushLog());

    // The device got the PINs.
    const QString sent = receivedHex().join(QLatin1Char(' '));
    QVERIFY(sent.contains(hexOfText(shortPin)));
    QVERIFY(sent.contains(hexOfText(otherPin)));
    QVERIFY(sent.contains(hexOfText(longPin)));

    // No three characters of any PIN in a row, as text or hex.
    const QString log = logText();
    for (const QString& pin : {shortPin, otherPin, longPin}) {
        for (int i = 0; i + 3 <= pin.size(); ++i) {
            const QString piece = pin.mid(i, 3);
            QVERIFY2(!log.contains(piece), qPrintable(piece));
            QVERIFY2(!log.contains(hexOfText(piece)), qPrintable(piece));
        }
    }
    // Selector and length are still logged, by the processor and by the transport.
    QVERIFY(log.contains(QStringLiteral(" --> 55000801090104************ \n")));
    QVERIFY(log.contains(QStringLiteral(" --> [0d55000801090104************] \n")));
    QVERIFY(log.contains(
        QStringLiteral("ZRQ Request, CMD[01](Write), OP_CODE[09](Security Settings), DATA_0[01](), "
                       "DATA:[04********](04****)")));
    QVERIFY(log.contains(
        QStringLiteral("Merging request, changing data from 0104******** to 0104********")));
}

QTEST_GUILESS_MAIN(tst_ZrqRequestProcessor)

#include "tst_zrqrequestprocessor.moc"
