/*
 * Holds the window geometry, style and version check settings in members and copies them from and
 * to the persistent store. The constructor loads them; later changes stay in memory until save()
 * is called. The generic save, retrieve and remove calls work on the same store directly and leave
 * the members alone. They all share the current group of m_settings, so each group or array that
 * is opened must be closed again before the method ends, or later keys would land in the wrong
 * place.
 */
#include "QApplicationSettings.h"

#include "RVWindowsUtils.h"

#include <QPoint>
#include <QSize>

namespace {

// These names are the stored format: after renaming one, values saved under the old name are no
// longer found and the defaults come back.
const QLatin1String kWindowSettingsGroup("WindowSettings");
const QLatin1String kWindowSizeKey("WindowSize");
const QLatin1String kWindowPositionKey("WindowPosition");
const QLatin1String kWindowVisibilityKey("WindowVisibility");
const QLatin1String kGuiSettingsGroup("GuiSettings");
const QLatin1String kIsFirstUseKey("IsFirstUse");
const QLatin1String kUseSystemStyleKey("UseSystemStyle");
const QLatin1String kApplicationStyleKey("ApplicationStyle");
const QLatin1String kOnlineAppVersionGroup("OnlineAppVersion");
const QLatin1String kVersionCheckEnabledKey("VersionCheckEnabled");
const QLatin1String kLastVersionToDiscardKey("LastVersionToDiscard");

// Windowed, in QWindow::Visibility.
constexpr int kWindowedVisibility = 2;

QApplicationSettings::NamePair toNamePair(const QApplicationSettings::Latin1NamePair& p_names)
{
    return {QString(p_names.first), QString(p_names.second)};
}

} // namespace

// Null until sharedSettings() is first called, and again once the shared instance is gone.
QApplicationSettings* QApplicationSettings::g_sharedSettings = nullptr;
// The key under which QSettings keeps the length of an array, inside the array's own group;
// hasArray() looks for it.
const QString QApplicationSettings::g_sizeKey = QStringLiteral("size");

// The defaults and the system style have to be in place before load() runs, since it falls back to
// them for keys that are not stored.
QApplicationSettings::QApplicationSettings(QObject* parent)
    : QObject(parent),
      m_defaultWindowPosition(200, 200),
      m_defaultWindowSize(640, 480),
      m_defaultWindowVisibility(kWindowedVisibility),
      m_applicationStyle(static_cast<unsigned int>(getSystemStyle()))
{
    // Nothing can be connected to this object yet, so the signals load() emits here reach no one;
    // users read the values after construction.
    load();
}

QApplicationSettings::~QApplicationSettings()
{
    // A shared instance deleted by its parent leaves no dangling pointer behind.
    if (g_sharedSettings == this)
        g_sharedSettings = nullptr;
}

// The parent counts only in the call that creates the instance; later calls return the same object
// and ignore theirs.
QApplicationSettings* QApplicationSettings::sharedSettings(QObject* parent)
{
    if (!g_sharedSettings)
        g_sharedSettings = new QApplicationSettings(parent);
    return g_sharedSettings;
}

// Neither this nor the destructor saves, so changes since the last save() are lost. Pointers
// handed out earlier become invalid, and the next sharedSettings() makes a new instance that loads
// from the store.
void QApplicationSettings::releaseSharedSettings()
{
    delete g_sharedSettings;
    g_sharedSettings = nullptr;
}

int QApplicationSettings::getSystemStyle()
{
    return getWinSystemStyle();
}

// Like the setters for size and visibility, it changes only the member and emits no signal.
void QApplicationSettings::setWindowPosition(QPointF p_position)
{
    if (p_position != m_windowPosition)
        m_windowPosition = p_position;
}

void QApplicationSettings::setWindowSize(const QSizeF& p_size)
{
    if (p_size != m_windowSize)
        m_windowSize = p_size;
}

void QApplicationSettings::setWindowVisibility(int p_visibility)
{
    m_windowVisibility = p_visibility;
}

void QApplicationSettings::setIsFirstUse(bool p_isFirstUse)
{
    m_isFirstUse = p_isFirstUse;
}

// Switches only the flag. The style in use stays as it is until load(), resetToDefault() or
// setApplicationStyle() changes it.
void QApplicationSettings::setUseSystemStyle(bool p_useSystemStyle)
{
    if (p_useSystemStyle == m_useSystemStyle)
        return;
    m_useSystemStyle = p_useSystemStyle;
    emit useSystemStyleChanged();
}

// A style set while the system's is followed applies for now and is saved, but the next load()
// replaces it with the system style.
void QApplicationSettings::setApplicationStyle(unsigned int p_style)
{
    storeApplicationStyle(p_style);
}

