#include "QuilSettings.h"

#include "QuilConstants.h"
#include "QuilSettingsFile.h"
#include "QuilSettingsText.h"
#include "RVQuilConstants.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <algorithm>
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

// Read by the device model at each recovery code's check; the maker supplies it.
const QString kRecoveryKeyPath
    = QStringLiteral("%1/%2").arg(QLatin1String(RVQuilConstants::kRecoverySettingsGroup),
        QLatin1String(RVQuilConstants::kRecoveryKeyName));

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
    RecoveryKey,
};

// What the run has said of the store, for the key's reads, which may come from any thread.
struct StoreVerdict
{
    QMutex mutex;
    // The settings whose last load left the store at path alone, having said why (the load's
    // warnings): null while none. The run goes on without the file, and so do the key's reads.
    const QuilSettings* leftAloneBy = nullptr;
    QString path;
    // What a key's read last said (a store to be left alone, where no load had; a stored key
    // refused): a read that meets the same says nothing; one with nothing to say, or a load,
    // forgets it.
    QStringList keyReadSaid;
};

StoreVerdict& storeVerdict()
{
    static StoreVerdict verdict;
    return verdict;
}

// The store's text, empty for a missing file; false, with the reason in warnings, when the file
// is to be left alone: it is not a regular file, is too large to read, or cannot be read.
bool readStoreText(
    const QuilSettingsFile& file, StoreUse use, QByteArray* text, QStringList* warnings)
{
    QString error;
    QString why;
    switch (file.read(QuilConstants::kSettingsFileMaxBytes, text, &error)) {
    case QuilSettingsFile::ReadResult::Read:
    case QuilSettingsFile::ReadResult::Missing:
        return true;
    case QuilSettingsFile::ReadResult::NotRegular:
    case QuilSettingsFile::ReadResult::TooLarge:
        why = QStringLiteral("is %1").arg(error);
        break;
    case QuilSettingsFile::ReadResult::Failed:
        why = QStringLiteral("cannot be read (%1)").arg(error);
        break;
    }
    switch (use) {
    case StoreUse::Load:
        warnings->append(
            QStringLiteral("Settings file %1 %2: defaults used, and the file is neither read nor "
                           "written while the program runs")
                .arg(file.path(), why));
        break;
    case StoreUse::Save:
        warnings->append(
            QStringLiteral("Settings file %1 %2: settings not saved").arg(file.path(), why));
        break;
    case StoreUse::RecoveryKey:
        warnings->append(
            QStringLiteral("Settings file %1 %2: the built-in key of the recovery codes is used")
                .arg(file.path(), why));
        break;
    }
    return false;
}

bool isWritten(const QString& key)
{
    return std::any_of(std::begin(kRows), std::end(kRows),
        [&key](const QuilSettings::Row& row) { return row.path() == key; });
}

// One warning per key whose value the program does not take (the default is used), and one per
// key that the store holds more than once; the entries that do not count go at the next save of
// a file that can be written, but those that take in lines after them.
void addReadWarnings(const QuilSettingsText::Values& read, bool writable, QStringList* warnings)
{
    for (const QuilSettingsText::Refusal& refusal : read.refused) {
        warnings->append(QStringLiteral("Settings value %1 refused (line %2: %3): default used")
                             .arg(refusal.key)
                             .arg(refusal.line)
                             .arg(refusal.reason));
    }
    for (const QuilSettingsText::Repeat& repeat : read.repeated) {
        warnings->append(
            QStringLiteral("Settings value %1 stands %2 times in the file: the last one read is "
                           "used%3")
                .arg(repeat.key)
                .arg(repeat.count)
                .arg(writable && isWritten(repeat.key) && repeat.held == 0
                        ? QStringLiteral(", the others go at the next save")
                        : QString()));
    }
}

// What a save says of a key it does not write or remove, as its entry takes in lines after it or
// it stands only in such lines.
QString heldText(const QuilSettingsText::Held& held)
{
    const QString what
        = QStringLiteral("Settings value %1 not %2")
              .arg(held.key,
                  isWritten(held.key) ? QStringLiteral("saved") : QStringLiteral("removed"));
    if (held.holder.isEmpty()) {
        return QStringLiteral("%1: its entry on line %2 is left as it stands, as %3")
            .arg(
                what, QString::number(held.line), QuilSettingsText::takenInText(held.linesTakenIn));
    }
    return QStringLiteral("%1: it stands only in the lines that the entry of %2 on line %3 takes "
                          "in (a quote or a line-end backslash left open), which are left as "
                          "they stand")
        .arg(what, held.holder, QString::number(held.line));
}

} // namespace

QuilSettings::QuilSettings(QObject* parent) : QObject(parent)
{
    // Before loading each value holds its type's empty value: an invalid size, the point (0, 0).
    for (const Row& row : kRows)
        m_values.append(QVariant(row.type, nullptr));
    load();
}

