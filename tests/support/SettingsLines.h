#pragma once

#include "QuilSettingsText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>

// What a save of the settings text may change: the entries of the keys it writes or removes, but
// those that take in lines after them. Every other line of the text read must stand in the text
// saved byte for byte, in its order, and between them only what a save adds: entries of the keys
// written (read here without the group they stand in), headers of their groups and of the general
// one, blank lines, the comments of entries left out and line ends.
namespace SettingsLines {

using Line = QuilSettingsText::Line;

inline bool isWrittenEntry(const Line& line, const QStringList& written, const QStringList& removed)
{
    return line.kind == Line::Kind::Entry && !line.takesInLines()
        && (written.contains(line.key) || removed.contains(line.key));
}

inline bool isAddedBySave(const Line& line, const QStringList& written)
{
    switch (line.kind) {
    case Line::Kind::Blank:
    case Line::Kind::Comment:
        return true;
    case Line::Kind::Entry:
        return std::any_of(written.cbegin(), written.cend(), [&line](const QString& key) {
            return key == line.key || key.endsWith(QLatin1Char('/') + line.key);
        });
    case Line::Kind::Header:
        return line.group.isEmpty()
            || std::any_of(written.cbegin(), written.cend(),
                [&line](const QString& key) { return key.startsWith(line.group); });
    case Line::Kind::Other:
        break;
    }
    return false;
}

// Empty when the text saved keeps the text read as a save must; else what it does not keep, for
// a message. Messages are made only then: a test that made one per line would spend its time
// there.
inline QString notKept(const QByteArray& text, const QByteArray& saved, const QStringList& written,
    const QStringList& removed)
{
    const auto added = [&saved, &written](int from, int to) {
        const QByteArray gap = saved.mid(from, to - from);
        QuilSettingsText::Reader reader(gap);
        Line line;
        while (reader.next(&line)) {
            if (!isAddedBySave(line, written)) {
                return QStringLiteral("added by the save: %1")
                    .arg(QString::fromLatin1(gap.left(2000).toPercentEncoding()));
            }
        }
        return QString();
    };
    const int bomSize = QuilSettingsText::Reader(saved).bomSize();
    const auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
    // The line itself: where a line begins, and ending where one ends ("IsF" is not the start of
    // the "IsFirstUse=true" the save wrote before it).
    const auto lineAt = [&](const QByteArray& bytes, int from) {
        for (int found = saved.indexOf(bytes, from); found >= 0;
             found = saved.indexOf(bytes, found + 1)) {
            const int end = found + bytes.size();
            const bool starts = found == bomSize || (found > 0 && isLineEnd(saved.at(found - 1)));
            const bool ends = isLineEnd(bytes.back()) || end == saved.size()
                || isLineEnd(saved.at(end));
            if (starts && ends)
                return found;
        }
        return -1;
    };
    QuilSettingsText::Reader reader(text);
    Line line;
    int at = bomSize;
    while (reader.next(&line)) {
        if (isWrittenEntry(line, written, removed) || line.end == line.start)
            continue;
        const QByteArray bytes = text.mid(line.start, line.end - line.start);
        const int found = lineAt(bytes, at);
        if (found < 0) {
            return QStringLiteral("line %1 not kept in: %2")
                .arg(line.number)
                .arg(QString::fromLatin1(saved.left(2000).toPercentEncoding()));
        }
        if (found > at) {
            const QString gap = added(at, found);
            if (!gap.isEmpty())
                return gap;
        }
        at = found + bytes.size();
    }
    return added(at, saved.size());
}

} // namespace SettingsLines
