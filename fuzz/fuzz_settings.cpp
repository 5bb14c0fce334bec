// The settings file as the program meets it at start: any file in the user's store, loaded by
// QuilSettings, the window placed through the program's own rule, then saved and loaded again.
// QuilSettings decodes only what its check of the text keeps, so no input may make it crash, hang
// or allocate what a value claims. The check and the reading of the values must read the text as
// Qt's reader does once it has read every group: on the checked text, Qt finds the program's keys
// where they are found, with the same values. The text a save writes round trips: Qt and the
// program read back the values just written, every other entry reads as it did in the checked
// text, the save refuses what the check refused, and writing it again changes nothing. A save
// keeps what it does not refuse: loaded again, the store gives the same values and nothing more
// is refused.
// Each input is written to a fresh store path, so that QSettings' cache of an earlier file of the
// same name and size cannot stand in for it.
#include "FuzzSupport.h"
#include "QuilConstants.h"
#include "QuilManager.h"
#include "QuilSettings.h"
#include "QuilSettingsText.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>

#include <algorithm>

namespace {

QVector<QVariant> valuesOf(const QuilSettings& settings)
{
    QVector<QVariant> values;
    for (int i = 0; i < QuilSettings::ValueCount; ++i)
        values.append(settings.value(QuilSettings::Value(i)));
    return values;
}

// Not a value of the program: every save removes it.
const QString kDiscardedVersionKey = QStringLiteral("OnlineAppVersion/LastVersionToDiscard");

// Qt's reading of a text once it has read every group of it: every key with its value. Only for
// texts that the check made safe to decode. Keys that Qt lists but reads under another name (a
// group without a name gives a key with a leading '/', which value() drops) are left out: Qt
// reads them as whatever stands under that other name.
QVariantMap readByQt(const QByteArray& text, const QString& path)
{
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(text) == text.size());
    }
    const QSettings qt(path, QSettings::IniFormat);
    QVariantMap values;
    for (const QString& key : qt.allKeys()) {
        if (!key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/'))
            && !key.contains(QLatin1String("//")))
            values.insert(key, qt.value(key));
    }
    return values;
}

// No value of the text is one that Qt's reader may decode: Qt may read the text itself.
bool readsSafely(const QByteArray& text)
{
    QuilSettingsText::Reader reader(text);
    QuilSettingsText::Line line;
    while (reader.next(&line)) {
        if (line.kind == QuilSettingsText::Line::Kind::Entry
            && (line.atSign || (line.escapes & QuilSettingsText::Line::CodeEscape)))
            return false;
    }
    return true;
}

// Qt's own reading of the checked text agrees with the program's, and with Qt's reading of the
// input where Qt may read that; the text written with the values loaded reads back as written,
// by Qt and by the program, and keeps every other entry.
void checkQtReadsAsChecked(
    const QByteArray& input, const QVector<QVariant>& loaded, const QString& folder)
{
    const QHash<QString, int> types = QuilSettings::storedTypes();
    const QuilSettingsText::Checked checked
        = QuilSettingsText::check(input, types, {kDiscardedVersionKey});
    const QHash<QString, QVariant> ours = QuilSettingsText::values(checked.text, types);
    const QVariantMap qt = readByQt(checked.text, folder + QStringLiteral("/checked.conf"));
    for (auto type = types.cbegin(); type != types.cend(); ++type) {
        const QVariant value = qt.value(type.key());
        FUZZ_CHECK(value.isValid() == ours.contains(type.key()));
        FUZZ_CHECK(!value.isValid() || ours.value(type.key()) == value);
        const int decoded = value.userType();
        FUZZ_CHECK(!value.isValid() || decoded == QMetaType::QString
            || decoded == QMetaType::QStringList || decoded == *type);
    }
    if (readsSafely(input)) {
        QVariantMap original = readByQt(input, folder + QStringLiteral("/original.conf"));
        for (auto value = qt.cbegin(); value != qt.cend(); ++value)
            FUZZ_CHECK(original.contains(value.key()) && original.value(value.key()) == *value);
        original.remove(kDiscardedVersionKey);
        FUZZ_CHECK(checked.refusedCount > 0 || original.keys() == qt.keys());
    }

    QMap<QString, QVariant> values;
    for (int i = 0; i < QuilSettings::ValueCount; ++i)
        values.insert(QuilSettings::row(QuilSettings::Value(i)).path(), loaded.at(i));
    const QuilSettingsText::Checked written
        = QuilSettingsText::withValues(input, types, values, {kDiscardedVersionKey});
    FUZZ_CHECK(written.refusedCount == checked.refusedCount);
    FUZZ_CHECK(written.text.size() <= QuilConstants::kSettingsFileMaxBytes);
    const QHash<QString, QVariant> oursWritten = QuilSettingsText::values(written.text, types);
    const QVariantMap qtWritten = readByQt(written.text, folder + QStringLiteral("/written.conf"));
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        QVariant read = qtWritten.value(value.key());
        FUZZ_CHECK(read == oursWritten.value(value.key()));
        FUZZ_CHECK(read.convert(value->userType()) && read == *value);
    }
    FUZZ_CHECK(!qtWritten.contains(kDiscardedVersionKey));
    for (auto value = qt.cbegin(); value != qt.cend(); ++value) {
        if (!types.contains(value.key()) && value.key() != kDiscardedVersionKey)
            FUZZ_CHECK(qtWritten.value(value.key()) == *value);
    }
    for (auto value = qtWritten.cbegin(); value != qtWritten.cend(); ++value)
        FUZZ_CHECK(types.contains(value.key()) || qt.contains(value.key()));
    const QuilSettingsText::Checked again
        = QuilSettingsText::withValues(written.text, types, values, {kDiscardedVersionKey});
    FUZZ_CHECK(again.text == written.text && again.refusedCount == 0);
}

