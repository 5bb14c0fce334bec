/*
 * Holds one user-facing message: its texts, level, buttons, state and the flag that says whether
 * it is still alive. The setters store a value and signal the change, while setMessage() refills
 * the whole object, decides whether it counts as new and announces it through newMessage(). The
 * static creators build a message, connect it to the window controllers and have it delete itself
 * once setState() reports completion or an error. The alive flag can fall at once or after a
 * timer, depending on the release mode.
 */
#include "QApplicationMessage.h"

#include "QCoreWindowController.h"
#include "QObjectExtended.h"
#include "RVStringUtils.h"

#include <QDebug>
#include <QQuickWindow>
#include <QTimer>

namespace {

// Room for the buttons of any dialog without a reallocation.
constexpr int kReservedActions = 16;

// A default-constructed error stands for "no error" in createApplicationMessageForError().
const CorvanConstants::QError kNoError;

} // namespace

QApplicationMessage::QApplicationMessage(QObject* parent)
    : QObject(parent), m_apparitionDate(QDate::currentDate())
{
    m_actions.reserve(kReservedActions);
}

QApplicationMessage::QApplicationMessage(int tag, const QString& title, const QString& string,
    AppMessageLevel level, AppMessageType type, AppMessageOptions options,
    const QStringList& userComponents, QObject* parent)
    : QObject(parent),
      m_tag(tag),
      m_title(title),
      m_string(string),
      m_level(level),
      m_type(type),
      m_options(options),
      m_userComponents(userComponents)
{
    m_actions.reserve(kReservedActions);
}

// Without a given parent the copy joins the other message's parent. Buttons are duplicated, not
// shared, so each message owns its own.
QApplicationMessage::QApplicationMessage(const QApplicationMessage& other, QObject* parent)
    : QObject(parent ? parent : other.parent()),
      m_tag(other.m_tag),
      m_title(other.m_title),
      m_string(other.m_string),
      m_level(other.m_level),
      m_state(other.m_state),
      m_type(other.m_type),
      m_options(other.m_options),
      m_userSelectedIndex(other.m_userSelectedIndex),
      m_isNew(other.m_isNew),
      m_isAlive(other.m_isAlive),
      m_releaseMode(other.m_releaseMode),
      m_apparitionDate(other.m_apparitionDate),
      m_completionDate(other.m_completionDate),
      m_releaseAliveFlagTimeout(other.m_releaseAliveFlagTimeout)
{
    m_actions.reserve(other.m_actions.size());
    for (QObject* object : other.m_actions) {
        auto* action = qobject_cast<QApplicationMessageAction*>(object);
        if (!action)
            continue;
        auto* copy = new QApplicationMessageAction(*action, this);
        m_actions.append(copy);
        // The preferred and selected pointers must move to the copies; taken over as they are,
        // they would point at buttons that die with the other message.
        if (action == other.m_preferredAction)
            m_preferredAction = copy;
        if (action == other.m_userSelectedAction)
            m_userSelectedAction = copy;
    }
}

QApplicationMessage& QApplicationMessage::operator=(const QApplicationMessage& other)
{
    // The address selects the pointer overload below, so this does not call itself.
    return *this = &other;
}

// Assigns through the setters, so listeners hear of the fields that differ. Null and
// self-assignment change nothing. The tag and the release mode are left as they are.
QApplicationMessage& QApplicationMessage::operator=(const QApplicationMessage* other)
{
    if (!other || other == this)
        return *this;

    setTitle(other->m_title);
    setString(other->m_string);
    setLevel(other->m_level);
    // Taking over a finished state emits completed() or error() right here, before the buttons are
    // replaced.
    setState(other->m_state);
    setType(other->m_type);
    setOptions(other->m_options);
    setHasCheckbox(other->m_hasCheckbox);
    setCheckboxText(other->m_checkboxText);
    setChecked(other->m_isChecked);

    QList<QObject*> copies;
    copies.reserve(other->m_actions.size());
    QApplicationMessageAction* preferredCopy = nullptr;
    QApplicationMessageAction* selectedCopy = nullptr;
    for (QObject* object : other->m_actions) {
        auto* action = qobject_cast<QApplicationMessageAction*>(object);
        if (!action)
            continue;
        auto* copy = new QApplicationMessageAction(*action, this);
        copies.append(copy);
        // Only noted for now; the members are set after clearActions() has dealt with the earlier
        // buttons.
        if (action == other->m_preferredAction)
            preferredCopy = copy;
        if (action == other->m_userSelectedAction)
            selectedCopy = copy;
    }
    // The earlier buttons go as a re-post's do: one whose handler is running (it assigned to its
    // own message) goes once it has returned, and is not taken for the answer to the new ones.
    clearActions();
    if (preferredCopy) {
        m_preferredAction = preferredCopy;
        emit dataChanged();
    }
    // Against the list as it still is: the copy is not in it yet.
    if (selectedCopy)
        setUserSelectedAction(selectedCopy);
    setActions(copies);

    setUserComponents(other->m_userComponents);
    setNewFlag(other->m_isNew);
    // Under a delayed release mode, a false value starts the timer here instead of clearing the
    // flag.
    setAlive(other->m_isAlive);
    setApparitionDate(other->m_apparitionDate);
    setUserSelectedIndex(other->m_userSelectedIndex);
    setSpecificInfos(other->m_specificInfos);
    setReleaseAliveFlagTimeout(other->m_releaseAliveFlagTimeout);
    return *this;
}

