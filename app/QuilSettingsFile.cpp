#include "QuilSettingsFile.h"

#include "RVFolder.h"
#include "RVSaveFileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QuilSettingsFile::QuilSettingsFile(const QString& path) : m_path(path) { }

QuilSettingsFile::Kind QuilSettingsFile::kind() const
{
    QFileInfo info(m_path);
    info.setCaching(false);
    // isFile() follows links and is true for regular files only.
    if (info.isFile())
        return Kind::Regular;
    if (info.exists() || info.isSymLink())
        return Kind::Other;
    return Kind::Missing;
}

QuilSettingsFile::ReadResult QuilSettingsFile::read(
    qint64 maxBytes, QByteArray* text, QString* error) const
{
    text->clear();
    switch (kind()) {
    case Kind::Missing:
        return ReadResult::Missing;
    case Kind::Other:
        *error = QStringLiteral("not a regular file");
        return ReadResult::NotRegular;
    case Kind::Regular:
        break;
    }
    // Non-blocking, so that a pipe put in the file's place since the check cannot hold the
    // open; the descriptor's own kind is what counts.
    const int descriptor
        = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return ReadResult::Failed;
    }
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        *error = QStringLiteral("not a regular file");
        return ReadResult::NotRegular;
    }
    if (status.st_size > maxBytes) {
        ::close(descriptor);
        *error = QStringLiteral("larger than the %1 bytes a settings file may have").arg(maxBytes);
        return ReadResult::TooLarge;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        *error = file.errorString();
        return ReadResult::Failed;
    }
    // As long as fstat said (a buffer of the largest size allowed would be allocated whole),
    // and a byte more to tell a file that grew meanwhile.
    *text = file.read(qint64(status.st_size) + 1);
    if (file.error() != QFileDevice::NoError || text->size() > status.st_size) {
        *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                      : QStringLiteral("changed while read");
        text->clear();
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

bool QuilSettingsFile::write(const QByteArray& text, QString* error) const
{
    if (kind() == Kind::Other) {
        *error = QStringLiteral("not a regular file");
        return false;
    }
    const QString fault = RVFolder::makePath(QFileInfo(m_path).absolutePath());
    if (!fault.isEmpty()) {
        *error = QStringLiteral("its folder cannot be made: %1").arg(fault);
        return false;
    }
    // Written beside the file (beside a link's target) and renamed over it: a failed write
    // leaves the old file whole, and says the cause the system gave. The file's permissions are
    // kept.
    QSaveFile file(m_path);
    if (!RVSaveFileUtils::savedWhole(file, text)) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool QuilSettingsFile::isWritable() const
{
    // The new file is made beside the link's target, as QSaveFile does.
    const QFileInfo info(m_path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (target.isEmpty())
        return false;
    const auto writable = [](const QString& path) {
        return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
    };
    return (!QFileInfo::exists(target) || writable(target))
        && writable(QFileInfo(target).absolutePath());
}
