#pragma once

#include "CorvanConstants.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class QFile;
class RVFolder;

// File steps shared by the documents and their backup copies. Internal to the library.
//
// Document URLs come in two forms: local-file URLs ("file:///…", made here with
// QUrl::fromLocalFile, exact for every name) and URLs made from a path string, whose string form
// is the path. A path is taken back from either form with localPath.
namespace DocumentFiles {

using QError = CorvanConstants::QError;

QString localPath(const QUrl& url);
QUrl urlForLocalPath(const QString& path);

// Empty when url names exactly one absolute local path; otherwise a short reason. A URL made
// from a path string does not name one when its string form differs from the path it holds (a
// '%' text, a '#' or a '?' in the name).
QString exactPathProblem(const QUrl& url);

// True for one plain name inside a folder: not empty, not "." or "..", and without '/', '\\'
// or a control character.
bool isPlainName(const QString& name);
// The file name in url's folder, as a local-file URL.
QUrl siblingUrl(const QUrl& url, const QString& name);

// True when both name the same file (also through links); false when either is empty.
bool isSameFile(const QString& first, const QString& second);
// True when both are plain files (links followed) that hold the same bytes; a pipe or a
// device is never opened.
bool haveSameContent(const QString& first, const QString& second);
// The same for a file open for reading, read from its start.
bool haveSameContent(QFile& first, const QString& second);

// How a write meets a file that the user may not write: a save refuses it, and the file's
// mode is never changed; putting a file's own earlier bytes back replaces it, keeping its mode.
enum class ReadOnlyTarget { Refuse, Replace };
// Whether a write makes the target's missing folders, or fails without making any (a folder
// that was there when the write was asked for and has been removed since).
enum class MissingFolder { Make, Refuse };

// The data go to a part file beside path, renamed over path once complete: on failure the file at
// path stays as it was and no part file is left. A name too long for QSaveFile's part file (the
// name and seven characters) gets a part file of a short name of its own.
bool writeFileAtomically(const QString& path, const QByteArray& data, QError** error,
    ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse,
    MissingFolder missingFolder = MissingFolder::Make);
// A copy of source replaces target the same way, a read-only target included.
bool copyFileAtomically(const QString& sourcePath, const QString& targetPath, QError** error,
    MissingFolder missingFolder = MissingFolder::Make);
// The same from a file open for reading, copied from its start.
bool copyFileAtomically(QFile& source, const QString& targetPath, QError** error,
    MissingFolder missingFolder = MissingFolder::Make);
// Renames source to target; refuses a target that exists.
bool renameFile(const QString& sourcePath, const QString& targetPath, QError** error);

// The name of the backup of fileName of the kind with that suffix: fileName, '.' and the suffix
// (unless fileName ends with them already), or, when that name would leave no room for a part
// file within the file system's limit, the start of fileName, '~', a digest of the whole name,
// '.' and the suffix: unique, and still read back as a backup of that kind.
QString backupFileName(const QString& fileName, const QString& suffix);

// True when path names an entry directly inside folder.
bool isInFolder(const QString& path, const QString& folder);
// True when path names an entry inside folder, at any depth.
bool isBelowFolder(const QString& path, const QString& folder);
// A session's backup folder is refused when it, or the folder that holds it (the sessions
// folder), is a link: what it points to belongs to someone else. The path of that link, or
// empty.
QString linkOnBackupPath(const QString& folder);
// The first link met on the way from path up to folder (path included, folder left out), when
// path lies below folder; empty otherwise.
QString linkBelowFolder(const QString& path, const QString& folder);
// The text of a refusal for the link at path.
QString linkedBackupFolderText(const QString& path);

// A session's backup folder opened once, without following a link at its name or at the
// sessions folder's (made first when missing, if missingFolder allows it): the files put there
// are then made, read, renamed and removed relative to it, and a link that takes the folder's
// place later leads nowhere. False, with the reason, without an absolute folder, for a link on
// its path, or when it cannot be opened.
bool openBackupFolder(
    RVFolder* folder, const QString& path, MissingFolder missingFolder, QError** error);
// A copy of the file at sourcePath (links followed), or data, as name in the folder: written
// beside name and renamed over it, so that whatever stood there goes as it was (a link as a
// link, what it leads to unchanged). Writing data refuses a read-only file at name.
bool copyIntoFolder(
    const QString& sourcePath, const RVFolder& folder, const QString& name, QError** error);
bool writeIntoFolder(
    const RVFolder& folder, const QString& name, const QByteArray& data, QError** error);
// A backup opened for reading: refused, with the reason, unless it is a regular file of one name
// reached without a link (below the backup folder, on the folder's path either).
bool openBackupForReading(
    const QString& path, const QString& backupFolder, QFile* file, QString* reason);
// A copy of a file to targetPath in the backup folder, through openBackupFolder and
// copyIntoFolder.
bool copyIntoBackupFolder(const QString& sourcePath, const QString& targetPath,
    const QString& folder, QError** error, MissingFolder missingFolder);

// Tells one state of a file from another: its last-modified time at the file system's resolution
// (nanoseconds since the epoch) and its size. Both -1 for a file that cannot be looked at.
struct FileStamp
{
    qint64 modifiedNs = -1;
    qint64 size = -1;

    bool isValid() const { return size >= 0; }
    bool operator==(const FileStamp& other) const
    {
        return modifiedNs == other.modifiedNs && size == other.size;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
FileStamp fileStamp(const QString& path);

} // namespace DocumentFiles
