/*
 * Exercises the message handler through direct calls and through its meta-object, with Qt Test
 * running each private slot of the test class as one test. Most tests build their own handler,
 * store messages under a module name and a tag, then read back the message, its buttons and the
 * signals. Completions write what they receive into a list, so a test can check who was answered,
 * with which index and context. Several signals arrive only once the event loop runs, so the order
 * of waiting, counting and clearing spies matters. The last test makes its calls from a worker
 * thread and checks that the work lands on the handler's own.
 */
#include "Corvan.h"
#include "QApplicationMessageHandler.h"

#include <QMetaMethod>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QtTest>

#include <functional>

using Msg = QApplicationMessage;
using Action = QApplicationMessageAction;
using Handler = QApplicationMessageHandler;

namespace {

// A handler of its own for each test, able to tell which modules the store holds.
class ProbeHandler : public Handler
{
public:
    bool holdsModule(const QString& module)
    {
        // The lock covers this direct read of the store. contains() does not insert, so asking
        // about a module cannot create it, which gettersNeverCreateAModule relies on.
        QMutexLocker lock(&m_mutex);
        return m_store.contains(module);
    }
};

// Gives the button titles in the order of actions(), the same order that executeAction() indexes:
// with {"A", "B"}, executeAction(1) presses "B". Each object is cast without a check, so an entry
// that is not an Action would crash the test.
QStringList titlesOf(const Msg* message)
{
    QStringList titles;
    for (QObject* object : message->actions())
        titles << qobject_cast<Action*>(object)->title();
    return titles;
}

// One call of a completion as it was received. The index starts at -1, which no real call can
// deliver because completions get an unsigned index.
struct Completion
{
    int index = -1;
    QVariant context;
    QObject* parent = nullptr;
    QString from;
};

// Builds a completion that appends each call to the caller's list. The list is held by pointer, so
// it must outlive every message that may still call the completion; the label is copied.
Msg::CustomCompletion recorder(QList<Completion>* calls, const QString& from)
{
    return [calls, from](unsigned int index, const QVariant& context, QObject* parent) {
        // The cast is required: brace initialisation refuses an implicit narrowing from unsigned
        // int to int.
        calls->append(Completion {int(index), context, parent, from});
    };
}

// Collects the warnings Qt writes while it is installed.
class WarningCatcher
{
public:
    // Qt takes a plain function pointer as message handler, so the state has to be static. With a
    // single saved predecessor, two catchers must not be alive at the same time, or the second
    // would save handle() itself and forward to it endlessly.
    WarningCatcher() { s_previous = qInstallMessageHandler(&WarningCatcher::handle); }
    ~WarningCatcher() { qInstallMessageHandler(s_previous); }

    static QStringList warnings()
    {
        // Messages can be written from any thread, so the list is copied out under the same mutex
        // that handle() takes.
        QMutexLocker lock(&s_mutex);
        return s_warnings;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // The lock ends with this block, before the message is passed on, so the previous handler
        // never runs with the mutex held.
        if (type == QtWarningMsg) {
            QMutexLocker lock(&s_mutex);
            s_warnings << text;
        }
        // Forwarding every message keeps Qt Test's own handler working; without it the expected
        // messages set with ignoreMessage() would never be seen.
        s_previous(type, context, text);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_warnings;
};

} // namespace

class TestQApplicationMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test and cleanupTestCase() once after the last, so
    // the module stays open for all of them.
    void initTestCase() { Corvan::onOpenningModule(); }
    void cleanupTestCase() { Corvan::onLeavingModule(); }

    void instanceIsOneParentlessHandler()
    {
        Handler* handler = Handler::instance();
        QVERIFY(handler);
        QCOMPARE(Handler::instance(), handler);
        QVERIFY(!handler->parent());
    }

