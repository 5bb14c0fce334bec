#include "RunGuard.h"

#include <QCryptographicHash>

namespace {

constexpr int kSegmentSize = 8;

} // namespace

RunGuard::RunGuard(const QString& key)
    : m_key(key),
      m_semaphoreKey(generateKeyHash(key, QStringLiteral("_semaGuardX"))),
      m_sharedMemoryKey(generateKeyHash(key, QStringLiteral("_zoneFieldTag"))),
      m_sharedMemory(m_sharedMemoryKey),
      m_semaphore(m_semaphoreKey, 1, QSystemSemaphore::Open)
{
    // On Unix a segment outlives a holder that crashed. Attaching and detaching a second handle
    // frees such an orphan, since the detach of its last user removes it. Under the semaphore, so
    // that it cannot free a segment that another instance is creating at the same moment.
    const bool locked = m_semaphore.acquire();
    {
        QSharedMemory orphanCheck(m_sharedMemoryKey);
        orphanCheck.attach(QSharedMemory::ReadWrite);
    }
    if (locked)
        m_semaphore.release();
}

bool RunGuard::tryToRun()
{
    const bool locked = m_semaphore.acquire();
    const bool created = m_sharedMemory.create(kSegmentSize, QSharedMemory::ReadWrite);
    // Releasing a semaphore that was not acquired would raise its count and let two instances in.
    if (locked)
        m_semaphore.release();
    return created;
}

QString RunGuard::generateKeyHash(const QString& key, const QString& salt)
{
    QByteArray data = key.toUtf8();
    data.append(salt.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}
