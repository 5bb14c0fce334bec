/*
 * Runs Qt Test cases on backup names, on the copy into a backup folder, on the listing of that
 * folder and on a document's own list of backups, using real files. A slot ending in _data() fills
 * a table for the slot of the same name, which runs once per row. File tests take their folder
 * from a QDocument, whose session id picks a subfolder of the common backups path, and fill it
 * directly or through the copy. Listed backup objects have no parent, so a test wraps them in a
 * BackupList or hands them to the document's list. Because the backups path is shared, cleanup()
 * removes it between tests.
 */
#include "CorvanConstants.h"
#include "DocumentTestSupport.h"
#include "QBackupDocument.h"
#include "QDocument.h"
#include "RVStringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using QError = CorvanConstants::QError;
using Kind = QBackupDocument::QBackupFileSuffix;

namespace {

// The backup documents of a listing, deleted with it.
struct BackupList
{
    // Owning pointers: the listing gives its objects no parent, so nothing else would delete them.
    QList<QBackupDocument*> items;
    // A QVariant that holds another type yields a null pointer here, which the destructor accepts
    // but describe() would dereference.
    explicit BackupList(const QVariantList& values)
    {
        for (const QVariant& value : values)
            items << value.value<QBackupDocument*>();
    }
    // A copy would hold the same pointers, and the second destructor would delete them again.
    BackupList(const BackupList&) = delete;
    BackupList& operator=(const BackupList&) = delete;
    ~BackupList() { qDeleteAll(items); }

