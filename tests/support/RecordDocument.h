#pragma once

#include <QByteArray>

// An XML document of records as the writer lays them out, about bytes long.
inline QByteArray recordDocument(int bytes)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Records>\n";
    for (int i = 0; xml.size() < bytes; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "\t<Record id=\"" + n + "\">\n\t\t<name>Record " + n + "</name>\n\t\t<gain>"
            + QByteArray::number(i % 100) + ".5</gain>\n\t\t<tags>\n\t\t\t<tag>x" + n
            + "</tag>\n\t\t\t<tag>y</tag>\n\t\t</tags>\n\t</Record>\n";
    }
    return xml + "</Records>\n";
}

// A root holding count leaves of one name: one list that grows to count entries.
inline QByteArray repeatedLeaves(int count)
{
    QByteArray xml = "<r>\n";
    for (int i = 0; i < count; ++i)
        xml += "\t<a>" + QByteArray::number(i) + "</a>\n";
    return xml + "</r>\n";
}
