/*
 * Drives the EQ editor's plot with simulated pointer, wheel and key input and compares what it
 * draws and what it writes to the model with values worked out here. Each test loads the editor
 * first, then adds bands through the RVEq model, acts on the matching handle or plot point, and
 * reads back the band's device values. Writes are counted through the model's
 * notifyRequestToWriteEq, connected after the bands are added so that the setup is not counted.
 * Expected positions come from PlotAxes, independently of the QML. Qt Test runs a test once per
 * row of the function with the same name plus _data.
 */
#include "EqEditorTestBase.h"
#include "ZrqEqBand.h"

using namespace EqTest;

// The plot of the EQ editor: its curve, its handles' gestures and the crossover regions.
class tst_EqControl : public EqEditorTestBase
{
    Q_OBJECT

private slots:
    void curveIsTheProductOfTheUsedEnabledBands();
    void dragFollowsThePointerUnlessLocked_data();
    void dragFollowsThePointerUnlessLocked();
    void stillClickOnAHandleChangesNothing_data();
    void stillClickOnAHandleChangesNothing();
    void handleMovesByThePointersTravel_data();
    void handleMovesByThePointersTravel();
    void wheelStepsOneQRowThenClamps_data();
    void wheelStepsOneQRowThenClamps();
    void pinchDividesTheRememberedQ();
    void readOnlyPlotOnlyReports_data();
    void readOnlyPlotOnlyReports();
    void heldHandleStopsWhereTheDeviceGoes();
    void crossOverRegionsFollowTheSpeakers();

private:
    // Adds the editor's one band, unselected, and gives its handle once it is shown.
    bool addShownBand(QQuickItem*& handle, BandType type = kBell, uchar q = kQ1p4);
};

// Polls until the QML side has created the handle and shows it. The pointer is fetched anew in
// each poll and stored through the reference, so use it only when the result is true: after a
// timeout it may be null or hidden.
bool tst_EqControl::addShownBand(QQuickItem*& handle, BandType type, uchar q)
{
    eq()->addBand(kHz1000, kGain0, q, true, type);
    // Nothing may stay selected, or a later check that a gesture selected band 0 would pass
    // without the gesture.
    eq()->clearSelected();
    return QTest::qWaitFor([&] {
        handle = m_fx->item(QStringLiteral("eqHandle_0"));
        return handle && handle->isVisible();
    });
}

