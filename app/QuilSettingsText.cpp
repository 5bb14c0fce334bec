#include "QuilSettingsText.h"

#include "QuilConstants.h"

#include <QDataStream>
#include <QMetaType>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>

namespace {

const QByteArray kUtf8Bom("\xef\xbb\xbf");
const QByteArray kVariantPrefix("@Variant(");

// Qt's reader: spaces it skips before a line, and the characters that end or change a line.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// The next line of data[pos, end) as Qt's reader finds it: leading spaces and comment lines
// skipped, a quoted line break or an escaped one kept in the line, an unquoted ';' ending it.
// equalsPos is the first unquoted '=', or -1.
// open: the line runs to the end of data inside quotes or in an escape, so that Qt's reader would
// join whatever followed it to the line.
bool readLine(const QByteArray& data, int end, int& pos, int& lineStart, int& lineLength,
    int& equalsPos, bool* open = nullptr)
{
    bool inQuotes = false;
    bool escapeAtEnd = false;
    equalsPos = -1;
    lineStart = pos;
    while (lineStart < end && isSpace(data.at(lineStart)))
        ++lineStart;

    int i = lineStart;
    while (i < end) {
        char ch = data.at(i);
        while (!isSpecial(ch)) {
            if (++i == end)
                goto lineEnded;
            ch = data.at(i);
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                goto lineEnded;
            }
        } else if (ch == '\\') {
            if (i < end) {
                const char escaped = data.at(i++);
                if (i < end) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
                escapeAtEnd = i == end && (escaped == '\n' || escaped == '\r');
            } else {
                escapeAtEnd = true;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == lineStart + 1) {
                while (i < end && (ch = data.at(i)) != '\n' && ch != '\r')
                    ++i;
                while (i < end && isSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                goto lineEnded;
            }
        }
    }

lineEnded:
    if (open)
        *open = i == end && (inQuotes || escapeAtEnd);
    pos = i;
    lineLength = i - lineStart;
    return lineLength > 0;
}

// A key or group name as Qt unescapes it: '\' is '/', "%XX" and "%UXXXX" are characters.
QString unescapedKey(const QByteArray& key, int from, int to)
{
    QString result;
    int i = from;
    while (i < to) {
        const int ch = uchar(key.at(i));
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(char(ch));
            ++i;
            continue;
        }
        int digits = 2;
        int firstDigit = i + 1;
        if (key.at(i + 1) == 'U') {
            ++firstDigit;
            digits = 4;
        }
        if (firstDigit + digits > to) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        bool ok = false;
        const int code = key.mid(firstDigit, digits).toInt(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = firstDigit + digits;
    }
    return result;
}

// The group a header line opens, as Qt names it ("Group/", or empty for the general one), and
// whether the line holds its closing ']'.
QString headerGroup(const QByteArray& data, int lineStart, int lineLength, bool* closed)
{
    // Qt looks for the ']' anywhere after the line's start but uses it only within the line.
    int close = -1;
    for (int i = lineStart; i < lineStart + lineLength && close < 0; ++i) {
        if (data.at(i) == ']')
            close = i;
    }
    *closed = close >= 0;
    QByteArray name = *closed ? data.mid(lineStart + 1, close - lineStart - 1)
                              : data.mid(lineStart + 1, lineLength - 1);
    name = name.trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
    return unescapedKey(name, 0, name.size()) + QLatin1Char('/');
}

// Reads the text as Qt's reader does: a first pass finds the group headers, then the lines
// between two headers are read again for their entries. onHeader(start, end, closed) and
// onEntry(entry) are called in text order.
template<typename OnHeader, typename OnEntry>
void scan(const QByteArray& data, OnHeader onHeader, OnEntry onEntry)
{
    QString group;
    // Qt leaves a byte order mark out of the first pass only.
    int pos = data.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    int groupStart = 0;
    int lineStart = 0;
    int lineLength = 0;
    int equalsPos = -1;

    const auto readGroup = [&](int end) {
        int at = groupStart;
        int start = 0;
        int length = 0;
        int equals = -1;
        bool open = false;
        while (readLine(data, end, at, start, length, equals, &open)) {
            if (equals < 0)
                continue;
            int keyEnd = equals;
            while (keyEnd > start && (data.at(keyEnd - 1) == ' ' || data.at(keyEnd - 1) == '\t'))
                --keyEnd;
            QuilSettingsText::Entry entry;
            entry.group = group;
            entry.key = group + unescapedKey(data, start, keyEnd);
            entry.open = open;
            entry.start = start;
            entry.end = start + length;
            entry.valueStart = equals + 1;
            onEntry(entry);
        }
    };

    while (readLine(data, data.size(), pos, lineStart, lineLength, equalsPos)) {
        if (data.at(lineStart) != '[')
            continue;
        readGroup(lineStart);
        bool closed = false;
        group = headerGroup(data, lineStart, lineLength, &closed);
        onHeader(lineStart, lineStart + lineLength, closed);
        groupStart = pos;
    }
    readGroup(data.size());
}

// The value of an entry without the blanks Qt's reader skips around it.
QByteArray valueText(const QByteArray& data, const QuilSettingsText::Entry& entry)
{
    int from = entry.valueStart;
    int to = entry.end;
    while (from < to && (data.at(from) == ' ' || data.at(from) == '\t'))
        ++from;
    while (to > from && (data.at(to - 1) == ' ' || data.at(to - 1) == '\t'))
        --to;
    return data.mid(from, to - from);
}

int digitValue(char c, int base)
{
    if (c >= '0' && c <= '7')
        return c - '0';
    if (base == 8)
        return -1;
    if (c >= '8' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes Qt's reader makes of an escaped "@Variant(" payload, for the forms Qt writes: ASCII
// characters, octal and hex escapes of one byte and the C escapes. False for anything Qt would
// read otherwise (quotes, commas, a character code above 0xff, a byte that a text codec may
// change).
bool unescapedPayload(const QByteArray& text, int from, int to, QByteArray* bytes)
{
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
        {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'}, {'?', '?'}, {'\'', '\''}, {'\\', '\\'}};
    int i = from;
    while (i < to) {
        const char c = text.at(i++);
        if (c == '"' || c == ',' || c == ';' || uchar(c) >= 0x80)
            return false;
        if (c != '\\') {
            bytes->append(c);
            continue;
        }
        if (i == to)
            return false;
        const char escape = text.at(i++);
        bool simple = false;
        for (const auto& pair : kEscapes) {
            if (escape == pair[0]) {
                bytes->append(pair[1]);
                simple = true;
                break;
            }
        }
        if (simple)
            continue;
        int base = 0;
        int value = 0;
        int digits = 0;
        if (escape == 'x') {
            base = 16;
        } else if (digitValue(escape, 8) >= 0) {
            base = 8;
            value = escape - '0';
            digits = 1;
        } else {
            return false;
        }
        while (i < to && digitValue(text.at(i), base) >= 0) {
            value = value * base + digitValue(text.at(i++), base);
            ++digits;
            if (value > 0xff)
                return false;
        }
        if (digits == 0)
            return false;
        bytes->append(char(value));
    }
    return true;
}

// Bytes of a value of the type in Qt's stream format of "@Variant(" values; -1 for types a
// stored value may not take in that form.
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
QByteArray typedPrefix(int type)
{
    switch (type) {
    case QMetaType::QSize:
        return QByteArrayLiteral("@Size(");
    case QMetaType::QPoint:
        return QByteArrayLiteral("@Point(");
    default:
        return QByteArray();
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

// Why a value of one of the program's keys cannot be decoded safely; empty when it can.
QString knownValueRefusal(const QByteArray& value, int type)
{
    if (value.size() > maxValueBytes(type)) {
        return QStringLiteral("%1 bytes, more than a value of type %2 takes")
            .arg(value.size())
            .arg(typeText(type));
    }
    // Plain text: Qt keeps it a text (or a list of texts) and converts it as a QVariant.
    if (!value.contains('@') && !value.contains('\\'))
        return QString();

    const QByteArray prefix = typedPrefix(type);
    if (!prefix.isEmpty() && value.startsWith(prefix) && value.endsWith(')')) {
        const QByteArray inner = value.mid(prefix.size(), value.size() - prefix.size() - 1);
        bool plain = true;
        for (const char c : inner)
            plain = plain && !QByteArray("()\\\"@,;").contains(c);
        if (plain)
            return QString();
    }

    if (value.startsWith(kVariantPrefix) && value.endsWith(')')) {
        QByteArray bytes;
        if (!unescapedPayload(value, kVariantPrefix.size(), value.size() - 1, &bytes))
            return QStringLiteral("an encoded value written in a form the program does not read");
        if (bytes.size() < 4)
            return QStringLiteral("an encoded value without its type");
        const quint32 stored = (quint32(uchar(bytes.at(0))) << 24)
            | (quint32(uchar(bytes.at(1))) << 16) | (quint32(uchar(bytes.at(2))) << 8)
            | quint32(uchar(bytes.at(3)));
        if (stored != quint32(type)) {
            return QStringLiteral("an encoded value of type %1 where %2 is stored")
                .arg(stored <= 0xffff ? typeText(int(stored)) : QString::number(stored),
                    typeText(type));
        }
        // A value of the key's own type holds nothing nested: its length is known.
        if (bytes.size() != 4 + payloadBytes(type))
            return QStringLiteral("an encoded %1 of %2 bytes")
                .arg(typeText(type))
                .arg(bytes.size());
        return QString();
    }
    return QStringLiteral("a value in a form that this key does not take");
}

// Whether Qt's reader may make an encoded value of the text: only a text, or an item of a list
// of texts, that begins with '@' is decoded, and only '@' itself or a hex or octal escape gives
// one.
bool mayDecode(const QByteArray& value)
{
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '@')
            return true;
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value.at(++i);
            if (next == 'x' || digitValue(next, 8) >= 0)
                return true;
        }
    }
    return false;
}

// A key fit for a log line: printable and short.
QString displayKey(const QString& key)
{
    constexpr int kMaxLength = 80;
    QString shown = key.left(kMaxLength);
    for (QChar& c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    if (key.size() > kMaxLength)
        shown += QStringLiteral("...");
    return shown;
}

} // namespace

QVector<QuilSettingsText::Entry> QuilSettingsText::entries(const QByteArray& text)
{
    QVector<Entry> found;
    scan(
        text, [](int, int, bool) {}, [&found](const Entry& entry) { found.append(entry); });
    return found;
}

QuilSettingsText::Checked QuilSettingsText::check(
    const QByteArray& text, const QHash<QString, int>& keyTypes)
{
    Checked checked;
    // Kept, so that the text keeps being read as UTF-8.
    if (text.startsWith(kUtf8Bom))
        checked.text = kUtf8Bom;
    const int bomSize = checked.text.size();
    int foreignBytes = 0;
    // The header of the group being read, written out before its first entry that is kept.
    int headerStart = -1;
    int headerEnd = -1;
    bool headerClosed = true;

    // Lines joined by line breaks. Only the last line of the text can end inside quotes or in
    // a backslash, so nothing is joined to such a line. A first line that begins with the byte
    // order mark follows the one already written.
    const auto append = [&](int start, int end, const QByteArray& suffix) {
        if (start < bomSize)
            start = bomSize;
        else if (checked.text.size() > bomSize)
            checked.text += '\n';
        checked.text += text.mid(start, end - start) + suffix;
    };

    const auto refuse = [&](const QString& key, const QString& reason) {
        if (checked.refused.size() < QuilConstants::kSettingsWarningsMax)
            checked.refused.append(Refusal {displayKey(key), reason, keyTypes.contains(key)});
        ++checked.refusedCount;
    };

    const auto onHeader = [&](int start, int end, bool closed) {
        headerStart = start;
        headerEnd = end;
        headerClosed = closed;
    };

    const auto onEntry = [&](const Entry& entry) {
        const QByteArray value = valueText(text, entry);
        const auto type = keyTypes.constFind(entry.key);
        if (type != keyTypes.constEnd()) {
            const QString refusal = knownValueRefusal(value, *type);
            if (!refusal.isEmpty()) {
                refuse(entry.key, refusal);
                return;
            }
        } else {
            const int length = entry.end - entry.start;
            if (mayDecode(value)) {
                refuse(entry.key,
                    QStringLiteral("a key the program does not use, with text Qt may decode"));
                return;
            }
            if (length > QuilConstants::kForeignEntryMaxBytes) {
                refuse(entry.key,
                    QStringLiteral("a key the program does not use, %1 bytes long").arg(length));
                return;
            }
            if (entry.open) {
                refuse(entry.key,
                    QStringLiteral("a key the program does not use, its text not closed at the "
                                   "end of the file"));
                return;
            }
            if (foreignBytes + length > QuilConstants::kForeignEntriesMaxBytes) {
                refuse(entry.key,
                    QStringLiteral("beyond the %1 bytes kept for keys the program does not use")
                        .arg(QuilConstants::kForeignEntriesMaxBytes));
                return;
            }
            foreignBytes += length;
        }
        if (headerStart >= 0) {
            // Qt names a group whose ']' is missing after the rest of its line: closing it keeps
            // the name and spares Qt's reader a search for ']' through the whole text.
            append(headerStart, headerEnd, headerClosed ? QByteArray() : QByteArrayLiteral("]"));
            headerStart = -1;
        }
        append(entry.start, entry.end, QByteArray());
    };

    scan(text, onHeader, onEntry);
    return checked;
}

namespace {

// The text of bytes outside quotes and escapes, as Qt's reader makes it: Latin-1, or through
// the codec of a text with a byte order mark (which, as Qt calls it, drops a leading mark).
QString decodedRun(const QByteArray& data, int from, int to, QTextCodec* codec)
{
    return codec ? codec->toUnicode(data.constData() + from, to - from)
                 : QString::fromLatin1(data.constData() + from, to - from);
}

void chopBlanks(QString& text, int limit)
{
    int size = text.size();
    while (size > limit
        && (text.at(size - 1) == QLatin1Char(' ') || text.at(size - 1) == QLatin1Char('\t')))
        --size;
    text.truncate(size);
}

// Qt's reading of a value without escapes (the plain form the check lets through): blanks
// before an item are skipped and after it dropped unless it was quoted, quotes only group, and
// an unquoted comma makes a list of texts.
QVariant plainValue(const QByteArray& data, int from, int to, QTextCodec* codec)
{
    QString item;
    QStringList list;
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    int i = from;
    int chopLimit = 0;
    const auto skipBlanks = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
        chopLimit = item.size();
    };

