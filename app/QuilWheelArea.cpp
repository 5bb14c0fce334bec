#include "QuilWheelArea.h"

#include "QuilWheelGesture.h"

#include <QWheelEvent>

QuilWheelArea::QuilWheelArea(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void QuilWheelArea::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    QuilWheelGesture* gesture = QuilWheelGesture::of(window());
    if (delta == 0 || (gesture && !gesture->claim(this))) {
        event->ignore();
        return;
    }
    event->accept();
    emit turned(delta);
}

void QuilWheelArea::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemSceneChange)
        QuilWheelGesture::of(value.window);
    QQuickItem::itemChange(change, value);
}
