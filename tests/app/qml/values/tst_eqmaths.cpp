/*
 * Checks the JavaScript maths behind the EQ and compressor plots against values known from filter
 * theory and plane geometry. Each test loads a small scene that imports the scripts, evaluates
 * expressions in it as text, and compares the returned numbers in C++. The filter tests go from
 * single coefficient records through levels at one frequency to whole curves. The tests on the
 * scene's own EQ object also load the shipped value lists, which turn device values into
 * frequencies, gains and Q.
 */
#include "ValueListScene.h"

#include <QtTest>

#include <cmath>

namespace {

// These go into the scene ahead of its root item, where QML requires imports. The names after "as"
// are the ones the evaluated expressions use.
const char* const kImports = "import com.orvi.qmlcomponents 1.0\n"
                             "import \"javascript/RVEQBiquadFilter.js\" as Biquad\n"
                             "import \"javascript/EqCurve.js\" as EqCurve\n"
                             "import \"javascript/PlotHelper.js\" as PlotHelper\n"
                             "import \"javascript/CompressorHelper.js\" as CompressorHelper\n";

// A helper to sweep the editor's 200 points from 20 Hz to 20 kHz, an EQ of its own and two lists
// that are not loaded.
const char* const kBody = R"(
    RVEq { id: eq }
    ListModel { id: emptyList }
    ListModel { id: oneRow; ListElement { deviceValue: 48; displayValue: 6 } }
    function sweep() {
        var axis = PlotHelper.frequencyAxis(400, 20, 20, 200, 20, 20000)
        var frequencies = []
        for (var i = 0; i < 200; ++i)
            frequencies.push(PlotHelper.frequencyOfPoint(axis, i))
        return frequencies
    }
    function levels(type, frequency, gain, q) {
        return Biquad.responseLevels([{ type: type, frequency: frequency, gain: gain, q: q }],
                                     sweep(), 96000)
    }
    function levelAt(type, frequency, gain, q, at) {
        var c = Biquad.coefficients(type, frequency / 48000, gain, q)
        return Biquad.levelOf(Biquad.magnitude(c, at / 48000))
    }
)";

// Band types as the scripts number them. Some expressions in this file spell the same numbers out,
// such as levelAt(1, ...) for a bell and levelAt(6, ...) for a notch, so a change here has to be
// made there too.
constexpr int kBell = 1;
constexpr int kHighPass = 2;
constexpr int kLowPass = 3;
constexpr int kHighShelf = 4;
constexpr int kLowShelf = 5;
constexpr int kNotch = 6;
constexpr int kBandPass = 7;

// A result that is not a list turns into an empty QList instead of an error, so check the size
// before indexing into it.
QList<double> doubles(const QVariant& list)
{
    QList<double> result;
    for (const QVariant& value : list.toList())
        result << value.toDouble();
    return result;
}

} // namespace

// Each data row loads a scene of its own. Tests that do without the value lists pass an empty name
// list, which spares them the slow reading.
class tst_EqMaths : public ValueTestBase
{
    Q_OBJECT

private slots:
    void bellPeaksAtItsGainAndFrequency_data();
    void bellPeaksAtItsGainAndFrequency();
    void zeroGainBellIsFlat();
    void specialCasesGiveFixedRecords_data();
    void specialCasesGiveFixedRecords();
    void levelsAtCharacteristicFrequencies_data();
    void levelsAtCharacteristicFrequencies();
    void cutsMirrorBoosts_data();
    void cutsMirrorBoosts();
    void bandsOfAnEqComeFromTheLists();
    void eqCurveIsTheBandsResponseOnceEveryListHasLoaded();
    void axesRoundTrip_data();
    void axesRoundTrip();
    void compressorCurvePoints_data();
    void compressorCurvePoints();
};

void tst_EqMaths::bellPeaksAtItsGainAndFrequency_data()
{
    QTest::addColumn<double>("gain");
    QTest::newRow("+6 dB") << 6.0;
    QTest::newRow("-6 dB") << -6.0;
}