// Buttons compare by address, so a message that has buttons never equals its copy. State, type,
// options and dates do not count.
bool QApplicationMessage::operator==(const QApplicationMessage& other) const
{
    return m_tag == other.m_tag && m_title == other.m_title && m_string == other.m_string
        && m_level == other.m_level && m_userComponents == other.m_userComponents
        && m_actions == other.m_actions;
}

QApplicationMessage::~QApplicationMessage() = default;

// An equal value returns without a signal, which keeps two-way bindings from looping; the simple
// setters below do the same. Changing the tag here does not mark the message as new, as
// setMessage() does.
void QApplicationMessage::setTag(const int& tag)
{
    if (m_tag == tag)
        return;
    m_tag = tag;
    emit dataChanged();
}

void QApplicationMessage::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit dataChanged();
}

void QApplicationMessage::setString(const QString& string)
{
    if (m_string == string)
        return;
    m_string = string;
    emit dataChanged();
}

void QApplicationMessage::setLevel(AppMessageLevel level)
{
    if (m_level == level)
        return;
    m_level = level;
    emit dataChanged();
}

void QApplicationMessage::setType(AppMessageType type)
{
    if (m_type == type)
        return;
    m_type = type;
    emit dataChanged();
}

void QApplicationMessage::setOptions(AppMessageOptions options)
{
    if (m_options == options)
        return;
    m_options = options;
    emit dataChanged();
}

// Changes the flag alone; the announcement through newMessage() is made in setMessage().
void QApplicationMessage::setNewFlag(bool isNew)
{
    if (m_isNew == isNew)
        return;
    m_isNew = isNew;
    emit dataChanged();
}

void QApplicationMessage::setHasCheckbox(bool hasCheckbox)
{
    if (m_hasCheckbox == hasCheckbox)
        return;
    m_hasCheckbox = hasCheckbox;
    emit dataChanged();
}

void QApplicationMessage::setCheckboxText(const QString& text)
{
    if (m_checkboxText == text)
        return;
    m_checkboxText = text;
    emit dataChanged();
}

void QApplicationMessage::setMessageReleaseMode(AppMessageReleaseMode mode)
{
    if (m_releaseMode == mode)
        return;
    m_releaseMode = mode;
    emit dataChanged();
}

void QApplicationMessage::setApparitionDate(const QDate& date)
{
    if (m_apparitionDate == date)
        return;
    m_apparitionDate = date;
    emit dataChanged();
}

// A timer that is already running keeps its interval; the new value counts from its next start in
// setAlive().
void QApplicationMessage::setReleaseAliveFlagTimeout(int milliseconds)
{
    if (m_releaseAliveFlagTimeout == milliseconds)
        return;
    m_releaseAliveFlagTimeout = milliseconds;
    emit dataChanged();
}

void QApplicationMessage::setSpecificInfos(const QVariant& infos)
{
    if (m_specificInfos == infos)
        return;
    m_specificInfos = infos;
    emit dataChanged();
}

void QApplicationMessage::setChecked(bool checked)
{
    if (m_isChecked == checked)
        return;
    m_isChecked = checked;
    emit checkedChanged();
}

// Signals even when the list is unchanged, unlike the setters that compare first.
void QApplicationMessage::setUserComponents(const QStringList& components)
{
    m_userComponents = components;
    emit dataChanged();
}

