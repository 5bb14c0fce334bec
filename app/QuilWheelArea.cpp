/*
 * Hands wheel movement to QML as turned, for a single control and for a list that turns whole
 * screens, after settling with the window's gesture tracker who may take it. An area checks its
 * own state first and claims the gesture last; the attached object filters its list's wheel events
 * and claims the gesture whole. The choice is held by the tracker, which calls back through
 * setChosen, so m_isChosen is a copy that nothing else writes.
 */
#include "QuilWheelArea.h"

#include "QuilWheelGesture.h"

#include <QWheelEvent>

QuilWheelAreaAttached::QuilWheelAreaAttached(QObject* parent) : QObject(parent)
{
    if (parent)
        parent->installEventFilter(this);
}

bool QuilWheelAreaAttached::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_turnsScreens || watched != parent() || event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto* list = qobject_cast<QQuickItem*>(watched);
    const auto* wheel = static_cast<const QWheelEvent*>(event);
    const int delta = wheel->angleDelta().y();
    // Only while the user may move it; elsewhere a gesture stays free for the screen's lists.
    if (list && delta != 0 && list->property("interactive").toBool()) {
        QuilWheelGesture* gesture = QuilWheelGesture::of(list->window());
        // Once a gesture is claimed whole, the tracker drops its later events at the window, so
        // they don't come here and turned is emitted once per gesture.
        if (!gesture || gesture->claimWhole(this))
            emit turned(delta);
    }
    // Its own scrolling by the wheel's pixels never runs.
    event->accept();
    return true;
}

QuilWheelArea::QuilWheelArea(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void QuilWheelArea::choose()
{
    // Matches itemChange, which ends the choice as soon as the area is hidden or disabled.
    if (m_gesture && isEnabled() && isVisible())
        m_gesture->choose(this);
}

void QuilWheelArea::endChoice()
{
    if (m_gesture && m_gesture->chosen() == this)
        m_gesture->choose(nullptr);
}

void QuilWheelArea::setChosen(bool isChosen, bool isEndConfirmed)
{
    if (m_isChosen == isChosen)
        return;
    // Set before the signals, so that a handler reading isChosen sees the new state.
    m_isChosen = isChosen;
    emit isChosenChanged();
    if (!isChosen)
        emit choiceEnded(isEndConfirmed);
}

bool QuilWheelArea::isInList() const
{
    for (const QQuickItem* item = parentItem(); item; item = item->parentItem()) {
        if (!item->inherits("QQuickFlickable"))
            continue;
        // Passing false looks the declaration up without creating one. A list that declares
        // nothing counts as scrolling; one that turns screens is passed over and the walk goes on
        // outwards.
        const auto* declared = qobject_cast<const QuilWheelAreaAttached*>(
            qmlAttachedPropertiesObject<QuilWheelArea>(item, false));
        if (!declared || !declared->turnsScreens())
            return true;
    }
    return false;
}

void QuilWheelArea::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // The gesture is asked last: claiming decides who owns it.
    const bool takes
        = delta != 0 && (m_isChosen || !isInList()) && (!m_gesture || m_gesture->claim(this));
    if (!takes) {
        event->ignore();
        return;
    }
    event->accept();
    emit turned(delta);
}

void QuilWheelArea::itemChange(ItemChange change, const ItemChangeData& value)
{
    switch (change) {
    case ItemSceneChange:
        // Must come before m_gesture is replaced: the tracker of the window being left still holds
        // the choice. Outside a window m_gesture is null.
        endChoice();
        m_gesture = QuilWheelGesture::of(value.window);
        break;
    case ItemVisibleHasChanged:
        if (!value.boolValue)
            endChoice();
        break;
    case ItemEnabledHasChanged:
        if (!value.boolValue)
            endChoice();
        break;
    default:
        break;
    }
    QQuickItem::itemChange(change, value);
}