void tst_EqMaths::bellPeaksAtItsGainAndFrequency()
{
    QFETCH(double, gain);
    QVERIFY(loadValueListScene(*m_fx, kBody, {}, QSize(10, 10), kImports));

    // At its own frequency a bell's level is its gain, whatever the Q, so only rounding is
    // tolerated.
    QVERIFY(qAbs(m_fx->eval(QStringLiteral("levelAt(1, 1000, %1, 1.4, 1000)").arg(gain)).toDouble()
                - gain)
        < 1e-9);
    // Over the plotted sweep the extreme lies at the point nearest 1 kHz, and it is no larger
    // than the gain.
    const QList<double> frequencies = doubles(m_fx->eval("sweep()"));
    const QList<double> levels
        = doubles(m_fx->eval(QStringLiteral("levels(1, 1000, %1, 1.4)").arg(gain)));
    // The loop and the first() and last() calls below rely on the list being filled.
    QCOMPARE(levels.size(), 200);
    int extreme = 0;
    for (int i = 1; i < levels.size(); ++i) {
        // Magnitudes are compared, so the same search finds the peak of a boost and the dip of a
        // cut.
        if (std::abs(levels[i]) > std::abs(levels[extreme]))
            extreme = i;
    }
    // The distance is in octaves. 200 points across 400 pixels, with 20 Hz to 20 kHz on the middle
    // 360, lie about 0.056 octaves apart, so the nearest point is at most about 0.028 away and the
    // bound of 0.05 holds.
    QVERIFY2(std::abs(std::log2(frequencies[extreme] / 1000.0)) < 0.05,
        qPrintable(QString::number(frequencies[extreme])));
    QVERIFY(std::abs(levels[extreme]) <= 6.0 + 1e-9);
    QVERIFY(std::abs(levels[extreme]) > 5.9);
    // Far from the band the curve has to return to 0 dB. The axis reaches past its range on both
    // sides, to roughly 13.6 Hz and 29.4 kHz. The upper end is nearer to 1 kHz in octaves, and its
    // bound is the wider one.
    QVERIFY(std::abs(levels.first()) < 0.1 && std::abs(levels.last()) < 0.5);
}

// Judges the response at the sweep's points and not the coefficients, which may differ from the
// unity record as long as they cancel out.
void tst_EqMaths::zeroGainBellIsFlat()
{
    QVERIFY(loadValueListScene(*m_fx, kBody, {}, QSize(10, 10), kImports));
    for (double level : doubles(m_fx->eval("levels(1, 1000, 0, 1.4)")))
        QVERIFY2(std::abs(level) < 1e-9, qPrintable(QString::number(level)));
}

