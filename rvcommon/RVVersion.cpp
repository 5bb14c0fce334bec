/*
 * Parses, prints, orders and packs versions made of four unsigned parts and a presence mask. The
 * parser makes one forward pass over the text and fills parts from left to right; the mask it
 * builds or is given then decides which parts are printed and compared. The ordering operators,
 * the maximum and the minimum rest on one partial comparison, while equality looks at the fields
 * directly. The functions share no state and work on values alone.
 */
#include "RVVersion.h"

#include <QStringList>

#include <limits>

namespace {

// Binary 1100, so parts 0 and 1 are present.
constexpr quint32 kShortMask = 12;

enum class CharKind { Digit, Lower, Upper, Other };

// Only ASCII digits and letters count; anything above U+00FF is never one.
CharKind kindOf(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return CharKind::Digit;
    if (u >= 'a' && u <= 'z')
        return CharKind::Lower;
    if (u >= 'A' && u <= 'Z')
        return CharKind::Upper;
    return CharKind::Other;
}

bool isAsciiAlphanumeric(QChar c)
{
    return kindOf(c) != CharKind::Other;
}

// Counts from zero: 'a' and 'A' give 0, 'c' gives 2. The character must be an ASCII letter, since
// anything else is measured from 'A' and may wrap.
quint32 letterPosition(QChar c)
{
    const ushort u = c.unicode();
    return kindOf(c) == CharKind::Lower ? quint32(u - 'a') : quint32(u - 'A');
}

// Part 0 gives 8 and part 3 gives 1; a part above 3 would make the shift count negative.
constexpr quint32 presenceBit(int part)
{
    return 1u << (3 - part);
}

} // namespace

RVVersion RVVersionMake(quint32 part0, quint32 part1, quint32 part2, quint32 part3, quint32 mask)
{
    RVVersion version;
    version.parts[0] = part0;
    version.parts[1] = part1;
    version.parts[2] = part2;
    version.parts[3] = part3;
    version.mask = mask;
    return version;
}

RVVersion RVVersionMakeShort(quint32 part0, quint32 part1)
{
    return RVVersionMake(part0, part1, 0, 0, kShortMask);
}

bool RVVersionIsValid(const RVVersion& version)
{
    return version.mask != 0;
}

