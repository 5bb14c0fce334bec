#pragma once

#include "QRawData.h"

#include <QFile>
#include <QString>

// The calculateFromFile of Crc8, Crc16 and Crc32: the whole file read at once into one buffer and
// handed to the calculator's calculateFromRawData; -1 when the file cannot be opened.
template<typename Calculator>
int crcOfFile(const Calculator& calculator, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QRawData data;
    data.setByteArray(file.readAll());
    file.close();
    return calculator.calculateFromRawData(data);
}
