/*
 * Converts between band types and their text codes through one table, whose index is the enum
 * value, and lists the suggested types.
 */
#include "RVEQConstants.h"

#include "RVIDUtils.h"

namespace RVEQConstants {

// Reordering breaks both conversions: RVEQTypeLowPass1 is 12, so "L1" must stay at index 12.
const QString kRVEQBandTypeStrings[kRVEQBandTypeCount] = {
    QStringLiteral("TH"),
    QStringLiteral("EQ"),
    QStringLiteral("HP"),
    QStringLiteral("LP"),
    QStringLiteral("SH"),
    QStringLiteral("SL"),
    QStringLiteral("NO"),
    QStringLiteral("BP"),
    QStringLiteral("AP"),
    QStringLiteral("VH"),
    QStringLiteral("VL"),
    QStringLiteral("H1"),
    QStringLiteral("L1"),
};

const RVEQSuggestion kRVEQSuggestions[kRVEQSuggestionCount] = {
    {QStringLiteral("EQTypeHighPass"), RVEQTypeHighPass},
    {QStringLiteral("EQTypeLowPass"), RVEQTypeLowPass},
    {QStringLiteral("EQTypeHighShelf"), RVEQTypeHighShelf},
    {QStringLiteral("EQTypeLowShelf"), RVEQTypeLowShelf},
    {QStringLiteral("EQTypeBell"), RVEQTypeBell},
    {QStringLiteral("EQTypeNotch"), RVEQTypeNotch},
};

QString RVEQBandTypeString(RVEQBandType type)
{
    return RVStringAtIndex(type, kRVEQBandTypeStrings, kRVEQBandTypeCount, 0);
}

RVEQBandType RVEQBandTypeFromString(const QString& text)
{
    if (text.isEmpty())
        return RVEQTypeThru;
    const int position = RVIndexOfString(text, kRVEQBandTypeStrings, kRVEQBandTypeCount, 0);
    // "HP" is at index 2 and gives RVEQTypeHighPass. An unknown text gives the same result as
    // "TH", so callers cannot tell them apart.
    return position < 0 ? RVEQTypeThru : static_cast<RVEQBandType>(position);
}

} // namespace RVEQConstants
