/*
 * Exercises RVEQBand, an equaliser band that is both a QObject with change signals and a row of a
 * list model, and checks its role data, signal order, Q range rule, copying, ordering and effect
 * on RVEQBandListModel. The data-driven tests carry their operation as a BandAction column, built
 * by call() or a small lambda, and run it on a fresh band. Where the order of signals matters, a
 * BandSignalLog is attached after the band is prepared, and its list of names is compared whole,
 * so a missing, extra or misplaced signal fails. Expected values are raw byte codes and role
 * numbers, which ties the tests to the numbering of the class.
 */
#include "ModelTestSupport.h"
#include "RVEQBand.h"
#include "RVEQBandListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <utility>

using BandAction = std::function<void(RVEQBand&)>;
// Test data columns are stored through QMetaType, so addColumn and QFETCH need this type declared;
// the macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(BandAction)

namespace {

// Every signal of a band in order, by name; the row's notifier echoes (role 257) are left out.
// The band's own refresh of the row runs before any later receiver of a change signal.
struct BandSignalLog
{
    // Connects after the band is constructed, so slots the band connected to itself in its
    // constructor run first. The lambdas capture this, so the log has to stay where it was built;
    // declare it after the band, so that it goes first and takes its connections with it.
    explicit BandSignalLog(RVEQBand* band)
    {
        // The names are plain strings because the expected lists are written by hand. A signal
        // missing from this table would go unseen, so a new signal of the band needs an entry
        // here.
        const std::pair<const char*, void (RVEQBand::*)()> bandSignals[] = {
            {"idChanged", &RVEQBand::idChanged},
            {"displayIndexChanged", &RVEQBand::displayIndexChanged},
            {"frequencyChanged", &RVEQBand::frequencyChanged},
            {"gainChanged", &RVEQBand::gainChanged},
            {"qualityFactorChanged", &RVEQBand::qualityFactorChanged},
            {"bandTypeChanged", &RVEQBand::bandTypeChanged},
            {"isEnabledChanged", &RVEQBand::isEnabledChanged},
            {"isMoreOpenChanged", &RVEQBand::isMoreOpenChanged},
            {"isSelectedChanged", &RVEQBand::isSelectedChanged},
            {"isUsedChanged", &RVEQBand::isUsedChanged},
            {"isUsedStringChanged", &RVEQBand::isUsedStringChanged},
            {"notifyRequestToWrite", &RVEQBand::notifyRequestToWrite},
        };
        for (const auto& signal : bandSignals) {
            const QString name = QString::fromLatin1(signal.first);
            QObject::connect(band, signal.second, &context, [this, name] { events << name; });
        }
        // A negative role stands for a refresh of all roles and is logged as bare dataChanged. A
        // refresh of one role keeps its number, such as dataChanged(260), so it cannot pass for a
        // full refresh.
        QObject::connect(band, qOverload<int>(&ListItem::dataChanged), &context, [this](int role) {
            if (role != ListItem::NotifierRole)
                events << (role < 0 ? QStringLiteral("dataChanged")
                                    : QStringLiteral("dataChanged(%1)").arg(role));
        });
    }

    // Context object of the connections: its destruction disconnects the lambdas, so none can
    // write to events once the log is gone.
    QObject context;
    QStringList events;
};

// Wraps a one-argument method and its value into an action to run later on any band. Arg is
// deduced from the method and Value from the literal, so an int such as 30 can be given for a
// parameter of another type; the cast Arg(value) converts it at the call.
template<typename Arg, typename Value>
BandAction call(void (RVEQBand::*operation)(Arg), Value value)
{
    return [operation, value](RVEQBand& band) { (band.*operation)(Arg(value)); };
}

} // namespace

// Qt Test runs initTestCase first, then the other private slots in order of declaration. A slot
// ending in _data is not a test itself: it fills the table for the slot of the same name without
// the ending, so both must be renamed together.
class tst_RVEQBand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rolesGiveNamesAndValues_data();
    void rolesGiveNamesAndValues();
    void idAndUnknownRoles();
    void setAsksForWriteUpdateNever_data();
    void setAsksForWriteUpdateNever();
    void bandTypeBringsQIntoItsRangeInOneWrite_data();
    void bandTypeBringsQIntoItsRangeInOneWrite();
    void copyValuesTakesValuesOnlyWithoutWrite();
    void bandsCompareByFrequencyGainQThenType();
    void listRefreshesRowOnEveryShownChange();

private:
    // A member rather than a local of initTestCase, so the directory stays on disk until the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

