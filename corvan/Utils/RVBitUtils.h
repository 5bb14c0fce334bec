#pragma once

#include "corvan_global.h"

#include <QtGlobal>

// Bit flags and bit fields. An index is a bit number from 0 (least significant) to 31; a mask is a
// set of bits. Indexes outside 0 to 31 read as unset and leave values unchanged.

CORVAN_EXPORT bool RVBitAtIndex(int value, int index);
CORVAN_EXPORT bool RVBitAtIndex(uint value, uint index);
CORVAN_EXPORT bool RVBitAtIndex(uint value, int index);

// True when any bit of the mask is set in the value.
CORVAN_EXPORT bool RVBitAtIndexMask(int value, int mask);
CORVAN_EXPORT bool RVBitAtIndexMask(uint value, uint mask);

// These store the new value through the pointer and return it.
CORVAN_EXPORT int RVBitSetAtIndex(int* value, int index, bool on);
CORVAN_EXPORT uint RVBitSetAtIndex(uint* value, uint index, bool on);
CORVAN_EXPORT int RVBitSetAtIndexMask(int* value, int mask, bool on);
CORVAN_EXPORT uint RVBitSetAtIndexMask(uint* value, uint mask, bool on);
CORVAN_EXPORT int RVBitToggleAtIndex(int* value, int index);
// Clears every bit of the mask when any of them is set, else sets them all.
CORVAN_EXPORT int RVBitToggleAtIndexMask(int* value, int mask);

// Index of the highest set bit, -1 when none is set. With a width only bits width-1 down to 0
// are looked at (a width above 32 counts as 32).
CORVAN_EXPORT int RVBitIndexOfGreatestBitSet(uint value);
CORVAN_EXPORT int RVBitIndexOfGreatestBitSet(uint value, uint width);
CORVAN_EXPORT int RVBitIndexOfGreatestBitSet(int value, int width);

// The count bits starting at bit first, moved down to bit 0. A range that does not fit in the
// value's width gives 0.
CORVAN_EXPORT ushort RVUInt16ExtractRange(ushort value, int first, int count);
CORVAN_EXPORT uint RVUIntExtractRange(uint value, int first, int count);

// The target with its count bits starting at bit first replaced by the lowest count bits of bits;
// the target unchanged when count is 0 or less or the range does not fit in 16 bits.
CORVAN_EXPORT ushort RVUInt16SetRange(ushort bits, ushort target, int first, int count);
