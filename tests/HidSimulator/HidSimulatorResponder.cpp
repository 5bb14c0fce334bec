#include "HidSimulatorResponder.h"

#include "ZrqMessageGeneric.h"
#include "ZrqProtocolCodec.h"

namespace {
constexpr quint8 kStartOfFrame = 0x55;
constexpr quint8 kAckBit = 0x80;
constexpr quint8 kNackBits = 0xC0;
constexpr quint8 kWriteBit = 0x01;
} // namespace

HidSimulatorResponder::~HidSimulatorResponder() = default;

QByteArray HidSimulatorResponder::encodeFrame(
    quint8 commandType, quint8 operationCode, const QByteArray& data)
{
    ZrqMessageGeneric message;
    message.setStartOfFrame(kStartOfFrame);
    message.setCommandType(commandType);
    message.setOperationCode(operationCode);
    message.setData(QRawData(data, 0));
    message.setNumberOfBytes(quint16(data.size() + 2));
    return encodeMessage(message).byteArray();
}

QByteArray HidSimulatorResponder::ackFor(const HidSimulatorFrame& request, const QByteArray& data)
{
    return encodeFrame(
        quint8(kAckBit | (request.commandType & kWriteBit)), request.operationCode, data);
}

QByteArray HidSimulatorResponder::nackFor(const HidSimulatorFrame& request)
{
    return encodeFrame(quint8(kNackBits | (request.commandType & kWriteBit)), request.operationCode,
        request.data.left(1));
}
