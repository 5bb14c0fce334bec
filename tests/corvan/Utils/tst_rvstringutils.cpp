/*
 * Pins down the exact results of the string helpers: paths, extensions, sentence building,
 * splitting, number scanning, XML escaping, letter case, duplicate names and diacritics. Most
 * checks are table driven: Qt Test runs a slot ending in _data first, then calls the slot of the
 * same name once per row, where QFETCH reads the columns. Output arguments start from marker
 * values such as "untouched" or -7, so a row can tell a written result from one left alone. The
 * diacritic tables are state shared by the whole process, which makes the order of the slots near
 * the end matter.
 */
#include "RVStringUtils.h"

#include <QDir>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <vector>

namespace {
// A default constructed QString is null, while a "" literal in a row becomes an empty string that
// is not null. Rows use this constant where the helper has to return or store a null string.
const QString kNull;

// Compares text and nullness: several results must be a null string, not just an empty one.
void compareExact(const QString& actual, const QString& expected)
{
    // A failing QCOMPARE returns from this helper only, so the calling slot carries on with its
    // next line, although the test is already recorded as failed.
    QCOMPARE(actual, expected);
    // QString's equality treats null and empty as the same, so the comparison above cannot tell
    // them apart and nullness needs its own check.
    QCOMPARE(actual.isNull(), expected.isNull());
}
} // namespace

class TestRVStringUtils : public QObject
{
    Q_OBJECT

private slots:
    // The start index limits where a match may begin: from 1, the "Hello" at index 0 is no longer
    // found. A negative start counts from the end, so -1 in "abc" begins at the "c".
    void containsHonoursStartAndCase()
    {
        QVERIFY(RVStringUtils::contains("Hello World", "world", 0, Qt::CaseInsensitive));
        QVERIFY(!RVStringUtils::contains("Hello World", "world", 0, Qt::CaseSensitive));
        QVERIFY(!RVStringUtils::contains("Hello World", "Hello", 1, Qt::CaseSensitive));
        QVERIFY(RVStringUtils::contains("abc", "c", -1, Qt::CaseSensitive));
    }

