#include "ZrqFirmwareWorker.h"

#include "ModuleLog.h"
#include "QRawData.h"
#include "ZrqFirmware.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolVocabulary.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor.h"
#include "ZrqSharedRelease.h"

#include <QMutexLocker>
#include <QThread>

#include <bitset>
#include <functional>
#include <memory>

namespace {

using Code = ZrqFirmwareWorker::enErrCode;

const ModuleLog kLog(QStringLiteral("ZrqFirmwareWorker"));

// How many times the processor posts a request again after a reply time-out.
constexpr int kStatusRetries = 3;
constexpr int kBlockReadRetries = 5;
constexpr int kBootLockRetries = 3;
// Priority of the requests the worker posts and then waits for on its own thread.
constexpr uchar kWaitedPostPriority = 2;
// Attempts of the worker itself, on top of the processor's retries.
constexpr int kBlockAttempts = 3;
constexpr int kPresetStartAttempts = 3;

constexpr quint8 kStatusStartFirmware = 0x01;
constexpr quint8 kStatusStartMainPreset = 0x02;
constexpr quint8 kStatusStartSubPreset = 0x03;
constexpr quint8 kStatusEndFirmware = 0x81;
constexpr quint8 kStatusEndMainPreset = 0x82;
constexpr quint8 kStatusEndSubPreset = 0x83;
constexpr quint8 kDeviceStatusItem = 0x04;
// The device status texts the device answers with.
const QLatin1String kBootModeStatus("boot mode");
const QLatin1String kMainModeStatus("main mode");

// The text of a device status answer: its bytes after the item, up to the first zero byte.
QString deviceStatusText(const QRawData& data)
{
    return data.byteLen() > 1 ? data.getStringVal(1, -1) : QString();
}

// Taken in place of an id the image lacks, in a preset upload the user started.
const QString kMainPresetFallback = QStringLiteral("XX0");
const QString kSubPresetFallback = QStringLiteral("YY0");

// The preset of that id, else, when allowed, the fall-back preset; usedId names the one found.
ZrqFirmware* findPreset(const QMap<QString, ZrqFirmware*>& presets, const QString& id,
    const QString& fallback, bool withFallback, QString* usedId = nullptr)
{
    ZrqFirmware* section = presets.value(id);
    QString found = id;
    if (!section && withFallback) {
        found = fallback;
        section = presets.value(fallback);
    }
    if (usedId)
        *usedId = found;
    return section;
}

QString codeText(Code code)
{
    return ZrqFirmwareWorker::errorCodeToString(code);
}

// %1: the result's text.
const QString kUploadFailedLine = QStringLiteral("Error uploading firmware, %1");
const QString kMismatchLine = QStringLiteral("Error uploading firmware, mismatch on sent block");

// Whether each block's id byte, which is all the device is told of its id, names it alone.
bool idBytesTellBlocksApart(const QList<quint32>& ids)
{
    std::bitset<256> seen;
    for (const quint32 id : ids) {
        const quint8 idByte = quint8(id & 0xFF);
        if (seen.test(idByte))
            return false;
        seen.set(idByte);
    }
    return true;
}

// The target's firmware status read.
ZrqMessageGeneric statusReadMessage(ZrqFirmwareWorker::enFwTarget target)
{
    return target == ZrqFirmwareWorker::enFwTarget_Main ? buildMainStatusReadRequest()
                                                        : buildDspStatusReadRequest();
}

ZrqMessageGeneric statusWriteMessage(
    ZrqFirmwareWorker::enFwTarget target, uchar state, ushort value, const QRawData& payload)
{
    return target == ZrqFirmwareWorker::enFwTarget_Main
        ? buildMainStatusWriteRequest(state, value, payload)
        : buildDspStatusWriteRequest(state, value, payload);
}

enum class HandOver {
    // executeRequest: posted at priority 3, a local event loop until it completes.
    Execute,
    // Posted at priority 2, then this thread blocks until the request completes.
    PostAndWait,
};

// True when the processor took the request; it has then completed.
bool handOver(ZrqRequestProcessor* processor, ZrqRequest* request, HandOver how)
{
    if (!processor)
        return false;
    if (how == HandOver::Execute)
        return processor->executeRequest(request);
    if (!processor->postRequest(request, kWaitedPostPriority))
        return false;
    // A merged request never completes: it was not taken.
    if (request->status() == ZrqRequest::enStatus_Merged)
        return false;
    request->waitForCompletion();
    return true;
}

// The outcome of the hand-over: Ok when the reply is to be examined.
Code handOverOutcome(bool taken, const ZrqRequest& request, const char* function)
{
    if (!taken) {
        MODULE_LOG_AT(kLog, QLogger::Error,
            QStringLiteral("Error posting request, %1")
                .arg(codeText(ZrqFirmwareWorker::enErrCode_CommunicationError)),
            function);
        return ZrqFirmwareWorker::enErrCode_CommunicationError;
    }
    switch (request.status()) {
    case ZrqRequest::enStatus_Timeout:
        MODULE_LOG_AT(kLog, QLogger::Trace, QStringLiteral("TIMEOUT"), function);
        return ZrqFirmwareWorker::enErrCode_Timeout;
    case ZrqRequest::enStatus_ErrorWriting:
        MODULE_LOG_AT(kLog, QLogger::Trace, QStringLiteral("Error writing"), function);
        return ZrqFirmwareWorker::enErrCode_CommunicationError;
    case ZrqRequest::enStatus_NotSent:
        MODULE_LOG_AT(kLog, QLogger::Trace, QStringLiteral("Not Sent"), function);
        return ZrqFirmwareWorker::enErrCode_CommunicationError;
    default:
        return ZrqFirmwareWorker::enErrCode_Ok;
    }
}

// A Nack: logs the exchange's bad-reply line (with %1 for the reply frame).
bool isRefused(const ZrqRequest& request, const QString& badReplyLine, const char* function)
{
    if (!request.reply().hasError())
        return false;
    MODULE_LOG_AT(
        kLog, QLogger::Error, badReplyLine.arg(request.replyFrame().hexString()), function);
    return true;
}

// A reply whose checksum failed is only reported.
void checkChecksum(const ZrqMessageGeneric& reply, const char* function)
{
    if (!reply.isValid())
        MODULE_LOG_AT(kLog, QLogger::Error, QStringLiteral("Bad checksum"), function);
}

// What tells one exchange from another; the rest of an exchange is the same for all.
struct ExchangeSpec
{
    ZrqMessageGeneric message;
    HandOver handOver = HandOver::Execute;
    // Posts after a reply time-out; 0: none.
    int retries = 0;
    // False: written without an answer, done once written.
    bool answered = true;
    // Logged at Error for a Nack and for an answer that is not to this request; %1: the reply
    // frame.
    QString badReplyLine;
    // Whether the answer is to the request asked (checked before its checksum); none: any answer.
    std::function<bool(const ZrqMessageGeneric& reply, const ZrqMessageGeneric& asked)> answersIt;
};

struct ExchangeOutcome
{
    Code code = ZrqFirmwareWorker::enErrCode_Ok;
    ZrqMessageGeneric reply;
    // The device answered with a Nack.
    bool refused = false;
};

// One request built, handed over and its outcome mapped: Ok with the reply (not yet checked
// for what it says), or the failure, its line logged under the exchange's function name.
ExchangeOutcome exchange(
    ZrqRequestProcessor* processor, const ExchangeSpec& spec, const char* function)
{
    ExchangeOutcome outcome;
    auto request = std::make_unique<ZrqRequest>();
    request->setRequest(spec.message);
    if (spec.retries > 0)
        request->setMaxRetry(spec.retries);
    if (!spec.answered)
        request->setNoReply(true);
    const bool taken = handOver(processor, request.get(), spec.handOver);
    outcome.code = handOverOutcome(taken, *request, function);
    if (!taken || outcome.code != ZrqFirmwareWorker::enErrCode_Ok)
        return outcome;
    if (!spec.answered) {
        // Only a write that went out counts: one that never left ended nothing.
        if (request->status() != ZrqRequest::enStatus_Completed)
            outcome.code = ZrqFirmwareWorker::enErrCode_CommunicationError;
        return outcome;
    }
    if (isRefused(*request, spec.badReplyLine, function)) {
        outcome.refused = true;
        outcome.code = ZrqFirmwareWorker::enErrCode_BadReply;
        return outcome;
    }
    outcome.reply = request->reply();
    if (spec.answersIt && !spec.answersIt(outcome.reply, spec.message)) {
        MODULE_LOG_AT(kLog, QLogger::Error,
            spec.badReplyLine.arg(request->replyFrame().hexString()), function);
        outcome.code = ZrqFirmwareWorker::enErrCode_BadReply;
        return outcome;
    }
    checkChecksum(outcome.reply, function);
    return outcome;
}

bool interrupted(const ZrqFirmwareWorker& worker, const char* function)
{
    if (!worker.isAbortRequested())
        return false;
    MODULE_LOG_AT(kLog, QLogger::Error,
        QStringLiteral("Upload stopped, %1")
            .arg(codeText(ZrqFirmwareWorker::enErrCode_Interrupted)),
        function);
    return true;
}

// The worker's exchanges that an upload sequence runs, bound to its target.
struct Exchanges
{
    std::function<Code(uchar&)> readState;
    std::function<Code(uchar)> writeStartState;
    std::function<Code()> sendBlocks;
    std::function<Code(uchar, ushort, const QRawData&)> writeEndState;
    std::function<Code(ZrqFirmwareWorker::enDeviceMode&)> readDeviceStatus;
};

// What tells one upload sequence from another.
struct UploadPlan
{
    const char* function = "";
    const ZrqFirmware* section = nullptr;
    uchar startStatus = 0;
    uchar endStatus = 0;
    int startAttempts = 1;
    QString sendingLine;
    // %1: the result's text.
    QString sendFailedLine;
    // After the end status: a fixed wait of waitSteps steps, else the device status poll.
    bool fixedWait = false;
    int waitSteps = 0;
    int step = 0;
    int pollRounds = 1;
    // Whether the target's firmware state read may go unanswered in the mode the device is in
    // after the end status, so that the device status decides: the main target, whose firmware
    // may restart during the fixed wait. The DSP target answers it in main mode, where a preset
    // upload begins with it.
    bool deviceStatusDecides = false;
};

// The end status is written without an answer. A device that stayed on the link is asked
// nothing. One that went away after the end status was handed over (its departure count read
// just before) has taken the end only when it says so, once it is back: a firmware state read
// answered with anything but the section's start status. The main target may leave that read
// unanswered; then a device in main mode has left its boot loader, which it does once it has
// taken the end. Anything else, a departure during either read included, is a failure.
Code checkEndTaken(const ZrqRequestProcessor* processor, quint64 departuresBefore,
    const Exchanges& exchanges, const UploadPlan& plan)
{
    if (!processor || processor->departureCount() == departuresBefore)
        return ZrqFirmwareWorker::enErrCode_Ok;
    const Code ok = ZrqFirmwareWorker::enErrCode_Ok;
    const Code failure = ZrqFirmwareWorker::enErrCode_CommunicationError;
    const auto fail = [&](const QString& why) {
        MODULE_LOG_AT(kLog, QLogger::Error, QStringLiteral("%1, %2").arg(why, codeText(failure)),
            plan.function);
        return failure;
    };
    if (!processor->isZrqConnected())
        return fail(QStringLiteral(
            "The device went away as it took the end of the section and is not back"));

    MODULE_LOG_AT(kLog, QLogger::Debug,
        QStringLiteral("The device went away after the end of the section, reading its state"),
        plan.function);
    quint64 departures = processor->departureCount();
    uchar state = 0;
    const Code read = exchanges.readState(state);
    if (processor->departureCount() != departures)
        return fail(QStringLiteral(
            "The device went away again during the firmware state read after its return"));
    if (read == ok && state == plan.startStatus)
        return fail(QStringLiteral("The device went away as it took the end of the section and "
                                   "still shows its download under way (state %1)")
                        .arg(state));
    if (read == ok) {
        MODULE_LOG_AT(kLog, QLogger::Info,
            QStringLiteral("The device came back after the end of the section with state %1: "
                           "the end was taken")
                .arg(state),
            plan.function);
        return ok;
    }
    // A read that never left (the link gone) tells nothing of the device.
    if (!plan.deviceStatusDecides || read == ZrqFirmwareWorker::enErrCode_CommunicationError)
        return fail(QStringLiteral("No answer to the firmware state read after the device's "
                                   "return (%1): the end of the section is not known taken")
                        .arg(codeText(read)));

    MODULE_LOG_AT(kLog, QLogger::Debug,
        QStringLiteral("No answer to the firmware state read after the device's return (%1), "
                       "reading the device status")
            .arg(codeText(read)),
        plan.function);
    departures = processor->departureCount();
    ZrqFirmwareWorker::enDeviceMode mode = ZrqFirmwareWorker::enDeviceMode_Unknown;
    const Code status = exchanges.readDeviceStatus(mode);
    if (processor->departureCount() != departures)
        return fail(QStringLiteral(
            "The device went away again during the device status read after its return"));
    if (status == ok && mode == ZrqFirmwareWorker::enDeviceMode_Main) {
        MODULE_LOG_AT(kLog, QLogger::Warning,
            QStringLiteral("The firmware state read after the device's return went unanswered "
                           "(%1); the device reports main mode, which it enters once it has "
                           "taken the end of the section: the end is taken")
                .arg(codeText(read)),
            plan.function);
        return ok;
    }
    if (status == ok)
        return fail(QStringLiteral("The firmware state read after the device's return went "
                                   "unanswered (%1) and the device is still in its boot loader")
                        .arg(codeText(read)));
    return fail(QStringLiteral("Neither the firmware state read (%1) nor the device status read "
                               "(%2) after the device's return was answered")
                    .arg(codeText(read), codeText(status)));
}

// After the end status: the fixed wait, which runs whatever the end status gave, or the device
// status poll, bounded by its rounds. Ok, Interrupted or, from the poll, Timeout.
Code waitForTheEnd(ZrqFirmwareWorker& worker, const Exchanges& exchanges, const UploadPlan& plan)
{
    const char* function = plan.function;
    const Code interruptedCode = ZrqFirmwareWorker::enErrCode_Interrupted;
    if (plan.fixedWait) {
        for (int i = 0; i < plan.waitSteps; ++i) {
            if (interrupted(worker, function))
                return interruptedCode;
            MODULE_LOG_AT(kLog, QLogger::Debug, QStringLiteral("Waiting..."), function);
            QThread::msleep(ulong(plan.step));
            emit worker.stepDone();
        }
        return ZrqFirmwareWorker::enErrCode_Ok;
    }

    Code status = ZrqFirmwareWorker::enErrCode_Timeout;
    for (int round = 1; round <= plan.pollRounds; ++round) {
        if (interrupted(worker, function))
            return interruptedCode;
        ZrqFirmwareWorker::enDeviceMode mode = ZrqFirmwareWorker::enDeviceMode_Unknown;
        status = exchanges.readDeviceStatus(mode);
        if (status == ZrqFirmwareWorker::enErrCode_Ok || round == plan.pollRounds)
            break;
        if (interrupted(worker, function))
            return interruptedCode;
        MODULE_LOG_AT(kLog, QLogger::Debug, QStringLiteral("Waiting..."), function);
        QThread::msleep(ulong(plan.step));
    }
    emit worker.stepDone();
    if (status == ZrqFirmwareWorker::enErrCode_Ok)
        return status;
    MODULE_LOG_AT(kLog, QLogger::Error,
        QStringLiteral("No device status after %1 reads, %2")
            .arg(plan.pollRounds)
            .arg(codeText(ZrqFirmwareWorker::enErrCode_Timeout)),
        function);
    return ZrqFirmwareWorker::enErrCode_Timeout;
}

// Status read, start status, blocks, end status, then the fixed wait or the status poll.
// startHandedOver: set once the start status has been handed over.
Code runUpload(ZrqFirmwareWorker& worker, const ZrqRequestProcessor* processor,
    const Exchanges& exchanges, const UploadPlan& plan, std::atomic<bool>& startHandedOver)
{
    const char* function = plan.function;
    const Code interruptedCode = ZrqFirmwareWorker::enErrCode_Interrupted;

    startHandedOver = false;
    if (interrupted(worker, function))
        return interruptedCode;
    MODULE_LOG_AT(kLog, QLogger::Debug, QStringLiteral("Reading firmware state"), function);
    uchar state = 0;
    Code code = exchanges.readState(state);
    if (code != ZrqFirmwareWorker::enErrCode_Ok) {
        MODULE_LOG_AT(kLog, QLogger::Error,
            QStringLiteral("Error reading firmware's state, %1").arg(codeText(code)), function);
        return code;
    }
    if (state != 0) {
        MODULE_LOG_AT(kLog, QLogger::Error,
            QStringLiteral("Firmware is already downloading, stop new download"), function);
        return ZrqFirmwareWorker::enErrCode_BadState;
    }

    MODULE_LOG_AT(kLog, QLogger::Debug,
        QStringLiteral("Firmware state is %1, setting it to %2").arg(state).arg(plan.startStatus),
        function);
    for (int attempt = 0; attempt < plan.startAttempts; ++attempt) {
        if (interrupted(worker, function))
            return interruptedCode;
        // A write without its answer may have been taken all the same.
        startHandedOver = true;
        code = exchanges.writeStartState(plan.startStatus);
        if (code == ZrqFirmwareWorker::enErrCode_Ok)
            break;
    }
    if (code != ZrqFirmwareWorker::enErrCode_Ok) {
        MODULE_LOG_AT(kLog, QLogger::Error,
            QStringLiteral("Error setting firmware's state, %1").arg(codeText(code)), function);
        return code;
    }

    MODULE_LOG_AT(kLog, QLogger::Debug, plan.sendingLine, function);
    code = exchanges.sendBlocks();
    if (code != ZrqFirmwareWorker::enErrCode_Ok) {
        MODULE_LOG_AT(kLog, QLogger::Error, plan.sendFailedLine.arg(codeText(code)), function);
        return code;
    }

    if (interrupted(worker, function))
        return interruptedCode;
    MODULE_LOG_AT(kLog, QLogger::Debug,
        QStringLiteral("Setting firmware state to %1").arg(plan.endStatus), function);
    const quint64 departuresBefore = processor ? processor->departureCount() : 0;
    // The device takes the data size modulo 65536.
    const Code result = exchanges.writeEndState(
        plan.endStatus, ushort(plan.section->dataSize() % 65536), plan.section->checksum());
    const Code waited = waitForTheEnd(worker, exchanges, plan);
    if (waited == interruptedCode)
        return waited;
    // A failed end status is the better reason.
    if (result != ZrqFirmwareWorker::enErrCode_Ok)
        return result;
    if (waited != ZrqFirmwareWorker::enErrCode_Ok)
        return waited;
    return checkEndTaken(processor, departuresBefore, exchanges, plan);
}

} // namespace

