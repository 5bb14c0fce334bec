/*
 * Drives the EQ editor with no device behind it: replies are built by hand and passed to onEqRead,
 * and writes are observed as notifyRequestToWrite signals. Rows are prepared through the bands'
 * update calls, which ask for no write, while edits such as setGain and addBand do. Time is
 * manual: init installs a clock before a test creates its editor, and tests advance it to land
 * inside or beyond the 3000 ms in which replies are held off. Bands in replies and requests are
 * heap objects released with deleteLater, so the tests run the deferred deletes themselves to see
 * which bands were released.
 */
#include "LogCapture.h"
#include "ModelTestSupport.h"
#include "QuilTypes.h"
#include "RVEQBandListModel.h"
#include "RVEq.h"
#include "ZrqEqBand.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <memory>

using BandValues = std::array<int, 5>; // frequency, gain, Q, type, used (0/1)
Q_DECLARE_METATYPE(BandValues)
Q_DECLARE_METATYPE(QList<BandValues>)

namespace {

// Row values of an editor without asking for a write, then the display order.
void fillRows(RVEq& eq, const QList<BandValues>& rows)
{
    // The list may be shorter than the editor, in which case the remaining rows keep their values,
    // but not longer: bandAt gives null past the last row.
    for (int i = 0; i < rows.size(); ++i) {
        RVEQBand* band = eq.bandAt(i);
        band->updateFrequency(uchar(rows[i][0]));
        band->updateGain(uchar(rows[i][1]));
        band->updateQualityFactor(uchar(rows[i][2]));
        band->updateBandType(uchar(rows[i][3]));
        band->updateIsUsed(rows[i][4] != 0);
    }
    eq.orderByFrequency();
}

// A device reply as the EQ settings group makes it: packed byte, frequency, gain, Q.
QList<ZrqEqBand*> reply(QObject* parent, const QList<std::array<quint8, 4>>& bands)
{
    // The parent is a fallback owner: a band that the editor does not release is deleted with it
    // when the test ends.
    QList<ZrqEqBand*> list;
    for (const auto& values : bands) {
        auto* band = new ZrqEqBand(parent);
        // The top bit of the packed byte is the used flag, the next one the enabled flag, and the
        // low bits hold the type: 0xC1 is used, enabled, type 1, and 0x84 is used, off, type 4.
        band->setTypeByte(values[0]);
        band->setFrequency(values[1]);
        band->setGain(values[2]);
        band->setQualityFactor(values[3]);
        list.append(band);
    }
    return list;
}

// A QPointer turns null when its object is destroyed, so aliveCount can tell the survivors without
// touching freed memory. Take the pointers before the editor gets the bands.
QList<QPointer<ZrqEqBand>> watch(const QList<ZrqEqBand*>& bands)
{
    QList<QPointer<ZrqEqBand>> pointers;
    for (ZrqEqBand* band : bands)
        pointers.append(band);
    return pointers;
}

int aliveCount(const QList<QPointer<ZrqEqBand>>& bands)
{
    int alive = 0;
    for (const auto& band : bands)
        alive += band ? 1 : 0;
    return alive;
}

// deleteLater only posts an event, and a test that runs straight through never returns to an event
// loop to handle it. Asking for DeferredDelete by name with a null receiver performs the pending
// deletions of all objects in this thread.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Releases the bands of every write request, as the EQ settings group does.
void releaseRequests(RVEq& eq)
{
    // The bands of a request are children of the editor and would pile up until it is destroyed.
    // They are released with deleteLater and not deleted at once because the spies store only
    // pointers, which tests still read after the emission.
    QObject::connect(
        &eq, &RVEq::notifyRequestToWrite, &eq, [](int, bool, const QList<ZrqEqBand*>& bands) {
            for (ZrqEqBand* band : bands)
                band->deleteLater();
        });
}

// Positions in the result are rows and the values are their places on display: {2, 1, 3} means
// that row 1 comes first, row 0 second and row 2 third.
QList<int> displayIndexes(const RVEq& eq)
{
    QList<int> indexes;
    for (int i = 0; i < eq.maxBandCount(); ++i)
        indexes << eq.bandAt(i)->displayIndex();
    return indexes;
}

} // namespace

class tst_RVEq : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void addBandWritesEveryRowInRowOrder();
    void fullEditorRefusesBandWithoutWrite();
    void displayOrder_data();
    void displayOrder();

    void replyForOtherChannelIsLeftAlone();
    void replyHeldOffWhileEditingOrRecentlyWritten_data();
    void replyHeldOffWhileEditingOrRecentlyWritten();
    void replyEnabledChangeAsksForNoWrite();
    void replyShorterOrLongerThanRowsReleasesEveryBand();

    void selectionFollowsDisplayOrder();
    void removingSelectedRowKeepsItsFlag();
    void selectNextFromEmptiedRowGoesToFirst();
    void bandPasteWritesTheRowInItsPlace();
    void moreOpenRelaysAndIndex();
    void maxBandCountRebuildsRowsAndDisplayOrder();

    void copyAndEqualityCompareUsedRowsByPosition();
    void copyFromAnotherRowCountTakesIt();

