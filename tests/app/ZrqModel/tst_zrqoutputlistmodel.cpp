/*
 * Checks how ZrqOutputListModel passes an edit on to its ZrqOutputItem rows: which outputs change,
 * to what value, and which of them ask for a device write. init() builds a fresh list of three
 * outputs with a QAbstractItemModelTester watching it, and cleanup() takes both down, so no list
 * state passes from one data row to the next. The table-driven link test seeds the outputs
 * directly, attaches signal spies, makes one edit through the list, then compares values and spy
 * counts. The remaining tests cover row indexes outside the list, settings that ignore the link,
 * the unit of measure and the selection.
 */
#include "ModelTestSupport.h"
#include "ZrqOutputItem.h"
#include "ZrqOutputListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Values = QList<int>;
using Flags = QList<bool>;

namespace {

// The linked settings: how to edit through the list, read an output, seed it and spot its
// write request.
enum class Setting { Gain, Delay, Ratio, Threshold };

// Routes an int from the data table to the matching list setter. The casts narrow it, so table
// values must fit: up to 255 for gain, ratio and threshold, up to 65535 for delay.
void editThroughList(ZrqOutputListModel& list, Setting setting, int row, int value)
{
    switch (setting) {
    case Setting::Gain:
        list.setGain(row, uchar(value));
        break;
    case Setting::Delay:
        list.setDelay(row, ushort(value));
        break;
    case Setting::Ratio:
        list.setCompressorRatio(row, uchar(value));
        break;
    case Setting::Threshold:
        list.setCompressorThreshold(row, uchar(value));
        break;
    }
}

int valueOf(const ZrqOutputItem& output, Setting setting)
{
    switch (setting) {
    case Setting::Gain:
        return output.gain();
    case Setting::Delay:
        return output.delay();
    case Setting::Ratio:
        return output.compressionRatio();
    case Setting::Threshold:
        return output.compressionThreshold();
    }
    // Reached just for a value outside the enumeration; -1 cannot equal an expected setting, since
    // the tables hold none below 0.
    return -1;
}

// Writes straight into one output through its update methods, going round the list, so the link
// mode under test plays no part in the starting values.
void seed(ZrqOutputItem& output, Setting setting, int value)
{
    switch (setting) {
    case Setting::Gain:
        output.updateGain(uchar(value));
        break;
    case Setting::Delay:
        output.updateDelay(ushort(value));
        break;
    case Setting::Ratio:
        output.updateCompressionRatio(uchar(value));
        break;
    case Setting::Threshold:
        output.updateCompressionThreshold(uchar(value));
        break;
    }
}

std::unique_ptr<QSignalSpy> writeSpy(ZrqOutputItem* output, Setting setting)
{
    switch (setting) {
    case Setting::Gain:
        return std::make_unique<QSignalSpy>(output, &ZrqOutputItem::notifyRequestToWriteGain);
    case Setting::Delay:
        return std::make_unique<QSignalSpy>(output, &ZrqOutputItem::notifyRequestToWriteDelay);
    // Ratio and threshold share one compressor write request, so a spy on it counts edits of
    // either.
    default:
        return std::make_unique<QSignalSpy>(output, &ZrqOutputItem::notifyRequestToWriteCompressor);
    }
}

} // namespace

// QTest::addColumn and QFETCH carry values in a QVariant, which needs the enum declared as a
// metatype. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setting)

class tst_ZrqOutputListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linkedEditsFollowTheLinkMode_data();
    void linkedEditsFollowTheLinkMode();
    void indexOutsideTheRowsChangesNothing_data();
    void indexOutsideTheRowsChangesNothing();
    void perRowEditsReachOnlyTheirRow();
    void unitGoesToEveryRowAndSelectionToExactlyOne();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ZrqOutputListModel> m_list;
    // Declared after m_list so that it is destroyed first; it must not outlive the model it
    // watches.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Plain pointers to the rows of the current list, where m_outputs[i] is both row i and channel
    // i. They are refilled for each test, and nothing here deletes them.
    QList<ZrqOutputItem*> m_outputs;
};

void tst_ZrqOutputListModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Test mode sends QStandardPaths to separate test locations, so a run leaves the user's own
    // settings and data alone.
    QStandardPaths::setTestModeEnabled(true);
    routeLogsTo(m_dir);
}

void tst_ZrqOutputListModel::init()
{
    m_list = std::make_unique<ZrqOutputListModel>();
    // In QtTest mode a broken model rule is reported as a failure of the running test, so the
    // other tests check the model's signals as a side effect.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The pointers left from the previous test belong to a list that cleanup() has already reset.
    m_outputs.clear();
    for (int channel = 0; channel < 3; ++channel) {
        m_outputs << new ZrqOutputItem(channel);
        m_list->appendRow(m_outputs.last());
    }
}