// Checks the chain from band values to pixels link by link: frequencies against the axis, levels
// against filters computed separately, points against the levels, and the fill against the points.
void tst_EqControl::curveIsTheProductOfTheUsedEnabledBands()
{
    QVERIFY(loadEditor());
    eq()->addBand(kHz1000, kGainPlus6, kQ1p4, true, kBell);
    eq()->addBand(kHz100, kGain0, kQ0p7, true, kHighPass);
    // Neither drawn nor given a handle.
    eq()->addBand(kHz2000, kGainMinus6, kQ1p4, false, kLowShelf);
    // Handles appear some time after their bands, so wait for the last one expected; the other two
    // checks can then be made at once.
    QTRY_VERIFY(m_fx->item(QStringLiteral("eqHandle_1")));
    QVERIFY(m_fx->item(QStringLiteral("eqHandle_0")));
    QVERIFY(!m_fx->item(QStringLiteral("eqHandle_2")));

    const PlotAxes a = axes();
    // The reference curve: the magnitudes of the two enabled bands are multiplied and turned into
    // decibels, which equals adding their decibel levels. Frequencies are passed as fractions of
    // 48000. The disabled low shelf is left out, so drawing it would show up as a difference.
    const QString expected = QStringLiteral(
        "(function() {"
        "  var bell = RVEQBiquadFilter.coefficients(1, 1000 / 48000, 6, 1.4);"
        "  var highPass = RVEQBiquadFilter.coefficients(2, 100 / 48000, 0, 0.7);"
        "  var levels = [];"
        "  for (var i = 0; i < control.frequencies.length; ++i) {"
        "    var f = control.frequencies[i] / 48000;"
        "    levels.push(20 * Math.log(RVEQBiquadFilter.magnitude(bell, f)"
        "                              * RVEQBiquadFilter.magnitude(highPass, f)) / Math.LN10);"
        "  }"
        "  return levels;"
        "})()");
    // Wait for the full set of points before copying any list, since the loop below indexes all
    // 200.
    QTRY_COMPARE(m_fx->eval(QStringLiteral("levels.length"), plot()).toInt(), 200);
    const QVariantList frequencies = m_fx->eval(QStringLiteral("frequencies"), plot()).toList();
    const QVariantList levels = m_fx->eval(QStringLiteral("levels"), plot()).toList();
    // In the plot's own document, where the library is imported.
    QObject* curve = m_fx->object(QStringLiteral("eqCurve"));
    const QVariantList reference = m_fx->eval(expected, curve).toList();
    const QVariantList points = m_fx->eval(QStringLiteral("points"), curve).toList();
    const QVariantList fill = m_fx->eval(QStringLiteral("fillPoints"), curve).toList();
    QCOMPARE(points.size(), 200);
    QCOMPARE(reference.size(), 200);
    // The row number goes into the failure message, as the macro alone would not tell which of the
    // 200 points is off.
    for (int i = 0; i < 200; ++i) {
        QVERIFY2(near(frequencies.at(i).toDouble(), a.frequencyOfPoint(i)),
            qPrintable(QString::number(i)));
        QVERIFY2(near(levels.at(i).toDouble(), reference.at(i).toDouble()),
            qPrintable(QString::number(i)));
        const QPointF p = pointOf(points.at(i));
        QVERIFY(near(p.x(), i * a.width / 199));
        QVERIFY(near(p.y(), a.y(levels.at(i).toDouble())));
        QCOMPARE(pointOf(fill.at(i)), p);
    }
    // The fill closes through 0 dB at the right edge and back at the left edge.
    QCOMPARE(fill.size(), 202);
    QVERIFY(near(pointOf(fill.at(200)).x(), a.width));
    QVERIFY(near(pointOf(fill.at(200)).y(), a.y(0)));
    QVERIFY(near(pointOf(fill.at(201)).x(), 0));
    QVERIFY(near(pointOf(fill.at(201)).y(), a.y(0)));
    // Qt reads eight hex digits as alpha, red, green, blue, so the fill below is a translucent
    // blue and the line an opaque one.
    QCOMPARE(curve->property("lineColor").value<QColor>(), QColor(QStringLiteral("#007AFF")));
    QCOMPARE(curve->property("fillColor").value<QColor>(), QColor(QStringLiteral("#5F0000FF")));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("on")));

    // Off: the same curve in the off colours.
    eq()->setIsEnabled(false);
    QTRY_COMPARE(curve->property("lineColor").value<QColor>(), QColor(QStringLiteral("#FF4C33")));
    QCOMPARE(curve->property("fillColor").value<QColor>(), QColor(QStringLiteral("#5FFF0000")));
    // Switching the EQ off changes the colours but does not flatten the curve.
    QCOMPARE(m_fx->eval(QStringLiteral("levels"), plot()).toList(), levels);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("off")));

    // A value missing from its list stops the drawing: the curve stays as it was.
    eq()->bandAt(0)->updateFrequency(200);
    eq()->bandAt(1)->updateGain(kGainPlus6);
    // Called directly, so that the comparisons below cannot pass merely because no redraw has come
    // yet.
    m_fx->eval(QStringLiteral("updateCurve()"), plot());
    QCOMPARE(m_fx->eval(QStringLiteral("levels"), plot()).toList(), levels);
    QCOMPARE(m_fx->eval(QStringLiteral("points"), curve).toList(), points);
}

// An empty locker name means that no lock is set. The last two rows expect the gain to stay put
// without any lock, as low-pass and notch bands do not take it from the drag. Band types are
// stored as int and cast back in the test.
void tst_EqControl::dragFollowsThePointerUnlessLocked_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("locker");
    QTest::addColumn<bool>("frequencyFollows");
    QTest::addColumn<bool>("gainFollows");

    QTest::newRow("bell") << int(kBell) << QString() << true << true;
    QTest::newRow("bell, frequency locked") << int(kBell) << "eqFrequencyLocker" << false << true;
    QTest::newRow("bell, gain locked") << int(kBell) << "eqGainLocker" << true << false;
    QTest::newRow("high shelf") << int(kHighShelf) << QString() << true << true;
    QTest::newRow("low shelf") << int(kLowShelf) << QString() << true << true;
    QTest::newRow("low pass") << int(kLowPass) << QString() << true << false;
    QTest::newRow("notch") << int(kNotch) << QString() << true << false;
}

