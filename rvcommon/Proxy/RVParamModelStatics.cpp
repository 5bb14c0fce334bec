// Every table of the parameter model and its value transforms that is built when the library
// loads is defined in this file, in the order in which they depend on each other: C++ orders
// dynamic initialisation only within one translation unit. Nothing here allocates at load that
// unload does not free (the texts are literals).

#include "RVFamilyConstants.h"
#include "RVPrivateTables.h"
#include "RVProxy.h"
#include "RVProxyParamConstants.h"
#include "RVProxyParamPath.h"
#include "RVProxyParamVariantDefaults.h"
#include "RVProxyParamVariantDescr.h"
#include "RVRawValue.h"
#include "RVTransformRegistry_p.h"
#include "RVTransformer.h"

#include <limits>

using namespace RVProxyParamConstants;
using namespace RVTransformConstants;
using namespace RVFamilyUtils;

// Raw values

const RVRawValue RVRawValue::kRVNullRawValue = RVRawValue(QVariant(), RVRawTypeInt);

// Transformers: the factor prefixes of display texts

const QString RVTransformer::KiloIndicator = QStringLiteral("k");
// Counterpart of the "k" prefix above. A transform descriptor opts in to each prefix separately
// through its allowsMilli and allowsKilo fields. In kRVTransformDescrs the frequency transform
// eqFreq sets allowsKilo and every entry leaves allowsMilli at 0, so giving a named transform this
// prefix starts with that field and not with this string. The text is one lower-case letter and
// case carries meaning in unit prefixes, so it must not be changed to "M".
const QString RVTransformer::MilliIndicator = QStringLiteral("m");

// Named transforms: value tables, the named-transform table and the registry

namespace {

// Two decimals rounded half up, computed in integer hundredths: in floating point some of the
// many exact ties would round down.
constexpr int kZrqDelayRows = 2401;
// Columns of one delay row, in the fixed order milliseconds, metres, feet. The constant sizes the
// array, while makeZrqDelays writes with a literal stride of 3 and offsets 0, 1 and 2. Changing
// the constant alone would therefore leave the rows at the old stride, with unwritten zeros at the
// end or, for a smaller value, a write past the end that stops the compile-time evaluation. With
// 2401 rows the array holds 7203 floats.
constexpr int kZrqDelayColumns = 3;

// Wraps the array in a struct because a C++ function cannot return a bare array, and makeZrqDelays
// has to hand back the finished table by value for the compiler to store it. The struct has no
// constructor, so it stays an aggregate that can be built and copied during constant evaluation.
struct ZrqDelayTable
{
    // Flat storage, row after row: the three values of row i are at i * 3, i * 3 + 1 and i * 3 +
    // 2. Row 12, for instance, starts at index 36 and holds 1.00 ms, 0.34 m and 1.12 ft. The value
    // table ZrqDelays publishes this array with countOf, so its count is the number of floats,
    // 7203, and not the number of rows; code that turns a row into an index has to multiply by the
    // column count first.
    float entries[kZrqDelayRows * kZrqDelayColumns];
};

// Row i: i/12 ms, the distance at 340 m/s in metres, and in feet of 0.3048 m.
constexpr ZrqDelayTable makeZrqDelays()
{
    // The empty braces set every entry to zero. They also keep the function usable in constant
    // expressions, because older C++ standards reject a constexpr function that leaves a local
    // variable uninitialised. The loop then overwrites every entry, since it visits each row and
    // writes all three columns.
    ZrqDelayTable table {};
    // The rows run from 0 to 2400, which is 0 to 200 ms in steps of a twelfth of a millisecond.
    // The Zrq channel delay record allows raw values 0 to 2280, that is up to 190 ms, so its whole
    // range has rows here with some to spare. The counter is never negative, and the rounding
    // below depends on that: integer division cuts towards zero, so adding half the divisor first
    // rounds half up only for values of zero or more.
    for (long long i = 0; i < kZrqDelayRows; ++i) {
        // Row i is 100 * i / 12 hundredths of a millisecond, and the added 6 is half of the
        // divisor 12. Row 1 gives 106 / 12 = 8, stored as 0.08 for the exact 0.0833; row 2 gives
        // 206 / 12 = 17, stored as 0.17 for 0.1667; row 3 gives 306 / 12 = 25, which is exactly
        // 0.25. The fraction reduces to 25 * i / 3, so its remainder is a third or two thirds and
        // this column has no ties.
        const long long ms = (100 * i + 6) / 12;
        // At 340 m/s sound covers 0.34 m in a millisecond, so row i is 34 * i / 12 hundredths of a
        // metre, which reduces to 17 * i / 6. This is the column with the exact ties: they fall on
        // rows 3, 9, 15 and so on, 400 of them up to row 2397. Row 3 is 8.5 hundredths and gives
        // (102 + 6) / 12 = 9, stored as 0.09. The distance is worked out from the row number and
        // not from the rounded milliseconds, so the two roundings do not add up.
        const long long metres = (34 * i + 6) / 12;
        // 100 * i / 12 * 0.34 / 0.3048 = 10625 * i / 1143.
        const long long feet = (21250 * i + 1143) / 2286;
        // The hundredths become a float before the division, because dividing the integers would
        // drop the decimals. The largest number converted in any column is 22310, in the feet
        // column, and a float holds whole numbers of that size exactly. The division is then the
        // one inexact step, and the entry is the float closest to the two-decimal value, the same
        // as if it had been typed as a literal such as 0.08f.
        table.entries[i * 3] = static_cast<float>(ms) / 100.0f;
        // Second column of the row, the metres. The last row works out as (34 * 2400 + 6) / 12 =
        // 6800, stored as 68.00, which agrees with 200 ms at 340 m/s.
        table.entries[i * 3 + 1] = static_cast<float>(metres) / 100.0f;
        // Third column, the feet. The fraction in the comment above is doubled so that half of its
        // divisor, 1143, is a whole number that can be added for the rounding. Row 12 gives
        // (255000 + 1143) / 2286 = 112, stored as 1.12, and the last row gives 22310, stored as
        // 223.10. The reduced divisor 1143 is odd, so no tie occurs in this column. The distance
        // comes from the row number again and not from the rounded metres, which would carry their
        // rounding error over.
        table.entries[i * 3 + 2] = static_cast<float>(feet) / 100.0f;
    }
    // Returned by value. As the call initialises a constexpr variable, the copy is made by the
    // compiler and costs nothing when the library loads. An index outside the array or an integer
    // overflow in the loop would have ended as a compile error here, because neither is allowed in
    // a constant expression.
    return table;
}
// Being constexpr, the table is part of the library's constant data and is complete before any
// dynamic initialiser runs. kRVValueTables stores a pointer to its first float and does not copy
// the numbers, so the table needs this static lifetime. To change the delays, change makeZrqDelays
// or the row count; the value table picks up a new count by itself, but the range in the Zrq
// channel delay record has to be checked by hand.
constexpr ZrqDelayTable kZrqDelays = makeZrqDelays();

// The R40 preferred numbers in hundredths, one decade.
constexpr int kR40Count = 40;
// Whole hundredths let makeTarvoFrequencies multiply by a power of ten without rounding: 224 in
// the decade 10 becomes 2240, which is 22.4 Hz. The numbers must stay in ascending order, because
// the frequencies are stored in the order in which they are met here. The entry 200 sits at index
// 12, and it both starts and ends the finished table, as 20 Hz and as 20 kHz. The list stops at
// 950, since 1000 is the first number of the next decade and would otherwise appear twice.
constexpr int kR40Mantissas[kR40Count] = {100, 106, 112, 118, 125, 132, 140, 150, 160, 170, 180,
    190, 200, 212, 224, 236, 250, 265, 280, 300, 315, 335, 355, 375, 400, 425, 450, 475, 500, 530,
    560, 600, 630, 670, 710, 750, 800, 850, 900, 950};
// Three full decades of 40 numbers plus the closing end point. The decade 10 gives 28 values, from
// 20 Hz to 95 Hz, the decades 100 and 1000 give 40 each, and the decade 10000 gives 13, from 10
// kHz to 20 kHz: 28 + 40 + 40 + 13 = 121. The EQ band frequency records of all three families
// allow raw values 0 to 120, which are the indices of this table, so a new count needs new maxima
// in those records.
constexpr int kTarvoFrequencyCount = 121;

// A struct around the array for the same reason as the delay table: a function can return it by
// value and the compiler can evaluate the call. It carries no count of its own; countOf reads it
// from the array's type when the value table is built.
struct TarvoFrequencyTable
{
    // Frequencies in hertz, ascending, one per raw value. Index 0 is 20 Hz, index 28 is 100 Hz,
    // index 68 is 1 kHz, index 108 is 10 kHz and index 120 is 20 kHz. Ten times the frequency is
    // 40 indices further on, which gives a quick way to check an entry: index 40 is 200 Hz and
    // index 80 is 2 kHz. The steps grow with the frequency, so a value between two entries cannot
    // be found by a straight line across the whole range.
    float entries[kTarvoFrequencyCount];
};

// 20 Hz to 20 kHz: the R40 numbers of the decades 10, 100, 1000 and 10000 from 20 on.
constexpr TarvoFrequencyTable makeTarvoFrequencies()
{
    // Zeroed first, as constant evaluation may not read or copy an uninitialised value. A slot
    // that the loops failed to reach would keep the 0, and if it were the last one, the assertion
    // after the function would refuse the build.
    TarvoFrequencyTable table {};
    // Number of frequencies stored so far and also the index of the next free slot. It moves on
    // when a value is accepted and not with the mantissa index, so the values below 20 Hz that are
    // passed over leave no gap at the front of the table.
    int count = 0;
    // Four passes, for 10, 100, 1000 and 10000, each the frequency of the decade's first number in
    // hertz. The passes go upwards, which together with the ascending mantissas keeps the whole
    // table sorted. The upper bound includes 10000 because the range from 10 kHz to 20 kHz belongs
    // to that decade.
    for (long long decade = 10; decade <= 10000; decade *= 10) {
        // Two limits end the inner loop. The first is the end of the mantissas, and it closes the
        // first three decades. The second is a full table: in the decade 10000 the slot of index
        // 120 is filled by the mantissa 200, and the loop stops there instead of going on to 21.2
        // kHz. Without the second test the next write would land past the end of the array, and
        // the constant evaluation would fail to compile.
        for (int m = 0; m < kR40Count && count < kTarvoFrequencyCount; ++m) {
            // A mantissa is a hundredth part of the decade, so the product is the frequency in
            // hundredths of a hertz: 315 * 100 = 31500, which is 315 Hz. Keeping hundredths
            // preserves the low values that are not whole, such as 21.2, 22.4, 23.6 and 26.5 Hz.
            // The largest product stored is 200 * 10000 = 2000000.
            const long long hundredths = kR40Mantissas[m] * decade;
            // The threshold is 20 Hz in the same hundredths. It takes effect in the first decade
            // alone, where the twelve mantissas 100 to 190 would give 10 to 19 Hz; the first
            // product to pass is 200 * 10 = 2000, because the test includes equality. From the
            // decade 100 on the smallest product is 10000, so nothing more is dropped. The
            // division in the accepted branch is done in float, after the comparison has been made
            // on exact integers.
            if (hundredths >= 2000)
                table.entries[count++] = static_cast<float>(hundredths) / 100.0f;
        }
    }
    // Handed back by value to the constexpr variable below. At this point count is 121, equal to
    // the array size, since the fourth decade offers more numbers than the slots that are left.
    return table;
}
// Constant data that exists before the dynamic initialisers of this file run, so kRVValueTables
// can take its address in any case. The name speaks of Tarvo, but the table serves the transform
// eqFreq, which the EQ band records of Zrq and Dedazir2 use as well. An edit made for one family
// therefore changes the frequencies of all three.
constexpr TarvoFrequencyTable kTarvoFrequencies = makeTarvoFrequencies();
static_assert(kTarvoFrequencies.entries[kTarvoFrequencyCount - 1] == 20000.0f,
    "the frequencies end at 20 kHz");

// Stands for a timeout that does not run out, in both timeout tables below. As the largest finite
// float it keeps those tables sorted: it comes first in the descending sleep table and last in the
// ascending inactive table, so a search by size still works. It is an ordinary number and not
// infinity, so code that shows or converts a duration has to compare with it before doing
// arithmetic, or it would print an enormous time.
constexpr float kNever = std::numeric_limits<float>::max();

// Decibels in half-decibel steps, 73 entries from -18 to +18. Entry i equals 0.5 * i - 18, so
// index 36 is 0 dB. The Zrq channel gain record fits this table exactly: its range is 0 to 72 and
// its default is 36. The front panel gain uses the same table with the range 24 to 48, which is -6
// to +6 dB. Adding or removing an entry at the front would shift 0 dB away from 36 and change the
// meaning of stored raw values.
constexpr float kZrqGains[] = {-18.0f, -17.5f, -17.0f, -16.5f, -16.0f, -15.5f, -15.0f, -14.5f,
    -14.0f, -13.5f, -13.0f, -12.5f, -12.0f, -11.5f, -11.0f, -10.5f, -10.0f, -9.5f, -9.0f, -8.5f,
    -8.0f, -7.5f, -7.0f, -6.5f, -6.0f, -5.5f, -5.0f, -4.5f, -4.0f, -3.5f, -3.0f, -2.5f, -2.0f,
    -1.5f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 5.5f,
    6.0f, 6.5f, 7.0f, 7.5f, 8.0f, 8.5f, 9.0f, 9.5f, 10.0f, 10.5f, 11.0f, 11.5f, 12.0f, 12.5f, 13.0f,
    13.5f, 14.0f, 14.5f, 15.0f, 15.5f, 16.0f, 16.5f, 17.0f, 17.5f, 18.0f};
// Fifteen volumes from -90 dB at index 0 to 0 dB at index 14. The steps shrink towards the top,
// from 30 dB between the first two entries to 1 dB between the last ones, so no factor and offset
// could replace the list, and the descriptor dBVolume is accordingly not marked linear. The lowest
// entry is a finite -90 dB and no entry stands for silence.
constexpr float kTarvoVolumes[] = {-90.0f, -60.0f, -40.0f, -30.0f, -24.0f, -20.0f, -16.0f, -12.0f,
    -9.0f, -6.0f, -4.0f, -3.0f, -2.0f, -1.0f, 0.0f};
// Forty-one values falling from 10 to 0.1, with 1.0 in the middle at index 20. The Q records of
// the three families allow 0 to 40, one raw value per entry. The order is the opposite of the
// natural one, and the descriptor eqQ says so with "reverse: 1". The same holds for every falling
// table in this group, while the rising ones are named without that option, so turning a table
// round means changing its descriptor too.
constexpr float kTarvoQs[]
    = {10.0f, 9.0f, 8.0f, 7.0f, 6.3f, 5.6f, 5.0f, 4.5f, 4.0f, 3.5f, 3.2f, 2.8f, 2.5f, 2.2f, 2.0f,
        1.8f, 1.6f, 1.4f, 1.25f, 1.1f, 1.0f, 0.9f, 0.8f, 0.7f, 0.63f, 0.56f, 0.5f, 0.45f, 0.4f,
        0.35f, 0.32f, 0.28f, 0.25f, 0.22f, 0.2f, 0.18f, 0.16f, 0.14f, 0.125f, 0.11f, 0.1f};
// Two filter slopes in decibels, 6 at index 0 and 12 at index 1. Both EQ slope records, Tarvo's
// and Dedazir2's, carry the range 0 to 0, which reaches the first entry, and their minimum
// revision is kRevisionDisabled. A range that is to offer the second slope needs a maximum of 1.
constexpr float kTarvoSlopes[] = {6.0f, 12.0f};
// Temperatures in degrees Celsius, as the unit of the descriptor overtemp shows. Index 0 holds 0,
// and indices 1 to 3 step through 70, 80 and 90. The jump from 0 to 70 makes the first entry
// different in kind from the others, so the values are not to be interpolated. A raw 2 selects 80.
constexpr float kTarvoOvertemps[] = {0.0f, 70.0f, 80.0f, 90.0f};
// Durations in falling order, with kNever at index 0. Read as seconds, the others are 10 hours, 3
// hours, 1 hour, 30 minutes, 10 minutes, 3 minutes and 1 minute, eight entries in all. The
// descriptor slpDuration pairs the table with "reverse: 1" because it falls. Its neighbour for the
// inactive timeout runs the other way, so an index copied from one table to the other selects a
// different time.
constexpr float kSleepTimeouts[]
    = {kNever, 36000.0f, 10800.0f, 3600.0f, 1800.0f, 600.0f, 180.0f, 60.0f};
// Ten durations in rising order, from 10 up to 36000 and then kNever at index 9. Two value tables
// share this array: Dedazir2InactiveTimeouts with offset 0 and Dedazir2SaverTimeouts with offset
// 2, whose first entry is therefore the 60 at index 2. The energy saver interval allows raw values
// 0 to 5, which with that offset cover the indices 2 to 7, from 60 to 10800, and stop short of
// 36000 and kNever. Inserting an entry near the front would move the times of both parameters.
constexpr float kInactiveTimeouts[]
    = {10.0f, 30.0f, 60.0f, 180.0f, 600.0f, 1800.0f, 3600.0f, 10800.0f, 36000.0f, kNever};
// Twenty-eight frequencies in hertz in two separate bands: indices 0 to 13 run from 20 to 42 Hz
// and indices 14 to 27 from 14.5 to 21.1 kHz. Nothing lies between them, so a step of one from
// index 13 to 14 jumps from 42 Hz to 14500 Hz, and an editor that looks for the entry closest to a
// typed value can land in either band. The table is separate from the EQ frequencies and is not
// made of the same numbers.
constexpr float kLoadMonFrequencies[] = {20.0f, 21.0f, 23.0f, 24.0f, 25.0f, 27.0f, 28.0f, 30.0f,
    32.0f, 34.0f, 36.0f, 38.0f, 40.0f, 42.0f, 14500.0f, 14900.0f, 15400.0f, 15800.0f, 16300.0f,
    16700.0f, 17200.0f, 17700.0f, 18300.0f, 18800.0f, 19300.0f, 19900.0f, 20500.0f, 21100.0f};
// Levels in volts, eleven entries from 0 to 5 in steps of 0.5, so index 3 is 1.5 V. The descriptor
// ldMnLvl names a special text for zero, "OFF", and the entry at index 0 is the one that meets it.
// That entry has to stay exactly 0.0 for a comparison with zero to hold.
constexpr float kLoadMonLevels[]
    = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f};