void tst_EqMaths::specialCasesGiveFixedRecords_data()
{
    QTest::addColumn<int>("type");
    // The frequency as a fraction of 48000 Hz, half the sample rate: 0 is DC, 0.5 is 24 kHz and 1
    // is the Nyquist frequency.
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    // Coefficients in the order b0, b1, b2, a1, a2, the same order in which the test collects
    // them.
    QTest::addColumn<QList<double>>("record");

    // With b0 = 1 and the rest 0 the output equals the input. With all five at 0 nothing passes.
    const QList<double> unity {1, 0, 0, 0, 0};
    const QList<double> zeros {0, 0, 0, 0, 0};
    // A bell without bandwidth is its gain alone, a cut as a cut.
    QTest::newRow("bell, Q 0: pure gain")
        << kBell << 0.5 << 6.0 << 0.0 << QList<double> {std::pow(10.0, 6.0 / 20), 0, 0, 0, 0};
    // The gain becomes a plain factor: -6 dB is 10^(-6/20), about 0.501, and the +6 dB of the row
    // above about 1.995. A negative Q counts like Q 0.
    QTest::newRow("bell, Q below 0, cut: pure gain")
        << kBell << 0.5 << -6.0 << -1.0 << QList<double> {std::pow(10.0, -6.0 / 20), 0, 0, 0, 0};
    QTest::newRow("bell, f 0") << kBell << 0.0 << 6.0 << 1.4 << unity;
    QTest::newRow("bell, f 1") << kBell << 1.0 << 6.0 << 1.4 << unity;
    // A high pass at the top of the range lets nothing through and one at 0 lets everything
    // through. The low pass is the reverse, open at the top.
    QTest::newRow("high pass, f 1") << kHighPass << 1.0 << 0.0 << 0.7 << zeros;
    QTest::newRow("high pass, f 0") << kHighPass << 0.0 << 0.0 << 0.7 << unity;
    QTest::newRow("low pass, f 1") << kLowPass << 1.0 << 0.0 << 0.7 << unity;
    // With Q 0 the notch is endlessly wide and removes everything, while the band pass further
    // down is endlessly wide and passes everything.
    QTest::newRow("notch, Q 0") << kNotch << 0.5 << 0.0 << 0.0 << zeros;
    QTest::newRow("notch, f 0") << kNotch << 0.0 << 0.0 << 1.4 << unity;
    QTest::newRow("notch, f 1") << kNotch << 1.0 << 0.0 << 1.4 << unity;
    QTest::newRow("band pass, Q 0") << kBandPass << 0.5 << 0.0 << 0.0 << unity;
    QTest::newRow("band pass, f 0") << kBandPass << 0.0 << 0.0 << 1.4 << zeros;
    QTest::newRow("band pass, f 1") << kBandPass << 1.0 << 0.0 << 1.4 << zeros;
    QTest::newRow("thru") << 0 << 0.5 << 6.0 << 1.4 << unity;
    // A type number without a filter leaves the signal alone, and its gain of 6 dB is ignored.
    QTest::newRow("unknown type") << 9 << 0.5 << 6.0 << 1.4 << unity;
}

void tst_EqMaths::specialCasesGiveFixedRecords()
{
    QFETCH(int, type);
    QFETCH(double, f);
    QFETCH(double, gain);
    QFETCH(double, q);
    QFETCH(QList<double>, record);

    QVERIFY(loadValueListScene(*m_fx, kBody, {}, QSize(10, 10), kImports));
    const QVariantMap c = m_fx->eval(QStringLiteral("Biquad.coefficients(%1, %2, %3, %4)")
                                         .arg(type)
                                         .arg(f)
                                         .arg(gain)
                                         .arg(q))
                              .toMap();
    // Collected in the order of the record column, since the loop compares by index.
    const QList<double> actual {c.value("b0").toDouble(), c.value("b1").toDouble(),
        c.value("b2").toDouble(), c.value("a1").toDouble(), c.value("a2").toDouble()};
    for (int i = 0; i < record.size(); ++i)
        QVERIFY2(qAbs(actual[i] - record[i]) < 1e-12,
            qPrintable(QStringLiteral("coefficient %1: %2").arg(i).arg(actual[i])));
}

void tst_EqMaths::levelsAtCharacteristicFrequencies_data()
{
    // Every row has its expected level in closed form: a pass filter's level at its own frequency
    // is its Q in decibels, and a shelf shows its full gain at one end of the spectrum and 0 dB at
    // the other.
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("at");
    QTest::addColumn<double>("level");

    // Band at 1 kHz; at = 0 is DC and 48000 the Nyquist frequency of 96 kHz.
    QTest::newRow("high pass, Q 0.707 at its frequency")
        << kHighPass << 0.0 << 0.707 << 1000.0 << 20 * std::log10(0.707);
    QTest::newRow("high pass, Nyquist") << kHighPass << 0.0 << 0.707 << 48000.0 << 0.0;
    // Q 2 gives 20 * log10(2), about +6.02 dB, a resonance above the pass band, where the Q of
    // 0.707 above gives about -3.01 dB.
    QTest::newRow("low pass, Q 2 at its frequency")
        << kLowPass << 0.0 << 2.0 << 1000.0 << 20 * std::log10(2.0);
    QTest::newRow("low pass, DC") << kLowPass << 0.0 << 0.707 << 0.0 << 0.0;
    QTest::newRow("low shelf +6, DC") << kLowShelf << 6.0 << 0.707 << 0.0 << 6.0;
    QTest::newRow("low shelf +6, Nyquist") << kLowShelf << 6.0 << 0.707 << 48000.0 << 0.0;
    QTest::newRow("high shelf +6, DC") << kHighShelf << 6.0 << 0.707 << 0.0 << 0.0;
    QTest::newRow("high shelf +6, Nyquist") << kHighShelf << 6.0 << 0.707 << 48000.0 << 6.0;
    QTest::newRow("band pass at its frequency") << kBandPass << 0.0 << 1.4 << 1000.0 << 0.0;
    // With Q 0 a bell is a plain gain, so the level is the same at frequencies far from the band,
    // here 300 Hz and 20 kHz.
    QTest::newRow("bell -6, Q 0, anywhere") << kBell << -6.0 << 0.0 << 300.0 << -6.0;
    QTest::newRow("bell +6, Q 0, anywhere") << kBell << 6.0 << 0.0 << 20000.0 << 6.0;
}

