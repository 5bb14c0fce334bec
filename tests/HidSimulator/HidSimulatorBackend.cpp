#include "HidSimulatorBackend.h"

#include "HidSimulatorAckResponder.h"
#include "ZrqMessageGeneric.h"
#include "ZrqProtocolCodec.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {
constexpr int kReportSize = 64;
constexpr int kMaxPayload = 63;

constexpr quint8 kReportReset = 0x40;
constexpr quint8 kReportUartEnable = 0x41;
constexpr quint8 kReportLockByte = 0x47;
constexpr quint8 kReportUartConfig = 0x50;
constexpr quint8 kReportUsbConfig = 0x60;
constexpr quint8 kReportManufacturer1 = 0x61;
constexpr quint8 kReportProduct1 = 0x63;
constexpr quint8 kReportSerial = 0x65;
constexpr quint8 kReportPinConfig = 0x66;
constexpr quint8 kReportDeviceStatus = 0x70;
constexpr quint8 kReportOtpBlock = 0x76;
constexpr quint8 kReportDeviceRevision = 0x77;

// hidapi's own wording for an empty enumeration and a failed open.
const QString kNothingFound = QStringLiteral("No HID devices found in the system.");
const QString kNothingFoundForIds
    = QStringLiteral("No HID devices with requested VID/PID found in the system.");
const QString kOpenNotFound
    = QStringLiteral("Device with requested VID/PID/(SerialNumber) not found");
const QString kDisconnected = QStringLiteral("Device disconnected (simulated)");
// What a failed write or feature report leaves as the handle's error.
const QString kBrokenPipe = QStringLiteral("Broken pipe (simulated)");

QByteArray padded(QByteArray bytes, int size)
{
    if (bytes.size() < size) {
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    }
    return bytes;
}

// The CP2110's string descriptor reports: the first holds the descriptor length, the type 0x03
// and up to 61 bytes of UTF-16LE text ending with NUL; the second continues from byte 1.
QPair<QByteArray, QByteArray> stringReports(quint8 firstId, const QString& text)
{
    QByteArray utf16;
    for (QChar c : text + QChar(0)) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QByteArray first;
    first.append(char(firstId));
    first.append(char(quint8(utf16.size() + 2)));
    first.append(char(0x03));
    first.append(utf16.left(61));
    QByteArray second;
    second.append(char(firstId + 1));
    second.append(utf16.mid(61, kMaxPayload));
    return {padded(first, kReportSize), padded(second, kReportSize)};
}

char* copyText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    char* result = static_cast<char*>(std::malloc(size_t(bytes.size()) + 1));
    std::memcpy(result, bytes.constData(), size_t(bytes.size()) + 1);
    return result;
}

wchar_t* copyWideText(const QString& text)
{
    const std::wstring wide = text.toStdWString();
    wchar_t* result = static_cast<wchar_t*>(std::malloc((wide.size() + 1) * sizeof(wchar_t)));
    std::wmemcpy(result, wide.c_str(), wide.size() + 1);
    return result;
}
} // namespace

HidSimulatorBackend& HidSimulatorBackend::instance()
{
    // Never destroyed: a listener thread may still be blocked in a read at exit.
    static HidSimulatorBackend* backend = new HidSimulatorBackend;
    return *backend;
}

HidSimulatorBackend::HidSimulatorBackend()
    : responder(std::make_shared<HidSimulatorAckResponder>()), m_epoch(Clock::now())
{
    m_scheduler = std::thread([this] { schedulerLoop(); });
}

void HidSimulatorBackend::resetLocked()
{
    for (auto it = handles.begin(); it != handles.end();) {
        if (it->second->closed) {
            it = handles.erase(it);
        } else {
            it->second->dead = true;
            it->second->input.clear();
            ++it;
        }
    }
    bridgeList.clear();
    nextBridgeNumber = 0;
    responder = std::make_shared<HidSimulatorAckResponder>();
    frames.clear();
    writtenReports.clear();
    featureLog.clear();
    droppedUartBytes = 0;
    faults = Faults();
    calls.clear();
    misuses.clear();
    m_globalError = nullptr;
    m_epoch = Clock::now();
    m_scheduled.clear();
    ++m_generation;
    changed.notify_all();
    m_scheduleChanged.notify_all();
}

