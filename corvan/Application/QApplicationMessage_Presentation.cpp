/*
 * Builds messages with their buttons and announces them. A presenter has the message made by
 * createApplicationMessage or its error counterpart, adds the actions and only then emits
 * newMessage, so that a receiver connected directly finds the buttons in place. Each button's
 * handler carries copies of the completion and the guarded controllers; when the action is
 * triggered, the completion runs first and the focus goes back to the parent window after it. The
 * Qml presenters turn variants into controllers and wrap a script callback as a completion. The
 * basic and confirm ones then go through their C++ counterparts, while the custom one builds its
 * own actions.
 */
#include "QApplicationMessage.h"

#include "QCoreWindowController.h"

#include <QJSEngine>
#include <QPointer>

namespace {

using Action = QApplicationMessageAction;
using Controllers = QVector<QCoreWindowController*>;
// Buttons may be answered after a controller is gone.
using GuardedControllers = QVector<QPointer<QCoreWindowController>>;

// Has to run while the controllers still exist: a QPointer follows an object only from the moment
// it is made, so the presenters call this before they return. Null entries are kept.
GuardedControllers guarded(const Controllers& controllers)
{
    GuardedControllers result;
    result.reserve(controllers.size());
    for (QCoreWindowController* controller : controllers)
        result.append(controller);
    return result;
}

// Same length and order; a deleted controller becomes a null entry.
Controllers live(const GuardedControllers& controllers)
{
    Controllers result;
    result.reserve(controllers.size());
    for (const QPointer<QCoreWindowController>& controller : controllers)
        result.append(controller.data());
    return result;
}

// Gives null for a value that holds no controller. Each branch only finds a candidate; the closing
// qobject_cast checks its real class, so a QObject of another class also ends as null.
QCoreWindowController* controllerFromVariant(const QVariant& value)
{
    QObject* object = nullptr;
    const int pointerType = qMetaTypeId<QCoreWindowController*>();
    // Covers pointers to any QObject class, whatever class the variant names, which is why the
    // value is first read as a plain QObject.
    if (QMetaType::typeFlags(value.userType()).testFlag(QMetaType::PointerToQObject)) {
        object = value.value<QObject*>();
    } else if (value.userType() == pointerType) {
        object = value.value<QCoreWindowController*>();
    } else {
        // convert() changes the variant it is called on, so it works on a copy. When it fails,
        // object stays null.
        QVariant converted = value;
        if (converted.convert(pointerType))
            object = converted.value<QCoreWindowController*>();
    }
    return qobject_cast<QCoreWindowController*>(object);
}

// Keeps one entry for each value, so positions match the list that came in: three values with
// something else than a controller in the middle give three entries, the second null. Users of the
// result must expect nulls.
Controllers controllersFromVariants(const QList<QVariant>& values)
{
    Controllers result;
    result.reserve(values.size());
    for (const QVariant& value : values)
        result.append(controllerFromVariant(value));
    return result;
}

// Only the first controller counts. An empty list or a null first entry gives no engine, even if a
// later controller has one.
QJSEngine* engineOf(const Controllers& controllers)
{
    if (controllers.isEmpty() || !controllers.first())
        return nullptr;
    return controllers.first()->qmlEngine();
}

// An undefined value, which is what a default QJSValue holds, is not callable and so counts as not
// set.
bool isSet(const QJSValue& callback)
{
    return !callback.isNull() && callback.isCallable();
}

// The leading arguments, then the context and the parent when there is an engine.
void callScript(QJSValue callback, QJSValueList arguments, QJSEngine* engine,
    const QVariant& context, QObject* parent)
{
    if (!isSet(callback))
        return;
    // Both values need an engine to become script values. With one, a confirm callback is called
    // as (1, context, parent); without one it is still called, but only as (1).
    if (engine) {
        arguments << engine->toScriptValue(context);
        arguments << engine->toScriptValue(parent);
    }
    callback.call(arguments);
}

// value() gives an empty string past the end, and presentConfirmMessage replaces an empty title
// with its default. A list holding only "Yes" thus becomes ("Yes", ""), and the second button
// shows the localized CANCEL text. Titles after the second are ignored.
QPair<QString, QString> pairFromList(const QStringList& titles)
{
    return qMakePair(titles.value(0), titles.value(1));
}

// Comes last in each presenter, because directly connected receivers run inside this call and may
// already read the actions.
void publish(QApplicationMessage* message)
{
    emit message->newMessage(message);
}

// Runs a button's completion, then gives the focus back, unless the completion released the
// message (and the button with it) or the parent window.
template<typename Completion>
void runAnswer(
    Action* action, QObject* parent, const GuardedControllers& controllers, Completion completion)
{
    // Both guards must exist before the completion runs, since afterwards the plain pointers may
    // refer to deleted objects.
    const QPointer<Action> button(action);
    const QPointer<QObject> window(parent);
    // The controllers are resolved only after this call, so one that the completion deletes is
    // passed on as null and not as a stale pointer.
    completion();
    if (button)
        button->giveFocusBackToParentWindow(window.data(), live(controllers));
}

} // namespace

