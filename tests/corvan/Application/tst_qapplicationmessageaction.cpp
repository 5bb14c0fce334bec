/*
 * Exercises the behaviour of an action and of the message that lists it, through Qt Test slots
 * that call the public methods and check the outcome. The tests build their objects locally, hand
 * in lambdas that record each run into local variables, and count emitted signals with QSignalSpy.
 * They go from a single action (copying, triggering, titles) to the message's list (adding,
 * replacing, clearing), then to running actions and recording the user's choice, and end with
 * focus return. Much of the code concerns lifetime: who owns an action, and what survives when a
 * handler deletes or replaces the objects that are running it.
 */
#include "Corvan.h"
#include "QApplicationMessage.h"
#include "RecordingWindowController.h"

#include <QPointer>
#include <QQuickWindow>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

using Msg = QApplicationMessage;
using Action = QApplicationMessageAction;

namespace {

// An action whose check state a view has set.
class StatefulAction : public Action
{
public:
    // Writes the member directly from a subclass, so a test can put an action in any check state
    // without a view. The handler is null and the interval -1 because neither affects the title.
    StatefulAction(const QString& title, QAlertActionStyles style, CorvanConstants::RVBOOL state)
        : Action(title, style, nullptr, -1)
    {
        m_state = state;
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot of the same name without the suffix then runs once per row, reading its values with
// QFETCH.
class TestQApplicationMessageAction : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, and its counterpart below once after the last, so all tests
    // share one opening of the module rather than each starting fresh.
    void initTestCase() { Corvan::onOpenningModule(); }
    void cleanupTestCase() { Corvan::onLeavingModule(); }

    void constructionAndCopy()
    {
        // Declared before the actions so that it is destroyed after them. A QObject deletes its
        // remaining children, so if it went first it would delete actions that live on the stack.
        QObject parent;
        int calls = 0;
        Action* seen = nullptr;
        // Two flags are combined to show that they are independent: the action must report itself
        // as both preferred and cancel.
        Action original(
            "Save", Action::QAlertActionStylePreferred | Action::QAlertActionStyleCancel,
            [&](Action* action) {
                ++calls;
                seen = action;
            },
            250, &parent);
        QCOMPARE(original.title(), QStringLiteral("Save"));
        QVERIFY(original.isPreferred());
        QVERIFY(original.isCancel());
        QVERIFY(original.isEnabled());
        QCOMPARE(original.state(), CorvanConstants::RVNO);
        QCOMPARE(original.autoTriggerInterval(), 250);

        // Copying without naming a parent takes over the original's parent; the two-argument form
        // further down overrides it.
        Action copy(original);
        QCOMPARE(copy.parent(), &parent);
        QCOMPARE(copy.title(), original.title());
        QCOMPARE(copy.style(), original.style());
        QCOMPARE(copy.autoTriggerInterval(), 250);
        QVERIFY(copy.getHandler());

        // The handler comes with the copy and receives the copy.
        QSignalSpy triggered(&copy, &Action::triggered);
        copy.trigger();
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(calls, 1);
        QCOMPARE(seen, &copy);

        QObject other;
        Action reparented(original, &other);
        QCOMPARE(reparented.parent(), &other);
    }

    // A null handler is a valid argument: the trigger still emits its signal once and calls
    // nothing.
    void triggerWithoutHandlerOnlySignals()
    {
        Action action("A", Action::QAlertActionStyleDefault, nullptr, -1);
        QSignalSpy triggered(&action, &Action::triggered);
        action.trigger();
        QCOMPARE(triggered.count(), 1);
    }

    // The setter does not compare with the current value. Setting the style the action already
    // has, twice, gives two signals, so listeners can't take the signal as proof of a change.
    void setStyleAlwaysSignals()
    {
        Action action("A", Action::QAlertActionStyleDefault, nullptr, -1);
        QSignalSpy data(&action, &Action::dataChanged);
        action.setStyle(Action::QAlertActionStyleDefault);
        action.setStyle(Action::QAlertActionStyleDefault);
        QCOMPARE(data.count(), 2);
    }

    // With the state included, the title gets a prefix: two spaces when unchecked, a check mark
    // and a space when checked, a dash and a space when mixed. The "Cancel" fallback for an
    // untitled cancel action applies only when the state is left out; with it, the result is just
    // the two spaces.
    void titleIncludingState_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("includeState");
        QTest::addColumn<QString>("expected");
        const int plain = Action::QAlertActionStyleDefault;
        const int cancel = Action::QAlertActionStyleCancel;
        QTest::newRow("unchecked") << "Save" << plain << 0 << true << "  Save";
        QTest::newRow("checked") << "Save" << plain << 1 << true
                                 << QString::fromUtf8("\u2714\uFE0E Save");
        QTest::newRow("mixed") << "Save" << plain << 2 << true << "- Save";
        QTest::newRow("title alone") << "Save" << plain << 1 << false << "Save";
        QTest::newRow("untitled cancel") << "" << cancel << 0 << false << "Cancel";
        QTest::newRow("untitled cancel with state") << "" << cancel << 0 << true << "  ";
        QTest::newRow("untitled plain") << "" << plain << 0 << false << "";
    }

