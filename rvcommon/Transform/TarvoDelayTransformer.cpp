/*
 * Keeps a delay's unit text and factor in step by passing the constructors from options and both
 * unit setters through chooseDelayUnit. Copying duplicates the private settings object, while
 * moving exchanges its fields with those of the other transformer, so both sides keep a private
 * object of their own.
 */
#include "TarvoDelayTransformer.h"

#include "TarvoDelayTransformer_p.h"

TarvoDelayTransformerPrivate::~TarvoDelayTransformerPrivate() = default;

namespace {

// The state of a transformer made from options, before the options are read.
TarvoDelayTransformerPrivate* newDelayPrivate()
{
    auto* d = new TarvoDelayTransformerPrivate;
    d->linear = true;
    RVTransformerDetail::chooseDelayUnit(*d, 0);
    return d;
}

} // namespace

TarvoDelayTransformer::TarvoDelayTransformer(
    const QHash<QString, QVariant>& options, QObject* parent)
    : RVAffineTransformer(*newDelayPrivate(), parent)
{
    RVAffineTransformer::setOptions(options);
    // Chosen again because the options may have changed the factor; without this it could disagree
    // with the first unit's text.
    RVTransformerDetail::chooseDelayUnit(*d_func(), 0);
}

// Delegates through a const reference, so the caller's hash is read and not moved from.
TarvoDelayTransformer::TarvoDelayTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : TarvoDelayTransformer(static_cast<const QHash<QString, QVariant>&>(options), parent)
{
}

TarvoDelayTransformer::TarvoDelayTransformer(TarvoDelayTransformerPrivate& dd, QObject* parent)
    : RVAffineTransformer(dd, parent)
{
}

// A null parent means the parent of other, so clone(nullptr) gives a parentless copy only when
// other has no parent.
TarvoDelayTransformer::TarvoDelayTransformer(const TarvoDelayTransformer& other, QObject* parent)
    : RVAffineTransformer(
        *new TarvoDelayTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

TarvoDelayTransformer::TarvoDelayTransformer(TarvoDelayTransformer&& other, QObject* parent)
    : RVAffineTransformer(*newDelayPrivate(), parent)
{
    // The fresh default state goes to other in exchange for its settings. Unlike the copy, the new
    // object does not take over other's parent.
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

TarvoDelayTransformer::~TarvoDelayTransformer() = default;

TarvoDelayTransformer& TarvoDelayTransformer::operator=(const TarvoDelayTransformer& other)
{
    if (this != &other)
        *d_func() = *other.d_func();
    return *this;
}

TarvoDelayTransformer& TarvoDelayTransformer::operator=(TarvoDelayTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

bool TarvoDelayTransformer::operator==(const TarvoDelayTransformer& other) const
{
    return RVAffineTransformer::operator==(other) && d_func()->units == other.d_func()->units;
}

TarvoDelayTransformer* TarvoDelayTransformer::clone(QObject* parent) const
{
    return new TarvoDelayTransformer(*this, parent);
}

void TarvoDelayTransformer::setUnit(const QString& unit)
{
    RVTransformerDetail::chooseDelayUnit(*d_func(), unit);
}

void TarvoDelayTransformer::setUnitIndex(int index)
{
    RVTransformerDetail::chooseDelayUnit(*d_func(), index);
}

QStringList TarvoDelayTransformer::getUnits() const
{
    return d_func()->units;
}

// Edits through the reference change this object's own list, and with it the result of operator==.
QStringList& TarvoDelayTransformer::getUnitsRef()
{
    return d_func()->units;
}

int TarvoDelayTransformer::getUnitIndex() const
{
    return d_func()->unitIndex;
}
