#pragma once

#include "RVVersion.h"
#include "rvcommon_global.h"

#include <QChar>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

// One version of the application: a published one or the running one. A setter stores a value
// only when it differs from the held one (the version's presence mask included).
class RVCOMMON_EXPORT RVAppVersion
{
    Q_GADGET
    Q_PROPERTY(QDateTime date READ date WRITE setDate)
    Q_PROPERTY(QString versionString READ versionString WRITE setVersionString)
    Q_PROPERTY(RVVersion version READ version WRITE setVersion)
    Q_PROPERTY(QChar isBeta READ isBeta WRITE setIsBeta)
    Q_PROPERTY(QString urlMac READ urlMac WRITE setUrlMac)
    Q_PROPERTY(QString urlWin READ urlWin WRITE setUrlWin)

public:
    // Marker of a release; it sorts after every letter, so a release ranks above a pre-release
    // of the same version.
    static const QChar g_isOfficial;

    RVAppVersion();

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);
    QString versionString() const { return m_versionString; }
    void setVersionString(const QString& versionString);
    RVVersion version() const { return m_version; }
    void setVersion(const RVVersion& version);
    // g_isOfficial for a release, else the pre-release letter as written.
    QChar isBeta() const { return m_isBeta; }
    void setIsBeta(QChar isBeta);
    QString urlMac() const { return m_urlMac; }
    void setUrlMac(const QString& urlMac);
    QString urlWin() const { return m_urlWin; }
    void setUrlWin(const QString& urlWin);

private:
    QDateTime m_date;
    QString m_versionString;
    RVVersion m_version;
    QChar m_isBeta;
    QString m_urlMac;
    QString m_urlWin;
};

Q_DECLARE_METATYPE(RVAppVersion)