QuilSettings::~QuilSettings()
{
    StoreVerdict& verdict = storeVerdict();
    QMutexLocker lock(&verdict.mutex);
    if (verdict.leftAloneBy == this)
        verdict.leftAloneBy = nullptr;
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
    types.insert(kRecoveryKeyPath, QMetaType::QString);
    return types;
}

QString QuilSettings::recoveryKey(QStringList* warnings)
{
    const QuilSettingsFile file(storePath());
    StoreVerdict& verdict = storeVerdict();
    QMutexLocker lock(&verdict.mutex);
    // The load said that the file is neither read nor written while the program runs: the
    // built-in key counts, and nothing more is said.
    if (verdict.leftAloneBy && verdict.path == file.path())
        return QString();
    QByteArray text;
    QStringList said;
    const auto sayOnce = [&verdict, &said, warnings] {
        if (said != verdict.keyReadSaid)
            warnings->append(said);
        verdict.keyReadSaid = said;
    };
    if (!readStoreText(file, StoreUse::RecoveryKey, &text, &said)) {
        sayOnce();
        return QString();
    }
    const QuilSettingsText::Values read
        = QuilSettingsText::read(text, {{kRecoveryKeyPath, QMetaType::QString}});
    addReadWarnings(read, false, &said);
    sayOnce();
    return converted(read.values.value(kRecoveryKeyPath), QMetaType::QString).toString();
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
    m_storeLeftAlone.clear();
    if (!readStoreText(file, StoreUse::Load, &text, &warnings)) {
        m_storeLeftAlone = warnings.constLast();
    } else {
        const QuilSettingsText::Values read = QuilSettingsText::read(text, storedTypes());
        addReadWarnings(read, file.isWritable(), &warnings);
        for (int i = 0; i < ValueCount; ++i) {
            const auto value = read.values.constFind(kRows[i].path());
            if (value != read.values.constEnd())
                loaded[i] = *value;
        }
    }

    {
        // The last load's verdict is the run's.
        StoreVerdict& verdict = storeVerdict();
        QMutexLocker lock(&verdict.mutex);
        verdict.leftAloneBy = m_storeLeftAlone.isEmpty() ? nullptr : this;
        verdict.path = file.path();
        verdict.keyReadSaid.clear();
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
    m_saveFailure.clear();
    m_saveFailureCause.clear();
    // The values held are not the file's: written, they would replace the user's. The load said
    // why.
    if (!m_storeLeftAlone.isEmpty())
        return false;
    // A cause is the text unless the text counts something that may change between saves.
    const auto failed = [this](const QString& why, const QString& cause = QString()) {
        m_saveWarnings.append(why);
        m_saveFailure = why;
        m_saveFailureCause = cause.isEmpty() ? why : cause;
        return false;
    };
    const QuilSettingsFile file(storePath());
    QByteArray text;
    QStringList unread;
    if (!readStoreText(file, StoreUse::Save, &text, &unread))
        return failed(unread.constLast());

    // What another program wrote meanwhile stays as it was written.
    QMap<QString, QVariant> values;
    for (int i = 0; i < ValueCount; ++i)
        values.insert(kRows[i].path(), m_values.at(i));
    const QuilSettingsText::Written written
        = QuilSettingsText::withValues(text, values, {kDiscardedVersionKey});
    if (!written.failure.isEmpty()) {
        return failed(QStringLiteral("Settings not saved, %1 is left as it was: %2")
                          .arg(file.path(), written.failure));
    }
    // Never made by leaving out lines of others: the next load would not read the file.
    if (written.text.size() > QuilConstants::kSettingsFileMaxBytes) {
        return failed(
            QStringLiteral("Settings not saved, %1 is left as it was: with the program's values "
                           "it would be %2 bytes, larger than the %3 bytes a settings file may "
                           "have")
                .arg(file.path())
                .arg(written.text.size())
                .arg(QuilConstants::kSettingsFileMaxBytes),
            QStringLiteral("%1: too large with the program's values").arg(file.path()));
    }
    QString error;
    if (!file.write(written.text, &error)) {
        return failed(
            QStringLiteral("Settings could not be written to %1 (%2): nothing was saved, the file "
                           "is left as it was")
                .arg(file.path(), error));
    }
    for (const QuilSettingsText::Repeat& repeat : written.repeated) {
        m_saveWarnings.append(
            QStringLiteral("Settings value %1 stood %2 times in the file: written once%3")
                .arg(repeat.key)
                .arg(repeat.count)
                .arg(repeat.held > 0
                        ? QStringLiteral(", %1 of its entries that take in lines after them left "
                                         "as they stand")
                              .arg(repeat.held)
                        : QString()));
    }
    // Said once for a key: every save leaves them as they are (where the lines added before them
    // may have moved them).
    for (const QuilSettingsText::Held& held : written.held) {
        if (!m_heldSaid.contains(held.key)) {
            m_heldSaid.insert(held.key);
            m_saveWarnings.append(heldText(held));
        }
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
