#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The settings file's text as Qt's INI reader reads it, the check of every line of it, and the
// program's values read from and written into it. Qt decodes a "@Variant(" value as whatever
// type its first bytes name, allocating what they claim (a polygon of 2^31 points crashes it,
// lists nested 200 000 deep overflow the stack), and it decodes every value of a file whenever
// it reads it whole, Latin-1 for UTF-8 included. So Qt's reader never sees the file: Reader
// splits the text into lines as Qt's reader does, the program's values are read from the lines
// as Qt reads them once every group is read (wherever the file holds them, the last entry of a
// key counting), and a save writes them as Qt writes them while every line the program does not
// own (comments, blank lines, other groups and entries) stays as written, byte for byte with its
// line end, up to the sizes carried over.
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
        // What the backslashes of an entry's value stand for, as Qt's reader unescapes them.
        enum Escape {
            // "\x" and "\0" to "\7": a character code, so any character ('@' too).
            CodeEscape = 1,
            // "\n", "\"", "\\" and the like: one given character.
            CharacterEscape = 2,
            // An escaped line break: the value goes on past it.
            LineBreakEscape = 4,
            // Any other character after '\', which Qt's reader drops.
            DroppedEscape = 8,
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
        // Entries: the Escape kinds in the value, and whether it holds an '@'.
        int escapes = 0;
        bool atSign = false;
        // The text runs to the end of the file inside quotes or an escape: whatever followed it
        // would continue it.
        bool open = false;

        bool hasLineEnd() const { return end > commentEnd; }
    };

    // The lines of a text, one at a time: a file of 16 MiB may hold millions. The text must
    // outlive the reader.
    class Reader
    {
    public:
        explicit Reader(const QByteArray& text);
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

    struct Refusal
    {
        // Printable and shortened, for the log: "value Group/Key", "group Group", "comment" or
        // "line".
        QString what;
        int line = 0;
        QString reason;
        // An entry of one of the program's keys, rather than a line of others.
        bool programKey = false;
    };

    // One of the program's keys that the text holds more than once.
    struct Repeat
    {
        QString key;
        int count = 0;
    };

    // A text checked or written: what Qt may read of it, and what was left out.
    struct Checked
    {
        QByteArray text;
        // The first refusals (QuilConstants::kSettingsWarningsMax), and how many there were.
        QVector<Refusal> refused;
        int refusedCount = 0;
        // Only the last entry of such a key is kept.
        QVector<Repeat> repeated;
    };

    // keyTypes: the QMetaType id of the value stored under each of the program's keys
    // ("Group/Key"); removed: keys of the program that it does not keep.
    // The text that Qt may read: of each of the program's keys only the entry that counts, when
    // its value is one Qt decodes safely into a value of the key's type; every other line as it
    // was written, within the sizes carried over for lines of others, and without a value of
    // others that Qt may decode. The program's group headers are written as Qt writes them.
    static Checked check(const QByteArray& text, const QHash<QString, int>& keyTypes,
        const QStringList& removed = QStringList());
    // The values Qt's reader gives the program's keys in a text that check() returned, once it
    // has read every group: a key Qt would not find is missing, one whose value the check would
    // refuse is invalid.
    static QHash<QString, QVariant> values(
        const QByteArray& checkedText, const QHash<QString, int>& keyTypes);
    // The text with the keys of values set to them, each written as Qt writes a value of its
    // type (a size, a point, an int or a bool), and the removed keys left out; checked as
    // check() checks it. A key is written over its entry that counts when that lies in the key's
    // own group, else after the last entry there of the keys written, else into a new group at
    // the end. Lines added follow the text's line end.
    static Checked withValues(const QByteArray& text, const QHash<QString, int>& keyTypes,
        const QMap<QString, QVariant>& values, const QStringList& removed);
};
