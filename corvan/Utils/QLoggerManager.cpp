#include "QLoggerManager.h"

#include "CorvanLimits.h"
#include "RVFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace QLogger {

namespace {

// Pending records kept per module until it has a destination.
constexpr int kMaxPendingPerModule = 100;
constexpr int kDrainPassTimeoutMs = 1000;
// The dropped records are told once the queue has come down to this.
constexpr int kDroppedReportQueue = CorvanLimits::kLogQueueMaxRecords / 2;

const QString kManagerModule = QStringLiteral("QLoggerManager");

QString threadIdText()
{
    return QStringLiteral("%1").arg(
        reinterpret_cast<quintptr>(QThread::currentThread()), 4, 16, QLatin1Char('0'));
}

// Process-wide state. Plain statics without destructors, so that code running during static
// destruction can still ask for the logger safely.
QBasicMutex s_lifeMutex; // guards the creation of the instance and the statics below
QBasicAtomicPointer<QLoggerManager> s_instance = Q_BASIC_ATOMIC_INITIALIZER(nullptr);
QThread* s_thread = nullptr; // never deleted: asked for up to the very end of the process
bool s_deleted = false;
QLoggerManager* s_standIn = nullptr; // closed manager handed out after deleteLogger

// The level cells, one per module name: made on first use and never freed, so that a check keeps
// its cell's address for the life of the process (a map's nodes never move).
QBasicMutex s_cellMutex; // guards s_cells, not the values in the cells
std::map<QString, QAtomicInt>* s_cells = nullptr;

QAtomicInt* levelCellOf(const QString& module)
{
    QMutexLocker lock(&s_cellMutex);
    if (!s_cells)
        s_cells = new std::map<QString, QAtomicInt>;
    return &s_cells->try_emplace(module, QLoggerManager::kNoDestination).first->second;
}

// Shared by closeLogger and its marker, so a marker consumed after its waiter gave up is harmless.
struct DrainReport
{
    QMutex mutex;
    QWaitCondition consumed;
    bool done = false;
};

class DrainMarker : public QEvent
{
public:
    explicit DrainMarker(std::shared_ptr<DrainReport> report)
        : QEvent(QEvent::None), m_report(std::move(report))
    {
    }

    void answer()
    {
        QMutexLocker lock(&m_report->mutex);
        m_report->done = true;
        m_report->consumed.wakeAll();
    }

private:
    std::shared_ptr<DrainReport> m_report;
};

QThread* loggerThreadLocked()
{
    if (!s_thread)
        s_thread = new QThread;
    return s_thread;
}

void stopLoggerThread()
{
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&s_lifeMutex);
        thread = s_thread;
    }
    if (thread && thread->isRunning() && QThread::currentThread() != thread) {
        thread->quit();
        thread->wait();
    }
}

// Without an application object no post routine runs: a logger thread still running when the
// library is unloaded is stopped here rather than cut off by the process exit.
struct ExitGuard
{
    ~ExitGuard() { stopLoggerThread(); }
} s_exitGuard;

} // namespace

QLoggerManager::QLoggerManager(bool closed) : m_paused(closed), m_closed(closed ? 1 : 0)
{
    setObjectName(QStringLiteral("QLoggerManager"));
    qRegisterMetaType<QLogger::LogLevel>("QLogger::LogLevel");
    connect(this, &QLoggerManager::_startEnqueueMessage, this, &QLoggerManager::_enqueueMessage,
        Qt::QueuedConnection);
}

QLoggerManager::~QLoggerManager()
{
    QMutexLocker lock(&m_mutex);
    unpublishLevelsLocked();
    qDeleteAll(m_moduleDest);
    m_moduleDest.clear();
}

QLoggerManager* QLoggerManager::getInstance()
{
    if (QLoggerManager* manager = s_instance.loadAcquire())
        return manager;

    QMutexLocker lock(&s_lifeMutex);
    if (QLoggerManager* manager = s_instance.loadRelaxed())
        return manager;

    if (s_deleted) {
        // Shutdown code logging after the logger was deleted: no new thread, records dropped.
        if (!s_standIn)
            s_standIn = new QLoggerManager(true);
        return s_standIn;
    }

    auto* manager = new QLoggerManager(false);
    QThread* thread = loggerThreadLocked();
    if (manager->thread() != thread)
        manager->moveToThread(thread);
    s_instance.storeRelease(manager);
    thread->start(QThread::InheritPriority);
    qAddPostRoutine(&QLoggerManager::stopThreadAtExit);
    return manager;
}

QThread* QLoggerManager::getInstanceThread()
{
    QMutexLocker lock(&s_lifeMutex);
    return loggerThreadLocked();
}

bool QLoggerManager::instanceIsAlive()
{
    return s_instance.loadAcquire() != nullptr;
}

