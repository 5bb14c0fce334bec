/*
 * Adds a choice of display unit to the affine transformer. The state sits in one private object
 * that is built first and handed to the base constructor; the base reads the options and does the
 * arithmetic, while unit changes go through chooseDelayUnit. Options and unit choice both write
 * the factor, so their order matters.
 */
#include "Dedazir2DelayTransformer.h"

#include "Dedazir2DelayTransformer_p.h"

Dedazir2DelayTransformerPrivate::~Dedazir2DelayTransformerPrivate() = default;

namespace {

// The state of a transformer made from options, before the options are read.
Dedazir2DelayTransformerPrivate* newDelayPrivate()
{
    auto* d = new Dedazir2DelayTransformerPrivate;
    d->linear = true;
    // Chosen here as well because the move constructor reads no options and still needs a unit and
    // factor that agree.
    RVTransformerDetail::chooseDelayUnit(*d, 0);
    return d;
}

} // namespace

Dedazir2DelayTransformer::Dedazir2DelayTransformer(
    const QHash<QString, QVariant>& options, QObject* parent)
    : RVAffineTransformer(*newDelayPrivate(), parent)
{
    RVAffineTransformer::setOptions(options);
    // Reading the options has overwritten a, so the unit is chosen again to bring factor and unit
    // text back in step.
    RVTransformerDetail::chooseDelayUnit(*d_func(), 0);
}

// The hash is only read, never moved from; the cast selects the const overload.
Dedazir2DelayTransformer::Dedazir2DelayTransformer(
    QHash<QString, QVariant>&& options, QObject* parent)
    : Dedazir2DelayTransformer(static_cast<const QHash<QString, QVariant>&>(options), parent)
{
}

Dedazir2DelayTransformer::Dedazir2DelayTransformer(
    Dedazir2DelayTransformerPrivate& dd, QObject* parent)
    : RVAffineTransformer(dd, parent)
{
}

// The copy gets a private object of its own, and a null parent is replaced by the parent of other.
Dedazir2DelayTransformer::Dedazir2DelayTransformer(
    const Dedazir2DelayTransformer& other, QObject* parent)
    : RVAffineTransformer(
        *new Dedazir2DelayTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

Dedazir2DelayTransformer::Dedazir2DelayTransformer(
    Dedazir2DelayTransformer&& other, QObject* parent)
    : RVAffineTransformer(*newDelayPrivate(), parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

Dedazir2DelayTransformer::~Dedazir2DelayTransformer() = default;

Dedazir2DelayTransformer& Dedazir2DelayTransformer::operator=(const Dedazir2DelayTransformer& other)
{
    if (this != &other)
        *d_func() = *other.d_func();
    return *this;
}

Dedazir2DelayTransformer& Dedazir2DelayTransformer::operator=(Dedazir2DelayTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

bool Dedazir2DelayTransformer::operator==(const Dedazir2DelayTransformer& other) const
{
    return RVAffineTransformer::operator==(other) && d_func()->units == other.d_func()->units;
}

// A null parent reaches the copy constructor, so the clone then shares this object's parent.
Dedazir2DelayTransformer* Dedazir2DelayTransformer::clone(QObject* parent) const
{
    return new Dedazir2DelayTransformer(*this, parent);
}

// Text and index setters both end in chooseDelayUnit, which keeps unit text and factor together.
void Dedazir2DelayTransformer::setUnit(const QString& unit)
{
    RVTransformerDetail::chooseDelayUnit(*d_func(), unit);
}

void Dedazir2DelayTransformer::setUnitIndex(int index)
{
    RVTransformerDetail::chooseDelayUnit(*d_func(), index);
}

// The chosen unit is already contained in a, so the base formula needs no further scaling.
float Dedazir2DelayTransformer::getFloatFromInternal(float p_intValue, bool p_ignoreLimits) const
{
    return RVAffineTransformer::getFloatFromInternal(p_intValue, p_ignoreLimits);
}

float Dedazir2DelayTransformer::getInternalFromFloat(float p_floatValue, bool p_ignoreLimits) const
{
    return RVAffineTransformer::getInternalFromFloat(p_floatValue, p_ignoreLimits);
}

QStringList Dedazir2DelayTransformer::getUnits() const
{
    return d_func()->units;
}

// The reference leads into the private state: edits take effect at once, choose no new unit, and
// the reference must not outlive this object.
QStringList& Dedazir2DelayTransformer::getUnitsRef()
{
    return d_func()->units;
}

int Dedazir2DelayTransformer::getUnitIndex() const
{
    return d_func()->unitIndex;
}