// Shows a message with a single button. The completion does not run here but when that button is
// triggered, and then gets the context and parent given here. The handler keeps parent as a plain
// pointer that runAnswer starts to guard only at that moment, so parent has to live as long as the
// question is open.
QApplicationMessage* QApplicationMessage::presentBasicMessage(const QString& title,
    const QString& text, int tag, AppMessageLevel level, AppMessageType type,
    const QString& buttonTitle, const QVector<QCoreWindowController*>& windowControllers,
    QObject* parent, BasicCompletion completion, const QVariant& context)
{
    // Only the title and the button have a fallback; an empty text is passed on as it is.
    const QString messageTitle = title.isEmpty() ? tr("Alert") : title;
    QApplicationMessage* message = createApplicationMessage(
        messageTitle, text, tag, level, type, Option_Default, windowControllers, parent);
    const QString button = buttonTitle.isEmpty()
        ? CorvanConstants::qLocalizedString(QStringLiteral("OK"))
        : buttonTitle;
    const GuardedControllers controllers = guarded(windowControllers);
    // The action is created with the message as its parent, so addAction() does not adopt it
    // again, and it is deleted together with the message.
    message->addAction(new Action(
        button, Action::QAlertActionStylePreferred,
        [completion, context, parent, controllers](Action* action) {
            // Capturing by reference is enough for the inner lambda, because runAnswer calls it
            // before returning. The outer one outlives this function and therefore copies what it
            // needs.
            runAnswer(action, parent, controllers, [&]() {
                if (completion)
                    completion(context, parent);
            });
        },
        -1, message));
    publish(message);
    return message;
}