    // "path relative to folder:kind" of each entry, in listing order.
    QStringList describe(const QString& folder) const
    {
        // A backup in a subfolder keeps its relative path, so sub/Old.orvi.autosave becomes
        // "sub/Old.orvi.autosave:autosave". The kind comes from the object and not from the file
        // name, so a comparison also catches a kind that doesn't match its file.
        QStringList lines;
        for (const QBackupDocument* backup : items) {
            lines << QDir(folder).relativeFilePath(backup->getFileUrl().toLocalFile()) + ":"
                    + QBackupDocument::backupFileSuffixString(backup->getSuffix());
        }
        return lines;
    }
};

// Names of the direct entries, sorted, so that a test can compare the whole folder with a literal
// list. Hidden and System make dot files and broken links show up too, which matters where a test
// claims that nothing was left behind. Subfolders are named but not entered.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, apart from the reserved
// names initTestCase, init and cleanup and the _data slots. The helper below is a plain private
// function, so it isn't run as a test.
class TestQBackupDocument : public DocumentTestCase
{
    Q_OBJECT

private:
    // Files in the document's backup folder, each with its content equal to its name.
    static QString fillBackupFolder(QDocument& document, const QStringList& names)
    {
        // The call only names the folder and doesn't create it. The path is returned so that
        // callers can build expected paths from it. A name may contain a slash, as in
        // "sub/Old.orvi.autosave", which puts the file in a subfolder with that whole relative
        // name as its content.
        const QString folder = document.obtainBackupFolderUrl().toLocalFile();
        for (const QString& name : names)
            writeFileData(QDir(folder).filePath(name), name.toUtf8());
        return folder;
    }

private slots:
    void initTestCase()
    {
        openModule();
        // cleanup() deletes this path with all it contains, so the run must not go on with the
        // user's real backups. When a check in initTestCase() fails, Qt Test runs none of the test
        // functions.
        QVERIFY(QDir::isAbsolutePath(CorvanConstants::qBackupsPath(nullptr)));
        QVERIFY(CorvanConstants::qBackupsPath(nullptr).startsWith(
            QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    }

    // Called before each test function, and again for each row of a data-driven one.
    void init() { makeFolder(); }

    void cleanup()
    {
        finishTest();
        // The session folders of all documents lie below this path, so one removal covers every
        // document that a test made. Links inside are removed as links and not entered, which
        // matters for the test that links back to this very folder.
        QDir(CorvanConstants::qBackupsPath(nullptr)).removeRecursively();
    }

    // --- kinds and names ---

    void kindsHaveSuffixKeyAndLabel_data()
    {
        // The kind is an int and not the enum so that rows can hold values outside the
        // enumerators.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");

        QTest::newRow("last opened") << 0 << "lastopened"
                                     << "LAST_OPENED"
                                     << "Last Opened";
        QTest::newRow("last saved") << 1 << "lastsaved"
                                    << "LAST_SAVED"
                                    << "Last Saved";
        QTest::newRow("autosaved") << 2 << "autosave"
                                   << "AUTOSAVED"
                                   << "Autosaved";
        // The library's table has no text for it: the key is its own label.
        QTest::newRow("temporary") << 3 << "temp"
                                   << "TEMPORARY"
                                   << "TEMPORARY";
        // The enumerators run from 0 to 3, so this value lies one past the end and the next row
        // one before the start. A kind cast from such a number has no text of its own, and the
        // lookup has to notice that before it picks an entry.
        QTest::newRow("outside") << 4 << ""
                                 << ""
                                 << "";
        QTest::newRow("negative") << -1 << ""
                                  << ""
                                  << "";
    }

    void kindsHaveSuffixKeyAndLabel()
    {
        QFETCH(int, kind);
        QFETCH(QString, suffix);
        QFETCH(QString, key);
        QFETCH(QString, label);

        QCOMPARE(QBackupDocument::backupFileSuffixString(Kind(kind)), suffix);
        // The key depends on the kind alone, so a null URL and a null time are enough here.
        const QBackupDocument backup {Kind(kind), QUrl(), QDateTime()};
        QCOMPARE(backup.getKeyForBackupFileSuffixTranslation(), key);
        // Reads the same key by property name, the way QML gets it.
        QCOMPARE(backup.property("suffixLocKey").toString(), key);
        // The out-of-range rows stop here, since they have no key to translate and no kind to map
        // back to.
        if (!key.isEmpty()) {
            QCOMPARE(CorvanConstants::qLocalizedString(key), label);
            // Closes the circle from kind to text and back, for example 2 to "autosave" to 2.
            QCOMPARE(QBackupDocument::backupFileSuffixIndex(suffix), kind);
        }
    }

    void suffixIndexNeedsTheExactText_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("index");

        // This is the one row that matches. The others differ from a kind's text in case, by a
        // leading dot, by a trailing blank or altogether, and get -1, which stands for "no kind".
        // Callers therefore pass the bare extension, as QFileInfo::suffix() gives it.
        QTest::newRow("autosave") << "autosave" << 2;
        QTest::newRow("capital") << "Autosave" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("dotted") << ".autosave" << -1;
        QTest::newRow("blank") << "temp " << -1;
        QTest::newRow("document type") << "orvi" << -1;
    }

    void suffixIndexNeedsTheExactText()
    {
        QFETCH(QString, suffix);
        QFETCH(int, index);
        QCOMPARE(QBackupDocument::backupFileSuffixIndex(suffix), index);
    }

    void backupPathJoinsFolderAndSuffixedName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");

        QTest::newRow("last saved") << "Gig.orvi"
                                    << "/b/S" << 1 << "/b/S/Gig.orvi.lastsaved";
        // A name that already ends in the wanted suffix is not given it twice. This is what makes
        // a copy of a backup onto itself end at the same path.
        QTest::newRow("already suffixed") << "Gig.orvi.lastsaved"
                                          << "/b/S" << 1 << "/b/S/Gig.orvi.lastsaved";
        // Only the wanted kind's suffix counts as already present. Another kind's suffix is
        // treated as part of the name, so both stay and the last one tells the kind.
        QTest::newRow("other kind suffixed") << "Gig.orvi.lastsaved"
                                             << "/b/S" << 2 << "/b/S/Gig.orvi.lastsaved.autosave";
        // The check for a present suffix is case-sensitive, like the lookup of a kind by its text.
        QTest::newRow("capital suffix") << "Gig.orvi.TEMP"
                                        << "/b/S" << 3 << "/b/S/Gig.orvi.TEMP.temp";
        QTest::newRow("folder with slash") << "Gig.orvi"
                                           << "/b/S/" << 3 << "/b/S/Gig.orvi.temp";
        QTest::newRow("empty name") << ""
                                    << "/b/S" << 2 << "/b/S/.autosave";
        // Without a folder the result is a bare relative name. The function still answers; it is
        // writeUrlToBackupFolder() that refuses such a target.
        QTest::newRow("no folder") << "Gig.orvi"
                                   << "" << 0 << "Gig.orvi.lastopened";
    }

    void backupPathJoinsFolderAndSuffixedName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        QFETCH(int, kind);
        QFETCH(QString, path);
        // Despite its name the function returns a plain path as a QString, which QCOMPARE requires
        // to have the same type as the expected value.
        QCOMPARE(
            QBackupDocument::generateUrlForBackupFile(fileName, QUrl(folder), Kind(kind)), path);
    }

