/*
 * Drives slider, value field, meter, knob and thumbnail controls in small QML scenes and checks
 * their properties, signals and drawn pixels. Each test loads its scene through the fixture
 * `m_fx`, acts on it by mouse input or property writes, then reads state back with eval(),
 * property() or a grabbed image. Scenes that record signals push strings into an `events` array on
 * the scene root, so a test can compare order as well as content. Meter tests stop the shared
 * MeterClock before driving it, which makes one tick exactly one step. The QVERIFY and QCOMPARE
 * macros return from the test function on failure, so later steps may rely on earlier ones.
 */
#include "ValueListScene.h"

#include <QQuickItem>
#include <QtTest>

#include <cmath>

namespace {

// Import lines passed as the last argument of loadValueListScene; they select the directory the
// scene's control types come from.
const QByteArray kControls = "import com.orvi.qmlcomponents 1.0\nimport \"Controls\"\n";
// The thumbnails are buttons.
const QByteArray kButtons = "import com.orvi.qmlcomponents 1.0\nimport \"Buttons\"\n";

// A slider whose value is bound to `bound`, which valueMoved does not change: what the slider
// shows after a drag is the binding again.
QByteArray sliderScene(const QString& settings)
{
    // The text declares properties outside any object of its own and refers to `scene`, so it only
    // works once placed inside an item with that id. `%1` takes extra property lines for the
    // slider, such as its range and step.
    return QStringLiteral(R"(
    property var events: []
    property real bound: 0
    OrviSlider {
        objectName: "slider"
        x: 10; y: 10; width: 230; height: 30
        value: scene.bound
        onValueMoved: scene.events.push("moved " + newValue)
        onNotifyEditingStarted: scene.events.push("started")
        onNotifyEditingEnded: scene.events.push("ended")
        onReadOnlyInteraction: scene.events.push("readOnly")
        %1
    }
)")
        .arg(settings)
        .toUtf8();
}

// A slider and a value field over a list of 21 rows, both read-only while `readOnly` is set.
const QByteArray kHeldScene = R"(
    property var events: []
    property bool readOnly: false
    ListModel {
        id: rows
        Component.onCompleted: {
            for (var i = 0; i <= 20; ++i)
                append({ "deviceValue": i, "displayValue": i })
        }
    }
    OrviSlider {
        objectName: "slider"
        x: 10; y: 10; width: 230; height: 30
        minimumValue: 0; maximumValue: 120
        value: 60
        isReadOnly: scene.readOnly
        onValueMoved: scene.events.push("moved")
        onNotifyEditingStarted: scene.events.push("started")
        onNotifyEditingEnded: scene.events.push("ended")
        onReadOnlyInteraction: scene.events.push("readOnly")
    }
    SlideField {
        objectName: "field"
        x: 10; y: 60; width: 260; height: 40
        valuesModels: [rows]
        deviceValue: 10
        isReadOnly: scene.readOnly
        onNotifyDeviceValueChanged: scene.events.push("moved")
        onNotifyEditingStarted: scene.events.push("started")
        onNotifyEditingEnded: scene.events.push("ended")
        onReadOnlyInteraction: scene.events.push("readOnly")
    }
)";

// Compares red, green and blue separately and accepts a difference of up to 7 in each, so small
// rendering differences do not fail a test. Alpha is ignored.
bool near(const QColor& actual, const QColor& expected)
{
    return qAbs(actual.red() - expected.red()) < 8 && qAbs(actual.green() - expected.green()) < 8
        && qAbs(actual.blue() - expected.blue()) < 8;
}

// One LED as drawn along a meter's centre line: its colour ('L' lit, 'U' unlit, 'P' peak), its
// first pixel from the meter's start and its length in pixels.
struct DrawnLed
{
    char colour;
    int start;
    int length;
};

// The LEDs drawn along the centre line of a meter's image, from its start (the left end, or the
// bottom of a vertical meter); any pixel of another colour separates them.
QList<DrawnLed> drawnLeds(const QImage& image, bool vertical)
{
    // Walks one pixel at a time along the middle row or column. A run of one colour becomes one
    // entry, and a change of colour or a gap ends it. Two LEDs of the same colour with no gap
    // between them would therefore merge into one longer entry, which the length and count checks
    // in meterDrawsEachLed would catch.
    const int length = vertical ? image.height() : image.width();
    QList<DrawnLed> leds;
    char previous = 0;
    for (int p = 0; p < length; ++p) {
        // Image rows count downwards, so a vertical meter is read from its last row up. In a
        // 200-pixel image, p = 0 reads y = 199 and p = 9 reads y = 190.
        const QColor pixel = vertical ? image.pixelColor(image.width() / 2, image.height() - 1 - p)
                                      : image.pixelColor(p, image.height() / 2);
        char colour = 0;
        if (near(pixel, QColor("#5290FA")))
            colour = 'L';
        else if (near(pixel, QColor("#4E4D59")))
            colour = 'U';
        else if (near(pixel, QColor("#FE67C4")))
            colour = 'P';
        // `colour` is 0 on a pixel that matches none of the three colours. The first test guards
        // last(): it can only be true after an entry was appended, since `previous` starts at 0.
        if (colour && colour == previous)
            ++leds.last().length;
        else if (colour)
            leds.append({colour, p, 1});
        // Stored for gap pixels too, because the 0 is what makes the next LED of the same colour
        // start a new entry.
        previous = colour;
    }
    return leds;
}

} // namespace