// Asks a question with two buttons that share one completion and differ only in the answer they
// pass: RVYES for the first, RVNO for the second. Title, text and each button title fall back to a
// localized default separately, so a caller may give just one of them.
QApplicationMessage* QApplicationMessage::presentConfirmMessage(const QString& title,
    const QString& text, int tag, AppMessageLevel level, AppMessageType type,
    const QPair<QString, QString>& buttonTitles,
    const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
    ConfirmCompletion completion, const QVariant& context)
{
    const QString messageText = text.isEmpty()
        ? CorvanConstants::qLocalizedString(QStringLiteral("CONFIRM_MESSAGE"))
        : text;
    const QString messageTitle = title.isEmpty()
        ? CorvanConstants::qLocalizedString(QStringLiteral("CONFIRM_TITLE"))
        : title;
    QApplicationMessage* message = createApplicationMessage(
        messageTitle, messageText, tag, level, type, Option_Default, windowControllers, parent);
    const GuardedControllers controllers = guarded(windowControllers);

    // Makes one handler per answer. The returned lambda holds its own copies, so it stays valid
    // once answering itself has gone out of scope.
    const auto answering
        = [completion, context, parent, controllers](CorvanConstants::RVBOOL answer) {
              return [completion, context, parent, controllers, answer](Action* action) {
                  runAnswer(action, parent, controllers, [&]() {
                      if (completion)
                          completion(answer, context, parent);
                  });
              };
          };
    const QString first = buttonTitles.first.isEmpty()
        ? CorvanConstants::qLocalizedString(QStringLiteral("CONTINUE"))
        : buttonTitles.first;
    const QString second = buttonTitles.second.isEmpty()
        ? CorvanConstants::qLocalizedString(QStringLiteral("CANCEL"))
        : buttonTitles.second;
    // Added before the cancel button, so that the affirmative action comes first;
    // executeAction(int) relies on that order when it refuses a wrong index.
    message->addAction(new Action(
        first, Action::QAlertActionStylePreferred, answering(CorvanConstants::RVYES), -1, message));
    message->addAction(new Action(
        second, Action::QAlertActionStyleCancel, answering(CorvanConstants::RVNO), -1, message));
    publish(message);
    return message;
}

// Decides by securityType whether to ask at all: 0 goes ahead without a question, 1 asks and goes
// ahead only on yes, and any other value does neither. The result is null both when the completion
// has run at once and when nothing happened, so it does not tell these cases apart.
QApplicationMessage* QApplicationMessage::presentConfirmMessageIfNeededForSecurityType(
    int securityType, const QString& title, const QString& text, int tag, AppMessageLevel level,
    AppMessageType type, const QPair<QString, QString>& buttonTitles,
    const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
    BasicCompletion completion, const QVariant& context)
{
    // The completion runs inside this call, before the caller gets its result, whereas with type 1
    // it runs only once the question is answered.
    if (securityType == 0) {
        if (completion)
            completion(context, parent);
        return nullptr;
    }
    if (securityType != 1)
        return nullptr;
    return presentConfirmMessage(
        title, text, tag, level, type, buttonTitles, windowControllers, parent,
        [completion](
            CorvanConstants::RVBOOL answer, const QVariant& answerContext, QObject* answerParent) {
            // A BasicCompletion has no parameter for the answer, so a no ends here and the caller
            // is not told.
            if (answer == CorvanConstants::RVYES && completion)
                completion(answerContext, answerParent);
        },
        context);
}

// Shows as many buttons as there are titles and passes the index of the chosen one to the
// completion. Title and text have no fallback here.
QApplicationMessage* QApplicationMessage::presentCustomMessage(const QString& title,
    const QString& text, int tag, AppMessageLevel level, AppMessageType type,
    const QStringList& buttonTitles, const QVector<QCoreWindowController*>& windowControllers,
    QObject* parent, CustomCompletion completion, const QVariant& context)
{
    QApplicationMessage* message = createApplicationMessage(
        title, text, tag, level, type, Option_Default, windowControllers, parent);
    // The handlers take their parent from the message itself, so the message must already have its
    // parent when the actions are made.
    message->createActions(buttonTitles, windowControllers, std::move(completion), context);
    publish(message);
    return message;
}

// The completion takes no arguments; parent is captured only to give the focus back.
QApplicationMessage* QApplicationMessage::presentErrorMessage(const CorvanConstants::QError& error,
    const QString& title, const QString& text,
    const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
    ErrorCompletion completion)
{
    QApplicationMessage* message
        = createApplicationMessageForError(error, title, text, windowControllers, parent);
    // Without a message there is no button either, so the completion never runs and a caller
    // waiting for it has to check for null.
    if (!message)
        return nullptr;
    const GuardedControllers controllers = guarded(windowControllers);
    message->addAction(new Action(
        CorvanConstants::qLocalizedString(QStringLiteral("OK")), Action::QAlertActionStylePreferred,
        [completion, controllers, parent](Action* action) {
            runAnswer(action, parent, controllers, [&]() {
                if (completion)
                    completion();
            });
        },
        -1, message));
    publish(message);
    return message;
}

