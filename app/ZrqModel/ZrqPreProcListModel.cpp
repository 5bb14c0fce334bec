#include "ZrqPreProcListModel.h"

#include "RVEQBandListModel.h"
#include "RVEq.h"
#include "ZrqInputPatchListModel.h"
#include "ZrqPreProcItem.h"

namespace {

// The user edits one band: replies are held off while it runs, whatever the flag was.
template<typename Edit>
void editBracket(RVEq* eq, Edit edit)
{
    eq->setIsEditing(true);
    edit();
    eq->setIsEditing(false);
}

} // namespace

ZrqPreProcListModel::ZrqPreProcListModel(QObject* parent) : ListModel(new ZrqPreProcItem(), parent)
{
}

ZrqPreProcItem* ZrqPreProcListModel::itemAt(int row) const
{
    return static_cast<ZrqPreProcItem*>(at(row));
}

QList<RVEq*> ZrqPreProcListModel::targetEqs(int preProcIndex) const
{
    QList<RVEq*> eqs;
    for (int row = 0; row < count(); ++row) {
        const ZrqPreProcItem* item = itemAt(row);
        if ((m_isEqLinked || item->channelIndex() == preProcIndex) && item->eq())
            eqs.append(item->eq());
    }
    return eqs;
}

QObject* ZrqPreProcListModel::inputPatches(int preProcIndex) const
{
    const ZrqPreProcItem* item = itemAt(preProcIndex);
    return item ? item->inputPatches() : nullptr;
}

void ZrqPreProcListModel::toggleInputPatched(int preProcIndex, int inputIndex)
{
    if (ZrqPreProcItem* item = itemAt(preProcIndex))
        item->toggleInputPatch(inputIndex);
}

void ZrqPreProcListModel::copyChannelEq(int preProcIndex)
{
    const ZrqPreProcItem* item = itemAt(preProcIndex);
    if (!item || !item->eq())
        return;
    delete m_channelEqCopy;
    m_channelEqCopy = new RVEq(*item->eq(), this);
    emit hasEqCopyChanged();
}

void ZrqPreProcListModel::pasteEq(const RVEq& source, RVEq* target)
{
    target->replaceBands(source);
}

void ZrqPreProcListModel::pasteChannelEq(int preProcIndex)
{
    const ZrqPreProcItem* item = itemAt(preProcIndex);
    if (!item || !item->eq() || !m_channelEqCopy)
        return;
    pasteEq(*m_channelEqCopy, item->eq());
}

void ZrqPreProcListModel::copyEqToChannel(int fromIndex, int toIndex)
{
    const ZrqPreProcItem* from = itemAt(fromIndex);
    const ZrqPreProcItem* to = itemAt(toIndex);
    if (!from || !to || !from->eq() || !to->eq() || from->eq() == to->eq())
        return;
    pasteEq(*from->eq(), to->eq());
}

void ZrqPreProcListModel::setSelectedChannelIndex(int channelIndex)
{
    for (int row = 0; row < count(); ++row) {
        ZrqPreProcItem* item = itemAt(row);
        item->setIsSelected(item->channelIndex() == channelIndex);
    }
}

void ZrqPreProcListModel::setSelectedBandId(int preProcIndex, int bandId)
{
    for (RVEq* eq : targetEqs(preProcIndex))
        eq->selectBand(bandId);
}

void ZrqPreProcListModel::setSelectedBandEnabled(int preProcIndex, bool isEnabled)
{
    for (RVEq* eq : targetEqs(preProcIndex)) {
        if (RVEQBand* band = eq->selectedBand())
            band->setIsEnabled(isEnabled);
    }
}

void ZrqPreProcListModel::setSelectedBandType(int preProcIndex, int bandType)
{
    for (RVEq* eq : targetEqs(preProcIndex)) {
        if (RVEQBand* band = eq->selectedBand())
            editBracket(eq, [band, bandType] { band->setBandType(uchar(bandType)); });
    }
}

void ZrqPreProcListModel::setSelectedBandFrequency(int preProcIndex, int frequency)
{
    for (RVEq* eq : targetEqs(preProcIndex)) {
        if (RVEQBand* band = eq->selectedBand()) {
            editBracket(eq, [band, frequency] { band->setFrequency(uchar(frequency)); });
            eq->orderByFrequency();
        }
    }
}

void ZrqPreProcListModel::setSelectedBandGain(int preProcIndex, int gain)
{
    for (RVEq* eq : targetEqs(preProcIndex)) {
        if (RVEQBand* band = eq->selectedBand()) {
            editBracket(eq, [band, gain] { band->setGain(uchar(gain)); });
            eq->orderByFrequency();
        }
    }
}

void ZrqPreProcListModel::setSelectedBandQ(int preProcIndex, int qualityFactor)
{
    for (RVEq* eq : targetEqs(preProcIndex)) {
        if (RVEQBand* band = eq->selectedBand()) {
            editBracket(
                eq, [band, qualityFactor] { band->setQualityFactor(uchar(qualityFactor)); });
            eq->orderByFrequency();
        }
    }
}

void ZrqPreProcListModel::addBand(int preProcIndex, int frequency, int gain, int qualityFactor)
{
    for (RVEq* eq : targetEqs(preProcIndex)) {
        editBracket(eq, [eq, frequency, gain, qualityFactor] {
            eq->addBand(
                uchar(frequency), uchar(gain), uchar(qualityFactor), true, RVEQBand::BandType1);
        });
    }
}

void ZrqPreProcListModel::removeSelectedBand(int preProcIndex)
{
    for (RVEq* eq : targetEqs(preProcIndex)) {
        if (eq->selectedBand())
            editBracket(eq, [eq] { eq->removeBand(eq->selectedBandId()); });
    }
}

void ZrqPreProcListModel::copySelectedBand(int preProcIndex)
{
    for (RVEq* eq : targetEqs(preProcIndex)) {
        if (eq->selectedBand())
            eq->copyBand(eq->selectedBandId());
    }
}

void ZrqPreProcListModel::pasteSelectedBand(int preProcIndex)
{
    for (RVEq* eq : targetEqs(preProcIndex)) {
        if (eq->selectedBand())
            editBracket(eq, [eq] { eq->pasteBand(eq->selectedBandId()); });
    }
}

bool ZrqPreProcListModel::hasSameEq() const
{
    if (count() < 2)
        return false;
    const RVEq* first = itemAt(0)->eq();
    const RVEq* second = itemAt(1)->eq();
    return first && second && *first == *second;
}

void ZrqPreProcListModel::toggleLinkEq()
{
    m_isEqLinked = !m_isEqLinked;
    emit isEqLinkedChanged();
}