// QtTest runs the private slots as tests and pairs a slot with the one of the same name ending in
// `_data`, which supplies its rows. Helpers must stay out of the slots section, or they would be
// run as tests. `m_fx` comes from the base class.
class tst_ValueControls : public ValueTestBase
{
    Q_OBJECT

private slots:
    void sliderValueFollowsTheHandleInSteps_data();
    void sliderValueFollowsTheHandleInSteps();
    void sliderSignalsAndReadOnly();
    void heldControlStopsWhereItTurnsReadOnly_data();
    void heldControlStopsWhereItTurnsReadOnly();
    void meterLedCount_data();
    void meterLedCount();
    void meterLevelRisesAndFallsOverTicks();
    void meterPeakIsHeldThenFallsFaster();
    void verticalMeterLightsFromTheBottom();
    void meterDrawsEachLed_data();
    void meterDrawsEachLed();
    void metersStepTogetherWhileAnyMoves();
    void knobArcCoversItsShare_data();
    void knobArcCoversItsShare();
    void eqThumbnailDrawsTheSummedResponse();
    void compressorThumbnailLooksUpItsDeviceValues();

private:
    // Reads the QML array anew at each call and returns a copy, so a stored result does not grow
    // with later signals. The loaded scene must declare `events`.
    QStringList events() const { return m_fx->eval("events").toStringList(); }
    // Stops the meters' shared clock: the test ticks them (tick() of a meter, or
    // MeterClock.advance() for all).
    void holdMeterTicks() { m_fx->eval(QStringLiteral("MeterClock.enabled = false")); }
};

void tst_ValueControls::sliderValueFollowsTheHandleInSteps_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("dragBy");
    QTest::addColumn<double>("moved");

    // The track is 200 pixels (230 less the 30-pixel handle).
    const QString gain = "minimumValue: -18; maximumValue: 18; stepSize: 0.5";
    // The range of 36 over 200 pixels gives 0.18 per pixel, and 0 sits in the middle of the track.
    // 50 pixels are 9.0 exactly, 51 are 9.18 and go down to 9.0, 53 are 9.54 and go to 9.5.
    QTest::newRow("gain, to a step") << gain << 0.0 << 50.0 << 9.0;
    QTest::newRow("gain, rounded down") << gain << 0.0 << 51.0 << 9.0;
    QTest::newRow("gain, rounded up") << gain << 0.0 << 53.0 << 9.5;
    // -150 pixels would be -27, so the value has to stop at the minimum of -18.
    QTest::newRow("gain, beyond the left end") << gain << 0.0 << -150.0 << -18.0;
    // The step is left at its default here. 33 pixels of 200 over a range of 120 are 19.8, which
    // makes 79.8 from 60 and 80 after rounding.
    QTest::newRow("rows, step 1") << "minimumValue: 0; maximumValue: 120" << 60.0 << 33.0 << 80.0;
    QTest::newRow("rows, beyond the right end")
        << "minimumValue: 0; maximumValue: 120" << 60.0 << 300.0 << 120.0;
}

void tst_ValueControls::sliderValueFollowsTheHandleInSteps()
{
    QFETCH(QString, settings);
    QFETCH(double, start);
    QFETCH(double, dragBy);
    QFETCH(double, moved);

    QVERIFY(loadValueListScene(*m_fx, sliderScene(settings), {}, QSize(300, 60), kControls));
    // Must come before the grab point is taken, as the handle's position follows the bound value.
    m_fx->root()->setProperty("bound", start);
    QQuickItem* slider = m_fx->item("slider");
    QQuickItem* handle = m_fx->item("sliderHandle");
    // The middle of the 30-pixel handle, in the slider's coordinates. Pressing there makes the
    // drag distance the handle's own travel.
    const QPointF grab = slider->mapFromItem(handle, QPointF(15, 15));

    m_fx->press(slider, Qt::LeftButton, grab);
    // Going halfway first shows that rounding applies to the whole distance from the press and not
    // to each move. For the 53-pixel row, each half is 26.5 pixels or 4.77, which would round to
    // 5.0 and add up to 10, while 9.5 is expected.
    m_fx->move(slider, grab + QPointF(dragBy / 2, 0));
    m_fx->move(slider, grab + QPointF(dragBy, 0));
    QCOMPARE(slider->property("value").toDouble(), moved);
    // Only the last event is compared, since the halfway move may have reported a value of its
    // own.
    QCOMPARE(events().last(), QStringLiteral("moved %1").arg(moved));
    m_fx->release(slider, Qt::LeftButton, grab + QPointF(dragBy, 0));

    // The binding is back: the slider shows the bound value until it changes.
    QCOMPARE(slider->property("value").toDouble(), start);
    // Changing the bound property after the drag proves that the binding itself survived; a value
    // merely put back to the start would not follow.
    m_fx->root()->setProperty("bound", moved);
    QCOMPARE(slider->property("value").toDouble(), moved);
}

