#include "QuilSettingsText.h"

#include "QuilConstants.h"

#include <QDataStream>
#include <QMetaType>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <utility>

using Line = QuilSettingsText::Line;

namespace {

const QByteArray kUtf8Bom("\xef\xbb\xbf");
const QLatin1String kVariantPrefix("@Variant(");
const QLatin1String kByteArrayPrefix("@ByteArray(");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The line end at pos of a text that ends at end: "\r\n", "\n" or "\r" (0 bytes at the end or
// elsewhere).
int lineEndLength(const QByteArray& text, int pos, int end)
{
    if (pos >= end || !isLineBreak(text.at(pos)))
        return 0;
    return text.at(pos) == '\r' && pos + 1 < end && text.at(pos + 1) == '\n' ? 2 : 1;
}

// The line breaks in [from, to): each "\n", and each '\r' not before a '\n'.
int lineBreaks(const char* text, int size, int from, int to)
{
    const char* const end = text + to;
    // A count, not a search per break: a run of blank lines holds a break in every byte.
    int count = int(std::count(text + from, end, '\n'));
    for (const char* at = text + from;
         (at = static_cast<const char*>(std::memchr(at, '\r', size_t(end - at)))); ++at) {
        if (at + 1 == text + size || at[1] != '\n')
            ++count;
    }
    return count;
}

// What a backslash in a value stands for, as Qt's reader unescapes it.
enum class Escape {
    // "\x" and "\0" to "\7": a character code.
    Code,
    // "\n", "\"", "\\" and the like: one given character.
    Character,
    // An escaped line break: the value goes on past it.
    LineBreak,
    // Any other character after '\', which Qt's reader drops.
    Dropped,
};

// What Qt's reader makes of the character after a backslash in a value, and for a character
// escape the character it stands for.
Escape escapeKind(char c, char* character)
{
    static const char kCharacters[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
        {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'}, {'?', '?'}, {'\'', '\''}, {'\\', '\\'}};
    for (const auto& pair : kCharacters) {
        if (c == pair[0]) {
            *character = pair[1];
            return Escape::Character;
        }
    }
    if (c == 'x' || (c >= '0' && c <= '7'))
        return Escape::Code;
    if (isLineBreak(c))
        return Escape::LineBreak;
    return Escape::Dropped;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A key or group name as Qt unescapes it, after what result holds: '\\' is '/', "%XX" and
// "%UXXXX" are characters, every other byte a Latin-1 character.
void appendUnescapedKey(QString* result, const QByteArray& text, int from, int to)
{
    const char* bytes = text.constData();
    const size_t length = size_t(to - from);
    if (!std::memchr(bytes + from, '%', length) && !std::memchr(bytes + from, '\\', length)) {
        result->append(QLatin1String(bytes + from, int(length)));
        return;
    }
    // Never more characters than bytes.
    const int held = result->size();
    result->resize(held + to - from);
    QChar* out = result->data() + held;
    // The digits of one code, read as Qt reads them; kept, so that each does not allocate.
    QByteArray digitText;
    int i = from;
    while (i < to) {
        const int ch = uchar(bytes[i]);
        if (ch == '\\') {
            *out++ = QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            *out++ = QLatin1Char(char(ch));
            ++i;
            continue;
        }
        int digits = 2;
        int firstDigit = i + 1;
        if (bytes[i + 1] == 'U') {
            ++firstDigit;
            digits = 4;
        }
        if (firstDigit + digits > to) {
            *out++ = QLatin1Char('%');
            ++i;
            continue;
        }
        // Hex digits alone read as they stand; toInt() also takes blanks, a sign or "0x".
        bool ok = true;
        int code = 0;
        for (int digit = firstDigit; digit < firstDigit + digits && ok; ++digit) {
            const int value = hexDigitValue(bytes[digit]);
            ok = value >= 0;
            code = code * 16 + value;
        }
        if (!ok) {
            digitText.resize(digits);
            std::memcpy(digitText.data(), bytes + firstDigit, size_t(digits));
            code = digitText.toInt(&ok, 16);
        }
        if (!ok) {
            *out++ = QLatin1Char('%');
            ++i;
            continue;
        }
        *out++ = QChar(code);
        i = firstDigit + digits;
    }
    result->truncate(int(out - result->constData()));
}

// A key or group name as Qt's writer escapes it.
QByteArray escapedKey(const QString& key)
{
    QByteArray result;
    for (const QChar c : key) {
        const ushort code = c.unicode();
        if (code == '/') {
            result += '\\';
        } else if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')
            || (code >= '0' && code <= '9') || code == '_' || code == '-' || code == '.') {
            result += char(code);
        } else if (code <= 0xff) {
            result += '%' + QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
        } else {
            result += "%U" + QByteArray::number(code, 16).rightJustified(4, '0').toUpper();
        }
    }
    return result;
}

// The group a header opens, as Qt names it: "Group/", or empty for the general one.
QString headerGroup(const QByteArray& text, const Line& line)
{
    // Qt takes the name up to the first ']' when the line holds one, else the whole line, less
    // the white space around it.
    const char* begin = text.constData() + line.textStart;
    const auto* close
        = static_cast<const char*>(std::memchr(begin, ']', size_t(line.textEnd - line.textStart)));
    int from = line.textStart + 1;
    int to = close ? int(close - text.constData()) : line.textEnd;
    const auto isSpace = [&text](int at) {
        const char c = text.at(at);
        return c == ' ' || (c >= '\t' && c <= '\r');
    };
    while (from < to && isSpace(from))
        ++from;
    while (to > from && isSpace(to - 1))
        --to;
    const QLatin1String name(text.constData() + from, to - from);
    if (name.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
        return QString();
    QString group;
    group.reserve(to - from + 1);
    if (name.compare(QLatin1String("%general"), Qt::CaseInsensitive) == 0)
        group += name.mid(1);
    else
        appendUnescapedKey(&group, text, from, to);
    return group += QLatin1Char('/');
}

// The group of a key "Group/Key", as a line's group is named: "Group/".
QString groupOf(const QString& key)
{
    return key.left(key.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QuilSettingsText::Reader::Reader(const QByteArray& text)
    : m_text(text),
      m_bomSize(text.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0),
      m_pos(m_bomSize),
      m_end(text.size())
{
}

QuilSettingsText::Reader::Reader(const QByteArray& text, const Line& entry)
    : m_text(text),
      m_pos(entry.takenInStart),
      m_end(entry.end),
      m_number(
          entry.number + lineBreaks(text.constData(), entry.end, entry.start, entry.takenInStart)),
      m_group(entry.group)
{
}

// Qt's reader: from the first character of a line that is neither blank nor ';', the line runs
// to an unquoted line break or ';'. A backslash takes the next character with it (both of a
// "\r\n" or "\n\r"), a quote opens or closes, the first unquoted '=' ends the key.
void QuilSettingsText::Reader::readText(Line* line)
{
    const char* text = m_text.constData();
    const int size = m_end;
    bool inQuotes = false;
    bool escapeOpen = false;
    int equals = -1;
    // The first line break that the text holds: quoted or escaped.
    int heldBreak = -1;
    int i = line->textStart;
    while (i < size) {
        const char c = text[i];
        if (c == '=') {
            if (!inQuotes && equals < 0)
                equals = i;
        } else if (isLineBreak(c) || c == ';') {
            if (!inQuotes)
                break;
            if (heldBreak < 0 && c != ';')
                heldBreak = i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '\\') {
            if (++i == size) {
                escapeOpen = true;
                break;
            }
            const char escaped = text[i++];
            if (heldBreak < 0 && isLineBreak(escaped))
                heldBreak = i - 1;
            if (i < size
                && ((escaped == '\n' && text[i] == '\r') || (escaped == '\r' && text[i] == '\n')))
                ++i;
            // An escaped line break goes on with whatever follows it.
            escapeOpen = isLineBreak(escaped);
            continue;
        }
        ++i;
        escapeOpen = false;
    }
    line->textEnd = i;
    if (heldBreak >= 0) {
        line->firstLineEnd = heldBreak;
        line->takenInStart = std::min(i, heldBreak + lineEndLength(m_text, heldBreak, size));
    }
    line->open = i == size && (inQuotes || escapeOpen);
    if (text[line->textStart] == '[') {
        line->kind = Line::Kind::Header;
        return;
    }
    if (equals < 0) {
        line->kind = Line::Kind::Other;
        return;
    }
    line->kind = Line::Kind::Entry;
    line->valueStart = equals + 1;
    // Qt reads the general group from the text's first byte on: the first line takes the byte
    // order mark and the blanks after it into its key.
    line->keyStart = m_bomSize > 0 && line->start == m_bomSize ? 0 : line->textStart;
    int keyEnd = equals;
    while (keyEnd > line->keyStart && isBlank(text[keyEnd - 1]))
        --keyEnd;
    line->key = key(line->keyStart, keyEnd);
}

QString QuilSettingsText::Reader::key(int start, int end)
{
    const int length = end - start;
    if (m_keyGroupSerial != m_groupSerial || length != m_keyLength
        || std::memcmp(m_text.constData() + start, m_text.constData() + m_keyStart, size_t(length))
            != 0) {
        QString key;
        key.reserve(m_group.size() + length);
        key += m_group;
        appendUnescapedKey(&key, m_text, start, end);
        m_key = std::move(key);
        m_keyGroupSerial = m_groupSerial;
    }
    m_keyStart = start;
    m_keyLength = length;
    return m_key;
}

bool QuilSettingsText::Reader::next(Line* line)
{
    const char* text = m_text.constData();
    const int size = m_end;
    if (m_pos >= size)
        return false;
    // The line is reused: every field is set again.
    line->kind = Line::Kind::Blank;
    line->number = m_number;
    line->start = m_pos;
    line->keyStart = 0;
    line->valueStart = 0;
    line->group = m_group;
    line->key.clear();
    line->open = false;
    int i = m_pos;
    while (i < size && isBlank(text[i]))
        ++i;
    // Blank lines that follow each other are one: Qt's reader skips them all the same. The run
    // ends with the line end of its last line break (a '\r' before a '\n' always begins one),
    // or at the end of the text.
    if (i < size && isLineBreak(text[i])) {
        int lastBreak = i;
        int j = i;
        for (; j < size; ++j) {
            const char c = text[j];
            if (c == '\n' || c == '\r')
                lastBreak = j;
            else if (c != ' ' && c != '\t')
                break;
        }
        if (j == size)
            i = size;
        else if (text[lastBreak] == '\n' && lastBreak > i && text[lastBreak - 1] == '\r')
            i = lastBreak - 1;
        else
            i = lastBreak;
    }
    line->textStart = i;
    line->textEnd = i;
    line->firstLineEnd = -1;
    if (i < size && !isLineBreak(text[i])) {
        if (text[i] == ';')
            line->kind = Line::Kind::Comment;
        else
            readText(line);
    }

    // A comment runs to the line break; Qt's reader skips it and the blanks after it.
    int commentEnd = line->textEnd;
    if (commentEnd < size && text[commentEnd] == ';') {
        const auto* lineBreak
            = std::find_if(text + commentEnd, text + size, [](char c) { return isLineBreak(c); });
        commentEnd = int(lineBreak - text);
    }
    line->commentEnd = commentEnd;
    line->end = commentEnd + lineEndLength(m_text, commentEnd, size);
    // A text on one line of the file.
    if (line->firstLineEnd < 0) {
        line->firstLineEnd = line->textEnd;
        line->takenInStart = line->textEnd;
    }
    if (line->kind == Line::Kind::Header) {
        const int length = line->textEnd - line->textStart;
        if (length != m_headerLength
            || std::memcmp(text + line->textStart, text + m_headerStart, size_t(length)) != 0) {
            m_group = headerGroup(m_text, *line);
            ++m_groupSerial;
        }
        m_headerStart = line->textStart;
        m_headerLength = length;
        line->group = m_group;
    }

    m_number += lineBreaks(text, size, line->start, line->end);
    m_pos = line->end;
    return true;
}

namespace {

// Qt's reading of a value: a text, or a list of texts where an unquoted ',' stands (true then).
// Blanks before an item are skipped and after it dropped unless it was quoted, quotes only
// group, backslashes escape as escapeKind() says, and the bytes between are Latin-1, or go
// through the codec of a text with a byte order mark (which drops a leading mark, as Qt calls
// it on each run of bytes).
bool readValue(
    const QByteArray& text, int from, int to, QTextCodec* codec, QString* string, QStringList* list)
{
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    int i = from;
    int chopLimit = 0;
    const auto skipBlanks = [&] {
        while (i < to && isBlank(text.at(i)))
            ++i;
        chopLimit = string->size();
    };
    const auto chopBlanks = [&] {
        int size = string->size();
        while (size > chopLimit
            && (string->at(size - 1) == QLatin1Char(' ')
                || string->at(size - 1) == QLatin1Char('\t')))
            --size;
        string->truncate(size);
    };

    skipBlanks();
    while (i < to) {
        const char c = text.at(i);
        if (c == '\\') {
            // A backslash at the end, or "\x" there, ends the value as it stands.
            if (++i == to)
                goto end;
            const char escaped = text.at(i++);
            char character = 0;
            switch (escapeKind(escaped, &character)) {
            case Escape::Character:
                *string += QLatin1Char(character);
                break;
            case Escape::Code: {
                const bool hex = escaped == 'x';
                if (hex && i == to)
                    goto end;
                if (hex && hexDigitValue(text.at(i)) < 0)
                    break;
                // Only the low 16 bits reach the character, whatever the number of digits.
                quint32 code = hex ? 0 : quint32(escaped - '0');
                while (i < to) {
                    const int digit = hex
                        ? hexDigitValue(text.at(i))
                        : (text.at(i) >= '0' && text.at(i) <= '7' ? text.at(i) - '0' : -1);
                    if (digit < 0)
                        break;
                    code = (code << (hex ? 4 : 3)) + quint32(digit);
                    ++i;
                }
                *string += QChar(ushort(code & 0xffff));
                if (i == to)
                    goto end;
                break;
            }
            case Escape::LineBreak:
                if (i < to && isLineBreak(text.at(i)) && text.at(i) != escaped)
                    ++i;
                break;
            case Escape::Dropped:
                break;
            }
            chopLimit = string->size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopBlanks();
            isList = true;
            list->append(*string);
            string->clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            int j = i + 1;
            while (j < to && text.at(j) != '\\' && text.at(j) != '"' && text.at(j) != ',')
                ++j;
            *string += codec ? codec->toUnicode(text.constData() + i, j - i)
                             : QString::fromLatin1(text.constData() + i, j - i);
            i = j;
        }
    }
    if (!quoted)
        chopBlanks();
end:
    if (isList) {
        list->append(*string);
        string->clear();
    }
    return isList;
}

// Bytes of a value of the type in Qt's stream form of "@Variant(" values; -1 for types a stored
// value may not take in that form.
int payloadBytes(int type)
{
    switch (type) {
    case QMetaType::Bool:
        return 1;
    case QMetaType::Int:
        return 4;
    case QMetaType::QSize:
    case QMetaType::QPoint:
        return 8;
    default:
        return -1;
    }
}

// The "@Name(" form Qt writes for a value of the type, or none.
QString typedPrefix(int type)
{
    switch (type) {
    case QMetaType::QSize:
        return QStringLiteral("@Size(");
    case QMetaType::QPoint:
        return QStringLiteral("@Point(");
    default:
        return QString();
    }
}

QString typeText(int type)
{
    const char* name = QMetaType::typeName(type);
    return name ? QStringLiteral("%1 (%2)").arg(QLatin1String(name)).arg(type)
                : QString::number(type);
}

// The longest text a value of the type is written in: a text's bound, or the "@Variant(" form
// with every byte escaped as "\xff". A longer text holds no value of the type; decoded, it could
// still be a list of as many items as it has commas.
int maxValueBytes(int type)
{
    if (type == QMetaType::QString)
        return QuilConstants::kSettingsTextMaxBytes;
    const int payload = payloadBytes(type);
    return payload < 0 ? 0 : kVariantPrefix.size() + 4 * (4 + payload) + 1;
}

// Qt's reading of the arguments of "@Size(w h)" and the like: split at each blank, an item
// ended at each ')'.
QStringList splitArgs(const QString& text, int open)
{
    QStringList result;
    QString item;
    for (int i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(')')) {
            result.append(item);
        } else if (c == QLatin1Char(' ')) {
            result.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return result;
}

// A "@Variant(" value: only of the key's own type, whose stream form holds nothing that claims
// a size.
QVariant variantValue(const QString& text, int type, QString* refusal)
{
    // As Qt takes them: the characters' Latin-1 bytes, the closing ')' included.
    const QByteArray bytes = text.mid(kVariantPrefix.size()).toLatin1();
    const int payload = bytes.size() - 1;
    if (payload < 4) {
        *refusal = QStringLiteral("an encoded value without its type");
        return QVariant();
    }
    const quint32 stored = (quint32(uchar(bytes.at(0))) << 24) | (quint32(uchar(bytes.at(1))) << 16)
        | (quint32(uchar(bytes.at(2))) << 8) | quint32(uchar(bytes.at(3)));
    if (stored != quint32(type)) {
        *refusal = QStringLiteral("an encoded value of type %1 where %2 is stored")
                       .arg(stored <= 0xffff ? typeText(int(stored)) : QString::number(stored),
                           typeText(type));
        return QVariant();
    }
    if (payload != 4 + payloadBytes(type)) {
        *refusal = QStringLiteral("an encoded %1 of %2 bytes").arg(typeText(type)).arg(payload);
        return QVariant();
    }
    QDataStream stream(bytes);
    // As Qt reads these.
    stream.setVersion(QDataStream::Qt_4_0);
    QVariant result;
    stream >> result;
    if (stream.status() != QDataStream::Ok) {
        *refusal = QStringLiteral("an encoded %1 that cannot be read").arg(typeText(type));
        return QVariant();
    }
    return result;
}

// Where an entry's value stands up to to (its text's end, or its first line's), without the
// blanks around it.
std::pair<int, int> valueSpan(const QByteArray& text, const Line& line, int to)
{
    int from = line.valueStart;
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return {from, to};
}

// The value Qt's reader gives an entry of one of the program's keys, stored with the type, or
// why the program does not take it: every form Qt reads as a text, a list of texts, the key's
// own "@Size(" or "@Point(" form, a "@Variant(" of its own type, or for a text its bytes in the
// "@ByteArray(" form.
QVariant programValue(
    const QByteArray& text, const Line& line, int type, QTextCodec* codec, QString* refusal)
{
    const auto [from, to] = valueSpan(text, line, line.textEnd);
    if (to - from > maxValueBytes(type)) {
        *refusal = QStringLiteral("%1 bytes, more than a value of type %2 takes")
                       .arg(to - from)
                       .arg(typeText(type));
        return QVariant();
    }

    QString string;
    QStringList list;
    if (readValue(text, line.valueStart, line.textEnd, codec, &string, &list)) {
        // An item that begins with '@' has Qt decode every item on its own; "@@" stands for '@'.
        for (QString& item : list) {
            if (!item.startsWith(QLatin1Char('@')))
                continue;
            if (!item.startsWith(QLatin1String("@@"))) {
                *refusal = QStringLiteral("an encoded item of a list");
                return QVariant();
            }
            item.remove(0, 1);
        }
        return list;
    }
    if (!string.startsWith(QLatin1Char('@')))
        return string;
    if (string.endsWith(QLatin1Char(')'))) {
        const QString prefix = typedPrefix(type);
        if (!prefix.isEmpty() && string.startsWith(prefix)) {
            const QStringList args = splitArgs(string, prefix.size() - 1);
            // Other than two numbers, Qt keeps the text itself.
            if (args.size() != 2)
                return string;
            if (type == QMetaType::QSize)
                return QSize(args.at(0).toInt(), args.at(1).toInt());
            return QPoint(args.at(0).toInt(), args.at(1).toInt());
        }
        if (string.startsWith(kVariantPrefix))
            return variantValue(string, type, refusal);
        if (type == QMetaType::QString && string.startsWith(kByteArrayPrefix))
            return string.mid(kByteArrayPrefix.size(), string.size() - kByteArrayPrefix.size() - 1)
                .toLatin1();
    }
    if (string.startsWith(QLatin1String("@@")))
        return string.mid(1);
    *refusal = QStringLiteral("a value in a form that this key does not take");
    return QVariant();
}

QTextCodec* codecOf(const QByteArray& text)
{
    return text.startsWith(kUtf8Bom) ? QTextCodec::codecForName("UTF-8") : nullptr;
}

// A value of the program as Qt writes it.
QByteArray encodedValue(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return "@Size(" + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height())
            + ')';
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return "@Point(" + QByteArray::number(point.x()) + ' ' + QByteArray::number(point.y())
            + ')';
    }
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    default:
        return QByteArray::number(value.toLongLong());
    }
}

// The lines of the file that an entry takes in after its first (Line::takesInLines).
int linesTakenIn(const QByteArray& text, const Line& line)
{
    if (!line.takesInLines())
        return 0;
    // A line begins at takenInStart and after each line break but one that ends the entry.
    const int breaks = lineBreaks(text.constData(), text.size(), line.takenInStart, line.end);
    return breaks + (isLineBreak(text.at(line.end - 1)) ? 0 : 1);
}

// Where the program's keys stand in a text, as Qt's reader reads it whole: the groups in the
// order of their names (the parts of a group written twice joined in the order of the text), each
// group's entries in the order of the text, a later entry of a key taking the place of an earlier
// one. Of the other lines, only what a save needs to place the program's lines.
struct Scan
{
    struct Counted
    {
        // The entry that counts.
        Line line;
        int count = 0;
        // Entries of the key that take in lines after them.
        int held = 0;
    };

    Scan(const QByteArray& text, const QSet<QString>& keys, const QSet<QString>& groups = {})
    {
        QuilSettingsText::Reader reader(text);
        bomSize = reader.bomSize();
        Line line;
        int partStart = -1;
        while (reader.next(&line)) {
            if (line.kind == Line::Kind::Header) {
                partStart = line.start;
                if (groups.contains(line.group) && !headers.contains(line.group))
                    headers.insert(line.group, line);
            } else if (line.kind == Line::Kind::Entry && keys.contains(line.key)) {
                Counted& counted = entries[line.key];
                if (++counted.count == 1 || line.group >= counted.line.group)
                    counted.line = line;
                if (line.takesInLines()) {
                    ++counted.held;
                    findTakenInKeys(text, line, keys);
                }
            }
            // Only the last line may be open.
            if (line.open) {
                hasOpen = true;
                open = line;
                openPartStart = partStart;
            }
        }
    }

    // The keys asked for among the lines that the entry takes in, read as lines of their own.
    void findTakenInKeys(const QByteArray& text, const Line& entry, const QSet<QString>& keys)
    {
        QuilSettingsText::Reader reader(text, entry);
        Line line;
        while (reader.next(&line)) {
            if (line.kind == Line::Kind::Entry && keys.contains(line.key)
                && !takenIn.contains(line.key))
                takenIn.insert(line.key, entry);
        }
    }

    int bomSize = 0;
    QHash<QString, Counted> entries;
    // Keys asked for that stand in the lines an entry of those keys takes in, each with the first
    // such entry: Qt's reader does not see them there.
    QHash<QString, Line> takenIn;
    // The first header of each of the groups asked for.
    QHash<QString, Line> headers;
    // The line left open at the end, and where the header of the part of the text it stands in
    // begins (-1 for the general part before the first header).
    bool hasOpen = false;
    Line open;
    int openPartStart = -1;
};

// One change a save makes: the bytes [from, to) of the text replaced by bytes, then lines added,
// each a line of its own.
struct Edit
{
    int from = 0;
    int to = 0;
    QByteArray bytes;
    // A group's header begins with '['; a key never does, for its '[' is escaped.
    QVector<QByteArray> lines;
};

// A key of the program and its value, as Qt writes them in a group whose name the key begins
// with.
QByteArray entryText(const QString& key, const QString& group, const QVariant& value)
{
    return escapedKey(key.mid(group.size())) + '=' + encodedValue(value);
}

// What a save changes, in the order of the text (see withValues()), or why the values have no
// place in it.
struct Plan
{
    Plan(
        const QByteArray& text, const QMap<QString, QVariant>& values, const QSet<QString>& removed)
    {
        QSet<QString> keys = removed;
        QSet<QString> groups;
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            keys.insert(value.key());
            groups.insert(groupOf(value.key()));
        }
        const Scan scan(text, keys, groups);

        // Each group's keys found and missing. A group's missing keys go after the last of its
        // entries written, in that entry's group, else after the group's first header. A key
        // that stands only in lines an entry of the program takes in is not added: they are left
        // as they stand, and it would stand twice once that entry is closed.
        QMap<QString, QStringList> missing;
        QHash<QString, const Line*> lastWritten;
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            const QString group = groupOf(value.key());
            const auto counted = scan.entries.constFind(value.key());
            if (counted == scan.entries.constEnd()) {
                const auto holder = scan.takenIn.constFind(value.key());
                if (holder != scan.takenIn.constEnd()) {
                    held.append(
                        {value.key(), holder->number, linesTakenIn(text, *holder), holder->key});
                } else {
                    missing[group].append(value.key());
                }
                continue;
            }
            if (counted->line.takesInLines())
                continue;
            if (counted->count > 1)
                repeated.append({value.key(), counted->count, counted->held});
            const Line*& last = lastWritten[group];
            if (!last || counted->line.start > last->start)
                last = &counted->line;
        }
        QHash<int, QVector<QByteArray>> after;
        QVector<QByteArray> newGroups;
        for (auto group = missing.cbegin(); group != missing.cend(); ++group) {
            const Line* anchor = lastWritten.value(group.key());
            const auto header = scan.headers.constFind(group.key());
            if (!anchor && header != scan.headers.constEnd() && !header->open)
                anchor = &*header;
            if (!anchor)
                newGroups.append('[' + escapedKey(group.key().chopped(1)) + ']');
            QVector<QByteArray>& lines = anchor ? after[anchor->start] : newGroups;
            for (const QString& key : *group) {
                lines.append(
                    entryText(key, anchor ? anchor->group : group.key(), values.value(key)));
            }
        }

        // A line left open at the end (unless it is one of the program's that a save writes over
        // or leaves out) would take in the groups added after it: they go before the part it
        // stands in, or before it in the general part, which a header opens again after them.
        // The first line after a byte order mark takes the mark into its key: before such a line
        // nothing may stand.
        int groupsAt = text.size();
        const bool open = scan.hasOpen
            && !(scan.open.kind == Line::Kind::Entry && keys.contains(scan.open.key)
                && !scan.open.takesInLines());
        if (open && !newGroups.isEmpty()) {
            if (scan.openPartStart >= 0) {
                groupsAt = scan.openPartStart;
            } else if (scan.bomSize > 0 && scan.open.start == scan.bomSize
                && scan.open.kind == Line::Kind::Entry) {
                failure = QStringLiteral("it is one entry left open to its end after a byte order "
                                         "mark: after it the program's groups would join its "
                                         "value, before it they would change its key");
                return;
            } else {
                groupsAt = scan.open.start;
                newGroups.append(QByteArrayLiteral("[General]"));
            }
        }

        QuilSettingsText::Reader reader(text);
        Line line;
        while (reader.next(&line)) {
            if (line.start == groupsAt)
                edits.append({groupsAt, groupsAt, {}, newGroups});
            if (line.kind == Line::Kind::Entry && keys.contains(line.key))
                writeOver(line, text, values, scan);
            const auto lines = after.constFind(line.start);
            if (lines != after.constEnd())
                edits.append({line.end, line.end, {}, *lines});
        }
        if (groupsAt == text.size() && !newGroups.isEmpty())
            edits.append({groupsAt, groupsAt, {}, newGroups});
    }

    // The entry that counts of a key written takes its value, blanks and a comment around it
    // kept; any other entry of the program goes, and a comment after it stays on a line of its
    // own. An entry that takes in lines after it stays as it stands with them (written over or
    // left out, it would drop them), and when it counts, so do the other entries of its key,
    // which is not written.
    void writeOver(const Line& line, const QByteArray& text, const QMap<QString, QVariant>& values,
        const Scan& scan)
    {
        const Line& counting = scan.entries.constFind(line.key)->line;
        const bool counts = counting.start == line.start;
        const auto value = values.constFind(line.key);
        const bool removedKey = value == values.constEnd();
        if (line.takesInLines()) {
            // Said once for a key: of a key written, its entry that counts.
            if ((counts || removedKey)
                && std::none_of(held.cbegin(), held.cend(),
                    [&line](const QuilSettingsText::Held& entry) { return entry.key == line.key; }))
                held.append({line.key, line.number, linesTakenIn(text, line), QString()});
            return;
        }
        if (!removedKey && counting.takesInLines())
            return;
        if (removedKey || !counts) {
            edits.append(
                {line.start, line.commentEnd > line.textEnd ? line.textEnd : line.end, {}, {}});
            return;
        }
        // Up to a line break that ends the text: the line end stays.
        const auto [from, to] = valueSpan(text, line, line.firstLineEnd);
        edits.append({from, to, encodedValue(*value), {}});
    }

    QVector<Edit> edits;
    QString failure;
    QVector<QuilSettingsText::Repeat> repeated;
    QVector<QuilSettingsText::Held> held;
};

// Whether the text's last line holds only blanks, its line end included.
bool endsWithBlankLine(const QByteArray& text, int from)
{
    int at = text.size();
    if (at == from || !isLineBreak(text.at(at - 1)))
        return false;
    at -= at - 2 >= from && text.at(at - 1) == '\n' && text.at(at - 2) == '\r' ? 2 : 1;
    while (at > from && isBlank(text.at(at - 1)))
        --at;
    return at == from || isLineBreak(text.at(at - 1));
}

// The line end the text's author used: its first one, "\n" when it has none.
QByteArray lineEndOf(const QByteArray& text)
{
    const auto at = std::find_if(text.cbegin(), text.cend(), isLineBreak);
    if (at == text.cend())
        return QByteArrayLiteral("\n");
    return *at == '\r' && at + 1 != text.cend() && at[1] == '\n' ? QByteArrayLiteral("\r\n")
                                                                 : QByteArray(1, *at);
}

// The text with the edits made, every byte between them copied. The rules of the format for what
// a save adds stand here alone: the byte order mark stays first, a line added follows a line end
// and ends with the text's own, a group added follows a blank line, and a text without the mark
// never begins with the mark's bytes (where the lines before such a line went, Qt would read every
// value of the file as UTF-8).
QByteArray emitted(const QByteArray& text, const QVector<Edit>& edits)
{
    const int bomSize = text.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    const QByteArray lineEnd = lineEndOf(text);
    QByteArray result;
    result.reserve(text.size() + 512);
    int at = 0;
    for (const Edit& edit : edits) {
        result.append(text.constData() + at, edit.from - at);
        result += edit.bytes;
        for (const QByteArray& line : edit.lines) {
            if (result.size() > bomSize && !isLineBreak(result.back()))
                result += lineEnd;
            if (line.startsWith('[') && result.size() > bomSize
                && !endsWithBlankLine(result, bomSize))
                result += lineEnd;
            result += line + lineEnd;
        }
        at = edit.to;
    }
    result.append(text.constData() + at, text.size() - at);
    if (bomSize == 0 && result.startsWith(kUtf8Bom))
        result.prepend(lineEnd);
    return result;
}

} // namespace

QString QuilSettingsText::takenInText(int linesTakenIn)
{
    return QStringLiteral("a quote or a line-end backslash left open takes in %1 after it")
        .arg(linesTakenIn == 1 ? QStringLiteral("the line")
                               : QStringLiteral("the %1 lines").arg(linesTakenIn));
}

QuilSettingsText::Values QuilSettingsText::read(
    const QByteArray& text, const QHash<QString, int>& keyTypes)
{
    QSet<QString> keys;
    for (auto type = keyTypes.cbegin(); type != keyTypes.cend(); ++type)
        keys.insert(type.key());
    const Scan scan(text, keys);
    QTextCodec* codec = codecOf(text);
    QStringList found = scan.entries.keys();
    std::sort(found.begin(), found.end());
    Values result;
    for (const QString& key : qAsConst(found)) {
        const Scan::Counted& counted = *scan.entries.constFind(key);
        if (counted.count > 1)
            result.repeated.append({key, counted.count, counted.held});
        QString refusal;
        QVariant value;
        if (counted.line.takesInLines()) {
            refusal = takenInText(linesTakenIn(text, counted.line));
        } else {
            value = programValue(text, counted.line, keyTypes.value(key), codec, &refusal);
        }
        if (refusal.isEmpty())
            result.values.insert(key, value);
        else
            result.refused.append({key, counted.line.number, refusal});
    }
    return result;
}

QuilSettingsText::Written QuilSettingsText::withValues(
    const QByteArray& text, const QMap<QString, QVariant>& values, const QStringList& removed)
{
    const Plan plan(text, values, QSet<QString>(removed.cbegin(), removed.cend()));
    Written written;
    written.failure = plan.failure;
    written.repeated = plan.repeated;
    written.held = plan.held;
    if (plan.failure.isEmpty())
        written.text = emitted(text, plan.edits);
    return written;
}