// Eleven averaging intervals in falling order. Read as seconds, they go from 7 days, 2 days and 1
// day through 10, 5, 2 and 1 hours down to 30, 15, 10 and 5 minutes. The Dedazir2 record for the
// logging interval allows 0 to 10 with the default 0, which matches the eleven entries. As with
// the other falling tables, the descriptor avgDuration adds "reverse: 1".
constexpr float kLogAvgIntervals[] = {604800.0f, 172800.0f, 86400.0f, 36000.0f, 18000.0f, 7200.0f,
    3600.0f, 1800.0f, 900.0f, 600.0f, 300.0f};
// Eleven values falling from 1.0 to 0.0 in tenths, matching the range 0 to 10 of the Zrq ratio
// record, whose default 0 selects 1.0. The descriptor dynRatio names this table together with the
// texts of ZrqCompRatioStrings, so the two lists belong to the same raw values and have to be
// reordered or extended together. The last entry is 0.0, so code that divides by an entry has to
// treat it separately.
constexpr float kCompRatios[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};

// Takes the array by reference so that its length stays part of the type and the compiler can
// deduce it. A plain pointer does not match the parameter and fails to compile, where a sizeof
// division would quietly give a wrong count. The template accepts any element type, and
// kRVValueTables uses it for arrays of float and for the array of ratio texts. The result is the
// number of elements, not of bytes.
template<typename T, int N>
constexpr qint32 countOf(const T (&)[N])
{
    // The length comes from the type alone and no element is read. That is why it can be asked of
    // an array of QString that is still waiting for its dynamic initialisation. For the delay
    // table it yields 7203 and for the Tarvo frequencies 121.
    return N;
}

} // namespace