void tst_ValueControls::sliderSignalsAndReadOnly()
{
    QVERIFY(loadValueListScene(*m_fx,
        sliderScene("minimumValue: -18; maximumValue: 18; "
                    "stepSize: 0.5; resetValue: 0"),
        {}, QSize(300, 60), kControls));
    m_fx->root()->setProperty("bound", 6.0);
    QQuickItem* slider = m_fx->item("slider");

    m_fx->press(slider);
    QCOMPARE(events(), QStringList {"started"});
    m_fx->release(slider);
    QCOMPARE(events(), QStringList({"started", "ended"}));
    m_fx->doubleClick(slider);
    // The list still holds the events of the plain press and release, so this also shows that
    // those moved nothing. The only move is the double click's reset from 6 to `resetValue`.
    QCOMPARE(events().filter("moved"), QStringList {"moved 0"});

    m_fx->eval("events = []");
    slider->setProperty("isReadOnly", true);
    m_fx->press(slider, Qt::LeftButton, QPointF(20, 15));
    m_fx->move(slider, QPointF(200, 15));
    m_fx->release(slider, Qt::LeftButton, QPointF(200, 15));
    m_fx->doubleClick(slider);
    // One snapshot for both checks. How many refusals a gesture reports is left open, but there
    // must be at least one, and no started, moved or ended may be among them.
    const QStringList touches = events();
    QVERIFY(!touches.isEmpty());
    QCOMPARE(touches.count("readOnly"), touches.size());
    QCOMPARE(slider->property("value").toDouble(), 6.0);
}

void tst_ValueControls::heldControlStopsWhereItTurnsReadOnly_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("handle");

    // Both rows load the same scene, and the two controls write the same event strings. The test
    // body therefore needs only the names of the pressed area and its handle.
    QTest::newRow("slider") << "sliderMouseArea"
                            << "sliderHandle";
    QTest::newRow("value field's handle") << "slideFieldHandleArea"
                                          << "slideFieldHandle";
}

// A control held while it turns read-only (the device gone) refuses there, as at a press, and
// the rest of the gesture is no edit: no step, no end of an edit again, also once the control
// takes edits again before the release. A new press edits again.
void tst_ValueControls::heldControlStopsWhereItTurnsReadOnly()
{
    QFETCH(QString, area);
    QFETCH(QString, handle);

    QVERIFY(loadValueListScene(*m_fx, kHeldScene, {}, QSize(300, 120), kControls));
    QQuickItem* pressed = m_fx->item(area);
    QQuickItem* knob = m_fx->item(handle);
    // The field loads its values asynchronously, so the test waits for it before measuring where a
    // handle is. The slider row waits as well because the scene is shared.
    QTRY_VERIFY(m_fx->item("field")->property("isLoaded").toBool());
    // Taken in the coordinates of the pressed area, as the mouse events are sent to that item and
    // not to the handle.
    const QPointF start = knob->mapToItem(pressed, QPointF(knob->width() / 2, knob->height() / 2));
    const auto at = [&start](qreal dx) { return start + QPointF(dx, 0); };

    m_fx->press(pressed, Qt::LeftButton, at(0));
    m_fx->move(pressed, at(10));
    m_fx->move(pressed, at(20));
    QCOMPARE(events().first(), QStringLiteral("started"));
    QVERIFY(events().contains(QStringLiteral("moved")));
    // Clearing the log here lets the next comparison cover exactly what the switch to read-only
    // causes.
    m_fx->eval("events = []");

    m_fx->root()->setProperty("readOnly", true);
    // The edit has to be closed before the refusal is reported, and this happens on the property
    // change alone, without a mouse event. The exact list also shows that the control not being
    // held stays silent, although it turns read-only at the same moment.
    QCOMPARE(events(), QStringList({"ended", "readOnly"}));
    m_fx->move(pressed, at(30));
    m_fx->root()->setProperty("readOnly", false);
    // Editing is allowed again but the button is still down from the old press. These moves and
    // the release must add nothing, which the unchanged list below confirms.
    m_fx->move(pressed, at(40));
    m_fx->move(pressed, at(50));
    m_fx->release(pressed, Qt::LeftButton, at(50));
    QCOMPARE(events(), QStringList({"ended", "readOnly"}));

    m_fx->eval("events = []");
    // Measured afresh, because the handle moved during the first gesture and `start` may no longer
    // lie on it.
    const QPointF again = knob->mapToItem(pressed, QPointF(knob->width() / 2, knob->height() / 2));
    m_fx->press(pressed, Qt::LeftButton, again);
    m_fx->move(pressed, again + QPointF(10, 0));
    m_fx->move(pressed, again + QPointF(20, 0));
    m_fx->release(pressed, Qt::LeftButton, again + QPointF(20, 0));
    QCOMPARE(events().first(), QStringLiteral("started"));
    QVERIFY(events().contains(QStringLiteral("moved")));
}

