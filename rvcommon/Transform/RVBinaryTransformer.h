#pragma once

#include "RVTransformer.h"

class RVBinaryTransformerPrivate;

// Shows a device value as binary digits, at least bitCount of them, and reads such text back.
// Only the text side differs from the base.
class RVCOMMON_EXPORT RVBinaryTransformer : public RVTransformer
{
    Q_OBJECT
    Q_DECLARE_PRIVATE_D(m_private, RVBinaryTransformer)

public:
    explicit RVBinaryTransformer(int bitCount, QObject* parent = nullptr);
    explicit RVBinaryTransformer(
        const QHash<QString, QVariant>& options, QObject* parent = nullptr);
    explicit RVBinaryTransformer(QHash<QString, QVariant>&& options, QObject* parent = nullptr);
    RVBinaryTransformer(const RVBinaryTransformer& other, QObject* parent = nullptr);
    // Leaves other with a bit count of 8.
    RVBinaryTransformer(RVBinaryTransformer&& other, QObject* parent = nullptr);
    ~RVBinaryTransformer() override;

    RVBinaryTransformer& operator=(const RVBinaryTransformer& other);
    RVBinaryTransformer& operator=(RVBinaryTransformer&& other);
    bool operator==(const RVBinaryTransformer& other) const;
    bool operator!=(const RVBinaryTransformer& other) const { return !(*this == other); }

    RVBinaryTransformer* clone(QObject* parent) const override;
    // "bitCount" (default 8); an absent key resets it.
    void setOptions(const QHash<QString, QVariant>& options) override;
    // The value truncated toward zero in binary, padded with '0' to the bit count (a negative
    // value shows as zeros); sign and unit are never shown.
    QString getStringFromInternal(
        float p_intValue, bool p_displaySign, bool p_displayUnit) override;
    // The first bitCount characters as bits, most significant first ('1' set, anything else or a
    // missing character clear), as the decimal text of their sum; an invalid variant for an
    // empty text.
    QVariant getInternalFromString(const QString& p_stringValue) const override;

protected:
    RVBinaryTransformer(RVBinaryTransformerPrivate& dd, QObject* parent);
};
