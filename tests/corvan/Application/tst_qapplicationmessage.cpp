/*
 * Checks QApplicationMessage as an object: its defaults, setters and signals, the alive flag with
 * its delayed release, creation through the static functions, re-posting with setMessage, and
 * copying, assignment and equality. Signal spies count how often a change is reported, since many
 * rules here concern when a signal must not come. The delayed release is watched through the
 * QTimer that the message keeps as a child. Where deletion or delivery is deferred, the tests run
 * the event loop or flush the posted events themselves.
 */
#include "Corvan.h"
#include "QApplicationMessage.h"
#include "RecordingWindowController.h"

#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using Msg = QApplicationMessage;
using Action = QApplicationMessageAction;

namespace {

// Gives a braced list its vector type, which lets a test mix controllers of a derived class with a
// null entry.
QVector<QCoreWindowController*> controllers(std::initializer_list<QCoreWindowController*> list)
{
    return QVector<QCoreWindowController*>(list);
}

// Titles in list order, so comparing the result checks number, order and content of the actions at
// once. The cast result is used unchecked, so each entry must be an Action.
QStringList actionTitles(const Msg& message)
{
    QStringList titles;
    for (QObject* object : message.actions())
        titles << qobject_cast<Action*>(object)->title();
    return titles;
}

QTimer* releaseTimer(const Msg& message)
{
    // The pending release timer; replaced ones are stopped and wait for deletion.
    for (QTimer* timer : message.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Being active is what marks the current timer: a message can briefly have a stopped one
        // as a child as well.
        if (timer->isActive())
            return timer;
    }
    // Null means that no release is pending.
    return nullptr;
}

} // namespace

// The slots are independent: each builds its own messages, and those with a _data partner run once
// for each of its rows.
class TestQApplicationMessage : public QObject
{
    Q_OBJECT

private slots:
    // Opens the module once for the whole run; cleanupTestCase closes it after the last test.
    void initTestCase() { Corvan::onOpenningModule(); }
    void cleanupTestCase() { Corvan::onLeavingModule(); }

    // Compares the default constructor with the one that takes the fields. They differ in the
    // apparition date: the first stamps today, the second leaves it invalid.
    void constructorsSetDefaults()
    {
        Msg plain;
        QCOMPARE(plain.tag(), 0);
        QCOMPARE(plain.level(), Msg::Level_Note);
        QCOMPARE(plain.state(), Msg::State_Idle);
        QCOMPARE(plain.type(), Msg::Type_None);
        QCOMPARE(plain.options(), Msg::AppMessageOptions(Msg::Option_Default));
        QVERIFY(plain.isNew());
        QVERIFY(!plain.isAlive());
        QCOMPARE(plain.releaseMode(), Msg::Release_Auto);
        QCOMPARE(plain.apparitionDate(), QDate::currentDate());
        QVERIFY(!plain.completionDate().isValid());
        // In milliseconds, as the value becomes the interval of the release timer; the default
        // wait is 25 seconds.
        QCOMPARE(plain.releaseAliveFlagTimeout(), 25000);
        // Zero is also the index of a first button, so the index alone doesn't tell whether
        // something was picked.
        QCOMPARE(plain.userSelectedIndex(), 0);
        QVERIFY(!plain.hasAction());

        QObject parent;
        Msg full(4, "T", "S", Msg::Level_Warn, Msg::Type_Hint, Msg::Option_NoTrayIconMessage,
            {"a", "b"}, &parent);
        QCOMPARE(full.parent(), &parent);
        QCOMPARE(full.tag(), 4);
        QCOMPARE(full.title(), QStringLiteral("T"));
        QCOMPARE(full.string(), QStringLiteral("S"));
        QCOMPARE(full.level(), Msg::Level_Warn);
        QCOMPARE(full.type(), Msg::Type_Hint);
        QCOMPARE(full.options(), Msg::AppMessageOptions(Msg::Option_NoTrayIconMessage));
        QCOMPARE(full.userComponents(), QStringList({"a", "b"}));
        QVERIFY(full.isNew());
        QVERIFY(!full.apparitionDate().isValid());
    }

    // Each setter is called twice with one value: the first call must emit dataChanged once, the
    // second must add nothing.
    void settersSignalOnlyOnChange()
    {
        struct Case
        {
            // Printed by QVERIFY2 on failure, as the loop would otherwise not tell which setter
            // was at fault.
            const char* name;
            std::function<void(Msg&)> set;
        };
        // Each value must differ from the default, or the first call would emit nothing and fail.
        // So the new flag is set to false, because a message starts as new, and the release mode
        // to manual, because it starts as auto.
        const QList<Case> cases {
            {"tag", [](Msg& m) { m.setTag(3); }},
            {"title", [](Msg& m) { m.setTitle("t"); }},
            {"string", [](Msg& m) { m.setString("s"); }},
            {"level", [](Msg& m) { m.setLevel(Msg::Level_Error); }},
            {"type", [](Msg& m) { m.setType(Msg::Type_Popup); }},
            {"options", [](Msg& m) { m.setOptions(Msg::Option_None); }},
            {"new flag", [](Msg& m) { m.setNewFlag(false); }},
            {"checkbox", [](Msg& m) { m.setHasCheckbox(true); }},
            {"checkbox text", [](Msg& m) { m.setCheckboxText("c"); }},
            {"release mode", [](Msg& m) { m.setMessageReleaseMode(Msg::Release_Manual); }},
            {"apparition date", [](Msg& m) { m.setApparitionDate(QDate(2020, 1, 2)); }},
            {"timeout", [](Msg& m) { m.setReleaseAliveFlagTimeout(10); }},
            {"specific infos", [](Msg& m) { m.setSpecificInfos(QVariant(5)); }},
        };
        for (const Case& c : cases) {
            // A new message for each case keeps earlier setters from adding to the count.
            Msg message;
            QSignalSpy data(&message, &Msg::dataChanged);
            c.set(message);
            QVERIFY2(data.count() == 1, c.name);
            c.set(message);
            QVERIFY2(data.count() == 1, c.name);
        }
    }

