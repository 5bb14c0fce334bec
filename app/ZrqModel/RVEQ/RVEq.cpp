/*
 * Edits the EQ of one channel as a list of band rows, where row i stands for device band i. User
 * edits end in composeWriteRequest(), which sends all rows at once; device replies enter through
 * onEqRead() and go into the rows by their update functions, so they cause no write. The two paths
 * share m_writeClock: each request restarts it, and replies are dropped until the hold-off has
 * passed. orderByFrequency() rebuilds the display order, which the functions selecting the first,
 * last and next band walk.
 */
#include "RVEq.h"

#include "ModuleLog.h"
#include "RVEQBandListModel.h"
#include "ZrqEqBand.h"

#include <algorithm>

namespace {

const ModuleLog kLog(QStringLiteral("RVEq"));

} // namespace

RVEq::RVEq(QObject* parent) : QObject(parent)
{
    kLog.addDestination();
    m_bandList = new RVEQBandListModel(this);
    connect(m_bandList, &QAbstractItemModel::dataChanged, this, &RVEq::onDataChanged);
    buildRows();
    // Runs from the start, so replies within kEditHoldOffMs of construction are discarded too.
    m_writeClock.start();
}

RVEq::RVEq(const RVEq& other) : RVEq(other, other.parent()) { }

// The default rows are built first, since copyFrom() writes into existing rows. Connections made
// to the source are not carried over.
RVEq::RVEq(const RVEq& other, QObject* parent) : RVEq(parent)
{
    copyFrom(&other);
}

// Equality covers the bands and the enabled flag, so assigning an editor equal in these copies
// nothing: the channel index and selection stay.
RVEq& RVEq::operator=(const RVEq& other)
{
    if (*this != other)
        copyFrom(&other);
    return *this;
}

// Rows are compared by position. A pair empty on both sides is passed over, because emptied rows
// keep their old values: leftover frequencies 10 and 60 in an empty row 4 do not make two editors
// differ.
bool RVEq::operator==(const RVEq& other) const
{
    const int rows = m_bandList->count();
    if (m_isEnabled != other.m_isEnabled || rows != other.m_bandList->count()
        || usedBandCount() != other.usedBandCount()) {
        return false;
    }
    for (int i = 0; i < rows; ++i) {
        const RVEQBand* mine = rowAt(i);
        const RVEQBand* theirs = other.rowAt(i);
        if ((mine->isUsed() || theirs->isUsed()) && *mine != *theirs)
            return false;
    }
    return true;
}

void RVEq::buildRows()
{
    for (int i = 0; i < m_maxBandCount; ++i) {
        // The index given here becomes the device index, which selectBand() takes as a row number,
        // so rows must be appended in this order.
        auto* band = new RVEQBand(i, this);
        connect(band, &RVEQBand::isUsedChanged, this, &RVEq::usedBandCountChanged);
        connect(band, &RVEQBand::isUsedChanged, this, &RVEq::isFullChanged);
        connect(band, &RVEQBand::isMoreOpenChanged, this, &RVEq::moreOpenIndexChanged);
        connect(band, &RVEQBand::isMoreOpenChanged, this, &RVEq::hasMoreOpenChanged);
        connect(band, &RVEQBand::isUsedChanged, this, &RVEq::hasMoreOpenChanged);
        connect(band, &RVEQBand::isUsedChanged, this, &RVEq::moreOpenIndexChanged);
        // One edited row sends the whole editor, since composeWriteRequest() reads every row.
        connect(band, &RVEQBand::notifyRequestToWrite, this, &RVEq::composeWriteRequest);
        connect(band, &RVEQBand::isSelectedChanged, this, &RVEq::onSelectedBandChanged);
        m_bandList->appendRow(band);
    }
}

// Does no range check and relies on the list holding nothing but RVEQBand rows. Indexes from
// callers outside need bandAt() or a check first.
RVEQBand* RVEq::rowAt(int index) const
{
    return static_cast<RVEQBand*>(m_bandList->at(index));
}

RVEQBand* RVEq::bandAt(int index) const
{
    if (index < 0 || index >= m_maxBandCount)
        return nullptr;
    return rowAt(index);
}

RVEQBand* RVEq::selectedBand() const
{
    return m_selectedBandId == -1 ? nullptr : bandAt(m_selectedBandId);
}

int RVEq::usedBandCount() const
{
    int used = 0;
    for (int i = 0; i < m_bandList->count(); ++i) {
        if (rowAt(i)->isUsed())
            ++used;
    }
    return used;
}

bool RVEq::hasMoreOpen() const
{
    for (int i = 0; i < m_bandList->count(); ++i) {
        if (rowAt(i)->isMoreOpen())
            return true;
    }
    return false;
}