    skipBlanks();
    while (i < to) {
        const char c = data.at(i);
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopBlanks(item, chopLimit);
            isList = true;
            list.append(item);
            item.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            int j = i + 1;
            while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
                ++j;
            item += decodedRun(data, i, j, codec);
            i = j;
        }
    }
    if (!quoted)
        chopBlanks(item, chopLimit);
    if (!isList)
        return item;
    list.append(item);
    return list;
}

// Qt's reading of "@Size(w h)" and "@Point(x y)": the two numbers between single blanks, else
// the text itself.
QVariant typedValue(const QString& text)
{
    const bool size = text.startsWith(QLatin1String("@Size("));
    const QStringList parts
        = text.mid(size ? 6 : 7, text.size() - (size ? 7 : 8)).split(QLatin1Char(' '));
    if (parts.size() != 2)
        return text;
    if (size)
        return QSize(parts.at(0).toInt(), parts.at(1).toInt());
    return QPoint(parts.at(0).toInt(), parts.at(1).toInt());
}

// The value Qt's reader makes of an entry that the check kept under one of the program's keys;
// invalid for a form the check does not let through.
QVariant decodedValue(
    const QByteArray& data, const QuilSettingsText::Entry& entry, QTextCodec* codec)
{
    const QByteArray value = valueText(data, entry);
    if (value.startsWith(kVariantPrefix)) {
        QByteArray bytes;
        if (!value.endsWith(')')
            || !unescapedPayload(value, kVariantPrefix.size(), value.size() - 1, &bytes)
            || bytes.size() < 4)
            return QVariant();
        const int type
            = int((quint32(uchar(bytes.at(0))) << 24) | (quint32(uchar(bytes.at(1))) << 16)
                | (quint32(uchar(bytes.at(2))) << 8) | quint32(uchar(bytes.at(3))));
        // Only the types whose stream form holds nothing that claims a size.
        if (payloadBytes(type) < 0 || bytes.size() != 4 + payloadBytes(type))
            return QVariant();
        QDataStream stream(bytes);
        // As Qt reads these.
        stream.setVersion(QDataStream::Qt_4_0);
        QVariant result;
        stream >> result;
        return stream.status() == QDataStream::Ok ? result : QVariant();
    }
    if (value.startsWith('@')) {
        if (value.contains('\\') || value.contains('"') || value.contains(',')
            || !value.endsWith(')'))
            return QVariant();
        return typedValue(decodedRun(value, 0, value.size(), codec));
    }
    if (value.contains('\\'))
        return QVariant();
    return plainValue(data, entry.valueStart, entry.end, codec);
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

} // namespace

