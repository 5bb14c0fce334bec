/*
 * Converts device values to display values and back by stepping through a stored table of points.
 * The list and array constructors build the private through newCustomPrivate, which fixes the
 * point count; the option constructors start with an empty table. Both lookups scan the first
 * count entries and read them through entryAsFloat, so entries of mixed types compare as floats.
 * Copies duplicate the private, while moves exchange fields with the source.
 */
#include "RVCustomTransformer.h"

#include "RVCustomTransformer_p.h"

#include <algorithm>

RVCustomTransformerPrivate::~RVCustomTransformerPrivate() = default;

namespace {

RVCustomTransformerPrivate* newCustomPrivate(QList<QVariant> x, QList<QVariant> y)
{
    auto* d = new RVCustomTransformerPrivate;
    // The sizes must be read before the moves below take the lists' contents. With 3 x and 2 y
    // entries the count is 2; the third x stays stored, but no lookup reaches it.
    d->count = x.isEmpty() ? 0 : std::min(x.size(), y.size());
    d->x = std::move(x);
    d->y = std::move(y);
    return d;
}

RVCustomTransformerPrivate* newCustomPrivate(const float* values, int count)
{
    auto* d = new RVCustomTransformerPrivate;
    // A null array or a count of 0 or less gives a table without points.
    if (!values || count <= 0)
        return d;
    d->x.reserve(count);
    d->y.reserve(count);
    for (int i = 0; i < count; ++i) {
        d->x.append(QVariant(i));
        d->y.append(QVariant(values[i]));
    }
    d->count = count;
    return d;
}

float entryAsFloat(const QVariant& entry)
{
    if (entry.userType() == QMetaType::Float)
        return entry.value<float>();
    bool ok = false;
    const float value = entry.toFloat(&ok);
    return ok ? value : 0.0f;
}

} // namespace

RVCustomTransformer::RVCustomTransformer(
    const QList<QVariant>& x, const QList<QVariant>& y, QObject* parent)
    : RVTransformer(*newCustomPrivate(x, y), parent)
{
}

RVCustomTransformer::RVCustomTransformer(QList<QVariant>&& x, QList<QVariant>&& y, QObject* parent)
    : RVTransformer(*newCustomPrivate(std::move(x), std::move(y)), parent)
{
}

RVCustomTransformer::RVCustomTransformer(const float* values, int count, QObject* parent)
    : RVTransformer(*newCustomPrivate(values, count), parent)
{
}

RVCustomTransformer::RVCustomTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVTransformer(*new RVCustomTransformerPrivate, parent)
{
    Q_UNUSED(options)
}

RVCustomTransformer::RVCustomTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVTransformer(*new RVCustomTransformerPrivate, parent)
{
    Q_UNUSED(options)
}

RVCustomTransformer::RVCustomTransformer(RVCustomTransformerPrivate& dd, QObject* parent)
    : RVTransformer(dd, parent)
{
}

// Without a parent argument the copy takes the source's parent, and so does a clone made with a
// null parent.
RVCustomTransformer::RVCustomTransformer(const RVCustomTransformer& other, QObject* parent)
    : RVTransformer(
        *new RVCustomTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

RVCustomTransformer::RVCustomTransformer(RVCustomTransformer&& other, QObject* parent)
    : RVTransformer(*new RVCustomTransformerPrivate, parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVCustomTransformer::~RVCustomTransformer() = default;

RVCustomTransformer& RVCustomTransformer::operator=(const RVCustomTransformer& other)
{
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVCustomTransformer& RVCustomTransformer::operator=(RVCustomTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

bool RVCustomTransformer::operator==(const RVCustomTransformer& other) const
{
    const RVCustomTransformerPrivate* a = d_func();
    const RVCustomTransformerPrivate* b = other.d_func();
    return RVTransformer::operator==(other) && a->count == b->count && a->x == b->x && a->y == b->y;
}

QString RVCustomTransformer::getDescription() const
{
    Q_D(const RVCustomTransformer);
    QString text = QStringLiteral("<CustomTransformer %1: ")
                       .arg(QString::asprintf("%8p", static_cast<const void*>(this)));
    text += QLatin1String("x={ ");
    for (const QVariant& entry : d->x)
        text += entry.toString() + QLatin1Char(' ');
    text += QLatin1String("}, y={ ");
    for (const QVariant& entry : d->y)
        text += entry.toString() + QLatin1Char(' ');
    text += QLatin1String("}>");
    return text;
}

RVCustomTransformer* RVCustomTransformer::clone(QObject* parent) const
{
    return new RVCustomTransformer(*this, parent);
}

// With x {0, 10, 20} and y {1, 2, 3}, 15 falls between 10 and 20 and gives 2, -5 gives 1 and 20
// gives 3. NaN fails every comparison and ends at the last y.
float RVCustomTransformer::getFloatFromInternal(float p_intValue, bool p_ignoreLimits) const
{
    Q_UNUSED(p_ignoreLimits)
    Q_D(const RVCustomTransformer);
    const int n = d->count;
    // Must come first: at(0) and at(n - 1) need at least one entry.
    if (n <= 0)
        return 0.0f;
    if (p_intValue < entryAsFloat(d->x.at(0)))
        return entryAsFloat(d->y.at(0));
    for (int i = 0; i < n - 1; ++i) {
        // An interval includes its lower end and excludes its upper one, so two equal x form an
        // empty interval and the later point wins.
        if (entryAsFloat(d->x.at(i)) <= p_intValue && p_intValue < entryAsFloat(d->x.at(i + 1)))
            return entryAsFloat(d->y.at(i));
    }
    return entryAsFloat(d->y.at(n - 1));
}

// Scans y and answers with x. With y {1, 2, 3} and x {0, 10, 20}, 2.5 gives 10. Only table entries
// come back, so a device value of 15 becomes 2 and then 10, not 15 again.
float RVCustomTransformer::getInternalFromFloat(float p_floatValue, bool p_ignoreLimits) const
{
    Q_UNUSED(p_ignoreLimits)
    Q_D(const RVCustomTransformer);
    const int n = d->count;
    // With no points n - 1 is -1 and the loop does not run, so the empty check may follow it.
    for (int i = 0; i < n - 1; ++i) {
        if (entryAsFloat(d->y.at(i)) <= p_floatValue && p_floatValue < entryAsFloat(d->y.at(i + 1)))
            return entryAsFloat(d->x.at(i));
    }
    if (n <= 0)
        return 0.0f;
    return entryAsFloat(d->x.at(n - 1));
}

QList<QVariant> RVCustomTransformer::getX() const
{
    return d_func()->x;
}

QList<QVariant> RVCustomTransformer::getY() const
{
    return d_func()->y;
}

int RVCustomTransformer::getCount() const
{
    return d_func()->count;
}
