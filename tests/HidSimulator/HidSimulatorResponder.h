#pragma once

#include "HidSimulatorTypes.h"
#include "hidsimulator_global.h"

#include <QByteArray>
#include <QList>

// The device behind the simulated UART. The simulator hands it every valid frame the host wrote
// and sends back what it returns; the faults of HidSimulator are applied to that answer, so a
// responder only describes the healthy device.
class HIDSIMULATOR_EXPORT HidSimulatorResponder
{
public:
    virtual ~HidSimulatorResponder();

    // Runs on the thread whose hid_write completed the frame (with the UART's pace, on the
    // simulator's own thread when the frame reaches the device), one call at a time, without the
    // simulator's lock held: it may call HidSimulator (but not setResponder). Returns the frames
    // to send back, in order; an empty list sends nothing.
    virtual QList<QByteArray> respond(const HidSimulatorFrame& request) = 0;

    // The device is switched off and on: what it holds only while powered is lost. Called by the
    // cable plan with the simulator's lock held (a responder takes no lock of the simulator's
    // while it holds one of its own); the default holds nothing of the kind.
    virtual void powerCycle();

    // A frame with start byte 0x55, the byte count of the data and a valid checksum.
    static QByteArray encodeFrame(quint8 commandType, quint8 operationCode, const QByteArray& data);
    // The device's Ack of the request (command type 0x80 or 0x81, same operation code).
    static QByteArray ackFor(const HidSimulatorFrame& request, const QByteArray& data);
    // The device's Nack of the request (0xC0 or 0xC1, same operation code, DATA_0 only).
    static QByteArray nackFor(const HidSimulatorFrame& request);
};
