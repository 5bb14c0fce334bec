#pragma once

#include "QRawData.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// One device frame, field by field: SOF, NB (bytes of CMD, OP and DATA), CMD, OP, DATA, CHK.
// Travels by value, also through queued connections, so unlike an ordinary QObject it can be
// copied; a copy gets a fresh QObject base and shares the data bytes.
class ZrqMessageGeneric : public QObject
{
    Q_OBJECT

public:
    explicit ZrqMessageGeneric(QObject* parent = nullptr);
    ZrqMessageGeneric(const ZrqMessageGeneric& other, QObject* parent = nullptr);
    // A message with these fields, as a decoder finds them in a frame.
    ZrqMessageGeneric(quint8 startOfFrame, quint16 numberOfBytes, quint8 commandType,
        quint8 operationCode, const QRawData& data, quint16 checksum, bool isValid);
    ~ZrqMessageGeneric() override;

    // Field by field through the setters, so every changed field emits its signals.
    ZrqMessageGeneric& operator=(const ZrqMessageGeneric& other);

    quint8 startOfFrame() const { return m_startOfFrame; }
    void setStartOfFrame(quint8 startOfFrame);

    quint16 numberOfBytes() const { return m_numberOfBytes; }
    void setNumberOfBytes(quint16 numberOfBytes);

    quint8 commandType() const { return m_commandType; }
    void setCommandType(quint8 commandType);

    bool hasError() const;
    void setHasError(bool hasError);

    bool isSlaveMessage() const;
    void setIsSlaveMessage(bool isSlaveMessage);

    quint8 operationCode() const { return m_operationCode; }
    void setOperationCode(quint8 operationCode);

    QRawData data() const { return m_data; }
    // Also sets the byte count to the data length + 2.
    void setData(const QRawData& data);

    quint16 checksum() const { return m_checksum; }
    void setChecksum(quint16 checksum);

    bool isValid() const { return m_isValid; }
    void setIsValid(bool isValid);

    QString toString() const;

    // Like-request test used to merge queued requests: same SOF, CMD, OP and data length, and
    // the same DATA_0 when there is data.
    bool isSameRequest(const ZrqMessageGeneric& other) const;
    // Equal for two messages exactly when isSameRequest holds between them: an index key for
    // finding a like request without comparing with each one.
    quint64 sameRequestKey() const;

signals:
    void startOfFrameChanged();
    void numberOfBytesChanged();
    void commandTypeChanged();
    void hasErrorChanged();
    void isSlaveMessageChanged();
    void operationCodeChanged();
    void dataChanged();
    void checksumChanged();
    void isValidChanged();
    void messageChanged();

private:
    void changeCommandType(quint8 commandType);

    quint8 m_startOfFrame = 0;
    quint16 m_numberOfBytes = 2;
    quint8 m_commandType = 0;
    quint8 m_operationCode = 0;
    QRawData m_data;
    quint16 m_checksum = 0;
    bool m_isValid = false;
};

Q_DECLARE_METATYPE(ZrqMessageGeneric)
