/*
 * Runs the base class's handling first and only then emits its own signals, the entry signal
 * passing on the event pointer it was given.
 */
#include "ZrqRequestProcessor_ReplyArrivedState.h"

ZrqRequestProcessor_ReplyArrivedState::ZrqRequestProcessor_ReplyArrivedState(QState* parent)
    : QState(parent)
{
}

ZrqRequestProcessor_ReplyArrivedState::~ZrqRequestProcessor_ReplyArrivedState() = default;

void ZrqRequestProcessor_ReplyArrivedState::onEntry(QEvent* event)
{
    QState::onEntry(event);
    emit entered(event);
}

void ZrqRequestProcessor_ReplyArrivedState::onExit(QEvent* event)
{
    QState::onExit(event);
    emit exited();
}
