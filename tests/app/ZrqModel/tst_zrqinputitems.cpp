/*
 * Tests the input rows and the patch rows that refer to them, alone and inside their list models.
 * An input holds a kind and a level; a patch row borrows a pointer to an input, adds a patched
 * flag and a bit from its row index, and passes the input's changes on to its own list. Since
 * patch rows do not own their inputs, they have to be removed first wherever both are in lists.
 * Signal order and signal counts are checked as closely as the values, because views and write
 * requests depend on them.
 */
#include "ZrqInputItem.h"
#include "ZrqInputListModel.h"
#include "ZrqInputPatchItem.h"
#include "ZrqInputPatchListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

class tst_ZrqInputItems : public QObject
{
    Q_OBJECT

private slots:
    void inputRolesGiveKindNamesAndIntLevel();
    void patchRolesGiveInputsKindAndFloatLevel();
    void listsPassModelTester();

    void updateTypeFollowsDeviceType_data();
    void updateTypeFollowsDeviceType();
    void levelAndClearAnnounceRowThenLevel();

    void bitValueIsTwoToTheRowIndex_data();
    void bitValueIsTwoToTheRowIndex();
    void patchValueSpreadsToRows();
    void inputChangeShowsInEveryPatchRowOnIt();
    void collectListItemsGivesRowsInOrder();
};

void tst_ZrqInputItems::inputRolesGiveKindNamesAndIntLevel()
{
    ZrqInputItem input(3);
    input.updateLevel(12);

    // The numbers are written out to pin them: 0x101 is Qt::UserRole + 1, and delegates reach the
    // values through these names.
    const QHash<int, QByteArray> expectedNames
        = {{0x101, "type"}, {0x102, "typeStr"}, {0x103, "typeShortStr"}, {0x104, "level"}};
    QCOMPARE(input.roleNames(), expectedNames);
    QCOMPARE(input.data(0x101), QVariant(3));
    QCOMPARE(input.data(0x102), QVariant("AES/EBU R"));
    QCOMPARE(input.data(0x103), QVariant("AES R"));
    // The level is stored as uchar but must leave the role as int. The type is checked by itself
    // because comparing variants can convert between number types.
    QCOMPARE(input.data(0x104).userType(), int(QMetaType::Int));
    QCOMPARE(input.data(0x104), QVariant(12));
    QCOMPARE(input.id(), QStringLiteral("AES/EBU R"));
    // Covers 0 and the codes directly before and after the valid roles 0x101 to 0x104.
    for (int unknown : {0, 0x100, 0x105})
        QVERIFY(!input.data(unknown).isValid());

    // An item built without a kind has type 255 and still knows its role names, which lets a list
    // take the names from such an item before it has rows.
    const ZrqInputItem prototype;
    QCOMPARE(prototype.type(), 255);
    QCOMPARE(prototype.data(0x102), QVariant("Unknown"));
    QCOMPARE(prototype.roleNames(), expectedNames);
}

void tst_ZrqInputItems::patchRolesGiveInputsKindAndFloatLevel()
{
    ZrqInputItem input(8);
    input.updateLevel(12);
    ZrqInputPatchItem row(&input, 2);
    row.setIsPatched(true);

    const QHash<int, QByteArray> expectedNames = {{0x101, "type"}, {0x102, "typeStr"},
        {0x103, "typeShortStr"}, {0x104, "level"}, {0x105, "isPatched"}};
    QCOMPARE(row.roleNames(), expectedNames);
    QCOMPARE(row.data(0x101), QVariant(8));
    QCOMPARE(row.data(0x102), QVariant("USB L"));
    QCOMPARE(row.data(0x103), QVariant("USB L"));
    // The same level that the input gives as int leaves the patch row as float.
    QCOMPARE(row.data(0x104).userType(), int(QMetaType::Float));
    QCOMPARE(row.data(0x104), QVariant(12.0f));
    QCOMPARE(row.data(0x105), QVariant(true));
    QCOMPARE(row.id(), QStringLiteral("USB L"));
    for (int unknown : {0, 0x100, 0x106})
        QVERIFY(!row.data(unknown).isValid());

    // Without an input the input's roles have no value.
    const ZrqInputPatchItem prototype;
    // Without an input the row has no bit, so it adds nothing to a patch value.
    QCOMPARE(prototype.bitValue(), uchar(0));
    QCOMPARE(prototype.roleNames(), expectedNames);
    for (int role : {0x101, 0x102, 0x103, 0x104})
        QVERIFY(!prototype.data(role).isValid());
    QCOMPARE(prototype.data(0x105), QVariant(false));
    QCOMPARE(prototype.id(), QStringLiteral("Unknown"));
}

