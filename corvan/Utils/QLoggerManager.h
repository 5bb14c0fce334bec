#pragma once

#include "QLoggerLevel.h"
#include "QLoggerWriter.h"
#include "corvan_global.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <climits>

class QRegularExpression;
class QThread;

namespace QLogger {

// The process-wide logging service. Records are handed over from any thread through a queued
// signal and routed to their module's writer on the logger thread.
class CORVAN_EXPORT QLoggerManager : public QObject
{
    Q_OBJECT

public:
    // First call: creates the manager and starts the logger thread. After deleteLogger it gives a
    // closed stand-in that drops every record, so shutdown code cannot restart the logger.
    static QLoggerManager* getInstance();
    static QThread* getInstanceThread();
    static bool instanceIsAlive();
    // Closes the logger first when its thread still runs.
    static void deleteLogger();
    // What clearFileDestinationFolder did.
    struct Clearing
    {
        int removed = 0;
        // Old log files that could not be removed.
        int failed = 0;
        // folder/logs is there but is no folder of its own (a link to one, or a file): nothing
        // in it was looked at.
        bool refused = false;
        // folder/logs could not be listed.
        bool unreadable = false;
    };
    // Removes the regular files of folder/logs whose whole names fileNames matches and that were
    // last changed the given number of calendar days ago or more. Nothing else is touched:
    // neither other files nor links in the folder, nor anything when folder/logs is a link.
    static Clearing clearFileDestinationFolder(
        const QString& folder, int days, const QRegularExpression& fileNames);

    // Deletes the writers still held; use deleteLogger for the singleton.
    ~QLoggerManager() override;

    // Any thread; takes no lock and never touches the file system. A record that finds
    // CorvanLimits::kLogQueueMaxRecords queued before it is dropped and counted.
    void enqueueMessage(const QString& module, LogLevel level, const QString& message,
        const QString& function, const QString& file, int line);

    // Level -1, mode -1, file display -1, an empty folder or file name and an empty set of
    // message options take the defaults. False when the module has a destination already.
    bool addDestination(const QString& fileDest, const QString& module, LogLevel level,
        const QString& fileFolderDestination, LogMode mode, LogFileDisplay fileDisplay,
        LogMessageDisplays messageOptions);
    // True when at least one destination was added.
    bool addDestination(const QString& fileDest, const QStringList& modules, LogLevel level,
        const QString& fileFolderDestination, LogMode mode, LogFileDisplay fileDisplay,
        LogMessageDisplays messageOptions);

    // Level of the module's destination, read under the manager's lock; false (and *level
    // untouched) when the module has no destination.
    bool levelOf(const QString& module, LogLevel* level) const;
    // Whether a record of the module at this level goes to the console (its destination's mode
    // holds the console and its level lets the record through), read under the manager's lock;
    // false when the module has no destination.
    bool writesToConsole(const QString& module, LogLevel level) const;
    // What a level check of the module reads, from any thread, without a lock or a lookup: the
    // level of its destination, or kNoDestination. The cell is the module's for the life of the
    // process and follows its destination: set when it is added, when its level is overwritten,
    // and back to kNoDestination when the logger closes.
    static constexpr int kNoDestination = INT_MIN;
    static const QAtomicInt* levelCell(const QString& module);
    // The module's writer or null. The pointer is only valid until closeLogger; other threads
    // should read the level through levelOf.
    QLoggerWriter* getLogWriter(const QString& module) const;

    // Defaults of destinations added afterwards.
    void setDefaultFileDestinationFolder(const QString& folder);
    void setDefaultFileDestination(const QString& fileDestination);
    void setDefaultFileDisplay(LogFileDisplay fileDisplay);
    void setDefaultMode(LogMode mode);
    void setDefaultLevel(LogLevel level);
    void setDefaultMaxFileSize(int bytes);
    void setDefaultMessageDisplay(LogMessageDisplays messageDisplay);
    LogLevel defaultLevel() const;
    LogMode defaultMode() const;

    // Change the default and every destination.
    void overwriteLogLevel(LogLevel level);
    void overwriteLogMode(LogMode mode);
    void overwriteMaxFileSize(int bytes);
    void pause();
    void resume();

    // Writes (newest first) and removes the module's pending records.
    void writeAndDequeueMessages(const QString& module);
    // Returns once the logger thread has handled every record enqueued before the call, from
    // any thread (written, kept for a module without destination, or dropped by its level);
    // waits as long as that takes. Not subject to the queue's bound. False at once on the logger
    // thread itself, and when the logger thread does not run or stops meanwhile: nothing more is
    // written then.
    bool flush();
    // Call from a thread other than the logger thread. Writes the records queued before the
    // call (for at most CorvanLimits::kLogCloseDrainMaxMs), counts later ones as dropped, deletes
    // the destinations and stops the logger thread; the result of waiting for it.
    bool closeLogger();

signals:
    void _startEnqueueMessage(const QString& module, QLogger::LogLevel level,
        const QString& message, const QString& function, const QString& file, int line,
        const QString& threadId);

protected:
    bool event(QEvent* event) override;

private slots:
    void _enqueueMessage(const QString& module, QLogger::LogLevel level, const QString& message,
        const QString& function, const QString& file, int line, const QString& threadId);

private:
    struct PendingRecord
    {
        QDateTime date;
        QString threadId;
        LogLevel level;
        QString function;
        QString fileName;
        int line;
        QString message;
    };

    explicit QLoggerManager(bool closed);

    static void stopThreadAtExit();
    // With the mutex held: one line through the writer telling how many records were dropped
    // since the last such line.
    void writeDroppedCount(QLoggerWriter* writer, int alsoDropped = 0);
    // With the mutex held: the level cells of every module with a destination, after a change of
    // their levels; and before the destinations go, the cells told that there are none.
    void publishLevelsLocked() const;
    void unpublishLevelsLocked() const;

    bool m_paused = false;
    QMap<QString, QLoggerWriter*> m_moduleDest;
    QMultiMap<QString, PendingRecord> m_pending;
    QString m_defaultFileDestinationFolder;
    QString m_defaultFileDestination;
    LogFileDisplay m_defaultFileDisplay = DateTimeSuffix;
    LogMode m_defaultMode = FileOnly;
    LogLevel m_defaultLevel = Warning;
    int m_defaultMaxFileSize = 1048576;
    LogMessageDisplays m_defaultMessageDisplay = ShowDefault;
    // The writer of the last record written: closeLogger tells the dropped records there.
    QLoggerWriter* m_lastWriter = nullptr;
    // Guards everything above and the writers; recursive because _enqueueMessage holds it while
    // writeAndDequeueMessages locks it again.
    mutable QRecursiveMutex m_mutex;
    // Records emitted and not yet handled on the logger thread: the bound of the queue.
    QAtomicInt m_queued;
    // Records handled so far (wraps); tells the drain whether the logger thread makes progress.
    QAtomicInt m_handled;
    // Set once the logger thread has stopped: later records are dropped at once.
    QAtomicInt m_closed;
    // Records dropped because the queue was full (or the logger closing), not yet reported.
    QAtomicInt m_dropped;
    // Set by closeLogger after its drain: records still queued are counted, not written.
    QAtomicInt m_discarding;
};

} // namespace QLogger
