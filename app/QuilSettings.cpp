#include "QuilSettings.h"

#include <QSettings>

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

} // namespace

QuilSettings::QuilSettings(QObject* parent) : QObject(parent), m_windowSize(-1, -1)
{
    load();
}

bool QuilSettings::load()
{
    // A store of its own per load, closed (and so synchronised) when it goes out of scope.
    QSettings store;

    store.beginGroup(kWindowGroup);
    setWindowSize(store.value(kWindowSizeKey, kDefaultWindowSize).toSize());
    setWindowPosition(store.value(kWindowPositionKey, kDefaultWindowPosition).toPoint());
    store.endGroup();

    store.beginGroup(kLogGroup);
    setLogLevel(store.value(kLogLevelKey, kDefaultLogLevel).toInt());
    setLogMode(store.value(kLogModeKey, kDefaultLogMode).toInt());
    store.endGroup();

    store.beginGroup(kDeveloperGroup);
    setDeveloperModeEnabled(store.value(kDeveloperModeKey, kDefaultDeveloperMode).toBool());
    store.endGroup();

    store.beginGroup(kFirstUseGroup);
    setIsFirstUse(store.value(kFirstUseKey, kDefaultFirstUse).toBool());
    store.endGroup();

    store.beginGroup(kVersionGroup);
    setVersionCheckEnabled(store.value(kVersionCheckKey, kDefaultVersionCheck).toBool());
    store.endGroup();

    emit settingsChanged();
    return true;
}

void QuilSettings::save()
{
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
