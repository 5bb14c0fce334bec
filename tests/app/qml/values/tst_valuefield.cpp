/*
 * Loads a small QML scene holding one SlideField and drives it with simulated clicks, keys, wheel
 * turns and drags, checking what the field shows and what it sends. A test passes its property
 * settings to loadField, which places them in the scene text and loads it with the value lists
 * they name. The field's signals are appended to the scene's `events` array, and a handler there
 * writes a sent value back to `deviceValue`, so the field then shows what its device would hold.
 * Tests read that log, the field's row and its text back through m_fx, and they need a loaded
 * scene first.
 */
#include "ValueListScene.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One value field in the list scene, recording what it emits in `events`.
QByteArray fieldScene(const QString& settings)
{
    // The settings replace %1 as the last thing inside SlideField, so they can set its properties
    // and also declare child objects, as the test with the late list does. The raw string ends at
    // the first closing parenthesis followed by a quote, so the scene text must not contain that
    // pair.
    return QStringLiteral(R"(
    // A list with gaps between its device values, in three units.
    ListModel {
        id: sparse
        ListElement { deviceValue: 0; displayValue: 0.0 }
        ListElement { deviceValue: 10; displayValue: 1.0 }
        ListElement { deviceValue: 20; displayValue: 2.0 }
    }
    ListModel {
        id: sparseM
        ListElement { deviceValue: 0; displayValue: 0.0 }
        ListElement { deviceValue: 10; displayValue: 0.34 }
        ListElement { deviceValue: 20; displayValue: 0.68 }
    }
    ListModel {
        id: sparseFt
        ListElement { deviceValue: 0; displayValue: 0.0 }
        ListElement { deviceValue: 10; displayValue: 1.12 }
        ListElement { deviceValue: 20; displayValue: 2.23 }
    }
    // The same list offering how it computes its rows: a tenth of the device value.
    QtObject {
        id: computed
        readonly property int count: sparse.count
        function get(row) { return sparse.get(row) }
        function displayValueOf(deviceValue) { return deviceValue / 10 }
    }
    ListModel {
        id: threeUnits
        ListElement { labelValue: "ms" }
        ListElement { labelValue: "m" }
        ListElement { labelValue: "ft" }
    }
    property var events: []
    // The model takes what the field sends, and the device's value follows, as in the views.
    property bool takesEdits: true
    SlideField {
        id: field
        objectName: "field"
        x: 10; y: 10; width: 260; height: 40
        onNotifyDeviceValueChanged: {
            scene.events.push("value " + devValue)
            if (scene.takesEdits)
                deviceValue = devValue
        }
        onNotifyEditingStarted: scene.events.push("started")
        onNotifyEditingEnded: scene.events.push("ended")
        onReadOnlyInteraction: scene.events.push("readOnly")
        %1
    }
)")
        .arg(settings)
        .toUtf8();
}

const QByteArray kControls = "import \"Controls\"\n";