void tst_RVEQBand::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the remaining tests.
    QVERIFY(m_dir.isValid());
    // Switches standard paths to test locations, so the user's real settings and data directories
    // are not used; it has to come before anything asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    routeLogsTo(m_dir);
}

// One row for each role from 0x101 to 0x10C, twelve in all, matching the size checked in the test.
// A new role needs a row here and a higher count there.
void tst_RVEQBand::rolesGiveNamesAndValues_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");

    // Row 3 with frequency 30, gain 36, Q 20, type 4, enabled, used, open and selected.
    QTest::newRow("id") << 0x101 << QByteArray("id") << QVariant(QStringLiteral("3"));
    // Device index 3 and display index 2 differ on purpose, so a role that returned the wrong one
    // would fail.
    QTest::newRow("deviceIndex") << 0x102 << QByteArray("deviceIndex") << QVariant(3);
    QTest::newRow("displayIndex") << 0x103 << QByteArray("displayIndex") << QVariant(2);
    QTest::newRow("frequency") << 0x104 << QByteArray("frequency") << QVariant(30);
    QTest::newRow("gain") << 0x105 << QByteArray("gain") << QVariant(36);
    QTest::newRow("qualityFactor") << 0x106 << QByteArray("qualityFactor") << QVariant(20);
    QTest::newRow("bandType") << 0x107 << QByteArray("bandType") << QVariant(4);
    QTest::newRow("isEnabled") << 0x108 << QByteArray("isEnabled") << QVariant(true);
    QTest::newRow("isMoreOpen") << 0x109 << QByteArray("isMoreOpen") << QVariant(true);
    QTest::newRow("isSelected") << 0x10A << QByteArray("isSelected") << QVariant(true);
    QTest::newRow("isUsed") << 0x10B << QByteArray("isUsed") << QVariant(true);
    QTest::newRow("isUsedString") << 0x10C << QByteArray("isUsedString")
                                  << QVariant(QStringLiteral("true"));
}

void tst_RVEQBand::rolesGiveNamesAndValues()
{
    QFETCH(int, role);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);

    // No parent: the band lives on the stack and is set up anew for each row of the table.
    RVEQBand band(3, nullptr);
    band.updateDisplayIndex(2);
    band.updateFrequency(30);
    band.updateGain(36);
    band.updateQualityFactor(20);
    band.updateBandType(4);
    band.updateIsEnabled(true);
    band.updateIsUsed(true);
    band.setIsMoreOpen(true);
    band.setIsSelected(true);

    QCOMPARE(band.roleNames().size(), 12);
    QCOMPARE(band.roleNames().value(role), name);
    // Types are compared first because QVariant equality converts between number types: a byte of
    // 30 would equal an int of 30 and the next check alone would pass.
    QCOMPARE(band.data(role).userType(), value.userType());
    QCOMPARE(band.data(role), value);
    // The QML property of the same name reads the same value.
    QCOMPARE(band.property(name.constData()), value);
}

void tst_RVEQBand::idAndUnknownRoles()
{
    const RVEQBand row(3, nullptr);
    QCOMPARE(row.id(), QStringLiteral("3"));
    // Until updateDisplayIndex is called, the display index equals the index given to the
    // constructor.
    QCOMPARE(row.displayIndex(), 3);
    QCOMPARE(row.data(0x10C), QVariant(QStringLiteral("false")));
    // 0x100 and 0x10D lie just outside the known range 0x101 to 0x10C, and 0 is Qt::DisplayRole;
    // each must give an invalid QVariant, not a default value.
    for (int unknown : {0, 0x100, 0x10D, ListItem::NotifierRole - 1})
        QVERIFY(!row.data(unknown).isValid());
    QVERIFY(!row.roleNames().values().contains("notifierInt"));

    // A default-constructed band has index -1 but the full set of role names, so role names can be
    // had without a real row.
    const RVEQBand prototype;
    QCOMPARE(prototype.id(), QStringLiteral("-1"));
    QCOMPARE(prototype.deviceIndex(), -1);
    QCOMPARE(prototype.displayIndex(), -1);
    QCOMPARE(int(prototype.bandType()), 1);
    QCOMPARE(prototype.roleNames(), row.roleNames());
}

