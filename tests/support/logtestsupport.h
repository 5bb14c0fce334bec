#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

// Helpers shared by the logger tests.

// The lines of a log file without their line breaks; empty when the file cannot be read.
inline QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    lines.removeLast(); // after the last line break
    return lines;
}

// The thread id that the logger writes into a line.
inline QString threadIdOf(const QThread* thread)
{
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(thread), 4, 16, QLatin1Char('0'));
}
