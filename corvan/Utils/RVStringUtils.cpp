/*
 * Text helpers that join and split paths, extensions, sentences and dotted keys, quote and escape,
 * scan numbers out of free text, change case and strip diacritics. The typed scanners share one
 * path: scanNumber, or the text form of scanHexa, isolates the characters, then QString converts
 * them and its verdict becomes the result. preparedForSearch lowercases and hands on to
 * removeDiacritics, which looks letters up in two parallel static tables filled on the first call.
 * Those tables are the state the functions share; otherwise each works on its arguments, and those
 * taking a plain QString reference write to the caller's string.
 */
#include "RVStringUtils.h"

#include <QDir>
#include <QRegularExpression>

#include <mutex>

const QString RVStringUtils::kRVYDiaeresis = QString(QChar(0x00FF));
// Empty until the first removeDiacritics call. The letter at position i is replaced by item i of
// kRVNoDiacriticLetters, so the two must change together.
QString RVStringUtils::kRVDiacriticLetters;
QStringList RVStringUtils::kRVNoDiacriticLetters;

namespace {

const QChar kQuoteChar = QLatin1Char('"');

inline QString quote()
{
    return QStringLiteral("\"");
}

inline QString escapedQuote()
{
    return QStringLiteral("\\\"");
}

// ASCII is answered by range; the Unicode category is looked up only above 0x7F. One UTF-16 unit
// is judged at a time, so half of a surrogate pair is never a letter.
bool isLowerLetter(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'a' && u <= 'z')
        return true;
    return u > 0x7F && c.category() == QChar::Letter_Lowercase;
}

bool isUpperLetter(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return true;
    return u > 0x7F && c.category() == QChar::Letter_Uppercase;
}

// Has to stay in step with the \d search in scanNumber: a digit found there but refused here would
// end the scan with nothing collected.
bool isScanDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return true;
    return u > 0x7F && c.category() == QChar::Number_DecimalDigit;
}

// Takes every letter, not only a to f, so that a scan runs to the end of the word. "0x1G" yields
// "1G", which the base 16 conversion then rejects, instead of a misleading 1.
bool isScanHexChar(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
        return true;
    return u > 0x7F && c.isLetterOrNumber();
}

// One UTF-16 letter and its Latin-1 replacement, which may be longer than one character ("OE").
struct DiacriticEntry
{
    ushort letter;
    const char* replacement;
};

// Storage order matters: the first position of a letter wins.
const DiacriticEntry kDiacritics[] = {
    {0x0160, "S"},
    {0x0152, "OE"},
    {0x017D, "Z"},
    {0x0161, "s"},
    {0x0153, "oe"},
    {0x017E, "z"},
    {0x0178, "Y"},
    {0x00A5, "Y"},
    {0x00B5, "u"},
    {0x00C0, "A"},
    {0x00C1, "A"},
    {0x00C2, "A"},
    {0x00C3, "A"},
    {0x00C4, "A"},
    {0x00C5, "A"},
    {0x00C6, "AE"},
    {0x00C7, "C"},
    {0x00C8, "E"},
    {0x00C9, "E"},
    {0x00CA, "E"},
    {0x00CB, "E"},
    {0x00CC, "I"},
    {0x00CD, "I"},
    {0x00CE, "I"},
    {0x00CF, "I"},
    {0x00D0, "D"},
    {0x00D1, "N"},
    {0x00D2, "O"},
    {0x00D3, "O"},
    {0x00D4, "O"},
    {0x00D5, "O"},
    {0x00D6, "O"},
    {0x00D8, "O"},
    {0x00D9, "U"},
    {0x00DA, "U"},
    {0x00DB, "U"},
    {0x00DC, "U"},
    {0x00DD, "Y"},
    {0x00DF, "s"},
    {0x00E0, "a"},
    {0x00E1, "a"},
    {0x00E2, "a"},
    {0x00E3, "a"},
    {0x00E4, "a"},
    {0x00E5, "a"},
    {0x00E6, "ae"},
    {0x00E7, "c"},
    {0x00E8, "e"},
    {0x00E9, "e"},
    {0x00EA, "e"},
    {0x00EB, "e"},
    {0x00EC, "i"},
    {0x00ED, "i"},
    {0x00EE, "i"},
    {0x00EF, "i"},
    {0x00F0, "o"},
    {0x00F1, "n"},
    {0x00F2, "o"},
    {0x00F3, "o"},
    {0x00F4, "o"},
    {0x00F5, "o"},
    {0x00F6, "o"},
    {0x00F8, "o"},
    {0x00F9, "u"},
    {0x00FA, "u"},
    {0x00FB, "u"},
    {0x00FC, "u"},
    {0x00FD, "y"},
    {0x00FF, "y"},
};