void tst_EqMaths::levelsAtCharacteristicFrequencies()
{
    QFETCH(int, type);
    QFETCH(double, gain);
    QFETCH(double, q);
    QFETCH(double, at);
    QFETCH(double, level);

    QVERIFY(loadValueListScene(*m_fx, kBody, {}, QSize(10, 10), kImports));
    // The band's frequency is fixed at 1000 Hz in the expression. The arguments fill type, gain, Q
    // and the frequency to measure at, in that order.
    const double actual = m_fx->eval(QStringLiteral("levelAt(%1, 1000, %2, %3, %4)")
                                         .arg(type)
                                         .arg(gain)
                                         .arg(q)
                                         .arg(at))
                              .toDouble();
    QVERIFY2(qAbs(actual - level) < 1e-6, qPrintable(QString::number(actual)));
}

void tst_EqMaths::cutsMirrorBoosts_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("bell") << kBell;
    QTest::newRow("low shelf") << kLowShelf;
    QTest::newRow("high shelf") << kHighShelf;
}

void tst_EqMaths::cutsMirrorBoosts()
{
    QFETCH(int, type);
    QVERIFY(loadValueListScene(*m_fx, kBody, {}, QSize(10, 10), kImports));

    // A cut is the exact inverse of the boost of the same size; the notch is deep at its frequency.
    const QList<double> boost
        = doubles(m_fx->eval(QStringLiteral("levels(%1, 700, 9, 2)").arg(type)));
    // Same type, frequency and Q as the boost, with only the sign of the gain turned.
    const QList<double> cut
        = doubles(m_fx->eval(QStringLiteral("levels(%1, 700, -9, 2)").arg(type)));
    QCOMPARE(cut.size(), boost.size());
    double largest = 0;
    for (int i = 0; i < boost.size(); ++i) {
        // In decibels, inverse filters add up to 0 at each point of the sweep.
        QVERIFY2(qAbs(boost[i] + cut[i]) < 1e-9, qPrintable(QString::number(i)));
        largest = qMax(largest, boost[i]);
    }
    // Two flat curves would mirror each other as well, so the boost must also come close to its 9
    // dB somewhere.
    QVERIFY(largest > 8.5);
    // Type 6 is the notch. This check does not depend on the row's type.
    QVERIFY(m_fx->eval("levelAt(6, 1000, 0, 1.4, 1000)").toDouble() < -100);
}