// Gives the display index, not the row number: with row 0 open and shown third, the result is 3.
int RVEq::moreOpenIndex() const
{
    for (int i = 0; i < m_bandList->count(); ++i) {
        if (rowAt(i)->isMoreOpen())
            return rowAt(i)->displayIndex();
    }
    return -1;
}

void RVEq::setIsEditing(bool isEditing)
{
    if (m_isEditing == isEditing)
        return;
    m_isEditing = isEditing;
    emit isEditingChanged();
}

// The new rows are all empty, so the bands held so far are gone and the last used frequency
// becomes -1. No write is requested.
void RVEq::setMaxBandCount(int count)
{
    if (count == m_maxBandCount)
        return;
    // Set before buildRows(), which counts up to it.
    m_maxBandCount = count;
    // The display map points at the rows that go now.
    m_displayMap.clear();
    m_bandList->clear();
    buildRows();
    orderByFrequency();
    emit maxBandCountChanged();
}

void RVEq::setIsEnabled(bool isEnabled)
{
    if (m_isEnabled == isEnabled)
        return;
    m_isEnabled = isEnabled;
    emit isEnabledChanged();
    emit dataChanged();
    composeWriteRequest();
}

void RVEq::copyFrom(const RVEq* other)
{
    if (!other) {
        qWarning("%s, %s: Pointer for copy is NULL.", "RVEq", "copyFrom");
        return;
    }
    // Row counts are matched first, so that each row of the other has one here to take its values.
    if (other->m_maxBandCount != m_maxBandCount)
        setMaxBandCount(other->m_maxBandCount);
    m_channelIndex = other->m_channelIndex;
    m_selectedBandId = other->m_selectedBandId;
    m_lastUsedFrequency = other->m_lastUsedFrequency;
    m_isEnabled = other->m_isEnabled;
    m_isEditing = false;
    if (other->m_copiedBand) {
        delete m_copiedBand;
        m_copiedBand = new RVEQBand(this);
        m_copiedBand->copyValuesFrom(other->m_copiedBand);
    }
    for (int i = 0; i < m_bandList->count() && i < other->m_bandList->count(); ++i)
        rowAt(i)->copyValuesFrom(other->rowAt(i));
}

// Returns false when no row is empty, and then requests no write.
bool RVEq::addBand(
    uchar frequency, uchar gain, uchar qualityFactor, bool isEnabled, RVEQBand::RVEQBandType type)
{
    const bool added = fillFreeRow(frequency, gain, qualityFactor, isEnabled, type);
    orderByFrequency();
    if (added)
        composeWriteRequest();
    return added;
}

// Takes the first empty row by position: with rows 0, 1 and 3 used, it fills row 2. Ordering and
// the write request are left to addBand().
bool RVEq::fillFreeRow(
    uchar frequency, uchar gain, uchar qualityFactor, bool isEnabled, RVEQBand::RVEQBandType type)
{
    RVEQBand* row = nullptr;
    for (int i = 0; i < m_bandList->count() && !row; ++i) {
        if (!rowAt(i)->isUsed())
            row = rowAt(i);
    }
    if (!row)
        return false;
    row->setIsMoreOpen(false);
    row->updateFrequency(frequency);
    row->updateGain(gain);
    row->updateIsEnabled(isEnabled);
    row->updateQualityFactor(qualityFactor);
    row->updateBandType(uchar(type));
    // Set after the values, so slots of isUsedChanged see a complete band.
    row->updateIsUsed(true);
    selectBand(row->deviceIndex());
    return true;
}

// Bands keep their row numbers. Rows the source lacks are emptied: with 5 source rows and 8 here,
// rows 5 to 7 end up empty. The source's selection is followed only if that band is used and has a
// row here; otherwise nothing is selected. The rows change through update functions, so one write
// request at the end covers them all.
void RVEq::replaceBands(const RVEq& source)
{
    const RVEQBand* chosen = source.selectedBand();
    int chosenRow = -1;
    for (int i = 0; i < m_maxBandCount; ++i) {
        const RVEQBand* band = source.bandAt(i);
        if (!band || !band->isUsed()) {
            emptyRow(i);
            continue;
        }
        RVEQBand* row = rowAt(i);
        row->setIsMoreOpen(false);
        row->copyValuesFrom(band);
        if (band == chosen)
            chosenRow = i;
    }
    if (chosenRow >= 0)
        selectBand(chosenRow);
    else
        clearSelected();
    orderByFrequency();
    if (m_isEnabled != source.isEnabled()) {
        m_isEnabled = source.isEnabled();
        emit isEnabledChanged();
        emit dataChanged();
    }
    composeWriteRequest();
}