// Kept for the current run only: load() and save() leave it out, and resetToDefault() turns it
// off.
void QApplicationSettings::setDeveloperMode(bool p_developerMode)
{
    m_developerMode = p_developerMode;
}

void QApplicationSettings::setVersionCheckEnabled(bool p_enabled)
{
    if (p_enabled == m_versionCheckEnabled)
        return;
    m_versionCheckEnabled = p_enabled;
    emit versionCheckEnabledChanged();
}

// The common path for the setter, load() and resetToDefault(), so that styleChanged goes out only
// when the value really differs.
void QApplicationSettings::storeApplicationStyle(unsigned int p_style)
{
    if (p_style == m_applicationStyle)
        return;
    m_applicationStyle = p_style;
    emit styleChanged();
}

// May be called again to drop unsaved changes. The separate signals are emitted only for values
// that differ, settingsChanged each time, and the result is always true.
bool QApplicationSettings::load()
{
    m_settings.beginGroup(kWindowSettingsGroup);
    // Whole pixels: a fractional geometry comes back rounded.
    setWindowSize(QSizeF(m_settings.value(kWindowSizeKey, m_defaultWindowSize).toSize()));
    setWindowPosition(
        QPointF(m_settings.value(kWindowPositionKey, m_defaultWindowPosition).toPoint()));
    // The default stands in only for a missing key; a stored value that is not a number reads as
    // 0.
    m_windowVisibility = m_settings.value(kWindowVisibilityKey, m_defaultWindowVisibility).toInt();
    m_settings.endGroup();

    m_settings.beginGroup(kGuiSettingsGroup);
    // Without a stored value this is a first use, and it remains one on later starts until
    // setIsFirstUse(false) has been called and saved.
    m_isFirstUse = m_settings.value(kIsFirstUseKey, true).toBool();
    // Has to be read before the style, because the choice below depends on the flag just loaded.
    setUseSystemStyle(m_settings.value(kUseSystemStyleKey, true).toBool());
    // A stored style counts only while the system's is not followed.
    storeApplicationStyle(m_useSystemStyle
            ? static_cast<unsigned int>(getSystemStyle())
            : m_settings.value(kApplicationStyleKey, m_applicationStyle).toUInt());
    m_settings.endGroup();

    m_settings.beginGroup(kOnlineAppVersionGroup);
    setVersionCheckEnabled(m_settings.value(kVersionCheckEnabledKey, true).toBool());
    m_settings.endGroup();

    // Emitted after the last group is closed, so a slot that uses this object's store calls starts
    // from the top level.
    emit settingsChanged();
    return true;
}

// Writes all persistent members, changed or not. QSettings may keep them in memory for a while
// before they reach permanent storage, and nothing here forces that.
void QApplicationSettings::save()
{
    m_settings.beginGroup(kWindowSettingsGroup);
    m_settings.setValue(kWindowSizeKey, m_windowSize);
    m_settings.setValue(kWindowPositionKey, m_windowPosition);
    m_settings.setValue(kWindowVisibilityKey, m_windowVisibility);
    m_settings.endGroup();

    m_settings.beginGroup(kGuiSettingsGroup);
    m_settings.setValue(kIsFirstUseKey, m_isFirstUse);
    m_settings.setValue(kUseSystemStyleKey, m_useSystemStyle);
    // Written even while the system style is followed; load() then ignores it.
    m_settings.setValue(kApplicationStyleKey, m_applicationStyle);
    m_settings.endGroup();

    m_settings.beginGroup(kOnlineAppVersionGroup);
    m_settings.setValue(kVersionCheckEnabledKey, m_versionCheckEnabled);
    m_settings.endGroup();

    m_settings.beginGroup(kOnlineAppVersionGroup);
    // No member holds this value. A version stored under the key through saveSetting() therefore
    // lasts only until the next save().
    m_settings.remove(kLastVersionToDiscardKey);
    m_settings.endGroup();
}

// Resets the members only. The store keeps the old values until save(), so calling load() first
// would bring them back.
void QApplicationSettings::resetToDefault()
{
    setWindowSize(m_defaultWindowSize);
    setWindowPosition(m_defaultWindowPosition);
    m_windowVisibility = m_defaultWindowVisibility;
    m_isFirstUse = true;
    setUseSystemStyle(true);
    storeApplicationStyle(static_cast<unsigned int>(getSystemStyle()));
    m_developerMode = false;
    setVersionCheckEnabled(true);
    emit settingsChanged();
}

// Opens a group only if it has a name; with an empty one, keys go to the level that is current.
// Each call needs a matching endOptionalGroup().
void QApplicationSettings::beginOptionalGroup(const QString& p_groupName)
{
    if (!p_groupName.isEmpty())
        m_settings.beginGroup(p_groupName);
}

