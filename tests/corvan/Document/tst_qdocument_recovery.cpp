#include "DocumentTestSupport.h"
#include "QApplicationMessage.h"
#include "QDocument.h"
#include "RecordingWindowController.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using ChangeType = QDocument::DocumentChangeType;

namespace {

const QByteArray kSaved = "the user's saved show\n";
const QByteArray kOlderWork = "older autosaved work\n";
const QByteArray kNewerWork = "newer autosaved work\n";

enum Answer { Yes = 0, No = 1 };

QList<QBackupDocument*> listed(QDocument* document)
{
    QQmlListProperty<QBackupDocument> backups = document->getBackupDocuments();
    QList<QBackupDocument*> result;
    for (int i = 0; i < backups.count(&backups); ++i)
        result << backups.at(&backups, i);
    return result;
}

QBackupDocument* listedOfKind(QDocument* document, QBackupDocument::QBackupFileSuffix kind)
{
    for (QBackupDocument* backup : listed(document)) {
        if (backup->getSuffix() == kind)
            return backup;
    }
    return nullptr;
}

void appendBackup(QDocument* document, QBackupDocument::QBackupFileSuffix kind, const QString& path)
{
    QQmlListProperty<QBackupDocument> backups = document->getBackupDocuments();
    backups.append(&backups,
        new QBackupDocument(kind, QUrl::fromLocalFile(path), QFileInfo(path).lastModified()));
}

QTimer* autosaveTimer(QDocument* document)
{
    return document->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
}

bool hasTimer(QDocument* document)
{
    return autosaveTimer(document) != nullptr;
}

} // namespace

class TestQDocumentRecovery : public GigTestCase
{
    Q_OBJECT

private:
    // Gig.orvi opened, with a window; its session folder holds the "lastopened" copy.
    bool openGig()
    {
        return openGigWindow(kSaved) && QFileInfo::exists(backup("Gig.orvi.lastopened"));
    }

    // Two autosaves of an earlier run of the session, and its last-saved copy.
    bool leaveEarlierRun()
    {
        const QDateTime now = QDateTime::currentDateTime();
        return writeFileData(backup("Old.orvi.autosave"), kOlderWork)
            && setFileModificationTime(backup("Old.orvi.autosave"), now.addSecs(-7200))
            && writeFileData(backup("Gig.orvi.autosave"), kNewerWork)
            && setFileModificationTime(backup("Gig.orvi.autosave"), now.addSecs(-3600))
            && writeFileData(backup("Gig.orvi.lastsaved"), kSaved)
            && setFileModificationTime(backup("Gig.orvi.lastsaved"), now.addSecs(-10800));
    }

    void inspect() { emit m_document->updateBackupDocuments(); }

private slots:
    void initTestCase() { openModule(); }

    void init() { makeFolder(); }

    void cleanup()
    {
        closeGig();
        finishTest();
    }