void tst_ZrqInputItems::listsPassModelTester()
{
    ZrqInputListModel inputs;
    ZrqInputPatchListModel patch;
    // The testers follow the models' signals from here on, so they are attached while the lists
    // are empty and see the inserts, changes and removals below.
    QAbstractItemModelTester inputTester(
        &inputs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester patchTester(
        &patch, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(inputs.roleNames(), ZrqInputItem().roleNames());
    QCOMPARE(patch.roleNames(), ZrqInputPatchItem().roleNames());

    for (int kind = 0; kind < 6; ++kind)
        inputs.appendRow(new ZrqInputItem(kind));
    // Row order matters here: the row number becomes the index of the patch row, and with it its
    // bit.
    const QList<ListItem*> items = collectListItems(&inputs);
    for (int row = 0; row < items.size(); ++row)
        patch.appendRow(new ZrqInputPatchItem(static_cast<ZrqInputItem*>(items[row]), uchar(row)));

    auto* digitalLeft = static_cast<ZrqInputItem*>(items[4]);
    // Device type 1 turns kind 4, Digital L, into kind 6, Dante L, while the patch row keeps
    // pointing at the same input.
    digitalLeft->updateType(1);
    digitalLeft->updateLevel(30);
    // 0x20 is 32, the bit of index 5, so row 5 becomes patched.
    static_cast<ZrqInputPatchItem*>(patch.at(5))->updateFromPatchValue(0x20);
    QCOMPARE(inputs.data(inputs.index(4), ZrqInputItem::TypeStrRole), QVariant("Dante L"));
    QCOMPARE(patch.data(patch.index(4), ZrqInputPatchItem::LevelRole), QVariant(30.0f));
    QCOMPARE(patch.data(patch.index(5), ZrqInputPatchItem::IsPatchedRole), QVariant(true));

    // The patch rows go first: they only borrow the inputs.
    patch.clear();
    inputs.clear();
}

// The new kind depends on the side and the device type. Types 1 and 3 give the Dante pair 6 and 7,
// types 0 and 2 the USB pair 8 and 9, and other types go back to the Digital pair 4 and 5. Kind 5
// with type 3, for example, is a right side on Dante and becomes 7.
void tst_ZrqInputItems::updateTypeFollowsDeviceType_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("expected");

    QTest::newRow("Digital L, type 1: Dante L") << 4 << 1 << 6;
    QTest::newRow("Digital R, type 3: Dante R") << 5 << 3 << 7;
    QTest::newRow("Digital L, type 0: USB L") << 4 << 0 << 8;
    QTest::newRow("Digital R, type 2: USB R") << 5 << 2 << 9;
    QTest::newRow("Dante R, type 255: Digital R") << 7 << 255 << 5;
    QTest::newRow("USB L, type 0: unchanged") << 8 << 0 << 8;
    QTest::newRow("Dante L, type 1: unchanged") << 6 << 1 << 6;
    QTest::newRow("USB R, unknown type 9: Digital R") << 9 << 9 << 5;
    QTest::newRow("USB L, type -1: Digital L") << 8 << -1 << 4;
    // An item with kind 255 has no side to keep, so no device type can give it a kind.
    QTest::newRow("no kind, type 0: unchanged") << 255 << 0 << 255;
    QTest::newRow("no kind, type 1: unchanged") << 255 << 1 << 255;
    QTest::newRow("no kind, type 255: unchanged") << 255 << 255 << 255;
    QTest::newRow("kind 10 has no side: none") << 10 << 1 << 255;
}

void tst_ZrqInputItems::updateTypeFollowsDeviceType()
{
    QFETCH(int, kind);
    QFETCH(int, deviceType);
    QFETCH(int, expected);

    ZrqInputItem input(kind);
    // One list collects the signals of three connections, so their order can be compared as well
    // as their presence.
    QStringList events;
    // dataChanged is overloaded, hence qOverload. The notifier echo is left out here and counted
    // in levelAndClearAnnounceRowThenLevel().
    connect(&input, qOverload<int>(&ListItem::dataChanged), this, [&events](int role) {
        if (role != ListItem::NotifierRole)
            events << QStringLiteral("dataChanged(%1)").arg(role);
    });
    connect(&input, &ZrqInputItem::typeChanged, this, [&events] { events << "typeChanged"; });
    connect(&input, &ZrqInputItem::levelChanged, this, [&events] { events << "levelChanged"; });

    input.updateType(deviceType);

    QCOMPARE(input.type(), expected);
    // Role -1 announces the whole row and comes before typeChanged. An update that ends at the
    // same kind must stay silent.
    QCOMPARE(
        events, expected == kind ? QStringList() : QStringList({"dataChanged(-1)", "typeChanged"}));
}

void tst_ZrqInputItems::levelAndClearAnnounceRowThenLevel()
{
    ZrqInputItem input(0);
    QStringList events;
    int notifier = 0;
    connect(&input, qOverload<int>(&ListItem::dataChanged), this, [&](int role) {
        if (role == ListItem::NotifierRole)
            ++notifier;
        else
            events << QStringLiteral("dataChanged(%1)").arg(role);
    });
    connect(&input, &ZrqInputItem::levelChanged, this, [&events] { events << "levelChanged"; });

    input.updateLevel(40);
    // Repeats the level to show that an equal value announces nothing. The second clear() below
    // does the same for a level that is already 0.
    input.updateLevel(40);
    input.clear();
    input.clear();

    QCOMPARE(events,
        QStringList({"dataChanged(-1)", "levelChanged", "dataChanged(-1)", "levelChanged"}));
    // One echo for each of the two real changes, from 0 to 40 and back to 0.
    QCOMPARE(notifier, 2);
    QCOMPARE(input.level(), uchar(0));
}

// The bit is 1 shifted left by the index: index 5 gives 32 and index 7 gives 128. Index 8 would
// need 256, which does not fit in a byte, so it gives 0.
void tst_ZrqInputItems::bitValueIsTwoToTheRowIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("bit");

    QTest::newRow("0") << 0 << 1;
    QTest::newRow("2") << 2 << 4;
    QTest::newRow("5") << 5 << 32;
    QTest::newRow("7") << 7 << 128;
    QTest::newRow("8 has no bit in a byte") << 8 << 0;
    QTest::newRow("255") << 255 << 0;
}