// With deleteError set, this call takes ownership and the caller must not use the error
// afterwards. A null error gives null, without a message and without running the completion.
QApplicationMessage* QApplicationMessage::presentErrorMessage(CorvanConstants::QError* error,
    const QString& title, const QString& text,
    const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
    ErrorCompletion completion, bool deleteError)
{
    if (!error)
        return nullptr;
    QApplicationMessage* message = presentErrorMessage(
        *error, title, text, windowControllers, parent, std::move(completion));
    // Deleted only now because the presenter above reads the error through a reference. It is
    // deleted even when no message came out of it.
    if (deleteError)
        delete error;
    return message;
}

// Passes false because the shared pointers own the error; deleting it here would free it a second
// time when the last of them goes.
QApplicationMessage* QApplicationMessage::presentErrorMessage(
    const QSharedPointer<CorvanConstants::QError>& error, const QString& title, const QString& text,
    const QVector<QCoreWindowController*>& windowControllers, QObject* parent,
    ErrorCompletion completion)
{
    return presentErrorMessage(
        error.data(), title, text, windowControllers, parent, std::move(completion), false);
}

// The completion passed on is always set, so it is callScript that finds out, when the button is
// triggered, whether there is a callback to run.
QApplicationMessage* QApplicationMessage::presentBasicMessageQml(const QString& title,
    const QString& text, int tag, AppMessageLevel level, AppMessageType type,
    const QString& buttonTitle, const QList<QVariant>& windowControllers, QObject* parent,
    QJSValue callback, const QVariant& context)
{
    const Controllers controllers = controllersFromVariants(windowControllers);
    const GuardedControllers guardedControllers = guarded(controllers);
    return presentBasicMessage(
        title, text, tag, level, type, buttonTitle, controllers, parent,
        [callback, guardedControllers](const QVariant& answerContext, QObject* answerParent) {
            // Looked up now: the window may have its engine only once it is shown.
            callScript(
                callback, {}, engineOf(live(guardedControllers)), answerContext, answerParent);
        },
        context);
}

QApplicationMessage* QApplicationMessage::presentConfirmMessageQml(const QString& title,
    const QString& text, int tag, AppMessageLevel level, AppMessageType type,
    const QStringList& buttonTitles, const QList<QVariant>& windowControllers, QObject* parent,
    QJSValue callback, const QVariant& context)
{
    const Controllers controllers = controllersFromVariants(windowControllers);
    const GuardedControllers guardedControllers = guarded(controllers);
    return presentConfirmMessage(
        title, text, tag, level, type, pairFromList(buttonTitles), controllers, parent,
        [callback, guardedControllers](
            CorvanConstants::RVBOOL answer, const QVariant& answerContext, QObject* answerParent) {
            // The script gets a plain number as its first argument: 1 for RVYES, 0 for any other
            // answer.
            const uint value = answer == CorvanConstants::RVYES ? 1u : 0u;
            callScript(callback, {QJSValue(value)}, engineOf(live(guardedControllers)),
                answerContext, answerParent);
        },
        context);
}

// Follows the same three cases as the C++ version. The callback gets no answer argument, since it
// runs only when the action may go ahead.
QApplicationMessage* QApplicationMessage::presentConfirmMessageIfNeededForSecurityTypeQml(
    int securityType, const QString& title, const QString& text, int tag, AppMessageLevel level,
    AppMessageType type, const QStringList& buttonTitles, const QList<QVariant>& windowControllers,
    QObject* parent, QJSValue callback, const QVariant& context)
{
    const Controllers controllers = controllersFromVariants(windowControllers);
    if (securityType == 0) {
        // Called at once, so the engine is looked up directly from the controllers. The arguments
        // are the same as after a yes below, and one script function serves both paths.
        callScript(callback, {}, engineOf(controllers), context, parent);
        return nullptr;
    }
    if (securityType != 1)
        return nullptr;
    const GuardedControllers guardedControllers = guarded(controllers);
    return presentConfirmMessage(
        title, text, tag, level, type, pairFromList(buttonTitles), controllers, parent,
        [callback, guardedControllers](
            CorvanConstants::RVBOOL answer, const QVariant& answerContext, QObject* answerParent) {
            if (answer != CorvanConstants::RVYES)
                return;
            callScript(
                callback, {}, engineOf(live(guardedControllers)), answerContext, answerParent);
        },
        context);
}

