/*
 * Fetches a version description, a firmware catalogue or a firmware file over one shared transfer
 * manager, so one operation runs at a time. Each public start method goes through startLater,
 * which abandons the operation before it and runs the new one from the event loop. An operation
 * resets the manager, connects its own handler, sets the size bounds and starts the transfer; the
 * handler checks the outcome and emits a finished signal whose argument is true on failure. A
 * catalogue check must succeed before a firmware download, because it builds the firmware's URL
 * from the newest version listed.
 */
#include "QDistantVersionDownloader.h"

#include "CorvanLimits.h"
#include "ModuleLog.h"
#include "RVFileTransferManager.h"
#include "RVStringUtils.h"
#include "XmlReader.h"

#include <QNetworkReply>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <new>

namespace {

const QString kModule = QStringLiteral("QDistantVersionDownloader");

} // namespace

QDistantVersionDownloader::QDistantVersionDownloader(bool verbose, QObject* parent)
    : QObject(parent),
      m_transferManager(new RVFileTransferManager(verbose, this)),
      m_verbose(verbose),
      m_log(kModule, verbose)
{
    if (m_verbose) {
        m_log.addDestination();
    }
}

QDistantVersionDownloader::~QDistantVersionDownloader()
{
    MODULE_LOG(m_log, Debug, QStringLiteral("# DistantVersion invalidation"));
}

void QDistantVersionDownloader::setDistantUrl(const QString& url)
{
    m_distantUrl = url;
}

void QDistantVersionDownloader::setLocalFirmwareUrl(const QString& url)
{
    m_localFirmwareUrl = url;
}

void QDistantVersionDownloader::setTransferTimeout(int milliseconds)
{
    m_transferManager->setTransferTimeout(milliseconds);
}

void QDistantVersionDownloader::startLater(
    int delayMs, void (QDistantVersionDownloader::*operation)())
{
    // The operation under way, or still waiting for its timer, is abandoned without a signal.
    resetTransferManager();
    // The count marks the newest start. Two calls within the delay take, say, 1 and 2: when the
    // first timer fires, 1 no longer equals m_startCount and its operation is dropped.
    const quint64 start = ++m_startCount;
    // With this as the context object, a timer still pending when the downloader is destroyed
    // never calls the lambda.
    QTimer::singleShot(delayMs, this, [this, start, operation] {
        if (start == m_startCount)
            (this->*operation)();
    });
}

void QDistantVersionDownloader::startToFetchDistantVersion()
{
    startLater(200, &QDistantVersionDownloader::fetchDistantVersion);
}

void QDistantVersionDownloader::startToFetchDistantContentDescription()
{
    // Even a zero delay goes through the event loop, so no finished signal is emitted before this
    // call returns.
    startLater(0, &QDistantVersionDownloader::checkFirmwareVersion);
}

void QDistantVersionDownloader::startDownloadDistantContent()
{
    startLater(0, &QDistantVersionDownloader::downloadFirmwareVersion);
}

void QDistantVersionDownloader::resetTransferManager()
{
    // Disconnecting first keeps signals raised by resetAll from reaching a handler here. It also
    // drops the previous operation's connections; otherwise its handler would run on the next
    // transfer too.
    m_transferManager->disconnect(this);
    m_transferManager->resetAll();
}

void QDistantVersionDownloader::fetchDistantVersion()
{
    // Checked before m_results is cleared, so a missing URL leaves the results of an earlier check
    // in place.
    if (m_distantUrl.isEmpty()) {
        m_errorString = QStringLiteral("Undefined Url.");
        MODULE_LOG(m_log, Error,
            QStringLiteral("Error on start fetching distant version: %1.").arg(m_errorString));
        emit fetchDistantVersionFinished(true);
        return;
    }
    m_results.clear();
    m_errorString.clear();
    resetTransferManager();
    MODULE_LOG(m_log, Trace, QStringLiteral("Checking distant version"));
    connect(m_transferManager, &RVFileTransferManager::finished, this,
        &QDistantVersionDownloader::onDistantVersionRequestCompleted);
    m_transferManager->setBodySizeBounds(0, CorvanLimits::kVersionDescriptionMaxBytes);
    m_transferManager->setTransferOption(RVFileTransferManager::enTransferOption_Default);
    m_transferManager->append(m_distantUrl, RVFileTransferManager::enTransferMode_Download);
    m_transferManager->startTransfer();
}

