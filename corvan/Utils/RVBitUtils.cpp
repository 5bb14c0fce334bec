/*
 * Reads, sets and toggles bits of a word by index or mask, finds the highest set bit and moves bit
 * fields in and out. Index versions turn the index into a one-bit mask through bitOf. The setters
 * write through the pointer, which must be valid, and also return the new value.
 */
#include "RVBitUtils.h"

// Everything is computed on 32-bit unsigned words so that bit 31 of an int behaves like any other
// bit and no shift is undefined.

namespace {

bool validIndex(qint64 index)
{
    return index >= 0 && index <= 31;
}

// An index outside 0 to 31 gives an empty mask, so reads return false and sets or toggles change
// nothing. The qint64 parameter keeps a large uint index from turning negative.
quint32 bitOf(qint64 index)
{
    return validIndex(index) ? (quint32(1) << index) : 0u;
}

quint32 withBit(quint32 value, quint32 bit, bool on)
{
    return on ? (value | bit) : (value & ~bit);
}

// Looks only at the bits below width: 0x90 gives 7 for width 8 and 4 for width 7. No set bit
// there, or width 0, gives -1.
int greatestBitBelow(quint32 value, quint32 width)
{
    for (int index = int(qMin<quint32>(width, 32)) - 1; index >= 0; --index) {
        if (value & (quint32(1) << index))
            return index;
    }
    return -1;
}

} // namespace

bool RVBitAtIndex(int value, int index)
{
    return (quint32(value) & bitOf(index)) != 0;
}

bool RVBitAtIndex(uint value, uint index)
{
    return (quint32(value) & bitOf(index)) != 0;
}

bool RVBitAtIndex(uint value, int index)
{
    return (quint32(value) & bitOf(index)) != 0;
}

bool RVBitAtIndexMask(int value, int mask)
{
    return (quint32(value) & quint32(mask)) != 0;
}

bool RVBitAtIndexMask(uint value, uint mask)
{
    return (value & mask) != 0;
}

int RVBitSetAtIndex(int* value, int index, bool on)
{
    *value = int(withBit(quint32(*value), bitOf(index), on));
    return *value;
}

uint RVBitSetAtIndex(uint* value, uint index, bool on)
{
    *value = withBit(*value, bitOf(index), on);
    return *value;
}

int RVBitSetAtIndexMask(int* value, int mask, bool on)
{
    *value = int(withBit(quint32(*value), quint32(mask), on));
    return *value;
}

uint RVBitSetAtIndexMask(uint* value, uint mask, bool on)
{
    *value = withBit(*value, mask, on);
    return *value;
}

int RVBitToggleAtIndex(int* value, int index)
{
    *value = int(quint32(*value) ^ bitOf(index));
    return *value;
}

// Switches the mask as a group: if any of its bits is set, all are cleared, otherwise all are set.
// Value 1 with mask 3 becomes 0, not 2.
int RVBitToggleAtIndexMask(int* value, int mask)
{
    return RVBitSetAtIndexMask(value, mask, !RVBitAtIndexMask(*value, mask));
}

int RVBitIndexOfGreatestBitSet(uint value)
{
    return greatestBitBelow(value, 32);
}

int RVBitIndexOfGreatestBitSet(uint value, uint width)
{
    return greatestBitBelow(value, width);
}

int RVBitIndexOfGreatestBitSet(int value, int width)
{
    return width > 0 ? greatestBitBelow(quint32(value), quint32(width)) : -1;
}

ushort RVUInt16ExtractRange(ushort value, int first, int count)
{
    if (first < 0 || count <= 0 || first + count > 16)
        return 0;
    // The left shift drops the bits above the field and the right shift those below: 0xABCD with
    // first 4 and count 8 becomes 0xBCD0, then 0xBC.
    const quint32 moved = (quint32(value) << (16 - first - count)) & 0xFFFFu;
    return ushort(moved >> (16 - count));
}

uint RVUIntExtractRange(uint value, int first, int count)
{
    if (first < 0 || count <= 0 || first + count > 32)
        return 0;
    const quint64 moved = (quint64(value) << (32 - first - count)) & 0xFFFFFFFFu;
    return uint(moved >> (32 - count));
}

ushort RVUInt16SetRange(ushort bits, ushort target, int first, int count)
{
    if (count <= 0 || first < 0 || first + count > 16)
        return target;
    quint32 mask = 0;
    for (int i = 0; i < count; ++i)
        mask = (mask << 1) | 1u;
    // The field is cleared in target before the low bits go in: bits 0x05 into 0xABCD with first 4
    // and count 8 gives 0xA00D | 0x0050 = 0xA05D.
    const quint32 result = (quint32(target) & ~(mask << first)) | ((quint32(bits) & mask) << first);
    return ushort(result & 0xFFFFu);
}
