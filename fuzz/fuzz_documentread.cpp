// A document read from a file of any name and any bytes through its init function: it is loaded
// whole or not at all; a loaded one leaves in its session's backup folder a last-opened copy that
// holds the file's bytes and that the backup list finds; and what it loaded is written under
// another name and read back equal.
// Input: a length byte n, n bytes of the file's name (UTF-8, every '/' and NUL as '_'; none, "."
// and ".." give the default name), then the file's bytes. The name steers what depends on it:
// its length in bytes against the file system's 255 (the backup's digest name, the write's short
// part file), its suffix, its characters; the bytes, the text check.
#include "FuzzSupport.h"
#include "QBackupDocument.h"
#include "QDocument.h"
#include "RVFileUtils.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>

namespace {

const QString kType = QStringLiteral("orvi");

// Content: UTF-8 text, kept character for character. Any other bytes are refused whole.
class TextDocument : public QDocument
{
public:
    QString text;

    QByteArray* getDataOfType(const QString& typeName, QError** error) override
    {
        Q_UNUSED(typeName)
        Q_UNUSED(error)
        return new QByteArray(text.toUtf8());
    }

    bool readFromData(QByteArray* data, const QString& typeName, QError** error) override
    {
        Q_UNUSED(typeName)
        // A leading byte order mark is text like any other: dropped here, a file of two would
        // read back as one character, and that one as none.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString decoded
            = QTextCodec::codecForName("UTF-8")->toUnicode(data->constData(), data->size(), &state);
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            CorvanConstants::makeError(error, QStringLiteral("Not UTF-8 text."), -1, 3);
            return false;
        }
        text = decoded;
        return true;
    }
};

QSharedPointer<TextDocument> openText(const QString& path, CorvanConstants::QError** error)
{
    auto* document = new TextDocument;
    const QSharedPointer<QDocument> shared = QDocument::shareDocument(document);
    document->onDocumentCreatedWithUrl(kType, QUrl::fromLocalFile(path), error);
    return qSharedPointerCast<TextDocument>(shared);
}

void removeSession(const QDocument& document)
{
    RVFileUtils::removeDir(document.backupFolderUrlRef().toLocalFile(), nullptr);
}

const QString kDefaultName = QStringLiteral("Input.orvi");
// What the file system takes as the length of a name, in bytes.
constexpr int kNameMaxBytes = 255;

QString nameOf(const QByteArray& bytes)
{
    QByteArray name = bytes;
    name.replace('/', '_').replace('\0', '_');
    const QString text = QString::fromUtf8(name);
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return kDefaultName;
    return text;
}

bool fits(const QString& name)
{
    return QFile::encodeName(name).size() <= kNameMaxBytes;
}

// The session's last-opened copies, as the backup list finds them.
QList<QUrl> lastOpenedBackups(const QDocument& document)
{
    QList<QUrl> found;
    for (const QVariant& entry : document.getBackupFileVersions()) {
        auto* backup = qvariant_cast<QBackupDocument*>(entry);
        if (backup && backup->getSuffix() == QBackupDocument::LastOpenedFile)
            found << backup->getFileUrl();
        delete backup;
    }
    return found;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    static const QString folder = [] {
        // The backups folder lies under the data folder, fixed at its first use: here, inside
        // the scratch folder.
        QStandardPaths::setTestModeEnabled(false);
        const QString scratch = FuzzSupport::scratchFolder();
        qputenv("XDG_DATA_HOME", QFile::encodeName(scratch + QStringLiteral("/data")));
        QDir(scratch).mkpath(QStringLiteral("files"));
        return scratch + QStringLiteral("/files");
    }();
    FuzzSupport::InputReader reader(data, size);
    const QString name = nameOf(reader.bytes(reader.byte()));
    const QByteArray content = reader.rest();
    // A name the file system refuses names no file to read.
    if (!fits(name))
        return 0;
    // Joined by hand: QDir takes a name that begins with ':' for a resource path.
    const QString input = folder + QLatin1Char('/') + name;
    {
        QFile file(input);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(content) == content.size());
    }

    CorvanConstants::QError* error = nullptr;
    const QSharedPointer<TextDocument> document = openText(input, &error);
    FUZZ_CHECK(document);
    if (error) {
        // Nothing of the file was taken.
        FUZZ_CHECK(!error->message.isEmpty());
        FUZZ_CHECK(document->getFileUrl().isEmpty());
        FUZZ_CHECK(document->fileType().isEmpty());
        FUZZ_CHECK(document->text.isEmpty());
        delete error;
        removeSession(*document);
        QFile::remove(input);
        return 0;
    }
    FUZZ_CHECK(document->getFileUrl() == QUrl::fromLocalFile(input));
    FUZZ_CHECK(document->fileType() == kType);
    // The session keeps the file as it was opened, whatever its name's length. The backup list
    // leaves hidden files out, as the folder listing it uses does: the backups of a file whose
    // name begins with a dot are kept but not listed.
    const QList<QUrl> backups = lastOpenedBackups(*document);
    if (!name.startsWith(QLatin1Char('.'))) {
        FUZZ_CHECK(backups.size() == 1);
        FUZZ_CHECK(contentOf(backups.first().toLocalFile()) == content);
    }

    const QString outputName = QStringLiteral("Out ") + name;
    const QString output = folder + QLatin1Char('/') + outputName;
    const bool written = document->writeToUrl(QUrl::fromLocalFile(output), kType, nullptr);
    // Only a name longer than the file system takes is refused.
    FUZZ_CHECK(written == fits(outputName));
    if (written) {
        const QSharedPointer<TextDocument> again = openText(output, &error);
        FUZZ_CHECK(!error);
        FUZZ_CHECK(again->text == document->text);
        removeSession(*again);
        QFile::remove(output);
    }
    removeSession(*document);
    QFile::remove(input);
    return 0;
}
