#include "QuilSettings.h"

#include "QuilConstants.h"
#include "QuilSettingsFile.h"
#include "QuilSettingsText.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <iterator>

namespace {

// The stored values: adding one is a row here and its name in QuilSettings::Value. The bounds
// are the ranges the application manager keeps the log values in; loading enforces none.
const QuilSettings::Row kRows[] = {
    {QStringLiteral("WindowSettings"), QStringLiteral("WindowSize"), QMetaType::QSize,
        QSize(640, 480), QVariant(), QVariant()},
    {QStringLiteral("WindowSettings"), QStringLiteral("WindowPosition"), QMetaType::QPoint,
        QPoint(200, 200), QVariant(), QVariant()},
    // Trace (0) to fatal (5).
    {QStringLiteral("LogSettings"), QStringLiteral("LogLevel"), QMetaType::Int, 0, 0, 5},
    // Off (0) to console and file (3).
    {QStringLiteral("LogSettings"), QStringLiteral("LogMode"), QMetaType::Int, 3, 0, 3},
    {QStringLiteral("DeveloperMode"), QStringLiteral("DeveloperModeEnabled"), QMetaType::Bool,
        false, QVariant(), QVariant()},
    {QStringLiteral("FirstUse"), QStringLiteral("IsFirstUse"), QMetaType::Bool, true, QVariant(),
        QVariant()},
    {QStringLiteral("OnlineAppVersion"), QStringLiteral("VersionCheckEnabled"), QMetaType::Bool,
        true, QVariant(), QVariant()},
};
static_assert(std::size(kRows) == QuilSettings::ValueCount, "one row per value");

// Not a value of the program: every save removes it.
const QString kDiscardedVersionKey = QStringLiteral("OnlineAppVersion/LastVersionToDiscard");

QVariant converted(const QVariant& value, int type)
{
    QVariant result = value;
    result.convert(type);
    // A value that does not convert gives the type's empty value, as QVariant's getters do.
    if (!result.isValid())
        result = QVariant(type, nullptr);
    return result;
}

enum class StoreUse {
    Load,
    Save,
};

// The store's text, empty for a missing file or one too large to read; false (with the reason
// in warnings) when the file is to be left alone: it is not a regular file, or cannot be read.
bool readStoreText(
    const QuilSettingsFile& file, StoreUse use, QByteArray* text, QStringList* warnings)
{
    const bool loading = use == StoreUse::Load;
    QString error;
    switch (file.read(QuilConstants::kSettingsFileMaxBytes, text, &error)) {
    case QuilSettingsFile::ReadResult::Read:
    case QuilSettingsFile::ReadResult::Missing:
        return true;
    case QuilSettingsFile::ReadResult::TooLarge:
        // Nothing of it is read: the save replaces it with the program's values.
        warnings->append(loading
                ? QStringLiteral("Settings file %1 is %2: defaults used, it is written afresh")
                      .arg(file.path(), error)
                : QStringLiteral("Settings file %1 is %2: written afresh with the program's "
                                 "values only")
                      .arg(file.path(), error));
        return true;
    case QuilSettingsFile::ReadResult::NotRegular:
        warnings->append(loading
                ? QStringLiteral("Settings file %1 is not a regular file: defaults used, and the "
                                 "file is neither read nor written")
                      .arg(file.path())
                : QStringLiteral("Settings file %1 is not a regular file: settings not saved")
                      .arg(file.path()));
        return false;
    case QuilSettingsFile::ReadResult::Failed:
        warnings->append(QStringLiteral("Settings file %1 cannot be read (%2): %3")
                             .arg(file.path(), error,
                                 loading ? QStringLiteral("defaults used")
                                         : QStringLiteral("settings not saved")));
        return false;
    }
    return false;
}

// One warning per refused line, and their number past the first few, and one per key of the
// program that the file holds more than once. A load uses the defaults of the program's keys
// refused; a save writes the program's values over them and leaves every other refused line out
// of the file.
void addRefusals(const QuilSettingsText::Checked& checked, StoreUse use, QStringList* warnings)
{
    const bool saving = use == StoreUse::Save;
    for (const QuilSettingsText::Refusal& refusal : checked.refused) {
        const QString outcome = refusal.programKey
            ? (saving ? QStringLiteral("the program's value written over it")
                      : QStringLiteral("default used"))
            : (saving ? QStringLiteral("removed from the file") : QStringLiteral("not kept"));
        warnings->append(QStringLiteral("Settings %1 refused (line %2: %3): %4")
                             .arg(refusal.what)
                             .arg(refusal.line)
                             .arg(refusal.reason, outcome));
    }
    const int unnamed = checked.refusedCount - checked.refused.size();
    if (unnamed > 0)
        warnings->append(QStringLiteral("%1 more settings lines refused").arg(unnamed));
    for (const QuilSettingsText::Repeat& repeat : checked.repeated) {
        warnings->append(saving
                ? QStringLiteral("Settings value %1 stood %2 times in the file: written once")
                      .arg(repeat.key)
                      .arg(repeat.count)
                : QStringLiteral("Settings value %1 stands %2 times in the file: the last one "
                                 "read is used, the others go at the next save")
                      .arg(repeat.key)
                      .arg(repeat.count));
    }
}

} // namespace

