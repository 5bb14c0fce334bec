/*
 * Checks the listing, resource and URL helpers of RVFileUtils against complete expected results,
 * so the order of a listing counts as much as its content. The listing tests build a small tree in
 * the fixture's folder, pass a QVariant as collector and compare what it holds afterwards: paths
 * when no predicate is given, bare names when recordName fills it. The resource tests need the
 * files under :/rvfileutils built into the program. Slots ending in _data supply the rows for the
 * slot of the same name.
 */
#include "RVFileUtils.h"
#include "rvfileutilsfixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using QError = CorvanConstants::QError;

namespace {

// Predicate that records each entry's name in the string list of the result and passes over
// the entries named "skip".
bool recordName(QFileInfo const* entry, QVariant& result)
{
    // The variant holds the list by value, so the list is taken out, extended and stored back;
    // appending to the copy alone would lose the name.
    QStringList names = result.toStringList();
    names << entry->fileName();
    result = names;
    // The name is recorded before the answer is given, so a folder named "skip" appears in the
    // result while its contents do not.
    return entry->fileName() != QLatin1String("skip");
}

} // namespace

// Several slots compare the whole listing of dir, so they rely on the fixture giving each slot a
// folder with nothing left over from the slot before.
class TestRVFileUtilsLists : public RVFileUtilsFixture
{
    Q_OBJECT

private slots:
    // --- folder listings ---

    void recursiveListingIsDepthFirstWithFoldersBeforeTheirEntries()
    {
        writeFile(path(QStringLiteral("a/x.txt")));
        writeFile(path(QStringLiteral("b.txt")));
        writeFile(path(QStringLiteral(".hidden")));
        QVariant result = QStringList();

        // The expected list lacks .hidden although QDir::Hidden is passed: the flag is no request
        // to include hidden entries here.
        QVERIFY(RVFileUtils::fileListFromDirectory(
            dir->path(), result, QString(), QDir::Hidden, QDir::Name, true, nullptr));

        QCOMPARE(result.toStringList(),
            QStringList({path(QStringLiteral("a")), path(QStringLiteral("a/x.txt")),
                path(QStringLiteral("b.txt"))}));
    }

    void suffixAppliesToFoldersToo()
    {
        // Only a.bak and kept.BAK match at the top, whatever the case of the suffix. The folder
        // "old" does not match, so it is neither listed nor entered and its b.bak stays out, while
        // d.bak is reached through kept.BAK.
        writeFile(path(QStringLiteral("a.bak")));
        writeFile(path(QStringLiteral("c.txt")));
        writeFile(path(QStringLiteral("old/b.bak")));
        writeFile(path(QStringLiteral("kept.BAK/d.bak")));
        QVariant result = QStringList();

        QVERIFY(RVFileUtils::fileListFromDirectory(
            dir->path(), result, QStringLiteral("bak"), QDir::NoFilter, QDir::Name, true, nullptr));

        QCOMPARE(result.toStringList(),
            QStringList({path(QStringLiteral("a.bak")), path(QStringLiteral("kept.BAK")),
                path(QStringLiteral("kept.BAK/d.bak"))}));
    }

    void emptyFolderCallsPredicateWithFolderItselfAndGivesFalse()
    {
        QVariant withPredicate = QStringList();
        // False means here that there was nothing to list. The predicate still gets one call, for
        // the folder itself, which is why its own name is recorded.
        QVERIFY(!RVFileUtils::fileListFromDirectory(
            dir->path(), withPredicate, QString(), QDir::NoFilter, QDir::Name, false, &recordName));
        QCOMPARE(withPredicate.toStringList(), QStringList({QFileInfo(dir->path()).fileName()}));

        // The list starts with an entry to show that a call without a predicate neither clears nor
        // extends it.
        QVariant withoutPredicate = QStringList({"earlier"});
        QVERIFY(!RVFileUtils::fileListFromDirectory(
            dir->path(), withoutPredicate, QString(), QDir::NoFilter, QDir::Name, false, nullptr));
        QCOMPARE(withoutPredicate.toStringList(), QStringList({"earlier"}));
    }

    void predicateDecidesRecursion()
    {
        // The answer for "enter" is true, so inner.txt follows it; the answer for "skip" is false,
        // so the file below it never reaches the predicate.
        writeFile(path(QStringLiteral("enter/inner.txt")));
        writeFile(path(QStringLiteral("skip/hidden-by-predicate.txt")));
        QDir().mkpath(path(QStringLiteral("void")));
        QVariant result = QStringList();

        QVERIFY(RVFileUtils::fileListFromDirectory(
            dir->path(), result, QString(), QDir::NoFilter, QDir::Name, true, &recordName));

        // an empty sub-folder is offered once as an entry and once as a listed folder
        QCOMPARE(
            result.toStringList(), QStringList({"enter", "inner.txt", "skip", "void", "void"}));
    }

