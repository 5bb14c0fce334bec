/*
 * Maps internal values to display values along a straight line and back again. Slope and offset
 * live in a private object that is allocated before the base constructor runs; derived
 * transformers pass in their own extended one instead. Limits matter only on the way back to the
 * internal value, and a caller can switch them off for a single call.
 */
#include "RVAffineTransformer.h"

#include "RVAffineTransformer_p.h"

RVAffineTransformerPrivate::~RVAffineTransformerPrivate() = default;

namespace {

RVAffineTransformerPrivate* newAffinePrivate(float a, float b)
{
    auto* d = new RVAffineTransformerPrivate;
    d->a = a;
    d->b = b;
    d->linear = true;
    return d;
}

// An absent key resets its field.
void readOptions(RVAffineTransformerPrivate& d, const QHash<QString, QVariant>& options)
{
    // The defaults are text that toFloat parses. A value that is present but not numeric reads as
    // 0, not as the default.
    d.a = options.value(QStringLiteral("a"), QStringLiteral("1.0")).toFloat();
    d.b = options.value(QStringLiteral("b"), QStringLiteral("0.0")).toFloat();
}

} // namespace

RVAffineTransformer::RVAffineTransformer(float a, float b, QObject* parent)
    : RVTransformer(*newAffinePrivate(a, b), parent)
{
}

RVAffineTransformer::RVAffineTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVTransformer(*newAffinePrivate(1.0f, 0.0f), parent)
{
    readOptions(*d_func(), options);
}

RVAffineTransformer::RVAffineTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVAffineTransformer(static_cast<const QHash<QString, QVariant>&>(options), parent)
{
}

// Takes dd as it is: newAffinePrivate does not run on this path, so a subclass must set linear
// itself.
RVAffineTransformer::RVAffineTransformer(RVAffineTransformerPrivate& dd, QObject* parent)
    : RVTransformer(dd, parent)
{
}

RVAffineTransformer::RVAffineTransformer(const RVAffineTransformer& other, QObject* parent)
    : RVTransformer(
        *new RVAffineTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

RVAffineTransformer::RVAffineTransformer(RVAffineTransformer&& other, QObject* parent)
    : RVTransformer(*newAffinePrivate(1.0f, 0.0f), parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVAffineTransformer::~RVAffineTransformer() = default;

RVAffineTransformer& RVAffineTransformer::operator=(const RVAffineTransformer& other)
{
    // Nothing is copied when the two already compare equal, so differences within the fuzzy
    // tolerance leave this object's own a and b in place.
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVAffineTransformer& RVAffineTransformer::operator=(RVAffineTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

bool RVAffineTransformer::operator==(const RVAffineTransformer& other) const
{
    Q_D(const RVAffineTransformer);
    // The tolerance is relative to the smaller value, so 1 and 1.000001 match, while 0 matches
    // nothing but 0.
    return RVTransformer::operator==(other) && qFuzzyCompare(d->a, other.d_func()->a)
        && qFuzzyCompare(d->b, other.d_func()->b);
}

QString RVAffineTransformer::getDescription() const
{
    Q_D(const RVAffineTransformer);
    return QStringLiteral("<AffineTransformer %1: a=%2, b=%3>")
        .arg(QString::asprintf("%8p", static_cast<const void*>(this)))
        .arg(static_cast<double>(d->a))
        .arg(static_cast<double>(d->b));
}

// With a null parent the clone goes under this object's parent, as the copy constructor decides.
RVAffineTransformer* RVAffineTransformer::clone(QObject* parent) const
{
    return new RVAffineTransformer(*this, parent);
}

void RVAffineTransformer::setOptions(const QHash<QString, QVariant>& options)
{
    readOptions(*d_func(), options);
}

float RVAffineTransformer::getFloatFromInternal(float p_intValue, bool p_ignoreLimits) const
{
    Q_UNUSED(p_ignoreLimits)
    Q_D(const RVAffineTransformer);
    // With a = 0.5 and b = -10 an internal 40 shows as 10.
    return d->a * p_intValue + d->b;
}

float RVAffineTransformer::getInternalFromFloat(float p_floatValue, bool p_ignoreLimits) const
{
    Q_D(const RVAffineTransformer);
    // Needs a nonzero a. With a = 0.5 and b = -10 a display value of 10 gives 20 / 0.5 = 40, which
    // a maximum of 30 then lowers to 30.
    const float internal = (p_floatValue - d->b) / d->a;
    if (p_ignoreLimits)
        return internal;
    // The maximum is applied last, so it wins if the limits cross.
    return RVTransformerDetail::raisedThenLowered(internal, d->minimum, d->maximum);
}
