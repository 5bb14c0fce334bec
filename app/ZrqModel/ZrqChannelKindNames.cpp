/*
 * Turns kind numbers into names for the views. The input kinds share one table, and both of its
 * lookups pass the same range check before they index it. The side of an input comes from the kind
 * number alone, while links and ranges are named directly in code.
 */
#include "ZrqChannelKindNames.h"

#include <array>

namespace {

constexpr int kKindCount = 10;

struct KindNames
{
    const char* name;
    const char* shortName;
};

// Indexed by kind, so the row order matters: ZrqInputItem computes 4, 6 or 8 and adds the side.
constexpr std::array<KindNames, kKindCount> kKinds = {{
    {"Analog L", "Ana L"},
    {"Analog R", "Ana R"},
    {"AES/EBU L", "AES L"},
    {"AES/EBU R", "AES R"},
    {"Digital L", "DGT L"},
    {"Digital R", "DGT R"},
    {"Dante L", "DT L"},
    {"Dante R", "DT R"},
    {"USB L", "USB L"},
    {"USB R", "USB R"},
}};

const QString kUnknown = QStringLiteral("Unknown");

bool isKnownKind(int kind)
{
    return kind >= 0 && kind < kKindCount;
}

} // namespace

QString inputTypeName(int kind)
{
    return isKnownKind(kind) ? QString::fromLatin1(kKinds[size_t(kind)].name) : kUnknown;
}

QString inputTypeShortName(int kind)
{
    return isKnownKind(kind) ? QString::fromLatin1(kKinds[size_t(kind)].shortName) : kUnknown;
}

int inputTypeSide(int kind)
{
    // Left and right alternate in the table, so the remainder is the side: 6 (Dante L) gives 0, 9
    // (USB R) gives 1.
    return isKnownKind(kind) ? kind % 2 : -1;
}

QString digitalLinkName(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Dante");
    case 1:
        return QStringLiteral("USB");
    default:
        return kUnknown;
    }
}

QString digitalLinkShortName(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("DNT");
    case 1:
        return QStringLiteral("USB");
    default:
        return kUnknown;
    }
}

QString frequencyRangeName(bool isLowRange)
{
    return isLowRange ? QStringLiteral("40-85") : QStringLiteral("95-20k");
}
