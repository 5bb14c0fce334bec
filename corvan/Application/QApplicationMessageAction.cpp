/*
 * Runs a message's button and produces the text that views show for it. The delicate part is
 * lifetime: a handler can remove the very button that is running it, so trigger and detach share a
 * run counter and a detached flag. An idle button is deleted inside detach, a running one by
 * trigger as its outermost run ends.
 */
#include "QApplicationMessageAction.h"

#include "QCoreWindowController.h"

#include <QPointer>
#include <QQuickWindow>

QApplicationMessageAction::QApplicationMessageAction(const QString& title, QAlertActionStyles style,
    QApplicationMessageFunc handler, int autoTriggerInterval, QObject* parent)
    : QObject(parent),
      m_title(title),
      m_style(style),
      m_handler(std::move(handler)),
      m_autoTriggerInterval(autoTriggerInterval)
{
}

// Run depth and detached flag are not copied: the copy starts idle and attached, even when taken
// from a running action.
QApplicationMessageAction::QApplicationMessageAction(
    const QApplicationMessageAction& other, QObject* parent)
    : QObject(parent ? parent : other.parent()),
      m_isEnabled(other.m_isEnabled),
      m_state(other.m_state),
      m_title(other.m_title),
      m_style(other.m_style),
      m_handler(other.m_handler),
      m_autoTriggerInterval(other.m_autoTriggerInterval)
{
}

void QApplicationMessageAction::setStyle(QAlertActionStyles style)
{
    m_style = style;
    emit dataChanged();
}

void QApplicationMessageAction::trigger()
{
    // A slot on triggered or the handler may delete this object; the guard then reads null and no
    // member may be touched.
    const QPointer<QApplicationMessageAction> self(this);
    ++m_runDepth;
    emit triggered();
    if (self && m_handler) {
        // The handler may release what owns the message, and this action with it: it runs from
        // a copy, so that its captures outlive the action.
        const QApplicationMessageFunc handler = m_handler;
        handler(this);
    }
    if (!self)
        return;
    --m_runDepth;
    // With one nested trigger the depth goes 1, 2, 1, 0. Only the return to 0 deletes, since the
    // outer run still uses the object.
    if (m_detached && m_runDepth == 0)
        delete this;
}

void QApplicationMessageAction::detach()
{
    if (m_runDepth == 0) {
        delete this;
        return;
    }
    m_detached = true;
}

bool QApplicationMessageAction::isPreferred() const
{
    return m_style.testFlag(QAlertActionStylePreferred);
}

bool QApplicationMessageAction::isCancel() const
{
    return m_style.testFlag(QAlertActionStyleCancel);
}

QString QApplicationMessageAction::getTitleIncludingState(bool p_includeState) const
{
    if (p_includeState) {
        switch (m_state) {
        case CorvanConstants::RVNO:
            return QStringLiteral("  %1").arg(m_title);
        case CorvanConstants::RVYES:
            // Heavy check mark in text presentation.
            return QStringLiteral("\u2714\uFE0E %1").arg(m_title);
        default:
            return QStringLiteral("- %1").arg(m_title);
        }
    }
    // Applies only without the state; with it, an untitled cancel button shows just its prefix.
    if (m_title.isEmpty() && isCancel())
        return tr("Cancel");
    return m_title;
}

void QApplicationMessageAction::giveFocusBackToParentWindow(
    QObject* parent, const QVector<QCoreWindowController*>& windowControllers) const
{
    auto* window = qobject_cast<QQuickWindow*>(parent);
    if (!window || windowControllers.size() != 1 || !windowControllers.first())
        return;
    windowControllers.first()->giveFocusBack(window);
}
