#pragma once

#include "RVTransformConstants.h"
#include "rvcommon_global.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QRawData;

namespace RVProxyParamConstants {
struct RVProxyParamDescr;
struct RVProxyParamVariantDescr;
} // namespace RVProxyParamConstants

// A device value as the device holds it: a number for int kinds, a QString for text kinds, a
// QByteArray for the byte kind, with the raw type that says what it stands for. Comparisons
// look at the values only, never at the types.
class RVCOMMON_EXPORT RVRawValue
{
public:
    RVRawValue() = default;
    RVRawValue(const QVariant& value, RVTransformConstants::RVRawType type);

    // Null texts and byte arrays are stored as empty, non-null ones. The type is not checked
    // against what is stored. Of a QRawData only the bytes are kept.
    explicit RVRawValue(const QString& text);
    RVRawValue(RVTransformConstants::RVRawType type, const QString& text);
    RVRawValue(RVTransformConstants::RVRawType type, QString&& text);
    explicit RVRawValue(const QRawData& data);
    RVRawValue(RVTransformConstants::RVRawType type, const QRawData& data);
    RVRawValue(RVTransformConstants::RVRawType type, QRawData&& data);
    RVRawValue(RVTransformConstants::RVRawType type, const QByteArray& data);

    bool operator==(const RVRawValue& other) const;
    bool operator!=(const RVRawValue& other) const;
    bool operator!=(const QVariant& other) const;

    // QVariant's ordering of the two values.
    bool operator<(const RVRawValue& other) const;
    bool operator<=(const RVRawValue& other) const;
    bool operator>(const RVRawValue& other) const;
    bool operator>=(const RVRawValue& other) const;
    bool operator<(const QVariant& other) const;
    bool operator<=(const QVariant& other) const;
    bool operator>(const QVariant& other) const;
    bool operator>=(const QVariant& other) const;

    // Int kinds take numbers (int, uint, long long, unsigned long long, double) unchanged and the
    // first integer of a text; text kinds take texts; the byte kind takes byte and bit arrays and
    // hexadecimal text. Anything else, and every other kind, gives a null value of the type.
    static RVRawValue valueFromValue(const QVariant& value, RVTransformConstants::RVRawType type);

    // One byte per chunk. Texts are Latin-1 and end before the first 0 chunk; int values are
    // least significant byte first, the fifth chunk on being 0 (and ignored when read), while a
    // single chunk holds the whole value.
    static RVRawValue fromChunks(
        const QList<unsigned int>& chunks, RVTransformConstants::RVRawType type);
    QList<unsigned int> toChunks(int count, char fill) const;

    // The default of a parameter: the variant record's default integer (as an unsigned int) for
    // int kinds, its default text for text kinds, an empty byte array otherwise. The null value
    // when either record is missing.
    static RVRawValue valueFromParamDescrAndVariantDescr(
        const RVProxyParamConstants::RVProxyParamDescr* descr,
        const RVProxyParamConstants::RVProxyParamVariantDescr* variantDescr);

    // A null text or byte value becomes the empty one; other kinds are left alone.
    void validateValue();

    // Invalid value, type RVRawTypeInt.
    static const RVRawValue kRVNullRawValue;

    QVariant value;
    RVTransformConstants::RVRawType type = RVTransformConstants::RVRawTypeInt;
};

Q_DECLARE_METATYPE(RVRawValue)
