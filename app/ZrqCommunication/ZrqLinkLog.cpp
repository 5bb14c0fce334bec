/*
 * Ties a module name to the process-wide logger: it registers the module's destination, tests a
 * record's level against that destination, and queues records without testing them again.
 */
#include "ZrqLinkLog.h"

#include "QLoggerManager.h"

ZrqLinkLog::ZrqLinkLog(const QString& module) : m_module(module) { }

void ZrqLinkLog::addDestination(QLogger::LogLevel level) const
{
    QLogger::QLoggerManager::getInstance()->addDestination(QString(), m_module, level, QString(),
        QLogger::DefaultMode, QLogger::DefaultFileDisplay, QLogger::LogMessageDisplays());
}

bool ZrqLinkLog::passes(QLogger::LogLevel level, bool withoutDestination) const
{
    QLogger::LogLevel destinationLevel = QLogger::DefaultLevel;
    if (!QLogger::QLoggerManager::getInstance()->levelOf(m_module, &destinationLevel))
        return withoutDestination;
    // A record at the destination's own level still passes: a module set to Warning writes its
    // Warning records.
    return level >= destinationLevel;
}

void ZrqLinkLog::write(QLogger::LogLevel level, const QString& message, const char* function,
    const char* file, int line) const
{
    QLogger::QLoggerManager::getInstance()->enqueueMessage(
        m_module, level, message, QString::fromLatin1(function), QString::fromLatin1(file), line);
}
