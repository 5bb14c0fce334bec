#pragma once

#include "QRawData.h"

#include <QObject>
#include <QString>

// One complete set of the bridge's programmable settings, with the factory defaults of a CP2110.
class SilabChipInfo : QObject
{
    Q_OBJECT

public:
    enum enPowerMode {
        enPowerMode_BusPowered = 0,
        enPowerMode_SelfPoweredVoltageRegulatorDisabled = 1,
        enPowerMode_SelfPoweredVoltageRegulatorEnabled = 2
    };
    Q_ENUM(enPowerMode)

    explicit SilabChipInfo(QObject* parent = nullptr);
    ~SilabChipInfo() override;

    // Vendor and product id, most significant byte first.
    QRawData vid() const { return m_vid; }
    void setVid(const QRawData& vid);
    QRawData pid() const { return m_pid; }
    void setPid(const QRawData& pid);
    QRawData lockBytes() const { return m_lockBytes; }
    void setLockBytes(const QRawData& lockBytes);
    unsigned char power() const { return m_power; }
    void setPower(unsigned char power);
    int powerMode() const { return m_powerMode; }
    void setPowerMode(unsigned char powerMode);
    void setPowerMode(enPowerMode powerMode);
    QRawData releaseVersion() const { return m_releaseVersion; }
    void setReleaseVersion(const QRawData& releaseVersion);
    unsigned char flushBuffers() const { return m_flushBuffers; }
    void setFlushBuffers(unsigned char flushBuffers);
    unsigned char mask() const { return m_mask; }
    void setMask(unsigned char mask);
    // The string setters keep no NUL character.
    QString manufacturingString() const { return m_manufacturingString; }
    void setManufacturingString(const QString& text);
    QString productString() const { return m_productString; }
    void setProductString(const QString& text);
    QString serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QString& text);
    QRawData pinConfiguration() const { return m_pinConfiguration; }
    void setPinConfiguration(const QRawData& pinConfiguration);
    QRawData configurationBlob() const { return m_configurationBlob; }

    // Mask, lock bytes and configuration blob take no part.
    bool operator==(const SilabChipInfo& other) const;
    bool operator!=(const SilabChipInfo& other) const;

    // Reads a hex text file; blanks and line breaks are ignored. A file that cannot be opened
    // changes nothing.
    void loadConfigurationBlob(const QString& path);

private:
    QRawData m_vid;
    QRawData m_pid;
    QRawData m_lockBytes;
    unsigned char m_power = 0x32;
    int m_powerMode = enPowerMode_BusPowered;
    QRawData m_releaseVersion;
    unsigned char m_flushBuffers = 0x05;
    unsigned char m_mask = 0xFF;
    QString m_manufacturingString;
    QString m_productString;
    QString m_serialNumber;
    QRawData m_pinConfiguration;
    QRawData m_configurationBlob;
};
