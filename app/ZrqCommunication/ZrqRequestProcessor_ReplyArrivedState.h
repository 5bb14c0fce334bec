#pragma once

#include <QState>

class QEvent;

// The state of the request machine that a reply enters. It hands the event that caused the entry
// (the signal event of the processor's replyArrived, whose first argument is the reply) to its
// entered(QEvent*) signal, before the state's ordinary entered().
class ZrqRequestProcessor_ReplyArrivedState : public QState
{
    Q_OBJECT

public:
    explicit ZrqRequestProcessor_ReplyArrivedState(QState* parent);
    ~ZrqRequestProcessor_ReplyArrivedState() override;

signals:
    void entered(QEvent* event);
    void exited();

public slots:
    void onEntry(QEvent* event) override;
    void onExit(QEvent* event) override;
};
