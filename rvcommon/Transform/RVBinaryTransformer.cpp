/*
 * Shows an internal number as binary digits and turns such digits back into a number. The bit
 * count in the private object governs both directions: it is the minimum width when printing and
 * the exact number of positions when reading. It comes from a constructor argument or from the
 * options.
 */
#include "RVBinaryTransformer.h"

#include "RVBinaryTransformer_p.h"

RVBinaryTransformerPrivate::~RVBinaryTransformerPrivate() = default;

namespace {

RVBinaryTransformerPrivate* newBinaryPrivate(int bitCount)
{
    auto* d = new RVBinaryTransformerPrivate;
    d->bitCount = bitCount;
    return d;
}

// Without the key the count is 8; a value that does not convert to an integer gives 0, which means
// no padding and a parsed result of "0".
int bitCountFromOptions(const QHash<QString, QVariant>& options)
{
    return options.value(QStringLiteral("bitCount"), 8).toInt();
}

} // namespace

RVBinaryTransformer::RVBinaryTransformer(int bitCount, QObject* parent)
    : RVTransformer(*newBinaryPrivate(bitCount), parent)
{
}

RVBinaryTransformer::RVBinaryTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVTransformer(*newBinaryPrivate(bitCountFromOptions(options)), parent)
{
}

RVBinaryTransformer::RVBinaryTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVBinaryTransformer(static_cast<const QHash<QString, QVariant>&>(options), parent)
{
}

RVBinaryTransformer::RVBinaryTransformer(RVBinaryTransformerPrivate& dd, QObject* parent)
    : RVTransformer(dd, parent)
{
}

RVBinaryTransformer::RVBinaryTransformer(const RVBinaryTransformer& other, QObject* parent)
    : RVTransformer(
        *new RVBinaryTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

RVBinaryTransformer::RVBinaryTransformer(RVBinaryTransformer&& other, QObject* parent)
    : RVTransformer(*newBinaryPrivate(8), parent)
{
    // The fresh private object goes to other in exchange, so other ends up with 8 bits.
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVBinaryTransformer::~RVBinaryTransformer() = default;

RVBinaryTransformer& RVBinaryTransformer::operator=(const RVBinaryTransformer& other)
{
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVBinaryTransformer& RVBinaryTransformer::operator=(RVBinaryTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

bool RVBinaryTransformer::operator==(const RVBinaryTransformer& other) const
{
    return RVTransformer::operator==(other) && d_func()->bitCount == other.d_func()->bitCount;
}

// A null parent makes the clone a sibling of this object.
RVBinaryTransformer* RVBinaryTransformer::clone(QObject* parent) const
{
    return new RVBinaryTransformer(*this, parent);
}

void RVBinaryTransformer::setOptions(const QHash<QString, QVariant>& options)
{
    d_func()->bitCount = bitCountFromOptions(options);
}

QString RVBinaryTransformer::getStringFromInternal(
    float p_intValue, bool p_displaySign, bool p_displayUnit)
{
    Q_UNUSED(p_displaySign)
    Q_UNUSED(p_displayUnit)
    const int value = RVTransformerDetail::truncatedToInt(p_intValue);
    // Zero and negative values yield no digits and so print as zeros only: with 8 bits, 5 gives
    // 00000101 and -3 gives 00000000.
    const QString digits = value > 0 ? QString::number(value, 2) : QString();
    // Padding never shortens: 300 with 8 bits keeps its nine digits, 100101100.
    return digits.rightJustified(d_func()->bitCount, QLatin1Char('0'));
}

QVariant RVBinaryTransformer::getInternalFromString(const QString& p_stringValue) const
{
    // The invalid QVariant lets a caller tell empty input from a parsed "0".
    if (p_stringValue.isEmpty())
        return QVariant();
    // Unsigned, so an oversized bit count wraps instead of overflowing.
    quint64 sum = 0;
    const int bitCount = d_func()->bitCount;
    // The first character is the highest of bitCount bits and missing positions count as 0, so
    // "101" with 8 bits reads as 10100000, which is 160. Characters beyond bitCount are ignored,
    // and anything other than '1' counts as 0.
    for (int i = 0; i < bitCount; ++i) {
        const bool set = i < p_stringValue.size() && p_stringValue.at(i) == QLatin1Char('1');
        sum = (sum << 1) | (set ? 1u : 0u);
    }
    // The result is decimal text inside the QVariant, not a number.
    return QVariant(QString::number(sum));
}
