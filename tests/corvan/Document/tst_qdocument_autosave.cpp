/*
 * Exercises how a document counts its changes, when its autosave timer runs, and what an autosave
 * writes and reports. A change passes through updateChangeCount, which adjusts the count and the
 * unautosaved state and starts or stops a single-shot timer owned by the document. Most tests skip
 * the five-second wait by invoking autosaveDocument directly, then compare file contents, the
 * recorded completions and the state left on the document. Tests set the switches of a
 * TestDocument first, to choose the content, make writing fail or move it to a pool thread.
 * Failures are observed through a recording window controller attached to the document.
 */
#include "DocumentTestSupport.h"
#include "QDocument.h"
#include "RecordingWindowController.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using ChangeType = QDocument::DocumentChangeType;
using ChangeTypes = QDocument::DocumentChangeTypes;

// Test data columns and QFETCH keep their values in QVariant, which needs this flags type
// registered as a metatype.
Q_DECLARE_METATYPE(QDocument::DocumentChangeTypes)

namespace {

// Content of a titled file before the test touches it. Comparing the file with it later shows that
// an autosave written elsewhere left the original alone.
const QByteArray kSaved = "the user's saved show\n";

// Searches by type alone among the direct children, so it relies on the document owning no other
// QTimer directly. Returns null while autosaving is switched off. Look the timer up again after
// switching, since the old one is gone.
QTimer* autosaveTimer(QDocument* document)
{
    return document->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
}

void runAutosave(QDocument* document)
{
    // Calling by name goes through the meta-object, so the method need not be public. The direct
    // connection runs it in the caller's thread before returning, so a synchronous write has
    // finished when this helper returns. An unknown name makes invokeMethod return false and fails
    // the check.
    QVERIFY(QMetaObject::invokeMethod(document, "autosaveDocument", Qt::DirectConnection));
}

} // namespace

class TestQDocumentAutosave : public DocumentTestCase
{
    Q_OBJECT

private slots:
    void initTestCase() { openModule(); }

    // Qt Test calls init and cleanup around each data row as well as each plain test function,
    // whereas initTestCase runs once for the class.
    void init() { makeFolder(); }

    void cleanup() { finishTest(); }

    // --- the change count ---

    void changeKindsMoveTheCount_data()
    {
        // The first two columns are input: the number of changes made beforehand, and the flags
        // passed in the one call under test. The other columns are the expected state after that
        // call.
        QTest::addColumn<int>("start");
        QTest::addColumn<ChangeTypes>("changes");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("unautosaved");
        QTest::addColumn<int>("countSignals");
        QTest::addColumn<bool>("timerRunning");

        const ChangeTypes done = ChangeType::ChangeDone;
        const ChangeTypes undone = ChangeType::ChangeUndone;
        const ChangeTypes cleared = ChangeType::ChangeCleared;
        const ChangeTypes other = ChangeType::ChangeReadOtherContents;
        const ChangeTypes autosaved = ChangeType::ChangeAutosaved;
        const ChangeTypes redone = ChangeType::ChangeRedone;
        const ChangeTypes discardable = ChangeType::ChangeDiscardable;

        QTest::newRow("done at 0") << 0 << done << 1 << true << true << 1 << true;
        QTest::newRow("done at 2") << 2 << done << 3 << true << true << 1 << true;
        QTest::newRow("undone at 2") << 2 << undone << 1 << true << true << 1 << true;
        // Reaching 0 means back at the saved state, so the edited and unautosaved flags drop
        // together and the timer stops.
        QTest::newRow("undone at 1") << 1 << undone << 0 << false << false << 1 << false;
        // The count has a floor of 0: undoing there leaves it at 0 rather than -1, yet the count
        // signal is still sent once.
        QTest::newRow("undone at 0") << 0 << undone << 0 << false << false << 1 << false;
        // Clearing takes the count from 2 to 0 without a count signal, unlike done, undone and
        // redone.
        QTest::newRow("cleared at 2") << 2 << cleared << 0 << false << false << 0 << false;
        QTest::newRow("other contents at 0") << 0 << other << 0 << false << false << 0 << false;
        QTest::newRow("other contents at 2") << 2 << other << 2 << true << true << 0 << true;
        // An autosave is not a save: the count stays 2 and the document stays edited, but nothing
        // is left to autosave, so the timer stops.
        QTest::newRow("autosaved at 2") << 2 << autosaved << 2 << true << false << 0 << false;
        QTest::newRow("redone at 0") << 0 << redone << 1 << true << true << 1 << true;
        QTest::newRow("discardable at 0") << 0 << discardable << 0 << false << false << 0 << false;
        QTest::newRow("discardable at 1") << 1 << discardable << 1 << true << true << 0 << true;
        // An empty set of flags changes neither count nor flags, but the call still evaluates the
        // state: the timer runs and the edited signal is sent.
        QTest::newRow("nothing at 1") << 1 << ChangeTypes() << 1 << true << true << 0 << true;
        // The first matching kind decides.
        QTest::newRow("done and undone") << 1 << (done | undone) << 2 << true << true << 1 << true;
        // Undone wins over cleared: 2 becomes 1, where clearing would have given 0.
        QTest::newRow("undone and cleared")
            << 2 << (undone | cleared) << 1 << true << true << 1 << true;
        QTest::newRow("cleared and autosaved")
            << 2 << (cleared | autosaved) << 0 << false << false << 0 << false;
        // Autosaved wins over redone: the count stays 2, where redoing would have given 3.
        QTest::newRow("autosaved and redone")
            << 2 << (autosaved | redone) << 2 << true << false << 0 << false;
    }

