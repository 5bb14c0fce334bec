#pragma once

#include "corvan_global.h"

#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

class QFile;
class QFileDevice;

// Files reached by one name only. A file is read or written only when it is a regular file with
// no other name, reached without following a link at its name: a link, a hard link (a file that
// has a name elsewhere too, where what is written would land and from where what is read would
// come), a pipe or a device there is refused, with the reason.
//
// A folder is opened once without following a link at its own name (nor, when asked, at the
// names of the folders just above it); its files are then created, opened, renamed and removed
// relative to it, so that a link put in its place, or in the place of one of its files, after it
// was opened is never followed. Nothing is locked: one user at a time.
class CORVAN_EXPORT RVFolder
{
public:
    enum class Outcome {
        Done,
        // Something other than a regular file of one name stands at the name; left alone.
        Refused,
        Failed,
    };

    // What replacing a file does with something that is not a regular file of one name at its
    // name: replaces that entry (a link goes as a link; what it leads to stays as it was), or
    // refuses and leaves it.
    enum class Occupied { Replace, Refuse };

    // Why the last open failed.
    enum class OpenFailure {
        None,
        // Nothing at the path.
        Missing,
        // Something other than a folder of its own at a name that must not be a link: a link, a
        // file.
        Refused,
        // Any other reason: no right to open it...
        Failed,
    };

    // A regular file of one name, as a listing finds it.
    struct FileEntry
    {
        QString name;
        qint64 size = 0;
        QDateTime modified;
    };

    RVFolder() = default;
    ~RVFolder();
    RVFolder(const RVFolder&) = delete;
    RVFolder& operator=(const RVFolder&) = delete;

    // Opens the folder at path: its own name, and the names of the unlinkedNames - 1 folders
    // just above it, must not be links. False with the reason in errorString.
    bool open(const QString& path, int unlinkedNames = 1);
    void close();
    bool isOpen() const { return m_descriptor >= 0; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;
    QString errorString() const { return m_error; }
    OpenFailure openFailure() const { return m_openFailure; }
    // Whether the folder's path still names the folder opened: it was neither removed nor renamed
    // nor replaced (by a link or another folder) since.
    bool isStillAtPath() const;

    // Empty when nothing stands at name or a regular file of one name does; otherwise why it is
    // refused.
    QString refusal(const QString& name) const;
    bool exists(const QString& name) const;
    // A regular file at name that the user may not write.
    bool isReadOnlyFile(const QString& name) const;
    // The regular files of one name in the folder, in no particular order: links, hard links,
    // folders and anything else are left out. False when the folder cannot be listed.
    bool regularFiles(QList<FileEntry>* entries) const;

    // Opens the regular file of one name at name: with WriteOnly for appending (made when
    // missing), otherwise for reading. A pipe never makes it wait.
    Outcome openFile(
        const QString& name, QIODevice::OpenMode mode, QFile* file, QString* reason) const;

    // A new file beside name, written through file (unbuffered) and put in name's place by
    // commitPart: on any failure nothing at name changes and the part file goes. partName
    // receives its name.
    bool createPart(const QString& name, QFile* file, QString* partName, QString* reason) const;
    // Everything written to the part reaches the disk, then the part takes name's place with the
    // mode of the regular file it replaces. The part is removed when this fails.
    bool commitPart(QFile* file, const QString& partName, const QString& name, Occupied occupied,
        QString* reason) const;
    void discardPart(QFile* file, const QString& partName) const;
    // createPart, the bytes of source to its end (or data), commitPart.
    bool replaceFile(
        const QString& name, QFileDevice* source, Occupied occupied, QString* reason) const;
    bool replaceFile(
        const QString& name, const QByteArray& data, Occupied occupied, QString* reason) const;

    // Neither follows a link at either name.
    bool rename(const QString& from, const QString& to, QString* reason) const;
    bool remove(const QString& name, QString* reason) const;
    // Removes everything the folder holds, the folders in it depth first, each entry reached
    // relative to its folder (a link goes as a link); no entry's rights change. False when
    // anything stays.
    bool removeEntries() const;

    // The start of name, in whole characters, with tail put on, within maxBytes of the file
    // system's encoding of names.
    static QString fittedName(const QString& name, const QString& tail, int maxBytes);

    // The same checks for a path, relative to the working folder: a link at the path's last name
    // is never followed.
    static QString refusalAt(const QString& path);
    static Outcome openFileAt(
        const QString& path, QIODevice::OpenMode mode, QFile* file, QString* reason);
    // True, with its entry, when a regular file of one name stands at path.
    static bool regularFileAt(const QString& path, FileEntry* entry);
    // Makes the folder at path and the folders missing above it, as QDir::mkpath does. Empty when
    // it is made or something stands at its name already; otherwise the folder that could not be
    // made and the system's reason ("/home/u/.config: Not a directory").
    static QString makePath(const QString& path);

private:
    int m_descriptor = -1;
    QString m_path;
    QString m_error;
    OpenFailure m_openFailure = OpenFailure::None;
};
