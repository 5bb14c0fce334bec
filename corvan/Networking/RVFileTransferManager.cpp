#include "RVFileTransferManager.h"

#include "CorvanConstants.h"
#include "ModuleLog.h"
#include "RVFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("RVFileTransferManager");

QString fileNameOf(const QUrl& url)
{
    return url.fileName(QUrl::FullyDecoded);
}

// The first of name, "base 2.suffix", "base 3.suffix"... that names no file in the folder; the
// duplicate's suffix is what follows the last '.'.
QString firstFreePath(const QDir& folder, const QString& name)
{
    QString path = folder.filePath(name);
    const QFileInfo info(name);
    for (int index = 2; QFileInfo::exists(path); ++index) {
        QString candidate = info.completeBaseName() + QStringLiteral(" %1").arg(index);
        if (!info.suffix().isEmpty())
            candidate += QLatin1Char('.') + info.suffix();
        path = folder.filePath(candidate);
    }
    return path;
}

// The one length an answer's Content-Length fields give (-1 without a field), or why they give
// none. The network layer frames the body by the first field alone and joins repeated fields
// with commas in the raw header.
struct AnnouncedLength
{
    qint64 bytes = -1;
    QString fault;
};

AnnouncedLength announcedLength(const QNetworkReply& reply)
{
    if (!reply.hasRawHeader("Content-Length"))
        return {};
    const QByteArray raw = reply.rawHeader("Content-Length");
    AnnouncedLength length;
    for (const QByteArray& field : raw.split(',')) {
        const QByteArray value = field.trimmed();
        bool digits = !value.isEmpty();
        for (const char c : value)
            digits = digits && c >= '0' && c <= '9';
        bool fits = false;
        const qint64 bytes = digits ? value.toLongLong(&fits) : -1;
        if (!fits) {
            return {-1,
                QStringLiteral("Content-Length \"%1\" is no length: the answer does not give "
                               "its length")
                    .arg(QString::fromLatin1(raw))};
        }
        if (length.bytes >= 0 && bytes != length.bytes) {
            return {-1,
                QStringLiteral("Content-Length fields that disagree (%1): the answer's length is "
                               "unknown")
                    .arg(QString::fromLatin1(raw))};
        }
        length.bytes = bytes;
    }
    return length;
}

