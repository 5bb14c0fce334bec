/*
 * Checks the pre-processing channels: the input patch and EQ of a ZrqPreProcItem, and the
 * ZrqPreProcListModel that edits them singly or, when linked, together. The Channels helper builds
 * two channels over six inputs and releases the bands of each EQ write request, standing in for
 * the code that would send them. Tests load bands with fillRows(), act through the list as the
 * user interface would, and compare the rows of both EQs with what the write requests carried.
 * Device replies are played in through onPatchRead() and the eqRead signal. Time comes from a
 * manual clock made in init(), so the periods in which a device value is held off are tested to
 * the millisecond without waiting.
 */
#include "ModelTestSupport.h"
#include "QuilTypes.h"
#include "RVEQBandListModel.h"
#include "RVEq.h"
#include "ZrqInputItem.h"
#include "ZrqInputPatchItem.h"
#include "ZrqInputPatchListModel.h"
#include "ZrqPreProcItem.h"
#include "ZrqPreProcListModel.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <functional>
#include <memory>

using ListAction = std::function<void(ZrqPreProcListModel&)>;
using EqCheck = std::function<bool(const RVEq&)>;
using BandValues = std::array<int, 6>; // frequency, gain, Q, type, enabled, used (0/1)
// A user's steps in the EQ editor of a channel.
using Walk = std::function<void(ZrqPreProcListModel&, int channel)>;
// These types travel through QTest data columns or signal arguments inside a QVariant, which needs
// the declarations. The callbacks are stored as std::function because a bare lambda has no type
// that could be named here.
Q_DECLARE_METATYPE(ListAction)
Q_DECLARE_METATYPE(EqCheck)
Q_DECLARE_METATYPE(Walk)
Q_DECLARE_METATYPE(BandValues)
Q_DECLARE_METATYPE(QList<BandValues>)

namespace {

// A test function runs without an event loop of its own, so objects given to deleteLater() would
// stay alive. A null receiver with this event type deletes the pending ones at once, whichever
// object they are.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The device model's pre-processing list: two channels over six inputs, whose EQ write requests
// are released as the EQ settings group does.
struct Channels
{
    // The index of an item in `items`, its row in the list and its channel index are the same
    // number; the tests rely on this when they pass a channel to the list.
    Channels()
    {
        for (int kind = 0; kind < 6; ++kind)
            inputs.append(new ZrqInputItem(kind, &owner));
        for (int channel = 0; channel < 2; ++channel) {
            items[channel] = new ZrqPreProcItem(channel, inputs, &list);
            list.appendRow(items[channel]);
            // Takes the place of the receiver that owns the bands of a write request. Deletion is
            // deferred on purpose: the spies keep the band pointers, and the tests read through
            // them after the signal has returned.
            QObject::connect(items[channel], &ZrqPreProcItem::notifyRequestToWriteEq, &owner,
                [](int, bool, const QList<ZrqEqBand*>& bands) {
                    for (ZrqEqBand* band : bands)
                        band->deleteLater();
                });
        }
    }

    // Const, yet it returns a changeable EQ, so that checkPasted() can take a const Channels and
    // still use the same accessor.
    RVEq& eq(int channel) const { return *items[channel]->eq(); }

    // Declared first and so destroyed last: it is the parent of the inputs, which have to outlive
    // the list whose items were built on them.
    QObject owner;
    QList<ListItem*> inputs;
    ZrqPreProcListModel list;
    // Plain pointers; the items are created with the list as their parent and go with it.
    std::array<ZrqPreProcItem*, 2> items {};
};

// Loads rows from 0 upwards through the update methods; rows past the end of the given list keep
// what they hold. bandAt() is used unchecked, so the list must not be longer than the EQ's band
// count.
void fillRows(RVEq& eq, const QList<BandValues>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        RVEQBand* band = eq.bandAt(i);
        band->updateFrequency(uchar(rows[i][0]));
        band->updateGain(uchar(rows[i][1]));
        band->updateQualityFactor(uchar(rows[i][2]));
        band->updateBandType(uchar(rows[i][3]));
        band->updateIsEnabled(rows[i][4] != 0);
        band->updateIsUsed(rows[i][5] != 0);
    }
    // The updates change bands one by one; the display order is worked out once at the end, when
    // the frequencies and used flags are final.
    eq.orderByFrequency();
}

// A copy of the values of each row, empty rows included, with the row number as the index. As a
// copy it can serve as a snapshot to compare with after an edit.
QList<BandValues> rowsOf(const RVEq& eq)
{
    QList<BandValues> rows;
    for (int i = 0; i < eq.maxBandCount(); ++i) {
        const RVEQBand* band = eq.bandAt(i);
        rows.append({band->frequency(), band->gain(), band->qualityFactor(), int(band->bandType()),
            band->isEnabled() ? 1 : 0, band->isUsed() ? 1 : 0});
    }
    return rows;
}

// Drops the empty rows and with them the row numbers, so it is comparable with writtenEq(); use
// placedRowsOf() where the position matters.
QList<BandValues> usedRowsOf(const RVEq& eq)
{
    QList<BandValues> rows;
    for (const BandValues& row : rowsOf(eq)) {
        if (row[5])
            rows.append(row);
    }
    return rows;
}

// The used bands a write request carries, in row order, and its enabled flag.
QPair<QList<BandValues>, bool> writtenEq(const QList<QVariant>& write)
{
    QList<BandValues> rows;
    // A write request carries the channel at 0, the enabled flag at 1 and the bands at 2. The
    // bands are pointers, valid until the deferred deletes run in cleanup().
    for (const ZrqEqBand* band : write.at(2).value<QList<ZrqEqBand*>>()) {
        if (band->isUsed()) {
            rows.append({band->frequency(), band->gain(), band->qualityFactor(),
                int(band->bandType()), band->isEnabled() ? 1 : 0, 1});
        }
    }
    return {rows, write.at(1).toBool()};
}

// The bands of an EQ read from the device, owned by `owner`.
QList<ZrqEqBand*> deviceBands(QObject* owner, const QList<BandValues>& rows)
{
    QList<ZrqEqBand*> read;
    for (const BandValues& row : rows) {
        auto* band = new ZrqEqBand(owner);
        // The type takes the low bits, the enabled flag bit 6 and the used flag bit 7: type 4,
        // enabled and used gives 4 + 64 + 128 = 196. The type in a row must stay below 64 or it
        // would spill into the flags.
        band->setTypeByte(quint8(row[3] | (row[4] << 6) | (row[5] << 7)));
        band->setFrequency(quint8(row[0]));
        band->setGain(quint8(row[1]));
        band->setQualityFactor(quint8(row[2]));
        read.append(band);
    }
    return read;
}

// Channel 0 holds the source's bands, enabled or not, with a band chosen or none; channel 1 three
// bands of its own, which a copy onto it replaces.
void fillSourceAndTarget(
    Channels& channels, const QList<BandValues>& source, bool sourceEnabled, int sourceSelected)
{
    fillRows(channels.eq(0), source);
    if (!sourceEnabled)
        channels.eq(0).setIsEnabled(false);
    // A negative index means that no band is chosen. The index may also name an empty row, which
    // one data row uses to see that no choice arrives on the target.
    if (sourceSelected >= 0)
        channels.eq(0).selectBand(sourceSelected);
    // Rows 1 and 2 are used and row 0 is not, which differs from the used rows of the sources in
    // the tables, so bands left over after a copy would be noticed.
    fillRows(channels.eq(1), {{1, 1, 1, 1, 1, 0}, {2, 2, 2, 1, 1, 1}, {3, 3, 3, 1, 1, 1}});
}

// The used rows by row.
QMap<int, BandValues> placedRowsOf(const RVEq& eq)
{
    // Keyed by row, so two EQs with equal bands in different rows compare as different.
    QMap<int, BandValues> rows;
    const QList<BandValues> all = rowsOf(eq);
    for (int row = 0; row < all.size(); ++row) {
        if (all[row][5])
            rows.insert(row, all[row]);
    }
    return rows;
}

