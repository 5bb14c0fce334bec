/*
 * Checks one output channel's model item: its roles, its signals, which edits ask for a device
 * write, when a device reply is accepted, and how compressor values are saved and restored. Most
 * tests build an item, move a hand-driven time forward, act on the item, then compare its values,
 * its recorded signals and its clocks. The tests rely on two method families: set... is a user's
 * edit and may request a write, while update... brings in a device value and requests none. The
 * time object has to exist before an item is built, and a signal recorder is attached only after
 * the setup it should ignore.
 */
#include "ModelTestSupport.h"
#include "QuilTypes.h"
#include "ZrqElapsedClock.h"
#include "ZrqOutputItem.h"
#include "ZrqOutputListModel.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

using Action = std::function<void(ZrqOutputItem&)>;
// Lets an Action travel in a QVariant, which the data columns of type Action and their QFETCH
// need. The macro has to stand at global scope, before the first use of the type in a test table.
Q_DECLARE_METATYPE(Action)

namespace {

// Time a test lets pass before acting, so that a restarted clock stands out.
constexpr qint64 kIdleMs = 5000;

// Arg comes from the method and Value from the caller, so a plain int such as 20 can be given for
// a method with a narrower parameter. The conversion happens when the action runs, not when the
// table is built.
template<typename Arg, typename Value>
Action call(void (ZrqOutputItem::*operation)(Arg), Value value)
{
    // Captures by value, because the action runs in the test function, long after the data
    // function that built it has returned.
    return [operation, value](ZrqOutputItem& item) { (item.*operation)(value); };
}

// Every signal of an item in order, by name; the row's notifier announcements (role 257) are
// counted apart.
struct SignalLog
{
    // Connects at once, so whatever the item emitted earlier is not recorded. The lambdas hold
    // this, so the log has to stay where it was built; its QObject member already prevents
    // copying.
    explicit SignalLog(ZrqOutputItem* item)
    {
        // The order of this table does not matter, since events are listed in the order of
        // emission. A signal missing here would go unnoticed by tests that compare the whole list,
        // so a new signal of the item needs an entry.
        const std::pair<const char*, void (ZrqOutputItem::*)()> itemSignals[] = {
            {"nameChanged", &ZrqOutputItem::nameChanged},
            {"speakerVariantChanged", &ZrqOutputItem::speakerVariantChanged},
            {"speakerIdChanged", &ZrqOutputItem::speakerIdChanged},
            {"outputLevelChanged", &ZrqOutputItem::outputLevelChanged},
            {"compressionLevelChanged", &ZrqOutputItem::compressionLevelChanged},
            {"compressionRatioChanged", &ZrqOutputItem::compressionRatioChanged},
            {"compressionThresholdChanged", &ZrqOutputItem::compressionThresholdChanged},
            {"compressionDecayChanged", &ZrqOutputItem::compressionDecayChanged},
            {"isCustomCompressionEnabledChanged",
                &ZrqOutputItem::isCustomCompressionEnabledChanged},
            {"delayChanged", &ZrqOutputItem::delayChanged},
            {"gainChanged", &ZrqOutputItem::gainChanged},
            {"frontPanelGainChanged", &ZrqOutputItem::frontPanelGainChanged},
            {"isLinkedChanged", &ZrqOutputItem::isLinkedChanged},
            {"hasBackupChanged", &ZrqOutputItem::hasBackupChanged},
            {"delayUnitOfMeasureIndexChanged", &ZrqOutputItem::delayUnitOfMeasureIndexChanged},
            {"isSelectedChanged", &ZrqOutputItem::isSelectedChanged},
            {"patchChanged", &ZrqOutputItem::patchChanged},
            {"notifyRequestToWriteSpeakerVariant",
                &ZrqOutputItem::notifyRequestToWriteSpeakerVariant},
            {"notifyRequestToWriteSpeakerPreset",
                &ZrqOutputItem::notifyRequestToWriteSpeakerPreset},
            {"notifyRequestToWriteGain", &ZrqOutputItem::notifyRequestToWriteGain},
            {"notifyRequestToWriteDelay", &ZrqOutputItem::notifyRequestToWriteDelay},
            {"notifyRequestToWritePatch", &ZrqOutputItem::notifyRequestToWritePatch},
            {"notifyRequestToWriteCompressor", &ZrqOutputItem::notifyRequestToWriteCompressor},
        };
        for (const auto& signal : itemSignals) {
            const QString name = QString::fromLatin1(signal.first);
            // The name is captured by value because it ends with each turn of the loop. Passing
            // context as receiver drops the connection when the log is destroyed, even if the item
            // lives on.
            QObject::connect(item, signal.second, &context, [this, name] { events << name; });
        }
        // A negative role is logged as plain "dataChanged"; a specific one keeps its number, so
        // role 268 would read "dataChanged(268)" and break a test that expects a change of the
        // whole row.
        QObject::connect(item, qOverload<int>(&ListItem::dataChanged), &context, [this](int role) {
            if (role == ListItem::NotifierRole)
                ++notifierCount;
            else
                events << (role < 0 ? QStringLiteral("dataChanged")
                                    : QStringLiteral("dataChanged(%1)").arg(role));
        });
    }

    // Matches the whole entry, so counting "dataChanged" leaves out entries that carry a role
    // number.
    int count(const QString& name) const { return events.count(name); }

