#include "UsbHidUartListener_Desktop.h"

#include "ModuleLog.h"

#include <QMutexLocker>

namespace {
const ModuleLog kLog(QStringLiteral("UsbHidUartListener_Desktop"));
constexpr int kReportSize = 64;
// Byte 0 counts the UART bytes that follow it in the report.
constexpr int kMaxPayload = kReportSize - 1;
// Bounds how long stopping the listener takes.
constexpr int kReadTimeoutMs = 1000;

// The UART bytes a report carries: its count byte, believed only as far as the bytes read reach.
// A count of 0 or above 63 carries none.
int payloadOf(const QByteArray& report)
{
    if (report.isEmpty())
        return 0;
    const int count = quint8(report.at(0));
    if (count == 0 || count > kMaxPayload)
        return 0;
    return qMin(count, report.size() - 1);
}
} // namespace

UsbHidUartListener_Desktop::UsbHidUartListener_Desktop(hid_device* device, QObject* parent)
    : QObject(parent), m_device(device)
{
    kLog.addDestination(QLogger::Error);
}

UsbHidUartListener_Desktop::~UsbHidUartListener_Desktop()
{
    setIsAlive(false);
}

void UsbHidUartListener_Desktop::setIsAlive(bool alive)
{
    QMutexLocker lock(&m_mutex);
    storeAlive(alive);
}

void UsbHidUartListener_Desktop::storeAlive(bool alive)
{
    if (m_alive == alive) {
        return;
    }
    MODULE_LOG(kLog, Info, alive ? QStringLiteral("Enabling") : QStringLiteral("Stopping"));
    m_alive = alive;
}

bool UsbHidUartListener_Desktop::isAlive() const
{
    QMutexLocker lock(&m_mutex);
    return m_alive;
}

int UsbHidUartListener_Desktop::pendingBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_pendingBytes;
}

void UsbHidUartListener_Desktop::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopRequested = true;
    storeAlive(false);
}

void UsbHidUartListener_Desktop::listen()
{
    MODULE_LOG(kLog, Info, QStringLiteral("Started"));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_stopRequested) {
            storeAlive(true);
        }
    }
    // One buffer for every read: an idle link wakes once a time-out with nothing to keep, and
    // allocates nothing for it.
    QByteArray buffer(kReportSize, '\0');
    while (isAlive()) {
        MODULE_LOG(kLog, Trace, QStringLiteral("Listening"));
        const int result = hid_read_timeout(m_device,
            reinterpret_cast<unsigned char*>(buffer.data()), size_t(buffer.size()), kReadTimeoutMs);
        if (result < 0) {
            MODULE_LOG(kLog, Error, QStringLiteral("Device disconnected, returned %1").arg(result));
            const wchar_t* text = hid_error(m_device);
            if (text) {
                MODULE_LOG(kLog, Error,
                    QStringLiteral("HID read error: %2").arg(QString::fromWCharArray(text)));
            }
            setIsAlive(false);
        } else if (result > 1) {
            // Only what was read: the rest of the buffer is no part of the report. A report
            // without UART bytes is not kept, so such reports cannot pile up in the queue.
            const QByteArray report(buffer.constData(), qMin(result, kReportSize));
            if (payloadOf(report) > 0 && enqueueReport(report)) {
                MODULE_LOG(kLog, Trace, QStringLiteral("Data arrived"));
                emit readyRead();
            }
        }
    }
    MODULE_LOG(kLog, Info, QStringLiteral("Exiting from listening loop"));
    emit finished();
    MODULE_LOG(kLog, Info, QStringLiteral("Exited"));
}

bool UsbHidUartListener_Desktop::enqueueReport(const QByteArray& report)
{
    QMutexLocker lock(&m_mutex);
    const int payload = payloadOf(report);
    if (m_pendingBytes + payload > kMaxPendingBytes) {
        int heldBack = 0;
        if (kLog.passes(QLogger::Error) && m_droppedReportLog.admit(&heldBack)) {
            MODULE_LOG(kLog, Error,
                QStringLiteral("Receive queue full, report dropped (%1 more since the last one "
                               "logged)")
                    .arg(heldBack));
        }
        return false;
    }
    m_queue.append(report);
    m_pendingBytes += payload;
    return true;
}

QRawData UsbHidUartListener_Desktop::dequeueReport()
{
    QMutexLocker lock(&m_mutex);
    return dequeueReportLocked();
}

QRawData UsbHidUartListener_Desktop::dequeueReportLocked()
{
    if (m_queue.isEmpty()) {
        return QRawData();
    }
    const QByteArray report = m_queue.takeFirst();
    // The payload continues the device's byte stream.
    const int payload = payloadOf(report);
    const QRawData bytes(report, 1, payload);
    if (kLog.passes(QLogger::Info)) {
        kLog.write(QLogger::Info,
            QStringLiteral("<-- [%1%2%3]")
                .arg(QRawData(report, 0, qMin(1, report.size())).hexString(),
                    redactedFrameHex(bytes, &m_reportRedaction),
                    QRawData(report, 1 + payload).hexString()),
            __FUNCTION__, __FILE__, __LINE__);
    } else {
        followRedaction(bytes, &m_reportRedaction);
    }
    m_pendingBytes -= payload;
    return bytes;
}

QRawData UsbHidUartListener_Desktop::read(ZrqLogRedactionState* atStart)
{
    QRawData bytes;
    ZrqLogRedactionState start;
    {
        QMutexLocker lock(&m_mutex);
        start = m_reportRedaction;
        while (m_pendingBytes > 0)
            bytes.append(dequeueReportLocked());
    }
    if (atStart)
        *atStart = start;
    if (kLog.passes(QLogger::Debug)) {
        kLog.write(QLogger::Debug, QStringLiteral("<-- %1").arg(redactedFrameHex(bytes, &start)),
            __FUNCTION__, __FILE__, __LINE__);
    }
    return bytes;
}
