#include "RVAppVersion.h"

const QChar RVAppVersion::g_isOfficial = QLatin1Char('~');

RVAppVersion::RVAppVersion() : m_version(RVVersionMake(0, 0, 0, 0, 15)), m_isBeta(g_isOfficial) { }

void RVAppVersion::setDate(const QDateTime& date)
{
    if (m_date != date)
        m_date = date;
}

void RVAppVersion::setVersionString(const QString& versionString)
{
    if (m_versionString != versionString)
        m_versionString = versionString;
}

void RVAppVersion::setVersion(const RVVersion& version)
{
    if (m_version != version)
        m_version = version;
}

void RVAppVersion::setIsBeta(QChar isBeta)
{
    if (m_isBeta != isBeta)
        m_isBeta = isBeta;
}

void RVAppVersion::setUrlMac(const QString& urlMac)
{
    if (m_urlMac != urlMac)
        m_urlMac = urlMac;
}

void RVAppVersion::setUrlWin(const QString& urlWin)
{
    if (m_urlWin != urlWin)
        m_urlWin = urlWin;
}
