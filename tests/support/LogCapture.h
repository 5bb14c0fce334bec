#pragma once

#include "QLoggerManager.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtTest>

// Collects the logger's console lines (Qt info messages written on the logger thread) so that
// tests can look for exact texts. Every destination is set to console output at trace level.
class LogCapture
{
public:
    static void install()
    {
        QLogger::QLoggerManager* logger = QLogger::QLoggerManager::getInstance();
        logger->setDefaultMode(QLogger::ConsoleOnly);
        logger->overwriteLogMode(QLogger::ConsoleOnly);
        logger->overwriteLogLevel(QLogger::Trace);
        previous() = qInstallMessageHandler(&LogCapture::handler);
    }

    static void uninstall()
    {
        QLogger::QLoggerManager::getInstance()->closeLogger();
        qInstallMessageHandler(previous());
    }

    static void clear()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
    }

    // Lines holding text (and alsoContaining, e.g. a level as "[Info]").
    static int count(const QString& text, const QString& alsoContaining = QString())
    {
        QMutexLocker lock(&mutex());
        int found = 0;
        for (const QString& line : lines()) {
            if (line.contains(text) && line.contains(alsoContaining)) {
                ++found;
            }
        }
        return found;
    }

    static bool contains(const QString& text) { return count(text) > 0; }

    // Waits until everything logged before, by any thread, has been written: the logger's own
    // flush, which no queue bound can drop and no busy machine can outrun.
    static bool sync() { return QLogger::QLoggerManager::getInstance()->flush(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtInfoMsg) {
            QMutexLocker lock(&mutex());
            lines().append(text);
            return;
        }
        if (previous()) {
            previous()(type, context, text);
        }
    }

    static QMutex& mutex()
    {
        static QMutex instance;
        return instance;
    }

    static QStringList& lines()
    {
        static QStringList instance;
        return instance;
    }

    static QtMessageHandler& previous()
    {
        static QtMessageHandler instance = nullptr;
        return instance;
    }
};
