/*
 * Reads one section of a firmware image out of the image bytes and hands out its blocks unmasked.
 * load() checks the frame and the header against the file's length and the device's limits, then
 * parses the first block; parseBlock() adds one block at a time to a shared buffer, and parseAll()
 * walks through them all. Parsing works on the section kept by the last load() and does nothing
 * until m_isValid is set.
 */
#include "ZrqFirmware.h"

#include "ModuleLog.h"
#include "ZrqFirmwareConstants.h"
#include "ZrqProtocolCodec.h"

static_assert(kFwMaxBlockSize == kZrqFirmwareBlockSize, "a block is what one block frame carries");

namespace {

const ModuleLog kLog(QStringLiteral("ZrqFirmware"));

} // namespace

ZrqFirmware::ZrqFirmware(QObject* parent) : QObject(parent)
{
    kLog.addDestination();
    MODULE_LOG(kLog, Debug, QStringLiteral("Logger created"));
}

bool ZrqFirmware::load(const QRawData& fileData, int offset)
{
    // Everything is cleared first, so a refused load leaves no block of an earlier section behind.
    // Header fields read before a refusal do stay set; the result or isValid() tells whether they
    // count.
    m_isValid = false;
    m_allBlocksParsed = false;
    m_payloads.clear();
    m_blockOffsets.clear();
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

    MODULE_LOG(kLog, Trace, QStringLiteral("Parsing data size field"));
    // A length of 2^31 or more reads as 0.
    m_fwSize = fileData.getVal(offset, 4);
    MODULE_LOG(kLog, Trace,
        QStringLiteral("Fw size: %1, fw data size: %2").arg(m_fwSize).arg(fileLength - 8));
    // The length field, the section and the CRC must all fit, L + 8 bytes in all. With 40 bytes
    // left from offset on, L = 32 passes (32 < 40 - 7) and L = 33 is refused.
    if (m_fwSize == 0 || m_fwSize >= fileLength - offset - 7) {
        MODULE_LOG(kLog, Error, QStringLiteral("Error parsing file, bad file"));
        return false;
    }

    MODULE_LOG(kLog, Trace, QStringLiteral("Copy fw data"));
    m_data = fileData.getRange(offset + 4, m_fwSize);

    MODULE_LOG(kLog, Trace, QStringLiteral("Check CRC"));
    m_crc = fileData.getUint32Val(offset + 4 + m_fwSize);
    const quint32 computed = static_cast<quint32>(m_data.calculateCrc32());
    if (computed != m_crc) {
        // Only reported: the section is read on.
        MODULE_LOG(kLog, Trace,
            QStringLiteral("Error parsing file, bad crc (computed[%1] != parsed[%2])")
                .arg(computed)
                .arg(m_crc));
    }

    if (m_fwSize >= kFwSectionHeaderSize) {
        MODULE_LOG(kLog, Trace, QStringLiteral("Parse target dev"));
        m_targetDev = m_data.getStringVal(0, 4);
        MODULE_LOG(kLog, Trace, QStringLiteral("Target dev: %1").arg(m_targetDev));
        MODULE_LOG(kLog, Trace, QStringLiteral("Parse ffset size"));
        m_offsetSize = m_data.getUint32Val(4);
        MODULE_LOG(kLog, Trace, QStringLiteral("Offset size: %1").arg(m_offsetSize));
        MODULE_LOG(kLog, Trace, QStringLiteral("Parse block size"));
        m_blockSize = m_data.getUint32Val(8);
        MODULE_LOG(kLog, Trace, QStringLiteral("Block size: %1").arg(m_blockSize));
        MODULE_LOG(kLog, Trace, QStringLiteral("Parse tot num blocks"));
        m_blockCount = m_data.getUint32Val(12);
        MODULE_LOG(kLog, Trace, QStringLiteral("Tot blocks: %1").arg(m_blockCount));
        MODULE_LOG(kLog, Trace, QStringLiteral("Parse fw version"));
        m_fwVersion = m_data.getRange(16, 4);
        MODULE_LOG(
            kLog, Trace, QStringLiteral("Fw Version: %1").arg(m_fwVersion.getStringVal(0, 4)));
        MODULE_LOG(kLog, Trace, QStringLiteral("Parse checksum"));
        m_checksum = m_data.getRange(20, 4);
        MODULE_LOG(kLog, Trace, QStringLiteral("Checksum: 0x%1").arg(m_checksum.hexString()));

        if (m_blockCount > kFwMaxBlockCount || m_blockSize > kFwMaxBlockSize) {
            MODULE_LOG(kLog, Error,
                QStringLiteral("Error parsing file, %1 blocks of %2 bytes, the device takes at "
                               "most %3 of %4")
                    .arg(m_blockCount)
                    .arg(m_blockSize)
                    .arg(kFwMaxBlockCount)
                    .arg(kFwMaxBlockSize));
            return false;
        }
        // Both bounded above: no product wraps, and the count is below 65536.
        m_dataSize = qint64(m_blockCount) * m_blockSize;
        // Two blocks of 512 bytes need L = 1024 + 8 + 24 = 1056 exactly; a section without blocks
        // needs L = 24.
        if (m_fwSize == m_dataSize + 4 * qint64(m_blockCount) + kFwSectionHeaderSize) {
            // Set before parseBlock(), which refuses a section not marked valid. Its result is not
            // looked at: a section without blocks has no first one and still loads.
            m_isValid = true;
            MODULE_LOG(kLog, Trace, QStringLiteral("Parse first block"));
            parseBlock(0);
            MODULE_LOG(kLog, Trace, QStringLiteral("Loaded"));
            emit dataLoaded();
            return true;
        }
    }

    MODULE_LOG(
        kLog, Error, QStringLiteral("Error parsing file, firmware data length less than declared"));
    return false;
}