    // Gathers the members that don't follow the one-signal-per-change rule of the test above.
    void listSettersAndCheckbox()
    {
        Msg message;
        QSignalSpy data(&message, &Msg::dataChanged);
        QSignalSpy checked(&message, &Msg::checkedChanged);

        message.setUserComponents({"a"});
        message.setUserComponents({"a"});
        // Setting an equal list is reported again, unlike the single-value setters.
        QCOMPARE(data.count(), 2);
        message.addUserComponent("b");
        QCOMPARE(data.count(), 3);
        QCOMPARE(message.userComponents(), QStringList({"a", "b"}));

        // Neither setting the index nor clearing the components emits dataChanged: the count stays
        // at 3.
        message.setUserSelectedIndex(1);
        message.clearUserComponents();
        QVERIFY(message.userComponents().isEmpty());
        // Clearing the components also resets the selected index, here from 1 to 0.
        QCOMPARE(message.userSelectedIndex(), 0);
        QCOMPARE(data.count(), 3);

        // The checked flag has a signal of its own, sent once for the change, and leaves
        // dataChanged alone.
        message.setChecked(true);
        message.setChecked(true);
        QCOMPARE(checked.count(), 1);
        QCOMPARE(data.count(), 3);
    }

    // "completed" and "errors" are expected signal counts; "stamped" tells whether the state sets
    // the completion date.
    void stateChanges_data()
    {
        QTest::addColumn<Msg::AppMessageState>("state");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("errors");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("queued") << Msg::State_Queued << 0 << 0 << false;
        // A merged message counts as completed, just like one that ended with Ok.
        QTest::newRow("merged") << Msg::State_Merged << 1 << 0 << true;
        QTest::newRow("posted") << Msg::State_Posted << 0 << 0 << false;
        QTest::newRow("display") << Msg::State_Display << 0 << 0 << false;
        QTest::newRow("ok") << Msg::State_Ok << 1 << 0 << true;
        // An error ends the message too and is stamped, but it is reported through error instead
        // of completed.
        QTest::newRow("error") << Msg::State_Error << 0 << 1 << true;
    }

    void stateChanges()
    {
        QFETCH(Msg::AppMessageState, state);
        QFETCH(int, completed);
        QFETCH(int, errors);
        QFETCH(bool, stamped);

        Msg message;
        QSignalSpy completedSpy(&message, &Msg::completed);
        QSignalSpy errorSpy(&message, &Msg::error);
        QSignalSpy data(&message, &Msg::dataChanged);
        message.setState(state);
        // Setting the same state again must not repeat a signal; the counts below cover both
        // calls.
        message.setState(state);
        QCOMPARE(message.state(), state);
        QCOMPARE(completedSpy.count(), completed);
        QCOMPARE(errorSpy.count(), errors);
        QCOMPARE(data.count(), 1);
        QCOMPARE(message.completionDate().isValid(), stamped);
        if (stamped)
            QCOMPARE(message.completionDate(), QDate::currentDate());
    }

    // Auto and manual release behave alike here: setAlive(false) takes effect at once.
    void immediateReleaseModes_data()
    {
        QTest::addColumn<Msg::AppMessageReleaseMode>("mode");
        QTest::newRow("auto") << Msg::Release_Auto;
        QTest::newRow("manual") << Msg::Release_Manual;
    }

    void immediateReleaseModes()
    {
        QFETCH(Msg::AppMessageReleaseMode, mode);
        Msg message;
        message.setMessageReleaseMode(mode);
        QSignalSpy alive(&message, &Msg::aliveChanged);
        QSignalSpy data(&message, &Msg::dataChanged);

        message.setAlive(true);
        // The repeated call must not emit again, so the counts are still 1 afterwards.
        message.setAlive(true);
        QVERIFY(message.isAlive());
        QCOMPARE(alive.count(), 1);
        QCOMPARE(data.count(), 1);
        message.setAlive(false);
        QVERIFY(!message.isAlive());
        QCOMPARE(alive.count(), 2);
        QCOMPARE(data.count(), 2);
        // No timer may have been started in these modes.
        QVERIFY(!releaseTimer(message));
    }