// Each round of the part loop reads a run of digits, then a run of letters, then skips to the next
// part, and all rounds share pos. With mask 0, "2.5b3" gives 2 and 5, then b puts 1 into part 2
// and the 3 extends it to 13, so the parts are 2, 5, 13, 0 and the mask is 14.
RVVersion RVVersionFromString(const QString& text, quint32 wantedMask)
{
    RVVersion version;
    if (text.isEmpty())
        return version;

    const bool autoMode = wantedMask == 0;
    const bool letterToPart2 = autoMode || (wantedMask & presenceBit(2));
    const bool letterToPart3 = !letterToPart2 && (wantedMask & presenceBit(3));
    version.mask = wantedMask;

    const int length = text.size();
    int pos = 0;
    while (pos < length && kindOf(text.at(pos)) != CharKind::Digit)
        ++pos;
    // Text without a digit is read from its last character, which keeps text.at(pos) in range:
    // "rc" with mask 0 gives part 2 the value 2 and the mask 2.
    if (pos == length)
        pos = length - 1;

    for (int part = 0; part < 4; ++part) {
        // An unwanted part consumes no text, so with mask 9 "3.7" puts 3 in part 0 and 7 in part
        // 3.
        if (!autoMode && !(wantedMask & presenceBit(part)))
            continue;

        if (kindOf(text.at(pos)) == CharKind::Digit) {
            // Nonzero only when an earlier letter has already filled this part; the digits are
            // then appended to that value.
            quint32 value = version.parts[part];
            while (pos < length && kindOf(text.at(pos)) == CharKind::Digit) {
                const quint32 digit = quint32(text.at(pos).unicode() - '0');
                // A part that does not fit 32 bits makes the whole version invalid.
                if (value > (std::numeric_limits<quint32>::max() - digit) / 10u)
                    return RVVersion();
                value = value * 10u + digit;
                ++pos;
            }
            version.parts[part] = value;
            if (autoMode)
                version.mask |= presenceBit(part);
            // The loop must end with the text, because the next round reads text.at(pos) without a
            // range check.
            if (pos == length)
                return version;
        }

        // Each letter of a run overwrites the candidate, so the last one counts: "rc" stores 2,
        // the position of c.
        bool hasPart2 = false;
        bool hasPart3 = false;
        quint32 candidate2 = 0;
        quint32 candidate3 = 0;
        while (pos < length) {
            const CharKind kind = kindOf(text.at(pos));
            if (kind != CharKind::Lower && kind != CharKind::Upper)
                break;
            if (letterToPart2) {
                candidate2 = letterPosition(text.at(pos));
                hasPart2 = true;
                version.mask |= presenceBit(2);
            } else if (letterToPart3) {
                candidate3 = letterPosition(text.at(pos));
                hasPart3 = true;
            }
            ++pos;
        }
        if (hasPart2)
            version.parts[2] = candidate2;
        if (hasPart3)
            version.parts[3] = candidate3;
        if (pos == length)
            return version;

        // Digits right after a letter need no separator to start the next round.
        if (kindOf(text.at(pos)) == CharKind::Digit)
            continue;
        // Separators and lower-case words (" beta") are skipped; a capital starts the next part.
        while (pos < length) {
            const CharKind kind = kindOf(text.at(pos));
            if (kind == CharKind::Digit || kind == CharKind::Upper)
                break;
            ++pos;
        }
        if (pos == length)
            return version;
    }
    return version;
}

QString RVVersionCleanString(const QString& text)
{
    int first = 0;
    while (first < text.size() && kindOf(text.at(first)) != CharKind::Digit)
        ++first;
    if (first == text.size())
        return QString();
    // The digit at first stops the backward search at the latest.
    int last = text.size() - 1;
    while (last > first && !isAsciiAlphanumeric(text.at(last)))
        --last;
    // "v1.2b)" becomes "1.2b": the leading letter and the closing bracket go, the trailing letter
    // stays.
    return text.mid(first, last - first + 1);
}

quint32 RVMaskFromString(const QString& text)
{
    const int length = text.size();
    quint32 mask = 0;
    // The bit depends on the length of the text: "1100" gives 12, but "110" gives 6. The modulo
    // keeps the shift count below 32 for long texts.
    for (int i = 0; i < qMin(4, length); ++i) {
        const ushort u = text.at(i).unicode();
        if (u >= '1' && u <= 0x7F)
            mask |= 1u << (static_cast<quint32>(length - 1 - i) % 32u);
    }
    return mask;
}

QString RVVersionString(const RVVersion& version)
{
    const quint32 mask = version.mask == 0 ? kShortMask : version.mask;
    QStringList numbers;
    for (int part = 0; part < 4; ++part) {
        if (!(mask & presenceBit(part)))
            continue;
        const QString number = QString::number(version.parts[part]);
        // Parts 2, 5, 13 with mask 14 print as "2.05.13".
        numbers.append(part == 1 ? number.rightJustified(2, QLatin1Char('0')) : number);
    }
    return numbers.join(QLatin1Char('.'));
}

int RVVersionComparePartially(const RVVersion& a, const RVVersion& b, quint32 partsMask)
{
    int result = 0;
    for (int part = 0; part < 4; ++part) {
        const quint32 bit = presenceBit(part);
        if (!(partsMask & bit))
            continue;
        const bool inA = a.mask & bit;
        const bool inB = b.mask & bit;
        if (inA != inB) {
            if (part == 3)
                return inA ? -1 : 1;
            // Only provisional: if a lacks part 1 the result becomes 1, yet a part 2 of 5 in a
            // against 7 in b still returns -1. If nothing later differs it stands, so 1.2 with
            // mask 12 is greater than 1.2.0 with mask 14.
            result = inA ? -1 : 1;
            continue;
        }
        // Both masks agree on this part here, so testing one is enough; a part absent from both
        // counts as equal.
        if (inA && a.parts[part] != b.parts[part])
            return a.parts[part] < b.parts[part] ? -1 : 1;
    }
    return result;
}