// The expected lists fix three behaviours: setFrequency, setGain and setQualityFactor ask for a
// write even when the value stays the same; setBandType, setIsEnabled and setIsUsed ask only on a
// change; setIsMoreOpen and setIsSelected change view state and ask for none. The update methods
// never ask for a write.
void tst_RVEQBand::setAsksForWriteUpdateNever_data()
{
    QTest::addColumn<BandAction>("action");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    const QString write = QStringLiteral("notifyRequestToWrite");
    const QString row = QStringLiteral("dataChanged");

    // A new band holds frequency, gain and Q 0, type 1, and every flag false.
    QTest::newRow("setFrequency changed")
        << call(&RVEQBand::setFrequency, 30) << QStringList {row, "frequencyChanged", write};
    QTest::newRow("setFrequency unchanged")
        << call(&RVEQBand::setFrequency, 0) << QStringList {write};
    QTest::newRow("updateFrequency changed")
        << call(&RVEQBand::updateFrequency, 30) << QStringList {row, "frequencyChanged"};
    QTest::newRow("updateFrequency unchanged") << call(&RVEQBand::updateFrequency, 0) << none;
    QTest::newRow("setGain changed")
        << call(&RVEQBand::setGain, 36) << QStringList {row, "gainChanged", write};
    QTest::newRow("setGain unchanged") << call(&RVEQBand::setGain, 0) << QStringList {write};
    QTest::newRow("updateGain changed")
        << call(&RVEQBand::updateGain, 36) << QStringList {row, "gainChanged"};
    QTest::newRow("setQualityFactor changed") << call(&RVEQBand::setQualityFactor, 20)
                                              << QStringList {row, "qualityFactorChanged", write};
    QTest::newRow("setQualityFactor unchanged")
        << call(&RVEQBand::setQualityFactor, 0) << QStringList {write};
    QTest::newRow("updateQualityFactor unchanged")
        << call(&RVEQBand::updateQualityFactor, 0) << none;
    // Type 6 takes the new band's Q 0 as it is (the raise of a narrower type is tested apart).
    QTest::newRow("setBandType changed")
        << call(&RVEQBand::setBandType, 6) << QStringList {row, "bandTypeChanged", write};
    QTest::newRow("setBandType unchanged") << call(&RVEQBand::setBandType, 1) << none;
    QTest::newRow("updateBandType changed")
        << call(&RVEQBand::updateBandType, 4) << QStringList {row, "bandTypeChanged"};
    QTest::newRow("setIsEnabled changed")
        << call(&RVEQBand::setIsEnabled, true) << QStringList {row, "isEnabledChanged", write};
    QTest::newRow("setIsEnabled unchanged") << call(&RVEQBand::setIsEnabled, false) << none;
    QTest::newRow("updateIsEnabled changed")
        << call(&RVEQBand::updateIsEnabled, true) << QStringList {row, "isEnabledChanged"};
    // isUsed has a second, string form whose signal comes before the row refresh, and the write
    // request stays last.
    QTest::newRow("setIsUsed changed") << call(&RVEQBand::setIsUsed,
        true) << QStringList {"isUsedStringChanged", row, "isUsedChanged", write};
    QTest::newRow("setIsUsed unchanged") << call(&RVEQBand::setIsUsed, false) << none;
    QTest::newRow("updateIsUsed changed") << call(
        &RVEQBand::updateIsUsed, true) << QStringList {"isUsedStringChanged", row, "isUsedChanged"};
    QTest::newRow("setIsMoreOpen changed")
        << call(&RVEQBand::setIsMoreOpen, true) << QStringList {row, "isMoreOpenChanged"};
    QTest::newRow("setIsSelected changed")
        << call(&RVEQBand::setIsSelected, true) << QStringList {row, "isSelectedChanged"};
    QTest::newRow("setIsSelected unchanged") << call(&RVEQBand::setIsSelected, false) << none;
    QTest::newRow("updateDisplayIndex changed")
        << call(&RVEQBand::updateDisplayIndex, 5) << QStringList {row, "displayIndexChanged"};
    // The test builds its band with index 2, which is also its first display index, so 2 is the
    // unchanged case here.
    QTest::newRow("updateDisplayIndex unchanged") << call(&RVEQBand::updateDisplayIndex, 2) << none;
}

void tst_RVEQBand::setAsksForWriteUpdateNever()
{
    QFETCH(BandAction, action);
    QFETCH(QStringList, expected);

    RVEQBand band(2, nullptr);
    BandSignalLog log(&band);
    action(band);
    QCOMPARE(log.events, expected);
}