private:
    QTemporaryDir m_dir;
    // Held by pointer so that each test gets a clock that starts again at 0.
    std::unique_ptr<ZrqElapsedClock::ManualTime> m_time;
};

void tst_RVEq::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // Has to come before the first editor is built, because the log destinations are registered
    // during construction.
    routeLogsTo(m_dir);
    QuilTypes::registerTypes();
    LogCapture::install();
}

void tst_RVEq::init()
{
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
    m_time = std::make_unique<ZrqElapsedClock::ManualTime>();
}

void tst_RVEq::cleanup()
{
    // Released here because the assignment in init constructs the new object before it destroys
    // the old one; without this reset two manual clocks would exist for a moment.
    m_time.reset();
    // Carries out the deletions that the test left posted, so that none of them runs in the middle
    // of the next test.
    runDeferredDeletes();
}

void tst_RVEq::cleanupTestCase()
{
    LogCapture::uninstall();
}

// Shows the shape of a write request: one signal with the channel, the enabled flag and a band for
// every row, empty ones included, so that the position in the list is the row.
void tst_RVEq::addBandWritesEveryRowInRowOrder()
{
    RVEq eq;
    eq.setChannelIndex(1);
    QCOMPARE(eq.bandListModel()->count(), 8);
    QCOMPARE(eq.usedBandCount(), 0);
    QVERIFY(!eq.isFull());
    QCOMPARE(eq.selectedBandId(), -1);
    QCOMPARE(eq.lastUsedFrequency(), -1);
    QVERIFY(eq.isEnabled());
    QVERIFY(eq.existBandAtFrequency(0)); // empty rows hold frequency 0

    QSignalSpy writes(&eq, &RVEq::notifyRequestToWrite);
    QSignalSpy lastFrequency(&eq, &RVEq::lastUsedFrequencyChanged);
    QSignalSpy used(&eq, &RVEq::usedBandCountChanged);
    // Moves the write clock away from 0, so that the elapsed time of 0 checked below can only come
    // from the request.
    m_time->advance(5000);
    QVERIFY(eq.addBand(60, 36));

    QCOMPARE(writes.count(), 1);
    QCOMPARE(writes[0][0].toInt(), 1);
    QCOMPARE(writes[0][1].toBool(), true);
    // The spy is the only receiver here, so nothing has released the bands yet and the test has to
    // do it at the end.
    const auto bands = writes[0][2].value<QList<ZrqEqBand*>>();
    QCOMPARE(bands.size(), 8);
    for (int i = 0; i < bands.size(); ++i) {
        QCOMPARE(bands[i]->parent(), static_cast<QObject*>(&eq));
        // Row 0: used, enabled, type 1; the others: type 1 only.
        QCOMPARE(bands[i]->typeByte(), quint8(i == 0 ? 0xC1 : 0x01));
        QCOMPARE(bands[i]->frequency(), quint8(i == 0 ? 60 : 0));
        QCOMPARE(bands[i]->gain(), quint8(i == 0 ? 36 : 0));
        QCOMPARE(bands[i]->qualityFactor(), quint8(0));
    }
    QCOMPARE(eq.selectedBandId(), 0);
    QVERIFY(eq.bandAt(0)->isSelected());
    QCOMPARE(eq.bandAt(0)->displayIndex(), 1);
    QCOMPARE(eq.lastUsedFrequency(), 60);
    QCOMPARE(lastFrequency.count(), 1);
    QCOMPARE(used.count(), 1);
    QCOMPARE(eq.usedBandCount(), 1);
    // The request restarted the write clock.
    QCOMPARE(eq.writeClock().elapsed(), qint64(0));

    // The receiver's deferred deletes leave no band behind.
    for (ZrqEqBand* band : bands)
        band->deleteLater();
    runDeferredDeletes();
    QVERIFY(eq.findChildren<ZrqEqBand*>().isEmpty());
}

void tst_RVEq::fullEditorRefusesBandWithoutWrite()
{
    RVEq eq;
    releaseRequests(eq);
    for (int i = 0; i < 8; ++i)
        QVERIFY(eq.addBand(uchar(10 * i)));
    QVERIFY(eq.isFull());
    // Adding a band selects it, so the selection is moved to row 3 first; a refused band must
    // leave it there.
    eq.selectBand(3);
    QSignalSpy writes(&eq, &RVEq::notifyRequestToWrite);
    QSignalSpy selection(&eq, &RVEq::selectedBandIdChanged);
    QVERIFY(!eq.addBand(5));
    QCOMPARE(writes.count(), 0);
    QCOMPARE(selection.count(), 0);
    QCOMPARE(eq.selectedBandId(), 3);
    // The rows hold 0, 10, 20 and so on up to 70, so a band at 5 could only come from the refused
    // call.
    QVERIFY(!eq.existBandAtFrequency(5));
}