// Other threads may call removeDiacritics at once; the tables are filled exactly once.
std::once_flag diacriticsOnce;

// Appends one letter and one list item per entry, so positions agree even where a replacement has
// two characters. Run it only through diacriticsOnce, since it assigns statics that other threads
// may be reading.
void fillDiacriticTables()
{
    QString letters;
    QStringList replacements;
    for (const DiacriticEntry& entry : kDiacritics) {
        letters.append(QChar(entry.letter));
        replacements.append(QString::fromLatin1(entry.replacement));
    }
    RVStringUtils::kRVDiacriticLetters = letters;
    RVStringUtils::kRVNoDiacriticLetters = replacements;
}

} // namespace

bool RVStringUtils::contains(
    const QString& text, const QString& searched, int from, Qt::CaseSensitivity cs)
{
    return text.indexOf(searched, from, cs) != -1;
}

QString RVStringUtils::absolutePathFromLocation(const QString& location, const QString& path)
{
    if (path.isEmpty())
        return location;
    // A leading tilde is passed through, not expanded.
    if (path.startsWith(QDir::separator()) || path.startsWith(QLatin1Char('~')))
        return path;
    // filePath joins without resolving dots: "../b" in "/a" gives "/a/../b". The result is only as
    // absolute as location is.
    return QDir(location).filePath(path);
}

// Splits at the last dot: "a.tar.gz" gives "a.tar" and "gz", ".profile" gives an empty name and
// "profile". With no dot, or a dot at the very end, the extension is empty. extension may be null.
QString RVStringUtils::stringWithoutExtension(const QString& name, QString* extension)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        if (extension)
            *extension = QString();
        return name;
    }
    const QString result = name.left(dot);
    if (extension)
        *extension = dot == name.size() - 1 ? QString() : name.mid(dot + 1);
    return result;
}

// Adds or drops one slash at the join, so "a" and "b", "a/" and "b", or "a/" and "/b" all give
// "a/b". An empty name still gets the path's closing slash; an empty path leaves name as it is.
QString RVStringUtils::stringWithPath(const QString& path, const QString& name)
{
    if (path.isEmpty())
        return name;
    const bool pathSlash = path.endsWith(QLatin1Char('/'));
    if (name.isEmpty())
        return pathSlash ? path : path + QLatin1Char('/');
    const bool nameSlash = name.startsWith(QLatin1Char('/'));
    if (pathSlash && nameSlash)
        return path + name.mid(1);
    if (!pathSlash && !nameSlash)
        return path + QLatin1Char('/') + name;
    return path + name;
}

QString RVStringUtils::stringWithExtension(const QString& name, const QString& extension)
{
    if (extension.isEmpty())
        return name;
    const QString dotted
        = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    if (name.isEmpty())
        return dotted;
    // Case counts here: "a.TXT" with "txt" becomes "a.TXT.txt".
    if (name.endsWith(dotted, Qt::CaseSensitive))
        return name;
    // A folder path loses its closing slash first, so "dir/" with "app" becomes "dir.app", not
    // "dir/.app".
    QString base = name;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + dotted;
}

// Each end is tested on its own, so a character present at one end only goes too, and at most one
// goes per end. A text that is just c is emptied by the first step, and the second then finds
// nothing.
void RVStringUtils::stringWithoutEnclosedChar(QString& text, const QChar& c)
{
    if (text.startsWith(c))
        text.remove(0, 1);
    if (text.endsWith(c))
        text.chop(1);
}

QString RVStringUtils::addInsideParenthesis(const QString& text, bool lowerFirst)
{
    QString copy = text;
    if (copy.endsWith(QLatin1Char('.')))
        copy.chop(1);
    // The second letter decides: "Disk full" becomes "disk full", while "IO error" keeps its
    // capitals because its second letter is not lowercase.
    if (lowerFirst && copy.size() > 1 && isLowerLetter(copy.at(1)))
        copy[0] = copy.at(0).toLower();
    return QStringLiteral("(%1)").arg(copy);
}

QString RVStringUtils::stringByAppendingInParenthesis(
    const QString& text, const QString& addition, bool lowerFirst)
{
    if (addition.isEmpty())
        return text;
    if (text.isEmpty())
        return addition;
    // The full stop moves behind the parenthesis: "Failed." with "Disk full." and lowerFirst gives
    // "Failed (disk full).". Both values go into one arg call, so a "%2" inside text is not taken
    // for a placeholder.
    if (text.endsWith(QLatin1Char('.')))
        return QStringLiteral("%1 %2.").arg(
            text.chopped(1), addInsideParenthesis(addition, lowerFirst));
    return QStringLiteral("%1 %2").arg(text, addInsideParenthesis(addition, true));
}