void ZrqFirmwareWorker::setRequestProcessor(ZrqRequestProcessor* processor)
{
    m_requestProcessor = processor;
}

void ZrqFirmwareWorker::setStatusPollRounds(int rounds)
{
    m_statusPollRounds = qMax(1, rounds);
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::readFirmwareState(enFwTarget target, uchar& state)
{
    state = 0;
    ExchangeSpec spec;
    spec.message = statusReadMessage(target);
    spec.handOver = HandOver::PostAndWait;
    spec.retries = kStatusRetries;
    spec.badReplyLine = QStringLiteral("Error reading firmware state, bad reply received: %1");
    const ExchangeOutcome outcome = exchange(m_requestProcessor, spec, __FUNCTION__);
    if (outcome.code != enErrCode_Ok)
        return outcome.code;
    const QRawData data = outcome.reply.data();
    if (data.byteLen() < 2) {
        MODULE_LOG(kLog, Error,
            QStringLiteral("Bad reply, data is too short (%1 bytes").arg(data.byteLen()));
        return enErrCode_BadReply;
    }
    state = data.at(1);
    MODULE_LOG(kLog, Trace, QStringLiteral("Firmware state is %1").arg(state));
    return enErrCode_Ok;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::setFirmwareState(
    enFwTarget target, uchar state, ushort value, const QRawData& payload)
{
    ExchangeSpec spec;
    spec.message = statusWriteMessage(target, state, value, payload);
    spec.retries = kStatusRetries;
    spec.badReplyLine = QStringLiteral("Error sending set firmware state, bad reply received: %1");
    const Code code = exchange(m_requestProcessor, spec, __FUNCTION__).code;
    if (code == enErrCode_Ok)
        MODULE_LOG(kLog, Trace, QStringLiteral("Firmware state set"));
    return code;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::setFirmwareState(enFwTarget target, uchar state)
{
    return setFirmwareState(target, state, 0, QRawData());
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::setFirmwareStateNoReply(
    enFwTarget target, uchar state, ushort value, const QRawData& payload)
{
    ExchangeSpec spec;
    spec.message = statusWriteMessage(target, state, value, payload);
    spec.answered = false;
    return exchange(m_requestProcessor, spec, __FUNCTION__).code;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::sendBlock(
    enFwTarget target, uint id, const QRawData& payload)
{
    MODULE_LOG(kLog, Trace, QStringLiteral("Creating request"));
    // The device takes the id's low byte.
    const quint8 index = quint8(id & 0xFF);
    ExchangeSpec spec;
    spec.message = target == enFwTarget_Main ? buildMainBlockWriteRequest(index, payload)
                                             : buildDspBlockWriteRequest(index, payload);
    spec.badReplyLine = QStringLiteral("Error sending block, bad reply received: %1");
    MODULE_LOG(kLog, Trace, QStringLiteral("Copying block message"));
    MODULE_LOG(kLog, Debug, QStringLiteral("posting sendBlock request"));
    const ExchangeOutcome outcome = exchange(m_requestProcessor, spec, __FUNCTION__);
    if (outcome.code == enErrCode_Ok)
        MODULE_LOG(
            kLog, Trace, QStringLiteral("Block sent: %1").arg(outcome.reply.data().hexString()));
    return outcome.code;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::getBlock(
    enFwTarget target, uint id, QRawData& payload, bool* refused)
{
    payload = QRawData();
    const quint8 index = quint8(id & 0xFF);
    ExchangeSpec spec;
    spec.message = target == enFwTarget_Main ? buildMainBlockReadRequest(index)
                                             : buildDspBlockReadRequest(index);
    spec.handOver = HandOver::PostAndWait;
    spec.retries = kBlockReadRetries;
    spec.badReplyLine = QStringLiteral("Error getting block, bad reply received: %1");
    // Selector and id come before the payload: they must be those of the block asked for.
    spec.answersIt = [](const ZrqMessageGeneric& reply, const ZrqMessageGeneric& asked) {
        const QRawData data = reply.data();
        const QRawData askedData = asked.data();
        return reply.operationCode() == kZrqOpDeviceFirmware && data.byteLen() > 2
            && askedData.byteLen() >= 2 && data.at(0) == askedData.at(0)
            && data.at(1) == askedData.at(1);
    };
    const ExchangeOutcome outcome = exchange(m_requestProcessor, spec, __FUNCTION__);
    if (refused)
        *refused = outcome.refused;
    if (outcome.code != enErrCode_Ok)
        return outcome.code;
    const QRawData data = outcome.reply.data();
    MODULE_LOG(kLog, Trace, QStringLiteral("Block received: %1").arg(data.hexString()));
    payload = data.getRange(2, -1);
    return enErrCode_Ok;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::stopMainLoad()
{
    auto request = std::make_unique<ZrqRequest>();
    request->setRequest(buildNullCommandReadRequest());
    request->setMaxRetry(kBootLockRetries);
    const bool taken = handOver(m_requestProcessor, request.get(), HandOver::Execute);
    // Any reply keeps the device in its boot loader, a Nack too.
    if (taken && request->status() == ZrqRequest::enStatus_Completed) {
        MODULE_LOG(kLog, Debug, QStringLiteral("Device locked on boot"));
        return enErrCode_Ok;
    }
    MODULE_LOG(kLog, Error,
        QStringLiteral("Error posting request, %1").arg(codeText(enErrCode_CommunicationError)));
    return enErrCode_CommunicationError;
}

void ZrqFirmwareWorker::reboot()
{
    auto* request = new ZrqRequest;
    request->setRequest(buildNullCommandWriteRequest());
    request->setNoReply(true);
    // Nobody waits for it: released on the processor's thread, which outlives this one.
    if (m_requestProcessor)
        request->moveToThread(m_requestProcessor->thread());
    // Its completion and this call, which reads its status once posted.
    const ZrqSharedRelease release(request, 2);
    connect(
        request, &ZrqRequest::completed, request, [release] { release.letGo(); },
        Qt::DirectConnection);
    if (!m_requestProcessor || !m_requestProcessor->postRequest(request, kWaitedPostPriority)) {
        delete request;
        MODULE_LOG(kLog, Error,
            QStringLiteral("Error posting request, %1")
                .arg(codeText(enErrCode_CommunicationError)));
        // Reboot fails on it at once; a delayed reboot that finds the machine elsewhere is only
        // logged.
        if (m_state.load() == enState_Reboot) {
            m_lastErrorCode = enErrCode_CommunicationError;
            emit failed();
        }
        return;
    }
    // Merged into a like request that waits: it never completes.
    if (request->status() == ZrqRequest::enStatus_Merged)
        release.letGo();
    release.letGo();
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::readInfoStatus()
{
    enDeviceMode mode = enDeviceMode_Unknown;
    return readInfoStatus(mode);
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::readInfoStatus(enDeviceMode& mode)
{
    mode = enDeviceMode_Unknown;
    MODULE_LOG(kLog, Trace, QStringLiteral("Creating request"));
    ExchangeSpec spec;
    spec.message = buildDeviceInfoReadRequest(kDeviceStatusItem);
    spec.badReplyLine = QStringLiteral("Error reading device status, bad reply received: %1");
    // A late answer to another read does not count.
    spec.answersIt = [](const ZrqMessageGeneric& reply, const ZrqMessageGeneric&) {
        const QRawData data = reply.data();
        const QString status = deviceStatusText(data);
        return reply.operationCode() == kZrqOpDeviceInfo && data.byteLen() >= 1
            && data.at(0) == kDeviceStatusItem
            && (status == kBootModeStatus || status == kMainModeStatus);
    };
    const ExchangeOutcome outcome = exchange(m_requestProcessor, spec, __FUNCTION__);
    if (outcome.code != enErrCode_Ok)
        return outcome.code;
    const QString status = deviceStatusText(outcome.reply.data());
    mode = status == kMainModeStatus ? enDeviceMode_Main : enDeviceMode_Boot;
    MODULE_LOG(kLog, Trace, QStringLiteral("Status is %1").arg(status));
    return enErrCode_Ok;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::writeBlock(
    enFwTarget target, uint id, const QRawData& payload)
{
    Code code = enErrCode_Ok;
    for (int attempt = 0; attempt < kBlockAttempts; ++attempt) {
        if (interrupted(*this, __FUNCTION__))
            return enErrCode_Interrupted;
        code = sendBlock(target, id, payload);
        if (code == enErrCode_Ok)
            return code;
    }
    MODULE_LOG(kLog, Error, kUploadFailedLine.arg(codeText(code)));
    return code;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::readBlock(
    enFwTarget target, uint id, QRawData& payload, bool* refused)
{
    Code code = enErrCode_Ok;
    for (int attempt = 0; attempt < kBlockAttempts; ++attempt) {
        if (interrupted(*this, __FUNCTION__))
            return enErrCode_Interrupted;
        code = getBlock(target, id, payload, refused);
        if (code == enErrCode_Ok || (refused && *refused))
            return enErrCode_Ok;
    }
    MODULE_LOG(kLog, Error, kUploadFailedLine.arg(codeText(code)));
    return code;
}

bool ZrqFirmwareWorker::closeBlockRun(enFwTarget target)
{
    MODULE_LOG(kLog, Debug, QStringLiteral("Blocks sent, reading the firmware state"));
    auto request = std::make_unique<ZrqRequest>();
    request->setRequest(statusReadMessage(target));
    request->setMaxRetry(kStatusRetries);
    const bool taken = handOver(m_requestProcessor, request.get(), HandOver::PostAndWait);
    // Any answer ends the run, a Nack too: what it says is not weighed here.
    if (taken && request->status() == ZrqRequest::enStatus_Completed)
        return true;
    Code code = handOverOutcome(taken, *request, __FUNCTION__);
    // Taken and not completed: a link error ended it.
    if (code == enErrCode_Ok)
        code = enErrCode_CommunicationError;
    MODULE_LOG(kLog, Warning,
        QStringLiteral("No answer to the firmware state read after the blocks, %1")
            .arg(codeText(code)));
    return false;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::readBackBlocks(
    enFwTarget target, const ZrqFirmware& firmware)
{
    for (const quint32 id : firmware.blockIds()) {
        const QRawData payload = firmware.block(id);
        bool held = false;
        for (int round = 1; !held && round <= kFwReadBackRounds; ++round) {
            // The first round's write is the one the run made.
            if (round > 1) {
                MODULE_LOG(kLog, Debug,
                    QStringLiteral("Block #%1 is not on the device as sent, sending it again")
                        .arg(id));
                const Code code = writeBlock(target, id, payload);
                if (code != enErrCode_Ok)
                    return code;
            }
            QRawData readBack;
            bool refused = false;
            const Code code = readBlock(target, id, readBack, &refused);
            if (code != enErrCode_Ok)
                return code;
            held = !refused && readBack == payload;
        }
        if (!held) {
            MODULE_LOG(kLog, Error, kMismatchLine);
            return enErrCode_CommunicationError;
        }
    }
    MODULE_LOG(kLog, Debug,
        QStringLiteral("%1 blocks read back for %2")
            .arg(firmware.blockIds().size())
            .arg(firmware.targetDev()));
    return enErrCode_Ok;
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadFirmwareSlot(
    enFwTarget target, ZrqFirmware* firmware)
{
    if (firmware && !firmware->allBlocksParsed())
        firmware->parseAll();
    if (!firmware || !firmware->allBlocksParsed()) {
        MODULE_LOG(kLog, Error, QStringLiteral("Error parsing blocks"));
        return enErrCode_BadFile;
    }

    const QList<quint32> ids = firmware->blockIds();
    // Where the device's answers cannot tell which block they answer, the run is read back. What
    // the link could not match is counted from the first block write to the answer of the
    // status read after the last: a device that answers in order has answered every block by
    // then, the one answer too many of a run shifted by a late answer included.
    const ZrqOwedReplies::Tally runStart
        = m_requestProcessor ? m_requestProcessor->unmatchedTally() : ZrqOwedReplies::Tally();
    for (const quint32 id : ids) {
        const QRawData payload = firmware->block(id);
        MODULE_LOG(kLog, Debug, QStringLiteral("Sending block #%1").arg(id));
        Code code = writeBlock(target, id, payload);
        if (code != enErrCode_Ok)
            return code;

        if (m_checkBlocks) {
            MODULE_LOG(kLog, Debug, QStringLiteral("Block #%1 sent, check it").arg(id));
            QRawData readBack;
            code = readBlock(target, id, readBack);
            if (code != enErrCode_Ok)
                return code;
            if (readBack != payload) {
                MODULE_LOG(kLog, Error, kMismatchLine);
                return enErrCode_CommunicationError;
            }
        }

        MODULE_LOG(kLog, Debug,
            QStringLiteral("Block #%1 of #%2 for %3 sent")
                .arg(id)
                .arg(firmware->blockCount())
                .arg(firmware->targetDev()));
        emit stepDone();
    }
    // Every block was read after its write.
    if (m_checkBlocks || ids.isEmpty())
        return enErrCode_Ok;

    const bool closed = closeBlockRun(target);
    const bool toldById = idBytesTellBlocksApart(ids);
    if (closed && !m_requestProcessor->unmatchedTally().unmatchedSince(runStart, toldById))
        return enErrCode_Ok;
    if (!toldById) {
        MODULE_LOG(kLog, Error,
            QStringLiteral("Error uploading firmware, the device's answers to the %1 blocks could "
                           "not all be matched to their writes and blocks sharing an id byte "
                           "cannot be read back")
                .arg(ids.size()));
        return enErrCode_CommunicationError;
    }
    MODULE_LOG(kLog, Warning,
        QStringLiteral("The device's answers to the %1 blocks could not all be matched to their "
                       "writes, reading them back")
            .arg(ids.size()));
    return readBackBlocks(target, *firmware);
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadMainFirmware()
{
    ZrqFirmware* section = nullptr;
    int mainWait = 0;
    {
        QMutexLocker lock(&m_imageMutex);
        section = m_mainFirmware;
        mainWait = m_mainWait;
    }
    if (!section) {
        MODULE_LOG(kLog, Error, QStringLiteral("Firmware is not loaded yet"));
        return enErrCode_NotLoaded;
    }

    const Exchanges exchanges {
        [this](uchar& state) { return readFirmwareState(enFwTarget_Main, state); },
        [this, section](uchar state) {
            return setFirmwareState(
                enFwTarget_Main, state, ushort(section->dataSize() % 65536), section->checksum());
        },
        [this, section] { return uploadFirmwareSlot(enFwTarget_Main, section); },
        [this](uchar state, ushort value, const QRawData& payload) {
            return setFirmwareStateNoReply(enFwTarget_Main, state, value, payload);
        },
        [this](enDeviceMode& mode) { return readInfoStatus(mode); },
    };
    UploadPlan plan;
    plan.function = __FUNCTION__;
    plan.section = section;
    plan.startStatus = kStatusStartFirmware;
    plan.endStatus = kStatusEndFirmware;
    plan.sendingLine = QStringLiteral("Sending main blocks");
    plan.sendFailedLine = QStringLiteral("Error sending main firmware, %1");
    plan.fixedWait = true;
    plan.step = m_step;
    plan.waitSteps = m_step > 0 ? mainWait / m_step : 0;
    plan.deviceStatusDecides = true;
    return runUpload(*this, m_requestProcessor, exchanges, plan, m_startHandedOver);
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadDspFirmware()
{
    ZrqFirmware* section = nullptr;
    {
        QMutexLocker lock(&m_imageMutex);
        section = m_dspFirmware;
    }
    if (!section) {
        MODULE_LOG(kLog, Error, QStringLiteral("Firmware is not loaded yet"));
        return enErrCode_NotLoaded;
    }

    const Exchanges exchanges {
        [this](uchar& state) { return readFirmwareState(enFwTarget_Dsp, state); },
        [this, section](uchar state) {
            return setFirmwareState(
                enFwTarget_Dsp, state, ushort(section->dataSize() % 65536), section->checksum());
        },
        [this, section] { return uploadFirmwareSlot(enFwTarget_Dsp, section); },
        [this](uchar state, ushort value, const QRawData& payload) {
            return setFirmwareStateNoReply(enFwTarget_Dsp, state, value, payload);
        },
        [this](enDeviceMode& mode) { return readInfoStatus(mode); },
    };
    UploadPlan plan;
    plan.function = __FUNCTION__;
    plan.section = section;
    plan.startStatus = kStatusStartFirmware;
    plan.endStatus = kStatusEndFirmware;
    plan.sendingLine = QStringLiteral("Sending DSP blocks");
    plan.sendFailedLine = QStringLiteral("Error sending DSP firmware, %1");
    plan.step = m_step;
    plan.pollRounds = m_statusPollRounds;
    return runUpload(*this, m_requestProcessor, exchanges, plan, m_startHandedOver);
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadMainPreset(const QString& presetId)
{
    return uploadPreset(presetId, enPresetMap_Main);
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadSubPreset(const QString& presetId)
{
    return uploadPreset(presetId, enPresetMap_Sub);
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::uploadPreset(
    const QString& presetId, enPresetMap map)
{
    const bool sub = map == enPresetMap_Sub;
    const char* function = sub ? "uploadSubPreset" : "uploadMainPreset";
    const QMap<QString, ZrqFirmware*>& presets = sub ? m_subPresets : m_mainPresets;
    bool presetsOnly = false;
    {
        QMutexLocker lock(&m_requestMutex);
        presetsOnly = m_uploadType == enFwUploadType_Presets;
    }
    QString usedId;
    ZrqFirmware* section = nullptr;
    {
        QMutexLocker lock(&m_imageMutex);
        // The fall-back only for a preset upload of its own: a full update never replaces the
        // device's preset with one it did not name.
        section = findPreset(presets, presetId, sub ? kSubPresetFallback : kMainPresetFallback,
            presetsOnly, &usedId);
    }
    if (!section && !presetsOnly) {
        MODULE_LOG_AT(kLog, QLogger::Warning,
            QStringLiteral("No preset fw for %1, the device keeps its preset").arg(presetId),
            function);
        return enErrCode_Ok;
    }
    if (!section) {
        MODULE_LOG_AT(
            kLog, QLogger::Error, QStringLiteral("No preset fw for %1").arg(presetId), function);
        return enErrCode_BadFile;
    }

    const Exchanges exchanges {
        [this](uchar& state) { return readFirmwareState(enFwTarget_Dsp, state); },
        [this](uchar state) { return setFirmwareState(enFwTarget_Dsp, state); },
        [this, section] { return uploadFirmwareSlot(enFwTarget_Dsp, section); },
        [this](uchar state, ushort value, const QRawData& payload) {
            return setFirmwareStateNoReply(enFwTarget_Dsp, state, value, payload);
        },
        [this](enDeviceMode& mode) { return readInfoStatus(mode); },
    };
    UploadPlan plan;
    plan.function = function;
    plan.section = section;
    plan.startStatus = sub ? kStatusStartSubPreset : kStatusStartMainPreset;
    plan.endStatus = sub ? kStatusEndSubPreset : kStatusEndMainPreset;
    plan.startAttempts = kPresetStartAttempts;
    plan.sendingLine = QStringLiteral("Sending preset blocks for %1").arg(usedId);
    plan.sendFailedLine = QStringLiteral("Error sending preset fw, %1");
    plan.step = m_step;
    plan.pollRounds = m_statusPollRounds;
    return runUpload(*this, m_requestProcessor, exchanges, plan, m_startHandedOver);
}

ZrqFirmwareWorker::enErrCode ZrqFirmwareWorker::checkUpload(
    enFwUploadType fwUploadType, const QString& mainPresetId, const QString& subPresetId) const
{
    QString mainId = mainPresetId;
    QString subId = subPresetId;
    {
        QMutexLocker lock(&m_requestMutex);
        if (mainId.isEmpty())
            mainId = m_mainPresetId;
        if (subId.isEmpty())
            subId = m_subPresetId;
    }
    QMutexLocker lock(&m_imageMutex);
    bool loaded = false;
    switch (fwUploadType) {
    case enFwUploadType_Main:
        loaded = m_mainFirmware;
        break;
    case enFwUploadType_Dsp:
        loaded = m_dspFirmware;
        break;
    case enFwUploadType_Chain:
        // The chain leaves alone a preset the image lacks.
        loaded = m_mainFirmware && m_dspFirmware;
        break;
    default:
        loaded = (mainId.isEmpty()
                     || findPreset(m_mainPresets, mainId, kMainPresetFallback, true))
            && (subId.isEmpty() || findPreset(m_subPresets, subId, kSubPresetFallback, true));
        break;
    }
    return loaded ? enErrCode_Ok : enErrCode_NotLoaded;
}
