// A document read from a file of any bytes through its init function: it is loaded whole or not
// at all, and what it loaded is written and read back equal.
#include "FuzzSupport.h"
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
    const QString input = folder + QStringLiteral("/Input.orvi");
    const QString output = folder + QStringLiteral("/Output.orvi");
    {
        QFile file(input);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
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
        return 0;
    }
    FUZZ_CHECK(document->getFileUrl() == QUrl::fromLocalFile(input));
    FUZZ_CHECK(document->fileType() == kType);

    FUZZ_CHECK(document->writeToUrl(QUrl::fromLocalFile(output), kType, nullptr));
    const QSharedPointer<TextDocument> again = openText(output, &error);
    FUZZ_CHECK(!error);
    FUZZ_CHECK(again->text == document->text);
    removeSession(*document);
    removeSession(*again);
    return 0;
}
