#pragma once

#include "FirmwareTestSupport.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "LinkFixture.h"
#include "ZrqFirmwareWorker.h"
#include "ZrqRequestProcessor.h"

#include <QSignalSpy>

#include <memory>

// The link, the simulated firmware device and a worker on the test's thread that uploads through
// the link. The worker's upload procedures are its private slots: a test that calls them is its
// friend.
struct FirmwareWorkerRig
{
    FirmwareWorkerRig(
        bool checkBlocks, const QString& imagePath, int replyTimeoutMs, int statusPollRounds = 3)
        : path(imagePath),
          worker(checkBlocks, imagePath),
          steps(&worker, &ZrqFirmwareWorker::stepDone),
          failed(&worker, &ZrqFirmwareWorker::failed)
    {
        link.processor->setReplyTimeout(replyTimeoutMs);
        worker.setRequestProcessor(link.processor);
        worker.setStatusPollRounds(statusPollRounds);
    }

    // Connects the device, loads the image and clears the frames received so far.
    bool start()
    {
        HidSimulator::setResponder(device);
        if (!link.connectDevice())
            return false;
        if (FirmwareTestSupport::loadFile(&worker, path) != ZrqFirmwareWorker::enErrCode_Ok)
            return false;
        HidSimulator::clearReceivedFrames();
        return true;
    }

    const QString path;
    LinkFixture link;
    std::shared_ptr<HidSimulatorFirmwareResponder> device
        = std::make_shared<HidSimulatorFirmwareResponder>();
    ZrqFirmwareWorker worker;
    QSignalSpy steps;
    QSignalSpy failed;
};
