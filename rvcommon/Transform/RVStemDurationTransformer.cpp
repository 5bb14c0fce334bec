/*
 * Shows seconds as localised durations and reads such texts back into seconds. Towards the
 * display, durationStringFromSeconds splits the value from weeks down to seconds; towards the
 * value, getFloatFromString checks for the endless text and then lets scanNextPart add up number
 * and unit pairs, with multiplierForUnit supplying the factors. The unit words come from localised
 * tables, so both directions depend on the current language. The stem table's data is filled from
 * the options at construction and is not consulted by these conversions.
 */
#include "RVStemDurationTransformer.h"

#include "CorvanConstants.h"
#include "RVStemDurationTransformer_p.h"
#include "RVStringUtils.h"

#include <cmath>
#include <limits>

RVStemDurationTransformerPrivate::~RVStemDurationTransformerPrivate() = default;

namespace {

const QString kLocalizableTable = QStringLiteral("RVLocalizable");
constexpr qint64 kSecondsPerWeek = 604800;
constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kSecondsPerHour = 3600;
constexpr qint64 kSecondsPerMinute = 60;
// From here on a duration is endless.
constexpr float kNeverSeconds = 4294967296.0f;

// The base constructor takes the private data by reference, so it is created and filled before the
// base is constructed.
RVStemDurationTransformerPrivate* newDurationPrivate(const QHash<QString, QVariant>& options)
{
    auto* d = new RVStemDurationTransformerPrivate;
    d->applyOptions(options);
    return d;
}

// Used for both showing and reading, so the endless text that is displayed is the one recognised
// on input.
QString neverText()
{
    return CorvanConstants::qLocalizedString(QStringLiteral("NEVER"), kLocalizableTable);
}

QString localizedText(const char* key, const QString& table = QString())
{
    return CorvanConstants::qLocalizedString(QString::fromLatin1(key), table);
}

} // namespace

RVStemDurationTransformer::RVStemDurationTransformer(
    const QHash<QString, QVariant>& options, QObject* parent)
    : RVStemTransformer(*newDurationPrivate(options), parent)
{
}

RVStemDurationTransformer::RVStemDurationTransformer(
    QHash<QString, QVariant>&& options, QObject* parent)
    : RVStemTransformer(*newDurationPrivate(options), parent)
{
}

RVStemDurationTransformer::RVStemDurationTransformer(
    RVStemDurationTransformerPrivate& dd, QObject* parent)
    : RVStemTransformer(dd, parent)
{
}

// A null parent is replaced by other's parent; the move constructor passes parent on as given.
RVStemDurationTransformer::RVStemDurationTransformer(
    const RVStemDurationTransformer& other, QObject* parent)
    : RVStemTransformer(
        *new RVStemDurationTransformerPrivate(*other.d_func()), parent ? parent : other.parent())
{
}

RVStemDurationTransformer::RVStemDurationTransformer(
    RVStemDurationTransformer&& other, QObject* parent)
    : RVStemTransformer(*newDurationPrivate(QHash<QString, QVariant>()), parent)
{
    // The data exchanged here was made from empty options, so other is left with those defaults.
    RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
}

RVStemDurationTransformer::~RVStemDurationTransformer() = default;

RVStemDurationTransformer& RVStemDurationTransformer::operator=(
    const RVStemDurationTransformer& other)
{
    if (!(*this == other))
        *d_func() = *other.d_func();
    return *this;
}

RVStemDurationTransformer& RVStemDurationTransformer::operator=(RVStemDurationTransformer&& other)
{
    if (!(*this == other))
        RVTransformerDetail::exchangeFields(*d_func(), *other.d_func());
    return *this;
}

RVStemDurationTransformer* RVStemDurationTransformer::clone(QObject* parent) const
{
    return new RVStemDurationTransformer(*this, parent);
}

QString RVStemDurationTransformer::getStringFromFloat(
    float p_floatValue, bool p_displaySign, bool p_displayUnit)
{
    Q_UNUSED(p_displaySign)
    Q_UNUSED(p_displayUnit)
    return durationStringFromSeconds(p_floatValue);
}

float RVStemDurationTransformer::getFloatFromString(const QString& p_stringValue, bool* p_ok) const
{
    if (QString::localeAwareCompare(p_stringValue, neverText()) == 0) {
        if (p_ok)
            *p_ok = true;
        // The largest float lies above kNeverSeconds, so the value is shown as endless again.
        return std::numeric_limits<float>::max();
    }
    float total = 0.0f;
    // scanNextPart adds to the total, so it has to start at 0.
    const bool found = scanNextPart(p_stringValue, &total);
    if (p_ok)
        *p_ok = found;
    return found ? total : 0.0f;
}

