/*
 * Ties one backup copy of a document to its kind, and turns kinds into file suffixes and
 * translation keys and back. The kind is an index into two parallel tables, and one range check
 * stands before the lookups by kind. Writing a copy goes from the kind to its suffix, from there
 * to a target path in the backup folder, and on to DocumentFiles, which does the copying.
 */
#include "QBackupDocument.h"

#include "DocumentFiles.h"
#include "RVStringUtils.h"

namespace {

// In the order of QBackupFileSuffix.
const QString kBackupFileSuffixes[] = {
    QStringLiteral("lastopened"),
    QStringLiteral("lastsaved"),
    QStringLiteral("autosave"),
    QStringLiteral("temp"),
};
constexpr int kBackupFileSuffixCount = int(sizeof(kBackupFileSuffixes) / sizeof(QString));

// Indexed by the same values as kBackupFileSuffixes, but isKnownSuffix counts only that table: a
// kind added there needs its key here too, or the lookup reads past the end.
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
    // The match is exact and case-sensitive: "autosave" gives 2, while "Autosave" or ".autosave"
    // gives -1.
    for (int index = 0; index < kBackupFileSuffixCount; ++index) {
        if (kBackupFileSuffixes[index] == suffix)
            return index;
    }
    return -1;
}

QString QBackupDocument::generateUrlForBackupFile(
    const QString& fileName, const QUrl& folderUrl, QBackupFileSuffix suffix)
{
    return RVStringUtils::stringWithPath(DocumentFiles::localPath(folderUrl),
        DocumentFiles::backupFileName(fileName, backupFileSuffixString(suffix)));
}

bool QBackupDocument::writeUrlToBackupFolder(const QUrl& url, const QUrl& folderUrl,
    QBackupFileSuffix suffix, const QString& fileName, QString* outPath, QError** error)
{
    const QString name = fileName.isEmpty() ? url.fileName(QUrl::FullyDecoded) : fileName;
    const QString targetPath = generateUrlForBackupFile(name, folderUrl, suffix);
    // Set before the copy starts, so a caller can name the target in its message when the copy
    // fails.
    if (outPath)
        *outPath = targetPath;

    return DocumentFiles::copyIntoBackupFolder(DocumentFiles::localPath(url), targetPath,
        DocumentFiles::localPath(folderUrl), error, DocumentFiles::MissingFolder::Make);
}