    void titleIncludingState()
    {
        QFETCH(QString, title);
        QFETCH(int, style);
        QFETCH(int, state);
        QFETCH(bool, includeState);
        QFETCH(QString, expected);
        // The table holds style and state as plain ints, so both are converted back to their own
        // types here.
        StatefulAction action(
            title, Action::QAlertActionStyles(style), static_cast<CorvanConstants::RVBOOL>(state));
        QCOMPARE(action.getTitleIncludingState(includeState), expected);
    }

    // Adding the same action twice leaves one entry in the list, yet the message and the action
    // each signal both times. An action without a parent becomes the message's child; one that
    // already has a parent keeps it.
    void addActionAdoptsAndAppendsOnce()
    {
        Msg message;
        QSignalSpy data(&message, &Msg::dataChanged);
        // The value has a bit above the low byte: 0x104 reduced to its low byte is 0x04, which is
        // the preferred style expected below.
        auto* action = new Action("A", Action::QAlertActionStyles(0x104), nullptr, -1);
        QSignalSpy actionData(action, &Action::dataChanged);
        message.addAction(action);
        message.addAction(action);
        QCOMPARE(message.actions().size(), 1);
        QCOMPARE(data.count(), 2);
        QCOMPARE(action->parent(), &message);
        // Kept to the low byte; the action reports the store.
        QCOMPARE(int(action->style()), int(Action::QAlertActionStylePreferred));
        QCOMPARE(actionData.count(), 2);

        QObject owner;
        auto* owned = new Action("B", Action::QAlertActionStyleDefault, nullptr, -1, &owner);
        message.addAction(owned);
        QCOMPARE(owned->parent(), &owner);
        QCOMPARE(message.actions().size(), 2);
        // Takes the second action out of the list before the test ends. Its owner was declared
        // after the message and so is destroyed first, deleting that action; the message would
        // otherwise still list a dead pointer.
        message.setActions({action});
    }

    // Adding a preferred action replaces the current preferred one, while adding a default action
    // leaves it alone: after A, B and C the preferred action goes from A to A to C.
    void laterPreferredActionWins()
    {
        Msg message;
        Action* first = message.addAction("A", Action::QAlertActionStylePreferred, nullptr, -1);
        QCOMPARE(message.preferredAction(), first);
        message.addAction("B", Action::QAlertActionStyleDefault, nullptr, -1);
        QCOMPARE(message.preferredAction(), first);
        Action* third = message.addAction("C", Action::QAlertActionStylePreferred, nullptr, -1);
        QCOMPARE(message.preferredAction(), third);
    }

    // A QObject belongs to the thread that created it, and parent and child must share a thread.
    // An action created on a worker must therefore end up on the message's thread before it can be
    // its child.
    void actionMadeOnAnotherThreadLivesWithItsMessage()
    {
        Msg message;
        QThread* worker = QThread::create([&message] {
            message.addAction(new Action("A", Action::QAlertActionStyleDefault, nullptr, -1));
        });
        worker->start();
        // Joining the worker before reading the list means the two threads never touch the message
        // at the same time. It also keeps the message, captured by reference, alive for as long as
        // the worker uses it.
        QVERIFY(worker->wait(10000));
        delete worker;
        QCOMPARE(message.actions().size(), 1);
        QCOMPARE(message.actions().first()->thread(), message.thread());
        QCOMPARE(message.actions().first()->parent(), &message);
    }

