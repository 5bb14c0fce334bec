/*
 * Exercises the static presenters of QApplicationMessage, both those that take native completions
 * and the Qml ones that take a script function. A typical test presents a message, picks a button
 * with executeAction and compares what came back: native completions fill Answer records, script
 * callbacks fill the array kept by ScriptRecorder. RecordingWindowController stands at the other
 * end and shows which messages were delivered and which windows got the focus back. Delivery to a
 * controller is queued, so tests that look at it first let the event loop run. Later tests delete
 * a controller or the window between presenting and answering.
 */
#include "Corvan.h"
#include "QApplicationMessage.h"
#include "RecordingWindowController.h"

#include <QJSEngine>
#include <QPointer>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using Msg = QApplicationMessage;
using Action = QApplicationMessageAction;
using Styles = QList<int>;

namespace {

// Held as plain int because Styles is a QList<int>; the enum values are converted once here
// instead of in each data row.
const int kPreferred = Action::QAlertActionStylePreferred;
const int kCancel = Action::QAlertActionStyleCancel;
const int kDefault = Action::QAlertActionStyleDefault;

// Keeps the order of actions(), which is also the order that executeAction counts in. The cast
// result is used unchecked, so the list must hold nothing but Action objects.
QStringList titlesOf(const Msg* message)
{
    QStringList titles;
    for (QObject* object : message->actions())
        titles << qobject_cast<Action*>(object)->title();
    return titles;
}

// Same walk as titlesOf, with the enum turned into int so that the result compares directly with
// the Styles column of a data table.
Styles stylesOf(const Msg* message)
{
    Styles styles;
    for (QObject* object : message->actions())
        styles << int(qobject_cast<Action*>(object)->style());
    return styles;
}

// What the native completions received.
struct Answer
{
    // Stays -1 for completions that report no index, as those of the basic and confirm presenters
    // do.
    int index = -1;
    // Filler for completions without a yes or no. It differs from RVYES and RVNO, so it can't be
    // mistaken for an expected confirm answer.
    CorvanConstants::RVBOOL answer = CorvanConstants::RVWARNING;
    QVariant context;
    // Compared by address only and not owned here.
    QObject* parent = nullptr;
};

// A script function that records its arguments in the engine's global "calls".
class ScriptRecorder
{
public:
    // Puts a fresh "calls" array into the engine, so a second recorder on the same engine would
    // wipe the calls of the first.
    explicit ScriptRecorder(QJSEngine& engine) : m_engine(engine)
    {
        // The function below looks the global up when it runs, so the array has to exist before
        // the first callback.
        m_engine.globalObject().setProperty("calls", m_engine.newArray());
        // slice turns the arguments object into a real array of its own for each call. Its length
        // is the number of arguments really passed, which lets tests tell a left-out context from
        // an undefined one.
        m_function = m_engine.evaluate(
            "(function() { calls.push(Array.prototype.slice.call(arguments)); })");
    }

    // Hands out the same function each time, so several messages given it append to one common
    // list, in the order they are answered.
    QJSValue function() const { return m_function; }

    // Reads the length from the engine instead of keeping a counter, so it reflects calls made by
    // the script function at any moment.
    int count() const
    {
        return m_engine.globalObject().property("calls").property("length").toInt();
    }

    // The arguments of one call: numbers and texts as such, objects as QObject pointers.
    QVariantList call(int i) const
    {
        // An index past the last call gives undefined, whose length reads as 0, so the result is
        // an empty list. A call without arguments looks the same, hence the tests check count()
        // first.
        const QJSValue arguments = m_engine.globalObject().property("calls").property(i);
        QVariantList result;
        const int length = arguments.property("length").toInt();
        for (int a = 0; a < length; ++a) {
            const QJSValue value = arguments.property(a);
            // Wrapped objects are turned back into their QObject pointer, the form objectVariant
            // produces, so expected lists compare by object identity.
            if (value.isQObject())
                result << QVariant::fromValue(value.toQObject());
            else
                result << value.toVariant();
        }
        return result;
    }

private:
    // A reference, so the engine must outlive the recorder; the tests declare the engine first for
    // that reason of destruction order.
    QJSEngine& m_engine;
    QJSValue m_function;
};

// Stores the pointer as QObject* whatever its class. The tests use it both to pass controllers to
// the Qml presenters and to state the parent expected in a script call.
QVariant objectVariant(QObject* object)
{
    return QVariant::fromValue(object);
}

} // namespace

