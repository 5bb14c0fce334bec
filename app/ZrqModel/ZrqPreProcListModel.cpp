/*
 * Carries out the views' EQ and patch operations on the channel items. A band operation first
 * settles its targets: workedEq() finds the EQ the user works on, targetEqs() the EQs reached, and
 * chosenBands() pairs them with their bands in the worked EQ's selected row. Changes of type,
 * frequency, gain and Q then run inside editBracket(), as do adding, removing and pasting a band,
 * so that device replies are held off meanwhile. Patch toggles and whole-EQ copies address a row
 * directly and ignore the link.
 */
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
    // The flag ends up false even if it was true before, so brackets must not be nested: the inner
    // one would end the outer one's hold-off.
    eq->setIsEditing(true);
    edit();
    eq->setIsEditing(false);
}

// The first row without a band, or -1 when every row holds one.
int firstFreeRow(const RVEq& eq)
{
    for (int row = 0; row < eq.maxBandCount(); ++row) {
        const RVEQBand* band = eq.bandAt(row);
        if (band && !band->isUsed())
            return row;
    }
    return -1;
}

} // namespace

ZrqPreProcListModel::ZrqPreProcListModel(QObject* parent) : ListModel(new ZrqPreProcItem(), parent)
{
}

ZrqPreProcItem* ZrqPreProcListModel::itemAt(int row) const
{
    // The cast is unchecked, so the model must hold nothing but ZrqPreProcItem rows. Methods that
    // are handed a row test the result for null; loops bounded by count() do not.
    return static_cast<ZrqPreProcItem*>(at(row));
}

QList<RVEq*> ZrqPreProcListModel::targetEqs(int preProcIndex) const
{
    QList<RVEq*> eqs;
    // While linked, preProcIndex plays no part here. Otherwise it is compared with channelIndex(),
    // not used as a row.
    for (int row = 0; row < count(); ++row) {
        const ZrqPreProcItem* item = itemAt(row);
        if ((m_isEqLinked || item->channelIndex() == preProcIndex) && item->eq())
            eqs.append(item->eq());
    }
    return eqs;
}

RVEq* ZrqPreProcListModel::workedEq(int preProcIndex) const
{
    for (int row = 0; row < count(); ++row) {
        if (itemAt(row)->channelIndex() == preProcIndex)
            return itemAt(row)->eq();
    }
    return m_isEqLinked && count() > 0 ? itemAt(0)->eq() : nullptr;
}

QList<ZrqPreProcListModel::ChosenBand> ZrqPreProcListModel::chosenBands(int preProcIndex) const
{
    QList<ChosenBand> chosen;
    const RVEq* worked = workedEq(preProcIndex);
    const RVEQBand* band = worked ? worked->selectedBand() : nullptr;
    if (!band || !band->isUsed())
        return chosen;
    // The list is complete before the caller edits anything, so an edit on one channel cannot
    // change which band is picked on the next. Example: with row 3 selected on the worked EQ, a
    // linked channel adds its own used band in row 3, whatever it has selected itself.
    for (RVEq* eq : targetEqs(preProcIndex)) {
        RVEQBand* same = eq->bandAt(band->deviceIndex());
        if (same && same->isUsed())
            chosen.append({eq, same});
    }
    return chosen;
}

// The index is a row here and in the whole-EQ copy methods, while band operations match it against
// channelIndex(). The two agree as long as row n holds channel n.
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
    // One copy is kept at a time, so a pointer taken earlier from channelEqCopy() is dangling
    // after this.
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
    // Goes through targetEqs() and not chosenBands(), because it makes the selection that
    // chosenBands() depends on.
    for (RVEq* eq : targetEqs(preProcIndex))
        eq->selectBand(bandId);
}

void ZrqPreProcListModel::setSelectedBandEnabled(int preProcIndex, bool isEnabled)
{
    for (const ChosenBand& chosen : chosenBands(preProcIndex))
        chosen.band->setIsEnabled(isEnabled);
}

void ZrqPreProcListModel::setSelectedBandType(int preProcIndex, int bandType)
{
    for (const ChosenBand& chosen : chosenBands(preProcIndex))
        editBracket(chosen.eq, [&] { chosen.band->setBandType(uchar(bandType)); });
}