    void changeKindsMoveTheCount()
    {
        QFETCH(int, start);
        QFETCH(ChangeTypes, changes);
        QFETCH(int, count);
        QFETCH(bool, edited);
        QFETCH(bool, unautosaved);
        QFETCH(int, countSignals);
        QFETCH(bool, timerRunning);

        TestDocument document;
        // The starting count is built before the spies exist, so they record the signals of the
        // tested call alone.
        for (int i = 0; i < start; ++i)
            document.updateChangeCount(ChangeType::ChangeDone);
        QSignalSpy countChanged(&document, &QDocument::changeCountChanged);
        QSignalSpy editedChanged(&document, &QDocument::documentEditedChanged);

        document.updateChangeCount(changes);

        QCOMPARE(document.changeCount(), count);
        QCOMPARE(document.isDocumentEdited(), edited);
        // Reads the same state through the property system, so the property's name and getter are
        // covered too.
        QCOMPARE(document.property("isDocumentEdited").toBool(), edited);
        QCOMPARE(document.hasUnautosavedChanges(), unautosaved);
        QCOMPARE(countChanged.count(), countSignals);
        // Also when the flag stays as it was.
        QCOMPARE(editedChanged.count(), 1);
        QTimer* timer = autosaveTimer(&document);
        QVERIFY(timer);
        // In each row the timer is expected to run exactly when unautosaved changes remain.
        QCOMPARE(timer->isActive(), timerRunning);
    }

    void timerIsSingleShotAndRestartedByEachChange()
    {
        TestDocument document;
        QTimer* timer = autosaveTimer(&document);
        QVERIFY(timer);
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 5000);
        QCOMPARE(QDocument::g_kAutosavingInterval, 5000);
        QVERIFY(!timer->isActive());

        document.updateChangeCount(ChangeType::ChangeDone);
        QVERIFY(timer->isActive());
        // A coarse timer may be set up to 5 % off its interval.
        QTRY_VERIFY(timer->remainingTime() < 4600);
        // With less than 4600 ms left, only a restart can bring the remaining time above 4700.
        // Five percent of 5000 is 250, so a fresh coarse timer may start as low as 4750, which
        // leaves 50 ms of slack.
        document.updateChangeCount(ChangeType::ChangeDone);
        QVERIFY(timer->remainingTime() > 4700);

