#pragma once

#include "ListModel.h"

class ZrqOutputItem;

// The device's outputs as a list, with edits addressed by row. Gains, delays, compressor
// thresholds and ratios edited on a linked output are carried to every other linked output:
// compressor values as copies, gains and delays as copies (absolute link) or by the same
// difference (relative link), a gain clamped to the device's range, a delay raised no further
// than the views can show and set. An index outside the rows changes nothing. Lives on the GUI
// thread.
class ZrqOutputListModel : public ListModel
{
    Q_OBJECT

public:
    static constexpr int kMaxGain = 72;
    // The last row of the views' delay list (190 ms): a relative link raises a delay no
    // further, and leaves one the device holds above it where it is.
    static constexpr int kMaxRaisedDelay = 2280;

    explicit ZrqOutputListModel(QObject* parent = nullptr);

    // Set by the owner; the list never changes it.
    void setIsAbsoluteLink(bool isAbsoluteLink) { m_isAbsoluteLink = isAbsoluteLink; }
    bool isAbsoluteLink() const { return m_isAbsoluteLink; }

    Q_INVOKABLE void setGain(int outputIndex, uchar gain);
    Q_INVOKABLE void setDelay(int outputIndex, ushort delay);
    Q_INVOKABLE void setCompressorThreshold(int outputIndex, uchar threshold);
    Q_INVOKABLE void setCompressorRatio(int outputIndex, uchar ratio);
    Q_INVOKABLE void setIsLinked(int outputIndex, bool isLinked);
    Q_INVOKABLE void setSpeakerVariant(int outputIndex, uchar speakerVariant);
    Q_INVOKABLE void setSpeakerName(int outputIndex, const QString& speakerName);
    Q_INVOKABLE void setUnitOfMeasure(int unitOfMeasure);
    // Exactly the output of that channel becomes selected, announced by the items only.
    Q_INVOKABLE void setSelectedChannelIndex(int channelIndex);

private:
    ZrqOutputItem* outputAt(int row) const;
    // The linked outputs other than the edited one, in row order.
    QList<ZrqOutputItem*> linkedPeersOf(const ZrqOutputItem* edited) const;

    bool m_isAbsoluteLink = false;
};