    // Pins the methods that can be reached by name: their order, exact signatures and access.
    // Adding, removing or reordering a signal, slot or invokable method of the handler means
    // updating both the expected list and the clone indexes.
    void metaObjectMethodsInOrder()
    {
        const QMetaObject& meta = Handler::staticMetaObject;
        QCOMPARE(meta.className(), "QApplicationMessageHandler");
        // A count equal to the offset means the class adds none of its own beyond what it
        // inherits.
        QCOMPARE(meta.propertyCount(), meta.propertyOffset());
        QCOMPARE(meta.enumeratorCount(), meta.enumeratorOffset());

        // The prefixes have no closing parenthesis, so each entry can add as many of the later
        // parameters as its overload takes.
        const QByteArray set = "setApplicationMessage(QString,int,QString,QString";
        const QByteArray post = "postApplicationMessage(QString,int,QString,QString";
        const QByteArray level = ",QApplicationMessage::AppMessageLevel";
        const QByteArray options = ",QApplicationMessage::AppMessageOptions";
        const QByteArray mode = ",QApplicationMessage::AppMessageReleaseMode";
        const QList<QByteArray> expected {
            "newMessage(QApplicationMessage*)",
            "messageAliveChanged(QString,QApplicationMessage*)",
            "messageAliveChanged(QString)",
            set + level + options + mode + ",QStringList,QVariant)",
            set + level + options + mode + ",QStringList)",
            set + level + options + mode + ")",
            set + level + options + ")",
            set + level + ")",
            set + ")",
            post + level + options + mode
                + ",QStringList,QApplicationMessage::CustomCompletion,QVariant)",
            post + level + options + mode + ",QStringList,QApplicationMessage::CustomCompletion)",
            post + level + options + mode + ",QStringList)",
            post + level + options + mode + ")",
            post + level + options + ")",
            post + level + ")",
            post + ")",
            "showAliveMessagesForModule(QString)",
            "updateAliveMessage()",
        };
        QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
        // moc writes one extra entry, marked Cloned, for each default argument that may be left
        // out. Index 3 is the full set, followed by five shorter forms at 4 to 8; index 9 is the
        // full post, followed by six at 10 to 15; index 2 is messageAliveChanged without its
        // message.
        const QList<int> clones {2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
        for (int i = 0; i < expected.size(); ++i) {
            const QMetaMethod method = meta.method(meta.methodOffset() + i);
            QCOMPARE(method.methodSignature(), expected.at(i));
            QCOMPARE(bool(method.attributes() & QMetaMethod::Cloned), clones.contains(i));
        }
        QCOMPARE(meta.method(meta.methodOffset() + 1).methodType(), QMetaMethod::Signal);
        QCOMPARE(meta.method(meta.methodOffset() + 16).access(), QMetaMethod::Public);
        QCOMPARE(meta.method(meta.methodOffset() + 17).access(), QMetaMethod::Private);
    }

    void shortestSetStoresTheDefaults()
    {
        ProbeHandler handler;
        // Four arguments select the shortest clone, so the checks below show the default values as
        // a caller by name gets them.
        QVERIFY(QMetaObject::invokeMethod(&handler, "setApplicationMessage", Q_ARG(QString, "M"),
            Q_ARG(int, 4), Q_ARG(QString, "Title"), Q_ARG(QString, "Text")));
        Msg* message = handler.getMessageInModuleWithTag("M", 4);
        QVERIFY(message);
        QCOMPARE(message->parent(), &handler);
        QCOMPARE(message->tag(), 4);
        QCOMPARE(message->title(), QStringLiteral("Title"));
        QCOMPARE(message->string(), QStringLiteral("Text"));
        QCOMPARE(message->level(), Msg::Level_Note);
        QCOMPARE(message->options(), Msg::AppMessageOptions(Msg::Option_Default));
        QCOMPARE(message->releaseMode(), Msg::Release_Auto);
        QVERIFY(message->userComponents().isEmpty());
        QVERIFY(!message->specificInfos().isValid());
        QVERIFY(message->isAlive());
        QCOMPARE(message->type(), Msg::Type_Drawer);
    }

    void fullPostThroughTheMetaObject()
    {
        ProbeHandler handler;
        QList<Completion> calls;
        // Q_ARG turns its type into the text used to find the method. The types are therefore
        // spelled as in the signature list above, not through the Msg alias.
        QVERIFY(QMetaObject::invokeMethod(&handler, "postApplicationMessage", Q_ARG(QString, "M"),
            Q_ARG(int, 1), Q_ARG(QString, "T"), Q_ARG(QString, "X"),
            Q_ARG(QApplicationMessage::AppMessageLevel, Msg::Level_Warn),
            Q_ARG(QApplicationMessage::AppMessageOptions, Msg::Option_None),
            Q_ARG(QApplicationMessage::AppMessageReleaseMode, Msg::Release_Manual),
            Q_ARG(QStringList, QStringList({"A", "B"})),
            Q_ARG(QApplicationMessage::CustomCompletion, recorder(&calls, "meta")),
            Q_ARG(QVariant, QVariant("ctx"))));
        Msg* message = handler.getMessageInModuleWithTag("M", 1);
        QVERIFY(message);
        QCOMPARE(message->releaseMode(), Msg::Release_Manual);
        QCOMPARE(titlesOf(message), QStringList({"A", "B"}));
        message->executeAction(1);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().context, QVariant("ctx"));
    }

