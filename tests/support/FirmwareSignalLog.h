#pragma once

#include "ZrqFirmwareWorker.h"

#include <QObject>
#include <QStringList>
#include <QtTest>

// Records signals, in the order this thread receives them, as short texts; signals of another
// thread arrive queued and keep the order in which they were emitted there.
class FirmwareSignalLog : public QObject
{
public:
    template<typename Sender, typename Signal>
    void record(const Sender* sender, Signal signal, const QString& name)
    {
        connect(sender, signal, this, [this, name] { entries << name; });
    }

    // "state:<name>" for every state change of the worker.
    void recordStates(const ZrqFirmwareWorker* worker)
    {
        connect(worker, &ZrqFirmwareWorker::stateChanged, this,
            [this](ZrqFirmwareWorker::enState state) {
                entries << QStringLiteral("state:") + ZrqFirmwareWorker::stateToString(state);
            });
    }

    bool waitFor(const QString& entry, int count = 1, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return entries.count(entry) >= count; }, timeoutMs);
    }

    // The entries that start with prefix, in order.
    QStringList only(const QString& prefix) const
    {
        QStringList found;
        for (const QString& entry : entries) {
            if (entry.startsWith(prefix))
                found << entry;
        }
        return found;
    }

    QStringList entries;
};