    void linkToFolderIsListedButNotEntered()
    {
        // The link points to the listed folder itself: entering it would never end.
        writeFile(path(QStringLiteral("sub/a.txt")));
        QVERIFY(QFile::link(dir->path(), path(QStringLiteral("sub/up"))));
        // This second link leads to a sibling, where entering would end normally: links are passed
        // over in general, not only when they form a loop.
        writeFile(path(QStringLiteral("other/b.txt")));
        QVERIFY(QFile::link(path(QStringLiteral("other")), path(QStringLiteral("sideways"))));
        QVariant result = QStringList();

        QVERIFY(RVFileUtils::fileListFromDirectory(
            dir->path(), result, QString(), QDir::NoFilter, QDir::Name, true, &recordName));

        // b.txt stands once, after "other". Had "sideways" been entered, it would appear a second
        // time.
        QCOMPARE(result.toStringList(),
            QStringList({"other", "b.txt", "sideways", "sub", "a.txt", "up"}));
    }

    void resultThatIsNoListCollectsNothing()
    {
        QVariant result = 7;
        QVERIFY(!RVFileUtils::fileListFromDirectory(
            dir->path(), result, QString(), QDir::NoFilter, QDir::Name, false, nullptr));

        writeFile(path(QStringLiteral("a.txt")));
        // The return value follows the folder's entries, not what was collected: the same call
        // gave false while the folder was empty and gives true with a.txt in it, though the 7
        // stays as it is.
        QVERIFY(RVFileUtils::fileListFromDirectory(
            dir->path(), result, QString(), QDir::NoFilter, QDir::Name, false, nullptr));
        QCOMPARE(result, QVariant(7));

        // The folder holds a.txt by now, so this false is due to the invalid variant and not to an
        // empty folder.
        QVariant invalid;
        QVERIFY(!RVFileUtils::fileListFromDirectory(
            dir->path(), invalid, QString(), QDir::NoFilter, QDir::Name, false, nullptr));
    }

    void logFilePathsListsLogFilesNewestFirst()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QStringList names = {"old.log", "NEW.LOG", "rotated.log.1", "notes.txt"};
        // Each file is a minute newer than the one before: old.log +0 s, NEW.LOG +60 s,
        // rotated.log.1 +120 s, notes.txt +180 s. The two newest do not end in .log and must drop
        // out, which leaves NEW.LOG before old.log.
        for (int i = 0; i < names.size(); ++i) {
            writeFile(path(names.at(i)));
            QFile file(path(names.at(i)));
            // setFileTime needs an open file.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(now.addSecs(i * 60), QFileDevice::FileModificationTime));
        }
        // The old entry must be gone afterwards: the function replaces the list and does not
        // append to it.
        QStringList paths = {"stale"};

        RVFileUtils::logFilePaths(dir->path(), paths);

