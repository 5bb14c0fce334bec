/*
 * Shows an input as a row of one channel's patch list. Kind and level are read from the input at
 * each call, so the row stores just its patch state and its bit. A change of the input reaches the
 * views through the connection made in the constructor.
 */
#include "ZrqInputPatchItem.h"

#include "ZrqChannelKindNames.h"
#include "ZrqInputItem.h"

namespace {

// 2 to the power of index as a byte: inputs beyond the eighth have no bit.
uchar bitOfIndex(uchar index)
{
    // Row 5 gives 32. Row 8 gives 0, a bit that no patch value can match.
    return index < 8 ? uchar(1u << index) : uchar(0);
}

} // namespace

ZrqInputPatchItem::ZrqInputPatchItem(ZrqInputItem* input, uchar index, QObject* parent)
    : ListItem(parent), m_input(input), m_bitValue(bitOfIndex(index))
{
    if (!m_input)
        return;
    // The input repeats every change on the notifier role; following that echo too would
    // announce each change of the input twice.
    connect(m_input, qOverload<int>(&ListItem::dataChanged), this, [this](int role) {
        if (role != ListItem::NotifierRole)
            onInputItemDataChanged();
    });
}

ZrqInputPatchItem::ZrqInputPatchItem(QObject* parent) : ListItem(parent) { }

QString ZrqInputPatchItem::id() const
{
    return inputTypeName(m_input ? m_input->type() : ZrqInputItem::kNoKind);
}

QVariant ZrqInputPatchItem::data(int role) const
{
    // Answered before the input is looked at, so a row without input still has a patch state.
    if (role == IsPatchedRole)
        return m_isPatched;
    if (!m_input)
        return QVariant();
    switch (role) {
    case TypeRole:
        return m_input->type();
    case TypeStrRole:
        return inputTypeName(m_input->type());
    case TypeShortStrRole:
        return inputTypeShortName(m_input->type());
    case LevelRole:
        return float(m_input->level());
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ZrqInputPatchItem::roleNames() const
{
    return {
        {TypeRole, QByteArrayLiteral("type")},
        {TypeStrRole, QByteArrayLiteral("typeStr")},
        {TypeShortStrRole, QByteArrayLiteral("typeShortStr")},
        {LevelRole, QByteArrayLiteral("level")},
        {IsPatchedRole, QByteArrayLiteral("isPatched")},
    };
}

void ZrqInputPatchItem::setIsPatched(bool isPatched)
{
    if (m_isPatched == isPatched)
        return;
    m_isPatched = isPatched;
    emit dataChanged(-1);
}

void ZrqInputPatchItem::updateFromPatchValue(uchar patchValue)
{
    // A patch value of 5 (binary 101) patches rows 0 and 2 and clears the others.
    setIsPatched((m_bitValue & patchValue) != 0);
}

void ZrqInputPatchItem::onInputItemDataChanged()
{
    // Nothing stored here has changed, but the roles read from the input now give new values.
    emit dataChanged(-1);
}
