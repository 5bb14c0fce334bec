#pragma once

#include "corvan_global.h"

#include <QFlags>
#include <QMetaType>

namespace QLogger {

// Fixed int underlying types: callers pass -1 for "use the manager's default", and a stored value
// outside the named range must stay a valid enum value.

// A destination writes the records whose level is at least its own.
enum LogLevel : int {
    DefaultLevel = -1,
    Trace = 0,
    Debug = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
    Fatal = 5
};

enum LogMode : int { DefaultMode = -1, Off = 0, ConsoleOnly = 1, FileOnly = 2, ConsoleAndFile = 3 };

// How a full log file is renamed when it is moved aside; any value but 0 gives a number suffix.
enum LogFileDisplay : int { DefaultFileDisplay = -1, DateTimeSuffix = 0, NumberSuffix = 1 };

// Fields of a log line.
enum LogMessageDisplay : int {
    ShowLevel = 0x01,
    ShowModule = 0x02,
    ShowDateTime = 0x04,
    ShowThreadId = 0x08,
    ShowFunction = 0x10,
    ShowFileLine = 0x20,
    ShowMessage = 0x40,
    // Every field but the function name: also the fields of the fixed line layout.
    ShowDefault = 0x6f
};
Q_DECLARE_FLAGS(LogMessageDisplays, LogMessageDisplay)

} // namespace QLogger

Q_DECLARE_OPERATORS_FOR_FLAGS(QLogger::LogMessageDisplays)
Q_DECLARE_METATYPE(QLogger::LogLevel)