// After a copy of channel 0 onto channel 1: one write with the whole result (the device never
// holds a half-pasted EQ), each band in the row it has on channel 0, the chosen band with it, and
// the two EQs the same.
void checkPasted(const QSignalSpy& targetWrites, const Channels& channels,
    const QList<int>& usedRows, int expectedSelected)
{
    const RVEq& from = channels.eq(0);
    const RVEq& to = channels.eq(1);
    // A failing QCOMPARE returns from this helper alone, not from the test that called it. Callers
    // therefore ask QTest::currentTestFailed() before they go on.
    QCOMPARE(targetWrites.count(), 1);
    QCOMPARE(writtenEq(targetWrites.first()), qMakePair(usedRowsOf(from), from.isEnabled()));
    QCOMPARE(placedRowsOf(to), placedRowsOf(from));
    // The comparison before this one would also pass if both EQs had moved their bands alike; the
    // row numbers from the table rule that out.
    QCOMPARE(placedRowsOf(to).keys(), usedRows);
    QCOMPARE(to.selectedBandId(), expectedSelected);
    QCOMPARE(to.isEnabled(), from.isEnabled());
    QVERIFY(channels.list.hasSameEq());
}

// How channel 1 is made the same as channel 0 and the two linked.
using Linking = std::function<void(Channels&)>;

} // namespace

// Kept apart from the other declarations because Linking takes a Channels, which is defined after
// them.
Q_DECLARE_METATYPE(Linking)

class tst_ZrqPreProcItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void itemRolesAndDefaultItem();
    void listsPassModelTester();
    void devicePatchUnderEditRule_data();
    void devicePatchUnderEditRule();
    void toggleOutsideRowsStillWrites();

    void selectedBandGainReachesTargets_data();
    void selectedBandGainReachesTargets();
    void linkedOperationsReachTheSameRowOfEachChannel_data();
    void linkedOperationsReachTheSameRowOfEachChannel();
    void linkedQFitsTheTypeOfEachChannelsBand_data();
    void linkedQFitsTheTypeOfEachChannelsBand();
    void editingBracketEndsUnedited();
    void pastedBandIsWrittenAndOutlastsTheNextRead_data();
    void pastedBandIsWrittenAndOutlastsTheNextRead();

    void channelEqCopyAndPaste_data();
    void channelEqCopyAndPaste();
    void eqCopiedToAChannelLeavesTheCopyBuffer_data();
    void eqCopiedToAChannelLeavesTheCopyBuffer();
    void channelSelectionAndLinkToggle();
    void linkedEditsKeepTheChannelsOneEq_data();
    void linkedEditsKeepTheChannelsOneEq();
    void linkedEditLeavesAChannelWithoutTheBand_data();
    void linkedEditLeavesAChannelWithoutTheBand();

    void typesCreatedAndCalledFromQml();

private:
    QTemporaryDir m_dir;
    // The time source of the tests. It is made anew in init(), before a test builds its Channels,
    // so items start at 0 and time moves just when a test calls advance().
    std::unique_ptr<ZrqElapsedClock::ManualTime> m_time;
};

void tst_ZrqPreProcItem::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    routeLogsTo(m_dir);
    // The QML test creates the types by name, so they have to be registered before an engine
    // imports them.
    QuilTypes::registerTypes();
}

void tst_ZrqPreProcItem::init()
{
    m_time = std::make_unique<ZrqElapsedClock::ManualTime>();
}

void tst_ZrqPreProcItem::cleanup()
{
    m_time.reset();
    // Frees the bands of the write requests. By now the test function has returned and its spies,
    // which held pointers to them, are gone.
    runDeferredDeletes();
}

void tst_ZrqPreProcItem::itemRolesAndDefaultItem()
{
    Channels channels;
    ZrqPreProcItem& first = *channels.items[0];
    ZrqPreProcItem& second = *channels.items[1];
    QCOMPARE(first.id(), QStringLiteral("1"));
    QCOMPARE(second.id(), QStringLiteral("2"));
    QCOMPARE(first.name(), QStringLiteral("A"));
    QCOMPARE(first.shortName(), QStringLiteral("A"));
    QCOMPARE(int(second.eq()->channelIndex()), 1);
    QCOMPARE(second.inputPatches()->count(), 6);
    // Eight rows by default: 7 is the last valid index, and both 8 and -1 give null instead of
    // reading outside the rows.
    QCOMPARE(second.getEqBand(7), second.eq()->bandAt(7));
    QVERIFY(!second.getEqBand(8));
    QVERIFY(!second.getEqBand(-1));

    QSignalSpy nameChanged(&second, &ZrqPreProcItem::nameChanged);
    second.setName(QStringLiteral("Right"));
    // Setting the same name again must not signal; together with the short name and the selection,
    // which have signals of their own, one nameChanged is expected.
    second.setName(QStringLiteral("Right"));
    second.setShortName(QStringLiteral("R"));
    second.setIsSelected(true);
    QCOMPARE(nameChanged.count(), 1);

    // The numbers follow on from Qt::UserRole, which is 0x100, so the first role is 0x101. They
    // are spelled out so that a reordered enumeration fails here.
    const QHash<int, QByteArray> expectedNames
        = {{0x101, "channelIndex"}, {0x102, "name"}, {0x103, "shortName"}, {0x104, "isSelected"}};
    QCOMPARE(second.roleNames(), expectedNames);
    QCOMPARE(second.data(0x101), QVariant(1));
    QCOMPARE(second.data(0x102), QVariant(QStringLiteral("Right")));
    QCOMPARE(second.data(0x103), QVariant(QStringLiteral("R")));
    QCOMPARE(second.data(0x104), QVariant(true));
    // Values right beside the known roles, to catch a range check that is off by one; a role
    // without data gives an invalid QVariant.
    for (int unknown : {0, 0x100, 0x105, ListItem::NotifierRole - 1})
        QVERIFY(!second.data(unknown).isValid());

    // The prototype and the QML type: no channel, no patch list, no editor.
    ZrqPreProcItem prototype;
    QCOMPARE(prototype.channelIndex(), -1);
    // The id is the channel index plus one as text, so the channel index of -1 gives "0".
    QCOMPARE(prototype.id(), QStringLiteral("0"));
    QVERIFY(prototype.name().isEmpty() && prototype.shortName().isEmpty());
    QVERIFY(!prototype.isSelected() && !prototype.isEditingPatch());
    QVERIFY(!prototype.eq() && !prototype.inputPatches() && !prototype.getEqBand(0));
    QCOMPARE(prototype.inputPatchValue(), uchar(0));
    QCOMPARE(prototype.roleNames(), expectedNames);
    QCOMPARE(channels.list.roleNames(), expectedNames);
}