// Drags the handle to 2 kHz, +6 dB and checks both the band's final values and the sequence of
// writes that led there.
void tst_EqControl::dragFollowsThePointerUnlessLocked()
{
    QFETCH(int, type);
    QFETCH(QString, locker);
    QFETCH(bool, frequencyFollows);
    QFETCH(bool, gainFollows);

    QVERIFY(loadEditor());
    QQuickItem* handle = nullptr;
    QVERIFY(addShownBand(handle, BandType(type)));
    if (!locker.isEmpty()) {
        m_fx->click(m_fx->item(locker));
        QCOMPARE(m_fx->item(locker)->property("isLocked").toBool(), true);
    }
    // Every write of the drag, as the band's frequency and gain it carries.
    QList<QPair<int, int>> writes;
    connect(m_fx->model(), &ZrqModel::notifyRequestToWriteEq, this,
        [&](int, bool, QList<ZrqEqBand*> bands) {
            // Copied out as numbers while the signal is delivered, because the list holds only
            // pointers to the bands. The test has one band, so it is at index 0.
            writes << qMakePair(int(bands.at(0)->frequency()), int(bands.at(0)->gain()));
        });

    m_fx->press(handle);
    // The press alone selects the band, before any movement.
    QCOMPARE(eq()->selectedBandId(), 0);
    // A stop on the way, so that a drag reporting intermediate values is seen as more than one
    // change.
    m_fx->move(plot(), plotPoint(1500, 3));
    m_fx->move(plot(), plotPoint(2000, 6));
    m_fx->move(plot(), plotPoint(2000, 6));
    m_fx->release(plot(), Qt::LeftButton, plotPoint(2000, 6));

    const RVEQBand* band = eq()->bandAt(0);
    // A value that does not follow keeps its start. A bell with its frequency locked ends at rows
    // (68, 48), a low pass at (80, 36).
    const QPair<int, int> end(
        frequencyFollows ? kHz2000 : kHz1000, gainFollows ? kGainPlus6 : kGain0);
    QCOMPARE(int(band->frequency()), end.first);
    QCOMPARE(int(band->gain()), end.second);
    QCOMPARE(int(band->qualityFactor()), int(kQ1p4));
    // One write per change of value: the last move again and the release post nothing.
    QVERIFY(!writes.isEmpty());
    QCOMPARE(writes.last(), end);
    // The end pair may appear once only. A move that changes frequency and gain in two separate
    // writes still passes, for example (80, 42) then (80, 48), since only repeats are refused.
    QCOMPARE(writes.count(end), 1);
    for (int i = 1; i < writes.size(); ++i)
        QVERIFY2(writes.at(i) != writes.at(i - 1), qPrintable(QString::number(i)));
}

// The off-centre rows matter most: a handle that jumped its centre to the pointer would change the
// band there, but not in the centre row.
void tst_EqControl::stillClickOnAHandleChangesNothing_data()
{
    QTest::addColumn<QPointF>("where"); // in parts of the handle's size

    QTest::newRow("centre") << QPointF(0.5, 0.5);
    QTest::newRow("upper left") << QPointF(0.1, 0.1);
    QTest::newRow("lower right") << QPointF(0.9, 0.9);
}

// A click anywhere on a handle that moves nothing selects the band and writes nothing, though
// the pointer is not where the band's frequency and gain put the handle's centre.
void tst_EqControl::stillClickOnAHandleChangesNothing()
{
    QFETCH(QPointF, where);

    QVERIFY(loadEditor());
    QQuickItem* handle = nullptr;
    QVERIFY(addShownBand(handle));
    // Created after the band is added, so the count covers the click alone.
    QSignalSpy writes(m_fx->model(), &ZrqModel::notifyRequestToWriteEq);

    const QPointF point(handle->width() * where.x(), handle->height() * where.y());
    m_fx->press(handle, Qt::LeftButton, point);
    m_fx->release(handle, Qt::LeftButton, point);

    QCOMPARE(eq()->selectedBandId(), 0);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(int(eq()->bandAt(0)->frequency()), int(kHz1000));
    QCOMPARE(int(eq()->bandAt(0)->gain()), int(kGain0));
    // The release must also leave the editing state, even though no value changed.
    QVERIFY(!eq()->isEditing());
}

