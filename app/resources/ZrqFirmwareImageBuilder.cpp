/*
 * Builds firmware images in memory from pseudo-random payloads, so the same seed and the same
 * order of calls give the same bytes. A section is filled from the generator and given a checksum,
 * written out with its payloads masked, then framed by a length and a CRC-32; an image is such
 * frames one after another. Payload draws share the generator state, so adding or moving one
 * changes those after it. The preset table comes from a text file and supplies the rows for the
 * image's preset sections.
 */
#include "ZrqFirmwareImageBuilder.h"

#include "ZrqFirmwareConstants.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr quint32 kBuiltInBlockSize = 512;
constexpr quint32 kBuiltInMainOffsetSize = 8192;
constexpr quint32 kBuiltInMainBlocks = 85;
constexpr quint32 kBuiltInDspBlocks = 72;
constexpr quint32 kBuiltInMainPresetBlocks = 17;
constexpr quint32 kBuiltInSubPresetBlocks = 7;

void appendUint32(QByteArray& bytes, quint32 value)
{
    bytes.append(ZrqFirmwareImageBuilder::bigEndian(value));
}

// Exactly four bytes: cut or filled with zero bytes.
QByteArray field4(const QByteArray& bytes)
{
    QByteArray field = bytes.left(4);
    field.append(QByteArray(4 - field.size(), '\0'));
    return field;
}

} // namespace

// A zero state would stay zero through every xorshift step and yield only zero bytes, so seed 0 is
// replaced.
ZrqFirmwareImageBuilder::ZrqFirmwareImageBuilder(quint32 seed) : m_state(seed ? seed : kDefaultSeed)
{
}

QByteArray ZrqFirmwareImageBuilder::nextBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (char& byte : bytes) {
        // xorshift32
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        byte = char(m_state >> 24);
    }
    return bytes;
}

ZrqFirmwareImageBuilder::Section ZrqFirmwareImageBuilder::section(const QByteArray& tag,
    quint32 blockCount, quint32 blockSize, const QByteArray& version, quint32 offsetSize)
{
    Section result;
    result.tag = field4(tag);
    result.offsetSize = offsetSize;
    result.blockSize = blockSize;
    result.blockCount = blockCount;
    result.version = field4(version);
    for (quint32 id = 0; id < blockCount; ++id)
        result.blocks.append(Block {id, nextBytes(int(blockSize))});
    result.checksum = payloadChecksum(result);
    return result;
}

ZrqFirmwareImageBuilder::Section ZrqFirmwareImageBuilder::preset(const QByteArray& id,
    const QByteArray& kindBytes, quint32 blockCount, quint32 blockSize, const QByteArray& version)
{
    // The blocks are drawn in full before the id and kind overwrite part of the first one, so
    // neither changes how far the generator advances.
    Section result = section(kFwTagPreset, blockCount, blockSize, version);
    if (!result.blocks.isEmpty()) {
        QByteArray& payload = result.blocks.first().payload;
        payload.replace(kFwPresetIdIndex, qMin(id.size(), payload.size() - kFwPresetIdIndex), id);
        if (payload.size() > kFwPresetKindIndex) {
            payload.replace(kFwPresetKindIndex,
                qMin(kindBytes.size(), payload.size() - kFwPresetKindIndex), kindBytes);
        }
        // Text that runs past the block's end makes replace insert more than it removes: three id
        // bytes with room for two leave the payload one byte too long.
        payload.truncate(int(blockSize));
        // The checksum made by section() covered the bytes before the id and kind were written.
        result.checksum = payloadChecksum(result);
    }
    return result;
}

// Six four-byte header fields, then each block's id and payload: 85 blocks of 512 bytes take 24 +
// 85 * 516 = 43884 bytes. The block count is written as stored, not taken from the list.
QByteArray ZrqFirmwareImageBuilder::sectionBytes(const Section& section)
{
    QByteArray bytes = field4(section.tag);
    appendUint32(bytes, section.offsetSize);
    appendUint32(bytes, section.blockSize);
    appendUint32(bytes, section.blockCount);
    bytes.append(field4(section.version));
    bytes.append(field4(section.checksum));
    for (const Block& block : section.blocks) {
        appendUint32(bytes, block.id);
        // Masks a copy, so the section keeps its plain payloads, which are what its checksum
        // covers.
        QByteArray masked = block.payload;
        for (char& byte : masked)
            byte = char(byte ^ kFwBlockMask);
        bytes.append(masked);
    }
    return bytes;
}