// Why an answer of status 200 is a part and not the whole: it names a range other than the
// whole body received (empty when it names none or that one).
QString partFault(const QNetworkReply& reply, qint64 received)
{
    const QByteArray range = reply.rawHeader("Content-Range").trimmed();
    if (range.isEmpty())
        return QString();
    static const QRegularExpression kRange(
        QStringLiteral("^bytes +(\\d+)-(\\d+)/(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kRange.match(QString::fromLatin1(range));
    if (match.hasMatch()) {
        bool firstRead = false;
        bool lastRead = false;
        bool completeRead = false;
        const qint64 first = match.captured(1).toLongLong(&firstRead);
        const qint64 last = match.captured(2).toLongLong(&lastRead);
        const qint64 complete = match.captured(3).toLongLong(&completeRead);
        if (firstRead && lastRead && completeRead && first == 0 && complete == received
            && last == complete - 1)
            return QString();
    }
    return QStringLiteral("Answer of a part, not the whole file: Content-Range \"%1\" (%2 bytes "
                          "received)")
        .arg(QString::fromLatin1(range))
        .arg(received);
}

} // namespace

RVFileTransferManager::RVFileTransferManager(bool verbose, QObject* parent)
    : QObject(parent),
      m_verbose(verbose),
      m_log(kModule, verbose),
      m_networkManager(new QNetworkAccessManager(this)),
      m_stallTimer(new QTimer(this))
{
    qRegisterMetaType<RVFileTransferManager::enRVFileTransferState>();
    m_stallTimer->setSingleShot(true);
    // Not before the time-out it names.
    m_stallTimer->setTimerType(Qt::PreciseTimer);
    connect(m_stallTimer, &QTimer::timeout, this, &RVFileTransferManager::onTransferStalled);
    m_networkManager->clearAccessCache();
    if (m_verbose) {
        m_log.addDestination();
    }
}

RVFileTransferManager::~RVFileTransferManager()
{
    MODULE_LOG(m_log, Debug, QStringLiteral("## RVFileTransferManager invalidation"));
    resetStatus();
}

void RVFileTransferManager::append(const RVFileTransferData& data)
{
    m_queue.append(data);
    ++m_appendedCount;
    setState(enRVFileTransfer_Ready);
}

void RVFileTransferManager::append(const QUrl& url, enTransferMode mode)
{
    RVFileTransferData data;
    data.mode = mode;
    data.urls << url;
    append(data);
}

void RVFileTransferManager::append(const QString& url, enTransferMode mode)
{
    append(QUrl::fromEncoded(url.toLocal8Bit(), QUrl::TolerantMode), mode);
}

void RVFileTransferManager::append(const QList<QUrl>& urls, enTransferMode mode)
{
    for (const QUrl& url : urls)
        append(url, mode);
}

void RVFileTransferManager::append(const QStringList& urls, enTransferMode mode)
{
    for (const QString& url : urls)
        append(url, mode);
}

void RVFileTransferManager::setTransferOption(enTransferOption option)
{
    m_options |= option;
}

void RVFileTransferManager::setTransferOptions(enTransferOptions options)
{
    m_options = options;
}

void RVFileTransferManager::setOutputFileFolder(const QString& folder)
{
    m_outputFolder = folder;
}

void RVFileTransferManager::setProgressBytesFactor(float factor)
{
    m_progressBytesFactor = factor;
}

void RVFileTransferManager::setTransferTimeout(int milliseconds)
{
    m_transferTimeoutMs = milliseconds;
}

void RVFileTransferManager::setBodySizeBounds(qint64 minimum, qint64 maximum)
{
    m_minBodyBytes = minimum;
    m_maxBodyBytes = maximum;
}

bool RVFileTransferManager::exceedsMaximum(qint64 bytes) const
{
    return m_maxBodyBytes >= 0 && bytes > m_maxBodyBytes;
}

void RVFileTransferManager::setBufferedData(RVFileTransferData& data, const QByteArray& bytes)
{
    if (data.buffer) {
        data.buffer->close();
        data.buffer->deleteLater();
    }
    data.buffer = new QBuffer(this);
    data.buffer->setData(bytes);
    data.buffer->open(QIODevice::ReadOnly);
}

QString RVFileTransferManager::getOutputFilePath() const
{
    if (!m_outputFilePath.isNull())
        return m_outputFilePath;
    return m_file ? m_file->fileName() : QString();
}

qint64 RVFileTransferManager::getTotalBufferedBytes() const
{
    if (m_currentData.mode == enTransferMode_Upload && m_currentData.buffer)
        return m_currentData.buffer->size();
    return 0;
}

void RVFileTransferManager::releaseReply()
{
    m_stallTimer->stop();
    if (!m_currentReply)
        return;
    m_currentReply->disconnect(this);
    m_currentReply->deleteLater();
    m_currentReply = nullptr;
}

void RVFileTransferManager::resetStatus()
{
    m_networkManager->clearAccessCache();
    releaseReply();
    if (m_file) {
        m_file->deleteLater();
        m_file = nullptr;
    }
    releaseOutputFile();
    m_outputFilePath = QString();
    m_bodyOutOfBounds = false;
    m_successCount = 0;
    m_errorString.clear();
    m_localizedErrorString.clear();
}

void RVFileTransferManager::resetAll()
{
    resetStatus();
    m_appendedCount = 0;
    m_outputFolder.clear();
    m_options = enTransferOption_Default;
    m_minBodyBytes = 0;
    m_maxBodyBytes = -1;
    setState(enRVFileTransfer_Idle);
}

void RVFileTransferManager::startTransfer()
{
    resetStatus();
    QTimer::singleShot(0, this, &RVFileTransferManager::startNextTransfer);
}

void RVFileTransferManager::stepLater()
{
    QTimer::singleShot(0, this, &RVFileTransferManager::startNextTransfer);
}

void RVFileTransferManager::startNextTransfer()
{
    if (m_queue.isEmpty()) {
        MODULE_LOG(m_log, Info,
            QStringLiteral("%1/%2 file(s) transfered successfully")
                .arg(m_successCount)
                .arg(m_appendedCount));
        setState(enRVFileTransfer_Finished);
        emit finished();
        return;
    }
    m_lastProgressBytes = 0;
    m_uploadTarget = 0;
    m_currentData = m_queue.takeFirst();
    switch (m_currentData.mode) {
    case enTransferMode_Download:
        processDownload(m_currentData.urls.value(0));
        break;
    case enTransferMode_Upload:
        processUpload(m_currentData.urls.value(0));
        break;
    default:
        stepLater();
        break;
    }
}

void RVFileTransferManager::adoptReply(QNetworkReply* reply)
{
    releaseReply();
    m_currentReply = reply;
    // Whatever moves, on whichever hop, feeds the stall timer: a head, a redirect, the end of a
    // handshake, a part of the body sent or received.
    connect(reply, &QNetworkReply::metaDataChanged, this, &RVFileTransferManager::feedStallTimer);
    connect(reply, &QNetworkReply::redirected, this, &RVFileTransferManager::feedStallTimer);
    connect(reply, &QNetworkReply::encrypted, this, &RVFileTransferManager::feedStallTimer);
    connect(reply, &QNetworkReply::uploadProgress, this, &RVFileTransferManager::feedStallTimer);
    connect(reply, &QNetworkReply::downloadProgress, this, &RVFileTransferManager::feedStallTimer);
    connect(reply, &QIODevice::readyRead, this, &RVFileTransferManager::feedStallTimer);
    if (m_currentTimeoutMs > 0)
        m_stallTimer->start(m_currentTimeoutMs);
}

void RVFileTransferManager::failBeforeRequest(const QUrl& url)
{
    setState(enRVFileTransfer_TransferError);
    emit finishedTransfer(url, true);
    if (m_currentData.mode == enTransferMode_Download)
        emit finishedDownloadTransfer(nullptr);
    else
        emit finishedUploadTransfer(nullptr);
    stepLater();
}

QNetworkRequest RVFileTransferManager::requestFor(const QUrl& url)
{
    m_cancelRequested = false;
    m_currentTimeoutMs = m_transferTimeoutMs;
    return QNetworkRequest(url);
}

void RVFileTransferManager::releaseOutputFile()
{
    // A part file that was not committed goes, and the target stays as it was.
    if (m_outputFile && m_outputFile->isOpen())
        m_outputDirectory->discardPart(m_outputFile.get(), m_partName);
    m_outputFile.reset();
    m_outputDirectory.reset();
    m_partName.clear();
}

bool RVFileTransferManager::openOutputFile(const QString& path, QString* reason)
{
    const QFileInfo target(path);
    auto folder = std::make_unique<RVFolder>();
    // Neither the folder nor the target is reached through a link: what a link leads to is
    // someone else's. The target's name is looked at again when the download is complete.
    if (!folder->open(target.path())) {
        *reason = folder->errorString();
        return false;
    }
    *reason = folder->refusal(target.fileName());
    if (!reason->isEmpty())
        return false;
    auto file = std::make_unique<QFile>();
    if (!folder->createPart(target.fileName(), file.get(), &m_partName, reason))
        return false;
    m_outputDirectory = std::move(folder);
    m_outputFile = std::move(file);
    return true;
}

void RVFileTransferManager::processDownload(const QUrl& url)
{
    m_bodyOutOfBounds = false;
    m_bytesReceived = 0;
    const bool saveToFile = m_options.testFlag(enTransferOption_SaveToFile);
    if (saveToFile) {
        const QString path = _getOutputFilePath(url);
        if (!QFileInfo(m_outputFolder).isDir())
            QDir().mkpath(m_outputFolder);
        releaseOutputFile();
        m_outputFilePath = path;
        m_bytesWritten = 0;
        m_writeFailed = false;
        // The target is replaced only once the whole file has arrived.
        QString reason;
        if (!openOutputFile(path, &reason)) {
            m_localizedErrorString
                = CorvanConstants::qLocalizedString(QStringLiteral("ERR_DOWNLOAD"));
            setErrorString(QStringLiteral("Download error: Problem opening local file '%1' for "
                                          "download '%2': %3")
                               .arg(path, fileNameOf(url), reason),
                QLogger::Error);
            releaseOutputFile();
            failBeforeRequest(url);
            return;
        }
    }

    setState(enRVFileTransfer_Downloading);
    QNetworkRequest request = requestFor(url);
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A moved file still arrives, but never from https over http.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Left to itself Qt asks for gzip and inflates the body before any progress is reported:
    // a small answer could take gigabytes before a caller's cap sees it. The body is taken as
    // it is sent, so that what a caller counts is what is held.
    request.setRawHeader("Accept-Encoding", "identity");
    adoptReply(m_networkManager->get(request));
    // The body goes to the file as it comes: the reply holds no more of it than this.
    if (saveToFile)
        m_currentReply->setReadBufferSize(CorvanLimits::kDownloadReadBufferBytes);

    connect(m_currentReply, &QNetworkReply::downloadProgress, this,
        &RVFileTransferManager::transferProgress);
    connect(m_currentReply, &QNetworkReply::downloadProgress, this,
        &RVFileTransferManager::onTransferProgress);
    connect(
        m_currentReply, &QNetworkReply::finished, this, &RVFileTransferManager::onDownloadFinished);
    connect(
        m_currentReply, &QIODevice::readyRead, this, &RVFileTransferManager::onDownloadReadyRead);
    MODULE_LOG(
        m_log, Debug, QStringLiteral("Downloading %1...").arg(url.toString(QUrl::FullyEncoded)));
}

bool RVFileTransferManager::writeAvailable()
{
    if (!m_outputFile || !m_currentReply)
        return true;
    if (m_writeFailed || m_bodyOutOfBounds)
        return false;
    // An aborted reply is closed: it holds nothing more.
    if (!m_currentReply->isOpen())
        return true;
    const QByteArray chunk = m_currentReply->readAll();
    m_bytesReceived += chunk.size();
    if (exceedsMaximum(m_bytesWritten + chunk.size())) {
        m_bodyOutOfBounds = true;
        return false;
    }
    // A write cut short (the disk full, the file-size limit) is tried on until the system says
    // why.
    qint64 written = 0;
    while (written < chunk.size()) {
        const qint64 count
            = m_outputFile->write(chunk.constData() + written, chunk.size() - written);
        if (count <= 0) {
            m_writeFailed = true;
            return false;
        }
        written += count;
    }
    m_bytesWritten += chunk.size();
    return true;
}

void RVFileTransferManager::feedStallTimer()
{
    if (m_stallTimer->isActive())
        m_stallTimer->start(m_currentTimeoutMs);
}

void RVFileTransferManager::onTransferStalled()
{
    // Aborted, not cancelled by the caller: its outcome says that nothing came for the
    // time-out.
    if (m_currentReply && m_currentReply->isRunning())
        m_currentReply->abort();
}

void RVFileTransferManager::onDownloadReadyRead()
{
    if (!m_outputFile) {
        // Kept in the reply for the caller, who reads it once it has ended.
        m_bytesReceived = qMax(m_bytesReceived, m_currentReply->bytesAvailable());
        return;
    }
    // A file that cannot be written, or a body past its bound, ends the transfer: nothing more
    // is worth receiving.
    if (!writeAvailable() && m_currentReply->isRunning())
        m_currentReply->abort();
}

RVFileTransferManager::Problem RVFileTransferManager::answerProblem(
    QNetworkReply::NetworkError code, const QString& reason) const
{
    return {reason, code,
        QStringLiteral("%1 (%2)").arg(localizedErrorStringForCode(code)).arg(int(code)), false};
}

RVFileTransferManager::Problem RVFileTransferManager::localProblem(const QString& reason) const
{
    return {QStringLiteral("Problem writing local file '%1': %2").arg(m_outputFilePath, reason),
        QNetworkReply::NoError, CorvanConstants::qLocalizedString(QStringLiteral("ERR_DOWNLOAD")),
        true};
}

RVFileTransferManager::Problem RVFileTransferManager::downloadProblem(QNetworkReply* reply)
{
    // A failed write aborted the reply: the write is the reason.
    if (m_writeFailed)
        return localProblem(m_outputFile ? m_outputFile->errorString() : QString());
    // So did a body past its bound, or the bound was seen once it had ended.
    if (m_bodyOutOfBounds
        || exceedsMaximum(m_outputFile ? m_bytesWritten : reply->bytesAvailable())) {
        m_bodyOutOfBounds = true;
        return answerProblem(QNetworkReply::ProtocolFailure,
            QStringLiteral("Answer larger than %1 bytes").arg(m_maxBodyBytes));
    }
    const qint64 received = m_outputFile ? m_bytesWritten : reply->bytesAvailable();
    // What had come when the answer failed: an aborted reply holds nothing any more.
    const qint64 arrived = qMax(received, m_bytesReceived);
    const QNetworkReply::NetworkError error = reply->error();
    const bool timedOut = error == QNetworkReply::OperationCanceledError && !m_cancelRequested;
    // The network layer framed the body by the first length field: with fields that disagree,
    // or one that is no length, the head is the reason, whether the body then ended, was cut or
    // stopped.
    const AnnouncedLength length = announcedLength(*reply);
    if (!length.fault.isEmpty()
        && (error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError
            || timedOut))
        return answerProblem(QNetworkReply::ProtocolFailure, length.fault);
    switch (error) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::RemoteHostClosedError:
        return answerProblem(error,
            QStringLiteral("The server closed the connection before the end of its answer (%1 "
                           "bytes received): the answer was cut")
                .arg(arrived));
    case QNetworkReply::OperationCanceledError:
        // Not the caller's cancel: the time-out without progress.
        if (timedOut) {
            return answerProblem(error,
                QStringLiteral("Nothing received for %1 s before the end of the answer (%2 bytes "
                               "received): the answer stopped or was cut")
                    .arg(m_currentTimeoutMs / 1000.0)
                    .arg(arrived));
        }
        Q_FALLTHROUGH();
    default:
        return answerProblem(error, reply->errorString());
    }
    // The request asks for no range: only 200 carries the whole file. Any other status is a
    // redirect that was not followed, a part, or no content at all.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
        const QByteArray range = reply->rawHeader("Content-Range").trimmed();
        return answerProblem(QNetworkReply::UnknownContentError,
            range.isEmpty() ? QStringLiteral("HTTP status %1").arg(status.toInt())
                            : QStringLiteral("HTTP status %1 (Content-Range \"%2\")")
                                  .arg(status.toInt())
                                  .arg(QString::fromLatin1(range)));
    }
    // A body still encoded is not the content: it is neither kept nor saved.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed();
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0) {
        return answerProblem(QNetworkReply::ProtocolFailure,
            QStringLiteral("Answer in an encoding not asked for: %1")
                .arg(QString::fromLatin1(encoding)));
    }
    if (length.bytes >= 0 && received != length.bytes) {
        return answerProblem(QNetworkReply::ProtocolFailure,
            QStringLiteral("%1 of %2 bytes received").arg(received).arg(length.bytes));
    }
    const QString part = partFault(*reply, received);
    if (!part.isEmpty())
        return answerProblem(QNetworkReply::ProtocolFailure, part);
    if (received < m_minBodyBytes) {
        m_bodyOutOfBounds = true;
        return answerProblem(QNetworkReply::ProtocolFailure,
            received == 0 ? QStringLiteral("Empty answer")
                          : QStringLiteral("Answer of %1 bytes, fewer than the %2 expected")
                                .arg(received)
                                .arg(m_minBodyBytes));
    }
    // A file takes another's place only when it is known whole, and only a length tells that:
    // without one a closed connection ends the body, cut or not. A body in chunks ends with its
    // last chunk, but the network layer takes a connection closed inside a chunk's size line
    // for that end, and says nothing of it.
    if (!m_outputFile)
        return Problem();
    if (length.bytes < 0) {
        return answerProblem(QNetworkReply::ProtocolFailure,
            isChunked(reply)
                ? QStringLiteral("Answer in chunks without a length (%1 bytes received): its end "
                                 "cannot be told from a closed connection, so it may be cut")
                      .arg(received)
                : QStringLiteral("Answer without a length, ended only by the closed connection "
                                 "(%1 bytes received): it may be cut")
                      .arg(received));
    }
    // The target is reported by its path: the part must take that name in the folder that is
    // there now, not in one moved away meanwhile.
    if (!m_outputDirectory->isStillAtPath()) {
        m_writeFailed = true;
        return localProblem(
            QStringLiteral("the folder %1 was moved or replaced during the download")
                .arg(m_outputDirectory->path()));
    }
    QString reason;
    if (!m_outputDirectory->commitPart(m_outputFile.get(), m_partName,
            QFileInfo(m_outputFilePath).fileName(), RVFolder::Occupied::Refuse, &reason)) {
        m_writeFailed = true;
        return localProblem(reason);
    }
    return Problem();
}

