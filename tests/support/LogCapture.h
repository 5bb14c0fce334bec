#pragma once

#include "QLoggerManager.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QUuid>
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
        logger->addDestination("", module(), QLogger::Trace, "", QLogger::ConsoleOnly,
            QLogger::LogFileDisplay(-1), QLogger::LogMessageDisplays());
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

    // Waits until everything the calling thread logged before has been written: the logger
    // handles the records of one thread in order, whatever their module.
    static bool sync()
    {
        const QString marker = QStringLiteral("sync %1").arg(QUuid::createUuid().toString());
        QLogger::QLoggerManager::getInstance()->enqueueMessage(
            module(), QLogger::Fatal, marker, "sync", __FILE__, __LINE__);
        QElapsedTimer timer;
        timer.start();
        while (!contains(marker)) {
            if (timer.elapsed() > 5000) {
                return false;
            }
            QTest::qWait(1);
        }
        return true;
    }

private:
    static QString module() { return QStringLiteral("LogCapture"); }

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
