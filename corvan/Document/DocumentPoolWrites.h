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

// The writes one document runs on the global thread pool, and the rule they keep: no write
// outlives the document it calls. A write calls the document's overrides, so every way the
// document can go waits for its writes before the document's destructors run:
// - released by its last shared owner (release): the document is deleted once its last write
//   has completed;
// - deleted with its QObject parent: the parent's destroyed, which comes before the document's
//   destructors, waits for the writes. The parent watched is the document's parent of the
//   moment: a parent given while a write runs is watched from then on (a document on the
//   application's thread; one on another thread keeps the parent it had when the write began);
// - deleted directly (end, from the base destructor): a write not begun yet is dropped, and one
//   that runs is waited for. The subclass is destroyed by then: a subclass that may be deleted
//   so while its own overrides run waits in its own destructor (waitForAll).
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
    // From the base destructor: drops the writes not begun, waits for those that run. The
    // subclass is gone already: warns when a write had to be dropped or waited for.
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
