#include "UsbHidUartListener_Desktop.h"

#include "QLoggerManager.h"

#include <QMutexLocker>

namespace {
const QString kModule = QStringLiteral("UsbHidUartListener_Desktop");
constexpr int kReportSize = 64;
// Bounds how long stopping the listener takes.
constexpr int kReadTimeoutMs = 1000;

void logLine(QLogger::LogLevel level, const QString& message, const char* function, int line)
{
    QLogger::QLoggerManager::getInstance()->enqueueMessage(
        kModule, level, message, QString::fromLatin1(function), QStringLiteral(__FILE__), line);
}
} // namespace

#define LISTENER_LOG(level, message) logLine(QLogger::level, message, __FUNCTION__, __LINE__)

UsbHidUartListener_Desktop::UsbHidUartListener_Desktop(hid_device* device, QObject* parent)
    : QObject(parent), m_device(device)
{
    QLogger::QLoggerManager::getInstance()->addDestination("", kModule, QLogger::Error, "",
        QLogger::LogMode(-1), QLogger::LogFileDisplay(-1), QLogger::LogMessageDisplays());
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
    LISTENER_LOG(Info, alive ? QStringLiteral("Enabling") : QStringLiteral("Stopping"));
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
    LISTENER_LOG(Info, QStringLiteral("Started"));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_stopRequested) {
            storeAlive(true);
        }
    }
    while (isAlive()) {
        LISTENER_LOG(Trace, QStringLiteral("Listening"));
        QByteArray buffer(kReportSize, '\0');
        const int result = hid_read_timeout(m_device,
            reinterpret_cast<unsigned char*>(buffer.data()), size_t(buffer.size()), kReadTimeoutMs);
        if (result < 0) {
            LISTENER_LOG(Error, QStringLiteral("Device disconnected, returned %1").arg(result));
            const wchar_t* text = hid_error(m_device);
            if (text) {
                LISTENER_LOG(
                    Error, QStringLiteral("HID read error: %2").arg(QString::fromWCharArray(text)));
            }
            setIsAlive(false);
        } else if (result > 1) {
            enqueueReport(buffer);
            LISTENER_LOG(Trace, QStringLiteral("Data arrived"));
            emit readyRead();
        }
    }
    LISTENER_LOG(Info, QStringLiteral("Exiting from listening loop"));
    emit finished();
    LISTENER_LOG(Info, QStringLiteral("Exited"));
}

void UsbHidUartListener_Desktop::enqueueReport(const QByteArray& report)
{
    QMutexLocker lock(&m_mutex);
    m_queue.append(report);
    if (!report.isEmpty()) {
        m_pendingBytes += quint8(report.at(0));
    }
}

QRawData UsbHidUartListener_Desktop::dequeueReport()
{
    QMutexLocker lock(&m_mutex);
    if (m_queue.isEmpty()) {
        return QRawData();
    }
    const QByteArray report = m_queue.takeFirst();
    // Byte 0 counts the payload, which continues the device's byte stream.
    const int payload = report.isEmpty() ? 0 : qMin(int(quint8(report.at(0))), report.size() - 1);
    LISTENER_LOG(Info,
        QStringLiteral("<-- [%1%2%3]")
            .arg(QRawData(report, 0, qMin(1, report.size())).hexString(),
                redactedFrameHex(QRawData(report, 1, payload), &m_reportRedaction),
                QRawData(report, 1 + payload).hexString()));
    if (report.isEmpty()) {
        return QRawData();
    }
    const int count = quint8(report.at(0));
    m_pendingBytes -= count;
    return QRawData(report, 1, count);
}

QRawData UsbHidUartListener_Desktop::read()
{
    QRawData bytes;
    while (pendingBytes() > 0) {
        bytes.append(dequeueReport());
    }
    LISTENER_LOG(Debug, QStringLiteral("<-- %1").arg(redactedFrameHex(bytes, &m_readRedaction)));
    return bytes;
}