    // Serves only as the receiver of the connections, which bounds their life to that of the log.
    QObject context;
    QStringList events;
    int notifierCount = 0;
};

// Each name has to be one that clockOf knows. The tests loop over this list to prove that an
// action left the other clocks alone.
const QStringList kClocks = {"gain", "delay", "patch", "compressor"};

// Any name other than the first three yields the compressor's clock. A clock added to kClocks
// therefore needs a branch of its own here, or the tests would silently look at the compressor's
// instead.
const ZrqElapsedClock& clockOf(const ZrqOutputItem& item, const QString& name)
{
    if (name == "gain")
        return item.gainClock();
    if (name == "delay")
        return item.delayClock();
    if (name == "patch")
        return item.patchClock();
    return item.compressorClock();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, and init and cleanup run around each row, so no row
// inherits time from another.
class tst_ZrqOutputItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rolesGiveNumbersNamesAndValueTypes_data();
    void rolesGiveNumbersNamesAndValueTypes();
    void constructionsGiveChannelOrEmptyItem();
    void listOfOutputsPassesModelTester();

    void setAndUpdateOfEachSetting_data();
    void setAndUpdateOfEachSetting();
    void undoSetSpeakerIdRestoresPreviousId();
    void propertyWritesKeepTheFieldsWidth_data();
    void propertyWritesKeepTheFieldsWidth();

    void deviceReplyFollowsEditRule_data();
    void deviceReplyFollowsEditRule();
    void replyIsTakenAtOnceByItemWithoutClocks();

    void hasBackupFollowsCompressorEditsOnly();
    void restoreBackupWritesEachChangedValue_data();
    void restoreBackupWritesEachChangedValue();
    void restoreWithoutBackupDoesNothing();

    void clearResetsDeviceValuesAndKeepsUserChoices();
    void resetVuMetersZeroesLevels();

    void outputCreatedAndWrittenFromQml();

private:
    // Receives the logs for the whole run and is deleted together with the test object.
    QTemporaryDir m_dir;
    // Drives the clocks of the items by hand, so limits such as 999 against 1000 ms are hit
    // exactly and without waiting.
    std::unique_ptr<ZrqElapsedClock::ManualTime> m_time;
};

void tst_ZrqOutputItem::initTestCase()
{
    // Comes first because the logs are sent to this directory below. A failure in initTestCase
    // makes Qt Test skip the test functions.
    QVERIFY(m_dir.isValid());
    // Switches standard locations to test-specific ones, so the run does not touch the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
    routeLogsTo(m_dir);
    // The QML test imports the item's type without registering anything itself, so it depends on
    // this call.
    QuilTypes::registerTypes();
}

void tst_ZrqOutputItem::init()
{
    // Runs before a test builds its item, so the item's clocks start on manual time. The previous
    // object is already gone through cleanup, so two never exist side by side.
    m_time = std::make_unique<ZrqElapsedClock::ManualTime>();
}

void tst_ZrqOutputItem::cleanup()
{
    // The items are locals of the test functions, so they are destroyed before the time they were
    // measured with.
    m_time.reset();
}

// Role numbers are written as literals instead of enum names, so renumbering the enum fails here.
// Names count to the letter, including the capital in "IsSelected", because views look roles up by
// name.
void tst_ZrqOutputItem::rolesGiveNumbersNamesAndValueTypes_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("type");

    // 0x101 is 257, the number given above for the notifier role, so channelIndex shares it.
    // compressionDecay is an Int as a role, although the item's property of that name is compared
    // with floats further down.
    const QList<std::tuple<int, const char*, int>> roles = {
        {0x101, "channelIndex", QMetaType::Int},
        {0x102, "name", QMetaType::QString},
        {0x103, "speakerVariant", QMetaType::Int},
        {0x104, "speakerId", QMetaType::QString},
        {0x105, "outputLevel", QMetaType::Int},
        {0x106, "compressionLevel", QMetaType::Int},
        {0x107, "compressionRatio", QMetaType::Int},
        {0x108, "compressionDecay", QMetaType::Int},
        {0x109, "compressionThreshold", QMetaType::Int},
        {0x10A, "isCustomCompressionEnabled", QMetaType::Bool},
        {0x10B, "delay", QMetaType::Int},
        {0x10C, "gain", QMetaType::Int},
        {0x10D, "hwGainRole", QMetaType::Int},
        {0x10E, "isLinked", QMetaType::Bool},
        {0x10F, "hasBackup", QMetaType::Bool},
        {0x110, "IsSelected", QMetaType::Bool},
        {0x111, "delayUnitOfMeasureIndex", QMetaType::Int},
        {0x112, "patch", QMetaType::Int},
    };
    // The role name doubles as the row name, so a failure names the role at once.
    for (const auto& [role, name, type] : roles)
        QTest::newRow(name) << role << QByteArray(name) << type;
}

void tst_ZrqOutputItem::rolesGiveNumbersNamesAndValueTypes()
{
    QFETCH(int, role);
    QFETCH(QByteArray, name);
    QFETCH(int, type);

    ZrqOutputItem item(2);
    // Values apart from one another, so that a role giving another field shows.
    item.updateName("Main R");
    item.updateSpeakerVariant(3);
    item.updateSpeakerId("XYZ");
    item.updateOutputLevel(4);
    item.updateCompressionLevel(5);
    item.updateCompressionRatio(6);
    item.updateCompressionDecay(7);
    item.updateCompressionThreshold(8);
    item.updateIsCustomCompressionEnabled(true);
    item.updateDelay(900);
    item.updateGain(10);
    item.updateFrontPanelGain(11);
    item.setIsLinked(true);
    // Has to come between the two ratio values: 6 is saved, then the edit to 12 differs from it
    // and raises hasBackup. This is also why the expected ratio below is 12 and not 6.
    item.saveBackup();
    item.setCompressionRatio(12); // hasBackup
    item.setIsSelected(true);
    item.setDelayUnitOfMeasureIndex(13);
    item.updatePatch(14);

    const QHash<int, QByteArray> names = item.roleNames();
    // Guards against an extra role that no row of the table would look at.
    QCOMPARE(names.size(), 18);
    QCOMPARE(names.value(role), name);

    const QVariant value = item.data(role);
    // Checked apart from the value, since comparing two QVariants can convert between number types
    // and would let a wrong type through.
    QCOMPARE(value.userType(), type);
    const QHash<QByteArray, QVariant> expected = {
        {"channelIndex", 2},
        {"name", "Main R"},
        {"speakerVariant", 3},
        {"speakerId", "XYZ"},
        {"outputLevel", 4},
        {"compressionLevel", 5},
        {"compressionRatio", 12},
        {"compressionDecay", 7},
        {"compressionThreshold", 8},
        {"isCustomCompressionEnabled", true},
        {"delay", 900},
        {"gain", 10},
        {"hwGainRole", 11},
        {"isLinked", true},
        {"hasBackup", true},
        {"IsSelected", true},
        {"delayUnitOfMeasureIndex", 13},
        {"patch", 14},
    };
    QCOMPARE(value, expected.value(name));

    // Tries both edges of the range: 0x100 is Qt::UserRole, just below the first role, and 0x113
    // is just above the last one, 0x112. Role 0 is Qt's display role, which the item does not
    // answer.
    for (int unknown : {0, 0x100, 0x113, int(Qt::UserRole)})
        QVERIFY2(!item.data(unknown).isValid(), qPrintable(QString::number(unknown)));
}

