/*
 * Converts between 1-based ids, 0-based indexes and 32-bit masks, and searches constant tables in
 * both directions. The mask functions share one bit rule, so testing, setting and listing ids
 * agree with each other. The table functions take a pointer and a count and keep no state; the
 * caller must pass a count that fits the array.
 */
#include "RVIDUtils.h"

const QString kRVNullString;

namespace {

unsigned bitOfPosition(quint64 position)
{
    // Shifting by 32 or more would be undefined, hence the modulo.
    return 1u << (position % 32u);
}

// Wraps instead of overflowing for extreme bases.
int addToBase(int base, int position)
{
    return static_cast<int>(static_cast<unsigned>(base) + static_cast<unsigned>(position));
}

} // namespace

QString RVIDString(int id)
{
    return QString::number(id, 10);
}

int RVIDIndex(int id)
{
    return id <= 0 ? 0xffff : id - 1;
}

unsigned RVIDMask(int id)
{
    // Id 1 gives bit 0; id 33 gives position 32, which wraps to bit 0 as well.
    return id <= 0 ? 0u : bitOfPosition(static_cast<quint64>(id) - 1u);
}

int RVIDFromString(const QString& text)
{
    bool ok = false;
    const int id = text.toInt(&ok, 10);
    return ok ? id : 0;
}

int RVIDFromIndex(unsigned index)
{
    // The addition is unsigned, so the largest index wraps to id 0 without overflow.
    return static_cast<int>(index + 1u);
}

int RVIDFromMask(unsigned mask, unsigned count)
{
    // Without this exit an empty mask would be walked for the whole count.
    if (mask == 0)
        return 0;
    // A set bit is met within the first 32 positions, so the walk is short.
    for (unsigned position = 0; position < count; ++position) {
        if (mask & bitOfPosition(position))
            return static_cast<int>(position + 1u);
    }
    return 0;
}

unsigned RVMaskFromIDs(const QList<int>& ids)
{
    unsigned mask = 0;
    for (const int id : ids)
        mask |= RVIDMask(id);
    return mask;
}

bool RVMaskContainsID(unsigned mask, int id)
{
    return (mask & RVIDMask(id)) != 0;
}

unsigned RVMaskSetID(unsigned mask, int id, bool on)
{
    const unsigned bit = RVIDMask(id);
    // For an id of 0 or below the bit is 0, so both branches leave the mask as it was.
    return on ? mask | bit : mask & ~bit;
}

QList<int> RVIDsFromMask(unsigned mask, unsigned count)
{
    QList<int> ids;
    if (mask == 0)
        return ids;
    // Mask 0x1 with count 40 gives ids 1 and 33, as position 32 tests bit 0 again.
    for (unsigned position = 0; position < count; ++position) {
        if (mask & bitOfPosition(position))
            ids.append(static_cast<int>(position + 1u));
    }
    return ids;
}

int RVIndexOfString(const QString& text, const QString* table, int count, int base)
{
    if (!table)
        return -1;
    for (int position = 0; position < count; ++position) {
        if (table[position] == text)
            return addToBase(base, position);
    }
    return -1;
}

const QString& RVStringAtIndex(int value, const QString* table, int count, int base)
{
    // Subtracting in 64 bits avoids overflow for extreme values and bases.
    const qint64 position = static_cast<qint64>(value) - base;
    if (!table || position < 0 || position >= count)
        return kRVNullString;
    // Returned by reference, so it is valid only as long as the table.
    return table[position];
}

int RVIndexOfInt(int key, const int* table, int count, int base)
{
    if (!table)
        return -1;
    for (int position = 0; position < count; ++position) {
        if (table[position] == key)
            return addToBase(base, position);
    }
    return -1;
}

int RVIntAtIndex(int value, const int* table, int count, int base)
{
    // An empty table must leave here, because the upper bound count - 1 would otherwise fall below
    // the lower one.
    if (!table || count < 1)
        return 0;
    // With base 1 and three entries, value 0 is held at position 0 and value 9 at position 2.
    const qint64 position = qBound<qint64>(0, static_cast<qint64>(value) - base, count - 1);
    return table[position];
}
