#pragma once

#include "rvcommon_global.h"

#include <QList>
#include <QString>

// Ids are 1-based (0 and below name no element), indexes 0-based, and a mask holds the element
// with id n as bit n - 1. Only ids 1 to 32 have a bit of their own: a bit number is taken modulo
// 32. Constant tables are arrays whose first entry belongs to the enumeration value `base`.
// Out-of-range input never fails: each function has a fixed answer for it.

// Null and empty; the answer of the text lookups that find nothing.
RVCOMMON_EXPORT extern const QString kRVNullString;

RVCOMMON_EXPORT QString RVIDString(int id);
// 0xffff for an id of 0 or below.
RVCOMMON_EXPORT int RVIDIndex(int id);
// 0 for an id of 0 or below.
RVCOMMON_EXPORT unsigned RVIDMask(int id);
// 0 when the text is not a base-10 integer.
RVCOMMON_EXPORT int RVIDFromString(const QString& text);
RVCOMMON_EXPORT int RVIDFromIndex(unsigned index);
// Id of the lowest set bit among bits 0 to count - 1; 0 when there is none.
RVCOMMON_EXPORT int RVIDFromMask(unsigned mask, unsigned count);
RVCOMMON_EXPORT unsigned RVMaskFromIDs(const QList<int>& ids);
RVCOMMON_EXPORT bool RVMaskContainsID(unsigned mask, int id);
// The mask unchanged for an id of 0 or below.
RVCOMMON_EXPORT unsigned RVMaskSetID(unsigned mask, int id, bool on);
// Ids of the set bits among positions 0 to count - 1, ascending; positions from 32 on repeat
// the bits of 0 to 31.
RVCOMMON_EXPORT QList<int> RVIDsFromMask(unsigned mask, unsigned count);

// base + the position of the first equal entry (case-sensitive); -1 when there is none.
RVCOMMON_EXPORT int RVIndexOfString(const QString& text, const QString* table, int count, int base);
// The entry itself, or kRVNullString when value - base lies outside the table.
RVCOMMON_EXPORT const QString& RVStringAtIndex(
    int value, const QString* table, int count, int base);
RVCOMMON_EXPORT int RVIndexOfInt(int key, const int* table, int count, int base);
// The entry at value - base clamped into the table; 0 for a table without entries.
RVCOMMON_EXPORT int RVIntAtIndex(int value, const int* table, int count, int base);