// The testers check the model rules whenever a model signals, so the value of this test lies in
// the sequence: it adds, reorders, removes, resizes and pastes rows while they watch.
void tst_ZrqPreProcItem::listsPassModelTester()
{
    Channels channels;
    QAbstractItemModelTester channelTester(
        &channels.list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester bandTester(
        channels.eq(0).bandListModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester patchTester(
        channels.items[0]->inputPatches(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    channels.list.toggleInputPatched(0, 1);
    channels.list.addBand(0, 60, 36, 5);
    // Goes below the 60 of the band before it, and becomes the chosen band. The next call then
    // moves it from 20 to 90, past the other band, which makes the order change again.
    channels.list.addBand(0, 20, 36, 5);
    channels.list.setSelectedBandFrequency(0, 90);
    channels.list.removeSelectedBand(0);
    channels.list.setSelectedChannelIndex(0);
    // Changing the number of rows drops the bands: the one at 60 is gone afterwards, and the band
    // added next is the single one that the paste carries over.
    channels.eq(0).setMaxBandCount(5);
    channels.eq(0).addBand(10);
    channels.list.copyChannelEq(0);
    channels.list.pasteChannelEq(1);

    const QModelIndex row = channels.list.index(0);
    QCOMPARE(channels.list.data(row, ZrqPreProcItem::IsSelectedRole), QVariant(true));
    RVEQBandListModel* bands = channels.eq(0).bandListModel();
    QCOMPARE(bands->rowCount(), 5);
    QCOMPARE(bands->data(bands->index(0), RVEQBand::FrequencyRole), QVariant(10));
    QCOMPARE(bands->data(bands->index(0), RVEQBand::IsUsedStringRole), QVariant("true"));
    QCOMPARE(channels.eq(1).maxBandCount(), 8); // the paste keeps the target's rows
    QCOMPARE(channels.eq(1).usedBandCount(), 1);
}

// Times are absolute readings of the manual clock. A toggleAt of -1 means that the user does not
// touch the patch, and `applied` tells whether the device's value may replace the one shown.
void tst_ZrqPreProcItem::devicePatchUnderEditRule_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("toggleAt");
    QTest::addColumn<int>("replyChannel");
    QTest::addColumn<int>("replyAt");
    QTest::addColumn<bool>("applied");

    // The patch clock starts with the item, at 0.
    QTest::newRow("999 ms after construction") << false << -1 << 0 << 999 << false;
    // The hold-off ends at exactly 1000 ms, so the limit itself counts as over; a comparison with
    // the wrong bound would fail here or in the row before.
    QTest::newRow("1000 ms after construction") << false << -1 << 0 << 1000 << true;
    QTest::newRow("999 ms after a toggle") << false << 5000 << 0 << 5999 << false;
    QTest::newRow("1000 ms after a toggle") << false << 5000 << 0 << 6000 << true;
    // The item belongs to channel 0, so a reply for channel 1 is dropped however late it comes.
    QTest::newRow("other channel") << false << 5000 << 1 << 9000 << false;
    QTest::newRow("while editing") << true << -1 << 0 << 9000 << false;
}

void tst_ZrqPreProcItem::devicePatchUnderEditRule()
{
    QFETCH(bool, editing);
    QFETCH(int, toggleAt);
    QFETCH(int, replyChannel);
    QFETCH(int, replyAt);
    QFETCH(bool, applied);

    Channels channels;
    ZrqPreProcItem& item = *channels.items[0];
    QSignalSpy writes(&item, &ZrqPreProcItem::notifyRequestToWritePatch);
    uchar written = 0;
    // Reads the patch while the signal is being sent: the item must already hold the new value
    // then, because the request is served from inputPatchValue().
    connect(&item, &ZrqPreProcItem::notifyRequestToWritePatch, this,
        [&written, &item] { written = item.inputPatchValue(); });
    item.setIsEditingPatch(editing);
    if (toggleAt >= 0) {
        m_time->advance(toggleAt);
        channels.list.toggleInputPatched(0, 2);
        QCOMPARE(writes.count(), 1);
        // The patch has one bit per input, so toggling input 2 on an empty patch gives 1 << 2 = 4.
        QCOMPARE(written, uchar(4));
    }
    // advance() takes a step, while the table gives absolute times; after a toggle at 5000, a
    // reply at 5999 is a step of 999.
    m_time->advance(replyAt - m_time->now());

    // The value 3 stands for inputs 0 and 1 and leaves out input 2, so it cannot be mistaken for
    // the 4 that the toggle made.
    item.onPatchRead(replyChannel, 3);
    const uchar before = toggleAt >= 0 ? 4 : 0;
    QCOMPARE(item.inputPatchValue(), applied ? uchar(3) : before);
    const auto* input2 = static_cast<ZrqInputPatchItem*>(item.inputPatches()->at(2));
    QCOMPARE(input2->isPatched(), !applied && toggleAt >= 0);
    // Taking a value from the device must not send it back, so the toggle alone accounts for a
    // write.
    QCOMPARE(writes.count(), toggleAt >= 0 ? 1 : 0);
    QCOMPARE(channels.items[1]->inputPatchValue(), uchar(0)); // patches are never linked
}

void tst_ZrqPreProcItem::toggleOutsideRowsStillWrites()
{
    Channels channels;
    ZrqPreProcItem& item = *channels.items[1];
    // 0x21 sets bits 0 and 5, the first and the last of the six inputs.
    item.updateInputPatch(0x21);
    QCOMPARE(item.inputPatchValue(), uchar(0x21));
    QSignalSpy writes(&item, &ZrqPreProcItem::notifyRequestToWritePatch);

    // Moves well past the hold-off that starts when the item is built, so what holds a reply back
    // later on is the toggle alone.
    m_time->advance(5000);
    QTest::ignoreMessage(QtCriticalMsg, "ListModel, at: Row, index out of bounds: row[6] count[6]");
    // There is no input 6: the lookup reports it and the patch stays as it was, but the request
    // still goes out and the hold-off starts again.
    channels.list.toggleInputPatched(1, 6);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(item.inputPatchValue(), uchar(0x21));
    // The clock restarted: a device value 999 ms later is held off.
    m_time->advance(999);
    item.onPatchRead(1, 0);
    QCOMPARE(item.inputPatchValue(), uchar(0x21));
    // One more millisecond makes 1000 since the toggle, and the same reply is now taken.
    m_time->advance(1);
    item.onPatchRead(1, 0);
    QCOMPARE(item.inputPatchValue(), uchar(0));

    // A channel index outside the list reaches no channel.
    QTest::ignoreMessage(QtCriticalMsg, "ListModel, at: Row, index out of bounds: row[2] count[2]");
    channels.list.toggleInputPatched(2, 0);
    QTest::ignoreMessage(
        QtCriticalMsg, "ListModel, at: Row, index out of bounds: row[-1] count[2]");
    QVERIFY(!channels.list.inputPatches(-1));
    QCOMPARE(channels.list.inputPatches(1), static_cast<QObject*>(item.inputPatches()));
    QCOMPARE(writes.count(), 1);

    // Also sets bits 6 and 7, which have no input row, so clearing has to empty the whole value
    // and not just the bits of the rows.
    item.updateInputPatch(0xFF);
    item.clearInputPatch();
    QCOMPARE(item.inputPatchValue(), uchar(0));
}

// selected0 and selected1 are the rows chosen before linking, with -1 for none. `reached` lists
// the channels that should change and `row` the band changed in them; -1 goes with an empty list.
void tst_ZrqPreProcItem::selectedBandGainReachesTargets_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("selected0");
    QTest::addColumn<int>("selected1");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QList<int>>("reached");
    QTest::addColumn<int>("row");

    // Linking carries channel 0's chosen band over to channel 1.
    QTest::newRow("unlinked, channel 1") << false << 0 << 0 << 1 << QList<int> {1} << 0;
    QTest::newRow("linked, channel 1, its own choice replaced")
        << true << 0 << 1 << 1 << QList<int> {0, 1} << 0;
    QTest::newRow("linked, only channel 0 selected")
        << true << 1 << -1 << 1 << QList<int> {0, 1} << 1;
    // The channel being edited had a choice, but linking replaced it with channel 0's, which is
    // none. The edit therefore finds no band, even on channel 1.
    QTest::newRow("linked, only channel 1 selected") << true << -1 << 1 << 1 << QList<int> {} << -1;
    QTest::newRow("unlinked, no selected band") << false << 0 << -1 << 1 << QList<int> {} << -1;
    QTest::newRow("unlinked, no such channel") << false << 0 << 0 << 5 << QList<int> {} << -1;
    // When linked, the band comes from the shared choice, so a channel index without a channel
    // still reaches both EQs. The unlinked row before it shows that the same index reaches
    // nothing.
    QTest::newRow("linked, no such channel: channel 0's choice")
        << true << 1 << 0 << 5 << QList<int> {0, 1} << 1;
}

void tst_ZrqPreProcItem::selectedBandGainReachesTargets()
{
    QFETCH(bool, linked);
    QFETCH(int, selected0);
    QFETCH(int, selected1);
    QFETCH(int, channel);
    QFETCH(QList<int>, reached);
    QFETCH(int, row);

    Channels channels;
    const int selected[2] = {selected0, selected1};
    std::unique_ptr<QSignalSpy> writes[2];
    std::unique_ptr<QSignalSpy> editing[2];
    for (int c = 0; c < 2; ++c) {
        RVEq& eq = channels.eq(c);
        eq.addBand(20, 10);
        // Adding a band also chooses it, so the selection is set or cleared after both bands
        // exist.
        eq.addBand(60, 10);
        if (selected[c] < 0)
            eq.clearSelected();
        else
            eq.selectBand(selected[c]);
        writes[c] = std::make_unique<QSignalSpy>(
            channels.items[c], &ZrqPreProcItem::notifyRequestToWriteEq);
        editing[c] = std::make_unique<QSignalSpy>(&eq, &RVEq::isEditingChanged);
    }
    // Linking happens after the spies are attached: a write or an edit bracket caused by linking
    // itself would spoil the counts below.
    if (linked)
        channels.list.toggleLinkEq();

    // The band keeps the low byte of the value: 296 - 256 = 40.
    channels.list.setSelectedBandGain(channel, 296); // low byte 40

    for (int c = 0; c < 2; ++c) {
        const bool isReached = reached.contains(c);
        const RVEq& eq = channels.eq(c);
        for (int r = 0; r < 2; ++r)
            QCOMPARE(int(eq.bandAt(r)->gain()), isReached && r == row ? 40 : 10);
        QCOMPARE(writes[c]->count(), isReached ? 1 : 0);
        if (isReached) {
            QCOMPARE(writes[c]->at(0).at(0).toInt(), c);
            QCOMPARE(writes[c]->at(0).at(2).value<QList<ZrqEqBand*>>().at(row)->gain(), quint8(40));
        }
        // Two changes mean that the edit opened and closed its own editing bracket, once on and
        // once off.
        QCOMPARE(editing[c]->count(), isReached ? 2 : 0);
        QVERIFY(!eq.isEditing());
    }
}

// `check` runs on each of the two EQs, `writes` is the number of requests per channel, and
// `bracketed` tells whether the action switches the editing flag on and off again.
void tst_ZrqPreProcItem::linkedOperationsReachTheSameRowOfEachChannel_data()
{
    QTest::addColumn<ListAction>("action");
    QTest::addColumn<EqCheck>("check");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("bracketed");

    // Every channel holds frequencies 20 (row 0) and 60 (row 1, selected), gain 10, Q 5, type 1.
    QTest::newRow("enabled") << ListAction([](auto& list) {
        list.setSelectedBandEnabled(0, false);
    }) << EqCheck([](const RVEq& eq) {
        return !eq.bandAt(1)->isEnabled() && eq.bandAt(0)->isEnabled();
    }) << 1 << false;
    // 260 - 256 = 4, so the low byte makes the band a shelf. Both changes, type and Q, must travel
    // in one write.
    QTest::newRow("type, low byte") << ListAction([](auto& list) {
        list.setSelectedBandType(0, 260);
    }) << EqCheck([](const RVEq& eq) {
        // Q 5.6 (index 5) is beyond a shelf's range: the write brings it to Q 1.4 (17).
        return eq.bandAt(1)->bandType() == 4 && eq.bandAt(1)->qualityFactor() == 17;
    }) << 1 << true;
    // 266 - 256 = 10, which puts the band ahead of the one at 20. It stays in row 1 and takes
    // display index 1, as the display order counts from 1, and the highest used frequency falls
    // from 60 to 20.
    QTest::newRow("frequency reorders") << ListAction([](auto& list) {
        list.setSelectedBandFrequency(0, 266);
    }) << EqCheck([](const RVEq& eq) {
        return eq.bandAt(1)->frequency() == 10 && eq.bandAt(1)->displayIndex() == 1
            && eq.lastUsedFrequency() == 20;
    }) << 1 << true;
    QTest::newRow("Q") << ListAction([](auto& list) {
        list.setSelectedBandQ(0, 30);
    }) << EqCheck([](const RVEq& eq) { return eq.bandAt(1)->qualityFactor() == 30; })
                       << 1 << true;
    // Rows 0 and 1 are taken, so the band goes to row 2 on both channels and becomes the chosen
    // one there.
    QTest::newRow("add band") << ListAction([](auto& list) {
        list.addBand(0, 90, 36, 7);
    }) << EqCheck([](const RVEq& eq) {
        const RVEQBand* added = eq.bandAt(2);
        return added->isUsed() && added->isEnabled() && added->frequency() == 90
            && added->gain() == 36 && added->qualityFactor() == 7 && added->bandType() == 1
            && eq.selectedBandId() == 2;
    }) << 1 << true;
    // The row is emptied in place: row 0 is not moved and the choice is gone, so the row numbers
    // of linked channels keep matching.
    QTest::newRow("remove selected band") << ListAction([](auto& list) {
        list.removeSelectedBand(0);
    }) << EqCheck([](const RVEq& eq) {
        return !eq.bandAt(1)->isUsed() && eq.selectedBandId() == -1 && eq.usedBandCount() == 1;
    }) << 1 << true;
    // Each channel keeps a copy of its own band, and copying sends nothing to the device.
    QTest::newRow("copy selected band")
        << ListAction([](auto& list) { list.copySelectedBand(0); })
        << EqCheck([](const RVEq& eq) { return eq.hasCopy() && *eq.copiedBand() == *eq.bandAt(1); })
        << 0 << false;
    QTest::newRow("paste onto the selected band") << ListAction([](auto& list) {
        list.copySelectedBand(0);
        list.setSelectedBandId(0, 0);
        list.pasteSelectedBand(0);
    }) << EqCheck([](const RVEq& eq) {
        return eq.selectedBandId() == 0 && *eq.bandAt(0) == *eq.bandAt(1);
    }) << 1 << true;
    // Called for channel 1, while the check also covers channel 0: the choice follows the link in
    // both directions, without a write.
    QTest::newRow("select band") << ListAction([](auto& list) {
        list.setSelectedBandId(1, 0);
    }) << EqCheck([](const RVEq& eq) {
        return eq.selectedBandId() == 0 && eq.bandAt(0)->isSelected();
    }) << 0 << false;
}

void tst_ZrqPreProcItem::linkedOperationsReachTheSameRowOfEachChannel()
{
    QFETCH(ListAction, action);
    QFETCH(EqCheck, check);
    QFETCH(int, writes);
    QFETCH(bool, bracketed);

    Channels channels;
    std::unique_ptr<QSignalSpy> writeSpies[2];
    std::unique_ptr<QSignalSpy> editing[2];
    for (int c = 0; c < 2; ++c) {
        channels.eq(c).addBand(20, 10, 5);
        channels.eq(c).addBand(60, 10, 5);
        writeSpies[c] = std::make_unique<QSignalSpy>(
            channels.items[c], &ZrqPreProcItem::notifyRequestToWriteEq);
        editing[c] = std::make_unique<QSignalSpy>(&channels.eq(c), &RVEq::isEditingChanged);
    }
    // The two EQs were filled alike, so the row numbers correspond from the moment they are
    // linked.
    channels.list.toggleLinkEq();
    action(channels.list);

    for (int c = 0; c < 2; ++c) {
        QVERIFY2(check(channels.eq(c)), qPrintable(QStringLiteral("channel %1").arg(c)));
        QCOMPARE(writeSpies[c]->count(), writes);
        QCOMPARE(editing[c]->count(), bracketed ? 2 : 0);
    }
}

void tst_ZrqPreProcItem::linkedQFitsTheTypeOfEachChannelsBand_data()
{
    QTest::addColumn<int>("leftType");
    QTest::addColumn<int>("rightType"); // the type the device read gives the right channel's band
    QTest::addColumn<int>("workedChannel");
    QTest::addColumn<int>("q");
    QTest::addColumn<QList<int>>("expected"); // the Q each channel's band is written with

    // Q indexes: 10 is Q 3.2, 0 Q 10, 20 Q 1.0; a type other than 1 and 6 goes up to Q 1.4 (17).
    // The worked channel's band takes the Q given (its views bound what the user sets; a double
    // click goes back to a Q it held past its range).
    QTest::newRow("Bell and a shelf read, Q 3.2 on the Bell")
        << 1 << 4 << 0 << 10 << QList<int> {10, 17};
    QTest::newRow("Bell and a shelf read, Q 3.2 on the shelf's channel")
        << 1 << 5 << 1 << 10 << QList<int> {10, 10};
    QTest::newRow("a shelf and a Bell read, Q 3.2 on the Bell's channel")
        << 4 << 1 << 1 << 10 << QList<int> {17, 10};
    QTest::newRow("high-pass and a notch read, Q 10 on the high-pass's channel")
        << 2 << 6 << 0 << 0 << QList<int> {0, 0};
    // Index 20 lies beyond 17, that is Q 1.0 below Q 1.4, so the shelf can take it unchanged and
    // both channels get the same value.
    QTest::newRow("Bell and a shelf read, Q 1.0 fits both")
        << 1 << 4 << 0 << 20 << QList<int> {20, 20};
}

// The linked channels' bands in a row may differ in type (the device gave one another): a Q set
// through the link takes each other channel's band within its own type's range, in one write per
// channel.
void tst_ZrqPreProcItem::linkedQFitsTheTypeOfEachChannelsBand()
{
    QFETCH(int, leftType);
    QFETCH(int, rightType);
    QFETCH(int, workedChannel);
    QFETCH(int, q);
    QFETCH(QList<int>, expected);

    Channels channels;
    // Both rows start at Q 17, which suits the shelf types as well, so a changed Q can be told
    // from the starting one.
    const QList<BandValues> bands {{20, 36, 17, leftType, 1, 1}, {60, 40, 17, leftType, 1, 1}};
    fillRows(channels.eq(0), bands);
    fillRows(channels.eq(1), bands);
    channels.list.toggleLinkEq();
    channels.list.setSelectedBandId(0, 1);
    // The device's EQ of the right channel: its band in row 1 of another type.
    m_time->advance(5000);
    QList<BandValues> read = bands;
    read[1][3] = rightType;
    // The signal stands for a poll of the device. It follows 5000 ms on the clock, and the next
    // check makes sure that the read was taken, for otherwise the two types would not differ.
    emit channels.items[1]->eqRead(1, true, deviceBands(&channels.owner, read));
    QCOMPARE(int(channels.eq(1).bandAt(1)->bandType()), rightType);
    std::unique_ptr<QSignalSpy> writes[2];
    for (int c = 0; c < 2; ++c) {
        writes[c] = std::make_unique<QSignalSpy>(
            channels.items[c], &ZrqPreProcItem::notifyRequestToWriteEq);
    }

    channels.list.setSelectedBandQ(workedChannel, q);

    for (int c = 0; c < 2; ++c) {
        const QString where = QStringLiteral("channel %1").arg(c);
        QVERIFY2(int(channels.eq(c).bandAt(1)->qualityFactor()) == expected[c], qPrintable(where));
        QVERIFY2(writes[c]->count() == 1, qPrintable(where));
        const QList<ZrqEqBand*> written = writes[c]->first().at(2).value<QList<ZrqEqBand*>>();
        QVERIFY2(int(written.at(1)->qualityFactor()) == expected[c], qPrintable(where));
        // The request carries the whole EQ, so the band in row 0 is in it too and must still have
        // the Q it began with.
        QVERIFY2(int(written.at(0)->qualityFactor()) == 17, qPrintable(where));
    }
}

// A view may leave the editing flag on while the user drags; the list's edit then has to end with
// the flag off, not put back the state it found.
void tst_ZrqPreProcItem::editingBracketEndsUnedited()
{
    Channels channels;
    RVEq& eq = channels.eq(0);
    eq.addBand(20);
    eq.setIsEditing(true);
    channels.list.setSelectedBandQ(0, 3);
    QVERIFY(!eq.isEditing());
    QCOMPARE(int(eq.bandAt(0)->qualityFactor()), 3);

    // The band toggle is no edit of the editor: the flag stays.
    eq.setIsEditing(true);
    channels.list.setSelectedBandEnabled(0, false);
    QVERIFY(eq.isEditing());
}

void tst_ZrqPreProcItem::pastedBandIsWrittenAndOutlastsTheNextRead_data()
{
    // `writes` gives the expected requests per channel, and `target` names the situation the paste
    // meets, which the test body sets up from that text.
    QTest::addColumn<int>("copiedFrom"); // the channel copied onto the other before linking; -1
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<int>>("writes"); // per channel

    const QList<int> none {0, 0};
    for (int channel : {0, 1}) {
        const int other = 1 - channel;
        QList<int> alone {0, 0};
        // Unlinked, just the channel that was worked on sends a request: for channel 1 the list
        // becomes {0, 1}.
        alone[channel] = 1;
        QTest::addRow("unlinked, on channel %d, onto a used row", channel)
            << -1 << channel << "used" << alone;
        for (int from : {0, 1}) {
            // The copy is made in both directions and the paste on either channel, so neither
            // channel can be treated as the leading one.
            QTest::addRow("linked after a copy of channel %d, on channel %d", from, channel)
                << from << channel << "used" << QList<int> {1, 1};
        }
        // The device emptied the other channel's row: it takes no band, as it takes no edit.
        QTest::addRow("linked, on channel %d, the row of channel %d empty", channel, other)
            << 0 << channel << "peer empty" << alone;
        QTest::addRow("unlinked, on channel %d, no band copied", channel)
            << -1 << channel << "no copy" << none;
        QTest::addRow("linked, on channel %d, no band copied", channel)
            << 0 << channel << "no copy" << none;
        QTest::addRow("unlinked, on channel %d, no band chosen", channel)
            << -1 << channel << "none chosen" << none;
        // The chosen row 3 holds no band on either channel, so there is nothing to paste onto and
        // neither channel writes.
        QTest::addRow("linked, on channel %d, an empty row chosen", channel)
            << 1 << channel << "empty chosen" << none;
    }
}

// A band pasted onto another is written at once, one request per channel that takes it, with
// every row: the poll's next read of the EQ the device held before does not bring the old band
// back.
void tst_ZrqPreProcItem::pastedBandIsWrittenAndOutlastsTheNextRead()
{
    QFETCH(int, copiedFrom);
    QFETCH(int, channel);
    QFETCH(QString, target);
    QFETCH(QList<int>, writes);

    Channels channels;
    // Rows 0 to 2 used (20, 60 and 90 Hz), row 3 empty; each channel its own bands. The band at
    // 90 Hz is pasted onto the one at 20 Hz.
    for (int c = 0; c < 2; ++c) {
        // Adding the channel number to the frequencies makes 90 on channel 0 and 91 on channel 1,
        // so a band taken from the wrong channel would show.
        fillRows(channels.eq(c),
            {{20 + c, 30, 5, 1, 1, 1}, {60 + c, 44, 7, 4, 0, 1}, {90 + c, 40, 9, 2, 1, 1},
                {0, 36, 0, 1, 0, 0}});
    }
    if (copiedFrom >= 0) {
        // The EQs are made equal before they are linked, because linking copies no bands itself.
        channels.list.copyEqToChannel(copiedFrom, 1 - copiedFrom);
        channels.list.toggleLinkEq();
    }
    m_time->advance(5000);
    channels.list.setSelectedBandId(channel, 2);
    if (target != QLatin1String("no copy"))
        channels.list.copySelectedBand(channel);
    // Read while row 2 is still the chosen one and taken as a copy, so later changes cannot alter
    // what is expected.
    const BandValues copied = rowsOf(channels.eq(channel)).at(2);
    if (target == QLatin1String("none chosen"))
        channels.eq(channel).clearSelected();
    else
        channels.list.setSelectedBandId(channel, target == QLatin1String("empty chosen") ? 3 : 0);
    if (target == QLatin1String("peer empty")) {
        // Changes the one channel directly, as a device read would, because an edit through the
        // list would follow the link and empty both.
        channels.eq(1 - channel).bandAt(0)->updateIsUsed(false);
        channels.eq(1 - channel).orderByFrequency();
    }
    // What the device holds, as the next read gives it.
    QList<BandValues> held[2];
    std::unique_ptr<QSignalSpy> spies[2];
    for (int c = 0; c < 2; ++c) {
        // Taken after the preparation and right before the paste: this is both the starting point
        // for the expected rows and the stale EQ that the poll returns later.
        held[c] = rowsOf(channels.eq(c));
        spies[c] = std::make_unique<QSignalSpy>(
            channels.items[c], &ZrqPreProcItem::notifyRequestToWriteEq);
    }

    channels.list.pasteSelectedBand(channel);

    QList<BandValues> expected[2] = {held[0], held[1]};
    for (int c = 0; c < 2; ++c) {
        const QString where = QStringLiteral("channel %1").arg(c);
        QVERIFY2(spies[c]->count() == writes[c], qPrintable(where));
        // A channel that sends nothing must not have changed in memory either, or the screen and
        // the device would disagree.
        if (writes[c] == 0) {
            QVERIFY2(rowsOf(channels.eq(c)) == held[c], qPrintable(where));
            continue;
        }
        // Only row 0 is replaced; rows 1 to 3 are expected exactly as they were, the empty row 3
        // with its values too.
        expected[c][0] = copied;
        const QList<QVariant>& write = spies[c]->first();
        QCOMPARE(write.at(0).toInt(), c);
        const QList<ZrqEqBand*> bands = write.at(2).value<QList<ZrqEqBand*>>();
        // The request holds as many bands as the EQ has rows, used or not, so a band's position in
        // it is its row.
        QCOMPARE(bands.size(), expected[c].size());
        for (int row = 0; row < bands.size(); ++row) {
            const ZrqEqBand* band = bands.at(row);
            const BandValues sent {band->frequency(), band->gain(), band->qualityFactor(),
                band->bandType(), band->isEnabled() ? 1 : 0, band->isUsed() ? 1 : 0};
            QVERIFY2(sent == expected[c].at(row),
                qPrintable(QStringLiteral("%1, row %2").arg(where).arg(row)));
        }
        QCOMPARE(rowsOf(channels.eq(c)), expected[c]);
        QCOMPARE(channels.eq(c).selectedBandId(), 0);
        // The pasted band takes its place in the display order, after 60 Hz.
        QCOMPARE(channels.eq(c).bandAt(0)->displayIndex(), 2);
        // Row 2 still holds the same frequency as the pasted band, so the display order is row 1,
        // row 0, row 2.
        QCOMPARE(channels.eq(c).bandAt(1)->displayIndex(), 1);
    }

    // The poll reads the EQs 100 ms later.
    m_time->advance(100);
    for (int c = 0; c < 2; ++c) {
        // Hands the old EQ back 100 ms after the paste. The 5000 ms step before it had let earlier
        // hold-offs run out, so what keeps the pasted band is the hold-off begun by the paste.
        emit channels.items[c]->eqRead(c, true, deviceBands(&channels.owner, held[c]));
        QVERIFY2(
            rowsOf(channels.eq(c)) == expected[c], qPrintable(QStringLiteral("channel %1").arg(c)));
    }
    // The EQs are the same only where both took the band; with an empty row on one side they
    // differ from then on.
    if (copiedFrom >= 0 && target == QLatin1String("used"))
        QVERIFY(channels.list.hasSameEq());
}

void tst_ZrqPreProcItem::channelEqCopyAndPaste_data()
{
    QTest::addColumn<QList<BandValues>>("source");
    QTest::addColumn<bool>("sourceEnabled");
    QTest::addColumn<int>("sourceSelected");
    QTest::addColumn<QList<int>>("usedRows");
    QTest::addColumn<int>("expectedSelected");

    // The bands keep their rows, and the chosen band follows them: rows correspond between the
    // two EQs, as linked edits need.
    const BandValues empty {0, 0, 0, 1, 0, 0};
    // Rows 0 and 1 are unused but hold values, and the bands sit in rows 2 and 5. A paste that
    // closed the gaps would put them in 0 and 1.
    const QList<BandValues> sparse {{7, 7, 7, 3, 0, 0}, {8, 8, 8, 3, 0, 0}, {40, 36, 5, 2, 1, 1},
        empty, empty, {80, 30, 9, 1, 1, 1}};
    QTest::newRow("dense rows") << QList<BandValues> {{40, 36, 5, 2, 1, 1}, {80, 30, 9, 1, 0, 1}}
                                << true << 0 << QList<int> {0, 1} << 0;
    QTest::newRow("sparse rows, other values in the empty rows")
        << sparse << true << 5 << QList<int> {2, 5} << 5;
    // Row 3 is empty, so there is no band the choice could follow, and the target ends with none
    // chosen.
    QTest::newRow("chosen row empty") << sparse << true << 3 << QList<int> {2, 5} << -1;
    QTest::newRow("disabled EQ, nothing chosen")
        << QList<BandValues> {{40, 36, 5, 2, 1, 1}} << false << -1 << QList<int> {0} << -1;
    // An EQ without bands is still a valid copy: the target loses its own two bands, and this is
    // written like any other paste.
    QTest::newRow("no band") << QList<BandValues> {} << true << -1 << QList<int> {} << -1;
}

void tst_ZrqPreProcItem::channelEqCopyAndPaste()
{
    QFETCH(QList<BandValues>, source);
    QFETCH(bool, sourceEnabled);
    QFETCH(int, sourceSelected);
    QFETCH(QList<int>, usedRows);
    QFETCH(int, expectedSelected);

    Channels channels;
    RVEq& from = channels.eq(0);
    RVEq& to = channels.eq(1);
    fillSourceAndTarget(channels, source, sourceEnabled, sourceSelected);
    QSignalSpy hasCopy(&channels.list, &ZrqPreProcListModel::hasEqCopyChanged);
    QSignalSpy sourceWrites(channels.items[0], &ZrqPreProcItem::notifyRequestToWriteEq);
    QSignalSpy targetWrites(channels.items[1], &ZrqPreProcItem::notifyRequestToWriteEq);

    channels.list.pasteChannelEq(1); // nothing to paste yet
    QCOMPARE(targetWrites.count(), 0);
    channels.list.copyChannelEq(0);
    QVERIFY(channels.list.hasEqCopy());
    QCOMPARE(hasCopy.count(), 1);
    // The copy is a child of the list, so the list frees it and the caller must not.
    QCOMPARE(channels.list.channelEqCopy()->parent(), static_cast<QObject*>(&channels.list));
    QCOMPARE(*channels.list.channelEqCopy(), from);

    channels.list.pasteChannelEq(1);
    // Copying and pasting read the source without touching it, so no request may come from channel
    // 0.
    QCOMPARE(sourceWrites.count(), 0);
    checkPasted(targetWrites, channels, usedRows, expectedSelected);
    if (QTest::currentTestFailed())
        return;
    // rowsOf() returns the full number of rows, so it is cut to the length of the source before
    // the two are compared.
    QCOMPARE(rowsOf(from).mid(0, source.size()), source);

    // A new copy replaces the old one; an index outside the list copies nothing.
    channels.list.copyChannelEq(1);
    // The signal comes again although a copy was already there: it announces a new content, not
    // just the change from none to one.
    QCOMPARE(hasCopy.count(), 2);
    QCOMPARE(*channels.list.channelEqCopy(), to);
    QTest::ignoreMessage(QtCriticalMsg, "ListModel, at: Row, index out of bounds: row[2] count[2]");
    channels.list.copyChannelEq(2);
    QCOMPARE(hasCopy.count(), 2);
}

void tst_ZrqPreProcItem::eqCopiedToAChannelLeavesTheCopyBuffer_data()
{
    // Runs on the same table, since a direct copy has to give the same result as copy and paste;
    // the columns fetched below must match it.
    channelEqCopyAndPaste_data();
}

void tst_ZrqPreProcItem::eqCopiedToAChannelLeavesTheCopyBuffer()
{
    QFETCH(QList<BandValues>, source);
    QFETCH(bool, sourceEnabled);
    QFETCH(int, sourceSelected);
    QFETCH(QList<int>, usedRows);
    QFETCH(int, expectedSelected);

    Channels channels;
    RVEq& from = channels.eq(0);
    fillSourceAndTarget(channels, source, sourceEnabled, sourceSelected);
    // What the user copied in the EQ editor: the target's own EQ.
    channels.list.copyChannelEq(1);
    // The values are kept as a copy and the object by its address, so both a refilled buffer and a
    // replaced one would be found.
    const QList<BandValues> copied = rowsOf(*channels.list.channelEqCopy());
    const RVEq* buffer = channels.list.channelEqCopy();
    QSignalSpy hasCopy(&channels.list, &ZrqPreProcListModel::hasEqCopyChanged);
    QSignalSpy sourceWrites(channels.items[0], &ZrqPreProcItem::notifyRequestToWriteEq);
    QSignalSpy targetWrites(channels.items[1], &ZrqPreProcItem::notifyRequestToWriteEq);

    channels.list.copyEqToChannel(0, 1);

    QCOMPARE(sourceWrites.count(), 0);
    checkPasted(targetWrites, channels, usedRows, expectedSelected);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rowsOf(from).mid(0, source.size()), source);
    // The buffer is the one the user filled, unchanged.
    QCOMPARE(hasCopy.count(), 0);
    QCOMPARE(channels.list.channelEqCopy(), buffer);
    QCOMPARE(rowsOf(*channels.list.channelEqCopy()), copied);

    // A channel onto itself, or a row outside the list, changes nothing.
    channels.list.copyEqToChannel(1, 1);
    QTest::ignoreMessage(QtCriticalMsg, "ListModel, at: Row, index out of bounds: row[2] count[2]");
    channels.list.copyEqToChannel(2, 0);
    QTest::ignoreMessage(QtCriticalMsg, "ListModel, at: Row, index out of bounds: row[2] count[2]");
    // The lookup of the target fails here and that of the source in the call before. Each gives
    // one message, and each expected message is used up by one occurrence.
    channels.list.copyEqToChannel(0, 2);
    QCOMPARE(targetWrites.count(), 1);
    QCOMPARE(sourceWrites.count(), 0);
}

void tst_ZrqPreProcItem::channelSelectionAndLinkToggle()
{
    Channels channels;
    QSignalSpy selected0(channels.items[0], &ZrqPreProcItem::isSelectedChanged);
    QSignalSpy selected1(channels.items[1], &ZrqPreProcItem::isSelectedChanged);
    QSignalSpy rowChanged(&channels.list, &QAbstractItemModel::dataChanged);

    channels.list.setSelectedChannelIndex(0);
    channels.list.setSelectedChannelIndex(1);
    QVERIFY(!channels.items[0]->isSelected());
    QVERIFY(channels.items[1]->isSelected());
    // Channel 0 signals twice, once when chosen and once when channel 1 takes over.
    QCOMPARE(selected0.count(), 2);
    QCOMPARE(selected1.count(), 1);
    QCOMPARE(rowChanged.count(), 0); // the rows are not refreshed

    // A band on channel 0 alone makes the EQs differ, so a link that copied bands would be noticed
    // on channel 1.
    channels.eq(0).addBand(30);
    QSignalSpy linked(&channels.list, &ZrqPreProcListModel::isEqLinkedChanged);
    QSignalSpy writes(channels.items[1], &ZrqPreProcItem::notifyRequestToWriteEq);
    channels.list.toggleLinkEq();
    QVERIFY(channels.list.isEqLinked());
    QVERIFY(!channels.list.hasSameEq()); // linking copies nothing
    channels.list.toggleLinkEq();
    QVERIFY(!channels.list.isEqLinked());
    QCOMPARE(linked.count(), 2);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(channels.eq(1).usedBandCount(), 0);
}

// Combines four ways of linking with five walks on two channels, which makes 40 rows. A new entry
// in either array is combined with the others by the loops at the end.
void tst_ZrqPreProcItem::linkedEditsKeepTheChannelsOneEq_data()
{
    QTest::addColumn<QList<BandValues>>("rows");
    QTest::addColumn<Linking>("linking");
    QTest::addColumn<Walk>("walk");
    QTest::addColumn<int>("channel");

    // Channel 0 with band 0 chosen; row 1 of the sparse EQ is empty and holds other values.
    const QList<BandValues> sparse {
        {10, 30, 5, 1, 1, 1}, {25, 33, 6, 2, 0, 0}, {60, 36, 7, 1, 1, 1}};
    const QList<BandValues> dense {
        {10, 30, 5, 1, 1, 1}, {40, 33, 6, 1, 1, 1}, {70, 36, 7, 1, 1, 1}};
    const auto link = [](Channels& channels) { channels.list.toggleLinkEq(); };
    const struct
    {
        const char* name;
        QList<BandValues> rows;
        Linking linking;
    } linkings[] = {
        {"copied with an empty row", sparse,
            [link](Channels& channels) {
                channels.list.copyEqToChannel(0, 1);
                link(channels);
            }},
        {"pasted with an empty row", sparse,
            [link](Channels& channels) {
                channels.list.copyChannelEq(0);
                channels.list.pasteChannelEq(1);
                link(channels);
            }},
        {"copied", dense,
            [link](Channels& channels) {
                channels.list.copyEqToChannel(0, 1);
                link(channels);
            }},
        {"equal, another band chosen", dense,
            [link, dense](Channels& channels) {
                // Here the bands are equal without a copy, but channel 1 has band 2 chosen.
                // Linking must bring it to channel 0's choice, or the two would edit different
                // rows.
                fillRows(channels.eq(1), dense);
                channels.eq(1).selectBand(2);
                link(channels);
            }},
    };
    const struct
    {
        const char* name;
        Walk walk;
    } walks[] = {
        {"a band added, then its frequency and gain",
            [](ZrqPreProcListModel& list, int channel) {
                list.addBand(channel, 30, 20, 5);
                // The move from 30 to 45 passes the band at 40 in the dense EQ and stays between
                // 10 and 60 in the sparse one, so the order changes in one of them only.
                list.setSelectedBandFrequency(channel, 45);
                list.setSelectedBandGain(channel, 50);
            }},
        {"a gain on a chosen band",
            [](ZrqPreProcListModel& list, int channel) {
                list.setSelectedBandId(channel, 2);
                list.setSelectedBandGain(channel, 50);
            }},
        {"a chosen band deleted",
            [](ZrqPreProcListModel& list, int channel) {
                list.setSelectedBandId(channel, 2);
                list.removeSelectedBand(channel);
            }},
        {"a gain and a Q right after linking",
            [](ZrqPreProcListModel& list, int channel) {
                // No band is chosen first: this walk relies on the choice that both channels have
                // directly after linking.
                list.setSelectedBandGain(channel, 50);
                list.setSelectedBandQ(channel, 9);
            }},
        {"a band copied onto another",
            [](ZrqPreProcListModel& list, int channel) {
                // Copies band 0, the one chosen at the start, onto row 2, which is used in both
                // the sparse and the dense EQ.
                list.copySelectedBand(channel);
                list.setSelectedBandId(channel, 2);
                list.pasteSelectedBand(channel);
            }},
    };
    for (const auto& linking : linkings) {
        for (const auto& walk : walks) {
            for (int channel : {0, 1}) {
                QTest::addRow("%s; %s, on channel %d", linking.name, walk.name, channel)
                    << linking.rows << linking.linking << walk.walk << channel;
            }
        }
    }
}

// Whatever the walk does to the linked EQs, both end as channel 0 alone ends after it: the same
// bands in the same rows, nothing the walk did not touch changed, no value in an unused row,
// and the device sent the same EQ for both.
void tst_ZrqPreProcItem::linkedEditsKeepTheChannelsOneEq()
{
    QFETCH(QList<BandValues>, rows);
    QFETCH(Linking, linking);
    QFETCH(Walk, walk);
    QFETCH(int, channel);

    // A second, unlinked pair takes the same walk and supplies the expected result, so the test
    // needs no table of final bands. It has to start from the same rows and the same chosen band.
    Channels alone;
    fillRows(alone.eq(channel), rows);
    alone.eq(channel).selectBand(0);
    walk(alone.list, channel);
    const QMap<int, BandValues> expected = placedRowsOf(alone.eq(channel));

    Channels channels;
    fillRows(channels.eq(0), rows);
    channels.eq(0).selectBand(0);
    // Channel 1 starts with bands of its own, so the equality checked after linking comes from the
    // linking step and not from the setup.
    fillRows(channels.eq(1), {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 1, 1, 1}, {3, 3, 3, 1, 1, 1}});
    linking(channels);
    QVERIFY(channels.list.isEqLinked());
    QVERIFY(channels.list.hasSameEq());
    // Taken after linking, because the step itself may change channel 1; from here on the walk is
    // the only cause of a difference.
    const QList<BandValues> before[2] = {rowsOf(channels.eq(0)), rowsOf(channels.eq(1))};
    QSignalSpy writes0(channels.items[0], &ZrqPreProcItem::notifyRequestToWriteEq);
    QSignalSpy writes1(channels.items[1], &ZrqPreProcItem::notifyRequestToWriteEq);

    walk(channels.list, channel);

    for (int c = 0; c < 2; ++c) {
        const RVEq& eq = channels.eq(c);
        QCOMPARE(placedRowsOf(eq), expected);
        const QList<BandValues> after = rowsOf(eq);
        for (int row = 0; row < after.size(); ++row) {
            if (!after[row][5]) {
                QVERIFY2(
                    std::equal(after[row].begin(), after[row].begin() + 4, before[c][row].begin()),
                    qPrintable(QStringLiteral("channel %1, row %2").arg(c).arg(row)));
            }
        }
        QCOMPARE(eq.selectedBandId(), alone.eq(channel).selectedBandId());
    }
    QVERIFY(channels.list.hasSameEq());
    // The same number of requests on both sides; the last one is then compared, as it holds the
    // final state of the EQ.
    QCOMPARE(writes0.count(), writes1.count());
    if (writes0.count() > 0)
        QCOMPARE(writtenEq(writes1.last()), writtenEq(writes0.last()));
}