// Contrasts the two ways to build an item. With a channel index it gets default texts and running
// clocks; without one it gets index -1, empty texts and clocks that have not started. The id is
// the index plus one as text: 1 gives "2" and -1 gives "0".
void tst_ZrqOutputItem::constructionsGiveChannelOrEmptyItem()
{
    const ZrqOutputItem channel(1);
    QCOMPARE(channel.id(), QStringLiteral("2"));
    QCOMPARE(channel.name(), QStringLiteral("Output"));
    // Three spaces, not an empty string, are the default of a channel item, and clear() returns to
    // the same value.
    QCOMPARE(channel.speakerId(), QStringLiteral("   "));
    QCOMPARE(channel.compressionThreshold(), uchar(18));
    // Clocks that run from construction make a new channel item ignore device replies for its
    // first 1000 ms, as the reply tests show.
    for (const QString& name : kClocks)
        QVERIFY(clockOf(channel, name).isStarted());

    const ZrqOutputItem empty;
    QCOMPARE(empty.channelIndex(), -1);
    QCOMPARE(empty.id(), QStringLiteral("0"));
    QVERIFY(empty.name().isEmpty());
    QVERIFY(empty.speakerId().isEmpty());
    QCOMPARE(empty.compressionThreshold(), uchar(18));
    QCOMPARE(empty.gain(), uchar(0));
    QCOMPARE(empty.delay(), ushort(0));
    QVERIFY(!empty.isLinked());
    QVERIFY(!empty.hasBackup());
    // Clocks that never started do not hold replies back; replyIsTakenAtOnceByItemWithoutClocks
    // depends on this.
    for (const QString& name : kClocks)
        QVERIFY(!clockOf(empty, name).isStarted());
    // An item without a channel has to know the full set of roles, as the list test takes the
    // expected names from such an item.
    QCOMPARE(empty.roleNames(), channel.roleNames());
}

void tst_ZrqOutputItem::listOfOutputsPassesModelTester()
{
    ZrqOutputListModel list;
    // Attached before the rows are added, so it watches the insertions too. In this mode a broken
    // model rule is reported as a failure of the running test.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(list.roleNames(), ZrqOutputItem().roleNames());

    // The test keeps plain pointers to two of the rows, does not delete them itself, and uses none
    // of them after list.clear().
    auto* first = new ZrqOutputItem(0);
    auto* second = new ZrqOutputItem(1);
    list.appendRow(first);
    list.appendRow(second);
    list.appendRow(new ZrqOutputItem(2));

    // Created after the rows were added, so only changes made through the items count.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    second->setGain(30);
    second->updateOutputLevel(9);
    first->setIsLinked(true);
    QVERIFY(!changed.isEmpty());
    // The last change was made on the first item, so the list has to map it to row 0, even though
    // the changes before it came from row 1.
    QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
    QCOMPARE(list.data(list.index(1), ZrqOutputItem::GainRole).toInt(), 30);

    changed.clear();
    // Selects by channel index. The item built with index 1 also sits in row 1, and it announces
    // the selection by its own signal only, so the list reports no changed row.
    list.setSelectedChannelIndex(1);
    QVERIFY(second->isSelected());
    QCOMPARE(changed.count(), 0);

    list.clear();
    QCOMPARE(list.rowCount(), 0);
}

