#include "QLoggerWriter.h"
#include "Unprivileged.h"
#include "qloggerwritertestsupport.h"

#include <QtTest>

using namespace QLogger;

// Log files the user may not write. Root's rights would let every write through: the program
// runs as an unprivileged user (restarted so when started as root).

class TestQLoggerWriterUnprivileged : public QObject
{
    Q_OBJECT

private:
    FreshFolders m_folders;

    QString freshFolder() { return m_folders.next(); }

private slots:
    void initTestCase()
    {
        QVERIFY(geteuid() != 0);
        QVERIFY(m_folders.isValid());
    }

    // The day's log made read-only by the user: its lines go to the first numbered name beside
    // it that the folder lets be made, or nowhere when the folder is read-only too; standard
    // error says why, once for every writer of the file. The read-only file keeps its bytes and
    // its mode. The lines used to be lost without a word.
    void readOnlyLogIsLeftAndToldOnce_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only log") << false;
        QTest::newRow("read-only log in a read-only folder") << true;
    }

    void readOnlyLogIsLeftAndToldOnce()
    {
        QFETCH(bool, readOnlyFolder);
        const QString folder = freshFolder();
        const QString logs = folder + "/logs";
        QVERIFY(QDir().mkpath(logs));
        const QString log = logs + "/app.log";
        QVERIFY(writeText(log, "yesterday\n"));
        const QFileDevice::Permissions readOnly
            = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(log, readOnly));
        if (readOnlyFolder)
            QVERIFY(QFile::setPermissions(logs, readOnly | QFileDevice::ExeOwner));

        QString destination;
        const QString told = writeFromTwoWriters(folder, &destination);
        QFile::setPermissions(logs, readOnly | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QCOMPARE(told.count('\n'), 1);
        QVERIFY2(told.startsWith("Log file cannot be written: " + log + ": Permission denied"),
            qPrintable(told));
        QCOMPARE(readText(log), QString("yesterday\n"));
        QCOMPARE(QFile::permissions(log)
                & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
            readOnly);
        if (readOnlyFolder) {
            QVERIFY2(told.contains("nothing is logged there"), qPrintable(told));
            QCOMPARE(QDir(logs).entryList(QDir::Files), QStringList {"app.log"});
        } else {
            QVERIFY2(
                told.contains("the log is written to " + logs + "/app(2).log"), qPrintable(told));
            QCOMPARE(destination, logs + "/app(2).log");
            QCOMPARE(readText(logs + "/app(2).log"), QString("one \ntwo \nthree \n"));
        }
    }

    // A first start with the data folder's parent read-only (as ~/.local/share), or the data
    // folder itself: the log's folder cannot be made, and standard error says so with the
    // system's reason, once for every writer of the file. It used to say that the log file did
    // not exist ("No such file or directory"). Nothing is made.
    void folderThatCannotBeMadeIsToldOnce_data()
    {
        QTest::addColumn<bool>("dataFolderMade");
        QTest::newRow("first start, its parent read-only") << false;
        QTest::newRow("data folder read-only") << true;
    }

    void folderThatCannotBeMadeIsToldOnce()
    {
        QFETCH(bool, dataFolderMade);
        const QString root = freshFolder();
        const QString share = root + "/share";
        const QString data = share + "/Orvi/Quil";
        QVERIFY(QDir().mkpath(dataFolderMade ? data : share));
        const QString readOnly = dataFolderMade ? data : share;
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        const QString told = writeFromTwoWriters(data, nullptr, root + "/stderr.txt");
        QFile::setPermissions(
            readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QCOMPARE(told.count('\n'), 1);
        const QString refused = dataFolderMade ? data + "/logs" : share + "/Orvi";
        QVERIFY2(told.startsWith("Log file cannot be written: " + data
                     + "/logs/app.log: its folder cannot be made: " + refused
                     + ": Permission denied; nothing is logged there"),
            qPrintable(told));
        QVERIFY2(!told.contains("No such file or directory"), qPrintable(told));
        QCOMPARE(QDir(readOnly).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
};

UNPRIVILEGED_TEST_MAIN(TestQLoggerWriterUnprivileged)

#include "tst_qloggerwriter_unprivileged.moc"