void tst_ZrqOutputListModel::cleanup()
{
    // The tester goes before the model because it is attached to it.
    m_tester.reset();
    m_list.reset();
}

// One table row is one edit: `before`, `linked`, `after` and `writes` hold an entry per output,
// while `row` and `value` describe the edit itself. `writes` counts write requests, so it also
// shows which outputs were left alone.
void tst_ZrqOutputListModel::linkedEditsFollowTheLinkMode_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<Values>("before");
    QTest::addColumn<Flags>("linked");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("value");
    QTest::addColumn<Values>("after");
    QTest::addColumn<Values>("writes");

    const Flags ends = {true, false, true};
    const Flags firstTwo = {true, true, false};
    const Flags all = {true, true, true};
    const Flags lastTwo = {false, true, true};

    // The edit moves row 0 from 10 to 20, a step of +10. Row 2 would go from 70 to 80 and stops at
    // 72; row 1 is not linked and keeps 40.
    QTest::newRow("gain relative, clamped at 72")
        << Setting::Gain << false << Values {10, 40, 70} << ends << 0 << 20 << Values {20, 40, 72}
        << Values {1, 0, 1};
    QTest::newRow("gain relative, clamped at 0")
        << Setting::Gain << false << Values {30, 40, 5} << ends << 0 << 10 << Values {10, 40, 0}
        << Values {1, 0, 1};
    // Row 1 is linked and would get +10, but it already sits at 72. Its value does not change, so
    // no write is expected for it.
    QTest::newRow("gain relative, peer already at its bound")
        << Setting::Gain << false << Values {10, 72, 30} << firstTwo << 0 << 20
        << Values {20, 72, 30} << Values {1, 0, 0};
    QTest::newRow("gain absolute") << Setting::Gain << true << Values {10, 20, 30} << firstTwo << 1
                                   << 36 << Values {36, 36, 30} << Values {1, 1, 0};
    // Row 0 already holds 36 and sends nothing, yet the linked rows still take 36. Returning early
    // on an unchanged edited row would break this.
    QTest::newRow("gain absolute, same value still propagates")
        << Setting::Gain << true << Values {36, 10, 20} << all << 0 << 36 << Values {36, 36, 36}
        << Values {0, 1, 1};
    // The step is 36 - 36 = 0, so in relative mode the peers have nothing to add.
    QTest::newRow("gain relative, same value moves nothing")
        << Setting::Gain << false << Values {36, 10, 20} << all << 0 << 36 << Values {36, 10, 20}
        << Values {0, 0, 0};
    // The edited row is outside the link, so rows 1 and 2 stay put although they are linked to one
    // another.
    QTest::newRow("gain on an unlinked output")
        << Setting::Gain << true << Values {10, 20, 30} << lastTwo << 0 << 15 << Values {15, 20, 30}
        << Values {1, 0, 0};
    // The step is -100: row 1 goes from 50 to 0 rather than below it, which an unsigned delay
    // could not hold.
    QTest::newRow("delay relative, clamped at 0")
        << Setting::Delay << false << Values {100, 50, 0} << firstTwo << 0 << 0 << Values {0, 0, 0}
        << Values {1, 1, 0};
    // A rise takes a delay to the views' last row (2280, 190 ms) at most; one the device holds
    // above it stays where it is, and a fall lowers it.
    QTest::newRow("delay relative, raised to 2280 at most")
        << Setting::Delay << false << Values {2000, 2200, 7} << firstTwo << 0 << 2200
        << Values {2200, 2280, 7} << Values {1, 1, 0};
    // The step is +180, but row 2 already stands at the 2280 limit, so it neither moves nor
    // writes.
    QTest::newRow("delay relative, 170 and 190 ms, 185 typed")
        << Setting::Delay << false << Values {2040, 0, 2280} << ends << 0 << 2220
        << Values {2220, 0, 2280} << Values {1, 0, 0};
    QTest::newRow("delay relative, a rise leaves a peer above 2280")
        << Setting::Delay << false << Values {2000, 2300, 7} << firstTwo << 0 << 2200
        << Values {2200, 2300, 7} << Values {1, 0, 0};
    QTest::newRow("delay relative, a rise leaves a peer at 2400")
        << Setting::Delay << false << Values {2400, 100, 2000} << ends << 2 << 2001
        << Values {2400, 100, 2001} << Values {0, 0, 1};
    // The step is -100, and 2400 becomes 2300. That is still above 2280: the limit applies to
    // rises and must not pull a falling delay down to it.
    QTest::newRow("delay relative, a fall lowers a peer at 2400")
        << Setting::Delay << false << Values {2400, 100, 2280} << ends << 2 << 2180
        << Values {2300, 100, 2180} << Values {1, 0, 1};
    QTest::newRow("delay absolute, a peer at 2400 takes the value")
        << Setting::Delay << true << Values {2400, 100, 2280} << ends << 2 << 2280
        << Values {2280, 100, 2280} << Values {1, 0, 0};
    QTest::newRow("delay relative, large move")
        << Setting::Delay << false << Values {0, 100, 2400} << ends << 0 << 2280
        << Values {2280, 100, 2400} << Values {1, 0, 0};
    QTest::newRow("delay absolute") << Setting::Delay << true << Values {100, 200, 300} << ends << 2
                                    << 1000 << Values {1000, 200, 1000} << Values {1, 0, 1};
    QTest::newRow("delay on an unlinked output")
        << Setting::Delay << false << Values {100, 200, 300} << lastTwo << 0 << 150
        << Values {150, 200, 300} << Values {1, 0, 0};
    // The relative mode does not apply to the compressor settings: a step of +4 would give 6 and 7
    // in rows 1 and 2, but both take the 5 itself.
    QTest::newRow("ratio copied in relative mode")
        << Setting::Ratio << false << Values {1, 2, 3} << all << 0 << 5 << Values {5, 5, 5}
        << Values {1, 1, 1};
    QTest::newRow("ratio on an unlinked output")
        << Setting::Ratio << false << Values {1, 2, 3} << lastTwo << 0 << 5 << Values {5, 2, 3}
        << Values {1, 0, 0};
    // A step of +10 would take row 2 from 18 to 28; the expected 40 shows a plain copy.
    QTest::newRow("threshold copied in relative mode")
        << Setting::Threshold << false << Values {18, 30, 18} << lastTwo << 1 << 40
        << Values {18, 40, 40} << Values {0, 1, 1};
    QTest::newRow("threshold, same value still copied")
        << Setting::Threshold << false << Values {40, 30, 18} << all << 0 << 40
        << Values {40, 40, 40} << Values {0, 1, 1};
}