// Each row gives one action on a fresh item, the property to read afterwards, the exact signals in
// order, and the one clock that should restart; an empty clock name means that none does.
void tst_ZrqOutputItem::setAndUpdateOfEachSetting_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("restartedClock");

    using I = ZrqOutputItem;
    const QString change = QStringLiteral("dataChanged");

    // A setting that set... writes with a clock: set and update, with a new and the same value.
    const auto addEdited
        = [&](const char* property, const Action& setNew, const Action& setSame,
              const Action& updateNew, const Action& updateSame, const QVariant& newValue,
              const QVariant& sameValue, const char* writeRequest, const QString& clock) {
              // Builds the signal name from the property, "gain" giving "gainChanged", so the
              // property has to be spelled as its signal is.
              const QString changed = QString::fromLatin1(property) + "Changed";
              const QByteArray name(property);
              // Fixes the order: the item announces the new value and the row change before it
              // asks for the write, so a listener to the request can already read the new value
              // from the item.
              QTest::addRow("set %s, new value", property)
                  << setNew << name << newValue
                  << QStringList {changed, change, QString::fromLatin1(writeRequest)} << clock;
              // An edit to the same value has to be silent. If it restarted the clock, the item
              // would ignore device replies for another second without a reason.
              QTest::addRow("set %s, same value", property)
                  << setSame << name << sameValue << QStringList() << QString();
              // A value that came from the device must not be sent back as a write request, nor
              // restart the clock that marks a user's edit.
              QTest::addRow("update %s, new value", property)
                  << updateNew << name << newValue << QStringList {changed, change} << QString();
              QTest::addRow("update %s, same value", property)
                  << updateSame << name << sameValue << QStringList() << QString();
          };
    // The "same" value of each call is what a new channel item starts with: 0 here and false for
    // the switch, but 18 for the compressor threshold.
    addEdited("gain", call(&I::setGain, 20), call(&I::setGain, 0), call(&I::updateGain, 20),
        call(&I::updateGain, 0), 20, 0, "notifyRequestToWriteGain", "gain");
    addEdited("delay", call(&I::setDelay, 1200), call(&I::setDelay, 0), call(&I::updateDelay, 1200),
        call(&I::updateDelay, 0), 1200, 0, "notifyRequestToWriteDelay", "delay");
    addEdited("patch", call(&I::setPatch, 3), call(&I::setPatch, 0), call(&I::updatePatch, 3),
        call(&I::updatePatch, 0), 3, 0, "notifyRequestToWritePatch", "patch");
    // Ratio, threshold, decay and the custom switch share one write request and one clock, so
    // editing any of the four holds back replies for the whole compressor group.
    addEdited("compressionRatio", call(&I::setCompressionRatio, 4),
        call(&I::setCompressionRatio, 0), call(&I::updateCompressionRatio, 4),
        call(&I::updateCompressionRatio, 0), 4, 0, "notifyRequestToWriteCompressor", "compressor");
    addEdited("compressionThreshold", call(&I::setCompressionThreshold, 40),
        call(&I::setCompressionThreshold, 18), call(&I::updateCompressionThreshold, 40),
        call(&I::updateCompressionThreshold, 18), 40, 18, "notifyRequestToWriteCompressor",
        "compressor");
    // The expected values are floats because the property gives a float, although the field behind
    // it holds whole numbers.
    addEdited("compressionDecay", call(&I::setCompressionDecay, 5),
        call(&I::setCompressionDecay, 0), call(&I::updateCompressionDecay, 5),
        call(&I::updateCompressionDecay, 0), 5.0f, 0.0f, "notifyRequestToWriteCompressor",
        "compressor");
    addEdited("isCustomCompressionEnabled", call(&I::setIsCustomCompressionEnabled, true),
        call(&I::setIsCustomCompressionEnabled, false),
        call(&I::updateIsCustomCompressionEnabled, true),
        call(&I::updateIsCustomCompressionEnabled, false), true, false,
        "notifyRequestToWriteCompressor", "compressor");

    // Variant and preset ask for a write even for the same value, and have no clock.
    QTest::newRow("set speakerVariant, new value")
        << call(&I::setSpeakerVariant, 2) << QByteArray("speakerVariant") << QVariant(2)
        << QStringList {"speakerVariantChanged", change, "notifyRequestToWriteSpeakerVariant"}
        << QString();
    QTest::newRow("set speakerVariant, same value")
        << call(&I::setSpeakerVariant, 0) << QByteArray("speakerVariant") << QVariant(0)
        << QStringList {"notifyRequestToWriteSpeakerVariant"} << QString();
    QTest::newRow("update speakerVariant, new value")
        << call(&I::updateSpeakerVariant, 2) << QByteArray("speakerVariant") << QVariant(2)
        << QStringList {"speakerVariantChanged", change} << QString();
    // The request for this property is named after the preset, not the id, which is why these rows
    // are written out instead of built from the property name.
    QTest::newRow("set speakerId, new value")
        << call(&I::setSpeakerId, QStringLiteral("ABC")) << QByteArray("speakerId")
        << QVariant("ABC")
        << QStringList {"speakerIdChanged", change, "notifyRequestToWriteSpeakerPreset"}
        << QString();
    QTest::newRow("set speakerId, same value")
        << call(&I::setSpeakerId, QStringLiteral("   ")) << QByteArray("speakerId")
        << QVariant("   ") << QStringList {"notifyRequestToWriteSpeakerPreset"} << QString();
    QTest::newRow("update speakerId, same value")
        << call(&I::updateSpeakerId, QStringLiteral("   ")) << QByteArray("speakerId")
        << QVariant("   ") << QStringList() << QString();

    // User choices without a device write.
    QTest::newRow("set isLinked, new value")
        << call(&I::setIsLinked, true) << QByteArray("isLinked") << QVariant(true)
        << QStringList {"isLinkedChanged", change} << QString();
    QTest::newRow("set isLinked, same value")
        << call(&I::setIsLinked, false) << QByteArray("isLinked") << QVariant(false)
        << QStringList() << QString();
    QTest::newRow("set delayUnitOfMeasureIndex, new value")
        << call(&I::setDelayUnitOfMeasureIndex, 2) << QByteArray("delayUnitOfMeasureIndex")
        << QVariant(2) << QStringList {"delayUnitOfMeasureIndexChanged", change} << QString();
    QTest::newRow("set delayUnitOfMeasureIndex, same value")
        << call(&I::setDelayUnitOfMeasureIndex, 0) << QByteArray("delayUnitOfMeasureIndex")
        << QVariant(0) << QStringList() << QString();
    // The IsSelected role still returns the new value, but a view that reads it through the model
    // gets no dataChanged for it.
    QTest::newRow("set isSelected, new value: no row change")
        << call(&I::setIsSelected, true) << QByteArray("isSelected") << QVariant(true)
        << QStringList {"isSelectedChanged"} << QString();
    QTest::newRow("set isSelected, same value")
        << call(&I::setIsSelected, false) << QByteArray("isSelected") << QVariant(false)
        << QStringList() << QString();

    // Device values only.
    QTest::newRow("update name, new value")
        << call(&I::updateName, QStringLiteral("Sub")) << QByteArray("name") << QVariant("Sub")
        << QStringList {"nameChanged", change} << QString();
    QTest::newRow("update name, same value")
        << call(&I::updateName, QStringLiteral("Output")) << QByteArray("name")
        << QVariant("Output") << QStringList() << QString();
    QTest::newRow("update outputLevel, new value")
        << call(&I::updateOutputLevel, 60) << QByteArray("outputLevel") << QVariant(60)
        << QStringList {"outputLevelChanged", change} << QString();
    QTest::newRow("update compressionLevel, new value")
        << call(&I::updateCompressionLevel, 61) << QByteArray("compressionLevel") << QVariant(61)
        << QStringList {"compressionLevelChanged", change} << QString();
    // This is the value that the role table lists as "hwGainRole". It has an update row only and
    // no write request.
    QTest::newRow("update frontPanelGain, new value")
        << call(&I::updateFrontPanelGain, 62) << QByteArray("frontPanelGain") << QVariant(62)
        << QStringList {"frontPanelGainChanged", change} << QString();
    QTest::newRow("update frontPanelGain, same value")
        << call(&I::updateFrontPanelGain, 0) << QByteArray("frontPanelGain") << QVariant(0)
        << QStringList() << QString();
}

