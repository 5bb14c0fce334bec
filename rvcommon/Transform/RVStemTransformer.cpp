/*
 * Converts between an internal number, which is a table row minus an offset, and the float held in
 * that row. Entries lie row by row with one column per unit, and both directions read them through
 * the same clamped lookup. Float to internal is a binary search, so the selected column has to be
 * sorted in the direction the reverse flag says. Fixed texts are tried before the base class
 * formats a number.
 */
#include "RVStemTransformer.h"

#include "RVIDUtils.h"
#include "RVStemTransformer_p.h"

#include <algorithm>
#include <limits>

using namespace RVTransformConstants;

RVStemTransformerPrivate::~RVStemTransformerPrivate() = default;

// Works in dependency order: the entries, then the units that split them into rows, then the
// limits, which need the final row count. With 12 entries, 3 units and offset 1 there are 4 rows
// and maximum is 2.
void RVStemTransformerPrivate::applyOptions(const QHash<QString, QVariant>& options)
{
    entryCount = 0;
    offset = 0;
    table.clear();
    const QVariant tableName = options.value(QStringLiteral("table"));
    if (!tableName.isNull()) {
        if (const RVValueTable* found = RVValueTableForKey(tableName.toString())) {
            table.reserve(found->count);
            for (int i = 0; i < found->count; ++i) {
                if (found->values)
                    table.append(QVariant(found->values[i]));
                else if (found->texts)
                    table.append(QVariant(found->texts[i]));
            }
            entryCount = found->count;
            offset = found->offset;
        }
    }

    rowCount = entryCount;
    unitCount = 1;
    unitIndex = 0;
    units.clear();
    const QString unitsName = options.value(QStringLiteral("units"), QString()).toString();
    if (!unitsName.isEmpty()) {
        const RVValueTable* found = RVValueTableForKey(unitsName);
        if (found && found->texts)
            applyUnits(QStringList(found->texts, found->texts + found->count));
    }

    stringValues.clear();
    const QString stringsName = options.value(QStringLiteral("stringTable"), QString()).toString();
    if (!stringsName.isEmpty()) {
        const RVValueTable* found = RVValueTableForKey(stringsName);
        // Texts before the offset are left out, so internal value 0 picks the first kept text. The
        // test against count keeps the start of the copied range from passing its end.
        if (found && found->texts && found->offset < found->count)
            stringValues
                = QStringList(found->texts + qMax(found->offset, 0), found->texts + found->count);
    }

    reverse = options.value(QStringLiteral("reverse"), false).toBool();
    minimum = 0;
    // The floor of 0 keeps maximum from falling below minimum for an empty table.
    maximum = qMax(rowCount - offset - 1, 0);
    stringForIntMax = options.value(QStringLiteral("stringForIntMax"), QString()).toString();
    stringForZero = options.value(QStringLiteral("stringForZero"), QString()).toString();
}

// An empty list still counts as one column, which avoids dividing by zero. An incomplete last row
// is not counted: 10 entries with 3 units make 3 rows.
void RVStemTransformerPrivate::applyUnits(const QStringList& newUnits)
{
    units = newUnits;
    unitCount = units.isEmpty() ? 1 : units.size();
    rowCount = entryCount / unitCount;
    selectUnitIndex(unitIndex);
}

// Without units the index is stored unchecked; applyUnits comes back here to clamp it once there
// is a list.
void RVStemTransformerPrivate::selectUnitIndex(int index)
{
    if (units.isEmpty()) {
        unitIndex = index;
        return;
    }
    unitIndex = qBound(0, index, units.size() - 1);
    unit = units.at(unitIndex);
}

// A position outside the table reads the first or last entry, and an empty table reads 0. An entry
// that cannot be converted to float also counts as 0.
float RVStemTransformerPrivate::entryAt(int position) const
{
    if (table.isEmpty())
        return 0.0f;
    const QVariant& entry = table.at(qBound(0, position, table.size() - 1));
    if (entry.userType() == QMetaType::Float)
        return entry.value<float>();
    bool ok = false;
    const float value = entry.toFloat(&ok);
    return ok ? value : 0.0f;
}