QByteArray ZrqFirmwareImageBuilder::frame(const QByteArray& sectionBytes)
{
    return frame(sectionBytes, quint32(sectionBytes.size()), crc32(sectionBytes));
}

// Writes length and crc as given, without checking them against the bytes. The length counts
// neither itself nor the CRC, so 24 section bytes make a frame of 32.
QByteArray ZrqFirmwareImageBuilder::frame(
    const QByteArray& sectionBytes, quint32 length, quint32 crc)
{
    QByteArray bytes = bigEndian(length);
    bytes.append(sectionBytes);
    appendUint32(bytes, crc);
    return bytes;
}

quint32 ZrqFirmwareImageBuilder::crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray ZrqFirmwareImageBuilder::payloadChecksum(const Section& section)
{
    QByteArray payload;
    for (const Block& block : section.blocks)
        payload.append(block.payload);
    return bigEndian(crc32(payload));
}

// Most significant byte first: 8192 (0x2000) becomes 00 00 20 00.
QByteArray ZrqFirmwareImageBuilder::bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// Counts from the start of the section's own frame, whose length field is the leading 4; within an
// image, add the sizes of the frames before it.
qint64 ZrqFirmwareImageBuilder::payloadOffset(const Section& section, int index, int byte)
{
    return 4 + kFwSectionHeaderSize + qint64(index) * (qint64(section.blockSize) + kFwBlockIdSize)
        + kFwBlockIdSize + byte;
}

// On failure error is set and the result is false. A failed open leaves presets untouched, while a
// bad line leaves the rows read before it.
bool ZrqFirmwareImageBuilder::readPresetTable(
    const QString& path, QList<Preset>* presets, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }

    static const QRegularExpression idPattern(QStringLiteral("^[A-Z]{2}[0-9]$"));
    QSet<QByteArray> seen;
    presets->clear();
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        QByteArray line = file.readLine();
        const int comment = line.indexOf('#');
        if (comment >= 0)
            line.truncate(comment);
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Splitting an empty line still gives one empty field, which is how blank and comment-only
        // lines show up here.
        if (fields.size() == 1 && fields.first().isEmpty())
            continue;
        const QString where = QStringLiteral("%1:%2").arg(path).arg(lineNumber);
        if (fields.size() != 2 || (fields.at(1) != "PASS" && fields.at(1) != "SUB")) {
            *error = QStringLiteral("%1: expected \"<id> PASS\" or \"<id> SUB\"").arg(where);
            return false;
        }
        if (!idPattern.match(QString::fromLatin1(fields.at(0))).hasMatch()) {
            *error = QStringLiteral("%1: an id is two letters and a digit").arg(where);
            return false;
        }
        // The kind is not compared, so one id listed as both PASS and SUB is refused too.
        if (seen.contains(fields.at(0))) {
            *error = QStringLiteral("%1: %2 listed twice")
                         .arg(where, QString::fromLatin1(fields.at(0)));
            return false;
        }
        seen.insert(fields.at(0));
        presets->append(Preset {fields.at(0), fields.at(1)});
    }
    return true;
}

QByteArray ZrqFirmwareImageBuilder::builtInImage(const QList<Preset>& presets)
{
    QByteArray image;
    image.append(frame(section(
        kFwTagMain, kBuiltInMainBlocks, kBuiltInBlockSize, "2.11", kBuiltInMainOffsetSize)));
    image.append(frame(section(kFwTagDsp, kBuiltInDspBlocks, kBuiltInBlockSize)));
    // Two passes put the PASS sections before the SUB ones whatever their order in the table, and
    // keep the table's order within each kind.
    for (const Preset& row : presets) {
        if (row.kind == "PASS")
            image.append(frame(preset(row.id, kFwPresetKindMain, kBuiltInMainPresetBlocks)));
    }
    for (const Preset& row : presets) {
        if (row.kind == "SUB")
            image.append(frame(preset(row.id, kFwPresetKindSub, kBuiltInSubPresetBlocks)));
    }
    return image;
}
