#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The settings file's text as Qt's INI reader reads it, and the program's own keys in it. Qt
// decodes a "@Variant(" value as whatever type its first bytes name, allocating what they claim (a
// polygon of 2^31 points crashes it, lists nested 200 000 deep overflow the stack), and it decodes
// every value of a file whenever it reads it whole. So Qt's reader never sees the file: Reader
// splits the text into lines as Qt's reader does, read() takes the program's values from the
// entry of each of its keys that counts as Qt reads them once every group is read (wherever the
// file holds them), and withValues() writes them over those entries as Qt writes them. Every line
// the program does not own (another program's entries and groups, comments, blank lines, whatever
// Qt makes of them) is never judged: a save carries it over byte for byte with its line end.
class QuilSettingsText
{
public:
    // One line as Qt's reader splits the text: a quote or an escaped line break may hold several
    // lines of the file, an unquoted ';' ends a line and begins a comment. The lines of a text
    // follow each other without a gap from the end of its byte order mark to its end, so that a
    // writer keeps a line whole by copying [start, end).
    struct Line
    {
        enum class Kind {
            // Blank lines, as many as follow each other.
            Blank,
            // A line that begins with ';'.
            Comment,
            // A line that begins with '[': it opens a group.
            Header,
            // A line with an unquoted '=': a key and its value.
            Entry,
            // Any other text, which Qt's reader skips.
            Other,
        };
        Kind kind = Kind::Blank;
        // Counted from 1, of the file's line breaks.
        int number = 1;
        // The whole line: its indentation, its text, a comment after the text and its line end.
        int start = 0;
        int end = 0;
        // What Qt's reader takes as the line.
        int textStart = 0;
        int textEnd = 0;
        // A comment after the text ends here, and the line end follows (textEnd without one).
        int commentEnd = 0;
        // Entries: where Qt's reader begins the key (before textStart when the text's byte order
        // mark and the blanks after it belong to it), and the value after the '='.
        int keyStart = 0;
        int valueStart = 0;
        // The group as Qt names it: empty for the general one, else ending in '/'. A header's
        // is the group it opens.
        QString group;
        // Entries: the group and the key, unescaped as Qt unescapes them.
        QString key;
        // The text runs to the end of the file inside quotes or an escape: whatever followed it
        // would continue it.
        bool open = false;
        // Where the text's first line of the file ends: at the first line break that a quote or
        // an escape holds in it, else at textEnd. The lines after that line break, up to end, are
        // the lines the text takes in; they begin at takenInStart (textEnd when the text ends
        // with that line break).
        int firstLineEnd = 0;
        int takenInStart = 0;

        bool hasLineEnd() const { return end > commentEnd; }
        // A quote or a line-end backslash left open holds later lines of the file in the text.
        bool takesInLines() const { return takenInStart < textEnd; }
    };

    // The lines of a text, one at a time: a file of 16 MiB may hold millions. The text must
    // outlive the reader.
    class Reader
    {
    public:
        explicit Reader(const QByteArray& text);
        // The lines that the entry of the text takes in, read as lines of their own from its
        // group on: how they read once its quote or backslash is closed.
        Reader(const QByteArray& text, const Line& entry);
        // 3 when the text begins with a UTF-8 byte order mark, else 0: the first line's start.
        int bomSize() const { return m_bomSize; }
        // The next line; false at the end of the text.
        bool next(Line* line);

    private:
        void readText(Line* line);
        // The key of an entry whose key runs over [start, end), with its group.
        QString key(int start, int end);

        const QByteArray& m_text;
        int m_bomSize = 0;
        int m_pos = 0;
        // Where the lines read end.
        int m_end = 0;
        int m_number = 1;
        QString m_group;
        // The text of the last header and the key of the last entry, with the group it was in:
        // a file that repeats them (the same group over and over) unescapes each once.
        int m_headerStart = -1;
        int m_headerLength = 0;
        int m_keyStart = -1;
        int m_keyLength = 0;
        int m_groupSerial = 0;
        int m_keyGroupSerial = -1;
        QString m_key;
    };

    // The value of one of the program's keys that the program does not take.
    struct Refusal
    {
        // "Group/Key".
        QString key;
        // Of the entry that counts.
        int line = 0;
        QString reason;
    };

    // One of the program's keys that the text holds more than once.
    struct Repeat
    {
        QString key;
        int count = 0;
        // Of these entries, those that take in lines after them (Line::takesInLines), which a
        // save leaves as they stand.
        int held = 0;
    };

    // A key of the program that a save does not write: the entry that counts takes in lines after
    // it (then none of the key's entries changes), or the key stands only in the lines that an
    // entry of the program takes in; or a key removed that an entry which takes in lines keeps.
    // That entry and the lines it takes in are left as they stand.
    struct Held
    {
        QString key;
        // The entry that takes in lines: its line, the lines it takes in, and its key when it is
        // not the key held.
        int line = 0;
        int linesTakenIn = 0;
        QString holder;
    };

    // What a text holds of the program's keys.
    struct Values
    {
        // Of each key found, the value Qt's reader gives its entry that counts (a text, a list of
        // texts, or a value of the key's type), when the program takes it.
        QHash<QString, QVariant> values;
        // The keys whose entry that counts holds a value the program does not take (or takes in
        // lines after it), in the order of their keys.
        QVector<Refusal> refused;
        QVector<Repeat> repeated;
    };

    // Why an entry that takes in lines after it is not read or written, for the log.
    static QString takenInText(int linesTakenIn);

    // keyTypes: the QMetaType id of the value stored under each of the program's keys
    // ("Group/Key"). Of each key, only the entry that counts is decoded, and only when its value
    // is one that decodes safely into a value of the key's type: its own "@Size(" or "@Point("
    // form, a "@Variant(" of its own type, a text or a list of texts, each no longer than a value
    // of its type is ever written.
    static Values read(const QByteArray& text, const QHash<QString, int>& keyTypes);

    struct Written
    {
        // The text to store; empty with a failure.
        QByteArray text;
        // Why the values have no place in the text, for the log; empty when written.
        QString failure;
        // The keys written that the text held more than once: their other entries left out, but
        // those that take in lines.
        QVector<Repeat> repeated;
        // In the order in which they were found.
        QVector<Held> held;
    };

    // The text with each key of values written as Qt writes a value of its type (a size, a point,
    // an int, a bool or a text) over the entry of the key that counts, wherever it stands, the
    // other entries of those keys and every entry of the removed keys left out, and every other
    // line as it stands, byte for byte. An entry of those keys that takes in lines after it stays
    // as it stands with them: its key is held (see Held). A key missing goes after the last entry
    // written of its group, else after its group's first header, else into a new group at the
    // end, or before the part of the text in which a line left open at its end stands, which
    // would take in what followed it. Lines added take the text's line end.
    static Written withValues(
        const QByteArray& text, const QMap<QString, QVariant>& values, const QStringList& removed);
};
