/*
 * Carries UART bytes over a USB HID bridge through hidapi. Opening the device enables its UART and
 * starts a listener on a thread of its own; received bytes collect in that listener until read()
 * fetches them, while write() cuts outgoing data into HID reports on the caller's thread. One
 * mutex guards the listener and its thread, another the device handle; code that needs both takes
 * the listener mutex first. When the listener finishes, the device is closed and disconnected()
 * follows.
 */
#include "UsbHidUart.h"

#include "UsbHidUartListener_Desktop.h"

#include "ModuleLog.h"
#include "ZrqLinkConstants.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <cstring>
#include <cwchar>

namespace {
const ModuleLog kLog(QStringLiteral("UsbHidUart"));
constexpr int kReportSize = 64;
// Byte 0 of an output report counts the UART bytes, so a report carries at most 63.
constexpr int kMaxPayload = kReportSize - 1;
// Id of the feature report for the UART state: setUartEnable sends it with 1 or 0 behind it, and
// getUartEnable asks for it and looks at the same second byte.
constexpr unsigned char kReportUartEnable = 0x41;
// hidapi's ending of its error text when an enumeration simply matches nothing.
constexpr wchar_t kNothingFoundSuffix[] = L"found in the system.";

// The length test comes first because the subtraction would otherwise point before the start of a
// text shorter than the suffix. Neither pointer may be null.
bool endsWith(const wchar_t* text, const wchar_t* suffix)
{
    const size_t length = std::wcslen(text);
    const size_t suffixLength = std::wcslen(suffix);
    return length >= suffixLength
        && std::wmemcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}
} // namespace

UsbHidUart::UsbHidUart(QObject* parent) : QObject(parent)
{
    kLog.addDestination();
    MODULE_LOG(kLog, Debug, QStringLiteral("Logger created"));
}

UsbHidUart::~UsbHidUart()
{
    // The handle has to be closed before hid_exit, which releases hidapi's state for the whole
    // process.
    close();
    hid_exit();
}

// True means a device is open; if one was open already, the given ids are not compared with it.
// After a failed open or enable the handle is null again, so the call can be repeated.
bool UsbHidUart::initialize(quint16 vid, quint16 pid)
{
    MODULE_LOG(kLog, Debug, QStringLiteral("Initializing"));
    // Same order as in close(): listener mutex, then handle mutex. Taking them the other way round
    // in one place could deadlock the two calls.
    QMutexLocker listenerLock(&m_listenerMutex);
    QMutexLocker lock(&m_handleMutex);
    if (m_handle) {
        MODULE_LOG(kLog, Warning, QStringLiteral("Device already initialized"));
        return true;
    }
    MODULE_LOG(kLog, Debug, QStringLiteral("Opening device"));
    // Without a serial number hidapi opens the first device that matches both ids.
    m_handle = hid_open(vid, pid, nullptr);
    if (!m_handle) {
        logHidError(nullptr, "HID open error");
        return false;
    }
    // Reads block until a report arrives or their time-out passes.
    hid_set_nonblocking(m_handle, 0);

    MODULE_LOG(kLog, Info, QStringLiteral("Enabling UART"));
    // setUartEnable locks m_handleMutex again on this thread, so that mutex has to be a recursive
    // one.
    if (!setUartEnable(true)) {
        MODULE_LOG(kLog, Error, QStringLiteral("Error enabling uart"));
        hid_close(m_handle);
        m_handle = nullptr;
        return false;
    }

    if (m_listener || m_listenerThread) {
        MODULE_LOG(kLog, Error, QStringLiteral("Listener thread is running"));
        return true;
    }
    MODULE_LOG(kLog, Debug, QStringLiteral("Initializing listener with device"));
    // No parent is passed, since moveToThread refuses an object that has one; close() deletes the
    // listener and its thread instead.
    m_listener = new UsbHidUartListener_Desktop(m_handle);
    m_listenerThread = new QThread;
    m_listenerThread->setObjectName(QLatin1String(ZrqLinkConstants::kListenerThreadName));
    m_listener->moveToThread(m_listenerThread);
    connect(m_listenerThread, &QThread::started, m_listener, &UsbHidUartListener_Desktop::listen);
    connect(m_listener, &UsbHidUartListener_Desktop::readyRead, this, &UsbHidUart::onReadyRead);
    // A finished() emitted on the listener's thread is queued to this object's thread. That
    // matters because the slot calls close(), which waits for the listener's thread and so must
    // not run on it.
    connect(
        m_listener, &UsbHidUartListener_Desktop::finished, this, &UsbHidUart::onListenerFinished);
    connect(m_listener, &UsbHidUartListener_Desktop::finished, m_listenerThread, &QThread::quit);

    MODULE_LOG(kLog, Debug, QStringLiteral("Starting listener"));
    m_listenerThread->start();
    return true;
}

bool UsbHidUart::isOpen() const
{
    QMutexLocker lock(&m_handleMutex);
    return m_handle != nullptr;
}