void QLoggerManager::deleteLogger()
{
    QLoggerManager* manager = nullptr;
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&s_lifeMutex);
        manager = s_instance.loadRelaxed();
        thread = s_thread;
    }
    if (!manager)
        return;

    // Deleting the manager while its thread still handles events would race with that thread.
    if (thread && thread->isRunning() && QThread::currentThread() != thread)
        manager->closeLogger();

    {
        QMutexLocker lock(&s_lifeMutex);
        s_instance.storeRelease(nullptr);
        s_deleted = true;
    }
    delete manager;
}

// Post routine of the application object: a logger that was never closed must not leave its
// thread running into static destruction.
void QLoggerManager::stopThreadAtExit()
{
    stopLoggerThread();
    if (QLoggerManager* manager = s_instance.loadAcquire())
        manager->m_closed.storeRelease(1);
}

QLoggerManager::Clearing QLoggerManager::clearFileDestinationFolder(
    const QString& folder, int days, const QRegularExpression& fileNames)
{
    Clearing clearing;
    const QDateTime now = QDateTime::currentDateTime();
    const auto isOldLogFile = [&](const QString& name, const QDateTime& modified) {
        const QRegularExpressionMatch match = fileNames.match(name);
        // daysTo counts the midnights passed.
        return match.hasMatch() && match.capturedStart() == 0
            && match.capturedLength() == name.size() && modified.daysTo(now) >= days;
    };
    // The folder is opened once, not through a link, and every entry is looked at and removed
    // relative to it: a link put in its place meanwhile changes nothing.
    RVFolder logs;
    if (!logs.open(folder + QStringLiteral("/logs"))) {
        clearing.refused = logs.openFailure() == RVFolder::OpenFailure::Refused;
        clearing.unreadable = logs.openFailure() == RVFolder::OpenFailure::Failed;
        return clearing;
    }
    QList<RVFolder::FileEntry> files;
    if (!logs.regularFiles(&files)) {
        clearing.unreadable = true;
        return clearing;
    }
    for (const RVFolder::FileEntry& file : qAsConst(files)) {
        if (!isOldLogFile(file.name, file.modified))
            continue;
        QString reason;
        if (logs.remove(file.name, &reason))
            ++clearing.removed;
        else
            ++clearing.failed;
    }
    return clearing;
}

void QLoggerManager::enqueueMessage(const QString& module, LogLevel level, const QString& message,
    const QString& function, const QString& file, int line)
{
    if (m_closed.loadAcquire())
        return;

    if (m_queued.fetchAndAddOrdered(1) >= CorvanLimits::kLogQueueMaxRecords) {
        m_queued.deref();
        m_dropped.ref();
        return;
    }
    emit _startEnqueueMessage(module, level, message, function, file, line, threadIdText());
}

void QLoggerManager::_enqueueMessage(const QString& module, LogLevel level, const QString& message,
    const QString& function, const QString& file, int line, const QString& threadId)
{
    m_queued.deref();
    m_handled.ref();
    if (m_discarding.loadAcquire()) {
        m_dropped.ref();
        return;
    }
    QMutexLocker lock(&m_mutex);

    const QString fileName = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);

    QLoggerWriter* writer = m_moduleDest.value(module, nullptr);
    if (!writer) {
        if (m_pending.count(module) < kMaxPendingPerModule)
            m_pending.insert(module,
                PendingRecord {QDateTime::currentDateTime(), threadId, level, function, fileName,
                    line, message});
        return;
    }

    if (writer->getMode() == Off || writer->isPaused() || level < writer->getLevel())
        return;

    writeAndDequeueMessages(module);
    writer->write(
        QDateTime::currentDateTime(), threadId, module, level, function, fileName, line, message);
    m_lastWriter = writer;
    // Once the backlog has come down, one line for what was dropped meanwhile.
    if (m_dropped.loadRelaxed() > 0 && m_queued.loadAcquire() <= kDroppedReportQueue)
        writeDroppedCount(writer);
}

void QLoggerManager::writeDroppedCount(QLoggerWriter* writer, int alsoDropped)
{
    const int dropped = m_dropped.fetchAndStoreOrdered(0) + alsoDropped;
    if (dropped <= 0)
        return;
    if (!writer || writer->getMode() == Off || writer->isPaused()) {
        m_dropped.fetchAndAddOrdered(dropped);
        return;
    }
    writer->write(QDateTime::currentDateTime(), threadIdText(), kManagerModule, Warning,
        QStringLiteral("enqueueMessage"), QString(), 0,
        QStringLiteral("%1 log records dropped: more came than the log could write").arg(dropped));
}