// Types text into the view's focus item, one key at a time.
void type(QWindow* window, const QString& text)
{
    // The keys go to the window, so the wanted input must already have focus. toLatin1 gives 0 for
    // a character outside Latin-1, which limits the text to Latin-1.
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}
// Settings for a field on the gain list, where row and device value are the same number and rows
// are 0.5 apart around row 36 at 0.0. Device value 39 thus shows (39 - 36) * 0.5 = 1.5. Further
// settings go in `more`, for example "maxValue: 40".
QString gainField(int deviceValue, const QString& more = QString())
{
    return QStringLiteral("valuesModels: [gain]; unitOfMeasuresModel: gainUnits; resetValue: 36; "
                          "deviceValue: %1; %2")
        .arg(deviceValue)
        .arg(more);
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, calling the test once for each row of that table.
class tst_ValueField : public ValueTestBase
{
    Q_OBJECT

private slots:
    void showsTheDevicesValue_data();
    void showsTheDevicesValue();
    void typedValueSelectsTheNearestRow_data();
    void typedValueSelectsTheNearestRow();
    void wheelStepsOneRowWithinTheBounds();
    void dragStepsOneRowPerMoveOnceSidewaysEnough();
    void editsCountFromTheDevicesValue_data();
    void editsCountFromTheDevicesValue();
    void pressWithoutAStepSendsNothing_data();
    void pressWithoutAStepSendsNothing();
    void doubleClickTogglesResetAndRememberedValue();
    void unitLabelCyclesTheUnits();
    void readOnlyFieldOnlyReportsTouches();
    void fieldIsInertUntilItsListLoads();

private:
    // Returns false if the scene does not load. Callers wrap it in QVERIFY, which leaves the test
    // before it looks up items.
    bool loadField(const QString& settings);
    // The log keeps the order of the signals and grows until a test clears it.
    QStringList events() const { return m_fx->eval("events").toStringList(); }
    QString text() const { return m_fx->item("slideFieldText")->property("text").toString(); }
    // The field's `value` is a row index, not a device value: on the Q list device value 17 is row
    // 23.
    int row() const { return m_fx->item("field")->property("value").toInt(); }
};

bool tst_ValueField::loadField(const QString& settings)
{
    // The lists the settings name.
    QStringList lists;
    // A list that settings refer to must be named here to be passed on for loading. Lists declared
    // in the scene itself, such as `sparse`, are not.
    for (const char* name :
        {"gain", "frequency", "q", "ratio", "gainUnits", "qUnits", "ratioUnits"}) {
        // The word boundaries keep "gain" from matching inside "gainUnits" and "q" inside
        // "qUnits", so settings with just a units list do not pull in the value list as well.
        if (settings.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name))))
            lists << QString::fromLatin1(name);
    }
    return loadValueListScene(*m_fx, fieldScene(settings), lists, QSize(300, 100), kControls);
}

void tst_ValueField::showsTheDevicesValue_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");

    QTest::newRow("gain") << "valuesModels: [gain]; unitOfMeasuresModel: gainUnits; deviceValue: 39"
                          << 39 << "1.5"
                          << "dB";
    // Past the end the last row stands in: 100 gives row 72 and that row's own text.
    QTest::newRow("gain beyond the list")
        << "valuesModels: [gain]; deviceValue: 100" << 72 << "18.0"
        << "";
    // The bounds are what the user may set: a device value beyond them is shown all the same.
    QTest::newRow("gain outside the row bounds")
        << "valuesModels: [gain]; minValue: 24; maxValue: 48; deviceValue: 60" << 60 << "12.0"
        << "";
    // Q device values fall as the rows rise: 17 is row 23 and 14 is row 26. maxValue counts rows,
    // so 23 bounds the field at Q 1.40, while the device's row 26 is still shown.
    QTest::newRow("Q 2.0 beyond a shelf's bound of Q 1.4")
        << "valuesModels: [q]; precision: 2; maxValue: 23; deviceValue: 14" << 26 << "2.00"
        << "";
    // The row stops at the last one, 2, but the text comes from displayValueOf: 24 / 10 = 2.40,
    // not the 2.00 of that row.
    QTest::newRow("beyond a list that computes its rows")
        << "valuesModels: [computed]; precision: 2; deviceValue: 24" << 2 << "2.40"
        << "";
    QTest::newRow("between rows of a list that computes its rows")
        << "valuesModels: [computed]; precision: 2; deviceValue: 12" << 1 << "1.20"
        << "";
    QTest::newRow("on a row of a list that computes its rows")
        << "valuesModels: [computed]; precision: 2; deviceValue: 20" << 2 << "2.00"
        << "";
    // 12 is nearer to 10 than to 20, so row 1 is chosen. This list has no displayValueOf, so the
    // text is the row's 1.0 and not 1.2.
    QTest::newRow("between two rows") << "valuesModels: [sparse]; deviceValue: 12" << 1 << "1.0"
                                      << "";
    QTest::newRow("Q by device value, two decimals")
        << "valuesModels: [q]; unitOfMeasuresModel: qUnits; precision: 2; deviceValue: 17" << 23
        << "1.40"
        << "";
    // One index picks both the value list and the unit label: 2 takes sparseFt, where device value
    // 10 reads 1.12, and "ft".
    QTest::newRow("third unit")
        << "valuesModels: [sparse, sparseM, sparseFt]; unitOfMeasuresModel: "
           "threeUnits; unitOfMeasureIndex: 2; precision: 2; deviceValue: 10"
        << 1 << "1.12"
        << "ft";
    QTest::newRow("frequency in kHz")
        << "valuesModels: [frequency]; showK: true; deviceValue: 68" << 68 << "1.0"
        << "k";
    // The infinity sign replaces the number on the last row only; the next case checks that row 9
    // still shows its number.
    QTest::newRow("ratio, last row infinite")
        << "valuesModels: [ratio]; unitOfMeasuresModel: ratioUnits; enableInfiniteAtLast: true; "
           "deviceValue: 10"
        << 10 << QStringLiteral("\u221E") << ":1";
    QTest::newRow("ratio, row before the last")
        << "valuesModels: [ratio]; unitOfMeasuresModel: ratioUnits; enableInfiniteAtLast: true; "
           "deviceValue: 9"
        << 9 << "10.0"
        << ":1";
}

