#pragma once

#include "CorvanConstants.h"
#include "corvan_global.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

// One backup copy of a document's file in the document's backup folder. Its kind is the text
// after the last '.' of the copy's name. The values are set once by the constructor.
class CORVAN_EXPORT QBackupDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QBackupFileSuffix suffix READ getSuffix NOTIFY suffixChanged)
    Q_PROPERTY(QString suffixLocKey READ getKeyForBackupFileSuffixTranslation NOTIFY suffixChanged)
    Q_PROPERTY(QUrl fileUrl READ getFileUrl NOTIFY fileUrlChanged)
    Q_PROPERTY(QUrl fileName READ getFileName NOTIFY fileUrlChanged)
    Q_PROPERTY(QDateTime lastModificationDate READ getLastModificationDate NOTIFY
            lastModificationDateChanged)

public:
    using QError = CorvanConstants::QError;

    // Values outside the range reach the static lookups from callers, hence the fixed type.
    enum QBackupFileSuffix : int {
        LastOpenedFile = 0,
        LastSavedFile = 1,
        LastAutosavedFile = 2,
        TemporaryFile = 3
    };
    Q_ENUM(QBackupFileSuffix)

    QBackupDocument(QBackupFileSuffix suffix, const QUrl& fileUrl,
        const QDateTime& lastModificationDate, QObject* parent = nullptr);
    ~QBackupDocument() override;

    QBackupFileSuffix getSuffix() const { return suffix; }
    const QUrl& getFileUrl() const { return fileUrl; }
    // The name part of the file URL alone.
    QUrl getFileName() const;
    const QDateTime& getLastModificationDate() const { return lastModificationDate; }

    // "LAST_OPENED", "LAST_SAVED", "AUTOSAVED" or "TEMPORARY"; empty outside the enum.
    QString getKeyForBackupFileSuffixTranslation() const;

    // The file suffix of the kind; an empty text outside the enum.
    static const QString& backupFileSuffixString(QBackupFileSuffix suffix);
    // The kind whose suffix is exactly suffix, or -1.
    static int backupFileSuffixIndex(const QString& suffix);
    // Path of the copy of fileName of that kind in the folder (a path, despite the name). A name
    // too long for the file system is shortened, keeping its start and the kind's suffix.
    static QString generateUrlForBackupFile(
        const QString& fileName, const QUrl& folderUrl, QBackupFileSuffix suffix);
    // Copies the file of url into the folder as a copy of that kind, named after fileName or,
    // when that is empty, after url's own file name. An older copy of the kind is replaced only
    // once the new one is complete: on failure it stays as it was and no part copy is left. A
    // link standing at the target is removed first: the copy never leaves the folder.
    // *outPath receives the target path, also on failure.
    static bool writeUrlToBackupFolder(const QUrl& url, const QUrl& folderUrl,
        QBackupFileSuffix suffix, const QString& fileName, QString* outPath,
        QError** error = nullptr);

signals:
    // Never emitted: the values do not change.
    void suffixChanged();
    void fileUrlChanged();
    void lastModificationDateChanged();

private:
    QBackupFileSuffix suffix;
    QUrl fileUrl;
    QDateTime lastModificationDate;
};
