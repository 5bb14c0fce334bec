/*
 * Fetches version descriptions one after the other through a single downloader, turns each reply
 * into a record and picks the latest of them against the running version. Control goes from
 * startProcess to the fetch slots, which collect the reply, release the downloader and only then
 * compare and emit. A non-null m_downloader is the sign that a check is under way, and
 * m_collectedVersions carries the records from the replies to the comparison. Location and running
 * version are to be set before startProcess, while the beta flag is read when the first reply
 * arrives.
 */
#include "RVDistantVersionNotifier.h"

#include "CorvanConstants.h"
#include "ModuleLog.h"
#include "QDistantVersionDownloader.h"
#include "QLoggerManager.h"
#include "RVStringUtils.h"
#include "RVVariantUtils.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>

const QString RVDistantVersionNotifier::g_distantLastVersionFilename
    = QStringLiteral("last_version.xml");
const QString RVDistantVersionNotifier::g_distantLastVersionBetaFilename
    = QStringLiteral("last_version-beta.xml");
const QString RVDistantVersionNotifier::g_XMLVersionElementName_Date = QStringLiteral("Date");
const QString RVDistantVersionNotifier::g_XMLVersionElementName_Time = QStringLiteral("Time");
const QString RVDistantVersionNotifier::g_XMLVersionElementName_Version = QStringLiteral("Version");
const QString RVDistantVersionNotifier::g_XMLVersionElementName_Url = QStringLiteral("DownloadUrl");
const QString RVDistantVersionNotifier::g_XMLVersionElementName_UrlMac = QStringLiteral("mac");
const QString RVDistantVersionNotifier::g_XMLVersionElementName_UrlWin = QStringLiteral("win");

namespace {

const ModuleLog kLog(QStringLiteral("RVDistantVersionNotifier"));

// A missing key or a value of another type reads as an empty text.
QString stringValue(const QVariantHash& hash, const QString& key)
{
    const QVariant value = hash.value(key);
    return RVVariantUtils::isString(value) ? value.toString() : QString();
}

} // namespace

RVDistantVersionNotifier::RVDistantVersionNotifier(QObject* parent)
    : RVDistantVersionNotifier(false, parent)
{
}

RVDistantVersionNotifier::RVDistantVersionNotifier(bool isBetaVersion, QObject* parent)
    : QObject(parent), m_isBetaVersion(isBetaVersion)
{
    kLog.addDestination();
}

RVDistantVersionNotifier::~RVDistantVersionNotifier()
{
    MODULE_LOG(kLog, Debug, QStringLiteral("RVDistantVersionNotifier invalidation"));
}

void RVDistantVersionNotifier::setIsBetaVersion(bool isBetaVersion)
{
    m_isBetaVersion = isBetaVersion;
}

void RVDistantVersionNotifier::setLastVersionXmlPath(const QString& path)
{
    m_baseLocation = path;
}

void RVDistantVersionNotifier::setCurrentVersionInfo(const QString& version)
{
    RVAppVersion current;
    // This date counts in a tie: a published record with the same version and marker replaces the
    // running one only if it is dated later than this call.
    current.setDate(QDateTime::currentDateTime());
    current.setVersionString(version);
    RVVersion parsed;
    QChar marker;
    versionFromVersionString(version, parsed, marker);
    current.setVersion(parsed);
    // The marker letter itself is stored, not a yes or no, so that latestVersionFromVersions can
    // rank by it.
    current.setIsBeta(marker);
    m_currentVersion = current;
}

void RVDistantVersionNotifier::versionFromVersionString(
    const QString& text, RVVersion& version, QChar& marker)
{
    marker = RVAppVersion::g_isOfficial;
    if (text.isEmpty()) {
        version = RVVersionMake(0, 0, 0, 0, 15);
        return;
    }
    static const QRegularExpression letter(
        QStringLiteral("[A-Z]"), QRegularExpression::CaseInsensitiveOption);
    QString digits = text;
    const QRegularExpressionMatch match = letter.match(text);
    if (match.hasMatch()) {
        // The search ignores case but the removal does not: "1.2.0b" gives marker 'b' and leaves
        // "1.2.0", while "1.2B3b" gives 'B' and leaves "1.23b" for the parser.
        marker = match.captured().at(0);
        digits.remove(marker, Qt::CaseSensitive);
    }
    version = RVVersionFromString(digits, 15);
}

