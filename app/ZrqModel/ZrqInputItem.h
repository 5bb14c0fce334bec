#pragma once

#include "ListItem.h"

// One input of the device: its channel kind and its level meter. The kinds of the last input
// pair follow the device type (updateType). Lives on the GUI thread.
class ZrqInputItem : public ListItem
{
    Q_OBJECT

public:
    enum Roles {
        TypeRole = 0x101,
        TypeStrRole,
        TypeShortStrRole,
        LevelRole,
    };

    // The kind of an input that is none of the device's.
    static constexpr int kNoKind = 255;

    explicit ZrqInputItem(int type, QObject* parent = nullptr);
    // The list's prototype row: kind 255.
    explicit ZrqInputItem(QObject* parent = nullptr);

    QString id() const override;
    QVariant data(int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int type() const { return m_type; }
    uchar level() const { return m_level; }

    // Level back to 0.
    void clear();

signals:
    void levelChanged();
    void typeChanged();

public slots:
    void updateLevel(uchar level);
    // A left or right input becomes the USB (device types 0, 2), Dante (1, 3) or digital (any
    // other) input of its side; an input without side stays as it is.
    void updateType(int p_deviceType);

private:
    int m_type = kNoKind;
    uchar m_level = 0;
};
