/*
 * Holds the fields of one frame and announces their changes. A setter returns silently when the
 * value is the same; otherwise it stores the value first, then emits the field's own signal and
 * messageChanged, so a slot already reads the new value. The error and slave flags have no storage
 * of their own but are bits of the command type. The fields also give the comparison and the key
 * by which like requests are found.
 */
#include "ZrqMessageGeneric.h"

namespace {
constexpr quint8 kHasErrorBit = 0x40;
constexpr quint8 kIsSlaveMessageBit = 0x80;
} // namespace

ZrqMessageGeneric::ZrqMessageGeneric(QObject* parent) : QObject(parent) { }

// The default parent makes this the copy constructor as well, which queued connections and
// QVariant need. The fields are copied without signals, and connections of the other message are
// not taken over.
ZrqMessageGeneric::ZrqMessageGeneric(const ZrqMessageGeneric& other, QObject* parent)
    : QObject(parent),
      m_startOfFrame(other.m_startOfFrame),
      m_numberOfBytes(other.m_numberOfBytes),
      m_commandType(other.m_commandType),
      m_operationCode(other.m_operationCode),
      m_data(other.m_data),
      m_checksum(other.m_checksum),
      m_isValid(other.m_isValid)
{
}

// Stores the fields as given: the byte count is not derived from the data here, and neither the
// checksum nor validity is worked out.
ZrqMessageGeneric::ZrqMessageGeneric(quint8 startOfFrame, quint16 numberOfBytes,
    quint8 commandType, quint8 operationCode, const QRawData& data, quint16 checksum, bool isValid)
    : QObject(),
      m_startOfFrame(startOfFrame),
      m_numberOfBytes(numberOfBytes),
      m_commandType(commandType),
      m_operationCode(operationCode),
      m_data(data),
      m_checksum(checksum),
      m_isValid(isValid)
{
}

ZrqMessageGeneric::~ZrqMessageGeneric() = default;

ZrqMessageGeneric& ZrqMessageGeneric::operator=(const ZrqMessageGeneric& other)
{
    if (this == &other) {
        return *this;
    }
    setStartOfFrame(other.m_startOfFrame);
    setNumberOfBytes(other.m_numberOfBytes);
    setCommandType(other.m_commandType);
    setOperationCode(other.m_operationCode);
    setData(other.m_data);
    setChecksum(other.m_checksum);
    setIsValid(other.m_isValid);
    return *this;
}

void ZrqMessageGeneric::setStartOfFrame(quint8 startOfFrame)
{
    if (m_startOfFrame == startOfFrame) {
        return;
    }
    m_startOfFrame = startOfFrame;
    emit startOfFrameChanged();
    emit messageChanged();
}

void ZrqMessageGeneric::setNumberOfBytes(quint16 numberOfBytes)
{
    if (m_numberOfBytes == numberOfBytes) {
        return;
    }
    m_numberOfBytes = numberOfBytes;
    emit numberOfBytesChanged();
    emit messageChanged();
}

void ZrqMessageGeneric::setCommandType(quint8 commandType)
{
    if (m_commandType == commandType) {
        return;
    }
    m_commandType = commandType;
    emit commandTypeChanged();
    // Both flags are announced whenever the byte changes, even if their own bits stayed the same.
    emit hasErrorChanged();
    emit isSlaveMessageChanged();
    emit messageChanged();
}

bool ZrqMessageGeneric::hasError() const
{
    return (m_commandType & kHasErrorBit) != 0;
}

void ZrqMessageGeneric::setHasError(bool hasError)
{
    // Only bit 6 is touched: command type 0x01 becomes 0x41 with the error set and goes back to
    // 0x01 without it.
    const quint8 commandType
        = hasError ? (m_commandType | kHasErrorBit) : (m_commandType & ~kHasErrorBit);
    if (m_commandType == commandType) {
        return;
    }
    m_commandType = commandType;
    emit commandTypeChanged();
    emit hasErrorChanged();
    emit messageChanged();
}