void tst_ValueControls::meterLedCount_data()
{
    QTest::addColumn<QString>("meter");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("thickness");
    QTest::addColumn<int>("count");

    // LED 4 wide under 300 pixels, else 8; spacing 1 or 2; the margin grows with thickness.
    QTest::newRow("200 x 9") << "HorizontalVUMeter" << 200 << 9 << 39;
    // The counts follow (length - margin + spacing) / (LED width + spacing), rounded down; the
    // spacing is added because the last LED needs none after it. Here that is (200 - 8 + 1) / 5 =
    // 38.6, so 38. At thickness 9 the margin is 6 and (200 - 6 + 1) / 5 gives 39.
    QTest::newRow("200 x 12") << "HorizontalVUMeter" << 200 << 12 << 38;
    QTest::newRow("299 x 15") << "HorizontalVUMeter" << 299 << 15 << 58;
    // At 300 pixels the wider LEDs take over: (300 - 12 + 2) / 10 = 29, half the count of the
    // 299-pixel row.
    QTest::newRow("300 x 20") << "HorizontalVUMeter" << 300 << 20 << 29;
    QTest::newRow("400 x 8") << "HorizontalVUMeter" << 400 << 8 << 39;
    QTest::newRow("vertical, 12 x 200") << "VerticalVUMeter" << 200 << 12 << 38;
    QTest::newRow("vertical, 20 x 300") << "VerticalVUMeter" << 300 << 20 << 29;
}

void tst_ValueControls::meterLedCount()
{
    QFETCH(QString, meter);
    QFETCH(int, length);
    QFETCH(int, thickness);
    QFETCH(int, count);

    // `length` runs along the meter in the data rows, so width and height swap for the vertical
    // type.
    const bool vertical = meter.startsWith("Vertical");
    QVERIFY(loadValueListScene(*m_fx,
        QStringLiteral("%1 { objectName: \"meter\"; width: %2; height: %3 }")
            .arg(meter)
            .arg(vertical ? thickness : length)
            .arg(vertical ? length : thickness)
            .toUtf8(),
        {}, QSize(500, 400), kControls));
    QCOMPARE(m_fx->item("meter")->property("ledCount").toInt(), count);
    // A few items draw it, however many LEDs it has.
    int items = 0;
    // Visits the item tree breadth first and counts the meter itself too, so it may have at most
    // six descendants. One item per LED would exceed the limit at once.
    QList<QQuickItem*> pending {m_fx->item("meter")};
    while (!pending.isEmpty()) {
        pending.append(pending.takeFirst()->childItems());
        ++items;
    }
    QVERIFY2(items <= 7, qPrintable(QString::number(items)));
}

void tst_ValueControls::meterLevelRisesAndFallsOverTicks()
{
    QVERIFY(loadValueListScene(*m_fx,
        "HorizontalVUMeter { objectName: \"meter\"; x: 10; y: 10; width: 200; height: 12;"
        " minValue: 0; maxValue: 255 }",
        {}, QSize(220, 40), kControls));
    QQuickItem* meter = m_fx->item("meter");
    holdMeterTicks();

    // Rising by 0.15 a tick, the last step a jump once within 0.1.
    meter->setProperty("currentValue", 255);
    // From 0.9 the target is 0.1 away, so the seventh tick lands on 1.0 instead of 1.05. The
    // eighth shows that the level stays there.
    const double rise[] = {0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1.0, 1.0};
    for (double level : rise) {
        m_fx->eval("tick()", meter);
        QVERIFY2(qAbs(meter->property("displayedLevel").toDouble() - level) < 1e-9,
            qPrintable(QString::number(level)));
    }
    // This meter has 38 LEDs, and a full level lights 37 of them. The remaining one, at index 37,
    // is the place of the peak.
    QCOMPARE(meter->property("litCount").toInt(), 37);
    m_fx->saveScreenshot("full", meter);

    // Falling by 0.1 a tick to a quarter.
    meter->setProperty("currentValue", 63.75);
    // 63.75 of 255 is 0.25. The last tick goes from 0.3 straight to 0.25, since the rest is less
    // than a full step.
    const double fall[] = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.25};
    for (double level : fall) {
        m_fx->eval("tick()", meter);
        QVERIFY2(qAbs(meter->property("displayedLevel").toDouble() - level) < 1e-9,
            qPrintable(QString::number(level)));
    }
    // 37 * 0.25 = 9.25, so 9 LEDs are lit.
    QCOMPARE(meter->property("litCount").toInt(), qRound(37 * 0.25));

    // A value beyond the range shows as full, without the ballistics when animations are off.
    meter->setProperty("enableAnimations", false);
    meter->setProperty("currentValue", 1000);
    m_fx->eval("tick()", meter);
    QCOMPARE(meter->property("displayedLevel").toDouble(), 1.0);
}