void tst_ZrqOutputItem::setAndUpdateOfEachSetting()
{
    QFETCH(Action, action);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QStringList, events);
    QFETCH(QString, restartedClock);

    ZrqOutputItem item(0);
    // Moves the clocks to 5000 ms after construction, so a clock restarted by the action reads 0
    // and an untouched one reads 5000. Without this step both would read 0.
    m_time->advance(kIdleMs);
    // Attached last, so the list holds nothing but what the action caused.
    SignalLog log(&item);

    action(item);

    QCOMPARE(log.events, events);
    // Each change of the row is announced once more on the notifier role, never twice.
    QCOMPARE(log.notifierCount, log.count("dataChanged"));
    QCOMPARE(item.property(property), value);
    for (const QString& name : kClocks) {
        // Exact equality is possible because time moves only through advance().
        const qint64 expected = name == restartedClock ? 0 : kIdleMs;
        QVERIFY2(clockOf(item, name).elapsed() == expected, qPrintable(name));
    }
}

// The item remembers a single previous id, replaced by each set, even one with the same id.
void tst_ZrqOutputItem::undoSetSpeakerIdRestoresPreviousId()
{
    ZrqOutputItem item(0);
    item.updateSpeakerId("AAA");
    item.setSpeakerId("BBB");
    // The first set remembered "AAA"; this one remembers "BBB", so the undo below yields "BBB" and
    // "AAA" is out of reach.
    item.setSpeakerId("BBB");
    // Created after the sets above, so it counts only the request for "CCC". The total staying at
    // 1 shows that an undo changes the id without asking for a write.
    QSignalSpy writes(&item, &ZrqOutputItem::notifyRequestToWriteSpeakerPreset);

    item.undoSetSpeakerId();
    QCOMPARE(item.speakerId(), QStringLiteral("BBB")); // the id before the last set

    item.setSpeakerId("CCC");
    QCOMPARE(writes.count(), 1);
    item.undoSetSpeakerId();
    QCOMPARE(item.speakerId(), QStringLiteral("BBB"));
    QCOMPARE(writes.count(), 1);
}

// A number too large for its field keeps only its low bits, without clamping or an error. 258 is
// 256 + 2 and becomes 2, 65537 is 65536 + 1 and becomes 1 in the two-byte delay, and 513 is 2 *
// 256 + 1 and becomes 1.
void tst_ZrqOutputItem::propertyWritesKeepTheFieldsWidth_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("writeRequest");

    QTest::newRow("gain 258") << QByteArray("gain") << QVariant(258) << QVariant(2)
                              << QByteArray("notifyRequestToWriteGain");
    QTest::newRow("delay 65537") << QByteArray("delay") << QVariant(65537) << QVariant(1)
                                 << QByteArray("notifyRequestToWriteDelay");
    QTest::newRow("patch 259") << QByteArray("patch") << QVariant(259) << QVariant(3)
                               << QByteArray("notifyRequestToWritePatch");
    QTest::newRow("speakerVariant 513")
        << QByteArray("speakerVariant") << QVariant(513) << QVariant(1)
        << QByteArray("notifyRequestToWriteSpeakerVariant");
    QTest::newRow("compressionRatio 260")
        << QByteArray("compressionRatio") << QVariant(260) << QVariant(4)
        << QByteArray("notifyRequestToWriteCompressor");
    // Fits in a byte and is stored as it is, so the item sets no lower limit of its own at this
    // value.
    QTest::newRow("compressionThreshold 100")
        << QByteArray("compressionThreshold") << QVariant(100) << QVariant(100)
        << QByteArray("notifyRequestToWriteCompressor");
    // The fraction is cut off, not rounded: 7.9 becomes 7.
    QTest::newRow("compressionDecay 7.9")
        << QByteArray("compressionDecay") << QVariant(7.9) << QVariant(7.0f)
        << QByteArray("notifyRequestToWriteCompressor");
    // Cut to 263 first and then reduced to a byte: 263 - 256 = 7.
    QTest::newRow("compressionDecay 263.5")
        << QByteArray("compressionDecay") << QVariant(263.5) << QVariant(7.0f)
        << QByteArray("notifyRequestToWriteCompressor");
    // Cut towards zero to -1, whose low eight bits are all set, hence 255. In C++ a direct cast of
    // a double outside the target's range is undefined, so this row and the next two pin down a
    // fixed result.
    QTest::newRow("compressionDecay -1.5 keeps the low bits")
        << QByteArray("compressionDecay") << QVariant(-1.5) << QVariant(255.0f)
        << QByteArray("notifyRequestToWriteCompressor");
    // A double of this size is a multiple of a power of two far above 256, so its low byte is 0.
    QTest::newRow("compressionDecay 1e30 has low bits 0")
        << QByteArray("compressionDecay") << QVariant(1e30) << QVariant(0.0f) << QByteArray();
    QTest::newRow("compressionDecay nan gives 0")
        << QByteArray("compressionDecay") << QVariant(std::numeric_limits<double>::quiet_NaN())
        << QVariant(0.0f) << QByteArray();
    QTest::newRow("isCustomCompressionEnabled")
        << QByteArray("isCustomCompressionEnabled") << QVariant(true) << QVariant(true)
        << QByteArray("notifyRequestToWriteCompressor");
    QTest::newRow("speakerId") << QByteArray("speakerId") << QVariant("S12") << QVariant("S12")
                               << QByteArray("notifyRequestToWriteSpeakerPreset");
}