bool RVDistantVersionNotifier::takeDataFromDistantVersionResults(
    const QVariantHash& results, RVAppVersion& version)
{
    if (results.isEmpty()) {
        version = RVAppVersion();
        return false;
    }
    const QString dateText = stringValue(results, g_XMLVersionElementName_Date) + QLatin1Char('-')
        + stringValue(results, g_XMLVersionElementName_Time);
    // A date that cannot be read stays as an invalid QDateTime and does not refuse the record,
    // since dates only settle ties.
    const QDateTime date
        = QDateTime::fromString(dateText, CorvanConstants::kXMLDateAndTimeFullFormat);

    const QString versionText = stringValue(results, g_XMLVersionElementName_Version);
    RVVersion parsed;
    QChar marker;
    versionFromVersionString(versionText, parsed, marker);
    // A version that cannot be read is never announced as newer.
    if (!RVVersionIsValid(parsed)) {
        version = RVAppVersion();
        return false;
    }

    // DownloadUrl has to be there, but it need not be a dictionary: with a plain value the record
    // is still taken, with both addresses empty.
    const QVariant urls = results.value(g_XMLVersionElementName_Url);
    if (urls.isNull()) {
        version = RVAppVersion();
        return false;
    }
    QString urlMac;
    QString urlWin;
    if (RVVariantUtils::isDict(urls)) {
        const QVariantHash urlHash = urls.toHash();
        urlMac = stringValue(urlHash, g_XMLVersionElementName_UrlMac);
        urlWin = stringValue(urlHash, g_XMLVersionElementName_UrlWin);
    }

    RVAppVersion read;
    read.setDate(date);
    read.setVersionString(versionText);
    read.setVersion(parsed);
    read.setIsBeta(marker);
    read.setUrlMac(urlMac);
    read.setUrlWin(urlWin);
    version = read;
    return true;
}

// The value passed in latest competes as well, and an exact tie keeps the one already held.
// Markers compare by character code: for two records of 2.0, 'b' beats 'a', and 'a' beats 'B'
// because capitals have lower codes.
void RVDistantVersionNotifier::latestVersionFromVersions(
    const QList<RVAppVersion>& versions, RVAppVersion& latest)
{
    for (const RVAppVersion& candidate : versions) {
        const int order = RVVersionCompare(candidate.version(), latest.version());
        if (order > 0) {
            latest = candidate;
        } else if (order == 0) {
            // '~' (a release) ranks above every letter; the date decides between equal markers.
            if (candidate.isBeta() > latest.isBeta()
                || (candidate.isBeta() == latest.isBeta() && latest.date() < candidate.date()))
                latest = candidate;
        }
    }
}

void RVDistantVersionNotifier::startProcess()
{
    if (m_downloader) {
        MODULE_LOG(kLog, Warning, QStringLiteral("A version check is under way: start ignored"));
        return;
    }
    // Without a location the check ends here, and the signal reaches a directly connected receiver
    // before startProcess returns.
    if (m_baseLocation.isEmpty()) {
        emit distantVersionFinished(true);
        return;
    }
    m_collectedVersions.clear();
    m_downloader = new QDistantVersionDownloader(false, this);
    // Connected before the fetch starts, so that a finish signalled from within the start call is
    // heard too.
    connect(m_downloader, &QDistantVersionDownloader::fetchDistantVersionFinished, this,
        &RVDistantVersionNotifier::onDistantVersionFetched);
    m_downloader->setDistantUrl(
        RVStringUtils::stringWithPath(m_baseLocation, g_distantLastVersionFilename));
    m_downloader->startToFetchDistantVersion();
}

// Adds at most one record per reply. The caller has already tested m_downloader, which is used
// here without a test. A failed or refused reply does not end the check: only an empty list at the
// end makes it an error.
void RVDistantVersionNotifier::collectResults(bool hasError, const QString& errorFormat)
{
    if (hasError) {
        MODULE_LOG(kLog, Error, errorFormat.arg(m_downloader->getErrorString()));
        return;
    }
    RVAppVersion version;
    if (takeDataFromDistantVersionResults(m_downloader->getResults(), version))
        m_collectedVersions.append(version);
}

