/*
 * Runs a table of nearest-row lookups against the XmlModelHelper functions as QML sees them. Each
 * case becomes a QML expression built from a list id and a number, which the scene of the base
 * class evaluates. The row comes back first and is checked, then the device value that belongs to
 * it. The scene must be loaded before the first expression, because the expressions refer to its
 * lists by id.
 */
#include "ValueListScene.h"

#include <QtTest>

namespace {

// Small lists beside the shipped ones: no rows, one row, and two rows each way.
const char* const kSmallLists = R"(
    ListModel { id: empty }
    ListModel { id: oneRow; ListElement { deviceValue: 7; displayValue: 3.0 } }
    ListModel {
        id: twoRising
        ListElement { deviceValue: 0; displayValue: 0.0 }
        ListElement { deviceValue: 1; displayValue: 1.0 }
    }
    ListModel {
        id: twoFalling
        ListElement { deviceValue: 1; displayValue: 1.0 }
        ListElement { deviceValue: 0; displayValue: 0.0 }
    }
)";

// One case of the table: the search value, the list and column to search, and the two results
// expected.
struct Lookup
{
    const char* name;
    // Pasted into the expression as it stands, so it must be an id in the scene. "null" becomes
    // the QML literal and stands for no model.
    const char* list;
    bool byDisplay;
    double value;
    // -1 when nothing can be found. Between two equally near rows the longer lists expect the
    // earlier one (36.5 gives 36), the two-row lists row 1.
    int row;
    // Differs from the row where a list falls or starts elsewhere: in "q" row 23 holds 40 - 23 =
    // 17, and the only row of "oneRow" holds 7.
    int deviceValue;
};

// Nearest rows; deviceValue is the device value of the row found (-1 when none).
const Lookup kLookups[] = {
    // Gain: rows = device values 0..72, -18 to 18 dB in steps of 0.5.
    {"gain device, exact", "gain", false, 36, 36, 36},
    {"gain device, nearer the lower", "gain", false, 36.4, 36, 36},
    {"gain device, nearer the upper", "gain", false, 36.6, 37, 37},
    {"gain device, tie", "gain", false, 36.5, 36, 36},
    {"gain device, below the first", "gain", false, -5, 0, 0},
    {"gain device, above the last", "gain", false, 100, 72, 72},
    {"gain dB, 1.5", "gain", true, 1.5, 39, 39},
    {"gain dB, between", "gain", true, 1.74, 39, 39},
    {"gain dB, tie", "gain", true, 1.75, 39, 39},
    {"gain dB, below", "gain", true, -18.2, 0, 0},
    {"gain dB, above", "gain", true, 20, 72, 72},
    // Q: device values fall from 40 to 0 while Q rises from 0.1 to 10.
    {"Q device 40 is row 0", "q", false, 40, 0, 40},
    {"Q device 0 is the last row", "q", false, 0, 40, 0},
    {"Q device, between, nearer 17", "q", false, 16.6, 23, 17},
    {"Q device, between, nearer 16", "q", false, 16.4, 24, 16},
    {"Q device, tie", "q", false, 16.5, 23, 17},
    {"Q device, beyond the first", "q", false, 41, 0, 40},
    {"Q device, beyond the last", "q", false, -1, 40, 0},
    {"Q 1.4", "q", true, 1.4, 23, 17},
    {"Q between 1.25 and 1.4", "q", true, 1.3, 22, 18},
    {"Q below 0.1", "q", true, 0.05, 0, 40},
    {"Q above 10", "q", true, 12, 40, 0},
    // Delay in ms.
    {"delay ms, 1.0", "delayMs", true, 1, 12, 12},
    {"delay ms, between", "delayMs", true, 1.03, 12, 12},
    {"delay ms, last", "delayMs", true, 190, 2280, 2280},
    {"delay device, tie", "delayMs", false, 1000.5, 1000, 1000},
    {"delay device, above", "delayMs", false, 5000, 2280, 2280},
    // Ratio: 1:1 to 100:1, and the falling inverse column.
    {"ratio 100", "ratio", true, 100, 10, 10},
    {"ratio 50, nearer 10", "ratio", true, 50, 9, 9},
    {"ratio 60, nearer 100", "ratio", true, 60, 10, 10},
    {"ratio 1.15", "ratio", true, 1.15, 1, 1},
    {"inverse 0.04", "inverseRatio", true, 0.04, 10, 10},
    {"inverse 0.62", "inverseRatio", true, 0.62, 4, 4},
    {"inverse above 1", "inverseRatio", true, 1.5, 0, 0},
    {"inverse below 0", "inverseRatio", true, -0.5, 10, 10},
    // Lists too short for the general loop, and none at all.
    {"no rows", "empty", false, 1, -1, -1},
    {"no model", "null", true, 1, -1, -1},
    {"one row", "oneRow", true, 5, 0, 7},
    {"two rising, nearer row 0", "twoRising", true, 0.4, 0, 0},
    {"two rising, tie to row 1", "twoRising", true, 0.5, 1, 1},
    {"two falling, nearer row 0", "twoFalling", true, 0.6, 0, 1},
    {"two falling, tie to row 1", "twoFalling", true, 0.5, 1, 0},
    {"two falling by device", "twoFalling", false, 0.2, 1, 0},
};

} // namespace

class tst_ValueLookups : public ValueTestBase
{
    Q_OBJECT

private slots:
    void nearestRow();
};

// One scene for the whole table: reading the shipped lists is slow in the sanitized build.
void tst_ValueLookups::nearestRow()
{
    // The shipped ids named here must cover those in the table; the other ids come from
    // kSmallLists.
    QVERIFY(loadValueListScene(
        *m_fx, kSmallLists, {"gain", "q", "delayMs", "ratio", "inverseRatio"}, QSize(10, 10)));
    for (const Lookup& lookup : kLookups) {
        const QString list = QString::fromLatin1(lookup.list);
        // 17 significant digits bring a double through text unchanged, so a value such as 1.15
        // reaches the script as the same number the table holds.
        const QString number = QString::number(lookup.value, 'g', 17);
        const QString byIndex = lookup.byDisplay ? QStringLiteral("getIndexFromDisplayValue")
                                                 : QStringLiteral("getIndexFromDeviceValue");
        const int row
            = m_fx->eval(QStringLiteral("XmlModelHelper.%1(%2, %3)").arg(byIndex, list, number))
                  .toInt();
        // QVERIFY2 leaves the function on failure, so the message has to name the case: the loop
        // stops there.
        QVERIFY2(row == lookup.row,
            qPrintable(QStringLiteral("%1: row %2").arg(QLatin1String(lookup.name)).arg(row)));
        // By display value a second helper does its own search, so both helpers are held to the
        // same row. By device value the row just found is read from the list, except that a
        // negative row has no element to read and gives -1.
        const int deviceValue = lookup.byDisplay
            ? m_fx->eval(QStringLiteral("XmlModelHelper.getDeviceValueFromDisplayValue(%1, %2)")
                             .arg(list, number))
                  .toInt()
            : (row < 0 ? -1
                       : m_fx->eval(QStringLiteral("%1.get(%2).deviceValue").arg(list).arg(row))
                             .toInt());
        QVERIFY2(deviceValue == lookup.deviceValue,
            qPrintable(QStringLiteral("%1: device value %2")
                           .arg(QLatin1String(lookup.name))
                           .arg(deviceValue)));
    }
}

QTEST_MAIN(tst_ValueLookups)
#include "tst_valuelookups.moc"
