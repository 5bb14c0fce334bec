#pragma once

#include "corvan_global.h"

#include <QState>

// A state that hands the event of its entry (for a signal transition, the signal event with its
// arguments) to its listeners. entered(QEvent*) and exited() stand beside the base state's signals
// of the same names: connect to them with explicit signatures. The event belongs to the state
// machine and lives only while entered(QEvent*) is delivered, so receivers connect directly and
// copy what they need.
class CORVAN_EXPORT RVStateArgument : public QState
{
    Q_OBJECT

public:
    explicit RVStateArgument(QState* parent = nullptr);

signals:
    void entered(QEvent* event);
    void exited();

public slots:
    // Emit the signals above in place of the base state's hooks; runs before the base state's
    // entered() and exited().
    void onEntry(QEvent* event) override;
    void onExit(QEvent* event) override;
};
