/*
 * Shows an int value as text and finds the value again from the text. A float is truncated, turned
 * into a list position when int values are given, and that number either fills a printf pattern to
 * make a translation key or picks a string directly. Constructors and options only fill the
 * private object, which the conversions read afresh, so a change takes effect at the next call.
 */
#include "RVStringTransformer.h"

#include "CorvanConstants.h"
#include "RVStringTransformer_p.h"

RVStringTransformerPrivate::~RVStringTransformerPrivate() = default;

using namespace RVTransformConstants;

namespace {

const QString kLocalizableTable = QStringLiteral("RVLocalizable");

// Whether pattern holds exactly one conversion, and that one takes an int: the pattern comes
// with the options, and any other conversion would read an argument that is not there.
bool isIntPattern(const QByteArray& pattern)
{
    // The pattern %05d passes: flag 0, width 5, then d. An escaped %% is not counted, so a pattern
    // with nothing else fails, as does %d/%d with two conversions. %s, %ld and %*d fail at the
    // letter test, since s, l and * are not listed there.
    int conversions = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) != '%')
            continue;
        ++i;
        if (i < pattern.size() && pattern.at(i) == '%')
            continue;
        while (i < pattern.size() && QByteArrayLiteral("-+ #0").contains(pattern.at(i)))
            ++i;
        while (i < pattern.size() && pattern.at(i) >= '0' && pattern.at(i) <= '9')
            ++i;
        if (i < pattern.size() && pattern.at(i) == '.') {
            ++i;
            while (i < pattern.size() && pattern.at(i) >= '0' && pattern.at(i) <= '9')
                ++i;
        }
        if (i >= pattern.size() || !QByteArrayLiteral("diouxX").contains(pattern.at(i)))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

RVStringTransformerPrivate* newStringPrivate(
    QStringList strings, QVector<int> ints, bool localize, int count)
{
    auto* d = new RVStringTransformerPrivate;
    d->stringValues = std::move(strings);
    d->intValues = std::move(ints);
    d->shouldLocalize = localize;
    d->count = count;
    return d;
}

RVStringTransformerPrivate* newFormatPrivate(QString format, QString table, int count)
{
    auto* d = new RVStringTransformerPrivate;
    d->localizedFormat = std::move(format);
    d->localTable = std::move(table);
    d->count = count;
    return d;
}

RVStringTransformerPrivate* newOptionsPrivate(const QHash<QString, QVariant>& options)
{
    auto* d = new RVStringTransformerPrivate;
    d->applyOptions(options);
    return d;
}

} // namespace

void RVStringTransformerPrivate::applyOptions(const QHash<QString, QVariant>& options)
{
    const QVariant stringsName = options.value(QStringLiteral("stringValues"));
    if (!stringsName.isNull()) {
        const RVValueTable* found = RVValueTableForKey(stringsName.toString());
        if (found && found->texts) {
            // The floor of 0 stops a negative offset from indexing in front of the table; an
            // offset at or past the count adds nothing.
            for (int i = qMax(found->offset, 0); i < found->count; ++i)
                stringValues.append(found->texts[i]);
        }
    }
    const QVariant intsName = options.value(QStringLiteral("intValues"));
    if (!intsName.isNull()) {
        const RVValueTable* found = RVValueTableForKey(intsName.toString());
        if (found && found->values) {
            // Truncated in the same way as the value in getStringFromFloat, so that the two can
            // match as ints.
            for (int i = qMax(found->offset, 0); i < found->count; ++i)
                intValues.append(RVTransformerDetail::truncatedToInt(found->values[i]));
        }
    }
    shouldLocalize = options.value(QStringLiteral("shouldLocalize"), false).toBool();
    localizedFormat = options.value(QStringLiteral("localizedFormat"), QString()).toString();
    localTable = options.value(QStringLiteral("localTable"), QString()).toString();
    // Has to follow the appending above: without a count option, 3 strings held before and 4 added
    // give 7.
    count = options.value(QStringLiteral("count"), stringValues.size()).toInt();
}

RVStringTransformer::RVStringTransformer(
    const QString& localizedFormat, const QString& localTable, int count, QObject* parent)
    : RVTransformer(*newFormatPrivate(localizedFormat, localTable, count), parent)
{
}

RVStringTransformer::RVStringTransformer(
    QString&& localizedFormat, QString&& localTable, int count, QObject* parent)
    : RVTransformer(
        *newFormatPrivate(std::move(localizedFormat), std::move(localTable), count), parent)
{
}

RVStringTransformer::RVStringTransformer(
    const QStringList& stringValues, bool shouldLocalize, QObject* parent)
    : RVTransformer(
        *newStringPrivate(stringValues, {}, shouldLocalize, stringValues.size()), parent)
{
}

// The named parameter is copied here. Moving it could empty it before size() is read, because the
// order in which the arguments are evaluated is not fixed.
RVStringTransformer::RVStringTransformer(
    QStringList&& stringValues, bool shouldLocalize, QObject* parent)
    : RVTransformer(
        *newStringPrivate(stringValues, {}, shouldLocalize, stringValues.size()), parent)
{
}

RVStringTransformer::RVStringTransformer(const QStringList& stringValues,
    const QVector<int>& intValues, bool shouldLocalize, QObject* parent)
    : RVTransformer(
        *newStringPrivate(stringValues, intValues, shouldLocalize, intValues.size()), parent)
{
}