void tst_ZrqInputItems::bitValueIsTwoToTheRowIndex()
{
    QFETCH(int, index);
    QFETCH(int, bit);

    ZrqInputItem input(0);
    const ZrqInputPatchItem row(&input, uchar(index));
    QCOMPARE(int(row.bitValue()), bit);
}

// 0x05 is 1 + 4, so of the six rows only 0 and 2 may end up patched. Each row picks its own bit
// out of the common value.
void tst_ZrqInputItems::patchValueSpreadsToRows()
{
    ZrqInputItem input(0);
    std::vector<std::unique_ptr<ZrqInputPatchItem>> rows;
    std::vector<std::unique_ptr<QSignalSpy>> changes;
    for (uchar index = 0; index < 6; ++index) {
        rows.push_back(std::make_unique<ZrqInputPatchItem>(&input, index));
        changes.push_back(std::make_unique<QSignalSpy>(
            rows.back().get(), qOverload<int>(&ListItem::dataChanged)));
    }
    // Row 1 starts patched so that one flag also goes from true to false. Its spy is then emptied
    // so that only the update is counted.
    rows[1]->setIsPatched(true);
    changes[1]->clear();

    for (const auto& row : rows)
        row->updateFromPatchValue(0x05);

    const QList<bool> patched = {true, false, true, false, false, false};
    // Adding the bits of the patched rows must lead back to the value that was spread.
    int patchValue = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i]->isPatched(), patched[int(i)]);
        // A changed flag is announced once (with its notifier echo), an unchanged one not.
        const bool flagChanged = i == 0 || i == 1 || i == 2;
        QCOMPARE(changes[i]->count(), flagChanged ? 2 : 0);
        if (rows[i]->isPatched())
            patchValue += rows[i]->bitValue();
    }
    QCOMPARE(patchValue, 0x05);
    QList<int> roles;
    for (const QList<QVariant>& change : qAsConst(*changes[0]))
        roles << change.at(0).toInt();
    // Sorted because the order of the change and its echo is not what is being checked.
    std::sort(roles.begin(), roles.end());
    QCOMPARE(roles, QList<int>({-1, ListItem::NotifierRole}));
}