// Expected values are list rows. Gain has two rows per decibel, so +4 dB is 36 + 8 = 44 and -6 dB
// is 36 - 12 = 24.
void tst_EqControl::handleMovesByThePointersTravel_data()
{
    QTest::addColumn<QPointF>("where"); // in parts of the handle's size
    // The pointer's travel: octaves to the right and decibels up, from the band's 1 kHz, 0 dB.
    QTest::addColumn<int>("octaves");
    QTest::addColumn<int>("decibels");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("gain");

    QTest::newRow("pressed at the upper left, moved straight up")
        << QPointF(0.15, 0.15) << 0 << 4 << int(kHz1000) << kGain0 + 8;
    QTest::newRow("pressed at the lower right, moved straight down")
        << QPointF(0.85, 0.85) << 0 << -6 << int(kHz1000) << int(kGainMinus6);
    QTest::newRow("pressed at the upper right, moved straight right")
        << QPointF(0.85, 0.15) << 1 << 0 << int(kHz2000) << int(kGain0);
    // With 40 rows per decade an octave is 40 * log10(2), about 12 rows, so one octave below 1 kHz
    // is 68 - 12 = 56, near 500 Hz.
    QTest::newRow("pressed at the lower left, moved straight left")
        << QPointF(0.15, 0.85) << -1 << 0 << 56 << int(kGain0);
    QTest::newRow("pressed at the upper left, moved right and up")
        << QPointF(0.15, 0.15) << 1 << 6 << int(kHz2000) << int(kGainPlus6);
}

// A band moves by the pointer's travel from where its handle was pressed: a drag along one axis
// changes that axis's value only.
void tst_EqControl::handleMovesByThePointersTravel()
{
    QFETCH(QPointF, where);
    QFETCH(int, octaves);
    QFETCH(int, decibels);
    QFETCH(int, frequency);
    QFETCH(int, gain);

    QVERIFY(loadEditor());
    QQuickItem* handle = nullptr;
    QVERIFY(addShownBand(handle));
    // The frequency and gain each write carries.
    QList<QPair<int, int>> writes;
    // Context object of the connection below. It is declared after the list of writes and so
    // destroyed before it, which ends the connection while the captured list still exists.
    QObject receiver;
    connect(m_fx->model(), &ZrqModel::notifyRequestToWriteEq, &receiver,
        [&](int, bool, QList<ZrqEqBand*> bands) {
            writes << qMakePair(int(bands.at(0)->frequency()), int(bands.at(0)->gain()));
        });

    const QPointF pressed(handle->width() * where.x(), handle->height() * where.y());
    // The pressed point in the plot's coordinates. Moves start from here and not from the handle's
    // centre, so the offset of the press within the handle must not count as travel.
    const QPointF start = handle->mapToItem(plot(), pressed);
    // The difference of two plot points gives the travel in pixels. The frequency axis is
    // logarithmic, so an octave has the same width wherever the drag starts.
    const QPointF travel = plotPoint(1000 * std::pow(2, octaves), decibels) - plotPoint(1000, 0);
    m_fx->press(handle, Qt::LeftButton, pressed);
    m_fx->move(plot(), start + travel / 2);
    m_fx->move(plot(), start + travel);
    m_fx->release(plot(), Qt::LeftButton, start + travel);

    QCOMPARE(int(eq()->bandAt(0)->frequency()), frequency);
    QCOMPARE(int(eq()->bandAt(0)->gain()), gain);
    // Checks the writes during the drag as well as its end: with no travel along an axis, no write
    // may carry another value for it, not even for a moment.
    for (const QPair<int, int>& write : writes) {
        QVERIFY(octaves != 0 || write.first == kHz1000);
        QVERIFY(decibels != 0 || write.second == kGain0);
    }
}

