#pragma once

#include "QLoggerManager.h"

#include <QTemporaryDir>

// The model's classes register log destinations as they are built; their folders go to a
// temporary folder, so that a test leaves nothing behind.
inline void routeLogsTo(const QTemporaryDir& dir)
{
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestinationFolder(dir.path());
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestination(QStringLiteral("model"));
}
