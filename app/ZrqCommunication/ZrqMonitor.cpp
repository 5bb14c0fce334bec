#include "ZrqMonitor.h"

#include "ModuleLog.h"
#include "UsbHidUart.h"
#include "ZrqLogRedaction.h"
#include "ZrqProtocolCodec.h"

#include <QList>
#include <QMutexLocker>
#include <QState>
#include <QStateMachine>
#include <QThread>
#include <QTimer>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqMonitor"));

// Pause between two detection attempts while no device is connected.
constexpr int kCheckIntervalMs = 250;
// An incomplete frame is dropped after this long without new input.
constexpr int kParseTimeoutMs = 50;
// The start byte and the byte count.
constexpr int kHeadLength = 3;

QString hex4(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

const ZrqUsbDevice kUsbDeviceTable[kUsbDeviceTableSize] = {
    {0, 0x0000, 0x0000},
    {3, 0x2B42, 0x0045},
    {4, 0x2B42, 0x0046},
    {5, 0x2B42, 0x0043},
    {6, 0x2B42, 0x0044},
    {7, 0x2B42, 0x0049},
    {8, 0x2B42, 0x004A},
    {9, 0x2B42, 0x0047},
    {10, 0x2B42, 0x0048},
    {254, 0x10C4, 0xEAB0},
    {253, 0x2B42, 0x0064},
    {252, 0x2B42, 0x0050},
};

ZrqUsbDevice findUsbDeviceByKind(quint32 kind)
{
    for (const ZrqUsbDevice& row : kUsbDeviceTable) {
        if (row.kind == kind)
            return row;
    }
    return kUsbDeviceTable[0];
}

bool findUsbDeviceById(const QPair<quint16, quint16>& id, ZrqUsbDevice& row)
{
    for (const ZrqUsbDevice& candidate : kUsbDeviceTable) {
        if (candidate.vendorId == id.first && candidate.productId == id.second) {
            row = candidate;
            return true;
        }
    }
    return false;
}

bool isBridgeDeviceKind(const ZrqUsbDevice& row)
{
    return row.kind == 252 || row.kind == 253 || row.kind == 254;
}

ZrqMonitor::ZrqMonitor(bool acceptBridgeIds, QObject* parent)
    : QObject(parent), m_acceptBridgeIds(acceptBridgeIds)
{
    kLog.addDestination();
    MODULE_LOG(kLog, Debug, QStringLiteral("Logger created"));
}

ZrqMonitor::~ZrqMonitor()
{
    UsbHidUart* transport = nullptr;
    {
        // Waits for a write in progress on the processor's thread; later writes find no transport.
        QMutexLocker lock(&m_writeMutex);
        transport = m_transport.exchange(nullptr);
    }
    if (transport) {
        QMutexLocker lock(&m_linkMutex);
        transport->close();
    }
    if (m_parserMachine) {
        // The machine could only finish stopping in a later event, which a thread that is
        // ending never delivers: stop it and release it here.
        disconnect(m_parserMachine, nullptr, this, nullptr);
        m_parserMachine->stop();
        delete m_parserMachine;
        m_parserMachine = nullptr;
    }
}

bool ZrqMonitor::isConnected() const
{
    return m_connected.load();
}

quint64 ZrqMonitor::framesBeforeLastWrite() const
{
    return m_framesBeforeLastWrite.load();
}

void ZrqMonitor::markWrite(UsbHidUart* transport)
{
    QMutexLocker lock(&m_arrivalMutex);
    m_framesBeforeLastWrite.store(m_framesDecoded);
    m_untakenBeforeWrite = transport->bytesAvailable();
    m_writeMarked = true;
}

void ZrqMonitor::applyWriteMark()
{
    if (!m_writeMarked)
        return;
    m_writeMarked = false;
    m_bufferedBeforeWrite = m_receiveBuffer.byteLen();
}

QRawData ZrqMonitor::receiveBuffer() const
{
    return m_receiveBuffer;
}

void ZrqMonitor::appendToReceiveBuffer(const QRawData& data)
{
    appendReceived(data);
}

void ZrqMonitor::appendReceived(const QRawData& data)
{
    m_receiveBuffer.append(data);
}

void ZrqMonitor::dropReceived(int count)
{
    if (count <= 0)
        return;
    const int length = m_receiveBuffer.byteLen();
    if (count >= length) {
        clearReceived();
        return;
    }
    m_bufferedBeforeWrite = qMax(0, m_bufferedBeforeWrite - count);
    // In arrival order: whether a byte is part of a PIN depends on the bytes before it only.
    followRedaction(m_receiveBuffer.byteArray().constData(), count, &m_receiveRedaction);
    m_receiveBuffer = m_receiveBuffer.right(length - count);
}

void ZrqMonitor::clearReceived()
{
    followRedaction(m_receiveBuffer, &m_receiveRedaction);
    m_receiveBuffer = QRawData();
    m_bufferedBeforeWrite = 0;
}

QString ZrqMonitor::receiveBufferLogHex() const
{
    ZrqLogRedactionState state = m_receiveRedaction;
    return redactedFrameHex(m_receiveBuffer, &state);
}

bool ZrqMonitor::isFalseStartAt(int offset) const
{
    if (m_receiveBuffer.byteLen() - offset < kHeadLength
        || !isStartOfFrame(m_receiveBuffer.at(offset)))
        return false;
    const int numberOfBytes
        = (m_receiveBuffer.at(offset + 1) << 8) | m_receiveBuffer.at(offset + 2);
    return numberOfBytes > kZrqMaxDeviceNumberOfBytes;
}

void ZrqMonitor::initialize()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("initializing"));

    {
        QMutexLocker lock(&m_detectionMutex);
        m_checkTimer = new QTimer(this);
        m_checkTimer->setSingleShot(true);
        // enable() may have run before the timer existed.
        if (m_detectionOn)
            connect(m_checkTimer, &QTimer::timeout, this, &ZrqMonitor::checkIsConnected);
    }
    connect(this, &ZrqMonitor::zrqConnected, this, &ZrqMonitor::stopCheckConnectionTimer);
    connect(this, &ZrqMonitor::zrqDisconnected, this, &ZrqMonitor::startCheckConnectionTimer);

    auto* transport = new UsbHidUart(this);
    // Direct: onError() tells a write's own error() by the thread that raised it.
    connect(transport, &UsbHidUart::error, this, &ZrqMonitor::onError, Qt::DirectConnection);
    connect(transport, &UsbHidUart::disconnected, this, &ZrqMonitor::closeConnection);
    m_transport.store(transport);

    initializeStateMachine();
}

