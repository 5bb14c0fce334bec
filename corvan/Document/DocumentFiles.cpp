/*
 * Compares, copies, renames and replaces files, and keeps backups in a folder that must not be
 * reached through a link. Writes outside that folder go through Replacement: new content grows in
 * a part file beside the target and takes its place only when complete. Writes into the backup
 * folder go through an RVFolder, which openBackupFolder must have opened first. Functions that
 * take a QError report through fail(), with a translated text and a code. Nothing is remembered
 * between calls, so each answer reflects the disk at the moment of the call.
 */
#include "DocumentFiles.h"

#include "CorvanLimits.h"
#include "RVFileUtils.h"
#include "RVFolder.h"
#include "RVSaveFileUtils.h"
#include "RVStringUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

namespace DocumentFiles {

namespace {

constexpr int kPopUpErrorType = 3;
// Bounds the memory of a copy or a comparison, whatever the file size: a copy holds one chunk at a
// time, a comparison two.
constexpr qint64 kCopyChunkSize = 64 * 1024;
// QSaveFile names its part file after the target with ".XXXXXX" put on.
constexpr int kSaveFilePartSuffixBytes = 7;
// Longest name a file written through QSaveFile may have.
constexpr int kSavedNameMaxBytes = CorvanLimits::kFileNameMaxBytes - kSaveFilePartSuffixBytes;
// Hexadecimal digits of the digest that keeps a shortened backup name unique.
constexpr int kNameDigestLength = 8;
// Links followed before giving up, as QSaveFile does.
constexpr int kMaxLinkDepth = 128;
constexpr qint64 kNanosecondsPerSecond = 1000000000;
// A session's folder and the sessions folder above it are never reached through a link.
constexpr int kBackupFolderUnlinkedNames = 2;

// Returns false every time, so that a caller can report the error and leave in one return
// statement.
bool fail(QError** error, const QString& message, int code)
{
    CorvanConstants::makeError(error, message, code, kPopUpErrorType);
    return false;
}

bool copyError(QError** error, const QString& sourcePath, const QString& targetPath,
    const QString& reason, int fileError)
{
    return fail(error,
        QObject::tr("Error copying %1 to %2: %3 (code %4).")
            .arg(QFileInfo(sourcePath).fileName(), QFileInfo(targetPath).fileName(), reason)
            .arg(fileError),
        17);
}

bool openFailure(QError** error, const QString& path, const QString& reason, int fileError)
{
    return fail(error,
        QObject::tr("Unable to open file for writing %1: %2 (code %3).")
            .arg(path, reason)
            .arg(fileError),
        6);
}

bool writeFailure(QError** error, const QString& path, qint64 total, qint64 written,
    const QString& reason, int fileError)
{
    return fail(error,
        QObject::tr("%1: write to file failed: total bytes %2, bytes written %3: %4 (code %5).")
            .arg(path)
            .arg(total)
            .arg(written)
            .arg(reason)
            .arg(fileError),
        7);
}

bool missingSource(QError** error, const QFile& source)
{
    return fail(error,
        QObject::tr("The original file %1 does not exist: %2 (code %3).")
            .arg(source.fileName(), source.errorString())
            .arg(source.error()),
        2);
}

// Name limits count bytes as encoded for the file system, not characters: in UTF-8 a name of 200
// accented letters can take 400 bytes.
int nameBytes(const QString& name)
{
    return QFile::encodeName(name).size();
}

// The file a write to path reaches: links followed to their end, as QSaveFile follows them.
QString finalPath(const QString& path)
{
    // A dangling link yields the path of its missing target, which a write then creates. If the
    // path is still a link after kMaxLinkDepth steps, as in a loop, it is given back unchanged.
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink() && depth < kMaxLinkDepth; ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// A name of its own beside target, short enough for QSaveFile's part file.
QString shortPartPath(const QString& target)
{
    // The tail is random and takes 14 bytes: "~", eight hexadecimal digits padded with zeros, and
    // ".part"; the number 0x1a2b gives "~00001a2b.part". The part stays in the target's own
    // folder, so the later rename does not cross file systems.
    const QFileInfo info(target);
    const QString tail
        = QStringLiteral("~%1.part")
              .arg(QRandomGenerator::global()->generate(), kNameDigestLength, 16, QLatin1Char('0'));
    return QDir(info.path())
        .filePath(RVFolder::fittedName(info.fileName(), tail, kSavedNameMaxBytes));
}

// Windows takes the wide string, so that no character is lost to a code page; elsewhere the path
// must have the same bytes that QFile uses, or the rename would look for another file.
std::filesystem::path nativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// An existing read-only target would refuse its replacement. Gives the permissions to restore
// once the replacement is done, or 0 when nothing was changed.
QFileDevice::Permissions widenForReplacement(const QString& path)
{
    // A missing file, a folder or a writable file is left as it is. Otherwise only the owner's
    // write bit is added, and the caller must hand the result to restorePermissions on every way
    // out.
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
using RVSaveFileUtils::writeAll;

} // namespace

// A URL without the file scheme is taken as text, so a bare path stored in a QUrl comes back as a
// path.
QString localPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

QUrl urlForLocalPath(const QString& path)
{
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

// Returns an empty string when localPath() would give back exactly the path that was chosen,
// otherwise the reason to show the user.
QString exactPathProblem(const QUrl& url)
{
    if (url.isEmpty())
        return QObject::tr("No file was chosen.");
    const QString inexact = QObject::tr("The file name cannot be read back exactly from its URL.");
    // An unescaped "#" or "?" in a name splits it: "/tmp/a#1.txt" parses as the path "/tmp/a" and
    // the fragment "1.txt", so the path alone would name another file.
    if (!url.isValid() || url.hasQuery() || url.hasFragment())
        return inexact;
    QString path;
    if (url.isLocalFile()) {
        path = url.toLocalFile();
    } else {
        path = url.toString();
        // toString() keeps some characters escaped: "/tmp/100%25" stays so, while its decoded path
        // is "/tmp/100%". The mismatch is refused, as is a URL with another scheme, whose text
        // holds more than its path.
        if (path != url.path(QUrl::FullyDecoded))
            return inexact;
    }
    if (!QDir::isAbsolutePath(path))
        return QObject::tr("The chosen location is not an absolute file path.");
    return QString();
}

// Both kinds of slash are refused on every platform, so a name accepted on one system does not
// turn into a path on another.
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

// The name must be a bare one: QDir::filePath() returns an absolute path unchanged, which would
// lose the folder of url.
QUrl siblingUrl(const QUrl& url, const QString& name)
{
    const QString path = localPath(url);
    if (path.isEmpty())
        return QUrl();
    return urlForLocalPath(QDir(QFileInfo(path).path()).filePath(name));
}

// When both exist, links are resolved, so a link and its target count as the same file, but two
// hard links do not. When either is missing, only the cleaned absolute paths can be compared:
// "/a/b/../c" equals "/a/c".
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

namespace {

// Compares from the current position of each file, so both must be open and stand at the start.
bool sameBytes(QFile& a, QFile& b)
{
    for (;;) {
        const QByteArray chunkA = a.read(kCopyChunkSize);
        const QByteArray chunkB = b.read(kCopyChunkSize);
        if (chunkA != chunkB)
            return false;
        // An empty chunk means the end of the file or a failed read; only the error state tells
        // them apart, and files that could not be read to the end must not pass as equal.
        if (chunkA.isEmpty())
            return a.error() == QFileDevice::NoError && b.error() == QFileDevice::NoError;
    }
}

} // namespace

bool haveSameContent(const QString& first, const QString& second)
{
    // Only plain files are read: opening a pipe would wait for a writer.
    const QFileInfo infoA(first);
    const QFileInfo infoB(second);
    // Different sizes settle the answer without opening either file.
    if (!infoA.isFile() || !infoB.isFile() || infoA.size() != infoB.size())
        return false;
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    return sameBytes(a, b);
}

// The first file must already be open for reading. It is rewound here, and its position afterwards
// is wherever the comparison stopped.
bool haveSameContent(QFile& first, const QString& second)
{
    const QFileInfo info(second);
    if (!info.isFile() || info.size() != first.size() || !first.seek(0))
        return false;
    QFile b(second);
    return b.open(QIODevice::ReadOnly) && sameBytes(first, b);
}

namespace {

// New content for a file, written beside it and put in its place once complete: through
// QSaveFile, or, for a name that leaves QSaveFile no room for its part file, through a QSaveFile
// of a short name beside it, renamed over the file once committed.
class Replacement
{
public:
    // A name of exactly kSavedNameMaxBytes still goes straight through QSaveFile; one byte more
    // selects the short part file. In the direct case m_file gets the path as given, because
    // QSaveFile follows links itself.
    Replacement(const QString& path, ReadOnlyTarget readOnly, MissingFolder missingFolder)
        : m_target(finalPath(path)),
          m_partPath(nameBytes(QFileInfo(m_target).fileName()) > kSavedNameMaxBytes
                  ? shortPartPath(m_target)
                  : QString()),
          m_file(m_partPath.isEmpty() ? path : m_partPath),
          m_readOnly(readOnly),
          m_missingFolder(missingFolder)
    {
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    bool open()
    {
        const QString folder = QFileInfo(m_target).path();
        if (m_missingFolder == MissingFolder::Make) {
            // The result is not checked here: if the folder could not be made, opening the part
            // file below fails and supplies the error.
            QDir().mkpath(folder);
        } else if (!QFileInfo(folder).isDir()) {
            m_errorText = QObject::tr("The folder %1 no longer exists").arg(folder);
            m_error = QFileDevice::OpenError;
            return false;
        }
        // QSaveFile refuses a target the user may not write; the short part file does the same.
        if (m_readOnly == ReadOnlyTarget::Replace)
            m_previousMode = widenForReplacement(m_target);
        // Looked up after the widening above, so that a target just made writable is accepted. The
        // test is needed only with a short part file, since QSaveFile then knows nothing of the
        // real target.
        const QFileInfo target(m_target);
        if (!m_partPath.isEmpty() && target.exists() && !target.isWritable()) {
            m_errorText = QObject::tr("Existing file %1 is not writable").arg(m_target);
            m_error = QFileDevice::WriteError;
            return false;
        }
        // Unbuffered: every write reaches the system, which then says why it failed.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return true;
        // Callers do not call cancel() on a replacement that failed to open, so the permissions
        // are put back here.
        restorePermissions(m_target, m_previousMode);
        return false;
    }

    QSaveFile& file() { return m_file; }

    // Takes up to two steps: QSaveFile completes its own file, then a short part file is renamed
    // over the target. Until the last of them succeeds the target keeps its old content.
    bool commit()
    {
        bool done = committed(m_file);
        if (done && !m_partPath.isEmpty()) {
            // The part is a new file with default permissions, so it takes those of the file it
            // replaces. They may still include the added write bit, which restorePermissions()
            // removes below.
            if (QFileInfo::exists(m_target))
                QFile::setPermissions(m_partPath, QFileInfo(m_target).permissions());
            std::error_code code;
            // std::filesystem::rename replaces an existing file, where QFile::rename would refuse.
            std::filesystem::rename(nativePath(m_partPath), nativePath(m_target), code);
            if (code) {
                m_errorText = QString::fromStdString(code.message());
                m_error = QFileDevice::RenameError;
                QFile::remove(m_partPath);
                done = false;
            }
        }
        // Runs after success and failure alike: m_target now names either the new file or the
        // untouched old one, and both must end with the original permissions.
        restorePermissions(m_target, m_previousMode);
        return done;
    }

    // Also called after a commit that failed; putting the same permissions back a second time
    // changes nothing.
    void cancel()
    {
        m_file.cancelWriting();
        restorePermissions(m_target, m_previousMode);
    }

    QString errorString() const
    {
        // m_errorText is set for failures found by this class, together with m_error; when it is
        // empty the error lies with QSaveFile.
        return m_errorText.isEmpty() ? m_file.errorString() : m_errorText;
    }
    int error() const { return m_errorText.isEmpty() ? int(m_file.error()) : int(m_error); }

private:
    // The order of these declarations matters: members are initialised in it, and the constructor
    // derives m_partPath from m_target and m_file from m_partPath.
    const QString m_target;
    const QString m_partPath;
    QSaveFile m_file;
    const ReadOnlyTarget m_readOnly;
    const MissingFolder m_missingFolder;
    // Zero unless open() widened the target's permissions, in which case it holds the ones to
    // restore.
    QFileDevice::Permissions m_previousMode;
    QString m_errorText;
    QFileDevice::FileError m_error = QFileDevice::NoError;
};

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& data, QError** error,
    ReadOnlyTarget readOnly, MissingFolder missingFolder)
{
    Replacement file(path, readOnly, missingFolder);
    if (!file.open())
        return openFailure(error, path, file.errorString(), file.error());
    const qint64 written = writeAll(file.file(), data.constData(), data.size());
    // The length is compared first, so a short write never reaches commit().
    if (written == data.size() && file.commit())
        return true;
    // Read before cancel(), because cancelWriting() sets an error of its own on the QSaveFile.
    const QString errorText = file.errorString();
    const int errorNumber = file.error();
    file.cancel();
    // The two counts show where it failed: 120 of 120 bytes written means that the commit failed,
    // fewer that a write did.
    return writeFailure(error, path, data.size(), written, errorText, errorNumber);
}

namespace {

// The source of a copy, a plain file (links followed), opened for reading.
bool openSource(QFile& source, const QString& targetPath, QError** error)
{
    const QString sourcePath = source.fileName();
    if (!source.exists())
        return missingSource(error, source);
    // Checked before opening, since opening a pipe could block. A missing source was reported just
    // above with a code of its own.
    if (!QFileInfo(sourcePath).isFile()) {
        return copyError(error, sourcePath, targetPath, QObject::tr("it is not a plain file"),
            QFileDevice::OpenError);
    }
    if (!source.open(QIODevice::ReadOnly))
        return copyError(error, sourcePath, targetPath, source.errorString(), source.error());
    return true;
}

} // namespace

bool copyFileAtomically(const QString& sourcePath, const QString& targetPath, QError** error,
    MissingFolder missingFolder)
{
    QFile source(sourcePath);
    if (!openSource(source, targetPath, error))
        return false;
    return copyFileAtomically(source, targetPath, error, missingFolder);
}

// The source must already be open for reading; it is copied from its start whatever its position,
// and stays open. A read-only target is replaced and keeps its permissions.
bool copyFileAtomically(
    QFile& source, const QString& targetPath, QError** error, MissingFolder missingFolder)
{
    const QString sourcePath = source.fileName();
    if (!source.seek(0))
        return copyError(error, sourcePath, targetPath, source.errorString(), source.error());
    Replacement copy(targetPath, ReadOnlyTarget::Replace, missingFolder);
    if (!copy.open())
        return copyError(error, sourcePath, targetPath, copy.errorString(), copy.error());
    bool complete = true;
    for (;;) {
        const QByteArray chunk = source.read(kCopyChunkSize);
        // Either the end of the source or a read error; the condition after the loop tells which,
        // before anything is committed, so a source cut short by an error does not replace the
        // target.
        if (chunk.isEmpty())
            break;
        if (writeAll(copy.file(), chunk.constData(), chunk.size()) != chunk.size()) {
            complete = false;
            break;
        }
    }
    if (complete && source.error() == QFileDevice::NoError && copy.commit())
        return true;
    const bool sourceFailed = source.error() != QFileDevice::NoError;
    // When reading failed, the copy usually has no error of its own to show, so the source's error
    // goes first.
    const int fileError = sourceFailed ? int(source.error()) : copy.error();
    const QString reason = sourceFailed ? source.errorString() : copy.errorString();
    copy.cancel();
    return copyError(error, sourcePath, targetPath, reason, fileError);
}

bool renameFile(const QString& sourcePath, const QString& targetPath, QError** error)
{
    QFile source(sourcePath);
    if (!source.exists())
        return missingSource(error, source);
    const QFileInfo target(targetPath);
    // exists() follows links and is false for a dangling one, so links are asked about separately;
    // otherwise the name would look free.
    if (target.exists() || target.isSymLink()) {
        return fail(error,
            QObject::tr("%1: a file already exists with the same name and type.")
                .arg(target.fileName()),
            11);
    }
    QDir().mkpath(target.path());
    // QFile::rename() does not overwrite, so a file that appeared at the target since the check
    // above is kept and the call fails.
    if (source.rename(targetPath))
        return true;
    return fail(error,
        QObject::tr("%1: error renaming to %2: %3 (code %4).")
            .arg(sourcePath, target.fileName(), source.errorString())
            .arg(source.error()),
        13);
}

// The result depends only on the arguments, so the backup of a given file is found again under the
// same name. A name that fits is used whole; a longer one is shortened and marked with a digest.
QString backupFileName(const QString& fileName, const QString& suffix)
{
    const QString name = RVStringUtils::stringWithExtension(fileName, suffix);
    if (nameBytes(name) <= kSavedNameMaxBytes)
        return name;
    QString stem = fileName;
    // Without this the slash would become part of the backup name.
    if (stem.endsWith(QLatin1Char('/')))
        stem.chop(1);
    // Hashes the whole name, not the shortened one, so that long names differing only in the part
    // cut off still get different backups. With the suffix "bak" the tail takes 13 bytes: "~",
    // eight digits and ".bak".
    const QByteArray digest
        = QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString tail
        = QStringLiteral("~%1.%2").arg(QString::fromLatin1(digest.left(kNameDigestLength)), suffix);
    return RVFolder::fittedName(stem, tail, kSavedNameMaxBytes);
}

// True only for a direct child: with the folder "/b/s", "/b/s/f" is in it and "/b/s/t/f" is not.
// The paths are compared as text, without resolving links.
bool isInFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    return QDir::cleanPath(QFileInfo(path).absolutePath())
        == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString linkOnBackupPath(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    // cleanPath() drops a trailing slash; with one left, session.path() would give the session
    // folder again instead of the folder above it.
    const QFileInfo session(QDir::cleanPath(folder));
    if (session.isSymLink())
        return session.filePath();
    const QFileInfo sessions(session.path());
    if (sessions.isSymLink())
        return sessions.filePath();
    return QString();
}

bool isBelowFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // The added slash keeps a sibling with the same beginning out: "/b/s2/f" is not below "/b/s".
    // The folder is not below itself either.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath())
        .startsWith(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/'));
}

// Walks up from the path and returns the first link met, or an empty string. For "/b/s/t/f" below
// "/b/s" it looks at "/b/s/t/f" and "/b/s/t", and stops before the folder itself, which
// linkOnBackupPath() covers.
QString linkBelowFolder(const QString& path, const QString& folder)
{
    if (!isBelowFolder(path, folder))
        return QString();
    const QString top = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (current.size() > top.size()) {
        if (QFileInfo(current).isSymLink())
            return current;
        current = QFileInfo(current).path();
    }
    return QString();
}

QString linkedBackupFolderText(const QString& path)
{
    return QObject::tr("%1 is a link: no backup is read, written or removed through it.").arg(path);
}

bool openBackupFolder(
    RVFolder* folder, const QString& path, MissingFolder missingFolder, QError** error)
{
    // Without a backup folder the files would fall in the working folder.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return fail(error, QObject::tr("No backup directory."), 3);
    // Looked for before mkpath(), which would otherwise create folders through the link.
    const QString link = linkOnBackupPath(path);
    if (!link.isEmpty())
        return fail(error, linkedBackupFolderText(link), 3);
    if (missingFolder == MissingFolder::Make && !QFileInfo(path).isDir())
        QDir().mkpath(path);
    // A link that took the place of either folder since the look above is refused all the same.
    if (folder->open(path, kBackupFolderUnlinkedNames))
        return true;
    // This second look only chooses the message; the folder has already been refused.
    const QString linked = linkOnBackupPath(path);
    return fail(
        error, linked.isEmpty() ? folder->errorString() : linkedBackupFolderText(linked), 3);
}

bool copyIntoFolder(
    const QString& sourcePath, const RVFolder& folder, const QString& name, QError** error)
{
    // Used for the error texts only; the file itself is written by name through the opened folder.
    const QString targetPath = folder.filePath(name);
    QFile source(sourcePath);
    if (!openSource(source, targetPath, error))
        return false;
    QString reason;
    if (folder.replaceFile(name, &source, RVFolder::Occupied::Replace, &reason))
        return true;
    return copyError(error, sourcePath, targetPath, reason, QFileDevice::WriteError);
}

bool writeIntoFolder(
    const RVFolder& folder, const QString& name, const QByteArray& data, QError** error)
{
    const QString path = folder.filePath(name);
    QString reason;
    // As a write in place would, a file the user may not write is not replaced.
    if (folder.isReadOnlyFile(name))
        reason = QObject::tr("Existing file %1 is not writable").arg(path);
    QFile part;
    QString partName;
    // A reason already set by the read-only check short-circuits this condition, so no part file
    // is created for a refused target.
    if (!reason.isEmpty() || !folder.createPart(name, &part, &partName, &reason))
        return openFailure(error, path, reason, QFileDevice::OpenError);
    const qint64 written = writeAll(part, data.constData(), data.size());
    if (written == data.size()
        && folder.commitPart(&part, partName, name, RVFolder::Occupied::Replace, &reason))
        return true;
    if (written != data.size()) {
        // Taken before the part is discarded. When the write was complete but commitPart() failed,
        // the reason is the one it gave.
        reason = part.errorString();
        folder.discardPart(&part, partName);
    }
    return writeFailure(error, path, data.size(), written, reason, QFileDevice::WriteError);
}

// A file directly in the backup folder is opened by name through the checked folder. Any other
// path is opened directly, after a deeper one below that folder has been searched for links; a
// path outside it is not searched.
bool openBackupForReading(
    const QString& path, const QString& backupFolder, QFile* file, QString* reason)
{
    if (isInFolder(path, backupFolder)) {
        RVFolder folder;
        QError* error = nullptr;
        const bool opened = openBackupFolder(&folder, backupFolder, MissingFolder::Refuse, &error);
        *reason = error ? error->message : QString();
        // The error object was made for this call alone: its message has been copied to the
        // reason, and it must be freed here. It is null when the folder opened.
        delete error;
        return opened
            && folder.openFile(QFileInfo(path).fileName(), QIODevice::ReadOnly, file, reason)
            == RVFolder::Outcome::Done;
    }
    *reason = linkBelowFolder(path, backupFolder);
    if (!reason->isEmpty()) {
        *reason = QObject::tr("%1 is a link").arg(*reason);
        return false;
    }
    return RVFolder::openFileAt(path, QIODevice::ReadOnly, file, reason) == RVFolder::Outcome::Done;
}

bool copyIntoBackupFolder(const QString& sourcePath, const QString& targetPath,
    const QString& folder, QError** error, MissingFolder missingFolder)
{
    // An empty folder passes this test on purpose of the next step: openBackupFolder() refuses it
    // with its own message. For others the test ensures that using only the file name below still
    // leads to targetPath.
    if (!folder.isEmpty() && !isInFolder(targetPath, folder)) {
        return fail(
            error, QObject::tr("%1 is not in the backup folder %2").arg(targetPath, folder), 3);
    }
    RVFolder opened;
    if (!openBackupFolder(&opened, folder, missingFolder, error))
        return false;
    return copyIntoFolder(sourcePath, opened, QFileInfo(targetPath).fileName(), error);
}

FileStamp fileStamp(const QString& path)
{
    if (path.isEmpty())
        return {};
#ifdef Q_OS_LINUX
    struct stat status = {};
    // stat() follows links, so the stamp is that of the file a link leads to.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // Seconds are widened to 64 bits before multiplying, so the product does not overflow a
    // narrower type: 5 s and 20 ns give 5000000020.
    return {qint64(status.st_mtim.tv_sec) * kNanosecondsPerSecond + qint64(status.st_mtim.tv_nsec),
        qint64(status.st_size)};
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // Milliseconds are scaled to the same unit: 5002 ms give 5002000000. Two changes within one
    // millisecond that leave the size equal give the same stamp here.
    return {info.lastModified().toMSecsSinceEpoch() * (kNanosecondsPerSecond / 1000), info.size()};
#endif
}

} // namespace DocumentFiles