    // A name that would not fit the file system's limit with its suffix (and the seven characters
    // of QSaveFile's part file) is shortened: its start and the kind's suffix stay, and a digest
    // of the whole name keeps it unique. Copies of names of 245 to 255 characters used to fail.
    void longNamesAreShortenedToFit_data()
    {
        QTest::addColumn<QString>("fileName");
        // 232 characters and ".orvi" make 237 bytes. With the longest suffix, ".lastopened" of 11
        // bytes, that is 248, exactly the limit of 255 - 7, so this name stays whole for every
        // kind.
        QTest::newRow("fits") << QString(232, 'x') + ".orvi";
        // 245 bytes pass the limit of 248 even with the shortest suffix, ".temp", which gives 250.
        // So this row and the ones after it are shortened for every kind.
        QTest::newRow("245 characters") << QString(240, 'x') + ".orvi";
        QTest::newRow("255 characters") << QString(250, 'x') + ".orvi";
        // 125 times two bytes plus 5 make 255 bytes but only 130 characters. A limit counted in
        // characters would let this name through.
        QTest::newRow("two-byte characters") << QString(125, QChar(0xe9)) + ".orvi";
        // Each of these characters takes four bytes on disk and two QChars in memory, so the name
        // has 253 bytes and 129 QChars. It shows whether a cut lands between the two halves of a
        // pair.
        QTest::newRow("four-byte characters")
            << QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(62) + ".orvi";
    }

    void longNamesAreShortenedToFit()
    {
        QFETCH(QString, fileName);
        const int nameMaxBytes = 255 - 7;
        // Differs from the name only in its last character, ".orvx" for ".orvi". Shortening drops
        // that part, so only a digest of the whole name can keep the two apart.
        QString otherName = fileName;
        otherName.replace(otherName.size() - 1, 1, "x");

        // An int counter, because an unscoped enum has no increment operator. The loop relies on
        // the kinds being consecutive.
        for (int kind = Kind::LastOpenedFile; kind <= Kind::TemporaryFile; ++kind) {
            const QString suffix = QBackupDocument::backupFileSuffixString(Kind(kind));
            const QString path
                = QBackupDocument::generateUrlForBackupFile(fileName, QUrl("/b/S"), Kind(kind));
            const QString name = QFileInfo(path).fileName();
            QCOMPARE(QFileInfo(path).path(), QStringLiteral("/b/S"));
            // The same input must give the same path each time, or a new copy would land beside
            // the older one and not replace it.
            QCOMPARE(QBackupDocument::generateUrlForBackupFile(fileName, QUrl("/b/S"), Kind(kind)),
                path);
            const QString plain = fileName + "." + suffix;
            // The size is taken after encodeName(), so it counts the bytes the file system sees. A
            // name that fits must come out unchanged, and the checks for shortened names below
            // don't apply to it.
            if (QFile::encodeName(plain).size() <= nameMaxBytes) {
                QCOMPARE(name, plain);
                continue;
            }
            QVERIFY2(QFile::encodeName(name).size() <= nameMaxBytes, qPrintable(name));
            // The kind must still be readable from the end of a shortened name, so the digest has
            // to stand before the suffix.
            QCOMPARE(QBackupDocument::backupFileSuffixIndex(QFileInfo(name).suffix()), kind);
            QVERIFY(name.startsWith(fileName.left(60)));
            // Half of a surrogate pair can't be encoded in UTF-8 and is replaced, so a name cut
            // inside a pair would not survive this round trip.
            QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
            QVERIFY(QBackupDocument::generateUrlForBackupFile(otherName, QUrl("/b/S"), Kind(kind))
                != path);
        }
    }

    void backupFolderIsTheSessionUnderTheBackupsPath()
    {
        QDocument document;
        // A fixed id makes the folder predictable; a new document starts with an id of its own.
        document.setSessionID(QStringLiteral("S"));
        const QString expected = CorvanConstants::qBackupsPath(nullptr) + "/S";
        QCOMPARE(document.backupFolderUrlRef().toLocalFile(), expected);
        QCOMPARE(document.obtainBackupFolderUrl().toLocalFile(), expected);
        // The folder is a file: URL here, since toLocalFile() gives no path for other schemes,
        // while the table tests pass a URL without a scheme. Both forms must lead to a plain path.
        QCOMPARE(QBackupDocument::generateUrlForBackupFile(
                     "Gig.orvi", document.backupFolderUrlRef(), QBackupDocument::LastSavedFile),
            expected + "/Gig.orvi.lastsaved");
    }

