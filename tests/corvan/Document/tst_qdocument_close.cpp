/*
 * Tests how a document closes: how window controllers are adopted and dropped, when the save
 * question is asked, and what each answer does to windows, files and the closed signal. A test
 * creates an untitled document or opens Gig.orvi, attaches recording controllers, starts the close
 * through close, canCloseDocument or a window's own closing, and then checks counters, signals and
 * the files on disk. The question reaches the controllers through the event loop and is answered
 * by executing one of its actions. Removed controllers are deleted later, so pending deletions
 * must be flushed before a pointer is expected to be null. A test that leaves controllers adopted
 * has to release them, because they hold the document.
 */
#include "CorvanConstants.h"
#include "DocumentTestSupport.h"
#include "QApplicationMessage.h"
#include "QDocument.h"
#include "RVFileUtils.h"
#include "RecordingWindowController.h"

#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

using ChangeType = QDocument::DocumentChangeType;

namespace {

// The content Gig.orvi is opened with. Tests read the file back and compare it with this to prove
// that an answer did not write to the document.
const QByteArray kSaved = "the user's saved show\n";

// The values are positions in the message's action list, so they must keep the order Cancel, No,
// Yes that questionHasItsTextsAndActions checks. Yes is 2 and therefore picks actions().at(2).
enum Answer { Cancel = 0, No = 1, Yes = 2 };

// Runs deletions requested with deleteLater at a point the test chooses. They would otherwise wait
// for the event loop, and a QPointer check made right after a removal would still see the object.
void flushDeferredDeletes()
{
    // A null receiver means every object with such an event posted in this thread. Naming the
    // event type leaves other posted events, such as queued calls, in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// A window controller that counts the receivers of its closed signal and touches itself after
// announcing that its window has closed.
class ProbeController : public RecordingWindowController
{
    Q_OBJECT

public:
    using RecordingWindowController::RecordingWindowController;

    // QObject::receivers is protected, so a subclass has to expose it. It counts connections, not
    // distinct receivers: a document connected twice would show as 2.
    int closedReceivers() const { return receivers(SIGNAL(closed())); }

    // Writes to a member once closeWindow has returned. If the document deleted the controller
    // while handling closed, this append would use freed memory, so the method checks that
    // deletion is put off.
    void closeWindowAndCarryOn()
    {
        closeWindow();
        m_afterClose.append(QStringLiteral("still here"));
    }

private:
    QStringList m_afterClose;
};

// An application object that closes every document before it quits.
class Requester : public QObject
{
    Q_OBJECT

signals:
    // The cancel test attaches its own receiver to this signal and emits it after the answer,
    // which shows whether the document has disconnected a waiting requester.
    void allDocumentClosed();
};

// Qt Test runs a slot with a _data partner once for each row, with init before and cleanup after
// each run, so no row may depend on what an earlier one left behind.
class TestQDocumentClose : public DocumentTestCase
{
    Q_OBJECT

private:
    // An open window of the document; the document owns it.
    template<typename Controller = RecordingWindowController>
    static Controller* openWindow(QDocument* document)
    {
        // The document is passed as the parent, and adoption follows separately in the next step.
        // Parenthood alone is not enough, as closeWithClosedWindowsFinishesAtOnce also adds a
        // controller that already has its parent.
        auto* controller = new Controller(document);
        document->addWindowController(controller);
        // Only a shown window counts as open. An adopted controller that was never shown leaves
        // getOpenWindowControllerCount at 0, and close does not wait for it.
        controller->showWindow();
        return controller;
    }

    // Drops the controllers still adopted, which hold the document.
    static void release(QDocument* document, const QList<QCoreWindowController*>& controllers)
    {
        // Walks the caller's list and not one kept by the document, so the removals cannot disturb
        // the loop.
        for (QCoreWindowController* controller : controllers)
            document->removeWindowController(controller);
        // Removal only schedules the deletion. Flushing here destroys the controllers before the
        // caller's shared pointer goes out of scope.
        flushDeferredDeletes();
    }

    // The close question, once it has reached the controller.
    static QApplicationMessage* question(RecordingWindowController* controller)
    {
        // canCloseDocument returns before the message is delivered, so this runs the event loop
        // until the controller has recorded one. It gives null if none comes within the default
        // time limit of qWaitFor.
        if (!QTest::qWaitFor([controller]() { return controller->lastMessage() != nullptr; }))
            return nullptr;
        return controller->lastMessage();
    }

private slots:
    void initTestCase() { openModule(WithDocumentActions); }

    void init() { makeFolder(); }

    // Qt Test calls this after a failed test too, so it also tidies up where a failing check
    // returned before release was reached.
    void cleanup()
    {
        flushDeferredDeletes();
        // The registry is static and outlives the test. A factory left in it would make the empty
        // registry row find a prototype.
        QCoreWindowController::g_windowControllerPrototypes.clear();
        finishTest();
    }

    // --- making, adopting and dropping controllers ---

    void makeWindowControllersUsesTheRegistry_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::newRow("registered") << true;
        QTest::newRow("empty registry") << false;
    }

    // makeWindowControllers has to return an adopted controller in both rows. The registry decides
    // only its class: with the factory inserted it is a RecordingWindowController, without it some
    // other controller.
    void makeWindowControllersUsesTheRegistry()
    {
        QFETCH(bool, registered);
        if (registered) {
            // The key is the class name the document looks up, while the factory returns the
            // recording class. The cast below can thus tell whether the registry was used.
            QCoreWindowController::g_windowControllerPrototypes.insert(
                "RVWindowController", [](QObject* parent) -> QCoreWindowController* {
                    return new RecordingWindowController(parent);
                });
        }
        const QSharedPointer<TestDocument> document = TestDocument::create();

        QCoreWindowController* controller = document->makeWindowControllers();

        QVERIFY(controller);
        QCOMPARE(bool(qobject_cast<RecordingWindowController*>(controller)), registered);
        QCOMPARE(controller->parent(), document.data());
        QCOMPARE(controller->document(), document.data());
        // The static cast gives both sides the same pointer type, which QCOMPARE needs. The
        // controller can hand out shared ownership of its document and not just a plain pointer.
        QCOMPARE(controller->sharedDocument(), document.staticCast<QDocument>());
        release(document.data(), {controller});
    }

    // Adoption happens once per controller: the second call and the null call change nothing. The
    // controller starts without a parent, so its document can only come from addWindowController.
    void addingTwiceAdoptsOnce()
    {
        const QSharedPointer<TestDocument> document = TestDocument::create();
        auto* controller = new ProbeController;
        QSignalSpy documentChanged(controller, &QCoreWindowController::documentChanged);

        document->addWindowController(controller);
        document->addWindowController(controller);
        document->addWindowController(nullptr);

        QCOMPARE(documentChanged.count(), 1);
        // A second connection would make the document handle one closing twice, so the count of
        // signals alone would not be enough.
        QCOMPARE(controller->closedReceivers(), 1);
        QCOMPARE(controller->document(), document.data());
        release(document.data(), {controller});
    }

    void removingDeletesTheControllerLater_data()
    {
        QTest::addColumn<bool>("adopted");
        QTest::newRow("adopted") << true;
        QTest::newRow("never adopted") << false;
    }

    // Removal schedules the deletion of whatever controller it is given, even one the document
    // never adopted. A caller must therefore not go on using a controller after passing it here.
    void removingDeletesTheControllerLater()
    {
        QFETCH(bool, adopted);
        const QSharedPointer<TestDocument> document = TestDocument::create();
        QPointer<RecordingWindowController> controller = new RecordingWindowController;
        if (adopted)
            document->addWindowController(controller);

        document->removeWindowController(controller);
        // Passing null is allowed and has no effect.
        document->removeWindowController(nullptr);

        // Between removal and the flush the object still exists but has already lost its document.
        // That gap is what lets code inside the controller finish its own call.
        QVERIFY(controller);
        QVERIFY(!controller->document());
        QCOMPARE(document->getOpenWindowControllerCount(), 0);
        flushDeferredDeletes();
        QVERIFY(!controller);
    }

    // A controller that touches itself after emitting closed survives its removal.
    void controllerClosingAloneMayCarryOn()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        QPointer<ProbeController> first = openWindow<ProbeController>(document.data());
        QPointer<RecordingWindowController> second = openWindow(document.data());
        QCOMPARE(document->getOpenWindowControllerCount(), 2);
        QSignalSpy closed(document.data(), &QDocument::closed);
        QSignalSpy aboutToClose(document.data(), &QDocument::aboutToClose);

        // With two windows open, closing one takes the count from 2 to 1. The document drops that
        // controller but stays open, so neither aboutToClose nor closed may be emitted yet.
        first->closeWindowAndCarryOn();

        QCOMPARE(document->getOpenWindowControllerCount(), 1);
        QVERIFY(!first->document());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(aboutToClose.count(), 0);
        flushDeferredDeletes();
        QVERIFY(!first);
        QVERIFY(second);
        QCOMPARE(second->document(), document.data());

        // The last window closes the document.
        second->closeWindow();
        QCOMPARE(aboutToClose.count(), 1);
        QCOMPARE(closed.count(), 1);
        // The signal carries the document itself as a shared pointer, so a receiver can tell which
        // document closed and can keep it alive.
        QCOMPARE(closed.at(0).at(0).value<QSharedPointer<QDocument>>(),
            document.staticCast<QDocument>());
        QCOMPARE(document->getOpenWindowControllerCount(), 0);
        flushDeferredDeletes();
        QVERIFY(!second);
    }

