#pragma once

#include <QStringList>

// Unit choice shared by the delay transformers: one internal step is 1/12 ms of delay, or the
// distance sound travels in that time at 340 m/s, in metres or in feet (0.3048 m to the foot).
namespace RVTransformerDetail {

inline QStringList defaultDelayUnits()
{
    return {QStringLiteral("ms"), QStringLiteral("m"), QStringLiteral("ft")};
}

inline float delayFactorForUnitIndex(int index)
{
    switch (index) {
    case 0:
        return 1.0f / 12.0f;
    case 1:
        return 0.34f / 12.0f;
    default:
        return 0.34f / 12.0f / 0.3048f;
    }
}

// The index is brought into the unit list; nothing happens when the list is empty.
template<typename DelayPrivate>
void chooseDelayUnit(DelayPrivate& d, int index)
{
    if (d.units.isEmpty())
        return;
    if (index > d.units.size() - 1)
        index = d.units.size() - 1;
    if (index < 0)
        index = 0;
    d.unitIndex = index;
    d.unit = d.units.at(index);
    d.a = delayFactorForUnitIndex(index);
    d.b = 0.0f;
}

template<typename DelayPrivate>
void chooseDelayUnit(DelayPrivate& d, const QString& unit)
{
    const int index = d.units.indexOf(unit);
    chooseDelayUnit(d, index < 0 ? 0 : index);
}

} // namespace RVTransformerDetail