    // The autosave file is always one name inside the document's own backup folder.
    void autosaveFileIsNamedInsideTheSessionFolder_data()
    {
        QTest::addColumn<QString>("fileUrl");
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QString>("defaultName");
        QTest::addColumn<QString>("name");

        // For a document with a file, the name comes from the file and the default name isn't
        // needed.
        QTest::newRow("titled") << "/shows/Gig.orvi"
                                << "orvi"
                                << ""
                                << "Gig.orvi.autosave";
        // The type given by the document decides the extension. With an empty type the file's own
        // ".orvi" is dropped, so "Gig.orvi" leads to "Gig.autosave".
        QTest::newRow("titled without type") << "/shows/Gig.orvi"
                                             << ""
                                             << ""
                                             << "Gig.autosave";
        QTest::newRow("untitled") << ""
                                  << "orvi"
                                  << "Untitled"
                                  << "Untitled.orvi.autosave";
        QTest::newRow("untitled without type") << ""
                                               << ""
                                               << "Untitled"
                                               << "Untitled.autosave";
        QTest::newRow("no name") << ""
                                 << "orvi"
                                 << ""
                                 << ".orvi.autosave";
        // A default name that already ends in the type gets no second extension.
        QTest::newRow("typed name") << ""
                                    << "orvi"
                                    << "Gig.orvi"
                                    << "Gig.orvi.autosave";
        // From here on the default name tries to leave the folder. Both kinds of slash become
        // underscores while dots stay, so "../x" turns into ".._x", which is an odd but single
        // name. The next row would otherwise reach the folder of another session.
        QTest::newRow("parent") << ""
                                << "orvi"
                                << "../x"
                                << ".._x.orvi.autosave";
        QTest::newRow("other session") << ""
                                       << "orvi"
                                       << "../OTHER-ID/Gig"
                                       << ".._OTHER-ID_Gig.orvi.autosave";
        QTest::newRow("backslashes") << ""
                                     << "orvi"
                                     << "..\\x\\y"
                                     << ".._x_y.orvi.autosave";
        QTest::newRow("absolute") << ""
                                  << ""
                                  << "/etc/x"
                                  << "_etc_x.autosave";
    }

    void autosaveFileIsNamedInsideTheSessionFolder()
    {
        QFETCH(QString, fileUrl);
        QFETCH(QString, fileType);
        QFETCH(QString, defaultName);
        QFETCH(QString, name);
        QDocument document;
        document.setFileUrl(QUrl(fileUrl));
        document.setFileType(fileType);
        document.setDefaultName(defaultName);
        const QString folder = document.backupFolderUrlRef().toLocalFile();

        const QString path = document.obtainBackupFileUrl().toLocalFile();

        QCOMPARE(path, folder + "/" + name);
        // Checked apart from the joined text, because a string comparison alone doesn't show that
        // the path resolves to this folder.
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
        // Asking for the URL only names the file; nothing is written yet.
        QVERIFY(!QFileInfo::exists(path));
    }

    // --- the copy into the backup folder ---

    void copyGoesUnderTheKindsNameAndCreatesTheFolder()
    {
        QVERIFY(writeFileData(path("Gig.orvi"), "content"));
        QDocument document;
        const QUrl folder = document.obtainBackupFolderUrl();
        // Shows that the folder is made by the copy itself, so callers don't have to create it
        // first.
        QVERIFY(!QFileInfo::exists(folder.toLocalFile()));

        // Receives the path of the copy, which may differ from the source's name because of the
        // suffix or shortening.
        QString outPath;
        ErrorHolder error;
        QVERIFY(QBackupDocument::writeUrlToBackupFolder(QUrl(path("Gig.orvi")), folder,
            QBackupDocument::LastSavedFile, QString(), &outPath, error.out()));
        QVERIFY(!error.error);
        QCOMPARE(outPath, folder.toLocalFile() + "/Gig.orvi.lastsaved");
        QCOMPARE(readFileData(outPath), QByteArray("content"));

        // A name given replaces the source's own.
        QVERIFY(QBackupDocument::writeUrlToBackupFolder(QUrl(path("Gig.orvi")), folder,
            QBackupDocument::LastOpenedFile, QStringLiteral("Show.orvi"), &outPath, nullptr));
        QCOMPARE(outPath, folder.toLocalFile() + "/Show.orvi.lastopened");
        // Copies of different kinds live side by side, and no other file, such as a part copy, is
        // left.
        QCOMPARE(entriesOf(folder.toLocalFile()),
            QStringList({"Gig.orvi.lastsaved", "Show.orvi.lastopened"}));
    }