// Must get the same name as the opening call: the name decides whether there is a group to close,
// and a different one could unbalance the group stack.
void QApplicationSettings::endOptionalGroup(const QString& p_groupName)
{
    if (!p_groupName.isEmpty())
        m_settings.endGroup();
}

// Tells an array that was stored empty from one that was never stored; beginReadArray() returns 0
// for both. It looks below the current group, so the optional group must be open already.
bool QApplicationSettings::hasArray(const QString& p_arrayName)
{
    m_settings.beginGroup(p_arrayName);
    const bool present = m_settings.contains(g_sizeKey);
    m_settings.endGroup();
    return present;
}

// The QLatin1String overloads here and below only convert the names and leave the work to their
// QString counterparts.
void QApplicationSettings::saveSetting(
    const QVariant& p_value, QLatin1String p_valueName, QLatin1String p_groupName)
{
    saveSetting(p_value, QString(p_valueName), QString(p_groupName));
}

// Bypasses the members: a value written this way to a key that save() also writes is overwritten
// by the next save().
void QApplicationSettings::saveSetting(
    const QVariant& p_value, const QString& p_valueName, const QString& p_groupName)
{
    beginOptionalGroup(p_groupName);
    m_settings.setValue(p_valueName, p_value);
    endOptionalGroup(p_groupName);
}

void QApplicationSettings::saveSetting(const QVariantList& p_list, QLatin1String p_valueName,
    QLatin1String p_arrayName, QLatin1String p_groupName, bool p_allowReset)
{
    saveSetting(
        p_list, QString(p_valueName), QString(p_arrayName), QString(p_groupName), p_allowReset);
}

// Stores the list as a QSettings array, one entry per element. Two elements saved as v in the
// array a give a/1/v, a/2/v and a/size = 2, since stored indexes start at 1.
void QApplicationSettings::saveSetting(const QVariantList& p_list, const QString& p_valueName,
    const QString& p_arrayName, const QString& p_groupName, bool p_allowReset)
{
    beginOptionalGroup(p_groupName);
    // Without the reset, saving two elements over three leaves the third in the store, although
    // the new size of 2 keeps it from being read.
    if (p_allowReset)
        m_settings.remove(p_arrayName);
    // Without a size the count is written on closing, 0 for an empty list.
    m_settings.beginWriteArray(p_arrayName);
    for (int i = 0; i < p_list.size(); ++i) {
        m_settings.setArrayIndex(i);
        m_settings.setValue(p_valueName, p_list.at(i));
    }
    m_settings.endArray();
    endOptionalGroup(p_groupName);
}

void QApplicationSettings::saveSetting(const QVariantHash& p_hash,
    const Latin1NamePair& p_valueNames, QLatin1String p_hashName, QLatin1String p_groupName,
    bool p_allowReset)
{
    saveSetting(
        p_hash, toNamePair(p_valueNames), QString(p_hashName), QString(p_groupName), p_allowReset);
}

// Each pair becomes one array entry with two values: the hash key under the first name, its value
// under the second. QHash has no fixed order, so the index of an entry means nothing and may
// differ between saves.
void QApplicationSettings::saveSetting(const QVariantHash& p_hash, const NamePair& p_valueNames,
    const QString& p_hashName, const QString& p_groupName, bool p_allowReset)
{
    beginOptionalGroup(p_groupName);
    if (p_allowReset)
        m_settings.remove(p_hashName);
    m_settings.beginWriteArray(p_hashName);
    int i = 0;
    for (auto it = p_hash.cbegin(); it != p_hash.cend(); ++it, ++i) {
        m_settings.setArrayIndex(i);
        m_settings.setValue(p_valueNames.first, it.key());
        m_settings.setValue(p_valueNames.second, it.value());
    }
    m_settings.endArray();
    endOptionalGroup(p_groupName);
}

// Each hash becomes one array entry that uses the hash's own keys as value names, so entries may
// have different keys.
void QApplicationSettings::saveSettings(const QList<QVariantHash>& p_values,
    const QString& p_elementName, const QString& p_groupName, bool p_allowReset)
{
    beginOptionalGroup(p_groupName);
    // Matters more here than for plain lists: without it, saving {x} over an entry that held {x,
    // y} leaves the old y in place, and it is read back as part of the new entry.
    if (p_allowReset)
        m_settings.remove(p_elementName);
    m_settings.beginWriteArray(p_elementName);
    for (int i = 0; i < p_values.size(); ++i) {
        // Setting the index is what counts the entry, so an empty hash still takes its place in
        // the array.
        m_settings.setArrayIndex(i);
        const QVariantHash& hash = p_values.at(i);
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            m_settings.setValue(it.key(), it.value());
    }
    m_settings.endArray();
    endOptionalGroup(p_groupName);
}