// Device values run against Q: a lower value is a higher Q, so a step up takes 17 (Q 1.4) to 16 (Q
// 1.6). A delta of 120 is one notch of a usual mouse wheel.
void tst_EqControl::wheelStepsOneQRowThenClamps_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");

    QTest::newRow("bell, up a row") << int(kBell) << int(kQ1p4) << 120 << int(kQ1p6);
    QTest::newRow("bell, down a row") << int(kBell) << int(kQ1p4) << -120 << int(kQ1p25);
    QTest::newRow("bell at 10") << int(kBell) << int(kQ10) << 120 << int(kQ10);
    QTest::newRow("notch at 10") << int(kNotch) << int(kQ10) << 120 << int(kQ10);
    QTest::newRow("high pass at 1.4") << int(kHighPass) << int(kQ1p4) << 120 << int(kQ1p4);
    // One row down from Q 2 is 14 + 1 = 15, about Q 1.8, which is still above the high-pass limit.
    // The clamp therefore takes it on to 17, Q 1.4.
    QTest::newRow("high pass above 1.4") << int(kHighPass) << int(kQ2) << -120 << int(kQ1p4);
    QTest::newRow("low shelf at 0.1") << int(kLowShelf) << int(kQ0p1) << -120 << int(kQ0p1);
}

// Turns the wheel by one notch over the handle and checks the resulting Q row, the selection and
// the number of writes.
void tst_EqControl::wheelStepsOneQRowThenClamps()
{
    QFETCH(int, type);
    QFETCH(int, q);
    QFETCH(int, delta);
    QFETCH(int, expected);

    QVERIFY(loadEditor());
    QQuickItem* handle = nullptr;
    QVERIFY(addShownBand(handle, BandType(type), uchar(q)));

    QSignalSpy writes(m_fx->model(), &ZrqModel::notifyRequestToWriteEq);
    m_fx->wheel(handle, delta);
    // The wheel selects the band even when its Q is at the limit and stays as it is.
    QCOMPARE(eq()->selectedBandId(), 0);
    QCOMPARE(int(eq()->bandAt(0)->qualityFactor()), expected);
    QCOMPARE(int(eq()->bandAt(0)->frequency()), int(kHz1000));
    // A step at the clamp changes nothing, so posts nothing.
    QCOMPARE(writes.count(), expected == q ? 0 : 1);
}

// Scales are relative to the start of the pinch, so every update must divide the Q held at that
// moment and not the result of the update before.
void tst_EqControl::pinchDividesTheRememberedQ()
{
    QVERIFY(loadEditor());
    eq()->addBand(kHz1000, kGain0, kQ1p4, true, kBell);
    eq()->addBand(kHz100, kGain0, kQ0p7, true, kHighPass);
    QQuickItem* bell = nullptr;
    QQuickItem* highPass = nullptr;
    // The assignment sits inside the macro so that it is repeated with each retry, leaving the
    // pointer set to the handle that was found.
    QTRY_VERIFY((bell = m_fx->item(QStringLiteral("eqHandle_0"))));
    QTRY_VERIFY((highPass = m_fx->item(QStringLiteral("eqHandle_1"))));

    // The handle's pinch as its pinch area reports it. (Real touch events would leave Qt Quick's
    // record of the touch device behind, which the leak check reports.)
    const auto pinch = [this](QQuickItem* handle, const QList<double>& scales) {
        m_fx->eval(QStringLiteral("handlePinchStarted(bandIndex)"), handle);
        for (double scale : scales)
            m_fx->eval(QStringLiteral("handlePinchUpdated(bandIndex, %1)").arg(scale), handle);
        m_fx->eval(QStringLiteral("handlePinchFinished(bandIndex)"), handle);
    };
    // Sent while pinching, each from the Q remembered at the start: 1.4 / 2.
    pinch(bell, {1.5, 2.0});
    QCOMPARE(eq()->selectedBandId(), 0);
    // Dividing step upon step would give 1.4 / 1.5 / 2, about 0.47, and so another row than 0.7.
    QCOMPARE(int(eq()->bandAt(0)->qualityFactor()), int(kQ0p7));
    // 0.7 / 0.25 = 2.8, which a high-pass band stops at 1.4.
    pinch(highPass, {0.5, 0.25});
    // The pinch moves the selection from the bell to the high pass.
    QCOMPARE(eq()->selectedBandId(), 1);
    QCOMPARE(int(eq()->bandAt(1)->qualityFactor()), int(kQ1p4));
}

void tst_EqControl::readOnlyPlotOnlyReports_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked") << true;
    QTest::newRow("hardware mode") << false;
}