// The window the program opens: no smaller than its minimum (the screens are larger), no larger
// than its screen, enough of its title bar on a screen to grab it, and whole on the screen when
// it is at the default place.
void checkPlacement(const QuilSettings& settings, const QList<QRect>& screens)
{
    QRect desktop;
    for (const QRect& screen : screens)
        desktop |= screen;
    const QSize minimumSize = QuilManager::scaleFor(96, 1).minimumSize;
    const QuilManager::WindowPlacement placement = QuilManager::placeWindow(
        settings.windowSize(), settings.windowPosition(), minimumSize, screens, desktop.size());
    const QRect window = placement.geometry;
    FUZZ_CHECK(window.width() >= minimumSize.width() && window.height() >= minimumSize.height());
    bool grabbable = false;
    bool fits = false;
    for (const QRect& screen : screens) {
        const QRect strip
            = QRect(window.topLeft(), QSize(window.width(), QuilConstants::kTitleBarHeight))
                  .intersected(screen);
        if (strip.width() >= QuilConstants::kTitleBarGrabWidth
            && strip.height() >= QuilConstants::kTitleBarGrabHeight) {
            grabbable = true;
            fits = fits || (window.width() <= screen.width() && window.height() <= screen.height());
        }
    }
    FUZZ_CHECK(grabbable);
    FUZZ_CHECK(fits);
    // Moved (to the default place, or onto the screen it was made smaller for): whole on a
    // screen, all of which are large enough.
    if (window.topLeft() != settings.windowPosition()) {
        FUZZ_CHECK(std::any_of(screens.cbegin(), screens.cend(),
            [&window](const QRect& screen) { return screen.contains(window); }));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::setUp();
    static const bool named = [] {
        QCoreApplication::setOrganizationName(QStringLiteral("ORVI"));
        QCoreApplication::setApplicationName(QStringLiteral("ORVI Quil"));
        return true;
    }();
    Q_UNUSED(named);
    static int run = 0;
    const QString folder
        = QDir(FuzzSupport::scratchFolder()).filePath(QStringLiteral("store%1").arg(++run));
    // In Qt's test mode the store lies under the home folder.
    qputenv("HOME", QFile::encodeName(folder));
    const QString path = QuilSettings::storePath();
    FUZZ_CHECK(path.startsWith(folder));
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(input) == input.size());
    }

    {
        // As at start: the constructor loads.
        QuilSettings settings;
        // The file's own, the refusals named and their count, and per key of the program one for
        // its repeats and one for a value that cannot be decoded.
        FUZZ_CHECK(settings.loadWarnings().size()
            <= 2 + QuilConstants::kSettingsWarningsMax + 2 * QuilSettings::ValueCount);
        const QVector<QVariant> loaded = valuesOf(settings);
        if (input.size() <= QuilConstants::kSettingsFileMaxBytes)
            checkQtReadsAsChecked(input, loaded, folder);

        // The offscreen screen, and a second one to its right whose top is lower.
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        checkPlacement(settings, {primary});
        checkPlacement(
            settings, {primary, QRect(primary.right() + 1, primary.top() + 200, 1280, 1024)});

        // What is saved loads again to the same values, and nothing of it is refused.
        FUZZ_CHECK(settings.save());
        QuilSettings again;
        FUZZ_CHECK(again.loadWarnings().isEmpty());
        FUZZ_CHECK(valuesOf(again) == loaded);
    }
    FUZZ_CHECK(QDir(folder).removeRecursively());
    return 0;
}