    // User components are plain strings and don't count as actions, so with two of them set the
    // cancel action is still the only entry in the list.
    void cancelActionIsAddedBesideUserComponents()
    {
        Msg message;
        message.setUserComponents({"One", "Two"});
        message.addCancelAction();
        QCOMPARE(message.actions().size(), 1);
        auto* cancel = qobject_cast<Action*>(message.actions().first());
        QCOMPARE(cancel->title(), QStringLiteral("Cancel"));
        QVERIFY(cancel->isCancel());
        QCOMPARE(cancel->parent(), &message);
        QCOMPARE(cancel->autoTriggerInterval(), -1);
        QCOMPARE(cancel->state(), CorvanConstants::RVNO);
    }

    // Replacing the list changes neither ownership nor the preferred action. The dropped action
    // stays alive as a child of the message and stays preferred although it is no longer listed,
    // and the new one gets no parent. Passing the same list again signals again.
    void setActionsNeitherAdoptsNorDeletes()
    {
        Msg message;
        QPointer<Action> dropped
            = message.addAction("A", Action::QAlertActionStylePreferred, nullptr, -1);
        auto outside = std::make_unique<Action>("B", Action::QAlertActionStyleDefault, nullptr, -1);
        QSignalSpy data(&message, &Msg::dataChanged);
        message.setActions({outside.get()});
        message.setActions({outside.get()});
        QCOMPARE(data.count(), 2);
        QVERIFY(dropped);
        QCOMPARE(dropped->parent(), &message);
        QCOMPARE(message.preferredAction(), dropped.data());
        QCOMPARE(outside->parent(), nullptr);
        // Empties the list while the outside action still exists; it was declared after the
        // message and is therefore destroyed before it.
        message.setActions({});
    }

    // Unlike replacing the list, clearing it deletes the actions and resets the preferred and
    // selected ones, without signalling. The selected index is left as it was, so it still reads 1
    // here with no action behind it.
    void clearActionsDeletesSilently()
    {
        Msg message;
        QPointer<Action> first
            = message.addAction("A", Action::QAlertActionStylePreferred, nullptr, -1);
        QPointer<Action> second
            = message.addAction("B", Action::QAlertActionStyleDefault, nullptr, -1);
        message.executeAction(1);
        QCOMPARE(message.userSelectedIndex(), 1);

        // The spies start after the first choice, so the single reply counted at the end can only
        // come from the choice made after clearing.
        QSignalSpy data(&message, &Msg::dataChanged);
        QSignalSpy replied(&message, &Msg::userReplied);
        message.clearActions();
        QCOMPARE(data.count(), 0);
        QVERIFY(first.isNull());
        QVERIFY(second.isNull());
        QVERIFY(message.actions().isEmpty());
        QVERIFY(!message.preferredAction());
        QVERIFY(!message.userSelectedAction());
        QCOMPARE(message.userSelectedIndex(), 1);

        // The selection was cleared: the next choice is reported.
        Action* again = message.addAction("C", Action::QAlertActionStyleDefault, nullptr, -1);
        message.executeAction(again);
        QCOMPARE(replied.count(), 1);
        QCOMPARE(replied.first().first().toInt(), 0);
    }

    // A handler that asks again replaces its message's buttons while its own action runs, also
    // from a run nested in another run of the same action: the action stays whole until its
    // outermost run has returned, then goes; the message records no answer for it, and is not
    // being answered once the buttons are replaced.
    void actionReplacedWhileItRunsGoesAfterItsOutermostRun_data()
    {
        // The handler in the test reads this text in pieces: some rows are matched whole, others
        // by containing "nested" or ending in "delete". A new row's wording therefore decides
        // which steps run.
        QTest::addColumn<QString>("how");
        QTest::newRow("replaced in its run") << "replace";
        QTest::newRow("replaced in a nested run") << "nested replace";
        QTest::newRow("run again after it was replaced") << "replace, then nested";
        QTest::newRow("replaced by a new button") << "ask again";
        // An assignment puts another question's buttons in: it used to leave the running
        // action in place, to be recorded as the answer to the new question.
        QTest::newRow("replaced by an assigned question") << "assign";
        QTest::newRow("replaced, then its message deleted") << "replace, delete";
    }

