/*
 * Runs RVStateArgument inside a real state machine and on its own, to pin down its signals and its
 * two event hooks. In the first case a signal with arguments drives the machine from a plain state
 * into the tested one, and a second signal drives it to the final state. The handlers append to
 * one list, so that the order of the class's own signals and the inherited ones can be compared.
 * The second case reads the meta-object and calls the hooks by name, on the class and on a
 * subclass.
 */
#include "RVStateArgument.h"

#include <QFinalState>
#include <QSignalTransition>
#include <QStateMachine>
#include <QtTest>

namespace {

class Emitter : public QObject
{
    Q_OBJECT

signals:
    void go(int number, const QString& text);
    void leave();
};

class CountingState : public RVStateArgument
{
public:
    using RVStateArgument::RVStateArgument;
    // Does not call the base version, so a count of 1 shows that the call by name reached this
    // override.
    void onEntry(QEvent*) override { ++entries; }
    int entries = 0;
};

} // namespace

class TestRVStateArgument : public QObject
{
    Q_OBJECT

private slots:
    void entryHandsOverTheSignalEvent()
    {
        Emitter emitter;
        QStateMachine machine;
        auto* idle = new QState(&machine);
        auto* argument = new RVStateArgument(&machine);
        auto* done = new QFinalState(&machine);
        idle->addTransition(&emitter, &Emitter::go, argument);
        argument->addTransition(&emitter, &Emitter::leave, done);
        machine.setInitialState(idle);

        QStringList order;
        QVariantList arguments;
        QEvent::Type entryType = QEvent::None;
        // The connection is direct, so the event is read while the signal is being emitted. Its
        // type and arguments are copied out because the machine owns the event and may delete it
        // afterwards.
        connect(
            argument, QOverload<QEvent*>::of(&RVStateArgument::entered), this, [&](QEvent* event) {
                order << "entered(QEvent*)";
                entryType = event->type();
                if (event->type() == QEvent::StateMachineSignal)
                    arguments = static_cast<QStateMachine::SignalEvent*>(event)->arguments();
            });
        connect(argument, &QAbstractState::entered, this, [&] { order << "entered()"; });
        connect(argument, QOverload<>::of(&RVStateArgument::exited), this,
            [&] { order << "exited (own)"; });
        connect(argument, &QAbstractState::exited, this, [&] { order << "exited (base)"; });
        QSignalSpy finished(&machine, &QStateMachine::finished);

        machine.start();
        // start() only schedules the initial transition. A signal emitted before idle is active
        // would find no transition listening and be lost.
        QTRY_VERIFY(machine.configuration().contains(idle));
        emit emitter.go(42, QStringLiteral("text"));
        QTRY_VERIFY(machine.configuration().contains(argument));
        QCOMPARE(entryType, QEvent::StateMachineSignal);
        QCOMPARE(arguments, QVariantList({42, QStringLiteral("text")}));
        QCOMPARE(order, QStringList({"entered(QEvent*)", "entered()"}));

        emit emitter.leave();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(
            order, QStringList({"entered(QEvent*)", "entered()", "exited (own)", "exited (base)"}));
    }

    void hooksAreSlotsThatDispatchVirtually()
    {
        const QMetaObject& meta = RVStateArgument::staticMetaObject;
        QStringList signatures;
        // Starting at methodOffset() leaves out the inherited methods, so the list holds what the
        // class itself declares, signals before slots.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            signatures << QString::fromLatin1(meta.method(i).methodSignature());
        QCOMPARE(signatures,
            QStringList({"entered(QEvent*)", "exited()", "onEntry(QEvent*)", "onExit(QEvent*)"}));

        RVStateArgument state;
        QList<QEvent*> entered;
        connect(&state, QOverload<QEvent*>::of(&RVStateArgument::entered), this,
            [&](QEvent* event) { entered << event; });
        QSignalSpy exited(&state, QOverload<>::of(&RVStateArgument::exited));
        QEvent event(QEvent::User);
        QEvent* eventPointer = &event;
        QVERIFY(QMetaObject::invokeMethod(&state, "onEntry", Q_ARG(QEvent*, eventPointer)));
        QVERIFY(QMetaObject::invokeMethod(&state, "onExit", Q_ARG(QEvent*, eventPointer)));
        QCOMPARE(entered, QList<QEvent*>({eventPointer}));
        QCOMPARE(exited.count(), 1);

        CountingState subclass;
        QVERIFY(QMetaObject::invokeMethod(&subclass, "onEntry", Q_ARG(QEvent*, eventPointer)));
        QCOMPARE(subclass.entries, 1);
    }
};

QTEST_GUILESS_MAIN(TestRVStateArgument)
#include "tst_rvstateargument.moc"