void QDistantVersionDownloader::onDistantVersionRequestCompleted()
{
    MODULE_LOG(m_log, Trace, QStringLiteral("Request completed"));
    QNetworkReply* reply = m_transferManager->getCurrentReply();
    // Tested before the general error so that an oversized body is reported with its limit rather
    // than as a transfer failure.
    if (m_transferManager->isBodyOutOfBounds()) {
        m_errorString = QStringLiteral("Downloaded version description larger than %1 bytes.")
                            .arg(CorvanLimits::kVersionDescriptionMaxBytes);
        MODULE_LOG(m_log, Warning, m_errorString);
        emit fetchDistantVersionFinished(true);
        return;
    }
    if (!reply || !m_transferManager->getErrorString().isEmpty()) {
        m_errorString = m_transferManager->getLocalizedErrorString();
        MODULE_LOG(m_log, Error,
            QStringLiteral("Error on check version: %1.").arg(m_transferManager->getErrorString()));
        emit fetchDistantVersionFinished(true);
        return;
    }

    // The type is taken from the reply's own URL, whose file name excludes the query:
    // version.xml?x=1 counts as xml. A name without an extension is refused.
    QString extension;
    RVStringUtils::stringWithoutExtension(reply->url().fileName(QUrl::FullyDecoded), &extension);
    if (extension.isEmpty()) {
        m_errorString
            = QStringLiteral("Downloaded file error: no type %1").arg(reply->errorString());
        MODULE_LOG(
            m_log, Error, QStringLiteral("Error on verifying reply url: %1").arg(m_errorString));
        emit fetchDistantVersionFinished(true);
        return;
    }

    if (extension.compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0) {
        // A ".txt" description is not read either: every type but XML is reported alike.
        m_errorString = QStringLiteral("Unsupported downloaded file type: %1.").arg(extension);
        MODULE_LOG(m_log, Error, m_errorString);
        emit fetchDistantVersionFinished(true);
        return;
    }

    bool outOfMemory = false;
    if (!readDescription(reply, &outOfMemory)) {
        if (outOfMemory)
            MODULE_LOG(m_log, Warning, m_errorString);
        else
            MODULE_LOG(m_log, Error, m_errorString);
        emit fetchDistantVersionFinished(true);
        return;
    }
    // The receiver may release this object: nothing is touched after the signal.
    emit fetchDistantVersionFinished(false);
}

bool QDistantVersionDownloader::readDescription(QNetworkReply* reply, bool* outOfMemory)
{
    // The description needs no document type: refusing one keeps entity expansions out. Read
    // whole (the transfer holds at most kVersionDescriptionMaxBytes of it), it is scanned before
    // an element is read: one of too many attributes is refused at once. An allocation failure
    // ends the check here rather than in the event loop.
    try {
        XmlReader reader;
        reader.setRefusesDocumentType(true);
        if (reader.readWithData(reply->readAll())) {
            // The results are replaced only after a successful parse; fetchDistantVersion has
            // emptied them, so a parse failure leaves them empty.
            m_results = reader.getXmlDictionaryRef();
            return true;
        }
        m_errorString
            = QStringLiteral("Error while parsing downloaded XML: %1.").arg(reader.errorString());
    } catch (const std::bad_alloc&) {
        m_results.clear();
        m_errorString = QStringLiteral("Not enough memory to read the downloaded XML.");
        *outOfMemory = true;
    }
    return false;
}

bool QDistantVersionDownloader::transferSucceeded() const
{
    return m_transferManager->getState() == RVFileTransferManager::enRVFileTransfer_TransferSuccess;
}

// Uses the same m_distantUrl as the version check, here expected to name a tab-separated text
// file, and leaves m_results alone. The handler gets the reply as a signal argument instead of
// asking the manager for it.
void QDistantVersionDownloader::checkFirmwareVersion()
{
    m_errorString.clear();
    if (m_distantUrl.isEmpty()) {
        m_errorString = QStringLiteral("Undefined Url.");
        emit checkFirmwareVersionFinished(true);
        return;
    }
    MODULE_LOG(m_log, Trace, QStringLiteral("Checking new firmware version"));
    resetTransferManager();
    connect(m_transferManager, &RVFileTransferManager::finishedDownloadTransfer, this,
        &QDistantVersionDownloader::onHttpFirmwareRequestCompleted);
    m_transferManager->setBodySizeBounds(0, CorvanLimits::kFirmwareCatalogueMaxBytes);
    m_transferManager->setTransferOption(RVFileTransferManager::enTransferOption_Default);
    m_transferManager->append(m_distantUrl, RVFileTransferManager::enTransferMode_Download);
    m_transferManager->startTransfer();
}

// Common end of a failed check: error is kept for callers to read, logLine goes to the log. The
// signal comes last, and the handler returns straight after.
void QDistantVersionDownloader::failFirmwareCheck(const QString& error, const QString& logLine)
{
    m_errorString = error;
    MODULE_LOG(m_log, Error, logLine);
    emit checkFirmwareVersionFinished(true);
}