void tst_EqMaths::bandsOfAnEqComeFromTheLists()
{
    QVERIFY(loadValueListScene(*m_fx, kBody, {"frequency", "gain", "q"}, QSize(10, 10), kImports));

    // Frequency row 68 is 1 kHz, gain 48 is +6 dB, Q device value 17 is Q 1.4.
    QVERIFY(m_fx->eval("eq.addBand(68, 48, 17, true, 1)").toBool());
    // The fourth argument is false, and this band must be missing from the result below: three
    // bands are added and two are expected.
    QVERIFY(m_fx->eval("eq.addBand(40, 24, 40, false, 5)").toBool());
    // Added without a type, which the script below then sets by finding the band through its
    // frequency value 100.
    QVERIFY(m_fx->eval("eq.addBand(100, 30, 0, true)").toBool());
    // A high-pass with Q 10, as a device read may give it (a user's change of type would bring
    // the Q to 1.4).
    m_fx->eval("(function () { for (var i = 0; i < eq.maxBandCount; ++i) {"
               "    if (eq.bandAt(i).isUsed && eq.bandAt(i).frequency === 100)"
               "        eq.bandAt(i).updateBandType(2) } })()");
    // Translates device values through the lists. Gain steps are half a decibel with 36 at 0 dB,
    // so 48 gives +6 and 30 gives -3. Frequency value 100 is 6300 Hz, and Q value 0 is 10.
    const QVariantList bands = m_fx->eval("Biquad.bandsOfEq(eq, frequency, gain, q)").toList();
    QCOMPARE(bands.size(), 2);
    QVariantMap bell = bands.at(0).toMap();
    QVariantMap highPass = bands.at(1).toMap();
    // The order of the bands in the result is not part of the check, so the two are swapped if the
    // high pass comes first.
    if (bell.value("type").toInt() != kBell)
        std::swap(bell, highPass);
    QCOMPARE(bell.value("type").toInt(), kBell);
    QCOMPARE(bell.value("frequency").toDouble(), 1000.0);
    QCOMPARE(bell.value("gain").toDouble(), 6.0);
    QCOMPARE(bell.value("q").toDouble(), 1.4);
    QCOMPARE(highPass.value("type").toInt(), kHighPass);
    QCOMPARE(highPass.value("frequency").toDouble(), 6300.0);
    QCOMPARE(highPass.value("gain").toDouble(), -3.0);
    QCOMPARE(highPass.value("q").toDouble(), 10.0);

    // A device value that no list row holds stops the drawing.
    QVERIFY(m_fx->eval("eq.addBand(200, 36, 17, true, 1)").toBool());
    // One unknown value makes the whole result null. The band is not skipped, as that would draw a
    // curve that leaves out a band in use.
    QVERIFY(m_fx->eval("Biquad.bandsOfEq(eq, frequency, gain, q) === null").toBool());
}

// The one curve drawer of the editor and both thumbnails.
void tst_EqMaths::eqCurveIsTheBandsResponseOnceEveryListHasLoaded()
{
    QVERIFY(loadValueListScene(*m_fx, kBody, {"frequency", "gain", "q"}, QSize(10, 10), kImports));
    QVERIFY(m_fx->eval("eq.addBand(68, 48, 17, true, 1)").toBool());
    QVERIFY(m_fx->eval("eq.addBand(40, 24, 40, true, 5)").toBool());
    // The same axis that sweep() builds, so that the curve's frequencies can be compared with the
    // sweep point by point.
    const QString axis = QStringLiteral("PlotHelper.frequencyAxis(400, 20, 20, 200, 20, 20000)");
    // Only the gain list can be exchanged, which lets the checks below take away one list while
    // the other two stay loaded.
    const auto curveWith = [&](const char* gainList) {
        return QStringLiteral("EqCurve.curveOfEq(eq, frequency, %1, q, %2)").arg(gainList, axis);
    };

    const QVariantMap curve = m_fx->eval(curveWith("gain")).toMap();
    QCOMPARE(doubles(curve.value("frequencies")), doubles(m_fx->eval("sweep()")));
    // The expected levels are put together from the Biquad functions directly, so this checks that
    // the curve uses the right bands, points and sample rate. The filter values themselves are
    // covered by the tests above.
    QCOMPARE(doubles(curve.value("levels")),
        doubles(m_fx->eval("Biquad.responseLevels(Biquad.bandsOfEq(eq, frequency, gain, q), "
                           "sweep(), 96000)")));
    // One band alone, as the band thumbnail draws it.
    QCOMPARE(doubles(m_fx->eval(QStringLiteral("EqCurve.curveOfBands([{ type: 1, frequency: 1000, "
                                               "gain: 6, q: 1.4 }], %1).levels")
                                    .arg(axis))),
        doubles(m_fx->eval("levels(1, 1000, 6, 1.4)")));

    // No curve until every list has loaded: a list needs two rows.
    for (const char* list : {"emptyList", "oneRow", "null"})
        QVERIFY2(m_fx->eval(curveWith(list) + " === null").toBool(), list);
    // The axes run over the lists once loaded, over the default range before.
    QCOMPARE(
        m_fx->eval("EqCurve.firstDisplayValue(frequency, EqCurve.kFrequencyMin)").toDouble(), 20.0);
    QCOMPARE(m_fx->eval("EqCurve.lastDisplayValue(gain, EqCurve.kGainMax)").toDouble(), 18.0);
    // The single row holds a display value of 6, yet the fallback of -7 comes back: a list with
    // one row still counts as not loaded.
    QCOMPARE(m_fx->eval("EqCurve.lastDisplayValue(oneRow, -7)").toDouble(), -7.0);

    // A device value that no list row holds leaves the curve as it was drawn.
    QVERIFY(m_fx->eval("eq.addBand(200, 36, 17, true, 1)").toBool());
    // Null here comes from the band's frequency value and not from a list, since all three are
    // loaded.
    QVERIFY(m_fx->eval(curveWith("gain") + " === null").toBool());
}