bool ZrqFirmware::parseBlock(int index)
{
    if (!m_isValid || index < 0 || quint32(index) >= m_blockCount)
        return false;

    // Blocks lie one stride apart behind the header: with 512-byte payloads, block 2 starts at 24
    // + 2 x 516 = 1056.
    const qint64 stride = qint64(m_blockSize) + kFwBlockIdSize;
    const qint64 start = kFwSectionHeaderSize + qint64(index) * stride;
    if (start + stride > m_fwSize)
        return false;

    const quint32 id = m_data.getUint32Val(int(start));
    if (m_blockOffsets.contains(id))
        return true; // the first block with an identifier wins

    // One buffer for every block; at most 256 x 512 bytes.
    if (m_payloads.isEmpty())
        m_payloads.reserve(int(m_dataSize));
    // Kept as an offset, not a pointer, so it stays right if the buffer is moved.
    const int offset = m_payloads.size();
    const char* masked = m_data.byteArray().constData() + start + kFwBlockIdSize;
    // The same exclusive-or masks and unmasks: a stored 0xB5 gives 0x10. The operands are widened
    // to int, and the cast keeps the low eight bits.
    for (quint32 i = 0; i < m_blockSize; ++i)
        m_payloads.append(char(masked[i] ^ kFwBlockMask));
    m_blockOffsets.insert(id, offset);
    emit blockParsed(id);
    return true;
}

QRawData ZrqFirmware::block(quint32 id) const
{
    QRawData payload;
    const auto found = m_blockOffsets.constFind(id);
    // An identifier that has not been parsed falls through to the empty payload.
    if (found != m_blockOffsets.cend())
        payload.setByteArray(m_payloads.mid(found.value(), int(m_blockSize)));
    return payload;
}

QMap<quint32, QRawData> ZrqFirmware::blocks() const
{
    QMap<quint32, QRawData> copies;
    for (auto it = m_blockOffsets.cbegin(); it != m_blockOffsets.cend(); ++it)
        copies.insert(it.key(), block(it.key()));
    return copies;
}

// Block 0, already parsed by load(), is met again here and passed over by its identifier, without
// a second blockParsed(). Where identifiers repeat, fewer payloads than m_blockCount are held even
// though all blocks count as parsed.
void ZrqFirmware::parseAll()
{
    if (!m_isValid)
        return;
    for (quint32 index = 0; index < m_blockCount; ++index) {
        if (!parseBlock(int(index)))
            return;
    }
    m_allBlocksParsed = true;
}
