#pragma once

#include "ListItem.h"
#include "ZrqElapsedClock.h"
#include "ZrqEqBand.h"

#include <QList>
#include <QString>

class RVEQBand;
class RVEq;
class ZrqInputPatchListModel;

// One pre-processing channel: its input patch (one row per input) and its EQ editor. Relays the
// device's patch and EQ values to them and their write requests out. A device patch value is
// held off while the user edits the patch and for kPatchHoldOffMs after the last toggle. The
// default-constructed item (the list's prototype and the QML type) has no channel (-1), no patch
// list and no editor: its operations then do nothing. Lives on the GUI thread.
class ZrqPreProcItem : public ListItem
{
    Q_OBJECT
    Q_PROPERTY(int channelIndex READ channelIndex CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString shortName READ shortName NOTIFY shortNameChanged)
    Q_PROPERTY(RVEq* eq READ eq NOTIFY eqChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)

public:
    enum Roles {
        ChannelIndexRole = 0x101,
        NameRole,
        ShortNameRole,
        IsSelectedRole,
    };

    static constexpr qint64 kPatchHoldOffMs = 1000;

    // Channel 0 or 1 fed by the given inputs (rows that are no ZrqInputItem give patch rows
    // without input); the patch clock starts now.
    ZrqPreProcItem(int channelIndex, const QList<ListItem*>& inputs, QObject* parent = nullptr);
    explicit ZrqPreProcItem(QObject* parent = nullptr);

    Q_INVOKABLE QString id() const override;
    QVariant data(int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int channelIndex() const { return m_channelIndex; }
    QString name() const { return m_name; }
    QString shortName() const { return m_shortName; }
    bool isSelected() const { return m_isSelected; }
    bool isEditingPatch() const { return m_isEditingPatch; }
    ZrqInputPatchListModel* inputPatches() const { return m_inputPatches; }
    const ZrqElapsedClock& patchClock() const { return m_patchClock; }

    Q_INVOKABLE RVEq* eq() const { return m_eq; }
    // Row index of the editor's bands, or null.
    Q_INVOKABLE RVEQBand* getEqBand(int index) const;
    Q_INVOKABLE void setIsEditingPatch(bool isEditing) { m_isEditingPatch = isEditing; }
    // The next patch reply is taken whatever the last toggle: for the first reply since the
    // device was connected, before which no toggle is written.
    void dropPatchHoldOff() { m_patchClock.invalidate(); }

    void setName(const QString& name);
    void setShortName(const QString& shortName);
    // Announced with isSelectedChanged only, not as a change of the row.
    void setIsSelected(bool isSelected);
    // Sum of the bits of the patched inputs.
    uchar inputPatchValue() const;
    void clearInputPatch() { updateInputPatch(0); }

signals:
    void nameChanged();
    void shortNameChanged();
    void eqChanged();
    void isEditingEqChanged();
    void isSelectedChanged();
    // The receiver reads inputPatchValue.
    void notifyRequestToWritePatch();
    // A device reply, handed to the editor, which releases the bands of its channel.
    void eqRead(int channelId, bool isEnabled, QList<ZrqEqBand*> bands);
    void notifyRequestToWriteEq(int channelId, bool isEnabled, QList<ZrqEqBand*> bands);

public slots:
    // Flips the input's patch and asks for a write, also for an index outside the rows.
    void toggleInputPatch(int inputPatchIndex);
    void updateInputPatch(uchar inputPatchValue);
    // A device reply for any channel: only this channel's is taken, under the edit rule. True
    // when it was applied.
    bool onPatchRead(int channelIndex, uchar patchValue);

private:
    int m_channelIndex = -1;
    QString m_name;
    QString m_shortName;
    ZrqInputPatchListModel* m_inputPatches = nullptr;
    RVEq* m_eq = nullptr;
    ZrqElapsedClock m_patchClock;
    bool m_isEditingPatch = false;
    bool m_isSelected = false;
};