void tst_ValueControls::meterPeakIsHeldThenFallsFaster()
{
    QVERIFY(loadValueListScene(*m_fx,
        "HorizontalVUMeter { objectName: \"meter\"; x: 10; y: 10; width: 200; height: 12;"
        " minValue: 0; maxValue: 100; enableAnimations: false }",
        {}, QSize(220, 40), kControls));
    QQuickItem* meter = m_fx->item("meter");
    holdMeterTicks();
    auto tick = [&] { m_fx->eval("tick()", meter); };
    auto peak = [&] { return meter->property("peakPosition").toDouble(); };

    meter->setProperty("currentValue", 100);
    tick();
    // The peak is measured in LED positions rather than as a share of the range, hence 37 for a
    // full level.
    QCOMPARE(peak(), 37.0);
    QCOMPARE(meter->property("peakLed").toInt(), 37);

    // Held for 1000 ms: twelve 80 ms ticks, falling on the thirteenth.
    meter->setProperty("currentValue", 0);
    // Twelve ticks are 960 ms, still within the hold time; the thirteenth would be at 1040 ms.
    for (int i = 0; i < 12; ++i) {
        tick();
        QCOMPARE(peak(), 37.0);
    }
    QCOMPARE(meter->property("litCount").toInt(), 0);
    m_fx->saveScreenshot("held", meter);
    double previous = peak();
    double previousDrop = 0;
    int ticks = 0;
    // The bound of 100 ticks ends the loop if the peak never comes down; the checks after it then
    // fail.
    while (peak() > 0 && ticks < 100) {
        tick();
        const double drop = previous - peak();
        // Each drop must be larger than the one before, so the fall accelerates. The tick that
        // reaches 0 is left out, because the peak stops there and its last drop may be shorter.
        // `previousDrop` starts at 0, so the first tick here must already fall.
        if (peak() > 0)
            QVERIFY2(drop > previousDrop, qPrintable(QString::number(ticks)));
        previousDrop = drop;
        previous = peak();
        ++ticks;
    }
    QCOMPARE(peak(), 0.0);
    QVERIFY(ticks > 10 && ticks < 40);

    // A level that reaches the falling peak takes it along.
    meter->setProperty("currentValue", 50);
    tick();
    QCOMPARE(meter->property("peakLed").toInt(), meter->property("litCount").toInt());
    QVERIFY(meter->property("peakLed").toInt() > 0);
}

void tst_ValueControls::verticalMeterLightsFromTheBottom()
{
    QVERIFY(loadValueListScene(*m_fx,
        "VerticalVUMeter { objectName: \"meter\"; width: 12; height: 200; currentValue: 50;"
        " enableAnimations: false; enableMaxReached: false }",
        {}, QSize(12, 200), kControls));
    QQuickItem* meter = m_fx->item("meter");
    holdMeterTicks();
    m_fx->eval("tick()", meter);
    // Half of 37 is 18.5, which rounds up to 19.
    QCOMPARE(meter->property("litCount").toInt(), 19);

    const QImage image = m_fx->grab(meter);
    QVERIFY(!image.isNull());
    // Row 190 is 9 pixels from the bottom, where the second LED starts (4 + 5), and row 10 is 189
    // pixels up, where the last one starts (4 + 37 * 5). With 19 lit, the first must be lit and
    // the second unlit. The peak is switched off in the scene so that its colour cannot get in the
    // way.
    QVERIFY(near(image.pixelColor(6, 190), QColor("#5290FA")));
    QVERIFY(near(image.pixelColor(6, 10), QColor("#4E4D59")));
}

void tst_ValueControls::meterDrawsEachLed_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("thickness");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QList<double>>("values"); // one tick after each, animations off
    QTest::addColumn<int>("lit");
    QTest::addColumn<int>("peak"); // -1: no peak LED drawn

    const QString horizontal = "HorizontalVUMeter";
    QTest::newRow("empty") << horizontal << 200 << 12 << "" << QList<double> {0} << 0 << -1;
    // `lit` is a count and `peak` an index from 0, so 19 and 19 mean LEDs 0 to 18 are lit and the
    // peak is the next one.
    QTest::newRow("half, peak beside the level")
        << horizontal << 200 << 12 << "" << QList<double> {50} << 19 << 19;
    QTest::newRow("full") << horizontal << 200 << 12 << "" << QList<double> {100} << 37 << 37;
    // 90 puts the peak at 37 * 0.9 = 33.3, so index 33; 25 then lights 9.25, so 9 LEDs. The single
    // tick between them is well within the hold time, so the peak has not moved.
    QTest::newRow("peak held above the level")
        << horizontal << 200 << 12 << "" << QList<double> {90, 25} << 9 << 33;
    QTest::newRow("peak off") << horizontal << 200 << 12 << "enableMaxReached: false"
                              << QList<double> {90, 25} << 9 << -1;
    // 400 by 20 gives (400 - 12 + 2) / 10 = 39 LEDs, so positions go up to 38 and 60 percent is
    // 22.8, shown as 23.
    QTest::newRow("8-pixel LEDs") << horizontal << 400 << 20 << "" << QList<double> {100, 60} << 23
                                  << 38;
    QTest::newRow("light style") << horizontal << 299 << 15 << "styleType: \"light\""
                                 << QList<double> {70, 30} << 17 << 40;
    QTest::newRow("vertical") << "VerticalVUMeter" << 200 << 12 << "" << QList<double> {80, 40}
                              << 15 << 30;
}

