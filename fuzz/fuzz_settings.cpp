// The settings file as the program meets it at start: any file in the user's store, loaded by
// QuilSettings, the window placed through the program's own rule, then saved and loaded again.
// The program reads only its own keys, each only from the entry that counts and only in a form
// that decodes safely, so no input may make it crash, hang or allocate what a value claims.
// Qt's own reading is the reference wherever Qt may read a text (its lines whose values Qt may
// decode unsafely made comments first): the program takes its keys from the entries Qt reads, and
// reads them as Qt does. A save keeps every line it does not write byte for byte, in its order,
// and adds only the program's own; an entry of the program that takes in lines after it (a quote
// or a line-end backslash left open) is one it does not write, and neither is a key of the
// program that stands only in such lines. Qt and the program read back the values just written,
// Qt reads every key of others as it did, and writing the text again changes nothing. Loaded
// again, the store gives the same values, and nothing is refused but the key the program never
// writes and the keys it did not write.
// Each input is written to a fresh store path, so that QSettings' cache of an earlier file of the
// same name and size cannot stand in for it.
#include "FuzzSupport.h"
#include "QuilConstants.h"
#include "QuilManager.h"
#include "QuilSettings.h"
#include "QuilSettingsText.h"
// Shared with the settings tests; fuzz targets do not have the tests' support on their path.
#include "../tests/support/SettingsLines.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <functional>

namespace {

using Line = QuilSettingsText::Line;

// Not a value of the program: every save removes it.
const QString kDiscardedVersionKey = QStringLiteral("OnlineAppVersion/LastVersionToDiscard");

QVector<QVariant> valuesOf(const QuilSettings& settings)
{
    QVector<QVariant> values;
    for (int i = 0; i < QuilSettings::ValueCount; ++i)
        values.append(settings.value(QuilSettings::Value(i)));
    return values;
}

QStringList writtenKeys()
{
    QStringList keys;
    for (int i = 0; i < QuilSettings::ValueCount; ++i)
        keys.append(QuilSettings::row(QuilSettings::Value(i)).path());
    return keys;
}

QVariant converted(QVariant value, int type)
{
    if (!value.convert(type))
        value = QVariant(type, nullptr);
    return value;
}

// Qt's reading of a text once it has read every group of it: every key with its value. Keys that
// Qt lists but reads under another name (a group without a name gives a key with a leading '/',
// which value() drops) are left out: Qt reads them as whatever stands under that other name.
QVariantMap readByQt(const QByteArray& text, const QString& path)
{
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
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

// Whether Qt's reader may decode the entry's value into something else than a text: an '@'
// begins every such form, and a character code may stand for one.
bool mayDecode(const QByteArray& text, const Line& line)
{
    for (int i = line.valueStart; i < line.textEnd; ++i) {
        const char c = text.at(i);
        if (c == '@')
            return true;
        if (c == '\\' && ++i < line.textEnd) {
            const char escaped = text.at(i);
            if (escaped == 'x' || (escaped >= '0' && escaped <= '7'))
                return true;
        }
    }
    return false;
}

// The text with each entry that Qt may decode made a comment, but for the entries kept; when
// marked, the value of each entry of the program's keys replaced by its line's number instead,
// so that Qt's reading tells which entry it takes.
QByteArray forQt(
    const QByteArray& text, const std::function<bool(const Line&)>& kept, bool marked = false)
{
    const QHash<QString, int> types = QuilSettings::storedTypes();
    QByteArray result = text.left(QuilSettingsText::Reader(text).bomSize());
    QuilSettingsText::Reader reader(text);
    Line line;
    int at = result.size();
    while (reader.next(&line)) {
        if (line.kind != Line::Kind::Entry || kept(line))
            continue;
        const bool programs = types.contains(line.key) || line.key == kDiscardedVersionKey;
        if (marked && programs) {
            result += text.mid(at, line.valueStart - at) + 'L' + QByteArray::number(line.number);
            at = line.commentEnd;
        } else if (mayDecode(text, line)) {
            result += text.mid(at, line.textStart - at) + ';';
            at = line.commentEnd;
        }
    }
    return result + text.mid(at);
}

bool nothingKept(const Line&)
{
    return false;
}

// The program's reading of the input agrees with Qt's: it finds the keys Qt finds, in the entries
// Qt reads, and the values it takes are Qt's. Returns the values read.
QuilSettingsText::Values checkReadAsQtReads(const QByteArray& input, const QString& folder)
{
    const QHash<QString, int> types = QuilSettings::storedTypes();
    const QuilSettingsText::Values ours = QuilSettingsText::read(input, types);
    const QVariantMap entries
        = readByQt(forQt(input, nothingKept, true), folder + QStringLiteral("/entries.conf"));
    QHash<QString, int> countedLines;
    for (auto type = types.cbegin(); type != types.cend(); ++type) {
        const QString entry = entries.value(type.key()).toString();
        FUZZ_CHECK(entry.isEmpty() == !entries.contains(type.key()));
        if (!entry.isEmpty())
            countedLines.insert(type.key(), entry.mid(1).toInt());
        const bool refused = std::any_of(ours.refused.cbegin(), ours.refused.cend(),
            [&type](
                const QuilSettingsText::Refusal& refusal) { return refusal.key == type.key(); });
        FUZZ_CHECK(entries.contains(type.key()) == (ours.values.contains(type.key()) || refused));
    }
    for (const QuilSettingsText::Refusal& refusal : ours.refused)
        FUZZ_CHECK(countedLines.value(refusal.key) == refusal.line);

    // The entries taken stay for Qt to read: their values decode safely.
    QSet<int> taken;
    for (auto value = ours.values.cbegin(); value != ours.values.cend(); ++value)
        taken.insert(countedLines.value(value.key()));
    const QVariantMap qt
        = readByQt(forQt(input, [&taken](const Line& line) { return taken.contains(line.number); }),
            folder + QStringLiteral("/input.conf"));
    for (auto value = ours.values.cbegin(); value != ours.values.cend(); ++value) {
        FUZZ_CHECK(qt.value(value.key()) == *value);
        const int type = value->userType();
        FUZZ_CHECK(type == QMetaType::QString || type == QMetaType::QStringList
            || type == types.value(value.key())
            || (type == QMetaType::QByteArray && types.value(value.key()) == QMetaType::QString));
    }
    return ours;
}

// A save of the values loaded keeps the input as it must, and reads back as written, by Qt and by
// the program; Qt reads every key of others as it did. Returns the text written, empty when the
// values have no place in the input; held receives the keys not written, and those whose entries
// that take in lines stay beside the one written.
QByteArray checkWrittenText(const QByteArray& input, const QVector<QVariant>& loaded,
    const QString& folder, QStringList* held)
{
    QMap<QString, QVariant> values;
    const QStringList keys = writtenKeys();
    for (int i = 0; i < keys.size(); ++i)
        values.insert(keys.at(i), loaded.at(i));
    const QuilSettingsText::Written written
        = QuilSettingsText::withValues(input, values, {kDiscardedVersionKey});
    if (!written.failure.isEmpty())
        return QByteArray();
    for (const QuilSettingsText::Held& entry : written.held)
        held->append(entry.key);
    for (const QuilSettingsText::Repeat& repeat : written.repeated) {
        if (repeat.held > 0)
            held->append(repeat.key);
    }
    const QString notKept
        = SettingsLines::notKept(input, written.text, keys, {kDiscardedVersionKey});
    if (!notKept.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(notKept));
        FUZZ_CHECK(false);
    }

    const QuilSettingsText::Values ours
        = QuilSettingsText::read(written.text, QuilSettings::storedTypes());
    // Each key written stands once, in the form the program writes; the entries of a key held
    // are as the input had them.
    QStringList heldKeys;
    for (const QuilSettingsText::Held& entry : written.held)
        heldKeys.append(entry.key);
    QVariantMap qt = readByQt(forQt(written.text,
                                  [&keys, &heldKeys](const Line& line) {
                                      return keys.contains(line.key) && !heldKeys.contains(line.key)
                                          && !line.takesInLines();
                                  }),
        folder + QStringLiteral("/written.conf"));
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        if (heldKeys.contains(value.key())) {
            qt.remove(value.key());
            continue;
        }
        FUZZ_CHECK(ours.values.contains(value.key()));
        FUZZ_CHECK(converted(ours.values.value(value.key()), value->userType()) == *value);
        FUZZ_CHECK(qt.value(value.key()) == ours.values.value(value.key()));
        qt.remove(value.key());
    }
    // Not removed while an entry of it takes in lines after it.
    if (held->contains(kDiscardedVersionKey))
        qt.remove(kDiscardedVersionKey);
    FUZZ_CHECK(!qt.contains(kDiscardedVersionKey));
    QVariantMap original
        = readByQt(forQt(input, nothingKept), folder + QStringLiteral("/original.conf"));
    for (const QString& key : keys + QStringList(kDiscardedVersionKey))
        original.remove(key);
    FUZZ_CHECK(qt == original);