void tst_EqMaths::axesRoundTrip_data()
{
    // Plot size in pixels. The test takes 5 percent of it as the inset on each side, so a width of
    // 400 has insets of 20.
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("points");

    QTest::newRow("editor, 400 x 300") << 400.0 << 300.0 << 200;
    QTest::newRow("thumbnail, 132 x 96") << 132.0 << 96.0 << 100;
    QTest::newRow("wide, 1200 x 500") << 1200.0 << 500.0 << 200;
}

void tst_EqMaths::axesRoundTrip()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, points);

    QVERIFY(loadValueListScene(*m_fx, kBody, {}, QSize(10, 10), kImports));
    // The second placeholder occurs twice and a single arg call fills both, giving the left and
    // right insets the same width.
    const QString fa = QStringLiteral("PlotHelper.frequencyAxis(%1, %2, %2, %3, 20, 20000)")
                           .arg(width)
                           .arg(width * 0.05)
                           .arg(points);
    const QString ga
        = QStringLiteral("PlotHelper.gainAxis(%1, %2, %2, -18, 18)").arg(height).arg(height * 0.05);
    // Evaluates an expression in the scene and returns its number. The axis texts are pasted into
    // each expression, so the scripts build the axis anew every time.
    auto value = [&](const QString& expression) { return m_fx->eval(expression).toDouble(); };

    // The range's ends sit on the insets, the first and last points on the edges.
    QVERIFY(qAbs(value(QStringLiteral("PlotHelper.xOfFrequency(%1, 20)").arg(fa)) - width * 0.05)
        < 1e-9);
    QVERIFY(qAbs(value(QStringLiteral("PlotHelper.xOfFrequency(%1, 20000)").arg(fa)) - width * 0.95)
        < 1e-9);
    // Points are counted from 0, so the last of 200 has index 199 and lies on the right edge,
    // beyond the inset where 20 kHz sits.
    QVERIFY(
        qAbs(value(QStringLiteral("PlotHelper.xOfPoint(%1, %2)").arg(fa).arg(points - 1)) - width)
        < 1e-9);
    QVERIFY(qAbs(value(QStringLiteral("PlotHelper.xOfFrequency(%1, %1.rightFrequency)").arg(fa))
                - width)
        < 1e-9);
    // The left edge lies one inset before 20 Hz, so its frequency must be lower than the range's
    // start.
    QVERIFY(value(QStringLiteral("%1.leftFrequency").arg(fa)) < 20);
    // The positions include both edges, outside the 20 Hz to 20 kHz range, because the conversion
    // has to hold there as well. The value is written with 17 digits: by default arg keeps six,
    // and 133.333 for 400 / 3 would miss the tolerance of 1e-9 by itself.
    for (double x : {0.0, width * 0.05, width / 3, width * 0.95, width}) {
        const double back
            = value(QStringLiteral("PlotHelper.xOfFrequency(%1, PlotHelper.frequencyOfX(%1, %2))")
                        .arg(fa)
                        .arg(x, 0, 'g', 17));
        QVERIFY2(qAbs(back - x) < 1e-9, qPrintable(QString::number(x)));
    }

    // +18 dB at the top inset and -18 dB at the bottom one, 0 dB halfway.
    QVERIFY(
        qAbs(value(QStringLiteral("PlotHelper.yOfGain(%1, 18)").arg(ga)) - height * 0.05) < 1e-9);
    QVERIFY(
        qAbs(value(QStringLiteral("PlotHelper.yOfGain(%1, -18)").arg(ga)) - height * 0.95) < 1e-9);
    QVERIFY(qAbs(value(QStringLiteral("PlotHelper.yOfGain(%1, 0)").arg(ga)) - height / 2) < 1e-9);
    // The gains here are short decimals, which the default formatting of arg writes out in full.
    for (double g : {-18.0, -6.5, 0.0, 3.0, 18.0}) {
        const double back = value(
            QStringLiteral("PlotHelper.gainOfY(%1, PlotHelper.yOfGain(%1, %2))").arg(ga).arg(g));
        QVERIFY2(qAbs(back - g) < 1e-9, qPrintable(QString::number(g)));
    }
}