QHash<QString, QVariant> QuilSettingsText::values(
    const QByteArray& checkedText, const QStringList& keys)
{
    // Qt reads the lines of a group (all its parts, in order) when a key is asked for whose
    // group name is the last one up to the key in their order, and begins with it; a key read
    // with an earlier group stays, and of a key written twice the later line counts.
    QMap<QString, QVector<Entry>> unread;
    scan(
        checkedText,
        [&](int start, int end, bool) {
            // A group without entries takes part in the search as well.
            bool closed = false;
            unread[headerGroup(checkedText, start, end - start, &closed)];
        },
        [&unread](const Entry& entry) { unread[entry.group].append(entry); });
    QHash<QString, Entry> read;
    const auto readGroup = [&](QMap<QString, QVector<Entry>>::iterator group) {
        for (const Entry& entry : qAsConst(group.value()))
            read.insert(entry.key, entry);
        unread.erase(group);
    };

    QTextCodec* codec
        = checkedText.startsWith(kUtf8Bom) ? QTextCodec::codecForName("UTF-8") : nullptr;
    QHash<QString, QVariant> found;
    for (const QString& key : keys) {
        if (key.contains(QLatin1Char('/'))) {
            auto group = unread.upperBound(key);
            if (group != unread.begin()) {
                --group;
                if (!group.key().isEmpty() && key.startsWith(group.key()))
                    readGroup(group);
            }
        } else if (!unread.isEmpty() && unread.begin().key().isEmpty()) {
            readGroup(unread.begin());
        }
        const auto entry = read.constFind(key);
        if (entry != read.constEnd())
            found.insert(key, decodedValue(checkedText, *entry, codec));
    }
    return found;
}