RVStringTransformer::RVStringTransformer(
    QStringList&& stringValues, QVector<int>&& intValues, bool shouldLocalize, QObject* parent)
    : RVTransformer(
        *newStringPrivate(std::move(stringValues), intValues, shouldLocalize, intValues.size()),
        parent)
{
}

RVStringTransformer::RVStringTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVTransformer(*newOptionsPrivate(options), parent)
{
}

RVStringTransformer::RVStringTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVTransformer(*newOptionsPrivate(options), parent)
{
}

RVStringTransformer::RVStringTransformer(RVStringTransformerPrivate& dd, QObject* parent)
    : RVTransformer(dd, parent)
{
}

RVStringTransformer::RVStringTransformer(const RVStringTransformer& other, QObject* parent)
    : RVTransformer(
        *new RVStringTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

// Swaps fields with a default private object; the parent of the source is not adopted when none is
// given.
RVStringTransformer::RVStringTransformer(RVStringTransformer&& other, QObject* parent)
    : RVTransformer(*new RVStringTransformerPrivate, parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVStringTransformer::~RVStringTransformer() = default;

RVStringTransformer& RVStringTransformer::operator=(const RVStringTransformer& other)
{
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVStringTransformer& RVStringTransformer::operator=(RVStringTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

// The count takes part although the conversions ignore it, so two transformers giving the same
// texts can compare unequal.
bool RVStringTransformer::operator==(const RVStringTransformer& other) const
{
    Q_D(const RVStringTransformer);
    const RVStringTransformerPrivate* o = other.d_func();
    return RVTransformer::operator==(other) && d->count == o->count && d->intValues == o->intValues
        && d->stringValues == o->stringValues && d->shouldLocalize == o->shouldLocalize
        && d->localizedFormat == o->localizedFormat && d->localTable == o->localTable;
}

RVStringTransformer* RVStringTransformer::clone(QObject* parent) const
{
    return new RVStringTransformer(*this, parent);
}

void RVStringTransformer::setOptions(const QHash<QString, QVariant>& options)
{
    d_func()->applyOptions(options);
}

QString RVStringTransformer::getStringFromFloat(float p_floatValue)
{
    Q_D(RVStringTransformer);
    int value = RVTransformerDetail::truncatedToInt(p_floatValue);
    // Int values 10, 20, 40 turn 20 into position 1, while 30 is not listed and gives the empty
    // text. From here on value is a position, so a pattern also receives 1 and not 20.
    if (!d->intValues.isEmpty()) {
        value = d->intValues.indexOf(value);
        if (value < 0)
            return QString();
    }
    // Without int values, -1 means no text even when there is a pattern, while other negative
    // numbers still go into the pattern.
    if (value == -1)
        return QString();
    if (!d->localizedFormat.isEmpty()) {
        const QByteArray pattern = d->localizedFormat.toLatin1();
        // A pattern that fails the check becomes the key as it stands and never reaches asprintf.
        const QString key = isIntPattern(pattern) ? QString::asprintf(pattern.constData(), value)
                                                  : d->localizedFormat;
        return CorvanConstants::qLocalizedString(
            key, d->localTable.isEmpty() ? kLocalizableTable : d->localTable);
    }
    // Also covers a list of int values longer than the strings: a position past the last string
    // shows nothing.
    if (value < 0 || value >= d->stringValues.size())
        return QString();
    const QString& text = d->stringValues.at(value);
    // Plain strings are translated through the default table; localTable matters only for the
    // pattern.
    return d->shouldLocalize ? CorvanConstants::qLocalizedString(text, kLocalizableTable) : text;
}

QString RVStringTransformer::getStringFromFloat(
    float p_floatValue, bool p_displaySign, bool p_displayUnit)
{
    Q_UNUSED(p_displaySign)
    Q_UNUSED(p_displayUnit)
    return getStringFromFloat(p_floatValue);
}

// With strings a, b, c and int values 10, 20, 40 the text b gives 20. Texts made from a pattern
// are not searched, so an object with a pattern alone reports failure. A failed search returns 0,
// which can also be a real value; p_ok tells the two apart.
float RVStringTransformer::getFloatFromString(const QString& p_stringValue, bool* p_ok) const
{
    Q_D(const RVStringTransformer);
    const int position = d->stringValues.indexOf(p_stringValue);
    if (p_ok)
        *p_ok = position >= 0;
    if (position < 0)
        return 0.0f;
    // A string beyond the int values reads as its position.
    if (position < d->intValues.size())
        return static_cast<float>(d->intValues.at(position));
    return static_cast<float>(position);
}

bool RVStringTransformer::shouldLocalize() const
{
    return d_func()->shouldLocalize;
}

QString RVStringTransformer::getLocalizedFormat() const
{
    return d_func()->localizedFormat;
}

QString RVStringTransformer::getLocalTable() const
{
    return d_func()->localTable;
}

// Giving this a non-empty text switches getStringFromFloat from the string list to translated
// keys; clearing it switches back.
QString& RVStringTransformer::getLocalizedFormatRef()
{
    return d_func()->localizedFormat;
}

QString& RVStringTransformer::getLocalTableRef()
{
    return d_func()->localTable;
}

int RVStringTransformer::getCount() const
{
    return d_func()->count;
}

// Neither resizes a list nor changes a conversion.
void RVStringTransformer::setCount(int count)
{
    d_func()->count = count;
}

QStringList RVStringTransformer::getStringValues() const
{
    return d_func()->stringValues;
}

QVector<int> RVStringTransformer::getIntValues() const
{
    return d_func()->intValues;
}
