#include "DocumentPoolWrites.h"

#include "QDocument.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>

DocumentPoolWrites::DocumentPoolWrites(QDocument* document) : m_document(document) { }

DocumentPoolWrites::~DocumentPoolWrites()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void DocumentPoolWrites::start(std::function<bool()> write, std::function<void(bool)> completion)
{
    const auto state = QSharedPointer<QAtomicInt>::create(Queued);
    // A child of the document: what it has under way can be found on it.
    auto* watcher = new QFutureWatcher<bool>(m_document);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, completion]() {
        // The completion may delete the document, and the watcher with it.
        watcher->setParent(nullptr);
        watcher->deleteLater();
        const bool result = watcher->result();
        onWriteFinished();
        const QPointer<DocumentPoolWrites> alive(this);
        completion(result);
        // Released meanwhile, the document has no owner that could delete it here.
        if (alive && m_released && !isRunning()) {
            QMetaObject::invokeMethod(
                m_document, [this]() { deleteIfReleased(); }, Qt::QueuedConnection);
        }
    });
    const QFuture<bool> future = QtConcurrent::run([state, write]() {
        // Dropped before it began: its document is being destroyed.
        if (!state->testAndSetOrdered(Queued, Running))
            return false;
        return write();
    });
    m_writes.append({future, state});
    watcher->setFuture(future);
    updateWatch();
}

bool DocumentPoolWrites::isRunning() const
{
    return std::any_of(m_writes.cbegin(), m_writes.cend(),
        [](const Write& write) { return !write.future.isFinished(); });
}

void DocumentPoolWrites::waitForAll()
{
    // A write still in the pool's queue is taken from it and runs here, on a whole document.
    for (Write& write : m_writes)
        write.future.waitForFinished();
    m_writes.clear();
    updateWatch();
}

void DocumentPoolWrites::release()
{
    // A write may be running the subclass's overrides: the whole document stays until the last
    // completion, which deletes it.
    if (isRunning()) {
        m_released = true;
        return;
    }
    delete m_document;
}

void DocumentPoolWrites::deleteIfReleased()
{
    // Queued after the last completion; a write started since keeps the document until its own
    // completion.
    if (m_released && !isRunning())
        delete m_document;
}

void DocumentPoolWrites::end()
{
    const QByteArray session = m_document->sessionIDRef().toUtf8();
    bool dropped = false;
    bool waiting = false;
    for (Write& write : m_writes) {
        // Run now, a write not begun yet would call the base class in place of the subclass.
        if (write.state->testAndSetOrdered(Queued, Dropped)) {
            dropped = true;
            continue;
        }
        if (write.future.isFinished())
            continue;
        // Told before the wait: a write that never ends leaves its reason behind.
        if (!waiting) {
            waiting = true;
            qWarning("QDocument: the document of session %s was deleted directly while a write of "
                     "its own ran on the thread pool; a subclass deleted so calls "
                     "waitForPoolWrites() in its destructor. Waiting for the write.",
                session.constData());
        }
        write.future.waitForFinished();
    }
    m_writes.clear();
    updateWatch();
    if (dropped) {
        qWarning("QDocument: the document of session %s was deleted directly while a write of "
                 "its own waited for the thread pool: that write is dropped.",
            session.constData());
    }
}

void DocumentPoolWrites::onWriteFinished()
{
    m_writes.erase(std::remove_if(m_writes.begin(), m_writes.end(),
                       [](const Write& write) { return write.future.isFinished(); }),
        m_writes.end());
    updateWatch();
}

void DocumentPoolWrites::updateWatch()
{
    const bool writing = !m_writes.isEmpty();
    // A QObject is told of no parent change: the new parent is told of its new child, through
    // the application's event filters when it lives on the application's thread.
    QCoreApplication* application = QCoreApplication::instance();
    const bool filter = writing && application && application->thread() == thread();
    if (filter != m_filtering) {
        if (filter)
            application->installEventFilter(this);
        else if (application)
            application->removeEventFilter(this);
        m_filtering = filter;
    }
    if (writing) {
        watchParent();
    } else {
        disconnect(m_parentWatch);
        m_watchedParent = nullptr;
    }
}

void DocumentPoolWrites::watchParent()
{
    // A parent deletes its children after it has emitted destroyed: the writes are waited for
    // then, while the document is still whole.
    QObject* parent = m_document->parent();
    if (parent == m_watchedParent)
        return;
    disconnect(m_parentWatch);
    m_watchedParent = parent;
    if (parent) {
        m_parentWatch = connect(
            parent, &QObject::destroyed, this, [this]() { waitForAll(); }, Qt::DirectConnection);
    }
}

bool DocumentPoolWrites::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded
        && static_cast<QChildEvent*>(event)->child() == m_document)
        watchParent();
    return QObject::eventFilter(watched, event);
}