qint64 HidSimulatorBackend::elapsedUsLocked() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_epoch).count();
}

HidSimulatorBackend::Bridge* HidSimulatorBackend::findBridgeLocked(const QString& path)
{
    for (Bridge& bridge : bridgeList) {
        if (path.isEmpty() || bridge.info.path == path) {
            return &bridge;
        }
    }
    return nullptr;
}

QString HidSimulatorBackend::addBridgeLocked(HidSimulatorBridge info)
{
    if (info.path.isEmpty()) {
        info.path = QStringLiteral("sim:%1").arg(nextBridgeNumber);
    }
    ++nextBridgeNumber;
    Bridge bridge;
    bridge.info = info;
    for (quint8 id : {kReportUartEnable, kReportLockByte, kReportUartConfig, kReportUsbConfig,
             kReportManufacturer1, quint8(kReportManufacturer1 + 1), kReportProduct1,
             quint8(kReportProduct1 + 1), kReportSerial, kReportPinConfig, kReportDeviceStatus,
             kReportOtpBlock, kReportDeviceRevision}) {
        bridge.featureReports[id] = defaultFeatureReport(bridge, id);
    }
    bridgeList.push_back(bridge);
    return info.path;
}

QByteArray HidSimulatorBackend::defaultFeatureReport(const Bridge& bridge, quint8 reportId)
{
    const HidSimulatorBridge& info = bridge.info;
    switch (reportId) {
    case kReportUartEnable:
        return QByteArray::fromHex("4100");
    case kReportLockByte:
        return QByteArray::fromHex("47ffff");
    case kReportUartConfig:
        // 115200 baud, no parity, no flow control, 8 data bits, 1 stop bit.
        return QByteArray::fromHex("500001c20000000300");
    case kReportUsbConfig: {
        QByteArray report;
        report.append(char(kReportUsbConfig));
        report.append(char(info.vendorId & 0xFF));
        report.append(char(info.vendorId >> 8));
        report.append(char(info.productId & 0xFF));
        report.append(char(info.productId >> 8));
        // Power 0x32, bus powered, release 0000, flush buffers 0x05, mask 0xff.
        report.append(QByteArray::fromHex("3200000005ff"));
        return report;
    }
    case kReportManufacturer1:
        return stringReports(kReportManufacturer1, info.manufacturer).first;
    case kReportManufacturer1 + 1:
        return stringReports(kReportManufacturer1, info.manufacturer).second;
    case kReportProduct1:
        return stringReports(kReportProduct1, info.product).first;
    case kReportProduct1 + 1:
        return stringReports(kReportProduct1, info.product).second;
    case kReportSerial:
        return stringReports(kReportSerial, info.serialNumber).first;
    case kReportPinConfig:
        return QByteArray::fromHex("6603030303030404040403040302020000000000");
    case kReportDeviceStatus:
        return QByteArray::fromHex("700000");
    case kReportOtpBlock:
        return padded(QByteArray::fromHex("7600"), kReportSize);
    case kReportDeviceRevision:
        return QByteArray::fromHex("770100");
    default:
        return QByteArray();
    }
}

bool HidSimulatorBackend::uartEnabled(const Bridge& bridge)
{
    const auto it = bridge.featureReports.find(kReportUartEnable);
    return it != bridge.featureReports.end() && it->second.size() > 1 && it->second.at(1) == 1;
}

void HidSimulatorBackend::setPluggedLocked(const QString& path, bool plugged)
{
    for (Bridge& bridge : bridgeList) {
        if (!path.isEmpty() && bridge.info.path != path) {
            continue;
        }
        if (bridge.plugged == plugged) {
            continue;
        }
        bridge.plugged = plugged;
        if (plugged) {
            // Power-up state of the bridge: UART off, nothing queued.
            bridge.featureReports[kReportUartEnable]
                = defaultFeatureReport(bridge, kReportUartEnable);
            bridge.queuedFeatureReports.clear();
            continue;
        }
        for (auto& entry : handles) {
            hid_device_& handle = *entry.second;
            if (!handle.closed && handle.path == bridge.info.path) {
                handle.dead = true;
                handle.input.clear();
            }
        }
    }
    changed.notify_all();
}