// Requests no write; callers do so once they have finished, which lets removeAllBands() send a
// single request.
void RVEq::emptyRow(int index)
{
    RVEQBand* row = rowAt(index);
    if (!row)
        return;
    // Closed here because setIsMoreOpen(int, bool) passes over empty rows and would leave the
    // panel open.
    row->setIsMoreOpen(false);
    row->updateIsEnabled(false);
    row->updateIsUsed(false);
    // The row keeps its isSelected: only the editor forgets it.
    if (row->isSelected()) {
        m_selectedBandId = -1;
        emit selectedBandIdChanged();
    }
    orderByFrequency();
}

void RVEq::removeBand(int index)
{
    if (index >= 0 && index < m_maxBandCount)
        emptyRow(index);
    composeWriteRequest();
}

void RVEq::removeAllBands()
{
    for (int i = 0; i < m_maxBandCount; ++i)
        emptyRow(i);
    composeWriteRequest();
}

// At most one used row stays open. Index 3 with true opens row 3 and closes the other used rows;
// index 3 with false closes them all.
void RVEq::setIsMoreOpen(int index, bool isMoreOpen)
{
    if (index < 0 || index >= m_maxBandCount)
        return;
    for (int i = 0; i < m_bandList->count(); ++i) {
        RVEQBand* row = rowAt(i);
        if (row->isUsed())
            row->setIsMoreOpen(row->deviceIndex() == index && isMoreOpen);
    }
}

// The copy is a snapshot outside the list: later edits of the row do not reach it, and its signals
// are not connected to the editor.
void RVEq::copyBand(int index)
{
    if (index < 0 || index >= m_bandList->count())
        return;
    if (!m_copiedBand)
        m_copiedBand = new RVEQBand(this);
    m_copiedBand->copyValuesFrom(rowAt(index));
    emit hasCopyChanged();
}

void RVEq::pasteBand(int index)
{
    if (m_copiedBand)
        pasteBandFrom(*m_copiedBand, index);
}

// The used flag is pasted along with the values, so pasting a used band onto an empty row fills
// that row. The selection does not move.
void RVEq::pasteBandFrom(const RVEQBand& copy, int index)
{
    RVEQBand* row = bandAt(index);
    if (!row)
        return;
    row->copyValuesFrom(&copy);
    orderByFrequency();
    composeWriteRequest();
}

void RVEq::clearCopyBand()
{
    delete m_copiedBand;
    m_copiedBand = nullptr;
    emit hasCopyChanged();
}

void RVEq::clearMoreOpen()
{
    for (int i = 0; i < m_bandList->count(); ++i)
        rowAt(i)->setIsMoreOpen(false);
}

void RVEq::clearSelected()
{
    for (int i = 0; i < m_bandList->count(); ++i)
        rowAt(i)->setIsSelected(false);
    m_selectedBandId = -1;
    emit selectedBandIdChanged();
}

// An index without a row leaves the old selection alone. The chosen row keeps its panel as it is,
// while the others are deselected and closed.
void RVEq::selectBand(int index)
{
    RVEQBand* selected = bandAt(index);
    if (!selected)
        return;
    // For a newly chosen row this already runs onSelectedBandChanged(), which stores the id and
    // emits once before the other rows are cleared.
    selected->setIsSelected(true);
    for (int i = 0; i < m_bandList->count(); ++i) {
        RVEQBand* row = rowAt(i);
        if (row == selected)
            continue;
        row->setIsSelected(false);
        row->setIsMoreOpen(false);
    }
    m_selectedBandId = index;
    MODULE_LOG(kLog, Debug,
        QStringLiteral("Selecting band %1 for channel %2").arg(index).arg(int(m_channelIndex)));
    emit selectedBandIdChanged();
}

// The map is keyed by display index, so its first entry is the used band that sorts lowest.
void RVEq::selectFirstUsedBand()
{
    if (m_displayMap.isEmpty()) {
        m_selectedBandId = -1;
        emit selectedBandIdChanged();
        return;
    }
    selectBand(m_displayMap.first()->deviceIndex());
}

void RVEq::selectLastUsedBand()
{
    if (m_displayMap.isEmpty()) {
        m_selectedBandId = -1;
        emit selectedBandIdChanged();
        return;
    }
    selectBand(m_displayMap.last()->deviceIndex());
}

// Walks the display order and wraps: with three used bands it goes 1, 2, 3, 1. Without a selection
// it starts at the first.
void RVEq::selectNextBand()
{
    if (m_displayMap.isEmpty())
        return;
    const RVEQBand* selected = selectedBand();
    if (!selected || selected == m_displayMap.last()) {
        selectFirstUsedBand();
        return;
    }
    // An emptied selected row may have no successor in the display order.
    const RVEQBand* next = m_displayMap.value(selected->displayIndex() + 1);
    if (!next) {
        selectFirstUsedBand();
        return;
    }
    selectBand(next->deviceIndex());
}