// May be called repeatedly: with no listener and no handle it only logs. It must not be called on
// the listener's thread, which it waits for.
void UsbHidUart::close()
{
    MODULE_LOG(kLog, Info, QStringLiteral("Destroy listener"));
    // Held until the end, so read() and bytesAvailable() on other threads wait while the listener
    // is being stopped and then find none.
    QMutexLocker listenerLock(&m_listenerMutex);
    // The listener reads through the handle: it must be stopped before the handle goes.
    if (m_listenerThread) {
        if (m_listenerThread->isRunning()) {
            if (m_listener) {
                MODULE_LOG(kLog, Info, QStringLiteral("Stopping listener"));
                // Called directly from this thread, not queued to the listener's event loop, which
                // gets no turn while listen() is running.
                m_listener->stop();
            }
            MODULE_LOG(kLog, Info, QStringLiteral("Quit thread"));
            m_listenerThread->quit();
            MODULE_LOG(kLog, Info, QStringLiteral("Waiting listener thread stop"));
            // No time limit: this lasts until listen() has returned and the event loop has ended.
            m_listenerThread->wait();
            MODULE_LOG(kLog, Info, QStringLiteral("Listener thread stopped"));
        } else {
            // Ended after a failed read; let it finish leaving before it is deleted.
            m_listenerThread->wait();
        }
        // The thread object may still get the queued quit() of the listener's finished() on
        // the thread it belongs to; delete it there.
        if (m_listenerThread->thread() == QThread::currentThread()) {
            delete m_listenerThread;
        } else {
            m_listenerThread->deleteLater();
        }
    }
    m_listenerThread = nullptr;
    // Its thread has ended: nothing can reach it any more.
    delete m_listener;
    m_listener = nullptr;

    // Taken only now; a write() in progress finishes its reports before the handle is closed.
    QMutexLocker lock(&m_handleMutex);
    if (m_handle) {
        MODULE_LOG(kLog, Debug, QStringLiteral("Close device"));
        hid_close(m_handle);
        MODULE_LOG(kLog, Debug, QStringLiteral("Device closed"));
        m_handle = nullptr;
    } else {
        MODULE_LOG(kLog, Trace, QStringLiteral("Device already closed"));
    }
}

// Returns -1 without a device, 0 for empty data, otherwise the number of bytes sent. That is less
// than the data's length after an error or when the time runs out, so the caller must compare. For
// 100 bytes the loop sends reports of 63 and 37.
int UsbHidUart::write(const QRawData& data, int timeoutMs)
{
    // Held for the whole write, so that close() cannot release the handle between two reports.
    QMutexLocker lock(&m_handleMutex);
    if (!m_handle) {
        return -1;
    }
    int remaining = data.byteLen();
    int sent = 0;
    if (remaining <= 0) {
        return 0;
    }
    // The whole frame is known here, so its PIN is hidden whichever report carries it; built
    // once, and only when the report lines are logged.
    const bool logReports = kLog.passes(QLogger::Trace);
    const QString redacted = logReports ? redactedFrameHex(data) : QString();
    QElapsedTimer timer;
    timer.start();
    // The first report goes out whatever the time-out. Time is checked only between reports, so a
    // slow hid_write can exceed timeoutMs.
    do {
        const int n = remaining < kMaxPayload ? remaining : kMaxPayload;
        // Zeroed for each report, so the bytes behind a short payload are zero.
        unsigned char report[kReportSize] = {};
        report[0] = static_cast<unsigned char>(n);
        std::memcpy(report + 1, data.byteArray().constData() + sent, size_t(n));
        if (logReports) {
            // Two hex digits stand for one byte, hence the doubled offsets: the second report of
            // 100 bytes shows 74 digits from position 126.
            kLog.write(QLogger::Trace,
                QStringLiteral("--> [%1%2]")
                    .arg(n, 2, 16, QLatin1Char('0'))
                    .arg(redacted.mid(2 * sent, 2 * n)),
                __FUNCTION__, __FILE__, __LINE__);
        }
        // The full 64 bytes are handed over even for a short payload, and byte 0 also serves
        // hidapi as the report id. Success needs at least the count byte and the payload, 38 for a
        // payload of 37.
        const int result = hid_write(m_handle, report, sizeof report);
        if (result < n + 1) {
            MODULE_LOG(kLog, Error,
                QStringLiteral("Error writing: %1 bytes written on %2 bytes to write")
                    .arg(result)
                    .arg(n + 1));
            if (result < 0) {
                logHidError(m_handle, "HID write error");
            }
            // Emitted with the handle mutex still held, also for a directly connected slot. The
            // failed report is not part of the returned count.
            emit error();
            return sent;
        }
        sent += n;
        remaining -= n;
    } while (remaining > 0 && timer.elapsed() < timeoutMs);
    MODULE_LOG(kLog, Trace, QStringLiteral("Write done"));
    return sent;
}

