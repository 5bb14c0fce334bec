#pragma once

#include <QObject>

// One EQ band as the device stores it: four bytes. The packed type byte holds the band type in
// bits 0 to 5, the enabled flag in bit 6 and the used flag in bit 7. On the wire a band goes as
// packed byte, frequency, gain, quality factor.
class ZrqEqBand : public QObject
{
    Q_OBJECT

public:
    explicit ZrqEqBand(QObject* parent = nullptr);

    quint8 frequency() const { return m_frequency; }
    quint8 gain() const { return m_gain; }
    quint8 typeByte() const { return m_typeByte; }
    quint8 qualityFactor() const { return m_qualityFactor; }

    quint8 bandType() const;
    bool isEnabled() const;
    bool isUsed() const;

    void setFrequency(quint8 frequency);
    void setGain(quint8 gain);
    void setQualityFactor(quint8 qualityFactor);
    void setTypeByte(quint8 typeByte);
    void setBandType(quint8 type);
    void setIsEnabled(bool enabled);
    void setIsUsed(bool used);
    void clear();

private:
    quint8 m_frequency = 0;
    quint8 m_gain = 0;
    quint8 m_typeByte = 0;
    quint8 m_qualityFactor = 0;
};
