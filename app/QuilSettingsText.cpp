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

using Line = QuilSettingsText::Line;

namespace {

const QByteArray kUtf8Bom("\xef\xbb\xbf");
const QLatin1String kVariantPrefix("@Variant(");

// Every file a program stores its settings in holds a few hundred bytes of its own: with each
// kept line of others comes at most the header of one of its groups, written as Qt writes it.
static_assert(QuilConstants::kForeignLinesMaxBytes * 32 < QuilConstants::kSettingsFileMaxBytes,
    "a save may write a file larger than a load reads");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The line end at pos: "\r\n", "\n" or "\r" (0 bytes at the end of the text or elsewhere).
int lineEndLength(const QByteArray& text, int pos)
{
    if (pos >= text.size() || !isLineBreak(text.at(pos)))
        return 0;
    return text.at(pos) == '\r' && pos + 1 < text.size() && text.at(pos + 1) == '\n' ? 2 : 1;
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

// What Qt's reader makes of the character after a backslash in a value: a Line::Escape kind,
// and for a CharacterEscape the character it stands for.
Line::Escape escapeKind(char c, char* character)
{
    static const char kCharacters[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
        {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'}, {'?', '?'}, {'\'', '\''}, {'\\', '\\'}};
    for (const auto& pair : kCharacters) {
        if (c == pair[0]) {
            *character = pair[1];
            return Line::CharacterEscape;
        }
    }
    if (c == 'x' || (c >= '0' && c <= '7'))
        return Line::CodeEscape;
    if (isLineBreak(c))
        return Line::LineBreakEscape;
    return Line::DroppedEscape;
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

// Shown in the log: printable and short.
QString displayed(const QString& text)
{
    constexpr int kMaxLength = 80;
    QString shown = text.left(kMaxLength);
    for (QChar& c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    if (text.size() > kMaxLength)
        shown += QStringLiteral("...");
    return shown;
}

} // namespace

QuilSettingsText::Reader::Reader(const QByteArray& text)
    : m_text(text), m_bomSize(text.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0), m_pos(m_bomSize)
{
}

// Qt's reader: from the first character of a line that is neither blank nor ';', the line runs
// to an unquoted line break or ';'. A backslash takes the next character with it (both of a
// "\r\n" or "\n\r"), a quote opens or closes, the first unquoted '=' ends the key.
void QuilSettingsText::Reader::readText(Line* line)
{
    const char* text = m_text.constData();
    const int size = m_text.size();
    bool inQuotes = false;
    bool escapeOpen = false;
    int equals = -1;
    int i = line->textStart;
    while (i < size) {
        const char c = text[i];
        if (c == '=') {
            if (!inQuotes && equals < 0)
                equals = i;
        } else if (isLineBreak(c) || c == ';') {
            if (!inQuotes)
                break;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '\\') {
            if (++i == size) {
                escapeOpen = true;
                break;
            }
            const char escaped = text[i++];
            if (i < size
                && ((escaped == '\n' && text[i] == '\r') || (escaped == '\r' && text[i] == '\n')))
                ++i;
            char character = 0;
            if (equals >= 0)
                line->escapes |= escapeKind(escaped, &character);
            // An escaped line break goes on with whatever follows it.
            escapeOpen = isLineBreak(escaped);
            continue;
        }
        ++i;
        escapeOpen = false;
    }
    line->textEnd = i;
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
    line->atSign
        = std::memchr(text + line->valueStart, '@', size_t(line->textEnd - line->valueStart))
        != nullptr;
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
    const int size = m_text.size();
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
    line->escapes = 0;
    line->atSign = false;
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
    line->end = commentEnd + lineEndLength(m_text, commentEnd);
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
            case Line::CharacterEscape:
                *string += QLatin1Char(character);
                break;
            case Line::CodeEscape: {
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
            case Line::LineBreakEscape:
                if (i < to && isLineBreak(text.at(i)) && text.at(i) != escaped)
                    ++i;
                break;
            case Line::DroppedEscape:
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

// The longest text a value of the type is written in: its "@Variant(" form with every byte
// escaped as "\xff". A longer text holds no value of the type; decoded, it could still be a list
// of as many items as it has commas.
int maxValueBytes(int type)
{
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

// The value Qt's reader gives an entry of one of the program's keys, stored with the type, or
// why the program does not take it: every form Qt reads as a text, a list of texts, the key's
// own "@Size(" or "@Point(" form, or a "@Variant(" of its own type.
QVariant programValue(
    const QByteArray& text, const Line& line, int type, QTextCodec* codec, QString* refusal)
{
    int from = line.valueStart;
    int to = line.textEnd;
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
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

// The entry of each of the program's keys that counts, as Qt's reader reads a text whole: the
// groups in the order of their names (the parts of a group written twice joined in the order of
// the text), each group's entries in the order of the text, a later entry of a key taking the
// place of an earlier one. Of all the others, only their number is kept. Of keys of others, the
// entry that counts too (of the first QuilConstants::kSettingsOtherKeysTracked keys met).
struct Scan
{
    struct Counted
    {
        Line line;
        // Of the text's lines, and of its groups' parts (0 before the first header).
        int index = -1;
        int part = -1;
        int count = 0;
    };

    Scan(const QByteArray& text, const QSet<QString>& keys)
    {
        QuilSettingsText::Reader reader(text);
        Line line;
        int part = 0;
        for (int index = 0; reader.next(&line); ++index) {
            if (lineEnd.isEmpty() && line.hasLineEnd())
                lineEnd = text.mid(line.commentEnd, line.end - line.commentEnd);
            if (line.kind == Line::Kind::Header) {
                ++part;
                if (!firstParts.contains(line.group))
                    firstParts.insert(line.group, part);
                continue;
            }
            if (line.kind != Line::Kind::Entry)
                continue;
            if (!keys.contains(line.key)) {
                const auto other = others.find(line.key);
                if (other == others.end()) {
                    if (others.size() < QuilConstants::kSettingsOtherKeysTracked)
                        others.insert(line.key, {line.group, index});
                } else if (line.group >= other->group) {
                    other->group = line.group;
                    other->index = index;
                }
                continue;
            }
            Counted& counted = entries[line.key];
            ++counted.count;
            if (counted.index < 0 || line.group >= counted.line.group) {
                counted.line = line;
                counted.index = index;
                counted.part = part;
            }
        }
        if (lineEnd.isEmpty())
            lineEnd = "\n";
    }

    QHash<QString, Counted> entries;
    struct Other
    {
        QString group;
        int index = -1;
    };
    QHash<QString, Other> others;
    // The part in which each group's header first stands.
    QHash<QString, int> firstParts;
    // The line end of the text's first line that has one.
    QByteArray lineEnd;
};

// Writes the text again line by line: the program's keys as check() or withValues() say, every
// other line as it was written when it passes the check. What is kept of lines of others depends
// only on the text, so that a load and a save keep and refuse the same lines.
class Rewrite
{
public:
    Rewrite(const QByteArray& text, const QHash<QString, int>& keyTypes,
        const QMap<QString, QVariant>& values, const QStringList& removed)
        : m_text(text),
          m_keyTypes(keyTypes),
          m_values(values),
          m_removed(removed.cbegin(), removed.cend()),
          m_programKeys(programKeys(keyTypes, values, removed)),
          m_scan(text, m_programKeys),
          m_codec(codecOf(text))
    {
        for (const QString& key : qAsConst(m_programKeys))
            m_programGroups.insert(groupOf(key));
        // A group's keys go after the last of their entries in it, else into its first part.
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            const QString group = groupOf(value.key());
            const auto counted = m_scan.entries.constFind(value.key());
            if (counted != m_scan.entries.constEnd() && counted->line.group == group)
                m_insertionParts[group] = std::max(m_insertionParts.value(group), counted->part);
        }
        for (auto part = m_scan.firstParts.cbegin(); part != m_scan.firstParts.cend(); ++part) {
            if (m_programGroups.contains(part.key()) && !m_insertionParts.contains(part.key()))
                m_insertionParts.insert(part.key(), part.value());
        }
    }

    QuilSettingsText::Checked run()
    {
        QuilSettingsText::Reader reader(m_text);
        m_bomSize = reader.bomSize();
        m_result.text = m_text.left(m_bomSize);
        Line line;
        for (int index = 0; reader.next(&line); ++index) {
            if (line.kind == Line::Kind::Header) {
                endPart();
                beginPart(line);
            } else if (line.kind == Line::Kind::Entry && m_programKeys.contains(line.key)) {
                onProgramEntry(line, index);
            } else {
                onOtherLine(line, index);
            }
        }
        endPart();
        appendNewGroups();

        QStringList repeated;
        for (auto counted = m_scan.entries.cbegin(); counted != m_scan.entries.cend(); ++counted) {
            if (counted->count > 1 && !m_removed.contains(counted.key()))
                repeated.append(counted.key());
        }
        std::sort(repeated.begin(), repeated.end());
        for (const QString& key : qAsConst(repeated))
            m_result.repeated.append({displayed(key), m_scan.entries.value(key).count});
        return m_result;
    }

private:
    static QSet<QString> programKeys(const QHash<QString, int>& keyTypes,
        const QMap<QString, QVariant>& values, const QStringList& removed)
    {
        QSet<QString> keys(removed.cbegin(), removed.cend());
        for (auto type = keyTypes.cbegin(); type != keyTypes.cend(); ++type)
            keys.insert(type.key());
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            keys.insert(value.key());
        return keys;
    }

    // A line refused: named among the first few (the texts made only then), counted past them.
    template<typename Reason>
    void refuse(const Line& line, Reason reason, bool programKey)
    {
        if (m_result.refused.size() < QuilConstants::kSettingsWarningsMax)
            m_result.refused.append({whatOf(line), line.number, reason(), programKey});
        ++m_result.refusedCount;
    }

    enum class Admission {
        Kept,
        Open,
        Long,
        MayDecode,
        OverBudget,
    };

    // Whether a line of others, or the bytes [from, to) of it, is kept; when it is, its bytes
    // count. Line ends do not (a save adds one to a last line without it), nor does the size of
    // a run of blank lines alone (a save joins two runs when the line between them goes).
    Admission admit(const Line& line, int from, int to)
    {
        const int size = to - from;
        if (line.open)
            return Admission::Open;
        if (size > QuilConstants::kForeignLineMaxBytes && line.kind != Line::Kind::Blank)
            return Admission::Long;
        // Only a text, or an item of a list of texts, that begins with '@' is decoded, and only
        // '@' itself or a character code gives one.
        if (line.kind == Line::Kind::Entry && (line.atSign || (line.escapes & Line::CodeEscape)))
            return Admission::MayDecode;
        if (m_kept + size > QuilConstants::kForeignLinesMaxBytes)
            return Admission::OverBudget;
        m_kept += size;
        return Admission::Kept;
    }

    static QString admissionText(Admission admission, const Line& line, int size)
    {
        const QString prefix = line.kind == Line::Kind::Entry
            ? QStringLiteral("a key the program does not use, ")
            : QString();
        switch (admission) {
        case Admission::Open:
            return prefix + QStringLiteral("its text not closed at the end of the file");
        case Admission::Long:
            return prefix + QStringLiteral("%1 bytes long").arg(size);
        case Admission::MayDecode:
            return prefix + QStringLiteral("with text Qt may decode");
        case Admission::OverBudget:
            return QStringLiteral("beyond the %1 bytes kept for lines the program does not use")
                .arg(QuilConstants::kForeignLinesMaxBytes);
        case Admission::Kept:
            break;
        }
        return QString();
    }

    static QString whatOf(const Line& line)
    {
        switch (line.kind) {
        case Line::Kind::Comment:
            return QStringLiteral("comment");
        case Line::Kind::Header:
            return QStringLiteral("group ")
                + (line.group.isEmpty() ? QStringLiteral("General")
                                        : displayed(line.group.chopped(1)));
        case Line::Kind::Entry:
            return QStringLiteral("value ") + displayed(line.key);
        case Line::Kind::Blank:
        case Line::Kind::Other:
            break;
        }
        return QStringLiteral("line");
    }

    // Where a comment after the text of one of the program's lines begins, with the blanks
    // before it: the program writes the text, the comment stays.
    int commentStart(const Line& line) const
    {
        int start = line.textEnd;
        if (start == line.commentEnd)
            return start;
        while (start > line.textStart && isBlank(m_text.at(start - 1)))
            --start;
        return start;
    }

    // Such a comment is kept as a line of others.
    bool admitComment(const Line& line)
    {
        if (line.commentEnd == line.textEnd || m_partDropped)
            return false;
        Line comment = line;
        comment.kind = Line::Kind::Comment;
        const int from = commentStart(line);
        const Admission admission = admit(comment, from, line.commentEnd);
        if (admission == Admission::Kept)
            return true;
        refuse(
            comment, [&] { return admissionText(admission, comment, line.commentEnd - from); },
            false);
        return false;
    }

    QByteArray commentOf(const Line& line, bool kept) const
    {
        return kept ? bytes(commentStart(line), line.commentEnd) : QByteArray();
    }

    QByteArray bytes(int from, int to) const { return m_text.mid(from, to - from); }

    QByteArray lineEndOf(const Line& line) const
    {
        return line.hasLineEnd() ? bytes(line.commentEnd, line.end) : m_scan.lineEnd;
    }

    void write(const QByteArray& bytes, bool blank = false)
    {
        // A text without a byte order mark whose first lines went: a line of others that begins
        // with the mark's bytes would become one, and Qt would read every value as UTF-8.
        if (m_result.text.isEmpty() && bytes.startsWith(kUtf8Bom))
            m_result.text += m_scan.lineEnd;
        m_result.text += bytes;
        m_endsWithBlank = blank;
        m_lineStays = true;
    }

    // Qt reads the general group from the text's first byte on: a line dropped there leaves its
    // line end, so that the byte order mark does not join the line after it.
    void drop(const Line& line)
    {
        if (m_part == 0 && m_bomSize > 0 && m_result.text.size() == m_bomSize)
            write(bytes(line.commentEnd, line.end));
        m_lineStays = false;
    }

    void beginPart(const Line& header)
    {
        ++m_part;
        m_header = header;
        m_partProgram = m_programGroups.contains(header.group);
        m_partDropped = false;
        m_headerWritten = false;
        m_insertAt = -1;
        m_heldBlanks.clear();
        if (m_partProgram) {
            // Written once the group keeps a line, and with the blank lines after it then.
            m_lineStays = true;
            m_headerComment = admitComment(header);
            if (m_headerComment)
                writeHeader();
            return;
        }
        const Admission admission = admit(header, header.start, header.commentEnd);
        if (admission != Admission::Kept) {
            // Its lines would join the group before it.
            refuse(
                header,
                [&] {
                    return admissionText(admission, header, header.commentEnd - header.start)
                        + QStringLiteral(", with its lines");
                },
                false);
            m_partDropped = true;
            m_lineStays = false;
            return;
        }
        write(bytes(header.start, header.end));
        m_headerWritten = true;
        m_insertAt = m_result.text.size();
    }

    // A group of the program is written when it keeps a line, its header as Qt writes it.
    void writeHeader()
    {
        if (m_headerWritten || !m_partProgram)
            return;
        write('[' + escapedKey(m_header.group.chopped(1)) + ']'
            + commentOf(m_header, m_headerComment) + lineEndOf(m_header));
        m_headerWritten = true;
        m_insertAt = m_result.text.size();
        for (const QByteArray& blank : qAsConst(m_heldBlanks))
            write(blank, true);
        m_heldBlanks.clear();
    }

    void onOtherLine(const Line& line, int index)
    {
        if (m_partDropped)
            return;
        if (line.kind == Line::Kind::Entry) {
            const auto other = m_scan.others.constFind(line.key);
            if (other != m_scan.others.constEnd() && other->index != index) {
                // Qt reads another entry of the key: were that one refused, this one would stand
                // in for it.
                refuse(
                    line,
                    [] {
                        return QStringLiteral("a key the program does not use, another entry of "
                                              "which is the one read");
                    },
                    false);
                drop(line);
                return;
            }
        }
        if (line.kind == Line::Kind::Blank) {
            // Blank lines hold nothing to tell of: beyond what is kept they go unsaid.
            if (!m_lineStays || admit(line, line.start, line.commentEnd) != Admission::Kept) {
                drop(line);
            } else if (m_partProgram && !m_headerWritten) {
                m_heldBlanks.append(bytes(line.start, line.end));
            } else {
                write(bytes(line.start, line.end), true);
            }
            return;
        }
        const Admission admission = admit(line, line.start, line.commentEnd);
        if (admission != Admission::Kept) {
            refuse(
                line, [&] { return admissionText(admission, line, line.commentEnd - line.start); },
                false);
            drop(line);
            return;
        }
        writeHeader();
        write(bytes(line.start, line.end));
        if (line.kind == Line::Kind::Entry)
            m_insertAt = m_result.text.size();
    }

    // The line of one of the program's keys stands as the key's value on a line of its own, the
    // comment after it kept.
    void writeProgramLine(
        const QByteArray& text, const QByteArray& lineEnd, bool comment, const Line& line)
    {
        writeHeader();
        write(text + commentOf(line, comment) + lineEnd);
        m_insertAt = m_result.text.size();
    }

    // A line of the program that goes: the comment after it stays on a line of its own.
    void dropProgramLine(const Line& line, bool comment)
    {
        if (!comment) {
            drop(line);
            return;
        }
        writeHeader();
        write(commentOf(line, true) + lineEndOf(line));
    }

    void onProgramEntry(const Line& line, int index)
    {
        const bool comment = admitComment(line);
        const bool counts
            = index == m_scan.entries.constFind(line.key)->index && !m_removed.contains(line.key);
        writeProgramEntry(line, counts, comment);
        // As a save makes it, whether or not the check keeps the line: the entry that counts is
        // written over in its own group, and a comment kept stays.
        m_lineStays = comment || (counts && line.group == groupOf(line.key));
    }

    void writeProgramEntry(const Line& line, bool counts, bool comment)
    {
        if (!counts) {
            dropProgramLine(line, comment);
            return;
        }
        // The entry that counts: its value is checked even where it is written over, so that
        // what could not be read is said.
        QString refusal;
        const auto type = m_keyTypes.constFind(line.key);
        if (line.textEnd - line.textStart > QuilConstants::kForeignLineMaxBytes)
            refusal = QStringLiteral("%1 bytes long").arg(line.textEnd - line.textStart);
        else if (type != m_keyTypes.constEnd())
            programValue(m_text, line, *type, m_codec, &refusal);
        if (refusal.isEmpty() && m_partDropped)
            refusal = QStringLiteral("in a group that is not kept");
        if (!refusal.isEmpty())
            refuse(
                line, [&refusal] { return refusal; }, true);

        const auto value = m_values.constFind(line.key);
        if (value != m_values.constEnd()) {
            const QString group = groupOf(line.key);
            if (line.group != group || m_partDropped) {
                // Written in its own group.
                dropProgramLine(line, comment);
                return;
            }
            writeProgramLine(escapedKey(line.key.mid(group.size())) + '=' + encodedValue(*value),
                lineEndOf(line), comment, line);
            m_written.insert(line.key);
            return;
        }
        if (!refusal.isEmpty()) {
            dropProgramLine(line, comment);
            return;
        }
        // As it was written, the ';' of a comment not kept included, and with its own line end
        // only: an escaped line break before the ';', or a line left open at the end of the text,
        // would take another one into its value.
        writeHeader();
        const QByteArray semicolon = line.commentEnd > line.textEnd ? ";" : "";
        write(bytes(line.textStart, line.textEnd)
            + (comment ? bytes(line.textEnd, line.commentEnd) : semicolon)
            + bytes(line.commentEnd, line.end));
        m_insertAt = m_result.text.size();
    }

    // The keys of the group still to write, as Qt writes them.
    QByteArray unwrittenLines(const QString& group)
    {
        QByteArray lines;
        for (auto value = m_values.cbegin(); value != m_values.cend(); ++value) {
            if (groupOf(value.key()) != group || m_written.contains(value.key()))
                continue;
            lines += escapedKey(value.key().mid(group.size())) + '=' + encodedValue(*value)
                + m_scan.lineEnd;
            m_written.insert(value.key());
        }
        return lines;
    }

    // A line added at the end follows a line end.
    void endLine()
    {
        if (m_result.text.size() > m_bomSize && !isLineBreak(m_result.text.back()))
            write(m_scan.lineEnd);
    }

    void endPart()
    {
        if (m_partProgram && m_insertionParts.value(m_header.group, -1) == m_part) {
            const QByteArray lines = unwrittenLines(m_header.group);
            if (!lines.isEmpty()) {
                writeHeader();
                if (m_insertAt == m_result.text.size()) {
                    endLine();
                    write(lines);
                } else {
                    // After the part's last entry, before the comments and blank lines after it.
                    m_result.text.insert(m_insertAt, lines);
                }
            }
        }
        m_heldBlanks.clear();
    }

    // Groups the text does not hold, in the order Qt's writer puts them, a blank line before
    // each.
    void appendNewGroups()
    {
        QStringList groups;
        for (auto value = m_values.cbegin(); value != m_values.cend(); ++value) {
            if (!m_written.contains(value.key()) && !groups.contains(groupOf(value.key())))
                groups.append(groupOf(value.key()));
        }
        for (const QString& group : qAsConst(groups)) {
            if (m_result.text.size() > m_bomSize) {
                endLine();
                if (!m_endsWithBlank)
                    write(m_scan.lineEnd);
            }
            write(
                '[' + escapedKey(group.chopped(1)) + ']' + m_scan.lineEnd + unwrittenLines(group));
        }
    }

    const QByteArray& m_text;
    const QHash<QString, int>& m_keyTypes;
    const QMap<QString, QVariant>& m_values;
    const QSet<QString> m_removed;
    const QSet<QString> m_programKeys;
    const Scan m_scan;
    QTextCodec* const m_codec;
    QSet<QString> m_programGroups;
    // The part of each of the program's groups that takes its keys not written over an entry.
    QHash<QString, int> m_insertionParts;

    QuilSettingsText::Checked m_result;
    int m_bomSize = 0;
    // Bytes of lines of others kept.
    int m_kept = 0;
    QSet<QString> m_written;
    bool m_endsWithBlank = false;
    // The line before stays in the text a save writes. Blank lines are kept only after one: where
    // the line between two runs of them goes, they would join, and a run read again would count
    // more than the two did.
    bool m_lineStays = true;

    // The part of the text being read: its header, whether it is one of the program's groups
    // (written when it keeps a line) or a group refused with its lines, and where its keys go.
    int m_part = 0;
    Line m_header;
    bool m_partProgram = false;
    bool m_partDropped = false;
    bool m_headerWritten = true;
    bool m_headerComment = false;
    int m_insertAt = -1;
    // Blank lines of a group of the program not written yet.
    QVector<QByteArray> m_heldBlanks;
};

} // namespace

QuilSettingsText::Checked QuilSettingsText::check(
    const QByteArray& text, const QHash<QString, int>& keyTypes, const QStringList& removed)
{
    return Rewrite(text, keyTypes, {}, removed).run();
}

QuilSettingsText::Checked QuilSettingsText::withValues(const QByteArray& text,
    const QHash<QString, int>& keyTypes, const QMap<QString, QVariant>& values,
    const QStringList& removed)
{
    return Rewrite(text, keyTypes, values, removed).run();
}

QHash<QString, QVariant> QuilSettingsText::values(
    const QByteArray& checkedText, const QHash<QString, int>& keyTypes)
{
    QSet<QString> keys;
    for (auto type = keyTypes.cbegin(); type != keyTypes.cend(); ++type)
        keys.insert(type.key());
    const Scan scan(checkedText, keys);
    QTextCodec* codec = codecOf(checkedText);
    QHash<QString, QVariant> found;
    for (auto counted = scan.entries.cbegin(); counted != scan.entries.cend(); ++counted) {
        QString refusal;
        const QVariant value = programValue(
            checkedText, counted->line, keyTypes.value(counted.key()), codec, &refusal);
        found.insert(counted.key(), refusal.isEmpty() ? value : QVariant());
    }
    return found;
}