void tst_RVEq::displayOrder_data()
{
    QTest::addColumn<QList<BandValues>>("rows");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("lastUsedFrequency");

    // Empty rows keep their display index (the row index of a new editor).
    QTest::newRow("tie goes to the lower row")
        << QList<BandValues> {{80, 36, 0, 1, 1}, {40, 36, 0, 1, 1}, {80, 36, 0, 1, 1}}
        << QList<int> {2, 1, 3, 3, 4, 5, 6, 7} << 80;
    // All frequencies are 50, so the next values decide. Row 3 has the lowest gain (39) and comes
    // first, whatever its Q and type. Row 2 follows with Q 4, and of the remaining two, row 1 with
    // type 1 precedes row 0 with type 2.
    QTest::newRow("gain, Q, then type break frequency ties")
        << QList<BandValues> {{50, 40, 5, 2, 1}, {50, 40, 5, 1, 1}, {50, 40, 4, 6, 1},
               {50, 39, 9, 9, 1}}
        << QList<int> {4, 3, 2, 1, 4, 5, 6, 7} << 50;
    // Only rows 5 (frequency 30) and 2 (frequency 90) are used, so they get 1 and 2. The empty
    // rows with 10, 5 and 0 are not counted and keep their old indexes, which is why 1 and 2 can
    // look like duplicates or untouched values.
    QTest::newRow("sparse rows, empty rows with lower values")
        << QList<BandValues> {{10, 0, 0, 1, 0}, {5, 0, 0, 1, 0}, {90, 0, 0, 1, 1}, {0, 0, 0, 1, 0},
               {0, 0, 0, 1, 0}, {30, 0, 0, 1, 1}}
        << QList<int> {0, 1, 2, 3, 4, 1, 6, 7} << 90;
    // As a signed 8-bit value 200 would read as -56 and sort first; its expected index of 8 proves
    // an unsigned comparison.
    QTest::newRow("all rows used, frequency above 127 sorts last") << QList<BandValues> {
        {200, 0, 0, 1, 1}, {70, 0, 0, 1, 1}, {60, 0, 0, 1, 1}, {50, 0, 0, 1, 1}, {40, 0, 0, 1, 1},
        {30, 0, 0, 1, 1}, {20, 0, 0, 1, 1},
        {10, 0, 0, 1, 1}} << QList<int> {8, 7, 6, 5, 4, 3, 2, 1} << 200;
    QTest::newRow("no band used") << QList<BandValues> {{50, 0, 0, 1, 0}}
                                  << QList<int> {0, 1, 2, 3, 4, 5, 6, 7} << -1;
}

void tst_RVEq::displayOrder()
{
    QFETCH(QList<BandValues>, rows);
    QFETCH(QList<int>, expected);
    QFETCH(int, lastUsedFrequency);

    RVEq eq;
    QSignalSpy writes(&eq, &RVEq::notifyRequestToWrite);
    QSignalSpy lastChanged(&eq, &RVEq::lastUsedFrequencyChanged);
    fillRows(eq, rows);

    QCOMPARE(displayIndexes(eq), expected);
    QCOMPARE(eq.lastUsedFrequency(), lastUsedFrequency);
    // A new editor already reports -1, so a list without used bands is no change and must not be
    // announced.
    QCOMPARE(lastChanged.count(), lastUsedFrequency == -1 ? 0 : 1);
    QCOMPARE(writes.count(), 0);

    // Ordering again changes nothing and announces nothing.
    eq.orderByFrequency();
    QCOMPARE(displayIndexes(eq), expected);
    QCOMPARE(lastChanged.count(), lastUsedFrequency == -1 ? 0 : 1);

    // The selection walks the display order.
    if (lastUsedFrequency != -1) {
        // Last in display order means highest frequency, so the band selected here must carry the
        // value that lastUsedFrequency reports.
        eq.selectLastUsedBand();
        QCOMPARE(eq.selectedBand()->frequency(), quint8(lastUsedFrequency));
    }
}

void tst_RVEq::replyForOtherChannelIsLeftAlone()
{
    RVEq eq;
    eq.setChannelIndex(0);
    // Well past the hold-off, so that only the channel number can keep the reply out.
    m_time->advance(5000);
    QObject owner;
    const QList<ZrqEqBand*> bands = reply(&owner, {{0xC1, 30, 36, 20}});
    const auto watched = watch(bands);
    QSignalSpy changed(&eq, &RVEq::dataChanged);
    QVERIFY(LogCapture::sync());
    LogCapture::clear();

    // Both the disabled flag and the used band differ from the state of a new editor, so applying
    // either would show in the checks below.
    eq.onEqRead(1, false, bands);
    runDeferredDeletes();

    QCOMPARE(changed.count(), 0);
    QVERIFY(eq.isEnabled());
    QVERIFY(!eq.bandAt(0)->isUsed());
    // The other channel's editor releases them.
    QCOMPARE(aliveCount(watched), 1);
    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(QStringLiteral("[RVEq]")), 0);
}

