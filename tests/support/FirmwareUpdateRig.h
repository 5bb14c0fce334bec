#pragma once

#include "FirmwareSignalLog.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "LinkFixture.h"
#include "ZrqFirmwareDb.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqFirmwareWorker.h"

#include <QObject>
#include <QStringList>
#include <QtTest>

#include <memory>

// The firmware update controller on the simulated link with a simulated firmware device, made
// before the processor starts and destroyed before the link, as the device controller does; the
// catalogue wired to it as the application shell wires it. The log holds, in the order this
// thread hears them, the worker's states ("state:<name>"), the processor's start ("processor"),
// the controller's load and upload signals and its debug and display texts ("debug:<text>",
// "display:<text>").
struct FirmwareUpdateRig
{
    using Fw = HidSimulatorFirmwareResponder;

    FirmwareUpdateRig() : fw(std::make_shared<Fw>())
    {
        HidSimulator::setResponder(fw);
        controller = std::make_unique<ZrqFirmwareUpdateController>(link.processor);
        using C = ZrqFirmwareUpdateController;
        QObject::connect(controller.get(), &C::fwLoaded, &db, &ZrqFirmwareDb::updateDb);

        log.recordStates(worker());
        log.record(link.processor, &ZrqRequestProcessor::started, QStringLiteral("processor"));
        const C* c = controller.get();
        log.record(c, &C::fwLoaded, QStringLiteral("fwLoaded"));
        log.record(c, &C::failed, QStringLiteral("failed"));
        log.record(c, &C::loadFailed, QStringLiteral("loadFailed"));
        log.record(c, &C::mainFwUploadStarted, QStringLiteral("mainStarted"));
        log.record(c, &C::dspFwUploadStarted, QStringLiteral("dspStarted"));
        log.record(c, &C::presetUploadStarted, QStringLiteral("presetStarted"));
        log.record(c, &C::mainFwUploadCompleted, QStringLiteral("mainCompleted"));
        log.record(c, &C::dspFwUploadCompleted, QStringLiteral("dspCompleted"));
        log.record(c, &C::presetUploadCompleted, QStringLiteral("presetCompleted"));
        QObject::connect(c, &C::debugMessageChanged, &log,
            [this] { log.entries << QStringLiteral("debug:") + controller->debugMessage(); });
        QObject::connect(c, &C::displayMessageChanged, &log,
            [this] { log.entries << QStringLiteral("display:") + controller->displayMessage(); });
    }

    ~FirmwareUpdateRig() { controller.reset(); }

    FirmwareUpdateRig(const FirmwareUpdateRig&) = delete;
    FirmwareUpdateRig& operator=(const FirmwareUpdateRig&) = delete;

    // Null once the controller has stopped.
    ZrqFirmwareWorker* worker() const { return controller ? controller->m_worker : nullptr; }

    // Connects the device and waits for the built-in image (read once the processor runs, maybe
    // before the device is connected), then loads the image at path, if any.
    bool start(const QString& path = QString())
    {
        if (!link.connectDevice() || !log.waitFor(QStringLiteral("state:Idle")))
            return false;
        return path.isEmpty() || reload(path);
    }

    // Loads the image at path in place of the one held, and waits until it is in the catalogue
    // and the worker is back in Idle.
    bool reload(const QString& path)
    {
        // Only an Idle worker reads a new file; fwLoaded comes just before Idle.
        if (!waitIdle())
            return false;
        const int loaded = log.entries.count(QStringLiteral("fwLoaded"));
        controller->reload(path);
        return log.waitFor(QStringLiteral("fwLoaded"), loaded + 1) && waitIdle();
    }

    // The controller reads the worker's state directly, while the log receives the worker's
    // state changes as queued signals: idle means both, so that no entry is still on its way.
    bool waitIdle(int timeoutMs = 20000)
    {
        return QTest::qWaitFor(
            [this] {
                const QStringList seen = states();
                return controller->state() == QLatin1String("Idle")
                    && (seen.isEmpty() || seen.last() == QLatin1String("state:Idle"));
            },
            timeoutMs);
    }

    // Entries after the last clear, from the worker's state or the controller.
    QStringList states() const { return log.only(QStringLiteral("state:")); }
    QStringList debugTexts() const { return log.only(QStringLiteral("debug:")); }
    QStringList displayTexts() const { return log.only(QStringLiteral("display:")); }
    // Signals and states, without the texts.
    QStringList events() const
    {
        QStringList found;
        for (const QString& entry : log.entries) {
            if (!entry.startsWith(QLatin1String("debug:"))
                && !entry.startsWith(QLatin1String("display:")))
                found << entry;
        }
        return found;
    }
    // The starts, completions and failures of uploads.
    QStringList uploadSignals() const
    {
        QStringList found;
        for (const QString& entry : log.entries) {
            if (entry.endsWith(QLatin1String("Started"))
                || entry.endsWith(QLatin1String("Completed")) || entry == QLatin1String("failed"))
                found << entry;
        }
        return found;
    }

    LinkFixture link;
    std::shared_ptr<Fw> fw;
    ZrqFirmwareDb db;
    std::unique_ptr<ZrqFirmwareUpdateController> controller;
    FirmwareSignalLog log;
};
