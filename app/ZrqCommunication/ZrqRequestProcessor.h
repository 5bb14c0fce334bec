#pragma once

#include "ZrqMessageGeneric.h"
#include "ZrqOwedReplies.h"

#include "ModuleLog.h"
#include "QLoggerLevel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <array>
#include <atomic>
#include <functional>

class QEvent;
class QStateMachine;
class QTimer;
class ZrqMonitor;
class ZrqRequest;

// The one road of requests to the device. Senders on any thread post requests into four
// priority queues (0 lowest, 3 highest); a request like one waiting at the same priority is
// merged into it. A state machine on the processor's thread serves the queues highest priority
// first, one request in flight at a time and at least the write interval between two writes,
// matches the device's reply to the request in flight, and times out or retries.
// The processor owns the link monitor and the thread the monitor runs on.
//
// A request is the processor's from its post until it completes it (completeRequest, or the
// reply step's complete, which sets the reply and the status in one step): that call, which
// emits completed(), is its last touch of the request, on the processor's thread. A reply comes
// as the monitor decoded it, a message handed over by value; the matching step passes it on in
// the machine's signal event, whose argument the reply step completes the request with in place.
class ZrqRequestProcessor : public QObject
{
    Q_OBJECT

public:
    explicit ZrqRequestProcessor(bool acceptBridgeIds, QObject* parent = nullptr);
    // Stops the processor; the requests it still held are completed with status NotSent.
    ~ZrqRequestProcessor() override;

    // Any thread; read at each wait for a reply and at each dequeue. Consecutive writes to the
    // device are at least the write interval apart, counted from the end of the previous write.
    void setReplyTimeout(int ms);
    // On a non-const object the name picks the signal replyTimeout(): read it through a const
    // pointer or reference.
    int replyTimeout() const;
    void setWriteInterval(int ms);
    int writeInterval() const;

    bool isZrqConnected() const;
    // Any thread. How many times the device has gone since the processor was made: a caller
    // that keeps the count of a moment learns whether the device went since, even when it has
    // come back.
    quint64 departureCount() const;
    // Any thread. What the processor could not match to the request it answers
    // (ZrqOwedReplies::Tally), and whether the device has shown that it names its blocks.
    ZrqOwedReplies::Tally unmatchedTally() const;
    bool namesBlocks() const;
    // Null before start and after stop.
    ZrqMonitor* monitor() const;

    // Any thread, under the queue mutex.
    bool enqueueRequest(uchar priority, ZrqRequest* request);
    ZrqRequest* takeNextRequest();
    // Requests waiting at priorities 0 to 2.
    int queuedCount() const;
    bool hasQueuedRequests() const;
    bool isQueueFull(uchar priority) const;
    // Drops that priority's requests, completing each with status NotSent.
    void clearQueue(uchar priority);
    // Takes the request out of whichever queue holds it and completes it with status NotSent;
    // false when no queue holds it (in flight, completed or never posted).
    bool removeRequest(ZrqRequest* request);

signals:
    void started();
    void stopped();
    void itemQueued();
    void errorWriting();
    void requestDequeued();
    void requestWritten();
    void requestWrittenNoReply();
    void replyArrived();
    void queueEmpty();
    void replyArrived(const ZrqMessageGeneric& reply);
    void replyTimeout();
    void requestPosted(ZrqRequest* request);
    void requestCompleted(ZrqRequest* request);
    void resumed();
    void paused();
    void finished();
    // Emitted on the monitor's thread.
    void zrqConnected();
    void zrqDisconnected();

public slots:
    void onRequestPosted(ZrqRequest* request);
    void onRequestCompleted(ZrqRequest* request);
    void onResumed();
    void onPaused();
    // Direct connections from the monitor: run on the monitor's thread.
    void onZrqConnected();
    void onZrqDisconnected();
    // On the processor's thread.
    void start();
    // Any thread. Stops the machine on the processor's thread and waits for that, completes
    // every request still held with status NotSent, then releases the monitor and ends its thread.
    void stop();
    void pause();
    void resume();
    // Any thread. False when the queues are full, the priority is above 3 or the processor has
    // been stopped; a request like one waiting at the same priority is merged (status Merged).
    bool postRequest(ZrqRequest* request);
    bool postRequest(ZrqRequest* request, uchar priority);
    // Posts at priority 3 and blocks the calling thread in a local event loop until the request
    // completes or the processor stops. True when the request then is finished (status
    // Completed, Timeout, ErrorWriting or NotSent); false when it could not be queued, was merged,
    // was dropped by a stop, or ended in CommunicationError. On return the processor no longer
    // touches the request, so the caller may destroy it at once.
    bool executeRequest(ZrqRequest* request);
    // Drops every queued request, completing each with status NotSent.
    void clearAllQueues();

private slots:
    void onStateMachineStarted();
    void onStateMachineStopped();
    void onRunningEntered();
    void onErrorStateEntered();
    void onProcessQueuesEntered();
    void onWaitRequestEntered();
    void onDequeueRequestEntered();
    void onWriteRequestEntered();
    void onWaitReplyEntered();
    void onReplyArrivedEntered(QEvent* event);
    void onTimeoutEntered();
    void onMessageArrived(const ZrqMessageGeneric& msg);

private:
    friend class tst_ZrqRequestProcessor;

