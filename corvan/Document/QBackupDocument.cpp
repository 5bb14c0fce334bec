#include "QBackupDocument.h"

#include "RVStringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr int kPopUpErrorType = 3;
constexpr qint64 kCopyChunkSize = 64 * 1024;

// In the order of QBackupFileSuffix.
const QString kBackupFileSuffixes[] = {
    QStringLiteral("lastopened"),
    QStringLiteral("lastsaved"),
    QStringLiteral("autosave"),
    QStringLiteral("temp"),
};
constexpr int kBackupFileSuffixCount = int(sizeof(kBackupFileSuffixes) / sizeof(QString));

const char* const kSuffixTranslationKeys[] = {
    "LAST_OPENED",
    "LAST_SAVED",
    "AUTOSAVED",
    "TEMPORARY",
};

bool isKnownSuffix(int suffix)
{
    return suffix >= 0 && suffix < kBackupFileSuffixCount;
}

bool copyError(QBackupDocument::QError** error, const QString& sourceName,
    const QString& targetName, int fileError)
{
    CorvanConstants::makeError(error,
        QObject::tr("Error copying %1 to %2 (code %3).").arg(sourceName, targetName).arg(fileError),
        17, kPopUpErrorType);
    return false;
}

} // namespace

QBackupDocument::QBackupDocument(QBackupFileSuffix suffix, const QUrl& fileUrl,
    const QDateTime& lastModificationDate, QObject* parent)
    : QObject(parent), suffix(suffix), fileUrl(fileUrl), lastModificationDate(lastModificationDate)
{
}

QBackupDocument::~QBackupDocument() = default;

QUrl QBackupDocument::getFileName() const
{
    return QUrl(fileUrl.fileName(QUrl::FullyDecoded));
}

QString QBackupDocument::getKeyForBackupFileSuffixTranslation() const
{
    if (!isKnownSuffix(suffix))
        return QString();
    return QString::fromLatin1(kSuffixTranslationKeys[suffix]);
}

const QString& QBackupDocument::backupFileSuffixString(QBackupFileSuffix suffix)
{
    if (!isKnownSuffix(suffix))
        return CorvanConstants::kNullString;
    return kBackupFileSuffixes[suffix];
}

int QBackupDocument::backupFileSuffixIndex(const QString& suffix)
{
    for (int index = 0; index < kBackupFileSuffixCount; ++index) {
        if (kBackupFileSuffixes[index] == suffix)
            return index;
    }
    return -1;
}

QString QBackupDocument::generateUrlForBackupFile(
    const QString& fileName, const QUrl& folderUrl, QBackupFileSuffix suffix)
{
    return RVStringUtils::stringWithPath(folderUrl.toString(),
        RVStringUtils::stringWithExtension(fileName, backupFileSuffixString(suffix)));
}

bool QBackupDocument::writeUrlToBackupFolder(const QUrl& url, const QUrl& folderUrl,
    QBackupFileSuffix suffix, const QString& fileName, QString* outPath, QError** error)
{
    const QString name = fileName.isEmpty() ? url.fileName(QUrl::FullyDecoded) : fileName;
    const QString targetPath = generateUrlForBackupFile(name, folderUrl, suffix);
    if (outPath)
        *outPath = targetPath;

    // Without a backup folder the target would fall in the working folder.
    if (folderUrl.isEmpty() || !QDir::isAbsolutePath(targetPath)) {
        CorvanConstants::makeError(error, QObject::tr("No backup directory."), 3, kPopUpErrorType);
        return false;
    }

    const QString sourcePath = url.toString();
    const QString sourceName = url.fileName(QUrl::FullyDecoded);
    const QString targetName = QFileInfo(targetPath).fileName();
    QFile source(sourcePath);
    if (!source.exists()) {
        CorvanConstants::makeError(error,
            QObject::tr("The original file %1 does not exist: %2 (code %3).")
                .arg(sourcePath, source.errorString())
                .arg(source.error()),
            2, kPopUpErrorType);
        return false;
    }
    if (!QFileInfo(sourcePath).isFile() || !source.open(QIODevice::ReadOnly))
        return copyError(error, sourceName, targetName, source.error());

    QDir().mkpath(QFileInfo(targetPath).path());
    // An older copy made read-only would refuse its replacement.
    const QFileInfo older(targetPath);
    if (older.isFile() && !older.isWritable())
        QFile::setPermissions(targetPath, older.permissions() | QFileDevice::WriteOwner);

    // The new copy is written aside and renamed over the older one once complete.
    QSaveFile copy(targetPath);
    if (!copy.open(QIODevice::WriteOnly))
        return copyError(error, sourceName, targetName, copy.error());
    QByteArray chunk;
    for (;;) {
        chunk = source.read(kCopyChunkSize);
        if (chunk.isEmpty())
            break;
        if (copy.write(chunk) != chunk.size())
            return copyError(error, sourceName, targetName, copy.error());
    }
    if (source.error() != QFileDevice::NoError)
        return copyError(error, sourceName, targetName, source.error());
    if (!copy.commit())
        return copyError(error, sourceName, targetName, copy.error());
    return true;
}