bool RVEq::existBandAtFrequency(uchar frequency) const
{
    for (int i = 0; i < m_bandList->count(); ++i) {
        if (rowAt(i)->frequency() == frequency)
            return true;
    }
    return false;
}

// Numbers the used rows from 1 and leaves the display index of empty rows alone. Rows 0, 1 and 2
// at frequencies 40, 10 and 25 get display indexes 3, 1 and 2, and the last used frequency is 40.
// A row's own setFrequency does not lead here, so the order holds until the next rebuild.
void RVEq::orderByFrequency()
{
    m_displayMap.clear();
    QList<RVEQBand*> used;
    for (int i = 0; i < m_bandList->count(); ++i) {
        if (rowAt(i)->isUsed())
            used.append(rowAt(i));
    }
    // Stable: equal bands keep row order.
    std::stable_sort(
        used.begin(), used.end(), [](const RVEQBand* a, const RVEQBand* b) { return *a < *b; });
    for (int i = 0; i < used.size(); ++i) {
        used[i]->updateDisplayIndex(i + 1);
        m_displayMap.insert(i + 1, used[i]);
    }
    const int lastUsedFrequency = m_displayMap.isEmpty() ? -1 : m_displayMap.last()->frequency();
    if (lastUsedFrequency != m_lastUsedFrequency) {
        m_lastUsedFrequency = lastUsedFrequency;
        emit lastUsedFrequencyChanged();
    }
}

// Returns true only when the reply was applied. For another channel the bands are left untouched
// and undeleted; for this channel they are scheduled for deletion here, applied or not, so the
// caller must not keep them.
bool RVEq::onEqRead(int channelIndex, bool isEnabled, QList<ZrqEqBand*> bands)
{
    if (channelIndex != m_channelIndex)
        return false;
    // A reply arriving now may hold values older than the user's edit and would overwrite it.
    if (m_isEditing || !m_writeClock.hasElapsed(kEditHoldOffMs)) {
        MODULE_LOG(kLog, Trace, QStringLiteral("editor under use, reply discarded"));
        for (ZrqEqBand* band : bands) {
            if (band)
                band->deleteLater();
        }
        return false;
    }
    if (isEnabled != m_isEnabled) {
        m_isEnabled = isEnabled;
        emit isEnabledChanged();
        emit dataChanged();
    }
    // Band i is row i; a short reply leaves the rows it does not cover as they are.
    for (int i = 0; i < bands.size(); ++i) {
        ZrqEqBand* band = bands.at(i);
        if (!band)
            continue;
        // Bands beyond the last row are not applied but are still deleted below.
        if (i < m_bandList->count()) {
            RVEQBand* row = rowAt(i);
            row->updateBandType(band->bandType());
            row->updateFrequency(band->frequency());
            row->updateGain(band->gain());
            row->updateQualityFactor(band->qualityFactor());
            row->updateIsEnabled(band->isEnabled());
            row->updateIsUsed(band->isUsed());
        }
        band->deleteLater();
    }
    orderByFrequency();
    return true;
}

// Empty rows are sent too, so that the position in the list stays the device band number. The new
// bands are children of the editor and live no longer than it does, unless a receiver deletes them
// earlier.
void RVEq::composeWriteRequest()
{
    QList<ZrqEqBand*> bands;
    for (int i = 0; i < m_bandList->count(); ++i) {
        const RVEQBand* row = rowAt(i);
        auto* band = new ZrqEqBand(this);
        band->setBandType(uchar(row->bandType()));
        band->setFrequency(row->frequency());
        band->setGain(row->gain());
        band->setQualityFactor(row->qualityFactor());
        band->setIsUsed(row->isUsed());
        band->setIsEnabled(row->isEnabled());
        bands.append(band);
    }
    // Restarted before the signal, so a reply that comes in while the request is being handled is
    // already held off.
    m_writeClock.start();
    emit notifyRequestToWrite(m_channelIndex, m_isEnabled, bands);
}

void RVEq::onDataChanged()
{
    MODULE_LOG(kLog, Debug, QStringLiteral("Data changed for channel %1").arg(int(m_channelIndex)));
    emit dataChanged();
}

// Follows a row selected directly through its isSelected property. Deselection is ignored, and
// sender() is null when this is called other than by a signal, so such a call does nothing.
void RVEq::onSelectedBandChanged()
{
    const auto* band = qobject_cast<const RVEQBand*>(sender());
    if (!band || !band->isSelected() || band->deviceIndex() == m_selectedBandId)
        return;
    m_selectedBandId = band->deviceIndex();
    emit selectedBandIdChanged();
}
