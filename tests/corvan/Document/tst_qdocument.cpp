/*
 * Checks QDocument's identity, names, setters, creation functions and meta-object without a
 * window, using signal spies and lambdas to see what is announced and in which order. Most tests
 * build a document on the stack, call setters and compare both the C++ getters and the properties
 * that QML reads. Creation tests go through two static registries that map a type name to an init
 * function and fall back to the base class's own. Those registries outlive a single test, so
 * cleanup() empties them after each one. The last tests compare the class's meta-object with
 * written-out lists and send values through queued signals.
 */
#include "CorvanConstants.h"
#include "DocumentTestSupport.h"
#include "QDocument.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using QError = CorvanConstants::QError;

namespace {

// Registered by a host: a document of the test subclass.
QSharedPointer<QDocument> hostInit(const QString& typeName, QError** error, QObject* parent)
{
    // The tests register this function and compare its address with what the lookup returns, so it
    // needs an identity different from the base's init function.
    return TestDocument::initTestDocument(typeName, error, parent);
}

// The counterpart for the second registry, whose functions also take the URL of a file to open.
QSharedPointer<QDocument> hostInitUrl(
    const QString& typeName, const QUrl& url, QError** error, QObject* parent)
{
    return TestDocument::initTestDocumentUrl(typeName, url, error, parent);
}

QStringList methodSignatures(const QMetaObject& meta, QMetaMethod::MethodType type)
{
    QStringList signatures;
    // Starts at methodOffset(), so inherited methods are left out, and follows the order of
    // declaration. A method with default arguments appears once for each number of arguments it
    // can be called with.
    for (int index = meta.methodOffset(); index < meta.methodCount(); ++index) {
        const QMetaMethod method = meta.method(index);
        if (method.methodType() == type)
            signatures << QString::fromLatin1(method.methodSignature());
    }
    return signatures;
}

} // namespace

class TestQDocument : public DocumentTestCase
{
    Q_OBJECT

private slots:
    void initTestCase() { openModule(); }

    void cleanup()
    {
        finishTest();
        // Both maps are static. A function left behind by one test would change the result of
        // another, for example the one that expects the base's function for "orvi".
        QDocument::g_documentPrototypes.clear();
        QDocument::g_documentPrototypes2.clear();
    }

    // --- construction and identity ---

    void newDocumentStartsUntitledWithFreshId()
    {
        QDocument document;
        // Groups of 8-4-4-4-12 upper-case hexadecimal digits, without the braces that
        // QUuid::toString() adds by default.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(document.getSessionID())
                    .hasMatch());
        QCOMPARE(document.property("sessionId").toString(), document.getSessionID());
        QCOMPARE(document.property("isDocumentEdited").toBool(), false);
        QCOMPARE(document.property("isReadonly").toBool(), false);
        QCOMPARE(document.changeCount(), 0);
        QVERIFY(document.isAutosaving());
        QVERIFY(document.preservesVersions());
        QVERIFY(document.getFileUrl().isEmpty());
        QVERIFY(document.fileType().isEmpty());

