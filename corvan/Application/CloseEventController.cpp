/*
 * Reports close requests through closing() and lets them pass or stops them by one flag.
 */
#include "CloseEventController.h"

#include <QEvent>

CloseEventController::CloseEventController(QObject* parent) : QObject(parent) { }

bool CloseEventController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    emit closing();
    // Read after the signal, so a directly connected slot can still decide this event.
    return !m_canClose;
}

void CloseEventController::setcanClose(bool arg)
{
    if (arg == m_canClose)
        return;
    m_canClose = arg;
    emit canCloseChanged(arg);
}