// Tries every kind of edit on a plot made read-only in one of two ways. Each gesture must be
// answered by readOnlyInteraction and leave the band, the selection and the device untouched.
void tst_EqControl::readOnlyPlotOnlyReports()
{
    QFETCH(bool, locked);

    QVERIFY(loadEditor());
    QQuickItem* handle = nullptr;
    QVERIFY(addShownBand(handle));
    if (locked)
        m_fx->model()->updateSecurityStatus(QStringLiteral("locked"));
    else
        m_fx->model()->updateSpeakerMode(0, 0, 0);
    // The signal is looked up by name at run time, as it belongs to the QML root item, which is
    // held here only as a QQuickItem.
    QSignalSpy refused(m_fx->root(), SIGNAL(readOnlyInteraction()));
    QSignalSpy writes(m_fx->model(), &ZrqModel::notifyRequestToWriteEq);

    m_fx->press(handle);
    m_fx->move(plot(), plotPoint(2000, 6));
    m_fx->release(plot(), Qt::LeftButton, plotPoint(2000, 6));
    m_fx->wheel(handle, 120);
    m_fx->eval(QStringLiteral("handlePinchStarted(bandIndex); handlePinchUpdated(bandIndex, 2);"
                              "handlePinchFinished(bandIndex)"),
        handle);
    m_fx->doubleClick(plot(), plotPoint(100, -6));
    m_fx->key(Qt::Key_Delete);

    // One report per gesture, not per event: the drag, the wheel, the pinch, the double click and
    // the Delete key. Press, move and release together count once, as do the three pinch calls.
    QCOMPARE(refused.count(), 5);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(eq()->selectedBandId(), -1);
    // Still one band: the double click added none and Delete removed none.
    QCOMPARE(eq()->usedBandCount(), 1);
    const RVEQBand* band = eq()->bandAt(0);
    QCOMPARE(int(band->frequency()), int(kHz1000));
    QCOMPARE(int(band->gain()), int(kGain0));
    QCOMPARE(int(band->qualityFactor()), int(kQ1p4));
}

// A handle held while the device goes is let go there, refused as a press would be: none of the
// drag's later moves is written, also once the device is back and its EQ read again before the
// release.
void tst_EqControl::heldHandleStopsWhereTheDeviceGoes()
{
    QVERIFY(loadEditor());
    QQuickItem* handle = nullptr;
    QVERIFY(addShownBand(handle));
    QSignalSpy refused(m_fx->root(), SIGNAL(readOnlyInteraction()));
    QSignalSpy writes(m_fx->model(), &ZrqModel::notifyRequestToWriteEq);

    m_fx->press(handle);
    m_fx->move(plot(), plotPoint(1500, 3));
    // The drag must have been writing before the device goes, or the unchanged count at the end
    // would prove nothing.
    QVERIFY(!writes.isEmpty());
    const int written = writes.count();
    const int frequency = eq()->bandAt(0)->frequency();
    QVERIFY(frequency != kHz1000);

    m_fx->setModelConnected(false);
    // Compared without waiting: the refusal comes during the disconnect itself, not with the next
    // move.
    QCOMPARE(refused.count(), 1);
    m_fx->move(plot(), plotPoint(2000, 6));
    m_fx->setModelConnected(true);
    m_fx->move(plot(), plotPoint(3000, 9));
    m_fx->release(plot(), Qt::LeftButton, plotPoint(3000, 9));
    // Neither the move while disconnected nor the one after reconnecting adds a write, and the
    // release brings no second refusal. A new press would be needed to drag again.
    QCOMPARE(writes.count(), written);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(int(eq()->bandAt(0)->frequency()), frequency);
}