bool RVFileTransferManager::isChunked(QNetworkReply* reply)
{
    const QList<QByteArray> codings = reply->rawHeader("Transfer-Encoding").split(',');
    return std::any_of(codings.cbegin(), codings.cend(), [](const QByteArray& coding) {
        return coding.trimmed().compare("chunked", Qt::CaseInsensitive) == 0;
    });
}

void RVFileTransferManager::onDownloadFinished()
{
    QNetworkReply* reply = m_currentReply;
    if (!reply)
        return;
    m_stallTimer->stop();
    if (m_outputFile)
        writeAvailable();
    // An aborted reply may still report progress once it has finished: after the outcome, a
    // listener would see a transfer under way again.
    reply->disconnect(this);

    const Problem problem = downloadProblem(reply);
    // Committed or not, the output file is done with; an uncommitted one leaves no trace.
    releaseOutputFile();
    if (!problem.reason.isEmpty()) {
        m_localizedErrorString = problem.localized;
        // A local file's failure has no network code to tell.
        setErrorString(problem.local ? QStringLiteral("Download error: %1").arg(problem.reason)
                                     : QStringLiteral("Download error: %1, code [%2]")
                                           .arg(problem.reason)
                                           .arg(int(problem.code)),
            QLogger::Error);
        setState(enRVFileTransfer_TransferError);
        emit finishedTransfer(reply->url(), true);
    } else {
        MODULE_LOG(m_log, Debug, QStringLiteral("Succeed."));
        ++m_successCount;
        setState(enRVFileTransfer_TransferSuccess);
        emit finishedTransfer(reply->url(), false);
    }
    emit finishedDownloadTransfer(reply);
    stepLater();
}

