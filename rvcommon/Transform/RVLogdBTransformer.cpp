/*
 * Converts a linear device value to decibels relative to full scale and back. The private holds
 * the full-scale value, the dB floor, two factors and the direction; it is filled from a bit count
 * or from an option hash, and readOptions serves both construction and setOptions.
 * getFloatFromInternal and getInternalFromFloat apply the same formula in opposite directions, and
 * only the way towards the device observes the limits.
 */
#include "RVLogdBTransformer.h"

#include "RVLogdBTransformer_p.h"

#include <cmath>

RVLogdBTransformerPrivate::~RVLogdBTransformerPrivate() = default;

// These are the largest signed integers of their width, 2^(n-1) - 1: 2^7 - 1 = 127 and 2^23 - 1 =
// 8388607.
int RVLogdBTransformerPrivate::maxIntValueForBitCount(int bitCount)
{
    switch (bitCount) {
    case 8:
        return 127;
    case 24:
        return 8388607;
    default:
        return 32767;
    }
}

namespace {

RVLogdBTransformerPrivate* newLogdBPrivate(int bitCount)
{
    auto* d = new RVLogdBTransformerPrivate;
    d->bitCount = bitCount;
    d->maxIntValue = RVLogdBTransformerPrivate::maxIntValueForBitCount(bitCount);
    return d;
}

void readOptions(RVLogdBTransformerPrivate& d, const QHash<QString, QVariant>& options)
{
    // The bit count is read first because it decides the default of the full-scale value:
    // "bitCount" 24 alone gives 8388607, while a given "maxIntValue" takes precedence.
    d.bitCount = options.value(QStringLiteral("bitCount"), 16).toInt();
    d.maxIntValue = options
                        .value(QStringLiteral("maxIntValue"),
                            RVLogdBTransformerPrivate::maxIntValueForBitCount(d.bitCount))
                        .toInt();
    d.minDBValue = options.value(QStringLiteral("mindBValue"), -90.0f).toFloat();
    d.reverse = options.value(QStringLiteral("reverse"), false).toBool();
    d.initialFactor = options.value(QStringLiteral("initialFactor"), 1.0f).toFloat();
    d.finalFactor = options.value(QStringLiteral("finalFactor"), 1.0f).toFloat();
}

} // namespace

RVLogdBTransformer::RVLogdBTransformer(int bitCount, QObject* parent)
    : RVTransformer(*newLogdBPrivate(bitCount), parent)
{
}

RVLogdBTransformer::RVLogdBTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVTransformer(*new RVLogdBTransformerPrivate, parent)
{
    readOptions(*d_func(), options);
}

RVLogdBTransformer::RVLogdBTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVLogdBTransformer(static_cast<const QHash<QString, QVariant>&>(options), parent)
{
}

RVLogdBTransformer::RVLogdBTransformer(RVLogdBTransformerPrivate& dd, QObject* parent)
    : RVTransformer(dd, parent)
{
}

