#pragma once

#include "QRawData.h"

#include <QMap>
#include <QObject>
#include <QString>

// One section of a firmware image: its header fields and the unmasked payloads of the blocks
// parsed so far, by block identifier. load() parses only the first block; the rest are parsed
// on demand (parseAll) when the section is uploaded.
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
    // (block count modulo 65536) x block size; 64 bits so that it never wraps.
    qint64 dataSize() const { return m_dataSize; }
    quint32 crc() const { return m_crc; }
    // Section length L.
    int fwSize() const { return m_fwSize; }
    QMap<quint32, QRawData> blocks() const { return m_blocks; }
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
    QMap<quint32, QRawData> m_blocks;
    qint64 m_dataSize = 0;
    quint32 m_crc = 0;
};