void HidSimulatorBackend::deliverLocked(hid_device* device, const QByteArray& report)
{
    const auto it = handles.find(device);
    if (it == handles.end() || it->second->closed || it->second->dead) {
        return;
    }
    Bridge* bridge = findBridgeLocked(it->second->path);
    if (!bridge || !bridge->plugged || !uartEnabled(*bridge)) {
        return;
    }
    it->second->input.push_back(report);
    changed.notify_all();
}

void HidSimulatorBackend::sendToHostLocked(
    const QByteArray& bytes, int bytesPerReport, int pauseMs, int delayMs, hid_device* only)
{
    QList<hid_device*> targets;
    if (only) {
        targets.append(only);
    } else {
        for (auto& entry : handles) {
            if (!entry.second->closed && !entry.second->dead) {
                targets.append(entry.first);
            }
        }
    }
    const int chunk = qBound(1, bytesPerReport, kMaxPayload);
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(delayMs);
    int index = 0;
    for (int offset = 0; offset < bytes.size(); offset += chunk, ++index) {
        const QByteArray payload = bytes.mid(offset, chunk);
        QByteArray report;
        report.append(char(payload.size()));
        report.append(payload);
        const Clock::time_point due = start + std::chrono::milliseconds(qint64(pauseMs) * index);
        for (hid_device* device : targets) {
            if (delayMs <= 0 && pauseMs <= 0) {
                deliverLocked(device, report);
            } else {
                m_scheduled.emplace(due, ScheduledReport {device, report, m_generation});
            }
        }
    }
    m_scheduleChanged.notify_all();
}

void HidSimulatorBackend::schedulerLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (m_scheduled.empty()) {
            m_scheduleChanged.wait(lock);
            continue;
        }
        const auto first = m_scheduled.begin();
        if (first->first > Clock::now()) {
            m_scheduleChanged.wait_until(lock, first->first);
            continue;
        }
        const ScheduledReport due = first->second;
        m_scheduled.erase(first);
        if (due.generation == m_generation) {
            deliverLocked(due.device, due.report);
        }
    }
}

const wchar_t* HidSimulatorBackend::internLocked(const QString& text)
{
    return m_errorTexts.insert(text.toStdWString()).first->c_str();
}

void HidSimulatorBackend::setErrorLocked(hid_device* device, const QString& text)
{
    const wchar_t* interned = text.isEmpty() ? nullptr : internLocked(text);
    if (device) {
        device->error = interned;
    } else {
        m_globalError = interned;
    }
}

void HidSimulatorBackend::misuseLocked(const QString& text)
{
    misuses.append(text);
    qCritical("HidSimulator: %s", qPrintable(text));
}

hid_device* HidSimulatorBackend::handleLocked(hid_device* device, const char* function)
{
    calls[QLatin1String(function)] += 1;
    const auto it = handles.find(device);
    if (it == handles.end()) {
        misuseLocked(QStringLiteral("%1 with an unknown handle").arg(QLatin1String(function)));
        return nullptr;
    }
    if (it->second->closed) {
        misuseLocked(QStringLiteral("%1 after hid_close").arg(QLatin1String(function)));
        return nullptr;
    }
    return device;
}

int HidSimulatorBackend::init()
{
    std::lock_guard<std::mutex> lock(mutex);
    calls[QStringLiteral("hid_init")] += 1;
    return 0;
}

int HidSimulatorBackend::exit()
{
    std::lock_guard<std::mutex> lock(mutex);
    calls[QStringLiteral("hid_exit")] += 1;
    return 0;
}