    // A link planted at a backup's name is not read: reverting to it, on request or as the
    // recovery's Yes, fails with the reason, and the document's file and the linked file keep
    // their bytes. Revert used to put the linked file's bytes into the document's file. A hard
    // link (the backup's name given to another file of the user's) is refused the same way, at
    // each backup's name. Neither is listed: a revert reaches it only when it is listed by hand
    // (as QML may), the recovery only when it took the autosave's name after the question.
    void revertRefusesALinkAtABackupsName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("recovery"); // else a revert to the listed backup
        QTest::addColumn<bool>("hard"); // else a symbolic link
        QTest::newRow("revert to the last saved copy")
            << "Gig.orvi.lastsaved" << int(QBackupDocument::LastSavedFile) << false << false;
        QTest::newRow("recovery of the autosave")
            << "Gig.orvi.autosave" << int(QBackupDocument::LastAutosavedFile) << true << false;
        QTest::newRow("hard link, revert to the last saved copy")
            << "Gig.orvi.lastsaved" << int(QBackupDocument::LastSavedFile) << false << true;
        QTest::newRow("hard link, revert to the opened copy")
            << "Gig.orvi.lastopened" << int(QBackupDocument::LastOpenedFile) << false << true;
        QTest::newRow("hard link, revert to a temporary copy")
            << "Gig.orvi.temp" << int(QBackupDocument::TemporaryFile) << false << true;
        QTest::newRow("hard link, recovery of the autosave")
            << "Gig.orvi.autosave" << int(QBackupDocument::LastAutosavedFile) << true << true;
    }

    void revertRefusesALinkAtABackupsName()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(bool, recovery);
        QFETCH(bool, hard);
        QVERIFY(openGig());
        const QByteArray theirs = "another file of the user's\n";
        QVERIFY(writeFileData(path("theirs.txt"), theirs));
        const auto plant = [&]() {
            QFile::remove(backup(name));
            if (hard) {
                return ::link(QFile::encodeName(path("theirs.txt")).constData(),
                           QFile::encodeName(backup(name)).constData())
                    == 0;
            }
            return QFile::link(path("theirs.txt"), backup(name));
        };

        int errorNumber = 1;
        if (recovery) {
            QVERIFY(writeFileData(backup(name), kNewerWork));
            inspect();
            QApplicationMessage* question = messageNumber(1);
            QVERIFY(question);
            QVERIFY(plant());
            question->executeAction(Yes);
            errorNumber = 2;
        } else {
            QVERIFY(plant());
            inspect();
            const auto kindOf = QBackupDocument::QBackupFileSuffix(kind);
            QVERIFY(!listedOfKind(m_document.data(), kindOf));
            appendBackup(m_document.data(), kindOf, backup(name));
            m_document->revertDocumentToSaved(listedOfKind(m_document.data(), kindOf), false);
        }

        QApplicationMessage* error = messageNumber(errorNumber);
        QVERIFY(error);
        QCOMPARE(error->title(), QStringLiteral("Document Restoration Issue"));
        const QString reason = hard ? " has 2 names (hard links)" : " is a link";
        QVERIFY2(error->string().contains(backup(name) + reason), qPrintable(error->string()));
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QCOMPARE(m_document->switches.content, kSaved);
        QCOMPARE(readFileData(path("theirs.txt")), theirs);
        if (hard) {
            struct stat status = {};
            QCOMPARE(::lstat(QFile::encodeName(backup(name)).constData(), &status), 0);
            QCOMPARE(qulonglong(status.st_nlink), 2ull);
        } else {
            QVERIFY(QFileInfo(backup(name)).isSymLink());
        }
        // Said once: nothing more is asked.
        QCOMPARE(messagesAfterEvents(), errorNumber);
    }

    // Only a regular file of one name at a backup's name is a backup: a folder, a pipe or a hard
    // link there is neither listed nor offered for recovery, and is left as it was (the
    // inspection's clean-up of "temp" copies included). A folder at the autosave's name used to
    // be offered again after every Yes, without a word.
    void backupThatIsNoFileOfItsOwnIsNotOffered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        for (const QString name :
            {"Gig.orvi.autosave", "Gig.orvi.lastsaved", "Gig.orvi.lastopened", "Gig.orvi.temp"}) {
            for (const QString kind : {"folder", "pipe", "hard link"})
                QTest::newRow(qPrintable(kind + " at " + name)) << name << kind;
        }
    }

    void backupThatIsNoFileOfItsOwnIsNotOffered()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QVERIFY(openGig());
        QVERIFY(writeFileData(path("theirs.txt"), kSaved));
        QVERIFY(QFile::setPermissions(path("theirs.txt"), QFileDevice::ReadOwner));
        QVERIFY(!QFileInfo::exists(backup(name)) || QFile::remove(backup(name)));
        const QByteArray at = QFile::encodeName(backup(name));
        if (kind == "folder") {
            QVERIFY(writeFileData(backup(name) + "/inside.txt", kNewerWork));
            QVERIFY(QFile::setPermissions(
                backup(name), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else if (kind == "pipe") {
            QCOMPARE(::mkfifo(at.constData(), 0600), 0);
        } else {
            QCOMPARE(::link(QFile::encodeName(path("theirs.txt")).constData(), at.constData()), 0);
        }
        struct stat before = {};
        QCOMPARE(::lstat(at.constData(), &before), 0);

        inspect();

        for (QBackupDocument* listedBackup : listed(m_document.data())) {
            QVERIFY2(!listedBackup->getFileUrl().toLocalFile().startsWith(backup(name)),
                qPrintable(listedBackup->getFileUrl().toLocalFile()));
        }
        QCOMPARE(messagesAfterEvents(), 0);
        QVERIFY(m_document->isAutosaving());
        struct stat after = {};
        QCOMPARE(::lstat(at.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_nlink, before.st_nlink);
        QCOMPARE(readFileData(path("theirs.txt")), kSaved);
        QCOMPARE(QFile::permissions(path("theirs.txt")) & QFileDevice::WriteOwner,
            QFileDevice::Permissions());
        if (kind == "folder") {
            QCOMPARE(readFileData(backup(name) + "/inside.txt"), kNewerWork);
            QVERIFY(QFile::setPermissions(backup(name),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
    }

    // The offered autosave became something else than a file of its own before the answer: Yes
    // says why, once, restores nothing and asks nothing more. It used to ask the same question
    // again, without a reason, for as long as a folder stood there.
    void yesWhoseFileIsNoLongerOneSaysWhyOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder"
                                << " is not a regular file";
        QTest::newRow("pipe") << "pipe"
                              << " is not a regular file";
        QTest::newRow("hard link") << "hard link"
                                   << " has 2 names (hard links)";
    }

    void yesWhoseFileIsNoLongerOneSaysWhyOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        QVERIFY(writeFileData(path("theirs.txt"), kOlderWork));
        inspect();
        QApplicationMessage* question = messageNumber(1);
        QVERIFY(question);
        const QString chosen = backup("Gig.orvi.autosave");
        QVERIFY(QFile::remove(chosen));
        if (kind == "folder")
            QVERIFY(writeFileData(chosen + "/inside.txt", kNewerWork));
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
        else
            QCOMPARE(::link(QFile::encodeName(path("theirs.txt")).constData(),
                         QFile::encodeName(chosen).constData()),
                0);

        question->executeAction(Yes);

        QApplicationMessage* error = messageNumber(2);
        QVERIFY(error);
        QCOMPARE(error->title(), QStringLiteral("Document Restoration Issue"));
        QVERIFY2(error->string().contains(chosen + reason), qPrintable(error->string()));
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QCOMPARE(readFileData(path("theirs.txt")), kOlderWork);
        QCOMPARE(readFileData(backup("Old.orvi.autosave")), kOlderWork);
        QVERIFY(m_document->isAutosaving());
        // Nothing more is asked, after another inspection either.
        inspect();
        QCOMPARE(messagesAfterEvents(), 2);
        for (QBackupDocument* listedBackup : listed(m_document.data()))
            QVERIFY(!listedBackup->getFileUrl().toLocalFile().startsWith(chosen));
    }

    // No removes the names of the offered autosaves and changes nothing else: the other name
    // of a hard link keeps its rights and bytes, a folder that took the name stays as it was.
    // The user's read-only file used to be made writable.
    void noLeavesEveryOtherNamesRights_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("hard link to a read-only file") << "hard link";
        QTest::newRow("read-only folder") << "folder";
    }

    void noLeavesEveryOtherNamesRights()
    {
        QFETCH(QString, kind);
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        QVERIFY(writeFileData(path("theirs.txt"), kOlderWork));
        QVERIFY(QFile::setPermissions(path("theirs.txt"), QFileDevice::ReadOwner));
        inspect();
        QApplicationMessage* question = messageNumber(1);
        QVERIFY(question);
        const QString chosen = backup("Gig.orvi.autosave");
        QVERIFY(QFile::remove(chosen));
        if (kind == "folder") {
            QVERIFY(writeFileData(chosen + "/inside.txt", kNewerWork));
            QVERIFY(QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            QCOMPARE(::link(QFile::encodeName(path("theirs.txt")).constData(),
                         QFile::encodeName(chosen).constData()),
                0);
        }

        question->executeAction(No);

        QVERIFY(!QFileInfo::exists(backup("Old.orvi.autosave")));
        QCOMPARE(readFileData(path("theirs.txt")), kOlderWork);
        QCOMPARE(QFile::permissions(path("theirs.txt")) & QFileDevice::WriteOwner,
            QFileDevice::Permissions());
        if (kind == "folder") {
            QCOMPARE(
                QFile::permissions(chosen) & QFileDevice::WriteOwner, QFileDevice::Permissions());
            QCOMPARE(readFileData(chosen + "/inside.txt"), kNewerWork);
            QVERIFY(QFile::setPermissions(
                chosen, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        } else {
            QVERIFY(!QFileInfo::exists(chosen));
        }
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QCOMPARE(messagesAfterEvents(), 1);
    }

    // No that removes nothing (the session folder read-only, or swapped for a link to it before
    // the answer) says so once, where the question was asked: the autosaves that stay, each with
    // its reason. Nothing more is asked. It used to leave both autosaves without a word on
    // screen, and logged a line only when not one of them went.
    void noThatRemovesNothingSaysSoOnce_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("read-only session folder") << false;
        QTest::newRow("session folder swapped for a link to it") << true;
    }

    void noThatRemovesNothingSaysSoOnce()
    {
        QFETCH(bool, linked);
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        inspect();
        QApplicationMessage* question = messageNumber(1);
        QVERIFY(question);
        const QString moved = m_folder + ".moved";
        const auto restore = qScopeGuard([this, moved] {
            if (QFileInfo(m_folder).isSymLink() && QFile::remove(m_folder))
                QDir().rename(moved, m_folder);
            QFile::setPermissions(
                m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        if (linked) {
            QVERIFY(QDir().rename(m_folder, moved));
            QVERIFY(QFile::link(moved, m_folder));
        } else {
            QVERIFY(
                QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }

        question->executeAction(No);

        QApplicationMessage* said = messageNumber(2);
        QVERIFY(said);
        QCOMPARE(said->title(), QStringLiteral("Document Recovery"));
        QCOMPARE(said->level(), QApplicationMessage::Level_Error);
        const QString text = said->string();
        QVERIFY2(text.startsWith("The autosaved work of session Gig that was not restored could "
                                 "not be removed. "),
            qPrintable(text));
        if (linked) {
            QVERIFY2(text.contains(m_folder
                         + " is a link: no backup is read, written or removed "
                           "through it."),
                qPrintable(text));
        } else {
            for (const QString name : {"Gig.orvi.autosave", "Old.orvi.autosave"}) {
                QVERIFY2(text.contains(backup(name) + ": Permission denied"), qPrintable(text));
                QCOMPARE(text.count(backup(name)), 1);
            }
        }
        QCOMPARE(readFileData(backup("Gig.orvi.autosave")), kNewerWork);
        QCOMPARE(readFileData(backup("Old.orvi.autosave")), kOlderWork);
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QVERIFY(m_document->isAutosaving());
        // Said once: another inspection asks and says nothing more.
        inspect();
        QCOMPARE(messagesAfterEvents(), 2);
    }

    // --- the recovery question ---

    void questionNamesTheSession()
    {
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());

        inspect();

        QApplicationMessage* question = messageNumber(1);
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("Document Recovery"));
        QCOMPARE(question->string(),
            QStringLiteral("An autosaved document from session Gig has been found. \nDo you want "
                           "to restore the document ?"));
        QCOMPARE(question->tag(), 3);
        QCOMPARE(question->level(), QApplicationMessage::Level_Warn);
        QCOMPARE(question->type(), QApplicationMessage::Type_Popup);
        QCOMPARE(question->actions().size(), 2);
        auto* yes = qobject_cast<QApplicationMessageAction*>(question->actions().at(Yes));
        auto* no = qobject_cast<QApplicationMessageAction*>(question->actions().at(No));
        QCOMPARE(yes->title(), QStringLiteral("Yes"));
        QVERIFY(yes->isPreferred());
        QCOMPARE(no->title(), QStringLiteral("No"));
        QVERIFY(no->isCancel());
        QCOMPARE(listed(m_document.data()).size(), 4);
        // Pending: no autosave, and the candidate is not yet the document's backup file.
        QVERIFY(!m_document->isAutosaving());
        QVERIFY(!hasTimer(m_document.data()));
        QVERIFY(m_document->backupFileUrlRef().isEmpty());
    }

    void yesRestoresTheNewestAutosave()
    {
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        m_document->updateChangeCount(ChangeType::ChangeDone);
        QSignalSpy updateData(m_document.data(), &QDocument::updateData);
        inspect();

        messageNumber(1)->executeAction(Yes);

        QCOMPARE(readFileData(path("Gig.orvi")), kNewerWork);
        QCOMPARE(m_document->switches.content, kNewerWork);
        QVERIFY(!m_document->isDocumentEdited());
        QCOMPARE(m_document->changeCount(), 0);
        // Every listed backup is gone, the restored one included; the read wrote a fresh copy.
        QCOMPARE(filesUnder(m_folder), QStringList({"Gig.orvi.lastopened"}));
        QCOMPARE(readFileData(backup("Gig.orvi.lastopened")), kNewerWork);
        QVERIFY(listed(m_document.data()).isEmpty());
        QVERIFY(m_document->isAutosaving());
        QCOMPARE(updateData.count(), 1);
        // No confirmation and no error.
        QCOMPARE(messagesAfterEvents(), 1);
    }

    void noDeletesTheAutosavesOnly()
    {
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        inspect();

        messageNumber(1)->executeAction(No);

        QCOMPARE(filesUnder(m_folder), QStringList({"Gig.orvi.lastopened", "Gig.orvi.lastsaved"}));
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QVERIFY(m_document->isAutosaving());
        m_document->updateChangeCount(ChangeType::ChangeDone);
        QVERIFY(autosaveTimer(m_document.data())->isActive());
        // Answered: not asked again.
        QCOMPARE(m_document->backupFileUrlRef(), QUrl::fromLocalFile(backup("Gig.orvi.autosave")));
        QVERIFY(writeFileData(backup("Old.orvi.autosave"), kOlderWork));
        inspect();
        QCOMPARE(messagesAfterEvents(), 1);
    }

    void noQuestionWithoutAnAutosaveToRecover_data()
    {
        QTest::addColumn<bool>("withAutosave");
        QTest::newRow("copies only") << false;
        QTest::newRow("autosaved in this run") << true;
    }

    void noQuestionWithoutAnAutosaveToRecover()
    {
        QFETCH(bool, withAutosave);
        QVERIFY(openGig());
        QVERIFY(writeFileData(backup("Gig.orvi.lastsaved"), kSaved));
        if (withAutosave) {
            QVERIFY(writeFileData(backup("Gig.orvi.autosave"), kNewerWork));
            m_document->setBackupFileUrl(QUrl::fromLocalFile(backup("Gig.orvi.autosave")));
        }
        m_document->setAutosaving(false);

        inspect();

        QCOMPARE(messagesAfterEvents(), 0);
        QCOMPARE(listed(m_document.data()).size(), withAutosave ? 3 : 2);
        QVERIFY(listedOfKind(m_document.data(), QBackupDocument::LastSavedFile));
        QVERIFY(listedOfKind(m_document.data(), QBackupDocument::LastOpenedFile));
        // On again, whatever it was before.
        QVERIFY(m_document->isAutosaving());
        QVERIFY(hasTimer(m_document.data()));
    }

    // A "temp" copy that holds the file as it is, left by a save that never ended (a killed
    // process), goes at the inspection, with the question still put for the autosave. A copy
    // that differs from the file may hold its last good content and stays; so does the copy of
    // a write still running. Such copies used to stay for ever.
    void staleTemporaryCopiesGoAtTheInspection_data()
    {
        QTest::addColumn<QByteArray>("temporaryContent");
        QTest::addColumn<bool>("duringAWrite");
        QTest::addColumn<bool>("removed");
        QTest::newRow("same as the file") << kSaved << false << true;
        QTest::newRow("differs from the file") << kOlderWork << false << false;
        QTest::newRow("while a write runs") << kSaved << true << false;
    }

    void staleTemporaryCopiesGoAtTheInspection()
    {
        QFETCH(QByteArray, temporaryContent);
        QFETCH(bool, duringAWrite);
        QFETCH(bool, removed);
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        QVERIFY(writeFileData(backup("Gig.orvi.temp"), temporaryContent));
        QVERIFY(writeFileData(backup("Gig.orvi 2.temp"), temporaryContent));

        if (duringAWrite) {
            m_document->switches.beforeWriteToFile = [this](const QString&) { inspect(); };
            QVERIFY(m_document->writeSafelyToURL(QUrl::fromLocalFile(path("Other.orvi")), "orvi",
                QDocument::SaveActionExportAs, nullptr));
        } else {
            inspect();
        }

        QCOMPARE(QFileInfo::exists(backup("Gig.orvi.temp")), !removed);
        QCOMPARE(QFileInfo::exists(backup("Gig.orvi 2.temp")), !removed);
        QCOMPARE(
            listedOfKind(m_document.data(), QBackupDocument::TemporaryFile) != nullptr, !removed);
        QCOMPARE(listed(m_document.data()).size(), removed ? 4 : 6);
        QVERIFY(QFileInfo::exists(backup("Gig.orvi.autosave")));
        QVERIFY(messageNumber(1));
        QCOMPARE(messageNumber(1)->title(), QStringLiteral("Document Recovery"));
    }

    // A pipe put in the document file's place is never opened to compare a "temp" copy with it
    // (that would wait for a writer for ever): the inspection ends, and the copy stays.
    void pipeInTheDocumentsPlaceIsNotRead()
    {
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        QVERIFY(writeFileData(backup("Gig.orvi.temp"), kSaved));
        QVERIFY(QFile::remove(path("Gig.orvi")));
        QCOMPARE(::mkfifo(QFile::encodeName(path("Gig.orvi")).constData(), 0600), 0);

        inspect();

        QVERIFY(QFileInfo::exists(backup("Gig.orvi.temp")));
        QVERIFY(listedOfKind(m_document.data(), QBackupDocument::TemporaryFile));
    }

    // A Save while the question waits keeps the candidate, and asks nothing more; a later Yes
    // restores the chosen autosave, not another backup.
    void pendingQuestionSurvivesASave()
    {
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        inspect();
        QPointer<QApplicationMessage> question = messageNumber(1);
        QVERIFY(question);
        m_document->switches.content = "saved meanwhile";

        m_document->saveDocument();

        QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("saved meanwhile"));
        QCOMPARE(readFileData(backup("Gig.orvi.autosave")), kNewerWork);
        QCOMPARE(readFileData(backup("Old.orvi.autosave")), kOlderWork);
        QCOMPARE(messagesAfterEvents(), 1);
        QVERIFY(!m_document->isAutosaving());
        QVERIFY(!hasTimer(m_document.data()));
        // The list has been rebuilt.
        QCOMPARE(listed(m_document.data()).size(), 4);

        question->executeAction(Yes);

        QCOMPARE(readFileData(path("Gig.orvi")), kNewerWork);
        QCOMPARE(m_document->switches.content, kNewerWork);
        QCOMPARE(filesUnder(m_folder), QStringList({"Gig.orvi.lastopened"}));
        QVERIFY(m_document->isAutosaving());
    }

    void secondInspectionAsksNothingMore()
    {
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        inspect();
        QPointer<QApplicationMessage> question = messageNumber(1);

        inspect();
        inspect();

        QCOMPARE(messagesAfterEvents(), 1);
        QVERIFY(!m_document->isAutosaving());
        question->executeAction(No);
        QCOMPARE(filesUnder(m_folder), QStringList({"Gig.orvi.lastopened", "Gig.orvi.lastsaved"}));
    }

    // The chosen autosave went away before the answer: Yes restores nothing, deletes nothing,
    // and looks again.
    void yesWithTheChosenFileGoneChangesNothing()
    {
        QVERIFY(openGig());
        QVERIFY(leaveEarlierRun());
        inspect();
        QApplicationMessage* question = messageNumber(1);
        QVERIFY(QFile::remove(backup("Gig.orvi.autosave")));

        question->executeAction(Yes);

        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QCOMPARE(readFileData(backup("Old.orvi.autosave")), kOlderWork);
        QCOMPARE(readFileData(backup("Gig.orvi.lastsaved")), kSaved);
        QApplicationMessage* again = messageNumber(2);
        QVERIFY(again);
        QCOMPARE(again->title(), QStringLiteral("Document Recovery"));

        again->executeAction(Yes);
        QCOMPARE(readFileData(path("Gig.orvi")), kOlderWork);
    }

    // --- revert ---

    void revertAsksFirst()
    {
        QVERIFY(openGig());
        QVERIFY(writeFileData(backup("Gig.orvi.lastsaved"), "saved earlier"));
        inspect();
        QBackupDocument* lastSaved
            = listedOfKind(m_document.data(), QBackupDocument::LastSavedFile);
        QVERIFY(lastSaved);
        m_document->updateChangeCount(ChangeType::ChangeDone);

        m_document->revertDocumentToSaved(lastSaved);

        QApplicationMessage* confirmation = messageNumber(1);
        QVERIFY(confirmation);
        QCOMPARE(confirmation->title(), QStringLiteral("Document Restoration"));
        QCOMPARE(confirmation->string(),
            QStringLiteral("Are you sure you want to revert document to Last Saved ?"));
        QCOMPARE(confirmation->tag(), 2);
        QCOMPARE(confirmation->level(), QApplicationMessage::Level_Warn);
        confirmation->executeAction(No);
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QCOMPARE(listed(m_document.data()).size(), 2);
        QVERIFY(m_document->isDocumentEdited());

        m_document->revertDocumentToSaved(lastSaved);
        messageNumber(2)->executeAction(Yes);
        QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("saved earlier"));
        QCOMPARE(m_document->switches.content, QByteArray("saved earlier"));
        QVERIFY(!m_document->isDocumentEdited());
        QCOMPARE(filesUnder(m_folder), QStringList({"Gig.orvi.lastopened"}));
    }

    void revertToNothingDoesNothing()
    {
        QVERIFY(openGig());
        m_document->revertDocumentToSaved(nullptr);
        m_document->revertDocumentToSaved(nullptr, false);
        QCOMPARE(messagesAfterEvents(), 0);
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
    }

    void untitledDocumentCannotRevert()
    {
        m_document = TestDocument::create();
        QVERIFY(m_document);
        m_controller = new RecordingWindowController;
        m_document->addWindowController(m_controller);
        QVERIFY(writeFileData(path("Gig.orvi.lastsaved"), "saved earlier"));
        appendBackup(m_document.data(), QBackupDocument::LastSavedFile, path("Gig.orvi.lastsaved"));

        m_document->revertDocumentToSaved(listed(m_document.data()).first(), false);

        QApplicationMessage* failure = messageNumber(1);
        QVERIFY(failure);
        QCOMPARE(failure->title(), QStringLiteral("Document Restoration Issue"));
        QCOMPARE(failure->level(), QApplicationMessage::Level_Error);
        QVERIFY(!failure->string().isEmpty());
        QCOMPARE(filesUnder(m_dir->path()), QStringList({"Gig.orvi.lastsaved"}));
        QCOMPARE(listed(m_document.data()).size(), 1);
        QVERIFY(m_document->isAutosaving());
    }

    // A revert that fails leaves the user's file and every backup as they were.
    void failedRevertKeepsTheFileAndBackups_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("reader fails") << "reader";
        QTest::newRow("reader fails without record") << "reader without record";
        QTest::newRow("full target") << "full";
        QTest::newRow("missing backup") << "missing";
    }

    void failedRevertKeepsTheFileAndBackups()
    {
        QFETCH(QString, fault);
        QVERIFY(openGig());
        const QByteArray savedCopy(64 * 1024, 'b');
        QVERIFY(writeFileData(backup("Gig.orvi.lastsaved"), savedCopy));
        QVERIFY(writeFileData(backup("Gig.orvi.autosave"), kNewerWork));
        appendBackup(
            m_document.data(), QBackupDocument::LastSavedFile, backup("Gig.orvi.lastsaved"));
        appendBackup(
            m_document.data(), QBackupDocument::LastAutosavedFile, backup("Gig.orvi.autosave"));
        QBackupDocument* lastSaved = listed(m_document.data()).first();
        m_document->updateChangeCount(ChangeType::ChangeDone);
        m_document->switches.failReading = fault == "reader";
        m_document->switches.failReadingWithoutRecord = fault == "reader without record";
        if (fault == "missing")
            QVERIFY(QFile::remove(backup("Gig.orvi.lastsaved")));

        if (fault == "full") {
            FileSizeLimit full(4096);
            QVERIFY(full.isActive());
            m_document->revertDocumentToSaved(lastSaved, false);
        } else {
            m_document->revertDocumentToSaved(lastSaved, false);
        }

        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QCOMPARE(filesUnder(m_dir->path()), QStringList({"Gig.orvi"}));
        if (fault != "missing")
            QCOMPARE(readFileData(backup("Gig.orvi.lastsaved")), savedCopy);
        QCOMPARE(readFileData(backup("Gig.orvi.autosave")), kNewerWork);
        QCOMPARE(readFileData(backup("Gig.orvi.lastopened")), kSaved);
        QCOMPARE(listed(m_document.data()).size(), 2);
        QVERIFY(m_document->isDocumentEdited());
        QVERIFY(m_document->isAutosaving());
        QApplicationMessage* failure = messageNumber(1);
        QVERIFY(failure);
        QCOMPARE(failure->title(), QStringLiteral("Document Restoration Issue"));
        QVERIFY(!failure->string().isEmpty());
    }
};

// Root's rights would remove files from a read-only folder: the tests run as an unprivileged user.
DOCUMENT_TEST_MAIN_UNPRIVILEGED(TestQDocumentRecovery)
#include "tst_qdocument_recovery.moc"