    enum enRunState { enRunState_NotStarted, enRunState_Running, enRunState_Stopped };
    enum enQueueResult { enQueueResult_Appended, enQueueResult_Merged, enQueueResult_Refused };

    static bool isValidPriority(uchar priority);

    // The queueing step of postRequest and repostRequest: refused (and logged under the caller's
    // function name) at a priority that is not served, with the queues full or once the
    // processor has stopped; a request like one waiting is merged into it where mayMerge.
    enQueueResult queueRequest(
        uchar priority, ZrqRequest* request, bool mayMerge, const char* function);

    void initializeStateMachine();
    // On the processor's thread: its waits for the write interval end on time.
    static void useFineTimerSlack();
    // The processor's thread (or any thread while that one does not run).
    void stopStateMachine();
    void runOnOwnThread(const std::function<void()>& work);
    // A post after a reply time-out: never merged, appended to the tail of its queue.
    bool repostRequest(ZrqRequest* request);
    // Removes the request from whichever queue holds it.
    bool takeQueuedRequest(ZrqRequest* request);
    int queuedCountLocked() const;
    // Empties every queue and gives back what they held, lowest priority first.
    QList<ZrqRequest*> takeAllQueuedLocked();
    // Completes the requests with status NotSent and forgets them.
    void completeDropped(const QList<ZrqRequest*>& requests);
    // Ends the processor's hold on every request (the one in flight and the queued ones, all
    // completed with status NotSent), refuses later posts and emits stopped().
    void releaseHeldRequests();
    // Sets a completing status on a request the processor lets go of: the request must not be
    // touched afterwards, as its sender may release it as soon as it is woken.
    void completeRequest(ZrqRequest* request, int status);

    void logRequest(ZrqRequest* request, QLogger::LogLevel level);
    void logReplyMessage(const ZrqMessageGeneric& message, QLogger::LogLevel level);

    static constexpr int kPriorities = 4;

    // One priority's requests, first in, first out, and where the first of each kind waits (by
    // ZrqMessageGeneric::sameRequestKey), so that a post finds the like request it merges into
    // without walking the queue. A request's place counts the requests ever appended:
    // requests[i] is at place taken + i. Nothing is done to the index as requests leave from the
    // head: a place the queue has moved past stands for no request any more. It holds an entry
    // for each kind ever queued, a few dozen.
    struct Queue
    {
        // The first request of that kind waiting, or none.
        ZrqRequest* waitingOfKind(quint64 kind) const;
        void append(ZrqRequest* request, quint64 kind);
        ZrqRequest* takeFirst();
        bool remove(ZrqRequest* request);
        QList<ZrqRequest*> takeAll();

        QList<ZrqRequest*> requests;
        qint64 taken = 0;
        QHash<quint64, qint64> placeOfKind;
    };

    // Guards m_queues and m_runState changes that drop requests.
    mutable QMutex m_queueMutex;
    const bool m_acceptBridgeIds;
    std::atomic<int> m_replyTimeout {300};
    std::atomic<int> m_writeInterval {10};
    QThread m_monitorThread;
    std::atomic<ZrqMonitor*> m_monitor {nullptr};
    // By priority, 0 lowest.
    std::array<Queue, kPriorities> m_queues;
    // Written on the monitor's thread, read on any.
    std::atomic<bool> m_connected {false};
    // Counted on the monitor's thread as the device goes, read on any.
    std::atomic<quint64> m_departures {0};
    // Processor's thread only, like everything below but the run state and the stop count.
    QStateMachine* m_stateMachine = nullptr;
    QTimer* m_replyTimer = nullptr;
    ZrqRequest* m_currentRequest = nullptr;
    // Which request a frame answers, with the replies still owed by attempts that timed out.
    ZrqOwedReplies m_owedReplies;
    // Started when the previous write ended (invalid before the first one).
    QElapsedTimer m_writeClock;
    // How many frames onMessageArrived was handed since the last start made the monitor. A frame
    // of an earlier monitor handed over late only makes the later ones look newer.
    quint64 m_framesReceived = 0;
    bool m_autoEnable = false;
    // Set while a stop is under way: no handler dequeues or writes any more.
    bool m_stopping = false;
    bool m_stopHandled = false;
    // Depth of machine handlers on the stack: a stop from inside one cannot process the
    // machine's pending events.
    int m_handlerDepth = 0;
    std::atomic<int> m_runState {enRunState_NotStarted};
    std::atomic<int> m_stopCount {0};
    // Frames nobody asked for: a device may stream them without end.
    LogRateLimit m_unexpectedMessageLog;
};