void ZrqMonitor::initializeStateMachine()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("Initialize state machine"));

    UsbHidUart* transport = m_transport.load();
    m_parserMachine = new QStateMachine();
    // No state assigns properties: the animations' bookkeeping would only cost every transition.
    m_parserMachine->setAnimated(false);
    m_parseTimer = new QTimer(this);
    m_parseTimer->setSingleShot(true);
    m_parseTimer->setInterval(kParseTimeoutMs);

    auto* idle = new QState();
    auto* parsing = new QState();
    auto* timeout = new QState();
    auto* errorState = new QState();

    idle->addTransition(transport, &UsbHidUart::readyRead, parsing);
    parsing->addTransition(transport, &UsbHidUart::readyRead, parsing);
    parsing->addTransition(m_parseTimer, &QTimer::timeout, timeout);
    timeout->addTransition(timeout, &QState::entered, idle);
    idle->addTransition(transport, &UsbHidUart::error, errorState);
    parsing->addTransition(transport, &UsbHidUart::error, errorState);
    errorState->addTransition(errorState, &QState::entered, idle);

    connect(idle, &QState::entered, this, &ZrqMonitor::onIdleStateEntered);
    connect(parsing, &QState::entered, this, &ZrqMonitor::onParsingStateEntered);
    connect(timeout, &QState::entered, this, &ZrqMonitor::onTimeoutStateEntered);
    connect(errorState, &QState::entered, this, &ZrqMonitor::onErrorStateEntered);
    connect(m_parserMachine, &QStateMachine::started, this, &ZrqMonitor::onStateMachineStarted);
    connect(m_parserMachine, &QStateMachine::stopped, this, &ZrqMonitor::onStateMachineStopped);
    connect(m_parserMachine, &QStateMachine::stopped, m_parserMachine, &QObject::deleteLater);

    m_parserMachine->addState(idle);
    m_parserMachine->addState(parsing);
    m_parserMachine->addState(timeout);
    m_parserMachine->addState(errorState);
    m_parserMachine->setInitialState(idle);
    m_parserMachine->start();
}

void ZrqMonitor::enable()
{
    switchDetectionOn();
}

void ZrqMonitor::resume()
{
    switchDetectionOn();
}

void ZrqMonitor::disable()
{
    switchDetectionOff();
}

void ZrqMonitor::pause()
{
    switchDetectionOff();
    closeConnection();
}

void ZrqMonitor::switchDetectionOn()
{
    QMutexLocker lock(&m_detectionMutex);
    if (m_detectionOn)
        return;
    if (m_checkTimer)
        connect(m_checkTimer, &QTimer::timeout, this, &ZrqMonitor::checkIsConnected);
    // Runs on the monitor's thread, whichever thread turned detection on.
    QTimer::singleShot(0, this, &ZrqMonitor::startCheckConnectionTimer);
    m_detectionOn = true;
}

