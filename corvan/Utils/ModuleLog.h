#pragma once

#include "QLoggerLevel.h"
#include "corvan_global.h"

#include <QString>

// The log of one module. A record goes to the logger only when the level of the module's
// destination lets it through, and its text is built only then: use MODULE_LOG, never build the
// text first. Reentrant; the level is read afresh for every record.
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
};

// Logs under the calling function's name; message is evaluated only when the record passes.
#define MODULE_LOG(log, level, message) MODULE_LOG_AT(log, QLogger::level, message, __FUNCTION__)

// The same with a level given as a value and an explicit function name.
#define MODULE_LOG_AT(log, level, message, function)                                               \
    do {                                                                                           \
        if ((log).passes(level))                                                                   \
            (log).write(level, (message), (function), __FILE__, __LINE__);                         \
    } while (false)