QuilSettings::QuilSettings(QObject* parent) : QObject(parent)
{
    // Before loading each value holds its type's empty value: an invalid size, the point (0, 0).
    for (const Row& row : kRows)
        m_values.append(QVariant(row.type, nullptr));
    load();
}

QString QuilSettings::storePath()
{
    // As Qt names the file of QSettings' default constructor on this platform.
    QString organisation = QCoreApplication::organizationName();
    if (organisation.isEmpty())
        organisation = QStringLiteral("Unknown Organization");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1Char('/') + organisation + QLatin1Char('/') + QCoreApplication::applicationName()
        + QStringLiteral(".conf");
}

const QuilSettings::Row& QuilSettings::row(Value which)
{
    return kRows[which];
}

QHash<QString, int> QuilSettings::storedTypes()
{
    QHash<QString, int> types;
    for (const Row& row : kRows)
        types.insert(row.path(), row.type);
    return types;
}

QSize QuilSettings::defaultWindowSize()
{
    return row(WindowSize).defaultValue.toSize();
}

QPoint QuilSettings::defaultWindowPosition()
{
    return row(WindowPosition).defaultValue.toPoint();
}

bool QuilSettings::load()
{
    QStringList warnings;
    QVector<QVariant> loaded;
    for (const Row& row : kRows)
        loaded.append(row.defaultValue);

    const QuilSettingsFile file(storePath());
    QByteArray text;
    if (readStoreText(file, StoreUse::Load, &text, &warnings)) {
        const QuilSettingsText::Checked checked
            = QuilSettingsText::check(text, storedTypes(), {kDiscardedVersionKey});
        addRefusals(checked, StoreUse::Load, &warnings);
        // Read from the checked text in memory: no other file or folder is needed.
        const QHash<QString, QVariant> stored
            = QuilSettingsText::values(checked.text, storedTypes());
        for (int i = 0; i < ValueCount; ++i) {
            const auto value = stored.constFind(kRows[i].path());
            if (value == stored.constEnd())
                continue;
            if (value->isValid())
                loaded[i] = *value;
            else
                warnings.append(QStringLiteral("Settings value %1 cannot be decoded, default used")
                                    .arg(kRows[i].path()));
        }
    }

    // No range is enforced here: the application manager clamps what it needs to.
    for (int i = 0; i < ValueCount; ++i)
        setValue(Value(i), loaded.at(i));
    m_loadWarnings = warnings;

    emit settingsChanged();
    return true;
}

bool QuilSettings::save()
{
    m_saveWarnings.clear();
    const QuilSettingsFile file(storePath());
    QByteArray text;
    if (!readStoreText(file, StoreUse::Save, &text, &m_saveWarnings))
        return false;

    // What another program wrote meanwhile is checked as at a load, and kept as it was written.
    QMap<QString, QVariant> values;
    for (int i = 0; i < ValueCount; ++i)
        values.insert(kRows[i].path(), m_values.at(i));
    const QuilSettingsText::Checked written
        = QuilSettingsText::withValues(text, storedTypes(), values, {kDiscardedVersionKey});
    addRefusals(written, StoreUse::Save, &m_saveWarnings);
    QString error;
    if (!file.write(written.text, &error)) {
        m_saveWarnings.append(
            QStringLiteral("Settings could not be written to %1 (%2)").arg(file.path(), error));
        return false;
    }
    return true;
}

void QuilSettings::setValue(Value which, const QVariant& newValue)
{
    const QVariant typed = converted(newValue, kRows[which].type);
    if (m_values.at(which) != typed)
        m_values[which] = typed;
}

void QuilSettings::clampToBounds()
{
    for (int i = 0; i < ValueCount; ++i) {
        const Row& row = kRows[i];
        const double held = m_values.at(i).toDouble();
        if (row.minimum.isValid() && held < row.minimum.toDouble())
            setValue(Value(i), row.minimum);
        else if (row.maximum.isValid() && held > row.maximum.toDouble())
            setValue(Value(i), row.maximum);
    }
}

void QuilSettings::resetToDefault()
{
    for (int i = 0; i < ValueCount; ++i)
        setValue(Value(i), kRows[i].defaultValue);
    emit settingsChanged();
}