void tst_EqMaths::compressorCurvePoints_data()
{
    // The inverse is 1 divided by the ratio: 1 means no compression and 0 an infinite ratio.
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("inverse");
    QTest::addColumn<double>("xThreshold");
    QTest::addColumn<double>("yCompression");

    // Plot 300 wide, levels -60 to 0 dB.
    QTest::newRow("threshold at the bottom, 1:1") << -60.0 << 1.0 << 0.0 << 300.0;
    QTest::newRow("threshold at the top") << 0.0 << 0.5 << 300.0 << 300.0;
    // The threshold's place is (-30 + 60) / 60 * 300 = 150. Above it the curve rises by the
    // inverse ratio over the remaining 150 pixels: 150 + 150 * 0.5 = 225.
    QTest::newRow("halfway, 2:1") << -30.0 << 0.5 << 150.0 << 225.0;
    // With an inverse of 0 the curve stays level after the threshold, so y equals x.
    QTest::newRow("halfway, infinite ratio") << -30.0 << 0.0 << 150.0 << 150.0;
    // x = 15 / 60 * 300 = 75 and y = 75 + 225 * 0.1 = 97.5.
    QTest::newRow("-45 dB, 10:1") << -45.0 << 0.1 << 75.0 << 97.5;
}

void tst_EqMaths::compressorCurvePoints()
{
    QFETCH(double, threshold);
    QFETCH(double, inverse);
    QFETCH(double, xThreshold);
    QFETCH(double, yCompression);

    QVERIFY(loadValueListScene(*m_fx, kBody, {}, QSize(10, 10), kImports));
    const double x
        = m_fx->eval(
                  QStringLiteral("CompressorHelper.getXThreshold(%1, -60, 0, 300)").arg(threshold))
              .toDouble();
    QVERIFY(qAbs(x - xThreshold) < 1e-9);
    // Takes the x computed above and not the table's value, so the two functions are tested as a
    // chain. The check on x comes first, so a wrong threshold is reported as such.
    const double y = m_fx->eval(QStringLiteral("CompressorHelper.getYCompression(%1, %2, 300)")
                                    .arg(inverse)
                                    .arg(x))
                         .toDouble();
    QVERIFY(qAbs(y - yCompression) < 1e-9);
}

QTEST_MAIN(tst_EqMaths)
#include "tst_eqmaths.moc"
