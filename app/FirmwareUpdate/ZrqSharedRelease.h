#pragma once

#include <QObject>

#include <atomic>
#include <memory>

// An object held by a fixed number of holders, which may let go on different threads: the last
// to let go releases it with deleteLater, on the object's own thread. Copies share the holds, so
// that a copy can go with a connection or a queued call.
class ZrqSharedRelease
{
public:
    ZrqSharedRelease(QObject* object, int holders)
        : m_holds(std::make_shared<Holds>(object, holders))
    {
    }

    // Any thread; each holder lets go once.
    void letGo() const
    {
        if (m_holds->count.fetch_sub(1) == 1)
            m_holds->object->deleteLater();
    }

private:
    struct Holds
    {
        Holds(QObject* held, int holders) : object(held), count(holders) { }

        QObject* const object;
        std::atomic<int> count;
    };

    std::shared_ptr<Holds> m_holds;
};