bool ZrqMessageGeneric::isSlaveMessage() const
{
    return (m_commandType & kIsSlaveMessageBit) != 0;
}

void ZrqMessageGeneric::setIsSlaveMessage(bool isSlaveMessage)
{
    // Only bit 7 is touched, so 0x01 becomes 0x81 and the error bit stays as it was.
    const quint8 commandType = isSlaveMessage ? (m_commandType | kIsSlaveMessageBit)
                                              : (m_commandType & ~kIsSlaveMessageBit);
    if (m_commandType == commandType) {
        return;
    }
    m_commandType = commandType;
    emit commandTypeChanged();
    emit isSlaveMessageChanged();
    emit messageChanged();
}

void ZrqMessageGeneric::setOperationCode(quint8 operationCode)
{
    if (m_operationCode == operationCode) {
        return;
    }
    m_operationCode = operationCode;
    emit operationCodeChanged();
    emit messageChanged();
}

void ZrqMessageGeneric::setData(const QRawData& data)
{
    if (m_data == data) {
        return;
    }
    m_data = data;
    // The two extra bytes are CMD and OP: three data bytes give a count of 5. Equal data has
    // returned above, so a count set on its own is then left alone.
    const quint16 numberOfBytes = static_cast<quint16>(data.byteLen() + 2);
    if (m_numberOfBytes != numberOfBytes) {
        m_numberOfBytes = numberOfBytes;
        emit numberOfBytesChanged();
        emit messageChanged();
    }
    emit dataChanged();
    emit messageChanged();
}

void ZrqMessageGeneric::setChecksum(quint16 checksum)
{
    if (m_checksum == checksum) {
        return;
    }
    m_checksum = checksum;
    emit checksumChanged();
    emit messageChanged();
}

void ZrqMessageGeneric::setIsValid(bool isValid)
{
    if (m_isValid == isValid) {
        return;
    }
    m_isValid = isValid;
    emit isValidChanged();
    emit messageChanged();
}

// Numbers are zero-padded hex of fixed width: operation code 9 shows as [09] and a byte count of 5
// as [0005].
QString ZrqMessageGeneric::toString() const
{
    return QStringLiteral("SOF: [%1]\nNB: [%2]\nCMD: [%3]\nOP: [%4]\nDATA: [%5]\nCHECKSUM: [%6]\n")
        .arg(uint(m_startOfFrame), 2, 16, QLatin1Char('0'))
        .arg(uint(m_numberOfBytes), 4, 16, QLatin1Char('0'))
        .arg(uint(m_commandType), 2, 16, QLatin1Char('0'))
        .arg(uint(m_operationCode), 2, 16, QLatin1Char('0'))
        .arg(m_data.hexString())
        .arg(uint(m_checksum), 4, 16, QLatin1Char('0'));
}

bool ZrqMessageGeneric::isSameRequest(const ZrqMessageGeneric& other) const
{
    if (m_startOfFrame != other.m_startOfFrame || m_commandType != other.m_commandType
        || m_operationCode != other.m_operationCode || m_data.byteLen() != other.m_data.byteLen()) {
        return false;
    }
    // The length test above has made both lengths equal, so one check covers both reads of byte 0.
    // Later data bytes are not compared: two writes to one selector with different values are
    // alike.
    if (m_data.byteLen() > 0) {
        return m_data.at(0) == other.m_data.at(0);
    }
    return true;
}

quint64 ZrqMessageGeneric::sameRequestKey() const
{
    const int length = m_data.byteLen();
    // Empty data gives selector 0, which cannot be mixed up with a real selector 0 because the
    // length in the low 32 bits differs.
    const quint64 selector = length > 0 ? m_data.at(0) : 0;
    // Each field has bits of its own, so no two different sets of fields share a key. Selector
    // 0x20 with 5 data bytes fills the low 40 bits with 0x2000000005.
    return quint64(m_startOfFrame) << 56 | quint64(m_commandType) << 48
        | quint64(m_operationCode) << 40 | selector << 32 | quint32(length);
}