    void showWindowsShowsEachController()
    {
        const QSharedPointer<TestDocument> document = TestDocument::create();
        auto* first = new RecordingWindowController;
        auto* second = new RecordingWindowController;
        document->addWindowController(first);
        document->addWindowController(second);
        // Both controllers are adopted but not yet shown, so the count of open windows is 0 here
        // and 2 after showWindows.
        QCOMPARE(document->getOpenWindowControllerCount(), 0);

        document->showWindows();

        QCOMPARE(first->showCount(), 1);
        QCOMPARE(second->showCount(), 1);
        QCOMPARE(document->getOpenWindowControllerCount(), 2);
        release(document.data(), {first, second});
    }

    // --- close ---

    // Windows already closed report at once: the close completes before close returns.
    void closeWithClosedWindowsFinishesAtOnce()
    {
        const QSharedPointer<TestDocument> document = TestDocument::create();
        // One controller has the document as its parent before adoption and the other has none.
        // Both must end up deleted, so the clean-up does not depend on how a controller was
        // constructed.
        QPointer<RecordingWindowController> first = new RecordingWindowController(document.data());
        QPointer<RecordingWindowController> second = new RecordingWindowController;
        document->addWindowController(first);
        document->addWindowController(second);
        QStringList order;
        connect(document.data(), &QDocument::aboutToClose, [&order]() { order << "aboutToClose"; });
        connect(document.data(), &QDocument::closed, [&order]() { order << "closed"; });

        document->close();

        // A single list filled by both signals records their order, which two separate spies would
        // not show.
        QCOMPARE(order, QStringList({"aboutToClose", "closed"}));
        // Neither window was shown, so the document completes the close without asking either of
        // them to close.
        QCOMPARE(first->closeCount(), 0);
        QCOMPARE(second->closeCount(), 0);
        flushDeferredDeletes();
        QVERIFY(!first);
        QVERIFY(!second);
    }