void QDistantVersionDownloader::onHttpFirmwareRequestCompleted(QNetworkReply* reply)
{
    MODULE_LOG(m_log, Trace, QStringLiteral("Request completed"));
    if (!reply) {
        failFirmwareCheck(m_transferManager->getLocalizedErrorString(),
            QStringLiteral("Error on check firmware version: no reply."));
        return;
    }
    if (m_transferManager->isBodyOutOfBounds()) {
        const qint64 cap = CorvanLimits::kFirmwareCatalogueMaxBytes;
        failFirmwareCheck(
            QStringLiteral("Downloaded firmware catalogue larger than %1 bytes.").arg(cap),
            QStringLiteral("Error on check firmware version: catalogue larger than %1 bytes.")
                .arg(cap));
        return;
    }
    if (!transferSucceeded()) {
        failFirmwareCheck(m_transferManager->getLocalizedErrorString(),
            QStringLiteral("Error on check firmware version request: %1 code: %2")
                .arg(m_transferManager->getErrorString())
                .arg(int(reply->error())));
        return;
    }
    QTextStream stream(reply);
    // Set before the first read so that no text is decoded with the default codec.
    stream.setCodec("UTF-8");
    const bool read = parseTxt(&stream);
    emit checkFirmwareVersionFinished(!read);
}

// Finds the newest version in the catalogue and derives from it the firmware's name and URL. Empty
// lines and lines starting with // are skipped, malformed ones are logged and skipped, so one bad
// entry does not spoil the rest. False means that m_errorString is set and the earlier name and
// URL are unchanged.
bool QDistantVersionDownloader::parseTxt(QTextStream* stream)
{
    // Greatest version text so far. Text comparison agrees with number order while the parts have
    // equal widths: 1.10 follows 1.09, but 1.9 ranks above 1.10.
    QString newest;
    bool found = false;
    while (!stream->atEnd()) {
        const QString line = stream->readLine();
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        // Empty parts are dropped, so several tabs in a row count as one separator. An entry has
        // two fields, of which only the first, the version, is used.
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (fields.size() != 2) {
            MODULE_LOG(m_log, Error, QStringLiteral("Invalid entry: %1").arg(line));
            continue;
        }
        const QString& version = fields.first();
        if (version.isEmpty() || !version.contains(QLatin1Char('.'))) {
            MODULE_LOG(m_log, Error, QStringLiteral("Invalid version number: %1").arg(line));
            continue;
        }
        // Text order, not number order; of equal texts the first stays.
        if (!found || version > newest) {
            newest = version;
            found = true;
        }
    }
    if (!found) {
        m_errorString = QStringLiteral("No firmware in the downloaded catalogue.");
        MODULE_LOG(m_log, Error, QStringLiteral("Error on reading available firmware"));
        return false;
    }

    // Checked on the winning entry only: if 2.1.3 sorts highest, its three parts fail the whole
    // catalogue even when 2.05 is also listed.
    const QStringList digits = newest.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (digits.size() != 2) {
        m_errorString = QStringLiteral("Newest firmware version of the catalogue not of the form "
                                       "major.minor: %1.")
                            .arg(newest);
        MODULE_LOG(m_log, Error, QStringLiteral("Invalid number of digits: %1").arg(newest));
        return false;
    }
    const uint major = digits.at(0).toUInt(nullptr, 10);
    const uint minor = digits.at(1).toUInt(nullptr, 10);
    // The minor number is padded to two digits: 2.5 and 2.05 both give LOAD2_05, and 2.12 gives
    // LOAD2_12.
    const QString name = QStringLiteral("LOAD%1_%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));

    // The firmware file lies beside the catalogue; the catalogue's query does not belong to it.
    const QUrl catalogueUrl = QUrl::fromEncoded(m_distantUrl.toLocal8Bit(), QUrl::TolerantMode);
    // For a catalogue at fw/list.txt?x=1 and the name LOAD2_05 this ends in fw/LOAD2_05.dld. It is
    // refreshed on each successful read, even when the name is unchanged.
    m_onlineFirmwareUrl
        = catalogueUrl.adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery | QUrl::RemoveFragment)
              .toString()
        + name + QStringLiteral(".dld");

    if (name != m_onlineFirmwareVersion) {
        MODULE_LOG(m_log, Info,
            QStringLiteral("Online firmware version changed from %1 to %2, Url [%3]")
                .arg(m_onlineFirmwareVersion, name, m_onlineFirmwareUrl));
        // Name and URL are both set before the signal, so a receiver reads a matching pair.
        m_onlineFirmwareVersion = name;
        emit onlineFirmwareVersionChanged();
    }
    return true;
}

