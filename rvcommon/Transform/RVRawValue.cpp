/*
 * Stores a device value as a variant beside its raw type and converts it to and from the byte
 * chunks a device exchanges. The low byte of the raw type selects the storage: text, bytes, or an
 * integer for any other kind in the chunk functions. fromChunks and toChunks must agree on byte
 * order and on the end of a text, so a change to one needs the same change in the other.
 * Constructors and validateValue keep null texts and byte arrays apart from empty ones by storing
 * the empty form.
 */
#include "RVRawValue.h"

#include "QRawData.h"
#include "RVDataUtils.h"
#include "RVStringUtils.h"
#include "RVVariantUtils.h"

#include <utility>

using namespace RVTransformConstants;

namespace {

constexpr int kStorageKindBits = 0xFF;
constexpr int kTextKind = 1;
constexpr int kByteKind = 2;
// An int value has four bytes: chunks past them are 0, and ignored when read.
constexpr int kIntChunkCount = 4;
constexpr unsigned int kByteBits = 0xFF;

// The bits above the low byte do not affect how a value is stored, so types that differ there
// share one conversion.
int storageKind(RVRawType type)
{
    return static_cast<int>(type) & kStorageKindBits;
}

// QString(QLatin1String("")) is empty but not null, whereas a default QString is null and would
// make the variant report isNull() in Qt 5.
QVariant nonNullText(const QString& text)
{
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

QVariant nonNullBytes(const QByteArray& bytes)
{
    return bytes.isNull() ? QVariant(QByteArray("")) : QVariant(bytes);
}

} // namespace

RVRawValue::RVRawValue(const QVariant& value, RVRawType type) : value(value), type(type) { }

RVRawValue::RVRawValue(const QString& text) : value(nonNullText(text)), type(RVRawTypeString) { }

RVRawValue::RVRawValue(RVRawType type, const QString& text) : value(nonNullText(text)), type(type)
{
}

// The null test comes first, so a null text is replaced and any other text is moved without a
// copy.
RVRawValue::RVRawValue(RVRawType type, QString&& text)
    : value(text.isNull() ? QString(QLatin1String("")) : std::move(text)), type(type)
{
}

RVRawValue::RVRawValue(const QRawData& data)
    : value(nonNullBytes(data.byteArray())), type(RVRawTypeData)
{
}

RVRawValue::RVRawValue(RVRawType type, const QRawData& data)
    : value(nonNullBytes(data.byteArray())), type(type)
{
}

RVRawValue::RVRawValue(RVRawType type, QRawData&& data)
    : value(nonNullBytes(data.byteArray())), type(type)
{
}

RVRawValue::RVRawValue(RVRawType type, const QByteArray& data)
    : value(nonNullBytes(data)), type(type)
{
}

bool RVRawValue::operator==(const RVRawValue& other) const
{
    return value == other.value;
}

bool RVRawValue::operator!=(const RVRawValue& other) const
{
    return value != other.value;
}

bool RVRawValue::operator!=(const QVariant& other) const
{
    return value != other;
}

// Qt 5.15 keeps QVariant's ordering only in its deprecated operators.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

bool RVRawValue::operator<(const RVRawValue& other) const
{
    return value < other.value;
}

bool RVRawValue::operator<=(const RVRawValue& other) const
{
    return value <= other.value;
}

bool RVRawValue::operator>(const RVRawValue& other) const
{
    return value > other.value;
}

bool RVRawValue::operator>=(const RVRawValue& other) const
{
    return value >= other.value;
}

bool RVRawValue::operator<(const QVariant& other) const
{
    return value < other;
}

bool RVRawValue::operator<=(const QVariant& other) const
{
    return value <= other;
}

bool RVRawValue::operator>(const QVariant& other) const
{
    return value > other;
}

bool RVRawValue::operator>=(const QVariant& other) const
{
    return value >= other;
}

QT_WARNING_POP

RVRawValue RVRawValue::valueFromValue(const QVariant& value, RVRawType type)
{
    // Integer types are recognised by their own test, ahead of the storage kind. A branch that
    // cannot use the value falls out of the chain to the null value at the end, which still
    // carries the requested type.
    if (RVRawTypeIsAnInt(type)) {
        if (RVVariantUtils::isNumber(value))
            return RVRawValue(value, type);
        if (RVVariantUtils::isString(value)) {
            int number = 0;
            if (RVStringUtils::scanInt(value.toString(), 0, &number, nullptr))
                return RVRawValue(QVariant(number), type);
        }
    } else if (storageKind(type) == kTextKind) {
        if (RVVariantUtils::isString(value))
            return RVRawValue(value, type);
    } else if (storageKind(type) == kByteKind) {
        if (RVVariantUtils::isData(value))
            return RVRawValue(value, type);
        if (RVVariantUtils::isString(value))
            return RVRawValue(QVariant(RVDataUtils::dataFromXMLString(value.toString())), type);
    }
    return RVRawValue(QVariant(), type);
}

RVRawValue RVRawValue::fromChunks(const QList<unsigned int>& chunks, RVRawType type)
{
    const int kind = storageKind(type);
    if (kind == kTextKind) {
        QString text;
        text.reserve(chunks.size());
        for (const unsigned int chunk : chunks) {
            // A 0 chunk ends the text, so padding after it is not read; bytes have no such end and
            // keep their zeros.
            if (chunk == 0)
                break;
            text.append(QChar(static_cast<ushort>(chunk & kByteBits)));
        }
        return RVRawValue(QVariant(text), type);
    }
    if (kind == kByteKind) {
        QByteArray bytes;
        bytes.reserve(chunks.size());
        for (const unsigned int chunk : chunks)
            bytes.append(static_cast<char>(chunk & kByteBits));
        return RVRawValue(QVariant(bytes), type);
    }
    // Chunks are added unmasked, so a single chunk may hold a whole value: {300} reads as 300, and
    // so does {44, 1}, as 44 + 1 * 256. The unsigned sum keeps the shift into the top byte well
    // defined.
    quint32 sum = 0;
    for (int i = 0; i < chunks.size() && i < kIntChunkCount; ++i)
        sum += static_cast<quint32>(chunks.at(i)) << (8 * i);
    return RVRawValue(QVariant(static_cast<int>(sum)), type);
}

QList<unsigned int> RVRawValue::toChunks(int count, char fill) const
{
    QList<unsigned int> chunks;
    if (count <= 0)
        return chunks;
    chunks.reserve(count);
    // Going through unsigned char keeps a fill such as '\xFF' at 255 where char is signed;
    // otherwise it would widen to a huge chunk.
    const unsigned int fillChunk = static_cast<unsigned char>(fill);
    const int kind = storageKind(type);
    if (kind == kTextKind) {
        const QString text = value.toString();
        // Texts longer than count are cut and shorter ones padded with fill. A character above
        // 0xFF has no single byte and becomes 0, where fromChunks would end the text.
        for (int i = 0; i < count; ++i) {
            if (i >= text.size())
                chunks.append(fillChunk);
            else
                chunks.append(text.at(i).unicode() <= kByteBits ? text.at(i).unicode() : 0u);
        }
        return chunks;
    }
    if (kind == kByteKind) {
        const QByteArray bytes = value.toByteArray();
        for (int i = 0; i < count; ++i) {
            chunks.append(i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : fillChunk);
        }
        return chunks;
    }
    // Negative numbers are sent as 0. The fill is not used for integers.
    const int number = value.toInt();
    const quint32 whole = number < 0 ? 0u : static_cast<quint32>(number);
    // A lone chunk takes the whole number, even above 255: 300 stays 300 here, while two chunks
    // give 44 and 1.
    if (count == 1) {
        chunks.append(whole);
        return chunks;
    }
    for (int i = 0; i < count; ++i)
        chunks.append(i < kIntChunkCount ? (whole >> (8 * i)) & kByteBits : 0u);
    return chunks;
}

// Both an invalid variant and one holding a null text or byte array count as null in Qt 5, so a
// failed valueFromValue of a text kind turns into an empty text here.
void RVRawValue::validateValue()
{
    if (!value.isNull())
        return;
    const int kind = storageKind(type);
    if (kind == kTextKind)
        value = QVariant(QString(QLatin1String("")));
    else if (kind == kByteKind)
        value = QVariant(QByteArray(""));
}
