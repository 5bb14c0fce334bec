#include "ZrqFirmware.h"

#include "QLoggerManager.h"
#include "ZrqFirmwareConstants.h"

namespace {

const QString kModule = QStringLiteral("ZrqFirmware");

void logMessage(QLogger::LogLevel level, const QString& message, const char* function, int line)
{
    QLogger::QLoggerManager::getInstance()->enqueueMessage(
        kModule, level, message, QString::fromLatin1(function), QStringLiteral(__FILE__), line);
}

} // namespace

#define FIRMWARE_LOG(level, message) logMessage(QLogger::level, message, __FUNCTION__, __LINE__)

ZrqFirmware::ZrqFirmware(QObject* parent) : QObject(parent)
{
    QLogger::QLoggerManager::getInstance()->addDestination(QString(), kModule,
        QLogger::LogLevel(-1), QString(), QLogger::LogMode(-1), QLogger::LogFileDisplay(-1),
        QLogger::LogMessageDisplays());
    FIRMWARE_LOG(Debug, QStringLiteral("Logger created"));
}

bool ZrqFirmware::load(const QRawData& fileData, int offset)
{
    m_isValid = false;
    m_allBlocksParsed = false;
    m_blocks.clear();
    m_data = QRawData();
    m_fwSize = 0;
    m_targetDev.clear();
    m_offsetSize = 0;
    m_blockSize = 0;
    m_blockCount = 0;
    m_fwVersion = QRawData();
    m_checksum = QRawData();
    m_dataSize = 0;
    m_crc = 0;

    // All offset arithmetic in 64 bits: no field of a hostile file may wrap it.
    const qint64 fileLength = fileData.byteLen();
    if (offset < 0 || fileLength - offset <= 3)
        return false;

    FIRMWARE_LOG(Trace, QStringLiteral("Parsing data size field"));
    // A length of 2^31 or more reads as 0.
    m_fwSize = fileData.getVal(offset, 4);
    FIRMWARE_LOG(
        Trace, QStringLiteral("Fw size: %1, fw data size: %2").arg(m_fwSize).arg(fileLength - 8));
    if (m_fwSize == 0 || m_fwSize >= fileLength - offset - 7) {
        FIRMWARE_LOG(Error, QStringLiteral("Error parsing file, bad file"));
        return false;
    }

    FIRMWARE_LOG(Trace, QStringLiteral("Copy fw data"));
    m_data = fileData.getRange(offset + 4, m_fwSize);

    FIRMWARE_LOG(Trace, QStringLiteral("Check CRC"));
    m_crc = fileData.getUint32Val(offset + 4 + m_fwSize);
    const quint32 computed = static_cast<quint32>(m_data.calculateCrc32());
    if (computed != m_crc) {
        // Only reported: the section is read on.
        FIRMWARE_LOG(Trace,
            QStringLiteral("Error parsing file, bad crc (computed[%1] != parsed[%2])")
                .arg(computed)
                .arg(m_crc));
    }

    if (m_fwSize >= kFwSectionHeaderSize) {
        FIRMWARE_LOG(Trace, QStringLiteral("Parse target dev"));
        m_targetDev = m_data.getStringVal(0, 4);
        FIRMWARE_LOG(Trace, QStringLiteral("Target dev: %1").arg(m_targetDev));
        FIRMWARE_LOG(Trace, QStringLiteral("Parse ffset size"));
        m_offsetSize = m_data.getUint32Val(4);
        FIRMWARE_LOG(Trace, QStringLiteral("Offset size: %1").arg(m_offsetSize));
        FIRMWARE_LOG(Trace, QStringLiteral("Parse block size"));
        m_blockSize = m_data.getUint32Val(8);
        FIRMWARE_LOG(Trace, QStringLiteral("Block size: %1").arg(m_blockSize));
        FIRMWARE_LOG(Trace, QStringLiteral("Parse tot num blocks"));
        m_blockCount = m_data.getUint32Val(12);
        FIRMWARE_LOG(Trace, QStringLiteral("Tot blocks: %1").arg(m_blockCount));
        FIRMWARE_LOG(Trace, QStringLiteral("Parse fw version"));
        m_fwVersion = m_data.getRange(16, 4);
        FIRMWARE_LOG(Trace, QStringLiteral("Fw Version: %1").arg(m_fwVersion.getStringVal(0, 4)));
        FIRMWARE_LOG(Trace, QStringLiteral("Parse checksum"));
        m_checksum = m_data.getRange(20, 4);
        FIRMWARE_LOG(Trace, QStringLiteral("Checksum: 0x%1").arg(m_checksum.hexString()));

        m_dataSize = qint64(m_blockCount % 65536) * m_blockSize;
        if (m_fwSize == m_dataSize + 4 * qint64(m_blockCount) + kFwSectionHeaderSize) {
            m_isValid = true;
            FIRMWARE_LOG(Trace, QStringLiteral("Parse first block"));
            parseBlock(0);
            FIRMWARE_LOG(Trace, QStringLiteral("Loaded"));
            emit dataLoaded();
            return true;
        }
    }

    FIRMWARE_LOG(
        Error, QStringLiteral("Error parsing file, firmware data length less than declared"));
    return false;
}

bool ZrqFirmware::parseBlock(int index)
{
    if (!m_isValid || index < 0 || quint32(index) >= m_blockCount)
        return false;

    // Checked against the real section length: with 65536 blocks or more the declared size
    // counts only the low 16 bits of the block count.
    const qint64 stride = qint64(m_blockSize) + kFwBlockIdSize;
    const qint64 start = kFwSectionHeaderSize + qint64(index) * stride;
    if (start + stride > m_fwSize)
        return false;

    const quint32 id = m_data.getUint32Val(int(start));
    if (m_blocks.contains(id))
        return true; // the first block with an identifier wins

    QByteArray payload = m_data.byteArray().mid(int(start) + kFwBlockIdSize, int(m_blockSize));
    for (char& byte : payload)
        byte = char(byte ^ kFwBlockMask);
    QRawData block;
    block.setByteArray(payload);
    m_blocks.insert(id, block);
    emit blockParsed(id);
    return true;
}

void ZrqFirmware::parseAll()
{
    if (!m_isValid)
        return;
    // A valid section holds fewer than 2^29 blocks, so the index fits in an int.
    for (quint32 index = 0; index < m_blockCount; ++index) {
        if (!parseBlock(int(index)))
            return;
    }
    m_allBlocksParsed = true;
}
