#pragma once

#include "ModuleLog.h"
#include "corvan_global.h"

#include <QObject>
#include <QString>
#include <QVariantHash>

class QNetworkReply;
class QTextStream;
class RVFileTransferManager;

// Fetches small descriptions from a web location through one transfer manager: a version
// description read into a dictionary when it is XML, and a tab-separated firmware catalogue
// from which the newest firmware file is found and downloaded into the application's data
// folder. One operation runs at a time: starting another abandons the one under way, which
// then signals nothing. Everything runs in the owning thread.
// A version description is refused when it is larger than 64 KiB or declares a document type,
// a firmware catalogue when it is larger than 1 MiB, a firmware file when it is empty or larger
// than 4 MiB (the most the firmware loader takes); their transfers are aborted past the limit,
// and their size is counted as sent, for the transfer manager takes no compressed answer. A
// transfer without progress for 30 s is aborted, whichever redirects it followed. A firmware
// file that fails leaves the file of that name in the firmware folder as it was, and a link or
// anything but a regular file of one name there is left alone.
// Each operation clears the error text when it starts and says in it why it failed.
class CORVAN_EXPORT QDistantVersionDownloader : public QObject
{
    Q_OBJECT

public:
    explicit QDistantVersionDownloader(bool verbose = false, QObject* parent = nullptr);
    ~QDistantVersionDownloader() override;

    void setDistantUrl(const QString& url);
    void setLocalFirmwareUrl(const QString& url);
    // Time-out without progress of the transfers that start afterwards (30 s unless set).
    void setTransferTimeout(int milliseconds);

    // As the last fetch or check left them: the error text is empty after a success.
    QString getErrorString() const { return m_errorString; }
    QVariantHash getResults() const { return m_results; }

    // "LOAD<major>_<minor>" of the newest firmware in the catalogue; empty before a check found
    // one.
    QString getOnlineFirmwareVersion() const { return m_onlineFirmwareVersion; }
    QString getOnlineFirmwareUrl() const { return m_onlineFirmwareUrl; }
    QString getLocalFirmwareUrl() const { return m_localFirmwareUrl; }

public slots:
    // The request leaves 200 ms later.
    void startToFetchDistantVersion();
    void startToFetchDistantContentDescription();
    void startDownloadDistantContent();
    void cancelDownloadFirmware();

signals:
    void fetchDistantVersionFinished(bool hasError = false);
    // With an error when no newest firmware could be read from the catalogue.
    void checkFirmwareVersionFinished(bool hasError = false);
    void downloadFirmwareFinished(bool hasError = false);
    void onlineFirmwareVersionChanged();
    // A value of RVFileTransferManager::enRVFileTransferState: 2 started, 5 succeeded, 6 failed.
    void stateChanged(int state);
    // 0.0 to 1.0, or -1.0 when the server sends no length.
    void downloadProgress(float progress);

private slots:
    void fetchDistantVersion();
    void onDistantVersionRequestCompleted();
    void checkFirmwareVersion();
    void onHttpFirmwareRequestCompleted(QNetworkReply* reply);
    void downloadFirmwareVersion();
    void onHttpFirmwareDownloadCompleted(QNetworkReply* reply);
    void onTransferProgressChanged(qint64 bytesReceived, qint64 bytesTotal);

private:
    // False, with the error text set, when the catalogue names no firmware that can be read.
    bool parseTxt(QTextStream* stream);
    void failFirmwareCheck(const QString& error, const QString& logLine);
    // Runs the operation later unless another start comes first.
    void startLater(int delayMs, void (QDistantVersionDownloader::*operation)());
    // Drops every connection to the manager and resets it: an operation under way is abandoned.
    void resetTransferManager();
    // A download that did not start: the error text, then the signals.
    void failFirmwareDownload(const QString& error);
    // Reads the description in the reply into the results; false with the error text set.
    bool readDescription(QNetworkReply* reply, bool* outOfMemory);
    bool transferSucceeded() const;

    QString m_distantUrl;
    QString m_errorString;
    RVFileTransferManager* m_transferManager = nullptr;
    bool m_verbose = false;
    const ModuleLog m_log;
    QVariantHash m_results;
    QString m_onlineFirmwareVersion;
    QString m_onlineFirmwareUrl;
    QString m_localFirmwareUrl;
    // Counts the starts; a deferred operation runs only when no start came after its own.
    quint64 m_startCount = 0;
};