void ZrqMonitor::switchDetectionOff()
{
    QMutexLocker lock(&m_detectionMutex);
    if (!m_detectionOn)
        return;
    if (m_checkTimer)
        disconnect(m_checkTimer, &QTimer::timeout, this, &ZrqMonitor::checkIsConnected);
    QTimer::singleShot(0, this, &ZrqMonitor::stopCheckConnectionTimer);
    m_detectionOn = false;
}

void ZrqMonitor::closeConnection()
{
    QMutexLocker lock(&m_linkMutex);
    UsbHidUart* transport = m_transport.load();
    if (transport && transport->isOpen()) {
        MODULE_LOG(kLog, Debug, QStringLiteral("Device disconnected, close it"));
        transport->close();
        MODULE_LOG(kLog, Debug, QStringLiteral("Device closed"));
    }
    MODULE_LOG(kLog, Debug, QStringLiteral("Zrq disconnected"));
    setIsConnected(false);
}

ZrqMonitor::enErrCode ZrqMonitor::write(QRawData data)
{
    // Runs on the request processor's thread; the transport serialises the write with its close.
    QMutexLocker lock(&m_writeMutex);
    UsbHidUart* transport = m_transport.load();
    if (!transport)
        return enErrCode_NotConnected;
    markWrite(transport);
    m_writingThread.store(QThread::currentThread());
    const int written = transport->write(data, m_writeTimeoutMs);
    m_writingThread.store(nullptr);
    if (written < 0)
        return enErrCode_NotConnected;
    if (written >= data.byteLen())
        return enErrCode_Ok;
    MODULE_LOG(kLog, Error, QStringLiteral("Error writing to usb hid device"));
    return enErrCode_CommunicationError;
}

void ZrqMonitor::onError()
{
    // A failed write's error() is told by the write's result alone: as the link's error() it
    // would reach the request processor after the request it failed, and fail the next one.
    if (m_writingThread.load() == QThread::currentThread())
        return;
    if (QThread::currentThread() == thread()) {
        emit error();
        return;
    }
    // Raised on another thread (a feature report sent from there): error() comes from the
    // monitor's thread, as every signal of the monitor.
    QMetaObject::invokeMethod(
        this, [this] { emit error(); }, Qt::QueuedConnection);
}

void ZrqMonitor::checkIsConnected()
{
    QMutexLocker lock(&m_linkMutex);
    if (m_connected.load())
        return;

    UsbHidUart* transport = m_transport.load();
    if (!transport)
        return;
    QList<QPair<quint16, quint16>> found;
    const bool enumerated = transport->checkIsConnected(found, 0, 0);
    MODULE_LOG(kLog, Debug, QStringLiteral("Finished checking device connected."));

    if (enumerated && !transport->isOpen()) {
        ZrqUsbDevice row {0, 0, 0};
        bool known = false;
        for (const auto& id : found) {
            MODULE_LOG(kLog, Debug,
                QStringLiteral("Detected vid[%1] pid[%2]").arg(hex4(id.first), hex4(id.second)));
            if (findUsbDeviceById(id, row)) {
                known = true;
                break;
            }
        }
        const bool connectable
            = known && row.kind != 0 && (m_acceptBridgeIds || !isBridgeDeviceKind(row));
        if (connectable) {
            MODULE_LOG(kLog, Info,
                QStringLiteral("Device connected vid[%1] pid[%2], initialize ID.")
                    .arg(hex4(row.vendorId), hex4(row.productId)));
            if (transport->initialize(row.vendorId, row.productId)) {
                setIsConnected(true);
                return;
            }
        }
    }
    startCheckConnectionTimer();
}

void ZrqMonitor::setIsConnected(bool connected)
{
    // exchange: pause() may close the link on another thread while a check runs here.
    if (m_connected.exchange(connected) == connected)
        return;
    if (connected) {
        MODULE_LOG(kLog, Debug, QStringLiteral("Zrq connected"));
        emit zrqConnected();
    } else {
        MODULE_LOG(kLog, Debug, QStringLiteral("Zrq disconnected"));
        emit zrqDisconnected();
    }
}

void ZrqMonitor::startCheckConnectionTimer()
{
    if (!m_checkTimer)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("Start connection Timer"));
    m_checkTimer->stop();
    m_checkTimer->setSingleShot(true);
    m_checkTimer->start(kCheckIntervalMs);
}

void ZrqMonitor::stopCheckConnectionTimer()
{
    if (!m_checkTimer)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("Stop connection Timer"));
    if (m_checkTimer->isActive())
        m_checkTimer->stop();
}

