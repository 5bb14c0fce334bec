/*
 * Keeps one set of CP2110 settings in memory; the code here exchanges nothing with a device. The
 * constructor fills in defaults, the setters replace single values, and the comparison operators
 * tell whether two sets agree. The setters check neither length nor range, so a caller must pass
 * values the chip accepts.
 */
#include "SilabChipInfo.h"

#include <QFile>
#include <QTextStream>

SilabChipInfo::SilabChipInfo(QObject* parent)
    : QObject(parent),
      m_manufacturingString(QStringLiteral("Silicon Laboratories Inc.")),
      m_productString(QStringLiteral("CP2110 HID USB-to-UART Bridge")),
      m_serialNumber(QStringLiteral("0001"))
{
    m_vid.setHexString(QStringLiteral("10C4"));
    m_pid.setHexString(QStringLiteral("EAB0"));
    m_releaseVersion.setHexString(QStringLiteral("0000"));
    // These 38 hex digits make 19 bytes. Lock bytes and configuration blob get no value in this
    // constructor and keep what QRawData starts with.
    m_pinConfiguration.setHexString(QStringLiteral("03030303030404040403040302020000000000"));
}

SilabChipInfo::~SilabChipInfo() = default;

void SilabChipInfo::setVid(const QRawData& vid)
{
    if (m_vid != vid) {
        m_vid = vid;
    }
}

void SilabChipInfo::setPid(const QRawData& pid)
{
    if (m_pid != pid) {
        m_pid = pid;
    }
}

void SilabChipInfo::setLockBytes(const QRawData& lockBytes)
{
    if (m_lockBytes != lockBytes) {
        m_lockBytes = lockBytes;
    }
}

// The value is stored as given, without a range check.
void SilabChipInfo::setPower(unsigned char power)
{
    if (m_power != power) {
        m_power = power;
    }
}

// Takes the raw number, so a value outside enPowerMode, such as 5, is stored too.
void SilabChipInfo::setPowerMode(unsigned char powerMode)
{
    if (m_powerMode != powerMode) {
        m_powerMode = powerMode;
    }
}

void SilabChipInfo::setPowerMode(enPowerMode powerMode)
{
    if (m_powerMode != powerMode) {
        m_powerMode = powerMode;
    }
}

void SilabChipInfo::setReleaseVersion(const QRawData& releaseVersion)
{
    if (m_releaseVersion != releaseVersion) {
        m_releaseVersion = releaseVersion;
    }
}

void SilabChipInfo::setFlushBuffers(unsigned char flushBuffers)
{
    if (m_flushBuffers != flushBuffers) {
        m_flushBuffers = flushBuffers;
    }
}

void SilabChipInfo::setMask(unsigned char mask)
{
    if (m_mask != mask) {
        m_mask = mask;
    }
}

void SilabChipInfo::setManufacturingString(const QString& text)
{
    if (m_manufacturingString != text) {
        m_manufacturingString = text;
        // Stripping follows the comparison, so "AB" with a trailing NUL differs from a stored
        // "AB", is assigned again and ends as "AB" once more.
        m_manufacturingString.remove(QChar(0));
    }
}

void SilabChipInfo::setProductString(const QString& text)
{
    if (m_productString != text) {
        m_productString = text;
        m_productString.remove(QChar(0));
    }
}

void SilabChipInfo::setSerialNumber(const QString& text)
{
    if (m_serialNumber != text) {
        m_serialNumber = text;
        m_serialNumber.remove(QChar(0));
    }
}

void SilabChipInfo::setPinConfiguration(const QRawData& pinConfiguration)
{
    if (m_pinConfiguration != pinConfiguration) {
        m_pinConfiguration = pinConfiguration;
    }
}

bool SilabChipInfo::operator==(const SilabChipInfo& other) const
{
    // Both setPowerMode overloads store values that fit an unsigned char, so the cast loses
    // nothing.
    return m_vid == other.m_vid && m_pid == other.m_pid && m_power == other.m_power
        && m_powerMode == static_cast<unsigned char>(other.m_powerMode)
        && m_releaseVersion == other.m_releaseVersion && m_flushBuffers == other.m_flushBuffers
        && m_manufacturingString == other.m_manufacturingString
        && m_productString == other.m_productString && m_serialNumber == other.m_serialNumber
        && m_pinConfiguration == other.m_pinConfiguration;
}

bool SilabChipInfo::operator!=(const SilabChipInfo& other) const
{
    return !(*this == other);
}

void SilabChipInfo::loadConfigurationBlob(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    // The whole file is joined into one run of digits before decoding: "0A 1B", a line break and
    // "2C" become "0A1B2C". Tabs and other separators are not removed here.
    QString text = QTextStream(&file).readAll();
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    m_configurationBlob.setHexString(text);
}
