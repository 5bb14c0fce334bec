#pragma once

#include "FuzzSupport.h"
#include "HidSimulator.h"
#include "HidSimulatorFrameCodec.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolTypes.h"
#include "ZrqRequestProcessor.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>

// The request processor as the device controller runs it (on a worker thread of its own, the
// monitor on its thread), connected once to the simulated bridge. What the device answers to
// each frame it receives is up to the target's responder, which runs on the simulator's side.
class FuzzLink
{
public:
    using Responder = std::function<QList<QByteArray>(const HidSimulatorFrame&)>;

    explicit FuzzLink(int replyTimeoutMs)
    {
        // As the program does at start: without them every frame the monitor hands on queued is
        // dropped (its warning unseen), and every request runs into its reply time-out.
        ZrqProtocolTypes::registerTypes();
        HidSimulator::reset();
        // Nothing reads it, and an input that leaves it grown has the fuzzer look for a leak.
        HidSimulator::setRecordKept(false);
        // Closing the link at exit waits for the listener's blocked read; a shorter cap would
        // wake the listener more often than the device answers.
        HidSimulator::setReadTimeoutCap(kReadTimeoutCapMs);
        HidSimulator::setReplyHandler([this](const HidSimulatorFrame& frame) {
            QMutexLocker lock(&m_mutex);
            return m_responder ? m_responder(frame) : QList<QByteArray>();
        });
        processor->setReplyTimeout(replyTimeoutMs);
        processor->setWriteInterval(0);
        processor->moveToThread(&m_worker);
        QObject::connect(
            &m_worker, &QThread::started, processor, &ZrqRequestProcessor::start);
        QObject::connect(
            processor, &ZrqRequestProcessor::finished, &m_worker, &QThread::quit);
        QObject::connect(processor, &ZrqRequestProcessor::started, processor,
            [this] { m_started = true; }, Qt::DirectConnection);
        m_worker.start();
        FUZZ_CHECK(waitFor([this] { return m_started.load(); }, 5000));
        HidSimulator::addBridge();
        processor->monitor()->enable();
        FUZZ_CHECK(waitFor([this] { return processor->isZrqConnected(); }, 5000));
    }

    ~FuzzLink()
    {
        processor->stop();
        m_worker.quit();
        m_worker.wait();
        delete processor;
    }

    FuzzLink(const FuzzLink&) = delete;
    FuzzLink& operator=(const FuzzLink&) = delete;

    void setResponder(Responder responder)
    {
        QMutexLocker lock(&m_mutex);
        m_responder = std::move(responder);
    }

    // Runs this thread's posted events (completions reach the senders queued) and the deferred
    // deletes they cause until done() holds; false after timeoutMs. Timers of this thread do not
    // run: a re-post waiting for its pause stays waiting.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (done())
                return true;
            if (timer.elapsed() > timeoutMs)
                return false;
            // Sleeps rather than yields: what this waits for runs on the link's threads, which a
            // spinning thread keeps from the cores.
            QThread::usleep(kWaitStepUs);
        }
    }

    ZrqRequestProcessor* processor = new ZrqRequestProcessor(false);

private:
    static constexpr int kReadTimeoutCapMs = 20;
    static constexpr unsigned long kWaitStepUs = 100;

    QThread m_worker;
    std::atomic<bool> m_started {false};
    QMutex m_mutex;
    Responder m_responder;
};
