/*
 * Checks what Corvan::initializeTypes registers with Qt's meta-type system and with QML.
 * initTestCase makes the registrations that the other tests rely on, so it has to succeed first.
 * From there the tests look up ids by name, create and destroy values through those ids, and
 * compare copies made by the meta-type system, which have no parent, with direct copies, which
 * take the source's parent. The QML tests compile small documents and check which types can be
 * created and which are refused.
 */
#include "Corvan.h"
#include "CorvanConstants.h"
#include "QApplicationMessage.h"
#include "QApplicationMessageAction.h"
#include "QBackupDocument.h"
#include "QCoreWindowController.h"
#include "QDocument.h"
#include "QRawData.h"
#include "TranslationController.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

namespace {

// Global because a Qt message handler is a plain function and carries no state of its own.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& p_message)
{
    g_messages << p_message;
}

// Selects the checks for a data row: construction for ByValue, the enclosing class for the other
// two.
enum Kind { ByValue, Enumeration, Flags };

} // namespace

class TestCorvanTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Corvan::initializeTypes();
        // Taken between the two calls, so that the second can be shown to leave each id as it was.
        m_firstIds = currentIds();
        // A second call repeats every registration without a complaint.
        QtMessageHandler previous = qInstallMessageHandler(&recordMessage);
        Corvan::initializeTypes();
        // Put back before the checks, so that their own output is printed and not collected in
        // g_messages.
        qInstallMessageHandler(previous);
        QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join('\n')));
        QCOMPARE(currentIds(), m_firstIds);
    }

    void namesAndDeclaredNamesShareOneId_data()
    {
        QTest::addColumn<QByteArray>("name");
        // The name the type reports for its id. Where it differs from name, the short name is an
        // alias of the same id.
        QTest::addColumn<QByteArray>("declared");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");
        // Class whose meta-object the enumeration belongs to; left empty for ByValue rows, which
        // do not read it.
        QTest::addColumn<QByteArray>("enclosing");
        QTest::newRow("QRawData") << QByteArray("QRawData") << QByteArray("QRawData")
                                  << qMetaTypeId<QRawData>() << int(ByValue) << QByteArray();
        QTest::newRow("QApplicationMessage")
            << QByteArray("QApplicationMessage") << QByteArray("QApplicationMessage")
            << qMetaTypeId<QApplicationMessage>() << int(ByValue) << QByteArray();
        const QByteArray message("QApplicationMessage");
        QTest::newRow("AppMessageState")
            << QByteArray("AppMessageState") << QByteArray("QApplicationMessage::AppMessageState")
            << qMetaTypeId<QApplicationMessage::AppMessageState>() << int(Enumeration) << message;
        QTest::newRow("AppMessageLevel")
            << QByteArray("AppMessageLevel") << QByteArray("QApplicationMessage::AppMessageLevel")
            << qMetaTypeId<QApplicationMessage::AppMessageLevel>() << int(Enumeration) << message;
        QTest::newRow("AppMessageType")
            << QByteArray("AppMessageType") << QByteArray("QApplicationMessage::AppMessageType")
            << qMetaTypeId<QApplicationMessage::AppMessageType>() << int(Enumeration) << message;
        QTest::newRow("AppMessageOption")
            << QByteArray("AppMessageOption") << QByteArray("QApplicationMessage::AppMessageOption")
            << qMetaTypeId<QApplicationMessage::AppMessageOption>() << int(Enumeration) << message;
        QTest::newRow("AppMessageOptions")
            << QByteArray("AppMessageOptions")
            << QByteArray("QApplicationMessage::AppMessageOptions")
            << qMetaTypeId<QApplicationMessage::AppMessageOptions>() << int(Flags) << message;
        QTest::newRow("AppMessageReleaseMode")
            << QByteArray("AppMessageReleaseMode")
            << QByteArray("QApplicationMessage::AppMessageReleaseMode")
            << qMetaTypeId<QApplicationMessage::AppMessageReleaseMode>() << int(Enumeration)
            << message;
        // Here the enclosing class is CorvanConstants, so it has to have a meta-object as well.
        QTest::newRow("RVBOOL") << QByteArray("RVBOOL") << QByteArray("CorvanConstants::RVBOOL")
                                << qMetaTypeId<CorvanConstants::RVBOOL>() << int(Enumeration)
                                << QByteArray("CorvanConstants");
        QTest::newRow("QError") << QByteArray("QError") << QByteArray("CorvanConstants::QError")
                                << qMetaTypeId<CorvanConstants::QError>() << int(ByValue)
                                << QByteArray();
    }

    void namesAndDeclaredNamesShareOneId()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, declared);
        QFETCH(int, id);
        QFETCH(int, kind);
        QFETCH(QByteArray, enclosing);
        QVERIFY(id != QMetaType::UnknownType);
        QCOMPARE(QMetaType::type(name.constData()), id);
        QCOMPARE(QMetaType::type(declared.constData()), id);
        // An id has one reported name. For AppMessageState that is
        // QApplicationMessage::AppMessageState, although both names find the id.
        QCOMPARE(QByteArray(QMetaType::typeName(id)), declared);

        const QMetaType::TypeFlags flags = QMetaType::typeFlags(id);
        if (kind != ByValue) {
            // Qt marks only true enumerations; flags are tied to their class all the same.
            QCOMPARE(bool(flags & QMetaType::IsEnumeration), kind == Enumeration);
            QCOMPARE(QMetaType::sizeOf(id), 4);
            // Must come before className() below, which would otherwise be called on null.
            QVERIFY(QMetaType::metaObjectForType(id));
            QCOMPARE(QByteArray(QMetaType::metaObjectForType(id)->className()), enclosing);
        } else {
            QVERIFY(!(flags & QMetaType::IsEnumeration));
            QVERIFY(flags & QMetaType::NeedsConstruction);
            void* made = QMetaType::create(id);
            QVERIFY(made);
            // The first create() uses the default constructor, this one the copy constructor, so
            // both have to be registered.
            void* copy = QMetaType::create(id, made);
            QVERIFY(copy);
            QMetaType::destroy(id, copy);
            QMetaType::destroy(id, made);
        }
    }

    void objectClassesAreCopiedWithoutParent()
    {
        QObject parent;
        QApplicationMessage message(&parent);
        message.setTitle(QStringLiteral("Title"));
        const int messageId = QMetaType::type("QApplicationMessage");
        auto* copy = static_cast<QApplicationMessage*>(QMetaType::create(messageId, &message));
        QCOMPARE(copy->title(), QStringLiteral("Title"));
        // create() hands over ownership, so each copy goes back through destroy() with the id it
        // was made with.
        QMetaType::destroy(messageId, copy);

        // Registered under its own name only.
        const int controllerId = QMetaType::type("QCoreWindowController");
        QVERIFY(controllerId != QMetaType::UnknownType);
        QCOMPARE(QMetaType::typeName(controllerId), "QCoreWindowController");
        QCoreWindowController controller;
        void* controllerCopy = QMetaType::create(controllerId, &controller);
        QVERIFY(controllerCopy);
        QVERIFY(!static_cast<QCoreWindowController*>(controllerCopy)->parent());
        QMetaType::destroy(controllerId, controllerCopy);
    }

    // A variant's copy of a parented object is the variant's alone: it outlives the parent and
    // is deleted once, by the variant.
    void variantCopiesOutliveTheSourcesParent()
    {
        QVariant message;
        QVariant controller;
        {
            // On the heap, so that it can be deleted, together with both sources, before the
            // variants are read.
            auto* parent = new QObject;
            auto* source = new QApplicationMessage(parent);
            source->setTitle(QStringLiteral("Title"));
            // Gives the message an action of its own, to show below that the copy has its own
            // action too.
            source->addCancelAction();
            auto* window = new QCoreWindowController(parent);
            window->setShouldCloseDocument(true);
            message = QVariant::fromValue(*source);
            // This constructor takes the type id and the object's address and copies the object;
            // the variant does not hold the pointer.
            controller = QVariant(QMetaType::type("QCoreWindowController"), window);
            // Deletes source and window as its children. Whatever the variants return from here on
            // must come from their own copies.
            delete parent;
        }
        const auto* messageCopy = static_cast<const QApplicationMessage*>(message.constData());
        QVERIFY(!messageCopy->parent());
        QCOMPARE(messageCopy->title(), QStringLiteral("Title"));
        QCOMPARE(messageCopy->actions().size(), 1);
        // The copied action belongs to the copied message, so the two are deleted together.
        QCOMPARE(messageCopy->actions().at(0)->parent(), messageCopy);
        const auto* controllerCopy
            = static_cast<const QCoreWindowController*>(controller.constData());
        QVERIFY(!controllerCopy->parent());
        QVERIFY(controllerCopy->shouldCloseDocument());

        // A copy of the copy, then both go.
        QVariant second = message;
        // Assigning a variant may only share its data. Detaching forces a real second copy, made
        // through the registered type.
        second.detach();
        message = QVariant();
        controller = QVariant();
        // Both first variants are cleared by now, so the title can only come from the detached
        // copy.
        QCOMPARE(static_cast<const QApplicationMessage*>(second.constData())->title(),
            QStringLiteral("Title"));
    }

    // Direct callers keep the copy constructor's default: the source's parent.
    void directCopiesTakeTheSourcesParent()
    {
        // Declared first and so destroyed last: the stack objects below leave their parent before
        // it could try to delete them.
        QObject parent;
        QApplicationMessage source(&parent);
        QApplicationMessage copy(source);
        QCOMPARE(copy.parent(), &parent);
        QCoreWindowController window(&parent);
        QCoreWindowController windowCopy(window);
        QCOMPARE(windowCopy.parent(), &parent);
    }

    void qmlClassesHavePointerAndListTypes_data()
    {
        QTest::addColumn<QByteArray>("className");
        for (const char* name :
            {"TranslationController", "QCoreWindowController", "QBackupDocument", "QDocument",
                "QApplicationMessage", "QApplicationMessageAction"}) {
            // The class name doubles as the row's name, so a failure shows which class lacks a
            // type.
            QTest::newRow(name) << QByteArray(name);
        }
    }

    void qmlClassesHavePointerAndListTypes()
    {
        QFETCH(QByteArray, className);
        // For QDocument the two lookups are "QDocument*" and "QQmlListProperty<QDocument>". QML
        // needs the first for single properties and the second for list properties.
        QVERIFY(QMetaType::type(className + '*') != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("QQmlListProperty<" + className + '>') != QMetaType::UnknownType);
    }

    void qmlCreatesTheCreatableTypesAndReadsTheConstants()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The first two properties create objects. The three null ones only prove that QML knows
        // the type names, which it must even for types it refuses to create.
        component.setData(
            "import QtQml 2.15\n"
            "import DUZizev.ui 1.0\n"
            "QtObject {\n"
            "    property TranslationController translation: TranslationController {}\n"
            "    property QApplicationMessage message: QApplicationMessage {\n"
            "        title: 'Hello'\n"
            "        level: QApplicationMessage.Level_Warn\n"
            "    }\n"
            "    property int yes: CorvanConstants.RVYES\n"
            "    property int warning: CorvanConstants.RVWARNING\n"
            "    property QDocument document: null\n"
            "    property QBackupDocument backup: null\n"
            "    property QApplicationMessageAction action: null\n"
            "    property string spanish: translation.AppLanguageString(\n"
            "        TranslationController.AppLanguage_Spanish)\n"
            "}\n",
            QUrl());
        // Declared after the engine, so the object is deleted before the engine it runs in.
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));

        auto* translation = qvariant_cast<TranslationController*>(object->property("translation"));
        QVERIFY(translation);
        // The QML sets no language, so this is the controller's starting value.
        QCOMPARE(translation->getCurrentLanguage(), TranslationController::AppLanguage_English);
        auto* message = qvariant_cast<QApplicationMessage*>(object->property("message"));
        QVERIFY(message);
        QCOMPARE(message->title(), QStringLiteral("Hello"));
        QCOMPARE(message->level(), QApplicationMessage::Level_Warn);
        QCOMPARE(object->property("yes").toInt(), 1);
        QCOMPARE(object->property("warning").toInt(), 2);
        // Shows that QML can both read the enumeration and pass it to a C++ method.
        QCOMPARE(object->property("spanish").toString(), QStringLiteral("Spanish"));
    }

    void qmlRefusesToCreateTheOthers_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("QBackupDocument") << QByteArray("QBackupDocument")
                                         << "The type QBackupDocument cannot be created in QML.";
        QTest::newRow("QDocument")
            << QByteArray("QDocument") << "The type QDocument cannot be created in QML.";
        QTest::newRow("QApplicationMessageAction")
            << QByteArray("QApplicationMessageAction")
            << "The type QApplicationMessageAction cannot be created in QML.";
        // Gets a message of its own, as the type is there to expose constants such as RVYES and
        // not objects.
        QTest::newRow("CorvanConstants")
            << QByteArray("CorvanConstants") << "Error: access to enums and flags only.";
    }

    void qmlRefusesToCreateTheOthers()
    {
        QFETCH(QByteArray, type);
        QFETCH(QString, text);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import DUZizev.ui 1.0\n" + type + " {}\n", QUrl());
        // The refusal already shows when the document is compiled, so create() is not called.
        QVERIFY(component.isError());
        const QList<QQmlError> errors = component.errors();
        // Exactly one error, so an import that fails as well would be noticed.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().description(), text);
    }

private:
    // Looks the ids up by name in a fixed order, so two results can be compared as lists. A name
    // that is not registered gives UnknownType.
    static QList<int> currentIds()
    {
        QList<int> ids;
        for (const char* name : {"QRawData", "QApplicationMessage", "AppMessageState",
                 "AppMessageLevel", "AppMessageType", "AppMessageOption", "AppMessageOptions",
                 "AppMessageReleaseMode", "RVBOOL", "QError", "QCoreWindowController"}) {
            ids << QMetaType::type(name);
        }
        return ids;
    }

    QList<int> m_firstIds;
};

// Creates the application object before the tests run, which the QML engine needs.
QTEST_MAIN(TestCorvanTypes)
#include "tst_corvantypes.moc"
