#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QQuickWindow;
class QWheelEvent;
class QuilWheelArea;

// The wheel gestures of one window and the wheel area the user has chosen in it.
//
// A gesture is a run of wheel events that follow each other within QuilConstants::kWheelRestMs
// (by the events' own time stamps) with the pointer still. The control under the pointer at a
// gesture's first event may take it (claim); a gesture that began anywhere else, such as on a
// list it scrolls, is never taken by a control that the scrolling brings under the pointer, so
// the list goes on scrolling. A move of the pointer, a press or the pointer leaving the window
// ends the gesture. An owner may take a gesture whole (claimWhole): its later events then reach
// no item at all.
//
// At most one area is chosen at a time; a press anywhere outside it ends the choice, confirmed.
//
// Watches the window as an event filter, a child of it; GUI thread.
class QuilWheelGesture : public QObject
{
    Q_OBJECT

public:
    // The window's tracker, made on first use.
    static QuilWheelGesture* of(QQuickWindow* window);

    // For the wheel event being delivered: true when its gesture is the control's, or began with
    // this event and now becomes the control's.
    bool claim(const QObject* control);
    // As claim; once the gesture is the control's, the rest of it reaches no item.
    bool claimWhole(const QObject* control);

    QuilWheelArea* chosen() const { return m_chosen; }
    // The area becomes the chosen one (null: none); the one chosen before is told first that its
    // choice has ended, confirmed or not.
    void choose(QuilWheelArea* area, bool isEndConfirmed = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit QuilWheelGesture(QQuickWindow* window);

    // Whether the event goes on to the items.
    bool onWheel(const QWheelEvent* event);
    void onPointerAt(const QPointF& position);
    void onPress(const QPointF& position);
    void end();

    bool m_isActive = false;
    // The gesture's first event has been delivered: the gesture belongs to m_owner, or to no
    // control when that is null.
    bool m_isOwnerDecided = false;
    QPointer<const QObject> m_owner;
    // The owner took the gesture whole.
    bool m_isHeld = false;
    ulong m_lastTimestamp = 0;
    // Where the pointer stood at the gesture's first event.
    QPointF m_place;
    QPointer<QuilWheelArea> m_chosen;
};