// With no parent given the copy takes the source's parent, clones included.
RVLogdBTransformer::RVLogdBTransformer(const RVLogdBTransformer& other, QObject* parent)
    : RVTransformer(
        *new RVLogdBTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

RVLogdBTransformer::RVLogdBTransformer(RVLogdBTransformer&& other, QObject* parent)
    : RVTransformer(*newLogdBPrivate(16), parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVLogdBTransformer::~RVLogdBTransformer() = default;

RVLogdBTransformer& RVLogdBTransformer::operator=(const RVLogdBTransformer& other)
{
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVLogdBTransformer& RVLogdBTransformer::operator=(RVLogdBTransformer&& other)
{
    // Here other receives this object's former fields, whereas the move constructor leaves it the
    // 16-bit defaults.
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

// The fuzzy comparison is relative, so a zero field matches only another zero. Both assignments
// leave the fields alone when this returns true.
bool RVLogdBTransformer::operator==(const RVLogdBTransformer& other) const
{
    const RVLogdBTransformerPrivate* a = d_func();
    const RVLogdBTransformerPrivate* b = other.d_func();
    return RVTransformer::operator==(other) && a->bitCount == b->bitCount
        && a->maxIntValue == b->maxIntValue && a->reverse == b->reverse
        && qFuzzyCompare(a->minDBValue, b->minDBValue)
        && qFuzzyCompare(a->initialFactor, b->initialFactor)
        && qFuzzyCompare(a->finalFactor, b->finalFactor);
}

QString RVLogdBTransformer::getDescription() const
{
    Q_D(const RVLogdBTransformer);
    return QStringLiteral(
        "<LogdBTransformer %1: initFact=%2, finFact=%3, mindB=%4, maxInt=%5, rev.=%6>")
        .arg(QString::asprintf("%8p", static_cast<const void*>(this)))
        .arg(static_cast<double>(d->initialFactor))
        .arg(static_cast<double>(d->finalFactor))
        .arg(static_cast<double>(d->minDBValue))
        .arg(d->maxIntValue)
        .arg(d->reverse ? QStringLiteral("Yes") : QStringLiteral("No"));
}

RVLogdBTransformer* RVLogdBTransformer::clone(QObject* parent) const
{
    return new RVLogdBTransformer(*this, parent);
}

void RVLogdBTransformer::setOptions(const QHash<QString, QVariant>& options)
{
    readOptions(*d_func(), options);
}

// With the 16-bit defaults 32767 gives log10(1) = 0 dB and 3276.7 gives 20 * -1 = -20 dB; in
// reverse the latter is -20 + 90 = 70 above the floor. The negated first test sends NaN to the
// floor branch as well.
float RVLogdBTransformer::getFloatFromInternal(float p_intValue, bool p_ignoreLimits) const
{
    Q_UNUSED(p_ignoreLimits)
    Q_D(const RVLogdBTransformer);
    // A negative value has no logarithm: it counts as 0, the floor.
    if (!(p_intValue > 0.0f))
        return d->reverse ? 0.0f : d->finalFactor * d->minDBValue;
    const float ratio = p_intValue * d->initialFactor / static_cast<float>(d->maxIntValue);
    const float level = static_cast<float>(std::log10(static_cast<double>(ratio)));
    if (d->reverse)
        return d->finalFactor * (20.0f * level - d->minDBValue);
    return d->finalFactor * 20.0f * level;
}

float RVLogdBTransformer::getInternalFromFloat(float p_floatValue, bool p_ignoreLimits) const
{
    Q_D(const RVLogdBTransformer);
    if (p_floatValue <= d->minDBValue)
        return 0.0f;
    // Undoes the final factor and the reverse offset: with the defaults -20 dB gives -20 / 20 =
    // -1, and 70 in reverse gives (-90 + 70) / 20 = -1 too, so both lead to 32767 * 0.1 = 3276.7.
    const float exponent = d->reverse ? (d->minDBValue + p_floatValue / d->finalFactor) / 20.0f
                                      : p_floatValue / (d->finalFactor * 20.0f);
    const float power = static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
    const float internal = static_cast<float>(d->maxIntValue) * power / d->initialFactor;
    if (p_ignoreLimits)
        return internal;
    // The maximum is applied last, so it wins should the minimum lie above it.
    return RVTransformerDetail::raisedThenLowered(internal, d->minimum, d->maximum);
}

// This is the dB floor, not the minimum that limits device values.
float RVLogdBTransformer::getMinValue() const
{
    return d_func()->minDBValue;
}

bool RVLogdBTransformer::isReverze() const
{
    return d_func()->reverse;
}

float RVLogdBTransformer::getInitialFactor() const
{
    return d_func()->initialFactor;
}

float RVLogdBTransformer::getFinalFactor() const
{
    return d_func()->finalFactor;
}