        // A single-shot timer at the autosave interval, not running.
        const QList<QTimer*> timers = document.findChildren<QTimer*>();
        // The timer is found because it is a child of the document, which also ties its life to
        // the document's. Exactly one is expected, so a second timer added to the class would fail
        // here.
        QCOMPARE(timers.size(), 1);
        QVERIFY(timers.first()->isSingleShot());
        QCOMPARE(timers.first()->interval(), QDocument::g_kAutosavingInterval);
        QCOMPARE(QDocument::g_kAutosavingInterval, 5000);
        // A new document has no changes, so there is nothing to save yet.
        QVERIFY(!timers.first()->isActive());
    }

    void documentsGetDistinctIds()
    {
        QDocument first;
        QDocument second;
        QVERIFY(first.getSessionID() != second.getSessionID());

        const QString before = first.getSessionID();
        QSignalSpy changed(&first, &QDocument::sessionIdChanged);
        // Replaces the id in place and announces it once, so a duplicate doesn't go on using the
        // backup folder of its original.
        first.updateIdForDuplicate();
        QCOMPARE(changed.count(), 1);
        QVERIFY(first.getSessionID() != before);
        // 32 digits and 4 dashes.
        QCOMPARE(first.getSessionID().size(), 36);
    }

    void sessionIdMustBeOnePlainName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");

        // The id becomes the name of a folder under the backups path, so it has to be a single
        // path component. Dots inside a name are harmless, and "..." is an ordinary name, but "."
        // and ".." would point at the backups path or its parent.
        QTest::newRow("uuid") << "0F8C2A44-1D2B-4C3A-9E8F-123456789ABC" << true;
        QTest::newRow("plain text") << "Session 7" << true;
        QTest::newRow("dots inside") << "a..b" << true;
        QTest::newRow("three dots") << "..." << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("parent path") << "../x" << false;
        QTest::newRow("two components") << "a/b" << false;
        QTest::newRow("absolute") << "/tmp" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        // Control characters are refused too: this line break, the nul and the delete character in
        // the rows below.
        QTest::newRow("line break") << "a\nb" << false;
        // Built from a QChar because a plain string literal would end at the nul and give just an
        // empty text.
        QTest::newRow("nul") << QString(QChar(0)) + "a" << false;
        QTest::newRow("delete") << "a\x7f" << false;
    }

    void sessionIdMustBeOnePlainName()
    {
        QFETCH(QString, id);
        QFETCH(bool, accepted);
        QDocument document;
        const QString before = document.getSessionID();
        // Kept to show that a refused id leaves the folder alone as well, not only the id.
        const QUrl folderBefore = document.backupFolderUrlRef();
        QSignalSpy changed(&document, &QDocument::sessionIdChanged);

        document.setSessionID(id);

        QCOMPARE(document.getSessionID(), accepted ? id : before);
        // A refused id is silent, so a caller that needs to know has to compare the id afterwards.
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(document.backupFolderUrlRef().toLocalFile(),
                CorvanConstants::qBackupsPath(nullptr) + "/" + id);
        } else {
            QCOMPARE(document.backupFolderUrlRef(), folderBefore);
        }
    }

    void sameIdIsStoredAndAnnouncedAgain()
    {
        QDocument document;
        QSignalSpy changed(&document, &QDocument::sessionIdChanged);
        // Unlike the other setters tested here, this one has no check for an equal value, so a
        // receiver must expect the signal without a real change.
        document.setSessionID(document.getSessionID());
        QCOMPARE(changed.count(), 1);
    }

    void backupFolderFollowsSessionIdBeforeTheSignalReturns()
    {
        QDocument document;
        QString folderSeen;
        // The connection is direct, so the lambda runs inside setSessionID(). A folder updated
        // only after the signal would show the old id here, and receivers would look in the wrong
        // place.
        connect(&document, &QDocument::sessionIdChanged, this,
            [&] { folderSeen = document.obtainBackupFolderUrl().toLocalFile(); });
        document.setSessionID(QStringLiteral("S"));
        QCOMPARE(folderSeen, CorvanConstants::qBackupsPath(nullptr) + "/S");
        QCOMPARE(document.backupFolderUrlRef().toLocalFile(), folderSeen);
    }

    // --- names ---

    void displayNameComesFromFileOrDefault_data()
    {
        QTest::addColumn<QString>("fileUrl");
        QTest::addColumn<QString>("defaultName");
        QTest::addColumn<QString>("withExtension");
        QTest::addColumn<QString>("withoutExtension");

        QTest::newRow("file") << "/shows/show.orvi"
                              << "Untitled"
                              << "show.orvi"
                              << "show";
        // Only the part after the last dot counts as the extension, so "my.show.orvi" becomes
        // "my.show".
        QTest::newRow("two dots") << "/shows/my.show.orvi"
                                  << ""
                                  << "my.show.orvi"
                                  << "my.show";
        QTest::newRow("no extension") << "/shows/show"
                                      << ""
                                      << "show"
                                      << "show";
        // A path that ends in a slash has no file name, so the default name is used as for an
        // untitled document.
        QTest::newRow("folder url") << "/shows/"
                                    << "Untitled"
                                    << "Untitled"
                                    << "Untitled";
        // The default name is given back unchanged whether or not the extension is asked for.
        QTest::newRow("untitled") << ""
                                  << "Untitled"
                                  << "Untitled"
                                  << "Untitled";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "";
    }

    void displayNameComesFromFileOrDefault()
    {
        QFETCH(QString, fileUrl);
        QFETCH(QString, defaultName);
        QFETCH(QString, withExtension);
        QFETCH(QString, withoutExtension);
        QDocument document;
        document.setDefaultName(defaultName);
        document.setFileUrl(QUrl(fileUrl));

        QCOMPARE(document.getDisplayName(true), withExtension);
        QCOMPARE(document.getDisplayName(false), withoutExtension);
        // The session name follows the form without extension, for files and untitled documents
        // alike.
        QCOMPARE(document.getSessionName(), withoutExtension);
        QCOMPARE(document.property("displayName").toString(), withoutExtension);
        QCOMPARE(document.property("sessionName").toString(), withoutExtension);
    }

    void defaultNameAnnouncesOnlyChanges()
    {
        QDocument document;
        QSignalSpy changed(&document, &QDocument::displayNameChanged);
        document.setDefaultName(QStringLiteral("Gig"));
        // The second call passes an equal name and must stay silent.
        document.setDefaultName(QStringLiteral("Gig"));
        QCOMPARE(changed.count(), 1);
        // An empty name is ignored, not stored: "Gig" stays and no signal is sent. A default name
        // can therefore be changed later but not cleared this way.
        document.setDefaultName(QString());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(document.getDisplayName(false), QStringLiteral("Gig"));
        // Differs only in case, which counts as a change.
        document.setDefaultName(QStringLiteral("gig"));
        QCOMPARE(changed.count(), 2);
    }

    void fileUrlAnnouncesOldAndNewThenDisplayName()
    {
        QDocument document;
        const QUrl first(QStringLiteral("/shows/a.orvi"));
        const QUrl second(QStringLiteral("/shows/b.orvi"));
        QStringList order;
        QList<QVariantList> urls;
        // Takes both URLs, so a receiver learns the previous place of the file from the signal and
        // doesn't have to remember it.
        connect(&document, &QDocument::fileUrlChanged, this, [&](QUrl previous, QUrl next) {
            order << "fileUrl";
            urls << QVariantList {previous, next};
        });
        connect(&document, &QDocument::displayNameChanged, this, [&] { order << "displayName"; });

        document.setFileUrl(first);
        // Setting the same URL again sends nothing, so three calls give two pairs of signals.
        document.setFileUrl(first);
        document.setFileUrl(second);

        QCOMPARE(order, QStringList({"fileUrl", "displayName", "fileUrl", "displayName"}));
        // Before the first call there was no file, so the previous URL is an empty one.
        QCOMPARE(urls.at(0), QVariantList({QUrl(), first}));
        QCOMPARE(urls.at(1), QVariantList({first, second}));
        QCOMPARE(document.property("fileUrl").toUrl(), second);
    }

    // Each setter stores and announces only a different value (types compare case-sensitively).
    void fileStateSettersAnnounceOnlyChanges()
    {
        QDocument document;
        QSignalSpy typeChanged(&document, &QDocument::fileTypeChanged);
        QSignalSpy lastTypeChanged(&document, &QDocument::lastFileTypeChanged);
        QSignalSpy dateChanged(&document, &QDocument::fileModificationDateChanged);
        QSignalSpy backupChanged(&document, &QDocument::backupFileUrlChanged);

        // The second round repeats all values and must add no signal. After it each count stands
        // at 1, and the two changes to "ORVI" below raise only the type counts to 2.
        for (int round = 0; round < 2; ++round) {
            document.setFileType(QStringLiteral("orvi"));
            document.setLastFileTypeFromFileDialog(QStringLiteral("orvi"));
            document.setFileModificationDate(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
            document.setBackupFileUrl(QUrl(QStringLiteral("/b/Gig.orvi.autosave")));
        }
        document.setFileType(QStringLiteral("ORVI"));
        // Goes through the property on purpose: setProperty() answers true only for a declared
        // property that accepts the value, as QML needs for writing it.
        QVERIFY(document.setProperty("lastFileType", QStringLiteral("ORVI")));

        QCOMPARE(typeChanged.count(), 2);
        QCOMPARE(lastTypeChanged.count(), 2);
        QCOMPARE(dateChanged.count(), 1);
        QCOMPARE(backupChanged.count(), 1);
        QCOMPARE(document.fileTypeRef(), QStringLiteral("ORVI"));
        QCOMPARE(document.lastFileType(), QStringLiteral("ORVI"));
        QCOMPARE(document.fileModificationDateRef(), QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        QCOMPARE(document.backupFileUrlRef(), QUrl(QStringLiteral("/b/Gig.orvi.autosave")));
    }

    void streamingGivesIdNameAndDisplayName()
    {
        QDocument document;
        document.setFileUrl(QUrl(QStringLiteral("/shows/show.orvi")));
        QString text;
        // The text uses the names without extension, so "show.orvi" appears as "show" in both
        // places.
        text << document;
        QCOMPARE(text, "id=" + document.getSessionID() + ", name=show, dispName=show");
    }

    // --- creation and registries ---

    void creationChecksTheType_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<bool>("supported");

        QTest::newRow("native") << "orvi" << true;
        QTest::newRow("upper case") << "ORVI" << false;
        QTest::newRow("other") << "txt" << false;
        QTest::newRow("empty") << "" << false;
    }

    void creationChecksTheType()
    {
        QFETCH(QString, typeName);
        QFETCH(bool, supported);

        ErrorHolder error;
        const QSharedPointer<QDocument> document
            = QDocument::initQDocument(typeName, error.out(), nullptr);
        // A document is returned even for an unsupported type. The pointer is thus no sign of
        // success, and callers must look at the error or at the type, which stays empty.
        QVERIFY(document);
        QCOMPARE(document->fileType(), supported ? typeName : QString());
        QCOMPARE(document->property("fileType").toString(), document->fileType());
        if (supported) {
            QVERIFY(!error.error);
        } else {
            QVERIFY(error.error);
            QCOMPARE(error.error->message,
                QStringLiteral("The file type %1 is not supported.").arg(typeName));
            QCOMPARE(error.error->code, -1);
            QCOMPARE(error.error->type, 3);
        }

        // The hook answers true exactly when it reported an error.
        ErrorHolder again;
        // The meaning is the reverse of a success flag, so a caller must not read true as
        // "created". For "txt" it returns true and for "orvi" false.
        QCOMPARE(document->onDocumentCreatedWithType(typeName, again.out()), !supported);
        // Without an out-parameter the return value is the only sign of the problem, and it must
        // be the same.
        QCOMPARE(document->onDocumentCreatedWithType(typeName, nullptr), !supported);
    }

    void initFunctionsShareTheDocumentWithItself()
    {
        QObject parent;
        // The document has two possible owners here, the shared pointer and the parent object.
        QSharedPointer<QDocument> document = QDocument::initQDocument("orvi", nullptr, &parent);
        QCOMPARE(document->parent(), &parent);
        // A QPointer turns null when its object dies, without keeping it alive, so it shows that
        // dropping the last shared pointer deletes the document. A deleted child takes itself off
        // its parent's list, so the parent doesn't delete it again.
        QPointer<QDocument> watch = document.data();
        document.reset();
        QVERIFY(watch.isNull());
    }

    void registriesGiveTheRegisteredFunctionOrTheBase()
    {
        // With nothing registered the lookup gives the base's function and not null, so callers
        // can call the result at once.
        QVERIFY(QDocument::documentInitFuncForType("orvi") == &QDocument::initQDocument);
        QVERIFY(QDocument::documentInitFuncUrlForType("orvi") == &QDocument::initQDocumentUrl);

        // The two registries are filled separately: a host that registers just one would still get
        // the base's function from the other.
        QDocument::g_documentPrototypes.insert("show", &hostInit);
        QDocument::g_documentPrototypes2.insert("show", &hostInitUrl);
        QVERIFY(QDocument::documentInitFuncForType("show") == &hostInit);
        QVERIFY(QDocument::documentInitFuncUrlForType("show") == &hostInitUrl);
        // The key is compared case-sensitively, so "Show" misses the entry for "show".
        QVERIFY(QDocument::documentInitFuncForType("Show") == &QDocument::initQDocument);
        QVERIFY(QDocument::documentInitFuncForType("orvi") == &QDocument::initQDocument);
        QVERIFY(QDocument::documentInitFuncUrlForType("") == &QDocument::initQDocumentUrl);
    }

    void subclassCreatedThroughItsRegisteredFunctions()
    {
        ErrorHolder error;
        const QSharedPointer<TestDocument> document = TestDocument::create(error.out());
        QVERIFY(document);
        QVERIFY(!error.error);
        QCOMPARE(document->fileType(), QStringLiteral("orvi"));
        // The class name tells that the subclass itself was created, since the base's function
        // would also give a document of this type.
        QCOMPARE(document->metaObject()->className(), "TestDocument");
    }

    // A document that cannot read its file must not take the file's URL: a later save would
    // write its empty content over the user's file. Also without an error out-parameter.
    void failedReadLeavesUrlAndTypeUnset_data()
    {
        QTest::addColumn<bool>("withError");
        QTest::newRow("error out-parameter") << true;
        QTest::newRow("no error out-parameter") << false;
    }

    void failedReadLeavesUrlAndTypeUnset()
    {
        QFETCH(bool, withError);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Gig.orvi"));
        QVERIFY(writeFileData(path, "user's work"));
        // Makes the lookup by type lead to the test subclass, whose reading can be made to fail.
        TestDocument::registerInitFunctions();
        // A static default, because the document is created and read inside the init function and
        // the test can't reach the object before that.
        TestDocument::defaultSwitches.failReading = true;

        ErrorHolder error;
        // The lookup returns a function pointer, which is called right away with the type, the
        // URL, the error and no parent.
        const QSharedPointer<QDocument> document = QDocument::documentInitFuncUrlForType("orvi")(
            "orvi", QUrl(path), withError ? error.out() : nullptr, nullptr);

        // As with an unsupported type, a failed read still returns a document, now an untitled
        // one.
        QVERIFY(document);
        QVERIFY(document->getFileUrl().isEmpty());
        QVERIFY(document->fileType().isEmpty());
        // Without an out-parameter only the empty URL and type tell the caller that the read
        // failed.
        QCOMPARE(bool(error.error), withError);
        QCOMPARE(readFileData(path), QByteArray("user's work"));
    }

    void nativeTypesAreCaseSensitive_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<bool>("native");
        QTest::newRow("orvi") << "orvi" << true;
        QTest::newRow("ORVI") << "ORVI" << false;
        QTest::newRow("dotted") << ".orvi" << false;
        QTest::newRow("empty") << "" << false;
    }

    void nativeTypesAreCaseSensitive()
    {
        QFETCH(QString, typeName);
        QFETCH(bool, native);
        // The type is compared as the bare extension in lower case, so neither "ORVI" nor ".orvi"
        // counts.
        QCOMPARE(QDocument::isNativeType(typeName), native);
        QCOMPARE(QDocument::readableTypes(), QStringList({"orvi"}));
        QCOMPARE(QDocument::writableTypes(), QStringList({"orvi"}));
        QDocument document;
        // The instance methods are asked as well as the static ones, and both must agree for a
        // plain QDocument.
        QCOMPARE(document.documentReadableTypes(), QStringList({"orvi"}));
        QCOMPARE(document.documentWritableTypes(), QStringList({"orvi"}));
    }

    // QML asks the filters through the meta-object and gets the list back.
    void fileDialogFiltersReachQml()
    {
        QDocument document;
        for (const char* name : {"readableTypesForQml", "writableTypesForQml"}) {
            QStringList filters;
            // invokeMethod() returns false when the name isn't known to the meta-object or the
            // return type doesn't match, so this also checks that the methods are declared for
            // QML.
            QVERIFY(QMetaObject::invokeMethod(&document, name, Q_RETURN_ARG(QStringList, filters)));
            QCOMPARE(filters, QStringList({"ORVI files (*.orvi)"}));
        }
    }

    // --- the meta-object as QML and queued connections see it ---

    void propertiesDeclareTheirSignals_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("notify");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("constant");

        // Each row names the signal that makes a QML binding read the property again.
        QTest::newRow("sessionId") << "sessionId"
                                   << "sessionIdChanged()" << false << false;
        QTest::newRow("fileUrl") << "fileUrl"
                                 << "fileUrlChanged(QUrl,QUrl)" << false << false;
        QTest::newRow("fileModificationDate") << "fileModificationDate"
                                              << "fileModificationDateChanged()" << false << false;
        QTest::newRow("displayName") << "displayName"
                                     << "displayNameChanged()" << false << false;
        // Shares the signal of displayName, as both change together with the file or the default
        // name.
        QTest::newRow("sessionName") << "sessionName"
                                     << "displayNameChanged()" << false << false;
        QTest::newRow("isDocumentEdited") << "isDocumentEdited"
                                          << "documentEditedChanged()" << false << false;
        QTest::newRow("isReadonly") << "isReadonly"
                                    << "readonlyChanged()" << false << false;
        // Declared constant and without a notify signal, so this is the one row with an empty
        // signature.
        QTest::newRow("fileType") << "fileType"
                                  << "" << false << true;
        // The only property here that QML may write.
        QTest::newRow("lastFileType") << "lastFileType"
                                      << "lastFileTypeChanged()" << true << false;
        QTest::newRow("backupDocuments") << "backupDocuments"
                                         << "backupDocumentsChanged()" << false << false;
    }

    void propertiesDeclareTheirSignals()
    {
        QFETCH(QString, property);
        QFETCH(QString, notify);
        QFETCH(bool, writable);
        QFETCH(bool, constant);
        const QMetaObject& meta = QDocument::staticMetaObject;
        // A misspelt name gives index -1 and an invalid property, which the next check reports
        // before the others are compared.
        const QMetaProperty metaProperty
            = meta.property(meta.indexOfProperty(property.toLatin1().constData()));
        QVERIFY(metaProperty.isValid());
        // A property without a notify signal yields an invalid method with an empty signature,
        // which matches the empty text of the fileType row.
        QCOMPARE(QString::fromLatin1(metaProperty.notifySignal().methodSignature()), notify);
        QCOMPARE(metaProperty.isWritable(), writable);
        QCOMPARE(metaProperty.isConstant(), constant);
    }

    void metaObjectListsTheInterfaceInOrder()
    {
        const QMetaObject& meta = QDocument::staticMetaObject;
        QCOMPARE(meta.className(), "QDocument");
        QCOMPARE(meta.superClass(), &QObjectXML::staticMetaObject);
        // The full lists are compared, so adding, removing, renaming or moving a signal, slot or
        // invokable method means changing this test too. The shorter forms of updateData come from
        // its default arguments and stand right after the full one. Types are spelled with their
        // scope, since the meta-object looks arguments up by that text.
        QCOMPARE(methodSignatures(meta, QMetaMethod::Signal),
            QStringList({"windowControllerChanged()", "aboutToClose()",
                "closed(QSharedPointer<QDocument>)", "sessionIdChanged()",
                "fileUrlChanged(QUrl,QUrl)", "fileModificationDateChanged()",
                "displayNameChanged()", "autosavingChanged()", "autosavedFileUrlChanged()",
                "backupFileUrlChanged()", "updateBackupDocuments()", "backupDocumentsChanged()",
                "documentEditedChanged()", "readonlyChanged()", "changeCountChanged()",
                "fileTypeChanged()", "lastFileTypeChanged()",
                "updateData(bool,QUrl,QString,QDocument::SaveActionType)",
                "updateData(bool,QUrl,QString)", "updateData(bool,QUrl)", "updateData(bool)",
                "updateData()", "openFileDialog(QDocument::DocumentAction)",
                "fileDialogClosed(QDocument::DocumentAction,QUrl,QList<QUrl>)",
                "fileDialogClosed(QDocument::DocumentAction,QUrl)",
                "fileDialogClosed(QDocument::DocumentAction)"}));
        QCOMPARE(methodSignatures(meta, QMetaMethod::Slot),
            QStringList({"updateMetadata(bool,QUrl,QString,QDocument::SaveActionType)",
                "updateMetadata(bool,QUrl,QString)", "updateMetadata(bool,QUrl)",
                "updateMetadata(bool)", "updateMetadata()", "onControllerClosed()",
                "onClosingDocument()",
                "onFileDialogClosed(QDocument::DocumentAction,QUrl,QList<QUrl>)",
                "onSaveDocumentAs(QUrl,QString)", "onSaveDocumentAsIsAboutToFinished(QUrl,QString)",
                "onSaveToUrlForSaveActionFinished(QUrl,QString,QDocument::SaveActionType,bool,"
                "CorvanConstants::QError*)",
                "inspectApplicationBackupFiles()", "cleanQBackupDocuments(bool)",
                "cleanQBackupDocuments()",
                "writeSafelyToURL(QUrl,QString,QDocument::SaveActionType,CorvanConstants::QError**"
                ")",
                "writeSafelyToURL(QUrl,QString,QDocument::SaveActionType)", "scheduleAutosaving()",
                "autosaveDocument()"}));
        QCOMPARE(methodSignatures(meta, QMetaMethod::Method),
            QStringList({"preservesVersions()", "revertDocumentToSaved(QBackupDocument*,bool)",
                "revertDocumentToSaved(QBackupDocument*)", "saveDocument()", "saveDocumentAs()",
                "exportDocumentAs()", "renameDocument(QString)", "duplicateDocument()",
                "moveDocument()", "readableTypesForQml()", "writableTypesForQml()",
                "canShareDocument()"}));
        QCOMPARE(QString::fromLatin1(meta.enumerator(meta.indexOfEnumerator("DocumentAction"))
                                         .valueToKey(QDocument::ActionRestore)),
            QStringLiteral("ActionRestore"));
        // Flags may be combined, and keysToValue() joins the named values with a bitwise or. An
        // unknown key would give -1, so this checks the key names as well as their values.
        const QMetaEnum changes = meta.enumerator(meta.indexOfEnumerator("DocumentChangeTypes"));
        QVERIFY(changes.isFlag());
        QCOMPARE(changes.keysToValue("ChangeDone|ChangeDiscardable"), 257);
    }

    // The save action is a metatype of its own name, so it can travel in variants and queued
    // calls once a document exists.
    void saveActionTravelsInVariantsAndQueuedSignals()
    {
        // Creating a document comes first because the type is known by name only once one exists;
        // before that the lookup could find nothing.
        QDocument document;
        QCOMPARE(
            QMetaType::type("QDocument::SaveActionType"), qMetaTypeId<QDocument::SaveActionType>());
        const QVariant value = QVariant::fromValue(QDocument::SaveActionAutosaveAs);
        QCOMPARE(value.value<QDocument::SaveActionType>(), QDocument::SaveActionAutosaveAs);

        // Starts with a value other than the one sent, so the wait below can't succeed before the
        // signal arrives.
        QDocument::SaveActionType received = QDocument::SaveActionSave;
        connect(
            &document, &QDocument::updateData, this,
            [&](bool, QUrl, QString, QDocument::SaveActionType type) { received = type; },
            Qt::QueuedConnection);
        // Emitting only queues the call. The arguments are copied into an event, which Qt can do
        // only for types registered under the name used in the signal's signature.
        emit document.updateData(true, QUrl(), QString(), QDocument::SaveActionExportAs);
        // Runs the event loop until the value arrives or the wait times out; a plain comparison
        // would still see the starting value.
        QTRY_COMPARE(received, QDocument::SaveActionExportAs);
    }

    void closedSignalCarriesTheSharedDocument()
    {
        // Created by the init function and not on the stack, because the shared pointer that
        // travels with the signal must own the document.
        const QSharedPointer<QDocument> document
            = QDocument::initQDocument("orvi", nullptr, nullptr);
        QSharedPointer<QDocument> received;
        connect(
            document.data(), &QDocument::closed, this,
            [&](QSharedPointer<QDocument> closed) { received = closed; }, Qt::QueuedConnection);
        // The queued event holds a shared pointer of its own, so the document stays alive until
        // the receiver has run, even if the sender lets go of it.
        emit document->closed(document);
        QTRY_VERIFY(received);
        // Compares the addresses held by the two pointers: the receiver gets the same document and
        // not a copy.
        QCOMPARE(received, document);
    }
};

// As the test class with Q_OBJECT is defined in this .cpp file, its moc output is included after
// it.
DOCUMENT_TEST_MAIN(TestQDocument)
#include "tst_qdocument.moc"
