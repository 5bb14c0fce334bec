#pragma once

#include <QAtomicInt>
#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <functional>

class QDocument;

// The writes one document runs on the global thread pool. Each way the document can go keeps
// the rule that QDocument.h states for them: release defers the delete to the last completion,
// the destroyed of the watched parent waits for them, and end, from the base destructor, drops
// what has not begun and waits for what runs.
// Internal to the library; lives on the document's thread.
class DocumentPoolWrites : public QObject
{
public:
    explicit DocumentPoolWrites(QDocument* document);
    ~DocumentPoolWrites() override;

    // Runs write on the pool; completion runs on the document's thread with its result, unless
    // the document went first.
    void start(std::function<bool()> write, std::function<void(bool)> completion);
    // Whether a write has not ended yet.
    bool isRunning() const;
    // Whether the last shared owner released the document while a write ran.
    bool isReleased() const { return m_released; }
    // Blocks until every write has ended; one not begun yet runs here.
    void waitForAll();
    // The deleter of the document's shared pointer: deletes it now, or after the completion of
    // the last write.
    void release();
    // From the base destructor: drops the writes not begun, waits for those that run, and warns
    // of either (before a wait).
    void end();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum WriteState { Queued, Running, Dropped };
    struct Write
    {
        QFuture<bool> future;
        QSharedPointer<QAtomicInt> state;
    };

    // Watches the document's parent while a write has not ended, and nothing afterwards.
    void updateWatch();
    void watchParent();
    void onWriteFinished();
    void deleteIfReleased();

    QDocument* const m_document;
    QList<Write> m_writes;
    bool m_released = false;
    // The parent whose destroyed waits for the writes, and that connection.
    QPointer<QObject> m_watchedParent;
    QMetaObject::Connection m_parentWatch;
    // Filters the application's events for the document's adoption by a new parent.
    bool m_filtering = false;
};
