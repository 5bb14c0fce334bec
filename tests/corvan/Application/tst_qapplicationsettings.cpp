/*
 * Checks QApplicationSettings against a real QSettings store kept in a temporary directory. Tests
 * either seed the store and construct or load a settings object, or change the object and inspect
 * what reaches the store, so raw QSettings access checks the class from outside. SignalCounts
 * records which change signals a step causes, and sortedKeys() shows exactly what has been
 * written. The store and the shared instance are process-wide state, so init() and cleanup() reset
 * them around every test and data row. Later tests cover arrays, hashes and lists of hashes, the
 * life of the shared instance, and the method table seen by callers that go through the
 * meta-object.
 */
#include "QApplicationSettings.h"
#include "RVWindowsUtils.h"

#include <QMetaMethod>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every signal of one settings object, counted.
struct SignalCounts
{
    // The spies count from here on, so signals sent earlier, for instance during construction of
    // the settings object, are not included. Tests create a new SignalCounts for each step they
    // want to measure on its own.
    explicit SignalCounts(QApplicationSettings* p_settings)
        : settingsChanged(p_settings, &QApplicationSettings::settingsChanged),
          useSystemStyleChanged(p_settings, &QApplicationSettings::useSystemStyleChanged),
          styleChanged(p_settings, &QApplicationSettings::styleChanged),
          versionCheckEnabledChanged(p_settings, &QApplicationSettings::versionCheckEnabledChanged)
    {
    }

    // The order is settingsChanged, useSystemStyleChanged, styleChanged,
    // versionCheckEnabledChanged. A result of {1, 0, 0, 0} therefore means that only
    // settingsChanged was sent, once.
    QList<int> counts() const
    {
        // The int() casts keep the braced list free of narrowing, whatever integer type count()
        // returns.
        return {int(settingsChanged.count()), int(useSystemStyleChanged.count()),
            int(styleChanged.count()), int(versionCheckEnabledChanged.count())};
    }

    QSignalSpy settingsChanged;
    QSignalSpy useSystemStyleChanged;
    QSignalSpy styleChanged;
    QSignalSpy versionCheckEnabledChanged;
};

