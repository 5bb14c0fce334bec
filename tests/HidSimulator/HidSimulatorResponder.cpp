/*
 * Builds a device's answer frames from the request they answer, leaving layout and checksum to
 * HidSimulatorFrameCodec.
 */
#include "HidSimulatorResponder.h"

#include "HidSimulatorFrameCodec.h"

namespace {
// Command type bits: write (bit 0), sent by the device (bit 7), refused (bit 6).
constexpr quint8 kWriteBit = 0x01;
constexpr quint8 kAckRead = 0x80;
constexpr quint8 kNackRead = 0xC0;
} // namespace

HidSimulatorResponder::~HidSimulatorResponder() = default;

void HidSimulatorResponder::powerCycle() { }

QByteArray HidSimulatorResponder::encodeFrame(
    quint8 commandType, quint8 operationCode, const QByteArray& data)
{
    return HidSimulatorFrameCodec::encode(commandType, operationCode, data);
}

QByteArray HidSimulatorResponder::ackFor(const HidSimulatorFrame& request, const QByteArray& data)
{
    // Just bit 0 of the request's type is carried over, so read 0x00 gives 0x80 and write 0x01
    // gives 0x81.
    return encodeFrame(
        quint8(kAckRead | (request.commandType & kWriteBit)), request.operationCode, data);
}

QByteArray HidSimulatorResponder::nackFor(const HidSimulatorFrame& request)
{
    // left(1) takes at most one byte, so a request without data gets a Nack without data.
    return encodeFrame(quint8(kNackRead | (request.commandType & kWriteBit)), request.operationCode,
        request.data.left(1));
}