namespace RVTransformConstants {

// Name, numbers, texts, count, offset.
const RVValueTable kRVValueTables[kRVValueTableCount] = {
    {QStringLiteral("ZrqGains"), kZrqGains, nullptr, countOf(kZrqGains), 0},
    {QStringLiteral("ZrqDelays"), kZrqDelays.entries, nullptr, countOf(kZrqDelays.entries), 0},
    {QStringLiteral("ZrqDelayUnits"), nullptr, kZRQDelayUnits, kRVDelayUnitCount, 0},
    {QStringLiteral("TarvoVolumes"), kTarvoVolumes, nullptr, countOf(kTarvoVolumes), 0},
    {QStringLiteral("TarvoFrequencies"), kTarvoFrequencies.entries, nullptr,
        countOf(kTarvoFrequencies.entries), 0},
    {QStringLiteral("TarvoQs"), kTarvoQs, nullptr, countOf(kTarvoQs), 0},
    {QStringLiteral("TarvoSlopes"), kTarvoSlopes, nullptr, countOf(kTarvoSlopes), 0},
    {QStringLiteral("TarvoOvertemps"), kTarvoOvertemps, nullptr, countOf(kTarvoOvertemps), 0},
    {QStringLiteral("Dedazir2SleepTimeouts"), kSleepTimeouts, nullptr, countOf(kSleepTimeouts), 0},
    {QStringLiteral("Dedazir2InactiveTimeouts"), kInactiveTimeouts, nullptr,
        countOf(kInactiveTimeouts), 0},
    {QStringLiteral("Dedazir2SaverTimeouts"), kInactiveTimeouts, nullptr,
        countOf(kInactiveTimeouts), 2},
    {QStringLiteral("Dedazir2LoadMonFrequencies"), kLoadMonFrequencies, nullptr,
        countOf(kLoadMonFrequencies), 0},
    {QStringLiteral("Dedazir2LoadMonLevels"), kLoadMonLevels, nullptr, countOf(kLoadMonLevels), 0},
    {QStringLiteral("Dedazir2LogAvgIntervals"), kLogAvgIntervals, nullptr,
        countOf(kLogAvgIntervals), 0},
    {QStringLiteral("ZrqCompRatios"), kCompRatios, nullptr, countOf(kCompRatios), 0},
    {QStringLiteral("ZrqCompRatioStrings"), nullptr, kRVCompressorRatioStrings, countOf(kRVCompressorRatioStrings),
        0},
};

// Name, key, class, unit (null for none), precision, resolution, allowsMilli, allowsKilo,
// linear, options.

// clang-format off
const RVTransformDescr kRVTransformDescrs[kRVTransformNameCount] = {
    {RVTransformIdentity, QStringLiteral(""), QStringLiteral("RVTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("")},
    {RVTransformTarvodB, QStringLiteral("dBGain"), QStringLiteral("RVAffineTransformer"), QStringLiteral("dB"), 1, -1, 0, 0, 1, QStringLiteral("a: 0.5, b: -105")},
    {RVTransformZrqGain, QStringLiteral("zrqGain"), QStringLiteral("RVStemTransformer"), QStringLiteral("dB"), 1, -1, 0, 0, 1, QStringLiteral("table: ZrqGains")},
    {RVTransformZrqDelay, QStringLiteral("zrqDelay"), QStringLiteral("RVStemTransformer"), QString(), 2, -1, 0, 0, 1, QStringLiteral("table: ZrqDelays, units: ZrqDelayUnits")},
    {RVTransformTarvoDelay, QStringLiteral("delay"), QStringLiteral("TarvoDelayTransformer"), QString(), 2, -1, 0, 0, 1, QStringLiteral("")},
    {RVTransformDedazir2Delay, QStringLiteral("mk2Delay"), QStringLiteral("Dedazir2DelayTransformer"), QString(), 2, -1, 0, 0, 1, QStringLiteral("")},
    {RVTransformTarvoVolume, QStringLiteral("dBVolume"), QStringLiteral("RVStemTransformer"), QStringLiteral("dB"), 1, -1, 0, 0, 0, QStringLiteral("table: TarvoVolumes")},
    {RVTransformTarvodBFS, QStringLiteral("dBFS"), QStringLiteral("RVAffineTransformer"), QStringLiteral("dBFS"), 1, -1, 0, 0, 1, QStringLiteral("a: 6, b: -90")},
    {RVTransformSCPdBFS, QStringLiteral("scpdBFS"), QStringLiteral("RVAffineTransformer"), QStringLiteral("dBFS"), 1, -1, 0, 0, 1, QStringLiteral("a: 1, b: -126")},
    {RVTransformProtectLevel, QStringLiteral("ptLvl"), QStringLiteral("RVAffineTransformer"), QStringLiteral("dBFS"), 1, -1, 0, 0, 1, QStringLiteral("a: -0.1176470588, b: 0")},
    {RVTransformZrqdBFS, QStringLiteral("zrqdBFS"), QStringLiteral("RVAffineTransformer"), QStringLiteral("dBFS"), 1, -1, 0, 0, 1, QStringLiteral("a: 0.2352941176, b: -60")},
    {RVTransformEQFreq, QStringLiteral("eqFreq"), QStringLiteral("RVStemTransformer"), QStringLiteral("Hz"), 0, 3, 0, 1, 0, QStringLiteral("table: TarvoFrequencies")},
    {RVTransformEQGain, QStringLiteral("eqGain"), QStringLiteral("RVAffineTransformer"), QStringLiteral("dB"), 1, -1, 0, 0, 1, QStringLiteral("a: 0.5, b: -18")},
    {RVTransformEQQ, QStringLiteral("eqQ"), QStringLiteral("RVStemTransformer"), QString(), 0, 2, 0, 0, 0, QStringLiteral("table: TarvoQs, reverse: 1")},
    {RVTransformEQSlope, QStringLiteral("eqSlope"), QStringLiteral("RVStemTransformer"), QStringLiteral("dB"), 0, -1, 0, 0, 0, QStringLiteral("table: TarvoSlopes,")},
    {RVTransformProtectThreshold, QStringLiteral("ptThre"), QStringLiteral("RVLogdBTransformer"), QStringLiteral("dB"), 3, -1, 0, 0, 0, QStringLiteral("initialFactor: 2, bitCount: 24, mindBValue: -120")},
    {RVTransformProtectGain, QStringLiteral("ptGain"), QStringLiteral("RVLogdBTransformer"), QStringLiteral("dB"), 3, -1, 0, 0, 0, QStringLiteral("initialFactor: 1024, bitCount: 24, mindBValue: 0")},
    {RVTransformProtectAttack, QStringLiteral("ptAtk"), QStringLiteral("RVReverseTransformer"), QStringLiteral("ms"), 4, -1, 0, 0, 0, QStringLiteral("a: 48, b: 8388607, minimum: 4, maximum: 174762645")},
    {RVTransformProtectRelease, QStringLiteral("ptRel"), QStringLiteral("RVReverseTransformer"), QStringLiteral("ms"), 4, -1, 0, 0, 0, QStringLiteral("a: 48, b: 8388607, minimum: 4, maximum: 174762645")},
    {RVTransformVolt, QStringLiteral("volt"), QStringLiteral("RVTransformer"), QStringLiteral("V"), 0, -1, 0, 0, 0, QStringLiteral("")},
    {RVTransformDegree, QStringLiteral("degree"), QStringLiteral("RVTransformer"), QStringLiteral("°C"), 0, -1, 0, 0, 0, QStringLiteral("")},
    {RVTransformOvertemp, QStringLiteral("overtemp"), QStringLiteral("RVStemTransformer"), QStringLiteral("°C"), 0, -1, 0, 0, 0, QStringLiteral("table: TarvoOvertemps")},
    {RVTransformTarvoPatch, QStringLiteral("8bitsString"), QStringLiteral("RVBinaryTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("bitCount: 8")},
    {RVTransformdB16, QStringLiteral("dB16"), QStringLiteral("RVLogdBTransformer"), QStringLiteral("dB"), 0, -1, 0, 0, 0, QStringLiteral("")},
    {RVTransformdB16Rev, QStringLiteral("dB16Rev"), QStringLiteral("RVLogdBTransformer"), QStringLiteral("dB"), 0, -1, 0, 0, 0, QStringLiteral("reverse: 1")},
    {RVTransformTarvoMs, QStringLiteral("ms"), QStringLiteral("RVAffineTransformer"), QStringLiteral("ms"), 1, -1, 0, 0, 1, QStringLiteral("a: 0.33333333")},
    {RVTransformTarvoFeet, QStringLiteral("ft"), QStringLiteral("RVFeetTransformer"), QStringLiteral("ft"), 0, -1, 0, 0, 1, QStringLiteral("a: 0.3642")},
    {RVTransformTarvoMeter, QStringLiteral("m"), QStringLiteral("RVAffineTransformer"), QStringLiteral("m"), 1, -1, 0, 0, 1, QStringLiteral("a: 0.111")},
    {RVTransformSleepDuration, QStringLiteral("slpDuration"), QStringLiteral("RVStemDurationTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("table: Dedazir2SleepTimeouts, reverse: 1")},
    {RVTransformInactiveDuration, QStringLiteral("inaDuration"), QStringLiteral("RVStemDurationTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("table: Dedazir2InactiveTimeouts")},
    {RVTransformSaverDuration, QStringLiteral("esaDuration"), QStringLiteral("RVStemDurationTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("table: Dedazir2SaverTimeouts")},
    {RVTransformLoadMonFreq, QStringLiteral("ldMnFq"), QStringLiteral("RVStemTransformer"), QStringLiteral("Hz"), 0, -1, 0, 0, 0, QStringLiteral("table: Dedazir2LoadMonFrequencies")},
    {RVTransformLoadMonLevel, QStringLiteral("ldMnLvl"), QStringLiteral("RVStemTransformer"), QStringLiteral("V"), 1, -1, 0, 0, 0, QStringLiteral("table: Dedazir2LoadMonLevels, stringForZero: OFF")},
    {RVTransformLoadMonLimit, QStringLiteral("ldMnLim"), QStringLiteral("RVAffineTransformer"), QStringLiteral("Ω"), 1, -1, 0, 0, 0, QStringLiteral("a: 0.5")},
    {RVTransformDelayUnit, QStringLiteral("dlyUnit"), QStringLiteral("RVStringTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("localizedFormat: delayUnit_%d, count: 2")},
    {RVTransformOutMode, QStringLiteral("outMode"), QStringLiteral("RVStringTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("localizedFormat: outMode_%d, count: 3")},
    {RVTransformVeskMode, QStringLiteral("veskMode"), QStringLiteral("RVStringTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("localizedFormat: veskMode_%d, count: 3")},
    {RVTransformLogAvgDuration, QStringLiteral("avgDuration"), QStringLiteral("RVStemDurationTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("table: Dedazir2LogAvgIntervals, reverse: 1")},
    {RVTransformLinearPercent, QStringLiteral("linPercent"), QStringLiteral("RVTransformer"), QStringLiteral("%"), 0, -1, 0, 0, 1, QStringLiteral("")},
    {RVTransformImpedance, QStringLiteral("impedance"), QStringLiteral("RVAffineTransformer"), QStringLiteral("Ω"), 1, -1, 0, 0, 1, QStringLiteral("a: 0.01")},
    {RVTransformDynRatio, QStringLiteral("dynRatio"), QStringLiteral("RVRatioTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("table: ZrqCompRatios, stringTable: ZrqCompRatioStrings, reverse: 1")},
    {RVTransformDynThreshold, QStringLiteral("dynThresh"), QStringLiteral("RVAffineTransformer"), QStringLiteral("dB"), 1, -1, 0, 0, 1, QStringLiteral("a: 0.5, b: -60")},
    {RVTransformTarvoInputPatch, QStringLiteral("tarvoInputPatch"), QStringLiteral("RVPatchTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("proxyType: input, family: tarvo")},
    {RVTransformZrqInputPatch, QStringLiteral("zrqInputPatch"), QStringLiteral("RVPatchTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("proxyType: input, family: zrq")},
    {RVTransformZrqPreprocPatch, QStringLiteral("zrqPreprocPatch"), QStringLiteral("RVPatchTransformer"), QString(), 0, -1, 0, 0, 0, QStringLiteral("proxyType: preproc, family: zrq")},
};
// clang-format on

} // namespace RVTransformConstants

// Parameter paths

const RVProxyParamPath RVProxyParamPath::EmptyPath;
// Word for all children in a textual path. Neither the proxy-type keys nor the parameter keys
// below contain it, so it cannot be confused with one of them; a new key should keep clear of it.
// The spelling is lower case, and a plain QString comparison takes case into account.
const QString RVProxyParamPath::All = QStringLiteral("all");
// Prefix that announces a mask in a textual path. The colon is part of the constant, so code that
// cuts the prefix off has to remove five characters and not four. No key in the tables below
// contains a colon, which keeps a mask distinguishable from a key by its start.
const QString RVProxyParamPath::MaskIndicator = QStringLiteral("mask:");

// Key tables

namespace RVProxyParamConstants {

// One text per proxy type, in the order in which the groups of kRVProxyParamDescrs follow each
// other, from device to gpio. kRVProxyTypeClasses uses the same order, so a new type has to go
// into the same place in both arrays. The array size is fixed by kRVProxyTypeCount: an extra text
// fails to compile, but a forgotten one leaves an empty string in the last slot. A text alone does
// not say that it names a type, since "protect" is also a parameter key.
const QString kRVProxyTypeKeys[kRVProxyTypeCount] = {
    QStringLiteral("device"),
    QStringLiteral("input"),
    QStringLiteral("preproc"),
    QStringLiteral("channel"),
    QStringLiteral("eqBank"),
    QStringLiteral("channelEQ"),
    QStringLiteral("eqBand"),
    QStringLiteral("protect"),
    QStringLiteral("dynBank"),
    QStringLiteral("channelDyn"),
    QStringLiteral("dynamic"),
    QStringLiteral("gpio"),
};
// Kept outside the key array because "any" is a wildcard and not a type with parameters of its
// own. A search through kRVProxyTypeKeys does not find it, so code that accepts the wildcard has
// to compare with this constant as well.
const QString RVProxyTypeAnyKey = QStringLiteral("any");
// Text for a type without an entry in the array, likewise kept out of it so that a loop over the
// real types does not meet it. The parameter side has its own constant with the same text,
// RVPPUnknownKey; the two are separate strings and can be changed independently.
const QString RVProxyTypeUnknownKey = QStringLiteral("unknown");

// Name of the general proxy class. It is also the key under which g_RVProxyTable, at the end of
// this file, is given its first creator, so the two spellings have to stay the same for a lookup
// by this name to succeed.
const QString kRVProxyTypeClassDefault = QStringLiteral("RVProxy");
// Class name for each proxy type, slot for slot with kRVProxyTypeKeys: the channel is at index 3
// in both, as "channel" and "RVChannelProxy". Six types have no class of their own and name the
// general RVProxy, while channelDyn and dynamic share RVDynamic. The names are the kind of key
// that g_RVProxyTable is looked up with. That table starts with RVProxy alone, so each derived
// name needs its creator registered before proxies of that type can be made through it.
const QString kRVProxyTypeClasses[kRVProxyTypeCount] = {
    QStringLiteral("RVDeviceProxy"),
    QStringLiteral("RVProxy"),
    QStringLiteral("RVProxy"),
    QStringLiteral("RVChannelProxy"),
    QStringLiteral("RVProxy"),
    QStringLiteral("RVEQChannelEQ"),
    QStringLiteral("RVEQBand"),
    QStringLiteral("RVProxy"),
    QStringLiteral("RVProxy"),
    QStringLiteral("RVDynamic"),
    QStringLiteral("RVDynamic"),
    QStringLiteral("RVProxy"),
};

// Indexed by RVProxyParamName; the slots past the last name stay empty.
const QString kRVProxyParamKeys[kRVProxyParamKeysCount] = {
    QStringLiteral("proxyId"),
    QStringLiteral("serialNumber"),
    QStringLiteral("revision"),
    QStringLiteral("numberOfScenes"),
    QStringLiteral("inputs"),
    QStringLiteral("prepros"),
    QStringLiteral("channels"),
    QStringLiteral("scenes"),
    QStringLiteral("eqBanks"),
    QStringLiteral("dynBanks"),
    QStringLiteral("gpis"),
    QStringLiteral("gpos"),
    QStringLiteral("deviceID"),
    QStringLiteral("bootMode"),
    QStringLiteral("name"),
    QStringLiteral("identifying"),
    QStringLiteral("networkDelayCompens"),
    QStringLiteral("digitalMuxStatus"),
    QStringLiteral("numberOfGPIOModes"),
    QStringLiteral("gpioMode"),
    QStringLiteral("gpioStatus"),
    QStringLiteral("password"),
    QStringLiteral("passwordNew"),
    QStringLiteral("lockedFrontPanel"),
    QStringLiteral("lockedRemote"),
    QStringLiteral("standBy"),
    QStringLiteral("analogFallback"),
    QStringLiteral("digitalSync"),
    QStringLiteral("lcd"),
    QStringLiteral("overmute"),
    QStringLiteral("solo"),
    QStringLiteral("shouldMuteWhenUnsolo"),
    QStringLiteral("delayUnit"),
    QStringLiteral("bridgeMode"),
    QStringLiteral("setupNumber"),
    QStringLiteral("setupMode"),
    QStringLiteral("veskMode"),
    QStringLiteral("mainFirmwareVersion"),
    QStringLiteral("prsFirmwareVersion"),
    QStringLiteral("dspFirmwareVersion"),
    QStringLiteral("bootFirmwareVersion"),
    QStringLiteral("boot2FirmwareVersion"),
    QStringLiteral("dataVersion"),
    QStringLiteral("sceneVersion"),
    QStringLiteral("load"),
    QStringLiteral("mainFirmwareUpdateStatus"),
    QStringLiteral("dspFirmwareUpdateStatus"),
    QStringLiteral("sceneNumber"),
    QStringLiteral("mainsAVoltage"),
    QStringLiteral("mainsBVoltage"),
    QStringLiteral("supAVoltage"),
    QStringLiteral("supBVoltage"),
    QStringLiteral("supAMainsError"),
    QStringLiteral("supBMainsError"),
    QStringLiteral("supAOutVoltageError"),
    QStringLiteral("supBOutVoltageError"),
    QStringLiteral("supAOvertemp"),
    QStringLiteral("supBOvertemp"),
    QStringLiteral("fan1NotRotated"),
    QStringLiteral("fan2NotRotated"),
    QStringLiteral("fan3NotRotated"),
    QStringLiteral("ampProtect"),
    QStringLiteral("power"),
    QStringLiteral("mutingOutput"),
    QStringLiteral("limitingOutput"),
    QStringLiteral("activeEQBankId"),
    QStringLiteral("activeDynBankId"),
    QStringLiteral("lockAskPassword"),
    QStringLiteral("lockMuteAvailable"),
    QStringLiteral("lockReadOnly"),
    QStringLiteral("inactiveTimeout"),
    QStringLiteral("sleepTimeout"),
    QStringLiteral("editingLuminosity"),
    QStringLiteral("inactiveLuminosity"),
    QStringLiteral("alertLuminosity"),
    QStringLiteral("tintColor"),
    QStringLiteral("tintColorFactoryIndex"),
    QStringLiteral("tintColorDependsOnGroup"),
    QStringLiteral("preferredRemoteClient"),
    QStringLiteral("outputMode"),
    QStringLiteral("danteLatency"),
    QStringLiteral("dantePortMode"),
    QStringLiteral("logAvgInterval"),
    QStringLiteral("energySaverEnabled"),
    QStringLiteral("energySaverMute"),
    QStringLiteral("energySaverInterval"),
    QStringLiteral("energySaverThreshold"),
    QStringLiteral("energySaverInLevel"),
    QStringLiteral("level"),
    QStringLiteral("gain"),
    QStringLiteral("delay"),
    QStringLiteral("inpatch"),
    QStringLiteral("eqOn"),
    QStringLiteral("eq"),
    QStringLiteral("strong"),
    QStringLiteral("protects"),
    QStringLiteral("bridged"),
    QStringLiteral("frontPanelGain"),
    QStringLiteral("mute"),
    QStringLiteral("volume"),
    QStringLiteral("headroom"),
    QStringLiteral("shelf"),
    QStringLiteral("arrayEQLow"),
    QStringLiteral("arrayEQHigh"),
    QStringLiteral("airAbsorption"),
    QStringLiteral("descriptor"),
    QStringLiteral("cab"),
    QStringLiteral("compressor"),
    QStringLiteral("supVoltage"),
    QStringLiteral("ampTemp"),
    QStringLiteral("avgOutputCurrent"),
    QStringLiteral("outVoltage"),
    QStringLiteral("outCurrent"),
    QStringLiteral("dispLevel"),
    QStringLiteral("protectLevel"),
    QStringLiteral("tempLevel"),
    QStringLiteral("userCompLevel"),
    QStringLiteral("orviCompLevel"),
    QStringLiteral("impedance"),
    QStringLiteral("sense"),
    QStringLiteral("peak"),
    QStringLiteral("protect"),
    QStringLiteral("highLoadAlert"),
    QStringLiteral("lowLoadAlert"),
    QStringLiteral("supOvertemp"),
    QStringLiteral("supMainsError"),
    QStringLiteral("supOutVoltageError"),
    QStringLiteral("supOnOffStatus"),
    QStringLiteral("supStartingStatus"),
    QStringLiteral("ampDCOutAlert"),
    QStringLiteral("ampOvertemp"),
    QStringLiteral("ampOvercurrent"),
    QStringLiteral("dspOutLevel"),
    QStringLiteral("vceq1"),
    QStringLiteral("vceq2"),
    QStringLiteral("vceq3"),
    QStringLiteral("vceqTemp"),
    QStringLiteral("speakerVCA"),
    QStringLiteral("ampVCA"),
    QStringLiteral("vcaTempTrigger"),
    QStringLiteral("vcaInterTrigger"),
    QStringLiteral("vcaPhysioTrigger"),
    QStringLiteral("vcaTemp2Trigger"),
    QStringLiteral("vcaPkLim1Trigger"),
    QStringLiteral("vcaPkLim2Trigger"),
    QStringLiteral("loadMonMode"),
    QStringLiteral("loadMonFrequency"),
    QStringLiteral("loadMonLevel"),
    QStringLiteral("loadMonHighLimit"),
    QStringLiteral("loadMonLowLimit"),
    QStringLiteral("preprocEQs"),
    QStringLiteral("channelsBands"),
    QStringLiteral("bands"),
    QStringLiteral("on"),
    QStringLiteral("type"),
    QStringLiteral("frequency"),
    QStringLiteral("Q"),
    QStringLiteral("slope"),
    QStringLiteral("used"),
    QStringLiteral("threshold"),
    QStringLiteral("attack"),
    QStringLiteral("relese"),
    QStringLiteral("inputDyns"),
    QStringLiteral("outputDyns"),
    QStringLiteral("dynamics"),
    QStringLiteral("knee"),
    QStringLiteral("ratio"),
    QStringLiteral("gpioType"),
    QStringLiteral("function"),
    QStringLiteral("param1"),
    QStringLiteral("param2"),
    QStringLiteral("polarity"),
};
// Word for the parent of a proxy. It is a separate constant because it names a relation between
// proxies and not a parameter: kRVProxyParamKeys has no such text, so a lookup there fails and
// this word has to be tested for on its own.
const QString RVPPParentKey = QStringLiteral("parent");
// Same text as the first entry of kRVProxyTypeKeys, yet a constant of its own, as it belongs to
// the parameter words. The text alone therefore does not tell whether a proxy type or this word is
// meant; the place where it stands has to decide. If the spelling changes in one of the two, the
// other does not follow.
const QString RVPPDeviceKey = QStringLiteral("device");
// Text for a parameter that has no key. It is absent from kRVProxyParamKeys, so turning it back
// into a parameter name through that table finds nothing. The unused slots at the end of that
// table are empty strings and do not hold this text.
const QString RVPPUnknownKey = QStringLiteral("unknown");
// Short key for an identifier. It must not be mixed up with "proxyId", the key of RVPPProxyID in
// the table above, or with "deviceID", which is a parameter that the device records describe
// separately. All three differ in a comparison of whole strings.
const QString RVIdKey = QStringLiteral("id");

// One text per handler type, and the order has to be that of the RVHandlerType enumerators because
// the texts carry no number. The descriptors below refer to these handlers, for example
// RVHandlerTypeLoad for the bridge mode and RVHandlerTypeScenes for the scene number. The two
// firmware handlers are not named by any descriptor: the firmware update status parameters are
// given to the global handler. A text left out would shift those after it and leave an empty
// string in the last slot.
const QString kRVHandlerTypeKeys[kRVHandlerTypeCount] = {
    QStringLiteral("none"),
    QStringLiteral("globalSettings"),
    QStringLiteral("muteSolo"),
    QStringLiteral("bulkSettings"),
    QStringLiteral("sense"),
    QStringLiteral("eq"),
    QStringLiteral("dyn"),
    QStringLiteral("loadAndSetup"),
    QStringLiteral("scenes"),
    QStringLiteral("tarvoFirmware"),
    QStringLiteral("zrqFirmware"),
    QStringLiteral("protects"),
};

// Parameter descriptors: name, proxy type, parameter family, raw type, handler, applying types,
// flag, first record of the next group. Constant data, built at compile time.

// clang-format off
const RVProxyParamDescr kRVProxyParamDescrs[kRVProxyParamDescrsCount] = {
    // Device, records 0 to 87
    {RVPPProxyID, RVProxyTypeDevice, RVParamFamilyFixed, RVRawTypeString, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 0
    {RVPPSerialNumber, RVProxyTypeDevice, RVParamFamilyConst, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 1
    {RVPPRevision, RVProxyTypeDevice, RVParamFamilyConst, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 2
    {RVPPNumberOfScenes, RVProxyTypeDevice, RVParamFamilyConst, RVRawTypeInt, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 3
    {RVPPInputs, RVProxyTypeDevice, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 4
    {RVPPPrepros, RVProxyTypeDevice, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 5
    {RVPPChannels, RVProxyTypeDevice, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 6
    {RVPPScenes, RVProxyTypeDevice, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 7
    {RVPPEQBanks, RVProxyTypeDevice, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 8
    {RVPPDynBanks, RVProxyTypeDevice, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 9
    {RVPPGPIs, RVProxyTypeDevice, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 10
    {RVPPGPOs, RVProxyTypeDevice, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 11
    {RVPPDeviceID, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNameAndID, 0, 88}, // 12
    {RVPPBootMode, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 13
    {RVPPName, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNameAndID, 0, 88}, // 14
    {RVPPIdentifying, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeNone, 1, 88}, // 15
    {RVPPNetworkDelayCompens, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeTime, RVHandlerTypeGlobal, RVApplyingTypeInputSetting, 1, 88}, // 16
    {RVPPDigitalMuxStatus, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeInputSetting, 0, 88}, // 17
    {RVPPNumberOfGPIOModes, RVProxyTypeDevice, RVParamFamilyConst, RVRawTypeInt, RVHandlerTypeNone, RVApplyingTypeNone, 0, 88}, // 18
    {RVPPGPIOMode, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 19
    {RVPPGPIOStatus, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 20
    {RVPPPassword, RVProxyTypeDevice, RVParamFamilySecurity, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 21
    {RVPPNewPassword, RVProxyTypeDevice, RVParamFamilySecurity, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 22
    {RVPPLockedFrontPanel, RVProxyTypeDevice, RVParamFamilySecurity, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 23
    {RVPPLockedRemote, RVProxyTypeDevice, RVParamFamilySecurity, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 24
    {RVPPStandBy, RVProxyTypeDevice, RVParamFamilySecurity, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeNone, 1, 88}, // 25
    {RVPPAnalogFallback, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeNone, 1, 88}, // 26
    {RVPPDigitalSync, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeNone, 1, 88}, // 27
    {RVPPLCD, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 28
    {RVPPOvermute, RVProxyTypeDevice, RVParamFamilyMute, RVRawTypeBool, RVHandlerTypeMuteSolo, RVApplyingTypeMute, 1, 88}, // 29
    {RVPPSolo, RVProxyTypeDevice, RVParamFamilyMute, RVRawTypeBool, RVHandlerTypeMuteSolo, RVApplyingTypeMute, 1, 88}, // 30
    {RVPPShouldMuteWhenUnsolo, RVProxyTypeDevice, RVParamFamilyMute, RVRawTypeBool, RVHandlerTypeMuteSolo, RVApplyingTypeMute, 0, 88}, // 31
    {RVPPDelayUnit, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeRaw, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 32
    {RVPPBridgeMode, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeRaw, RVHandlerTypeLoad, RVApplyingTypeSetup, 0, 88}, // 33
    {RVPPSetupNumber, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeInt, RVHandlerTypeLoad, RVApplyingTypeSetup, 0, 88}, // 34
    {RVPPSetupMode, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeRaw, RVHandlerTypeLoad, RVApplyingTypeSetup, 0, 88}, // 35
    {RVPPVeskMode, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeRaw, RVHandlerTypeLoad, RVApplyingTypeSetup, 0, 88}, // 36
    {RVPPMainFirmwareVersion, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 37
    {RVPPPrsFirmwareVersion, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 38
    {RVPPDSPFirmwareVersion, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 39
    {RVPPBootFirmwareVersion, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 40
    {RVPPBoot2FirmwareVersion, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 41
    {RVPPDataVersion, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 42
    {RVPPSceneVersion, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 88}, // 43
    {RVPPLoad, RVProxyTypeDevice, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeLoad, RVApplyingTypeSetup, 0, 88}, // 44
    {RVPPMainFirmwareUpdateStatus, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeNone, 1, 88}, // 45
    {RVPPDSPFirmwareUpdateStatus, RVProxyTypeDevice, RVParamFamilyNone, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeNone, 1, 88}, // 46
    {RVPPSceneNumber, RVProxyTypeDevice, RVParamFamilyScene, RVRawTypeInt, RVHandlerTypeScenes, RVApplyingTypeNone, 0, 88}, // 47
    {RVPPMainsAVoltage, RVProxyTypeDevice, RVParamFamilyVoltage, RVRawTypeVoltage, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 48
    {RVPPMainsBVoltage, RVProxyTypeDevice, RVParamFamilyVoltage, RVRawTypeVoltage, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 49
    {RVPPSupAVoltage, RVProxyTypeDevice, RVParamFamilyVoltage, RVRawTypeVoltage, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 50
    {RVPPSupBVoltage, RVProxyTypeDevice, RVParamFamilyVoltage, RVRawTypeVoltage, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 51
    {RVPPSupAMainsError, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 52
    {RVPPSupBMainsError, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 53
    {RVPPSupAOutVoltageError, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 54
    {RVPPSupBOutVoltageError, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 55
    {RVPPSupAOvertemp, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 56
    {RVPPSupBOvertemp, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 57
    {RVPPFan1NotRotated, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 58
    {RVPPFan2NotRotated, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 59
    {RVPPFan3NotRotated, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 60
    {RVPPAmpProtect, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 61
    {RVPPPower, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 62
    {RVPPMutingOutput, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 63
    {RVPPLimitingOutput, RVProxyTypeDevice, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 88}, // 64
    {RVPPActiveEQBankId, RVProxyTypeDevice, RVParamFamilyEQ, RVRawTypeInt, RVHandlerTypeEQ, RVApplyingTypeEQ, 0, 88}, // 65
    {RVPPActiveDynBankId, RVProxyTypeDevice, RVParamFamilyDynamic, RVRawTypeInt, RVHandlerTypeDyn, RVApplyingTypeDyn, 0, 88}, // 66
    {RVPPLockAskPassword, RVProxyTypeDevice, RVParamFamilySecurity, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 67
    {RVPPLockMuteAvailable, RVProxyTypeDevice, RVParamFamilySecurity, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 68
    {RVPPLockReadOnly, RVProxyTypeDevice, RVParamFamilySecurity, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 69
    {RVPPInactiveTimeout, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeRaw, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 70
    {RVPPSleepTimeout, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeRaw, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 71
    {RVPPEditingLuminosity, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 72
    {RVPPInactiveLuminosity, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 73
    {RVPPAlertLuminosity, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 74
    {RVPPTintColor, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeColor, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 75
    {RVPPTintColorFactoryIndex, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 76
    {RVPPTintColorDependsOnGroup, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 77
    {RVPPPreferredRemoteClient, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeString, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 78
    {RVPPOutputMode, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeRaw, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 79
    {RVPPDanteLatency, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 80
    {RVPPDantePortMode, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 81
    {RVPPLogAvgInterval, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeRaw, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 82
    {RVPPEnergySaverEnabled, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 83
    {RVPPEnergySaverMute, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 84
    {RVPPEnergySaverInterval, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeRaw, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 85
    {RVPPEnergySaverThreshold, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeDB, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 86
    {RVPPEnergySaverInLevel, RVProxyTypeDevice, RVParamFamilySetting, RVRawTypeDB, RVHandlerTypeGlobal, RVApplyingTypeDeviceSetting, 0, 88}, // 87
    // Input, records 88 to 91
    {RVPPName, RVProxyTypeInput, RVParamFamilyFixed, RVRawTypeString, RVHandlerTypeNone, RVApplyingTypeNone, 0, 92}, // 88
    {RVPPLevel, RVProxyTypeInput, RVParamFamilyLevel, RVRawTypeDB, RVHandlerTypeSense, RVApplyingTypeNone, 1, 92}, // 89
    {RVPPGain, RVProxyTypeInput, RVParamFamilyLevel, RVRawTypeDB, RVHandlerTypeGlobal, RVApplyingTypeInputSetting, 1, 92}, // 90
    {RVPPDelay, RVProxyTypeInput, RVParamFamilyLevel, RVRawTypeTime, RVHandlerTypeGlobal, RVApplyingTypeInputSetting, 1, 92}, // 91
    // Preproc, records 92 to 95
    {RVPPName, RVProxyTypePreproc, RVParamFamilyFixed, RVRawTypeString, RVHandlerTypeNone, RVApplyingTypeNone, 0, 96}, // 92
    {RVPPInpatch, RVProxyTypePreproc, RVParamFamilySetting, RVRawTypeMask, RVHandlerTypeBulk, RVApplyingTypeInpatch, 0, 96}, // 93
    {RVPPEQOn, RVProxyTypePreproc, RVParamFamilyEQ, RVRawTypeBool, RVHandlerTypeEQ, RVApplyingTypeEQ, 1, 96}, // 94
    {RVPPEQ, RVProxyTypePreproc, RVParamFamilyEQ, RVRawTypeProxy, RVHandlerTypeEQ, RVApplyingTypeEQ, 0, 96}, // 95
    // Channel, records 96 to 160
    {RVPPName, RVProxyTypeChannel, RVParamFamilyFixed, RVRawTypeString, RVHandlerTypeNone, RVApplyingTypeNone, 0, 161}, // 96
    {RVPPStrong, RVProxyTypeChannel, RVParamFamilyFixed, RVRawTypeBool, RVHandlerTypeLoad, RVApplyingTypeNone, 0, 161}, // 97
    {RVPPProtects, RVProxyTypeChannel, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 161}, // 98
    {RVPPBridged, RVProxyTypeChannel, RVParamFamilySetup, RVRawTypeBool, RVHandlerTypeLoad, RVApplyingTypeSetup, 1, 161}, // 99
    {RVPPFrontPanelGain, RVProxyTypeChannel, RVParamFamilyGain, RVRawTypeDB, RVHandlerTypeBulk, RVApplyingTypeNone, 0, 161}, // 100
    {RVPPGain, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeDB, RVHandlerTypeBulk, RVApplyingTypeChannelSetting, 1, 161}, // 101
    {RVPPMute, RVProxyTypeChannel, RVParamFamilyMute, RVRawTypeBool, RVHandlerTypeMuteSolo, RVApplyingTypeMute, 1, 161}, // 102
    {RVPPSolo, RVProxyTypeChannel, RVParamFamilyMute, RVRawTypeBool, RVHandlerTypeMuteSolo, RVApplyingTypeMute, 1, 161}, // 103
    {RVPPShouldMuteWhenUnsolo, RVProxyTypeChannel, RVParamFamilyMute, RVRawTypeBool, RVHandlerTypeMuteSolo, RVApplyingTypeMute, 0, 161}, // 104
    {RVPPDelay, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeTime, RVHandlerTypeBulk, RVApplyingTypeChannelSetting, 1, 161}, // 105
    {RVPPVolume, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeDB, RVHandlerTypeBulk, RVApplyingTypeChannelSetting, 1, 161}, // 106
    {RVPPHeadroom, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeDB, RVHandlerTypeBulk, RVApplyingTypeChannelSetting, 1, 161}, // 107
    {RVPPShelf, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeDB, RVHandlerTypeBulk, RVApplyingTypeChannelSetting, 1, 161}, // 108
    {RVPPArrayEQLow, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeDB, RVHandlerTypeBulk, RVApplyingTypeChannelSetting, 1, 161}, // 109
    {RVPPArrayEQHigh, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeDB, RVHandlerTypeBulk, RVApplyingTypeChannelSetting, 1, 161}, // 110
    {RVPPAirAbsorption, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeDB, RVHandlerTypeBulk, RVApplyingTypeChannelSetting, 1, 161}, // 111
    {RVPPInpatch, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeMask, RVHandlerTypeBulk, RVApplyingTypeInpatch, 0, 161}, // 112
    {RVPPDescriptor, RVProxyTypeChannel, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeLoad, RVApplyingTypeSetup, 0, 161}, // 113
    {RVPPCabName, RVProxyTypeChannel, RVParamFamilySetup, RVRawTypeString, RVHandlerTypeBulk, RVApplyingTypeNone, 0, 161}, // 114
    {RVPPEQOn, RVProxyTypeChannel, RVParamFamilyEQ, RVRawTypeBool, RVHandlerTypeEQ, RVApplyingTypeEQ, 1, 161}, // 115
    {RVPPCompressor, RVProxyTypeChannel, RVParamFamilyDynamic, RVRawTypeProxy, RVHandlerTypeNone, RVApplyingTypeNone, 0, 161}, // 116
    {RVPPSupVoltage, RVProxyTypeChannel, RVParamFamilyVoltage, RVRawTypeVoltage, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 117
    {RVPPAmpTemp, RVProxyTypeChannel, RVParamFamilyTemp, RVRawTypeTemp, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 118
    {RVPPAvgOutputCurrent, RVProxyTypeChannel, RVParamFamilyCurrent, RVRawTypeCurrent, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 119
    {RVPPOutVoltage, RVProxyTypeChannel, RVParamFamilyVoltage, RVRawTypeDB, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 120
    {RVPPOutCurrent, RVProxyTypeChannel, RVParamFamilyCurrent, RVRawTypeDB, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 121
    {RVPPLevel, RVProxyTypeChannel, RVParamFamilyLevel, RVRawTypeDB, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 122
    {RVPPDispLevel, RVProxyTypeChannel, RVParamFamilyLevel, RVRawTypeDB, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 123
    {RVPPProtectLevel, RVProxyTypeChannel, RVParamFamilyLevel, RVRawTypeDB, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 124
    {RVPPTempLevel, RVProxyTypeChannel, RVParamFamilyLevel, RVRawTypeDB, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 125
    {RVPPUserCompLevel, RVProxyTypeChannel, RVParamFamilyLevel, RVRawTypeDB, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 126
    {RVPPOrviCompLevel, RVProxyTypeChannel, RVParamFamilyLevel, RVRawTypeDB, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 127
    {RVPPImpedance, RVProxyTypeChannel, RVParamFamilyLevel, RVRawTypeImpedance, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 128
    {RVPPSense, RVProxyTypeChannel, RVParamFamilyNone, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 129
    {RVPPPeak, RVProxyTypeChannel, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 130
    {RVPPProtect, RVProxyTypeChannel, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 131
    {RVPPHighLoadAlert, RVProxyTypeChannel, RVParamFamilyLoadMonitoring, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 132
    {RVPPLowLoadAlert, RVProxyTypeChannel, RVParamFamilyLoadMonitoring, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 133
    {RVPPSupOvertemp, RVProxyTypeChannel, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 134
    {RVPPSupMainsError, RVProxyTypeChannel, RVParamFamilyError, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 135
    {RVPPSupOutVoltageError, RVProxyTypeChannel, RVParamFamilyError, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 136
    {RVPPSupOnOffStatus, RVProxyTypeChannel, RVParamFamilyNone, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 137
    {RVPPSupStartingStatus, RVProxyTypeChannel, RVParamFamilyNone, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 138
    {RVPPAmpDCOutAlert, RVProxyTypeChannel, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 139
    {RVPPAmpOvertemp, RVProxyTypeChannel, RVParamFamilyAlert, RVRawTypeRaw, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 140
    {RVPPAmpOvercurrent, RVProxyTypeChannel, RVParamFamilyAlert, RVRawTypeBool, RVHandlerTypeSense, RVApplyingTypeNone, 1, 161}, // 141
    {RVPPDSPOutLevel, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 142
    {RVPPVCEQ1, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 143
    {RVPPVCEQ2, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 144
    {RVPPVCEQ3, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 145
    {RVPPVCEQTemp, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 146
    {RVPPSpeakerVCA, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 147
    {RVPPAmpVCA, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 148
    {RVPPVCATempTrigger, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 149
    {RVPPVCAInterTrigger, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 150
    {RVPPVCAPhysioTrigger, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 151
    {RVPPVCATemp2Trigger, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 152
    {RVPPVCAPkLim1Trigger, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 153
    {RVPPVCAPkLim2Trigger, RVProxyTypeChannel, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 161}, // 154
    {RVPPIdentifying, RVProxyTypeChannel, RVParamFamilySetting, RVRawTypeBool, RVHandlerTypeGlobal, RVApplyingTypeNone, 0, 161}, // 155
    {RVPPLoadMonMode, RVProxyTypeChannel, RVParamFamilyLoadMonitoring, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeLoadMonitoring, 0, 161}, // 156
    {RVPPLoadMonFrequency, RVProxyTypeChannel, RVParamFamilyLoadMonitoring, RVRawTypeFreq, RVHandlerTypeGlobal, RVApplyingTypeLoadMonitoring, 0, 161}, // 157
    {RVPPLoadMonLevel, RVProxyTypeChannel, RVParamFamilyLoadMonitoring, RVRawTypeDB, RVHandlerTypeGlobal, RVApplyingTypeLoadMonitoring, 0, 161}, // 158
    {RVPPLoadMonHighLimit, RVProxyTypeChannel, RVParamFamilyLoadMonitoring, RVRawTypeImpedance, RVHandlerTypeGlobal, RVApplyingTypeLoadMonitoring, 0, 161}, // 159
    {RVPPLoadMonLowLimit, RVProxyTypeChannel, RVParamFamilyLoadMonitoring, RVRawTypeImpedance, RVHandlerTypeGlobal, RVApplyingTypeLoadMonitoring, 0, 161}, // 160
    // EQBank, records 161 to 163
    {RVPPName, RVProxyTypeEQBank, RVParamFamilyFixed, RVRawTypeInt, RVHandlerTypeNone, RVApplyingTypeNone, 0, 164}, // 161
    {RVPPPreprocEQs, RVProxyTypeEQBank, RVParamFamilyFixed, RVRawTypeArray, RVHandlerTypeNone, RVApplyingTypeNone, 0, 164}, // 162
    {RVPPOutputEQs, RVProxyTypeEQBank, RVParamFamilyFixed, RVRawTypeArray, RVHandlerTypeNone, RVApplyingTypeNone, 0, 164}, // 163
    // ChannelEQ, records 164 to 165
    {RVPPBands, RVProxyTypeChannelEQ, RVParamFamilyFixed, RVRawTypeArray, RVHandlerTypeNone, RVApplyingTypeNone, 0, 166}, // 164
    {RVPPOn, RVProxyTypeChannelEQ, RVParamFamilyEQ, RVRawTypeBool, RVHandlerTypeEQ, RVApplyingTypeEQ, 1, 166}, // 165
    // EQBand, records 166 to 172
    {RVPPType, RVProxyTypeEQBand, RVParamFamilyEQ, RVRawTypeEQType, RVHandlerTypeEQ, RVApplyingTypeEQ, 0, 173}, // 166
    {RVPPFrequency, RVProxyTypeEQBand, RVParamFamilyEQ, RVRawTypeFreq, RVHandlerTypeEQ, RVApplyingTypeEQ, 1, 173}, // 167
    {RVPPQ, RVProxyTypeEQBand, RVParamFamilyEQ, RVRawTypeQ, RVHandlerTypeEQ, RVApplyingTypeEQ, 1, 173}, // 168
    {RVPPGain, RVProxyTypeEQBand, RVParamFamilyEQ, RVRawTypeDB, RVHandlerTypeEQ, RVApplyingTypeEQ, 1, 173}, // 169
    {RVPPSlope, RVProxyTypeEQBand, RVParamFamilyEQ, RVRawTypeDB, RVHandlerTypeEQ, RVApplyingTypeEQ, 1, 173}, // 170
    {RVPPUsed, RVProxyTypeEQBand, RVParamFamilyEQ, RVRawTypeBool, RVHandlerTypeEQ, RVApplyingTypeEQ, 1, 173}, // 171
    {RVPPOn, RVProxyTypeEQBand, RVParamFamilyEQ, RVRawTypeBool, RVHandlerTypeEQ, RVApplyingTypeEQ, 1, 173}, // 172
    // Protect, records 173 to 179
    {RVPPType, RVProxyTypeProtect, RVParamFamilyRemo, RVRawTypeInt, RVHandlerTypeProtects, RVApplyingTypeNone, 0, 180}, // 173
    {RVPPThreshold, RVProxyTypeProtect, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 180}, // 174
    {RVPPGain, RVProxyTypeProtect, RVParamFamilyRemo, RVRawTypeDB, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 180}, // 175
    {RVPPAttack, RVProxyTypeProtect, RVParamFamilyRemo, RVRawTypeTime, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 180}, // 176
    {RVPPRelease, RVProxyTypeProtect, RVParamFamilyRemo, RVRawTypeTime, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 180}, // 177
    {RVPPOn, RVProxyTypeProtect, RVParamFamilyRemo, RVRawTypeBool, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 180}, // 178
    {RVPPUsed, RVProxyTypeProtect, RVParamFamilyRemo, RVRawTypeBool, RVHandlerTypeProtects, RVApplyingTypeNone, 1, 180}, // 179
    // DynBank, records 180 to 182
    {RVPPName, RVProxyTypeDynBank, RVParamFamilyFixed, RVRawTypeString, RVHandlerTypeNone, RVApplyingTypeNone, 0, 183}, // 180
    {RVPPInputDynamics, RVProxyTypeDynBank, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 183}, // 181
    {RVPPOutputDynamics, RVProxyTypeDynBank, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 183}, // 182
    // ChannelDyn, records 183 to 184
    {RVPPDynamics, RVProxyTypeChannelDyn, RVParamFamilyFixed, RVRawTypeDictionary, RVHandlerTypeNone, RVApplyingTypeNone, 0, 185}, // 183
    {RVPPOn, RVProxyTypeChannelDyn, RVParamFamilyDynamic, RVRawTypeBool, RVHandlerTypeDyn, RVApplyingTypeDyn, 1, 185}, // 184
    // Dynamic, records 185 to 193
    {RVPPType, RVProxyTypeDynamic, RVParamFamilyDynamic, RVRawTypeInt, RVHandlerTypeDyn, RVApplyingTypeDyn, 0, 194}, // 185
    {RVPPOn, RVProxyTypeDynamic, RVParamFamilyDynamic, RVRawTypeBool, RVHandlerTypeDyn, RVApplyingTypeDyn, 1, 194}, // 186
    {RVPPAttack, RVProxyTypeDynamic, RVParamFamilyDynamic, RVRawTypeTime, RVHandlerTypeDyn, RVApplyingTypeDyn, 1, 194}, // 187
    {RVPPRelease, RVProxyTypeDynamic, RVParamFamilyDynamic, RVRawTypeTime, RVHandlerTypeDyn, RVApplyingTypeDyn, 1, 194}, // 188
    {RVPPThreshold, RVProxyTypeDynamic, RVParamFamilyDynamic, RVRawTypeDB, RVHandlerTypeDyn, RVApplyingTypeDyn, 1, 194}, // 189
    {RVPPUsed, RVProxyTypeDynamic, RVParamFamilyDynamic, RVRawTypeBool, RVHandlerTypeDyn, RVApplyingTypeDyn, 1, 194}, // 190
    {RVPPKnee, RVProxyTypeDynamic, RVParamFamilyDynamic, RVRawTypeInt, RVHandlerTypeDyn, RVApplyingTypeDyn, 1, 194}, // 191
    {RVPPRatio, RVProxyTypeDynamic, RVParamFamilyDynamic, RVRawTypeRatio, RVHandlerTypeDyn, RVApplyingTypeDyn, 1, 194}, // 192
    {RVPPGain, RVProxyTypeDynamic, RVParamFamilyGain, RVRawTypeDB, RVHandlerTypeDyn, RVApplyingTypeDyn, 1, 194}, // 193
    // GPIO, records 194 to 198
    {RVPPGPIOType, RVProxyTypeGPIO, RVParamFamilyFixed, RVRawTypeInt, RVHandlerTypeNone, RVApplyingTypeNone, 0, 199}, // 194
    {RVPPFunction, RVProxyTypeGPIO, RVParamFamilyGPIO, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeGPIO, 0, 199}, // 195
    {RVPPParam1, RVProxyTypeGPIO, RVParamFamilyGPIO, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeGPIO, 0, 199}, // 196
    {RVPPParam2, RVProxyTypeGPIO, RVParamFamilyGPIO, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeGPIO, 0, 199}, // 197
    {RVPPPolarity, RVProxyTypeGPIO, RVParamFamilyGPIO, RVRawTypeInt, RVHandlerTypeGlobal, RVApplyingTypeGPIO, 0, 199}, // 198
};
// clang-format on

} // namespace RVProxyParamConstants

// Variant records, after the key tables

namespace {

using namespace RVProxyParamVariantDefaults;

// Turns a bit mask into the card-type flags that a variant record stores, so that the table can
// give masks as numbers. Most records pass kCardTypes; a few restrict the cards, such as 0x11 for
// the Tarvo device ID, which sets bits 0 and 4, and 0x10 for the Dedazir2 digital mux status,
// which sets bit 4 alone. The bits are taken over as they are, with no check that each belongs to
// a card type.
constexpr RVCardTypes cards(int bits)
{
    // QFlags does not convert from a plain int by itself, which protects against mixing up flag
    // types. QFlag is Qt's carrier for such a number, and passing through it states that the
    // conversion is intended.
    return RVCardTypes(QFlag(bits));
}

// Scope letters: R readable, E editable, O editable offline, S saved, N notifies, M meter,
// L logged, A alerts.
constexpr RVProxyParamScopes S(const char* letters)
{
    // Collects the bits as a plain int, because joining enumerators with the or operator yields a
    // number. It starts at zero, and zero is a valid result: an empty string means a record
    // without any scope, as for the EQ band containers and for the type of a protect.
    int scopes = 0;
    // Walks the text up to its closing zero character, so the argument has to be a real C string
    // and not null. Since bits are only ever added, neither the order of the letters nor a
    // repeated letter changes the result: "RNML" and "LMNR" are equal. The table keeps to one
    // order for easier reading, which is a habit and not a requirement.
    for (; *letters; ++letters) {
        // Each letter stands for one bit and implies no other. A record that is to be editable
        // both on a connected device and offline has to name both E and O. Every case ends in a
        // break; without it a letter would also set the bits of the cases after it.
        switch (*letters) {
        // Readable is not taken for granted. The Zrq password record has the scope "E" alone, so
        // it can be set but is not offered for reading, and the Zrq device ID has "OSN", again
        // without R. Leaving the letter out is how a record expresses that.
        case 'R':
            scopes |= RVProxyParamScopeReadable;
            break;
        // Editable says nothing about reading or about offline use. The Zrq front panel gain,
        // "RSNL", can be read but has no E, while the channel gain next to it, "REOSNL", has it.
        // The Zrq remote lock, "RESNL", has E but not O.
        case 'E':
            scopes |= RVProxyParamScopeEditable;
            break;
        // Offline editing is a separate permission from E, and some records have it without E. The
        // Tarvo device ID and the Zrq firmware versions are "ROSN": the value can be set while
        // working offline and is otherwise treated as read-only. Testing E alone would therefore
        // miss them.
        case 'O':
            scopes |= RVProxyParamScopeEditableOffline;
            break;
        // Saved is independent of the editing letters. The serial number of Zrq, "RS", is kept
        // although it cannot be edited. The active EQ bank of Tarvo has "S" as its whole scope.
        // Conversely, the quickly changing values marked with M in this table carry no S in their
        // scope texts.
        case 'S':
            scopes |= RVProxyParamScopeSaved;
            break;
        // Many records that can change have this letter, but it is not implied by E. The Dedazir2
        // energy saver settings and the logging interval are "REOS" and so do not ask for
        // notification, whereas the EQ band values are "REOSN". When a setting seems not to update
        // its observers, this letter is one place to look.
        case 'N':
            scopes |= RVProxyParamScopeNotifies;
            break;
        // Marks a value as a meter. In the scope texts of the table M comes together with N, as in
        // "RNML" for the input and channel levels of Zrq or "NM" for its channel sense, and
        // without S. The identify flags of the channels, "RENM" and "ENM", are treated as meters
        // too, although they can be edited.
        case 'M':
            scopes |= RVProxyParamScopeMeter;
            break;
        // Logging is chosen record by record. The Zrq channel gain, delay and descriptor are
        // "REOSNL", while its EQ band values stop at "REOSN" and are left out of the log. In the
        // scope texts written in the table L comes with N, but the code here does not enforce it.
        case 'L':
            scopes |= RVProxyParamScopeLogged;
            break;
        // Sets the alerts bit and, like the other letters, nothing more. A record that should also
        // notify or be logged when its alert changes has to spell N and L too. The bit belongs to
        // the scopes and is separate from the parameter family RVParamFamilyAlert in
        // kRVProxyParamDescrs, so setting one does not set the other.
        case 'A':
            scopes |= RVProxyParamScopeAlerts;
            break;
        // A character outside the eight letters adds no bit and the loop goes on with the next
        // one. Lower-case letters end up here as well, because the comparison is by exact
        // character. A mistyped scope therefore gives no compile error and shows itself only as a
        // record that lacks the scope.
        default:
            break;
        }
    }
    // The same passage through QFlag as in cards, from the collected number to the flag type of
    // the record. For the text "REOSNL" the result holds six bits, and for an empty text it holds
    // none, which a test for any scope reports as false.
    return RVProxyParamScopes(QFlag(scopes));
}

} // namespace

namespace RVProxyParamConstants {

// Fields: name, proxy type, child-id mask, family, card types, minimum and maximum revision,
// default integer, default text, minimum, maximum, transform, scopes, first record of the next
// family, end of the proxy-type group. Records without device data take the values of
// RVProxyParamVariantDefaults.h by name.

// clang-format off
const RVProxyParamVariantDescr kRVProxyParamVariantDescrs[kRVProxyParamVariantDescrsCount] = {
    // Tarvo, Device group
    {RVPPSerialNumber, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 98, 33}, // 0
    {RVPPRevision, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 1
    {RVPPInputs, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kTarvoInputCount, QString(), kContainerMinimum, kContainerMaximum, kContainerTransform, kContainerScopes, 98, 33}, // 2
    {RVPPChannels, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kTarvoChannelCount, QString(), kContainerMinimum, kContainerMaximum, kContainerTransform, kContainerScopes, 98, 33}, // 3
    {RVPPNumberOfScenes, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 4
    {RVPPEQBanks, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 1, QString(), 0, 0, RVTransformIdentity, S(""), 98, 33}, // 5
    {RVPPDeviceID, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(0x11), kMinRevision, kNoRevisionBound, 0, QString(), 0, 65535, RVTransformIdentity, S("ROSN"), 98, 33}, // 6
    {RVPPName, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 98, 33}, // 7
    {RVPPGPIOMode, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 8
    {RVPPGPIOStatus, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 9
    {RVPPPassword, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 98, 33}, // 10
    {RVPPNewPassword, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 98, 33}, // 11
    {RVPPLockedFrontPanel, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 12
    {RVPPLockedRemote, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 13
    {RVPPStandBy, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 14
    {RVPPAnalogFallback, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 4u, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSNL"), 98, 33}, // 15
    {RVPPDigitalSync, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 4u, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("RNML"), 98, 33}, // 16
    {RVPPLCD, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 98, 33}, // 17
    {RVPPOvermute, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 18
    {RVPPSolo, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 19
    {RVPPShouldMuteWhenUnsolo, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 20
    {RVPPDelayUnit, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 21
    {RVPPBridgeMode, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 22
    {RVPPSetupNumber, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 23
    {RVPPLoad, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("LOAD4_00"), 0, 8, RVTransformIdentity, S("ROSNL"), 98, 33}, // 24
    {RVPPSceneNumber, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 25
    {RVPPMainsAVoltage, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 26
    {RVPPMainsBVoltage, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 33}, // 27
    {RVPPAmpProtect, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 28
    {RVPPPower, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 29
    {RVPPMutingOutput, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 30
    {RVPPLimitingOutput, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 33}, // 31
    {RVPPActiveEQBankId, RVProxyTypeDevice, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kRevisionDisabled, kNoRevisionBound, 1, QString(), 1, 1, RVTransformIdentity, S("S"), 98, 33}, // 32
    // Tarvo, Input group
    {RVPPName, RVProxyTypeInput, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("A"), 1, 1, RVTransformIdentity, S(""), 98, 35}, // 33
    {RVPPLevel, RVProxyTypeInput, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 35}, // 34
    // Tarvo, Channel group
    {RVPPName, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 98, 82}, // 35
    {RVPPStrong, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 36
    {RVPPProtects, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 4u, kNoRevisionBound, 6, QString(), 0, 0, RVTransformIdentity, S(""), 98, 82}, // 37
    {RVPPGain, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 38
    {RVPPBridged, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 39
    {RVPPMute, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 40
    {RVPPSolo, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 41
    {RVPPShouldMuteWhenUnsolo, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 42
    {RVPPDelay, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 43
    {RVPPVolume, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 44
    {RVPPHeadroom, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 45
    {RVPPShelf, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 46
    {RVPPInpatch, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 47
    {RVPPDescriptor, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("XX00"), 4, 4, RVTransformIdentity, S("REOSNL"), 98, 82}, // 48
    {RVPPCabName, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 98, 82}, // 49
    {RVPPEQOn, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSNL"), 98, 82}, // 50
    {RVPPSupVoltage, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 51
    {RVPPAmpTemp, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 52
    {RVPPAvgOutputCurrent, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 53
    {RVPPOutVoltage, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 54
    {RVPPOutCurrent, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 55
    {RVPPSense, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 56
    {RVPPPeak, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 57
    {RVPPProtect, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 58
    {RVPPHighLoadAlert, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 59
    {RVPPLowLoadAlert, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 60
    {RVPPSupOvertemp, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 61
    {RVPPSupOutVoltageError, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 62
    {RVPPSupMainsError, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 63
    {RVPPSupOnOffStatus, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 64
    {RVPPSupStartingStatus, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 65
    {RVPPAmpDCOutAlert, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 98, 82}, // 66
    {RVPPAmpOvertemp, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 67
    {RVPPDSPOutLevel, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 68
    {RVPPVCEQ1, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 69
    {RVPPVCEQ2, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 70
    {RVPPVCEQ3, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 71
    {RVPPVCEQTemp, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 72
    {RVPPSpeakerVCA, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 73
    {RVPPAmpVCA, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 74
    {RVPPVCATempTrigger, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 75
    {RVPPVCAInterTrigger, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 76
    {RVPPVCAPhysioTrigger, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 77
    {RVPPVCATemp2Trigger, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 78
    {RVPPVCAPkLim1Trigger, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 79
    {RVPPVCAPkLim2Trigger, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 98, 82}, // 80
    {RVPPIdentifying, RVProxyTypeChannel, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("RENM"), 98, 82}, // 81
    // Tarvo, EQBank group
    {RVPPOutputEQs, RVProxyTypeEQBank, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 4, QString(), 0, 0, RVTransformIdentity, S(""), 98, 83}, // 82
    // Tarvo, ChannelEQ group
    {RVPPBands, RVProxyTypeChannelEQ, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 8, QString(), 0, 0, RVTransformIdentity, S(""), 98, 84}, // 83
    // Tarvo, EQBand group
    {RVPPType, RVProxyTypeEQBand, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 0, QString(), 0, 7, RVTransformIdentity, S("REOSN"), 98, 91}, // 84
    {RVPPFrequency, RVProxyTypeEQBand, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 0, QString(), 0, 120, RVTransformEQFreq, S("REOSN"), 98, 91}, // 85
    {RVPPQ, RVProxyTypeEQBand, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 0, QString(), 0, 40, RVTransformEQQ, S("REOSN"), 98, 91}, // 86
    {RVPPGain, RVProxyTypeEQBand, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 36, QString(), 0, 60, RVTransformEQGain, S("REOSN"), 98, 91}, // 87
    {RVPPSlope, RVProxyTypeEQBand, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kRevisionDisabled, kNoRevisionBound, 0, QString(), 0, 0, RVTransformEQSlope, S("REOSN"), 98, 91}, // 88
    {RVPPUsed, RVProxyTypeEQBand, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSN"), 98, 91}, // 89
    {RVPPOn, RVProxyTypeEQBand, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), 5u, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSN"), 98, 91}, // 90
    // Tarvo, Protect group
    {RVPPType, RVProxyTypeProtect, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 65535, QString(), 0, 65535, RVTransformIdentity, S(""), 98, 98}, // 91
    {RVPPThreshold, RVProxyTypeProtect, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 41943, QString(), 41943, 8388607, RVTransformProtectThreshold, S("REOSNL"), 98, 98}, // 92
    {RVPPGain, RVProxyTypeProtect, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 8191, QString(), 8191, 8388607, RVTransformProtectGain, S("REOSNL"), 98, 98}, // 93
    {RVPPAttack, RVProxyTypeProtect, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 210, QString(), 43, 8388607, RVTransformProtectAttack, S("REOSNL"), 98, 98}, // 94
    {RVPPRelease, RVProxyTypeProtect, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 43, QString(), 43, 8388607, RVTransformProtectRelease, S("REOSNL"), 98, 98}, // 95
    {RVPPOn, RVProxyTypeProtect, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSNL"), 98, 98}, // 96
    {RVPPUsed, RVProxyTypeProtect, kChildIDMask, RVFamilyTarvo, cards(kCardTypes), kMinRevision, kNoRevisionBound, 1, QString(), 0, 1, RVTransformIdentity, S("REOSNL"), 98, 98}, // 97
    // Zrq, Device group
    {RVPPSerialNumber, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 255, RVTransformIdentity, S("RS"), 145, 115}, // 98
    {RVPPBootMode, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("R"), 145, 115}, // 99
    {RVPPMainFirmwareVersion, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("2.00"), 4, 4, RVTransformIdentity, S("ROSN"), 145, 115}, // 100
    {RVPPDSPFirmwareVersion, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("2.00"), 4, 4, RVTransformIdentity, S("ROSN"), 145, 115}, // 101
    {RVPPPrsFirmwareVersion, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("2.00"), 4, 4, RVTransformIdentity, S("ROSN"), 145, 115}, // 102
    {RVPPMainFirmwareUpdateStatus, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S(""), 145, 115}, // 103
    {RVPPDSPFirmwareUpdateStatus, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("R"), 145, 115}, // 104
    {RVPPRevision, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, -1, QString(), 0, -1, RVTransformIdentity, S("RS"), 145, 115}, // 105
    {RVPPInputs, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 6, QString(), 0, 0, RVTransformIdentity, S(""), 145, 115}, // 106
    {RVPPPrepros, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 2, QString(), 0, 0, RVTransformIdentity, S(""), 145, 115}, // 107
    {RVPPChannels, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 3, QString(), 0, 0, RVTransformIdentity, S(""), 145, 115}, // 108
    {RVPPDeviceID, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(0x1), kMinRevision, kNoRevisionBound, 0, QString(), 0, 65535, RVTransformIdentity, S("OSN"), 145, 115}, // 109
    {RVPPName, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 255, RVTransformIdentity, S("REOSN"), 145, 115}, // 110
    {RVPPPassword, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 8, RVTransformIdentity, S("E"), 145, 115}, // 111
    {RVPPLockedRemote, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("RESNL"), 145, 115}, // 112
    {RVPPDigitalMuxStatus, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("RESN"), 145, 115}, // 113
    {RVPPSetupMode, RVProxyTypeDevice, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 1, QString(), 0, 2, RVTransformIdentity, S("RNL"), 145, 115}, // 114
    // Zrq, Input group
    {RVPPName, RVProxyTypeInput, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("Ana L"), 1, 5, RVTransformIdentity, S(""), 145, 117}, // 115
    {RVPPLevel, RVProxyTypeInput, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 255, RVTransformZrqdBFS, S("RNML"), 145, 117}, // 116
    // Zrq, Preproc group
    {RVPPName, RVProxyTypePreproc, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("L"), 1, 1, RVTransformIdentity, S("RN"), 145, 121}, // 117
    {RVPPInpatch, RVProxyTypePreproc, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 255, RVTransformZrqInputPatch, S("REOSNL"), 145, 121}, // 118
    {RVPPEQ, RVProxyTypePreproc, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 0, RVTransformIdentity, S(""), 145, 121}, // 119
    {RVPPEQOn, RVProxyTypePreproc, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSNL"), 145, 121}, // 120
    // Zrq, Channel group
    {RVPPName, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 1, QString(), 1, 1, RVTransformIdentity, S(""), 145, 134}, // 121
    {RVPPFrontPanelGain, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 36, QString(), 24, 48, RVTransformZrqGain, S("RSNL"), 145, 134}, // 122
    {RVPPGain, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 36, QString(), 0, 72, RVTransformZrqGain, S("REOSNL"), 145, 134}, // 123
    {RVPPDelay, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 2280, RVTransformZrqDelay, S("REOSNL"), 145, 134}, // 124
    {RVPPInpatch, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 3, RVTransformZrqPreprocPatch, S("REOSNL"), 145, 134}, // 125
    {RVPPDescriptor, RVProxyTypeChannel, 0x5, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("XX00"), 4, 4, RVTransformIdentity, S("REOSNL"), 145, 134}, // 126
    {RVPPDescriptor, RVProxyTypeChannel, 0x2, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("YY00"), 4, 4, RVTransformIdentity, S("REOSNL"), 145, 134}, // 127
    {RVPPCompressor, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 0, RVTransformIdentity, S(""), 145, 134}, // 128
    {RVPPLevel, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 255, RVTransformIdentity, S("RNML"), 145, 134}, // 129
    {RVPPUserCompLevel, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 255, RVTransformProtectLevel, S("RNML"), 145, 134}, // 130
    {RVPPOrviCompLevel, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 255, RVTransformProtectLevel, S("RNML"), 145, 134}, // 131
    {RVPPSense, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("NM"), 145, 134}, // 132
    {RVPPIdentifying, RVProxyTypeChannel, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("ENM"), 145, 134}, // 133
    // Zrq, ChannelEQ group
    {RVPPBands, RVProxyTypeChannelEQ, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 8, QString(), 0, 0, RVTransformIdentity, S(""), 145, 135}, // 134
    // Zrq, EQBand group
    {RVPPType, RVProxyTypeEQBand, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 1, QString(), 0, 7, RVTransformIdentity, S("REOSN"), 145, 141}, // 135
    {RVPPFrequency, RVProxyTypeEQBand, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 120, RVTransformEQFreq, S("REOSN"), 145, 141}, // 136
    {RVPPQ, RVProxyTypeEQBand, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 40, RVTransformEQQ, S("REOSN"), 145, 141}, // 137
    {RVPPGain, RVProxyTypeEQBand, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 72, RVTransformEQGain, S("REOSN"), 145, 141}, // 138
    {RVPPUsed, RVProxyTypeEQBand, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSN"), 145, 141}, // 139
    {RVPPOn, RVProxyTypeEQBand, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSN"), 145, 141}, // 140
    // Zrq, Dynamic group
    {RVPPType, RVProxyTypeDynamic, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 0, RVTransformIdentity, S(""), 145, 145}, // 141
    {RVPPOn, RVProxyTypeDynamic, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSNL"), 145, 145}, // 142
    {RVPPThreshold, RVProxyTypeDynamic, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 120, QString(), 0, 120, RVTransformDynThreshold, S("REOSN"), 145, 145}, // 143
    {RVPPRatio, RVProxyTypeDynamic, kChildIDMask, RVFamilyZrq, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 10, RVTransformDynRatio, S("REOSN"), 145, 145}, // 144
    // Dedazir2, Device group
    {RVPPSerialNumber, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 292, 218}, // 145
    {RVPPRevision, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 146
    {RVPPInputs, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDedazir2InputCount, QString(), kContainerMinimum, kContainerMaximum, kContainerTransform, kContainerScopes, 292, 218}, // 147
    {RVPPChannels, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDedazir2ChannelCount, QString(), kContainerMinimum, kContainerMaximum, kContainerTransform, kContainerScopes, 292, 218}, // 148
    {RVPPNumberOfScenes, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 149
    {RVPPEQBanks, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDedazir2EQBankCount, QString(), kContainerMinimum, kContainerMaximum, kContainerTransform, kContainerScopes, 292, 218}, // 150
    {RVPPGPIs, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDedazir2GPICount, QString(), kContainerMinimum, kContainerMaximum, kContainerTransform, kContainerScopes, 292, 218}, // 151
    {RVPPGPOs, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDedazir2GPOCount, QString(), kContainerMinimum, kContainerMaximum, kContainerTransform, kContainerScopes, 292, 218}, // 152
    {RVPPBootFirmwareVersion, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("1.0"), 0, 0, RVTransformIdentity, S("RS"), 292, 218}, // 153
    {RVPPBoot2FirmwareVersion, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33619968u, kNoRevisionBound, 0, QStringLiteral("1.0"), 0, 0, RVTransformIdentity, S("RS"), 292, 218}, // 154
    {RVPPDataVersion, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("1.0"), 0, 0, RVTransformIdentity, S("RS"), 292, 218}, // 155
    {RVPPSceneVersion, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("1.0"), 0, 0, RVTransformIdentity, S("RS"), 292, 218}, // 156
    {RVPPDeviceID, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 292, 218}, // 157
    {RVPPName, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 292, 218}, // 158
    {RVPPNumberOfGPIOModes, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 159
    {RVPPGPIOMode, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 160
    {RVPPGPIOStatus, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 161
    {RVPPNewPassword, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 292, 218}, // 162
    {RVPPPassword, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 292, 218}, // 163
    {RVPPLockedFrontPanel, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 164
    {RVPPLockedRemote, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 165
    {RVPPStandBy, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 166
    {RVPPAnalogFallback, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 167
    {RVPPDigitalMuxStatus, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(0x10), 33751040u, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSNL"), 292, 218}, // 168
    {RVPPDigitalSync, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 169
    {RVPPOvermute, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 170
    {RVPPSolo, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 171
    {RVPPShouldMuteWhenUnsolo, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 172
    {RVPPDelayUnit, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 173
    {RVPPBridgeMode, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 174
    {RVPPSetupNumber, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 175
    {RVPPVeskMode, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33554432u, kNoRevisionBound, 0, QString(), 0, 2, RVTransformVeskMode, S("REOSN"), 292, 218}, // 176
    {RVPPLoad, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("LOAD4_19"), 0, 8, RVTransformIdentity, S("ROSNL"), 292, 218}, // 177
    {RVPPSceneNumber, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 178
    {RVPPMainsAVoltage, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 179
    {RVPPMainsBVoltage, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 180
    {RVPPSupAVoltage, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 181
    {RVPPSupBVoltage, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 182
    {RVPPSupAMainsError, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 183
    {RVPPSupBMainsError, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 184
    {RVPPSupAOutVoltageError, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 185
    {RVPPSupBOutVoltageError, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 186
    {RVPPSupAOvertemp, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 187
    {RVPPSupBOvertemp, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 188
    {RVPPFan1NotRotated, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 189
    {RVPPFan2NotRotated, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 190
    {RVPPFan3NotRotated, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 191
    {RVPPAmpProtect, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 192
    {RVPPMutingOutput, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 193
    {RVPPLimitingOutput, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 194
    {RVPPActiveEQBankId, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kRevisionDisabled, kNoRevisionBound, 1, QString(), 1, 1, RVTransformIdentity, S("RS"), 292, 218}, // 195
    {RVPPTintColor, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kRevisionDisabled, kNoRevisionBound, 0, QStringLiteral("#429bff"), 7, 7, RVTransformIdentity, S("RES"), 292, 218}, // 196
    {RVPPTintColorFactoryIndex, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 197
    {RVPPTintColorDependsOnGroup, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 198
    {RVPPLockAskPassword, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 199
    {RVPPLockMuteAvailable, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 200
    {RVPPLockReadOnly, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 201
    {RVPPInactiveTimeout, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 202
    {RVPPSleepTimeout, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 203
    {RVPPEditingLuminosity, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 204
    {RVPPInactiveLuminosity, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 205
    {RVPPAlertLuminosity, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 206
    {RVPPPreferredRemoteClient, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 292, 218}, // 207
    {RVPPIdentifying, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 218}, // 208
    {RVPPOutputMode, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 218}, // 209
    {RVPPDanteLatency, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kRevisionDisabled, kNoRevisionBound, 0, QString(), 0, 1000, RVTransformIdentity, S("RES"), 292, 218}, // 210
    {RVPPDantePortMode, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kRevisionDisabled, kNoRevisionBound, 0, QString(), 0, 10, RVTransformIdentity, S("RES"), 292, 218}, // 211
    {RVPPLogAvgInterval, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33554432u, kNoRevisionBound, 0, QString(), 0, 10, RVTransformLogAvgDuration, S("REOS"), 292, 218}, // 212
    {RVPPEnergySaverEnabled, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33619968u, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOS"), 292, 218}, // 213
    {RVPPEnergySaverMute, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33619968u, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOS"), 292, 218}, // 214
    {RVPPEnergySaverInterval, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33619968u, kNoRevisionBound, 0, QString(), 0, 5, RVTransformSaverDuration, S("REOS"), 292, 218}, // 215
    {RVPPEnergySaverThreshold, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33619968u, kNoRevisionBound, 0, QString(), 70, 90, RVTransformTarvodB, S("REOS"), 292, 218}, // 216
    {RVPPEnergySaverInLevel, RVProxyTypeDevice, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33619968u, kNoRevisionBound, 0, QString(), 56, 66, RVTransformSCPdBFS, S("R"), 292, 218}, // 217
    // Dedazir2, Input group
    {RVPPName, RVProxyTypeInput, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("A"), 1, 1, RVTransformIdentity, S(""), 292, 222}, // 218
    {RVPPLevel, RVProxyTypeInput, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 222}, // 219
    {RVPPGain, RVProxyTypeInput, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33554432u, kNoRevisionBound, 210, QString(), 198, 222, RVTransformTarvodB, S("REOSN"), 292, 222}, // 220
    {RVPPDelay, RVProxyTypeInput, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33619968u, kNoRevisionBound, 0, QString(), 0, 120, RVTransformDedazir2Delay, S("REOSN"), 292, 222}, // 221
    // Dedazir2, Channel group
    {RVPPName, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 292, 272}, // 222
    {RVPPStrong, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 223
    {RVPPGain, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 224
    {RVPPBridged, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 225
    {RVPPMute, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 226
    {RVPPSolo, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 227
    {RVPPShouldMuteWhenUnsolo, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 228
    {RVPPDelay, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 229
    {RVPPVolume, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 230
    {RVPPArrayEQHigh, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 231
    {RVPPArrayEQLow, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 232
    {RVPPAirAbsorption, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kRevisionDisabled, kNoRevisionBound, 210, QString(), 198, 222, RVTransformTarvodB, S("SNL"), 292, 272}, // 233
    {RVPPInpatch, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 234
    {RVPPDescriptor, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QStringLiteral("XX00"), 4, 4, RVTransformIdentity, S("REOSNL"), 292, 272}, // 235
    {RVPPCabName, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kTextMinimumLength, kTextMaximumLength, kTransform, kScopes, 292, 272}, // 236
    {RVPPEQOn, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 237
    {RVPPDispLevel, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 238
    {RVPPTempLevel, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 239
    {RVPPProtectLevel, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 240
    {RVPPOutVoltage, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 241
    {RVPPOutCurrent, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 242
    {RVPPImpedance, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 243
    {RVPPSense, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 244
    {RVPPPeak, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 245
    {RVPPProtect, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 246
    {RVPPAmpTemp, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 247
    {RVPPHighLoadAlert, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 248
    {RVPPLowLoadAlert, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 249
    {RVPPAmpDCOutAlert, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 250
    {RVPPAmpOvertemp, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 251
    {RVPPAmpOvercurrent, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 252
    {RVPPDSPOutLevel, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 253
    {RVPPVCEQ1, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 254
    {RVPPVCEQ2, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 255
    {RVPPVCEQ3, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 256
    {RVPPVCEQTemp, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 257
    {RVPPSpeakerVCA, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 258
    {RVPPAmpVCA, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 259
    {RVPPVCATempTrigger, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 260
    {RVPPVCAInterTrigger, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 261
    {RVPPVCAPhysioTrigger, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 262
    {RVPPVCATemp2Trigger, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 263
    {RVPPVCAPkLim1Trigger, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 264
    {RVPPVCAPkLim2Trigger, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 265
    {RVPPIdentifying, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kBoolMinimum, kBoolMaximum, kTransform, kScopes, 292, 272}, // 266
    {RVPPLoadMonMode, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), 33685504u, kNoRevisionBound, 0, QString(), 0, 2, RVTransformIdentity, S("REOSN"), 292, 272}, // 267
    {RVPPLoadMonFrequency, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 268
    {RVPPLoadMonLevel, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 269
    {RVPPLoadMonHighLimit, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 270
    {RVPPLoadMonLowLimit, RVProxyTypeChannel, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 272}, // 271
    // Dedazir2, EQBank group
    {RVPPOutputEQs, RVProxyTypeEQBank, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDedazir2ChannelsBandsCount, QString(), kContainerMinimum, kContainerMaximum, kContainerTransform, kContainerScopes, 292, 273}, // 272
    // Dedazir2, ChannelEQ group
    {RVPPBands, RVProxyTypeChannelEQ, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDedazir2BandCount, QString(), kContainerMinimum, kContainerMaximum, kContainerTransform, kContainerScopes, 292, 274}, // 273
    // Dedazir2, EQBand group
    {RVPPType, RVProxyTypeEQBand, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 7, RVTransformIdentity, S("REOSN"), 292, 281}, // 274, as Tarvo 84
    {RVPPFrequency, RVProxyTypeEQBand, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 120, RVTransformEQFreq, S("REOSN"), 292, 281}, // 275, as Tarvo 85
    {RVPPQ, RVProxyTypeEQBand, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 40, RVTransformEQQ, S("REOSN"), 292, 281}, // 276, as Tarvo 86
    {RVPPGain, RVProxyTypeEQBand, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 36, QString(), 0, 60, RVTransformEQGain, S("REOSN"), 292, 281}, // 277, as Tarvo 87
    {RVPPSlope, RVProxyTypeEQBand, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kRevisionDisabled, kNoRevisionBound, 0, QString(), 0, 0, RVTransformEQSlope, S("REOSN"), 292, 281}, // 278
    {RVPPUsed, RVProxyTypeEQBand, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSN"), 292, 281}, // 279, as Tarvo 89
    {RVPPOn, RVProxyTypeEQBand, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSN"), 292, 281}, // 280, as Tarvo 90
    // Dedazir2, Protect group
    {RVPPType, RVProxyTypeProtect, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 65535, QString(), 0, 65535, RVTransformIdentity, S(""), 292, 288}, // 281, as Tarvo 91
    {RVPPThreshold, RVProxyTypeProtect, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 41943, QString(), 41943, 8388607, RVTransformProtectThreshold, S("REOSNL"), 292, 288}, // 282, as Tarvo 92
    {RVPPGain, RVProxyTypeProtect, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 8191, QString(), 8191, 8388607, RVTransformProtectGain, S("REOSNL"), 292, 288}, // 283, as Tarvo 93
    {RVPPAttack, RVProxyTypeProtect, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 210, QString(), 43, 8388607, RVTransformProtectAttack, S("REOSNL"), 292, 288}, // 284, as Tarvo 94
    {RVPPRelease, RVProxyTypeProtect, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 43, QString(), 43, 8388607, RVTransformProtectRelease, S("REOSNL"), 292, 288}, // 285, as Tarvo 95
    {RVPPOn, RVProxyTypeProtect, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 0, QString(), 0, 1, RVTransformIdentity, S("REOSNL"), 292, 288}, // 286, as Tarvo 96
    {RVPPUsed, RVProxyTypeProtect, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, 1, QString(), 0, 1, RVTransformIdentity, S("REOSNL"), 292, 288}, // 287, as Tarvo 97
    // Dedazir2, GPIO group
    {RVPPFunction, RVProxyTypeGPIO, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 292}, // 288
    {RVPPParam1, RVProxyTypeGPIO, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 292}, // 289
    {RVPPParam2, RVProxyTypeGPIO, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 292}, // 290
    {RVPPPolarity, RVProxyTypeGPIO, kChildIDMask, RVFamilyDedazir2, cards(kCardTypes), kMinRevision, kNoRevisionBound, kDefaultInt, QString(), kIntMinimum, kIntMaximum, kTransform, kScopes, 292, 292}, // 291
};
// clang-format on

} // namespace RVProxyParamConstants

// Parameter tree: the proxy factory, the shared scope lists and the Remo flag

QHash<QString, RVProxy::Creator> RVProxy::g_RVProxyTable
    = {{QStringLiteral("RVProxy"), &RVProxy::initRVProxy}};
// Dictionaries shared by the proxies, found first by device family and then by proxy type, so that
// proxies of the same kind can use one copy instead of each building its own. Both levels start
// empty and are not filled at load. The family has to be the outer key, because the same proxy
// type has different parameters in each family. Reading with the index operator of a non-const
// QHash inserts an empty entry for a missing key; a lookup that must not change the table uses
// find or value.
QHash<RVDeviceFamily, QHash<RVProxyType, RVProxy::MutualizedDictionary>>
    RVProxy::g_RVProxyMutualizedKeys;
// One flag for the whole process and not one per device or proxy, so switching it affects every
// proxy at once. It has a constant initialiser and therefore reads false even for code that runs
// while the other objects of this file are still being built. It is a plain bool without any
// locking, so threads that share it have to be coordinated by their callers.
bool RVProxy::s_remo = false;
// An empty vector with static lifetime, so that a function returning a const reference has
// something to refer to when there are no proxies. "Null" here means no elements, not an element
// that is a null pointer: a loop over it does nothing, and code has to test for emptiness before
// taking the first element. It is const, so one caller cannot fill it for the others.
const QVector<RVProxy*> RVProxy::kRVNullProxyVector;
// The same empty result for interfaces that deal in QList. QVector and QList are one type in some
// Qt releases and two different ones in others, and a reference needs an object of exactly the
// right type, so each has its own constant. References to either stay valid until the library's
// static objects are destroyed at unload.
const QList<RVProxy*> RVProxy::kRVNullProxyList;

// Named-transform registry, last: made after every table it may read, destroyed before them.
// The prototypes are made here; the registry fills on first use.
RVTransformRegistry RVTransformRegistry::s_instance;