    void actionReplacedWhileItRunsGoesAfterItsOutermostRun()
    {
        QFETCH(QString, how);
        // Guarded pointers turn null when their object is deleted, which lets the test observe
        // deletions that happen inside the handler.
        QPointer<Msg> message = new Msg;
        QPointer<Action> action;
        int depth = 0;
        int deepest = 0;
        bool wholeAfterInnerRun = true;
        // Starts as true so that the check at the end also fails if the replacement never ran.
        bool answeredAfterReplace = true;
        const auto replace = [&]() {
            if (how == "assign") {
                Msg question;
                question.addAction("Again", Action::QAlertActionStylePreferred, nullptr, -1);
                *message = question;
            } else {
                message->clearActions();
            }
            // Sampled while the action is still running: the message must stop counting as being
            // answered as soon as its buttons are replaced, not when the handler returns.
            answeredAfterReplace = message->isBeingAnswered();
            if (how == "ask again")
                message->addAction("Again", Action::QAlertActionStylePreferred, nullptr, -1);
        };
        // In "nested replace" the first run triggers the action again and the buttons are replaced
        // at depth 2; back at depth 1 the action must still exist and be running. In "replace,
        // then nested" the buttons go at depth 1 and the already replaced action is triggered once
        // more. Both reach a depth of 2.
        action = message->addAction(
            "A", Action::QAlertActionStylePreferred,
            [&](Action* self) {
                deepest = std::max(deepest, ++depth);
                if (depth == 1 && how != "nested replace")
                    replace();
                if (depth == 2 && how == "nested replace")
                    replace();
                if (depth == 1 && how.contains("nested")) {
                    self->trigger();
                    wholeAfterInnerRun = !action.isNull() && action->isRunning();
                }
                // The message goes while its own action is running. The line after this still
                // reads the lambda's captures, so the handler has to outlive the message.
                if (depth == 1 && how.endsWith("delete"))
                    delete message.data();
                --depth;
            },
            -1);
        QSignalSpy replied(message.data(), &Msg::userReplied);

        message->executeAction(0);

        // No event loop has run since the call above, so the action must have been deleted by the
        // time that call returned, not by a deferred delete.
        QVERIFY(action.isNull());
        QCOMPARE(deepest, how.contains("nested") ? 2 : 1);
        QVERIFY(wholeAfterInnerRun);
        QVERIFY(!answeredAfterReplace);
        if (how.endsWith("delete")) {
            QVERIFY(message.isNull());
            return;
        }
        QCOMPARE(replied.count(), 0);
        QVERIFY(!message->userSelectedAction());
        QVERIFY(!message->isBeingAnswered());
        // The condition groups as (ask again or assign) ? 1 : 0. Those two rows put a new button
        // in; the others leave the list empty.
        QCOMPARE(message->actions().size(), how == "ask again" || how == "assign" ? 1 : 0);
        delete message.data();
    }

    // The preferred action need not be in the list, and setting the same one twice signals twice.
    void setPreferredActionAlwaysSignals()
    {
        Msg message;
        Action outside("X", Action::QAlertActionStyleDefault, nullptr, -1);
        QSignalSpy data(&message, &Msg::dataChanged);
        message.setPreferredAction(&outside);
        message.setPreferredAction(&outside);
        QCOMPARE(data.count(), 2);
        QCOMPARE(message.preferredAction(), &outside);
        // Resets the pointer before the outside action is destroyed, which happens before the
        // message's own destruction.
        message.setPreferredAction(nullptr);
    }

    // Index -1 asks for the preferred action. If there is none, nothing runs and no warning is
    // given, unlike any other index outside the list. In the first row, three actions with number
    // 1 preferred and index -1 run action 1.
    void executeByIndex_data()
    {
        QTest::addColumn<int>("actionCount");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected"); // -1: nothing runs
        QTest::addColumn<bool>("warns");
        QTest::newRow("preferred") << 3 << 1 << -1 << 1 << false;
        QTest::newRow("first") << 3 << 1 << 0 << 0 << false;
        QTest::newRow("last") << 3 << 1 << 2 << 2 << false;
        QTest::newRow("no preferred") << 3 << -1 << -1 << -1 << false;
        // An index outside the list answers nothing: the first action is the affirmative one.
        QTest::newRow("size") << 3 << 1 << 3 << -1 << true;
        QTest::newRow("far beyond") << 3 << 1 << 100 << -1 << true;
        QTest::newRow("minus two") << 3 << 1 << -2 << -1 << true;
        QTest::newRow("empty list") << 0 << -1 << 0 << -1 << true;
        QTest::newRow("empty list, beyond") << 0 << -1 << 5 << -1 << true;
    }

