#pragma once

#include "ModuleLog.h"
#include "QRawData.h"
#include "ZrqLogRedaction.h"

#include <hidapi.h>

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>

// Blocks in HID reads on a thread of its own and queues the bridge's input reports for the
// transport. It reads from the transport's handle and never closes it. The queue holds at most
// kMaxPendingBytes: a report that would pass it is dropped, so a device that streams faster than
// the parser takes its bytes cannot exhaust the memory.
class UsbHidUartListener_Desktop : public QObject
{
    Q_OBJECT

public:
    // About 20 s of input at 115200 baud.
    static constexpr int kMaxPendingBytes = 256 * 1024;

    explicit UsbHidUartListener_Desktop(hid_device* device, QObject* parent = nullptr);
    ~UsbHidUartListener_Desktop() override;

    void setIsAlive(bool alive);
    bool isAlive() const;
    // Sum of the length bytes of the queued reports.
    int pendingBytes() const;

    // False when the queue is full and the report was dropped.
    bool enqueueReport(const QByteArray& report);
    QRawData dequeueReport();
    // Every queued payload byte, oldest first. atStart, when given, gets where the redaction of
    // the received stream stood at its first byte, for a line that logs them.
    QRawData read(ZrqLogRedactionState* atStart = nullptr);

signals:
    void readyRead();
    void error();
    void finished();

public slots:
    // The read loop; runs on the listener's thread until the flag is cleared or a read fails.
    void listen();
    // Any thread.
    void stop();

private:
    // With m_mutex held.
    void storeAlive(bool alive);
    QRawData dequeueReportLocked();

    hid_device* m_device;
    bool m_alive = false;
    // Set by stop(); keeps a loop that has not started yet from starting at all, so that a
    // close() right after opening cannot miss it.
    bool m_stopRequested = false;
    // Guards m_alive, m_stopRequested, m_pendingBytes and m_queue; never held across a hidapi
    // call.
    mutable QMutex m_mutex;
    int m_pendingBytes = 0;
    QList<QByteArray> m_queue;
    // Where the logged input stream stands behind the reports taken so far, so that a PIN split
    // over reports stays hidden in their lines and in the lines of the reads that take them.
    ZrqLogRedactionState m_reportRedaction;
    LogRateLimit m_droppedReportLog;
};