QString RVFileTransferManager::_getOutputFilePath(const QUrl& url) const
{
    // The name is the URL's file name, without its query; the base runs to the first '.', and
    // a duplicate splits at the last one. The decoded name holds no '/'; a '\' is no separator
    // either.
    QString fileName = url.fileName(QUrl::FullyDecoded);
    fileName.replace(QLatin1Char('\\'), QLatin1Char('_'));
    fileName.remove(QChar(0));
    const int dot = fileName.indexOf(QLatin1Char('.'));
    QString name = dot < 0 ? fileName : fileName.left(dot);
    if (name.isEmpty())
        name = QStringLiteral("Downloaded");
    if (dot >= 0 && dot + 1 < fileName.size())
        name += fileName.mid(dot);
    const QDir folder(m_outputFolder);
    if (m_options.testFlag(enTransferOption_OverwriteFile))
        return folder.filePath(name);
    return firstFreePath(folder, name);
}

void RVFileTransferManager::processUpload(const QUrl& url)
{
    const QNetworkRequest request = requestFor(url);
    if (m_currentData.buffer) {
        MODULE_LOG(
            m_log, Debug, QStringLiteral("Buffer size: %1").arg(m_currentData.buffer->size()));
        setState(enRVFileTransfer_Uploading);
        adoptReply(m_networkManager->put(request, m_currentData.buffer));
    } else if (m_options.testFlag(enTransferOption_FromInputFile)) {
        if (!m_file)
            m_file = new QFile(this);
        m_file->setFileName(m_currentData.localFilePath);
        if (!m_file->open(QIODevice::ReadOnly)) {
            m_localizedErrorString
                = CorvanConstants::qLocalizedString(QStringLiteral("ERR_UPLOAD"));
            setErrorString(
                QStringLiteral("Upload error: Problem opening local file '%1' for upload '%2': %3")
                    .arg(m_currentData.localFilePath, fileNameOf(url), m_file->errorString()),
                QLogger::Error);
            failBeforeRequest(url);
            return;
        }
        setState(enRVFileTransfer_Uploading);
        adoptReply(m_networkManager->put(request, m_file));
    } else {
        m_localizedErrorString = CorvanConstants::qLocalizedString(QStringLiteral("ERR_UPLOAD"));
        setErrorString(QStringLiteral("Upload error: No data to upload (%1)").arg(fileNameOf(url)),
            QLogger::Error);
        failBeforeRequest(url);
        return;
    }

    connect(m_currentReply, &QNetworkReply::uploadProgress, this,
        &RVFileTransferManager::transferProgress);
    connect(m_currentReply, &QNetworkReply::uploadProgress, this,
        &RVFileTransferManager::onTransferProgress);
    connect(
        m_currentReply, &QNetworkReply::finished, this, &RVFileTransferManager::onUploadFinished);
    MODULE_LOG(
        m_log, Debug, QStringLiteral("Uploading to %1...").arg(url.host(QUrl::FullyDecoded)));
}