hid_device_info* HidSimulatorBackend::enumerate(unsigned short vendorId, unsigned short productId)
{
    std::lock_guard<std::mutex> lock(mutex);
    calls[QStringLiteral("hid_enumerate")] += 1;
    if (faults.enumerationFails) {
        setErrorLocked(nullptr, QStringLiteral("Couldn't create udev context (simulated)"));
        return nullptr;
    }
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    for (const Bridge& bridge : bridgeList) {
        const HidSimulatorBridge& info = bridge.info;
        if (!bridge.plugged || (vendorId != 0 && vendorId != info.vendorId)
            || (productId != 0 && productId != info.productId)) {
            continue;
        }
        auto* entry = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        entry->path = copyText(info.path);
        entry->vendor_id = info.vendorId;
        entry->product_id = info.productId;
        entry->serial_number = copyWideText(info.serialNumber);
        entry->manufacturer_string = copyWideText(info.manufacturer);
        entry->product_string = copyWideText(info.product);
        entry->bus_type = HID_API_BUS_USB;
        *tail = entry;
        tail = &entry->next;
    }
    setErrorLocked(
        nullptr, head ? QString() : (vendorId || productId ? kNothingFoundForIds : kNothingFound));
    return head;
}

void HidSimulatorBackend::freeEnumeration(hid_device_info* devices)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls[QStringLiteral("hid_free_enumeration")] += 1;
    }
    while (devices) {
        hid_device_info* next = devices->next;
        std::free(devices->path);
        std::free(devices->serial_number);
        std::free(devices->manufacturer_string);
        std::free(devices->product_string);
        std::free(devices);
        devices = next;
    }
}

hid_device* HidSimulatorBackend::open(
    unsigned short vendorId, unsigned short productId, const wchar_t* serial)
{
    std::lock_guard<std::mutex> lock(mutex);
    calls[QStringLiteral("hid_open")] += 1;
    bool anyWithIds = false;
    for (const Bridge& bridge : bridgeList) {
        const HidSimulatorBridge& info = bridge.info;
        if (!bridge.plugged || (vendorId != 0 && vendorId != info.vendorId)
            || (productId != 0 && productId != info.productId)) {
            continue;
        }
        anyWithIds = true;
        if (serial && info.serialNumber != QString::fromWCharArray(serial)) {
            continue;
        }
        if (faults.openFails) {
            setErrorLocked(nullptr,
                QStringLiteral("Failed to open a device with path '%1': "
                               "Permission denied (simulated)")
                    .arg(info.path));
            return nullptr;
        }
        auto handle = std::make_unique<hid_device_>();
        handle->path = info.path;
        hid_device* device = handle.get();
        handles.emplace(device, std::move(handle));
        setErrorLocked(nullptr, QString());
        return device;
    }
    setErrorLocked(nullptr, anyWithIds ? kOpenNotFound : kNothingFoundForIds);
    return nullptr;
}

int HidSimulatorBackend::setNonblocking(hid_device* device, int nonblock)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_set_nonblocking")) {
        return -1;
    }
    device->nonblocking = nonblock != 0;
    return 0;
}

int HidSimulatorBackend::readTimeout(
    hid_device* device, unsigned char* data, size_t length, int milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_read_timeout")) {
        return -1;
    }
    if (device->readsInFlight > 0) {
        misuseLocked(QStringLiteral("two hid_read_timeout at once on one handle"));
    }
    ++device->readsInFlight;
    int waitMs = milliseconds;
    if (faults.readTimeoutCapMs > 0 && (waitMs < 0 || waitMs > faults.readTimeoutCapMs)) {
        waitMs = faults.readTimeoutCapMs;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(qMax(waitMs, 0));
    int result = 0;
    for (;;) {
        if (device->closed) {
            misuseLocked(QStringLiteral("hid_close during hid_read_timeout"));
            result = -1;
            break;
        }
        if (device->dead) {
            setErrorLocked(device, kDisconnected);
            result = -1;
            break;
        }
        if (!device->input.empty()) {
            const QByteArray report = device->input.front();
            device->input.pop_front();
            result = int(qMin(length, size_t(report.size())));
            std::memcpy(data, report.constData(), size_t(result));
            break;
        }
        if (waitMs == 0) {
            break;
        }
        if (waitMs < 0) {
            changed.wait(lock);
        } else if (changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            // Take a report that came with the time-out before giving up.
            if (device->input.empty() && !device->dead && !device->closed) {
                break;
            }
        }
    }
    --device->readsInFlight;
    return result;
}