    void executeByIndex()
    {
        QFETCH(int, actionCount);
        QFETCH(int, preferred);
        QFETCH(int, index);
        QFETCH(int, expected);
        QFETCH(bool, warns);

        Msg message;
        QList<int> ran;
        for (int i = 0; i < actionCount; ++i) {
            // The loop counter is captured by value so that each handler reports its own position;
            // the list of runs is shared by reference.
            message.addAction(
                QString::number(i),
                i == preferred ? Action::QAlertActionStylePreferred
                               : Action::QAlertActionStyleDefault,
                [&ran, i](Action*) { ran << i; }, -1);
        }
        QSignalSpy replied(&message, &Msg::userReplied);
        if (warns) {
            // Besides hiding the warning, this makes the test fail if that exact text never
            // appears. It has to be registered before the call that emits it; the "size" row
            // expects index 3 of 3.
            QTest::ignoreMessage(QtWarningMsg,
                qPrintable(QStringLiteral("QApplicationMessage: no action at index %1 of %2; "
                                          "nothing runs.")
                               .arg(index)
                               .arg(actionCount)));
        }
        message.executeAction(index);
        if (expected < 0) {
            QVERIFY(ran.isEmpty());
            QCOMPARE(replied.count(), 0);
            QVERIFY(!message.userSelectedAction());
            // The index is also 0 when nothing has been chosen, so it can't tell that apart from
            // choosing the first action; the selected action can.
            QCOMPARE(message.userSelectedIndex(), 0);
            return;
        }
        QCOMPARE(ran, QList<int>({expected}));
        QCOMPARE(replied.count(), 1);
        // The reply carries the resolved position: a call with -1 that ran action 1 reports 1.
        QCOMPARE(replied.first().first().toInt(), expected);
        QCOMPARE(message.userSelectedAction(), message.actions().at(expected));
        QCOMPARE(message.userSelectedIndex(), expected);
    }

    // Both handlers add to one counter, so it stays at 0 only if neither ran. An unlisted action
    // or a null pointer is ignored and no reply is sent.
    void executeByActionRunsOnlyListedActions()
    {
        Msg message;
        int ran = 0;
        Action* listed = message.addAction(
            "A", Action::QAlertActionStyleDefault, [&ran](Action*) { ++ran; }, -1);
        Action outside(
            "X", Action::QAlertActionStyleDefault, [&ran](Action*) { ++ran; }, -1);
        QSignalSpy replied(&message, &Msg::userReplied);
        message.executeAction(&outside);
        message.executeAction(static_cast<Action*>(nullptr));
        QCOMPARE(ran, 0);
        QCOMPARE(replied.count(), 0);
        message.executeAction(listed);
        QCOMPARE(ran, 1);
        QCOMPARE(message.userSelectedAction(), listed);
    }

    // A handler may release the message's owner, and the message and its actions with it.
    void handlerMayDeleteItsMessage_data()
    {
        QTest::addColumn<bool>("byIndex");
        QTest::addColumn<bool>("fromTriggered");
        QTest::newRow("by index") << true << false;
        QTest::newRow("by action") << false << false;
        QTest::newRow("from triggered") << true << true;
    }

    void handlerMayDeleteItsMessage()
    {
        QFETCH(bool, byIndex);
        QFETCH(bool, fromTriggered);
        // Deleting this object deletes the message, its child, and with it the action that is
        // running.
        auto* owner = new QObject;
        QPointer<Msg> message = new Msg(owner);
        auto context = std::make_shared<QString>(QStringLiteral("context"));
        QString seen;
        int ran = 0;
        Action* action = message->addAction(
            "A", Action::QAlertActionStyleDefault,
            [owner, context, &seen, &ran](Action*) {
                ++ran;
                delete owner;
                // The handler's captures outlive the action.
                seen = *context;
            },
            -1);
        // The signal is emitted before the handler is called. This slot deletes the owner at that
        // point, so the handler must then be skipped: it would delete the owner a second time.
        // That is why the row expects no runs and an empty string.
        if (fromTriggered)
            connect(action, &Action::triggered, [owner]() { delete owner; });

        if (byIndex)
            message->executeAction(0);
        else
            message->executeAction(action);

        QVERIFY(!message);
        QCOMPARE(ran, fromTriggered ? 0 : 1);
        QCOMPARE(seen, fromTriggered ? QString() : QStringLiteral("context"));
    }

