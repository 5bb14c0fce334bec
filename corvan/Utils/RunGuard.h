#pragma once

#include "corvan_global.h"

#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// Tells whether another instance of a program, identified by a key, already runs on this computer.
// The instance that holds an 8-byte shared-memory segment named after the key is the running one;
// a system semaphore on a second name makes the test-and-create atomic between processes. Every
// program that wants to see the others must use the same key.
//
// Meant for one thread.
class CORVAN_EXPORT RunGuard
{
public:
    explicit RunGuard(const QString& key);
    ~RunGuard() = default;

    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // True when this object now holds the segment; false when another holder has it or it could
    // not be created.
    bool tryToRun();

    // SHA-1 (lower-case hex) of the key with the fixed suffixes "_semaGuardX" and "_zoneFieldTag".
    QString semaphoreKey() const { return m_semaphoreKey; }
    QString sharedMemoryKey() const { return m_sharedMemoryKey; }

private:
    static QString generateKeyHash(const QString& key, const QString& salt);

    // Destroyed in reverse order: the semaphore handle, then the segment handle (which detaches,
    // freeing the segment with its last holder), then the strings.
    const QString m_key;
    const QString m_semaphoreKey;
    const QString m_sharedMemoryKey;
    QSharedMemory m_sharedMemory;
    QSystemSemaphore m_semaphore;
};