// A lower index means a higher Q, so bringing Q into range raises the index: 14 is below 17 and
// becomes 17, while 26 stays.
void tst_RVEQBand::bandTypeBringsQIntoItsRangeInOneWrite_data()
{
    QTest::addColumn<BandAction>("before");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expectedQ");

    // Q indexes: 9 is Q 3.5, 14 Q 2.0, 17 Q 1.4, 26 Q 0.5. Bell (1) and Notch (6) take any Q;
    // the other types Q 1.4 at most (index 17 at least).
    const auto read = [](int type, int q) {
        // Stands for values read from the device: the update methods store type and Q as given, so
        // a HighShelf can hold index 14, outside its range, until the next setBandType.
        return BandAction([type, q](RVEQBand& band) {
            band.updateBandType(uchar(type));
            band.updateQualityFactor(uchar(q));
        });
    };
    const auto userType = [](int type) { return call(&RVEQBand::setBandType, type); };
    const auto then = [](BandAction first, BandAction second) {
        return BandAction([first, second](RVEQBand& band) {
            first(band);
            second(band);
        });
    };
    // Gives the band new values through copyValuesFrom, from a temporary band that exists only
    // during the call.
    const auto pasted = [](int type, int q) {
        return BandAction([type, q](RVEQBand& band) {
            RVEQBand copy;
            copy.updateBandType(uchar(type));
            copy.updateQualityFactor(uchar(q));
            copy.updateIsUsed(true);
            band.copyValuesFrom(&copy);
        });
    };

    QTest::newRow("Bell Q 2.0 to HighPass") << read(1, 14) << 2 << 17;
    QTest::newRow("Bell Q 2.0 to LowPass") << read(1, 14) << 3 << 17;
    QTest::newRow("Bell Q 2.0 to HighShelf") << read(1, 14) << 4 << 17;
    QTest::newRow("Bell Q 2.0 to LowShelf") << read(1, 14) << 5 << 17;
    QTest::newRow("new band, Q 5, to HighShelf")
        << BandAction(call(&RVEQBand::updateQualityFactor, 5)) << 4 << 17;
    QTest::newRow("Bell Q 0.5 to HighShelf: kept") << read(1, 26) << 4 << 26;
    QTest::newRow("HighShelf Q 0.5 to Bell: kept") << read(4, 26) << 1 << 26;
    QTest::newRow("HighShelf Q 2.0 (as read) to Bell: kept") << read(4, 14) << 1 << 14;
    QTest::newRow("Bell Q 2.0 to Notch: kept") << read(1, 14) << 6 << 14;
    QTest::newRow("Notch Q 3.5 to HighPass") << read(6, 9) << 2 << 17;
    // Both types are narrow, yet Q is still brought in: the new type decides, not whether the old
    // one was wider.
    QTest::newRow("HighShelf Q 2.0 (as read) to HighPass") << read(4, 14) << 2 << 17;
    // setBandType(4) first raises Q from 0 to 17, then the read puts in type 1 and index 9. The
    // last change must work from that 9, not from anything remembered of the earlier raise.
    QTest::newRow("made a shelf, then a Bell of Q 3.5 by a read, then HighPass")
        << then(userType(4), read(1, 9)) << 2 << 17;
    QTest::newRow("made a shelf, then a Bell of Q 3.5 by a paste, then HighPass")
        << then(userType(4), pasted(1, 9)) << 2 << 17;
    QTest::newRow("made a Notch, then HighShelf") << then(read(1, 5), userType(6)) << 4 << 17;
    // Code 0 is none of the named types and is held to the narrow range, so 14 becomes 17.
    QTest::newRow("Notch Q 2.0 to code 0") << read(6, 14) << 0 << 17;
    // The cast to uchar turns 257 into 1, a Bell, so index 14 is kept and the test expects type
    // 257 & 0xFF, which is 1.
    QTest::newRow("HighShelf Q 2.0 to code 257 (low byte 1): kept") << read(4, 14) << 257 << 14;
}

// A change into a type of a narrower Q range brings the band's Q into it, as the band holds it
// at that moment, in the one write of the type change; the views hear of the new Q.
void tst_RVEQBand::bandTypeBringsQIntoItsRangeInOneWrite()
{
    QFETCH(BandAction, before);
    QFETCH(int, type);
    QFETCH(int, expectedQ);

    RVEQBand band(0, nullptr);
    before(band);
    // Taken after the preparation and before the change, since it decides whether Q signals are
    // expected. The log is attached next, so signals of the preparation are not in it.
    const int startQ = band.qualityFactor();
    BandSignalLog log(&band);
    band.setBandType(uchar(type));

    QCOMPARE(int(band.qualityFactor()), expectedQ);
    QCOMPARE(int(band.bandType()), type & 0xFF);
    const QString row = QStringLiteral("dataChanged");
    // Holds for a real change of type; setBandType with the current type emits nothing, so each
    // row must end on a different type from the one it starts with.
    QStringList expected {row, "bandTypeChanged", "notifyRequestToWrite"};
    // Q is announced before the type. From 14 to 17 the full list is dataChanged,
    // qualityFactorChanged, dataChanged, bandTypeChanged and a single notifyRequestToWrite.
    if (expectedQ != startQ)
        expected = QStringList {row, "qualityFactorChanged"} + expected;
    QCOMPARE(log.events, expected);
}

