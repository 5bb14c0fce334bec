#include "HidSimulatorResponder.h"

#include "ZrqMessageGeneric.h"
#include "ZrqProtocolCodec.h"
#include "ZrqProtocolVocabulary.h"

HidSimulatorResponder::~HidSimulatorResponder() = default;

QByteArray HidSimulatorResponder::encodeFrame(
    quint8 commandType, quint8 operationCode, const QByteArray& data)
{
    ZrqMessageGeneric message;
    message.setStartOfFrame(kZrqStartOfFrame);
    message.setCommandType(commandType);
    message.setOperationCode(operationCode);
    message.setData(QRawData(data, 0));
    message.setNumberOfBytes(quint16(data.size() + 2));
    return encodeMessage(message).byteArray();
}

QByteArray HidSimulatorResponder::ackFor(const HidSimulatorFrame& request, const QByteArray& data)
{
    return encodeFrame(quint8(kZrqCommandAckRead | (request.commandType & kZrqCommandWrite)),
        request.operationCode, data);
}

QByteArray HidSimulatorResponder::nackFor(const HidSimulatorFrame& request)
{
    return encodeFrame(quint8(kZrqCommandNackRead | (request.commandType & kZrqCommandWrite)),
        request.operationCode, request.data.left(1));
}