    // The location is put in front of relative paths only. A path starting with "/" or "~" comes
    // back as it is, so "~/x" is not expanded to a home folder here. An empty path gives the
    // location itself, and a location already ending in a slash does not get a second one.
    void absolutePathFromLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty path") << "/base"
                                    << ""
                                    << "/base";
        QTest::newRow("rooted path") << "/base"
                                     << "/etc/x"
                                     << "/etc/x";
        QTest::newRow("home path") << "/base"
                                   << "~/x"
                                   << "~/x";
        QTest::newRow("relative path") << "/base"
                                       << "sub/x"
                                       << "/base/sub/x";
        QTest::newRow("location with slash") << "/base/"
                                             << "x"
                                             << "/base/x";
    }

    void absolutePathFromLocation()
    {
        QFETCH(QString, location);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(RVStringUtils::absolutePathFromLocation(location, path), expected);
    }

    // The split is made at the last dot, without regard to slashes: "dir.old/file" gives "dir" and
    // the extension "old/file". A missing dot and a trailing dot both give a null extension, so
    // callers cannot tell "name" from "name." afterwards. For ".profile" the name part is empty
    // but not null.
    void stringWithoutExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("extension");
        QTest::newRow("last extension only") << "archive.tar.gz"
                                             << "archive.tar"
                                             << "gz";
        QTest::newRow("trailing dot") << "name."
                                      << "name" << kNull;
        QTest::newRow("no dot") << "name"
                                << "name" << kNull;
        QTest::newRow("dot in folder") << "dir.old/file"
                                       << "dir"
                                       << "old/file";
        QTest::newRow("hidden file") << ".profile"
                                     << ""
                                     << "profile";
    }

    void stringWithoutExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QString, extension);
        // The marker shows that the extension is overwritten even when there is none: the rows
        // expecting kNull would fail if the helper left the argument alone.
        QString ext = "untouched";
        compareExact(RVStringUtils::stringWithoutExtension(name, &ext), expected);
        compareExact(ext, extension);
        // The extension argument is optional, and passing a null pointer must not change the
        // returned name.
        QCOMPARE(RVStringUtils::stringWithoutExtension(name, nullptr), expected);
    }

    // Exactly one slash ends up between the two parts, whether none, one or both of them bring it.
    // An empty path adds no slash, so "b" stays relative instead of becoming "/b", whereas an
    // empty name still leaves "a/".
    void stringWithPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both slashes") << "a/"
                                      << "/b"
                                      << "a/b";
        QTest::newRow("no slash") << "a"
                                  << "b"
                                  << "a/b";
        QTest::newRow("path slash") << "a/"
                                    << "b"
                                    << "a/b";
        QTest::newRow("name slash") << "a"
                                    << "/b"
                                    << "a/b";
        QTest::newRow("empty path") << ""
                                    << "b"
                                    << "b";
        QTest::newRow("empty name") << "a"
                                    << ""
                                    << "a/";
        QTest::newRow("empty name, path slash") << "a/"
                                                << ""
                                                << "a/";
    }

    void stringWithPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(RVStringUtils::stringWithPath(path, name), expected);
    }

    // The extension may be given with or without its dot, and it is not added twice. The check for
    // an extension already present is case-sensitive, so "a.TXT" with "txt" becomes "a.TXT.txt". A
    // trailing slash on the name is dropped first: "dir/" gives "dir.txt", not "dir/.txt".
    void stringWithExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty name") << ""
                                    << "txt"
                                    << ".txt";
        QTest::newRow("folder name") << "dir/"
                                     << "txt"
                                     << "dir.txt";
        QTest::newRow("already there") << "a.txt"
                                       << "txt"
                                       << "a.txt";
        QTest::newRow("dotted extension") << "a"
                                          << ".txt"
                                          << "a.txt";
        QTest::newRow("case differs") << "a.TXT"
                                      << "txt"
                                      << "a.TXT.txt";
        QTest::newRow("empty extension") << "a"
                                         << ""
                                         << "a";
    }

    void stringWithExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(RVStringUtils::stringWithExtension(name, extension), expected);
    }

    // The two ends are handled independently, and at most one character goes from each: "**a**"
    // becomes "*a*", and "a*" loses its last character although nothing matches at the front.
    void stringWithoutEnclosedCharStripsOneEachSide()
    {
        QString text = "**a**";
        RVStringUtils::stringWithoutEnclosedChar(text, QChar('*'));
        QCOMPARE(text, QString("*a*"));
        // A lone "*" is both the first and the last character. Once it is removed the text is
        // empty, so the check of the other end has to cope with that.
        text = "*";
        RVStringUtils::stringWithoutEnclosedChar(text, QChar('*'));
        QCOMPARE(text, QString(""));
        text = "a*";
        RVStringUtils::stringWithoutEnclosedChar(text, QChar('*'));
        QCOMPARE(text, QString("a"));
    }

    // The flag for lowering the first letter counts only when the text ends in a period: "Saved."
    // with "Now" keeps its capital if the flag is clear. Without the period the addition is
    // lowered whatever the flag says. Acronyms such as "USB" keep their case, and if either part
    // is empty the other one is returned without parentheses.
    void parentheses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("addition");
        QTest::addColumn<bool>("lowerFirst");
        QTest::addColumn<QString>("expected");
        QTest::newRow("period moves, flag clear") << "Saved."
                                                  << "Now" << false << "Saved (Now).";
        QTest::newRow("period moves, flag set") << "Saved."
                                                << "Now" << true << "Saved (now).";
        QTest::newRow("no period always lowers") << "Saved"
                                                 << "Now" << false << "Saved (now)";
        QTest::newRow("acronym keeps case") << "Saved"
                                            << "USB" << false << "Saved (USB)";
        QTest::newRow("empty addition") << "Saved"
                                        << "" << true << "Saved";
        QTest::newRow("empty text") << ""
                                    << "Now" << true << "Now";
        // Both parts contain place markers. Filling a template with chained arg() calls would
        // replace the "%1" or "%2" brought in by the first part, so the texts must be inserted
        // together or by plain concatenation.
        QTest::newRow("percent not expanded") << "%2 done"
                                              << "%1 left" << true << "%2 done (%1 left)";
    }

    void parentheses()
    {
        QFETCH(QString, text);
        QFETCH(QString, addition);
        QFETCH(bool, lowerFirst);
        QFETCH(QString, expected);
        QCOMPARE(
            RVStringUtils::stringByAppendingInParenthesis(text, addition, lowerFirst), expected);
    }

    // One trailing period is dropped, and with the flag set the first letter is lowered, as in
    // "Value." to "(value)". Acronyms and single letters are left as they are, so "A" stays "(A)"
    // even with the flag set.
    void addInsideParenthesis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lowerFirst");
        QTest::addColumn<QString>("expected");
        QTest::newRow("period dropped, lowered") << "Value." << true << "(value)";
        QTest::newRow("acronym") << "LFE" << true << "(LFE)";
        QTest::newRow("single letter") << "A" << true << "(A)";
        QTest::newRow("flag clear") << "Hello" << false << "(Hello)";
        // The first letter lies outside ASCII, so lowering must follow Unicode case rules rather
        // than byte or ASCII arithmetic.
        QTest::newRow("accented second letter")
            << QString::fromUtf8("Été") << true << QString::fromUtf8("(été)");
    }

    void addInsideParenthesis()
    {
        QFETCH(QString, text);
        QFETCH(bool, lowerFirst);
        QFETCH(QString, expected);
        QCOMPARE(RVStringUtils::addInsideParenthesis(text, lowerFirst), expected);
    }

    // Both parts end up with exactly one period, whether or not they came with it, and a single
    // space joins them. An empty sentence still closes the text, "Done" to "Done.", but two empty
    // parts stay empty instead of turning into a lone period.
    void sentences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty sentence") << "Done"
                                        << ""
                                        << "Done.";
        QTest::newRow("text with period") << "Done."
                                          << "Next"
                                          << "Done. Next.";
        QTest::newRow("text without period") << "Done"
                                             << "Next."
                                             << "Done. Next.";
        QTest::newRow("empty text") << ""
                                    << "Next"
                                    << "Next.";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "";
    }

    void sentences()
    {
        QFETCH(QString, text);
        QFETCH(QString, sentence);
        QFETCH(QString, expected);
        QCOMPARE(RVStringUtils::stringByAppendingSentence(text, sentence), expected);
    }

    // The second value of the error, 6, is the one that appears in the text, while the 3 leaves no
    // trace in the result. With an empty message the colon is left out as well, giving "Failed
    // (6)".
    void errorAppendedWithCodeAndMessage()
    {
        QCOMPARE(RVStringUtils::stringByAppendingError("Failed", {"Denied", 6, 3}),
            QString("Failed (6: Denied)"));
        QCOMPARE(
            RVStringUtils::stringByAppendingError("Failed", {"", 6, 3}), QString("Failed (6)"));
        // A placeholder in the message is not filled again.
        QCOMPARE(RVStringUtils::stringByAppendingError("%3", {"%1", 6, 3}), QString("%3 (6: %1)"));
    }

    void charsAndQuotes()
    {
        // The character goes between neighbours only, so a text of n characters gains n - 1 of
        // them, and texts of length 0 or 1 come back unchanged.
        QCOMPARE(RVStringUtils::insertCharIntoString("abc", QChar('-')), QString("a-b-c"));
        QCOMPARE(RVStringUtils::insertCharIntoString("a", QChar('-')), QString("a"));
        QCOMPARE(RVStringUtils::insertCharIntoString("", QChar('-')), QString(""));

        // Quotes inside the text get a backslash before the outer pair is added.
        QCOMPARE(
            RVStringUtils::insertQuotesAroundString("say \"hi\""), QString("\"say \\\"hi\\\"\""));
        // A text already enclosed in quotes is returned as it is, so quoting it again does no
        // harm.
        QCOMPARE(RVStringUtils::insertQuotesAroundString("\"hi\""), QString("\"hi\""));
        // Two bare quotes do not count as an enclosed text. Each is escaped and a new pair is put
        // around them, which gives six characters.
        QCOMPARE(RVStringUtils::insertQuotesAroundString("\"\""), QString("\"\\\"\\\"\""));
        QCOMPARE(RVStringUtils::insertQuotesAroundString(""), QString("\"\""));

        // This helper works in place and only adds backslashes; it puts no quotes around the text.
        QString text = "a\"b\"";
        RVStringUtils::escapeQuotes(text);
        QCOMPARE(text, QString("a\\\"b\\\""));

        QCOMPARE(RVStringUtils::threeDotted("Wait"), QString("Wait..."));
        // Empty text stays empty, so a blank label does not turn into three dots.
        QCOMPARE(RVStringUtils::threeDotted(""), QString(""));
    }

    // The index written back is the matching line plus the offset, and the result tells whether
    // that index lies inside the list. The slot below searches four lines: "[b]" is found at 1, so
    // offset 1 gives 2 and true, while "end" at 3 gives 4 and false. A marker needs to match only
    // part of a line.
    void jumpToLineAfter_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("inside");
        QTest::newRow("found, next line") << "[b]" << 0 << 1 << 2 << true;
        QTest::newRow("found on last line") << "end" << 0 << 1 << 4 << false;
        QTest::newRow("found from start") << "x=" << 2 << 0 << 2 << true;
        QTest::newRow("not found") << "zzz" << 0 << 0 << 4 << false;
        // A failed search leaves the index at the line count, 4, before the offset is added. With
        // -1 that makes 3, which is inside the list, so true alone does not prove that the marker
        // was found.
        QTest::newRow("not found, negative offset") << "zzz" << 0 << -1 << 3 << true;
        // An empty marker matches the line where the search starts, but a start beyond the end
        // still yields the line count, as the next row shows.
        QTest::newRow("empty marker") << "" << 1 << 0 << 1 << true;
        QTest::newRow("start past end") << "" << 9 << 0 << 4 << false;
        QTest::newRow("non-ASCII marker") << QString::fromUtf8("é") << 0 << 0 << 2 << true;
    }

    void jumpToLineAfter()
    {
        const QStringList lines = {"[a]", "[b] header", QString::fromUtf8("x=é"), "end"};
        QFETCH(QString, marker);
        QFETCH(int, start);
        QFETCH(int, offset);
        QFETCH(int, index);
        QFETCH(bool, inside);
        // The same variable carries the start line in and the resulting index out.
        int at = start;
        QCOMPARE(RVStringUtils::jumpToLineAfter(marker, lines, &at, offset), inside);
        QCOMPARE(at, index);
    }

    // A negative start searches from the first line, so "b" is still found at 1. The index pointer
    // may be null, in which case the search also begins at the first line and only the return
    // value is available.
    void jumpToLineAfterToleratesBadStart()
    {
        const QStringList lines = {"a", "b"};
        int at = -5;
        QVERIFY(RVStringUtils::jumpToLineAfter("b", lines, &at, 0));
        QCOMPARE(at, 1);
        QVERIFY(RVStringUtils::jumpToLineAfter("a", lines, nullptr, 0));
    }

    // The result is the element following the match, so a marker in last place has nothing after
    // it and gives null, the same as no match. A negative start counts from the end: -2 in four
    // elements begins at index 2 and finds "out2", while -20 falls back to the beginning.
    void stringAfter_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first match") << "-o" << 0 << "out1";
        QTest::newRow("after start") << "-o" << 2 << "out2";
        QTest::newRow("negative start") << "-o" << -2 << "out2";
        QTest::newRow("very negative start") << "-o" << -20 << "out1";
        QTest::newRow("last element") << "out2" << 0 << kNull;
        QTest::newRow("no match") << "-x" << 0 << kNull;
        // Elements must equal the marker as a whole: "-" does not match "-o".
        QTest::newRow("whole string only") << "-" << 0 << kNull;
    }

    void stringAfter()
    {
        const QStringList list = {"-o", "out1", "-o", "out2"};
        QFETCH(QString, marker);
        QFETCH(int, from);
        QFETCH(QString, expected);
        compareExact(RVStringUtils::stringAfter(marker, list, from), expected);
    }

    // Taking the first key drops the dot after it, but taking the last key leaves the dot on the
    // rest: "a.b.c" gives "a" with "b.c", and "c" with "a.b.". A path of one key sets the rest to
    // null, which lets callers detect the end.
    void keyPathsWithSeparateRest_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("firstRest");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("lastRest");
        const QString untouched = "untouched";
        QTest::newRow("three keys") << "a.b.c"
                                    << "a"
                                    << "b.c"
                                    << "c"
                                    << "a.b.";
        QTest::newRow("one key") << "a"
                                 << "a" << kNull << "a" << kNull;
        // A path ending in a dot gives a null key, and the rest is not written at all: the
        // expected value is the same marker the test slot puts there beforehand.
        QTest::newRow("trailing dot") << "a." << kNull << untouched << kNull << untouched;
        // The two directions treat a leading dot differently. From the front it separates an empty
        // key from "a", but from the back it is no separator and ".a" is the whole key.
        QTest::newRow("leading dot") << ".a"
                                     << ""
                                     << "a"
                                     << ".a" << kNull;
    }

    void keyPathsWithSeparateRest()
    {
        QFETCH(QString, path);
        QFETCH(QString, first);
        QFETCH(QString, firstRest);
        QFETCH(QString, last);
        QFETCH(QString, lastRest);
        QString rest = "untouched";
        compareExact(RVStringUtils::firstKeyAndRestOfPath(path, rest), first);
        compareExact(rest, firstRest);
        // The marker is set again because the first call may have replaced it; otherwise a rest
        // left unwritten by the second call would show the earlier value.
        rest = "untouched";
        compareExact(RVStringUtils::lastKeyAndRestOfPath(path, rest), last);
        compareExact(rest, lastRest);
    }

    // Here the text is both input and output: the first part is returned and the text shrinks to
    // what follows. A trailing separator still yields its part, so "a," gives "a" and a null rest,
    // unlike the key path "a." above.
    void inPlaceSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("rest");
        QTest::newRow("two parts") << "a,b,c"
                                   << "a"
                                   << "b,c";
        QTest::newRow("no separator") << "abc"
                                      << "abc" << kNull;
        QTest::newRow("trailing separator") << "a,"
                                            << "a" << kNull;
    }

    void inPlaceSplit()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QString, rest);
        compareExact(RVStringUtils::firstStringAndRestOfString(text, QLatin1Char(',')), first);
        compareExact(text, rest);
    }

    // Passing one string as both the path and the rest must work, so the helper may not write the
    // rest before it has finished reading the path.
    void splitWalksAPathWhenRestIsThePathItself()
    {
        QString path = "a.b.c";
        QStringList keys;
        // The path goes from "a.b.c" to "b.c", then "c", then null. The last key leaves a null
        // rest rather than an empty one, and that ends the loop.
        while (!path.isNull())
            keys << RVStringUtils::firstKeyAndRestOfPath(path, path);
        QCOMPARE(keys, QStringList({"a", "b", "c"}));

        path = "a.b.c";
        QCOMPARE(RVStringUtils::lastKeyAndRestOfPath(path, path), QString("c"));
        // The rest keeps its trailing dot here. A path such as "a." gives a null key and leaves
        // the rest unwritten, so walking backwards in the same kind of loop needs that dot removed
        // first.
        QCOMPARE(path, QString("a.b."));
    }

    // Zero and negative lengths give an empty string. The overload taking a text puts the tabs in
    // front of it in place, and a negative length leaves that text unchanged.
    void tabs()
    {
        QCOMPARE(RVStringUtils::tabStringOfLength(3), QString("\t\t\t"));
        QVERIFY(RVStringUtils::tabStringOfLength(0).isEmpty());
        QVERIFY(RVStringUtils::tabStringOfLength(-2).isEmpty());
        QString text = "x";
        RVStringUtils::tabStringOfLength(2, text);
        QCOMPARE(text, QString("\t\tx"));
        RVStringUtils::tabStringOfLength(-1, text);
        QCOMPARE(text, QString("\t\tx"));
    }

    // The end is the index just past the number, counted from the start of the text and not from
    // the search position. In "abc -12,5x" the sign is at 4 and the last digit at 8, so the end is
    // 9, and the decimal comma comes out as a point. When no digit is found the number becomes
    // null and the end 0.
    void scanNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("integerOnly");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("end");
        QTest::newRow("sign and comma") << "abc -12,5x" << 0 << false << true << "-12.5" << 9;
        // Only one decimal separator belongs to a number, so a version like "1.2.3" stops at index
        // 3. A separator with no digit after it is still included, as "7." shows.
        QTest::newRow("second separator stops") << "1.2.3" << 0 << false << true << "1.2" << 3;
        QTest::newRow("trailing separator") << "7." << 0 << false << true << "7." << 2;
        QTest::newRow("integer mode") << "3,14" << 0 << true << true << "3" << 1;
        // The search starts at the digit, but the minus sign just before it is still picked up, so
        // the number can begin earlier than the given position.
        QTest::newRow("sign before start") << "x-5" << 2 << false << true << "-5" << 3;
        QTest::newRow("from later") << "1 and 22" << 1 << true << true << "22" << 8;
        // A negative start counts from the end: -2 in five characters begins at index 3.
        QTest::newRow("negative start") << "12 34" << -2 << true << true << "34" << 5;
        // Any Unicode decimal digit counts, not just 0 to 9, and the digits are returned as
        // written instead of being converted to ASCII.
        QTest::newRow("Arabic-Indic digits")
            << QString::fromUtf8("n=٤٢") << 0 << true << true << QString::fromUtf8("٤٢") << 4;
        QTest::newRow("no digit") << "abc" << 0 << false << false << kNull << 0;
        QTest::newRow("start past digits") << "12 ab" << 2 << false << false << kNull << 0;
    }

    void scanNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(bool, integerOnly);
        QFETCH(bool, found);
        QFETCH(QString, number);
        QFETCH(int, end);
        QString scanned = "untouched";
        // No row expects -7, so a scanner that forgets to write the end fails the comparison
        // below.
        int scannedEnd = -7;
        QCOMPARE(RVStringUtils::scanNumber(text, from, integerOnly, &scanned, &scannedEnd), found);
        compareExact(scanned, number);
        QCOMPARE(scannedEnd, end);
        // Both outputs are optional, and leaving them out must not change the answer.
        QCOMPARE(RVStringUtils::scanNumber(text, from, integerOnly, nullptr, nullptr), found);
    }

    // Empty text is a case of its own: the scanners return false and leave the outputs as they
    // were. A text without digits also returns false, but there the number is set to null and the
    // end to 0.
    void emptyTextWritesNothing()
    {
        QString number = "untouched";
        int end = -7;
        int i = -7;
        unsigned int u = 7;
        float f = -7;
        double d = -7;
        QVERIFY(!RVStringUtils::scanNumber("", 0, false, &number, &end));
        // The pointer type picks the overload: a QString receives the digits as text, while an
        // unsigned int, further down, receives the converted value.
        QVERIFY(!RVStringUtils::scanHexa("", 0, &number, &end));
        QVERIFY(!RVStringUtils::scanInt("", 0, &i, &end));
        QVERIFY(!RVStringUtils::scanHexa("", 0, &u, &end));
        QVERIFY(!RVStringUtils::scanFloat("", 0, &f, &end));
        QVERIFY(!RVStringUtils::scanDouble("", 0, &d, &end));
        QCOMPARE(number, QString("untouched"));
        QCOMPARE(end, -7);
        QCOMPARE(i, -7);
        QCOMPARE(u, 7u);
        QCOMPARE(f, -7.0f);
        QCOMPARE(d, -7.0);
    }

    // With a prefix present, scanning begins after it and the prefix is not part of the digits,
    // yet the end still counts from the start of the text: "v=0XAb;" gives "Ab" and 6. Of several
    // prefixes the earliest wins, whichever case its "x" has. Without one, the first run of
    // letters or digits is taken.
    void scanHexaDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("end");
        QTest::newRow("prefix") << "0x1F" << 0 << true << "1F" << 4;
        QTest::newRow("upper prefix") << "v=0XAb;" << 0 << true << "Ab" << 6;
        // Characters between the prefix and the digits are skipped, so the blank after "0x" does
        // not end the scan.
        QTest::newRow("detached prefix") << "id 0x 1F" << 0 << true << "1F" << 8;
        QTest::newRow("earlier prefix wins") << "0Xa 0xb" << 0 << true << "a" << 3;
        QTest::newRow("no prefix") << "  beef!" << 0 << true << "beef" << 6;
        // This overload collects letters beyond F too, so true does not promise a valid
        // hexadecimal number. Validity is decided only by the converting overload.
        QTest::newRow("any letter") << "0xFFzz" << 0 << true << "FFzz" << 6;
        QTest::newRow("nothing after prefix") << "0x--" << 0 << false << kNull << 0;
        QTest::newRow("punctuation only") << "-;" << 0 << false << kNull << 0;
    }

    void scanHexaDigits()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(bool, found);
        QFETCH(QString, digits);
        QFETCH(int, end);
        QString scanned = "untouched";
        int scannedEnd = -7;
        QCOMPARE(RVStringUtils::scanHexa(text, from, &scanned, &scannedEnd), found);
        compareExact(scanned, digits);
        QCOMPARE(scannedEnd, end);
    }

    void typedScanners()
    {
        int i = 0;
        int end = -1;
        QVERIFY(RVStringUtils::scanInt("w=-42;", 0, &i, &end));
        QCOMPARE(i, -42);
        QCOMPARE(end, 5);

        // Without a place for the value the call returns false although a number is there, but the
        // end is still moved past it.
        end = -1;
        QVERIFY(!RVStringUtils::scanInt("12", 0, nullptr, &end));
        QCOMPARE(end, 2);

        // With no digits the value keeps its 99, whereas the end is reset to 0. Callers that loop
        // on the end must therefore check the return value first.
        i = 99;
        end = -1;
        QVERIFY(!RVStringUtils::scanInt("none", 0, &i, &end));
        QCOMPARE(i, 99);
        QCOMPARE(end, 0);

        // Too large for an int: scanned but not converted.
        QVERIFY(!RVStringUtils::scanInt("99999999999", 0, &i, &end));
        // The end passes over all eleven digits even though the conversion failed, so a caller can
        // go on behind the oversized number.
        QCOMPARE(end, 11);

        unsigned int u = 1;
        QVERIFY(RVStringUtils::scanHexa("0xfF", 0, &u, &end));
        QCOMPARE(u, 0xFFu);
        QCOMPARE(end, 4);

        // The digits are scanned as "FFzz" and then fail to convert. Here the value is overwritten
        // with 0 instead of keeping its earlier 1, and the end still passes the four characters.
        u = 1;
        QVERIFY(!RVStringUtils::scanHexa("0xFFzz", 0, &u, &end));
        QCOMPARE(u, 0u);
        QCOMPARE(end, 6);

        // "G7" counts as found because letters are accepted, so this too fails at the conversion
        // and sets 0.
        u = 1;
        QVERIFY(!RVStringUtils::scanHexa("0xG7", 0, &u, &end));
        QCOMPARE(u, 0u);

        float f = 0;
        // The comma is accepted as decimal separator and turned into a point before the
        // conversion, so the result does not depend on which of the two was typed.
        QVERIFY(RVStringUtils::scanFloat("t=-1,5s", 0, &f, &end));
        QCOMPARE(f, -1.5f);
        QCOMPARE(end, 6);

        double d = 0;
        QVERIFY(RVStringUtils::scanDouble("x 2.25 3", 0, &d, &end));
        QCOMPARE(d, 2.25);
        QCOMPARE(end, 6);
        // The end of one scan serves as the start of the next, which is how several numbers are
        // read from one text: the first stops at 6, and the second then finds the 3 at index 7.
        QVERIFY(RVStringUtils::scanDouble("x 2.25 3", end, &d, &end));
        QCOMPARE(d, 3.0);
        QCOMPARE(end, 8);
    }

    // The slot below runs each row through both the returning and the in-place form, which must
    // agree.
    void xmlEscape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("all five") << "a<b & 'c'"
                                  << "a&lt;b &amp; &#x27;c&#x27;";
        QTest::newRow("quote and greater") << "\"x\">"
                                           << "&quot;x&quot;&gt;";
        // Text that looks like an entity is escaped like any other. The ampersand has to be
        // handled before the other characters, or the ampersands of freshly inserted entities
        // would be escaped as well.
        QTest::newRow("entity text kept intact") << "&lt;"
                                                 << "&amp;lt;";
        QTest::newRow("plain") << "plain"
                               << "plain";
    }

    void xmlEscape()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(RVStringUtils::xmlSimpleEscapeString(text), escaped);
        QString inPlace = text;
        RVStringUtils::xmlSimpleEscape(inPlace);
        QCOMPARE(inPlace, escaped);
    }

    void xmlUnescape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unescaped");
        QTest::newRow("all entities") << "a&lt;b &amp; &#x27;c&#x27; &quot;&gt;"
                                      << "a<b & 'c' \">";
        // "&amp;" is decoded first, so a doubly escaped entity comes out fully decoded.
        QTest::newRow("doubly escaped") << "&amp;lt;"
                                        << "<";
        // A replacement step does not look again at its own output, so two levels of "&amp;" lose
        // just one.
        QTest::newRow("one pass per step") << "&amp;amp;"
                                           << "&amp;";
        // Besides the "&#x27;" written by the escape helper, these three numeric forms are also
        // decoded to an apostrophe. Other numeric entities, such as "&#x41;" in the next row, are
        // left alone.
        QTest::newRow("apostrophe forms") << "&#x39;&#x92;&#x96;"
                                          << "'''";
        QTest::newRow("other numeric entity") << "&#x41;"
                                              << "&#x41;";
        // Entity names are matched by exact case, so upper-case ones stay in the text.
        QTest::newRow("case-sensitive") << "&LT;"
                                        << "&LT;";
    }

    void xmlUnescape()
    {
        QFETCH(QString, text);
        QFETCH(QString, unescaped);
        QCOMPARE(RVStringUtils::xmlSimpleUnescapeString(text), unescaped);
        QString inPlace = text;
        RVStringUtils::xmlSimpleUnescape(inPlace);
        QCOMPARE(inPlace, unescaped);
    }

    void xmlRoundTripLosesLiteralEntityText()
    {
        // Decoding "&amp;" first turns the literal text "&lt;" into "<" on the way back.
        const QString literal = "&lt;";
        QCOMPARE(
            RVStringUtils::xmlSimpleUnescapeString(RVStringUtils::xmlSimpleEscapeString(literal)),
            QString("<"));
        // Text with the special characters but nothing resembling an entity survives the round
        // trip unchanged.
        const QString plain = "a<b & \"c\" 'd'>";
        QCOMPARE(
            RVStringUtils::xmlSimpleUnescapeString(RVStringUtils::xmlSimpleEscapeString(plain)),
            plain);
    }

    // The whole run of capitals at the start is lowered, except its last letter when a lower-case
    // letter follows, since that one begins the next word. "HTMLParser" starts with the run
    // "HTMLP", so the "P" stays and "htmlParser" results. A single capital, as in "Hello", is
    // simply lowered, and text starting with a lower-case letter or a digit is unchanged.
    void letterCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("uncapitalized");
        QTest::newRow("word") << "Hello"
                              << "hello";
        QTest::newRow("acronym") << "URL"
                                 << "url";
        QTest::newRow("acronym and word") << "HTMLParser"
                                          << "htmlParser";
        QTest::newRow("two capitals") << "ABc"
                                      << "aBc";
        QTest::newRow("single capital") << "A"
                                        << "a";
        QTest::newRow("lower start") << "hELLO"
                                     << "hELLO";
        QTest::newRow("digit start") << "1ABC"
                                     << "1ABC";
        QTest::newRow("accented acronym") << QString::fromUtf8("ÉTÉ") << QString::fromUtf8("été");
        QTest::newRow("empty") << ""
                               << "";
    }

    void letterCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, uncapitalized);
        QCOMPARE(RVStringUtils::uncapitalize(text), uncapitalized);
    }

    // Only the first letter changes, also outside ASCII, and empty text must not be indexed.
    void capitalizeFirstOnly()
    {
        QCOMPARE(RVStringUtils::capitalize("hello world"), QString("Hello world"));
        QCOMPARE(RVStringUtils::capitalize(QString::fromUtf8("élan")), QString::fromUtf8("Élan"));
        QCOMPARE(RVStringUtils::capitalize(""), QString(""));
    }

    // The offered column lists the candidates in the order they are tried, ending with the
    // accepted one. The name itself comes first; then a trailing number is raised by one, or a
    // series starting at 2 is appended if there is none.
    void generateDuplicate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("free name") << "Preset" << QStringList() << QStringList({"Preset"});
        QTest::newRow("series starts at 2") << "Preset" << QStringList({"Preset", "Preset 2"})
                                            << QStringList({"Preset", "Preset 2", "Preset 3"});
        QTest::newRow("numbered name")
            << "Preset 4" << QStringList({"Preset 4"}) << QStringList({"Preset 4", "Preset 5"});
        // Only a positive number counts as the name's own. After "Preset 0" comes "Preset 0 2",
        // not "Preset 1", and "-1" is treated the same way.
        QTest::newRow("zero is not a number")
            << "Preset 0" << QStringList({"Preset 0"}) << QStringList({"Preset 0", "Preset 0 2"});
        QTest::newRow("negative is not a number") << "Preset -1" << QStringList({"Preset -1"})
                                                  << QStringList({"Preset -1", "Preset -1 2"});
        QTest::newRow("number only") << "7" << QStringList({"7"}) << QStringList({"7", "8"});
        QTest::newRow("never doubles the number") << "Name 2" << QStringList({"Name 2", "Name 3"})
                                                  << QStringList({"Name 2", "Name 3", "Name 4"});
        // The doubled space must survive, so the name cannot be split on blanks and joined again
        // with the empty parts left out.
        QTest::newRow("empty parts kept")
            << "a  b" << QStringList({"a  b"}) << QStringList({"a  b", "a  b 2"});
    }

    void generateDuplicate()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QStringList, offered);
        QStringList seen;
        const QString result
            = RVStringUtils::generateDuplicate(name, [&](const QString& candidate) {
                  // The callback returns true when the candidate is free. Recording its arguments
                  // lets the slot check the order and number of the calls, and not just the final
                  // name.
                  seen << candidate;
                  return !taken.contains(candidate);
              });
        QCOMPARE(seen, offered);
        QCOMPARE(result, offered.last());
    }

    // The number in the name is 2147483647, the largest int. The callback rejects just that name,
    // so the next candidate must be 2147483648, which needs a wider type for the counter.
    void generateDuplicateCountsPastIntMax()
    {
        const QString name = QStringLiteral("n %1").arg(std::numeric_limits<int>::max());
        const QString result
            = RVStringUtils::generateDuplicate(name, [&](const QString& c) { return c != name; });
        QCOMPARE(result, QString("n 2147483648"));
    }

    // Qt Test runs the slots in the order they are declared, so this one has to stay ahead of the
    // other diacritics tests. Once they have filled the tables there is no first use left to race
    // for.
    void diacriticsFromManyThreads()
    {
        // Runs before any other diacritics removal of this process: the threads race to fill the
        // tables.
        std::vector<QThread*> threads;
        // The workers only count mismatches, and the check itself is made on the test's own
        // thread. Relaxed increments are enough because the total is read after wait() has seen
        // the threads finish.
        QAtomicInt failures = 0;
        for (int t = 0; t < 8; ++t) {
            threads.push_back(QThread::create([&failures] {
                for (int i = 0; i < 200; ++i) {
                    if (RVStringUtils::preparedForSearch(QString::fromUtf8("Œuvre")) != "oeuvre")
                        failures.fetchAndAddRelaxed(1);
                }
            }));
        }
        // The threads are all created before the first one starts, which brings their first calls
        // closer together.
        for (QThread* thread : threads)
            thread->start();
        for (QThread* thread : threads) {
            // A QThread must not be deleted while it is still running, so each one is waited for
            // first.
            QVERIFY(thread->wait(10000));
            delete thread;
        }
        QCOMPARE(failures.loadRelaxed(), 0);
    }

    // Ligatures expand to two letters, so the result can be longer than the input: "Ærø" has three
    // characters and "AEro" four. Case is kept, and a sharp s becomes a single "s". Characters
    // without an entry in the table pass through unchanged.
    void diacritics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("ligature and o slash") << QString::fromUtf8("Ærø") << "AEro";
        QTest::newRow("sharp s") << QString::fromUtf8("Straße") << "Strase";
        QTest::newRow("extended Latin") << QString::fromUtf8("ŠŒŽšœžŸ") << "SOEZsoezY";
        QTest::newRow("signs") << QString::fromUtf8("¥µ") << "Yu";
        QTest::newRow("eth") << QString::fromUtf8("Ðð") << "Do";
        QTest::newRow("y forms") << QString::fromUtf8("Ýýÿ") << "Yyy";
        QTest::newRow("not in table") << QString::fromUtf8("×Þ÷þ€") << QString::fromUtf8("×Þ÷þ€");
    }

    void diacritics()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(RVStringUtils::removeDiacritics(text), plain);
    }

    void diacriticTablesFilledInStorageOrder()
    {
        // The call is made for its side effect of filling the tables, so that this slot also works
        // when it is run alone.
        RVStringUtils::removeDiacritics("x");
        QCOMPARE(RVStringUtils::kRVDiacriticLetters.size(), 69);
        QCOMPARE(RVStringUtils::kRVNoDiacriticLetters.size(), 69);
        QCOMPARE(RVStringUtils::kRVDiacriticLetters.left(9), QString::fromUtf8("ŠŒŽšœžŸ¥µ"));
        QCOMPARE(RVStringUtils::kRVDiacriticLetters.right(2), QString::fromUtf8("ýÿ"));
        // The two tables run in parallel: index 1 holds "Œ" in the first and its replacement "OE"
        // in the second. A letter added to one needs its counterpart at the same index in the
        // other, and the counts of 69 here need to follow.
        QCOMPARE(RVStringUtils::kRVNoDiacriticLetters.at(1), QString("OE"));
        QCOMPARE(RVStringUtils::kRVYDiaeresis, QString(QChar(0x00FF)));
    }

    // Search preparation combines both steps, removing diacritics and lowering the case, so "ÉTÉ"
    // and "ete" end up as the same key.
    void preparedForSearch()
    {
        QCOMPARE(RVStringUtils::preparedForSearch(QString::fromUtf8("Œuvre")), QString("oeuvre"));
        QCOMPARE(RVStringUtils::preparedForSearch(QString::fromUtf8("ÉTÉ")), QString("ete"));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestRVStringUtils)
#include "tst_rvstringutils.moc"