void tst_ValueField::showsTheDevicesValue()
{
    QFETCH(QString, settings);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, unit);

    QVERIFY(loadField(settings));
    // The variables made by QFETCH hide the member functions row() and text(), hence `this->`.
    QCOMPARE(this->row(), row);
    QCOMPARE(this->text(), text);
    QCOMPARE(m_fx->item("slideFieldUnit")->property("text").toString(), unit);
    // Showing a device value is no edit.
    QVERIFY(events().isEmpty());
}

void tst_ValueField::typedValueSelectsTheNearestRow_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("typed");
    // Whether the field turns red while the text is still being typed, before Return.
    QTest::addColumn<bool>("outOfRange");
    QTest::addColumn<QStringList>("events");

    // An edit that starts and ends without sending a value. The test recognises these cases by the
    // list's size of two.
    const QStringList noValue {"started", "ended"};
    QTest::newRow("comma as the decimal point")
        << gainField(36) << "1,5" << false << QStringList {"started", "value 39", "ended"};
    // -3.2 lies 6.4 half steps below row 36, at 29.6, so the nearest row is 30.
    QTest::newRow("point as the decimal point")
        << gainField(36) << "-3.2" << false << QStringList {"started", "value 30", "ended"};
    QTest::newRow("above the list: red, then the last row")
        << gainField(39) << "25" << true << QStringList {"started", "value 72", "ended"};
    QTest::newRow("below the list: red, then the first row")
        << gainField(39) << "-20" << true << QStringList {"started", "value 0", "ended"};
    // 1.6 falls at 39.2, which rounds to the row the device already holds.
    QTest::newRow("the same row: nothing to send") << gainField(39) << "1.6" << false << noValue;
    // 500 is far above the numbered rows, yet with the infinite row allowed it counts as in range
    // and selects that last row, 10.
    QTest::newRow("infinite allowed: never red")
        << "valuesModels: [ratio]; enableInfiniteAtLast: true; deviceValue: 0"
        << "500" << false << QStringList {"started", "value 10", "ended"};
    QTest::newRow("kHz typed, Hz looked up")
        << "valuesModels: [frequency]; showK: true; deviceValue: 0"
        << "1" << false << QStringList {"started", "value 68", "ended"};
    QTest::newRow("not a number") << gainField(39) << "-" << false << noValue;
}

void tst_ValueField::typedValueSelectsTheNearestRow()
{
    QFETCH(QString, settings);
    QFETCH(QString, typed);
    QFETCH(bool, outOfRange);
    QFETCH(QStringList, events);

    QVERIFY(loadField(settings));
    QQuickItem* input = m_fx->item("slideFieldText");
    const QString before = text();
    m_fx->click(m_fx->item("slideFieldTextArea"));
    // Focus has to arrive before typing, since the keys go to whichever item holds it.
    QTRY_VERIFY(input->hasActiveFocus());
    type(m_fx->view(), typed);
    // The typed text stays as entered until Return, so a comma is not rewritten along the way.
    QCOMPARE(input->property("text").toString(), typed);
    QCOMPARE(m_fx->item("field")->property("isOutOfRange").toBool(), outOfRange);
    QCOMPARE(input->property("color").value<QColor>(), QColor(outOfRange ? "#FF0000" : "#FFFFFF"));

    m_fx->key(Qt::Key_Return);
    QVERIFY(!input->hasActiveFocus());
    QCOMPARE(this->events(), events);
    QCOMPARE(input->property("color").value<QColor>(), QColor("#FFFFFF"));
    // With nothing sent, the field must drop the typed text and show the old value again: "1.6"
    // goes back to "1.5".
    if (events.size() == 2)
        QCOMPARE(text(), before);
}