void tst_RVEq::replyHeldOffWhileEditingOrRecentlyWritten_data()
{
    QTest::addColumn<bool>("editing");
    // Both times are absolute on the manual clock, and -1 means no edit. An edit at 5000 and a
    // reply at 7999 are 2999 ms apart, the last distance at which the reply is dropped; 3000 ms is
    // accepted.
    QTest::addColumn<int>("writeAt");
    QTest::addColumn<int>("replyAt");
    QTest::addColumn<bool>("applied");

    // The write clock starts with the editor, at 0.
    QTest::newRow("new editor, 2999 ms") << false << -1 << 2999 << false;
    QTest::newRow("new editor, 3000 ms") << false << -1 << 3000 << true;
    QTest::newRow("400 ms after an edit") << false << 5000 << 5400 << false;
    QTest::newRow("2999 ms after an edit") << false << 5000 << 7999 << false;
    QTest::newRow("3000 ms after an edit") << false << 5000 << 8000 << true;
    QTest::newRow("editing, long after") << true << -1 << 60000 << false;
}

void tst_RVEq::replyHeldOffWhileEditingOrRecentlyWritten()
{
    QFETCH(bool, editing);
    QFETCH(int, writeAt);
    QFETCH(int, replyAt);
    QFETCH(bool, applied);

    RVEq eq;
    eq.setChannelIndex(1);
    releaseRequests(eq);
    if (writeAt >= 0) {
        m_time->advance(writeAt);
        eq.bandAt(0)->setGain(0); // a write request even unchanged
    }
    eq.setIsEditing(editing);
    // advance takes a distance while replyAt is a point in time: after an edit at 5000, a reply at
    // 8000 moves the clock by 3000; without an edit it moves by the full replyAt.
    m_time->advance(replyAt - m_time->now());

    QObject owner;
    const QList<ZrqEqBand*> bands = reply(&owner, {{0xC4, 30, 36, 20}, {0x81, 10, 0, 0}});
    const auto watched = watch(bands);
    eq.onEqRead(1, true, bands);
    runDeferredDeletes();

    // A discarded reply is released just like an applied one. Only bands addressed to another
    // channel are left to someone else.
    QCOMPARE(aliveCount(watched), 0);
    QCOMPARE(eq.bandAt(0)->isUsed(), applied);
    QCOMPARE(int(eq.bandAt(0)->frequency()), applied ? 30 : 0);
    QCOMPARE(int(eq.bandAt(0)->bandType()), applied ? 4 : 1);
    QCOMPARE(eq.bandAt(0)->isEnabled(), applied);
    QCOMPARE(eq.bandAt(1)->isEnabled(), false);
    QCOMPARE(eq.usedBandCount(), applied ? 2 : 0);
    // Applied replies are ordered: row 1 (frequency 10) first.
    QCOMPARE(eq.bandAt(1)->displayIndex(), 1);
    // Row 0 is what tells the two outcomes apart. Row 1 has index 1 either way: by order when the
    // reply is applied, and as its initial row index when it is not.
    QCOMPARE(eq.bandAt(0)->displayIndex(), applied ? 2 : 0);
    QCOMPARE(eq.lastUsedFrequency(), applied ? 30 : -1);
    QCOMPARE(eq.isEditing(), editing);

    QVERIFY(LogCapture::sync());
    QCOMPARE(LogCapture::count(
                 QStringLiteral("editor under use, reply discarded"), QStringLiteral("[Trace]")),
        applied ? 0 : 1);
}