void tst_ZrqOutputItem::propertyWritesKeepTheFieldsWidth()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, written);
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, writeRequest);

    ZrqOutputItem item(0);
    SignalLog log(&item);
    // Goes through the property system, as QML does. It returns false for a name that is not a
    // declared property or a value that cannot be converted.
    QVERIFY(item.setProperty(property, written));
    QCOMPARE(item.property(property), stored);
    QCOMPARE(log.count(QString::fromLatin1(writeRequest)), writeRequest.isEmpty() ? 0 : 1);
}

// The rule under test: a reply is applied only if it is for the item's own channel, the group is
// not being edited, and at least 1000 ms have passed since the group's clock started. The rows
// break one condition at a time.
void tst_ZrqOutputItem::deviceReplyFollowsEditRule_data()
{
    QTest::addColumn<bool>("compressor"); // else the patch
    QTest::addColumn<Action>("edit");
    QTest::addColumn<qint64>("wait");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("applied");

    // Not the same as an empty Action. This one counts as an edit that does nothing, so the test
    // still lets 5000 ms pass first; an empty Action skips that wait and leaves the time counted
    // from construction.
    const Action noEdit = [](ZrqOutputItem&) {};
    const QList<std::tuple<bool, const char*, Action>> groups = {
        {true, "compressor", call(&ZrqOutputItem::setCompressionRatio, 9)},
        {false, "patch", call(&ZrqOutputItem::setPatch, 2)},
    };
    for (const auto& [compressor, group, edit] : groups) {
        // The clock stands at 5000, the edit sets it back to 0, and 999 ms later the reply is
        // still dropped. The next row adds the one millisecond that makes it count, so the limit
        // itself is accepted.
        QTest::addRow("%s: 999 ms after an edit", group)
            << compressor << edit << qint64(999) << false << 0 << false;
        QTest::addRow("%s: 1000 ms after an edit", group)
            << compressor << edit << qint64(1000) << false << 0 << true;
        // The clock reads 105000 here, so only the editing flag can be what holds the reply back.
        QTest::addRow("%s: editing, long after", group)
            << compressor << noEdit << qint64(100000) << true << 0 << false;
        QTest::addRow("%s: another channel", group)
            << compressor << noEdit << qint64(100000) << false << 1 << false;
        QTest::addRow("%s: 999 ms after construction", group)
            << compressor << Action() << qint64(999) << false << 0 << false;
        QTest::addRow("%s: 1000 ms after construction", group)
            << compressor << Action() << qint64(1000) << false << 0 << true;
    }
    // Each group looks at its own clock only. The gain edit leaves the patch clock at 5000, so a
    // patch reply with no further wait is taken.
    QTest::newRow("patch: right after an edit of the gain")
        << false << call(&ZrqOutputItem::setGain, 30) << qint64(0) << false << 0 << true;
    QTest::newRow("compressor: right after an edit of the delay")
        << true << call(&ZrqOutputItem::setDelay, 30) << qint64(0) << false << 0 << true;
    // The ratio is already 0, so the set changes nothing and the clock stays at 5000, past the
    // limit.
    QTest::newRow("compressor: an edit to the same value restarts nothing")
        << true << call(&ZrqOutputItem::setCompressionRatio, 0) << qint64(0) << false << 0 << true;
}

void tst_ZrqOutputItem::deviceReplyFollowsEditRule()
{
    QFETCH(bool, compressor);
    QFETCH(Action, edit);
    QFETCH(qint64, wait);
    QFETCH(bool, editing);
    QFETCH(int, channel);
    QFETCH(bool, applied);

    ZrqOutputItem item(0);
    // With an empty Action neither the idle time nor an edit happens, so wait is measured from the
    // construction of the item.
    if (edit) {
        m_time->advance(kIdleMs);
        edit(item);
    }
    // Both flags are set in each row; the test then looks only at the group that the row names.
    item.setIsEditingCompressor(editing);
    item.setIsEditingPatch(editing);
    m_time->advance(wait);

    if (compressor) {
        // Read after the edit, because a dropped reply has to leave the edited value, 9 in some
        // rows, and not the default. The other compressor fields are not edited, so their defaults
        // serve as the expected values.
        const uchar ratio = item.compressionRatio();
        // The three numbers are ratio, decay and threshold in that order, and differ so that a
        // swap would show.
        item.onCompressorRead(channel, 20, 21, 22, true);
        QCOMPARE(item.compressionRatio(), applied ? uchar(20) : ratio);
        QCOMPARE(item.compressionDecay(), applied ? uchar(21) : uchar(0));
        QCOMPARE(item.compressionThreshold(), applied ? uchar(22) : uchar(18));
        QCOMPARE(item.isCustomCompressionEnabled(), applied);
    } else {
        // Is 2 after a patch edit and 0 otherwise; a dropped reply has to keep it.
        const uchar patch = item.patch();
        item.onPatchRead(channel, 7);
        QCOMPARE(item.patch(), applied ? uchar(7) : patch);
    }
}

