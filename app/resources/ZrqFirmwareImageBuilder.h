#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Writes firmware images (.rvf): the built-in image at build time, and well-formed or
// deliberately damaged images for the tests. Each field can be set apart from the others, so a
// section's header may disagree with its blocks and a frame's length or CRC with its section.
// Payload bytes come from a fixed-seed sequence, so an image depends only on the calls made.
// Needs Qt Core only: it is built before the program's libraries.
class ZrqFirmwareImageBuilder
{
public:
    struct Block
    {
        quint32 id = 0;
        QByteArray payload; // unmasked
    };

    struct Section
    {
        QByteArray tag; // 4 bytes
        quint32 offsetSize = 0;
        quint32 blockSize = 0; // as written in the header
        quint32 blockCount = 0; // as written in the header
        QByteArray version; // 4 bytes
        QByteArray checksum; // 4 bytes
        QList<Block> blocks;
    };

    // One row of the preset table: a three-character id and its kind, "PASS" or "SUB".
    struct Preset
    {
        QByteArray id;
        QByteArray kind;
    };

    static constexpr quint32 kDefaultSeed = 0x2F6B9C41u;

    explicit ZrqFirmwareImageBuilder(quint32 seed = kDefaultSeed);

    // blockCount blocks of blockSize bytes, numbered 0, 1, 2 ..., with the checksum of their
    // payload.
    Section section(const QByteArray& tag, quint32 blockCount, quint32 blockSize,
        const QByteArray& version = "2.11", quint32 offsetSize = 0);
    // An OPRS section whose first block carries the id at payload byte 0 and the kind bytes at
    // 135 (cut off where the block ends).
    Section preset(const QByteArray& id, const QByteArray& kindBytes, quint32 blockCount,
        quint32 blockSize = 512, const QByteArray& version = "2.11");

    // Header and blocks, every payload byte masked.
    static QByteArray sectionBytes(const Section& section);
    // Length, section and the CRC-32 of the section.
    static QByteArray frame(const QByteArray& sectionBytes);
    static QByteArray frame(const Section& section) { return frame(sectionBytes(section)); }
    // Length and CRC fields as given.
    static QByteArray frame(const QByteArray& sectionBytes, quint32 length, quint32 crc);

    // Standard reflected CRC-32 (IEEE 802.3), written independently of the program's.
    static quint32 crc32(const QByteArray& bytes);
    // The big-endian CRC-32 of the blocks' unmasked payloads in order.
    static QByteArray payloadChecksum(const Section& section);
    static QByteArray bigEndian(quint32 value);

    // Position, from the start of a frame, of payload byte `byte` of block `index`.
    static qint64 payloadOffset(const Section& section, int index, int byte);

    // Reads the preset table: one "<id> <kind>" per line, '#' starts a comment. False with a
    // reason for a malformed line, an id that is not two letters and a digit, or a repeated id.
    static bool readPresetTable(const QString& path, QList<Preset>* presets, QString* error);

    // The built-in image: main firmware (offset size 8192, 85 blocks), DSP firmware (72 blocks),
    // then the main presets (17 blocks) and the sub presets (7 blocks) in table order, all of
    // 512-byte blocks and version "2.11".
    QByteArray builtInImage(const QList<Preset>& presets);

private:
    QByteArray nextBytes(int count);

    quint32 m_state;
};