void tst_ValueField::wheelStepsOneRowWithinTheBounds()
{
    // The bound is one row above the start, so the first notch reaches it and the second has
    // nowhere to go.
    QVERIFY(loadField(gainField(39, "maxValue: 40")));
    QQuickItem* area = m_fx->item("slideFieldTextArea");

    // 120 is one notch of a common mouse wheel in Qt's units.
    m_fx->wheel(area, 120);
    QCOMPARE(row(), 40);
    QCOMPARE(text(), QStringLiteral("2.0"));
    m_fx->wheel(area, 120);
    QCOMPARE(row(), 40);
    m_fx->wheel(area, -120);
    m_fx->wheel(area, -120);
    QCOMPARE(row(), 38);
    // Each notch is an edit of its own. The second pair has no value between start and end: it is
    // the notch against the bound.
    QCOMPARE(events(),
        QStringList({"started", "value 40", "ended", "started", "ended", "started", "value 39",
            "ended", "started", "value 38", "ended"}));
}

void tst_ValueField::dragStepsOneRowPerMoveOnceSidewaysEnough()
{
    QVERIFY(loadField(gainField(71)));
    QQuickItem* handle = m_fx->item("slideFieldHandle");

    m_fx->press(handle, Qt::LeftButton, QPointF(20, 20));
    QCOMPARE(events(), QStringList {"started"});
    // Level with the press point, 3 pixels to the right are enough for a step.
    m_fx->move(handle, QPointF(23, 20));
    QCOMPARE(row(), 72);
    QCOMPARE(text(), QStringLiteral("18.0"));
    m_fx->move(handle, QPointF(26, 20)); // at the last row: no step
    QCOMPARE(row(), 72);
    // 24 is still to the right of 23, where the last step was taken. The step down shows that the
    // count moved on to 26 even though the end of the list allowed no step there.
    m_fx->move(handle, QPointF(24, 20));
    QCOMPARE(row(), 71);
    // 40 pixels below the press point a step needs more than 10 pixels sideways.
    m_fx->move(handle, QPointF(22, 60));
    // Counted from the last step at 24, this is 8 pixels and too few.
    m_fx->move(handle, QPointF(16, 60));
    QCOMPARE(row(), 71);
    // 24 - 13 = 11 pixels, just past the 10 needed, gives one step.
    m_fx->move(handle, QPointF(13, 60));
    QCOMPARE(row(), 70);
    // The sideways movement counts again from the step.
    m_fx->move(handle, QPointF(10, 60));
    QCOMPARE(row(), 70);
    m_fx->release(handle, Qt::LeftButton, QPointF(10, 60));
    // Each step went out as it was taken; the release sends nothing.
    QCOMPARE(events(), QStringList({"started", "value 72", "value 71", "value 70", "ended"}));
}