void tst_ZrqInputItems::inputChangeShowsInEveryPatchRowOnIt()
{
    ZrqInputListModel inputs;
    for (int kind = 0; kind < 6; ++kind)
        inputs.appendRow(new ZrqInputItem(kind));
    // Two pre-processing channels, each with its own patch rows on the same inputs.
    ZrqInputPatchListModel channels[2];
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (ZrqInputPatchListModel& channel : channels) {
        const QList<ListItem*> items = collectListItems(&inputs);
        for (int row = 0; row < items.size(); ++row)
            channel.appendRow(
                new ZrqInputPatchItem(static_cast<ZrqInputItem*>(items[row]), uchar(row)));
        // Attached after the rows are in place, so the spy records just the change of the input.
        spies.push_back(std::make_unique<QSignalSpy>(&channel, &QAbstractItemModel::dataChanged));
    }

    auto* input = static_cast<ZrqInputItem*>(inputs.at(3));
    input->updateLevel(12);

    for (const auto& spy : spies) {
        QVERIFY(!spy->isEmpty());
        for (const QList<QVariant>& change : qAsConst(*spy)) {
            // First and last index are both row 3, so the change stays within the one row that
            // refers to the changed input.
            QCOMPARE(change.at(0).toModelIndex().row(), 3);
            QCOMPARE(change.at(1).toModelIndex().row(), 3);
        }
        // One change of the row with every role, and its notifier echo.
        QCOMPARE(spy->count(), 2);
        // The first signal names role 257, which is 0x101. The second has an empty role list,
        // which in Qt means that any role may have changed.
        QCOMPARE(spy->first().at(2).value<QVector<int>>(), QVector<int>({257}));
        QCOMPARE(spy->last().at(2).value<QVector<int>>(), QVector<int>());
    }
    QCOMPARE(channels[1].data(channels[1].index(3), ZrqInputPatchItem::LevelRole), QVariant(12.0f));

    // The patch rows must go while the inputs they point to still exist.
    for (ZrqInputPatchListModel& channel : channels)
        channel.clear();
}

void tst_ZrqInputItems::collectListItemsGivesRowsInOrder()
{
    ZrqInputListModel inputs;
    QVERIFY(collectListItems(&inputs).isEmpty());
    // A null list counts as an empty one.
    QVERIFY(collectListItems(nullptr).isEmpty());
    QList<ListItem*> appended;
    for (int kind = 0; kind < 6; ++kind) {
        appended << new ZrqInputItem(kind);
        inputs.appendRow(appended.last());
    }
    // Compares pointers, so the very same items must come back, in the order of their rows.
    QCOMPARE(collectListItems(&inputs), appended);
}

QTEST_MAIN(tst_ZrqInputItems)
#include "tst_zrqinputitems.moc"
