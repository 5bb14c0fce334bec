#pragma once

#include "QLoggerLevel.h"
#include "corvan_global.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>

// The log of one module. A record goes to the logger only when the level of the module's
// destination lets it through, and its text is built only then: use MODULE_LOG, never build the
// text first. Reentrant; the level is read afresh for every record, from the module's level cell
// (no lock, no lookup by name: checks run on every frame of the link).
class CORVAN_EXPORT ModuleLog
{
public:
    // A log that is not enabled lets no record through (a quiet mode of its owner).
    explicit ModuleLog(const QString& module, bool enabled = true);

    const QString& module() const { return m_module; }

    // Adds the module's logger destination: no file name or folder of its own, the logger's
    // default mode and file display, and the given level (-1: the logger's default).
    void addDestination(QLogger::LogLevel level = QLogger::DefaultLevel) const;

    // Whether a record of this level would be written. A module without a destination gives
    // withoutDestination: the logger keeps such records until the destination is added.
    bool passes(QLogger::LogLevel level, bool withoutDestination = true) const;

    // Queues the record for the logger thread, without a level check.
    void write(QLogger::LogLevel level, const QString& message, const char* function,
        const char* file, int line) const;

private:
    QString m_module;
    bool m_enabled;
    // The module's level cell in the logger, looked up once.
    const QAtomicInt* m_level;
};

// Thins out a record that can repeat without end (a device that streams frames nobody asked
// for): the first `burst` records pass, then at most one per interval, which tells how many were
// held back since the one before. After an interval with nothing held back the burst is whole
// again. Thread-safe.
class CORVAN_EXPORT LogRateLimit
{
public:
    static constexpr int kDefaultBurst = 5;
    static constexpr int kDefaultIntervalMs = 1000;

    explicit LogRateLimit(int burst = kDefaultBurst, int intervalMs = kDefaultIntervalMs);

    // Whether this record may be written; heldBack (when given) gets the count of records held
    // back since the last one that passed.
    bool admit(int* heldBack = nullptr);
    // The same at a given time, in milliseconds on a monotonic clock.
    bool admitAt(qint64 nowMs, int* heldBack = nullptr);

private:
    const int m_burst;
    const int m_intervalMs;
    // Started once, read by any thread.
    QElapsedTimer m_clock;
    // Guards the three below.
    QMutex m_mutex;
    int m_passedInBurst = 0;
    qint64 m_lastPassMs = 0;
    int m_heldBack = 0;
};

// Logs under the calling function's name; message is evaluated only when the record passes.
#define MODULE_LOG(log, level, message) MODULE_LOG_AT(log, QLogger::level, message, __FUNCTION__)

// The same with a level given as a value and an explicit function name.
#define MODULE_LOG_AT(log, level, message, function)                                               \
    do {                                                                                           \
        if ((log).passes(level))                                                                   \
            (log).write(level, (message), (function), __FILE__, __LINE__);                         \
    } while (false)
