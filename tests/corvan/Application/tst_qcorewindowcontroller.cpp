/*
 * Checks the window controller base class: its answers without a window, its method table, and how
 * documents are held, copied and assigned. A fake document that counts its release shows when the
 * last controller lets go of it, and RecordingWindowController supplies a window that can open and
 * close. Two pieces of state outlive a test, the static table of controller factories and the
 * logger. The registry test clears the table before and after use, and the logger test has to stay
 * last because it closes the logger.
 */
#include "QCoreWindowController.h"
#include "QLoggerManager.h"
#include "RecordingWindowController.h"

#include <QMetaMethod>
#include <QtTest>

namespace {

// The controllers only hold and compare the document reference: a stand-in address with a
// deleter that counts is enough.
struct DocumentStandIn
{
    // Stays 0 while any controller still holds the document and becomes 1 when the last reference
    // is dropped.
    int released = 0;
    // Provides a valid, unique address. The deleter does not free it, because it is part of this
    // struct.
    char storage = 0;

    QSharedPointer<QDocument> reference()
    {
        return QSharedPointer<QDocument>(
            reinterpret_cast<QDocument*>(&storage), [this](QDocument*) { ++released; });
    }
};

// Answers true as a subclass might, so a copy must read through the virtual.
class ClosingController : public QCoreWindowController
{
public:
    using QCoreWindowController::QCoreWindowController;
    bool shouldCloseDocument() const override { return true; }
};

// Has the signature that the factory table expects. The new controller belongs to the given
// parent.
QCoreWindowController* makeRecording(QObject* parent)
{
    return new RecordingWindowController(parent);
}

} // namespace