    void setFillsOneMessagePerPair()
    {
        ProbeHandler handler;
        // Created before the first set, so no announcement can be missed.
        QSignalSpy announced(&handler, &Handler::newMessage);
        handler.setApplicationMessage("M", 1, "T", "X", Msg::Level_Info, Msg::Option_None,
            Msg::Release_DelayedCompleted, {"Yes", "No"}, QVariant(9));
        Msg* message = handler.getMessageInModuleWithTag("M", 1);
        QVERIFY(message);
        QCOMPARE(message->userComponents(), QStringList({"Yes", "No"}));
        QCOMPARE(message->specificInfos(), QVariant(9));
        QCOMPARE(message->releaseMode(), Msg::Release_DelayedCompleted);
        QCOMPARE(message->options(), Msg::AppMessageOptions(Msg::Option_None));

        // Relayed queued.
        QCOMPARE(announced.count(), 0);
        // wait() runs the event loop, which delivers the queued relay.
        QVERIFY(announced.wait());
        QCOMPARE(announced.first().first().value<Msg*>(), message);

        // The same module and tag update the existing object rather than making a second one. The
        // two sets after it change one half of the pair each, showing that both the module and the
        // tag tell messages apart.
        handler.setApplicationMessage("M", 1, "T2", "X2");
        QCOMPARE(handler.getMessageInModuleWithTag("M", 1), message);
        QCOMPARE(message->title(), QStringLiteral("T2"));
        handler.setApplicationMessage("M", 2, "T", "X");
        handler.setApplicationMessage("N", 1, "T", "X");
        QVERIFY(handler.getMessageInModuleWithTag("M", 2) != message);
        QVERIFY(handler.getMessageInModuleWithTag("N", 1) != message);
        QVERIFY(handler.getMessageInModuleWithTag("N", 1));
    }

