/*
 * Works on the files of one folder, which on Unix is held open as a descriptor, so that names are
 * looked up in that very folder even if its path later leads elsewhere. open() has to succeed
 * before the methods that take a bare name are used. Contents are replaced in steps: createPart
 * makes a new file beside the target, the data is written to it, and commitPart moves it onto the
 * name or discardPart drops it. The static methods take whole paths and share the same checks. On
 * other systems everything goes by path, and the descriptor merely marks the folder as open.
 */
#include "RVFolder.h"

#include "CorvanLimits.h"
#include "RVSaveFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Bounds the memory replaceFile needs for a source of unknown length.
constexpr qint64 kCopyChunkBytes = 64 * 1024;
// A part file's name is its target's with a dot and this many random characters put on; a
// target whose name leaves no room for them gets a short part name of its own.
constexpr int kPartTagLength = 6;
// Ends the search for a free name, so that createPart cannot loop forever.
constexpr int kPartCreateAttempts = 100;

QString linkText(const QString& path)
{
    return QObject::tr("%1 is a link").arg(path);
}

QString systemText(const QString& path, int error)
{
    return QObject::tr("%1: %2").arg(path, qt_error_string(error));
}

#ifdef Q_OS_UNIX
// Makes the folder at path, and the folders missing above it first: 0, or the system's error
// with the folder it refused in refused. A name that something already takes counts as made.
int makeFolder(const QByteArray& path, QByteArray* refused)
{
    if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    // Saved at once, because the calls that follow may change errno.
    int error = errno;
    const int slash = path.lastIndexOf('/');
    // With only /a present, making /a/b/c fails with ENOENT, the recursive call makes /a/b, and
    // the second mkdir makes c. The test on slash ends the recursion at the root and at a relative
    // name without a folder. An error from deeper down is returned without touching refused, which
    // then names the folder that really failed.
    if (error == ENOENT && slash > 0) {
        error = makeFolder(path.left(slash), refused);
        if (error != 0)
            return error;
        // EEXIST is accepted again here, since another process may have made the folder in the
        // meantime.
        if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
            return 0;
        error = errno;
    }
    *refused = path;
    return error;
}
#endif

// The array's size counts the terminating null, hence the minus one: 62 characters are left, and
// bounded() gives 0 to 61.
QString randomTag(int length)
{
    static const char kAlphabet[]
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < length; ++i)
        tag += QLatin1Char(
            kAlphabet[QRandomGenerator::global()->bounded(int(sizeof(kAlphabet) - 1))]);
    return tag;
}

QString partNameFor(const QString& name)
{
    const QString tag = randomTag(kPartTagLength);
    const QString plain = name + QLatin1Char('.') + tag;
    // The limit counts encoded bytes, not characters, as a letter outside ASCII can take several.
    // The plain form adds 7 bytes to the name; the fitted one shortens the name and puts a 12-byte
    // tail after it.
    if (QFile::encodeName(plain).size() <= CorvanLimits::kFileNameMaxBytes)
        return plain;
    return RVFolder::fittedName(
        name, QStringLiteral("~%1.part").arg(tag), CorvanLimits::kFileNameMaxBytes);
}

#ifdef Q_OS_UNIX

QByteArray encoded(const QString& name)
{
    return QFile::encodeName(name);
}

// An empty text means there is nothing against using the file. Links are tested first to get a
// message of their own. A count other than one refuses files with further names, because writing
// to them would change those too, and also an open file whose last name was removed.
QString refusalOf(const struct stat& status, const QString& path)
{
    if (S_ISLNK(status.st_mode))
        return linkText(path);
    if (!S_ISREG(status.st_mode))
        return QObject::tr("%1 is not a regular file").arg(path);
    if (status.st_nlink != 1) {
        return QObject::tr("%1 has %2 names (hard links): it is another file's too")
            .arg(path)
            .arg(qulonglong(status.st_nlink));
    }
    return QString();
}

