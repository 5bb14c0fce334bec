#pragma once

#include <QQuickItem>

// The wheel of a control in QML ("WheelArea"): over its area, each wheel event of a gesture that
// is the control's (QuilWheelGesture) is reported as turned; every other one goes on to the items
// below, such as a list that scrolls. Disabled, it lets every wheel event through. Takes no mouse
// buttons. GUI thread.
class QuilWheelArea : public QQuickItem
{
    Q_OBJECT

public:
    explicit QuilWheelArea(QQuickItem* parent = nullptr);

signals:
    // The vertical angle delta of one wheel event, never 0.
    void turned(int angleDelta);

protected:
    void wheelEvent(QWheelEvent* event) override;
    // Watches the window from the time the area is in it, before any wheel event reaches it.
    void itemChange(ItemChange change, const ItemChangeData& value) override;
};
