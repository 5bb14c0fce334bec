#pragma once

#include "QRawData.h"

#include <QMap>
#include <QObject>
#include <QString>

// One section of a firmware image: its header fields and the unmasked payloads of the blocks
// parsed so far, by block identifier. load() parses only the first block; the rest are parsed
// on demand (parseAll) when the section is uploaded. A valid section holds no more blocks, nor
// larger ones, than the device takes, and its blocks fill it exactly.
class ZrqFirmware : public QObject
{
    Q_OBJECT

public:
    explicit ZrqFirmware(QObject* parent = nullptr);

    // Reads the frame that starts at offset in the image bytes; true when the section is valid.
    bool load(const QRawData& fileData, int offset);
    // Parses the block at that position (0 = first in file order).
    bool parseBlock(int index);
    void parseAll();

    QString targetDev() const { return m_targetDev; }
    quint32 offsetSize() const { return m_offsetSize; }
    quint32 blockSize() const { return m_blockSize; }
    quint32 blockCount() const { return m_blockCount; }
    QRawData fwVersion() const { return m_fwVersion; }
    QRawData checksum() const { return m_checksum; }
    // Block count x block size (the count stays below 65536).
    qint64 dataSize() const { return m_dataSize; }
    quint32 crc() const { return m_crc; }
    // Section length L.
    int fwSize() const { return m_fwSize; }
    // Copies of the parsed blocks' unmasked payloads, by identifier.
    QMap<quint32, QRawData> blocks() const;
    // Identifiers of the parsed blocks in ascending order, and one block's payload (empty when
    // not parsed).
    QList<quint32> blockIds() const { return m_blockOffsets.keys(); }
    QRawData block(quint32 id) const;
    bool isValid() const { return m_isValid; }
    bool allBlocksParsed() const { return m_allBlocksParsed; }

signals:
    void dataLoaded();
    void blockParsed(uint blockId);

private:
    QRawData m_data;
    bool m_isValid = false;
    bool m_allBlocksParsed = false;
    int m_fwSize = 0;
    QString m_targetDev;
    quint32 m_offsetSize = 0;
    quint32 m_blockSize = 0;
    quint32 m_blockCount = 0;
    QRawData m_fwVersion;
    QRawData m_checksum;
    // The unmasked payloads of the parsed blocks, one after the other, and where each begins.
    QByteArray m_payloads;
    QMap<quint32, int> m_blockOffsets;
    qint64 m_dataSize = 0;
    quint32 m_crc = 0;
};