void tst_ZrqOutputListModel::linkedEditsFollowTheLinkMode()
{
    QFETCH(Setting, setting);
    QFETCH(bool, absolute);
    QFETCH(Values, before);
    QFETCH(Flags, linked);
    QFETCH(int, row);
    QFETCH(int, value);
    QFETCH(Values, after);
    QFETCH(Values, writes);

    m_list->setIsAbsoluteLink(absolute);
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 3; ++i) {
        seed(*m_outputs[i], setting, before[i]);
        m_outputs[i]->setIsLinked(linked[i]);
        // Attached after the output is seeded and linked, so the count covers what the edit causes
        // and not the preparation.
        spies.push_back(writeSpy(m_outputs[i], setting));
    }

    editThroughList(*m_list, setting, row, value);

    for (int i = 0; i < 3; ++i) {
        // The output's index is the failure message, since one table row checks three outputs.
        QVERIFY2(valueOf(*m_outputs[i], setting) == after[i], qPrintable(QString::number(i)));
        QVERIFY2(spies[size_t(i)]->count() == writes[i], qPrintable(QString::number(i)));
    }
}

void tst_ZrqOutputListModel::indexOutsideTheRowsChangesNothing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("operation");

    // The position of a name is the `operation` number that the switch in the test body goes by;
    // the order here and the case labels there must change together.
    const char* const operations[] = {"setGain", "setDelay", "setCompressorThreshold",
        "setCompressorRatio", "setIsLinked", "setSpeakerVariant", "setSpeakerName"};
    for (int operation = 0; operation < 7; ++operation) {
        QTest::addRow("%s, row 5", operations[operation]) << 5 << operation;
        QTest::addRow("%s, row -1", operations[operation]) << -1 << operation;
    }
}