    // In both delayed modes, clearing the flag starts a wait and the flag falls when it ends.
    void delayedReleaseClearsOnTimeout_data()
    {
        QTest::addColumn<Msg::AppMessageReleaseMode>("mode");
        QTest::newRow("completed") << Msg::Release_DelayedCompleted;
        QTest::newRow("timeout alive") << Msg::Release_DelayedTimeoutAlive;
    }

    void delayedReleaseClearsOnTimeout()
    {
        QFETCH(Msg::AppMessageReleaseMode, mode);
        Msg message;
        message.setMessageReleaseMode(mode);
        // Kept short because the test really waits for the timer to fire.
        message.setReleaseAliveFlagTimeout(50);
        message.setAlive(true);

        QSignalSpy alive(&message, &Msg::aliveChanged);
        QSignalSpy data(&message, &Msg::dataChanged);
        message.setAlive(false);
        // setAlive(false) has only started the timer: the flag is still up and no signal has been
        // sent.
        QVERIFY(message.isAlive());
        QCOMPARE(alive.count(), 0);
        QVERIFY(releaseTimer(message));

        // Must be registered before the wait. It also acts as a check: Qt Test fails the function
        // if the announced debug line doesn't appear.
        QTest::ignoreMessage(QtDebugMsg, "onTimeoutReleaseAliveFlagTimer !");
        QVERIFY(alive.wait());
        QVERIFY(!message.isAlive());
        QCOMPARE(alive.count(), 1);
        // The timer's release is reported like a direct one, with one aliveChanged and one
        // dataChanged.
        QCOMPARE(data.count(), 1);
        QVERIFY(!releaseTimer(message));
    }

    // Once a release is pending, raising the flag again does not save the message: the flag falls
    // when the timer fires.
    void pendingReleaseIsNeverCancelled()
    {
        Msg message;
        message.setMessageReleaseMode(Msg::Release_DelayedCompleted);
        message.setReleaseAliveFlagTimeout(50);
        message.setAlive(true);
        message.setAlive(false);
        // Setting the flag again, through setMessage too, leaves the release pending.
        message.setAlive(true);
        message.setMessage(0, "t", "x", Msg::Level_Note, Msg::Option_Default, {});
        QVERIFY(message.isAlive());

        // The loop hasn't run since the timer started, so the release can't have happened before
        // this spy is attached.
        QSignalSpy alive(&message, &Msg::aliveChanged);
        QTest::ignoreMessage(QtDebugMsg, "onTimeoutReleaseAliveFlagTimer !");
        QVERIFY(alive.wait());
        QVERIFY(!message.isAlive());
    }

    // Clearing twice must not leave two running timers: the second clear stops the first timer and
    // starts a new one.
    void secondClearReplacesTheTimer()
    {
        Msg message;
        message.setMessageReleaseMode(Msg::Release_DelayedCompleted);
        // Long enough that neither timer fires during the test; only their replacement is
        // examined.
        message.setReleaseAliveFlagTimeout(60000);
        message.setAlive(true);
        message.setAlive(false);
        // A QPointer, so that the later deletion of this timer can be seen.
        QPointer<QTimer> first = releaseTimer(message);
        QVERIFY(first);

        message.setAlive(false);
        QTimer* second = releaseTimer(message);
        QVERIFY(second);
        QVERIFY(second != first.data());
        // The replaced timer is stopped at once although it is not yet deleted, so it can't
        // release the flag early.
        QVERIFY(!first->isActive());
        // Deferred deletions wait for the event loop, which this test doesn't run, so they are
        // carried out explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
    }

    // "interval" is what the running timer shows after the flag is raised again: the old 60000
    // where the wait goes on, the new 70000 where it starts over.
    void renewedAliveRestartsOnlyInTimeoutAliveMode_data()
    {
        QTest::addColumn<Msg::AppMessageReleaseMode>("mode");
        QTest::addColumn<int>("interval");
        QTest::newRow("completed keeps the wait") << Msg::Release_DelayedCompleted << 60000;
        QTest::newRow("timeout alive starts over") << Msg::Release_DelayedTimeoutAlive << 70000;
    }

    void renewedAliveRestartsOnlyInTimeoutAliveMode()
    {
        QFETCH(Msg::AppMessageReleaseMode, mode);
        QFETCH(int, interval);
        Msg message;
        message.setMessageReleaseMode(mode);
        message.setReleaseAliveFlagTimeout(60000);
        message.setAlive(true);
        message.setAlive(false);
        // Kept as a plain pointer because the same timer is expected to stay in use.
        QTimer* timer = releaseTimer(message);
        QVERIFY(timer);

        // A new time-out leaves the running timer alone ...
        message.setReleaseAliveFlagTimeout(70000);
        QCOMPARE(timer->interval(), 60000);
        // ... until a renewed alive flag starts the wait over.
        message.setAlive(true);
        // Starting over means restarting this object, not replacing it as a second clear does.
        QCOMPARE(releaseTimer(message), timer);
        QCOMPARE(timer->interval(), interval);
    }

