/*
 * Converts between device and display values with a reciprocal formula whose three coefficients
 * come from the options. getFloatFromInternal and getInternalFromFloat are inverses of each other,
 * apart from rounding, the limits and the device value 0, so their formulas must change together.
 * The coefficients live in the private data, which the constructors allocate and setOptions
 * rewrites; the limits used towards the device belong to the base's data.
 */
#include "RVReverseTransformer.h"

#include "RVReverseTransformer_p.h"

RVReverseTransformerPrivate::~RVReverseTransformerPrivate() = default;

namespace {

// The defaults are texts that toFloat parses. They apply to absent keys; a key present with
// unreadable text gives 0 instead.
void readOptions(RVReverseTransformerPrivate& d, const QHash<QString, QVariant>& options)
{
    d.a = options.value(QStringLiteral("a"), QStringLiteral("1.0")).toFloat();
    d.b = options.value(QStringLiteral("b"), QStringLiteral("1.0")).toFloat();
    d.c = options.value(QStringLiteral("c"), QStringLiteral("0.0")).toFloat();
}

} // namespace

RVReverseTransformer::RVReverseTransformer(QObject* parent)
    : RVTransformer(*new RVReverseTransformerPrivate, parent)
{
}

RVReverseTransformer::RVReverseTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVTransformer(*new RVReverseTransformerPrivate, parent)
{
    readOptions(*d_func(), options);
}

RVReverseTransformer::RVReverseTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVReverseTransformer(static_cast<const QHash<QString, QVariant>&>(options), parent)
{
}

RVReverseTransformer::RVReverseTransformer(RVReverseTransformerPrivate& dd, QObject* parent)
    : RVTransformer(dd, parent)
{
}

// A null parent means other's parent, so a clone made without one joins the source's owner.
RVReverseTransformer::RVReverseTransformer(const RVReverseTransformer& other, QObject* parent)
    : RVTransformer(
        *new RVReverseTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

RVReverseTransformer::RVReverseTransformer(RVReverseTransformer&& other, QObject* parent)
    : RVTransformer(*new RVReverseTransformerPrivate, parent)
{
    // The private data is still at its initial values here, which is what other receives in
    // exchange.
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVReverseTransformer::~RVReverseTransformer() = default;

RVReverseTransformer& RVReverseTransformer::operator=(const RVReverseTransformer& other)
{
    // Equality is fuzzy, so coefficients that differ by no more than rounding are left as they
    // are.
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVReverseTransformer& RVReverseTransformer::operator=(RVReverseTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

bool RVReverseTransformer::operator==(const RVReverseTransformer& other) const
{
    const RVReverseTransformerPrivate* a = d_func();
    const RVReverseTransformerPrivate* b = other.d_func();
    // qFuzzyCompare is relative to the smaller value, so a coefficient of 0 matches just another
    // exact 0.
    return RVTransformer::operator==(other) && qFuzzyCompare(a->a, b->a)
        && qFuzzyCompare(a->b, b->b) && qFuzzyCompare(a->c, b->c);
}

RVReverseTransformer* RVReverseTransformer::clone(QObject* parent) const
{
    return new RVReverseTransformer(*this, parent);
}

// Rewrites the three coefficients and leaves the base's fields, the limits among them, untouched.
void RVReverseTransformer::setOptions(const QHash<QString, QVariant>& options)
{
    readOptions(*d_func(), options);
}

float RVReverseTransformer::getFloatFromInternal(float p_intValue, bool p_ignoreLimits) const
{
    Q_UNUSED(p_ignoreLimits)
    Q_D(const RVReverseTransformer);
    // Keeps the divisor from becoming 0 through the device value. With a = 1, b = 1000 and c = 0,
    // a device value of 4 shows 250, and 0 shows 1000, the same as 1.
    const float internal = p_intValue == 0.0f ? 1.0f : p_intValue;
    return d->c + d->b / (d->a * internal);
}

float RVReverseTransformer::getInternalFromFloat(float p_floatValue, bool p_ignoreLimits) const
{
    Q_D(const RVReverseTransformer);
    // A display value equal to c gives an infinite quotient, which the limits bound.
    const float internal = d->b / ((p_floatValue - d->c) * d->a);
    if (p_ignoreLimits)
        return internal;
    // With the same coefficients 250 gives 1000 / 250 = 4, while 0 gives infinity and ends at the
    // maximum. A caller that ignores the limits gets the infinity itself.
    return RVTransformerDetail::raisedThenLowered(internal, d->minimum, d->maximum);
}

float RVReverseTransformer::getA() const
{
    return d_func()->a;
}

float RVReverseTransformer::getB() const
{
    return d_func()->b;
}

float RVReverseTransformer::getC() const
{
    return d_func()->c;
}