void tst_ZrqPreProcItem::linkedEditLeavesAChannelWithoutTheBand_data()
{
    // `row2` is what channel 0 should hold in row 2 after the walk.
    QTest::addColumn<Walk>("walk");
    QTest::addColumn<BandValues>("row2");

    QTest::newRow("a gain") << Walk([](ZrqPreProcListModel& list, int channel) {
        list.setSelectedBandGain(channel, 50);
    }) << BandValues {60, 50, 7, 1, 1, 1};
    // Deleting clears the enabled and used flags and leaves 60, 36, 7 and 1 in the row.
    QTest::newRow("a delete") << Walk([](ZrqPreProcListModel& list, int channel) {
        list.removeSelectedBand(channel);
    }) << BandValues {60, 36, 7, 1, 0, 0};
}

// The device emptied channel 1's row of the chosen band while the EQs were linked: an edit of that
// band changes channel 0 and nothing on channel 1.
void tst_ZrqPreProcItem::linkedEditLeavesAChannelWithoutTheBand()
{
    QFETCH(Walk, walk);
    QFETCH(BandValues, row2);

    Channels channels;
    fillRows(channels.eq(0), {{10, 30, 5, 1, 1, 1}, {25, 33, 6, 2, 0, 0}, {60, 36, 7, 1, 1, 1}});
    channels.list.copyEqToChannel(0, 1);
    channels.list.toggleLinkEq();
    // Chosen through the link before the row is emptied, so both channels had picked the same row
    // when the device's change arrived.
    channels.list.setSelectedBandId(0, 2);
    // Done on the band itself and not through the list, so the change stays on channel 1 and asks
    // for no write.
    channels.eq(1).bandAt(2)->updateIsUsed(false);
    channels.eq(1).orderByFrequency();
    // Taken after the row was emptied; comparing with an earlier state would report the device's
    // own change as an error.
    const QList<BandValues> right = rowsOf(channels.eq(1));
    QSignalSpy writes1(channels.items[1], &ZrqPreProcItem::notifyRequestToWriteEq);

    walk(channels.list, 0);

    QCOMPARE(rowsOf(channels.eq(0)).at(2), row2);
    QCOMPARE(rowsOf(channels.eq(1)), right);
    QCOMPARE(writes1.count(), 0);
}

