#pragma once

#include "corvan_global.h"

#include <QByteArray>
#include <QString>

class CORVAN_EXPORT RVDataUtils
{
public:
    RVDataUtils() = delete;

    // Bytes of blank-separated hexadecimal groups; groups shorter than two characters are
    // skipped, other non-hexadecimal characters ignored.
    static QByteArray dataFromXMLString(const QString& text);
};