    const QuilSettingsText::Written again
        = QuilSettingsText::withValues(written.text, values, {kDiscardedVersionKey});
    FUZZ_CHECK(again.text == written.text);
    return written.text;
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
        // The file's own, and per key the program reads one for a value refused and one for its
        // repeats.
        FUZZ_CHECK(settings.loadWarnings().size() <= 1 + 2 * QuilSettings::storedTypes().size());
        const QVector<QVariant> loaded = valuesOf(settings);
        QByteArray written;
        QStringList held;
        if (input.size() <= QuilConstants::kSettingsFileMaxBytes) {
            const QuilSettingsText::Values read = checkReadAsQtReads(input, folder);
            const QStringList keys = writtenKeys();
            for (int i = 0; i < keys.size(); ++i) {
                const QuilSettings::Row& row = QuilSettings::row(QuilSettings::Value(i));
                FUZZ_CHECK(loaded.at(i)
                    == converted(read.values.value(keys.at(i), row.defaultValue), row.type));
            }
            written = checkWrittenText(input, loaded, folder, &held);
        }

        // The offscreen screen, and a second one to its right whose top is lower.
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        checkPlacement(settings, {primary});
        checkPlacement(
            settings, {primary, QRect(primary.right() + 1, primary.top() + 200, 1280, 1024)});

        // A save writes what the text's plan wrote, or nothing and says why.
        const bool saved = settings.save();
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        if (input.size() <= QuilConstants::kSettingsFileMaxBytes) {
            FUZZ_CHECK(saved == !written.isEmpty());
            FUZZ_CHECK(stored == (saved ? written : input));
        }
        FUZZ_CHECK(saved || settings.saveWarnings().size() == 1);
        if (saved) {
            // What is saved loads again to the same values, and nothing of it is refused but the
            // key the program never writes and the keys the save did not write.
            QuilSettings again;
            for (const QString& warning : again.loadWarnings()) {
                FUZZ_CHECK(warning.contains(QLatin1String("RecoverySettings/RecoveryKey"))
                    || std::any_of(held.cbegin(), held.cend(), [&warning](const QString& key) {
                           return warning.contains(QStringLiteral("value %1 ").arg(key));
                       }));
            }
            FUZZ_CHECK(valuesOf(again) == loaded);
        }
    }
    FUZZ_CHECK(QDir(folder).removeRecursively());
    return 0;
}
