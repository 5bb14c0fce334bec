#pragma once

#include "RVAppVersion.h"
#include "RVVersion.h"
#include "rvcommon_global.h"

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantHash>

class QDistantVersionDownloader;

// Asks a remote folder whether a newer version of the application is published: reads the
// release description (and, in beta mode, the pre-release one), picks the latest version and
// compares it with the running one. Every check ends with exactly one distantVersionFinished,
// the last thing the notifier does, so its receiver may delete the notifier. Runs in the
// owning thread; one check at a time.
class RVCOMMON_EXPORT RVDistantVersionNotifier : public QObject
{
    Q_OBJECT

public:
    static const QString g_distantLastVersionFilename; // "last_version.xml"
    static const QString g_distantLastVersionBetaFilename; // "last_version-beta.xml"
    static const QString g_XMLVersionElementName_Date; // "Date"
    static const QString g_XMLVersionElementName_Time; // "Time"
    static const QString g_XMLVersionElementName_Version; // "Version"
    static const QString g_XMLVersionElementName_Url; // "DownloadUrl"
    static const QString g_XMLVersionElementName_UrlMac; // "mac"
    static const QString g_XMLVersionElementName_UrlWin; // "win"

    explicit RVDistantVersionNotifier(QObject* parent = nullptr);
    RVDistantVersionNotifier(bool isBetaVersion, QObject* parent = nullptr);
    ~RVDistantVersionNotifier() override;

    void setIsBetaVersion(bool isBetaVersion);
    // The remote folder; the description's file name is joined to it with one '/'.
    void setLastVersionXmlPath(const QString& path);
    // The running version, dated now.
    void setCurrentVersionInfo(const QString& version);

    // The marker is the first letter of the text ('~' without one); every occurrence of exactly
    // that character is removed before the rest is parsed with all four parts.
    static void versionFromVersionString(const QString& text, RVVersion& version, QChar& marker);
    // False, with the record reset, for an empty dictionary or one without DownloadUrl.
    static bool takeDataFromDistantVersionResults(
        const QVariantHash& results, RVAppVersion& version);
    // Keeps in latest the latest of itself and the versions, in list order.
    static void latestVersionFromVersions(
        const QList<RVAppVersion>& versions, RVAppVersion& latest);

public slots:
    // Ignored, with a warning, while a check is under way.
    void startProcess();

signals:
    void hasNewAvailableVersion(const RVAppVersion& latestVersionInfo);
    void distantVersionFinished(bool hasError = false);

private slots:
    void onDistantVersionFetched(bool hasError = false);
    void onDistantVersionBetaFetched(bool hasError = false);

private:
    void collectResults(bool hasError, const QString& errorFormat);
    // Lets the downloader finish delivering its signal before it goes.
    void releaseDownloader();
    void compareVersionsAndNotifyIfNeeded();
    bool debugEnabled() const;

    bool m_isBetaVersion = false;
    QString m_baseLocation;
    RVAppVersion m_currentVersion;
    QDistantVersionDownloader* m_downloader = nullptr;
    QList<RVAppVersion> m_collectedVersions;
};