class TestQCoreWindowController : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the writable locations of QStandardPaths to separate test directories, away
    // from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void baseAnswersAsAClosedWindow()
    {
        QObject parent;
        QCoreWindowController controller(&parent);
        QCOMPARE(controller.parent(), &parent);
        QVERIFY(!controller.shouldCloseDocument());
        QVERIFY(controller.isWindowClosed());
        QVERIFY(!controller.document());
        QVERIFY(controller.sharedDocument().isNull());
        QVERIFY(!controller.qmlEngine());
        QVERIFY(!controller.reservedQuery1());
        QVERIFY(!controller.reservedQuery2());
        QVERIFY(controller.windowShouldClose());
        // The base versions of these calls can be made without a window, and giveFocusBack()
        // accepts null. None of them changes the closed state.
        controller.reservedHook();
        controller.showWindow();
        controller.close();
        controller.giveFocusBack(nullptr);
        QVERIFY(controller.isWindowClosed());

        controller.setShouldCloseDocument(true);
        QVERIFY(controller.shouldCloseDocument());
    }

    void metaObjectListsTheInterface()
    {
        const QMetaObject& meta = QCoreWindowController::staticMetaObject;
        QCOMPARE(meta.className(), "QCoreWindowController");
        const QList<QByteArray> order {"documentChanged()", "aboutToClose()", "closed()",
            "onNewApplicationMessage(QApplicationMessage*)", "shouldCloseDocument()",
            "showWindow()", "close()", "windowShouldClose()", "giveFocusBack(QQuickWindow*)"};
        // indexOfMethod() returns -1 for an unknown signature. Starting at -1 and asking for a
        // greater index each time catches a missing method as well as a wrong order.
        int previous = -1;
        for (const QByteArray& signature : order) {
            const int index = meta.indexOfMethod(signature);
            QVERIFY2(index > previous, signature);
            previous = index;
        }
        const QMetaProperty document = meta.property(meta.indexOfProperty("document"));
        QCOMPARE(document.typeName(), "QDocument*");
        QVERIFY(!document.isWritable());
        QCOMPARE(document.notifySignal().name(), QByteArray("documentChanged"));
    }

    void setDocumentSignalsOnlyANewDocument()
    {
        DocumentStandIn standIn;
        QCoreWindowController controller;
        QSignalSpy changed(&controller, &QCoreWindowController::documentChanged);
        const QSharedPointer<QDocument> document = standIn.reference();

        controller.setDocument(document);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller.document(), document.data());
        QCOMPARE(controller.sharedDocument(), document);
        // Setting the document already held sends nothing, so the count stays at 1. Clearing it is
        // a change and brings it to 2.
        controller.setDocument(document);
        QCOMPARE(changed.count(), 1);
        controller.setDocument(QSharedPointer<QDocument>());
        QCOMPARE(changed.count(), 2);
        QVERIFY(!controller.document());
    }

    void copySharesTheDocument()
    {
        DocumentStandIn standIn;
        QObject parent;
        auto* original = new ClosingController(&parent);
        // The reference is passed as a temporary, so the controllers are the only owners and the
        // release count depends on them alone.
        original->setDocument(standIn.reference());
        // Called without a parent, the copy takes that of the original. Its own class does not
        // override shouldCloseDocument(), so the true it returns below was read from the original
        // through the virtual call.
        auto* copy = new QCoreWindowController(*original);
        QCOMPARE(copy->parent(), &parent);
        QCOMPARE(copy->document(), original->document());
        QVERIFY(copy->shouldCloseDocument());
        QVERIFY(copy->isWindowClosed());

        // The copy still holds the document, so nothing is released until it is deleted too.
        // Deleting a child by hand also takes it off the parent's list, so the parent does not
        // delete it again.
        delete original;
        QCOMPARE(standIn.released, 0);
        delete copy;
        QCOMPARE(standIn.released, 1);
    }

    void copyTakesTheWindowState()
    {
        RecordingWindowController open;
        open.openWindow();
        QObject parent;
        // A parent passed explicitly is used for the copy, while the open state comes from the
        // source.
        QCoreWindowController copy(open, &parent);
        QCOMPARE(copy.parent(), &parent);
        QVERIFY(!copy.isWindowClosed());
    }

    void assignmentTakesTheStateSilently()
    {
        DocumentStandIn standIn;
        RecordingWindowController source;
        source.openWindow();
        source.setShouldCloseDocument(true);
        source.setDocument(standIn.reference());

        QObject parent;
        QCoreWindowController target(&parent);
        QSignalSpy changed(&target, &QCoreWindowController::documentChanged);
        // Assignment copies the document and both states but keeps the target's parent. It sends
        // no documentChanged, so code that follows that signal does not hear of the new document.
        target = source;
        QCOMPARE(target.parent(), &parent);
        QCOMPARE(target.document(), source.document());
        QVERIFY(target.shouldCloseDocument());
        QVERIFY(!target.isWindowClosed());
        QCOMPARE(changed.count(), 0);

        // Assigning a controller to itself must not drop the document.
        target = target;
        QCOMPARE(target.document(), source.document());

        // The target has its own reference, so clearing the source releases nothing. The count
        // becomes 1 only when the target lets go.
        source.setDocument(QSharedPointer<QDocument>());
        QCOMPARE(standIn.released, 0);
        target.setDocument(QSharedPointer<QDocument>());
        QCOMPARE(standIn.released, 1);
    }

    void registryFallsBackToTheBaseController()
    {
        // The table is static and shared by the whole process, so it is emptied first to make the
        // lookup fail and return the fallback.
        QCoreWindowController::g_windowControllerPrototypes.clear();
        const auto fallback
            = QCoreWindowController::windowControllerInitFuncForType("RVWindowController");
        QVERIFY(fallback == &QCoreWindowController::initRVWindowController);

        QObject parent;
        QCoreWindowController* made = fallback(&parent);
        QCOMPARE(made->parent(), &parent);
        // Comparing meta-objects proves the exact class, where a qobject_cast would accept a
        // subclass too.
        QCOMPARE(made->metaObject(), &QCoreWindowController::staticMetaObject);

        QCoreWindowController::g_windowControllerPrototypes.insert(
            "RVWindowController", &makeRecording);
        const auto registered
            = QCoreWindowController::windowControllerInitFuncForType("RVWindowController");
        QVERIFY(qobject_cast<RecordingWindowController*>(registered(&parent)));
        // An unregistered name still gets the fallback when the table is not empty.
        QVERIFY(QCoreWindowController::windowControllerInitFuncForType("Other")
            == &QCoreWindowController::initRVWindowController);
        QCoreWindowController::g_windowControllerPrototypes.clear();
    }

    void recordingControllerOpensAndCloses()
    {
        RecordingWindowController controller;
        QSignalSpy closed(&controller, &QCoreWindowController::closed);
        controller.showWindow();
        QVERIFY(!controller.isWindowClosed());
        controller.close();
        QVERIFY(controller.isWindowClosed());
        // In the initial mode closed() has been sent by the time close() returns, with no event
        // loop needed.
        QCOMPARE(closed.count(), 1);

        controller.openWindow();
        controller.setCloseMode(RecordingWindowController::CloseLater);
        controller.close();
        QVERIFY(!controller.isWindowClosed());
        // In this mode close() returns with the window still open, and wait() runs the event loop
        // until the signal arrives.
        QVERIFY(closed.wait());
        QVERIFY(controller.isWindowClosed());
        // Both close() calls count, but openWindow() does not count as a show, so showCount()
        // stays at 1.
        QCOMPARE(controller.closeCount(), 2);
        QCOMPARE(controller.showCount(), 1);
    }

    // Last: it closes the logger to see which constructions add a destination.
    void onlyConstructionAddsALoggerDestination()
    {
        const QString module = QStringLiteral("QCoreWindowController");
        auto* logger = QLogger::QLoggerManager::getInstance();
        QCoreWindowController original;
        QVERIFY(logger->getLogWriter(module));

        // Earlier constructions have already registered the module. Closing removes its
        // destination, so a writer found afterwards must come from the construction just before
        // the check: none after the copy, one after the plain constructor.
        QVERIFY(logger->closeLogger());
        QVERIFY(!logger->getLogWriter(module));
        QCoreWindowController copy(original);
        QVERIFY(!logger->getLogWriter(module));
        QCoreWindowController another;
        QVERIFY(logger->getLogWriter(module));
    }
};

QTEST_MAIN(TestQCoreWindowController)
#include "tst_qcorewindowcontroller.moc"
