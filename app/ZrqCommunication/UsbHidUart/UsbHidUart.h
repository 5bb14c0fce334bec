#pragma once

#include "QLoggerLevel.h"
#include "QRawData.h"
#include "ZrqLogRedaction.h"

#include <hidapi.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QString>

class QThread;
class SilabChipInfo;
class UsbHidUartListener_Desktop;

// Byte pipe to the device's CP2110 HID-to-UART bridge: UART bytes travel in 64-byte HID reports
// whose first byte counts the bytes that follow; the bridge itself is driven by feature reports.
// Lives on the link monitor's thread; write() is called from the request processor's thread.
class UsbHidUart : public QObject
{
    Q_OBJECT

public:
    explicit UsbHidUart(QObject* parent = nullptr);
    ~UsbHidUart() override;

    // Opens the first device with these ids, enables its UART and starts the listener.
    bool initialize(quint16 vid, quint16 pid);
    bool isOpen() const;
    // Payload bytes handed to the bridge, or -1 when no device is open.
    int write(const QRawData& data, int timeoutMs);
    int bytesAvailable() const;
    // Moves every queued payload byte into out; 0 (out untouched) without a listener.
    int read(QRawData& out);
    // Appends one (vendor id, product id) pair per enumerated device; 0 and 0 mean all devices.
    bool checkIsConnected(QList<QPair<quint16, quint16>>& found, quint16 vid, quint16 pid);

    bool setUartEnable(bool enable);
    bool getUartEnable();
    void logHidError(hid_device* device, const char* context);

    // Configuration reports of the bridge.
    bool reset();
    bool setUartConfig(
        quint32 baudRate, quint8 dataBits, quint8 parity, quint8 stopBits, quint8 flowControl);
    bool setUsbConfiguration(const SilabChipInfo& info);
    bool getUsbConfiguration(SilabChipInfo* info);
    QString getSerialNumber();
    QString getManufacturingString();
    QString getProductString();
    bool setSerialNumber(const QString& text);
    bool setManufacturingString(const QString& text);
    bool setProductString(const QString& text);
    QRawData getPinConfiguration();
    bool setPinConfiguration(const QRawData& configuration);
    QRawData getLockByte();
    bool setLockByte(const QRawData& lockBytes);
    int getDeviceStatus();
    QRawData getDeviceRevision();
    bool setBootConfigurationIndex(quint8 index);
    bool setParameterForNextGet(quint8 reportId, const QByteArray& parameters);
    bool createOTPConfiguration(const QRawData& configuration);
    QRawData getOTPConfiguration(quint8 index, bool& success);

signals:
    void readyRead();
    void bytesWritten(qlonglong bytes);
    void error();
    void disconnected();
    void messageArrived();

public slots:
    void onReadyRead();
    void close();
    void onListenerFinished();

private:
    // A get or send of one feature report with the usual logging; false after a failure, which
    // has been logged and signalled.
    // The report's length and byte 0 (its id) select what is read.
    bool getFeatureReport(QRawData& report, const char* function, const char* context);
    // A result below minResult is a failure too.
    bool sendFeatureReport(const QRawData& report, const char* function, const char* context,
        QLogger::LogLevel logLevel = QLogger::Trace, bool logBytes = true, int minResult = 0);
    QString getString(quint8 firstReportId, bool twoReports, const char* function,
        const char* context, const char* context2);
    bool setString(quint8 firstReportId, bool twoReports, const QString& text, const char* function,
        const char* context, const char* context2);

    hid_device* m_handle = nullptr;
    QThread* m_listenerThread = nullptr;
    UsbHidUartListener_Desktop* m_listener = nullptr;
    // Guards the listener and its thread: close() may also run on the thread of the monitor's
    // caller (pause) while the monitor's thread reads. Taken before m_handleMutex.
    mutable QRecursiveMutex m_listenerMutex;
    // Keeps the handle alive for a whole write (processor's thread) or feature report while
    // close() releases it; close() takes it only once the listener has stopped reading.
    // Recursive: initialize and the OTP read call other locked operations.
    mutable QRecursiveMutex m_handleMutex;
};