void tst_ValueField::editsCountFromTheDevicesValue_data()
{
    QTest::addColumn<QString>("settings");
    // An optional "refused", then "type", "wheel" or "drag" and its argument, parted by single
    // spaces. The argument is the text, the wheel delta or the pixels per move.
    QTest::addColumn<QString>("gesture");
    // The value events alone, without the start and end.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("text");

    const QString beyond
        = QStringLiteral("valuesModels: [computed]; precision: 2; deviceValue: 24");
    // A shelf's Q field: Q 2.0 read from the device, Q 1.4 the most the user may set.
    const QString shelfQ = QStringLiteral("valuesModels: [q]; precision: 2; maxValue: 23; "
                                          "deviceValue: 14");
    const QStringList none;
    // The nearest row holds 20 and the device 24, so 20 is sent although the field was already on
    // that row.
    QTest::newRow("beyond the list, a row typed")
        << beyond << "type 2" << QStringList {"value 20"} << "2.00";
    QTest::newRow("beyond the list, the shown value typed")
        << beyond << "type 2.4" << none << "2.40";
    // A value typed further out than one held past the list's end or a bound comes to a row the
    // other way of it: no change at all, where a row within would lower what was raised.
    QTest::newRow("beyond the list, a value beyond it typed")
        << beyond << "type 5" << none << "2.40";
    QTest::newRow("within the list, a value beyond it typed: the last row")
        << "valuesModels: [computed]; precision: 2; deviceValue: 10"
        << "type 5" << QStringList {"value 20"} << "2.00";
    // The step goes to the nearest row below 24, which is the last row itself, and not to the one
    // before it.
    QTest::newRow("beyond the list, wheel down")
        << beyond << "wheel -120" << QStringList {"value 20"} << "2.00";
    QTest::newRow("beyond the list, wheel up: no row that way")
        << beyond << "wheel 120" << none << "2.40";
    QTest::newRow("between rows, wheel up")
        << "valuesModels: [computed]; precision: 2; deviceValue: 12"
        << "wheel 120" << QStringList {"value 20"} << "2.00";
    // Counting from 12 gives 10. Rounding to row 1 first and then stepping would give 0.
    QTest::newRow("between rows, wheel down")
        << "valuesModels: [computed]; precision: 2; deviceValue: 12"
        << "wheel -120" << QStringList {"value 10"} << "1.00";
    QTest::newRow("shelf Q 2.0, 1.40 typed")
        << shelfQ << "type 1.40" << QStringList {"value 17"} << "1.40";
    QTest::newRow("shelf Q 2.0, 2 typed: the value it holds")
        << shelfQ << "type 2" << none << "2.00";
    QTest::newRow("shelf Q 2.0, 3 typed: the bound lies the other way")
        << shelfQ << "type 3" << none << "2.00";
    QTest::newRow("shelf Q 2.0, 1.2 typed: the nearest row")
        << shelfQ << "type 1.2" << QStringList {"value 18"} << "1.25";
    // Here the device's value is within the bounds, so the bound lies the way the user typed and
    // is sent: row 23, device value 17.
    QTest::newRow("shelf Q 1.0, 3 typed: the bound")
        << "valuesModels: [q]; precision: 2; maxValue: 23; deviceValue: 20"
        << "type 3" << QStringList {"value 17"} << "1.40";
    // Device value 10 shows -13.0 and the lowest row allowed is 24 at -6.0. Typing -15 asks for
    // less, but the bound could only raise the value, so nothing goes out.
    QTest::newRow("gain below its bounds, a lower value typed")
        << "valuesModels: [gain]; minValue: 24; maxValue: 48; deviceValue: 10"
        << "type -15" << none << "-13.0";
    QTest::newRow("gain below its bounds, a higher value typed: the lowest row")
        << "valuesModels: [gain]; minValue: 24; maxValue: 48; deviceValue: 10"
        << "type -12" << QStringList {"value 24"} << "-6.0";
    // Device value 14 is row 26, above the bound at row 23, so one notch passes over rows 25 and
    // 24.
    QTest::newRow("shelf Q 2.0, wheel down into the range")
        << shelfQ << "wheel -120" << QStringList {"value 17"} << "1.40";
    QTest::newRow("shelf Q 2.0, wheel up: no row that way")
        << shelfQ << "wheel 120" << none << "2.00";
    // The first move enters the range at device value 17 and the second takes one row more, to 18.
    QTest::newRow("shelf Q 2.0, dragged down into the range")
        << shelfQ << "drag -5" << QStringList {"value 17", "value 18"} << "1.25";
    // The model refuses the edit: the field shows what the device holds.
    QTest::newRow("an edit not taken")
        << gainField(39) << "refused wheel 120" << QStringList {"value 40"} << "1.5";
}