void RVFileTransferManager::onUploadFinished()
{
    QNetworkReply* reply = m_currentReply;
    if (!reply)
        return;
    m_stallTimer->stop();
    reply->disconnect(this);
    if (m_options.testFlag(enTransferOption_FromInputFile) && m_file)
        m_file->close();

    const QNetworkReply::NetworkError code = reply->error();
    // The next target, if any, is tried silently. It follows the target just tried, counted
    // by position: a target listed twice must not send the search back to its first place.
    if (code != QNetworkReply::NoError && m_uploadTarget + 1 < m_currentData.urls.size()) {
        const QUrl next = m_currentData.urls.at(++m_uploadTarget);
        QTimer::singleShot(0, this, [this, next] { processUpload(next); });
        return;
    }

    if (code != QNetworkReply::NoError) {
        m_localizedErrorString
            = QStringLiteral("%1 (%2)").arg(localizedErrorStringForCode(code)).arg(int(code));
        setErrorString(
            QStringLiteral("Upload error: %1, code [%2]").arg(reply->errorString()).arg(int(code)),
            QLogger::Error);
        setState(enRVFileTransfer_TransferError);
        emit finishedTransfer(reply->url(), true);
    } else {
        MODULE_LOG(m_log, Info, QStringLiteral("Succeed."));
        ++m_successCount;
        setState(enRVFileTransfer_TransferSuccess);
        emit finishedTransfer(reply->url(), false);
    }
    emit finishedUploadTransfer(reply);
    stepLater();
}

