/*
 * Implements the base transformer, whose internal and display values are the same number held
 * within a minimum and a maximum. Output runs from the internal value through getFloatFromInternal
 * to the text or protocol integer, and input runs back through getInternalFromFloat, so a subclass
 * that overrides these two virtual conversions changes the other paths as well. The settings live
 * in a private object that copies duplicate and moves exchange. Formatting with a resolution above
 * 0 writes the precision it picks into that object, so making a text can change later output.
 */
#include "RVTransformer.h"

#include "RVStringUtils.h"
#include "RVTransformer_p.h"

#include <QRegularExpression>

using namespace RVTransformConstants;

RVTransformerPrivate::~RVTransformerPrivate() = default;

RVTransformer::RVTransformer(QObject* parent) : RVTransformer(*new RVTransformerPrivate, parent) { }

// dd must come from new, because the scoped pointer deletes it. Subclasses can hand in a private
// class of their own here.
RVTransformer::RVTransformer(RVTransformerPrivate& dd, QObject* parent)
    : QObjectExtended(parent), m_private(&dd)
{
}

// Builds a plain RVTransformerPrivate, so fields that a subclass adds to its private class are not
// copied by this constructor.
RVTransformer::RVTransformer(const RVTransformer& other, QObject* parent)
    : RVTransformer(*new RVTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

// Unlike in the copy constructor, a null parent stays null and the parent of other is not taken
// over.
RVTransformer::RVTransformer(RVTransformer&& other, QObject* parent)
    : RVTransformer(*new RVTransformerPrivate, parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

// Defined here because QScopedPointer needs the complete private class to delete it, and the
// header only forward-declares that class.
RVTransformer::~RVTransformer() = default;

// Only the settings are assigned; the parent stays as it was.
RVTransformer& RVTransformer::operator=(const RVTransformer& other)
{
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

// other receives this object's former settings, not the defaults that the move constructor leaves
// behind.
RVTransformer& RVTransformer::operator=(RVTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

// Compares settings only, not class or parent, so a subclass object can equal a base one. The
// precision counts too: two equal transformers can differ after one of them has formatted a text.
bool RVTransformer::operator==(const RVTransformer& other) const
{
    const RVTransformerPrivate* a = d_func();
    const RVTransformerPrivate* b = other.d_func();
    return a->name == b->name && a->key == b->key && a->unit == b->unit
        && a->resolution == b->resolution && a->precision == b->precision
        && a->minimum == b->minimum && a->maximum == b->maximum && a->allowsMilli == b->allowsMilli
        && a->allowsKilo == b->allowsKilo && a->linear == b->linear;
}

QString RVTransformer::getDescription() const
{
    Q_D(const RVTransformer);
    // One pass of arg: a unit such as "%" must not be read as a place marker.
    return QStringLiteral("<%1 %2: unit=%3, min=%4, max=%5, precision=%6, d_ptr=%7>")
        .arg(QString::fromLatin1(metaObject()->className()),
            QString::asprintf("%8p", static_cast<const void*>(this)), d->unit,
            QString::number(d->minimum), QString::number(d->maximum), QString::number(d->precision),
            QString::asprintf("%8p", static_cast<const void*>(d)));
}

// A subclass has to override this, or initTransformClass would turn its prototype into a plain
// RVTransformer.
RVTransformer* RVTransformer::clone(QObject* parent) const
{
    return new RVTransformer(*this, parent);
}

// The text methods read the unit through this virtual call, so an override changes both display
// and parsing. getDescription reads the stored field instead.
const QString& RVTransformer::getUnitRef() const
{
    return d_func()->unit;
}

// The base class takes nothing from the options. initTransformers calls this for each row it
// builds, before it applies the columns.
void RVTransformer::setOptions(const QHash<QString, QVariant>& options)
{
    Q_UNUSED(options)
}

void RVTransformer::setName(RVTransformName name)
{
    d_func()->name = name;
}

void RVTransformer::setKey(const QString& key)
{
    d_func()->key = key;
}

void RVTransformer::setUnit(const QString& unit)
{
    d_func()->unit = unit;
}

void RVTransformer::setUnitIndex(int index)
{
    Q_UNUSED(index)
}

// Above 2 this is the number of significant digits to show; 1 and 2 both select the coarse scheme
// by size; 0 or less leaves the precision untouched when formatting.
void RVTransformer::setResolution(int resolution)
{
    d_func()->resolution = resolution;
}

void RVTransformer::setPrecision(int precision)
{
    d_func()->precision = precision < 0 ? 0 : precision;
}

void RVTransformer::setAllowsMilli(bool allows)
{
    d_func()->allowsMilli = allows;
}

void RVTransformer::setAllowsKilo(bool allows)
{
    d_func()->allowsKilo = allows;
}

void RVTransformer::setLinear(bool linear)
{
    d_func()->linear = linear;
}

// The minimum is applied last and wins if the limits cross: with minimum 10 and maximum 5, an
// input of 7 is lowered to 5 and then raised to 10.
float RVTransformer::getFloatFromInternal(float p_intValue, bool p_ignoreLimits) const
{
    Q_D(const RVTransformer);
    return p_ignoreLimits
        ? p_intValue
        : RVTransformerDetail::loweredThenRaised(p_intValue, d->minimum, d->maximum);
}

float RVTransformer::getInternalFromFloat(float p_floatValue, bool p_ignoreLimits) const
{
    Q_D(const RVTransformer);
    return p_ignoreLimits
        ? p_floatValue
        : RVTransformerDetail::loweredThenRaised(p_floatValue, d->minimum, d->maximum);
}

// Limits apply before scaling. A dB value of -6.5 within the limits becomes -650, since the
// protocol counts dB in hundredths.
float RVTransformer::getSCPFromInternal(float internal, RVRawType type) const
{
    if (type == RVRawTypeRaw)
        return internal;
    return static_cast<float>(RVSCPFromFloat(getFloatFromInternal(internal, false), type));
}

float RVTransformer::getInternalFromSCP(float count, RVRawType type) const
{
    if (type == RVRawTypeRaw)
        return count;
    // The fraction of the count is dropped before scaling: 1500.9 as a time is read as 1500
    // thousandths and gives 1.5, which is then held within the limits.
    const int truncated = RVTransformerDetail::truncatedToInt(count);
    return getInternalFromFloat(RVSCPToFloat(truncated, type), false);
}

// QString::number ignores the locale, so the separator is always a point. With precision 2,
// 3.14159 gives "3.14".
QString RVTransformer::getStringFromFloat(float p_floatValue)
{
    return QString::number(static_cast<double>(p_floatValue), 'f', d_func()->precision);
}

// With unit "Hz", resolution 3, kilo allowed and sign and unit shown, 1234 takes the sign "+", is
// scaled to 1.234, gets precision 2 and comes out as "+1.23 kHz".
QString RVTransformer::getStringFromFloat(
    float p_floatValue, bool p_displaySign, bool p_displayUnit)
{
    Q_D(RVTransformer);
    const QString& unit = getUnitRef();
    float value = p_floatValue;

    QString unitPart;
    // A unit of one character follows the number directly, as in "50%"; longer ones get a space,
    // as in "50 Hz".
    if (p_displayUnit && unit.size() > 1)
        unitPart = QStringLiteral(" ");

    QString sign;
    // The sign is split off so that the size tests below work on the magnitude. Zero counts as
    // positive and shows "+" when signs are asked for.
    if (value < 0.0f) {
        sign = QStringLiteral("-");
        value = -value;
    } else if (p_displaySign) {
        sign = QStringLiteral("+");
    }

    // The prefix stands even when the unit is not shown.
    if (value > 0.0f) {
        // At most one prefix applies: 0.5 becomes 500 with milli and 1500 becomes 1.5 with kilo.
        // Zero stays bare because it fails the outer test.
        if (value < 1.0f && d->allowsMilli) {
            unitPart += MilliIndicator;
            value *= 1000.0f;
        } else if (value >= 1000.0f && d->allowsKilo) {
            unitPart += KiloIndicator;
            value /= 1000.0f;
        }
    }

    // The precision chosen here is kept until the next display text or setPrecision.
    if (d->resolution > 2) {
        // The tests see the scaled value before rounding. With resolution 4, 1.234 gets 3
        // decimals, 12.34 gets 2 and 123.4 gets 1; from 1000 on the stored precision stays.
        if (value < 10.0f)
            d->precision = d->resolution - 1;
        else if (value < 100.0f)
            d->precision = d->resolution - 2;
        else if (value < 1000.0f)
            d->precision = d->resolution - 3;
    } else if (d->resolution > 0) {
        // 0.25 is shown with 2 decimals, 2.5 with 1 and 25 with none.
        if (value < 1.0f)
            d->precision = 2;
        else if (value < 10.0f)
            d->precision = 1;
        else
            d->precision = 0;
    }

    if (p_displayUnit && !unit.isEmpty())
        unitPart += unit;

    // The one-argument overload formats with the stored precision, so the choice above has to come
    // first.
    return QStringLiteral("%1%2%3").arg(sign, getStringFromFloat(value), unitPart);
}

QString RVTransformer::getStringFromInternal(
    float p_intValue, bool p_displaySign, bool p_displayUnit)
{
    return getStringFromFloat(
        getFloatFromInternal(p_intValue, false), p_displaySign, p_displayUnit);
}

float RVTransformer::getFloatFromString(const QString& p_stringValue, bool* p_ok) const
{
    Q_D(const RVTransformer);
    return floatFromString(p_stringValue, p_ok, d->allowsMilli, d->allowsKilo, getUnitRef());
}

// Kilo is tested first and only one factor is applied. The unit decides how a letter is read: "5
// ms" gives 5 with the unit "ms", but 0.005 with an empty unit, where the "m" counts as milli.
float RVTransformer::floatFromString(const QString& p_stringValue, bool* p_ok, bool p_allowsMilli,
    bool p_allowsKilo, const QString& p_unit)
{
    float number = 0.0f;
    const bool found = RVStringUtils::scanFloat(p_stringValue, 0, &number, nullptr);
    if (p_ok)
        *p_ok = found;
    if (!found)
        return 0.0f;
    if (p_allowsKilo && containsFactorIndicator(p_stringValue, KiloIndicator, p_unit))
        return number * 1000.0f;
    if (p_allowsMilli && containsFactorIndicator(p_stringValue, MilliIndicator, p_unit))
        return number * 0.001f;
    return number;
}

// "++3" and "+=3" give 3, "--3" and "-=3" give -3, all marked relative. A single sign, as in "-3",
// is part of an absolute value, and so is a bare "++" with nothing behind it. The result of a
// relative text is the change itself; adding it and applying limits is left to the caller.
float RVTransformer::getFloatOrInternalFromString(
    const QString& text, bool* ok, bool* isInternal, bool* isRelative) const
{
    if (ok)
        *ok = false;

    const bool stepped
        = text.startsWith(QLatin1String("++")) || text.startsWith(QLatin1String("--"));
    const bool assigned
        = text.startsWith(QLatin1String("+=")) || text.startsWith(QLatin1String("-="));
    if (text.size() <= 2 || !(stepped || assigned)) {
        if (isInternal)
            *isInternal = false;
        if (isRelative)
            *isRelative = false;
        return getFloatFromString(text, ok);
    }

    // "++" and "--" keep their second sign with the number.
    const QString relative = text.mid(stepped ? 1 : 2);
    const bool negated = text.startsWith(QLatin1String("-="));
    if (isRelative)
        *isRelative = true;

    static const QRegularExpression digit(QStringLiteral("\\d"));
    static const QRegularExpression factor(QStringLiteral("[mk]"));
    // The search for 'i' begins at the last digit, or at a factor letter behind it, so letters in
    // front of the number do not count. In "++2i" the remaining text is "+2i", the last digit is
    // at 1 and the 'i' at 2 marks internal steps.
    int lastDigit = relative.lastIndexOf(digit);
    if (lastDigit < 0)
        lastDigit = 0;
    int prefix = relative.indexOf(factor, lastDigit);
    if (prefix < 0)
        prefix = lastDigit;
    if (isInternal)
        *isInternal = relative.indexOf(QLatin1Char('i'), prefix) >= 0;

    const float value = getFloatFromString(relative, ok);
    return negated ? -value : value;
}

// Returns the three results as one list because QML cannot receive values through pointer
// arguments.
QVariantList RVTransformer::getFloatOrInternalFromStringQml(const QString& p_stringValue) const
{
    bool ok = false;
    bool isInternal = false;
    bool isRelative = false;
    const float value = getFloatOrInternalFromString(p_stringValue, &ok, &isInternal, &isRelative);
    if (!ok)
        return {};
    return {QVariant(value), QVariant(isInternal), QVariant(isRelative)};
}

// The invalid variant keeps a text without a number apart from a real 0. A number found is
// converted with the limits applied.
QVariant RVTransformer::getInternalFromString(const QString& p_stringValue) const
{
    bool ok = false;
    const float value = getFloatFromString(p_stringValue, &ok);
    if (!ok)
        return QVariant();
    return QVariant(getInternalFromFloat(value, false));
}

RVTransformName RVTransformer::getName() const
{
    return d_func()->name;
}

const QString& RVTransformer::getKeyRef() const
{
    return d_func()->key;
}

int RVTransformer::getResolution() const
{
    return d_func()->resolution;
}

int RVTransformer::getPrecision() const
{
    return d_func()->precision;
}

int RVTransformer::getMinimum() const
{
    return d_func()->minimum;
}

int RVTransformer::getMaximum() const
{
    return d_func()->maximum;
}

bool RVTransformer::allowsMilli() const
{
    return d_func()->allowsMilli;
}

bool RVTransformer::allowsKilo() const
{
    return d_func()->allowsKilo;
}

bool RVTransformer::isLinear() const
{
    return d_func()->linear;
}

// Does not check or move the maximum, so the two limits can be set in either order.
void RVTransformer::setMinimum(int minimum)
{
    d_func()->minimum = minimum;
}

void RVTransformer::setMaximum(int maximum)
{
    d_func()->maximum = maximum;
}

// The match is case-sensitive and uses the first occurrence. For the unit "m", "5 m" leaves 1
// character from the match on, not more than the unit's 1, so there is no prefix; "5 mm" leaves 2
// and has one. For other units the indicator only needs something in front of it.
bool RVTransformer::containsFactorIndicator(
    const QString& text, const QString& indicator, const QString& unit)
{
    const int position = text.indexOf(indicator, 0, Qt::CaseSensitive);
    if (position < 0)
        return false;
    if (!unit.startsWith(indicator, Qt::CaseSensitive))
        return position > 0;
    // The unit begins with the indicator: only text beyond the unit's length is a prefix.
    return text.size() - position > unit.size();
}

// Only the first character is examined: "-" and "5x" pass, " 5" does not. A true result therefore
// does not promise that floatFromString finds a number.
bool RVTransformer::validateFloatString(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    return first.isDigit() || first == QLatin1Char('+') || first == QLatin1Char(',')
        || first == QLatin1Char('-') || first == QLatin1Char('.');
}