int HidSimulatorBackend::write(hid_device* device, const unsigned char* data, size_t length)
{
    int slowWriteMs = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!handleLocked(device, "hid_write")) {
            return -1;
        }
        if (device->writesInFlight > 0) {
            misuseLocked(QStringLiteral("two hid_write at once on one handle"));
        }
        ++device->writesInFlight;
        slowWriteMs = faults.slowWriteMs;
    }
    // The report is on its way: a close now would free the handle under the write.
    if (slowWriteMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(slowWriteMs));
    } else {
        std::this_thread::yield();
    }

    QList<HidSimulatorFrame> complete;
    {
        std::lock_guard<std::mutex> lock(mutex);
        --device->writesInFlight;
        if (device->closed) {
            misuseLocked(QStringLiteral("hid_close during hid_write"));
            return -1;
        }
        if (device->dead) {
            setErrorLocked(device, kDisconnected);
            return -1;
        }
        if (faults.writeError.times != 0) {
            if (faults.writeReportsBefore > 0) {
                --faults.writeReportsBefore;
            } else {
                faults.writeError.take();
                const int result = faults.writeResult;
                setErrorLocked(device, result < 0 ? kBrokenPipe : QString());
                return result;
            }
        }
        const QByteArray report(reinterpret_cast<const char*>(data), int(length));
        writtenReports.append(report);
        setErrorLocked(device, QString());
        if (report.isEmpty()) {
            return 0;
        }
        const int count = qMin(int(quint8(report.at(0))), report.size() - 1);
        Bridge* bridge = findBridgeLocked(device->path);
        if (!bridge || !uartEnabled(*bridge)) {
            droppedUartBytes += count;
            return int(length);
        }
        device->uartBuffer.append(report.mid(1, count));
        while (device->uartBuffer.byteLen() > 0) {
            ZrqMessageGeneric message;
            const int taken = decodeMessage(device->uartBuffer, &message);
            if (taken < 0) {
                break;
            }
            const QByteArray bytes = device->uartBuffer.byteArray().left(taken);
            device->uartBuffer.setByteArray(device->uartBuffer.byteArray().mid(taken));
            if (taken == 1 && !message.isValid()) {
                ++droppedUartBytes;
                continue;
            }
            HidSimulatorFrame frame;
            frame.elapsedUs = elapsedUsLocked();
            frame.path = device->path;
            frame.bytes = bytes;
            frame.startOfFrame = message.startOfFrame();
            frame.numberOfBytes = message.numberOfBytes();
            frame.commandType = message.commandType();
            frame.operationCode = message.operationCode();
            frame.data = message.data().byteArray();
            frame.isValid = message.isValid();
            frames.append(frame);
            if (frame.isValid) {
                complete.append(frame);
            }
        }
        changed.notify_all();
    }
    for (const HidSimulatorFrame& frame : complete) {
        answer(device, frame);
    }
    return int(length);
}

void HidSimulatorBackend::answer(hid_device* device, const HidSimulatorFrame& request)
{
    std::shared_ptr<HidSimulatorResponder> current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        current = responder;
    }
    QList<QByteArray> replies;
    {
        std::lock_guard<std::mutex> lock(m_responderMutex);
        replies = current->respond(request);
    }

    std::lock_guard<std::mutex> lock(mutex);
    if (faults.noReply.take()) {
        return;
    }
    if (faults.nack.take()) {
        replies = {HidSimulatorResponder::nackFor(request)};
    }
    if (!replies.isEmpty() && !replies.first().isEmpty() && faults.wrongChecksum.take()) {
        QByteArray& first = replies.first();
        first[first.size() - 1] = char(first.at(first.size() - 1) ^ 0x01);
    }
    QByteArray stream;
    if (faults.garbage.take()) {
        stream = faults.garbageBytes;
    }
    for (const QByteArray& reply : replies) {
        stream.append(reply);
    }
    if (stream.isEmpty()) {
        return;
    }
    const int delayMs = faults.lateReply.take() ? faults.lateReplyMs : 0;
    if (faults.splitReply.take()) {
        sendToHostLocked(stream, faults.splitBytes, faults.splitPauseMs, delayMs, device);
    } else {
        sendToHostLocked(stream, kMaxPayload, 0, delayMs, device);
    }
}