        QCOMPARE(
            paths, QStringList({path(QStringLiteral("NEW.LOG")), path(QStringLiteral("old.log"))}));
    }

    // --- resources ---

    void resourceIsFoundByEndOfItsPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("file name") << "readme-rvfu.txt"
                                   << ":/rvfileutils/notes/readme-rvfu.txt";
        // The match need not begin at a slash: the end of a file name is enough.
        QTest::newRow("end of name") << "me-rvfu.txt"
                                     << ":/rvfileutils/notes/readme-rvfu.txt";
        QTest::newRow("folder and name") << "images/rvfu-logo.png"
                                         << ":/rvfileutils/images/rvfu-logo.png";
    }

    void resourceIsFoundByEndOfItsPath()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Starts as null, so the comparison below shows that a successful lookup records no error.
        QError* error = nullptr;

        QCOMPARE(RVFileUtils::pathForResourceNamed(name, &error), expected);
        QCOMPARE(error, nullptr);
        QVERIFY(QFile::exists(expected));
    }

    void missingResourceRecordsCode1()
    {
        QError* error = nullptr;

        // A resource of this name exists in lower case, so the lookup must tell capitals from
        // small letters.
        const QString found
            = RVFileUtils::pathForResourceNamed(QStringLiteral("README-RVFU.txt"), &error);
        // The caller owns the record. The owner is set up before the checks because a failing
        // QVERIFY returns from the slot at once.
        QScopedPointer<QError> owner(error);

        QVERIFY(found.isNull());
        QVERIFY(error);
        QCOMPARE(error->code, 1);
        QCOMPARE(error->type, 3);
        QCOMPARE(error->message, QStringLiteral("Resource file not found."));
        QVERIFY(RVFileUtils::pathForResourceNamed(QStringLiteral("missing"), nullptr).isNull());
    }

    void imagePathIsQrcForm()
    {
        QCOMPARE(RVFileUtils::pathForImageNamed(QStringLiteral("rvfu-logo.png")),
            QStringLiteral("qrc:/rvfileutils/images/rvfu-logo.png"));
        // A missing image gives the bare "qrc" and not an empty string, so isEmpty() cannot tell
        // that nothing was found.
        QCOMPARE(RVFileUtils::pathForImageNamed(QStringLiteral("no-such-image.png")),
            QStringLiteral("qrc"));
    }

    // --- URL forms ---

    void qmlFileUrlEnsuresFilePrefix_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");

        QTest::newRow("already prefixed") << "file:///C:/data/a.txt"
                                          << "file:///C:/data/a.txt";
        // QUrl takes the "c" before the colon for a scheme and writes schemes in lower case, hence
        // the small drive letter.
        QTest::newRow("drive path") << "c:/a"
                                    << "file:///c:/a";
        QTest::newRow("prefix in capitals") << "FILE:///tmp/a"
                                            << "FILE:///tmp/a";
    }

    void qmlFileUrlEnsuresFilePrefix()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);

        // Both sides pass through QUrl, which lowers the scheme, so the row in capitals shows that
        // no second prefix is added, not that the capitals survive.
        QCOMPARE(RVFileUtils::qmlFileUrl(QUrl(url)), QUrl(expected, QUrl::TolerantMode));
    }

    void formatQmlUrlStringGivesLocalPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("backslashes") << "C:\\data\\a.txt"
                                     << "C:/data/a.txt";
        QTest::newRow("file URL with drive") << "file:///C:/x/y.txt"
                                             << "C:/x/y.txt";
        QTest::newRow("prefix in capitals") << "FILE:///C:/data/a.txt"
                                            << "C:/data/a.txt";
        QTest::newRow("network share") << "file://server/share/a.txt"
                                       << "//server/share/a.txt";
        QTest::newRow("short text keeps prefix") << "file:///a\\b"
                                                 << "file:/a/b";
        QTest::newRow("triple slashes") << "a///b"
                                        << "a/b";
    }

    void formatQmlUrlStringGivesLocalPath()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);

        QVERIFY(RVFileUtils::formatQmlUrlString(text));
        QCOMPARE(text, expected);
    }

    void formatQmlUrlStringRejectsEmptyText()
    {
        QString text;
        // Empty input is reported by false and left empty, in the string overload and in the QUrl
        // overload alike.
        QVERIFY(!RVFileUtils::formatQmlUrlString(text));
        QVERIFY(text.isEmpty());

        QUrl url;
        QVERIFY(!RVFileUtils::formatQmlUrlString(url));
        QVERIFY(url.isEmpty());
    }

    void formatQmlUrlRebuildsUrlFromPath()
    {
        QUrl url(QStringLiteral("file:///C:/x/y.txt"));
        QVERIFY(RVFileUtils::formatQmlUrlString(url));
        // The result has lost its file scheme: it is parsed from the bare path, where QUrl reads
        // the drive letter as the scheme.
        QCOMPARE(url, QUrl(QStringLiteral("C:/x/y.txt"), QUrl::TolerantMode));
    }

    void renameFileUrlReplacesFileName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");

        QTest::newRow("file") << "file:///C:/docs/old.json"
                              << "file:///C:/docs/new.json";
        // With a trailing slash there is no file name to replace, so the new name is added to the
        // folder.
        QTest::newRow("folder") << "file:///C:/docs/"
                                << "file:///C:/docs/new.json";
        QTest::newRow("local path") << "/tmp/docs/old.json"
                                    << "/tmp/docs/new.json";
    }

    void renameFileUrlReplacesFileName()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);

        QUrl renamed(url);
        RVFileUtils::renameFileUrl(renamed, QStringLiteral("new.json"));
        QCOMPARE(renamed.toString(), expected);
    }

    void duplicateUrlIsFirstFreeNumberedName()
    {
        const QUrl url(path(QStringLiteral("x.txt")));
        // Nothing stands at x.txt yet, so the URL comes back without a number.
        QCOMPARE(RVFileUtils::generateDuplicateUrlForUrl(url, 1), url);

        for (const char* name : {"x.txt", "x 2.txt", "x 3.txt"})
            writeFile(path(QLatin1String(name)));
        QCOMPARE(RVFileUtils::generateDuplicateUrlForUrl(url, 1).toString(),
            path(QStringLiteral("x 4.txt")));
        // The number is where the search starts: from 1 the first free name is "x 4.txt", from 6
        // it is "x 6.txt", although 4 is still free.
        QCOMPARE(RVFileUtils::generateDuplicateUrlForUrl(url, 6).toString(),
            path(QStringLiteral("x 6.txt")));

        // Without a suffix the number goes to the very end of the name.
        writeFile(path(QStringLiteral("notes")));
        QCOMPARE(RVFileUtils::generateDuplicateUrlForUrl(QUrl(path(QStringLiteral("notes"))), 1)
                     .toString(),
            path(QStringLiteral("notes 2")));
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRVFileUtilsLists)
#include "tst_rvfileutils_lists.moc"