void ZrqMonitor::onStateMachineStarted()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("Parser state machine started"));
}

void ZrqMonitor::onStateMachineStopped()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("Parser state machine stopped"));
    m_parserMachine = nullptr;
    emit finished();
}

void ZrqMonitor::onIdleStateEntered()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("Idle"));
}

void ZrqMonitor::onParsingStateEntered()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("Data arrived, parsing"));
    MODULE_LOG(kLog, Trace, QStringLiteral("stopping timer"));
    m_parseTimer->stop();
    MODULE_LOG(kLog, Trace, QStringLiteral("Timer stopped"));
    if (m_parseTimer->isActive())
        MODULE_LOG(kLog, Error, QStringLiteral("Timer still active!!!!"));

    // Takes every byte waiting, including those that come while it decodes; read gives 0 once
    // none waits.
    UsbHidUart* transport = m_transport.load();
    for (;;) {
        QRawData chunk;
        {
            QMutexLocker lock(&m_arrivalMutex);
            applyWriteMark();
            const int count = transport->read(chunk);
            if (count <= 0)
                break;
            // Taken in the order received: the first ones came before the last write.
            const int before = qMin(count, m_untakenBeforeWrite);
            m_untakenBeforeWrite -= before;
            m_bufferedBeforeWrite += before;
            appendReceived(chunk);
        }
        MODULE_LOG(kLog, Trace, QStringLiteral("%1 bytes arrived").arg(chunk.byteLen()));
        MODULE_LOG(
            kLog, Trace, QStringLiteral("buffer has %1 bytes").arg(m_receiveBuffer.byteLen()));
        parseReceiveBuffer();
    }

    // Only an incomplete frame has anything to time out; an empty buffer needs no wake-up.
    if (m_receiveBuffer.byteLen() == 0)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("Starting timer"));
    m_parseTimer->start(kParseTimeoutMs);
    MODULE_LOG(kLog, Trace, QStringLiteral("On entered done"));
}

void ZrqMonitor::parseReceiveBuffer()
{
    const int length = m_receiveBuffer.byteLen();
    if (length == 0)
        return;
    MODULE_LOG(kLog, Trace, QStringLiteral("parsing message %1").arg(receiveBufferLogHex()));
    QMutexLocker lock(&m_arrivalMutex);
    applyWriteMark();
    // Walks the buffer and removes what it consumed once, at the end: removing each byte or
    // frame as it goes would copy the rest of the buffer every time.
    int offset = 0;
    while (offset < length) {
        // Noise: no frame starts here.
        if (!isStartOfFrame(m_receiveBuffer.at(offset))) {
            ++offset;
            continue;
        }
        // A noise byte that looks like a start byte would hold back everything behind it
        // until the parse time-out, and with it the reply.
        if (isFalseStartAt(offset)) {
            MODULE_LOG(
                kLog, Trace, QStringLiteral("No frame of the device is that long: false start"));
            ++offset;
            continue;
        }
        int parsed = 0;
        const ZrqMessageGeneric message = decodedMessage(m_receiveBuffer, offset, &parsed);
        MODULE_LOG(kLog, Trace, QStringLiteral("%1 bytes parsed").arg(parsed));
        if (parsed <= 0)
            break;
        if (!message.isValid()) {
            // A frame whose checksum fails: a valid frame may start inside it, behind noise
            // that looked like a start byte.
            ++offset;
            continue;
        }
        offset += parsed;
        MODULE_LOG(kLog, Trace, QStringLiteral("message arrived"));
        ++m_framesDecoded;
        if (offset <= m_bufferedBeforeWrite)
            m_framesBeforeLastWrite.store(m_framesDecoded);
        emit messageArrived(message);
    }
    dropReceived(offset);
}

void ZrqMonitor::expireParseTimeout()
{
    onTimeoutStateEntered();
}

void ZrqMonitor::onTimeoutStateEntered()
{
    if (m_receiveBuffer.byteLen() > 0) {
        int heldBack = 0;
        if (kLog.passes(QLogger::Warning) && m_parseTimeoutLog.admit(&heldBack)) {
            MODULE_LOG(kLog, Warning,
                QStringLiteral("Timeout on parsing, clear input buffer [%1]%2")
                    .arg(receiveBufferLogHex(),
                        heldBack == 0 ? QString()
                                      : QStringLiteral(" (%1 more since the last one logged)")
                                            .arg(heldBack)));
        }
        clearReceived();
    }
}

void ZrqMonitor::onErrorStateEntered()
{
    MODULE_LOG(kLog, Trace, QStringLiteral("Error"));
    clearReceived();
}
