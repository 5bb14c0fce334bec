/*
 * Builds the request processor, its worker thread and the objects that post to it, and tears them
 * down again. The constructor only creates and connects; the processor's own start() runs once the
 * thread has been launched. stop() works from the users of the processor towards the processor
 * itself and nulls each pointer on the way, so a repeated call, such as the one from the
 * destructor, finds nothing left to do. Only the constructor creates a processor, so stop() is
 * final.
 */
#include "ZrqController.h"

#include "ZrqController_CompressorSettings.h"
#include "ZrqController_DelaysSettings.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_EqSettings.h"
#include "ZrqController_GainsSettings.h"
#include "ZrqController_PatchSettings.h"
#include "ZrqController_SecuritySettings.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqController_SpecificFunctions.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqLinkConstants.h"
#include "ZrqRequestProcessor.h"

namespace {

constexpr int kReplyTimeoutMs = 300;
constexpr int kOutputChannelCount = 3;
constexpr int kPreProcessingChannelCount = 2;

// Takes the pointer by reference so that the member itself becomes null; a null pointer is
// accepted.
template<typename T>
void release(T*& object)
{
    if (object)
        object->deleteLater();
    object = nullptr;
}

} // namespace

ZrqController::ZrqController(QObject* parent) : QObject(parent)
{
    m_log.addDestination();

    // Device-bridge ids are not accepted.
    m_processor = new ZrqRequestProcessor(false);
    m_thread.setObjectName(QLatin1String(ZrqLinkConstants::kProcessorThreadName));
    // A QObject with a parent cannot change threads, so the processor has none and stop() must
    // delete it.
    m_processor->moveToThread(&m_thread);
    m_processor->setReplyTimeout(kReplyTimeoutMs);

    // The relays arrive queued from the monitor's thread; start() runs on the controller's thread.
    connect(m_processor, &ZrqRequestProcessor::zrqConnected, this, &ZrqController::zrqConnected);
    connect(
        m_processor, &ZrqRequestProcessor::zrqDisconnected, this, &ZrqController::zrqDisconnected);
    connect(&m_thread, &QThread::started, m_processor, &ZrqRequestProcessor::start);
    connect(m_processor, &ZrqRequestProcessor::finished, &m_thread, &QThread::quit);

    m_deviceInfo = new ZrqController_DeviceInfo(m_processor, this);
    m_gains = new ZrqController_GainsSettings(m_processor, this);
    m_delays = new ZrqController_DelaysSettings(m_processor, this);
    m_patch = new ZrqController_PatchSettings(m_processor, this);
    m_patch->setOutputChannelCount(kOutputChannelCount);
    m_patch->setPreProcessingChannelCount(kPreProcessingChannelCount);
    m_eq = new ZrqController_EqSettings(m_processor, this);
    // read() without an argument posts one read per channel below this count: 2 means channels 0
    // and 1.
    m_eq->setChannelCount(kPreProcessingChannelCount);
    m_compressor = new ZrqController_CompressorSettings(m_processor, this);
    m_compressor->setChannelCount(kOutputChannelCount);
    m_speaker = new ZrqController_SpeakerSettings(m_processor, this);
    m_security = new ZrqController_SecuritySettings(m_processor, this);
    m_specificFunctions = new ZrqController_SpecificFunctions(m_processor, this);

    m_firmwareUpdateController = new ZrqFirmwareUpdateController(m_processor, this);
    MODULE_LOG(m_log, Trace, QStringLiteral("Initialized"));
}

ZrqController::~ZrqController()
{
    // Destroying a QThread that still runs aborts the program, so m_thread must end before the
    // members go.
    stop();
}

void ZrqController::start()
{
    m_thread.start(QThread::InheritPriority);
}

void ZrqController::stop()
{
    // The firmware worker posts to the processor: its upload ends (Interrupted) and its thread
    // is gone before the processor stops. Run from the destructor after the event loop has
    // ended, a deferred delete alone would never come.
    if (m_firmwareUpdateController)
        m_firmwareUpdateController->stop();
    release(m_firmwareUpdateController);
    release(m_deviceInfo);
    release(m_gains);
    release(m_delays);
    release(m_patch);
    release(m_eq);
    release(m_compressor);
    release(m_speaker);
    release(m_security);
    release(m_specificFunctions);

    if (!m_processor)
        return;
    MODULE_LOG(m_log, Debug, QStringLiteral("Stopping the request processor"));
    // Quits the thread through finished().
    m_processor->stop();
    if (m_thread.isRunning()) {
        // m_thread belongs to the thread that created the controller, so a quit() queued to it
        // from the worker could not be delivered while wait() blocks; this direct call does not
        // depend on that.
        m_thread.quit();
        m_thread.wait();
    }
    // Deleted directly because the worker's event loop has ended and would not process a deferred
    // delete.
    delete m_processor;
    m_processor = nullptr;
}

void ZrqController::verifyZrqConnection()
{
    // After stop() the null processor counts as disconnected.
    if (m_processor && m_processor->isZrqConnected())
        emit zrqConnected();
    else
        emit zrqDisconnected();
}
