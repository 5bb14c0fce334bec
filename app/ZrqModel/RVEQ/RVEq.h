#pragma once

#include "RVEQBand.h"
#include "ZrqElapsedClock.h"
#include "ZrqEqBand.h"

#include <QList>
#include <QMap>
#include <QObject>

class RVEQBandListModel;

// The EQ of one pre-processing channel for the views: a fixed number of band rows, the
// channel's EQ enabled flag, the selected band, a one-band copy and the display order of the
// used bands by frequency. Every user edit becomes one write request carrying all rows. A device
// reply is applied only while the user is not editing and once the last write request is
// kEditHoldOffMs old. Lives on the GUI thread.
class RVEq : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasCopy READ hasCopy NOTIFY hasCopyChanged)
    Q_PROPERTY(bool isFull READ isFull NOTIFY isFullChanged)
    Q_PROPERTY(int maxBandCount READ maxBandCount WRITE setMaxBandCount NOTIFY maxBandCountChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(int usedBandCount READ usedBandCount NOTIFY usedBandCountChanged)
    Q_PROPERTY(bool hasMoreOpen READ hasMoreOpen NOTIFY hasMoreOpenChanged)
    Q_PROPERTY(int moreOpenIndex READ moreOpenIndex NOTIFY moreOpenIndexChanged)
    Q_PROPERTY(bool isEditing READ isEditing WRITE setIsEditing NOTIFY isEditingChanged)
    Q_PROPERTY(int selectedBandId READ selectedBandId NOTIFY selectedBandIdChanged)
    Q_PROPERTY(int lastUsedFrequency READ lastUsedFrequency NOTIFY lastUsedFrequencyChanged)

public:
    static constexpr quint8 kNoChannel = 255;
    static constexpr int kDefaultBandCount = 8;
    // The EQ holds device replies off longer than other settings.
    static constexpr qint64 kEditHoldOffMs = 3000;

    // An editor of no channel with kDefaultBandCount empty rows.
    explicit RVEq(QObject* parent = nullptr);
    // A copy of other (copyFrom), with other's parent or the given one.
    explicit RVEq(const RVEq& other);
    RVEq(const RVEq& other, QObject* parent);
    // copyFrom, when the editors differ.
    RVEq& operator=(const RVEq& other);

    // Equal: same enabled flag, row count and used row count, and equal bands in every row
    // that is used in either editor. Rows compare by position.
    bool operator==(const RVEq& other) const;
    bool operator!=(const RVEq& other) const { return !(*this == other); }

    bool hasCopy() const { return m_copiedBand != nullptr; }
    bool isFull() const { return usedBandCount() == m_maxBandCount; }
    int maxBandCount() const { return m_maxBandCount; }
    bool isEnabled() const { return m_isEnabled; }
    int usedBandCount() const;
    bool hasMoreOpen() const;
    int moreOpenIndex() const;
    bool isEditing() const { return m_isEditing; }
    int selectedBandId() const { return m_selectedBandId; }
    int lastUsedFrequency() const { return m_lastUsedFrequency; }
    quint8 channelIndex() const { return m_channelIndex; }
    const RVEQBand* copiedBand() const { return m_copiedBand; }
    const ZrqElapsedClock& writeClock() const { return m_writeClock; }
    // The next reply is taken whatever the last write request, unless the user is editing: for
    // the first reply since the device was connected, before which no write is sent.
    void dropWriteHoldOff() { m_writeClock.invalidate(); }

    // Set once by the owning channel; no signal.
    void setChannelIndex(uchar channelIndex) { m_channelIndex = channelIndex; }
    void setIsEditing(bool isEditing);
    // Rebuilds the rows empty; selection and band copy stay.
    void setMaxBandCount(int count);
    void setIsEnabled(bool isEnabled);
    // The row at selectedBandId, or null.
    RVEQBand* selectedBand() const;
    // Takes the other's channel, selection, enabled flag, row count, band copy (when it has one)
    // and row values; no write request.
    void copyFrom(const RVEq* other);

    Q_INVOKABLE RVEQBandListModel* bandListModel() const { return m_bandList; }
    // Fills the first empty row and selects it; false, and no write, when every row is used.
    Q_INVOKABLE bool addBand(uchar frequency = 0, uchar gain = 0, uchar qualityFactor = 0,
        bool isEnabled = true, RVEQBand::RVEQBandType type = RVEQBand::BandType1);
    // Also composes a write request for an index outside the rows.
    Q_INVOKABLE void removeBand(int index);
    Q_INVOKABLE void removeAllBands();
    // Takes the source's used bands, each in the row it has there, its chosen band and its
    // enabled flag in place of its own, with one write request that carries the whole result:
    // the device never holds a half-pasted EQ, and the two EQs are then equal row by row.
    void replaceBands(const RVEq& source);
    Q_INVOKABLE void setIsMoreOpen(int index, bool isMoreOpen);
    Q_INVOKABLE void copyBand(int index);
    // Row index takes the band copy in its place, with one write request that carries all rows
    // (so that no device read brings the old band back); the display order follows. Nothing
    // without a copy or for an index outside the rows.
    Q_INVOKABLE void pasteBand(int index);
    // The same with another editor's copy.
    void pasteBandFrom(const RVEQBand& copy, int index);
    Q_INVOKABLE void clearCopyBand();
    Q_INVOKABLE void clearMoreOpen();
    Q_INVOKABLE void clearSelected();
    Q_INVOKABLE void selectBand(int index);
    Q_INVOKABLE void selectFirstUsedBand();
    Q_INVOKABLE void selectNextBand();
    Q_INVOKABLE void selectLastUsedBand();
    Q_INVOKABLE bool existBandAtFrequency(uchar frequency) const;
    Q_INVOKABLE RVEQBand* bandAt(int index) const;

signals:
    void dataChanged();
    void bandListChanged();
    void hasCopyChanged();
    void isFullChanged();
    void maxBandCountChanged();
    void isEnabledChanged();
    void usedBandCountChanged();
    void hasMoreOpenChanged();
    void moreOpenIndexChanged();
    void isEditingChanged();
    void selectedBandIdChanged();
    void lastUsedFrequencyChanged();
    // Every row in row order; the bands are the editor's children and the receiver releases
    // them with deleteLater.
    void notifyRequestToWrite(int channelIndex, bool isEnabled, QList<ZrqEqBand*> bands);

public slots:
    // Numbers the used rows from 1 in band order (ties to the lower row); empty rows keep
    // their display index.
    void orderByFrequency();
    // A device reply for any channel; releases the bands of its own channel's replies. True
    // when it was applied.
    bool onEqRead(int channelIndex, bool isEnabled, QList<ZrqEqBand*> bands);

private slots:
    void composeWriteRequest();
    void onDataChanged();
    void onSelectedBandChanged();

private:
    void buildRows();
    void emptyRow(int index);
    // addBand without the reordering and the write request.
    bool fillFreeRow(uchar frequency, uchar gain, uchar qualityFactor, bool isEnabled,
        RVEQBand::RVEQBandType type);
    RVEQBand* rowAt(int index) const;

    quint8 m_channelIndex = kNoChannel;
    RVEQBandListModel* m_bandList = nullptr;
    RVEQBand* m_copiedBand = nullptr;
    // Display index (from 1) to used row; rebuilt whenever the rows are.
    QMap<int, RVEQBand*> m_displayMap;
    int m_maxBandCount = kDefaultBandCount;
    int m_selectedBandId = -1;
    int m_lastUsedFrequency = -1;
    bool m_isEnabled = true;
    ZrqElapsedClock m_writeClock;
    bool m_isEditing = false;
};
