#pragma once

#include "corvan_global.h"

#include <QBitArray>
#include <QByteArray>
#include <QObject>
#include <QString>

// Static renderings, tests and checksums of plain byte arrays.
class CORVAN_EXPORT QByteArrayHelper
{
    Q_GADGET

public:
    static QString toHexString(const QByteArray& bytes);
    // Bytes 0x14..0x7E as themselves, every other byte as "[hh]".
    static QString toPrintableString(const QByteArray& bytes);
    // Bit 8i + j is bit j of byte i.
    static QBitArray toBitArray(const QByteArray& bytes);
    static QString toBitString(const QByteArray& bytes);
    static bool isLetterOrNumber(const QByteArray& bytes);
    static bool isAscii(const QByteArray& bytes);
    static QByteArray getReversedMidByteArray(const QByteArray& bytes, int count, int start);
    // False, copying nothing, when the bytes do not fit into capacity.
    static bool byteArrayToUint8(const QByteArray& bytes, unsigned char* destination, int capacity);
    static char checksum(const QByteArray& bytes);
    static int checksum8(const QByteArray& bytes);
    static int checksum16(const QByteArray& bytes);
};
