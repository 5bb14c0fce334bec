#pragma once

#include "CorvanConstants.h"
#include "corvan_global.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

class QFileInfo;
class QTemporaryFile;

// Static file-system operations. Failures come back as a false result (or a fallback value)
// and, when the caller passes an error pointer, as a heap QError that the caller deletes.
class CORVAN_EXPORT RVFileUtils
{
public:
    using QError = CorvanConstants::QError;
    // Called for each listed entry with the caller's result; false passes the entry over.
    using EntryPredicate = bool (*)(QFileInfo const*, QVariant&);

    RVFileUtils() = delete;

    // Writing and reading.
    static bool writeDataToFile(QFile* file, const QByteArray& data, QError** error = nullptr);
    static bool writeDataToFolder(const QString& folder, const QString& name,
        const QByteArray& data, QError** error = nullptr);
    static bool writeDataToTemporaryFile(const QString& folder, const QString& nameTemplate,
        const QByteArray& data, QTemporaryFile* file, QString* path, QError** error = nullptr);
    // *data is reused when set, else created; on failure it is null. The caller owns it.
    static bool readDataFromPath(const QString& path, QByteArray** data,
        QIODevice::OpenModeFlag extraMode, QError** error = nullptr);

    // Removing. A link, to a file or to a folder, is removed as a link: what it points to stays.
    // Removing a file removes its name and changes no rights: a file that has other names (a
    // hard link) keeps its rights, and so does anything at the path that is not removed (a
    // folder given to removeFile). A folder is widened for its removal alone and given its
    // rights back when it stays.
    static bool removeFile(const QString& path, QError** error = nullptr);
    static bool removeDir(QDir& folder, QError** error = nullptr);
    static bool removeDir(const QString& path, QError** error = nullptr);
    static bool removeFileOrDir(const QString& path, QError** error = nullptr);
    static int removeFiles(const QStringList& paths);
    static bool removeFilesInDirectory(const QString& folder, const QString& suffix,
        QDir::Filters filters, int* count, QError** error = nullptr);

    // Copying and renaming. With replace set, whatever stands at the target, a whole folder
    // included, is removed first.
    static bool validateAndPrepareFilePaths(
        const QFile& source, const QString& target, bool replace, QError** error = nullptr);
    static bool copyFile(
        const QUrl& source, const QUrl& target, bool replace, QError** error = nullptr);
    static bool renameFile(
        const QUrl& source, const QUrl& target, bool replace, QError** error = nullptr);
    static bool copyDirectoryNested(const QString& source, const QString& target, bool replace,
        bool openAccess, QError** error = nullptr);

    // Folder listings and resources. A recursive listing lists links to folders but does not
    // enter them.
    static bool fileListFromDirectory(const QString& folder, QVariant& result,
        const QString& suffix, QDir::Filters filters, QDir::SortFlags sorting, bool recursive,
        EntryPredicate predicate);
    static QString pathForResourceNamed(const QString& name, QError** error = nullptr);
    static QString pathForImageNamed(const QString& name);
    static void logFilePaths(const QString& folder, QStringList& paths);

    // URL forms of QML views.
    static QUrl qmlFileUrl(const QUrl& url);
    static bool formatQmlUrlString(QString& text);
    static bool formatQmlUrlString(QUrl& url);
    static void renameFileUrl(QUrl& url, const QString& name);
    static QUrl generateDuplicateUrlForUrl(const QUrl& url, int index);
};