HidSimulatorBackend::Bridge* HidSimulatorBackend::featureReportBridgeLocked(
    hid_device* device, size_t length)
{
    Bridge* bridge = findBridgeLocked(device->path);
    if (device->dead || !bridge) {
        setErrorLocked(device, kDisconnected);
        return nullptr;
    }
    if (length == 0) {
        setErrorLocked(device, QStringLiteral("Invalid argument (simulated)"));
        return nullptr;
    }
    return bridge;
}

int HidSimulatorBackend::sendFeatureReport(
    hid_device* device, const unsigned char* data, size_t length)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_send_feature_report")) {
        return -1;
    }
    HidSimulatorFeatureReport record;
    record.direction = HidSimulatorFeatureReport::Sent;
    record.path = device->path;
    record.bytes = QByteArray(reinterpret_cast<const char*>(data), int(length));
    Bridge* bridge = featureReportBridgeLocked(device, length);
    if (!bridge) {
        record.result = -1;
    } else {
        const quint8 id = data[0];
        if ((faults.sendFeatureId < 0 || faults.sendFeatureId == id) && faults.sendFeature.take()) {
            record.result = faults.sendFeatureResult;
            setErrorLocked(device, record.result < 0 ? kBrokenPipe : QString());
        } else {
            record.result = int(length);
            setErrorLocked(device, QString());
            if (id == kReportUartEnable) {
                if (!faults.uartEnableIgnored && length >= 2) {
                    bridge->featureReports[id] = record.bytes.left(2);
                }
            } else if (id != kReportReset) {
                // The bridge echoes what it was given.
                bridge->featureReports[id] = record.bytes;
            }
        }
    }
    featureLog.append(record);
    return record.result;
}

int HidSimulatorBackend::getFeatureReport(hid_device* device, unsigned char* data, size_t length)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_get_feature_report")) {
        return -1;
    }
    HidSimulatorFeatureReport record;
    record.direction = HidSimulatorFeatureReport::Got;
    record.path = device->path;
    Bridge* bridge = featureReportBridgeLocked(device, length);
    if (!bridge) {
        record.result = -1;
    } else {
        const quint8 id = data[0];
        QByteArray report;
        auto queued = bridge->queuedFeatureReports.find(id);
        if (queued != bridge->queuedFeatureReports.end() && !queued->second.empty()) {
            report = queued->second.front();
            queued->second.pop_front();
        } else if (bridge->featureReports.count(id)) {
            report = bridge->featureReports[id];
        }
        if ((faults.getFeatureId < 0 || faults.getFeatureId == id) && faults.getFeature.take()) {
            setErrorLocked(device, kBrokenPipe);
            record.result = -1;
        } else if (report.isEmpty()) {
            setErrorLocked(device,
                QStringLiteral("Invalid argument (simulated: no report %1)")
                    .arg(id, 2, 16, QLatin1Char('0')));
            record.result = -1;
        } else {
            report[0] = char(id);
            record.result = int(qMin(length, size_t(report.size())));
            std::memcpy(data, report.constData(), size_t(record.result));
            setErrorLocked(device, QString());
        }
    }
    record.bytes = QByteArray(reinterpret_cast<const char*>(data), int(length));
    featureLog.append(record);
    return record.result;
}

const wchar_t* HidSimulatorBackend::error(hid_device* device)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!device) {
        calls[QStringLiteral("hid_error")] += 1;
        return m_globalError ? m_globalError : internLocked(QStringLiteral("Success"));
    }
    if (!handleLocked(device, "hid_error")) {
        return internLocked(QStringLiteral("Invalid handle (simulated)"));
    }
    return device->error ? device->error : internLocked(QStringLiteral("Success"));
}

void HidSimulatorBackend::close(hid_device* device)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!handleLocked(device, "hid_close")) {
        return;
    }
    if (device->readsInFlight > 0 || device->writesInFlight > 0) {
        misuseLocked(QStringLiteral("hid_close while another call runs on the handle"));
    }
    device->closed = true;
    device->input.clear();
    changed.notify_all();
}