QVariant QApplicationSettings::retrieveSetting(
    QLatin1String p_valueName, const QVariant& p_defaultValue, QLatin1String p_groupName)
{
    return retrieveSetting(QString(p_valueName), p_defaultValue, QString(p_groupName));
}

// Depending on the storage format, a value may come back as another type than was saved, such as a
// string, so callers should convert it.
QVariant QApplicationSettings::retrieveSetting(
    const QString& p_valueName, const QVariant& p_defaultValue, const QString& p_groupName)
{
    beginOptionalGroup(p_groupName);
    const QVariant value = m_settings.value(p_valueName, p_defaultValue);
    endOptionalGroup(p_groupName);
    return value;
}

QVariantList QApplicationSettings::retrieveSetting(QLatin1String p_valueName,
    QLatin1String p_arrayName, const QVariantList& p_defaultValue, QLatin1String p_groupName)
{
    return retrieveSetting(
        QString(p_valueName), QString(p_arrayName), p_defaultValue, QString(p_groupName));
}

// The default is returned only if the array was never stored; a list saved empty comes back empty.
QVariantList QApplicationSettings::retrieveSetting(const QString& p_valueName,
    const QString& p_arrayName, const QVariantList& p_defaultValue, const QString& p_groupName)
{
    beginOptionalGroup(p_groupName);
    QVariantList list = p_defaultValue;
    if (hasArray(p_arrayName)) {
        list.clear();
        const int count = m_settings.beginReadArray(p_arrayName);
        list.reserve(count);
        for (int i = 0; i < count; ++i) {
            m_settings.setArrayIndex(i);
            // An entry without this value adds an invalid QVariant, so the other elements keep
            // their positions.
            list.append(m_settings.value(p_valueName));
        }
        m_settings.endArray();
    }
    endOptionalGroup(p_groupName);
    return list;
}

QVariantHash QApplicationSettings::retrieveSetting(const Latin1NamePair& p_valueNames,
    QLatin1String p_hashName, const QVariantHash& p_defaultValue, QLatin1String p_groupName)
{
    return retrieveSetting(
        toNamePair(p_valueNames), QString(p_hashName), p_defaultValue, QString(p_groupName));
}

// Rebuilds the hash from the pairs written by saveSetting(), so the two names must be given in the
// same order. As with lists, a hash stored empty wins over the default.
QVariantHash QApplicationSettings::retrieveSetting(const NamePair& p_valueNames,
    const QString& p_hashName, const QVariantHash& p_defaultValue, const QString& p_groupName)
{
    beginOptionalGroup(p_groupName);
    QVariantHash hash = p_defaultValue;
    if (hasArray(p_hashName)) {
        hash.clear();
        const int count = m_settings.beginReadArray(p_hashName);
        hash.reserve(qMax(count, 1));
        for (int i = 0; i < count; ++i) {
            m_settings.setArrayIndex(i);
            // Keys always come back as strings. If two entries share a key, the later one replaces
            // the earlier.
            hash.insert(m_settings.value(p_valueNames.first).toString(),
                m_settings.value(p_valueNames.second));
        }
        m_settings.endArray();
    }
    endOptionalGroup(p_groupName);
    return hash;
}

// Reads only the keys asked for; others stored in an entry are left out without notice.
QList<QVariantHash> QApplicationSettings::retrieveSettings(const QStringList& p_hashKeys,
    const QString& p_listOfHashesName, const QList<QVariantHash>& p_defaultValue,
    const QString& p_groupName)
{
    beginOptionalGroup(p_groupName);
    QList<QVariantHash> list = p_defaultValue;
    if (hasArray(p_listOfHashesName)) {
        list.clear();
        const int count = m_settings.beginReadArray(p_listOfHashesName);
        list.reserve(count);
        for (int i = 0; i < count; ++i) {
            m_settings.setArrayIndex(i);
            QVariantHash hash;
            // Each requested key is inserted even if the entry lacks it, then with an invalid
            // QVariant. Callers must check isValid(), as contains() is true either way.
            for (const QString& key : p_hashKeys)
                hash.insert(key, m_settings.value(key));
            list.append(hash);
        }
        m_settings.endArray();
    }
    endOptionalGroup(p_groupName);
    return list;
}

void QApplicationSettings::removeSetting(QLatin1String p_valueName, QLatin1String p_groupName)
{
    removeSetting(QString(p_valueName), QString(p_groupName));
}

// Also removes whole arrays and subgroups, since QSettings deletes everything below the given
// name. A key backed by a member returns with the next save().
void QApplicationSettings::removeSetting(const QString& p_valueName, const QString& p_groupName)
{
    beginOptionalGroup(p_groupName);
    // An empty name makes QSettings remove every key of the current group, and without a group
    // name that means the whole store.
    m_settings.remove(p_valueName);
    endOptionalGroup(p_groupName);
}