float RVStemTransformerPrivate::yForX(int row) const
{
    // With 3 units and unit index 1, row 2 is position 2 * 3 + 1 = 7. The product needs 64 bits
    // because a large row times the unit count can exceed int.
    const qint64 position = static_cast<qint64>(row) * unitCount + unitIndex;
    return entryAt(static_cast<int>(qBound<qint64>(
        std::numeric_limits<int>::min(), position, std::numeric_limits<int>::max())));
}

namespace {

// The base constructor takes the private data by reference, so it is built first. Maximum is the
// internal value of the last row: count 10 and offset 2 give 9 - 2 = 7.
RVStemTransformerPrivate* newStemPrivate(QList<QVariant> table, int count, int offset)
{
    auto* d = new RVStemTransformerPrivate;
    d->table = std::move(table);
    d->entryCount = count;
    d->offset = offset;
    d->rowCount = count;
    d->minimum = 0;
    d->maximum = count - offset - 1;
    return d;
}

QList<QVariant> floatEntries(const float* values, int count)
{
    QList<QVariant> entries;
    if (!values)
        return entries;
    entries.reserve(qMax(count, 0));
    for (int i = 0; i < count; ++i)
        entries.append(QVariant(values[i]));
    return entries;
}

RVStemTransformerPrivate* newStemPrivate(const QHash<QString, QVariant>& options)
{
    auto* d = new RVStemTransformerPrivate;
    d->applyOptions(options);
    return d;
}

} // namespace

RVStemTransformer::RVStemTransformer(
    const QList<QVariant>& table, int count, int offset, QObject* parent)
    : RVTransformer(*newStemPrivate(table, count, offset), parent)
{
}

RVStemTransformer::RVStemTransformer(
    QList<QVariant>&& table, int count, int offset, QObject* parent)
    : RVTransformer(*newStemPrivate(std::move(table), count, offset), parent)
{
}

RVStemTransformer::RVStemTransformer(const float* values, int count, int offset, QObject* parent)
    : RVTransformer(*newStemPrivate(floatEntries(values, count), count, offset), parent)
{
}

RVStemTransformer::RVStemTransformer(const QHash<QString, QVariant>& options, QObject* parent)
    : RVTransformer(*newStemPrivate(options), parent)
{
}

RVStemTransformer::RVStemTransformer(QHash<QString, QVariant>&& options, QObject* parent)
    : RVTransformer(*newStemPrivate(options), parent)
{
}

RVStemTransformer::RVStemTransformer(RVStemTransformerPrivate& dd, QObject* parent)
    : RVTransformer(dd, parent)
{
}

