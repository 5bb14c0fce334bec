/*
 * Keeps the patch rows and the EQ editor of one channel in step with the device in both
 * directions. A user toggle flips a patch row and raises a write request, whose receiver collects
 * the byte with inputPatchValue(); replies come back through onPatchRead(), which turns them away
 * while the patch is being edited or was toggled a moment ago. EQ traffic only passes through, as
 * signals wired in the constructor, so an owner can connect to this item alone.
 */
#include "ZrqPreProcItem.h"

#include "RVEQBandListModel.h"
#include "RVEq.h"
#include "ZrqInputItem.h"
#include "ZrqInputPatchItem.h"
#include "ZrqInputPatchListModel.h"

ZrqPreProcItem::ZrqPreProcItem(int channelIndex, const QList<ListItem*>& inputs, QObject* parent)
    : ListItem(parent),
      m_channelIndex(channelIndex),
      m_name(QStringLiteral("A")),
      m_shortName(QStringLiteral("A"))
{
    m_inputPatches = new ZrqInputPatchListModel(this);
    for (int i = 0; i < inputs.size(); ++i) {
        m_inputPatches->appendRow(
            new ZrqInputPatchItem(qobject_cast<ZrqInputItem*>(inputs.at(i)), uchar(i), this));
    }
    m_eq = new RVEq(this);
    m_eq->setChannelIndex(uchar(channelIndex));
    connect(m_eq, &RVEq::dataChanged, this, &ZrqPreProcItem::eqChanged);
    connect(m_eq, &RVEq::notifyRequestToWrite, this, &ZrqPreProcItem::notifyRequestToWriteEq);
    connect(this, &ZrqPreProcItem::eqRead, m_eq, &RVEq::onEqRead);
    // A reply in the first second is held off like one right after a toggle.
    m_patchClock.start();
}

ZrqPreProcItem::ZrqPreProcItem(QObject* parent) : ListItem(parent) { }

QString ZrqPreProcItem::id() const
{
    // Channel 0 has the id "1"; the default-constructed item, at channel -1, has "0".
    return QString::number(m_channelIndex + 1);
}

QVariant ZrqPreProcItem::data(int role) const
{
    switch (role) {
    case ChannelIndexRole:
        return m_channelIndex;
    case NameRole:
        return m_name;
    case ShortNameRole:
        return m_shortName;
    case IsSelectedRole:
        return m_isSelected;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ZrqPreProcItem::roleNames() const
{
    return {
        {ChannelIndexRole, QByteArrayLiteral("channelIndex")},
        {NameRole, QByteArrayLiteral("name")},
        {ShortNameRole, QByteArrayLiteral("shortName")},
        {IsSelectedRole, QByteArrayLiteral("isSelected")},
    };
}

RVEQBand* ZrqPreProcItem::getEqBand(int index) const
{
    if (!m_eq || index < 0 || index >= m_eq->bandListModel()->count())
        return nullptr;
    return static_cast<RVEQBand*>(m_eq->bandListModel()->at(index));
}

void ZrqPreProcItem::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void ZrqPreProcItem::setShortName(const QString& shortName)
{
    if (m_shortName == shortName)
        return;
    m_shortName = shortName;
    emit shortNameChanged();
}

void ZrqPreProcItem::setIsSelected(bool isSelected)
{
    if (m_isSelected == isSelected)
        return;
    m_isSelected = isSelected;
    emit isSelectedChanged();
}

uchar ZrqPreProcItem::inputPatchValue() const
{
    if (!m_inputPatches)
        return 0;
    // Adds the bits as numbers: patched rows with bits 1 and 4 give 5. The sum equals a bit mask
    // only while no two rows share a bit.
    uchar value = 0;
    for (int i = 0; i < m_inputPatches->count(); ++i) {
        const auto* row = static_cast<const ZrqInputPatchItem*>(m_inputPatches->at(i));
        if (row->isPatched())
            value = uchar(value + row->bitValue());
    }
    return value;
}

void ZrqPreProcItem::toggleInputPatch(int inputPatchIndex)
{
    if (!m_inputPatches)
        return;
    if (auto* row = static_cast<ZrqInputPatchItem*>(m_inputPatches->at(inputPatchIndex)))
        row->setIsPatched(!row->isPatched());
    emit notifyRequestToWritePatch();
    // Toggles at 0 ms and 800 ms hold replies off until 1800 ms, since each one restarts the
    // clock.
    m_patchClock.start();
}

// Raises no write request itself, so a value read from the device is not sent straight back to it.
void ZrqPreProcItem::updateInputPatch(uchar inputPatchValue)
{
    if (!m_inputPatches)
        return;
    for (int i = 0; i < m_inputPatches->count(); ++i)
        static_cast<ZrqInputPatchItem*>(m_inputPatches->at(i))
            ->updateFromPatchValue(inputPatchValue);
}

bool ZrqPreProcItem::onPatchRead(int channelIndex, uchar patchValue)
{
    // A refused value is dropped, not kept for later: the rows follow the device again only with
    // the next reply that is accepted.
    if (channelIndex != m_channelIndex || m_isEditingPatch
        || !m_patchClock.hasElapsed(kPatchHoldOffMs)) {
        return false;
    }
    updateInputPatch(patchValue);
    return true;
}
