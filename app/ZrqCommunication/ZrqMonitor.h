#pragma once

#include "ModuleLog.h"
#include "QRawData.h"
#include "ZrqLogRedaction.h"
#include "ZrqMessageGeneric.h"

#include <QMutex>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>

#include <atomic>

class QState;
class QStateMachine;
class QThread;
class QTimer;
class UsbHidUart;

// One row of the table of supported USB devices.
struct ZrqUsbDevice
{
    quint32 kind;
    quint16 vendorId;
    quint16 productId;
};

// Row 0 is the empty row (no device); kinds 3 to 10 are devices, 252 to 254 bridges.
constexpr int kUsbDeviceTableSize = 12;
extern const ZrqUsbDevice kUsbDeviceTable[kUsbDeviceTableSize];

ZrqUsbDevice findUsbDeviceByKind(quint32 kind);
bool findUsbDeviceById(const QPair<quint16, quint16>& id, ZrqUsbDevice& row);
bool isBridgeDeviceKind(const ZrqUsbDevice& row);

// Owns the USB link to one Zrq device: detection, opening and closing of the bridge, the receive
// parser that turns the byte stream into frames, and the writing of request frames.
// Lives on a thread of its own; write() is called from the request processor's thread.
class ZrqMonitor : public QObject
{
    Q_OBJECT

public:
    enum enErrCode {
        enErrCode_Ok = 0,
        enErrCode_CommunicationError = 1,
        enErrCode_NotConnected = 2,
    };
    Q_ENUM(enErrCode)

    explicit ZrqMonitor(bool acceptBridgeIds, QObject* parent = nullptr);
    ~ZrqMonitor() override;

    UsbHidUart* transport() const { return m_transport.load(); }

    bool isConnected() const;
    // Any thread. How many of the valid frames messageArrived() handed on so far, counted from
    // the first, had come from the bridge before the last write() began, whenever they were
    // decoded: none of them answers what that write asked.
    quint64 framesBeforeLastWrite() const;
    QRawData receiveBuffer() const;
    void appendToReceiveBuffer(const QRawData& data);
    // Test support, on the monitor's thread: one parse pass over the receive buffer, and the
    // parse time-out, without a bridge or the parser machine.
    void parseReceiveBuffer();
    void expireParseTimeout();

signals:
    void finished();
    void zrqConnected();
    void zrqDisconnected();
    void messageArrived(const ZrqMessageGeneric& message);
    void error();
    void incompleteMessageArrived();

public slots:
    void initialize();
    void enable();
    void disable();
    void pause();
    void resume();
    void closeConnection();
    ZrqMonitor::enErrCode write(QRawData data);

private slots:
    void onError();
    void checkIsConnected();
    void onStateMachineStarted();
    void onStateMachineStopped();
    void onIdleStateEntered();
    void onParsingStateEntered();
    void onTimeoutStateEntered();
    void onErrorStateEntered();
    void startCheckConnectionTimer();
    void stopCheckConnectionTimer();

private:
    void setIsConnected(bool connected);
    void initializeStateMachine();
    void switchDetectionOn();
    void switchDetectionOff();
    void appendReceived(const QRawData& data);
    void dropReceived(int count);
    void clearReceived();
    // The buffer as its log lines show it: two characters per byte, PIN bytes hidden.
    QString receiveBufferLogHex() const;
    // Whether the buffer holds at offset a start byte whose byte count no frame of the device
    // has.
    bool isFalseStartAt(int offset) const;

    // Monitor's thread only; the two change together (appendReceived, dropReceived,
    // clearReceived).
    QRawData m_receiveBuffer;
    // Where the redaction of the whole received stream stands at the buffer's first byte. It
    // follows every byte dropped from the buffer, so the rest of a partial frame dropped at a
    // parse time-out stays hidden, and the buffer's log text is built only when it is logged.
    ZrqLogRedactionState m_receiveRedaction;
    const bool m_acceptBridgeIds;
    // Written on the monitor's thread (or by pause() on its caller's), read from any thread.
    std::atomic<bool> m_connected {false};
    const int m_writeTimeoutMs = 250;
    // Set once by initialize(); write() reads it on the request processor's thread.
    std::atomic<UsbHidUart*> m_transport {nullptr};
    QTimer* m_checkTimer = nullptr;
    QTimer* m_parseTimer = nullptr;
    QStateMachine* m_parserMachine = nullptr;
    // Guarded by m_detectionMutex, as enable/disable/pause/resume may come from any thread.
    bool m_detectionOn = false;
    QMutex m_detectionMutex;
    // Keeps write() and the destruction of the transport apart.
    QMutex m_writeMutex;
    // The thread inside write(), under m_writeMutex; none between writes.
    std::atomic<QThread*> m_writingThread {nullptr};
    // Which frames came before the last write. write() marks, under m_arrivalMutex, the frames
    // decoded so far and the bytes the bridge has received that are not taken yet; the monitor's
    // thread takes and decodes bytes under it too, so that a mark falls between two of its
    // passes, and counts a frame as come before while every byte of it had.
    void markWrite(UsbHidUart* transport);
    void applyWriteMark();
    QMutex m_arrivalMutex;
    quint64 m_framesDecoded = 0;
    std::atomic<quint64> m_framesBeforeLastWrite {0};
    // Bytes the bridge had received, not taken yet, at the last write: the next ones taken.
    int m_untakenBeforeWrite = 0;
    // The receive buffer is to count as come before once the monitor's thread next looks.
    bool m_writeMarked = false;
    // Monitor's thread only: the front bytes of the receive buffer that came before the last
    // write.
    int m_bufferedBeforeWrite = 0;
    // Parse time-outs: a device that sends noise could log one every 50 ms.
    LogRateLimit m_parseTimeoutLog;
    // Serialises opening (checkIsConnected) and closing (closeConnection, which pause() runs on
    // its caller's thread); recursive because connection signals are handled by direct calls.
    QRecursiveMutex m_linkMutex;
};
