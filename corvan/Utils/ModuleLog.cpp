#include "ModuleLog.h"

#include "QLoggerManager.h"

ModuleLog::ModuleLog(const QString& module, bool enabled) : m_module(module), m_enabled(enabled) { }

void ModuleLog::addDestination(QLogger::LogLevel level) const
{
    QLogger::QLoggerManager::getInstance()->addDestination(QString(), m_module, level, QString(),
        QLogger::DefaultMode, QLogger::DefaultFileDisplay, QLogger::LogMessageDisplays());
}

bool ModuleLog::passes(QLogger::LogLevel level, bool withoutDestination) const
{
    if (!m_enabled)
        return false;
    QLogger::LogLevel destinationLevel = QLogger::DefaultLevel;
    if (!QLogger::QLoggerManager::getInstance()->levelOf(m_module, &destinationLevel))
        return withoutDestination;
    return level >= destinationLevel;
}

void ModuleLog::write(QLogger::LogLevel level, const QString& message, const char* function,
    const char* file, int line) const
{
    QLogger::QLoggerManager::getInstance()->enqueueMessage(
        m_module, level, message, QString::fromLatin1(function), QString::fromLatin1(file), line);
}