void tst_ValueControls::meterDrawsEachLed()
{
    QFETCH(QString, type);
    QFETCH(int, length);
    QFETCH(int, thickness);
    QFETCH(QString, settings);
    QFETCH(QList<double>, values);
    QFETCH(int, lit);
    QFETCH(int, peak);

    const bool vertical = type.startsWith("Vertical");
    // The window gets exactly the meter's size.
    const QSize size = vertical ? QSize(thickness, length) : QSize(length, thickness);
    QVERIFY(loadValueListScene(*m_fx,
        QStringLiteral("%1 { objectName: \"meter\"; width: %2; height: %3;"
                       " enableAnimations: false; %4 }")
            .arg(type)
            .arg(size.width())
            .arg(size.height())
            .arg(settings)
            .toUtf8(),
        {}, size, kControls));
    QQuickItem* meter = m_fx->item("meter");
    holdMeterTicks();
    for (double value : values) {
        meter->setProperty("currentValue", value);
        m_fx->eval("tick()", meter);
    }
    QCOMPARE(meter->property("litCount").toInt(), lit);

    const QImage image = m_fx->grab(meter);
    QVERIFY(!image.isNull());
    m_fx->saveScreenshot(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'), meter);
    const QList<DrawnLed> leds = drawnLeds(image, vertical);
    const int count = meter->property("ledCount").toInt();
    const int ledWidth = meter->property("ledWidth").toInt();
    const int pitch = ledWidth + meter->property("ledSpacing").toInt();
    // The LEDs begin half the length margin from the end; the margin grows with thickness.
    const int first = (thickness < 10 ? 6 : thickness < 15 ? 8 : thickness < 20 ? 10 : 12) / 2;
    // Comes before the loop and the colour comparison, which both assume one entry per LED.
    QCOMPARE(leds.size(), count);
    QString colours;
    for (int i = 0; i < leds.size(); ++i) {
        colours += QLatin1Char(leds.at(i).colour);
        QCOMPARE(leds.at(i).length, ledWidth);
        QCOMPARE(leds.at(i).start, first + i * pitch);
    }
    // Builds the expected row from the start of the meter, lit LEDs first. The peak then replaces
    // whatever stands at its index, so it does not change the length.
    QString expected = QString(lit, 'L') + QString(count - lit, 'U');
    if (peak >= 0)
        expected[peak] = 'P';
    QCOMPARE(colours, expected);
}

void tst_ValueControls::metersStepTogetherWhileAnyMoves()
{
    QVERIFY(loadValueListScene(*m_fx,
        "HorizontalVUMeter { id: across; objectName: \"across\"; width: 200; height: 12 }\n"
        "VerticalVUMeter { id: up; objectName: \"up\"; x: 210; width: 12; height: 200 }\n",
        {}, QSize(230, 210), kControls));
    QQuickItem* across = m_fx->item("across");
    QQuickItem* up = m_fx->item("up");
    auto isAwake = [this] { return m_fx->eval("MeterClock.isAwake").toBool(); };
    // Ticks of the clock until it sleeps, at most `limit`; -1 when it is still awake then.
    auto ticksUntilAsleep = [&](int limit) {
        // Checks before each tick, so a clock already asleep gives 0. The return after the loop
        // covers a clock that falls asleep on the very last allowed tick.
        for (int ticks = 0; ticks < limit; ++ticks) {
            if (!isAwake())
                return ticks;
            m_fx->eval("MeterClock.advance()");
        }
        return isAwake() ? -1 : limit;
    };
    // The test ticks the clock: each tick is one step of every meter, with nothing between.
    holdMeterTicks();
    // Lets both meters settle first, so that waking up below is caused by the new values alone.
    QVERIFY(ticksUntilAsleep(100) >= 0);

    across->setProperty("currentValue", 100);
    up->setProperty("currentValue", 100);
    QVERIFY(isAwake());
    // Rising by 0.15 a tick, both in the same ticks.
    for (int i = 0; i < 7; ++i) {
        m_fx->eval("MeterClock.advance()");
        const double level = across->property("displayedLevel").toDouble();
        QCOMPARE(up->property("displayedLevel").toDouble(), level);
        // The seventh step would be 1.05 and is capped at 1.0, matching the meter's jump onto its
        // target.
        QVERIFY2(
            qAbs(level - qMin(1.0, 0.15 * (i + 1))) < 1e-9, qPrintable(QString::number(level)));
    }
    QCOMPARE(up->property("litCount").toInt(), 37);
    QCOMPARE(across->property("litCount").toInt(), 37);
    // Still: the tick that brought them there was the clock's last.
    QVERIFY(!isAwake());

    // A falling level keeps it going until the held peak has come down to the level: held
    // 1000 ms, then falling.
    across->setProperty("currentValue", 0);
    QVERIFY(isAwake());
    const int falling = ticksUntilAsleep(200);
    // The hold alone takes 1000 / 80 = 12 whole ticks, so the clock must run longer than that. A
    // result of -1, still awake after 200 ticks, fails here too.
    QVERIFY2(falling > 1000 / 80, qPrintable(QString::number(falling)));
    QCOMPARE(across->property("peakLed").toInt(), 0);
    QCOMPARE(across->property("litCount").toInt(), 0);
    // The other meter took part in all those ticks and must have kept its full level.
    QCOMPARE(up->property("litCount").toInt(), 37);

    // The clock's own timer: it runs while a meter moves and stops once all are still.
    m_fx->eval("MeterClock.enabled = true");
    // Enabling the clock while both meters are still must not start its timer; only the changed
    // value below does.
    QVERIFY(!m_fx->eval("MeterClock.running").toBool());
    across->setProperty("currentValue", 100);
    QVERIFY(m_fx->eval("MeterClock.running").toBool());
    QTRY_COMPARE(across->property("litCount").toInt(), 37);
    QTRY_VERIFY(!m_fx->eval("MeterClock.running").toBool());
}

void tst_ValueControls::knobArcCoversItsShare_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QList<int>>("coloured"); // angles clockwise from the top
    QTest::addColumn<QList<int>>("plain");

    QTest::newRow("none") << 0.0 << QList<int> {} << QList<int> {20, 120, 200, 340};
    // 25 of 100 is a quarter turn, 0 to 90 degrees. The sampled angles keep 10 degrees away from
    // the arc's end, where the colours meet; for 75 the end is at 270, between 260 and 280.
    QTest::newRow("a quarter") << 25.0 << QList<int> {10, 80} << QList<int> {100, 200, 340};
    QTest::newRow("three quarters") << 75.0 << QList<int> {10, 120, 260} << QList<int> {280, 340};
    QTest::newRow("above the maximum") << 150.0 << QList<int> {10, 120, 260, 350} << QList<int> {};
}

