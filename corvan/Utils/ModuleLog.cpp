/*
 * Decides whether a module's record is let through and hands records to the shared logger's queue.
 * The constructor fetches the module's level cell once, and passes reads its current value, so a
 * later level change takes effect without a new lookup. The rate limiter is separate and keeps its
 * counters under its own mutex.
 */
#include "ModuleLog.h"

#include "QLoggerManager.h"

ModuleLog::ModuleLog(const QString& module, bool enabled)
    : m_module(module), m_enabled(enabled), m_level(QLogger::QLoggerManager::levelCell(module))
{
}

void ModuleLog::addDestination(QLogger::LogLevel level) const
{
    QLogger::QLoggerManager::getInstance()->addDestination(QString(), m_module, level, QString(),
        QLogger::DefaultMode, QLogger::DefaultFileDisplay, QLogger::LogMessageDisplays());
}

bool ModuleLog::passes(QLogger::LogLevel level, bool withoutDestination) const
{
    if (!m_enabled)
        return false;
    const int destinationLevel = m_level->loadAcquire();
    if (destinationLevel == QLogger::QLoggerManager::kNoDestination)
        return withoutDestination;
    return level >= destinationLevel;
}

void ModuleLog::write(QLogger::LogLevel level, const QString& message, const char* function,
    const char* file, int line) const
{
    QLogger::QLoggerManager::getInstance()->enqueueMessage(
        m_module, level, message, QString::fromLatin1(function), QString::fromLatin1(file), line);
}

LogRateLimit::LogRateLimit(int burst, int intervalMs) : m_burst(burst), m_intervalMs(intervalMs)
{
    m_clock.start();
}

bool LogRateLimit::admit(int* heldBack)
{
    return admitAt(m_clock.elapsed(), heldBack);
}

// With a burst of 5 and an interval of 1000 ms, a sixth record 200 ms after the fifth is held
// back, and one 1000 ms after the fifth passes and reports 1. The burst count then stays at 5.
bool LogRateLimit::admitAt(qint64 nowMs, int* heldBack)
{
    QMutexLocker lock(&m_mutex);
    int held = 0;
    if (m_passedInBurst < m_burst) {
        ++m_passedInBurst;
    } else if (nowMs - m_lastPassMs >= m_intervalMs) {
        held = m_heldBack;
        // A quiet interval: the next records pass as at first.
        if (held == 0)
            m_passedInBurst = 1;
    } else {
        ++m_heldBack;
        return false;
    }
    m_heldBack = 0;
    m_lastPassMs = nowMs;
    if (heldBack)
        *heldBack = held;
    return true;
}
