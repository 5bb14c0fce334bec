#include "RVFileUtils.h"
#include "Unprivileged.h"
#include "rvfileutilsfixture.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Removals the user's rights decide. Root's rights would let every removal through: the
// program runs as an unprivileged user (restarted so when started as root).

using QError = CorvanConstants::QError;

namespace {

// The mode bits as the file system holds them.
mode_t modeOf(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                      : mode_t(-1);
}

bool setMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestRVFileUtilsUnprivileged : public RVFileUtilsFixture
{
    Q_OBJECT

private slots:
    void runsUnprivileged() { QVERIFY(::geteuid() != 0); }

    // A removal removes a name and changes no rights: a file of the user's (read-only, or not)
    // that has another name in the folder (a hard link) keeps its rights and bytes whether that
    // name goes or not, also deep in a folder that is removed, and a folder that removeFile
    // cannot remove keeps its own. The removal used to make the user's read-only file writable
    // (and a read-only folder writable) first.
    void removalChangesNoRights_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("theirMode");
        QTest::addColumn<bool>("removed");

        for (const QString how : {"removeFile", "removeFiles", "removeFileOrDir"}) {
            QTest::newRow(qPrintable(how + ", hard link to a read-only file"))
                << how << "hard link" << 0444 << true;
            QTest::newRow(qPrintable(how + ", hard link to a writable file"))
                << how << "hard link" << 0644 << true;
            QTest::newRow(qPrintable(how + ", hard link in a read-only folder"))
                << how << "hard link, read-only folder" << 0444 << false;
            // Only a removal of folders takes a folder.
            const bool takesFolders = how == "removeFileOrDir";
            QTest::newRow(qPrintable(how + ", read-only folder"))
                << how << "read-only folder" << 0444 << takesFolders;
        }
        // A folder is widened to be removed; one that cannot be removed whole keeps its rights,
        // and so does what stays in it.
        QTest::newRow("removeFileOrDir, read-only folder holding a read-only folder")
            << "removeFileOrDir"
            << "read-only folders" << 0444 << false;
        QTest::newRow("removeFileOrDir, hard link in a read-only folder within")
            << "removeFileOrDir"
            << "read-only folders, hard link" << 0444 << false;
    }

    void removalChangesNoRights()
    {
        QFETCH(QString, how);
        QFETCH(QString, kind);
        QFETCH(int, theirMode);
        QFETCH(bool, removed);

        const QString theirs = path("theirs.txt");
        const QByteArray theirBytes = "the user's own file\n";
        writeFile(theirs, theirBytes);
        QVERIFY(setMode(theirs, mode_t(theirMode)));
        QVERIFY(QDir().mkpath(path("session")));
        const QString name = path("session/Gig.orvi.autosave");
        const auto hardLink = [&](const QString& at) {
            return ::link(QFile::encodeName(theirs).constData(), QFile::encodeName(at).constData())
                == 0;
        };
        if (kind.startsWith("hard link")) {
            QVERIFY(hardLink(name));
        } else {
            writeFile(name + "/inside.txt", "inside");
            if (kind.startsWith("read-only folders")) {
                writeFile(name + "/sub/deep.txt", "deep");
                if (kind.endsWith("hard link"))
                    QVERIFY(hardLink(name + "/sub/theirs.txt"));
                QVERIFY(setMode(name + "/sub", 0555));
            }
            QVERIFY(setMode(name, 0555));
        }
        if (kind == "hard link, read-only folder")
            QVERIFY(setMode(path("session"), 0555));
        const mode_t folderMode = modeOf(path("session"));
        const mode_t nameMode = modeOf(name);

        bool result = false;
        ErrorHolder holder;
        if (how == "removeFile")
            result = RVFileUtils::removeFile(name, holder.out());
        else if (how == "removeFiles")
            result = RVFileUtils::removeFiles({name}) == 1;
        else
            result = RVFileUtils::removeFileOrDir(name, holder.out());
        const bool gone = !QFileInfo::exists(name);
        const mode_t folderModeAfter = modeOf(path("session"));
        const mode_t nameModeAfter = gone ? nameMode : modeOf(name);
        const mode_t subModeAfter = modeOf(name + "/sub");
        // The fixture removes what is left.
        setMode(path("session"), 0755);
        if (!kind.startsWith("hard link")) {
            setMode(name, 0755);
            setMode(name + "/sub", 0755);
        }

        QCOMPARE(result, removed);
        QCOMPARE(gone, removed);
        if (how != "removeFiles")
            QCOMPARE(result, !holder.error);
        QCOMPARE(modeOf(theirs), mode_t(theirMode));
        QCOMPARE(readFile(theirs), theirBytes);
        QCOMPARE(folderModeAfter, folderMode);
        QCOMPARE(nameModeAfter, nameMode);
        if (kind.startsWith("read-only folders")) {
            QCOMPARE(subModeAfter, mode_t(0555));
            QCOMPARE(readFile(name + "/sub/deep.txt"), QByteArray("deep"));
        }
    }

    void removeDirFailureRecordsCode15WithFolderName()
    {
        writeFile(path(QStringLiteral("locked/inner/a.txt")), "x");
        QVERIFY(setMode(path(QStringLiteral("locked")), 0500));
        ErrorHolder holder;

        const bool removed
            = RVFileUtils::removeDir(path(QStringLiteral("locked/inner")), holder.out());
        setMode(path(QStringLiteral("locked")), 0700);

        QVERIFY(!removed);
        QVERIFY(holder.error);
        QCOMPARE(holder.error->code, 15);
        QCOMPARE(holder.error->message, QStringLiteral("error while removing directory: inner"));
    }

private:
    // Owns the record that an operation hands back through its QError** argument.
    struct ErrorHolder
    {
        ~ErrorHolder() { delete error; }
        QError** out() { return &error; }
        QError* error = nullptr;
    };
};

UNPRIVILEGED_TEST_MAIN(TestRVFileUtilsUnprivileged)

#include "tst_rvfileutils_unprivileged.moc"