    void closeWaitsForOpenWindows()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        QPointer<RecordingWindowController> open = openWindow(document.data());
        // In this mode the window is told to close but reports it only later through the event
        // loop. That separates the request from its completion, which the checks after close rely
        // on.
        open->setCloseMode(RecordingWindowController::CloseLater);
        // This controller is never shown. It must not hold up the close, yet it has to be dropped
        // together with the open one.
        QPointer<RecordingWindowController> closedWindow
            = new RecordingWindowController(document.data());
        document->addWindowController(closedWindow);
        // The last-saved copy goes when the document closes; the others stay.
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        QVERIFY(writeFileData(folder + "/Gig.orvi.lastsaved", "saved"));
        QVERIFY(writeFileData(folder + "/Gig.orvi.autosave", "autosaved"));
        // QQmlListProperty is a set of function pointers, so its append and count calls need the
        // property's own address as their first argument.
        QQmlListProperty<QBackupDocument> backups = document->getBackupDocuments();
        backups.append(&backups,
            new QBackupDocument(QBackupDocument::LastAutosavedFile,
                QUrl::fromLocalFile(folder + "/Gig.orvi.autosave"), QDateTime::currentDateTime()));
        backups.append(&backups,
            new QBackupDocument(QBackupDocument::LastSavedFile,
                QUrl::fromLocalFile(folder + "/Gig.orvi.lastsaved"), QDateTime::currentDateTime()));
        QSignalSpy closed(document.data(), &QDocument::closed);

        document->close();