void RVDistantVersionNotifier::onDistantVersionFetched(bool hasError)
{
    if (!m_downloader)
        return;
    collectResults(hasError, QStringLiteral("An error happened while getting distant version: %1"));
    if (!m_isBetaVersion) {
        // Released first, since the comparison emits signals whose receiver may delete this
        // object; the cleared pointer also lets a receiver of distantVersionFinished start the
        // next check from its slot.
        releaseDownloader();
        compareVersionsAndNotifyIfNeeded();
        return;
    }
    // The release's failure does not prevent the pre-release's fetch.
    disconnect(m_downloader, &QDistantVersionDownloader::fetchDistantVersionFinished, this,
        &RVDistantVersionNotifier::onDistantVersionFetched);
    // The same downloader serves both fetches, so the slot has to be swapped: still connected to
    // this one, the second reply would start the beta fetch again and again.
    connect(m_downloader, &QDistantVersionDownloader::fetchDistantVersionFinished, this,
        &RVDistantVersionNotifier::onDistantVersionBetaFetched);
    m_downloader->setDistantUrl(
        RVStringUtils::stringWithPath(m_baseLocation, g_distantLastVersionBetaFilename));
    m_downloader->startToFetchDistantVersion();
}

void RVDistantVersionNotifier::onDistantVersionBetaFetched(bool hasError)
{
    if (!m_downloader)
        return;
    collectResults(
        hasError, QStringLiteral("An error happened while getting distant beta version: %1"));
    releaseDownloader();
    compareVersionsAndNotifyIfNeeded();
}

void RVDistantVersionNotifier::releaseDownloader()
{
    // The downloader is still inside its own signal, and the receiver of distantVersionFinished
    // may delete this notifier: detached, the downloader outlives both until the event loop.
    QDistantVersionDownloader* downloader = m_downloader;
    m_downloader = nullptr;
    downloader->disconnect(this);
    downloader->setParent(nullptr);
    downloader->deleteLater();
}

bool RVDistantVersionNotifier::debugEnabled() const
{
    QLogger::LogLevel level = QLogger::DefaultLevel;
    if (!QLogger::QLoggerManager::getInstance()->levelOf(kLog.module(), &level))
        return false;
    return level == QLogger::Trace || level == QLogger::Debug;
}

void RVDistantVersionNotifier::compareVersionsAndNotifyIfNeeded()
{
    if (m_collectedVersions.isEmpty()) {
        emit distantVersionFinished(true);
        return;
    }
    const bool debug = debugEnabled();
    if (debug) {
        for (const RVAppVersion& version : qAsConst(m_collectedVersions)) {
            MODULE_LOG(kLog, Debug,
                QStringLiteral("Distant version found: %1 [%2][%3][%4][%5][%6]")
                    .arg(version.versionString(), version.date().toString(Qt::TextDate),
                        RVVersionString(version.version()), QString(version.isBeta()),
                        version.urlMac(), version.urlWin()));
        }
    }

    // The running version is the starting candidate, so an older publication leaves it in place:
    // running 2.1 against a published 2.0, latest stays 2.1 and only distantVersionFinished(false)
    // is emitted.
    RVAppVersion latest = m_currentVersion;
    latestVersionFromVersions(m_collectedVersions, latest);
    if (debug) {
        MODULE_LOG(kLog, Debug,
            QStringLiteral("Latest distant version: %1 [%2]")
                .arg(latest.versionString(), latest.date().toString(Qt::TextDate)));
    }

    // The date is not compared: a record with the same text, version and marker but a later date
    // can become latest, yet it is not announced.
    if (latest.versionString() != m_currentVersion.versionString()
        || RVVersionCompare(latest.version(), m_currentVersion.version()) != 0
        || latest.isBeta() != m_currentVersion.isBeta()) {
        MODULE_LOG(kLog, Info,
            QStringLiteral("Notify version: %1 [%2] !")
                .arg(latest.versionString(), latest.date().toString(Qt::TextDate)));
        // The pointer turns null if a receiver deletes this object during the signal, which stops
        // the second emit on a dead object.
        QPointer<RVDistantVersionNotifier> self(this);
        emit hasNewAvailableVersion(latest);
        if (!self)
            return;
    }
    // The receiver may delete this notifier: nothing is touched after the signal.
    emit distantVersionFinished(false);
}