void tst_ValueControls::knobArcCoversItsShare()
{
    QFETCH(double, value);
    QFETCH(QList<int>, coloured);
    QFETCH(QList<int>, plain);

    QVERIFY(loadValueListScene(*m_fx,
        QStringLiteral("Knob { objectName: \"knob\"; size: 100; knobThickness: 10; value: %1;"
                       " knobForegroundColor: \"#FF0000\"; knobBackgroundColor: \"#0000FF\" }")
            .arg(value)
            .toUtf8(),
        {}, QSize(100, 100), kControls));
    const QImage image = m_fx->grab(m_fx->item("knob"));
    QVERIFY(!image.isNull());
    auto colourAt = [&](int degrees) {
        // Radius 45 is the middle of the ring, which is 10 thick on a knob of radius 50. Sine for
        // x and negative cosine for y turn the angle clockwise from the top: 90 degrees gives the
        // pixel (95, 50).
        const double angle = degrees * M_PI / 180.0;
        return image.pixelColor(
            qRound(50 + 45 * std::sin(angle)), qRound(50 - 45 * std::cos(angle)));
    };
    for (int degrees : coloured)
        QVERIFY2(near(colourAt(degrees), Qt::red), qPrintable(QString::number(degrees)));
    for (int degrees : plain)
        QVERIFY2(near(colourAt(degrees), Qt::blue), qPrintable(QString::number(degrees)));
}