QString refusalOfEntry(int folder, const QString& name, const QString& path)
{
    struct stat status = {};
    // A name that cannot be looked up gives an empty text, since there is nothing to refuse. An
    // empty result is therefore no proof that the file exists.
    if (::fstatat(folder, encoded(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return QString();
    return refusalOf(status, path);
}

// The regular file of one name at name in folder, not followed through a link.
bool entryAt(int folder, const QByteArray& name, RVFolder::FileEntry* entry)
{
    struct stat status = {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
        || !refusalOf(status, QString()).isEmpty())
        return false;
    entry->name = QFile::decodeName(name);
    entry->size = qint64(status.st_size);
    // Seconds and nanoseconds are brought to milliseconds: 5 s and 250000000 ns give 5250.
    entry->modified = QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000);
    return true;
}

// The names in the folder but "." and "..", read through a descriptor of its own. False when it
// cannot be read.
bool namesIn(int folder, QList<QByteArray>* names)
{
    // closedir() also closes the descriptor under it, so the listing gets a duplicate and the
    // caller's stays open. The two share one reading position, which is why the listing is rewound
    // before it is read; otherwise a second listing would start where the first ended.
    const int listing = ::dup(folder);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        // fdopendir() takes over the descriptor only when it succeeds, so after a failure it is
        // closed here.
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names->append(name);
    }
    ::closedir(dir);
    return true;
}

// Declared ahead because removeEntryAt and removeEntriesIn call each other, one level of folders
// at a time.
bool removeEntriesIn(int folder);

// A folder is emptied through a descriptor opened without following a link, then removed.
bool removeEntryAt(int folder, const QByteArray& name)
{
    struct stat status = {};
    // A name that is already gone counts as removed, for instance when another process was faster.
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    // unlinkat() removes a link itself, so what the link points to is left alone.
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(folder, name.constData(), 0) == 0;
    // The name may have become a link since the check above; O_NOFOLLOW then makes the open fail
    // instead of emptying another folder.
    const int inner
        = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0)
        return false;
    const bool emptied = removeEntriesIn(inner);
    ::close(inner);
    // The folder's removal is tried even when some entries failed, but success needs both results.
    return ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 && emptied;
}

bool removeEntriesIn(int folder)
{
    QList<QByteArray> names;
    // The names are gathered completely before the first removal, so the folder does not change
    // while it is being read.
    if (!namesIn(folder, &names))
        return false;
    bool removed = true;
    for (const QByteArray& name : qAsConst(names))
        removed = removeEntryAt(folder, name) && removed;
    return removed;
}

// Missing is kept apart because RVFileUtils::removeDir takes it as success. Opening a link with
// O_DIRECTORY and O_NOFOLLOW may give ELOOP or ENOTDIR depending on the system, so both mean
// Refused.
RVFolder::OpenFailure openFailureOf(int error)
{
    switch (error) {
    case ENOENT:
        return RVFolder::OpenFailure::Missing;
    case ELOOP:
    case ENOTDIR:
        return RVFolder::OpenFailure::Refused;
    default:
        return RVFolder::OpenFailure::Failed;
    }
}

// Opens first and then examines what was opened through its descriptor, so a name exchanged
// between check and use makes no difference. On Done, file owns the descriptor and closes it; on
// the other outcomes the descriptor is closed here and reason is set.
RVFolder::Outcome openAt(int folder, const QString& name, const QString& path,
    QIODevice::OpenMode mode, QFile* file, QString* reason)
{
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    // Non-blocking: a pipe at the name must not hold the caller. A regular file never blocks.
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // A mode that includes WriteOnly adds to the end of the file and creates it when missing. What
    // was in the file stays, as nothing truncates it.
    flags |= writing ? (O_WRONLY | O_APPEND | O_CREAT) : O_RDONLY;
    const int descriptor = ::openat(folder, encoded(name).constData(), flags, 0666);
    if (descriptor < 0) {
        const int error = errno;
        // The plain system error for a link would say little, so the name is looked at once more
        // to give the clearer text and the Refused outcome. errno is saved before that, since the
        // lookup may change it.
        const QString refused = refusalOfEntry(folder, name, path);
        if (!refused.isEmpty()) {
            *reason = refused;
            return RVFolder::Outcome::Refused;
        }
        *reason = systemText(path, error);
        return RVFolder::Outcome::Failed;
    }
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0) {
        *reason = systemText(path, errno);
        ::close(descriptor);
        return RVFolder::Outcome::Failed;
    }
    const QString refused = refusalOf(status, path);
    if (!refused.isEmpty()) {
        *reason = refused;
        ::close(descriptor);
        return RVFolder::Outcome::Refused;
    }
    file->setFileName(path);
    // QFile closes the descriptor only after it has taken it over, so a failed open leaves that to
    // this function.
    if (!file->open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        *reason = systemText(path, EBADF);
        ::close(descriptor);
        return RVFolder::Outcome::Failed;
    }
    return RVFolder::Outcome::Done;
}