void QApplicationMessage::addUserComponent(const QString& component)
{
    m_userComponents.append(component);
    emit dataChanged();
}

void QApplicationMessage::clearUserComponents()
{
    m_userComponents.clear();
    m_userSelectedIndex = 0;
}

// The new state is stored before any signal, so slots read it. Setting the same state again is
// silent, so completion is not announced twice in a row.
void QApplicationMessage::setState(AppMessageState state)
{
    if (m_state == state)
        return;
    m_state = state;
    switch (state) {
    case State_Merged:
    case State_Ok:
        m_completionDate = QDate::currentDate();
        emit completed();
        break;
    case State_Error:
        m_completionDate = QDate::currentDate();
        emit error();
        break;
    default:
        break;
    }
    // Still emitted after completed() or error(), so a slot on those must not delete the message
    // directly; the creators use deleteLater().
    emit dataChanged();
}

// In the two delayed modes, false only starts a countdown and the flag stays up until it ends;
// otherwise the flag changes at once. With Release_DelayedTimeoutAlive and a timeout of 3000,
// false at 0 ms and true at 2000 ms make the flag fall at 5000 ms.
void QApplicationMessage::setAlive(bool alive)
{
    const bool delayed
        = m_releaseMode == Release_DelayedCompleted || m_releaseMode == Release_DelayedTimeoutAlive;
    if (alive) {
        // A sign of life restarts the pending countdown rather than cancelling it. Under
        // Release_DelayedCompleted the countdown runs on untouched.
        if (m_releaseMode == Release_DelayedTimeoutAlive && m_releaseAliveFlagTimer
            && m_releaseAliveFlagTimer->isActive())
            m_releaseAliveFlagTimer->start(m_releaseAliveFlagTimeout);
    } else if (delayed) {
        // The earlier timer is stopped before it is replaced, since deleteLater() alone would
        // leave it able to fire until it is deleted.
        if (m_releaseAliveFlagTimer) {
            m_releaseAliveFlagTimer->stop();
            m_releaseAliveFlagTimer->deleteLater();
        }
        m_releaseAliveFlagTimer = new QTimer(this);
        m_releaseAliveFlagTimer->setSingleShot(true);
        connect(m_releaseAliveFlagTimer, &QTimer::timeout, this,
            &QApplicationMessage::onTimeoutReleaseAliveFlagTimer);
        m_releaseAliveFlagTimer->start(m_releaseAliveFlagTimeout);
        return;
    }

    if (m_isAlive == alive)
        return;
    m_isAlive = alive;
    emit aliveChanged();
    emit dataChanged();
}

// Clears the flag directly: setAlive(false) would start another countdown in a delayed mode and
// the flag would never fall.
void QApplicationMessage::onTimeoutReleaseAliveFlagTimer()
{
    if (m_isAlive) {
        m_isAlive = false;
        emit aliveChanged();
        emit dataChanged();
    }
    qDebug("onTimeoutReleaseAliveFlagTimer !");
    if (m_releaseAliveFlagTimer) {
        // This slot runs inside the timer's own signal, so the timer must outlive the call.
        m_releaseAliveFlagTimer->deleteLater();
        m_releaseAliveFlagTimer = nullptr;
    }
}

// Reuses the object for a new or repeated message. If it held tag 3, posting tag 7 makes it new,
// posting 7 again clears the new flag, and further posts stay quiet while it is alive. Once the
// alive flag has dropped, the next post of 7 is new again.
void QApplicationMessage::setMessage(int tag, const QString& title, const QString& text,
    AppMessageLevel level, AppMessageOptions options, const QStringList& userComponents)
{
    if (tag != m_tag) {
        m_isNew = true;
        m_apparitionDate = QDate::currentDate();
    } else if (m_isNew) {
        m_isNew = false;
    } else if (!m_isAlive) {
        m_isNew = true;
        m_apparitionDate = QDate::currentDate();
    }

    // Written directly rather than through the setters, which would signal after each field.
    m_tag = tag;
    m_title = title;
    m_string = text;
    m_level = level;
    if (m_userComponents != userComponents)
        m_userComponents = userComponents;
    m_completionDate = QDate();

    // Must follow the check above: raising the flag earlier would hide that the message had
    // lapsed, and a repeat would not become new again.
    setAlive(true);

    // The level decides the display type here, replacing any type set before.
    if (level == Level_Note || level == Level_Info) {
        m_type = Type_Drawer;
    } else if (level == -1) {
        m_type = Type_None;
    } else {
        // Warnings, errors and any other level.
        m_type = Type_Popup;
        // A popup with neither buttons nor components would offer nothing to answer with, so it
        // gets an OK button with an empty handler.
        if (m_actions.isEmpty() && m_userComponents.isEmpty()) {
            addAction(CorvanConstants::qLocalizedString(QStringLiteral("OK")),
                QApplicationMessageAction::QAlertActionStylePreferred,
                QApplicationMessageAction::QApplicationMessageFunc(), -1);
        }
    }

    setOptions(options);

    // Comes after the fields are filled, so a receiver finds the complete message.
    if (m_isNew && m_type != Type_None)
        emit newMessage(this);
    emit dataChanged();
}

