#include "QuilSettings.h"

#include <QFile>
#include <QSettings>
#include <QVariant>

#include <exception>

namespace {

const QString kWindowGroup = QStringLiteral("WindowSettings");
const QString kWindowSizeKey = QStringLiteral("WindowSize");
const QString kWindowPositionKey = QStringLiteral("WindowPosition");
const QString kLogGroup = QStringLiteral("LogSettings");
const QString kLogLevelKey = QStringLiteral("LogLevel");
const QString kLogModeKey = QStringLiteral("LogMode");
const QString kDeveloperGroup = QStringLiteral("DeveloperMode");
const QString kDeveloperModeKey = QStringLiteral("DeveloperModeEnabled");
const QString kFirstUseGroup = QStringLiteral("FirstUse");
const QString kFirstUseKey = QStringLiteral("IsFirstUse");
const QString kVersionGroup = QStringLiteral("OnlineAppVersion");
const QString kVersionCheckKey = QStringLiteral("VersionCheckEnabled");
const QString kLastVersionToDiscardKey = QStringLiteral("LastVersionToDiscard");

const QSize kDefaultWindowSize(640, 480);
const QPoint kDefaultWindowPosition(200, 200);
constexpr int kDefaultLogLevel = 0; // trace
constexpr int kDefaultLogMode = 3; // console and file
constexpr bool kDefaultDeveloperMode = false;
constexpr bool kDefaultFirstUse = true;
constexpr bool kDefaultVersionCheck = true;

template<typename T>
void assignIfDifferent(T& field, const T& value)
{
    if (field != value)
        field = value;
}

QString keyPath(const QString& group, const QString& key)
{
    return group + QLatin1Char('/') + key;
}

// The stored value (converted as QVariant converts it), or fallback with a warning when it cannot
// be decoded: a binary value may claim any size and make Qt's decoder throw, or decode to nothing.
template<typename T>
T readValue(QSettings& store, const QString& path, const T& fallback, QStringList* warnings)
{
    QVariant value;
    try {
        value = store.value(path, QVariant::fromValue(fallback));
    } catch (const std::exception& error) {
        warnings->append(QStringLiteral("Settings value %1 cannot be read (%2), default used")
                             .arg(path, QString::fromLatin1(error.what())));
        return fallback;
    }
    if (!value.isValid()) {
        warnings->append(
            QStringLiteral("Settings value %1 cannot be decoded, default used").arg(path));
        return fallback;
    }
    return value.value<T>();
}

// Whether every value of the store decodes: the keys of values nobody reads are decoded too
// when the store is rewritten.
bool storeDecodes(QSettings& store, QStringList* warnings)
{
    try {
        store.allKeys();
        return true;
    } catch (const std::exception& error) {
        warnings->append(
            QStringLiteral("Settings file %1 cannot be decoded (%2), it will be written afresh")
                .arg(store.fileName(), QString::fromLatin1(error.what())));
        return false;
    }
}

} // namespace

QuilSettings::QuilSettings(QObject* parent) : QObject(parent), m_windowSize(-1, -1)
{
    load();
}

QSize QuilSettings::defaultWindowSize()
{
    return kDefaultWindowSize;
}

QPoint QuilSettings::defaultWindowPosition()
{
    return kDefaultWindowPosition;
}

bool QuilSettings::load()
{
    // A store of its own per load, closed (and so synchronised) when it goes out of scope.
    QSettings store;
    QStringList warnings;

    setWindowSize(
        readValue(store, keyPath(kWindowGroup, kWindowSizeKey), kDefaultWindowSize, &warnings));
    setWindowPosition(readValue(
        store, keyPath(kWindowGroup, kWindowPositionKey), kDefaultWindowPosition, &warnings));

    setLogLevel(readValue(store, keyPath(kLogGroup, kLogLevelKey), kDefaultLogLevel, &warnings));
    setLogMode(readValue(store, keyPath(kLogGroup, kLogModeKey), kDefaultLogMode, &warnings));

    setDeveloperModeEnabled(readValue(
        store, keyPath(kDeveloperGroup, kDeveloperModeKey), kDefaultDeveloperMode, &warnings));

    setIsFirstUse(
        readValue(store, keyPath(kFirstUseGroup, kFirstUseKey), kDefaultFirstUse, &warnings));

    setVersionCheckEnabled(readValue(
        store, keyPath(kVersionGroup, kVersionCheckKey), kDefaultVersionCheck, &warnings));

    m_storeDamaged = !storeDecodes(store, &warnings);
    m_loadWarnings = warnings;

    emit settingsChanged();
    return true;
}

void QuilSettings::save()
{
    // Rewriting decodes every stored value: a store that throws is replaced whole.
    if (m_storeDamaged) {
        QFile::remove(QSettings().fileName());
        m_storeDamaged = false;
    }
    QSettings store;

    store.beginGroup(kWindowGroup);
    store.setValue(kWindowSizeKey, m_windowSize);
    store.setValue(kWindowPositionKey, m_windowPosition);
    store.endGroup();

    store.beginGroup(kLogGroup);
    store.setValue(kLogLevelKey, m_logLevel);
    store.setValue(kLogModeKey, m_logMode);
    store.endGroup();

    store.beginGroup(kDeveloperGroup);
    store.setValue(kDeveloperModeKey, m_developerModeEnabled);
    store.endGroup();

    store.beginGroup(kFirstUseGroup);
    store.setValue(kFirstUseKey, m_isFirstUse);
    store.endGroup();

    store.beginGroup(kVersionGroup);
    store.setValue(kVersionCheckKey, m_versionCheckEnabled);
    store.remove(kLastVersionToDiscardKey);
    store.endGroup();
}

void QuilSettings::setWindowPosition(const QPoint& position)
{
    assignIfDifferent(m_windowPosition, position);
}

void QuilSettings::setWindowSize(const QSize& size)
{
    assignIfDifferent(m_windowSize, size);
}

void QuilSettings::setLogLevel(int level)
{
    assignIfDifferent(m_logLevel, level);
}

void QuilSettings::setLogMode(int mode)
{
    assignIfDifferent(m_logMode, mode);
}

void QuilSettings::setDeveloperModeEnabled(bool enabled)
{
    assignIfDifferent(m_developerModeEnabled, enabled);
}

void QuilSettings::setIsFirstUse(bool firstUse)
{
    assignIfDifferent(m_isFirstUse, firstUse);
}

void QuilSettings::setVersionCheckEnabled(bool enabled)
{
    assignIfDifferent(m_versionCheckEnabled, enabled);
}

void QuilSettings::resetToDefault()
{
    setWindowSize(kDefaultWindowSize);
    setWindowPosition(kDefaultWindowPosition);
    setLogLevel(kDefaultLogLevel);
    setLogMode(kDefaultLogMode);
    setDeveloperModeEnabled(kDefaultDeveloperMode);
    setIsFirstUse(kDefaultFirstUse);
    setVersionCheckEnabled(kDefaultVersionCheck);
    emit settingsChanged();
}