void tst_RVEQBand::copyValuesTakesValuesOnlyWithoutWrite()
{
    RVEQBand source(5, nullptr);
    source.updateFrequency(30);
    source.updateGain(36);
    source.updateQualityFactor(20);
    source.setBandType(6);
    source.updateIsEnabled(true);
    source.updateIsUsed(true);
    source.updateDisplayIndex(1);
    source.setIsSelected(true);
    source.setIsMoreOpen(true);

    RVEQBand target(2, nullptr);
    target.updateBandType(4);
    QSignalSpy writes(&target, &RVEQBand::notifyRequestToWrite);
    BandSignalLog log(&target);
    target.copyValuesFrom(&source);

    // Six values are copied in a fixed order: enabled, frequency, gain, type, Q, used. Five give a
    // refresh and a signal, and used gives three events, thirteen in all.
    QCOMPARE(log.events,
        QStringList({"dataChanged", "isEnabledChanged", "dataChanged", "frequencyChanged",
            "dataChanged", "gainChanged", "dataChanged", "bandTypeChanged", "dataChanged",
            "qualityFactorChanged", "isUsedStringChanged", "dataChanged", "isUsedChanged"}));
    QCOMPARE(writes.count(), 0);
    // Equality covers frequency, gain, Q and type but not the flags, so enabled and used need
    // their own check below.
    QCOMPARE(target, source);
    QVERIFY(target.isEnabled() && target.isUsed());
    // Identity and view state stay with the target: its indexes are still 2, and it is neither
    // selected nor open although the source is both.
    QCOMPARE(target.deviceIndex(), 2);
    QCOMPARE(target.displayIndex(), 2);
    QVERIFY(!target.isSelected() && !target.isMoreOpen());

    // A null source is ignored, and a second copy of equal values is silent, because nothing
    // changes.
    log.events.clear();
    target.copyValuesFrom(nullptr);
    target.copyValuesFrom(&source);
    QVERIFY(log.events.isEmpty());
}

void tst_RVEQBand::bandsCompareByFrequencyGainQThenType()
{
    RVEQBand a(0, nullptr);
    RVEQBand b(1, nullptr);
    // Both bands start equal in every compared value. The steps below then change b from the least
    // to the most significant value, each time turning the order round against the earlier ones.
    for (RVEQBand* band : {&a, &b}) {
        band->updateFrequency(40);
        band->updateGain(36);
        band->updateQualityFactor(10);
    }
    // Flags do not count.
    a.updateIsEnabled(true);
    b.updateIsUsed(true);
    QVERIFY(a == b && a <= b && a >= b && !(a < b) && !(a > b));

    b.updateBandType(0); // the type decides last
    QVERIFY(a != b && b < a && a > b);
    b.updateQualityFactor(11); // Q before type
    QVERIFY(a < b && a <= b && b >= a);
    b.updateGain(35); // gain before Q
    QVERIFY(b < a);
    // 200 read as a signed byte would be -56 and sort below 40, so this value shows that the
    // comparison is unsigned.
    b.updateFrequency(200); // frequency first, as an unsigned byte
    QVERIFY(a < b && !(b <= a));
}

void tst_RVEQBand::listRefreshesRowOnEveryShownChange()
{
    RVEQBandListModel list;
    // Watches the model for the rest of the test and reports broken model rules, such as wrong row
    // signals, as test failures.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The list is still empty here, so its role names cannot depend on a row being present.
    QCOMPARE(list.roleNames(), RVEQBand().roleNames());
    auto* band = new RVEQBand(0, &list);
    list.appendRow(band);
    // Created after appendRow, so the count below covers the four changes alone.
    QSignalSpy rowChanged(&list, &QAbstractItemModel::dataChanged);

    band->setFrequency(30);
    band->updateGain(36);
    band->setIsMoreOpen(true);
    band->updateDisplayIndex(4);
    // Each change refreshes the row twice: all roles, then the notifier role.
    QCOMPARE(rowChanged.count(), 8);
    QCOMPARE(list.data(list.index(0), RVEQBand::FrequencyRole), QVariant(30));
    QCOMPARE(list.data(list.index(0), RVEQBand::DisplayIndexRole), QVariant(4));
    // Clears the list while the tester is still attached, so the removal of the row is checked as
    // well.
    list.clear();
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included at the end, after
// the class.
QTEST_MAIN(tst_RVEQBand)
#include "tst_rveqband.moc"