void RVFileTransferManager::setState(const RVFileTransferManager::enRVFileTransferState& state)
{
    if (state == m_state)
        return;
    const enRVFileTransferState previous = m_state;
    m_state = state;
    emit stateChanged(previous, state);
}

void RVFileTransferManager::onTransferProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // A body kept in the reply is counted here; an announced length past the bound ends the
    // download before its body comes.
    if (m_currentData.mode == enTransferMode_Download && !m_bodyOutOfBounds
        && (exceedsMaximum(bytesSent) || exceedsMaximum(bytesTotal))) {
        m_bodyOutOfBounds = true;
        if (m_currentReply && m_currentReply->isRunning())
            m_currentReply->abort();
        return;
    }
    const qint64 delta = bytesSent - m_lastProgressBytes;
    m_lastProgressBytes = bytesSent;
    emit transferProgressBytes(qint64(double(delta) * double(m_progressBytesFactor)));
}

void RVFileTransferManager::cancelTransfer()
{
    // A finished reply stays current until the next request; there is nothing to cancel then.
    if (!m_currentReply || m_currentReply->isFinished())
        return;
    m_cancelRequested = true;
    m_localizedErrorString = CorvanConstants::qLocalizedString(QStringLiteral("CANCEL"));
    setErrorString(
        QStringLiteral("Aborting current transfer: %1...").arg(fileNameOf(m_currentReply->url())),
        QLogger::Warning);
    m_currentReply->abort();
}

