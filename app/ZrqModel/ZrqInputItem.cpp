/*
 * Holds one input's kind and level and gives them to the list by role, with the names looked up
 * from the kind at each call. A new level or kind is stored first and then announced by
 * dataChanged, which the patch rows of this input follow, and by a signal of its own. Repeated
 * values are dropped before any signal.
 */
#include "ZrqInputItem.h"

#include "ZrqChannelKindNames.h"

namespace {

// First (left) kind of the input pair that a device type gives.
int firstKindOfDeviceType(int deviceType)
{
    switch (deviceType) {
    case 0:
    case 2:
        return 8; // USB L
    case 1:
    case 3:
        return 6; // Dante L
    default:
        return 4; // Digital L
    }
}

} // namespace

ZrqInputItem::ZrqInputItem(int type, QObject* parent) : ListItem(parent), m_type(type) { }

ZrqInputItem::ZrqInputItem(QObject* parent) : ListItem(parent) { }

QString ZrqInputItem::id() const
{
    return inputTypeName(m_type);
}

QVariant ZrqInputItem::data(int role) const
{
    switch (role) {
    case TypeRole:
        return m_type;
    case TypeStrRole:
        return inputTypeName(m_type);
    case TypeShortStrRole:
        return inputTypeShortName(m_type);
    case LevelRole:
        return int(m_level);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ZrqInputItem::roleNames() const
{
    return {
        {TypeRole, QByteArrayLiteral("type")},
        {TypeStrRole, QByteArrayLiteral("typeStr")},
        {TypeShortStrRole, QByteArrayLiteral("typeShortStr")},
        {LevelRole, QByteArrayLiteral("level")},
    };
}

void ZrqInputItem::clear()
{
    // Resets the meter and leaves the kind alone.
    updateLevel(0);
}

void ZrqInputItem::updateLevel(uchar level)
{
    if (m_level == level)
        return;
    m_level = level;
    emit dataChanged(-1);
    emit levelChanged();
}

void ZrqInputItem::updateType(int p_deviceType)
{
    const int side = inputTypeSide(m_type);
    // USB R (9) on device type 1 has side 1 and becomes 6 + 1 = 7, Dante R. Kind 255 has no side
    // and stays 255, so the test below ends the call.
    const int type = side < 0 ? kNoKind : firstKindOfDeviceType(p_deviceType) + side;
    if (type == m_type)
        return;
    m_type = type;
    emit dataChanged(-1);
    emit typeChanged();
}