    // A message that was never alive still gets a timer when its flag is cleared in a delayed
    // mode. When it fires there is nothing to change, so no signal may follow.
    void delayedClearOfDeadMessageChangesNothing()
    {
        Msg message;
        message.setMessageReleaseMode(Msg::Release_DelayedTimeoutAlive);
        message.setReleaseAliveFlagTimeout(50);
        QSignalSpy alive(&message, &Msg::aliveChanged);
        QSignalSpy data(&message, &Msg::dataChanged);
        message.setAlive(false);
        QTimer* timer = releaseTimer(message);
        QVERIFY(timer);
        // Spies on the timer itself, since the message sends no signal to wait for.
        QSignalSpy fired(timer, &QTimer::timeout);
        QTest::ignoreMessage(QtDebugMsg, "onTimeoutReleaseAliveFlagTimer !");
        QVERIFY(fired.wait());
        QCOMPARE(alive.count(), 0);
        QCOMPARE(data.count(), 0);
        QVERIFY(!message.isAlive());
    }

    void titleForLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("title");
        QTest::newRow("note") << 0 << "NOTE";
        QTest::newRow("info") << 1 << "INFO";
        QTest::newRow("warn") << 2 << "WARNING";
        QTest::newRow("error") << 3 << "ERROR";
        // Values outside the known levels, above or below, get the title of an error.
        QTest::newRow("beyond") << 7 << "ERROR";
        QTest::newRow("negative") << -1 << "ERROR";
    }

    void titleForLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, title);
        // The cast lets the table pass numbers that are not enumerators of AppMessageLevel.
        QCOMPARE(Msg::titleForLevel(static_cast<Msg::AppMessageLevel>(level)), title);
    }

    // The given title is used as such only when there is also a text; in the other rows the title
    // comes from the level, here Level_Warn.
    void creationPicksTitleAndText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("both") << "Saved"
                              << "Body"
                              << "Saved"
                              << "Body";
        QTest::newRow("text only") << ""
                                   << "Body"
                                   << "WARNING"
                                   << "Body";
        // A lone title moves into the text, so the message isn't empty, and the level's title
        // takes its place.
        QTest::newRow("title only") << "Saved"
                                    << ""
                                    << "WARNING"
                                    << "Saved";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "WARNING"
                                 << "";
    }

    // Also checks that tag, level, type, options and parent are passed on, and that this function
    // adds no button, unlike the presenters.
    void creationPicksTitleAndText()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, expectedText);
        QObject parent;
        Msg* message = Msg::createApplicationMessage(title, text, 9, Msg::Level_Warn,
            Msg::Type_Popup, Msg::Option_NoTrayIconMessage, {}, &parent);
        QCOMPARE(message->parent(), &parent);
        QCOMPARE(message->title(), expectedTitle);
        QCOMPARE(message->string(), expectedText);
        QCOMPARE(message->tag(), 9);
        QCOMPARE(message->level(), Msg::Level_Warn);
        QCOMPARE(message->type(), Msg::Type_Popup);
        QCOMPARE(message->options(), Msg::AppMessageOptions(Msg::Option_NoTrayIconMessage));
        QVERIFY(message->userComponents().isEmpty());
        QVERIFY(!message->hasAction());
    }

    // The type changes to Type_Window when there is exactly one controller and the parent is a
    // window whose "isPopoverWindow" property is true. The rows break one condition at a time.
    void popoverWindowMakesWindowType_data()
    {
        QTest::addColumn<int>("controllerCount");
        QTest::addColumn<QVariant>("popover");
        QTest::addColumn<bool>("windowParent");
        QTest::addColumn<int>("givenType");
        QTest::addColumn<int>("expectedType");
        const int popup = Msg::Type_Popup;
        const int window = Msg::Type_Window;
        QTest::newRow("one controller") << 1 << QVariant(true) << true << popup << window;
        QTest::newRow("no controller") << 0 << QVariant(true) << true << popup << popup;
        // Two controllers rule the change out just as none does.
        QTest::newRow("two controllers") << 2 << QVariant(true) << true << popup << popup;
        QTest::newRow("not popover") << 1 << QVariant(false) << true << popup << popup;
        QTest::newRow("no property") << 1 << QVariant() << true << popup << popup;
        // The property is true here too, but a plain QObject as parent isn't enough.
        QTest::newRow("not a window") << 1 << QVariant(true) << false << popup << popup;
        // A type given as Type_Window is kept even without a controller.
        QTest::newRow("window given") << 0 << QVariant(true) << true << window << window;
    }

    void popoverWindowMakesWindowType()
    {
        QFETCH(int, controllerCount);
        QFETCH(QVariant, popover);
        QFETCH(bool, windowParent);
        QFETCH(int, givenType);
        QFETCH(int, expectedType);

        std::unique_ptr<QObject> parent;
        if (windowParent)
            parent = std::make_unique<QQuickWindow>();
        else
            parent = std::make_unique<QObject>();
        // An invalid variant stands for "no property", so the property isn't set at all in that
        // row.
        if (popover.isValid())
            parent->setProperty("isPopoverWindow", popover);

        RecordingWindowController first;
        RecordingWindowController second;
        QVector<QCoreWindowController*> list;
        if (controllerCount > 0)
            list << &first;
        if (controllerCount > 1)
            list << &second;

        Msg* message = Msg::createApplicationMessage("t", "x", 0, Msg::Level_Note,
            static_cast<Msg::AppMessageType>(givenType), Msg::Option_Default, list, parent.get());
        QCOMPARE(int(message->type()), expectedType);
        // The parent would delete the message too, but it is declared first and so goes last,
        // after the controllers; deleting here ends the message before them.
        delete message;
    }

    // Creation connects newMessage to the controllers but announces nothing by itself; the test
    // emits the signal.
    void controllersReceiveTheMessageQueued()
    {
        QObject parent;
        RecordingWindowController first;
        RecordingWindowController second;
        // The null entry in the middle must be skipped without keeping the second controller from
        // being connected.
        Msg* message = Msg::createApplicationMessage("t", "x", 0, Msg::Level_Info, Msg::Type_Drawer,
            Msg::Option_Default, controllers({&first, nullptr, &second}), &parent);
        // Added after creation but before the announcement is delivered, so the receivers see the
        // message with its button.
        message->addCancelAction();

        QSignalSpy received(&second, &RecordingWindowController::messageReceived);
        emit message->newMessage(message);
        // The emit has returned and nothing has arrived: the delivery is queued.
        QCOMPARE(first.messages().size(), 0);
        QCOMPARE(second.messages().size(), 0);

        QVERIFY(received.wait());
        QCOMPARE(first.messages().size(), 1);
        QCOMPARE(first.lastMessage(), message);
        QCOMPARE(second.messages().size(), 1);
        QCOMPARE(second.lastMessage()->actions().size(), 1);
    }

    // The three states that end a message; each leads to its deletion.
    void completionDeletesCreatedMessage_data()
    {
        QTest::addColumn<Msg::AppMessageState>("state");
        QTest::newRow("merged") << Msg::State_Merged;
        QTest::newRow("ok") << Msg::State_Ok;
        QTest::newRow("error") << Msg::State_Error;
    }

    // A message made by createApplicationMessage deletes itself when it ends, so whoever keeps a
    // pointer to it needs a QPointer, as here.
    void completionDeletesCreatedMessage()
    {
        QFETCH(Msg::AppMessageState, state);
        QObject parent;
        QPointer<Msg> message = Msg::createApplicationMessage(
            "t", "x", 0, Msg::Level_Note, Msg::Type_Popup, Msg::Option_Default, {}, &parent);
        // A state that doesn't end the message must not schedule the deletion; flushing the
        // deferred deletions makes this visible at once.
        message->setState(Msg::State_Display);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(message);
        message->setState(state);
        // The message survives the call itself, so code running inside setState can still use it;
        // it goes on a later turn of the event loop.
        QVERIFY(message);
        QTRY_VERIFY(message.isNull());
    }

    // No message is made only if code and sub-code are both 0; the error text alone doesn't count.
    void errorMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("subCode");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("no error") << 0 << 0 << "ignored"
                                  << "T"
                                  << "X" << false << ""
                                  << "";
        QTest::newRow("code only") << 5 << 0 << ""
                                   << "T"
                                   << "X" << true << "T"
                                   << "X";
        // One code different from 0 is enough, even if the main code is 0.
        QTest::newRow("sub-code only") << 0 << 3 << ""
                                       << "T"
                                       << "X" << true << "T"
                                       << "X";
        // The error text follows the given text, separated and closed by full stops. Rows without
        // an error text keep the given text as it is.
        QTest::newRow("appended") << 5 << 3 << "Disk full"
                                  << "T"
                                  << "Could not save" << true << "T"
                                  << "Could not save. Disk full.";
        // For errors an empty title becomes "Error", not the level's "ERROR".
        QTest::newRow("default title") << 5 << 3 << ""
                                       << ""
                                       << "X" << true << "Error"
                                       << "X";
    }

    void errorMessages()
    {
        QFETCH(int, code);
        QFETCH(int, subCode);
        QFETCH(QString, errorText);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, made);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, expectedText);

        QObject parent;
        const CorvanConstants::QError error(errorText, code, subCode);
        Msg* message = Msg::createApplicationMessageForError(error, title, text, {}, &parent);
        QCOMPARE(message != nullptr, made);
        // In the row "no error" there is nothing further to check.
        if (!message)
            return;
        QCOMPARE(message->title(), expectedTitle);
        QCOMPARE(message->string(), expectedText);
        QCOMPARE(message->tag(), code);
        QCOMPARE(message->level(), Msg::Level_Error);
        // The type is taken over from the sub-code as a number: 3 in most rows and 0 in the row
        // "code only".
        QCOMPARE(int(message->type()), subCode);
        QCOMPARE(message->options(), Msg::AppMessageOptions(Msg::Option_Default));
    }

    // Walks one message through repeated posts. Whether a post counts as new depends on the tag
    // and on the new and alive flags, so the order of the steps matters: each one starts from the
    // flags the last one left.
    void setMessageFreshness()
    {
        Msg message;
        // With automatic release, setAlive(false) further down takes effect at once instead of
        // starting a timer.
        message.setMessageReleaseMode(Msg::Release_Auto);
        QSignalSpy announced(&message, &Msg::newMessage);

        // Only the tag varies between posts, so a different outcome can't come from the other
        // fields.
        const auto post = [&message](int tag) {
            message.setMessage(tag, "t", "x", Msg::Level_Info, Msg::Option_Default, {});
        };

        post(7); // another tag: new, announced
        QVERIFY(message.isNew());
        QVERIFY(message.isAlive());
        QCOMPARE(message.tag(), 7);
        QCOMPARE(message.type(), Msg::Type_Drawer);
        QCOMPARE(announced.count(), 1);
        // The signal carries the message itself as its argument, which is how receivers get hold
        // of it.
        QCOMPARE(announced.first().first().value<Msg*>(), &message);

        // An old date serves as a marker: it remains as long as a post is not treated as new and
        // is replaced by today when one is.
        message.setApparitionDate(QDate(2000, 1, 1));
        post(7); // still new: no longer new, not announced, date kept
        QVERIFY(!message.isNew());
        QCOMPARE(announced.count(), 1);
        QCOMPARE(message.apparitionDate(), QDate(2000, 1, 1));

        post(7); // alive and not new: unchanged
        QVERIFY(!message.isNew());
        QCOMPARE(announced.count(), 1);
        QCOMPARE(message.apparitionDate(), QDate(2000, 1, 1));

        // Clears the flag for the same tag; without this the next post would change nothing, as
        // the one before.
        message.setAlive(false);
        post(7); // the flag has fallen: new again and announced
        QVERIFY(message.isNew());
        QVERIFY(message.isAlive());
        QCOMPARE(announced.count(), 2);
        QCOMPARE(message.apparitionDate(), QDate::currentDate());

        message.setApparitionDate(QDate(2000, 1, 1));
        post(8); // another tag: new whatever the flags
        QVERIFY(message.isNew());
        QCOMPARE(message.apparitionDate(), QDate::currentDate());
        QCOMPARE(announced.count(), 3);
    }

    void setMessageStoresAndClearsCompletion()
    {
        Msg message;
        // Completed first, so that there is a completion date for setMessage to clear.
        message.setState(Msg::State_Ok);
        QVERIFY(message.completionDate().isValid());
        QSignalSpy data(&message, &Msg::dataChanged);
        message.setMessage(
            2, "Title", "Text", Msg::Level_Info, Msg::Option_NoTrayIconMessage, {"a", "b"});
        QCOMPARE(message.title(), QStringLiteral("Title"));
        QCOMPARE(message.string(), QStringLiteral("Text"));
        QCOMPARE(message.level(), Msg::Level_Info);
        QCOMPARE(message.userComponents(), QStringList({"a", "b"}));
        QCOMPARE(message.options(), Msg::AppMessageOptions(Msg::Option_NoTrayIconMessage));
        QVERIFY(!message.completionDate().isValid());
        // Only the date is cleared; the state stays at Ok from the earlier run.
        QCOMPARE(message.state(), Msg::State_Ok);
        // setAlive, setOptions, the closing one.
        QCOMPARE(data.count(), 3);
    }

    // Type, buttons and announcement follow from the level: note and info go to the drawer, warn
    // and error become popups.
    void setMessageTypeFromLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("announced");
        const int drawer = Msg::Type_Drawer;
        const int popup = Msg::Type_Popup;
        QTest::newRow("note") << 0 << QStringList() << drawer << QStringList() << 1;
        QTest::newRow("info") << 1 << QStringList() << drawer << QStringList() << 1;
        // A popup needs something to close it with, so an "Ok" button is added when no components
        // are given.
        QTest::newRow("warn") << 2 << QStringList() << popup << QStringList({"Ok"}) << 1;
        QTest::newRow("error") << 3 << QStringList() << popup << QStringList({"Ok"}) << 1;
        // Given components take the place of the automatic button.
        QTest::newRow("warn with components")
            << 2 << QStringList({"A"}) << popup << QStringList() << 1;
        // A level outside the range yields Type_None, and such a message isn't announced.
        QTest::newRow("none") << -1 << QStringList() << int(Msg::Type_None) << QStringList() << 0;
    }

    void setMessageTypeFromLevel()
    {
        QFETCH(int, level);
        QFETCH(QStringList, components);
        QFETCH(int, type);
        QFETCH(QStringList, actions);
        QFETCH(int, announced);

        Msg message;
        QSignalSpy spy(&message, &Msg::newMessage);
        // Captures by reference and is called twice, so the second post repeats the first with
        // identical values.
        const auto post = [&] {
            message.setMessage(1, "t", "x", static_cast<Msg::AppMessageLevel>(level),
                Msg::Option_Default, components);
        };
        post();
        QCOMPARE(int(message.type()), type);
        QCOMPARE(actionTitles(message), actions);
        QCOMPARE(spy.count(), announced);
        // The automatic button is the preferred one, belongs to the message and has no handler, so
        // picking it runs no code of a caller.
        if (!actions.isEmpty()) {
            auto* ok = qobject_cast<Action*>(message.actions().first());
            QCOMPARE(message.preferredAction(), ok);
            QCOMPARE(ok->parent(), &message);
            QCOMPARE(ok->state(), CorvanConstants::RVNO);
            QCOMPARE(ok->autoTriggerInterval(), -1);
            QVERIFY(ok->isEnabled());
            QVERIFY(!ok->getHandler());
        }
        // Posting again must not pile up a second "Ok".
        post();
        QCOMPARE(actionTitles(message), actions);
    }

    void copyTakesTheListedFields()
    {
        // Declared before the messages, so it is destroyed after them. The other way round it
        // would try to delete its children, which live on the stack.
        QObject parent;
        Msg source(3, "T", "S", Msg::Level_Warn, Msg::Type_Popup, Msg::Option_None, {"u"}, &parent);
        // Also stamps the completion date, which the copy is expected to share.
        source.setState(Msg::State_Ok);
        source.setHasCheckbox(true);
        source.setCheckboxText("remember");
        source.setChecked(true);
        source.setSpecificInfos(QVariant(42));
        source.setMessageReleaseMode(Msg::Release_DelayedCompleted);
        source.setReleaseAliveFlagTimeout(60000);
        source.setAlive(true);
        // In this mode the flag stays up until the timer fires, so the source is alive with a
        // running timer when it is copied.
        source.setAlive(false); // a pending release
        source.setNewFlag(false);
        source.setApparitionDate(QDate(2001, 2, 3));
        Action* first = source.addAction("A", Action::QAlertActionStyleDefault, nullptr, 5);
        Action* second = source.addAction("B", Action::QAlertActionStylePreferred, nullptr, -1);
        // Must come before the index is set: selecting an action records an index too, which would
        // overwrite the 4. The odd value shows that the copy takes the stored index and doesn't
        // work it out anew.
        source.setUserSelectedAction(first);
        source.setUserSelectedIndex(4);
        Q_UNUSED(second)

        Msg copy(source);
        QCOMPARE(copy.parent(), &parent);
        QCOMPARE(copy.tag(), 3);
        QCOMPARE(copy.title(), QStringLiteral("T"));
        QCOMPARE(copy.string(), QStringLiteral("S"));
        QCOMPARE(copy.level(), Msg::Level_Warn);
        QCOMPARE(copy.state(), Msg::State_Ok);
        QCOMPARE(copy.completionDate(), QDate::currentDate());
        QCOMPARE(copy.type(), Msg::Type_Popup);
        QCOMPARE(copy.options(), Msg::AppMessageOptions(Msg::Option_None));
        QCOMPARE(copy.userSelectedIndex(), 4);
        QVERIFY(!copy.isNew());
        // The flag is copied but its timer is not, so no pending release will clear it in the
        // copy.
        QVERIFY(copy.isAlive());
        QCOMPARE(copy.releaseMode(), Msg::Release_DelayedCompleted);
        QCOMPARE(copy.apparitionDate(), QDate(2001, 2, 3));
        QCOMPARE(copy.releaseAliveFlagTimeout(), 60000);
        // Left out.
        QVERIFY(!copy.hasCheckbox());
        QVERIFY(copy.checkboxText().isEmpty());
        QVERIFY(!copy.isChecked());
        QVERIFY(copy.userComponents().isEmpty());
        QVERIFY(!copy.specificInfos().isValid());
        QVERIFY(!releaseTimer(copy));
        // New action objects, preferred and selected ones mapped onto them.
        QCOMPARE(actionTitles(copy), QStringList({"A", "B"}));
        // Both messages own their actions, so sharing the objects would leave one with dangling
        // pointers when the other goes.
        QVERIFY(!copy.actions().contains(first));
        QCOMPARE(copy.actions().at(0)->parent(), &copy);
        QCOMPARE(qobject_cast<Action*>(copy.actions().at(0))->autoTriggerInterval(), 5);
        // The copy must point at its own second action, "B", not at the source's.
        QCOMPARE(copy.preferredAction(), copy.actions().at(1));
        QCOMPARE(copy.userSelectedAction(), copy.actions().at(0));

        QObject other;
        // A parent given explicitly replaces the one taken from the source.
        Msg reparented(source, &other);
        QCOMPARE(reparented.parent(), &other);
    }

    // Assignment differs from copying: it sends the signals of the setters, takes over checkbox,
    // components and specific infos, but leaves the target's tag and release mode alone.
    void assignmentGoesThroughTheSetters()
    {
        Msg source(3, "T", "S", Msg::Level_Error, Msg::Type_Popup, Msg::Option_None, {"u"});
        source.setHasCheckbox(true);
        source.setCheckboxText("remember");
        source.setChecked(true);
        source.setSpecificInfos(QVariant(42));
        source.setMessageReleaseMode(Msg::Release_DelayedCompleted);
        source.setReleaseAliveFlagTimeout(700);
        source.setNewFlag(false);
        source.setApparitionDate(QDate(2001, 2, 3));
        source.setAlive(true);
        Action* selected = source.addAction("A", Action::QAlertActionStyleDefault, nullptr, -1);
        source.addAction("B", Action::QAlertActionStylePreferred, nullptr, -1);
        source.setUserSelectedAction(selected);
        source.setState(Msg::State_Error);

        // Starts with values that differ from the source in tag, texts, level and type, so kept
        // and replaced fields can be told apart.
        Msg target(8, "old", "old", Msg::Level_Note, Msg::Type_None, Msg::Option_Default, {});
        target.setMessageReleaseMode(Msg::Release_Manual);
        // Watched so that the test can tell whether the target's former action is really deleted,
        // not just dropped from the list.
        const QPointer<Action> earlier
            = target.addAction("old", Action::QAlertActionStyleDefault, nullptr, -1);
        // Attached before the assignment, which is what sends the signals counted below.
        QSignalSpy errors(&target, &Msg::error);
        QSignalSpy replied(&target, &Msg::userReplied);
        QSignalSpy checked(&target, &Msg::checkedChanged);

        target = source;
        QCOMPARE(target.tag(), 8);
        QCOMPARE(target.releaseMode(), Msg::Release_Manual);
        QCOMPARE(target.title(), QStringLiteral("T"));
        QCOMPARE(target.string(), QStringLiteral("S"));
        QCOMPARE(target.level(), Msg::Level_Error);
        QCOMPARE(target.state(), Msg::State_Error);
        // Taking over State_Error is reported like a direct setState, so listeners of the target
        // learn of the error.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(target.type(), Msg::Type_Popup);
        QCOMPARE(target.options(), Msg::AppMessageOptions(Msg::Option_None));
        QVERIFY(target.hasCheckbox());
        QCOMPARE(target.checkboxText(), QStringLiteral("remember"));
        QVERIFY(target.isChecked());
        QCOMPARE(checked.count(), 1);
        QCOMPARE(target.userComponents(), QStringList({"u"}));
        QVERIFY(!target.isNew());
        QVERIFY(target.isAlive());
        QCOMPARE(target.apparitionDate(), QDate(2001, 2, 3));
        QCOMPARE(target.specificInfos(), QVariant(42));
        QCOMPARE(target.releaseAliveFlagTimeout(), 700);

        QCOMPARE(actionTitles(target), QStringList({"A", "B"}));
        // The target holds copies of the actions, while the source keeps its own.
        QVERIFY(!target.actions().contains(selected));
        QCOMPARE(target.preferredAction(), target.actions().at(1));
        // The selected copy was recorded before the list held it (index -1, reported), then
        // the source's index was taken over.
        QCOMPARE(target.userSelectedAction(), target.actions().at(0));
        QCOMPARE(target.userSelectedIndex(), 0);
        QCOMPARE(replied.count(), 2);
        QCOMPARE(replied.at(0).first().toInt(), -1);
        QCOMPARE(replied.at(1).first().toInt(), 0);
        // The earlier action goes, as a re-post's does.
        QVERIFY(earlier.isNull());

        // The pointer form behaves alike.
        Msg viaPointer;
        viaPointer = &source;
        QCOMPARE(viaPointer.title(), QStringLiteral("T"));
        QCOMPARE(actionTitles(viaPointer), QStringList({"A", "B"}));
        // Assigning a null pointer changes nothing. The cast is needed to choose the pointer
        // overload.
        viaPointer = static_cast<const Msg*>(nullptr);
        QCOMPARE(viaPointer.title(), QStringLiteral("T"));
    }

    // Equality covers tag, title, text, level and user components; state, type and options are
    // left out. The number selects the change made to the second message.
    void equality_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same fields, other state") << 0 << true;
        QTest::newRow("tag") << 1 << false;
        QTest::newRow("title") << 2 << false;
        QTest::newRow("text") << 3 << false;
        QTest::newRow("level") << 4 << false;
        QTest::newRow("user components") << 5 << false;
        QTest::newRow("other type and options") << 6 << true;
    }

    void equality()
    {
        QFETCH(int, change);
        QFETCH(bool, equal);
        Msg a(1, "T", "S", Msg::Level_Info, Msg::Type_Popup, Msg::Option_None, {"x"});
        Msg b(1, "T", "S", Msg::Level_Info, Msg::Type_Popup, Msg::Option_None, {"x"});
        // Both messages start out equal, so the one change made here is the sole reason for a
        // difference.
        switch (change) {
        case 0:
            b.setState(Msg::State_Queued);
            break;
        case 1:
            b.setTag(2);
            break;
        case 2:
            b.setTitle("U");
            break;
        case 3:
            b.setString("R");
            break;
        case 4:
            b.setLevel(Msg::Level_Warn);
            break;
        case 5:
            b.setUserComponents({"x", "y"});
            break;
        case 6:
            b.setType(Msg::Type_Hint);
            // Changed together with the type, so one row shows that neither takes part in the
            // comparison.
            b.setOptions(Msg::Option_Default);
            break;
        }
        // Both operators are checked, as they must give opposite results in each row.
        QCOMPARE(a == b, equal);
        QCOMPARE(a != b, !equal);
    }

    // Actions are compared as objects, not by title or style, so a message with actions isn't
    // equal to its own copy.
    void equalityNeedsTheSameActionObjects()
    {
        Msg a;
        a.addAction("A", Action::QAlertActionStyleDefault, nullptr, -1);
        Msg copy(a);
        QVERIFY(!(a == copy));

        Msg shared;
        // Puts the very same action pointers into the second message, which makes the two equal.
        shared.setActions(a.actions());
        QVERIFY(a == shared);
    }
};

// Supplies the application and its event dispatcher, without which neither the release timers nor
// the deferred deletions would run.
QTEST_MAIN(TestQApplicationMessage)
#include "tst_qapplicationmessage.moc"