bool QLoggerManager::addDestination(const QString& fileDest, const QString& module, LogLevel level,
    const QString& fileFolderDestination, LogMode mode, LogFileDisplay fileDisplay,
    LogMessageDisplays messageOptions)
{
    QMutexLocker lock(&m_mutex);
    if (m_moduleDest.contains(module))
        return false;

    const QString fileName = fileDest.isEmpty() ? m_defaultFileDestination : fileDest;
    const QString folder = fileFolderDestination.isEmpty()
        ? m_defaultFileDestinationFolder
        : QDir::fromNativeSeparators(fileFolderDestination);

    auto* writer = new QLoggerWriter(fileName, level == DefaultLevel ? m_defaultLevel : level,
        folder, mode == DefaultMode ? m_defaultMode : mode,
        fileDisplay == DefaultFileDisplay ? m_defaultFileDisplay : fileDisplay,
        messageOptions ? messageOptions : m_defaultMessageDisplay);
    writer->setMaxFileSize(m_defaultMaxFileSize);
    writer->setPaused(m_paused);
    m_moduleDest.insert(module, writer);
    levelCellOf(module)->storeRelease(writer->getLevel());
    return true;
}

bool QLoggerManager::addDestination(const QString& fileDest, const QStringList& modules,
    LogLevel level, const QString& fileFolderDestination, LogMode mode, LogFileDisplay fileDisplay,
    LogMessageDisplays messageOptions)
{
    bool added = false;
    for (const QString& module : modules) {
        if (addDestination(
                fileDest, module, level, fileFolderDestination, mode, fileDisplay, messageOptions))
            added = true;
    }
    return added;
}

bool QLoggerManager::levelOf(const QString& module, LogLevel* level) const
{
    QMutexLocker lock(&m_mutex);
    const QLoggerWriter* writer = m_moduleDest.value(module, nullptr);
    if (!writer)
        return false;
    if (level)
        *level = writer->getLevel();
    return true;
}

bool QLoggerManager::writesToConsole(const QString& module, LogLevel level) const
{
    QMutexLocker lock(&m_mutex);
    const QLoggerWriter* writer = m_moduleDest.value(module, nullptr);
    if (!writer || level < writer->getLevel())
        return false;
    return writer->getMode() == ConsoleOnly || writer->getMode() == ConsoleAndFile;
}

const QAtomicInt* QLoggerManager::levelCell(const QString& module)
{
    return levelCellOf(module);
}

void QLoggerManager::publishLevelsLocked() const
{
    for (auto it = m_moduleDest.cbegin(); it != m_moduleDest.cend(); ++it)
        levelCellOf(it.key())->storeRelease(it.value()->getLevel());
}

void QLoggerManager::unpublishLevelsLocked() const
{
    for (auto it = m_moduleDest.cbegin(); it != m_moduleDest.cend(); ++it)
        levelCellOf(it.key())->storeRelease(kNoDestination);
}

QLoggerWriter* QLoggerManager::getLogWriter(const QString& module) const
{
    QMutexLocker lock(&m_mutex);
    return m_moduleDest.value(module, nullptr);
}

void QLoggerManager::setDefaultFileDestinationFolder(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_defaultFileDestinationFolder = QDir::fromNativeSeparators(folder);
}

void QLoggerManager::setDefaultFileDestination(const QString& fileDestination)
{
    QMutexLocker lock(&m_mutex);
    m_defaultFileDestination = fileDestination;
}

void QLoggerManager::setDefaultFileDisplay(LogFileDisplay fileDisplay)
{
    QMutexLocker lock(&m_mutex);
    m_defaultFileDisplay = fileDisplay;
}

void QLoggerManager::setDefaultMode(LogMode mode)
{
    QMutexLocker lock(&m_mutex);
    m_defaultMode = mode;
}

void QLoggerManager::setDefaultLevel(LogLevel level)
{
    QMutexLocker lock(&m_mutex);
    m_defaultLevel = level;
}

void QLoggerManager::setDefaultMaxFileSize(int bytes)
{
    QMutexLocker lock(&m_mutex);
    m_defaultMaxFileSize = bytes;
}

void QLoggerManager::setDefaultMessageDisplay(LogMessageDisplays messageDisplay)
{
    QMutexLocker lock(&m_mutex);
    m_defaultMessageDisplay = messageDisplay;
}

LogLevel QLoggerManager::defaultLevel() const
{
    QMutexLocker lock(&m_mutex);
    return m_defaultLevel;
}

LogMode QLoggerManager::defaultMode() const
{
    QMutexLocker lock(&m_mutex);
    return m_defaultMode;
}

void QLoggerManager::overwriteLogLevel(LogLevel level)
{
    QMutexLocker lock(&m_mutex);
    m_defaultLevel = level;
    for (QLoggerWriter* writer : qAsConst(m_moduleDest))
        writer->setLogLevel(level);
    publishLevelsLocked();
}