int UsbHidUart::bytesAvailable() const
{
    QMutexLocker listenerLock(&m_listenerMutex);
    return m_listener ? m_listener->pendingBytes() : 0;
}

// Without a listener it returns 0 and leaves the output untouched.
int UsbHidUart::read(QRawData& out)
{
    QMutexLocker listenerLock(&m_listenerMutex);
    if (!m_listener) {
        return 0;
    }
    ZrqLogRedactionState atStart;
    // Also fetches the redaction state belonging to the start of these bytes, which the log line
    // below needs to mask them.
    out = m_listener->read(&atStart);
    if (kLog.passes(QLogger::Trace)) {
        kLog.write(QLogger::Trace,
            QStringLiteral("<-- %1").arg(redactedFrameHex(out, &atStart)), __FUNCTION__, __FILE__,
            __LINE__);
    }
    return out.byteLen();
}

// Appends to the list without clearing it, so the logged count includes entries the caller already
// had, while the result speaks of this enumeration alone. An id of 0 matches any vendor or product
// in hidapi.
bool UsbHidUart::checkIsConnected(QList<QPair<quint16, quint16>>& found, quint16 vid, quint16 pid)
{
    MODULE_LOG(kLog, Debug,
        QStringLiteral("Enumerating vid[%1], pid[%2]")
            .arg(vid, 4, 16, QLatin1Char('0'))
            .arg(pid, 4, 16, QLatin1Char('0')));
    hid_device_info* devices = hid_enumerate(vid, pid);
    const bool result = devices != nullptr;
    for (hid_device_info* entry = devices; entry; entry = entry->next) {
        found.append(qMakePair(quint16(entry->vendor_id), quint16(entry->product_id)));
    }
    if (!devices) {
        // Looked at in place: with no device there, every check of the detection ends here.
        const wchar_t* text = hid_error(nullptr);
        // hidapi also sets an error text when nothing matches; that ordinary case is kept out of
        // the log.
        if (text && *text && !endsWith(text, kNothingFoundSuffix)) {
            MODULE_LOG(kLog, Error,
                QStringLiteral("HID enumerate error: %1").arg(QString::fromWCharArray(text)));
        }
    }
    hid_free_enumeration(devices);
    MODULE_LOG(kLog, Debug, QStringLiteral("End: %1 device(s) connected.").arg(found.size()));
    return result;
}

// Sends the two bytes 41 01 to enable or 41 00 to disable, then asks the device for its state. A
// state that differs gives false.
bool UsbHidUart::setUartEnable(bool enable)
{
    QMutexLocker lock(&m_handleMutex);
    if (!m_handle) {
        emit error();
        return false;
    }
    QRawData report;
    report.append(kReportUartEnable);
    report.append(static_cast<unsigned char>(enable ? 1 : 0));
    MODULE_LOG(kLog, Info, QStringLiteral("--> %1").arg(report.hexString()));
    const int result = hid_send_feature_report(m_handle,
        reinterpret_cast<const unsigned char*>(report.byteArray().constData()),
        size_t(report.byteLen()));
    if (result < 0) {
        logHidError(m_handle, "HID send feature report (setUartEnable) error");
        emit error();
        return false;
    }
    if (getUartEnable() != enable) {
        return false;
    }
    MODULE_LOG(kLog, Debug, QStringLiteral("Done"));
    return true;
}

bool UsbHidUart::getUartEnable()
{
    QMutexLocker lock(&m_handleMutex);
    if (!m_handle) {
        emit error();
        return false;
    }
    QRawData report(2);
    report.setAt(0, kReportUartEnable);
    // A separate buffer for hidapi to write into: byte 0 names the wanted report on the way in,
    // and the answer is copied back into the report afterwards.
    QByteArray buffer = report.byteArray();
    const int result = hid_get_feature_report(
        m_handle, reinterpret_cast<unsigned char*>(buffer.data()), size_t(buffer.size()));
    if (result < 0) {
        logHidError(m_handle, "HID get feature report (getUartEnable) error");
        emit error();
        return false;
    }
    report.setByteArray(buffer);
    MODULE_LOG(kLog, Info, QStringLiteral("<-- %1").arg(report.hexString()));
    return report.at(1) == 1;
}

// A null device asks for hidapi's general error, as after a failed hid_open, when there is no
// handle yet. Call it right after the failure, because a later hidapi call may replace the text.
void UsbHidUart::logHidError(hid_device* device, const char* context)
{
    const wchar_t* text = hid_error(device);
    if (!text) {
        return;
    }
    MODULE_LOG_AT(kLog, QLogger::Error,
        QStringLiteral("%1: %2").arg(QString::fromLatin1(context), QString::fromWCharArray(text)),
        "logHidError");
}

void UsbHidUart::onReadyRead()
{
    emit readyRead();
}

void UsbHidUart::onListenerFinished()
{
    // Closing comes before the signal, so a directly connected slot finds isOpen() false and can
    // call initialize() again.
    close();
    emit disconnected();
}
