#pragma once

#include "corvan_global.h"

#include <QByteArray>
#include <QString>

// Hex-digit helpers and the line order of the Intel HEX reader of QRawData.
class CORVAN_EXPORT QRawData_Utility
{
public:
    QRawData_Utility() { }

    static bool IsValidHexChar(char c);
    // 0 for a character that is no hex digit.
    static char Ascii2Hex(char c);
    // Two and four hex digits from the index; a non-digit counts as 0. The caller keeps the
    // characters read within the text.
    static unsigned char Int8AtIndex(const QString& text, int index);
    static unsigned short Int16AtIndex(const QString& text, int index);
    // True when Intel HEX line first sorts before line second: end-of-file records last, then
    // by record type text, then by address text.
    static bool HexSort(const QString& first, const QString& second);
    static QByteArray midReversedByteArray(const QByteArray& bytes, int count, int start);
};
