#pragma once

#include "CorvanLimits.h"
#include "ModuleLog.h"
#include "QLoggerLevel.h"
#include "corvan_global.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QBuffer;
class QFile;
class RVFolder;
class QNetworkAccessManager;
class QTimer;

// A queue of HTTP transfers run one after the other over one network manager: downloads (GET)
// kept in the reply or written to a file, and uploads (PUT) of a buffer or a local file. Every
// step goes through the event loop of the owning thread; nothing here is locked.
// A download succeeds only without a network error, with the HTTP status 200 (it asks for no
// range: a part, with status 206 or a Content-Range short of the whole body, is refused), with
// the body as it is (it asks for no compression and refuses a compressed answer) and with as
// many bytes as Content-Length announced; Content-Length fields that disagree, or one that is
// no length, fail it. It follows redirects unless they lead from https to http.
// A file download goes to a part file beside the target, which replaces the target only when the
// download succeeded, the answer is known whole by its length (one that a closed connection
// ended may be cut, and the network layer can take a cut body in chunks for a whole one) and
// every byte was written: otherwise the target stays as it was. The target is only ever a
// regular file of one name in the folder opened at the start, still at its path: a link
// (dangling or not), a hard link or anything else at its name, a link in the output folder's
// place, or the folder moved away meanwhile, fails the download with the reason and is left
// alone. A file download holds a bounded part of the body in memory at a time.
// A transfer that moves no byte for the time-out is aborted; a download's time-out holds over the
// whole download, each redirect it follows included. A failure says what happened: the answer
// cut or stopped, the local file that could not be written (a full disk, the file-size limit)
// or put in place.
class CORVAN_EXPORT RVFileTransferManager : public QObject
{
    Q_OBJECT

public:
    enum enRVFileTransferState {
        enRVFileTransfer_Idle = 0,
        enRVFileTransfer_Ready = 1,
        enRVFileTransfer_Downloading = 2,
        enRVFileTransfer_Uploading = 3,
        enRVFileTransfer_PerformingRequest = 4, // declared, never entered
        enRVFileTransfer_TransferSuccess = 5,
        enRVFileTransfer_TransferError = 6,
        enRVFileTransfer_Finished = 7,
    };
    Q_ENUM(enRVFileTransferState)

    enum enTransferOption {
        enTransferOption_Default = 0,
        enTransferOption_SaveToFile = 1,
        enTransferOption_OverwriteFile = 2,
        enTransferOption_FromInputFile = 4,
    };
    Q_DECLARE_FLAGS(enTransferOptions, enTransferOption)
    Q_FLAG(enTransferOptions)

    // Records may hold any other value; those are skipped.
    enum enTransferMode : int { enTransferMode_Upload = 0, enTransferMode_Download = 1 };

    // One queued transfer, copied by value.
    struct RVFileTransferData
    {
        enTransferMode mode = enTransferMode(2);
        // The target, then alternative targets tried in turn when an upload fails.
        QList<QUrl> urls;
        // Read by an upload without buffer under enTransferOption_FromInputFile.
        QString localFilePath;
        // Made by setBufferedData, a child of the manager.
        QBuffer* buffer = nullptr;
    };

    explicit RVFileTransferManager(bool verbose = false, QObject* parent = nullptr);
    ~RVFileTransferManager() override;

    void append(const RVFileTransferData& data);
    void append(const QUrl& url, enTransferMode mode);
    // The text is read as an encoded URL, tolerantly.
    void append(const QString& url, enTransferMode mode);
    void append(const QList<QUrl>& urls, enTransferMode mode);
    void append(const QStringList& urls, enTransferMode mode);

    void setTransferOption(enTransferOption option);
    void setTransferOptions(enTransferOptions options);
    void setOutputFileFolder(const QString& folder);
    void setProgressBytesFactor(float factor);
    // Time-out without progress of the transfers that start afterwards (30 s unless set).
    void setTransferTimeout(int milliseconds);
    // Bounds of the body of the downloads that start afterwards, counted as sent: a body shorter
    // than minimum, or longer than maximum (aborted as soon as it is), fails its download, and a
    // file download then leaves its target as it was. A negative maximum sets no bound; resetAll
    // removes both.
    void setBodySizeBounds(qint64 minimum, qint64 maximum);
    // Whether the last download failed for the size of its body.
    bool isBodyOutOfBounds() const { return m_bodyOutOfBounds; }
    // Gives the record a new buffer holding a copy of the bytes.
    void setBufferedData(RVFileTransferData& data, const QByteArray& bytes);

    QString getOutputFilePath() const;
    qint64 getTotalBufferedBytes() const;
    // The reply of the transfer under way or last finished; it stays readable until the next
    // transfer sends its request or resetStatus runs.
    QNetworkReply* getCurrentReply() const { return m_currentReply; }
    QString getErrorString() const { return m_errorString; }
    QString getLocalizedErrorString() const { return m_localizedErrorString; }
    enRVFileTransferState getState() const { return m_state; }