QString RVStemDurationTransformer::durationStringFromSeconds(float seconds)
{
    if (seconds == 0.0f)
        return QStringLiteral("0 %1").arg(localizedText("SECOND_SHORT"));
    if (seconds >= kNeverSeconds)
        return neverText();
    // NaN fails both comparisons above and must be caught before the conversion to an integer,
    // which is undefined for it.
    if (std::isnan(seconds))
        return QString();

    // 64 bits: every value below 2^32 fits.
    qint64 rest = static_cast<qint64>(std::ceil(static_cast<double>(seconds)));
    // Each remainder feeds the next smaller unit: 788645 gives 1 week, leaving 183845, then 2
    // days, 3 hours, 4 minutes and 5 seconds. Rounding up before the split lets it carry, so 59.2
    // becomes 1 minute rather than 60 seconds.
    const qint64 weeks = rest / kSecondsPerWeek;
    rest %= kSecondsPerWeek;
    const qint64 days = rest / kSecondsPerDay;
    rest %= kSecondsPerDay;
    const qint64 hours = rest / kSecondsPerHour;
    rest %= kSecondsPerHour;
    const qint64 minutes = rest / kSecondsPerMinute;
    const qint64 secs = rest % kSecondsPerMinute;

    QStringList parts;
    // Parts of 0 or less are dropped, so a finite negative duration that fits 64 bits gives an
    // empty text.
    const auto add = [&parts](qint64 count, const QString& word) {
        if (count > 0)
            parts << QStringLiteral("%1 %2").arg(QString::number(count), word);
    };
    // The outer test avoids looking up a plural form for 0. Below 2^32 seconds there are at most
    // 7101 weeks, so the cast to int loses nothing.
    if (weeks > 0)
        add(weeks,
            CorvanConstants::qAgreementLocalizedString(
                QStringLiteral("WEEKS"), static_cast<int>(weeks)));
    if (days > 0)
        add(days,
            CorvanConstants::qAgreementLocalizedString(
                QStringLiteral("DAYS"), static_cast<int>(days)));
    add(hours, localizedText("HOUR_SHORT"));
    add(minutes, localizedText("MINUTE_SHORT"));
    add(secs, localizedText("SECOND_SHORT"));
    return parts.join(QLatin1Char(' '));
}

// Weeks and days are matched in singular and plural. Seconds have no test of their own: their
// word, like an unknown one, ends at the factor 1.
float RVStemDurationTransformer::multiplierForUnit(const QString& unit)
{
    if (unit == localizedText("WEEKS_SING", kLocalizableTable)
        || unit == localizedText("WEEKS_PLUR", kLocalizableTable))
        return static_cast<float>(kSecondsPerWeek);
    if (unit == localizedText("DAYS_SING", kLocalizableTable)
        || unit == localizedText("DAYS_PLUR", kLocalizableTable))
        return static_cast<float>(kSecondsPerDay);
    if (unit == localizedText("HOUR_SHORT", kLocalizableTable))
        return static_cast<float>(kSecondsPerHour);
    if (unit == localizedText("MINUTE_SHORT", kLocalizableTable))
        return static_cast<float>(kSecondsPerMinute);
    return 1.0f;
}

// Takes one number and its unit from the front and calls itself on the rest. "2 days 3 h" adds 2 *
// 86400 and then 3 * 3600, 183600 in all, provided these are the localised unit words.
bool RVStemDurationTransformer::scanNextPart(const QString& text, float* total) const
{
    QString rest = text;
    const QString number
        = RVStringUtils::firstStringAndRestOfString(rest, QLatin1Char(' ')).simplified();
    float value = 0.0f;
    const bool found = !number.isEmpty() && RVStringUtils::scanFloat(number, 0, &value, nullptr);
    if (found) {
        // The unit is taken off after a number has been found; a word that is no number is skipped
        // alone, so the next word can still be read as a number.
        const QString unit
            = RVStringUtils::firstStringAndRestOfString(rest, QLatin1Char(' ')).simplified();
        if (total)
            *total += unit.isEmpty() ? value : multiplierForUnit(unit) * value;
    }
    // The result of the inner call is dropped. A text that starts with a word may still add to
    // total, yet it returns false and getFloatFromString then gives 0.
    if (!rest.isEmpty())
        scanNextPart(rest, total);
    return found;
}