QByteArray QuilSettingsText::withValues(const QByteArray& checkedText,
    const QMap<QString, QVariant>& values, const QStringList& removed)
{
    struct Section
    {
        QString group;
        // Empty for the lines before the first header.
        QByteArray header;
        QVector<QByteArray> lines;
    };
    const int bomSize = checkedText.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    QVector<Section> sections {Section()};
    const auto onHeader = [&](int start, int end, bool) {
        bool closed = false;
        sections.append(Section {headerGroup(checkedText, start, end - start, &closed),
            checkedText.mid(start, end - start), {}});
    };
    const auto onEntry = [&](const Entry& entry) {
        if (values.contains(entry.key) || removed.contains(entry.key))
            return;
        // The byte order mark is written once, ahead of everything.
        const int start = std::max(entry.start, bomSize);
        sections.last().lines.append(checkedText.mid(start, entry.end - start));
    };
    scan(checkedText, onHeader, onEntry);

    // In order of their keys: new groups, and their keys, come as Qt's writer orders them.
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        const int slash = value.key().lastIndexOf(QLatin1Char('/'));
        const QString group = value.key().left(slash + 1);
        auto section = std::find_if(sections.rbegin(), sections.rend(),
            [&group](const Section& candidate) { return candidate.group == group; });
        if (section == sections.rend()) {
            sections.append(Section {group, '[' + group.chopped(1).toLatin1() + ']', {}});
            section = sections.rbegin();
        }
        section->lines.append(
            value.key().mid(slash + 1).toLatin1() + '=' + encodedValue(value.value()));
    }

    // As Qt writes a file: a blank line between groups.
    QByteArray text = checkedText.left(bomSize);
    bool first = true;
    for (const Section& section : qAsConst(sections)) {
        if (section.lines.isEmpty())
            continue;
        if (!first)
            text += '\n';
        first = false;
        if (!section.header.isEmpty())
            text += section.header + '\n';
        for (const QByteArray& line : section.lines)
            text += line + '\n';
    }
    return text;
}