QString RVFileTransferManager::localizedErrorStringForCode(QNetworkReply::NetworkError code) const
{
    const int value = int(code);
    QString key;
    // A redirect loop, or a redirect from https to http, is the server's doing: the network
    // itself answered.
    if (code == QNetworkReply::TooManyRedirectsError
        || code == QNetworkReply::InsecureRedirectError)
        key = QStringLiteral("ERR_SERVER");
    else if ((value >= 1 && value <= 11) || value == 99)
        key = QStringLiteral("ERR_NO_INTERNET_OR_SERVER");
    else if ((value >= 101 && value <= 105) || value == 199)
        key = QStringLiteral("ERR_PROXY");
    else if ((value >= 201 && value <= 207) || value == 299)
        key = QStringLiteral("ERR_SERVER_CONTENT");
    else if (value == 301 || value == 302 || value == 399)
        key = QStringLiteral("ERR_PROTOCOL");
    else if ((value >= 401 && value <= 403) || value == 499)
        key = QStringLiteral("ERR_SERVER");
    else
        return QString();
    return CorvanConstants::qLocalizedString(key, QString(), QString());
}

void RVFileTransferManager::setErrorString(const QString& text, QLogger::LogLevel level)
{
    m_errorString = text;
    MODULE_LOG_AT(m_log, level == QLogger::Warning ? QLogger::Warning : QLogger::Error, text,
        "setErrorString");
}