        // The window has been asked to close once, but closed must wait for its report. The QTRY
        // check below then runs the event loop until that report arrives.
        QCOMPARE(open->closeCount(), 1);
        QCOMPARE(closed.count(), 0);
        QTRY_COMPARE(closed.count(), 1);
        // The list is emptied entirely, though only the file of the LastSavedFile entry is
        // deleted. The autosave file stays on disk without its entry.
        QCOMPARE(backups.count(&backups), 0);
        QCOMPARE(filesUnder(folder), QStringList({"Gig.orvi.autosave", "Gig.orvi.lastopened"}));
        flushDeferredDeletes();
        QVERIFY(!open);
        QVERIFY(!closedWindow);
    }

    void closeWithoutWindowsFinishesAtOnce()
    {
        const QSharedPointer<TestDocument> document = TestDocument::create();
        QSignalSpy closed(document.data(), &QDocument::closed);
        document->close();
        QCOMPARE(closed.count(), 1);
    }

    // The owner releases the document on closed, in the middle of the document's own calls.
    void ownerReleasingOnClosedIsSafe_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("close") << "close";
        QTest::newRow("last window") << "last window";
        QTest::newRow("no") << "no";
        QTest::newRow("yes") << "yes";
    }

    // The closed handler gives up the last outside reference while the document is still inside
    // the call that emitted the signal. The document must survive until that call has returned and
    // must be gone straight afterwards, whichever of the four routes led there.
    void ownerReleasingOnClosedIsSafe()
    {
        QFETCH(QString, route);
        QSharedPointer<TestDocument> owner = open("Gig.orvi", kSaved);
        QVERIFY(owner);
        // A QPointer watches the document without owning it, so it shows the moment of destruction
        // without putting it off.
        QPointer<TestDocument> document = owner.data();
        QPointer<RecordingWindowController> controller = openWindow(owner.data());
        int closedCount = 0;
        connect(owner.data(), &QDocument::closed, [&owner, &closedCount]() {
            ++closedCount;
            // Counting comes first and the reset second. From here on no reference held by the
            // test keeps the document alive.
            owner.reset();
        });
        if (route == "no" || route == "yes") {
            // An unedited document would close without a question, so the two answer routes need a
            // change first.
            owner->updateChangeCount(ChangeType::ChangeDone);
            QVERIFY(!owner->canCloseDocument(QVariant()));
            QPointer<QApplicationMessage> message = question(controller);
            QVERIFY(message);
            message->executeAction(route == "no" ? No : Yes);
            // The message is a child of the document, so it must be gone as well once
            // executeAction has returned.
            QVERIFY(!message);
        } else if (route == "close") {
            owner->close();
        } else {
            controller->closeWindow();
        }

        QCOMPARE(closedCount, 1);
        QVERIFY(!owner);
        // The controller no longer holds it.
        QVERIFY(!document);
        flushDeferredDeletes();
        QVERIFY(!controller);
    }

    // --- the close question ---

    void uneditedDocumentClosesWithoutQuestion()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        RecordingWindowController* first = openWindow(document.data());

        QVERIFY(document->canCloseDocument(QVariant()));
        // This is the document's only window, so closing it would close the document. It may still
        // go at once because nothing is unsaved.
        QVERIFY(document->shouldCloseWindowController(first));
        // Messages arrive through the event loop. Without this step the list would be empty even
        // if a question had been sent.
        QCoreApplication::processEvents();
        QVERIFY(first->messages().isEmpty());
        release(document.data(), {first});
    }

    void questionHasItsTextsAndActions()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        RecordingWindowController* first = openWindow(document.data());
        RecordingWindowController* second = openWindow(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);

        QVERIFY(!document->canCloseDocument(QVariant()));

        QApplicationMessage* message = question(first);
        QVERIFY(message);
        // Both windows receive the same message object, not a copy each, so answering it in one
        // window answers it for both. The second delivery may come a little later, hence the
        // retry.
        QTRY_COMPARE(second->lastMessage(), message);
        QCOMPARE(first->messages().size(), 1);
        QCOMPARE(message->parent(), document.data());
        QCOMPARE(message->title(), QStringLiteral("Close Confirmation"));
        // The text names the document without its extension: Gig.orvi appears as Gig.
        QCOMPARE(message->string(), QStringLiteral("Do you want to save your changes to Gig"));
        QCOMPARE(message->tag(), 1);
        QCOMPARE(message->level(), QApplicationMessage::Level_Warn);
        QCOMPARE(message->type(), QApplicationMessage::Type_Popup);
        QCOMPARE(message->options(),
            QApplicationMessage::AppMessageOptions(QApplicationMessage::Option_NoTrayIconMessage));
        QStringList titles;
        QList<int> styles;
        for (QObject* object : message->actions()) {
            auto* action = qobject_cast<QApplicationMessageAction*>(object);
            QVERIFY(action);
            QVERIFY(action->isEnabled());
            QCOMPARE(action->autoTriggerInterval(), -1);
            QCOMPARE(action->parent(), message);
            titles << action->title();
            styles << int(action->style());
        }
        QCOMPARE(titles, QStringList({"Cancel", "No", "Yes"}));
        QCOMPARE(styles,
            QList<int>({QApplicationMessageAction::QAlertActionStyleCancel,
                QApplicationMessageAction::QAlertActionStyleDefault,
                QApplicationMessageAction::QAlertActionStylePreferred}));
        // Ties the Answer enum to the list: position 2 must be the preferred action, or
        // executeAction(Yes) in the other tests would run a different one.
        QCOMPARE(message->preferredAction(), message->actions().at(Yes));
        release(document.data(), {first, second});
    }

    // One window of two closes without asking; the last one asks.
    void shouldCloseWindowControllerAsksForTheLastWindow()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        RecordingWindowController* first = openWindow(document.data());
        RecordingWindowController* second = openWindow(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);

        QVERIFY(document->shouldCloseWindowController(first));
        // Gives a question time to arrive before the test concludes that none was sent.
        QCoreApplication::processEvents();
        QVERIFY(first->messages().isEmpty());

        // With this flag, closing this one window means closing the whole document. The same call
        // that returned true a moment ago now returns false and asks, although the second window
        // is still open.
        first->setShouldCloseDocument(true);
        QVERIFY(!document->shouldCloseWindowController(first));
        QVERIFY(question(first));
        release(document.data(), {first, second});
    }

    void cancelReleasesALiveRequester_data()
    {
        QTest::addColumn<QString>("requesterState");
        QTest::newRow("live") << "live";
        QTest::newRow("destroyed") << "destroyed";
        QTest::newRow("no requester") << "none";
    }

    // Cancel has to free a requester that is waiting for all documents to close. The rows cover a
    // requester that still exists, one destroyed while the question was open, and a question asked
    // without any.
    void cancelReleasesALiveRequester()
    {
        QFETCH(QString, requesterState);
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        RecordingWindowController* controller = openWindow(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);
        QPointer<Requester> requester = new Requester;
        int waiting = 0;
        connect(requester.data(), &Requester::allDocumentClosed, [&waiting]() { ++waiting; });
        // The variant must hold a QObject pointer, the type named by the cast. A Requester pointer
        // would be stored under its own type. The last row passes an empty variant.
        const QVariant context = requesterState == "none"
            ? QVariant()
            : QVariant::fromValue(static_cast<QObject*>(requester.data()));
        QSignalSpy closed(document.data(), &QDocument::closed);

        QVERIFY(!document->canCloseDocument(context));
        QApplicationMessage* message = question(controller);
        QVERIFY(message);
        // The requester is destroyed between question and answer, so the document must not follow
        // a pointer it took when the question was asked.
        if (requesterState == "destroyed")
            delete requester;

        message->executeAction(Cancel);

        if (requesterState == "live") {
            emit requester->allDocumentClosed();
            // The test's own receiver was connected before the question, so a count of 0 means
            // that Cancel cut the signal's connections. The requester therefore no longer carries
            // on as if all documents had closed.
            QCOMPARE(waiting, 0);
            // Requester declares no such property, so a valid value can only be a dynamic one set
            // by the document on Cancel.
            QCOMPARE(requester->property("canShowWindow"), QVariant(true));
        } else if (requester) {
            // The requester exists but was not passed as context. Its connection still works,
            // giving 1, and the property was never set.
            emit requester->allDocumentClosed();
            QCOMPARE(waiting, 1);
            QVERIFY(!requester->property("canShowWindow").isValid());
        }
        // Cancel changes nothing about the document: it stays edited, its window stays open and
        // the file keeps its saved content.
        QVERIFY(document->isDocumentEdited());
        QCOMPARE(controller->closeCount(), 0);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        // In the destroyed row the QPointer is already null, and deleting null does nothing.
        delete requester;
        release(document.data(), {controller});
    }

    // No on a titled document removes its autosave file only.
    void noOnATitledDocumentRemovesItsAutosave()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        QPointer<RecordingWindowController> controller = openWindow(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        QVERIFY(writeFileData(folder + "/Gig.orvi.autosave", "autosaved"));
        QVERIFY(writeFileData(folder + "/Gig.orvi.lastsaved", "saved"));
        QSignalSpy closed(document.data(), &QDocument::closed);

        QVERIFY(!document->canCloseDocument(QVariant()));
        question(controller)->executeAction(No);

        // The last-saved file is only written to disk here and not appended to the document's
        // backup list as in closeWaitsForOpenWindows, and it stays.
        QCOMPARE(filesUnder(folder), QStringList({"Gig.orvi.lastopened", "Gig.orvi.lastsaved"}));
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        QCOMPARE(controller->closeCount(), 1);
        QVERIFY(controller->shouldCloseDocument());
        QCOMPARE(closed.count(), 1);
        // No discards the changes by closing, not by clearing the flag, so the document still
        // counts as edited after closed.
        QVERIFY(document->isDocumentEdited());
    }

    // No on an untitled document removes its own backup folder, never one named after it.
    void noOnAnUntitledDocumentRemovesOnlyItsOwnFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Untitled";
        QTest::newRow("parent folder") << "../x";
        QTest::newRow("two levels") << "../../x";
        QTest::newRow("empty") << "";
    }

    // The default name is free text and may contain path steps. The folder to remove must never be
    // worked out from it, so files are planted where such a name would lead: ../x joined to the
    // backups path and given the autosave ending is exactly the file written above the sessions.
    void noOnAnUntitledDocumentRemovesOnlyItsOwnFolder()
    {
        QFETCH(QString, name);
        const QSharedPointer<TestDocument> document = TestDocument::create();
        QVERIFY(document);
        document->setDefaultName(name);
        QPointer<RecordingWindowController> controller = openWindow(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);
        const QString backups = CorvanConstants::qBackupsPath(nullptr);
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        // Whatever the name, the session folder lies directly inside the backups folder. Were it
        // deeper or elsewhere, the planted files would not surround it as intended.
        QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(backups).absoluteFilePath());
        QVERIFY(writeFileData(document->obtainBackupFileUrl().toLocalFile(), "autosaved"));
        // A file the document did not make itself. It goes too, because No removes the whole
        // session folder and not just the autosave.
        QVERIFY(writeFileData(folder + "/notes", "mine"));
        QVERIFY(writeFileData(backups + "/OTHER-SESSION/Show.orvi.autosave", "other work"));
        QVERIFY(writeFileData(backups + "/x.orvi.autosave", "beside the sessions"));
        QVERIFY(writeFileData(backups + "/../x.orvi.autosave", "above the sessions"));
        QVERIFY(writeFileData(backups + "/../../x.orvi.autosave", "further up"));
        QSignalSpy closed(document.data(), &QDocument::closed);

        QVERIFY(!document->canCloseDocument(QVariant()));
        question(controller)->executeAction(No);

        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(
            readFileData(backups + "/OTHER-SESSION/Show.orvi.autosave"), QByteArray("other work"));
        QCOMPARE(readFileData(backups + "/x.orvi.autosave"), QByteArray("beside the sessions"));
        QCOMPARE(readFileData(backups + "/../x.orvi.autosave"), QByteArray("above the sessions"));
        QCOMPARE(readFileData(backups + "/../../x.orvi.autosave"), QByteArray("further up"));
        QCOMPARE(closed.count(), 1);
        // The planted files lie outside the session folder and survive the close, so the test
        // removes them itself. Checking each removal also confirms that they were still there.
        QVERIFY(RVFileUtils::removeDir(backups + "/OTHER-SESSION"));
        QVERIFY(QFile::remove(backups + "/x.orvi.autosave"));
        QVERIFY(QFile::remove(backups + "/../x.orvi.autosave"));
        QVERIFY(QFile::remove(backups + "/../../x.orvi.autosave"));
    }

    // No removes the session's own folder and nothing it links to: a link in the folder's place
    // goes as a link (the folder it pointed to used to be emptied), and so does a link inside it.
    void noOnAnUntitledDocumentLeavesLinkedFilesAlone_data()
    {
        QTest::addColumn<bool>("folderIsLink"); // else a link inside the session's folder
        QTest::newRow("session folder is a link") << true;
        QTest::newRow("link inside the session folder") << false;
    }

    // Removal must treat a link as an entry to delete and not as a folder to enter. The files
    // under elsewhere stand in for data that merely happens to be linked, and both must keep their
    // content.
    void noOnAnUntitledDocumentLeavesLinkedFilesAlone()
    {
        QFETCH(bool, folderIsLink);
        const QSharedPointer<TestDocument> document = TestDocument::create();
        QVERIFY(document);
        document->setDefaultName("Untitled");
        QPointer<RecordingWindowController> controller = openWindow(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);
        const QString elsewhere = path("elsewhere");
        QVERIFY(writeFileData(elsewhere + "/one.txt", "one"));
        QVERIFY(writeFileData(elsewhere + "/sub/two.txt", "two"));
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        if (folderIsLink) {
            // The link takes the place of the session folder, so only the parent is created.
            // QFile::link fails if something already exists under the link's name.
            QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
            QVERIFY(QFile::link(elsewhere, folder));
        } else {
            // Writing the autosave first makes the session folder a real one, which then holds
            // both the file and the link.
            QVERIFY(writeFileData(document->obtainBackupFileUrl().toLocalFile(), "autosaved"));
            QVERIFY(QFile::link(elsewhere, folder + "/linked"));
        }

        QVERIFY(!document->canCloseDocument(QVariant()));
        question(controller)->executeAction(No);

        // exists follows a link and is false for one whose target is gone, so that check alone
        // could miss a link left behind. isSymLink looks at the entry itself.
        QVERIFY(!QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink());
        QCOMPARE(filesUnder(elsewhere), QStringList({"one.txt", "sub/two.txt"}));
        QCOMPARE(readFileData(elsewhere + "/one.txt"), QByteArray("one"));
        QCOMPARE(readFileData(elsewhere + "/sub/two.txt"), QByteArray("two"));
    }

    // An autosave held on the pool while the document's state is thrown away: "No" to the
    // close question, or the last owner letting go of a titled document whose session folder
    // is removed meanwhile. Released afterwards, the write writes nothing and makes no folder.
    // It used to make the session folder again and leave its autosave there, which the next
    // start offered to restore.
    void heldPoolAutosaveWritesNothingOnceThrownAway_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<bool>("answerNo"); // else released, its session folder removed
        QTest::newRow("No, untitled") << false << true;
        QTest::newRow("No, titled") << true << true;
        QTest::newRow("released, session folder removed") << true << false;
    }

    // Holds an autosave just before it writes, throws the state away, then lets the write go on.
    // The order is fixed by two semaphores and not by delays: the writer announces that it has
    // arrived, and the test decides when it may continue.
    void heldPoolAutosaveWritesNothingOnceThrownAway()
    {
        QFETCH(bool, titled);
        QFETCH(bool, answerNo);
        QSharedPointer<TestDocument> document
            = titled ? open("Gig.orvi", kSaved) : TestDocument::create();
        QVERIFY(document);
        document->setDefaultName("Untitled");
        document->switches.asynchronousWriting = true;
        QPointer<RecordingWindowController> controller = openWindow(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);
        const QString folder = document->backupFolderUrlRef().toLocalFile();
        const QString autosave = document->obtainBackupFileUrl().toLocalFile();
        QSemaphore writing;
        QSemaphore proceed;
        // Runs where the write is about to start, on a pool thread. The lambda refers to the two
        // local semaphores, so they must outlive the write. The time limit lets the thread go on
        // even if a failed check ends the test before proceed is released.
        document->switches.beforeWriteToFile = [&](const QString&) {
            writing.release();
            proceed.tryAcquire(1, kWriteHoldLimitMs);
        };
        const QPointer<TestDocument> alive = document.data();

        // Calls the method by name through the meta object. The result is false if no such method
        // can be invoked, so a renamed slot fails here and not in a later wait.
        QVERIFY(QMetaObject::invokeMethod(document.data(), "autosaveDocument"));
        // From here on the write is known to be under way but held, so what follows really happens
        // in the middle of it.
        QVERIFY(writing.tryAcquire(1, kWriteHoldLimitMs));
        if (answerNo) {
            QVERIFY(!document->canCloseDocument(QVariant()));
            question(controller)->executeAction(No);
            QVERIFY(!QFileInfo::exists(autosave));
        } else {
            // The controller holds the document, so it has to go first. Otherwise the reset below
            // would not be the last owner letting go.
            release(document.data(), {controller});
            QVERIFY(RVFileUtils::removeDir(folder));
        }
        // The owner lets go on closed; the document stays until its write has completed.
        document.reset();
        // The test has dropped its reference, so what keeps the document alive now is the
        // unfinished write.
        QVERIFY(alive);
        proceed.release();
        // The document is let go only once the write has completed, and that needs the event loop,
        // hence the retry.
        QTRY_VERIFY(alive.isNull());

        QVERIFY(!QFileInfo::exists(autosave));
        // On a titled document No removes only the autosave, so the folder and its last-opened
        // copy remain. In the other two rows the whole folder was removed, and the released write
        // must not bring it back.
        if (titled && answerNo)
            QCOMPARE(filesUnder(folder), QStringList({"Gig.orvi.lastopened"}));
        else
            QVERIFY(!QFileInfo::exists(folder));
        // The untitled row never creates Gig.orvi, so reading it gives an empty array.
        QCOMPARE(readFileData(path("Gig.orvi")), titled ? kSaved : QByteArray());
    }

    // Yes saves and then closes; only its own reaction is disconnected.
    void yesSavesThenCloses()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        QPointer<RecordingWindowController> first = openWindow(document.data());
        QPointer<RecordingWindowController> second = openWindow(document.data());
        int ownReactions = 0;
        // Sender and receiver are both the document, so a disconnect by sender, signal and
        // receiver would remove this connection along with the close reaction. The count at the
        // end shows that it survived.
        connect(document.data(), &QDocument::documentEditedChanged, document.data(),
            [&ownReactions]() { ++ownReactions; });
        document->updateChangeCount(ChangeType::ChangeDone);
        document->switches.content = "saved on close";
        QSignalSpy closed(document.data(), &QDocument::closed);

        QVERIFY(!document->canCloseDocument(QVariant()));
        question(first)->executeAction(Yes);

        QCOMPARE(readFileData(path("Gig.orvi")), QByteArray("saved on close"));
        QVERIFY(!document->isDocumentEdited());
        QCOMPARE(first->closeCount(), 1);
        QCOMPARE(second->closeCount(), 1);
        // The first window's close closed the document, which closed the second.
        QVERIFY(first->shouldCloseDocument());
        QCOMPARE(closed.count(), 1);

        // The count so far depends on how often the flag changed during the save, so the test
        // compares with a stored value. One new edit must add exactly 1 and must not close the
        // document again.
        const int before = ownReactions;
        document->updateChangeCount(ChangeType::ChangeDone);
        QCOMPARE(ownReactions, before + 1);
        QCOMPARE(closed.count(), 1);
    }

    // The close depends on the save having worked. When writing fails the document stays edited
    // and open, and a second message reports the problem.
    void yesWithAFailedSaveKeepsTheDocumentOpen()
    {
        const QSharedPointer<TestDocument> document = open("Gig.orvi", kSaved);
        QVERIFY(document);
        RecordingWindowController* controller = openWindow(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);
        document->switches.failWriting = true;
        QSignalSpy closed(document.data(), &QDocument::closed);

        QVERIFY(!document->canCloseDocument(QVariant()));
        question(controller)->executeAction(Yes);

        QVERIFY(document->isDocumentEdited());
        QCOMPARE(readFileData(path("Gig.orvi")), kSaved);
        // The first message is the question and the second the failure report, which is delivered
        // through the event loop.
        QTRY_COMPARE(controller->messages().size(), 2);
        QCOMPARE(controller->lastMessage()->title(), QStringLiteral("Saving Issue"));
        QCOMPARE(controller->closeCount(), 0);
        QCOMPARE(closed.count(), 0);
        release(document.data(), {controller});
    }

    // An untitled document's Yes asks for a file: a cancelled dialog closes nothing, and the
    // reaction waits for the next change of the edited flag.
    void yesOnAnUntitledDocumentWaitsForItsFile()
    {
        const QSharedPointer<TestDocument> document = TestDocument::create();
        QVERIFY(document);
        document->setDefaultName("Untitled");
        QPointer<RecordingWindowController> controller = openWindow(document.data());
        document->updateChangeCount(ChangeType::ChangeDone);
        document->switches.content = "saved on close";
        QSignalSpy dialog(document.data(), &QDocument::openFileDialog);
        QSignalSpy closed(document.data(), &QDocument::closed);

        QVERIFY(!document->canCloseDocument(QVariant()));
        question(controller)->executeAction(Yes);
        // There is no file to save to yet, so Yes emits a request for a save dialog and returns
        // without closing.
        QCOMPARE(dialog.count(), 1);
        QCOMPARE(dialog.at(0).at(0).value<QDocument::DocumentAction>(), QDocument::ActionSaveAs);

        // The test plays the dialog by emitting the document's own signal. An empty URL and an
        // empty list mean that nothing was chosen. The close reaction must stay connected, as the
        // second answer below depends on it.
        emit document->fileDialogClosed(QDocument::ActionSaveAs, QUrl(), QList<QUrl>());
        QCOMPARE(controller->closeCount(), 0);
        QCOMPARE(closed.count(), 0);

        const QUrl target = QUrl::fromLocalFile(path("Show.orvi"));
        // The chosen file comes in the list while the single URL stays empty, so a save must take
        // its target from the list. The save clears the edited flag, and that change sets off the
        // waiting close.
        emit document->fileDialogClosed(QDocument::ActionSaveAs, QUrl(), {target});
        QCOMPARE(readFileData(path("Show.orvi")), QByteArray("saved on close"));
        QCOMPARE(controller->closeCount(), 1);
        QCOMPARE(closed.count(), 1);
    }
};

// The classes with Q_OBJECT are declared in this source file and not in a header, so their
// generated meta-object code has to be included after them.
DOCUMENT_TEST_MAIN(TestQDocumentClose)
#include "tst_qdocument_close.moc"