#endif

} // namespace

// Cuts characters from the end of name until name and tail fit together. With 10 bytes allowed and
// a tail of 4, abcdefgh is cut to abcdef. When the tail alone fills the limit, the tail is all
// that is returned, even if it is longer.
QString RVFolder::fittedName(const QString& name, const QString& tail, int maxBytes)
{
    const int room = maxBytes - QFile::encodeName(tail).size();
    QString kept = name;
    // A character stored as a surrogate pair goes as a whole, so that no half of one is left to
    // encode.
    while (!kept.isEmpty() && QFile::encodeName(kept).size() > room)
        kept.chop(kept.size() > 1 && kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
    return kept + tail;
}

RVFolder::~RVFolder()
{
    close();
}

// May be called repeatedly, as the descriptor is set to -1 afterwards; open() starts with it, so
// one object can be used for several folders in turn.
void RVFolder::close()
{
#ifdef Q_OS_UNIX
    if (m_descriptor >= 0)
        ::close(m_descriptor);
#endif
    m_descriptor = -1;
}

// On Unix the result serves for messages and as the QFile's name, while the file calls themselves
// go through the descriptor.
QString RVFolder::filePath(const QString& name) const
{
    return m_path + QLatin1Char('/') + name;
}

// The last unlinkedNames names of the path must be real folders, not links; links further up are
// followed. For /data/a/b and 2, the loop leaves /data as top and a, b as names. On failure the
// object stays closed, and m_openFailure and m_error tell why.
bool RVFolder::open(const QString& path, int unlinkedNames)
{
    close();
    m_error.clear();
    m_openFailure = OpenFailure::None;
    m_path = QDir::cleanPath(path);
    QString top = m_path;
    QStringList names;
    for (int i = 0; i < unlinkedNames; ++i) {
        const QFileInfo info(top);
        // The root has no file name, so a count larger than the path's depth stops there.
        if (info.fileName().isEmpty())
            break;
        names.prepend(info.fileName());
        top = info.path();
    }
#ifdef Q_OS_UNIX
    int descriptor = ::open(encoded(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        m_openFailure = openFailureOf(errno);
        m_error = systemText(top, errno);
        return false;
    }
    QString reached = top;
    for (const QString& name : qAsConst(names)) {
        reached
            = reached == QLatin1String("/") ? reached + name : reached + QLatin1Char('/') + name;
        // Each name is opened relative to the folder before it, whose descriptor is closed right
        // after. A path changed during the walk therefore cannot redirect the steps already taken.
        const int next = ::openat(
            descriptor, encoded(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        struct stat status = {};
        // The error code alone does not tell a link from another non-folder, so the name is looked
        // up while the parent's descriptor is still open.
        const bool isLink = next < 0
            && ::fstatat(descriptor, encoded(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(status.st_mode);
        ::close(descriptor);
        if (next < 0) {
            m_openFailure = isLink ? OpenFailure::Refused : openFailureOf(error);
            m_error = isLink ? linkText(reached) : systemText(reached, error);
            return false;
        }
        descriptor = next;
    }
    m_descriptor = descriptor;
    return true;
#else
    QString reached = top;
    for (const QString& name : qAsConst(names)) {
        reached = QDir(reached).filePath(name);
        if (QFileInfo(reached).isSymLink()) {
            m_openFailure = OpenFailure::Refused;
            m_error = linkText(reached);
            return false;
        }
    }
    if (!QFileInfo(m_path).isDir()) {
        m_openFailure = QFileInfo::exists(m_path) ? OpenFailure::Refused : OpenFailure::Missing;
        m_error = QObject::tr("%1 is not a folder").arg(m_path);
        return false;
    }
    // Any value but -1 will do as the mark of an open folder here; it is no real descriptor, and
    // close() does not pass it to the system.
    m_descriptor = 0;
    return true;
#endif
}

bool RVFolder::isStillAtPath() const
{
    if (!isOpen())
        return false;
#ifdef Q_OS_UNIX
    struct stat opened = {};
    struct stat atPath = {};
    // Device and inode together identify a folder. A folder that was moved away, or replaced by a
    // new one of the same name, gives false; so does a link put at the path, because lstat() does
    // not follow it.
    return ::fstat(m_descriptor, &opened) == 0 && ::lstat(encoded(m_path).constData(), &atPath) == 0
        && S_ISDIR(atPath.st_mode) && opened.st_dev == atPath.st_dev
        && opened.st_ino == atPath.st_ino;
#else
    // Without a descriptor this can tell that a real folder is there, but not that it is the same
    // one.
    const QFileInfo info(m_path);
    return info.isDir() && !info.isSymLink();
#endif
}

QString RVFolder::refusal(const QString& name) const
{
#ifdef Q_OS_UNIX
    return refusalOfEntry(m_descriptor, name, filePath(name));
#else
    return refusalAt(filePath(name));
#endif
}

bool RVFolder::exists(const QString& name) const
{
#ifdef Q_OS_UNIX
    struct stat status = {};
    return ::fstatat(m_descriptor, encoded(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
#else
    const QFileInfo info(filePath(name));
    // QFileInfo::exists() looks through links, so the second test is needed for a link whose
    // target is missing. The name is taken in that case too.
    return info.exists() || info.isSymLink();
#endif
}

bool RVFolder::isReadOnlyFile(const QString& name) const
{
#ifdef Q_OS_UNIX
    struct stat status = {};
    if (::fstatat(m_descriptor, encoded(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(status.st_mode))
        return false;
    // AT_EACCESS asks for the effective user, whose rights count when the file is opened. Only
    // EACCES means read-only here; another reason, such as a file system mounted read-only, gives
    // false.
    return ::faccessat(m_descriptor, encoded(name).constData(), W_OK, AT_EACCESS) != 0
        && errno == EACCES;
#else
    const QFileInfo info(filePath(name));
    return info.isFile() && !info.isSymLink() && !info.isWritable();
#endif
}

bool RVFolder::regularFiles(QList<FileEntry>* entries) const
{
#ifdef Q_OS_UNIX
    QList<QByteArray> names;
    if (!namesIn(m_descriptor, &names))
        return false;
    for (const QByteArray& name : qAsConst(names)) {
        FileEntry entry;
        // Links, folders, files with several names and entries that have just vanished are left
        // out silently. Found files are added to the list, which is not cleared first.
        if (entryAt(m_descriptor, name, &entry))
            entries->append(entry);
    }
    return true;
#else
    const QDir folder(m_path);
    if (!folder.isReadable())
        return false;
    const QFileInfoList found = folder.entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& info : found) {
        if (info.isFile())
            entries->append({info.fileName(), info.size(), info.lastModified()});
    }
    return true;
#endif
}

RVFolder::Outcome RVFolder::openFile(
    const QString& name, QIODevice::OpenMode mode, QFile* file, QString* reason) const
{
#ifdef Q_OS_UNIX
    return openAt(m_descriptor, name, filePath(name), mode, file, reason);
#else
    return openFileAt(filePath(name), mode, file, reason);
#endif
}

// On success file is open for writing and partName holds its name; the caller then has to finish
// with commitPart or discardPart, or the part stays behind in the folder.
bool RVFolder::createPart(
    const QString& name, QFile* file, QString* partName, QString* reason) const
{
    for (int attempt = 0; attempt < kPartCreateAttempts; ++attempt) {
        const QString part = partNameFor(name);
#ifdef Q_OS_UNIX
        // O_EXCL makes the test for a free name and the creation one step, so an existing file is
        // not overwritten. A taken name leads to another random tag, while any other error would
        // come back with every tag and ends the search.
        const int descriptor = ::openat(m_descriptor, encoded(part).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            *reason = systemText(filePath(part), errno);
            return false;
        }
        file->setFileName(filePath(part));
        // Unbuffered: a write the system cuts short (a full disk, the file-size limit) fails at
        // once, and the next one says why.
        if (!file->open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            ::unlinkat(m_descriptor, encoded(part).constData(), 0);
            *reason = systemText(filePath(part), EBADF);
            return false;
        }
#else
        file->setFileName(filePath(part));
        // A taken name is skipped here so that the loop goes on; NewOnly still refuses one that
        // appears just before the open.
        if (file->exists())
            continue;
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            *reason = QObject::tr("%1: %2").arg(filePath(part), file->errorString());
            return false;
        }
#endif
        *partName = part;
        return true;
    }
    *reason = QObject::tr("No free name for a file beside %1").arg(filePath(name));
    return false;
}

void RVFolder::discardPart(QFile* file, const QString& partName) const
{
    // Closed first, since Windows does not remove a file that is open in this way. Closing a file
    // that is already closed does nothing, so commitPart can come here after its own close.
    file->close();
#ifdef Q_OS_UNIX
    ::unlinkat(m_descriptor, encoded(partName).constData(), 0);
#else
    QFile::remove(filePath(partName));
#endif
}

// Puts the finished part in the place of name. When it returns, file is closed and the part has
// either taken the name or been removed, so the caller must not discard it again.
bool RVFolder::commitPart(QFile* file, const QString& partName, const QString& name,
    Occupied occupied, QString* reason) const
{
    const auto fail = [&](const QString& text) {
        *reason = text;
        // The text was built before this call, so errno and errorString() were read before closing
        // and unlinking could change them.
        discardPart(file, partName);
        return false;
    };
    // error() also catches an earlier failed write that the caller did not act on, so that an
    // incomplete part does not take the name.
    if (!file->flush() || file->error() != QFileDevice::NoError)
        return fail(QObject::tr("%1: %2").arg(filePath(partName), file->errorString()));
    // With another value of occupied the refused entry is replaced as a name: a link gives way to
    // the new file, and its target stays as it is.
    const QString refused = refusal(name);
    if (!refused.isEmpty() && occupied == Occupied::Refuse)
        return fail(refused);
#ifdef Q_OS_UNIX
    // A write that the system has only cached may still fail; the part must be whole before it
    // takes the name.
    if (::fdatasync(file->handle()) != 0)
        return fail(systemText(filePath(partName), errno));
    // The new file takes over the permission bits of the plain file it replaces; the mask drops
    // the file type from st_mode. Where there is no such file, or it is a refused one, the part
    // keeps the mode it was created with.
    struct stat target = {};
    if (refused.isEmpty()
        && ::fstatat(m_descriptor, encoded(name).constData(), &target, AT_SYMLINK_NOFOLLOW) == 0)
        ::fchmod(file->handle(), target.st_mode & 07777);
    file->close();
    // renameat() swaps the name in one step, so a reader finds either the whole old file or the
    // whole new one. Over a folder it fails, and the part is discarded.
    if (::renameat(
            m_descriptor, encoded(partName).constData(), m_descriptor, encoded(name).constData())
        != 0)
        return fail(systemText(filePath(name), errno));
#else
    file->close();
    const QString path = filePath(name);
    if (!refused.isEmpty() || QFileInfo::exists(path)) {
        // The rights are read from the old file, so they are copied before it is removed. The
        // removal itself is needed because QFile::rename does not replace an existing file.
        if (refused.isEmpty())
            QFile::setPermissions(filePath(partName), QFileInfo(path).permissions());
        QFile::remove(path);
    }
    if (!QFile::rename(filePath(partName), path))
        return fail(QObject::tr("%1 could not be replaced").arg(path));
#endif
    return true;
}

// The source must be open for reading and is copied from its current position to its end. Of
// 150000 bytes, two chunks of 65536 and one of 18928 are written before the part takes the name.
bool RVFolder::replaceFile(
    const QString& name, QFileDevice* source, Occupied occupied, QString* reason) const
{
    QFile part;
    QString partName;
    if (!createPart(name, &part, &partName, reason))
        return false;
    for (;;) {
        const QByteArray chunk = source->read(kCopyChunkBytes);
        if (chunk.isEmpty())
            break;
        if (RVSaveFileUtils::writeAll(part, chunk.constData(), chunk.size()) != chunk.size()) {
            *reason = QObject::tr("%1: %2").arg(filePath(partName), part.errorString());
            discardPart(&part, partName);
            return false;
        }
    }
    // An empty chunk ends the loop both at the end of the data and on a read error. Without this
    // test a half-read source would replace the target.
    if (source->error() != QFileDevice::NoError) {
        *reason = source->errorString();
        discardPart(&part, partName);
        return false;
    }
    return commitPart(&part, partName, name, occupied, reason);
}

bool RVFolder::replaceFile(
    const QString& name, const QByteArray& data, Occupied occupied, QString* reason) const
{
    QFile part;
    QString partName;
    if (!createPart(name, &part, &partName, reason))
        return false;
    if (RVSaveFileUtils::writeAll(part, data.constData(), data.size()) != data.size()) {
        *reason = QObject::tr("%1: %2").arg(filePath(partName), part.errorString());
        discardPart(&part, partName);
        return false;
    }
    return commitPart(&part, partName, name, occupied, reason);
}

// An existing file at to is replaced on either branch; renameat() does it by itself, while
// QFile::rename needs the name to be free first. Links are not refused here: on Unix the link
// itself gets the new name.
bool RVFolder::rename(const QString& from, const QString& to, QString* reason) const
{
#ifdef Q_OS_UNIX
    if (::renameat(m_descriptor, encoded(from).constData(), m_descriptor, encoded(to).constData())
        == 0)
        return true;
    *reason = systemText(filePath(from), errno);
    return false;
#else
    QFile::remove(filePath(to));
    if (QFile::rename(filePath(from), filePath(to)))
        return true;
    *reason = QObject::tr("%1 could not be renamed").arg(filePath(from));
    return false;
#endif
}

// Meant for files and links: a folder is not removed, and unlike in removeEntries a missing name
// is a failure.
bool RVFolder::remove(const QString& name, QString* reason) const
{
#ifdef Q_OS_UNIX
    if (::unlinkat(m_descriptor, encoded(name).constData(), 0) == 0)
        return true;
    *reason = systemText(filePath(name), errno);
    return false;
#else
    if (QFile::remove(filePath(name)))
        return true;
    *reason = QObject::tr("%1 could not be removed").arg(filePath(name));
    return false;
#endif
}

// Empties the folder but leaves the folder itself, which RVFileUtils::removeDir removes afterwards
// by path. A failing entry does not stop the others.
bool RVFolder::removeEntries() const
{
#ifdef Q_OS_UNIX
    return removeEntriesIn(m_descriptor);
#else
    const QFileInfoList found = QDir(m_path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool removed = true;
    for (const QFileInfo& info : found) {
        // A link to a folder is removed as a file, because removeRecursively() would be pointed at
        // the contents behind it.
        const bool gone = info.isDir() && !info.isSymLink()
            ? QDir(info.filePath()).removeRecursively()
            : QFile::remove(info.filePath());
        removed = gone && removed;
    }
    return removed;
#endif
}

// Returns an empty text on success and the reason otherwise. The path is made absolute first, so
// that the climb to missing parents ends at the root.
QString RVFolder::makePath(const QString& path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_UNIX
    QByteArray refused;
    const int error = makeFolder(QFile::encodeName(folder), &refused);
    if (error == 0)
        return QString();
    return systemText(QFile::decodeName(refused), error);
#else
    // Something already at the path counts as made, matching how EEXIST is taken on Unix.
    if (QDir().mkpath(folder) || QFileInfo::exists(folder))
        return QString();
    return QObject::tr("%1 cannot be made").arg(folder);
#endif
}

QString RVFolder::refusalAt(const QString& path)
{
#ifdef Q_OS_UNIX
    // AT_FDCWD resolves a relative path from the current folder. The link test concerns the last
    // name alone; links in the folders above it are followed.
    return refusalOfEntry(AT_FDCWD, path, path);
#else
    const QFileInfo info(path);
    if (info.isSymLink())
        return linkText(path);
    if (info.exists() && !info.isFile())
        return QObject::tr("%1 is not a regular file").arg(path);
    return QString();
#endif
}

RVFolder::Outcome RVFolder::openFileAt(
    const QString& path, QIODevice::OpenMode mode, QFile* file, QString* reason)
{
#ifdef Q_OS_UNIX
    return openAt(AT_FDCWD, path, path, mode, file, reason);
#else
    const QString refused = refusalAt(path);
    if (!refused.isEmpty()) {
        *reason = refused;
        return Outcome::Refused;
    }
    file->setFileName(path);
    // Append keeps what the file already holds, as O_APPEND does on Unix; WriteOnly by itself
    // would truncate it.
    const QIODevice::OpenMode opening
        = mode.testFlag(QIODevice::WriteOnly) ? (mode | QIODevice::Append) : mode;
    if (file->open(opening))
        return Outcome::Done;
    *reason = QObject::tr("%1: %2").arg(path, file->errorString());
    return Outcome::Failed;
#endif
}

bool RVFolder::regularFileAt(const QString& path, FileEntry* entry)
{
#ifdef Q_OS_UNIX
    if (!entryAt(AT_FDCWD, encoded(path), entry))
        return false;
    // entryAt stored the whole path as the name, because that is what it was given, so it is cut
    // down to the file's own name.
    entry->name = QFileInfo(path).fileName();
    return true;
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return false;
    *entry = {info.fileName(), info.size(), info.lastModified()};
    return true;
#endif
}