// Keys come back with their full path, such as "GuiSettings/IsFirstUse". Sorting makes the result
// comparable to a fixed list, since the tests should not depend on the order in which the store
// reports its keys.
QStringList sortedKeys()
{
    QStringList keys = QSettings().allKeys();
    keys.sort();
    return keys;
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data is no
// test itself but supplies the rows for the test of the same name.
class TestQApplicationSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, so none of them writes
        // anywhere without a valid directory.
        QVERIFY(m_storeDir.isValid());
        // The default QSettings constructor finds its store by these two names, so they must be
        // set before the first QSettings() is made.
        QCoreApplication::setOrganizationName(QStringLiteral("OrviTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_qapplicationsettings"));
        // setPath() does not affect QSettings objects that already exist, so this too comes before
        // the first one. Both scopes are given a directory because a default QSettings also falls
        // back to system-wide entries when it reads, and allKeys() would list those as well.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_storeDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, m_storeDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_storeDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_storeDir.path());
    }

    void init() { QSettings().clear(); }

    void cleanup()
    {
        // The shared instance is reached through a static pointer and may have no parent, as at
        // the end of sharedInstanceDeletedByItsParentIsReleased(). Releasing it here deletes it
        // and makes the next test start without one.
        QApplicationSettings::releaseSharedSettings();
        QSettings().clear();
    }

    void emptyStoreGivesTheDefaults()
    {
        // Construction already loads the store, so these values are what loading makes of missing
        // keys.
        QApplicationSettings settings;
        QCOMPARE(settings.windowSize(), QSizeF(640, 480));
        QCOMPARE(settings.windowPosition(), QPointF(200, 200));
        QCOMPARE(settings.windowVisibility(), 2);
        QVERIFY(settings.isFirstUse());
        QVERIFY(settings.useSystemStyle());
        QCOMPARE(settings.applicationStyle(), unsigned(getWinSystemStyle()));
        QCOMPARE(settings.applicationStyle(), unsigned(QApplicationSettings::getSystemStyle()));
        QVERIFY(!settings.developerMode());
        QVERIFY(settings.versionCheckEnabled());
        QVERIFY(settings.property("versionCheckEnabled").toBool());
        // Loading writes nothing.
        QVERIFY(sortedKeys().isEmpty());

        // This starts after construction, so the counts belong to the explicit load() alone. That
        // load finds the same defaults again: settingsChanged is sent for the load itself, while
        // the three specific signals need a changed value.
        SignalCounts signalCounts(&settings);
        QVERIFY(settings.load());
        QCOMPARE(signalCounts.counts(), QList<int>({1, 0, 0, 0}));
        QCOMPARE(settings.windowSize(), QSizeF(640, 480));
        QCOMPARE(settings.windowPosition(), QPointF(200, 200));
    }

    void saveWritesTheFixedKeysAsHeld()
    {
        {
            // This entry belongs to a group that save() writes to, but it is not one of the values
            // held by the settings object. The key list below shows that it is gone after saving.
            QSettings store;
            store.setValue("OnlineAppVersion/LastVersionToDiscard", "2.11");
        }
        QApplicationSettings settings;
        // Fractions show that neither the setter nor save() rounds: 100.6 is still 100.6 in the
        // store. Rounding happens only when loading, as the next test shows.
        settings.setWindowSize(QSizeF(100.6, 200.4));
        settings.setWindowPosition(QPointF(10.5, -20.4));
        settings.setWindowVisibility(4);
        settings.setIsFirstUse(false);
        settings.setUseSystemStyle(false);
        settings.setApplicationStyle(1);
        settings.setDeveloperMode(true);
        settings.setVersionCheckEnabled(false);
        SignalCounts signalCounts(&settings);
        settings.save();
        QCOMPARE(signalCounts.counts(), QList<int>({0, 0, 0, 0}));

        // Seven keys remain for eight setters called. Developer mode is held in memory without
        // getting a key, and the entry seeded above has been removed.
        QCOMPARE(sortedKeys(),
            QStringList({"GuiSettings/ApplicationStyle", "GuiSettings/IsFirstUse",
                "GuiSettings/UseSystemStyle", "OnlineAppVersion/VersionCheckEnabled",
                "WindowSettings/WindowPosition", "WindowSettings/WindowSize",
                "WindowSettings/WindowVisibility"}));
        QSettings store;
        QCOMPARE(store.value("WindowSettings/WindowSize").toSizeF(), QSizeF(100.6, 200.4));
        QCOMPARE(store.value("WindowSettings/WindowPosition").toPointF(), QPointF(10.5, -20.4));
        QCOMPARE(store.value("WindowSettings/WindowVisibility").toInt(), 4);
        QCOMPARE(store.value("GuiSettings/IsFirstUse").toBool(), false);
        QCOMPARE(store.value("GuiSettings/UseSystemStyle").toBool(), false);
        QCOMPARE(store.value("GuiSettings/ApplicationStyle").toUInt(), 1u);
        QCOMPARE(store.value("OnlineAppVersion/VersionCheckEnabled").toBool(), false);
    }

    void loadRoundsTheGeometryAndReadsTheStyleOnlyWithoutTheSystemOne()
    {
        {
            QSettings store;
            // Each coordinate is rounded to the nearest whole number on loading: 100.6 becomes
            // 101, 200.4 becomes 200, 10.6 becomes 11 and -20.4 becomes -20.
            store.setValue("WindowSettings/WindowSize", QSizeF(100.6, 200.4));
            store.setValue("WindowSettings/WindowPosition", QPointF(10.6, -20.4));
            store.setValue("WindowSettings/WindowVisibility", 5);
            store.setValue("GuiSettings/IsFirstUse", false);
            store.setValue("GuiSettings/UseSystemStyle", false);
            // With UseSystemStyle false the stored number is taken over as it stands, so 7 comes
            // back unchanged. The later step relies on it being different from the system style,
            // or styleChanged would not be sent.
            store.setValue("GuiSettings/ApplicationStyle", 7u);
            store.setValue("OnlineAppVersion/VersionCheckEnabled", false);
        }
        QApplicationSettings settings;
        QCOMPARE(settings.windowSize(), QSizeF(101, 200));
        QCOMPARE(settings.windowPosition(), QPointF(11, -20));
        QCOMPARE(settings.windowVisibility(), 5);
        QVERIFY(!settings.isFirstUse());
        QVERIFY(!settings.useSystemStyle());
        QCOMPARE(settings.applicationStyle(), 7u);
        QVERIFY(!settings.versionCheckEnabled());

        // The store has not changed, so reloading sends only settingsChanged, even though the
        // stored geometry still has its fractions.
        SignalCounts unchanged(&settings);
        settings.load();
        QCOMPARE(unchanged.counts(), QList<int>({1, 0, 0, 0}));

        // Following the system style again: the stored style is ignored, yet saved as in force.
        QSettings().setValue("GuiSettings/UseSystemStyle", true);
        SignalCounts followed(&settings);
        settings.load();
        // UseSystemStyle goes from false to true and the style from 7 to the system's, which gives
        // one signal each. The version check stays false and sends nothing.
        QCOMPARE(followed.counts(), QList<int>({1, 1, 1, 0}));
        QVERIFY(settings.useSystemStyle());
        QCOMPARE(settings.applicationStyle(), unsigned(getWinSystemStyle()));
        // Loading leaves the store alone, so the ignored 7 is still there. Only the save() that
        // follows replaces it with the style in use.
        QCOMPARE(QSettings().value("GuiSettings/ApplicationStyle").toUInt(), 7u);
        settings.save();
        QCOMPARE(QSettings().value("GuiSettings/ApplicationStyle").toUInt(),
            unsigned(getWinSystemStyle()));
    }

    void resetRestoresTheDefaultsInMemoryOnly()
    {
        QApplicationSettings settings;
        settings.setWindowSize(QSizeF(10, 10));
        settings.setWindowPosition(QPointF(1, 2));
        settings.setWindowVisibility(5);
        settings.setIsFirstUse(false);
        settings.setUseSystemStyle(false);
        // Adding one guarantees a value other than the system style on every machine, so the reset
        // has a style change to report.
        settings.setApplicationStyle(getWinSystemStyle() + 1);
        settings.setDeveloperMode(true);
        settings.setVersionCheckEnabled(false);

        SignalCounts signalCounts(&settings);
        // Calling by name also proves that resetToDefault() is reachable through the meta-object.
        // A direct call would compile without that.
        QVERIFY(QMetaObject::invokeMethod(&settings, "resetToDefault"));
        QCOMPARE(signalCounts.counts(), QList<int>({1, 1, 1, 1}));
        QCOMPARE(settings.windowSize(), QSizeF(640, 480));
        QCOMPARE(settings.windowPosition(), QPointF(200, 200));
        QCOMPARE(settings.windowVisibility(), 2);
        QVERIFY(settings.isFirstUse());
        QVERIFY(settings.useSystemStyle());
        QCOMPARE(settings.applicationStyle(), unsigned(getWinSystemStyle()));
        QVERIFY(!settings.developerMode());
        QVERIFY(settings.versionCheckEnabled());
        // The store was empty at the start, so this shows that the setters and the reset write
        // nothing. The defaults reach the store only with a later save().
        QVERIFY(sortedKeys().isEmpty());

        // Already at the defaults: only settingsChanged.
        SignalCounts again(&settings);
        settings.resetToDefault();
        QCOMPARE(again.counts(), QList<int>({1, 0, 0, 0}));
    }

    void settersSignalOnlyOnChange()
    {
        QApplicationSettings settings;
        SignalCounts signalCounts(&settings);
        // This spy looks the signal up by its text signature, the way string-based connections do,
        // beside the spy in SignalCounts that uses the member pointer.
        QSignalSpy propertyNotify(&settings, SIGNAL(versionCheckEnabledChanged()));

        // After loading an empty store these are the values already held, so none of the four
        // calls may send a signal. The last one goes through the property system, and
        // setProperty() returns true because the property is declared and the value converts.
        settings.setUseSystemStyle(true);
        settings.setApplicationStyle(settings.applicationStyle());
        settings.setVersionCheckEnabled(true);
        QVERIFY(settings.setProperty("versionCheckEnabled", true));
        QCOMPARE(signalCounts.counts(), QList<int>({0, 0, 0, 0}));

        // Each of the three values really changes, once. settingsChanged stays at 0 because it
        // reports loads and resets, not single setters.
        settings.setUseSystemStyle(false);
        settings.setApplicationStyle(settings.applicationStyle() + 1);
        QVERIFY(settings.setProperty("versionCheckEnabled", false));
        QCOMPARE(signalCounts.counts(), QList<int>({0, 1, 1, 1}));
        QCOMPARE(propertyNotify.count(), 1);
        QVERIFY(!settings.versionCheckEnabled());

        // Geometry compares fuzzily: a change within the tolerance keeps the held value.
        settings.setWindowPosition(QPointF(0, 0));
        // Next to zero, 1e-13 falls within Qt's fuzzy tolerance of 1e-12, so the position counts
        // as equal and the old 0 is kept. By contrast 640.5 below differs clearly from 640 and is
        // taken over.
        settings.setWindowPosition(QPointF(1e-13, 0));
        QCOMPARE(settings.windowPosition().x(), 0.0);
        settings.setWindowSize(QSizeF(640 * (1 + 1e-14), 480));
        QCOMPARE(settings.windowSize().width(), 640.0);
        settings.setWindowSize(QSizeF(640.5, 480));
        QCOMPARE(settings.windowSize().width(), 640.5);
    }

    void singleValuesWithAndWithoutGroup()
    {
        QApplicationSettings settings;
        settings.saveSetting(QVariant(42), QStringLiteral("Top"));
        settings.saveSetting(QVariant("text"), QStringLiteral("Inner"), QStringLiteral("Group"));
        settings.saveSetting(QVariant(1.5), QLatin1String("Latin"), QLatin1String("Group"));
        settings.saveSetting(QVariant(true), QStringLiteral("Empty"), QString(""));

        // This object stays open for the rest of the test. QSettings objects on the same store
        // within one process see each other's changes at once, so the removals below show up
        // without a sync().
        QSettings store;
        QCOMPARE(store.value("Top").toInt(), 42);
        QCOMPARE(store.value("Group/Inner").toString(), QStringLiteral("text"));
        QCOMPARE(store.value("Group/Latin").toDouble(), 1.5);
        QCOMPARE(store.value("Empty").toBool(), true);

        QCOMPARE(settings.retrieveSetting(QStringLiteral("Top")), QVariant(42));
        QCOMPARE(
            settings.retrieveSetting(QLatin1String("Inner"), QVariant(), QLatin1String("Group")),
            QVariant("text"));
        // The default is returned only because the key is missing. Without a default the result is
        // an invalid QVariant, which lets a caller tell a missing key from a stored value.
        QCOMPARE(settings.retrieveSetting(QStringLiteral("Missing"), QVariant(7)), QVariant(7));
        QVERIFY(!settings.retrieveSetting(QStringLiteral("Missing")).isValid());

        // Removing one key leaves its neighbours in the group. Given a group's name instead,
        // removeSetting() removes the whole group, since QSettings deletes the children of a key
        // along with it.
        settings.removeSetting(QLatin1String("Latin"), QLatin1String("Group"));
        QVERIFY(!store.contains("Group/Latin"));
        QVERIFY(store.contains("Group/Inner"));
        // Everything below a name goes with it.
        settings.removeSetting(QStringLiteral("Group"));
        QVERIFY(!store.contains("Group/Inner"));
        QVERIFY(store.contains("Top"));
    }

    // The prefix column is the group as it appears in full key paths. With "Group" the array size
    // is found at "Group/Items/size", without a group at "Items/size".
    void listsUseTheArrayConvention_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("latin1");
        QTest::newRow("top level") << QString() << QString() << false;
        QTest::newRow("group") << "Group"
                               << "Group/" << false;
        QTest::newRow("group, Latin-1 names") << "Group"
                                              << "Group/" << true;
    }

    void listsUseTheArrayConvention()
    {
        QFETCH(QString, group);
        QFETCH(QString, prefix);
        QFETCH(bool, latin1);
        // QLatin1String only points at characters owned by someone else, so this array must live
        // as long as the Latin-1 names made from it below.
        const QByteArray group8 = group.toLatin1();
        QApplicationSettings settings;
        const QVariantList list = {1, QStringLiteral("two"), 3.5};
        if (latin1) {
            settings.saveSetting(
                list, QLatin1String("Value"), QLatin1String("Items"), QLatin1String(group8));
        } else {
            settings.saveSetting(list, QStringLiteral("Value"), QStringLiteral("Items"), group);
        }

        QSettings store;
        // QSettings keeps an array as a "size" entry plus one subgroup per element, numbered from
        // 1. List index 0 is therefore stored under "Items/1" and index 2 under "Items/3".
        QCOMPARE(store.value(prefix + "Items/size").toInt(), 3);
        QCOMPARE(store.value(prefix + "Items/1/Value").toInt(), 1);
        QCOMPARE(store.value(prefix + "Items/2/Value").toString(), QStringLiteral("two"));
        QCOMPARE(store.value(prefix + "Items/3/Value").toDouble(), 3.5);

        const QVariantList read = latin1 ? settings.retrieveSetting(QLatin1String("Value"),
                                      QLatin1String("Items"), QVariantList(), QLatin1String(group8))
                                         : settings.retrieveSetting(QStringLiteral("Value"),
                                             QStringLiteral("Items"), QVariantList(), group);
        QCOMPARE(read.size(), 3);
        QCOMPARE(read.at(0).toInt(), 1);
        QCOMPARE(read.at(1).toString(), QStringLiteral("two"));
        QCOMPARE(read.at(2).toDouble(), 3.5);
        // Another value name reads as invalid values, one per element.
        const QVariantList other = settings.retrieveSetting(
            QStringLiteral("Other"), QStringLiteral("Items"), QVariantList(), group);
        QCOMPARE(other, QVariantList({QVariant(), QVariant(), QVariant()}));
    }

    void emptyArraysReadBackEmptyAndAbsentOnesAsTheDefault()
    {
        QApplicationSettings settings;
        const QVariantList defaultList = {QStringLiteral("default")};
        const QVariantHash defaultHash = {{QStringLiteral("k"), 1}};
        const QList<QVariantHash> defaultHashes = {defaultHash};
        const QApplicationSettings::NamePair names(QStringLiteral("Key"), QStringLiteral("Value"));

        // The group is passed explicitly because this overload for lists has no default for it, as
        // the method table test confirms.
        QCOMPARE(settings.retrieveSetting(
                     QStringLiteral("V"), QStringLiteral("List"), defaultList, QString()),
            defaultList);
        QCOMPARE(settings.retrieveSetting(names, QStringLiteral("Hash"), defaultHash), defaultHash);
        QCOMPARE(settings.retrieveSettings({"k"}, QStringLiteral("Hashes"), defaultHashes),
            defaultHashes);

        // Saving an empty container still writes a size of 0. That entry is the only trace of it
        // in the store, and so the only thing that separates a list saved as empty from one never
        // saved.
        settings.saveSetting(QVariantList(), QStringLiteral("V"), QStringLiteral("List"));
        settings.saveSetting(QVariantHash(), names, QStringLiteral("Hash"));
        settings.saveSettings(QList<QVariantHash>(), QStringLiteral("Hashes"), QString());
        QSettings store;
        // The comparison is made with QVariant(0) and not through toInt(), because toInt() would
        // also give 0 for a missing key.
        QCOMPARE(store.value("List/size"), QVariant(0));
        QCOMPARE(store.value("Hash/size"), QVariant(0));
        QCOMPARE(store.value("Hashes/size"), QVariant(0));

        // The defaults passed here are not empty, so an empty result can only come from the stored
        // size of 0.
        QVERIFY(settings
                    .retrieveSetting(
                        QStringLiteral("V"), QStringLiteral("List"), defaultList, QString())
                    .isEmpty());
        QVERIFY(settings.retrieveSetting(names, QStringLiteral("Hash"), defaultHash).isEmpty());
        QVERIFY(
            settings.retrieveSettings({"k"}, QStringLiteral("Hashes"), defaultHashes).isEmpty());
    }

    void shorterListKeepsOldElementsOnlyWithoutReset_data()
    {
        QTest::addColumn<bool>("allowReset");
        QTest::newRow("reset") << true;
        QTest::newRow("no reset") << false;
    }

    void shorterListKeepsOldElementsOnlyWithoutReset()
    {
        QFETCH(bool, allowReset);
        QApplicationSettings settings;
        // Three elements are stored first so that a list of one leaves two numbers, 2 and 3, that
        // the second save does not overwrite.
        settings.saveSetting(QVariantList({1, 2, 3}), QStringLiteral("V"), QStringLiteral("Items"),
            QStringLiteral("G"));
        settings.saveSetting(QVariantList({9}), QStringLiteral("V"), QStringLiteral("Items"),
            QStringLiteral("G"), allowReset);

        QSettings store;
        // The size becomes 1 in both rows, and reading stops there. Without the reset, elements 2
        // and 3 stay in the store but are not returned, so the list reads as {9} either way.
        QCOMPARE(store.value("G/Items/size").toInt(), 1);
        QCOMPARE(store.value("G/Items/1/V").toInt(), 9);
        QCOMPARE(store.contains("G/Items/2/V"), !allowReset);
        QCOMPARE(store.contains("G/Items/3/V"), !allowReset);
        QCOMPARE(settings.retrieveSetting(QStringLiteral("V"), QStringLiteral("Items"),
                     QVariantList(), QStringLiteral("G")),
            QVariantList({9}));
    }

    void hashesAreStoredAsPairs()
    {
        QApplicationSettings settings;
        const QVariantHash hash
            = {{QStringLiteral("alpha"), 1}, {QStringLiteral("beta"), QStringLiteral("b")}};
        settings.saveSetting(hash,
            QApplicationSettings::Latin1NamePair(QLatin1String("Key"), QLatin1String("Value")),
            QLatin1String("Pairs"), QLatin1String("G"));

        QSettings store;
        store.beginGroup("G");
        const int count = store.beginReadArray("Pairs");
        QCOMPARE(count, 2);
        // A hash has no fixed order, so either key may be element 1. Collecting the pairs into a
        // hash first makes the comparison independent of that.
        QVariantHash stored;
        for (int i = 0; i < count; ++i) {
            store.setArrayIndex(i);
            QCOMPARE(store.childKeys(), QStringList({"Key", "Value"}));
            stored.insert(store.value("Key").toString(), store.value("Value"));
        }
        store.endArray();
        store.endGroup();
        QCOMPARE(stored, hash);

        // The pairs were saved with Latin-1 names and are read back with QString names, which
        // shows that both forms lead to the same entries.
        QCOMPARE(settings.retrieveSetting(
                     QApplicationSettings::NamePair(QStringLiteral("Key"), QStringLiteral("Value")),
                     QStringLiteral("Pairs"), QVariantHash(), QStringLiteral("G")),
            hash);
    }

    void repeatedHashKeyKeepsTheLastValue()
    {
        {
            QSettings store;
            // The array is written by hand because a QVariantHash cannot hold "a" twice. No size
            // is given, so QSettings derives it from the highest index written, here 3.
            store.beginWriteArray("Pairs");
            const QList<QPair<QString, int>> elements = {{"a", 1}, {"b", 2}, {"a", 3}};
            for (int i = 0; i < elements.size(); ++i) {
                store.setArrayIndex(i);
                store.setValue("Key", elements.at(i).first);
                store.setValue("Value", elements.at(i).second);
            }
            store.endArray();
        }
        QApplicationSettings settings;
        const QVariantHash read = settings.retrieveSetting(
            QApplicationSettings::Latin1NamePair(QLatin1String("Key"), QLatin1String("Value")),
            QLatin1String("Pairs"));
        // Elements are read in index order and a later one replaces an earlier one: "a" is first
        // 1, then 3.
        QCOMPARE(read, QVariantHash({{"a", 3}, {"b", 2}}));
    }

    void listsOfHashesHoldEveryAskedKey()
    {
        QApplicationSettings settings;
        // The two hashes deliberately have different keys: the first lacks "extra", the second
        // lacks "size".
        const QList<QVariantHash> values
            = {{{"name", "first"}, {"size", 10}}, {{"name", "second"}, {"extra", true}}};
        settings.saveSettings(values, QStringLiteral("Entries"), QStringLiteral("G"));

        QSettings store;
        QCOMPARE(store.value("G/Entries/size").toInt(), 2);
        QCOMPARE(store.value("G/Entries/1/name").toString(), QStringLiteral("first"));
        // This "size" is a value of the first element and sits one level below the array's own
        // "G/Entries/size", so the two do not collide.
        QCOMPARE(store.value("G/Entries/1/size").toInt(), 10);
        QCOMPARE(store.value("G/Entries/2/name").toString(), QStringLiteral("second"));
        QCOMPARE(store.value("G/Entries/2/extra").toBool(), true);

        const QList<QVariantHash> read = settings.retrieveSettings(
            {"name", "size"}, QStringLiteral("Entries"), {}, QStringLiteral("G"));
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).keys().size(), 2);
        QCOMPARE(read.at(0).value("name").toString(), QStringLiteral("first"));
        QCOMPARE(read.at(0).value("size").toInt(), 10);
        // Every asked key is present in every result. The second element has no stored "size", so
        // it holds that key with an invalid value, while its "extra" is left out because it was
        // not asked for.
        QCOMPARE(read.at(1).keys().size(), 2);
        QCOMPARE(read.at(1).value("name").toString(), QStringLiteral("second"));
        QVERIFY(read.at(1).contains("size"));
        QVERIFY(!read.at(1).value("size").isValid());
    }

    void sharedInstanceLivesUntilReleased()
    {
        QObject first;
        QObject second;
        QPointer<QApplicationSettings> shared = QApplicationSettings::sharedSettings(&first);
        QVERIFY(shared);
        QCOMPARE(QApplicationSettings::g_sharedSettings, shared.data());
        // Only the call that creates the instance sets its parent. This later call gets the same
        // object, which still belongs to first.
        QCOMPARE(QApplicationSettings::sharedSettings(&second), shared.data());
        QCOMPARE(shared->parent(), &first);

        QApplicationSettings::releaseSharedSettings();
        // The guarded pointer is already null when the call returns, so the instance is deleted at
        // once and not from the event loop. Pointers that callers kept are invalid from then on.
        QVERIFY(shared.isNull());
        QVERIFY(!QApplicationSettings::g_sharedSettings);
        // Releasing with no instance left is allowed and changes nothing.
        QApplicationSettings::releaseSharedSettings();
        QVERIFY(!QApplicationSettings::g_sharedSettings);

        // A new instance loads the store as it is now.
        QSettings().setValue("WindowSettings/WindowVisibility", 4);
        // The result 4 differs from the default of 2, so it must come from the store written just
        // before.
        QApplicationSettings* renewed = QApplicationSettings::sharedSettings(&second);
        QCOMPARE(renewed->parent(), &second);
        QCOMPARE(renewed->windowVisibility(), 4);
    }

    void sharedInstanceDeletedByItsParentIsReleased()
    {
        auto* parent = new QObject;
        QPointer<QApplicationSettings> shared = QApplicationSettings::sharedSettings(parent);
        delete parent;
        QVERIFY(shared.isNull());
        // The static pointer has to be cleared when the instance dies through its parent,
        // otherwise the calls below would use a deleted object.
        QVERIFY(!QApplicationSettings::g_sharedSettings);
        // Neither call touches the deleted instance.
        QApplicationSettings::releaseSharedSettings();
        QApplicationSettings* renewed = QApplicationSettings::sharedSettings();
        QVERIFY(renewed);
        QVERIFY(!renewed->parent());
    }

    void metaObjectListsEveryDefaultedForm()
    {
        const QMetaObject& meta = QApplicationSettings::staticMetaObject;
        // The total of 47 is made up of 6 signals and slots and 41 invokable methods. moc adds an
        // extra entry for each form that leaves out a default argument, so adding or removing a
        // default changes these numbers too.
        QCOMPARE(meta.methodCount() - meta.methodOffset(), 47);
        QStringList signatures;
        int invokables = 0;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            signatures << QString::fromLatin1(method.methodSignature());
            invokables += method.methodType() == QMetaMethod::Method ? 1 : 0;
        }
        QCOMPARE(invokables, 41);
        // moc lists signals first, then slots, then invokable methods, each in order of
        // declaration. The six names are thus the four signals and two slots, and index 6 is the
        // first invokable method.
        QCOMPARE(signatures.mid(0, 6),
            QStringList({"settingsChanged()", "useSystemStyleChanged()", "styleChanged()",
                "versionCheckEnabledChanged()", "save()", "resetToDefault()"}));
        QCOMPARE(
            signatures.at(6), QStringLiteral("saveSetting(QVariant,QLatin1String,QLatin1String)"));
        QCOMPARE(signatures.at(7), QStringLiteral("saveSetting(QVariant,QLatin1String)"));
        QCOMPARE(signatures.last(), QStringLiteral("removeSetting(QString)"));
        QCOMPARE(signatures.count("retrieveSetting(QString,QString,QVariantList,QString)"), 1);
        // A count of 0 means that the group has no default in this overload. The three-argument
        // form would otherwise have an entry of its own.
        QCOMPARE(signatures.count("retrieveSetting(QString,QString,QVariantList)"), 0);
        QCOMPARE(signatures.filter(QRegularExpression("^saveSettings\\(")).size(), 2);
        QCOMPARE(signatures.filter(QRegularExpression("^retrieveSettings\\(")).size(), 3);
        // load() is public for C++ callers but cannot be called by name.
        QVERIFY(meta.indexOfMethod("load()") < 0);
        QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 1);

        const int index = meta.indexOfMethod("saveSettings(QList<QVariantHash>,QString,QString)");
        QVERIFY(index >= 0);
        // Calls by name and queued calls pass their arguments by metatype, so this list type must
        // be registered under the very name used in the signature.
        QCOMPARE(QMetaType::typeName(meta.method(index).parameterType(0)), "QList<QVariantHash>");
        QVERIFY(QMetaType::type("QList<QVariantHash>") != QMetaType::UnknownType);
    }

private:
    // The directory is deleted together with the test object, after the last test has run.
    QTemporaryDir m_storeDir;
};

// Nothing here opens a window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestQApplicationSettings)
#include "tst_qapplicationsettings.moc"