    // Releases the reply and the file, clears the counts of the run and the error texts.
    void resetStatus();
    // resetStatus, and back to Idle without options, output folder or appended count.
    void resetAll();

public slots:
    void startTransfer();
    void cancelTransfer();

signals:
    void finished();
    void finishedDownloadTransfer(QNetworkReply* reply);
    void finishedUploadTransfer(QNetworkReply* reply);
    void finishedTransfer(const QUrl& url, bool error = false);
    void transferProgress(qint64 bytesReceived, qint64 bytesTotal);
    void transferProgressBytes(qint64 newBytesSent);
    void stateChanged(RVFileTransferManager::enRVFileTransferState prevState,
        RVFileTransferManager::enRVFileTransferState state);

private slots:
    void startNextTransfer();
    void onDownloadReadyRead();
    void onDownloadFinished();
    void onUploadFinished();
    void setState(const RVFileTransferManager::enRVFileTransferState& state);
    void onTransferProgress(qint64 bytesSent, qint64 bytesTotal);
    // Nothing has moved for the transfer under way for its time-out.
    void onTransferStalled();

private:
    void processDownload(const QUrl& url);
    void processUpload(const QUrl& url);
    QString _getOutputFilePath(const QUrl& url) const;
    QString localizedErrorStringForCode(QNetworkReply::NetworkError code) const;
    void setErrorString(const QString& text, QLogger::LogLevel level);
    // Ends a transfer that failed before its request was sent.
    void failBeforeRequest(const QUrl& url);
    // Opens the output folder and a part file in it for the target at path; false with the
    // reason when the folder or the target is refused or the part cannot be made.
    bool openOutputFile(const QString& path, QString* reason);
    // Writes what the reply holds to the output file; false once a write failed or the body
    // outgrew its bound.
    bool writeAvailable();
    // A body of that many bytes is longer than the bound.
    bool exceedsMaximum(qint64 bytes) const;
    // Why a finished download does not count: the reason (empty when it succeeded), the code it
    // is reported under, the localised text, and whether the local file failed (no network
    // code to tell then).
    struct Problem
    {
        QString reason;
        QNetworkReply::NetworkError code = QNetworkReply::NoError;
        QString localized;
        bool local = false;
    };
    Problem downloadProblem(QNetworkReply* reply);
    Problem answerProblem(QNetworkReply::NetworkError code, const QString& reason) const;
    Problem localProblem(const QString& reason) const;
    // The body came in chunks.
    static bool isChunked(QNetworkReply* reply);
    void releaseOutputFile();
    // The request of a transfer about to start, with its time-out.
    QNetworkRequest requestFor(const QUrl& url);
    void stepLater();
    // Starts the stall timer again: something moved.
    void feedStallTimer();
    void releaseReply();
    void adoptReply(QNetworkReply* reply);

    bool m_verbose = false;
    const ModuleLog m_log;
    QString m_errorString;
    QString m_localizedErrorString;
    QNetworkAccessManager* m_networkManager = nullptr;
    QList<RVFileTransferData> m_queue;
    QNetworkReply* m_currentReply = nullptr;
    RVFileTransferData m_currentData;
    enTransferOptions m_options = enTransferOption_Default;
    QString m_outputFolder;
    QFile* m_file = nullptr;
    // Output of the file download under way: its folder, opened once, and the part file that
    // takes the target's name once complete. The target's path stays known after the file is
    // released.
    std::unique_ptr<RVFolder> m_outputDirectory;
    std::unique_ptr<QFile> m_outputFile;
    QString m_partName;
    QString m_outputFilePath;
    qint64 m_bytesWritten = 0;
    // Bytes of the body of the download under way that have come so far.
    qint64 m_bytesReceived = 0;
    bool m_writeFailed = false;
    qint64 m_minBodyBytes = 0;
    qint64 m_maxBodyBytes = -1;
    bool m_bodyOutOfBounds = false;
    int m_transferTimeoutMs = CorvanLimits::kTransferStallTimeoutMs;
    // The time-out of the transfer under way, and whether its caller cancelled it.
    int m_currentTimeoutMs = CorvanLimits::kTransferStallTimeoutMs;
    bool m_cancelRequested = false;
    // Ends a transfer that moves nothing for its time-out, over every hop of a download: the
    // network layer's own per-request time-out goes to the first request alone, not to the one
    // it makes for a redirect, and so is not used.
    QTimer* m_stallTimer = nullptr;
    int m_successCount = 0;
    int m_appendedCount = 0;
    qint64 m_lastProgressBytes = 0;
    // Position in the current record's URLs of the upload target being tried.
    int m_uploadTarget = 0;
    // 0 until set, so transferProgressBytes reports 0 by default.
    float m_progressBytesFactor = 0.0f;
    enRVFileTransferState m_state = enRVFileTransfer_Idle;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RVFileTransferManager::enTransferOptions)
