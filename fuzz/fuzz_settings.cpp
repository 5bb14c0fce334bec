// The settings file as the program meets it at start: any file in the user's store, loaded by
// QuilSettings, the window placed through the program's own rule, then saved and loaded again.
// QuilSettings decodes only what its check of the text keeps, so no input may make it crash, hang
// or allocate what a value claims. The check and the reading of the values must read the text as
// Qt's reader does: on the checked text, Qt (asked as the program asks) finds the program's keys
// where they are found, with the same values. A save keeps what it does not refuse: loaded
// again, the store gives the same values and nothing more is refused.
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

// Qt's own reading of the checked text agrees with the program's, key by key in the order the
// program reads them.
void checkQtReadsAsChecked(const QByteArray& input, const QString& folder)
{
    const QHash<QString, int> types = QuilSettings::storedTypes();
    const QuilSettingsText::Checked checked = QuilSettingsText::check(input, types);
    QStringList keys;
    for (int i = 0; i < QuilSettings::ValueCount; ++i)
        keys.append(QuilSettings::row(QuilSettings::Value(i)).path());
    const QHash<QString, QVariant> ours = QuilSettingsText::values(checked.text, keys);

    const QString path = folder + QStringLiteral("/checked.conf");
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(checked.text) == checked.text.size());
    }
    const QSettings qt(path, QSettings::IniFormat);
    for (const QString& key : keys) {
        const QVariant value = qt.value(key);
        FUZZ_CHECK(value.isValid() == ours.contains(key));
        FUZZ_CHECK(!value.isValid() || ours.value(key) == value);
        const int decoded = value.userType();
        FUZZ_CHECK(!value.isValid() || decoded == QMetaType::QString
            || decoded == QMetaType::QStringList || decoded == types.value(key));
    }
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
        FUZZ_CHECK(settings.loadWarnings().size()
            <= 2 + QuilConstants::kSettingsWarningsMax + QuilSettings::ValueCount);
        const QVector<QVariant> loaded = valuesOf(settings);
        if (input.size() <= QuilConstants::kSettingsFileMaxBytes)
            checkQtReadsAsChecked(input, folder);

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
