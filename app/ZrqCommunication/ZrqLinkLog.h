#pragma once

#include "QLoggerLevel.h"

#include <QString>

// The log of one module of the device link (request processor, link monitor, transport,
// listener). A record goes to the logger only when the level of the module's destination lets
// it through, and its text is built only then: use ZRQ_LINK_LOG, never build the text first.
// Reentrant; the level is read afresh for every record.
class ZrqLinkLog
{
public:
    explicit ZrqLinkLog(const QString& module);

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
};

// Logs under the calling function's name; message is evaluated only when the record passes.
#define ZRQ_LINK_LOG(log, level, message)                                                          \
    ZRQ_LINK_LOG_AT(log, QLogger::level, message, __FUNCTION__)

// The same with a level given as a value and an explicit function name.
#define ZRQ_LINK_LOG_AT(log, level, message, function)                                             \
    do {                                                                                           \
        if ((log).passes(level))                                                                   \
            (log).write(level, (message), (function), __FILE__, __LINE__);                         \
    } while (false)
