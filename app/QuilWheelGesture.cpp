/*
 * Groups a window's wheel events into gestures and decides which control, if any, owns each one.
 * The event filter sees a wheel event before the items do, so onWheel has started or continued the
 * gesture by the time a control calls claim during delivery of that same event. Presses serve two
 * ends here: they finish the gesture and, through onPress, may end the choice of an area. The two
 * states are otherwise independent.
 */
#include "QuilWheelGesture.h"

#include "QuilConstants.h"
#include "QuilWheelArea.h"

#include <QEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTouchEvent>
#include <QWheelEvent>

QuilWheelGesture::QuilWheelGesture(QQuickWindow* window) : QObject(window)
{
    window->installEventFilter(this);
}

QuilWheelGesture* QuilWheelGesture::of(QQuickWindow* window)
{
    if (!window)
        return nullptr;
    // The window's child list is the only register of trackers: looking there first keeps it to
    // one per window, and the window deletes it.
    if (auto* gesture = window->findChild<QuilWheelGesture*>(QString(), Qt::FindDirectChildrenOnly))
        return gesture;
    return new QuilWheelGesture(window);
}

bool QuilWheelGesture::claim(const QObject* control)
{
    if (!m_isActive)
        return true;
    // The first control to ask during the gesture's first event becomes the owner; from the second
    // event on, onWheel has closed this.
    if (!m_isOwnerDecided) {
        m_isOwnerDecided = true;
        m_owner = control;
    }
    // A null owner refuses everyone: either no control claimed the first event, or the owner has
    // since been destroyed.
    return m_owner && m_owner == control;
}

bool QuilWheelGesture::claimWhole(const QObject* control)
{
    const bool isOwner = claim(control);
    // Without an active gesture claim grants the request but records no owner, so there is nothing
    // to hold.
    if (isOwner && m_isActive)
        m_isHeld = true;
    return isOwner;
}

bool QuilWheelGesture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        switch (event->type()) {
        case QEvent::Wheel:
            if (!onWheel(static_cast<const QWheelEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::MouseMove:
            onPointerAt(static_cast<const QMouseEvent*>(event)->localPos());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            end();
            onPress(static_cast<const QMouseEvent*>(event)->localPos());
            break;
        case QEvent::TouchBegin: {
            end();
            const auto* touch = static_cast<const QTouchEvent*>(event);
            // One touch point outside the chosen area is enough to end the choice.
            for (const QTouchEvent::TouchPoint& point : touch->touchPoints())
                onPress(point.pos());
            break;
        }
        case QEvent::Leave:
            end();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool QuilWheelGesture::onWheel(const QWheelEvent* event)
{
    const QPointF position = event->position();
    // Unsigned: a time stamp before the last one (a clock that wrapped) starts a gesture.
    const ulong since = event->timestamp() - m_lastTimestamp;
    // The pause is measured from the previous event, so a long run doesn't expire as a whole,
    // while the distance is measured from the first event, so small moves add up until they pass
    // the slop.
    const bool goesOn = m_isActive && event->phase() != Qt::ScrollBegin
        && since <= QuilConstants::kWheelRestMs
        && QLineF(position, m_place).length() <= QuilConstants::kWheelPointerSlop;
    if (goesOn) {
        // The first event went by without a control taking it.
        m_isOwnerDecided = true;
    } else {
        m_isActive = true;
        m_isOwnerDecided = false;
        m_owner.clear();
        m_isHeld = false;
        m_place = position;
    }
    m_lastTimestamp = event->timestamp();
    // The first event of a gesture goes through, since the owner claims it during delivery. If the
    // owner is destroyed, m_owner turns null and the rest reaches the items again.
    return !(goesOn && m_isHeld && m_owner);
}

void QuilWheelGesture::onPointerAt(const QPointF& position)
{
    if (m_isActive
        && QLineF(position, m_place).length() > QuilConstants::kWheelPointerSlop)
        end();
}

void QuilWheelGesture::onPress(const QPointF& position)
{
    QuilWheelArea* chosen = m_chosen;
    // The press is in window coordinates and contains expects the area's own, hence the mapping.
    if (!chosen || chosen->contains(chosen->mapFromScene(position)))
        return;
    choose(nullptr, true);
}

void QuilWheelGesture::choose(QuilWheelArea* area, bool isEndConfirmed)
{
    if (m_chosen == area)
        return;
    QuilWheelArea* previous = m_chosen;
    // Changed before the previous area is told, because its signal handlers may call choose again;
    // the check below then sees the newer choice and leaves it alone.
    m_chosen = area;
    if (previous)
        previous->setChosen(false, isEndConfirmed);
    // The one told above may have chosen another.
    if (area && m_chosen == area)
        area->setChosen(true, false);
}

void QuilWheelGesture::end()
{
    m_isActive = false;
    m_isOwnerDecided = false;
    m_owner.clear();
    m_isHeld = false;
}