    // Every post asks its own question: a re-post replaces the buttons, completion and context,
    // whatever their number, and the earlier question, still open, is answered once as a cancel
    // (with the lock released: the completion may call the handler).
    void postReplacesTheQuestionAndCancelsTheOpenOne()
    {
        ProbeHandler handler;
        QList<Completion> calls;
        const auto post = [&](const QStringList& titles, const QString& from, int context) {
            // The label is captured by value because the reference parameter is gone once post
            // returns, while the completion may run much later. The handler and the list are
            // captured by reference and outlive the calls made here.
            handler.postApplicationMessage(
                "M", 1, "T", "X", Msg::Level_Warn, Msg::Option_Default, Msg::Release_Auto, titles,
                [&, from](unsigned int index, const QVariant& value, QObject* parent) {
                    calls.append(Completion {int(index), value, parent, from});
                    // A failing QVERIFY returns from this lambda only, but the test is still
                    // recorded as failed.
                    QVERIFY(handler.getMessageInModuleWithTag("M", 1));
                },
                QVariant(context));
        };
        post({"A", "B"}, "first", 1);
        Msg* message = handler.getMessageInModuleWithTag("M", 1);
        QVERIFY(message);
        // Titles given to a post become actions and leave userComponents() empty, whereas
        // setApplicationMessage() stores its list there.
        QVERIFY(message->userComponents().isEmpty());
        QVERIFY(calls.isEmpty());

        post({"C", "D"}, "second", 2);
        QCOMPARE(titlesOf(message), QStringList({"C", "D"}));
        // The cancel arrives during the second post, before it returns. It goes to the first
        // completion with the first context, and its index 1 is the second of the buttons "A" and
        // "B".
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.last().from, QStringLiteral("first"));
        QCOMPARE(calls.last().index, 1);
        QCOMPARE(calls.last().context, QVariant(1));
        QCOMPARE(calls.last().parent, &handler);

