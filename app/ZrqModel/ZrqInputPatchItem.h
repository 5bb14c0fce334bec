#pragma once

#include "ListItem.h"

class ZrqInputItem;

// One input as a row of a pre-processing channel's patch list: the input's kind and level, and
// whether it feeds that channel. The input's bit in the channel's patch value is 2 to the power
// of the row index. Any change of the input shows as a change of the row. Lives on the GUI
// thread.
class ZrqInputPatchItem : public ListItem
{
    Q_OBJECT

public:
    enum Roles {
        TypeRole = 0x101,
        TypeStrRole,
        TypeShortStrRole,
        LevelRole,
        IsPatchedRole,
    };

    // The input is not owned and must outlive the row.
    ZrqInputPatchItem(ZrqInputItem* input, uchar index, QObject* parent = nullptr);
    // The list's prototype row: no input, bit value 0; the input's roles are invalid.
    explicit ZrqInputPatchItem(QObject* parent = nullptr);

    QString id() const override;
    QVariant data(int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ZrqInputItem* input() const { return m_input; }
    bool isPatched() const { return m_isPatched; }
    uchar bitValue() const { return m_bitValue; }

    void setIsPatched(bool isPatched);
    // Patched when the channel's patch value has this input's bit.
    void updateFromPatchValue(uchar patchValue);

public slots:
    void onInputItemDataChanged();

private:
    ZrqInputItem* m_input = nullptr;
    bool m_isPatched = false;
    uchar m_bitValue = 0;
};
