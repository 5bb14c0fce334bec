#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The settings file's text as Qt's INI reader splits it, the check of every value in it, and the
// program's values read from and written into the checked text. Qt decodes a "@Variant(" value
// as whatever type its first bytes name, allocating what they claim (a polygon of 2^31 points
// crashes it, lists nested 200 000 deep overflow the stack), and it decodes every value of a file
// whenever it rewrites it, Latin-1 for UTF-8 included. So Qt's reader never sees the file: the
// check reads the text as Qt's reader splits it (lines, groups, escaped keys) and keeps only what
// decodes safely, the program's values are read from the few forms the check keeps for them as
// Qt's reader reads those, and a save writes them as Qt writes them while every other entry stays
// as it was written.
class QuilSettingsText
{
public:
    // One "key=value" line, as Qt reads it (a quote or a backslash may join several lines).
    struct Entry
    {
        // The group as Qt names it: empty for the general one, else ending in '/'.
        QString group;
        // The group and key joined by '/', unescaped as Qt unescapes them.
        QString key;
        // The entry's bytes [start, end) in the text, and where its value begins.
        int start = 0;
        int end = 0;
        int valueStart = 0;
        // It runs to the end of the text inside quotes or in an escaped line break: Qt's reader
        // would join a line after it to it.
        bool open = false;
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

    // The values Qt's settings reader gives the keys, asked for in this order, in a text that
    // check() returned: found as Qt finds them (a key Qt would not find is missing) and decoded
    // as Qt decodes the forms the check keeps for the program's keys (any other form is invalid).
    static QHash<QString, QVariant> values(const QByteArray& checkedText, const QStringList& keys);
    // The checked text with the keys of values set to them, each written as Qt writes a value of
    // its type (a size, a point, an int or a bool), and the removed keys left out. Every other
    // entry stays as it was written, byte for byte, and so does a byte order mark. A key goes
    // after the last entry of its group, or into a new group at the end; groups left without
    // entries go.
    static QByteArray withValues(const QByteArray& checkedText,
        const QMap<QString, QVariant>& values, const QStringList& removed);
    // keyTypes: the QMetaType id of the value stored under each of the program's keys
    // ("Group/Key").
    static Checked check(const QByteArray& text, const QHash<QString, int>& keyTypes);
};