        message->executeAction(0);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.last().from, QStringLiteral("second"));
        QCOMPARE(calls.last().index, 0);
        QCOMPARE(calls.last().context, QVariant(2));

        // An answered question is not answered again.
        post({"E", "F", "G"}, "third", 3);
        QCOMPARE(titlesOf(message), QStringList({"E", "F", "G"}));
        QCOMPARE(calls.size(), 2);
        message->executeAction(2);
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls.last().from, QStringLiteral("third"));
        QCOMPARE(calls.last().index, 2);
        QCOMPARE(calls.last().context, QVariant(3));

        // A single button cannot say cancel: its question is replaced, and that is logged.
        post({"Only"}, "fourth", 4);
        // Must be set before the post that logs the text. Qt Test fails the test if the announced
        // message never comes, so this also proves that the replacement is logged.
        QTest::ignoreMessage(QtInfoMsg,
            "QApplicationMessageHandler: the unanswered question of message 1 in module \"M\" "
            "was replaced by a new post.");
        post({"H", "I"}, "fifth", 5);
        QCOMPARE(calls.size(), 3);

        // No titles: every button goes and a warning gets its own "OK" one; the open question
        // is cancelled.
        handler.postApplicationMessage("M", 1, "T", "X", Msg::Level_Warn);
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls.last().from, QStringLiteral("fifth"));
        QCOMPARE(calls.last().index, 1);
        QCOMPARE(titlesOf(message), QStringList({"Ok"}));
        QCOMPARE(message->preferredAction(), message->actions().first());
        // Its "OK" button calls nobody: replacing it logs nothing.
        post({"J", "K"}, "sixth", 6);
        QCOMPARE(calls.size(), 4);
    }

    // The usual way to ask again: "Retry" posts the same question from inside its completion.
    // The question being answered is answered once, with the index clicked, and the new one
    // waits open with its own buttons. The re-post used to cancel the running question (its
    // completion ran again with "Cancel") and delete the running action under its handler.
    void postFromInsideTheAnswerAsksAgain()
    {
        ProbeHandler handler;
        QList<Completion> calls;
        int posts = 0;
        // Declared before it is assigned so that the lambda can name itself. It is captured by
        // reference and must stay in scope while a completion can still call it.
        std::function<void()> ask;
        ask = [&]() {
            ++posts;
            // The context is the value of the counter at the time of the post: 1 for the first
            // question, 2 for the one asked from inside the answer. That tells the two apart,
            // since their titles are the same.
            handler.postApplicationMessage(
                "M", 1, "T", "X", Msg::Level_Warn, Msg::Option_Default, Msg::Release_Auto,
                {"Retry", "Cancel"},
                [&](unsigned int index, const QVariant& value, QObject* parent) {
                    calls.append(Completion {int(index), value, parent, QString()});
                    if (index == 0)
                        ask();
                },
                QVariant(posts));
        };
        ask();
        Msg* message = handler.getMessageInModuleWithTag("M", 1);
        QVERIFY(message);
        // QPointer turns null when the action is destroyed, so the test can ask about the old
        // button later without touching freed memory.
        const QPointer<QObject> answered = message->actions().first();
        QSignalSpy replied(message, &Msg::userReplied);

        // Pressing "Retry" runs the completion with index 0, which calls ask(), which posts again
        // before executeAction() returns. That leaves one recorded call but two posts, and the old
        // button is already gone at the checks below.
        message->executeAction(0);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.last().index, 0);
        QCOMPARE(calls.last().context, QVariant(1));
        QCOMPARE(posts, 2);
        QCOMPARE(titlesOf(message), QStringList({"Retry", "Cancel"}));
        QVERIFY(!message->actions().contains(answered.data()));
        QVERIFY(answered.isNull());
        QVERIFY(!message->userSelectedAction());
        QVERIFY(!message->isBeingAnswered());
        // The reply signal is not emitted for a question replaced during its own answer; the new
        // question, answered normally below, emits it once.
        QCOMPARE(replied.count(), 0);

        // The new question reaches the new completion.
        message->executeAction(1);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.last().index, 1);
        QCOMPARE(calls.last().context, QVariant(2));
        QCOMPARE(message->userSelectedAction(), message->actions().at(1));
        QCOMPARE(replied.count(), 1);
    }

    // Each row gives the levels of the messages stored in module "M", whether each is alive, the
    // module asked about and the highest level expected among the alive ones. With levels 1 and 3
    // and only the first alive, the answer is 1; with nothing alive or an unknown module it is 0.
    void maxAliveLevel_data()
    {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<bool>>("alive");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("expected");
        QTest::newRow("info and error alive")
            << QList<int>({1, 3}) << QList<bool>({true, true}) << "M" << 3;
        QTest::newRow("error not alive")
            << QList<int>({1, 3}) << QList<bool>({true, false}) << "M" << 1;
        QTest::newRow("none alive")
            << QList<int>({2, 3}) << QList<bool>({false, false}) << "M" << 0;
        QTest::newRow("unknown module") << QList<int>({3}) << QList<bool>({true}) << "X" << 0;
    }

    void maxAliveLevel()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QList<bool>, alive);
        QFETCH(QString, asked);
        QFETCH(int, expected);
        ProbeHandler handler;
        // The loop index doubles as the tag, which lets the row's alive flag be applied to the
        // message just stored.
        for (int i = 0; i < levels.size(); ++i) {
            handler.setApplicationMessage(
                "M", i, "T", "X", static_cast<Msg::AppMessageLevel>(levels.at(i)));
            if (!alive.at(i))
                handler.getMessageInModuleWithTag("M", i)->setAlive(false);
        }
        QCOMPARE(handler.getMaxAliveMessagesLevelForModule(asked), expected);
        QCOMPARE(handler.getAliveMessagesForModule(asked).size(),
            asked == "M" ? int(alive.count(true)) : 0);
    }

    void gettersNeverCreateAModule()
    {
        ProbeHandler handler;
        QVERIFY(!handler.getMessageInModuleWithTag("X", 0));
        QVERIFY(handler.getAliveMessagesForModule("X").isEmpty());
        QCOMPARE(handler.getMaxAliveMessagesLevelForModule("X"), 0);
        handler.showAliveMessagesForModule("X");
        QVERIFY(handler.getModuleWithMessage(nullptr).isEmpty());
        QVERIFY(!handler.holdsModule("X"));
        // The one call here that may add a module; the check after it proves that holdsModule()
        // can return true, so the earlier false means something.
        handler.getOrCreateMessageInModuleWithTag("X", 1);
        QVERIFY(handler.holdsModule("X"));
    }

    // A message has a tag it is stored under and a tag property, and the two can differ.
    // getMessageInModuleWithTag() goes by the property, while getOrCreateMessageInModuleWithTag()
    // finds the object again by the tag it was created with.
    void lookupComparesTheTagProperty()
    {
        ProbeHandler handler;
        Msg* created = handler.getOrCreateMessageInModuleWithTag("M", 5);
        QCOMPARE(handler.getOrCreateMessageInModuleWithTag("M", 5), created);
        QCOMPARE(created->parent(), &handler);
        // Creation does not copy the requested 5 into the property, which stays 0. So looking up 5
        // finds nothing, looking up 0 finds the message, and no module is reported for it.
        QCOMPARE(created->tag(), 0);
        QVERIFY(!handler.getMessageInModuleWithTag("M", 5));
        QCOMPARE(handler.getMessageInModuleWithTag("M", 0), created);
        QVERIFY(handler.getModuleWithMessage(created).isEmpty());

        // The set fills the same object and writes its tag, so property and stored tag agree on 5
        // and the module can be found.
        handler.setApplicationMessage("M", 5, "T", "X");
        QCOMPARE(handler.getMessageInModuleWithTag("M", 5), created);
        QCOMPARE(handler.getModuleWithMessage(created), QStringLiteral("M"));

        // Moving the property to 9 separates them again: the lookup follows the 9, but the module
        // is no longer reported.
        created->setTag(9);
        QCOMPARE(handler.getMessageInModuleWithTag("M", 9), created);
        QVERIFY(handler.getModuleWithMessage(created).isEmpty());

        Msg stranger;
        QVERIFY(handler.getModuleWithMessage(&stranger).isEmpty());
    }

    void showAliveMessagesAnnouncesAliveOnes()
    {
        ProbeHandler handler;
        handler.setApplicationMessage("M", 1, "T", "X", Msg::Level_Note, Msg::Option_None);
        handler.setApplicationMessage(
            "M", 2, "T", "X", Msg::Level_Note, Msg::Option_TrayIconMessageOnActiveWindow);
        handler.setApplicationMessage("M", 3, "T", "X", Msg::Level_Note, Msg::Option_None);
        Msg* none = handler.getMessageInModuleWithTag("M", 1);
        Msg* tray = handler.getMessageInModuleWithTag("M", 2);
        Msg* dead = handler.getMessageInModuleWithTag("M", 3);
        dead->setAlive(false);

        QSignalSpy announced(&handler, &Handler::newMessage);
        // The queued relays must be drained before clearing. Otherwise they could arrive later and
        // be counted as announcements made by showAliveMessagesForModule().
        QTRY_COMPARE(announced.count(), 3); // the relays of the three sets
        announced.clear();

        handler.showAliveMessagesForModule("M");
        // Checked without running the event loop: called on the handler's thread, the method
        // announces directly. Only two of the three messages count because one is dead.
        QCOMPARE(announced.count(), 2);
        QList<Msg*> shown;
        for (const QList<QVariant>& arguments : announced)
            shown << arguments.first().value<Msg*>();
        QVERIFY(shown.contains(none));
        QVERIFY(shown.contains(tray));
        // Showing again changes an alive message without options to Option_NoTrayIconMessage. One
        // that asks for the tray icon keeps its option, and the dead one is left untouched.
        QCOMPARE(none->options(), Msg::AppMessageOptions(Msg::Option_NoTrayIconMessage));
        QCOMPARE(
            tray->options(), Msg::AppMessageOptions(Msg::Option_TrayIconMessageOnActiveWindow));
        QCOMPARE(dead->options(), Msg::AppMessageOptions(Msg::Option_None));
    }

    void aliveChangesAreRelayedWithTheModule()
    {
        ProbeHandler handler;
        QSignalSpy changed(&handler, &Handler::messageAliveChanged);
        // Called by name with no message behind the call, the slot has nothing to relay and must
        // emit nothing. The same is checked again at the end, when a message exists.
        QVERIFY(QMetaObject::invokeMethod(&handler, "updateAliveMessage"));
        QCOMPARE(changed.count(), 0);

        handler.setApplicationMessage("Engine", 2, "T", "X");
        Msg* message = handler.getMessageInModuleWithTag("Engine", 2);
        // The relay is queued, so nothing is counted until wait() runs the event loop.
        QCOMPARE(changed.count(), 0);
        QVERIFY(changed.wait());
        QCOMPARE(changed.first().at(0).toString(), QStringLiteral("Engine"));
        QCOMPARE(changed.first().at(1).value<Msg*>(), message);

        message->setAlive(false);
        QVERIFY(changed.wait());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("Engine"));
        QVERIFY(QMetaObject::invokeMethod(&handler, "updateAliveMessage"));
        QCOMPARE(changed.count(), 2);
    }

    // Messages must be made on the handler's thread: children of the handler, with working
    // release timers.
    void postingFromAWorkerThreadRunsOnTheHandlersThread()
    {
        // Declared first, so it is installed before the handler is built and removed after the
        // handler is destroyed.
        WarningCatcher catcher;
        ProbeHandler handler;
        QSignalSpy announced(&handler, &Handler::newMessage);
        QList<Completion> calls;
        const Msg::CustomCompletion completion = recorder(&calls, "worker");

        QThread* worker = QThread::create([&handler, completion] {
            handler.postApplicationMessage("W", 3, "T", "X", Msg::Level_Warn, Msg::Option_Default,
                Msg::Release_DelayedCompleted, {"A", "B"}, completion, QVariant("w"));
            handler.setApplicationMessage("W", 3, "T2", "X2", Msg::Level_Warn, Msg::Option_Default,
                Msg::Release_DelayedCompleted, {}, QVariant(1));
            handler.showAliveMessagesForModule("W");
        });
        worker->start();
        // The main thread is blocked here and runs no events, so the worker can finish only if its
        // three calls return without waiting for the handler's thread.
        QVERIFY(worker->wait(10000));
        delete worker;

        // Runs the event loop until the calls queued by the worker have been carried out and the
        // message exists.
        QTRY_VERIFY(handler.getMessageInModuleWithTag("W", 3));
        Msg* message = handler.getMessageInModuleWithTag("W", 3);
        QCOMPARE(message->thread(), handler.thread());
        QCOMPARE(message->parent(), &handler);
        for (QObject* action : message->actions())
            QCOMPARE(action->thread(), handler.thread());
        // In call order: the set came after the post.
        QTRY_COMPARE(message->title(), QStringLiteral("T2"));
        QCOMPARE(message->specificInfos(), QVariant(1));
        QTRY_VERIFY(announced.count() >= 2);
        QCOMPARE(announced.first().first().value<Msg*>(), message);

        // The set that followed the post changed the title and the specific infos but left the
        // question in place, so button 1 still reaches the completion given by the worker.
        message->executeAction(1);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().parent, &handler);

        // The release timer works on the handler's thread.
        message->setReleaseAliveFlagTimeout(50);
        QSignalSpy alive(message, &Msg::aliveChanged);
        QTest::ignoreMessage(QtDebugMsg, "onTimeoutReleaseAliveFlagTimer !");
        // wait() accepts only a signal that arrives after it starts. It passes because, in the
        // delayed release mode, the alive flag is dropped by the 50 ms timer and not inside this
        // call.
        message->setAlive(false);
        QVERIFY(alive.wait());
        QVERIFY(!message->isAlive());
        // Qt reports a parent or a timer used from the wrong thread as a warning, so an empty list
        // backs up the thread checks above. The collected text is shown on failure.
        QVERIFY2(WarningCatcher::warnings().isEmpty(),
            qPrintable(WarningCatcher::warnings().join('\n')));
    }
};

// The .moc include after this is needed because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there.
QTEST_MAIN(TestQApplicationMessageHandler)
#include "tst_qapplicationmessagehandler.moc"