QString RVStringUtils::stringByAppendingSentence(const QString& text, const QString& sentence)
{
    QString result;
    if (text.isEmpty())
        result = sentence;
    else if (sentence.isEmpty())
        result = text;
    else if (text.endsWith(QLatin1Char('.')))
        result = text + QLatin1Char(' ') + sentence;
    else
        result = text + QLatin1String(". ") + sentence;
    // Closes the result with a full stop, but leaves it empty when both inputs were empty.
    if (!result.isEmpty() && !result.endsWith(QLatin1Char('.')))
        result.append(QLatin1Char('.'));
    return result;
}

QString RVStringUtils::stringByAppendingError(
    const QString& text, const CorvanConstants::QError& error)
{
    if (error.message.isEmpty())
        return QStringLiteral("%1 (%2)").arg(text, QString::number(error.code));
    return QStringLiteral("%1 (%2: %3)").arg(text, QString::number(error.code), error.message);
}

QString RVStringUtils::insertCharIntoString(QString text, const QChar& c)
{
    if (text.size() < 2)
        return text;
    QString result;
    // n characters need n - 1 separators: "abc" becomes "a-b-c", 5 characters.
    result.reserve(text.size() * 2 - 1);
    for (int i = 0; i < text.size(); ++i) {
        if (i > 0)
            result.append(c);
        result.append(text.at(i));
    }
    return result;
}

QString RVStringUtils::insertQuotesAroundString(QString text)
{
    // Text already in quotes is returned as it is, inner quotes included, so quoting a non-empty
    // text twice equals quoting it once.
    if (text.size() > 2 && text.startsWith(kQuoteChar) && text.endsWith(kQuoteChar))
        return text;
    text.replace(quote(), escapedQuote());
    return quote() + text + quote();
}

// Call it once per text: a second call puts another backslash before each quote.
void RVStringUtils::escapeQuotes(QString& text)
{
    text.replace(quote(), escapedQuote());
}

QString RVStringUtils::threeDotted(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text + QLatin1String("...");
}

bool RVStringUtils::jumpToLineAfter(
    const QString& marker, const QStringList& lines, int* index, int offset)
{
    const QByteArray utf8Marker = marker.toUtf8();
    // A negative start would index before the list; search from its first line instead.
    int stop = lines.size();
    for (int i = index ? qMax(*index, 0) : 0; i < lines.size(); ++i) {
        if (lines.at(i).toUtf8().contains(utf8Marker)) {
            stop = i;
            break;
        }
    }
    const int finalIndex = stop + offset;
    if (index)
        *index = finalIndex;
    return finalIndex < lines.size();
}

QString RVStringUtils::stringAfter(const QString& marker, const QStringList& list, int from)
{
    const int count = list.size();
    // A negative start counts from the end: -2 in a list of 5 starts at 3. One reaching before the
    // list starts at 0.
    if (from < 0)
        from = qMax(from + count, 0);
    for (int i = from; i < count; ++i) {
        // Only the first match counts, and the whole item must be equal. A marker in last place
        // has nothing after it and gives a null string.
        if (list.at(i) == marker)
            return i + 1 < count ? list.at(i + 1) : QString();
    }
    return QString();
}

QString RVStringUtils::firstStringAndRestOfString(
    const QString& text, QString& rest, QLatin1Char separator)
{
    const int i = text.indexOf(separator);
    if (i < 0) {
        // Copied before rest is cleared, because a caller may pass the same string as text and
        // rest; the returned value would be emptied with it.
        const QString whole = text;
        rest = QString();
        return whole;
    }
    if (i == text.size() - 1)
        return QString();
    const QString first = text.left(i);
    rest = text.mid(i + 1);
    return first;
}

// Takes one piece off the front per call: "a.b" returns "a" and leaves "b", and the next call
// returns "b" and leaves text empty. A leading separator gives an empty piece.
QString RVStringUtils::firstStringAndRestOfString(QString& text, QLatin1Char separator)
{
    const int i = text.indexOf(separator);
    if (i < 0) {
        const QString whole = text;
        text = QString();
        return whole;
    }
    const QString first = text.left(i);
    text = i == text.size() - 1 ? QString() : text.mid(i + 1);
    return first;
}

QString RVStringUtils::firstKeyAndRestOfPath(const QString& path, QString& rest)
{
    return firstStringAndRestOfString(path, rest, QLatin1Char('.'));
}