    // Once an action is selected, later choices still move the selection but send no reply:
    // choosing A then B reports 0 only, while the selected index becomes 1. Clearing the selection
    // is silent and makes the next choice reportable again.
    void onlyTheFirstChoiceIsReported()
    {
        Msg message;
        Action* first = message.addAction("A", Action::QAlertActionStyleDefault, nullptr, -1);
        Action* second = message.addAction("B", Action::QAlertActionStyleDefault, nullptr, -1);
        QSignalSpy replied(&message, &Msg::userReplied);

        message.executeAction(first);
        message.executeAction(second);
        QCOMPARE(replied.count(), 1);
        QCOMPARE(replied.first().first().toInt(), 0);
        QCOMPARE(message.userSelectedIndex(), 1);
        QCOMPARE(message.userSelectedAction(), second);

        message.clearUserSelection();
        QCOMPARE(message.userSelectedIndex(), 0);
        QVERIFY(!message.userSelectedAction());
        QCOMPARE(replied.count(), 1);
        message.executeAction(1);
        QCOMPARE(replied.count(), 2);
        QCOMPARE(replied.last().first().toInt(), 1);
    }

    // An action outside the list can be selected directly, though executing it is ignored. It has
    // no position, so both the index and the reply are -1.
    void selectingAnUnlistedActionGivesMinusOne()
    {
        Msg message;
        message.addAction("A", Action::QAlertActionStyleDefault, nullptr, -1);
        Action outside("X", Action::QAlertActionStyleDefault, nullptr, -1);
        QSignalSpy replied(&message, &Msg::userReplied);
        message.setUserSelectedAction(&outside);
        QCOMPARE(message.userSelectedIndex(), -1);
        QCOMPARE(replied.count(), 1);
        QCOMPARE(replied.first().first().toInt(), -1);
        // Drops the selection while the outside action still exists.
        message.clearUserSelection();
    }

    // Setting the index directly follows a different rule from selecting an action: every change
    // is reported, not just the first. The index starts at 0, so the sequence 0, 1, 1, 0 gives two
    // replies, 1 and 0.
    void selectedIndexReportsEachChange()
    {
        Msg message;
        message.setUserComponents({"A", "B"});
        QSignalSpy replied(&message, &Msg::userReplied);
        message.setUserSelectedIndex(0);
        QCOMPARE(replied.count(), 0);
        message.setUserSelectedIndex(1);
        message.setUserSelectedIndex(1);
        message.setUserSelectedIndex(0);
        QCOMPARE(replied.count(), 2);
        QCOMPARE(replied.at(0).first().toInt(), 1);
        QCOMPARE(replied.at(1).first().toInt(), 0);
    }

    // Focus is returned only for a Qt Quick window with exactly one entry in the controller list,
    // and that entry not null. The number of entries counts, not the number of live ones: a
    // controller followed by a null entry is refused.
    void focusReturn_data()
    {
        QTest::addColumn<int>("parentKind"); // 0 none, 1 plain object, 2 Qt Quick window
        QTest::addColumn<QString>("entries"); // c: live controller, n: null entry
        QTest::addColumn<bool>("returned");
        QTest::newRow("window, one controller") << 2 << "c" << true;
        QTest::newRow("window, two controllers") << 2 << "cc" << false;
        QTest::newRow("window, one null entry") << 2 << "n" << false;
        QTest::newRow("window, controller and null") << 2 << "cn" << false;
        QTest::newRow("window, none") << 2 << "" << false;
        QTest::newRow("plain parent") << 1 << "c" << false;
        QTest::newRow("no parent") << 0 << "c" << false;
    }

    void focusReturn()
    {
        QFETCH(int, parentKind);
        QFETCH(QString, entries);
        QFETCH(bool, returned);

        std::unique_ptr<QObject> parent;
        if (parentKind == 1)
            parent = std::make_unique<QObject>();
        else if (parentKind == 2)
            parent = std::make_unique<QQuickWindow>();

        RecordingWindowController first;
        RecordingWindowController second;
        QVector<QCoreWindowController*> list;
        // Position 0 uses the first controller and later positions the second, so "cc" lists two
        // distinct controllers. A null entry takes up a place in the list.
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i) == QLatin1Char('n'))
                list << nullptr;
            else
                list << (i == 0 ? &first : &second);
        }

        Action action("A", Action::QAlertActionStyleDefault, nullptr, -1);
        action.giveFocusBackToParentWindow(parent.get(), list);
        QCOMPARE(first.focusReturns().size(), returned ? 1 : 0);
        QCOMPARE(second.focusReturns().size(), 0);
        if (returned)
            QCOMPARE(first.focusReturns().first().data(), parent.get());
    }
};

// Creates the application object before the slots run, which the rows with a window need. The
// include after it brings in the generated meta-object code, required because the class is
// declared in a source file.
QTEST_MAIN(TestQApplicationMessageAction)
#include "tst_qapplicationmessageaction.moc"
