/*
 * Checks that RVFolder, once opened on a folder, lists, opens, replaces and removes entries by
 * bare name without following links. The tests build real files, symbolic links, hard links and
 * named pipes below one temporary folder, let RVFolder work on them, and read the outcome back
 * with plain Qt and POSIX calls instead of relying on its own reports. Files that a link or a
 * second name leads to serve as witnesses: their bytes must come through unchanged. The file
 * system below the temporary folder must therefore support all these kinds of entries.
 */
#include "RVFolder.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives a marker text for a file that cannot be opened, so that a comparison does not mistake it
// for an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates or truncates the file but not the folders above it, so the callers run mkpath first. A
// short write counts as failure.
bool writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestRVFolder : public QObject
{
    Q_OBJECT

private:
    // Deletes the whole tree when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_count = 0;

    // Gives each caller a numbered folder of its own ("1", "2" and so on), so that one data row
    // never sees the entries of another. The exact listings and the entry count below depend on
    // that.
    QString freshFolder()
    {
        const QString folder = m_dir.filePath(QString::number(++m_count));
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    // When this check fails, Qt Test runs none of the other slots, so they can use m_dir without
    // testing it.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Only a regular file of one name is opened; anything else at the name is refused with the
    // reason and left as it was, and so is what a link leads to. Replacing puts a new file in
    // the name's place (a link goes as a link) or, when asked, refuses.
    void whatStandsAtANameDecides_data()
    {
        QTest::addColumn<QString>("kind");
        // Part of the expected reason; empty when the name may be read or written as it stands.
        QTest::addColumn<QString>("refusal");
        // Passed as int, so the enum needs no metatype declaration; the same is done with
        // OpenFailure below.
        QTest::addColumn<int>("readOutcome");
        // A free name is no refusal: reading from it fails for lack of a file, and writing to it
        // is allowed.
        QTest::newRow("nothing") << "nothing"
                                 << "" << int(RVFolder::Outcome::Failed);
        QTest::newRow("regular file") << "file"
                                      << "" << int(RVFolder::Outcome::Done);
        QTest::newRow("link to a file") << "link"
                                        << "is a link" << int(RVFolder::Outcome::Refused);
        QTest::newRow("dangling link") << "dangling"
                                       << "is a link" << int(RVFolder::Outcome::Refused);
        QTest::newRow("second name of a file") << "hard"
                                               << "has 2 names" << int(RVFolder::Outcome::Refused);
        QTest::newRow("named pipe") << "pipe"
                                    << "is not a regular file" << int(RVFolder::Outcome::Refused);
        QTest::newRow("folder") << "folder"
                                << "is not a regular file" << int(RVFolder::Outcome::Refused);
    }

    void whatStandsAtANameDecides()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        QFETCH(int, readOutcome);
        const QString folder = freshFolder();
        // The target of the link and the owner of the second name. It lies in the same folder, so
        // it also takes part in the listing.
        const QString elsewhere = folder + "/elsewhere.txt";
        const QString missing = folder + "/missing.txt";
        QVERIFY(writeAll(elsewhere, "someone else's\n"));
        const QString path = folder + "/name.bin";
        const QByteArray pathBytes = QFile::encodeName(path);
        // The kind "nothing" has no branch here and leaves the name free.
        if (kind == "file")
            QVERIFY(writeAll(path, "mine\n"));
        else if (kind == "link")
            QVERIFY(QFile::link(elsewhere, path));
        else if (kind == "dangling")
            QVERIFY(QFile::link(missing, path));
        else if (kind == "hard")
            QCOMPARE(::link(QFile::encodeName(elsewhere).constData(), pathBytes.constData()), 0);
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(pathBytes.constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));

        RVFolder opened;
        QVERIFY2(opened.open(folder), qPrintable(opened.errorString()));
        QCOMPARE(int(opened.openFailure()), int(RVFolder::OpenFailure::None));
        // The static look at a path must agree with the opened folder on whether there is a reason
        // to refuse.
        QCOMPARE(RVFolder::refusalAt(path).isEmpty(), refusal.isEmpty());
        // A listing, and a look at the path, find a regular file of one name and nothing else.
        const bool regular = kind == "file";
        QList<RVFolder::FileEntry> listed;
        QVERIFY(opened.regularFiles(&listed));
        QStringList names;
        for (const RVFolder::FileEntry& entry : qAsConst(listed))
            names << entry.name;
        // The order of the listing is not part of the check, so the names are sorted before they
        // are compared.
        names.sort();
        QStringList expected;
        // A hard link gives both names a link count of 2, so elsewhere.txt drops out of the
        // listing together with name.bin, and the expected list is empty.
        if (kind != "hard")
            expected << "elsewhere.txt";
        if (regular)
            expected << "name.bin";
        QCOMPARE(names, expected);
        RVFolder::FileEntry entry;
        QCOMPARE(RVFolder::regularFileAt(path, &entry), regular);
        if (regular) {
            QCOMPARE(entry.name, QString("name.bin"));
            // The length of "mine\n".
            QCOMPARE(entry.size, qint64(5));
            QCOMPARE(entry.modified, QFileInfo(path).lastModified());
        }
        // Every string contains the empty text, so for rows without a refusal the decision is
        // checked by the replacement further down.
        QVERIFY2(
            opened.refusal("name.bin").contains(refusal), qPrintable(opened.refusal("name.bin")));
        if (!refusal.isEmpty())
            QVERIFY(opened.refusal("name.bin").startsWith(path + " "));

        QFile file;
        QString reason;
        QCOMPARE(
            int(opened.openFile("name.bin", QIODevice::ReadOnly, &file, &reason)), readOutcome);
        // Only the row "file" gets this far. The others must leave a reason: the expected refusal,
        // or the system's own "No such file" for the free name.
        if (readOutcome == int(RVFolder::Outcome::Done))
            QCOMPARE(file.readAll(), QByteArray("mine\n"));
        else
            QVERIFY2(
                reason.contains(refusal.isEmpty() ? "No such file" : refusal), qPrintable(reason));
        file.close();

        // Occupied::Refuse still allows a free name and an ordinary file: only the kinds with a
        // refusal text are turned down.
        const bool refused = !opened.replaceFile(
            "name.bin", QByteArray("new\n"), RVFolder::Occupied::Refuse, &reason);
        QCOMPARE(refused, !refusal.isEmpty());
        // With Occupied::Replace, links and second names give way to a new regular file. The name
        // then leads to "new\n", while elsewhere.txt keeps its bytes because nothing is written
        // through the old entry.
        if (kind != "folder" && kind != "pipe") {
            QVERIFY(opened.replaceFile(
                "name.bin", QByteArray("new\n"), RVFolder::Occupied::Replace, &reason));
            QVERIFY(!QFileInfo(path).isSymLink());
            QCOMPARE(readAll(path), QByteArray("new\n"));
        }
        QCOMPARE(readAll(elsewhere), QByteArray("someone else's\n"));
        // Writing through the dangling link would have created this file.
        QVERIFY(!QFileInfo::exists(missing));
        // No part file is left.
        const QStringList left = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // These are elsewhere.txt and name.bin, in every row: where nothing stood, the replacement
        // has created the name. QDir::System is needed for the pipe to be counted.
        QCOMPARE(left.size(), 2);
    }

    // A folder opened once is worked in wherever it goes: a link put in its place, or in the
    // place of the folder above it, is never followed, and is refused by a new opening.
    void linkInTheFolderPlaceIsNotFollowed_data()
    {
        QTest::addColumn<bool>("above"); // the folder above is replaced, else the folder itself
        QTest::newRow("the folder replaced") << false;
        QTest::newRow("the folder above replaced") << true;
    }

    void linkInTheFolderPlaceIsNotFollowed()
    {
        QFETCH(bool, above);
        const QString root = freshFolder();
        const QString path = root + "/top/folder";
        QVERIFY(QDir().mkpath(path));
        QVERIFY(writeAll(path + "/old.txt", "old\n"));
        const QString theirs = root + "/theirs";
        QVERIFY(QDir().mkpath(theirs + "/folder"));
        // There is a decoy at both depths because the link changes what the path means: with the
        // folder above replaced it leads to theirs/folder/old.txt, with the folder itself replaced
        // to theirs/old.txt.
        QVERIFY(writeAll(theirs + "/folder/old.txt", "theirs\n"));
        QVERIFY(writeAll(theirs + "/old.txt", "theirs\n"));

        RVFolder opened;
        QVERIFY(opened.open(path, 2));
        QVERIFY(opened.isStillAtPath());
        // With above set, root/top becomes root/top.moved and the opened folder moves along inside
        // it; otherwise only the folder itself is renamed.
        const QString replaced = above ? root + "/top" : path;
        QVERIFY(QDir().rename(replaced, replaced + ".moved"));
        QVERIFY(QFile::link(theirs, replaced));

        QVERIFY(!opened.isStillAtPath());
        QString reason;
        // Both operations run after the swap, so their effects must show in the moved folder and
        // not behind the link.
        QVERIFY(opened.replaceFile(
            "new.txt", QByteArray("new\n"), RVFolder::Occupied::Refuse, &reason));
        QVERIFY(opened.remove("old.txt", &reason));
        const QString moved = above ? root + "/top.moved/folder" : path + ".moved";
        QCOMPARE(readAll(moved + "/new.txt"), QByteArray("new\n"));
        QVERIFY(!QFileInfo::exists(moved + "/old.txt"));
        QCOMPARE(readAll(theirs + "/folder/old.txt"), QByteArray("theirs\n"));
        QCOMPARE(readAll(theirs + "/old.txt"), QByteArray("theirs\n"));
        QVERIFY(!QFileInfo::exists(theirs + "/new.txt"));
        QVERIFY(!QFileInfo::exists(theirs + "/folder/new.txt"));

        RVFolder again;
        QVERIFY(!again.open(path, 2));
        // The message names the part of the path that is the link, which is root/top when the
        // folder above was replaced, not the full path asked for.
        QCOMPARE(again.errorString(), replaced + " is a link");
        QCOMPARE(int(again.openFailure()), int(RVFolder::OpenFailure::Refused));
    }

    void whyAnOpenFailed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::newRow("folder") << "folder" << int(RVFolder::OpenFailure::None);
        QTest::newRow("nothing") << "nothing" << int(RVFolder::OpenFailure::Missing);
        // A gap higher up in the path counts as Missing too; Refused is for something that exists
        // but is not a real folder.
        QTest::newRow("nothing above") << "nothing above" << int(RVFolder::OpenFailure::Missing);
        QTest::newRow("a file") << "file" << int(RVFolder::OpenFailure::Refused);
        QTest::newRow("a link to a folder") << "link" << int(RVFolder::OpenFailure::Refused);
    }

    void whyAnOpenFailed()
    {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        const QString root = freshFolder();
        QString path = root + "/target";
        // The kind "nothing" keeps the path free. The link leads to root, a real folder, so being
        // a link is the only ground for refusing it.
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "nothing above")
            path = root + "/missing/target";
        else if (kind == "file")
            QVERIFY(writeAll(path, "a file\n"));
        else if (kind == "link")
            QVERIFY(QFile::link(root, path));

        RVFolder opened;
        QCOMPARE(opened.open(path), kind == "folder");
        QCOMPARE(int(opened.openFailure()), failure);
    }

    // Emptying a folder removes names: links go as links, the other name of a file (a hard
    // link) keeps its bytes and rights, folders go depth first, and a link put in a folder's
    // place is never followed.
    void removeEntriesRemovesNamesOnly()
    {
        const QString root = freshFolder();
        const QString theirs = root + "/theirs";
        QVERIFY(QDir().mkpath(theirs + "/inner"));
        QVERIFY(writeAll(theirs + "/inner/kept.txt", "kept\n"));
        QVERIFY(writeAll(theirs + "/file.txt", "theirs\n"));
        // Rights belong to the file and not to one of its names, so a chmod through the hard link
        // made below would show up here as a changed mode.
        QCOMPARE(::chmod(QFile::encodeName(theirs + "/file.txt").constData(), 0444), 0);
        const QString folder = root + "/folder";
        QVERIFY(QDir().mkpath(folder + "/sub/deeper"));
        QVERIFY(writeAll(folder + "/a.txt", "a\n"));
        QVERIFY(writeAll(folder + "/sub/deeper/b.txt", "b\n"));
        // Following this link would delete inner/kept.txt, which lies two levels below it.
        QVERIFY(QFile::link(theirs, folder + "/sub/link-to-theirs"));
        QVERIFY(QFile::link(theirs + "/file.txt", folder + "/link-to-file"));
        QCOMPARE(::link(QFile::encodeName(theirs + "/file.txt").constData(),
                     QFile::encodeName(folder + "/sub/hard.txt").constData()),
            0);
        // An ordinary blocking open of a pipe that has no writer would hang, so the pipe has to be
        // removed without one.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe").constData(), 0600), 0);

        RVFolder opened;
        QVERIFY(opened.open(folder));
        QVERIFY(opened.removeEntries());

        // Only the contents go; the opened folder itself stays.
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(
            QDir(folder)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
        QCOMPARE(readAll(theirs + "/inner/kept.txt"), QByteArray("kept\n"));
        QCOMPARE(readAll(theirs + "/file.txt"), QByteArray("theirs\n"));
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(theirs + "/file.txt").constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0444));
        // The count was 2 while sub/hard.txt existed; 1 shows that just this name was removed.
        QCOMPARE(qulonglong(status.st_nlink), 1ull);
    }
};

QTEST_GUILESS_MAIN(TestRVFolder)
#include "tst_rvfolder.moc"