void QLoggerManager::overwriteLogMode(LogMode mode)
{
    QMutexLocker lock(&m_mutex);
    m_defaultMode = mode;
    for (QLoggerWriter* writer : qAsConst(m_moduleDest))
        writer->setLogMode(mode);
}

void QLoggerManager::overwriteMaxFileSize(int bytes)
{
    QMutexLocker lock(&m_mutex);
    m_defaultMaxFileSize = bytes;
    for (QLoggerWriter* writer : qAsConst(m_moduleDest))
        writer->setMaxFileSize(bytes);
}

void QLoggerManager::pause()
{
    QMutexLocker lock(&m_mutex);
    m_paused = true;
    for (QLoggerWriter* writer : qAsConst(m_moduleDest))
        writer->setPaused(true);
}

void QLoggerManager::resume()
{
    QMutexLocker lock(&m_mutex);
    m_paused = false;
    for (QLoggerWriter* writer : qAsConst(m_moduleDest))
        writer->setPaused(false);
}

void QLoggerManager::writeAndDequeueMessages(const QString& module)
{
    QMutexLocker lock(&m_mutex);
    QLoggerWriter* writer = m_moduleDest.value(module, nullptr);
    if (!writer || writer->isPaused())
        return;

    // values() yields the most recently stored record first.
    const QList<PendingRecord> records = m_pending.values(module);
    for (const PendingRecord& record : records) {
        if (record.level >= writer->getLevel())
            writer->write(record.date, record.threadId, module, record.level, record.function,
                record.fileName, record.line, record.message);
    }
    m_pending.remove(module);
}

bool QLoggerManager::event(QEvent* event)
{
    if (event->type() == QEvent::None) {
        if (auto* marker = dynamic_cast<DrainMarker*>(event)) {
            marker->answer();
            return true;
        }
    }
    return QObject::event(event);
}

bool QLoggerManager::flush()
{
    QThread* loggerThread = thread();
    if (QThread::currentThread() == loggerThread || m_closed.loadAcquire()
        || !loggerThread->isRunning())
        return false;

    // Posted at the priority of the records' queued calls, so handled after every one posted
    // before it, whichever thread posted it.
    auto report = std::make_shared<DrainReport>();
    QCoreApplication::postEvent(this, new DrainMarker(report), Qt::NormalEventPriority);
    QMutexLocker lock(&report->mutex);
    while (!report->done) {
        // No deadline: only a logger thread that has stopped ends the wait without the marker.
        if (!report->consumed.wait(&report->mutex, CorvanLimits::kLogFlushCheckMs)
            && loggerThread->isFinished())
            return report->done;
    }
    return true;
}

bool QLoggerManager::closeLogger()
{
    QThread* loggerThread = getInstanceThread();
    const bool onLoggerThread = QThread::currentThread() == loggerThread;

    // Drain: a marker posted behind every record queued so far tells when the logger thread has
    // handled them all. Records that come later (other threads may still be logging) do not hold
    // the close up. A busy logger thread may take longer than one pass to reach the marker; the
    // drain gives up after a pass in which the thread handled no record at all, or when its time
    // is up.
    if (!onLoggerThread && loggerThread->isRunning() && thread() == loggerThread) {
        const QDeadlineTimer drainEnd(CorvanLimits::kLogCloseDrainMaxMs);
        auto report = std::make_shared<DrainReport>();
        QCoreApplication::postEvent(this, new DrainMarker(report), Qt::NormalEventPriority);
        QMutexLocker lock(&report->mutex);
        bool stalled = false;
        while (!report->done && !stalled) {
            const int handledBefore = m_handled.loadAcquire();
            const QDeadlineTimer deadline(
                std::min<qint64>(kDrainPassTimeoutMs, drainEnd.remainingTime()));
            while (!report->done && report->consumed.wait(&report->mutex, deadline)) { }
            stalled = !report->done
                && (m_handled.loadAcquire() == handledBefore || drainEnd.hasExpired());
        }
    }
    // What is still queued is counted as it comes up, not written.
    m_discarding.storeRelease(1);

    {
        QMutexLocker lock(&m_mutex);
        const QStringList modules = m_moduleDest.keys(); // ascending
        for (const QString& module : modules)
            writeAndDequeueMessages(module);
        if (!m_moduleDest.isEmpty()) {
            writeDroppedCount(m_lastWriter ? m_lastWriter : m_moduleDest.first(),
                std::max(0, m_queued.loadAcquire()));
        }
        unpublishLevelsLocked();
        qDeleteAll(m_moduleDest);
        m_moduleDest.clear();
        m_lastWriter = nullptr;
    }

    pause();

    if (onLoggerThread) {
        loggerThread->quit();
        return false;
    }
    loggerThread->quit();
    const bool finished = loggerThread->wait();
    if (finished)
        m_closed.storeRelease(1);
    return finished;
}

} // namespace QLogger
