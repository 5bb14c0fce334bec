/*
 * Turns an edit of one output row into changes of that output and, when it is linked, of its
 * linked peers. Each setter that takes a row does nothing when the row has no output; the gain,
 * delay and compressor setters change the edited output first and then walk the peers gathered by
 * linkedPeersOf(). Gain and delay also need the value held before the edit, from which a relative
 * link derives its difference.
 */
#include "ZrqOutputListModel.h"

#include "ModuleLog.h"
#include "ZrqOutputItem.h"

#include <QtGlobal>

namespace {

const ModuleLog kLog(QStringLiteral("ZrqOutputListModel"));

} // namespace

ZrqOutputListModel::ZrqOutputListModel(QObject* parent) : ListModel(new ZrqOutputItem(), parent)
{
    kLog.addDestination();
}

void ZrqOutputListModel::setGain(int outputIndex, uchar gain)
{
    ZrqOutputItem* edited = outputAt(outputIndex);
    if (!edited)
        return;
    // Read before setGain() overwrites it, or the difference for the peers would come out as zero.
    const uchar old = edited->gain();
    edited->setGain(gain);
    if (!edited->isLinked())
        return;
    // Gains lie in 0..72, so their difference fits a signed byte.
    const qint8 difference = qint8(gain - old);
    for (ZrqOutputItem* peer : linkedPeersOf(edited)) {
        // Example: an edit from 60 to 70 moves a peer by 10, so a peer at 66 would reach 76 and
        // stops at 72. The clamp loses the offset between the two: going back to 60 leaves that
        // peer at 62.
        if (m_isAbsoluteLink)
            peer->setGain(gain);
        else
            peer->setGain(uchar(qBound(0, peer->gain() + difference, kMaxGain)));
    }
}

void ZrqOutputListModel::setDelay(int outputIndex, ushort delay)
{
    ZrqOutputItem* edited = outputAt(outputIndex);
    if (!edited)
        return;
    const ushort old = edited->delay();
    edited->setDelay(delay);
    if (!edited->isLinked())
        return;
    const int difference = int(delay) - int(old);
    for (ZrqOutputItem* peer : linkedPeersOf(edited)) {
        if (m_isAbsoluteLink) {
            peer->setDelay(delay);
            continue;
        }
        const int moved = peer->delay() + difference;
        // With a rise of 20 a peer at 2270 stops at 2280, and one already at 2400 stays there
        // because the outer qMax keeps a rise from lowering it. A fall has only the floor: a peer
        // at 10 lowered by 20 ends at 0.
        if (difference > 0)
            peer->setDelay(ushort(qMax(int(peer->delay()), qMin(moved, kMaxRaisedDelay))));
        else
            peer->setDelay(ushort(qMax(0, moved)));
    }
}

void ZrqOutputListModel::setCompressorThreshold(int outputIndex, uchar threshold)
{
    ZrqOutputItem* edited = outputAt(outputIndex);
    if (!edited)
        return;
    edited->setCompressionThreshold(threshold);
    if (!edited->isLinked())
        return;
    for (ZrqOutputItem* peer : linkedPeersOf(edited))
        peer->setCompressionThreshold(threshold);
}

void ZrqOutputListModel::setCompressorRatio(int outputIndex, uchar ratio)
{
    ZrqOutputItem* edited = outputAt(outputIndex);
    if (!edited)
        return;
    edited->setCompressionRatio(ratio);
    if (!edited->isLinked())
        return;
    for (ZrqOutputItem* peer : linkedPeersOf(edited))
        peer->setCompressionRatio(ratio);
}

void ZrqOutputListModel::setIsLinked(int outputIndex, bool isLinked)
{
    if (ZrqOutputItem* output = outputAt(outputIndex))
        output->setIsLinked(isLinked);
}

void ZrqOutputListModel::setSpeakerVariant(int outputIndex, uchar speakerVariant)
{
    if (ZrqOutputItem* output = outputAt(outputIndex))
        output->setSpeakerVariant(speakerVariant);
}

void ZrqOutputListModel::setSpeakerName(int outputIndex, const QString& speakerName)
{
    if (ZrqOutputItem* output = outputAt(outputIndex))
        output->setSpeakerId(speakerName);
}

void ZrqOutputListModel::setUnitOfMeasure(int unitOfMeasure)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (ZrqOutputItem* output = outputAt(row))
            output->setDelayUnitOfMeasureIndex(unitOfMeasure);
    }
}

void ZrqOutputListModel::setSelectedChannelIndex(int channelIndex)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (ZrqOutputItem* output = outputAt(row))
            output->setIsSelected(output->channelIndex() == channelIndex);
    }
}

ZrqOutputItem* ZrqOutputListModel::outputAt(int row) const
{
    return qobject_cast<ZrqOutputItem*>(at(row));
}

QList<ZrqOutputItem*> ZrqOutputListModel::linkedPeersOf(const ZrqOutputItem* edited) const
{
    QList<ZrqOutputItem*> peers;
    for (ListItem* item : items) {
        auto* output = qobject_cast<ZrqOutputItem*>(item);
        // Peers are told apart by channel index, not by pointer, so the indexes must be unique for
        // an edit to reach all linked outputs.
        if (output && output->isLinked() && output->channelIndex() != edited->channelIndex())
            peers << output;
    }
    return peers;
}