// Compares each region's outline with corners computed from the band limits of the chosen preset,
// then changes the preset and the mode to see the regions rebuilt or removed.
void tst_EqControl::crossOverRegionsFollowTheSpeakers()
{
    QVERIFY(loadEditor());
    QQuickItem* toggle = m_fx->item(QStringLiteral("eqCrossOverToggle"));
    QVERIFY(!toggle->isVisible());
    // Main: the flat preset, 0 to 20000 Hz; sub: a variant from 40 to 100 Hz.
    m_fx->model()->updateSpeakerPreset(QStringLiteral("XX0"), QStringLiteral("AS0"));
    m_fx->model()->updateSpeakerMode(1, 0, 1);
    QTRY_VERIFY(toggle->isVisible());
    QObject* main = nullptr;
    QObject* sub = nullptr;
    QTRY_VERIFY((main = m_fx->object(QStringLiteral("crossOver_main"))));
    QTRY_VERIFY((sub = m_fx->object(QStringLiteral("crossOver_sub"))));

    const PlotAxes a = axes();
    // By the plot's insets the bottom edge lies at -20 dB for any height: 0 dB is at half the
    // height and each decibel takes 2.5 % of it.
    const double bottomGain = a.gainOf(a.height);
    // 12 dB per octave down to the bottom edge.
    const double factor = std::pow(2, bottomGain / 12);
    const QList<QPointF> subOutline {{a.x(40 * factor), a.height}, {a.x(40), a.y(0)},
        {a.x(100), a.y(0)}, {a.x(100 / factor), a.height}};
    // From the left edge at 0 dB when the band starts below it.
    const QList<QPointF> mainOutline {
        {0, a.y(0)}, {a.x(20000), a.y(0)}, {a.x(20000 / factor), a.height}, {0, a.height}};
    // Returns a bool instead of using the test macros, so that QTRY_VERIFY can repeat it until a
    // rebuilt region matches.
    const auto check = [this](QObject* region, const QList<QPointF>& outline) {
        const QVariantList points = m_fx->eval(QStringLiteral("points"), region).toList();
        if (points.size() != outline.size())
            return false;
        for (int i = 0; i < outline.size(); ++i) {
            const QPointF p = pointOf(points.at(i));
            if (!near(p.x(), outline.at(i).x()) || !near(p.y(), outline.at(i).y()))
                return false;
        }
        // The outline already starts and ends on the bottom edge or runs down to it, so the fill
        // takes the same points; the curve's fill needs two more to close.
        return m_fx->eval(QStringLiteral("fillPoints"), region).toList() == points;
    };
    QVERIFY(check(main, mainOutline));
    QVERIFY(check(sub, subOutline));
    QCOMPARE(main->property("lineColor").value<QColor>(), QColor(QStringLiteral("#FFFFFF")));
    QCOMPARE(main->property("fillColor").value<QColor>(), QColor(QStringLiteral("#3FFFFFFF")));
    QCOMPARE(sub->property("lineColor").value<QColor>(), QColor(QStringLiteral("#7F7F7F")));
    QCOMPARE(sub->property("fillColor").value<QColor>(), QColor(QStringLiteral("#3F7F7F7F")));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("crossOvers")));

    // "XOver" hides and shows them.
    QQuickItem* layer = m_fx->item(QStringLiteral("eqCrossOverLayer"));
    m_fx->click(toggle);
    QTRY_VERIFY(!layer->isVisible());
    m_fx->click(toggle);
    // Full opacity, not just visibility, marks the end of showing the layer.
    QTRY_COMPARE(layer->opacity(), 1.0);

    // Rebuilt when a variant changes; a sub without a variant name has no region.
    m_fx->model()->updateSpeakerMode(1, 0, 0);
    // The other variant keeps the lower limit of 40 Hz and moves the upper one from 100 to 85 Hz.
    // The region is looked up again in each retry, as a rebuild may replace the object.
    QTRY_VERIFY(check(m_fx->object(QStringLiteral("crossOver_sub")),
        {{a.x(40 * factor), a.height}, {a.x(40), a.y(0)}, {a.x(85), a.y(0)},
            {a.x(85 / factor), a.height}}));
    m_fx->model()->updateSpeakerPreset(QStringLiteral("XX0"), QStringLiteral("ZZ0"));
    QTRY_VERIFY(!m_fx->object(QStringLiteral("crossOver_sub")));
    // Losing the sub's region must not take the main one with it.
    QVERIFY(m_fx->object(QStringLiteral("crossOver_main")));
    m_fx->model()->updateSpeakerPreset(QString(), QString());
    QTRY_VERIFY(!toggle->isVisible());
}

// Supplies main(), which runs the private slots as tests. Since the Q_OBJECT class is declared in
// a .cpp, its moc output has to be included here, after the class.
QTEST_MAIN(tst_EqControl)
#include "tst_eqcontrol.moc"
