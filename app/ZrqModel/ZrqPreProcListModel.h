#pragma once

#include "ListModel.h"

#include <QList>

class RVEQBand;
class RVEq;
class ZrqPreProcItem;

// The pre-processing channels with the operations the views call on them: input patch toggles,
// copy and paste of a whole channel EQ, and edits of a channel's selected band. While the EQs are
// linked, a band operation goes to the band in the same row of every channel, the row chosen on
// the channel the user works on; a channel that does not use that row is left alone, and no
// operation writes into an unused row. A channel EQ copy keeps its bands' rows, so that the rows
// of two EQs made equal correspond. Patches and channel EQ copies are never linked. Band values
// keep the low byte of their int arguments. Lives on the GUI thread.
class ZrqPreProcListModel : public ListModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasEqCopy READ hasEqCopy NOTIFY hasEqCopyChanged)
    Q_PROPERTY(bool isEqLinked READ isEqLinked NOTIFY isEqLinkedChanged)

public:
    explicit ZrqPreProcListModel(QObject* parent = nullptr);

    const RVEq* channelEqCopy() const { return m_channelEqCopy; }

    // The patch list of a row, or null.
    Q_INVOKABLE QObject* inputPatches(int preProcIndex) const;
    Q_INVOKABLE void toggleInputPatched(int preProcIndex, int inputIndex);
    // A copy of the row's EQ, replacing the previous one.
    Q_INVOKABLE void copyChannelEq(int preProcIndex);
    // The copy's used bands in their rows, its chosen band and its enabled flag, as one write.
    Q_INVOKABLE void pasteChannelEq(int preProcIndex);
    // The EQ of one row pasted over another's as pasteChannelEq does, without the copy buffer.
    Q_INVOKABLE void copyEqToChannel(int fromIndex, int toIndex);
    Q_INVOKABLE void setSelectedChannelIndex(int channelIndex);
    Q_INVOKABLE bool hasEqCopy() const { return m_channelEqCopy != nullptr; }
    Q_INVOKABLE bool isEqLinked() const { return m_isEqLinked; }
    Q_INVOKABLE void setSelectedBandId(int preProcIndex, int bandId);
    Q_INVOKABLE void setSelectedBandEnabled(int preProcIndex, bool isEnabled);
    Q_INVOKABLE void setSelectedBandType(int preProcIndex, int bandType);
    Q_INVOKABLE void setSelectedBandFrequency(int preProcIndex, int frequency);
    Q_INVOKABLE void setSelectedBandGain(int preProcIndex, int gain);
    Q_INVOKABLE void setSelectedBandQ(int preProcIndex, int qualityFactor);
    Q_INVOKABLE void addBand(int preProcIndex, int frequency, int gain, int qualityFactor);
    Q_INVOKABLE void removeSelectedBand(int preProcIndex);
    Q_INVOKABLE void copySelectedBand(int preProcIndex);
    // The worked channel's band copy onto each chosen band, each channel with its one write.
    Q_INVOKABLE void pasteSelectedBand(int preProcIndex);
    // Rows 0 and 1 exist and their EQs are equal.
    Q_INVOKABLE bool hasSameEq() const;
    // Linking carries the first channel's chosen band over to the others (none when it has
    // none, or when another does not use its row); it changes no EQ.
    Q_INVOKABLE void toggleLinkEq();

signals:
    void hasEqCopyChanged();
    void isEqLinkedChanged();

private:
    ZrqPreProcItem* itemAt(int row) const;
    // The channels an EQ operation on preProcIndex reaches, in row order: that channel, or
    // every channel while linked.
    QList<RVEq*> targetEqs(int preProcIndex) const;
    // The EQ the user works on: the channel's, or while linked the first channel's when no
    // channel has that index.
    RVEq* workedEq(int preProcIndex) const;
    // The bands a selected-band operation changes: the worked EQ's chosen band when it is used,
    // and while linked the band in the same row of every other channel that uses that row.
    struct ChosenBand
    {
        RVEq* eq;
        RVEQBand* band;
    };
    QList<ChosenBand> chosenBands(int preProcIndex) const;
    static void pasteEq(const RVEq& source, RVEq* target);

    RVEq* m_channelEqCopy = nullptr;
    bool m_isEqLinked = false;
};