// For failures found before a transfer starts; onHttpFirmwareDownloadCompleted reports the later
// ones. In both, the state change is emitted before the finished signal.
void QDistantVersionDownloader::failFirmwareDownload(const QString& error)
{
    m_errorString = error;
    emit stateChanged(RVFileTransferManager::enRVFileTransfer_TransferError);
    emit downloadFirmwareFinished(true);
}

void QDistantVersionDownloader::downloadFirmwareVersion()
{
    m_errorString.clear();
    // Requires a catalogue read with success at some time before. A later failed check does not
    // clear the URL, so the last firmware found can still be downloaded.
    if (m_onlineFirmwareUrl.isEmpty()) {
        failFirmwareDownload(QStringLiteral("No firmware to download: no catalogue named one."));
        return;
    }
    const QString dataLocation = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dataLocation.isEmpty()) {
        // Never fall back on a folder at the root of the file system.
        MODULE_LOG(m_log, Error,
            QStringLiteral("Error on download firmware version: no writable data location."));
        failFirmwareDownload(QStringLiteral("No writable data location for the firmware."));
        return;
    }

    MODULE_LOG(m_log, Trace, QStringLiteral("Start download new firmware version"));
    resetTransferManager();
    connect(m_transferManager, &RVFileTransferManager::transferProgress, this,
        &QDistantVersionDownloader::onTransferProgressChanged);
    connect(m_transferManager, &RVFileTransferManager::finishedDownloadTransfer, this,
        &QDistantVersionDownloader::onHttpFirmwareDownloadCompleted);
    m_transferManager->setTransferOptions(RVFileTransferManager::enTransferOption_SaveToFile
        | RVFileTransferManager::enTransferOption_OverwriteFile);
    // An empty answer is no firmware, and one past the loader's limit none it would take: the
    // firmware file already there stays as it was.
    m_transferManager->setBodySizeBounds(1, CorvanLimits::kFirmwareFileMaxBytes);
    m_transferManager->append(m_onlineFirmwareUrl, RVFileTransferManager::enTransferMode_Download);
    m_transferManager->setOutputFileFolder(dataLocation + QStringLiteral("/firmwares"));
    m_transferManager->startTransfer();
    emit stateChanged(RVFileTransferManager::enRVFileTransfer_Downloading);
}

void QDistantVersionDownloader::onTransferProgressChanged(qint64 bytesReceived, qint64 bytesTotal)
{
    // Without a positive total no fraction can be formed: -1 is reported, which also avoids a
    // division by zero. Otherwise 512 of 2048 bytes, for example, gives 0.25.
    if (bytesTotal <= 0)
        emit downloadProgress(-1.0f);
    else
        emit downloadProgress(float(bytesReceived) / float(bytesTotal));
}

void QDistantVersionDownloader::onHttpFirmwareDownloadCompleted(QNetworkReply* reply)
{
    MODULE_LOG(m_log, Trace, QStringLiteral("Download completed"));
    // The manager's verdict counts: a file that was not written whole, or an answer that is not
    // the file, fails without a network error.
    if (!reply || !transferSucceeded()) {
        if (!reply) {
            MODULE_LOG(m_log, Error, QStringLiteral("Error on download firmware version."));
        } else {
            MODULE_LOG(m_log, Error,
                QStringLiteral("Error on download firmware version: %1 code: %2")
                    .arg(m_transferManager->getErrorString())
                    .arg(int(reply->error())));
        }
        m_errorString = m_transferManager->getErrorString();
        emit stateChanged(RVFileTransferManager::enRVFileTransfer_TransferError);
        emit downloadProgress(0.0f);
        emit downloadFirmwareFinished(true);
        return;
    }
    // Replaced only on success and before the signals, so receivers find the new file's path, and
    // after a failure the previous path still stands.
    m_localFirmwareUrl = m_transferManager->getOutputFilePath();
    emit stateChanged(RVFileTransferManager::enRVFileTransfer_TransferSuccess);
    emit downloadFirmwareFinished(false);
}

void QDistantVersionDownloader::cancelDownloadFirmware()
{
    // Looks at the manager's state alone and leaves m_startCount as it is, so an operation still
    // waiting for its timer is not stopped.
    if (m_transferManager->getState() != RVFileTransferManager::enRVFileTransfer_Downloading)
        return;
    MODULE_LOG(m_log, Warning, QStringLiteral("Cancel current firmware download"));
    // Nothing is emitted here and the handlers stay connected, so whatever the manager signals
    // about the cancelled transfer still reaches them.
    m_transferManager->cancelTransfer();
}