RVStemTransformer::RVStemTransformer(const RVStemTransformer& other, QObject* parent)
    : RVTransformer(
        *new RVStemTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

// Swaps fields with an object made from no options. Unlike the copy constructor, this does not
// fall back to the parent of the source.
RVStemTransformer::RVStemTransformer(RVStemTransformer&& other, QObject* parent)
    : RVTransformer(*newStemPrivate(QHash<QString, QVariant>()), parent)
{
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVStemTransformer::~RVStemTransformer() = default;

RVStemTransformer& RVStemTransformer::operator=(const RVStemTransformer& other)
{
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVStemTransformer& RVStemTransformer::operator=(RVStemTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

bool RVStemTransformer::operator==(const RVStemTransformer& other) const
{
    Q_D(const RVStemTransformer);
    const RVStemTransformerPrivate* o = other.d_func();
    return RVTransformer::operator==(other) && d->entryCount == o->entryCount
        && d->offset == o->offset && d->table == o->table && d->rowCount == o->rowCount
        && d->unitCount == o->unitCount && d->unitIndex == o->unitIndex && d->units == o->units
        && d->stringValues == o->stringValues && d->stringForIntMax == o->stringForIntMax
        && d->stringForZero == o->stringForZero && d->reverse == o->reverse;
}

QString RVStemTransformer::getDescription() const
{
    Q_D(const RVStemTransformer);
    return QStringLiteral("<RVStemTransformer %1: curr unit=%2, rev.=%3, x=%4, y=%5>")
        .arg(QString::asprintf("%8p", static_cast<const void*>(this)), getUnitRef(),
            d->reverse ? QStringLiteral("yes") : QStringLiteral("no"), QString::number(d->rowCount),
            QString::number(d->entryCount));
}

RVStemTransformer* RVStemTransformer::clone(QObject* parent) const
{
    return new RVStemTransformer(*this, parent);
}

const QString& RVStemTransformer::getUnitRef() const
{
    Q_D(const RVStemTransformer);
    if (d->units.isEmpty())
        return kRVNullString;
    // getUnitsRef lets the list change without unitIndex or unitCount following, so the index is
    // bounded by both the column count and the present list size.
    const int index = qBound(0, qMin(d->unitIndex, d->unitCount - 1), d->units.size() - 1);
    return d->units.at(index);
}

void RVStemTransformer::setOptions(const QHash<QString, QVariant>& options)
{
    d_func()->applyOptions(options);
}

void RVStemTransformer::setUnit(const QString& unit)
{
    Q_D(RVStemTransformer);
    if (unit.isEmpty()) {
        d->unitIndex = 0;
        return;
    }
    // A lone unit only labels the single column, so another name simply replaces it. Among several
    // units an unknown name selects the first, because the -1 from indexOf is raised to 0.
    if (d->units.isEmpty() || (d->units.size() == 1 && d->units.first() != unit)) {
        d->units = QStringList {unit};
        d->unitIndex = 0;
        return;
    }
    d->unitIndex = qMax(d->units.indexOf(unit), 0);
}

void RVStemTransformer::setUnitIndex(int index)
{
    d_func()->selectUnitIndex(index);
}

// The row is held inside the table whatever p_ignoreLimits says. The upper bound has to come
// first: with no rows it yields -1, which the lower bound then raises to 0.
float RVStemTransformer::getFloatFromInternal(float p_intValue, bool p_ignoreLimits) const
{
    Q_UNUSED(p_ignoreLimits)
    Q_D(const RVStemTransformer);
    qint64 row = static_cast<qint64>(RVTransformerDetail::truncatedToInt(p_intValue)) + d->offset;
    if (row > d->rowCount - 1)
        row = d->rowCount - 1;
    if (row < 0)
        row = 0;
    return d->yForX(static_cast<int>(row));
}

float RVStemTransformer::getInternalFromFloat(float p_floatValue, bool p_ignoreLimits) const
{
    Q_D(const RVStemTransformer);
    if (d->rowCount <= 0)
        return 0.0f;
    int lo = 0;
    int hi = d->rowCount - 1;
    int mid = hi / 2;
    // Narrows to two neighbouring rows. For 0, 10, 20, 30, 40 and the value 14, row 2 becomes hi,
    // row 1 becomes lo, and the search stops. One or two rows skip the loop.
    while (hi - lo >= 2) {
        const float y = d->yForX(mid);
        const bool below = d->reverse ? p_floatValue <= y : y <= p_floatValue;
        (below ? lo : hi) = mid;
        mid = (lo + hi) / 2;
    }
    const float ylo = d->yForX(lo);
    const float yhi = d->yForX(hi);
    // For 14 between 10 and 20, half is 5 and distance 4, so lo wins; 15 makes them equal and hi
    // wins. In a descending column both are negative, hence the turned comparison for reverse.
    const float half = (yhi - ylo) * 0.5f;
    const float distance = p_floatValue - ylo;
    int row;
    if (d->reverse)
        row = distance <= half ? hi : lo;
    else
        row = half > distance ? lo : hi;

    const float internal = static_cast<float>(row - d->offset);
    if (p_ignoreLimits)
        return internal;
    // The search finds a row for NaN too; with limits NaN gives the minimum.
    if (std::isnan(p_floatValue))
        return static_cast<float>(d->minimum);
    return RVTransformerDetail::loweredThenRaised(internal, d->minimum, d->maximum);
}

// The fixed texts win over row texts and number formatting. This function and
// getStringFromInternal hand over to each other on opposite answers to the same test of
// stringValues, so the calls do not circle.
QString RVStemTransformer::getStringFromFloat(
    float p_floatValue, bool p_displaySign, bool p_displayUnit)
{
    Q_D(RVStemTransformer);
    if (p_floatValue >= std::numeric_limits<float>::max() && !d->stringForIntMax.isEmpty())
        return d->stringForIntMax;
    if (p_floatValue == 0.0f && !d->stringForZero.isEmpty())
        return d->stringForZero;
    if (d->stringValues.isEmpty())
        return RVTransformer::getStringFromFloat(p_floatValue, p_displaySign, p_displayUnit);
    return getStringFromInternal(
        getInternalFromFloat(p_floatValue, false), p_displaySign, p_displayUnit);
}

QString RVStemTransformer::getStringFromInternal(
    float p_intValue, bool p_displaySign, bool p_displayUnit)
{
    Q_D(RVStemTransformer);
    if (d->stringValues.isEmpty())
        return getStringFromFloat(
            getFloatFromInternal(p_intValue, false), p_displaySign, p_displayUnit);
    // The offset is not added here: internal value 0 is the first text, and values beyond either
    // end use the text at that end.
    const int index
        = qBound(0, RVTransformerDetail::truncatedToInt(p_intValue), d->stringValues.size() - 1);
    return d->stringValues.at(index);
}

// The two fixed texts are matched exactly before the base class parses the string, so such a text
// is not read as an ordinary number.
float RVStemTransformer::getFloatFromString(const QString& p_stringValue, bool* p_ok) const
{
    Q_D(const RVStemTransformer);
    if (!d->stringForZero.isEmpty() && d->stringForZero == p_stringValue) {
        if (p_ok)
            *p_ok = true;
        return 0.0f;
    }
    if (!d->stringForIntMax.isEmpty() && d->stringForIntMax == p_stringValue) {
        if (p_ok)
            *p_ok = true;
        return std::numeric_limits<float>::max();
    }
    return RVTransformer::getFloatFromString(p_stringValue, p_ok);
}

void RVStemTransformer::setUnits(const QStringList& units)
{
    d_func()->applyUnits(units);
}

void RVStemTransformer::setStringValues(const QStringList& values)
{
    d_func()->stringValues = values;
}

float RVStemTransformer::getYForX(int row) const
{
    return d_func()->yForX(row);
}

// Judges the direction by the first two rows of the selected column, so table and unit must be in
// place first. Fewer than two rows or equal entries count as ascending. The search in
// getInternalFromFloat depends on the result.
bool RVStemTransformer::updateReverseFromYValues()
{
    Q_D(RVStemTransformer);
    d->reverse = d->rowCount >= 2 && d->yForX(1) < d->yForX(0);
    return d->reverse;
}

int RVStemTransformer::getYCount() const
{
    return d_func()->entryCount;
}

int RVStemTransformer::getXCount() const
{
    return d_func()->rowCount;
}

int RVStemTransformer::getUnitIndex() const
{
    return d_func()->unitIndex;
}

bool RVStemTransformer::isReverse() const
{
    return d_func()->reverse;
}

QStringList RVStemTransformer::getUnits() const
{
    return d_func()->units;
}

QStringList RVStemTransformer::getStringValues() const
{
    return d_func()->stringValues;
}

// Changes made through this reference skip applyUnits: row count, column count and selected index
// stay as they were, whereas setUnits updates them.
QStringList& RVStemTransformer::getUnitsRef()
{
    return d_func()->units;
}

QStringList& RVStemTransformer::getStringValuesRef()
{
    return d_func()->stringValues;
}

QString RVStemTransformer::getStringForIntMax() const
{
    return d_func()->stringForIntMax;
}

QString RVStemTransformer::getStringForZero() const
{
    return d_func()->stringForZero;
}

QString& RVStemTransformer::getStringForIntMaxRef()
{
    return d_func()->stringForIntMax;
}

QString& RVStemTransformer::getStringForZeroRef()
{
    return d_func()->stringForZero;
}