        // Back to the saved state: nothing left to autosave.
        document.updateChangeCount(ChangeType::ChangeUndone);
        // The count goes 2, 1, 0. Only this second undo reaches 0 and stops the timer.
        document.updateChangeCount(ChangeType::ChangeUndone);
        QVERIFY(!timer->isActive());
        // Starting and stopping reuse one timer object; only switching autosaving replaces it.
        QCOMPARE(autosaveTimer(&document), timer);
    }

    // --- switching autosave ---

    void switchingAutosaveReplacesTheTimer()
    {
        TestDocument document;
        QVERIFY(document.isAutosaving());
        QVERIFY(document.preservesVersions());
        QSignalSpy switched(&document, &QDocument::autosavingChanged);

        document.setAutosaving(false);
        QCOMPARE(switched.count(), 1);
        QVERIFY(!document.isAutosaving());
        QVERIFY(!document.preservesVersions());
        QVERIFY(!autosaveTimer(&document));

        // Counted, without a timer.
        document.updateChangeCount(ChangeType::ChangeDone);
        QCOMPARE(document.changeCount(), 1);
        QVERIFY(document.isDocumentEdited());
        // Setting the value it already has sends no signal, so the spy stays at 1.
        document.setAutosaving(false);
        QCOMPARE(switched.count(), 1);

        document.setAutosaving(true);
        QCOMPARE(switched.count(), 2);
        QTimer* timer = autosaveTimer(&document);
        QVERIFY(timer);
        // The change counted while autosaving was off does not start the new timer. The next
        // change does, as the end of this test shows.
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 5000);
        document.setAutosaving(true);
        QCOMPARE(switched.count(), 2);
        QCOMPARE(autosaveTimer(&document), timer);
        // This search is recursive, unlike autosaveTimer, so it would also find a leftover timer
        // deeper in the object tree.
        QCOMPARE(document.findChildren<QTimer*>().size(), 1);

        document.updateChangeCount(ChangeType::ChangeDone);
        QVERIFY(timer->isActive());
    }

    // --- the autosave ---

    // Changes 500 ms apart: one autosave, a full interval after the last of them.
    void autosaveFollowsTheLastChange()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        document->switches.content = "autosaved work";
        QElapsedTimer sinceLastChange;
        // The changes fall at about 0, 500 and 1000 ms. A timer that was not restarted would fire
        // about a second too early for the elapsed check below.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                QTest::qWait(500);
            document->updateChangeCount(ChangeType::ChangeDone);
            sinceLastChange.start();
        }
        QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 0);

        // The default timeout of the QTRY macros is 5 seconds, as long as the interval itself, so
        // a longer one is given.
        QTRY_COMPARE_WITH_TIMEOUT(document->completions.size(), 1, 15000);
        // A coarse timer may fire up to 5 % early.
        QVERIFY(sinceLastChange.elapsed() >= 4700);
        QCOMPARE(document->completions.at(0).saveType, QDocument::SaveActionAutosaveElsewhere);
        QVERIFY(!document->completions.at(0).hasError);
        const QUrl autosave = document->obtainBackupFileUrl();
        QCOMPARE(document->completions.at(0).url, autosave);
        QCOMPARE(readFileData(autosave.toLocalFile()), QByteArray("autosaved work"));
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QCOMPARE(document->backupFileUrlRef(), autosave);
        // The autosave went to a separate file, so the document's own file still lacks the three
        // changes: the count stays 3 and the document stays edited.
        QCOMPARE(document->changeCount(), 3);
        QVERIFY(document->isDocumentEdited());
        QVERIFY(!document->hasUnautosavedChanges());
        QVERIFY(!autosaveTimer(document.data())->isActive());
        QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 1);
    }

    void autosaveWritesTheSessionsAutosaveFile_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("titled") << true << "Gig.orvi.autosave";
        QTest::newRow("untitled") << false << "Untitled.orvi.autosave";
    }

    void autosaveWritesTheSessionsAutosaveFile()
    {
        QFETCH(bool, titled);
        QFETCH(QString, fileName);
        const QSharedPointer<TestDocument> document
            = titled ? open("Gig.orvi", kSaved) : TestDocument::create();
        QVERIFY(document);
        // Set for both rows: the titled document still takes its autosave name from its file, and
        // only the untitled one uses this default.
        document->setDefaultName("Untitled");
        document->switches.content = "autosaved work";
        document->updateChangeCount(ChangeType::ChangeDone);

        runAutosave(document.data());

        const QString autosave = document->backupFolderUrlRef().toLocalFile() + "/" + fileName;
        QCOMPARE(readFileData(autosave), QByteArray("autosaved work"));
        // A successful autosave records where it wrote; after a failed first one this URL stays
        // empty.
        QCOMPARE(document->backupFileUrlRef(), QUrl::fromLocalFile(autosave));
        if (titled)
            QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QVERIFY(!document->hasUnautosavedChanges());
        QCOMPARE(document->changeCount(), 1);
    }

    void autosaveInPlaceWritesOnlyTheDocumentsFile_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::newRow("titled") << true;
        QTest::newRow("untitled") << false;
    }

    void autosaveInPlaceWritesOnlyTheDocumentsFile()
    {
        QFETCH(bool, titled);
        // Changes the defaults shared by the class, so it has to come before the document is made;
        // the content below is set on the one instance.
        TestDocument::defaultSwitches.autosaveInPlace = true;
        // Declared before the document, so the test drops its reference to the document while the
        // controller still exists.
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document
            = titled ? open("Gig.orvi", kSaved) : TestDocument::create();
        QVERIFY(document);
        document->addWindowController(&controller);
        document->switches.content = "autosaved in place";
        document->updateChangeCount(ChangeType::ChangeDone);

        runAutosave(document.data());

        // In place means writing the document's own file. An untitled document has none, so no
        // write is attempted, no completion arrives and the change stays unautosaved.
        if (titled) {
            QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("autosaved in place"));
            QCOMPARE(document->completions.size(), 1);
            QCOMPARE(document->completions.at(0).saveType, QDocument::SaveActionAutosaveInPlace);
            QVERIFY(!document->hasUnautosavedChanges());
        } else {
            QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 0);
            QVERIFY(document->completions.isEmpty());
            QVERIFY(document->hasUnautosavedChanges());
        }
        QVERIFY(!QFileInfo::exists(document->obtainBackupFileUrl().toLocalFile()));
        // Messages can arrive through the event loop, so pending events are handled before
        // concluding that none was reported.
        QCoreApplication::processEvents();
        if (!titled)
            QVERIFY(controller.messages().isEmpty());
    }

    void nothingUnautosavedWritesNothing()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        runAutosave(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);
        // Leaves the count at 1 but clears the unautosaved state, so the second run has an edited
        // document and still nothing to write.
        document->updateChangeCount(ChangeType::ChangeAutosaved);
        runAutosave(document.data());
        QCOMPARE(document->writeToUrlForSaveActionCalls.loadAcquire(), 0);
        QVERIFY(document->completions.isEmpty());
    }

    // A failed autosave keeps the changes as unsaved and unautosaved.
    void failedAutosaveKeepsTheChanges()
    {
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        document->addWindowController(&controller);
        document->switches.failWriting = true;
        document->updateChangeCount(ChangeType::ChangeDone);

        runAutosave(document.data());

        // A failure also ends in a completion, this time carrying an error, so waiting for
        // completions works for both outcomes.
        QCOMPARE(document->completions.size(), 1);
        QVERIFY(document->completions.at(0).hasError);
        QCOMPARE(document->changeCount(), 1);
        QVERIFY(document->isDocumentEdited());
        QVERIFY(document->hasUnautosavedChanges());
        QVERIFY(document->backupFileUrlRef().isEmpty());
        QTRY_COMPARE(controller.messages().size(), 1);
        QCOMPARE(controller.lastMessage()->title(), QStringLiteral("Saving Issue"));
    }

    // The inspection after the failed autosave starts the countdown again: the autosave is
    // tried until it succeeds, each failure reported anew.
    void failedAutosaveIsTriedAgain()
    {
        RecordingWindowController controller;
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        document->addWindowController(&controller);
        document->switches.failWriting = true;
        document->switches.content = "autosaved at last";
        document->updateChangeCount(ChangeType::ChangeDone);

        runAutosave(document.data());
        QTimer* timer = autosaveTimer(document.data());
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        // Nearly the full 5000 ms remains, so the countdown was started afresh by the failed
        // attempt.
        QVERIFY(timer->remainingTime() > 4700);

        runAutosave(document.data());
        QTRY_COMPARE(controller.messages().size(), 2);
        QVERIFY(autosaveTimer(document.data())->isActive());

        document->switches.failWriting = false;
        runAutosave(document.data());
        // Two failed attempts and one successful one. The success stops the timer and adds no
        // message, so the controller stays at two.
        QCOMPARE(document->completions.size(), 3);
        QVERIFY(!document->completions.last().hasError);
        QCOMPARE(readFileData(document->obtainBackupFileUrl().toLocalFile()),
            QByteArray("autosaved at last"));
        QVERIFY(!autosaveTimer(document.data())->isActive());
        QCOMPARE(controller.messages().size(), 2);
    }

    // An edit made while the autosave is written on the pool is not taken for autosaved: the
    // completion leaves it unautosaved, the countdown runs a full interval, and its end writes
    // the edit.
    void editDuringAPoolAutosaveIsWrittenByTheNext()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        document->switches.asynchronousWriting = true;
        document->switches.content = "edit 1";
        QSemaphore writing;
        QSemaphore release;
        // Runs on the writing thread: it signals that the write has begun, then blocks until the
        // test lets it go on. Both semaphores start empty and are captured by reference, so the
        // hook must not be called after the test body ends.
        document->switches.beforeWriteToFile = [&](const QString&) {
            writing.release();
            release.acquire();
        };
        document->updateChangeCount(ChangeType::ChangeDone);

        runAutosave(document.data());
        // Blocks the document's thread until the pool thread is inside the hook. This needs
        // asynchronous writing: on the same thread the hook would wait for a release that never
        // comes.
        writing.acquire();
        // Lands between the start of the write and its completion. The count becomes 2 while the
        // file receives only the first edit.
        document->updateChangeCount(ChangeType::ChangeDone);
        release.release();

        QTRY_COMPARE(document->completions.size(), 1);
        const QString autosave = document->obtainBackupFileUrl().toLocalFile();
        QCOMPARE(readFileData(autosave), QByteArray("edit 1"));
        QCOMPARE(document->changeCount(), 2);
        QVERIFY(document->hasUnautosavedChanges());
        QTimer* timer = autosaveTimer(document.data());
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        // The bound is looser than 4700 because QTRY_COMPARE polls, so some time may pass between
        // the completion and this check.
        QVERIFY(timer->remainingTime() > 4000);

        // No write runs: the switches are the document's thread's alone again.
        document->switches.beforeWriteToFile = nullptr;
        document->switches.content = "edit 2";
        // Emits the timer's signal by name to run what is connected to it without waiting five
        // seconds. Emitting does not stop the timer; it is the finished autosave that leaves it
        // inactive below.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QTRY_COMPARE(document->completions.size(), 2);
        QCOMPARE(readFileData(autosave), QByteArray("edit 2"));
        QVERIFY(!document->hasUnautosavedChanges());
        QVERIFY(!autosaveTimer(document.data())->isActive());
    }

    // A change made before the autosave started is in what it wrote.
    void autosaveOnThePoolClearsWhatItWrote()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        document->switches.asynchronousWriting = true;
        document->switches.content = "both edits";
        // Both edits precede the write, in contrast to the previous test, so the completion may
        // clear the unautosaved state. The count still stays 2.
        document->updateChangeCount(ChangeType::ChangeDone);
        document->updateChangeCount(ChangeType::ChangeDone);

        runAutosave(document.data());

        QTRY_COMPARE(document->completions.size(), 1);
        QVERIFY(!document->hasUnautosavedChanges());
        QVERIFY(!autosaveTimer(document.data())->isActive());
        QCOMPARE(document->changeCount(), 2);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included here, after
// the class definition.
DOCUMENT_TEST_MAIN(TestQDocumentAutosave)
#include "tst_qdocument_autosave.moc"