    void newCopyReplacesTheOlderOfItsKindOnly()
    {
        QDocument document;
        const QUrl folder = document.obtainBackupFolderUrl();
        const QUrl gig(path("Gig.orvi"));
        QVERIFY(writeFileData(path("Gig.orvi"), "first"));
        // Both out-parameters are optional; null means the caller doesn't want the path or the
        // error.
        QVERIFY(QBackupDocument::writeUrlToBackupFolder(
            gig, folder, QBackupDocument::LastOpenedFile, QString(), nullptr, nullptr));
        QVERIFY(QBackupDocument::writeUrlToBackupFolder(
            gig, folder, QBackupDocument::LastSavedFile, QString(), nullptr, nullptr));

        QVERIFY(writeFileData(path("Gig.orvi"), "second, longer"));
        QString outPath;
        QVERIFY(QBackupDocument::writeUrlToBackupFolder(
            gig, folder, QBackupDocument::LastSavedFile, QString(), &outPath, nullptr));

        // The kind is part of the file name, so saving again hits the same path as before, while
        // the .lastopened copy keeps "first" from the earlier round.
        QCOMPARE(readFileData(outPath), QByteArray("second, longer"));
        QCOMPARE(readFileData(folder.toLocalFile() + "/Gig.orvi.lastopened"), QByteArray("first"));
        QCOMPARE(entriesOf(folder.toLocalFile()),
            QStringList({"Gig.orvi.lastopened", "Gig.orvi.lastsaved"}));
    }

    // A write that fails for lack of room keeps the last backup as it was and leaves no part
    // copy beside it.
    void copyOntoAFullTargetKeepsTheOlderCopy()
    {
        QDocument document;
        const QUrl folder = document.obtainBackupFolderUrl();
        const QUrl gig(path("Gig.orvi"));
        const QByteArray older = "the last good backup";
        QVERIFY(writeFileData(path("Gig.orvi"), older));
        QString outPath;
        QVERIFY(QBackupDocument::writeUrlToBackupFolder(
            gig, folder, QBackupDocument::LastSavedFile, QString(), &outPath, nullptr));
        // 256 KiB is far above the limit of 4096 bytes set below, so the copy starts and then
        // fails partway, which is the case where a direct overwrite would already have damaged the
        // old file.
        QVERIFY(writeFileData(path("Gig.orvi"), QByteArray(256 * 1024, 'n')));

        ErrorHolder error;
        // Starts as true so that only a result of false from the call can satisfy the check below.
        bool written = true;
        {
            // Lives in a block of its own so that the limit object is gone before the checks read
            // files again.
            FileSizeLimit full(4096);
            QVERIFY(full.isActive());
            written = QBackupDocument::writeUrlToBackupFolder(
                gig, folder, QBackupDocument::LastSavedFile, QString(), nullptr, error.out());
        }

        QVERIFY(!written);
        QVERIFY(error.error);
        QCOMPARE(error.error->code, 17);
        QCOMPARE(error.error->type, 3);
        QVERIFY(error.error->message.startsWith("Error copying Gig.orvi to Gig.orvi.lastsaved"));
        // The old content can only survive if the new data goes to another file first and takes
        // over the name after a complete write.
        QCOMPARE(readFileData(outPath), older);
        QCOMPARE(entriesOf(folder.toLocalFile()), QStringList({"Gig.orvi.lastsaved"}));
    }

    // Copying a backup onto itself (a source already named as its copy) keeps its data.
    void copyOntoItselfKeepsTheData()
    {
        QDocument document;
        // The helper writes each file's name as its content, which is the text expected after the
        // copy.
        const QString folder = fillBackupFolder(document, {"Gig.orvi.lastsaved"});
        const QString path = folder + "/Gig.orvi.lastsaved";
        QString outPath;
        // The source's own name already carries the suffix, so source and target are the same
        // file. Truncating the target before reading the source would lose the data.
        QVERIFY(QBackupDocument::writeUrlToBackupFolder(QUrl(path), QUrl(folder),
            QBackupDocument::LastSavedFile, QString(), &outPath, nullptr));
        QCOMPARE(outPath, path);
        QCOMPARE(readFileData(path), QByteArray("Gig.orvi.lastsaved"));
        QCOMPARE(entriesOf(folder), QStringList({"Gig.orvi.lastsaved"}));
    }