// The rest keeps its closing dot: "a.b.c" returns "c" and leaves "a.b.". A path whose only dot
// comes first counts as a single key.
QString RVStringUtils::lastKeyAndRestOfPath(const QString& path, QString& rest)
{
    const int i = path.lastIndexOf(QLatin1Char('.'));
    if (i <= 0) {
        const QString whole = path;
        rest = QString();
        return whole;
    }
    if (i == path.size() - 1)
        return QString();
    const QString last = path.mid(i + 1);
    rest = path.left(i + 1);
    return last;
}

QString RVStringUtils::tabStringOfLength(int count)
{
    if (count <= 0)
        return QString();
    return QString(count, QLatin1Char('\t'));
}

void RVStringUtils::tabStringOfLength(int count, QString& text)
{
    if (count > 0)
        text.prepend(QString(count, QLatin1Char('\t')));
}

// Skips to the first digit at or after from and collects from there: "x-12,5kg" gives "-12.5" with
// end at 6, the first character not used. Without a digit, number is cleared and end is 0; for an
// empty text neither is written. Both pointers may be null.
bool RVStringUtils::scanNumber(
    const QString& text, int from, bool integerOnly, QString* number, int* end)
{
    if (text.isEmpty())
        return false;
    // Any Unicode decimal digit, not only 0 to 9.
    static const QRegularExpression digit(
        QStringLiteral("\\d"), QRegularExpression::UseUnicodePropertiesOption);
    const int start = text.indexOf(digit, from);
    if (start < 0) {
        if (number)
            *number = QString();
        if (end)
            *end = 0;
        return false;
    }
    QString collected;
    // The sign counts even when it stands before the start position.
    if (start > 0 && text.at(start - 1) == QLatin1Char('-'))
        collected.append(QLatin1Char('-'));
    // Starting as already seen makes an integer scan stop at the first comma or dot: "12,5" gives
    // "12".
    bool separatorSeen = integerOnly;
    int i = start;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isScanDigit(c)) {
            collected.append(c);
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !separatorSeen) {
            // A comma is stored as a dot because the callers convert with QString's number
            // functions, which expect the C locale's form.
            collected.append(QLatin1Char('.'));
            separatorSeen = true;
        } else {
            break;
        }
    }
    if (number)
        *number = collected;
    if (end)
        *end = i;
    return true;
}

// A prefix found at or after from wins over digits standing before it: "12 0xAB" gives "AB".
// Without a prefix, the first ASCII letter or digit starts the run.
bool RVStringUtils::scanHexa(const QString& text, int from, QString* digits, int* end)
{
    if (text.isEmpty())
        return false;
    const int lower = text.indexOf(QLatin1String("0x"), from, Qt::CaseSensitive);
    const int upper = text.indexOf(QLatin1String("0X"), from, Qt::CaseSensitive);
    int scanFrom = from;
    if (lower >= 0 || upper >= 0) {
        // The earlier prefix wins; qMin is used only when both were found, as a missing one is -1
        // and would win.
        const int prefix = lower < 0 ? upper : (upper < 0 ? lower : qMin(lower, upper));
        scanFrom = prefix + 2;
    }
    static const QRegularExpression alnum(QStringLiteral("[A-Za-z0-9]"));
    const int start = text.indexOf(alnum, scanFrom);
    if (start < 0) {
        if (digits)
            *digits = QString();
        if (end)
            *end = 0;
        return false;
    }
    int i = start;
    while (i < text.size() && isScanHexChar(text.at(i)))
        ++i;
    if (digits)
        *digits = text.mid(start, i - start);
    if (end)
        *end = i;
    return true;
}

// end is set by the scan, so it moves past the digits even when value is null or the number does
// not fit. "99999999999" returns false with value 0 and end 11. If no digit is found, value is not
// touched.
bool RVStringUtils::scanInt(const QString& text, int from, int* value, int* end)
{
    QString number;
    if (!scanNumber(text, from, true, &number, end) || !value)
        return false;
    bool ok = false;
    *value = number.toInt(&ok, 10);
    return ok;
}

bool RVStringUtils::scanHexa(const QString& text, int from, unsigned int* value, int* end)
{
    QString digits;
    if (!scanHexa(text, from, &digits, end) || !value)
        return false;
    bool ok = false;
    *value = digits.toUInt(&ok, 16);
    return ok;
}

// "3,14" and "3.14" both give 3.14; a comma is read as the decimal point, never as a thousands
// separator.
bool RVStringUtils::scanFloat(const QString& text, int from, float* value, int* end)
{
    QString number;
    if (!scanNumber(text, from, false, &number, end) || !value)
        return false;
    bool ok = false;
    *value = number.toFloat(&ok);
    return ok;
}