// The item's own channel index is -1, so a reply for -1 matches, and with no running clock it is
// accepted without any time passing.
void tst_ZrqOutputItem::replyIsTakenAtOnceByItemWithoutClocks()
{
    ZrqOutputItem item;
    item.onPatchRead(-1, 4);
    item.onCompressorRead(-1, 1, 2, 3, true);
    QCOMPARE(item.patch(), uchar(4));
    QCOMPARE(item.compressionThreshold(), uchar(3));
}

// The flag does not say that a backup exists. It says that decay, ratio or threshold differs from
// the saved values, and it is recomputed by user edits and by saving, not by device updates.
void tst_ZrqOutputItem::hasBackupFollowsCompressorEditsOnly()
{
    ZrqOutputItem item(0);
    item.updateCompressionRatio(2);
    item.updateCompressionThreshold(30);
    QSignalSpy backup(&item, &ZrqOutputItem::hasBackupChanged);

    item.setCompressionRatio(5); // no backup yet
    QVERIFY(!item.hasBackup());
    // Saves decay 0, ratio 5 and threshold 30. Current and saved values are equal, so the flag
    // stays down.
    item.saveBackup();
    QVERIFY(!item.hasBackup());
    QCOMPARE(backup.count(), 0);

    // The custom switch belongs to the compressor group, yet it is not among the values compared
    // with the backup.
    item.setIsCustomCompressionEnabled(true);
    QVERIFY(!item.hasBackup());
    // The ratio is now 6 against a saved 5, but a device update does not recompute the flag.
    item.updateCompressionRatio(6);
    QVERIFY(!item.hasBackup());

    item.setCompressionThreshold(31);
    QVERIFY(item.hasBackup());
    QCOMPARE(backup.count(), 1);
    QCOMPARE(item.data(ZrqOutputItem::HasBackupRole), QVariant(true));
    // Brings the threshold back to its saved 30, while the ratio is still 6, so a backup remains
    // worth restoring.
    item.updateCompressionThreshold(30);
    QVERIFY(item.hasBackup());

    // Now decay 0, ratio 5 and threshold 30 all match again, which lowers the flag: the second
    // change.
    item.setCompressionRatio(5); // back to the saved values
    QVERIFY(!item.hasBackup());
    QCOMPARE(backup.count(), 2);

    item.setCompressionDecay(1);
    QVERIFY(item.hasBackup());
    // The third change was the decay edit just above. Saving takes the present values as the new
    // backup, so the flag drops again, the fourth change.
    item.saveBackup();
    QVERIFY(!item.hasBackup());
    QCOMPARE(backup.count(), 4);
}

// The saved values are decay 1, ratio 2 and threshold 30. The expected number of writes is how
// many columns of a row differ from these: 8, 2, 50 differs in two.
void tst_ZrqOutputItem::restoreBackupWritesEachChangedValue_data()
{
    QTest::addColumn<int>("decay");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("writes");

    QTest::newRow("nothing changed") << 1 << 2 << 30 << 0;
    QTest::newRow("ratio changed") << 1 << 9 << 30 << 1;
    QTest::newRow("decay and threshold changed") << 8 << 2 << 50 << 2;
    QTest::newRow("all changed") << 8 << 9 << 50 << 3;
}

void tst_ZrqOutputItem::restoreBackupWritesEachChangedValue()
{
    QFETCH(int, decay);
    QFETCH(int, ratio);
    QFETCH(int, threshold);
    QFETCH(int, writes);

    ZrqOutputItem item(0);
    item.updateCompressionDecay(1);
    item.updateCompressionRatio(2);
    item.updateCompressionThreshold(30);
    item.saveBackup();
    // Uses updates, which request no write, restart no clock and leave hasBackup down.
    // restoreBackup therefore has to compare the values themselves and cannot rely on the flag.
    item.updateCompressionDecay(uchar(decay));
    item.updateCompressionRatio(uchar(ratio));
    item.updateCompressionThreshold(uchar(threshold));
    // Lets a restart of the compressor clock be told from no restart at the end of the test.
    m_time->advance(kIdleMs);
    QSignalSpy requests(&item, &ZrqOutputItem::notifyRequestToWriteCompressor);

    item.restoreBackup();

    QCOMPARE(requests.count(), writes);
    QCOMPARE(item.compressionDecay(), uchar(1));
    QCOMPARE(item.compressionRatio(), uchar(2));
    QCOMPARE(item.compressionThreshold(), uchar(30));
    QVERIFY(!item.hasBackup());
    // Restoring counts as a user's edit: one written value is enough to restart the clock and hold
    // back replies. If nothing differed, the clock runs on at 5000.
    QCOMPARE(item.compressorClock().elapsed(), writes > 0 ? 0 : kIdleMs);
}

// With nothing saved, restoring has to leave the ratio at 3 and must not fall back to defaults.
void tst_ZrqOutputItem::restoreWithoutBackupDoesNothing()
{
    ZrqOutputItem item(0);
    item.updateCompressionRatio(3);
    SignalLog log(&item);
    item.restoreBackup();
    QVERIFY(log.events.isEmpty());
    QCOMPARE(item.compressionRatio(), uchar(3));
}