// A step, a drag or a typed value counts from the device's value, within the bounds, and only a
// value the device does not hold is sent.
void tst_ValueField::editsCountFromTheDevicesValue()
{
    QFETCH(QString, settings);
    QFETCH(QString, gesture);
    QFETCH(QStringList, sent);
    QFETCH(QString, text);

    QVERIFY(loadField(settings));
    QStringList words = gesture.split(' ');
    if (words.at(0) == QLatin1String("refused")) {
        // This has to precede the gesture: the scene then logs the sent value but leaves
        // `deviceValue` as it was.
        m_fx->eval(QStringLiteral("takesEdits = false"));
        words.removeFirst();
    }
    QQuickItem* area = m_fx->item("slideFieldTextArea");
    if (words.at(0) == QLatin1String("type")) {
        m_fx->click(area);
        type(m_fx->view(), words.at(1));
        m_fx->key(Qt::Key_Return);
    } else if (words.at(0) == QLatin1String("wheel")) {
        m_fx->wheel(area, words.at(1).toInt());
    } else {
        // Two steps sideways.
        QQuickItem* handle = m_fx->item("slideFieldHandle");
        const int step = words.at(1).toInt();
        m_fx->press(handle, Qt::LeftButton, QPointF(20, 20));
        // Each move is a full step's distance from the one before: "drag -5" goes from 20 to 15
        // and then to 10.
        m_fx->move(handle, QPointF(20 + step, 20));
        m_fx->move(handle, QPointF(20 + 2 * step, 20));
        m_fx->release(handle, Qt::LeftButton, QPointF(20 + 2 * step, 20));
    }
    // Among the logged words only the value events contain "value", so the filter drops the
    // others.
    QCOMPARE(events().filter(QStringLiteral("value")), sent);
    QCOMPARE(events().first(), QStringLiteral("started"));
    QCOMPARE(events().last(), QStringLiteral("ended"));
    QCOMPARE(this->text(), text);
}

void tst_ValueField::pressWithoutAStepSendsNothing_data()
{
    QTest::addColumn<QString>("settings");
    // Points in the handle's coordinates, after a press at (20, 20).
    QTest::addColumn<QList<QPointF>>("moves");

    const QString gain = gainField(39);
    const QString beyond
        = QStringLiteral("valuesModels: [computed]; precision: 2; deviceValue: 24");
    QTest::newRow("still click") << gain << QList<QPointF> {};
    QTest::newRow("vertical move") << gain << QList<QPointF> {{20, 30}, {20, 60}, {21, 45}};
    // The device holds 24 and the field stands on the row for 20; a plain click must not send that
    // row's value.
    QTest::newRow("still click, beyond the list") << beyond << QList<QPointF> {};
    QTest::newRow("sideways against the list's end")
        << gainField(72) << QList<QPointF> {{24, 20}, {28, 20}};
}

// A press and release of the handle with no step among them changes nothing and sends nothing.
void tst_ValueField::pressWithoutAStepSendsNothing()
{
    QFETCH(QString, settings);
    QFETCH(QList<QPointF>, moves);

    QVERIFY(loadField(settings));
    const QString before = text();
    QQuickItem* handle = m_fx->item("slideFieldHandle");
    m_fx->press(handle, Qt::LeftButton, QPointF(20, 20));
    // The release happens where the pointer last was, which is the press point when there are no
    // moves.
    QPointF at(20, 20);
    for (const QPointF& point : moves) {
        m_fx->move(handle, point);
        at = point;
    }
    m_fx->release(handle, Qt::LeftButton, at);
    QCOMPARE(events(), QStringList({"started", "ended"}));
    QCOMPARE(text(), before);
}

void tst_ValueField::doubleClickTogglesResetAndRememberedValue()
{
    QVERIFY(loadField(gainField(39)));

    // The first double click goes to resetValue, row 36, and the field remembers the 39 it leaves.
    m_fx->doubleClick(m_fx->item("slideFieldHandle"));
    QCOMPARE(row(), 36);
    QCOMPARE(text(), QStringLiteral("0.0"));
    QVERIFY(events().contains("value 36"));
    // Clearing the log lets the check below see just what the second double click sends.
    m_fx->eval("events = []");

    m_fx->doubleClick(m_fx->item("slideFieldTextArea"));
    QCOMPARE(row(), 39);
    QCOMPARE(text(), QStringLiteral("1.5"));
    QCOMPARE(events().filter("value"), QStringList {"value 39"});
}