bool RVStringUtils::scanDouble(const QString& text, int from, double* value, int* end)
{
    QString number;
    if (!scanNumber(text, from, false, &number, end) || !value)
        return false;
    bool ok = false;
    *value = number.toDouble(&ok);
    return ok;
}

void RVStringUtils::xmlSimpleEscape(QString& text)
{
    // The ampersand has to go first, otherwise the "&lt;" made for "<" would itself become
    // "&amp;lt;".
    text.replace(QLatin1String("&"), QLatin1String("&amp;"));
    text.replace(QLatin1String("\""), QLatin1String("&quot;"));
    text.replace(QLatin1String("'"), QLatin1String("&#x27;"));
    text.replace(QLatin1String(">"), QLatin1String("&gt;"));
    text.replace(QLatin1String("<"), QLatin1String("&lt;"));
}

QString RVStringUtils::xmlSimpleEscapeString(const QString& text)
{
    QString copy = text;
    xmlSimpleEscape(copy);
    return copy;
}

void RVStringUtils::xmlSimpleUnescape(QString& text)
{
    // "&amp;" goes first, so a doubly escaped entity is decoded fully in one call.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#x27;"), QLatin1String("'"));
    // Apostrophe forms written by older producers.
    text.replace(QLatin1String("&#x39;"), QLatin1String("'"));
    text.replace(QLatin1String("&#x92;"), QLatin1String("'"));
    text.replace(QLatin1String("&#x96;"), QLatin1String("'"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
}

QString RVStringUtils::xmlSimpleUnescapeString(const QString& text)
{
    QString copy = text;
    xmlSimpleUnescape(copy);
    return copy;
}

QString RVStringUtils::capitalize(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString result = text;
    // Touches the first character only. QChar::toUpper maps one character to one, so "ß" stays as
    // it is.
    result[0] = result.at(0).toUpper();
    return result;
}

// "Name" becomes "name", "URL" becomes "url" and "URLPath" becomes "urlPath": the P stays because
// a lowercase letter follows it. Text not starting with a capital is returned unchanged.
QString RVStringUtils::uncapitalize(const QString& text)
{
    if (text.isEmpty() || !isUpperLetter(text.at(0)))
        return text;
    QString result = text;
    result[0] = result.at(0).toLower();
    // Lower the rest of a leading acronym but keep its last capital when a word follows it.
    for (int i = 1; i < result.size(); ++i) {
        const bool last = i == result.size() - 1;
        // last is tested first, which keeps at(i + 1) inside the string.
        if (!isUpperLetter(result.at(i)) || (!last && !isUpperLetter(result.at(i + 1))))
            break;
        result[i] = result.at(i).toLower();
    }
    return result;
}

// A free name is returned as it is. Otherwise "Photo" tries "Photo 2", "Photo 3" and on, and
// "Photo 7" starts at "Photo 8". There is no upper limit, so isAvailable must accept some
// candidate for the call to return.
QString RVStringUtils::generateDuplicate(
    const QString& name, std::function<bool(QString const&)> isAvailable)
{
    static const QString separator = QStringLiteral(" ");
    if (isAvailable(name))
        return name;
    // Empty parts are kept so that double spaces survive the join.
    QStringList parts = name.split(separator, Qt::KeepEmptyParts);
    bool ok = false;
    const int last = parts.last().toInt(&ok, 10);
    // 64 bits so that a name ending in INT_MAX still counts on.
    qint64 number = 2;
    // Only a positive last part is counted on; "Photo 0" becomes "Photo 0 2".
    if (ok && last > 0) {
        parts.removeLast();
        number = qint64(last) + 1;
    }
    for (;; ++number) {
        parts.append(QString::number(number));
        const QString candidate = parts.join(separator);
        if (isAvailable(candidate))
            return candidate;
        // Takes the refused number off again, or the next try would be "Photo 2 3".
        parts.removeLast();
    }
}

QString RVStringUtils::removeDiacritics(const QString& text)
{
    // Callers arriving during the fill wait for it to end, so the lookups below need no lock.
    std::call_once(diacriticsOnce, fillDiacriticTables);
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const int at = kRVDiacriticLetters.indexOf(c);
        if (at >= 0)
            result.append(kRVNoDiacriticLetters.at(at));
        else
            result.append(c);
    }
    return result;
}

// Apply it to both the text and the term searched for, so that they compare alike: "Œuvre" becomes
// "œuvre", then "oeuvre".
QString RVStringUtils::preparedForSearch(const QString& text)
{
    return removeDiacritics(text.toLower());
}