// Separates the two ways of changing the enabled flag: a device reply updates it silently towards
// the device, while setIsEnabled asks for a write. Writing back what was just read would also
// restart the hold-off.
void tst_RVEq::replyEnabledChangeAsksForNoWrite()
{
    RVEq eq;
    eq.setChannelIndex(0);
    m_time->advance(3000);
    QSignalSpy writes(&eq, &RVEq::notifyRequestToWrite);
    QSignalSpy enabled(&eq, &RVEq::isEnabledChanged);
    QSignalSpy changed(&eq, &RVEq::dataChanged);
    QObject owner;

    // With no bands in the reply, the flag is the only thing that can change.
    eq.onEqRead(0, false, reply(&owner, {}));
    QVERIFY(!eq.isEnabled());
    QCOMPARE(enabled.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(writes.count(), 0);

    // The same flag again announces nothing.
    eq.onEqRead(0, false, reply(&owner, {}));
    QCOMPARE(enabled.count(), 1);

    // The user's change does write.
    releaseRequests(eq);
    eq.setIsEnabled(true);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(writes[0][1].toBool(), true);
    QCOMPARE(enabled.count(), 2);
}

void tst_RVEq::replyShorterOrLongerThanRowsReleasesEveryBand()
{
    RVEq eq;
    eq.setChannelIndex(0);
    fillRows(eq, {{11, 1, 1, 1, 1}, {12, 2, 2, 1, 1}, {13, 3, 3, 1, 1}, {14, 4, 4, 1, 1}});
    m_time->advance(3000);
    QObject owner;

    // Three bands: rows 0 to 2 take them, row 3 keeps its band.
    const QList<ZrqEqBand*> shortReply
        = reply(&owner, {{0x82, 50, 5, 5}, {0x00, 60, 6, 6}, {0xC3, 70, 7, 7}});
    auto watched = watch(shortReply);
    eq.onEqRead(0, true, shortReply);
    runDeferredDeletes();
    QCOMPARE(aliveCount(watched), 0);
    QCOMPARE(int(eq.bandAt(0)->frequency()), 50);
    QCOMPARE(int(eq.bandAt(0)->bandType()), 2);
    QVERIFY(!eq.bandAt(1)->isUsed());
    QVERIFY(eq.bandAt(2)->isEnabled());
    QCOMPARE(int(eq.bandAt(3)->frequency()), 14);
    QVERIFY(eq.bandAt(3)->isUsed());
    // Rows 0 and 2 come from the reply and row 3 was used before. Row 1 was emptied by the packed
    // byte 0x00, although it took the new frequency.
    QCOMPARE(eq.usedBandCount(), 3);
    QCOMPARE(eq.lastUsedFrequency(), 70);

    // Ten bands: the two beyond the rows go too.
    QList<std::array<quint8, 4>> values;
    for (int i = 0; i < 10; ++i)
        values.append({0x81, quint8(20 + i), 0, 0});
    const QList<ZrqEqBand*> longReply = reply(&owner, values);
    watched = watch(longReply);
    // The clock has not moved since the first reply, so this one is accepted only because applying
    // a reply does not restart the write clock.
    eq.onEqRead(0, true, longReply);
    runDeferredDeletes();
    QCOMPARE(aliveCount(watched), 0);
    QVERIFY(eq.isFull());
    // The bands have frequencies 20 to 29. Eight rows take 20 to 27, and the last two bands are
    // released unused.
    QCOMPARE(eq.lastUsedFrequency(), 27);
}

void tst_RVEq::selectionFollowsDisplayOrder()
{
    RVEq eq;
    QSignalSpy selection(&eq, &RVEq::selectedBandIdChanged);
    eq.selectFirstUsedBand();
    // The signal is emitted although the id stays -1, whereas selectNextBand below finds no used
    // band and stays silent.
    QCOMPARE(selection.count(), 1);
    QCOMPARE(eq.selectedBandId(), -1);
    eq.selectNextBand(); // no used band: nothing
    QCOMPARE(selection.count(), 1);

    // Display order is row 1 (20), row 3 (50), row 0 (80), so the steps below visit the ids 1, 3,
    // 0 and then 1 again.
    fillRows(eq, {{80, 0, 0, 1, 1}, {20, 0, 0, 1, 1}, {0, 0, 0, 1, 0}, {50, 0, 0, 1, 1}});
    eq.selectNextBand(); // nothing selected: first in display order
    QCOMPARE(eq.selectedBandId(), 1);
    eq.selectNextBand();
    QCOMPARE(eq.selectedBandId(), 3);
    eq.selectNextBand();
    QCOMPARE(eq.selectedBandId(), 0);
    eq.selectNextBand(); // last wraps to first
    QCOMPARE(eq.selectedBandId(), 1);
    eq.selectLastUsedBand();
    QCOMPARE(eq.selectedBandId(), 0);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(eq.bandAt(i)->isSelected(), i == 0);

    // An empty row can be selected by index; an index outside the rows is ignored.
    eq.selectBand(2);
    QCOMPARE(eq.selectedBandId(), 2);
    selection.clear();
    eq.selectBand(8);
    eq.selectBand(-1);
    QCOMPARE(selection.count(), 0);
    QCOMPARE(eq.selectedBandId(), 2);

    eq.clearSelected();
    QCOMPARE(eq.selectedBandId(), -1);
    QVERIFY(!eq.selectedBand());
    for (int i = 0; i < 8; ++i)
        QVERIFY(!eq.bandAt(i)->isSelected());

    // A row selected on its own becomes the editor's selection.
    eq.bandAt(3)->setIsSelected(true);
    QCOMPARE(eq.selectedBandId(), 3);
    QVERIFY(LogCapture::sync());
    // The channel of this editor was never set, and it is logged as 255.
    QVERIFY(LogCapture::contains(QStringLiteral("Selecting band 2 for channel 255")));
}

void tst_RVEq::removingSelectedRowKeepsItsFlag()
{
    RVEq eq;
    releaseRequests(eq);
    eq.addBand(40);
    eq.addBand(20);
    QCOMPARE(eq.selectedBandId(), 1);
    QSignalSpy writes(&eq, &RVEq::notifyRequestToWrite);
    QSignalSpy selection(&eq, &RVEq::selectedBandIdChanged);

    eq.removeBand(1);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(eq.selectedBandId(), -1);
    QVERIFY(!eq.selectedBand());
    RVEQBand* removed = eq.bandAt(1);
    // Removing a band resets the editor's selection but not the row's own flag, which lasts until
    // another band is selected. Code that needs the current selection has to ask selectedBandId,
    // not the rows.
    QVERIFY(removed->isSelected());
    QVERIFY(!removed->isUsed() && !removed->isEnabled());
    QCOMPARE(int(removed->frequency()), 20); // values stay in the row
    QCOMPARE(eq.lastUsedFrequency(), 40);
    QCOMPARE(eq.bandAt(0)->displayIndex(), 1);

    eq.selectBand(0);
    QVERIFY(!removed->isSelected());

    // An index outside the rows empties nothing but still writes.
    eq.removeBand(9);
    QCOMPARE(writes.count(), 2);
    QCOMPARE(eq.usedBandCount(), 1);
    const auto bands = writes[1][2].value<QList<ZrqEqBand*>>();
    QCOMPARE(bands[0]->typeByte(), quint8(0xC1));

    eq.removeAllBands();
    QCOMPARE(writes.count(), 3);
    QCOMPARE(eq.usedBandCount(), 0);
    QCOMPARE(eq.lastUsedFrequency(), -1);
}

void tst_RVEq::selectNextFromEmptiedRowGoesToFirst()
{
    RVEq eq;
    fillRows(eq, {{10, 0, 0, 1, 1}, {20, 0, 0, 1, 1}, {30, 0, 0, 1, 1}});
    eq.selectBand(2); // display index 3, the last
    // The device empties the selected row: the row keeps display index 3, which no entry
    // follows any more.
    eq.bandAt(2)->updateIsUsed(false);
    eq.bandAt(0)->updateIsUsed(false);
    eq.orderByFrequency();
    QCOMPARE(eq.bandAt(2)->displayIndex(), 3);
    // Unlike removeBand, emptying a row through its update call leaves the editor's selection on
    // it.
    QCOMPARE(eq.selectedBandId(), 2);

    // Row 1 is the only used row left and has display index 1. Nothing comes after index 3, so the
    // step starts over at the first entry instead of staying on the empty row.
    eq.selectNextBand();
    QCOMPARE(eq.selectedBandId(), 1);
}

// A pasted band is written at once, as every band edit is: the next device read does not bring
// the old band back.
void tst_RVEq::bandPasteWritesTheRowInItsPlace()
{
    RVEq eq;
    releaseRequests(eq);
    eq.addBand(60, 30, 12, false, RVEQBand::BandType4);
    eq.addBand(20);
    QSignalSpy hasCopy(&eq, &RVEq::hasCopyChanged);
    QSignalSpy writes(&eq, &RVEq::notifyRequestToWrite);

    eq.pasteBand(3); // no copy yet
    eq.copyBand(-1);
    eq.copyBand(8);
    QVERIFY(!eq.hasCopy());
    QCOMPARE(hasCopy.count(), 0);

    eq.copyBand(0);
    QVERIFY(eq.hasCopy());
    QCOMPARE(hasCopy.count(), 1);
    // Pasting outside the rows asks for no write, in contrast to removeBand, which writes even for
    // such an index.
    eq.pasteBand(8);
    eq.pasteBand(-1);
    QCOMPARE(writes.count(), 0);

    // Onto an empty row: the row holds the band from then on, in its place, and the write
    // clock holds the device's reads off.
    m_time->advance(5000);
    eq.pasteBand(3);
    RVEQBand* pasted = eq.bandAt(3);
    QVERIFY(pasted->isUsed());
    QVERIFY(!pasted->isEnabled());
    QCOMPARE(*pasted, *eq.bandAt(0));
    // Rows 0, 1 and 3 are used. Row 2 stays empty, since a paste goes to the given row and not to
    // the first free one.
    QCOMPARE(eq.usedBandCount(), 3);
    QCOMPARE(writes.count(), 1);
    const QList<ZrqEqBand*> written = writes.last().at(2).value<QList<ZrqEqBand*>>();
    QCOMPARE(written.size(), 8);
    QCOMPARE(written.at(3)->typeByte(), quint8(0x84)); // used, off, type 4
    QCOMPARE(written.at(3)->frequency(), quint8(60));
    QCOMPARE(written.at(3)->gain(), quint8(30));
    QCOMPARE(written.at(3)->qualityFactor(), quint8(12));
    QCOMPARE(written.at(1)->frequency(), quint8(20));
    QCOMPARE(eq.writeClock().elapsed(), qint64(0));

    // Onto a used row: the display order follows (20 Hz was first; the equal bands keep row
    // order).
    eq.pasteBand(1);
    QCOMPARE(writes.count(), 2);
    QCOMPARE(writes.last().at(2).value<QList<ZrqEqBand*>>().at(1)->frequency(), quint8(60));
    // Rows 0, 1 and 3 now hold equal bands and get 1, 2 and 3 in row order. The 2 in third place
    // belongs to the empty row 2, which still has its initial index.
    QCOMPARE(displayIndexes(eq).mid(0, 4), QList<int>({1, 2, 2, 3}));
    QCOMPARE(eq.lastUsedFrequency(), 60);

    eq.clearCopyBand();
    eq.clearCopyBand();
    QVERIFY(!eq.hasCopy());
    // One signal comes from copyBand and one from each clearCopyBand: the second clear is
    // announced although there was no copy left.
    QCOMPARE(hasCopy.count(), 3);
    eq.pasteBand(2);
    QCOMPARE(writes.count(), 2);
}

void tst_RVEq::moreOpenRelaysAndIndex()
{
    RVEq eq;
    releaseRequests(eq);
    eq.addBand(60);
    eq.addBand(20);
    eq.bandAt(5)->setIsMoreOpen(true); // an empty row keeps its panel
    QSignalSpy moreOpenIndex(&eq, &RVEq::moreOpenIndexChanged);
    QSignalSpy hasMoreOpen(&eq, &RVEq::hasMoreOpenChanged);

    eq.setIsMoreOpen(0, true);
    QVERIFY(eq.bandAt(0)->isMoreOpen());
    QVERIFY(eq.bandAt(5)->isMoreOpen());
    // The index is a place on display counted from 1, not a row number. Row 5 is open too but
    // empty, so it does not count.
    QCOMPARE(eq.moreOpenIndex(), 2); // row 0 is second by frequency
    QCOMPARE(moreOpenIndex.count(), 1);
    QCOMPARE(hasMoreOpen.count(), 1);

    // Had the index not been rejected, a panel could have closed; row 0 must still be open.
    eq.setIsMoreOpen(8, false);
    QVERIFY(eq.bandAt(0)->isMoreOpen());
    eq.clearMoreOpen();
    QVERIFY(!eq.hasMoreOpen());
    QCOMPARE(eq.moreOpenIndex(), -1);

    // A used row's change relays count, fullness, panel and index, in that order.
    QStringList order;
    for (auto signal : {&RVEq::usedBandCountChanged, &RVEq::isFullChanged,
             &RVEq::hasMoreOpenChanged, &RVEq::moreOpenIndexChanged}) {
        connect(&eq, signal, this, [&order, signal] {
            order << (signal == &RVEq::usedBandCountChanged ? "used"
                    : signal == &RVEq::isFullChanged        ? "full"
                    : signal == &RVEq::hasMoreOpenChanged   ? "hasMoreOpen"
                                                            : "moreOpenIndex");
        });
    }
    // This makes three used rows out of eight, so the editor is no fuller than before, yet
    // isFullChanged is expected: the signals relay the row's change without comparing results.
    eq.bandAt(4)->updateIsUsed(true);
    QCOMPARE(order, QStringList({"used", "full", "hasMoreOpen", "moreOpenIndex"}));
}

// Changing the row count replaces all rows with empty ones, so everything that refers to rows has
// to be rebuilt or survive on its own: the display order, the signal connections, the selection
// and the copied band.
void tst_RVEq::maxBandCountRebuildsRowsAndDisplayOrder()
{
    RVEq eq;
    releaseRequests(eq);
    // Watches the list model through each rebuild below and reports a broken model contract as a
    // test failure.
    QAbstractItemModelTester tester(
        eq.bandListModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    eq.addBand(60);
    eq.addBand(20);
    eq.addBand(40);
    eq.copyBand(1);
    QSignalSpy count(&eq, &RVEq::maxBandCountChanged);
    QSignalSpy lastChanged(&eq, &RVEq::lastUsedFrequencyChanged);

    eq.setMaxBandCount(8);
    QCOMPARE(count.count(), 0);

    eq.setMaxBandCount(4);
    // Before the display order was rebuilt with the rows, these read the deleted rows.
    eq.selectNextBand();
    QCOMPARE(eq.selectedBandId(), 2); // the selection stays, with nothing to step to
    QCOMPARE(count.count(), 1);
    QCOMPARE(eq.bandListModel()->count(), 4);
    QCOMPARE(eq.usedBandCount(), 0);
    QCOMPARE(eq.lastUsedFrequency(), -1);
    QCOMPARE(lastChanged.count(), 1);
    QVERIFY(eq.hasCopy());
    eq.selectLastUsedBand();
    QCOMPARE(eq.selectedBandId(), -1);
    eq.selectFirstUsedBand();
    QCOMPARE(eq.selectedBandId(), -1);

    // The new rows are wired as the first ones.
    QSignalSpy writes(&eq, &RVEq::notifyRequestToWrite);
    QSignalSpy used(&eq, &RVEq::usedBandCountChanged);
    eq.pasteBand(3);
    QCOMPARE(used.count(), 1);
    eq.bandAt(3)->setGain(7);
    // One write comes from the paste and one from setGain, which shows that edits of a replacement
    // row still reach the editor.
    QCOMPARE(writes.count(), 2);
    for (const QList<QVariant>& write : writes)
        QCOMPARE(write.at(2).value<QList<ZrqEqBand*>>().size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(eq.bandAt(i)->deviceIndex(), i);
    QVERIFY(!eq.bandAt(4));
    eq.orderByFrequency();
    eq.selectNextBand();
    QCOMPARE(eq.selectedBandId(), 3);

    eq.setMaxBandCount(10);
    QCOMPARE(eq.bandListModel()->count(), 10);
    eq.selectNextBand();
    eq.selectLastUsedBand();
    // Growing discards the rows just as shrinking does: the band pasted into row 3 is gone, so
    // there is no last used band to select.
    QCOMPARE(eq.selectedBandId(), -1);
}

void tst_RVEq::copyAndEqualityCompareUsedRowsByPosition()
{
    RVEq source;
    source.setChannelIndex(1);
    releaseRequests(source);
    source.addBand(40, 30, 10, true, RVEQBand::BandType2);
    source.addBand(80, 20);
    source.bandAt(5)->updateFrequency(99); // an empty row's values
    source.copyBand(0);
    // Set so that the copy can be seen not to take it over.
    source.setIsEditing(true);

    RVEq copy(source, nullptr);
    QVERIFY(!copy.parent());
    QVERIFY(copy == source);
    QCOMPARE(int(copy.channelIndex()), 1);
    QCOMPARE(copy.selectedBandId(), 1);
    QCOMPARE(copy.lastUsedFrequency(), 80);
    QVERIFY(!copy.isEditing());
    QVERIFY(copy.hasCopy());
    QCOMPARE(*copy.copiedBand(), *source.copiedBand());
    QCOMPARE(int(copy.bandAt(5)->frequency()), 99);

    // Empty rows, enabled flags of rows and the display order do not count.
    copy.bandAt(5)->updateFrequency(1);
    copy.bandAt(0)->updateIsEnabled(false);
    QVERIFY(copy == source);
    // Rows compare by position.
    RVEq swapped;
    fillRows(swapped, {{80, 20, 0, 1, 1}, {40, 30, 10, 2, 1}});
    QVERIFY(swapped != source);
    // A used row against an empty one with the same values differs in count.
    copy.bandAt(5)->updateIsUsed(true);
    QVERIFY(copy != source);
    // Each difference is undone before the next one is made, so that every comparison depends on a
    // single change.
    copy.bandAt(5)->updateIsUsed(false);
    copy.bandAt(1)->updateGain(21);
    QVERIFY(copy != source);
    copy.bandAt(1)->updateGain(20);
    // The editor's own enabled flag counts in the comparison, although those of its rows do not.
    source.setIsEnabled(false);
    QVERIFY(copy != source);

    // Assignment copies only when they differ.
    QSignalSpy writes(&copy, &RVEq::notifyRequestToWrite);
    // Takes over the changed enabled flag without asking for a write, which setIsEnabled would do.
    copy = source;
    QVERIFY(copy == source);
    QVERIFY(!copy.isEnabled());
    QCOMPARE(writes.count(), 0);

    // A null source only warns.
    QTest::ignoreMessage(QtWarningMsg, "RVEq, copyFrom: Pointer for copy is NULL.");
    copy.copyFrom(nullptr);
    QVERIFY(copy == source);

    // The copying constructor takes the source's parent by default.
    QObject owner;
    // Neither editor needs a delete: owner has both as children and destroys them at the end of
    // the test.
    auto* child = new RVEq(&owner);
    auto* sibling = new RVEq(*child);
    QCOMPARE(sibling->parent(), &owner);
}

// Copying from an editor with a different row count first adopts that count, which rebuilds the
// rows, and then fills them. The selection is copied with them, but the display order is not.
void tst_RVEq::copyFromAnotherRowCountTakesIt()
{
    RVEq four;
    four.setMaxBandCount(4);
    releaseRequests(four);
    four.addBand(30);

    RVEq eight;
    fillRows(eight, {{30, 0, 0, 1, 1}});
    eight.selectLastUsedBand();
    QVERIFY(eight != four); // row counts differ
    QVERIFY(four != eight);

    QSignalSpy count(&eight, &RVEq::maxBandCountChanged);
    eight.copyFrom(&four);
    QCOMPARE(count.count(), 1);
    QCOMPARE(eight.maxBandCount(), 4);
    QCOMPARE(eight.bandListModel()->count(), 4);
    QVERIFY(eight == four);
    QCOMPARE(eight.selectedBandId(), 0);
    // Its display order was rebuilt empty with the rows and is not copied: nothing to step to.
    eight.selectNextBand();
    QCOMPARE(eight.selectedBandId(), 0);
    // After such a copy the order has to be built again before the selection calls can find the
    // used rows.
    eight.orderByFrequency();
    eight.selectLastUsedBand();
    QCOMPARE(eight.selectedBandId(), 0);
    QVERIFY(eight.bandAt(0)->isSelected());
}

QTEST_MAIN(tst_RVEq)
#include "tst_rveq.moc"
