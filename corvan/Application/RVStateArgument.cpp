/*
 * Turns a state's entry and exit hooks into signals for its listeners.
 */
#include "RVStateArgument.h"

RVStateArgument::RVStateArgument(QState* parent) : QState(parent) { }

void RVStateArgument::onEntry(QEvent* event)
{
    emit entered(event);
}

void RVStateArgument::onExit(QEvent* event)
{
    Q_UNUSED(event)
    emit exited();
}
