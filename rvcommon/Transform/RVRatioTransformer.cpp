/*
 * Turns compression ratios typed as text into slopes, on top of a stem table. getFloatFromString
 * tries the colon form first, then the slash form, and hands any other text to the stem
 * transformer. The option constructors fill the private data before the base is constructed, and
 * copying, moving and cloning work by copying or exchanging that data.
 */
#include "RVRatioTransformer.h"

#include "RVRatioTransformer_p.h"

#include <cmath>

RVRatioTransformerPrivate::~RVRatioTransformerPrivate() = default;

namespace {

// Below this a divisor counts as 0.
constexpr float kSmallestDivisor = 0.00001f;

RVRatioTransformerPrivate* newRatioPrivate(const QHash<QString, QVariant>& options)
{
    auto* d = new RVRatioTransformerPrivate;
    d->applyOptions(options);
    return d;
}

// The letters may stand anywhere in the part but must be lower case; the sign has to be the whole
// part, without blanks.
bool isEndless(const QString& part)
{
    return part.contains(QLatin1String("inf")) || part == QStringLiteral("∞");
}

} // namespace

RVRatioTransformer::RVRatioTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVStemTransformer(*newRatioPrivate(options), parent)
{
}

RVRatioTransformer::RVRatioTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVStemTransformer(*newRatioPrivate(options), parent)
{
}

RVRatioTransformer::RVRatioTransformer(RVRatioTransformerPrivate& dd, QObject* parent)
    : RVStemTransformer(dd, parent)
{
}

// Without a parent the copy goes under other's parent, and so does clone(nullptr).
RVRatioTransformer::RVRatioTransformer(const RVRatioTransformer& other, QObject* parent)
    : RVStemTransformer(
        *new RVRatioTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

RVRatioTransformer::RVRatioTransformer(RVRatioTransformer&& other, QObject* parent)
    : RVStemTransformer(*newRatioPrivate(QHash<QString, QVariant>()), parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVRatioTransformer::~RVRatioTransformer() = default;

RVRatioTransformer& RVRatioTransformer::operator=(const RVRatioTransformer& other)
{
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVRatioTransformer& RVRatioTransformer::operator=(RVRatioTransformer&& other)
{
    // Unlike the move constructor, this leaves other with the fields held here before, not with
    // the defaults.
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

RVRatioTransformer* RVRatioTransformer::clone(QObject* parent) const
{
    return new RVRatioTransformer(*this, parent);
}

float RVRatioTransformer::getFloatFromString(const QString& p_stringValue, bool* p_ok) const
{
    bool secondRead = false;
    // Empty parts are dropped, so "4:" counts as one part and falls through to the slash form and
    // then to the base.
    const QStringList ratio = p_stringValue.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (ratio.size() >= 2) {
        const float a = ratio.at(0).toFloat();
        const float b = ratio.at(1).toFloat(&secondRead);
        if (p_ok)
            *p_ok = secondRead;
        if (isEndless(ratio.at(0)))
            return 0.0f;
        // "4:1" gives 1 / 4 = 0.25; a first part near 0 gives 0 instead of a division by it.
        return std::fabs(a) > kSmallestDivisor ? b / a : 0.0f;
    }
    const QStringList fraction = p_stringValue.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (fraction.size() >= 2) {
        const float x = fraction.at(0).toFloat();
        const float y = fraction.at(1).toFloat(&secondRead);
        if (p_ok)
            *p_ok = secondRead;
        if (isEndless(fraction.at(0)))
            return 0.0f;
        // "1/4" gives 0.25 as well, but here a divisor near 0 gives a slope of 1.
        return std::fabs(y) > kSmallestDivisor ? x / y : 1.0f;
    }
    return RVStemTransformer::getFloatFromString(p_stringValue, p_ok);
}