    void missingSourceFailsAndStillGivesThePath()
    {
        QDocument document;
        const QUrl folder = document.obtainBackupFolderUrl();
        QString outPath;
        ErrorHolder error;
        QVERIFY(!QBackupDocument::writeUrlToBackupFolder(QUrl(path("Gone.orvi")), folder,
            QBackupDocument::LastOpenedFile, QString(), &outPath, error.out()));
        // The path is worked out before the source is checked, so it can be reported on failure
        // too. A path in outPath is therefore no sign of success; the return value decides.
        QCOMPARE(outPath, folder.toLocalFile() + "/Gone.orvi.lastopened");
        QVERIFY(error.error);
        QCOMPARE(error.error->code, 2);
        QCOMPARE(error.error->type, 3);
        QVERIFY(error.error->message.startsWith(
            "The original file " + path("Gone.orvi") + " does not exist"));
        QVERIFY(!QFileInfo::exists(outPath));
    }

    // Without a folder the target would land in the working folder: refused.
    void copyWithoutAbsoluteFolderFails_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "sessions/S";
    }

    void copyWithoutAbsoluteFolderFails()
    {
        QFETCH(QString, folder);
        // The source exists, so the folder is the only reason left for the call to fail.
        QVERIFY(writeFileData(path("Gig.orvi"), "content"));
        QString outPath;
        ErrorHolder error;
        QVERIFY(!QBackupDocument::writeUrlToBackupFolder(QUrl(path("Gig.orvi")), QUrl(folder),
            QBackupDocument::TemporaryFile, QString(), &outPath, error.out()));
        QVERIFY(error.error);
        QCOMPARE(error.error->message, QStringLiteral("No backup directory."));
        QCOMPARE(error.error->code, 3);
        // For the empty folder the path is just "Gig.orvi.temp", which the existence check below
        // resolves against the working folder, where a stray copy would have landed.
        QCOMPARE(outPath, RVStringUtils::stringWithPath(folder, "Gig.orvi.temp"));
        QVERIFY(!QFileInfo::exists(outPath));
    }

    // --- the backup document object ---

    void backupDocumentShowsItsValuesReadOnly()
    {
        // No such file is created: the object only holds the values it was given and doesn't look
        // at the disk.
        const QString path = CorvanConstants::qBackupsPath(nullptr) + "/S/Gig.orvi.autosave";
        const QDateTime time(QDate(2024, 3, 2), QTime(10, 20, 30));
        const QBackupDocument backup(QBackupDocument::LastAutosavedFile, QUrl(path), time);

        QCOMPARE(backup.property("suffix").value<Kind>(), QBackupDocument::LastAutosavedFile);
        QCOMPARE(backup.property("suffix").toInt(), 2);
        QCOMPARE(backup.property("fileUrl").toUrl().toString(), path);
        QCOMPARE(
            backup.property("fileName").toUrl().toString(), QStringLiteral("Gig.orvi.autosave"));
        QCOMPARE(backup.property("lastModificationDate").toDateTime(), time);
        // Without a parent, the code that creates the object has to delete it.
        QVERIFY(!backup.parent());

        const QMetaObject& meta = QBackupDocument::staticMetaObject;
        QCOMPARE(meta.className(), "QBackupDocument");
        // Starts at propertyOffset() to skip the properties inherited from QObject, whose
        // objectName is writable.
        for (int index = meta.propertyOffset(); index < meta.propertyCount(); ++index)
            QVERIFY(!meta.property(index).isWritable());
        const QMetaEnum kinds = meta.enumerator(meta.indexOfEnumerator("QBackupFileSuffix"));
        QCOMPARE(kinds.keyCount(), 4);
        QCOMPARE(kinds.valueToKey(3), "TemporaryFile");
    }

    // --- the listing ---

    void listingKeepsBackupsOnlyAndDescends()
    {
        QDocument document;
        // Four of these names are no backups: "Gig.orvi", "Gig.orvi.bak", "Gig.orvi.Autosave" for
        // its capital letter, and "notes" without a suffix. In the deepest folder the plain
        // "Older.orvi" is left out as well. One file lies one level down and one two levels down,
        // to show that the descent goes on.
        const QString folder = fillBackupFolder(document,
            {"Gig.orvi", "Gig.orvi.bak", "Gig.orvi.Autosave", "Gig.orvi.temp",
                "Gig.orvi.lastopened", "notes", "sub/Old.orvi.autosave",
                "sub/deeper/Older.orvi.lastsaved", "sub/deeper/Older.orvi"});

        const BackupList backups(document.getBackupFileVersions());

        // Sorted here because the files are written almost at the same moment, so their order by
        // time isn't fixed.
        QStringList found = backups.describe(folder);
        std::sort(found.begin(), found.end());
        QCOMPARE(found,
            QStringList({"Gig.orvi.lastopened:lastopened", "Gig.orvi.temp:temp",
                "sub/Old.orvi.autosave:autosave", "sub/deeper/Older.orvi.lastsaved:lastsaved"}));
        for (const QBackupDocument* backup : backups.items) {
            QVERIFY(!backup->parent());
            QCOMPARE(backup->getLastModificationDate(),
                QFileInfo(backup->getFileUrl().toLocalFile()).lastModified());
        }
    }

    void listingIsNewestFirst()
    {
        QDocument document;
        const QString folder = fillBackupFolder(
            document, {"A.orvi.autosave", "B.orvi.autosave", "C.orvi.lastsaved"});
        const QDateTime now = QDateTime::currentDateTime();
        // Cuts the time to a whole minute, so that a file system that stores coarser times gives
        // back an equal value. At 12:34:56.789 the base is 12:34:00, and A gets 12:29:00, B
        // 12:32:20 and C 12:30:40. The resulting order B, C, A matches neither the names nor the
        // kinds.
        const QDateTime base(now.date(), QTime(now.time().hour(), now.time().minute()));
        QVERIFY(setFileModificationTime(folder + "/A.orvi.autosave", base.addSecs(-300)));
        QVERIFY(setFileModificationTime(folder + "/B.orvi.autosave", base.addSecs(-100)));
        QVERIFY(setFileModificationTime(folder + "/C.orvi.lastsaved", base.addSecs(-200)));

        const BackupList backups(document.getBackupFileVersions());

        QCOMPARE(backups.describe(folder),
            QStringList({"B.orvi.autosave:autosave", "C.orvi.lastsaved:lastsaved",
                "A.orvi.autosave:autosave"}));
        QCOMPARE(backups.items.first()->getLastModificationDate(), base.addSecs(-100));
    }

    void listingOfAMissingOrEmptyFolderIsEmpty()
    {
        QDocument document;
        // The folder doesn't exist yet, since a new document only knows its name. After mkpath()
        // it exists but is empty, and both cases give an empty listing.
        QVERIFY(document.getBackupFileVersions().isEmpty());
        QVERIFY(QDir().mkpath(document.obtainBackupFolderUrl().toLocalFile()));
        QVERIFY(document.getBackupFileVersions().isEmpty());
    }

    // A link in the session folder to the folder of all sessions is not entered: the listing
    // ends and gives each backup once. A link at a backup's name is no backup either.
    void listingDoesNotFollowALinkToTheSessionsFolder()
    {
        QDocument other;
        // This backup of another session would appear in the listing if the link were followed.
        fillBackupFolder(other, {"Else.orvi.autosave"});
        QDocument document;
        const QString folder = fillBackupFolder(document, {"Gig.orvi.autosave"});
        // The link's target contains the folder that holds the link, so following it would lead
        // round in a circle.
        QVERIFY(QFile::link(CorvanConstants::qBackupsPath(nullptr), folder + "/up"));
        // Ends in a valid suffix but leads to a folder, so the suffix alone isn't enough to count
        // as a backup.
        QVERIFY(QFile::link(folder, folder + "/self.autosave"));

        const BackupList backups(document.getBackupFileVersions());

        QStringList found = backups.describe(folder);
        std::sort(found.begin(), found.end());
        QCOMPARE(found, QStringList({"Gig.orvi.autosave:autosave"}));
    }

    // --- the document's list ---

    void listPropertyAppendsCountsAndClears()
    {
        QDocument document;
        fillBackupFolder(document, {"A.orvi.autosave", "B.orvi.temp"});
        const BackupList backups(document.getBackupFileVersions());
        QQmlListProperty<QBackupDocument> list = document.getBackupDocuments();
        // The list property is a bundle of function pointers, and a missing one is null, so they
        // are checked before the calls below.
        QVERIFY(list.append && list.count && list.at && list.clear);

        for (QBackupDocument* backup : backups.items)
            list.append(&list, backup);
        QCOMPARE(list.count(&list), 2);
        QCOMPARE(list.at(&list, 1), backups.items.at(1));
        // Index 2 is one past the end of two entries and must give null, not read beyond the list.
        QCOMPARE(list.at(&list, 2), nullptr);
        // The objects still belong to the BackupList, which deletes them at the end of the test,
        // so clearing may only drop the pointers. It also leaves the document without pointers to
        // deleted objects.
        list.clear(&list);
        QCOMPARE(list.count(&list), 0);
    }

    void cleaningEmptiesTheListOneSignalPerEntry_data()
    {
        QTest::addColumn<bool>("deleteFiles");
        QTest::newRow("files kept") << false;
        QTest::newRow("files deleted") << true;
    }

    void cleaningEmptiesTheListOneSignalPerEntry()
    {
        QFETCH(bool, deleteFiles);
        TestDocument document;
        const QString folder = fillBackupFolder(
            document, {"A.orvi.autosave", "A.orvi.lastsaved", "A.orvi.lastopened", "kept.orvi"});
        QQmlListProperty<QBackupDocument> list = document.getBackupDocuments();
        QList<QSignalSpy*> destroyed;
        const QVariantList found = document.getBackupFileVersions();
        // No BackupList here: cleaning deletes what is in the document's list, and a second owner
        // would delete the objects again.
        for (const QVariant& value : found) {
            QBackupDocument* backup = value.value<QBackupDocument*>();
            destroyed << new QSignalSpy(backup, &QObject::destroyed);
            list.append(&list, backup);
        }
        QCOMPARE(list.count(&list), 3);
        // Attached after the list is filled, so that only signals from the cleaning are counted.
        QSignalSpy changed(&document, &QDocument::backupDocumentsChanged);
        QList<int> countsSeen;
        // Runs directly inside the signal and reads the count at that moment. Seeing 2, 1, 0 shows
        // that an entry has left the list before its signal goes out.
        connect(&document, &QDocument::backupDocumentsChanged, this,
            [&] { countsSeen << list.count(&list); });

        document.cleanQBackupDocuments(deleteFiles);

        QCOMPARE(changed.count(), 3);
        QCOMPARE(countsSeen, QList<int>({2, 1, 0}));
        QCOMPARE(list.count(&list), 0);
        // The spies keep their records after the objects are gone. One signal each, with no event
        // loop run in between, means each object was deleted once and before the cleaning
        // returned.
        for (QSignalSpy* spy : destroyed)
            QCOMPARE(spy->count(), 1);
        qDeleteAll(destroyed);
        // "kept.orvi" has no backup suffix, so it never entered the list and stays on disk in both
        // rows.
        QCOMPARE(entriesOf(folder),
            deleteFiles ? QStringList({"kept.orvi"})
                        : QStringList({"A.orvi.autosave", "A.orvi.lastopened", "A.orvi.lastsaved",
                            "kept.orvi"}));

        // The meta-object's form without argument; an empty list says nothing.
        QVERIFY(QMetaObject::invokeMethod(&document, "cleanQBackupDocuments"));
        QCOMPARE(changed.count(), 3);
    }

    // A receiver that cleans the list again from the signal deletes nothing twice.
    void cleaningAgainFromTheSignalIsSafe()
    {
        TestDocument document;
        fillBackupFolder(document, {"A.orvi.autosave", "B.orvi.autosave", "C.orvi.autosave"});
        QQmlListProperty<QBackupDocument> list = document.getBackupDocuments();
        const QVariantList found = document.getBackupFileVersions();
        for (const QVariant& value : found)
            list.append(&list, value.value<QBackupDocument*>());
        QSignalSpy changed(&document, &QDocument::backupDocumentsChanged);
        // The first removal signals, the nested call removes the second entry and signals, and so
        // on to the third. When the calls return, each must notice that the list has been emptied
        // meanwhile. That gives three signals in total, and the recursion ends because entries
        // leave before the signal.
        connect(&document, &QDocument::backupDocumentsChanged, this,
            [&] { document.cleanQBackupDocuments(false); });

        document.cleanQBackupDocuments(false);

        QCOMPARE(changed.count(), 3);
        QCOMPARE(list.count(&list), 0);
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a .cpp file, so its
// meta-object code needs the definition above it.
DOCUMENT_TEST_MAIN(TestQBackupDocument)
#include "tst_qbackupdocument.moc"