void tst_ValueField::unitLabelCyclesTheUnits()
{
    QVERIFY(loadField("valuesModels: [sparse, sparseM, sparseFt]; unitOfMeasuresModel: threeUnits; "
                      "precision: 2; deviceValue: 10"));
    QQuickItem* unit = m_fx->item("slideFieldUnit");
    // The field starts on the first unit, so the clicks show the second and the third and then
    // wrap round to the first. The row stays at 1 and nothing is logged, as a unit changes only
    // the display.
    const QStringList expected[] = {{"0.34", "m"}, {"1.12", "ft"}, {"1.00", "ms"}};
    for (const QStringList& shown : expected) {
        m_fx->click(unit);
        QCOMPARE(text(), shown.at(0));
        QCOMPARE(unit->property("text").toString(), shown.at(1));
        QCOMPARE(row(), 1);
    }
    QVERIFY(events().isEmpty());
}

void tst_ValueField::readOnlyFieldOnlyReportsTouches()
{
    // resetValue differs from the device value, so a double click that did reset the field would
    // show in the row and the text.
    QVERIFY(loadField("valuesModels: [sparse, sparseM, sparseFt]; unitOfMeasuresModel: threeUnits; "
                      "precision: 2; deviceValue: 10; resetValue: 0; isReadOnly: true"));
    QQuickItem* handle = m_fx->item("slideFieldHandle");
    QQuickItem* textArea = m_fx->item("slideFieldTextArea");

    m_fx->press(handle, Qt::LeftButton, QPointF(20, 20));
    m_fx->move(handle, QPointF(30, 20));
    m_fx->release(handle, Qt::LeftButton, QPointF(30, 20));
    m_fx->wheel(textArea, 120);
    m_fx->click(textArea);
    type(m_fx->view(), "5");
    m_fx->key(Qt::Key_Return);
    m_fx->click(m_fx->item("slideFieldUnit"));

    QCOMPARE(events(), QStringList({"readOnly", "readOnly", "readOnly"}));
    m_fx->doubleClick(handle);
    const QStringList touches = events();
    // How many events a double click logs is left open; they just all have to be "readOnly".
    QCOMPARE(touches.count("readOnly"), touches.size());
    QCOMPARE(row(), 1);
    QCOMPARE(text(), QStringLiteral("1.00"));
    // The click on the unit label must not have changed the unit either.
    QCOMPARE(m_fx->item("field")->property("unitOfMeasureIndex").toInt(), 0);
}

void tst_ValueField::fieldIsInertUntilItsListLoads()
{
    // The model's queries contain a closing parenthesis followed by a quote, which would end a
    // plain raw string, hence the qml delimiter.
    QVERIFY(loadValueListScene(*m_fx, fieldScene(R"qml(
        resetValue: 0; deviceValue: 39
        valuesModels: [late]
        XmlListModel {
            id: late
            query: "/paramList/paramValue"
            XmlRole { name: "deviceValue"; query: "deviceValue/number()" }
            XmlRole { name: "displayValue"; query: "displayValue/number()" }
        })qml"),
        {}, QSize(300, 100), kControls));
    // The list has no source yet, so there is no row to show for device value 39.
    QCOMPARE(text(), QString());
    m_fx->doubleClick(m_fx->item("slideFieldHandle"));
    m_fx->wheel(m_fx->item("slideFieldTextArea"), 120);
    m_fx->click(m_fx->item("slideFieldTextArea"));
    type(m_fx->view(), "3");
    m_fx->key(Qt::Key_Return);
    // Not even "started" is logged while the list is empty.
    QVERIFY(events().isEmpty());

    // XmlListModel loads in the background, so the text is waited for. The field finds row 39 from
    // the device value it was given at the start, without it being set again.
    m_fx->eval("late.source = \"qrc:/xml/gainList.xml\"", m_fx->item("field"));
    QTRY_COMPARE(text(), QStringLiteral("1.5"));
    QCOMPARE(row(), 39);
}

// The class with Q_OBJECT is defined in this source file, so its moc output is included below the
// main function.
QTEST_MAIN(tst_ValueField)
#include "tst_valuefield.moc"