void tst_ValueControls::eqThumbnailDrawsTheSummedResponse()
{
    QVERIFY(loadValueListScene(*m_fx, R"(
    property var events: []
    RVEq { id: eq }
    EqThumbnail {
        objectName: "thumbnail"
        x: 10; y: 10; width: 140; height: 104
        eq: eq; frequencyModel: frequency; gainModel: gain; qModel: q
        onClicked: scene.events.push("clicked")
        onActivationClicked: scene.events.push("activation " + turnOn)
        onReadOnlyInteraction: scene.events.push("readOnly")
    })",
        {"frequency", "gain", "q"}, QSize(160, 124), kButtons));
    QQuickItem* thumbnail = m_fx->item("thumbnail");
    m_fx->eval("eq.isEnabled = true");
    QVERIFY(thumbnail->property("isOn").toBool());

    // A bell of +6 dB at 1 kHz, then a cut at 100 Hz.
    QVERIFY(m_fx->eval("eq.addBand(68, 48, 17, true, 1)").toBool());
    // The list is a copy of the curve at this moment, which is why it is cleared and read again
    // after the second band.
    QList<double> levels;
    for (const QVariant& level : thumbnail->property("curveLevels").toList())
        levels << level.toDouble();
    QCOMPARE(levels.size(), 100);
    // The curve is sampled at 100 points, so the check asks for nearly 6 dB and not the exact
    // peak.
    QVERIFY(*std::max_element(levels.begin(), levels.end()) > 5.8);
    QVERIFY(m_fx->eval("eq.addBand(28, 24, 17, true, 1)").toBool());
    levels.clear();
    for (const QVariant& level : thumbnail->property("curveLevels").toList())
        levels << level.toDouble();
    QVERIFY(*std::min_element(levels.begin(), levels.end()) < -5.8);

    QVERIFY(m_fx->saveScreenshot("on", thumbnail));
    QVERIFY(ViewFixture::showsColour(m_fx->grab(thumbnail), QColor("#007AFF")));
    m_fx->eval("eq.isEnabled = false");
    QVERIFY(m_fx->saveScreenshot("off", thumbnail));
    const QImage off = m_fx->grab(thumbnail);
    QVERIFY(ViewFixture::showsColour(off, QColor("#FF4C33")));
    // Both checks are needed: the off colour must appear and no trace of the on colour may remain.
    QVERIFY(!ViewFixture::showsColour(off, QColor("#007AFF")));

    m_fx->click(m_fx->item("eqThumbnailSwitch"));
    m_fx->click(thumbnail, Qt::LeftButton, QPointF(30, 30));
    thumbnail->setProperty("isReadOnly", true);
    m_fx->click(m_fx->item("eqThumbnailSwitch"));
    m_fx->click(thumbnail, Qt::LeftButton, QPointF(30, 30));
    // The switch reports the state it asks for, true because the EQ is off. While read-only it
    // reports a refusal instead, but a click on the thumbnail itself still counts as a click.
    QCOMPARE(events(), QStringList({"activation true", "clicked", "readOnly", "clicked"}));
}

void tst_ValueControls::compressorThumbnailLooksUpItsDeviceValues()
{
    QVERIFY(loadValueListScene(*m_fx, R"(
    property var events: []
    CompressorThumbnail {
        objectName: "thumbnail"
        x: 10; y: 10; width: 140; height: 104
        isOn: true
        thresholdDeviceValue: 80
        ratioDeviceValue: 4
        onClicked: scene.events.push("clicked")
        onActivationClicked: scene.events.push("activation " + turnOn)
    })",
        {}, QSize(160, 124), kButtons));
    QQuickItem* thumbnail = m_fx->item("thumbnail");

    // Row 80 of the threshold list is -20 dB, row 4 of the ratio list 1.7:1.
    QTRY_COMPARE(thumbnail->property("threshold").toDouble(), -20.0);
    // The inverse is kept to one decimal: 1 / 1.7 is about 0.59 and appears as 0.6.
    QTRY_COMPARE(thumbnail->property("inverseCompressionRatio").toDouble(), 0.6);
    QCOMPARE(thumbnail->property("minThreshold").toDouble(), -60.0);
    QCOMPARE(thumbnail->property("maxThreshold").toDouble(), 0.0);
    QVERIFY(m_fx->saveScreenshot("on", thumbnail));
    QVERIFY(ViewFixture::showsColour(m_fx->grab(thumbnail), QColor("#007AFF")));

    // Values the lists do not hold leave the drawing as it was.
    thumbnail->setProperty("thresholdDeviceValue", 500);
    thumbnail->setProperty("ratioDeviceValue", 11);
    // Compared without waiting, as a failed lookup must leave both earlier results in place. The
    // next write uses a ratio the list does hold, which shows that the lookup still works after a
    // miss.
    QCOMPARE(thumbnail->property("threshold").toDouble(), -20.0);
    QCOMPARE(thumbnail->property("inverseCompressionRatio").toDouble(), 0.6);
    thumbnail->setProperty("ratioDeviceValue", 10);
    // An inverse of 0 stands for an infinite ratio, where the output no longer rises above the
    // threshold.
    QCOMPARE(thumbnail->property("inverseCompressionRatio").toDouble(), 0.0);

    thumbnail->setProperty("isOn", false);
    QVERIFY(m_fx->saveScreenshot("off", thumbnail));
    const QImage off = m_fx->grab(thumbnail);
    QVERIFY(ViewFixture::showsColour(off, QColor("#FF4C33")));
    QVERIFY(!ViewFixture::showsColour(off, QColor("#007AFF")));

    m_fx->click(m_fx->item("compressorThumbnailSwitch"));
    m_fx->click(thumbnail, Qt::LeftButton, QPointF(30, 30));
    QCOMPARE(events(), QStringList({"activation true", "clicked"}));
}

// Supplies main(), which runs the slots. The moc output has to be included below because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_ValueControls)
#include "tst_valuecontrols.moc"
