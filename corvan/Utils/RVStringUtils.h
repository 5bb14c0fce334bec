#pragma once

#include "CorvanConstants.h"
#include "corvan_global.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

// Static text operations shared by both libraries. Nothing here logs, throws or touches the file
// system; only '/' counts as a folder separator unless stated otherwise.
class CORVAN_EXPORT RVStringUtils
{
public:
    RVStringUtils() = delete;

    static const QString kRVYDiaeresis;
    // Filled once by the first removeDiacritics call; element i of kRVNoDiacriticLetters
    // replaces character i of kRVDiacriticLetters.
    static QString kRVDiacriticLetters;
    static QStringList kRVNoDiacriticLetters;

    // Paths, file names and searching.
    static bool contains(const QString& text, const QString& searched, int from = 0,
        Qt::CaseSensitivity cs = Qt::CaseSensitive);
    static QString absolutePathFromLocation(const QString& location, const QString& path);
    static QString stringWithoutExtension(const QString& name, QString* extension);
    static QString stringWithPath(const QString& path, const QString& name);
    static QString stringWithExtension(const QString& name, const QString& extension);

    // Decorations, parentheses and sentences.
    static void stringWithoutEnclosedChar(QString& text, const QChar& c);
    static QString addInsideParenthesis(const QString& text, bool lowerFirst);
    static QString stringByAppendingInParenthesis(
        const QString& text, const QString& addition, bool lowerFirst);
    static QString stringByAppendingSentence(const QString& text, const QString& sentence);
    static QString stringByAppendingError(
        const QString& text, const CorvanConstants::QError& error);
    static QString insertCharIntoString(QString text, const QChar& c);
    static QString insertQuotesAroundString(QString text);
    static void escapeQuotes(QString& text);
    static QString threeDotted(const QString& text);

    // Line lists.
    static bool jumpToLineAfter(
        const QString& marker, const QStringList& lines, int* index, int offset);
    static QString stringAfter(const QString& marker, const QStringList& list, int from);

    // Key paths ("a.b.c") and splitting. Text and rest may be the same string.
    static QString firstStringAndRestOfString(
        const QString& text, QString& rest, QLatin1Char separator);
    static QString firstStringAndRestOfString(QString& text, QLatin1Char separator);
    static QString firstKeyAndRestOfPath(const QString& path, QString& rest);
    static QString lastKeyAndRestOfPath(const QString& path, QString& rest);

    // Indentation with TAB characters.
    static QString tabStringOfLength(int count);
    static void tabStringOfLength(int count, QString& text);

    // Number scanners; a null out-pointer is not written.
    static bool scanNumber(
        const QString& text, int from, bool integerOnly, QString* number, int* end);
    static bool scanHexa(const QString& text, int from, QString* digits, int* end);
    static bool scanInt(const QString& text, int from, int* value, int* end);
    static bool scanHexa(const QString& text, int from, unsigned int* value, int* end);
    static bool scanFloat(const QString& text, int from, float* value, int* end);
    static bool scanDouble(const QString& text, int from, double* value, int* end);

    // XML text, case, naming and search.
    static void xmlSimpleEscape(QString& text);
    static QString xmlSimpleEscapeString(const QString& text);
    static void xmlSimpleUnescape(QString& text);
    static QString xmlSimpleUnescapeString(const QString& text);
    static QString capitalize(const QString& text);
    static QString uncapitalize(const QString& text);
    // isAvailable must be set; it decides when the series ends.
    static QString generateDuplicate(
        const QString& name, std::function<bool(QString const&)> isAvailable);
    static QString removeDiacritics(const QString& text);
    static QString preparedForSearch(const QString& text);
};
