#include "DocumentFiles.h"

#include "RVSaveFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>

namespace DocumentFiles {

namespace {

constexpr int kPopUpErrorType = 3;
constexpr qint64 kCopyChunkSize = 64 * 1024;

bool fail(QError** error, const QString& message, int code)
{
    CorvanConstants::makeError(error, message, code, kPopUpErrorType);
    return false;
}

bool copyError(QError** error, const QString& sourcePath, const QString& targetPath, int fileError)
{
    return fail(error,
        QObject::tr("Error copying %1 to %2 (code %3).")
            .arg(QFileInfo(sourcePath).fileName(), QFileInfo(targetPath).fileName())
            .arg(fileError),
        17);
}

bool missingSource(QError** error, const QFile& source)
{
    return fail(error,
        QObject::tr("The original file %1 does not exist: %2 (code %3).")
            .arg(source.fileName(), source.errorString())
            .arg(source.error()),
        2);
}

// An existing read-only target would refuse its replacement. Gives the permissions to restore
// when the replacement fails, or 0 when nothing was changed.
QFileDevice::Permissions widenForReplacement(const QString& path)
{
    const QFileInfo existing(path);
    if (!existing.isFile() || existing.isWritable())
        return {};
    const QFileDevice::Permissions previous = existing.permissions();
    QFile::setPermissions(path, previous | QFileDevice::WriteOwner);
    return previous;
}

void restorePermissions(const QString& path, QFileDevice::Permissions previous)
{
    if (previous)
        QFile::setPermissions(path, previous);
}

using RVSaveFileUtils::committed;

} // namespace

QString localPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

QUrl urlForLocalPath(const QString& path)
{
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString exactPathProblem(const QUrl& url)
{
    if (url.isEmpty())
        return QObject::tr("No file was chosen.");
    const QString inexact = QObject::tr("The file name cannot be read back exactly from its URL.");
    if (!url.isValid() || url.hasQuery() || url.hasFragment())
        return inexact;
    QString path;
    if (url.isLocalFile()) {
        path = url.toLocalFile();
    } else {
        path = url.toString();
        if (path != url.path(QUrl::FullyDecoded))
            return inexact;
    }
    if (!QDir::isAbsolutePath(path))
        return QObject::tr("The chosen location is not an absolute file path.");
    return QString();
}

bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QUrl siblingUrl(const QUrl& url, const QString& name)
{
    const QString path = localPath(url);
    if (path.isEmpty())
        return QUrl();
    return urlForLocalPath(QDir(QFileInfo(path).path()).filePath(name));
}

bool isSameFile(const QString& first, const QString& second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    const QFileInfo a(first);
    const QFileInfo b(second);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

bool haveSameContent(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    for (;;) {
        const QByteArray chunkA = a.read(kCopyChunkSize);
        const QByteArray chunkB = b.read(kCopyChunkSize);
        if (chunkA != chunkB)
            return false;
        if (chunkA.isEmpty())
            return a.error() == QFileDevice::NoError && b.error() == QFileDevice::NoError;
    }
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QError** error)
{
    QDir().mkpath(QFileInfo(path).path());
    const QFileDevice::Permissions previous = widenForReplacement(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        restorePermissions(path, previous);
        return fail(error,
            QObject::tr("Unable to open file for writing %1: %2 (code %3).")
                .arg(path, file.errorString())
                .arg(file.error()),
            6);
    }
    const qint64 written = file.write(data);
    if (written == data.size() && committed(file))
        return true;
    const QString errorText = file.errorString();
    const int errorNumber = file.error();
    file.cancelWriting();
    restorePermissions(path, previous);
    return fail(error,
        QObject::tr("%1: write to file failed: total bytes %2, bytes written %3: %4 (code %5).")
            .arg(path)
            .arg(data.size())
            .arg(written)
            .arg(errorText)
            .arg(errorNumber),
        7);
}

bool copyFileAtomically(const QString& sourcePath, const QString& targetPath, QError** error)
{
    QFile source(sourcePath);
    if (!source.exists())
        return missingSource(error, source);
    if (!QFileInfo(sourcePath).isFile() || !source.open(QIODevice::ReadOnly))
        return copyError(error, sourcePath, targetPath, source.error());

    QDir().mkpath(QFileInfo(targetPath).path());
    const QFileDevice::Permissions previous = widenForReplacement(targetPath);
    QSaveFile copy(targetPath);
    if (!copy.open(QIODevice::WriteOnly)) {
        restorePermissions(targetPath, previous);
        return copyError(error, sourcePath, targetPath, copy.error());
    }
    bool complete = true;
    for (;;) {
        const QByteArray chunk = source.read(kCopyChunkSize);
        if (chunk.isEmpty())
            break;
        if (copy.write(chunk) != chunk.size()) {
            complete = false;
            break;
        }
    }
    if (complete && source.error() == QFileDevice::NoError && committed(copy))
        return true;
    const int fileError
        = source.error() != QFileDevice::NoError ? int(source.error()) : int(copy.error());
    copy.cancelWriting();
    restorePermissions(targetPath, previous);
    return copyError(error, sourcePath, targetPath, fileError);
}

bool renameFile(const QString& sourcePath, const QString& targetPath, QError** error)
{
    QFile source(sourcePath);
    if (!source.exists())
        return missingSource(error, source);
    const QFileInfo target(targetPath);
    if (target.exists() || target.isSymLink()) {
        return fail(error,
            QObject::tr("%1: a file already exists with the same name and type.")
                .arg(target.fileName()),
            11);
    }
    QDir().mkpath(target.path());
    if (source.rename(targetPath))
        return true;
    return fail(error,
        QObject::tr("%1: error renaming to %2: %3 (code %4).")
            .arg(sourcePath, target.fileName(), source.errorString())
            .arg(source.error()),
        13);
}

} // namespace DocumentFiles
