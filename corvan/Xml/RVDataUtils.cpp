/*
 * Decodes hexadecimal text one blank-separated group at a time.
 */
#include "RVDataUtils.h"

#include <QStringList>

QByteArray RVDataUtils::dataFromXMLString(const QString& text)
{
    QByteArray data;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        // Empty parts between double blanks are dropped here too.
        if (part.size() >= 2)
            data += QByteArray::fromHex(part.toUtf8());
    }
    data.squeeze();
    return data;
}
