#include "ZrqProtocol.h"
#include "ZrqProtocolTypes.h"
#include "ZrqRequest.h"

#include <QtTest>

#include <atomic>
#include <memory>

namespace {
// Records posted, written and completed in emission order.
QStringList* attachLog(ZrqRequest* request, QStringList* names)
{
    QObject::connect(request, &ZrqRequest::posted, [names] { *names << "posted"; });
    QObject::connect(request, &ZrqRequest::written, [names] { *names << "written"; });
    QObject::connect(request, &ZrqRequest::completed, [names] { *names << "completed"; });
    return names;
}

// A waiter on its own thread; done is set once waitForCompletion has returned.
struct Waiter
{
    explicit Waiter(ZrqRequest* request)
        : thread(QThread::create([this, request] {
              started = true;
              request->waitForCompletion();
              statusSeen = request->status();
              done = true;
          }))
    {
        thread->start();
    }
    ~Waiter() { thread->wait(); }

    std::atomic<bool> started {false};
    std::atomic<bool> done {false};
    std::atomic<int> statusSeen {-1};
    std::unique_ptr<QThread> thread;
};

void waitUntil(const std::atomic<bool>& flag)
{
    while (!flag) {
        QThread::yieldCurrentThread();
    }
}
} // namespace

// A receiver of completed that is still busy with the request when the signal reaches it.
class SlowReceiver : public QObject
{
    Q_OBJECT

public:
    explicit SlowReceiver(ZrqRequest* request) : m_request(request) { }

    int statusSeen = -1;
    bool senderSeen = false;

public slots:
    void onCompleted()
    {
        QThread::usleep(300);
        statusSeen = m_request->status();
        // Qt clears the sender of a running slot when the sender is destroyed.
        senderSeen = sender() == m_request;
    }

private:
    ZrqRequest* const m_request;
};

class TestZrqRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ZrqProtocolTypes::registerTypes(); }

    void newRequestIsIdleAndUnfinished()
    {
        ZrqRequest request;
        QCOMPARE(request.status(), int(ZrqRequest::enStatus_Idle));
        QVERIFY(!request.isFinished());
        QVERIFY(request.writtenTime().isNull());
        QVERIFY(request.completedTime().isNull());
        QVERIFY(request.requestFrame().byteLen() == 0);
        QVERIFY(request.replyFrame().byteLen() == 0);
        QCOMPARE(request.priority(), quint8(0));
        QCOMPARE(request.maxRetry(), 0);
        QCOMPARE(request.retryCount(), 0);
        QVERIFY(!request.noReply());
        QVERIFY(!request.repostOnFail());
    }

    void eachStatusEmitsItsSignal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("signalsEmitted");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("completes");

        const QStringList none;
        QTest::newRow("0 idle") << 0 << none << false << false;
        QTest::newRow("1 queued") << 1 << none << false << false;
        QTest::newRow("2 merged") << 2 << none << false << false;
        QTest::newRow("3 posted") << 3 << QStringList {"posted"} << false << false;
        QTest::newRow("4 written") << 4 << QStringList {"written"} << false << false;
        QTest::newRow("5 completed") << 5 << QStringList {"completed"} << true << true;
        QTest::newRow("6 timeout") << 6 << QStringList {"completed"} << true << true;
        QTest::newRow("7 error writing") << 7 << QStringList {"completed"} << true << true;
        QTest::newRow("8 communication error") << 8 << QStringList {"completed"} << false << true;
        QTest::newRow("9 not sent") << 9 << QStringList {"completed"} << true << true;
        QTest::newRow("10 out of range") << 10 << none << false << false;
    }

    void eachStatusEmitsItsSignal()
    {
        QFETCH(int, status);
        QFETCH(QStringList, signalsEmitted);
        QFETCH(bool, finished);
        QFETCH(bool, completes);

        ZrqRequest request;
        QStringList names;
        attachLog(&request, &names);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        request.setStatus(status);

        QCOMPARE(names, signalsEmitted);
        QCOMPARE(request.status(), status);
        QCOMPARE(request.isFinished(), finished);
        QCOMPARE(!request.completedTime().isNull(), completes);
        if (completes) {
            QCOMPARE(request.completedTime().timeSpec(), Qt::UTC);
            QVERIFY(request.completedTime() >= before);
        }
    }

    void repeatedAttemptsEmitEachTime()
    {
        ZrqRequest request;
        QStringList names;
        attachLog(&request, &names);
        request.setStatus(ZrqRequest::enStatus_Posted);
        request.setStatus(ZrqRequest::enStatus_Posted);
        request.setStatus(ZrqRequest::enStatus_Written);
        request.setStatus(ZrqRequest::enStatus_Posted);
        request.setStatus(ZrqRequest::enStatus_Written);
        request.setStatus(ZrqRequest::enStatus_Completed);
        QCOMPARE(
            names, QStringList({"posted", "posted", "written", "posted", "written", "completed"}));
    }

    void waitReturnsAtOnceWhenAlreadyCompleted_data()
    {
        QTest::addColumn<int>("status");
        for (int status = 5; status <= 9; ++status) {
            QTest::newRow(qPrintable(QString::number(status))) << status;
        }
    }

    void waitReturnsAtOnceWhenAlreadyCompleted()
    {
        QFETCH(int, status);
        ZrqRequest request;
        request.setStatus(status);
        request.waitForCompletion(); // would block for good if it waited
        QCOMPARE(request.status(), status);
    }

    void waitIsWokenByCompletionFromAnotherThread()
    {
        ZrqRequest request;
        request.setStatus(ZrqRequest::enStatus_Written);
        Waiter waiter(&request);
        QTRY_VERIFY(waiter.started);

        // Statuses that do not complete the request wake nobody.
        request.setStatus(ZrqRequest::enStatus_Merged);
        request.setStatus(ZrqRequest::enStatus_Posted);
        request.setStatus(ZrqRequest::enStatus_Written);
        QVERIFY(!waiter.thread->wait(100));
        QVERIFY(!waiter.done);

        // A communication error completes without finishing, and still wakes the waiter.
        request.setStatus(ZrqRequest::enStatus_CommunicationError);
        QVERIFY(waiter.thread->wait(5000));
        QVERIFY(waiter.done);
        QCOMPARE(waiter.statusSeen.load(), int(ZrqRequest::enStatus_CommunicationError));
        QVERIFY(!request.isFinished());
    }

    void processorThreadWakesEveryWaiter()
    {
        ZrqRequest request;
        Waiter first(&request);
        Waiter second(&request);
        QTRY_VERIFY(first.started && second.started);

        QThread* processor
            = QThread::create([&request] { request.setStatus(ZrqRequest::enStatus_Completed); });
        processor->start();
        QVERIFY(processor->wait(5000));
        delete processor;

        QVERIFY(first.thread->wait(5000));
        QVERIFY(second.thread->wait(5000));
        QCOMPARE(first.statusSeen.load(), int(ZrqRequest::enStatus_Completed));
        QCOMPARE(second.statusSeen.load(), int(ZrqRequest::enStatus_Completed));
    }

    void requestIsUnlockedWhileCompletedIsEmitted()
    {
        // A receiver of completed (or a sender woken by it) may use the request at once: the
        // mutex is no longer held. Another thread reads the status from inside the slot, so a
        // held mutex shows as a time-out rather than a deadlock of the test.
        ZrqRequest request;
        bool readInTime = false;
        std::atomic<int> statusSeen {-1};
        std::atomic<bool> finishedSeen {false};
        std::unique_ptr<QThread> reader(QThread::create([&] {
            statusSeen = request.status();
            finishedSeen = request.isFinished();
        }));
        connect(&request, &ZrqRequest::completed, [&] {
            reader->start();
            readInTime = reader->wait(5000);
        });
        request.setStatus(ZrqRequest::enStatus_Completed);
        QVERIFY(reader->wait(5000));

        QVERIFY(readInTime);
        QCOMPARE(statusSeen.load(), int(ZrqRequest::enStatus_Completed));
        QVERIFY(finishedSeen);
    }

    void slotMayReadRequestDirectlyOnEverySignal()
    {
        ZrqRequest request;
        QList<int> seen;
        const auto readBack = [&] { seen << request.status(); };
        connect(&request, &ZrqRequest::posted, readBack);
        connect(&request, &ZrqRequest::written, readBack);
        connect(&request, &ZrqRequest::completed, [&] {
            readBack();
            request.waitForCompletion(); // returns at once: already completed
            seen << request.reply().operationCode();
        });
        request.setStatus(ZrqRequest::enStatus_Posted);
        request.setStatus(ZrqRequest::enStatus_Written);
        request.setStatus(ZrqRequest::enStatus_Timeout);
        QCOMPARE(seen, QList<int>({3, 4, 6, 0}));
    }

    void waiterMayDeleteRequestAsSoonAsWaitReturns()
    {
        // The sender releases the request the moment it is woken, while the completing thread is
        // still in a slot on completed: the wait must not end before that emission has.
        for (int round = 0; round < 200; ++round) {
            auto* request = new ZrqRequest;
            request->setStatus(ZrqRequest::enStatus_Written);
            std::atomic<bool> waiting {false};
            std::unique_ptr<QThread> senderThread(QThread::create([request, &waiting] {
                waiting = true;
                request->waitForCompletion();
                delete request;
            }));
            request->moveToThread(senderThread.get());
            SlowReceiver receiver(request);
            connect(request, &ZrqRequest::completed, &receiver, &SlowReceiver::onCompleted,
                Qt::DirectConnection);
            senderThread->start();
            waitUntil(waiting);

            request->setStatus(ZrqRequest::enStatus_Completed);
            QVERIFY(senderThread->wait(5000));
            QCOMPARE(receiver.statusSeen, int(ZrqRequest::enStatus_Completed));
            QVERIFY(receiver.senderSeen);
        }
    }

    void waiterIsReleasedOnlyOnceEveryCompletionIsSignalled_data()
    {
        QTest::addColumn<QString>("again");
        QTest::addColumn<int>("emissions");
        QTest::addColumn<int>("finalStatus");
        QTest::newRow("once") << "" << 1 << int(ZrqRequest::enStatus_Timeout);
        QTest::newRow("again inside the slot")
            << "same thread" << 2 << int(ZrqRequest::enStatus_NotSent);
        QTest::newRow("again from another thread during the slot")
            << "other thread" << 2 << int(ZrqRequest::enStatus_NotSent);
    }

    void waiterIsReleasedOnlyOnceEveryCompletionIsSignalled()
    {
        // A request completed twice (a stop after its time-out): the waiter is released once,
        // after the last emission under way has ended, and never hangs.
        QFETCH(QString, again);
        QFETCH(int, emissions);
        QFETCH(int, finalStatus);

        ZrqRequest request;
        request.setStatus(ZrqRequest::enStatus_Written);
        Waiter waiter(&request);
        waitUntil(waiter.started);

        std::atomic<int> emitted {0};
        std::atomic<bool> releasedDuringEmission {false};
        connect(&request, &ZrqRequest::completed, [&] {
            if (emitted++ == 0) {
                if (again == "same thread") {
                    request.setStatus(ZrqRequest::enStatus_NotSent);
                } else if (again == "other thread") {
                    std::unique_ptr<QThread> stopper(QThread::create(
                        [&request] { request.setStatus(ZrqRequest::enStatus_NotSent); }));
                    stopper->start();
                    stopper->wait();
                }
            }
            if (waiter.done) {
                releasedDuringEmission = true;
            }
        });
        request.setStatus(ZrqRequest::enStatus_Timeout);

        QVERIFY(waiter.thread->wait(5000));
        QVERIFY(!releasedDuringEmission);
        QCOMPARE(emitted.load(), emissions);
        QCOMPARE(waiter.statusSeen.load(), finalStatus);
    }

    void slotOnCompletedMayWaitOnTheEmittingThread()
    {
        // The emission cannot end while its own slot waits: on that thread the wait returns at
        // once, while a waiter elsewhere is still held. A separate completing thread turns a
        // deadlock into a failed wait.
        ZrqRequest request;
        request.setStatus(ZrqRequest::enStatus_Written);
        Waiter waiter(&request);
        waitUntil(waiter.started);

        std::atomic<int> statusInSlot {-1};
        std::atomic<bool> waiterHeld {false};
        connect(&request, &ZrqRequest::completed, [&] {
            request.waitForCompletion();
            statusInSlot = request.status();
            waiterHeld = !waiter.done;
        });
        std::unique_ptr<QThread> processor(
            QThread::create([&request] { request.setStatus(ZrqRequest::enStatus_Completed); }));
        processor->start();

        QVERIFY(processor->wait(5000));
        QVERIFY(waiter.thread->wait(5000));
        QCOMPARE(statusInSlot.load(), int(ZrqRequest::enStatus_Completed));
        QVERIFY(waiterHeld);
        QCOMPARE(waiter.statusSeen.load(), int(ZrqRequest::enStatus_Completed));
    }

    void slotMayDeleteRequestWhileCompletedIsEmitted()
    {
        // Qt allows a direct slot to delete the sender; setStatus must not touch it afterwards.
        auto* request = new ZrqRequest;
        QPointer<ZrqRequest> watch(request);
        connect(request, &ZrqRequest::completed, [request] { delete request; });
        request->setStatus(ZrqRequest::enStatus_Completed);
        QVERIFY(watch.isNull());
    }

    void senderThreadMayReleaseRequestOnCompletedAtOnce()
    {
        // The senders' pattern: the request lives on this thread and is released with
        // deleteLater on completed, which the processor's thread emits. This thread deletes it
        // the moment the deferred delete is posted, while setStatus may still be finishing;
        // under ASan any touch of the freed request is a heap-use-after-free. Bounded in rounds
        // and in time.
        constexpr int kRounds = 20000;
        constexpr qint64 kBudgetMs = 3000;
        std::atomic<ZrqRequest*> handedOver {nullptr};
        std::atomic<int> completions {0};
        std::atomic<bool> quit {false};
        std::unique_ptr<QThread> processor(QThread::create([&] {
            while (!quit) {
                ZrqRequest* request = handedOver.exchange(nullptr);
                if (!request) {
                    QThread::yieldCurrentThread();
                    continue;
                }
                request->setStatus(ZrqRequest::enStatus_Completed);
                ++completions;
            }
        }));
        processor->start();

        QElapsedTimer clock;
        clock.start();
        int rounds = 0;
        bool released = true;
        while (released && rounds < kRounds && clock.elapsed() < kBudgetMs) {
            auto* request = new ZrqRequest;
            request->setStatus(ZrqRequest::enStatus_Written);
            bool gone = false;
            connect(request, &ZrqRequest::completed, request, &QObject::deleteLater);
            connect(request, &QObject::destroyed, [&gone] { gone = true; });
            handedOver = request;
            ++rounds;
            QElapsedTimer round;
            round.start();
            // The queued deleteLater, then the deferred delete it posts, as an event loop would.
            while (!gone && round.elapsed() < 5000)
                QCoreApplication::sendPostedEvents();
            released = gone;
            while (completions < rounds && round.elapsed() < 5000)
                QThread::yieldCurrentThread();
        }
        quit = true;
        QVERIFY(processor->wait(5000));
        QVERIFY(released);
        QCOMPARE(completions.load(), rounds);
    }

    void setRequestStoresMessageAndEncodedFrame()
    {
        ZrqRequest request;
        request.setRequest(buildDeviceInfoReadRequest(0x00));
        QCOMPARE(request.requestFrame().hexString(), QStringLiteral("550003000100ffa7"));
        QCOMPARE(request.request().operationCode(), quint8(0x01));
        QCOMPARE(request.request().data().hexString(), QStringLiteral("00"));

        // Made with its message, a request holds what setRequest would have stored.
        const ZrqRequest made(buildDeviceInfoReadRequest(0x00), nullptr);
        QCOMPARE(made.requestFrame().hexString(), QStringLiteral("550003000100ffa7"));
        QCOMPARE(encodeMessageAsIs(made.requestMessage()).hexString(),
            encodeMessageAsIs(request.requestMessage()).hexString());
        QCOMPARE(made.status(), int(ZrqRequest::enStatus_Idle));
    }

    void requestFromHexDecodesWhatItCan()
    {
        ZrqRequest request;
        request.setRequestFromHex("550004000203fffea3");
        QCOMPARE(request.requestFrame().hexString(), QStringLiteral("550004000203fffea3"));
        QVERIFY(request.request().isValid());
        QCOMPARE(request.request().data().hexString(), QStringLiteral("03ff"));

        // Not a whole frame: SOF and NB are read, the rest stays as it was.
        ZrqRequest partial;
        partial.setRequestFromHex("5500090102");
        QCOMPARE(partial.requestFrame().hexString(), QStringLiteral("5500090102"));
        QCOMPARE(partial.request().startOfFrame(), quint8(0x55));
        QCOMPARE(partial.request().numberOfBytes(), quint16(9));
        QCOMPARE(partial.request().operationCode(), quint8(0));
        QVERIFY(!partial.request().isValid());
    }

    void replyFrameIsTheReplyEncodedAgain()
    {
        ZrqRequest request;
        QCOMPARE(request.reply().startOfFrame(), quint8(0));

        // A reply that arrived with a wrong checksum is stored re-encoded, not as received.
        ZrqMessageGeneric reply;
        decodeMessage(QRawData(QStringLiteral("55000400020300ffa1")), &reply);
        request.setReply(reply);
        QCOMPARE(request.replyFrame().hexString(), QStringLiteral("55000400020300ffa2"));
        QCOMPARE(request.reply().data().hexString(), QStringLiteral("0300"));
        QCOMPARE(request.reply().checksum(), quint16(0xFFA1));

        request.setReplyFromHex("550003800100ff27");
        QCOMPARE(request.replyFrame().hexString(), QStringLiteral("550003800100ff27"));
        QVERIFY(request.reply().isValid());
        QCOMPARE(request.reply().commandType(), quint8(0x80));
    }

    void retryCountReachesMaximum()
    {
        ZrqRequest request;
        request.setMaxRetry(3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(request.retryCount() < request.maxRetry());
            request.incrementRetryCount();
        }
        QCOMPARE(request.retryCount(), 3);
        QVERIFY(!(request.retryCount() < request.maxRetry()));
    }

    void optionsKeepWhatWasSet()
    {
        ZrqRequest request;
        request.setNoReply(true);
        request.setRepostOnFail(true);
        request.setPriority(2);
        const QDateTime written = QDateTime::currentDateTimeUtc();
        request.setWrittenTime(written);
        request.setCompletedTime(written.addMSecs(12));
        QVERIFY(request.noReply());
        QVERIFY(request.repostOnFail());
        QCOMPARE(request.priority(), quint8(2));
        QCOMPARE(request.writtenTime().msecsTo(request.completedTime()), qint64(12));
    }
};

QTEST_GUILESS_MAIN(TestZrqRequest)
#include "tst_zrqrequest.moc"
