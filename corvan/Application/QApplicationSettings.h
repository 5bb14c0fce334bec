#pragma once

#include "corvan_global.h"

#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QSettings>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

// A host's window geometry and interface preferences in the platform's settings store, and
// generic storage of the host's own values, lists, hashes and lists of hashes under named groups.
// An empty group name means the top level of the store. Each Latin-1 form behaves as its QString
// form. The store is never synchronised here: it flushes by itself, at the latest when the object
// is destroyed. For the thread that owns the object.
class CORVAN_EXPORT QApplicationSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool versionCheckEnabled READ versionCheckEnabled WRITE setVersionCheckEnabled NOTIFY
            versionCheckEnabledChanged)

public:
    using Latin1NamePair = QPair<QLatin1String, QLatin1String>;
    using NamePair = QPair<QString, QString>;

    // Loads the stored values.
    explicit QApplicationSettings(QObject* parent = nullptr);
    ~QApplicationSettings() override;

    // Created on first use with the given parent; the parent of later calls is ignored. Deleting
    // the instance, also through its parent, releases it.
    static QApplicationSettings* sharedSettings(QObject* parent = nullptr);
    static void releaseSharedSettings();
    // 0 light, 1 dark.
    static int getSystemStyle();

    QPointF defaultWindowPosition() const { return m_defaultWindowPosition; }
    QSizeF defaultWindowSize() const { return m_defaultWindowSize; }
    int defaultWindowVisibility() const { return m_defaultWindowVisibility; }
    QPointF windowPosition() const { return m_windowPosition; }
    QSizeF windowSize() const { return m_windowSize; }
    int windowVisibility() const { return m_windowVisibility; }
    bool isFirstUse() const { return m_isFirstUse; }
    bool useSystemStyle() const { return m_useSystemStyle; }
    unsigned int applicationStyle() const { return m_applicationStyle; }
    bool developerMode() const { return m_developerMode; }
    bool versionCheckEnabled() const { return m_versionCheckEnabled; }

    void setWindowPosition(QPointF p_position);
    void setWindowSize(const QSizeF& p_size);
    void setWindowVisibility(int p_visibility);
    void setIsFirstUse(bool p_isFirstUse);
    void setUseSystemStyle(bool p_useSystemStyle);
    void setApplicationStyle(unsigned int p_style);
    void setDeveloperMode(bool p_developerMode);
    void setVersionCheckEnabled(bool p_enabled);

    // Single values.
    Q_INVOKABLE void saveSetting(const QVariant& p_value, QLatin1String p_valueName,
        QLatin1String p_groupName = QLatin1String());
    Q_INVOKABLE void saveSetting(const QVariant& p_value, const QString& p_valueName,
        const QString& p_groupName = QString());
    // A list as an array, element i holding its value under p_valueName.
    Q_INVOKABLE void saveSetting(const QVariantList& p_list, QLatin1String p_valueName,
        QLatin1String p_arrayName, QLatin1String p_groupName = QLatin1String(),
        bool p_allowReset = true);
    Q_INVOKABLE void saveSetting(const QVariantList& p_list, const QString& p_valueName,
        const QString& p_arrayName, const QString& p_groupName = QString(),
        bool p_allowReset = true);
    // A hash as an array of pairs: the key under p_valueNames.first, the value under .second.
    Q_INVOKABLE void saveSetting(const QVariantHash& p_hash, const Latin1NamePair& p_valueNames,
        QLatin1String p_hashName, QLatin1String p_groupName = QLatin1String(),
        bool p_allowReset = true);
    Q_INVOKABLE void saveSetting(const QVariantHash& p_hash, const NamePair& p_valueNames,
        const QString& p_hashName, const QString& p_groupName = QString(),
        bool p_allowReset = true);
    // Element i holds every pair of hash i, each value under its own key.
    Q_INVOKABLE void saveSettings(const QList<QVariantHash>& p_values, const QString& p_elementName,
        const QString& p_groupName, bool p_allowReset = true);

    // The readers return the default unchanged when the array has no "size" entry.
    Q_INVOKABLE QVariant retrieveSetting(QLatin1String p_valueName,
        const QVariant& p_defaultValue = QVariant(), QLatin1String p_groupName = QLatin1String());
    Q_INVOKABLE QVariant retrieveSetting(const QString& p_valueName,
        const QVariant& p_defaultValue = QVariant(), const QString& p_groupName = QString());
    Q_INVOKABLE QVariantList retrieveSetting(QLatin1String p_valueName, QLatin1String p_arrayName,
        const QVariantList& p_defaultValue = QVariantList(),
        QLatin1String p_groupName = QLatin1String());
    Q_INVOKABLE QVariantList retrieveSetting(const QString& p_valueName, const QString& p_arrayName,
        const QVariantList& p_defaultValue, const QString& p_groupName);
    // A later element with an equal key replaces the value of an earlier one.
    Q_INVOKABLE QVariantHash retrieveSetting(const Latin1NamePair& p_valueNames,
        QLatin1String p_hashName, const QVariantHash& p_defaultValue = QVariantHash(),
        QLatin1String p_groupName = QLatin1String());
    Q_INVOKABLE QVariantHash retrieveSetting(const NamePair& p_valueNames,
        const QString& p_hashName, const QVariantHash& p_defaultValue = QVariantHash(),
        const QString& p_groupName = QString());
    // Each hash holds every key of p_hashKeys, a missing one as an invalid value.
    Q_INVOKABLE QList<QVariantHash> retrieveSettings(const QStringList& p_hashKeys,
        const QString& p_listOfHashesName,
        const QList<QVariantHash>& p_defaultValue = QList<QVariantHash>(),
        const QString& p_groupName = QString());

    // Removes the value and everything below it.
    Q_INVOKABLE void removeSetting(
        QLatin1String p_valueName, QLatin1String p_groupName = QLatin1String());
    Q_INVOKABLE void removeSetting(
        const QString& p_valueName, const QString& p_groupName = QString());

    static QApplicationSettings* g_sharedSettings;
    // The store's entry for an array's element count.
    static const QString g_sizeKey;

signals:
    void settingsChanged();
    void useSystemStyleChanged();
    void styleChanged();
    void versionCheckEnabledChanged();

public slots:
    // Writes the fixed settings and removes "LastVersionToDiscard".
    virtual void save();
    // Restores the defaults in memory; the store is left as it is.
    virtual void resetToDefault();

public:
    // Applies the stored values; always true.
    virtual bool load();

private:
    void beginOptionalGroup(const QString& p_groupName);
    void endOptionalGroup(const QString& p_groupName);
    bool hasArray(const QString& p_arrayName);
    void storeApplicationStyle(unsigned int p_style);

    QSettings m_settings;
    const QPointF m_defaultWindowPosition;
    const QSizeF m_defaultWindowSize;
    const int m_defaultWindowVisibility;
    QPointF m_windowPosition;
    QSizeF m_windowSize;
    int m_windowVisibility = 0;
    bool m_isFirstUse = true;
    bool m_useSystemStyle = true;
    unsigned int m_applicationStyle = 0;
    bool m_developerMode = false;
    bool m_versionCheckEnabled = true;
};
