#pragma once

#include "ModuleLog.h"
#include "QRawData.h"
#include "ZrqMessageGeneric.h"
#include "ZrqRequest.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <limits>

class ZrqRequestProcessor;

// Base of the device controller's settings groups: the request pattern they all share. A read
// posts one request whose completed() reaches a parser slot of the group; a write posts one
// request that the group releases once completed. A read asked again after an unusable reply
// waits first, the longer the more often it failed in a row (repostRead). Lives on the GUI
// thread; the processor is not owned and must be stopped before the group is destroyed, since it
// keeps pointers to queued requests.
//
// Who holds a request: the group makes it on its thread and posts it; from the post until the
// processor lets go of it (the end of its emission of completed(), on the processor's thread)
// the processor holds it, and only then does it come back. Its completion reaches the group
// queued, on the group's thread, where a read's parser sees it (Reply) and every request is
// released (deleted) on that thread alone: at once, unless the processor's thread is still
// ending the emission (it holds a lock that the deletion takes, and this thread would sleep on
// it and be woken once more), in which case at the group's next post, and kReleaseLatestMs
// later at the latest. A request that the processor refused or merged never reaches it, and is
// released at once.
class ZrqSettingsGroup : public QObject
{
    Q_OBJECT

public:
    // The pause before the n-th re-post in a row of one read (from 1): the first pause, doubled
    // for each further one, at most the longest (QuilConstants).
    static int repostDelayMs(int repost);

    ZrqRequestProcessor* processor() const;
    // Reads whose re-post waits for its pause.
    int waitingReposts() const { return m_waitingReposts.size(); }

protected:
    static constexpr uchar kReadPriority = 0;
    static constexpr uchar kWritePriority = 2;
    static constexpr int kAnyLength = std::numeric_limits<int>::max();

    enum ReadFlag {
        ReadFlag_None = 0x0,
        // The parser reads the item again when the reply is unusable.
        ReadFlag_RepostOnFail = 0x1,
        // Posted at the request's own priority; only its parser releases it. Its parent is the
        // group's parent (the controller, which stops the processor before it goes), so that a
        // request still held by the processor outlives the group and is not leaked with it.
        ReadFlag_Detached = 0x2,
    };

    // The read that sent completed(), seen by its parser in place, without copies. The group
    // releases the request when this goes, whatever the parser made of it.
    class Reply
    {
    public:
        // request: the read the processor has let go of, not null. A reply accepted, and not
        // refused by its parser afterwards (logRefused), ends the group's re-post count of
        // that read.
        Reply(ZrqRequest* request, ZrqSettingsGroup* group);
        ~Reply();
        Reply(const Reply&) = delete;
        Reply& operator=(const Reply&) = delete;

        bool isCompleted() const { return m_completed; }
        bool repostOnFail() const { return m_request->repostOnFail(); }
        // The reply message; an empty one when none came.
        const ZrqMessageGeneric& message() const { return m_request->replyMessage(); }
        const QRawData& data() const { return m_data; }
        // What tells this read from other reads: its command, operation and data.
        QByteArray key() const;

        // The test every parser makes unless it has its own: completed, no Nack, the reply to a
        // read, the operation, a data length within [minLength, maxLength] and DATA_0 equal to
        // selector once masked. Logs the reason of a refusal.
        bool accepts(quint8 operationCode, int minLength, int maxLength, quint8 selector,
            quint8 selectorMask = 0xFF) const;
        // The same test for the reply to a write (low four bits of the command type not 0).
        bool acceptsWriteReply(
            quint8 operationCode, int minLength, int maxLength, quint8 selector) const;
        // Logs a reply the parser refused after its own test, or after accepts() for what the
        // data say.
        void logRefused(const char* reason) const;

    private:
        bool check(bool toWrite, quint8 operationCode, int minLength, int maxLength,
            quint8 selector, quint8 selectorMask) const;

        ZrqRequest* const m_request;
        ZrqSettingsGroup* const m_group;
        const ModuleLog& m_log;
        bool m_completed = false;
        // Accepted by the last test made, and not refused since.
        mutable bool m_usable = false;
        QRawData m_data;
    };

    ZrqSettingsGroup(ZrqRequestProcessor* processor, const QString& module, QObject* parent);

    const ModuleLog& log() const { return m_log; }

    // False, silently, without a processor or while no device is connected.
    bool canPost() const;

    // Posts a read of the message whose completion runs parser on this group's thread, with the
    // read seen in place; the read is released when the parser returns.
    template<typename Group>
    void postRead(const ZrqMessageGeneric& message, void (Group::*parser)(const Reply&),
        int flags = ReadFlag_None)
    {
        if (!canPost())
            return;
        ZrqRequest* request = newRequest(message, flags);
        // Queued to this thread, with the request handed over by the connection (sender() takes
        // a lock that the processor's thread holds while it posts the call). The request is the
        // call's context: a request deleted before its turn takes the call with it. A detached
        // read may come back after its group has gone: it is only released then.
        connect(request, &ZrqRequest::completed, request,
            [group = QPointer<Group>(static_cast<Group*>(this)), parser, request] {
                if (!group) {
                    delete request;
                    return;
                }
                const Reply reply(request, group.data());
                (group->*parser)(reply);
            });
        post(request, (flags & ReadFlag_Detached) ? -1 : kReadPriority);
    }

    // Posts a write of the message; its reply is not inspected. maxRetry: the processor's
    // re-posts after a reply time-out.
    void postWrite(const ZrqMessageGeneric& message, int maxRetry = 0);

    // After an unusable reply to a read asked for with ReadFlag_RepostOnFail: runs reread (which
    // posts the read again) after repostDelayMs of this read's re-posts in a row. While one
    // re-post of a read waits, a further one is not scheduled. A departure of the device ends
    // the series, even when the device is back by the end of the wait.
    void repostRead(const Reply& reply, std::function<void()> reread);

    // Logs and returns false for a channel outside [0, count): the request builders do not check
    // channels, and one out of range would address another item.
    bool checkChannel(int channel, int count, const char* function) const;

private:
    // Releases a request the group is done with (see the class comment).
    void release(ZrqRequest* request);
    // Releases the requests whose completion was still being signalled when they were done with,
    // once it no longer is.
    void releaseSignalled();

    ZrqRequest* newRequest(const ZrqMessageGeneric& message, int flags);
    // priority -1: the request's own.
    void post(ZrqRequest* request, int priority);

    // Guarded: a parser still queued when the controller has deleted the processor finds null.
    const QPointer<ZrqRequestProcessor> m_processor;
    const ModuleLog m_log;
    // Re-posts in a row per read (by Reply::key), and the reads whose re-post waits.
    QHash<QByteArray, int> m_repostCounts;
    QSet<QByteArray> m_waitingReposts;
    // Done with while their completion was still being signalled, and the timer that releases
    // them at the latest.
    QList<QPointer<ZrqRequest>> m_releasing;
    QTimer m_releaseTimer;
};
