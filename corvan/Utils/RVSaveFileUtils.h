#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QSaveFile>

// Header only, so that the build tools that write files with Qt Core alone use it too.
namespace RVSaveFileUtils {

// Writes size bytes of data into a file opened Unbuffered (every write reaches the system), in
// as many writes as the system takes. It gives its reason (the file too large, the disk full)
// only for a write it refuses outright, not for one it cuts short: the rest is written until it
// is all written or refused. The bytes written; fewer than size leave the system's reason in the
// file's errorString(). Written through a buffer instead, a refusal would come only when the
// buffer is flushed, which loses the reason ("Unknown error").
inline qint64 writeAll(QFileDevice& file, const char* data, qint64 size)
{
    qint64 written = 0;
    while (written < size) {
        const qint64 count = file.write(data + written, size - written);
        if (count <= 0)
            break;
        written += count;
    }
    return written;
}

// Commits a file whose every write succeeded; false leaves the target as it was. A write that
// still sits in the file's buffer fails only when commit flushes it, and commit does not see
// that failure: the target would be replaced by a file cut short. Flushed first, so that it is
// seen. After false the caller cancels the writing (or destroys the file), which removes the
// temporary file.
inline bool committed(QSaveFile& file)
{
    return file.flush() && file.error() == QFileDevice::NoError && file.commit();
}

// Opens the file unbuffered, writes data whole and commits it. False, with the reason the system
// gave in the file's errorString(), leaves the target as it was; the caller then cancels the
// writing (or destroys the file).
inline bool savedWhole(QSaveFile& file, const QByteArray& data)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && writeAll(file, data.constData(), data.size()) == data.size() && committed(file);
}

} // namespace RVSaveFileUtils