int RVVersionCompare(const RVVersion& a, const RVVersion& b)
{
    return RVVersionComparePartially(a, b, 15);
}

RVVersion RVVersionMax(const RVVersion& a, const RVVersion& b)
{
    return RVVersionCompare(a, b) > 0 ? a : b;
}

RVVersion RVVersionMin(const RVVersion& a, const RVVersion& b)
{
    return RVVersionCompare(a, b) < 0 ? a : b;
}

// The parts are added, not masked: a part 1 of 256 raises the byte of part 0 by one, and sums
// beyond 32 bits wrap.
quint32 RVVersionInt(const RVVersion& version)
{
    return (version.parts[0] << 24) + (version.parts[1] << 16) + (version.parts[2] << 8)
        + version.parts[3];
}

// Undoes RVVersionInt as long as each part fits a byte. The packed number carries no presence
// mask, so the caller has to supply it.
RVVersion RVVersionFromInt(quint32 value, quint32 mask)
{
    return RVVersionMake(
        (value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, mask);
}

// Different versions can share a packed value, as a part of 17 is stored as 1.
quint16 RVVersionInt16(const RVVersion& version)
{
    return static_cast<quint16>(((version.parts[0] & 0xF) << 12) | ((version.parts[1] & 0xF) << 8)
        | ((version.parts[2] & 0xF) << 4) | (version.parts[3] & 0xF));
}

// Restores parts up to 15; as with the 32-bit form, the mask must come from the caller.
RVVersion RVVersionFromInt16(quint16 value, quint32 mask)
{
    return RVVersionMake(
        (value >> 12) & 0xF, (value >> 8) & 0xF, (value >> 4) & 0xF, value & 0xF, mask);
}

RVFamilyAndVersion RVFamilyAndVersionMake(
    RVFamilyUtils::RVDeviceFamily family, const RVVersion& version)
{
    RVFamilyAndVersion record;
    record.family = family;
    record.version = version;
    return record;
}

RVVersionAndAvailability RVVersionAndAvailabilityMake(const RVVersion& version, bool available)
{
    RVVersionAndAvailability record;
    record.version = version;
    record.available = available;
    return record;
}

bool operator<(const RVVersion& a, const RVVersion& b)
{
    return RVVersionCompare(a, b) < 0;
}

bool operator>(const RVVersion& a, const RVVersion& b)
{
    return RVVersionCompare(a, b) > 0;
}

bool operator<=(const RVVersion& a, const RVVersion& b)
{
    return RVVersionCompare(a, b) <= 0;
}

bool operator>=(const RVVersion& a, const RVVersion& b)
{
    return RVVersionCompare(a, b) >= 0;
}

// Values left in absent parts count here. With mask 12, the parts 1, 2, 5, 0 and 1, 2, 0, 0 are
// unequal although RVVersionCompare gives 0, so <= and >= both hold.
bool operator==(const RVVersion& a, const RVVersion& b)
{
    return a.parts[0] == b.parts[0] && a.parts[1] == b.parts[1] && a.parts[2] == b.parts[2]
        && a.parts[3] == b.parts[3] && a.mask == b.mask;
}

bool operator!=(const RVVersion& a, const RVVersion& b)
{
    return !(a == b);
}

// Entries that differ only in availability are equivalent to a sort or an ordered container.
bool operator<(const RVVersionAndAvailability& a, const RVVersionAndAvailability& b)
{
    return RVVersionCompare(a.version, b.version) < 0;
}