void tst_ZrqOutputListModel::indexOutsideTheRowsChangesNothing()
{
    QFETCH(int, row);
    QFETCH(int, operation);

    for (ZrqOutputItem* output : qAsConst(m_outputs)) {
        // Gives the outputs known values that differ from what the calls below pass (gain 20, link
        // off), so a call that reached a row would show.
        output->updateGain(10);
        output->setIsLinked(true);
    }
    QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
    std::vector<std::unique_ptr<QSignalSpy>> writes;
    for (ZrqOutputItem* output : qAsConst(m_outputs)) {
        // The signals can share one braced list because their member pointers have the same type;
        // a signal with another signature would not compile here.
        for (auto signal :
            {&ZrqOutputItem::notifyRequestToWriteGain, &ZrqOutputItem::notifyRequestToWriteDelay,
                &ZrqOutputItem::notifyRequestToWriteCompressor,
                &ZrqOutputItem::notifyRequestToWriteSpeakerVariant,
                &ZrqOutputItem::notifyRequestToWriteSpeakerPreset})
            writes.push_back(std::make_unique<QSignalSpy>(output, signal));
    }

    // The expected critical message is part of the check: QtTest fails the test if it does not
    // appear, so each setter has to go through the row lookup that reports the bad index.
    QTest::ignoreMessage(QtCriticalMsg,
        qPrintable(
            QStringLiteral("ListModel, at: Row, index out of bounds: row[%1] count[3]").arg(row)));
    switch (operation) {
    case 0:
        m_list->setGain(row, 20);
        break;
    case 1:
        m_list->setDelay(row, 20);
        break;
    case 2:
        m_list->setCompressorThreshold(row, 20);
        break;
    case 3:
        m_list->setCompressorRatio(row, 20);
        break;
    case 4:
        m_list->setIsLinked(row, false);
        break;
    case 5:
        m_list->setSpeakerVariant(row, 2);
        break;
    case 6:
        m_list->setSpeakerName(row, "S");
        break;
    }

    QCOMPARE(changed.count(), 0);
    for (const auto& spy : writes)
        QCOMPARE(spy->count(), 0);
    for (ZrqOutputItem* output : qAsConst(m_outputs)) {
        QCOMPARE(output->gain(), uchar(10));
        QVERIFY(output->isLinked());
    }
}

void tst_ZrqOutputListModel::perRowEditsReachOnlyTheirRow()
{
    // With the three outputs linked, an edit that followed the link would reach rows 0 and 2 as
    // well.
    for (ZrqOutputItem* output : qAsConst(m_outputs))
        output->setIsLinked(true);
    QSignalSpy variant0(m_outputs[0], &ZrqOutputItem::notifyRequestToWriteSpeakerVariant);
    QSignalSpy variant1(m_outputs[1], &ZrqOutputItem::notifyRequestToWriteSpeakerVariant);
    QSignalSpy preset1(m_outputs[1], &ZrqOutputItem::notifyRequestToWriteSpeakerPreset);
    QSignalSpy preset2(m_outputs[2], &ZrqOutputItem::notifyRequestToWriteSpeakerPreset);

    m_list->setSpeakerVariant(1, 0); // unchanged, still written
    m_list->setSpeakerName(1, "P07");
    m_list->setIsLinked(2, false);

    QCOMPARE(variant0.count(), 0);
    QCOMPARE(variant1.count(), 1);
    QCOMPARE(preset1.count(), 1);
    QCOMPARE(preset2.count(), 0);
    QCOMPARE(m_outputs[1]->speakerId(), QStringLiteral("P07"));
    // Row 0 keeps the blank id of three spaces it started with, so the name given to row 1 was not
    // copied over the link.
    QCOMPARE(m_outputs[0]->speakerId(), QStringLiteral("   "));
    QVERIFY(m_outputs[0]->isLinked());
    QVERIFY(!m_outputs[2]->isLinked());
}

void tst_ZrqOutputListModel::unitGoesToEveryRowAndSelectionToExactlyOne()
{
    m_list->setUnitOfMeasure(2);
    for (ZrqOutputItem* output : qAsConst(m_outputs))
        QCOMPARE(output->delayUnitOfMeasureIndex(), 2);

    // Selecting goes through the items' own isSelectedChanged signal; the zero count at the end
    // shows that the model announces no row change for it.
    QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy selected1(m_outputs[1], &ZrqOutputItem::isSelectedChanged);
    m_list->setSelectedChannelIndex(1);
    QCOMPARE(selected1.count(), 1);
    QVERIFY(!m_outputs[0]->isSelected());
    QVERIFY(m_outputs[1]->isSelected());
    QVERIFY(!m_outputs[2]->isSelected());

    m_list->setSelectedChannelIndex(2);
    QVERIFY(!m_outputs[1]->isSelected());
    QVERIFY(m_outputs[2]->isSelected());

    // Index 7 matches no output, so the call clears the selection instead of keeping the last one.
    m_list->setSelectedChannelIndex(7);
    for (ZrqOutputItem* output : qAsConst(m_outputs))
        QVERIFY(!output->isSelected());
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(tst_ZrqOutputListModel)
#include "tst_zrqoutputlistmodel.moc"
