#pragma once

#include "CrossThreadCount.h"
#include "HidSimulator.h"
#include "ZrqMonitor.h"
#include "ZrqRequestProcessor.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// The processor as the device controller runs it: on a worker thread of its own, started by
// that thread, with the controller's reply time-out. Until connectDevice it is built but not
// started, so posted requests wait.
struct LinkFixture
{
    // Reply time-out that the device controller sets.
    static constexpr int kReplyTimeoutMs = 300;
    // For a test whose device answers every request: a busy machine running the sanitized build
    // can hold a reply back past the product's time-out, and the retry would add a frame; only a
    // hang reaches this one.
    static constexpr int kAnsweredReplyTimeoutMs = 30000;

    LinkFixture()
    {
        processor->setReplyTimeout(kReplyTimeoutMs);
        processor->moveToThread(&worker);
        QObject::connect(&worker, &QThread::started, processor, &ZrqRequestProcessor::start);
        QObject::connect(processor, &ZrqRequestProcessor::finished, &worker, &QThread::quit);
    }

    ~LinkFixture()
    {
        processor->stop();
        worker.quit();
        worker.wait();
        delete processor;
    }

    LinkFixture(const LinkFixture&) = delete;
    LinkFixture& operator=(const LinkFixture&) = delete;

    // Starts the processor, plugs in a simulated bridge and enables detection; true once the
    // device is connected.
    bool connectDevice()
    {
        // Both signals come from the link's threads.
        const CrossThreadCount started(processor, &ZrqRequestProcessor::started);
        const CrossThreadCount connected(processor, &ZrqRequestProcessor::zrqConnected);
        worker.start();
        if (!QTest::qWaitFor([&] { return started.count() >= 1; }, 5000))
            return false;
        HidSimulator::addBridge();
        processor->monitor()->enable();
        return QTest::qWaitFor([&] { return connected.count() >= 1; }, 5000);
    }

    QThread worker;
    ZrqRequestProcessor* processor = new ZrqRequestProcessor(false);
};