QString QApplicationMessage::titleForLevel(AppMessageLevel level)
{
    switch (level) {
    case Level_Note:
        return CorvanConstants::qLocalizedString(QStringLiteral("NOTE"));
    case Level_Info:
        return CorvanConstants::qLocalizedString(QStringLiteral("INFO"));
    case Level_Warn:
        return CorvanConstants::qLocalizedString(QStringLiteral("WARNING"));
    // Covers errors and any level not listed, so there is always a title.
    default:
        return CorvanConstants::qLocalizedString(QStringLiteral("ERROR"));
    }
}

// Builds and connects a message but does not announce it. The caller must not keep the pointer
// past completion or error, as the message then deletes itself.
QApplicationMessage* QApplicationMessage::createApplicationMessage(const QString& title,
    const QString& text, int tag, AppMessageLevel level, AppMessageType type,
    AppMessageOptions options, const QVector<QCoreWindowController*>& windowControllers,
    QObject* parent)
{
    // A message for a popover window with a single controller is shown as a window. The cast fails
    // for a null parent, which ends the test before the parent is used.
    if (type != Type_Window && qobject_cast<QQuickWindow*>(parent) && windowControllers.size() == 1
        && QObjectExtended::hasQProperty(parent, "isPopoverWindow")
        && parent->property("isPopoverWindow").toBool())
        type = Type_Window;

    QString messageTitle = title;
    QString messageText = text;
    // Title "Disk full" without text at Level_Warn becomes the text "Disk full" under the
    // localized "WARNING". With both empty, only the level's title remains.
    if (title.isEmpty() || text.isEmpty()) {
        // A single given string becomes the text under the level's title.
        messageTitle = titleForLevel(level);
        messageText = text.isEmpty() ? title : text;
    }

    auto* message = new QApplicationMessage(
        tag, messageTitle, messageText, level, type, options, QStringList(), parent);
    for (QCoreWindowController* controller : windowControllers) {
        if (controller) {
            // Queued, so the controller reacts from its event loop after the emitting code has
            // returned; the message must still exist by then.
            connect(message, &QApplicationMessage::newMessage, controller,
                &QCoreWindowController::onNewApplicationMessage, Qt::QueuedConnection);
        }
    }
    connect(message, &QApplicationMessage::completed, message, &QObject::deleteLater);
    connect(message, &QApplicationMessage::error, message, &QObject::deleteLater);
    return message;
}

// Returns null when there is no error, so callers must check the result.
QApplicationMessage* QApplicationMessage::createApplicationMessageForError(
    const CorvanConstants::QError& error, const QString& title, const QString& text,
    const QVector<QCoreWindowController*>& windowControllers, QObject* parent)
{
    // Both parts must match: a default code with another type still produces a message.
    if (error.code == kNoError.code && error.type == kNoError.type)
        return nullptr;
    // The title is never empty from here on. If the text and the error's message are both empty,
    // createApplicationMessage() moves this title into the text and puts the level's title above
    // it.
    const QString messageTitle = title.isEmpty() ? tr("Error") : title;
    const QString messageText = error.message.isEmpty()
        ? text
        : RVStringUtils::stringByAppendingSentence(text, error.message);
    // The error code serves as the message's tag, and the error's type is taken as an
    // AppMessageType by number, so the two numberings must agree.
    return createApplicationMessage(messageTitle, messageText, error.code, Level_Error,
        static_cast<AppMessageType>(error.type), Option_Default, windowControllers, parent);
}
