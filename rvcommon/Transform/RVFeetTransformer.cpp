/*
 * Shows an affine transformer's display value as feet and inches and turns such text back into a
 * device value. Options and assignments are left to the base; what is added here is the formatting
 * and the parsing, which hands its sum of feet to getInternalFromFloat.
 */
#include "RVFeetTransformer.h"

#include "RVFeetTransformer_p.h"

#include <QVector>

#include <cmath>

RVFeetTransformerPrivate::~RVFeetTransformerPrivate() = default;

namespace {

RVFeetTransformerPrivate* newFeetPrivate(float a, float b)
{
    auto* d = new RVFeetTransformerPrivate;
    d->a = a;
    d->b = b;
    d->linear = true;
    return d;
}

} // namespace

RVFeetTransformer::RVFeetTransformer(float a, float b, QObject* parent)
    : RVAffineTransformer(*newFeetPrivate(a, b), parent)
{
}

RVFeetTransformer::RVFeetTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVAffineTransformer(*newFeetPrivate(1.0f, 0.0f), parent)
{
    RVAffineTransformer::setOptions(options);
}

RVFeetTransformer::RVFeetTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVFeetTransformer(static_cast<const QHash<QString, QVariant>&>(options), parent)
{
}

RVFeetTransformer::RVFeetTransformer(RVFeetTransformerPrivate& dd, QObject* parent)
    : RVAffineTransformer(dd, parent)
{
}

RVFeetTransformer::RVFeetTransformer(const RVFeetTransformer& other, QObject* parent)
    : RVAffineTransformer(
        *new RVFeetTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

RVFeetTransformer::RVFeetTransformer(RVFeetTransformer&& other, QObject* parent)
    : RVAffineTransformer(*newFeetPrivate(1.0f, 0.0f), parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVFeetTransformer::~RVFeetTransformer() = default;

RVFeetTransformer& RVFeetTransformer::operator=(const RVFeetTransformer& other)
{
    // The base's assignment suffices, since the feet private adds no fields.
    RVAffineTransformer::operator=(other);
    return *this;
}

RVFeetTransformer& RVFeetTransformer::operator=(RVFeetTransformer&& other)
{
    RVAffineTransformer::operator=(std::move(other));
    return *this;
}

RVFeetTransformer* RVFeetTransformer::clone(QObject* parent) const
{
    return new RVFeetTransformer(*this, parent);
}

// 3.5 splits into 3 feet and 0.5 * 12 = 6 inches, "3'06". The floor keeps the inches positive
// below zero too: -0.5 is -1 foot plus 6 inches, "-1'06", which getInternalFromString adds up to
// -0.5 again.
QString RVFeetTransformer::getStringFromFloat(float p_floatValue)
{
    const float wholeFeet = std::floor(p_floatValue);
    int feet = RVTransformerDetail::truncatedToInt(wholeFeet);
    int inches
        = RVTransformerDetail::truncatedToInt(std::floor((p_floatValue - wholeFeet) * 12.0f));
    // The difference can round up to a whole foot: for -1e-9 the floor is -1 and the float
    // difference is 1, which gives 12 inches.
    if (inches == 12) {
        inches = 0;
        ++feet;
    }
    return QString::asprintf("%d'%02d", feet, inches);
}

QVariant RVFeetTransformer::getInternalFromString(const QString& p_stringValue) const
{
    if (!validateFloatString(p_stringValue))
        return QVariant();
    const QVector<QStringRef> parts = p_stringValue.splitRef(QLatin1Char('\''));
    // Whole inches of 12 and more carry into the feet; in float, for no int sum may overflow.
    float feet = static_cast<float>(parts.at(0).toInt());
    float fraction = 0.0f;
    if (parts.size() > 1) {
        // "3'18" gives 18 / 12 = 1 more foot and 18 % 12 = 6 inches, 4.5 feet in all.
        const int inches = parts.at(1).toInt();
        feet += static_cast<float>(inches / 12);
        fraction = static_cast<float>(inches % 12) / 12.0f;
    }
    return QVariant(getInternalFromFloat(feet + fraction, false));
}
