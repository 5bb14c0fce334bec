/*
 * Writes, reads, removes, copies and renames files and folders by path, returning a bool and
 * describing failures through an optional pop-up error with a numeric code. The writers that take
 * a folder build a path there and hand over to writeDataToFile. Single files are removed through
 * removeName, whole folders through an RVFolder that empties them before the folder itself goes.
 * Copying and renaming start in validateAndPrepareFilePaths, which makes the target's parent
 * folder and then clears or refuses what stands at the target. No state is kept between calls.
 */
#include "RVFileUtils.h"

#include "RVFolder.h"
#include "RVStringUtils.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryFile>

#include <exception>

namespace {

constexpr int kPopUpErrorType = 3;

// On Windows any write flag only clears the read-only attribute. Elsewhere the "other" flags
// would open the user's files to everybody, so only the owner's rights are added there.
#ifdef Q_OS_WIN
constexpr QFileDevice::Permissions kWriteAccess = QFileDevice::WriteOther;
constexpr QFileDevice::Permissions kReadWriteAccess
    = QFileDevice::ReadOther | QFileDevice::WriteOther;
constexpr QFileDevice::Permissions kOpenAccess = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadOther | QFileDevice::WriteOther;
#else
constexpr QFileDevice::Permissions kWriteAccess = QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kReadWriteAccess
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Added to the files copyDirectoryNested copies when open access is asked for. A source file of
// mode 0444 gives a copy of mode 0644 here, which its owner can write.
constexpr QFileDevice::Permissions kOpenAccess = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
#endif

// The mode bits of a path. QFile::permissions adds the calling user's effective rights as
// "User" flags, which setPermissions would write back as the owner's.
QFileDevice::Permissions modeOf(const QString& path)
{
    return QFile::permissions(path)
        & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Fails for a path where nothing exists yet, which callers ignore.
bool widenPermissions(const QString& path, QFileDevice::Permissions added)
{
    // setPermissions replaces the whole set, so the present bits are read first and joined with
    // the new ones: mode 0444 with the owner's read and write added becomes 0644.
    return QFile::setPermissions(path, modeOf(path) | added);
}

// Removes the name at path and changes nothing else: a removal needs the rights of the folder,
// not of the file, which may have other names (a hard link) whose rights are its own. Only
// where the file's read-only attribute stops the removal (Windows) is it cleared, on a regular
// file that is not a link, and put back when the removal fails all the same.
bool removeName(QFile& file)
{
    // Tried first with the rights untouched, so that the attribute is handled only after the
    // system has refused the removal.
    if (file.remove())
        return true;
#ifdef Q_OS_WIN
    const QString path = file.fileName();
    // A path where nothing exists ends here too, because isFile() is false for it.
    if (!RVFolder::refusalAt(path).isEmpty() || !QFileInfo(path).isFile())
        return false;
    const QFileDevice::Permissions previous = modeOf(path);
    if (!QFile::setPermissions(path, previous | kWriteAccess))
        return false;
    if (file.remove())
        return true;
    QFile::setPermissions(path, previous);
#endif
    return false;
}

// The error pointer goes on as it is, null included: removeFiles passes null when it wants no
// message, and makeError has to cope with it.
void makePopUpError(CorvanConstants::QError** error, const QString& message, int code)
{
    CorvanConstants::makeError(error, message, code, kPopUpErrorType);
}

QByteArray local8Bit(const QString& text)
{
    // The callers take constData() of the returned temporary. It lives until the end of the
    // logging statement, so the pointer must not be kept beyond that.
    return text.toLocal8Bit();
}

} // namespace

// Expects a file that is not open yet and hands it back closed on success and on failure. Empty
// data is merely warned about: 0 bytes written equals a size of 0, so the call leaves an empty
// file and returns true.
bool RVFileUtils::writeDataToFile(QFile* file, const QByteArray& data, QError** error)
{
    const QString name = file->fileName();
    if (data.isEmpty())
        qWarning("RVFileUtils: %s: no data to write", local8Bit(name).constData());

    // A temporary file has no name before it is opened, so nothing is created for it.
    QDir folder(QFileInfo(name).path());
    // The result of mkpath is not looked at, since a folder that could not be made shows up as a
    // failed open just below.
    if (!folder.exists())
        folder.mkpath(QStringLiteral("."));

    if (!file->open(QIODevice::WriteOnly)) {
        qCritical("RVFileUtils: Unable to open file for writing %s",
            local8Bit(file->fileName()).constData());
        // The name is asked for again instead of using the one read at the start, because a
        // temporary file gets its real name in open().
        makePopUpError(error,
            QObject::tr("Unable to open file for writing %1: %2 (code %3).")
                .arg(file->fileName(), file->errorString())
                .arg(file->error()),
            6);
        file->close();
        return false;
    }

    try {
        // write() returns -1 on an error, or a count that may be short. Success therefore means
        // that the count equals the data's size and that the flush worked too.
        qint64 written = file->write(data);
        // Small writes sit in the file's buffer; a failed flush loses them.
        if (written == data.size() && !file->flush())
            written = -1;
        // Closing a QFile can reset its error state, so text and number are saved before the close
        // and used in the message after it.
        const QString errorText = file->errorString();
        const int errorNumber = file->error();
        file->close();
        if (written == data.size())
            return true;
        // The count in the message tells the cases apart: 4 of 10 bytes is a short write, -1 is a
        // failed write or flush.
        makePopUpError(error,
            QObject::tr("%1: write to file failed: total bytes %2, bytes written %3: %4 (code %5).")
                .arg(file->fileName())
                .arg(data.size())
                .arg(written)
                .arg(errorText)
                .arg(errorNumber),
            7);
        return false;
    } catch (const std::exception& exception) {
        qCritical("RVFileUtils: %s: a standard exception was caught, with message '%s' .\n",
            local8Bit(file->fileName()).constData(), exception.what());
        makePopUpError(error,
            QObject::tr("%1: error occurred: %2: %3 (code %4).")
                .arg(
                    file->fileName(), QString::fromLocal8Bit(exception.what()), file->errorString())
                .arg(file->error()),
            6);
        file->close();
        return false;
    }
}

// With an empty name, folder is itself the full path of the file. The rights are widened before
// the open so that an existing read-only file can be overwritten, and they stay widened
// afterwards. For a new file the widening fails, which does no harm.
bool RVFileUtils::writeDataToFolder(
    const QString& folder, const QString& name, const QByteArray& data, QError** error)
{
    const QString path = name.isEmpty() ? folder : RVStringUtils::stringWithPath(folder, name);
    QFile file(path);
    widenPermissions(path, kReadWriteAccess);
    return writeDataToFile(&file, data, error);
}

bool RVFileUtils::writeDataToTemporaryFile(const QString& folder, const QString& nameTemplate,
    const QByteArray& data, QTemporaryFile* file, QString* path, QError** error)
{
    QString extension;
    // The placeholder has to stand before the extension, so report.txt becomes reportXXXXXX.txt.
    // Without it QTemporaryFile would put its random characters after the extension, and the file
    // would lose its type.
    const QString base = RVStringUtils::stringWithoutExtension(nameTemplate, &extension)
        + QStringLiteral("XXXXXX");
    const QString name = RVStringUtils::stringWithExtension(base, extension);
    const QString fullTemplate
        = RVStringUtils::stringWithPath(folder.isEmpty() ? QDir::tempPath() : folder, name);

    // The caller's own object keeps its auto-remove setting, so by default the file disappears
    // along with that object. The path is read after the write, because the random part is filled
    // in when the file is opened.
    if (file) {
        file->setFileTemplate(fullTemplate);
        const bool written = writeDataToFile(file, data, error);
        if (path)
            *path = file->fileName();
        return written;
    }

    QTemporaryFile local(fullTemplate);
    // The local object dies on return and would take the file just written with it. With
    // auto-remove off the file stays, and removing it is up to the caller, who learns its name
    // through path.
    local.setAutoRemove(false);
    const bool written = writeDataToFile(&local, data, error);
    if (path)
        *path = local.fileName();
    return written;
}

// The checks run from cheap to costly, each with its own code: 2 for a missing file, 5 for an
// empty one, 6 for a failed open and 7 when nothing could be read. A true result therefore comes
// with at least one byte.
bool RVFileUtils::readDataFromPath(
    const QString& path, QByteArray** data, QIODevice::OpenModeFlag extraMode, QError** error)
{
    QFile file(path);
    if (!file.exists()) {
        makePopUpError(error, QObject::tr("The file %1 does not exist.").arg(path), 2);
        *data = nullptr;
        return false;
    }
    if (file.size() == 0) {
        makePopUpError(error, QObject::tr("The file %1 is empty.").arg(path), 5);
        *data = nullptr;
        return false;
    }
    // The extra flag is joined to ReadOnly, for instance QIODevice::Text to have line ends
    // translated.
    if (!file.open(QIODevice::ReadOnly | extraMode)) {
        makePopUpError(error,
            QObject::tr("Unable to open file %1: %2 (code: %3).")
                .arg(path, file.errorString())
                .arg(file.error()),
            6);
        *data = nullptr;
        return false;
    }

    if (*data)
        (*data)->clear();
    else
        *data = new QByteArray;
    **data = file.readAll();
    file.close();

    if (!(*data)->isEmpty())
        return true;
    makePopUpError(error, QObject::tr("No data read for file %1.").arg(path), 7);
    // The array deleted here may be the one the caller passed in, so such an array must have been
    // made with new.
    delete *data;
    *data = nullptr;
    return false;
}

bool RVFileUtils::removeFile(const QString& path, QError** error)
{
    // The same QFile makes the attempt and supplies the error text, so the message tells why the
    // removal failed.
    QFile file(path);
    if (removeName(file))
        return true;
    makePopUpError(error,
        QObject::tr("error while removing file %1: %2 (QFile code: %3)")
            .arg(file.fileName(), file.errorString(), QString::number(file.error())),
        14);
    return false;
}

bool RVFileUtils::removeDir(QDir& folder, QError** error)
{
    // A link to a folder goes as a link: emptying the folder it points to would destroy data
    // that lives elsewhere. Links inside the folder go as links too.
    const QString path = folder.absolutePath();
    bool removed = false;
    if (QFileInfo(path).isSymLink()) {
        removed = QFile::remove(path);
    } else {
        // Its entries go only when the folder may be written. It is widened for that alone:
        // a folder that stays keeps the rights it had, and nothing in it changes rights.
        const QFileDevice::Permissions previous = modeOf(path);
        widenPermissions(path, kWriteAccess);
        RVFolder opened;
        // rmdir runs only when the entries are all gone, since it refuses a folder that still
        // holds something. A folder that is already missing counts as removed, so a repeated call
        // succeeds.
        if (opened.open(path))
            removed = opened.removeEntries() && QDir().rmdir(path);
        else
            removed = opened.openFailure() == RVFolder::OpenFailure::Missing;
        // The old rights go back only where something still stands at the path; after a failure
        // part way the folder may be partly emptied but has its former mode.
        if (!removed && QFileInfo::exists(path))
            QFile::setPermissions(path, previous);
    }
    if (removed)
        return true;
    makePopUpError(
        error, QObject::tr("error while removing directory: %1").arg(folder.dirName()), 15);
    return false;
}

bool RVFileUtils::removeDir(const QString& path, QError** error)
{
    QDir folder(path);
    return removeDir(folder, error);
}

// A path that is neither link, file nor folder fails with code 16. This includes a path where
// nothing exists, whereas removeDir takes a missing folder as done.
bool RVFileUtils::removeFileOrDir(const QString& path, QError** error)
{
    const QFileInfo info(path);
    // A link to a folder is removed as a file: emptying the folder it points to would destroy
    // data that lives elsewhere.
    if (info.isSymLink() || info.isFile())
        return removeFile(path, error);
    if (info.isDir())
        return removeDir(path, error);
    makePopUpError(
        error, QObject::tr("error while removing file or directory at: %1").arg(path), 16);
    return false;
}

// A failure does not end the loop, and no message is kept: the caller compares the result with the
// number of paths. Three paths of which one is missing give 2, and a path listed twice is counted
// once, because its second removal fails.
int RVFileUtils::removeFiles(const QStringList& paths)
{
    int removed = 0;
    for (const QString& path : paths) {
        if (removeFile(path, nullptr))
            ++removed;
    }
    return removed;
}

bool RVFileUtils::removeFilesInDirectory(
    const QString& folder, const QString& suffix, QDir::Filters filters, int* count, QError** error)
{
    QDir dir(folder);
    dir.setFilter(filters);
    const QFileInfoList entries = dir.entryInfoList();
    // An empty listing returns before count is written, so the caller gives its variable a
    // starting value.
    if (entries.isEmpty())
        return true;

    bool result = true;
    int removed = 0;
    for (const QFileInfo& entry : entries) {
        // Passes over entries that went away after the listing, and links whose target is missing,
        // for which exists() is false too.
        if (!entry.exists())
            continue;
        // The complete suffix starts at the first dot: archive.tar.gz has tar.gz, so a suffix of
        // gz does not match it. The suffix is given without a leading dot.
        if (!suffix.isEmpty()
            && QString::compare(entry.completeSuffix(), suffix, Qt::CaseInsensitive) != 0)
            continue;
        // This removes files, not folders. If the filters let a folder through, its removal fails
        // and the result is false, while the remaining entries are still tried.
        if (dir.remove(entry.fileName())) {
            ++removed;
            continue;
        }
        result = false;
        // the first failure of the loop is the one reported
        if (error && !*error)
            makePopUpError(
                error, QObject::tr("error while removing file: %1").arg(entry.fileName()), 14);
    }
    if (count)
        *count = removed;
    return result;
}

// Prepares the way for a copy or rename. A source without a name skips the source check, which
// copyDirectoryNested uses. With replace set the result is true even when the removal failed:
// QFile::copy and QFile::rename refuse an existing target, so copyFile and renameFile then report
// the failure themselves.
bool RVFileUtils::validateAndPrepareFilePaths(
    const QFile& source, const QString& target, bool replace, QError** error)
{
    if (!source.fileName().isEmpty() && !source.exists()) {
        makePopUpError(error,
            QObject::tr("The original file %1 does not exist: %2 (code %3).")
                .arg(source.fileName(), source.errorString())
                .arg(source.error()),
            2);
        return false;
    }

    QFileInfo targetInfo(target);
    QDir targetFolder(targetInfo.path());
    if (!targetFolder.exists())
        targetFolder.mkpath(QStringLiteral("."));

    if (replace) {
        if (error && *error)
            return true;
        while (targetInfo.exists()) {
            if (!removeFileOrDir(target, error))
                break;
            // Pending events of the application run here, so other slots may be called before the
            // copy or rename goes on.
            QCoreApplication::processEvents();
            // QFileInfo remembers its answers. Without the refresh exists() would stay true, and
            // the next round would fail with code 16 on a path that is already gone.
            targetInfo.refresh();
        }
        return true;
    }

    if (targetInfo.exists()) {
        makePopUpError(error,
            QObject::tr("%1: a file already exists with the same name and type.")
                .arg(targetInfo.fileName()),
            11);
        return false;
    }
    return true;
}

bool RVFileUtils::copyFile(const QUrl& source, const QUrl& target, bool replace, QError** error)
{
    QFile file(source.toString());
    const QString targetPath = target.toString();
    if (!validateAndPrepareFilePaths(file, targetPath, replace, error))
        return false;

    const QString sourceName = source.fileName(QUrl::FullyDecoded);
    const QString targetName = target.fileName(QUrl::FullyDecoded);
    if (!file.open(QIODevice::ReadOnly))
        makePopUpError(error,
            QObject::tr("Error copying %1 to %2 (code %3).")
                .arg(sourceName, targetName)
                .arg(file.error()),
            17);

    // QFile::copy closes the file opened above before it copies, and gives false when the target
    // exists.
    if (file.copy(targetPath))
        return true;
    makePopUpError(error,
        QObject::tr("Error copying %1 to %2 (code %3).")
            .arg(sourceName, targetName)
            .arg(file.error()),
        17);
    return false;
}

bool RVFileUtils::renameFile(const QUrl& source, const QUrl& target, bool replace, QError** error)
{
    const QString sourcePath = source.toString();
    QFile file(sourcePath);
    // A rename keeps the file's mode, so the rights added here go along to the new name.
    widenPermissions(sourcePath, kReadWriteAccess);
    const QString targetPath = target.toString();
    if (!validateAndPrepareFilePaths(file, targetPath, replace, error))
        return false;

    // Where the system cannot rename, for example across file systems, QFile falls back to copying
    // the file and removing the source.
    if (file.rename(targetPath))
        return true;
    makePopUpError(error,
        QObject::tr("%1: error renaming to %2: %3 (code %4).")
            .arg(sourcePath, target.fileName(QUrl::FullyDecoded), file.errorString())
            .arg(file.error()),
        13);
    return false;
}

// Walks the source tree and rebuilds it under target: with source /a/in and target /b/out,
// /a/in/sub/x.txt is copied to /b/out/sub/x.txt. The first failure ends the walk, and what was
// copied until then stays.
bool RVFileUtils::copyDirectoryNested(
    const QString& source, const QString& target, bool replace, bool openAccess, QError** error)
{
    const QFile nameless;
    if (!validateAndPrepareFilePaths(nameless, target, replace, error))
        return false;
    QDir(target).mkpath(QStringLiteral("."));

    // Linked folders are not entered, since FollowSymlinks is not given. As isDir() looks through
    // a link, such a link turns into an empty folder in the target.
    QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo entry = it.fileInfo();
        QString targetPath = path;
        targetPath.replace(source, target, Qt::CaseSensitive);

        if (entry.isDir()) {
            if (!QDir(targetPath).mkpath(QStringLiteral("."))) {
                makePopUpError(error,
                    QObject::tr("Error creating subdirectory %1 to %2 (code %3).")
                        .arg(entry.fileName(), QFileInfo(targetPath).fileName())
                        .arg(18),
                    18);
                return false;
            }
        } else if (entry.isFile()) {
            // QFile::copy does not overwrite, so a file already present at the target path ends
            // the copy with code 17.
            if (!QFile::copy(path, targetPath)) {
                makePopUpError(error,
                    QObject::tr("Error copying %1 to %2 (code %3).")
                        .arg(entry.fileName(), QFileInfo(targetPath).fileName())
                        .arg(17),
                    17);
                return false;
            }
            QFileDevice::Permissions permissions = modeOf(path);
            if (openAccess)
                permissions |= kOpenAccess;
            QFile::setPermissions(targetPath, permissions);
        }
    }
    return true;
}