void tst_ZrqPreProcItem::typesCreatedAndCalledFromQml()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The numbers beyond 255 are deliberate: QML passes an int, and the band keeps its low byte,
    // so 262 becomes type 6.
    component.setData("import com.orvi.qmlcomponents 1.0\n"
                      "RVEq {\n"
                      "    property RVEQBand band: RVEQBand { frequency: 300; bandType: 262 }\n"
                      "    property RVEQBandListModel bands: RVEQBandListModel {}\n"
                      "    property ZrqPreProcItem channel: ZrqPreProcItem {}\n"
                      "    maxBandCount: 4\n"
                      "}\n",
        QUrl());
    // The caller owns what create() returns. The scoped pointer is declared after the engine and
    // so frees the object before the engine goes.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* eq = qobject_cast<RVEq*>(object.data());
    QVERIFY(eq);
    QCOMPARE(eq->maxBandCount(), 4);
    // An EQ created without a channel reports 255 here, where the item without a channel reports
    // -1.
    QCOMPARE(int(eq->channelIndex()), 255);

    auto* band = qvariant_cast<RVEQBand*>(eq->property("band"));
    QVERIFY(band);
    QCOMPARE(int(band->frequency()), 44); // 300 keeps its low byte
    QCOMPARE(int(band->bandType()), 6);
    QCOMPARE(band->deviceIndex(), -1);
    auto* bands = qvariant_cast<RVEQBandListModel*>(eq->property("bands"));
    QVERIFY(bands);
    QCOMPARE(bands->rowCount(), 0);
    QCOMPARE(bands->roleNames().value(RVEQBand::IsUsedStringRole), QByteArray("isUsedString"));

    // The expression ends in an array, which comes back as a list, so one evaluation both writes
    // and reads. 512 + 40 again leaves 40.
    QQmlExpression bandWrite(engine.rootContext(), band, "gain = 512 + 40; [gain, id]");
    const QVariantList written = bandWrite.evaluate().toList();
    QVERIFY2(!bandWrite.hasError(), qPrintable(bandWrite.error().toString()));
    QCOMPARE(written.value(0).toInt(), 40);
    QCOMPARE(written.value(1).toString(), QStringLiteral("-1"));

    // The first band goes to row 0 with frequency 60 and the second to row 1 with 20. With four
    // rows, 0 to 3, bandAt(4) asks for a row outside the EQ.
    QQmlExpression edit(engine.rootContext(), eq,
        "addBand(60, 36); addBand(20); selectNextBand();"
        " [usedBandCount, selectedBandId, lastUsedFrequency, bandAt(1).frequency, bandAt(4)]");
    const QVariantList edited = edit.evaluate().toList();
    QVERIFY2(!edit.hasError(), qPrintable(edit.error().toString()));
    QCOMPARE(edited.value(0).toInt(), 2);
    QCOMPARE(edited.value(1).toInt(), 0); // from row 1 (20) to row 0 (60) by frequency
    QCOMPARE(edited.value(2).toInt(), 60);
    QCOMPARE(edited.value(3).toInt(), 20);
    // A null object pointer from QML can arrive as a null value, an invalid one or a null QObject
    // pointer, so each form is accepted.
    QVERIFY(edited.value(4).isNull() || !edited.value(4).isValid()
        || !qvariant_cast<QObject*>(edited.value(4)));

    auto* channel = qvariant_cast<ZrqPreProcItem*>(eq->property("channel"));
    QVERIFY(channel);
    QSignalSpy patchWrites(channel, &ZrqPreProcItem::notifyRequestToWritePatch);
    QSignalSpy eqChanged(channel, &ZrqPreProcItem::eqChanged);
    // An item made without a channel has no patch list and no EQ. The calls must do nothing on it,
    // and even a reply for channel -1, its own index, leaves the patch at 0.
    QQmlExpression calls(engine.rootContext(), channel,
        "toggleInputPatch(2); updateInputPatch(3); onPatchRead(-1, 3); onPatchRead(0, 3);"
        " setIsEditingPatch(true); isSelected = true;"
        " [eq === null, getEqBand(0) === null, id(), channelIndex, name]");
    const QVariantList results = calls.evaluate().toList();
    QVERIFY2(!calls.hasError(), qPrintable(calls.error().toString()));
    QCOMPARE(results.value(0).toBool(), true);
    QCOMPARE(results.value(1).toBool(), true);
    QCOMPARE(results.value(2).toString(), QStringLiteral("0"));
    QCOMPARE(results.value(3).toInt(), -1);
    QCOMPARE(results.value(4).toString(), QString());
    // The toggle sent no request: without a patch list there is nothing to write to a device.
    QCOMPARE(patchWrites.count(), 0);
    QCOMPARE(eqChanged.count(), 0);
    QVERIFY(channel->isSelected());
    QCOMPARE(channel->inputPatchValue(), uchar(0));
}

QTEST_MAIN(tst_ZrqPreProcItem)
#include "tst_zrqpreprocitem.moc"
