#pragma once

#include "ListItem.h"

// One band row of a channel's EQ editor, as the views show and edit it. Values are the device's
// indexes (frequency, gain and Q positions in the device's value lists). set... slots are user
// edits and ask the editor for a device write; update... slots apply a device value and never
// do. A row whose isUsed is false is empty: it keeps its last values. Lives on the GUI thread.
class RVEQBand : public ListItem
{
    Q_OBJECT
    Q_PROPERTY(int deviceIndex READ deviceIndex CONSTANT)
    Q_PROPERTY(int displayIndex READ displayIndex NOTIFY displayIndexChanged)
    Q_PROPERTY(QString id READ id CONSTANT)
    // Integer writes keep their low byte.
    Q_PROPERTY(int frequency READ frequency WRITE setFrequency NOTIFY frequencyChanged)
    Q_PROPERTY(int gain READ gain WRITE setGain NOTIFY gainChanged)
    Q_PROPERTY(
        int qualityFactor READ qualityFactor WRITE setQualityFactor NOTIFY qualityFactorChanged)
    Q_PROPERTY(int bandType READ bandType WRITE setBandType NOTIFY bandTypeChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool isMoreOpen READ isMoreOpen WRITE setIsMoreOpen NOTIFY isMoreOpenChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(bool isUsed READ isUsed WRITE setIsUsed NOTIFY isUsedChanged)
    Q_PROPERTY(QString isUsedString READ isUsedString NOTIFY isUsedStringChanged)

public:
    // The device's band type codes (six bits on the wire); the views name them.
    enum RVEQBandType : int {
        BandType0 = 0,
        BandType1 = 1,
        BandType2 = 2,
        BandType3 = 3,
        BandType4 = 4,
        BandType5 = 5,
        BandType6 = 6,
    };
    Q_ENUM(RVEQBandType)

    enum Roles {
        IdRole = 0x101,
        DeviceIndexRole,
        DisplayIndexRole,
        FrequencyRole,
        GainRole,
        QualityFactorRole,
        BandTypeRole,
        IsEnabledRole,
        IsMoreOpenRole,
        IsSelectedRole,
        IsUsedRole,
        IsUsedStringRole,
    };

    // Lowest Q index of the band types that allow every Q (types 1 and 6), and of all the
    // others (Q 1.4 at most).
    static constexpr quint8 kOpenQualityFactorMinimum = 0;
    static constexpr quint8 kQualityFactorMinimum = 17;
    // The Q index brought into a band type's range: raised to its lowest index.
    static quint8 qualityFactorWithin(int bandType, quint8 qualityFactor);

    // Row index of an editor: its device and display index.
    RVEQBand(int index, QObject* parent);
    // The list's prototype and the QML type: indexes -1.
    explicit RVEQBand(QObject* parent = nullptr);

    QString id() const override;
    QVariant data(int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int deviceIndex() const { return m_deviceIndex; }
    int displayIndex() const { return m_displayIndex; }
    quint8 frequency() const { return m_frequency; }
    quint8 gain() const { return m_gain; }
    quint8 qualityFactor() const { return m_qualityFactor; }
    RVEQBandType bandType() const { return m_bandType; }
    bool isEnabled() const { return m_isEnabled; }
    bool isMoreOpen() const { return m_isMoreOpen; }
    bool isSelected() const { return m_isSelected; }
    bool isUsed() const { return m_isUsed; }
    QString isUsedString() const;

    // Takes the other band's values through the update paths: no write request. Indexes,
    // panel and selection stay. Nothing for a null band.
    void copyValuesFrom(const RVEQBand* other);

    // Bands compare by frequency, then gain, then Q, then type; the flags are not compared.
    bool operator==(const RVEQBand& other) const;
    bool operator!=(const RVEQBand& other) const { return !(*this == other); }
    bool operator<(const RVEQBand& other) const;
    bool operator<=(const RVEQBand& other) const { return *this < other || *this == other; }
    bool operator>(const RVEQBand& other) const { return !(*this <= other); }
    bool operator>=(const RVEQBand& other) const { return !(*this < other); }

signals:
    void idChanged();
    void displayIndexChanged();
    void frequencyChanged();
    void gainChanged();
    void qualityFactorChanged();
    void bandTypeChanged();
    void isEnabledChanged();
    void isMoreOpenChanged();
    void isSelectedChanged();
    void isUsedChanged();
    void isUsedStringChanged();
    // The editor reads every row when it composes the request.
    void notifyRequestToWrite();

public slots:
    void updateDisplayIndex(int displayIndex);
    void updateFrequency(uchar frequency);
    // setFrequency, setGain and setQualityFactor ask for a write even when unchanged.
    void setFrequency(uchar frequency);
    void updateGain(uchar gain);
    void setGain(uchar gain);
    void updateQualityFactor(uchar qualityFactor);
    void setQualityFactor(uchar qualityFactor);
    void updateBandType(uchar bandType);
    // A Q below the new type's minimum is raised to it, in the same write request.
    void setBandType(uchar bandType);
    void updateIsEnabled(bool isEnabled);
    void setIsEnabled(bool isEnabled);
    void updateIsUsed(bool isUsed);
    void setIsUsed(bool isUsed);
    void setIsMoreOpen(bool isMoreOpen);
    void setIsSelected(bool isSelected);

private:
    void init();

    int m_displayIndex = -1;
    int m_deviceIndex = -1;
    quint8 m_frequency = 0;
    quint8 m_gain = 0;
    quint8 m_qualityFactor = 0;
    bool m_isEnabled = false;
    RVEQBandType m_bandType = BandType1;
    bool m_isMoreOpen = false;
    bool m_isSelected = false;
    bool m_isUsed = false;
};
