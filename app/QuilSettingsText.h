#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

// The settings file's text as Qt's INI reader splits it, and the check of every value in it
// before Qt decodes any. Qt decodes a "@Variant(" value as whatever type its first bytes name,
// allocating what they claim (a polygon of 2^31 points crashes it, lists nested 200 000 deep
// overflow the stack), and it decodes every value of a file whenever it rewrites it. Nothing here
// decodes: the check reads the text as Qt's reader splits it (lines, groups, escaped keys) and
// keeps only what decodes safely.
class QuilSettingsText
{
public:
    // One "key=value" line, as Qt reads it (a quote or a backslash may join several lines).
    struct Entry
    {
        // The group and key joined by '/', unescaped as Qt unescapes them.
        QString key;
        // The entry's bytes [start, end) in the text, and where its value begins.
        int start = 0;
        int end = 0;
        int valueStart = 0;
    };

    struct Refusal
    {
        // Printable and shortened, for the log.
        QString key;
        QString reason;
        // One of the program's keys (its default stands in), rather than another key.
        bool programKey = false;
    };

    // The text that Qt may read: the entries of the program's keys whose values Qt would decode
    // hold their key's own type, and entries under other keys are plain text within the sizes
    // carried over. Refused entries, and groups left without entries, are cut out.
    struct Checked
    {
        QByteArray text;
        // The first refusals (QuilConstants::kSettingsWarningsMax), and how many there were.
        QVector<Refusal> refused;
        int refusedCount = 0;
    };

    // Every entry of the text, in order.
    static QVector<Entry> entries(const QByteArray& text);
    // keyTypes: the QMetaType id of the value stored under each of the program's keys
    // ("Group/Key").
    static Checked check(const QByteArray& text, const QHash<QString, int>& keyTypes);
};
