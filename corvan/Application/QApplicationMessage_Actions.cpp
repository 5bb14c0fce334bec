#include "QApplicationMessage.h"

#include <QPointer>
#include <QThread>

void QApplicationMessage::addAction(QApplicationMessageAction* action)
{
    if (!action)
        return;
    if (!action->parent()) {
        // An action made on another thread lives with its message.
        action->moveToThread(thread());
        action->setParent(this);
    }
    if (action->isPreferred())
        m_preferredAction = action;
    // Every defined style lies in the low byte.
    action->setStyle(action->style() & QApplicationMessageAction::QAlertActionStyles(0xff));
    if (!m_actions.contains(action))
        m_actions.append(action);
    emit dataChanged();
}

QApplicationMessageAction* QApplicationMessage::addAction(const QString& title,
    QApplicationMessageAction::QAlertActionStyles style,
    QApplicationMessageAction::QApplicationMessageFunc handler, int autoTriggerInterval)
{
    auto* action
        = new QApplicationMessageAction(title, style, std::move(handler), autoTriggerInterval);
    addAction(action);
    return action;
}

void QApplicationMessage::addCancelAction()
{
    addAction(
        new QApplicationMessageAction(CorvanConstants::qLocalizedString(QStringLiteral("CANCEL")),
            QApplicationMessageAction::QAlertActionStyleCancel,
            QApplicationMessageAction::QApplicationMessageFunc(), -1, this));
}

void QApplicationMessage::setActions(const QList<QObject*>& actions)
{
    if (m_actions != actions)
        m_actions = actions;
    emit dataChanged();
}

void QApplicationMessage::clearActions()
{
    const QList<QObject*> actions = m_actions;
    m_actions.clear();
    m_preferredAction = nullptr;
    m_userSelectedAction = nullptr;
    for (QObject* object : actions) {
        // A handler that asks again clears the buttons while its own action still runs: that
        // action goes once it has returned.
        if (auto* action = qobject_cast<QApplicationMessageAction*>(object))
            action->detach();
        else
            delete object;
    }
}

bool QApplicationMessage::isBeingAnswered() const
{
    for (QObject* object : m_actions) {
        const auto* action = qobject_cast<const QApplicationMessageAction*>(object);
        if (action && action->isRunning())
            return true;
    }
    return false;
}

void QApplicationMessage::setPreferredAction(QApplicationMessageAction* action)
{
    m_preferredAction = action;
    emit dataChanged();
}

void QApplicationMessage::clearUserSelection()
{
    m_userSelectedIndex = 0;
    m_userSelectedAction = nullptr;
}

void QApplicationMessage::executeAction(int p_indexPath)
{
    QObject* picked = nullptr;
    if (p_indexPath == -1) {
        picked = m_preferredAction;
    } else if (p_indexPath >= 0 && p_indexPath < m_actions.size()) {
        picked = m_actions.at(p_indexPath);
    } else {
        // A stale or wrong index from a view: the first action is the affirmative one, so
        // none is taken for it.
        qWarning("QApplicationMessage: no action at index %d of %d; nothing runs.", p_indexPath,
            int(m_actions.size()));
        return;
    }

    auto* action = qobject_cast<QApplicationMessageAction*>(picked);
    if (!action)
        return;
    runAction(action);
}

void QApplicationMessage::executeAction(QApplicationMessageAction* p_action)
{
    if (!p_action || !m_actions.contains(p_action))
        return;
    runAction(p_action);
}

void QApplicationMessage::runAction(QApplicationMessageAction* action)
{
    // A handler may release the message's parent, and the message and its actions with it, or
    // ask another question in its place: the message then waits for that answer.
    const QPointer<QApplicationMessage> self(this);
    const QPointer<QApplicationMessageAction> guardedAction(action);
    action->trigger();
    if (self && guardedAction && !guardedAction->isDetached())
        setUserSelectedAction(action);
}

void QApplicationMessage::setUserSelectedAction(QApplicationMessageAction* p_action)
{
    QApplicationMessageAction* previous = m_userSelectedAction;
    m_userSelectedAction = p_action;
    m_userSelectedIndex = m_actions.indexOf(p_action);
    if (p_action && !previous)
        emit userReplied(m_userSelectedIndex);
}

void QApplicationMessage::setUserSelectedIndex(int p_index)
{
    if (m_userSelectedIndex == p_index)
        return;
    m_userSelectedIndex = p_index;
    emit userReplied(p_index);
}
