/*
 * Lists folders, finds resources and log files, and converts between the URL and path forms used
 * for QML views. The listings run through fileListFromDirectory, which collects into a QVariant
 * that the caller prepares and that its nested calls share. The URL helpers work on text and do
 * not depend on the listing.
 */
#include "RVFileUtils.h"

#include "RVStringUtils.h"

#include <QFileInfo>

namespace {

constexpr int kPopUpErrorType = 3;

const QString kFileUrlPrefix = QStringLiteral("file:///");

} // namespace

// The type held by result decides what happens: without a predicate, paths are collected only when
// it holds a QStringList, and with one the predicate fills it. The return value tells whether
// result holds anything in the end, including what it held before the call.
bool RVFileUtils::fileListFromDirectory(const QString& folder, QVariant& result,
    const QString& suffix, QDir::Filters filters, QDir::SortFlags sorting, bool recursive,
    EntryPredicate predicate)
{
    QDir dir(folder);
    dir.setFilter(filters);
    dir.setSorting(sorting);
    // The fixed filter replaces the caller's: files and folders always, never '.' and '..'.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDot | QDir::NoDotDot, sorting);

    // For an empty folder the predicate gets the folder itself. The false returned here is ignored
    // by the recursive call, so an empty subfolder does not stop the listing.
    if (entries.isEmpty()) {
        if (predicate) {
            const QFileInfo self(folder);
            predicate(&self, result);
        }
        return false;
    }

    for (const QFileInfo& entry : entries) {
        if (!entry.exists())
            continue;
        // This applies to folders as well: with a suffix set, a subfolder without it is neither
        // listed nor entered.
        if (!suffix.isEmpty()
            && QString::compare(entry.completeSuffix(), suffix, Qt::CaseInsensitive) != 0)
            continue;
        if (!predicate) {
            // Appending through data() grows the list inside the variant; toStringList() would
            // give a copy.
            if (result.userType() == QMetaType::QStringList)
                static_cast<QStringList*>(result.data())->append(entry.absoluteFilePath());
        } else if (!predicate(&entry, result)) {
            // A folder turned down by the predicate is not entered either.
            continue;
        }
        // A link to a folder is listed but never entered: one that points above its own
        // folder would recurse without end.
        if (recursive && entry.isDir() && !entry.isSymLink())
            fileListFromDirectory(
                entry.filePath(), result, suffix, filters, sorting, true, predicate);
    }

    if (result.userType() == QMetaType::QStringList)
        return !static_cast<const QStringList*>(result.constData())->isEmpty();
    return !result.isNull();
}

QString RVFileUtils::pathForResourceNamed(const QString& name, QError** error)
{
    QVariant found = QStringList();
    fileListFromDirectory(
        QStringLiteral(":"), found, QString(), QDir::Files, QDir::Time, true, nullptr);
    const QStringList paths = found.toStringList();
    // Compares the end of the path, so icon.png also fits :/img/bigicon.png. The first match in
    // the listing wins; a name with its folder narrows the search.
    for (const QString& path : paths) {
        if (path.endsWith(name))
            return path;
    }
    CorvanConstants::makeError(error, QObject::tr("Resource file not found."), 1, kPopUpErrorType);
    return QString();
}

QString RVFileUtils::pathForImageNamed(const QString& name)
{
    // A path of :/img/a.png gives qrc:/img/a.png; when nothing is found, qrc alone is left.
    return QStringLiteral("qrc%1").arg(pathForResourceNamed(name, nullptr));
}

void RVFileUtils::logFilePaths(const QString& folder, QStringList& paths)
{
    QVariant found = QStringList();
    // Newest files come first, and subfolders are left out. A name such as app.1.log is passed
    // over, because its complete suffix is 1.log.
    fileListFromDirectory(
        folder, found, QStringLiteral("log"), QDir::Files, QDir::Time, false, nullptr);
    paths = found.toStringList();
}

QUrl RVFileUtils::qmlFileUrl(const QUrl& url)
{
    QString text = url.toString();
    if (!text.startsWith(kFileUrlPrefix, Qt::CaseInsensitive))
        text.prepend(kFileUrlPrefix);
    return QUrl(text, QUrl::TolerantMode);
}

bool RVFileUtils::formatQmlUrlString(QString& text)
{
    if (text.isEmpty())
        return false;

    if (text.length() > 11) {
        if (text.startsWith(kFileUrlPrefix, Qt::CaseInsensitive))
            text.remove(0, 6);
        else if (text.startsWith(QLatin1String("file://")))
            text.remove(0, 5);
        // "//C:/..." keeps its drive letter
        if (text.midRef(3, 2) == QLatin1String(":/"))
            text.remove(0, 2);
    }
    // Backslashes are turned first, so that three of them in a row are folded into one slash by
    // the next step as well.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text.replace(QLatin1String("///"), QLatin1String("/"));
    return true;
}

bool RVFileUtils::formatQmlUrlString(QUrl& url)
{
    QString text = url.toString();
    const bool result = formatQmlUrlString(text);
    url = QUrl(text, QUrl::TolerantMode);
    return result;
}

void RVFileUtils::renameFileUrl(QUrl& url, const QString& name)
{
    const QUrl folder = url.adjusted(QUrl::RemoveFilename);
    url.setUrl(RVStringUtils::stringWithPath(folder.toString(), name), QUrl::TolerantMode);
}

QUrl RVFileUtils::generateDuplicateUrlForUrl(const QUrl& url, int index)
{
    // An index of 1 or less tries the URL as it stands, later ones put the number before the
    // extension: a.txt becomes a 2.txt, then a 3.txt. The loop ends at the first name where
    // nothing exists.
    for (int candidateIndex = index;; ++candidateIndex) {
        QString candidate;
        if (candidateIndex <= 1) {
            candidate = url.toString();
        } else {
            QString extension;
            const QString base = RVStringUtils::stringWithoutExtension(url.fileName(), &extension)
                + QStringLiteral(" %1").arg(candidateIndex);
            candidate = url.adjusted(QUrl::RemoveFilename).toString() + base;
            if (!extension.isEmpty())
                candidate += QLatin1Char('.') + extension;
        }
        if (!QFileInfo::exists(candidate))
            return QUrl(candidate, QUrl::TolerantMode);
    }
}
