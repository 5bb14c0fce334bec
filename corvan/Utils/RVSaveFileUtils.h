#pragma once

#include <QFileDevice>
#include <QSaveFile>

// Header only, so that the build tools that write files with Qt Core alone use it too.
namespace RVSaveFileUtils {

// Commits a file whose every write succeeded; false leaves the target as it was. A write that
// still sits in the file's buffer fails only when commit flushes it, and commit does not see
// that failure: the target would be replaced by a file cut short. Flushed first, so that it is
// seen. After false the caller cancels the writing (or destroys the file), which removes the
// temporary file.
inline bool committed(QSaveFile& file)
{
    return file.flush() && file.error() == QFileDevice::NoError && file.commit();
}

} // namespace RVSaveFileUtils
