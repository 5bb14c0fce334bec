#pragma once

#include "hidsimulator_global.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One entry of the simulated HID enumeration. The defaults describe a Zrq device behind its
// CP2110 bridge (the first row of the device table).
struct HIDSIMULATOR_EXPORT HidSimulatorBridge
{
    quint16 vendorId = 0x2B42;
    quint16 productId = 0x0045;
    // Unique per entry; empty is replaced by "sim:<n>" when the entry is added.
    QString path;
    QString serialNumber = QStringLiteral("0001");
    QString manufacturer = QStringLiteral("Silicon Laboratories Inc.");
    QString product = QStringLiteral("CP2110 HID USB-to-UART Bridge");
};

// One frame the host wrote to the simulated device, reassembled from the output reports.
struct HIDSIMULATOR_EXPORT HidSimulatorFrame
{
    // When the frame's last byte arrived, in microseconds since the last reset.
    qint64 elapsedUs = 0;
    QString path;
    // The whole frame as written, start byte to checksum.
    QByteArray bytes;
    quint8 startOfFrame = 0;
    quint16 numberOfBytes = 0;
    quint8 commandType = 0;
    quint8 operationCode = 0;
    QByteArray data;
    bool isValid = false;

    // DATA_0, or -1 for a frame without data.
    int selector() const { return data.isEmpty() ? -1 : quint8(data.at(0)); }
};

// Which frames from the host a fault hits. Every field left at its default matches any frame.
struct HIDSIMULATOR_EXPORT HidSimulatorFrameFilter
{
    enum Command { AnyCommand, Read, Write };

    Command command = AnyCommand;
    // -1: any operation code.
    int operationCode = -1;
    // DATA_0; -1: any, a frame without data included.
    int selector = -1;
    // Data byte 1 (a firmware block's id); -1: any, a frame without it included.
    int item = -1;

    static HidSimulatorFrameFilter of(
        Command command, int operationCode, int selector = -1, int item = -1);
    bool matchesAny() const;
    bool matches(const HidSimulatorFrame& frame) const;
};

// One feature report exchanged with a simulated bridge.
struct HIDSIMULATOR_EXPORT HidSimulatorFeatureReport
{
    enum Direction { Sent, Got };
    Direction direction = Sent;
    QString path;
    // Sent: the bytes the host passed. Got: the buffer handed back (its requested length).
    QByteArray bytes;
    // What the hidapi call returned.
    int result = 0;
};

Q_DECLARE_METATYPE(HidSimulatorBridge)
Q_DECLARE_METATYPE(HidSimulatorFrame)
Q_DECLARE_METATYPE(HidSimulatorFeatureReport)
Q_DECLARE_METATYPE(HidSimulatorFrameFilter)