// Qt Test runs the private slots; a slot with a partner ending in _data runs once for each row of
// that table. The tests share no members, so each one builds its own messages, controllers and
// engines.
class TestMessagePresentation : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and is paired with cleanupTestCase, so the module is open
    // while messages are made.
    void initTestCase() { Corvan::onOpenningModule(); }
    void cleanupTestCase() { Corvan::onLeavingModule(); }

    // The style follows from the position: the first button is preferred, the last is cancel and
    // those between are default.
    void createActionsStyles_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<Styles>("styles");
        QTest::newRow("none") << QStringList() << Styles();
        // A single button is first and last at once; preferred wins over cancel.
        QTest::newRow("one") << QStringList({"A"}) << Styles({kPreferred});
        QTest::newRow("two") << QStringList({"A", "B"}) << Styles({kPreferred, kCancel});
        QTest::newRow("three") << QStringList({"A", "B", "C"})
                               << Styles({kPreferred, kDefault, kCancel});
        // With four titles, positions 1 and 2 lie between the ends, so both are default.
        QTest::newRow("four") << QStringList({"A", "B", "C", "D"})
                              << Styles({kPreferred, kDefault, kDefault, kCancel});
    }

    // Calls createActions directly with no controllers and a null completion, so only the
    // resulting buttons are examined.
    void createActionsStyles()
    {
        QFETCH(QStringList, titles);
        QFETCH(Styles, styles);
        Msg message;
        message.createActions(titles, {}, nullptr, QVariant());
        QCOMPARE(titlesOf(&message), titles);
        QCOMPARE(stylesOf(&message), styles);
        for (QObject* action : message.actions()) {
            // The buttons are children of the message and are therefore destroyed with it.
            QCOMPARE(action->parent(), &message);
            // These are the settings a button gets when the caller gives nothing but a title:
            // interval -1, state RVNO and enabled.
            QCOMPARE(qobject_cast<Action*>(action)->autoTriggerInterval(), -1);
            QCOMPARE(qobject_cast<Action*>(action)->state(), CorvanConstants::RVNO);
            QVERIFY(qobject_cast<Action*>(action)->isEnabled());
        }
    }

    // Two rules are checked together: new buttons go behind existing ones but count their index
    // from their own batch, and the completion gets the parent the message had when the buttons
    // were made.
    void createActionsAppendsAndKeepsTheParentOfTheMoment()
    {
        QObject first;
        QObject second;
        Msg message(&first);
        // Takes place 0 of the list, so "A" and "B" land at 1 and 2 and the two ways of counting
        // differ.
        message.addCancelAction();
        QList<Answer> answers;
        message.createActions(
            {"A", "B"}, {},
            [&answers](unsigned int index, const QVariant& context, QObject* parent) {
                answers << Answer {int(index), CorvanConstants::RVWARNING, context, parent};
            },
            QVariant("ctx"));
        QCOMPARE(titlesOf(&message), QStringList({"Cancel", "A", "B"}));

        // From here the message's parent is no longer the one the buttons were created under.
        message.setParent(&second);
        // executeAction counts through the whole list: 2 is "B". Its completion reports 1, its
        // place in {"A", "B"}.
        message.executeAction(2);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().index, 1);
        QCOMPARE(answers.first().context, QVariant("ctx"));
        QCOMPARE(answers.first().parent, &first);
        // Leaves the message, which lives on the stack, without a parent that could try to delete
        // it.
        message.setParent(nullptr);
    }

    // Follows one message through its whole course: created, announced to the controller,
    // answered, and the focus handed back to the parent window.
    void customMessageReportsTheChosenButton()
    {
        QQuickWindow window;
        RecordingWindowController controller;
        QList<Answer> answers;
        // A QPointer, so the check below also notices a message that was deleted before it could
        // be used.
        QPointer<Msg> message = Msg::presentCustomMessage(
            "Title", "Text", 12, Msg::Level_Info, Msg::Type_Popup, {"One", "Two", "Three"},
            {&controller}, &window,
            [&answers](unsigned int index, const QVariant& context, QObject* parent) {
                answers << Answer {int(index), CorvanConstants::RVWARNING, context, parent};
            },
            QVariant(7));
        QVERIFY(message);
        QCOMPARE(message->parent(), &window);
        QCOMPARE(message->tag(), 12);
        // The presenter takes no options argument, so the default options are expected.
        QCOMPARE(message->options(), Msg::AppMessageOptions(Msg::Option_Default));
        QCOMPARE(stylesOf(message), Styles({kPreferred, kDefault, kCancel}));

        // Announced once, reaching the controller on a later turn of the event loop.
        QCOMPARE(controller.messages().size(), 0);
        // The spy can be attached after presenting because the delivery is queued; nothing arrives
        // before the loop runs in wait().
        QSignalSpy received(&controller, &RecordingWindowController::messageReceived);
        QVERIFY(received.wait());
        // Runs the loop once more, so a second announcement would show up in the count below.
        QCoreApplication::processEvents();
        QCOMPARE(controller.messages().size(), 1);
        QCOMPARE(controller.lastMessage(), message.data());

        message->executeAction(2);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().index, 2);
        QCOMPARE(answers.first().context, QVariant(7));
        QCOMPARE(answers.first().parent, &window);
        // Picking a button makes the controller return the focus, exactly once and to the window
        // that is the message's parent.
        QCOMPARE(controller.focusReturns().size(), 1);
        QCOMPARE(controller.focusReturns().first().data(), &window);
        // Deleted here while the controller and the answers still exist. Left to the window, which
        // is declared first and so destroyed last, the message would outlive both.
        delete message;
    }

    // "picked" is the argument for executeAction, "answer" the RVBOOL expected from the
    // completion.
    void confirmDefaultsAndAnswers_data()
    {
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("answer");
        QTest::newRow("first button") << 0 << int(CorvanConstants::RVYES);
        QTest::newRow("second button") << 1 << int(CorvanConstants::RVNO);
        // Index -1 picks the preferred button. That is the first one, so the answer equals that of
        // row "first button".
        QTest::newRow("preferred") << -1 << int(CorvanConstants::RVYES);
    }

    // Title, text and both button titles are left empty, so the checks on them cover the defaults
    // as well as the answer.
    void confirmDefaultsAndAnswers()
    {
        QFETCH(int, picked);
        QFETCH(int, answer);
        QObject parent;
        QList<Answer> answers;
        // The empty braces in the button place make a pair of two empty strings; each is replaced
        // by its default title.
        Msg* message = Msg::presentConfirmMessage(
            "", "", 0, Msg::Level_Warn, Msg::Type_Popup, {}, {}, &parent,
            [&answers](CorvanConstants::RVBOOL value, const QVariant& context, QObject* from) {
                answers << Answer {-1, value, context, from};
            },
            QVariant("ctx"));
        QCOMPARE(message->title(), QStringLiteral("Confirm?"));
        QCOMPARE(message->string(),
            QStringLiteral("This alert appears because the security mode is active. You can "
                           "configure the security mode by going to the Preference menu."));
        QCOMPARE(titlesOf(message), QStringList({"Continue", "Cancel"}));
        QCOMPARE(stylesOf(message), Styles({kPreferred, kCancel}));

        message->executeAction(picked);
        QCOMPARE(answers.size(), 1);
        // Compared as int because the data column is declared as int.
        QCOMPARE(int(answers.first().answer), answer);
        QCOMPARE(answers.first().context, QVariant("ctx"));
        QCOMPARE(answers.first().parent, &parent);
    }

    // Counterpart of the test above: texts that are given must come through unchanged, and a null
    // completion must not stop the button from being picked.
    void confirmTakesGivenTexts()
    {
        QObject parent;
        Msg* message = Msg::presentConfirmMessage("T", "X", 0, Msg::Level_Warn, Msg::Type_Popup,
            qMakePair(QString("Yes"), QString("No")), {}, &parent, nullptr, QVariant());
        QCOMPARE(message->title(), QStringLiteral("T"));
        QCOMPARE(message->string(), QStringLiteral("X"));
        QCOMPARE(titlesOf(message), QStringList({"Yes", "No"}));
        // No completion: picking is harmless.
        message->executeAction(0);
    }

    // Covers given texts, a missing title and nothing at all; the expected columns hold what the
    // message ends up with.
    void basicMessageDefaults_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<QString>("expectedButton");
        QTest::newRow("given") << "T"
                               << "X"
                               << "Go"
                               << "T"
                               << "X"
                               << "Go";
        // With a text present, an empty title becomes "Alert" and an empty button title "Ok".
        QTest::newRow("no title") << ""
                                  << "X"
                                  << ""
                                  << "Alert"
                                  << "X"
                                  << "Ok";
        // Here "Alert" ends up as the text and the title is that of the level. It fits the rule of
        // createApplicationMessage that a title without a text becomes the text.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "NOTE"
                                 << "Alert"
                                 << "Ok";
    }

    void basicMessageDefaults()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, button);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, expectedText);
        QFETCH(QString, expectedButton);

        QObject parent;
        QList<Answer> answers;
        // The level matters to the last row: "NOTE" is the title for Level_Note.
        Msg* message = Msg::presentBasicMessage(
            title, text, 0, Msg::Level_Note, Msg::Type_Drawer, button, {}, &parent,
            [&answers](const QVariant& context, QObject* from) {
                answers << Answer {-1, CorvanConstants::RVWARNING, context, from};
            },
            QVariant(3));
        QCOMPARE(message->title(), expectedTitle);
        QCOMPARE(message->string(), expectedText);
        QCOMPARE(titlesOf(message), QStringList({expectedButton}));
        QCOMPARE(stylesOf(message), Styles({kPreferred}));
        // A basic message has one button, and its completion gets context and parent but no index.
        message->executeAction(0);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().context, QVariant(3));
        QCOMPARE(answers.first().parent, &parent);
    }

    // "callsAtOnce" counts completions before a pick, "callsAfterPick" the total afterwards. A
    // "picked" of -2 is a filler for rows where no message is made.
    void securityTypes_data()
    {
        QTest::addColumn<int>("securityType");
        QTest::addColumn<bool>("made");
        QTest::addColumn<int>("callsAtOnce");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("callsAfterPick");
        // Type 0 needs no question: there is no message and the completion runs inside the
        // presenter, so the total stays at 1.
        QTest::newRow("off") << 0 << false << 1 << -2 << 1;
        QTest::newRow("on, confirmed") << 1 << true << 0 << 0 << 1;
        // Cancelling is not reported: this completion has no answer argument, so it is called on
        // confirmation and otherwise left out.
        QTest::newRow("on, cancelled") << 1 << true << 0 << 1 << 0;
        // An unknown type neither asks nor goes ahead.
        QTest::newRow("unknown") << 2 << false << 0 << -2 << 0;
    }

    void securityTypes()
    {
        QFETCH(int, securityType);
        QFETCH(bool, made);
        QFETCH(int, callsAtOnce);
        QFETCH(int, picked);
        QFETCH(int, callsAfterPick);

        QObject parent;
        QList<Answer> answers;
        Msg* message = Msg::presentConfirmMessageIfNeededForSecurityType(
            securityType, "", "", 0, Msg::Level_Warn, Msg::Type_Popup, {}, {}, &parent,
            [&answers](const QVariant& context, QObject* from) {
                answers << Answer {-1, CorvanConstants::RVWARNING, context, from};
            },
            QVariant("ctx"));
        QCOMPARE(message != nullptr, made);
        QCOMPARE(answers.size(), callsAtOnce);
        // The message, when made, is the parent's only child, so this also shows that the rows
        // without a message leave nothing behind on the parent.
        QCOMPARE(parent.children().size(), made ? 1 : 0);
        if (message)
            message->executeAction(picked);
        QCOMPARE(answers.size(), callsAfterPick);
        // Whether called at once or after a pick, the completion must get the same context and
        // parent. Rows without a call skip the loop.
        for (const Answer& answer : answers) {
            QCOMPARE(answer.context, QVariant("ctx"));
            QCOMPARE(answer.parent, &parent);
        }
    }

    // With both codes 0 the record counts as no error and no message is made.
    void errorByReference_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("subCode");
        QTest::addColumn<bool>("made");
        QTest::newRow("no error") << 0 << 0 << false;
        // The sub-code becomes the message type, so 3 gives the Type_Popup checked below; 17 comes
        // back as the tag.
        QTest::newRow("error") << 17 << 3 << true;
    }

    void errorByReference()
    {
        QFETCH(int, code);
        QFETCH(int, subCode);
        QFETCH(bool, made);
        QObject parent;
        int calls = 0;
        // The record is a temporary that is gone once this statement ends, so the message must
        // have taken its text and codes by then.
        Msg* message = Msg::presentErrorMessage(CorvanConstants::QError("Disk full", code, subCode),
            "", "Saving failed", {}, &parent, [&calls] { ++calls; });
        QCOMPARE(message != nullptr, made);
        if (!message) {
            // Without an error nothing may be created, and the completion isn't called in place of
            // the message.
            QVERIFY(parent.children().isEmpty());
            QCOMPARE(calls, 0);
            return;
        }
        QCOMPARE(message->title(), QStringLiteral("Error"));
        // The error's own text is appended to the given one, each closed with a full stop.
        QCOMPARE(message->string(), QStringLiteral("Saving failed. Disk full."));
        QCOMPARE(message->tag(), code);
        QCOMPARE(message->level(), Msg::Level_Error);
        QCOMPARE(message->type(), Msg::Type_Popup);
        QCOMPARE(titlesOf(message), QStringList({"Ok"}));
        QCOMPARE(stylesOf(message), Styles({kPreferred}));
        message->executeAction(0);
        QCOMPARE(calls, 1);
    }

    // "deleteFlag" hands the record over to the presenter. It has to be freed whether or not a
    // message results, hence both error and no-error rows with the flag set.
    void errorByPointer_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("deleteFlag");
        QTest::addColumn<bool>("made");
        QTest::newRow("null") << false << 0 << true << false;
        QTest::newRow("no error, deleted") << true << 0 << true << false;
        QTest::newRow("no error, kept") << true << 0 << false << false;
        QTest::newRow("error, deleted") << true << 5 << true << true;
        QTest::newRow("error, kept") << true << 5 << false << true;
    }

    // Records left undeleted would show as leaks under the sanitizer.
    void errorByPointer()
    {
        QFETCH(bool, given);
        QFETCH(int, code);
        QFETCH(bool, deleteFlag);
        QFETCH(bool, made);
        QObject parent;
        int calls = 0;
        // The sub-code is set only together with the code; otherwise the no-error rows would still
        // count as errors.
        auto* error = given ? new CorvanConstants::QError("x", code, code ? 3 : 0) : nullptr;
        // With the flag set, the pointer must not be used after this call.
        Msg* message = Msg::presentErrorMessage(
            error, "T", "X", {}, &parent, [&calls] { ++calls; }, deleteFlag);
        QCOMPARE(message != nullptr, made);
        if (message) {
            // By now the record may be gone, so answering has to work without it.
            message->executeAction(0);
            QCOMPARE(calls, 1);
        } else {
            QCOMPARE(calls, 0);
        }
        // Without the flag the record is still the test's own.
        if (!deleteFlag)
            delete error;
    }

    // The presenter shares the record but doesn't use it up, and a null shared pointer gives no
    // message, as a null raw pointer does.
    void errorBySharedPointerKeepsTheRecord()
    {
        QObject parent;
        const auto error = CorvanConstants::makeError(QStringLiteral("x"), 5, 3);
        QVERIFY(Msg::presentErrorMessage(error, "T", "X", {}, &parent, nullptr));
        // Reads the record after presenting, which would be invalid if the presenter had freed it.
        QCOMPARE(error->code, 5);
        QVERIFY(!Msg::presentErrorMessage(
            QSharedPointer<CorvanConstants::QError>(), "T", "X", {}, &parent, nullptr));
    }

    // Without controllers the message is announced to nobody, yet it still has its buttons, and a
    // pick is recorded in userSelectedIndex even though the completion is null.
    void presenterWithoutControllersStillEquipsTheMessage()
    {
        QObject parent;
        Msg* message = Msg::presentCustomMessage(
            "T", "X", 0, Msg::Level_Note, Msg::Type_Popup, {"A", "B"}, {}, &parent, nullptr, {});
        QCOMPARE(titlesOf(message), QStringList({"A", "B"}));
        message->executeAction(1);
        QCOMPARE(message->userSelectedIndex(), 1);
    }

    // Context and parent are passed to the script only if a controller had an engine when the
    // message was created; otherwise the index comes alone.
    void scriptCustomArguments_data()
    {
        QTest::addColumn<bool>("withController");
        QTest::addColumn<bool>("engineAtCreation");
        QTest::addColumn<bool>("withContext");
        QTest::newRow("engine") << true << true << true;
        QTest::newRow("controller without engine") << true << false << false;
        QTest::newRow("no controller") << false << false << false;
    }

    // The callback itself runs in each row, since the function value belongs to an engine of its
    // own accord; only the number of arguments changes.
    void scriptCustomArguments()
    {
        QFETCH(bool, withController);
        QFETCH(bool, engineAtCreation);
        QFETCH(bool, withContext);

        QJSEngine engine;
        ScriptRecorder recorder(engine);
        QObject parent;
        RecordingWindowController controller;
        if (engineAtCreation)
            controller.setEngine(&engine);
        QList<QVariant> list;
        if (withController)
            list << objectVariant(&controller);

        Msg* message = Msg::presentCustomMessageQml("T", "X", 0, Msg::Level_Note, Msg::Type_Popup,
            {"A", "B", "C"}, list, &parent, recorder.function(), QVariant("ctx"));
        QCOMPARE(stylesOf(message), Styles({kPreferred, kDefault, kCancel}));
        // The engine was fixed at creation.
        controller.setEngine(&engine);
        // In the row "controller without engine" the controller has one by now, but the call must
        // still carry just the index 1.
        message->executeAction(1);
        QCOMPARE(recorder.count(), 1);
        QVariantList expected {1};
        if (withContext)
            expected << QVariant("ctx") << objectVariant(&parent);
        QCOMPARE(recorder.call(0), expected);
        delete message;
    }

    // Unlike the custom presenter, the basic one asks the controller for its engine when the
    // button is picked.
    void scriptBasicLooksTheEngineUpWhenPicked_data()
    {
        QTest::addColumn<bool>("withController");
        QTest::addColumn<bool>("withContext");
        QTest::newRow("controller") << true << true;
        QTest::newRow("no controller") << false << false;
    }

    void scriptBasicLooksTheEngineUpWhenPicked()
    {
        QFETCH(bool, withController);
        QFETCH(bool, withContext);
        QJSEngine engine;
        ScriptRecorder recorder(engine);
        QObject parent;
        RecordingWindowController controller;
        QList<QVariant> list;
        if (withController)
            list << objectVariant(&controller);

        Msg* message = Msg::presentBasicMessageQml("", "X", 0, Msg::Level_Note, Msg::Type_Popup, "",
            list, &parent, recorder.function(), QVariant(4));
        QCOMPARE(message->title(), QStringLiteral("Alert"));
        QCOMPARE(titlesOf(message), QStringList({"Ok"}));
        // Set only after presenting; the row with a controller must still deliver context and
        // parent.
        controller.setEngine(&engine);
        message->executeAction(0);
        // Needed before call(0) is compared: without a controller the expected list is empty, and
        // a missing call would read as empty too.
        QCOMPARE(recorder.count(), 1);
        QVariantList expected;
        if (withContext)
            expected << QVariant(4) << objectVariant(&parent);
        QCOMPARE(recorder.call(0), expected);
        delete message;
    }

    // The Qml form takes a list instead of a pair: missing titles are filled by position and
    // surplus ones dropped. The answer reaches the script as 1 or 0.
    void scriptConfirmTitlesAndAnswers_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("answer");
        QTest::newRow("no titles")
            << QStringList() << QStringList({"Continue", "Cancel"}) << 0 << 1;
        // "Go" replaces the first default and "Cancel" stays; picking index 1 therefore answers 0.
        QTest::newRow("one title")
            << QStringList({"Go"}) << QStringList({"Go", "Cancel"}) << 1 << 0;
        QTest::newRow("three titles")
            << QStringList({"Go", "Stop", "Later"}) << QStringList({"Go", "Stop"}) << 0 << 1;
    }

    void scriptConfirmTitlesAndAnswers()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, buttons);
        QFETCH(int, picked);
        QFETCH(int, answer);
        QJSEngine engine;
        ScriptRecorder recorder(engine);
        QObject parent;
        RecordingWindowController controller;
        controller.setEngine(&engine);

        Msg* message = Msg::presentConfirmMessageQml("", "", 0, Msg::Level_Warn, Msg::Type_Popup,
            titles, {objectVariant(&controller)}, &parent, recorder.function(), QVariant("c"));
        QCOMPARE(titlesOf(message), buttons);
        message->executeAction(picked);
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.call(0), QVariantList({answer, QVariant("c"), objectVariant(&parent)}));

        // Without an engine only the answer.
        Msg* bare = Msg::presentConfirmMessageQml("", "", 0, Msg::Level_Warn, Msg::Type_Popup,
            titles, {}, &parent, recorder.function(), {});
        // Goes into the same recorder, so this call is number 1 and the earlier one remains number
        // 0.
        bare->executeAction(picked);
        QCOMPARE(recorder.call(1), QVariantList({answer}));
        delete message;
        delete bare;
    }

    // Same cases as securityTypes, crossed with whether the controller has an engine. The engine
    // affects the arguments, not whether the callback runs.
    void scriptSecurityTypes_data()
    {
        QTest::addColumn<int>("securityType");
        QTest::addColumn<bool>("withEngine");
        QTest::addColumn<bool>("made");
        QTest::addColumn<int>("callsAtOnce");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("callsAfterPick");
        QTest::newRow("off, engine") << 0 << true << false << 1 << -2 << 1;
        QTest::newRow("off, no engine") << 0 << false << false << 1 << -2 << 1;
        QTest::newRow("on, confirmed") << 1 << true << true << 0 << 0 << 1;
        QTest::newRow("on, cancelled") << 1 << true << true << 0 << 1 << 0;
        QTest::newRow("on, no engine") << 1 << false << true << 0 << 0 << 1;
        QTest::newRow("unknown") << 2 << true << false << 0 << -2 << 0;
    }

    void scriptSecurityTypes()
    {
        QFETCH(int, securityType);
        QFETCH(bool, withEngine);
        QFETCH(bool, made);
        QFETCH(int, callsAtOnce);
        QFETCH(int, picked);
        QFETCH(int, callsAfterPick);
        QJSEngine engine;
        ScriptRecorder recorder(engine);
        QObject parent;
        RecordingWindowController controller;
        if (withEngine)
            controller.setEngine(&engine);

        // The controller is listed in each row; "withEngine" decides only whether it can supply an
        // engine. The single title is completed with "Cancel".
        Msg* message = Msg::presentConfirmMessageIfNeededForSecurityTypeQml(securityType, "", "", 0,
            Msg::Level_Warn, Msg::Type_Popup, {"Go"}, {objectVariant(&controller)}, &parent,
            recorder.function(), QVariant("c"));
        QCOMPARE(message != nullptr, made);
        QCOMPARE(recorder.count(), callsAtOnce);
        if (message) {
            QCOMPARE(titlesOf(message), QStringList({"Go", "Cancel"}));
            message->executeAction(picked);
        }
        QCOMPARE(recorder.count(), callsAfterPick);
        // This callback gets no answer argument, so without an engine it is called with nothing at
        // all.
        const QVariantList expected
            = withEngine ? QVariantList({QVariant("c"), objectVariant(&parent)}) : QVariantList();
        for (int i = 0; i < recorder.count(); ++i)
            QCOMPARE(recorder.call(i), expected);
        // Null in the rows without a message, where delete does nothing.
        delete message;
    }

    // An entry that is no controller is passed over: the message is still made and answered, only
    // delivery and focus return are missing.
    void scriptControllerEntries_data()
    {
        QTest::addColumn<int>("entryKind"); // 0 controller pointer, 1 plain object, 2 text
        QTest::addColumn<bool>("shown");
        QTest::newRow("controller") << 0 << true;
        QTest::newRow("plain object") << 1 << false;
        QTest::newRow("text") << 2 << false;
    }

    void scriptControllerEntries()
    {
        QFETCH(int, entryKind);
        QFETCH(bool, shown);
        QJSEngine engine;
        ScriptRecorder recorder(engine);
        QQuickWindow window;
        RecordingWindowController controller;
        QObject plain;
        QVariant entry;
        // Stores the controller under its own pointer type, where the other script tests pass it
        // as QObject*; both forms are accepted.
        if (entryKind == 0)
            entry = QVariant::fromValue<QCoreWindowController*>(&controller);
        else if (entryKind == 1)
            entry = objectVariant(&plain);
        else
            entry = QVariant("controller");

        Msg* message = Msg::presentCustomMessageQml("T", "X", 0, Msg::Level_Note, Msg::Type_Popup,
            {"A"}, {entry}, &window, recorder.function(), QVariant());
        // The announcement is queued, so the controller's list would still be empty without this.
        QCoreApplication::processEvents();
        QCOMPARE(controller.messages().size(), shown ? 1 : 0);
        message->executeAction(0);
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(controller.focusReturns().size(), shown ? 1 : 0);
        delete message;
    }

    // Covers values that are no function; the default-constructed QJSValue is undefined.
    void uncallableScriptCallbackIsSkipped_data()
    {
        QTest::addColumn<QJSValue>("callback");
        QTest::newRow("null") << QJSValue(QJSValue::NullValue);
        QTest::newRow("undefined") << QJSValue();
        QTest::newRow("number") << QJSValue(5);
    }

    void uncallableScriptCallbackIsSkipped()
    {
        QFETCH(QJSValue, callback);
        QQuickWindow window;
        RecordingWindowController controller;
        Msg* message = Msg::presentBasicMessageQml("T", "X", 0, Msg::Level_Note, Msg::Type_Popup,
            "", {objectVariant(&controller)}, &window, callback, QVariant());
        message->executeAction(0);
        // Skipping the callback must not skip the rest of the button's work: the focus is still
        // returned.
        QCOMPARE(controller.focusReturns().size(), 1);
        delete message;
    }

    void answerAfterTheControllerIsDeleted_data()
    {
        QTest::addColumn<int>("controllerCount");
        QTest::newRow("only controller") << 1;
        QTest::newRow("one of two") << 2;
    }

    // The buttons guard their controllers: the dead entry is skipped but still counts.
    void answerAfterTheControllerIsDeleted()
    {
        QFETCH(int, controllerCount);
        QQuickWindow window;
        RecordingWindowController survivor;
        auto* doomed = new RecordingWindowController;
        // In the row "one of two" the survivor is put in front, giving {survivor, doomed}.
        QVector<QCoreWindowController*> list {doomed};
        if (controllerCount == 2)
            list.prepend(&survivor);

        QList<Answer> answers;
        Msg* custom = Msg::presentCustomMessage(
            "T", "X", 0, Msg::Level_Note, Msg::Type_Popup, {"A", "B"}, list, &window,
            [&answers](unsigned int index, const QVariant& context, QObject* parent) {
                answers << Answer {int(index), CorvanConstants::RVWARNING, context, parent};
            },
            QVariant());
        int basicCalls = 0;
        Msg* basic = Msg::presentBasicMessage(
            "T", "X", 0, Msg::Level_Note, Msg::Type_Popup, "", list, &window,
            [&basicCalls](const QVariant&, QObject*) { ++basicCalls; }, QVariant());
        int confirmCalls = 0;
        Msg* confirm = Msg::presentConfirmMessage(
            "T", "X", 0, Msg::Level_Note, Msg::Type_Popup, {}, list, &window,
            [&confirmCalls](CorvanConstants::RVBOOL, const QVariant&, QObject*) { ++confirmCalls; },
            QVariant());
        int errorCalls = 0;
        Msg* error = Msg::presentErrorMessage(CorvanConstants::QError("x", 1, 3), "T", "X", list,
            &window, [&errorCalls] { ++errorCalls; });

        // Deleted after the four messages were built and before any is answered, so the buttons
        // meet a controller that vanished in between.
        delete doomed;
        custom->executeAction(1);
        basic->executeAction(0);
        confirm->executeAction(0);
        error->executeAction(0);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().index, 1);
        QCOMPARE(basicCalls, 1);
        QCOMPARE(confirmCalls, 1);
        QCOMPARE(errorCalls, 1);
        // In the row "one of two" the list still counts as two entries, so the survivor isn't
        // treated as a sole controller and gets no focus return.
        QCOMPARE(survivor.focusReturns().size(), 0);
        // Lets the queued announcements to the survivor arrive while the messages still exist.
        QCoreApplication::processEvents();
        delete custom;
        delete basic;
        delete confirm;
        delete error;
    }

    // A completion may close its window for good: the window is the message's parent, and the
    // message and its buttons go with it. The focus then goes back nowhere; it used to be given
    // through the deleted button to the deleted window.
    void completionMayDeleteTheWindow_data()
    {
        // Each presenter takes a completion with its own signature, so deletion during the call is
        // tried through all four.
        QTest::addColumn<QString>("presenter");
        QTest::newRow("custom") << "custom";
        QTest::newRow("basic") << "basic";
        QTest::newRow("confirm") << "confirm";
        QTest::newRow("error") << "error";
    }

    void completionMayDeleteTheWindow()
    {
        QFETCH(QString, presenter);
        RecordingWindowController controller;
        auto* window = new QQuickWindow;
        const QPointer<QQuickWindow> alive(window);
        const QVector<QCoreWindowController*> controllers {&controller};
        int calls = 0;
        // Captures the window pointer by value and lives on the test's stack, so it stays valid
        // while the window and the message's buttons are destroyed around it.
        const auto closeWindow = [&calls, window]() {
            ++calls;
            delete window;
        };

        Msg* message = nullptr;
        if (presenter == "custom") {
            message = Msg::presentCustomMessage(
                "T", "X", 0, Msg::Level_Note, Msg::Type_Popup, {"A", "B"}, controllers, window,
                [&](unsigned int, const QVariant&, QObject*) { closeWindow(); }, QVariant());
        } else if (presenter == "basic") {
            message = Msg::presentBasicMessage(
                "T", "X", 0, Msg::Level_Note, Msg::Type_Popup, "", controllers, window,
                [&](const QVariant&, QObject*) { closeWindow(); }, QVariant());
        } else if (presenter == "confirm") {
            message = Msg::presentConfirmMessage(
                "T", "X", 0, Msg::Level_Note, Msg::Type_Popup, {}, controllers, window,
                [&](CorvanConstants::RVBOOL, const QVariant&, QObject*) { closeWindow(); },
                QVariant());
        } else {
            message = Msg::presentErrorMessage(CorvanConstants::QError("x", 1, 3), "T", "X",
                controllers, window, [&]() { closeWindow(); });
        }
        QVERIFY(message);
        const QPointer<Msg> messageAlive(message);
        // Waits for the queued announcement first; afterwards the message is gone and could no
        // longer be delivered.
        QTRY_COMPARE(controller.messages().size(), 1);

        // From here "window" and "message" dangle; only the QPointers may be read.
        message->executeAction(0);

        QCOMPARE(calls, 1);
        QVERIFY(alive.isNull());
        QVERIFY(messageAlive.isNull());
        // The controller itself survives, so an empty list means no focus return was attempted
        // through it.
        QVERIFY(controller.focusReturns().isEmpty());
    }

    void scriptAnswerAfterTheControllerIsDeleted()
    {
        QJSEngine engine;
        ScriptRecorder recorder(engine);
        QQuickWindow window;
        auto* doomed = new RecordingWindowController;
        // Both messages are created with an engine available, so the arguments missing later are
        // due to the deletion alone.
        doomed->setEngine(&engine);
        Msg* basic = Msg::presentBasicMessageQml("T", "X", 0, Msg::Level_Note, Msg::Type_Popup, "",
            {objectVariant(doomed)}, &window, recorder.function(), QVariant("c"));
        Msg* confirm = Msg::presentConfirmMessageQml("T", "X", 0, Msg::Level_Note, Msg::Type_Popup,
            {}, {objectVariant(doomed)}, &window, recorder.function(), {});
        delete doomed;
        // No controller left to give an engine: no context and no parent.
        basic->executeAction(0);
        confirm->executeAction(0);
        QCOMPARE(recorder.count(), 2);
        QCOMPARE(recorder.call(0), QVariantList());
        // The confirm answer doesn't depend on an engine and is still passed: 1 for the first
        // button.
        QCOMPARE(recorder.call(1), QVariantList({1}));
        QCoreApplication::processEvents();
        delete basic;
        delete confirm;
    }
};

// Creates the application object that the windows and queued deliveries need, then runs the slots.
// The moc file is included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestMessagePresentation)
#include "tst_messagepresentation.moc"