// The callback's first argument is the index of the chosen button: with three titles, the last one
// passes 2.
QApplicationMessage* QApplicationMessage::presentCustomMessageQml(const QString& title,
    const QString& text, int tag, AppMessageLevel level, AppMessageType type,
    const QStringList& buttonTitles, const QList<QVariant>& windowControllers, QObject* parent,
    QJSValue callback, const QVariant& context)
{
    const Controllers controllers = controllersFromVariants(windowControllers);
    QApplicationMessage* message = createApplicationMessage(
        title, text, tag, level, type, Option_Default, controllers, parent);
    message->createActionsQml(
        buttonTitles, controllers, engineOf(controllers), std::move(callback), context);
    publish(message);
    return message;
}

namespace {

// Three buttons become preferred, default and cancel; two become preferred and cancel.
Action::QAlertActionStyles styleAt(int index, int count)
{
    if (index == 0)
        return Action::QAlertActionStylePreferred;
    // Must come after the test for 0: a single button is both first and last, and it has to stay
    // preferred instead of turning into a cancel button.
    if (index == count - 1)
        return Action::QAlertActionStyleCancel;
    return Action::QAlertActionStyleDefault;
}

} // namespace

// Adds one action per title after those the message already has; nothing is cleared here.
void QApplicationMessage::createActions(const QStringList& buttonTitles,
    const QVector<QCoreWindowController*>& windowControllers, CustomCompletion completion,
    const QVariant& context)
{
    // Without titles no handler is made, so the completion is dropped and never runs.
    if (buttonTitles.isEmpty())
        return;
    // Read once for all the handlers, so giving the message another parent later does not change
    // what the completion receives.
    QObject* handlerParent = parent();
    const GuardedControllers controllers = guarded(windowControllers);
    const int count = buttonTitles.size();
    for (int i = 0; i < count; ++i) {
        // Each handler copies its own index, because the loop variable is gone by the time a
        // button is answered.
        const unsigned int index = static_cast<unsigned int>(i);
        addAction(new Action(
            buttonTitles.at(i), styleAt(i, count),
            [completion, context, handlerParent, index, controllers](Action* action) {
                runAnswer(action, handlerParent, controllers, [&]() {
                    if (completion)
                        completion(index, context, handlerParent);
                });
            },
            -1, this));
    }
}

// The script counterpart of createActions: same styles and order, with the index passed as a
// number. If the callback is not callable the buttons are still made, and triggering one just
// gives the focus back.
void QApplicationMessage::createActionsQml(const QStringList& buttonTitles,
    const QVector<QCoreWindowController*>& windowControllers, QJSEngine* engine, QJSValue callback,
    const QVariant& context)
{
    if (buttonTitles.isEmpty())
        return;
    QObject* handlerParent = parent();
    const GuardedControllers controllers = guarded(windowControllers);
    const int count = buttonTitles.size();
    for (int i = 0; i < count; ++i) {
        addAction(new Action(
            buttonTitles.at(i), styleAt(i, count),
            [callback, context, handlerParent, engine, i, controllers](Action* action) {
                runAnswer(action, handlerParent, controllers,
                    [&]() { callScript(callback, {QJSValue(i)}, engine, context, handlerParent); });
            },
            -1, this));
    }
}
