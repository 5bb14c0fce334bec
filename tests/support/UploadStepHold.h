#pragma once

#include "LinkFixture.h"
#include "ZrqFirmwareWorker.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

// Holds the thread of a firmware worker where it tells that its step numbered `step` (from 1; 0:
// none) is done, until the worker is asked to stop: the upload stands between two steps, however
// busy the machine, until a stop reaches it. A hold that sees no stop within a bound only a hang
// reaches lets the upload go on and says so. Made before the upload starts and after the
// worker's other step listeners, which hear the step first.
class UploadStepHold
{
public:
    UploadStepHold(ZrqFirmwareWorker* worker, int step) : m_state(std::make_shared<State>())
    {
        const std::shared_ptr<State> state = m_state;
        QObject::connect(
            worker, &ZrqFirmwareWorker::stepDone, worker,
            [worker, step, state] {
                if (++state->steps != step)
                    return;
                state->held = true;
                const QDeadlineTimer bound(LinkFixture::kAnsweredReplyTimeoutMs);
                while (!worker->isAbortRequested()) {
                    if (bound.hasExpired()) {
                        state->gaveUp = true;
                        return;
                    }
                    QThread::msleep(1);
                }
            },
            Qt::DirectConnection);
    }

    // Whether the worker's thread is held, or has been.
    bool held() const { return m_state->held; }
    // The bound passed with no stop asked.
    bool gaveUp() const { return m_state->gaveUp; }

private:
    struct State
    {
        // Counted and held on the worker's thread.
        int steps = 0;
        std::atomic<bool> held {false};
        std::atomic<bool> gaveUp {false};
    };

    // Shared with the connection, which lives as long as the worker.
    std::shared_ptr<State> m_state;
};