void ZrqPreProcListModel::setSelectedBandFrequency(int preProcIndex, int frequency)
{
    for (const ChosenBand& chosen : chosenBands(preProcIndex)) {
        editBracket(chosen.eq, [&] { chosen.band->setFrequency(uchar(frequency)); });
        chosen.eq->orderByFrequency();
    }
}

void ZrqPreProcListModel::setSelectedBandGain(int preProcIndex, int gain)
{
    for (const ChosenBand& chosen : chosenBands(preProcIndex)) {
        editBracket(chosen.eq, [&] { chosen.band->setGain(uchar(gain)); });
        chosen.eq->orderByFrequency();
    }
}

void ZrqPreProcListModel::setSelectedBandQ(int preProcIndex, int qualityFactor)
{
    // The worked channel's band takes the Q as given: the views keep what the user sets within
    // its type's range, and a double click's way back gives it the Q it held, also one past that
    // range (read from the device). The bands of linked channels may differ in type (a device
    // read): each other takes the Q within its own type's range.
    const RVEq* worked = workedEq(preProcIndex);
    for (const ChosenBand& chosen : chosenBands(preProcIndex)) {
        // Cut to a byte before the range is applied: 260 becomes 4, and 4 is what gets fitted for
        // the linked channels.
        const uchar given = uchar(qualityFactor);
        const uchar fitted = chosen.eq == worked
            ? given
            : RVEQBand::qualityFactorWithin(chosen.band->bandType(), given);
        editBracket(chosen.eq, [&] { chosen.band->setQualityFactor(fitted); });
        chosen.eq->orderByFrequency();
    }
}

void ZrqPreProcListModel::addBand(int preProcIndex, int frequency, int gain, int qualityFactor)
{
    const RVEq* worked = workedEq(preProcIndex);
    if (!worked)
        return;
    // Taken once, before the worked EQ is filled. Example: with row 2 the first free one on two
    // linked channels, both take the band; asked again after the worked one was filled, the row
    // would no longer be 2 and the other channel would be skipped. With no free row (-1) only the
    // worked EQ is still asked to add.
    const int row = firstFreeRow(*worked);
    for (RVEq* eq : targetEqs(preProcIndex)) {
        // Another channel takes the band only in the row the worked one fills.
        if (eq != worked && (row < 0 || firstFreeRow(*eq) != row))
            continue;
        editBracket(eq, [eq, frequency, gain, qualityFactor] {
            eq->addBand(
                uchar(frequency), uchar(gain), uchar(qualityFactor), true, RVEQBand::BandType1);
        });
    }
}

void ZrqPreProcListModel::removeSelectedBand(int preProcIndex)
{
    for (const ChosenBand& chosen : chosenBands(preProcIndex))
        editBracket(chosen.eq, [&] { chosen.eq->removeBand(chosen.band->deviceIndex()); });
}

void ZrqPreProcListModel::copySelectedBand(int preProcIndex)
{
    for (const ChosenBand& chosen : chosenBands(preProcIndex))
        chosen.eq->copyBand(chosen.band->deviceIndex());
}

void ZrqPreProcListModel::pasteSelectedBand(int preProcIndex)
{
    // The copy of the EQ the user works on goes to every channel: linked EQs stay equal even
    // when their copies were taken apart.
    const RVEq* worked = workedEq(preProcIndex);
    const RVEQBand* copy = worked ? worked->copiedBand() : nullptr;
    if (!copy)
        return;
    for (const ChosenBand& chosen : chosenBands(preProcIndex)) {
        editBracket(
            chosen.eq, [&] { chosen.eq->pasteBandFrom(*copy, chosen.band->deviceIndex()); });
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
    if (m_isEqLinked && count() > 0 && itemAt(0)->eq()) {
        const RVEQBand* chosen = itemAt(0)->eq()->selectedBand();
        // A row of -1 makes every other channel drop its selection. With row 2, each other channel
        // selects its own row 2 when that is used and drops its selection when it is not.
        const int row = chosen && chosen->isUsed() ? chosen->deviceIndex() : -1;
        for (int other = 1; other < count(); ++other) {
            RVEq* eq = itemAt(other)->eq();
            if (!eq)
                continue;
            const RVEQBand* same = row < 0 ? nullptr : eq->bandAt(row);
            if (same && same->isUsed())
                eq->selectBand(row);
            else
                eq->clearSelected();
        }
    }
    // Sent after the selections have been aligned, so a directly connected slot already sees them.
    // Unlinking changes nothing but the flag.
    emit isEqLinkedChanged();
}