void tst_ZrqOutputItem::clearResetsDeviceValuesAndKeepsUserChoices()
{
    // The setup moves each value that the test expects to be reset away from its default, apart
    // from the threshold, because a reset to an equal value gives no signal.
    ZrqOutputItem item(1);
    item.updateName("Sub");
    item.updateFrontPanelGain(40);
    item.setIsLinked(true);
    item.setIsSelected(true);
    item.setDelayUnitOfMeasureIndex(2);
    item.updateOutputLevel(50);
    item.updateCompressionLevel(51);
    item.updateCompressionRatio(4);
    item.updateCompressionDecay(6);
    item.updateIsCustomCompressionEnabled(true);
    item.updateDelay(700);
    item.updateGain(33);
    item.updateSpeakerId("SPK");
    item.updateSpeakerVariant(2);
    item.updatePatch(1);
    // Saves ratio 4, decay 6 and the untouched threshold 18, which the end of the test brings
    // back.
    item.saveBackup();
    m_time->advance(kIdleMs);
    SignalLog log(&item);

    item.clear();

    // Threshold is already 18: no signal for it; no write request, no clock.
    const QStringList expected = {"outputLevelChanged", "compressionLevelChanged",
        "compressionRatioChanged", "compressionDecayChanged", "isCustomCompressionEnabledChanged",
        "delayChanged", "gainChanged", "speakerIdChanged", "speakerVariantChanged", "patchChanged"};
    // Works on a copy. The row changes between the settings' own signals are taken out here to
    // compare the order, then counted from the untouched log: ten settings, ten row changes.
    QStringList changes = log.events;
    changes.removeAll("dataChanged");
    QCOMPARE(changes, expected);
    QCOMPARE(log.count("dataChanged"), expected.size());
    QCOMPARE(item.speakerId(), QStringLiteral("   "));
    QCOMPARE(item.gain(), uchar(0));
    QCOMPARE(item.delay(), ushort(0));
    QCOMPARE(item.compressionThreshold(), uchar(18));

    QCOMPARE(item.name(), QStringLiteral("Sub"));
    QCOMPARE(item.frontPanelGain(), uchar(40));
    QVERIFY(item.isLinked());
    QVERIFY(item.isSelected());
    QCOMPARE(item.delayUnitOfMeasureIndex(), 2);
    // The backup stays: its values differ from the cleared ones once a compressor edit
    // recomputes the flag.
    QVERIFY(!item.hasBackup());
    // Changes the threshold from 18 to 19 to have the flag recomputed; ratio 0 against 4 and decay
    // 0 against 6 differ as well.
    item.setCompressionThreshold(19);
    QVERIFY(item.hasBackup());
    item.restoreBackup();
    QCOMPARE(item.compressionRatio(), uchar(4));
    QCOMPARE(item.compressionDecay(), uchar(6));
    QCOMPARE(item.compressionThreshold(), uchar(18));

    // The compressor is left out because the edit and the restore above restarted its clock. The
    // others still read 5000, so clear() did not count as an edit of them.
    for (const QString& name : kClocks)
        QVERIFY2(
            name == "compressor" || clockOf(item, name).elapsed() == kIdleMs, qPrintable(name));
}

// A level that is already 0 gives no signal: the first reset reports only the compression level,
// while the second reports both, the output level first.
void tst_ZrqOutputItem::resetVuMetersZeroesLevels()
{
    ZrqOutputItem item(0);
    item.updateCompressionLevel(8);
    SignalLog log(&item);
    item.resetVuMeters();
    QCOMPARE(log.events, QStringList({"compressionLevelChanged", "dataChanged"}));

    item.updateOutputLevel(3);
    item.updateCompressionLevel(4);
    // Drops the signals of the two updates above, so the comparison sees the reset alone.
    log.events.clear();
    item.resetVuMeters();
    QCOMPARE(log.events,
        QStringList(
            {"outputLevelChanged", "dataChanged", "compressionLevelChanged", "dataChanged"}));
}

void tst_ZrqOutputItem::outputCreatedAndWrittenFromQml()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // QML builds the item with its default constructor, hence index -1 and an empty name below,
    // and then assigns the properties with the same narrowing as setProperty.
    component.setData("import com.orvi.qmlcomponents 1.0\n"
                      "ZrqOutputItem { gain: 300; compressionDecay: 7.9; isLinked: true;"
                      " speakerId: \"Q1\" }\n",
        QUrl());
    // The caller owns what create() returns. Declared after the engine, the pointer deletes the
    // object before the engine goes away.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* output = qobject_cast<ZrqOutputItem*>(object.data());
    QVERIFY(output);

    QCOMPARE(output->channelIndex(), -1);
    QCOMPARE(output->name(), QString());
    QCOMPARE(output->gain(), uchar(44)); // 300 in a byte
    QCOMPARE(output->compressionDecay(), uchar(7));
    QVERIFY(output->isLinked());
    QCOMPARE(output->speakerId(), QStringLiteral("Q1"));

    QSignalSpy writes(output, &ZrqOutputItem::notifyRequestToWriteDelay);
    // With the item as scope object, bare names such as delay resolve to its properties and
    // methods. The statements run in order, and the array at the end becomes the result of the
    // expression.
    QQmlExpression write(engine.rootContext(), output,
        "delay = 1200; isSelected = true; delayUnitOfMeasureIndex = 3; setIsEditingGain(true);"
        " [delay, compressionDecay, hasBackup, channelIndex, id()]");
    const QVariantList read = write.evaluate().toList();
    QVERIFY2(!write.hasError(), qPrintable(write.error().toString()));
    // The decay of 7.9 reads back as 7. hasBackup is false although the decay was written, because
    // no backup was ever saved.
    QCOMPARE(read, QVariantList({1200, 7, false, -1, "0"}));
    QCOMPARE(writes.count(), 1);
    QVERIFY(output->isSelected());
    QCOMPARE(output->delayUnitOfMeasureIndex(), 3);
    QVERIFY(output->isEditingGain());
}

// Supplies main() with a Qt application object. The moc include after it is needed because a class
// with Q_OBJECT is declared in a source file, and it has to follow that class.
QTEST_MAIN(tst_ZrqOutputItem)
#include "tst_zrqoutputitem.moc"
