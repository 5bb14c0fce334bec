/*
 * Checks the helpers that RVCommonQmlUtils offers to QML, first through its meta-object and then
 * by their results. The meta-object tests pin the order, names and types of the methods; later
 * tests call defaulted forms by their position in that order, so a reordering breaks both. The
 * curve tests share one small plot, set by the constants below: generate() passes magnitudes to
 * the point generator and returns the line and its fill outline as plain points. The closing tests
 * run the curve slot itself on band structures, from magnitudes and notch marks to the two lists.
 */
#include "CorvanConstants.h"
#include "RVCommonQmlUtils.h"
#include "RVEQBiquadFilter.h"
#include "RVProxyParamConstants.h"
#include "TestDrawable.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QPointF>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace RVEQConstants;

namespace {

// The plot of the tests: 0 dB at y 100, 2 units per dB, bottom at -30 dB; 10 points per octave
// from 100 Hz, one x unit per point.
constexpr double kGainScaleA = -2;
// A level maps to y = dB * kGainScaleA + kGainScaleB, so y grows downwards: +20 dB lies at 60 and
// -20 dB at 140.
constexpr double kGainScaleB = 100;
constexpr double kGainBottom = -30;
constexpr double kFrequencyLeft = 100;
constexpr double kPerOctave = 10;
// A notch mark is drawn 10 dB below the bottom of the plot: (-30 - 10) * -2 + 100 = 180, while the
// bottom itself lies at 160. The mark therefore always leaves the visible range.
constexpr double kNotchY = (kGainBottom - 10) * kGainScaleA + kGainScaleB;

// Exposes the curve slot, which the class keeps protected.
class Utils : public RVCommonQmlUtils
{
public:
    using RVCommonQmlUtils::_eqCalculateAndGeneratePoints;
};

// The frequency of point index i.
double frequencyOfPoint(double i)
{
    // The frequency doubles every kPerOctave points, so point 10 lies at 200 Hz and point 20 at
    // 400 Hz. The index may be fractional or negative, which lets the tests put a band between two
    // points or left of the plot.
    return kFrequencyLeft * std::pow(2.0, i / kPerOctave);
}

// Unpacks a variant list into points so that the tests can compare coordinates directly.
QList<QPointF> pointsOf(const QVariant& list)
{
    QList<QPointF> points;
    for (const QVariant& point : list.toList()) {
        // toPointF() answers (0, 0) for a variant it cannot convert, which could pass for a real
        // point, so any other type ends the program here.
        if (point.userType() != QMetaType::QPointF)
            qFatal("not a point: %s", point.typeName());
        points << point.toPointF();
    }
    return points;
}

// The two results of one generator call. The fill repeats the line between one point at the left
// end and one at the right end, both on the 0 dB line, so it holds two points more.
struct Curve
{
    QList<QPointF> line;
    QList<QPointF> fill;
};

// count points over width units, the right end at point index rightIndex.
Curve generate(const QVector<long double>& magnitudes, int count, double width,
    double rightIndex, const QVector<int>& notches = {}, double frequencyScaleA = 1)
{
    // The generator appends to the lists it is given, so they start empty here and the sizes seen
    // by the tests are those of a single curve.
    QVariantList line, fill;
    // frequencyScaleA is the number of x units per point index. It has to fit count and width:
    // 1001 points over 100 units need 0.1, while the default of 1 suits one unit per point.
    RVCommonQmlUtils::eqGeneratePointsFromMagnitudes(magnitudes, line, fill, count, kGainScaleA,
        kGainScaleB, kGainBottom, frequencyScaleA, kFrequencyLeft, frequencyOfPoint(rightIndex),
        kPerOctave, width, notches);
    return {pointsOf(line), pointsOf(fill)};
}

// A magnitude of 1 is 0 dB, so without notches such a curve lies at y 100 throughout.
QVector<long double> flat(int count)
{
    return QVector<long double>(count, 1.0L);
}

// Calls the meta-method of that index (a defaulted form included) with the given arguments.
template<typename Result, typename Argument>
Result invokeAt(int p_index, const QList<Argument>& p_arguments)
{
    const QMetaObject& meta = RVCommonQmlUtils::staticMetaObject;
    // p_index counts from the class's own first method. Adding methodOffset() skips the methods
    // inherited from QObject, which come first in the meta-object.
    const QMetaMethod method = meta.method(meta.methodOffset() + p_index);
    // Catches an index that has slipped to a neighbouring form, since the forms of one method
    // differ in their number of arguments.
    if (method.parameterCount() != p_arguments.size())
        qFatal("method %d takes %d arguments", p_index, method.parameterCount());
    // All arguments share one type, and its registered name has to match the parameter type of the
    // method or invoke() refuses the call.
    const QByteArray typeName = QMetaType::typeName(qMetaTypeId<Argument>());
    // Ten slots serve the widest form, path() with ten arguments. Slots left at their default have
    // no name, which tells invoke() where the arguments end.
    QGenericArgument arguments[10];
    for (int i = 0; i < p_arguments.size(); ++i)
        arguments[i] = QGenericArgument(typeName.constData(), &p_arguments.at(i));
    Result result;
    // The call must be direct: a return value is only available from a direct call, and the
    // arguments merely point into p_arguments. Result must be the type the method really returns,
    // because the name passed along is taken from the method itself.
    if (!method.invoke(RVCommonQmlUtils::instance(), Qt::DirectConnection,
            QReturnArgument<Result>(method.typeName(), result), arguments[0], arguments[1],
            arguments[2], arguments[3], arguments[4], arguments[5], arguments[6], arguments[7],
            arguments[8], arguments[9])) {
        qFatal("method %d cannot be invoked", p_index);
    }
    return result;
}

// Default arguments make moc list a method once per callable form, the full form first and then
// one argument fewer each time. With 10 and 0 this gives the eleven entries path/10 down to
// path/0.
QStringList formsOf(const char* p_name, int p_mostArguments, int p_leastArguments)
{
    QStringList forms;
    for (int count = p_mostArguments; count >= p_leastArguments; --count)
        forms << QStringLiteral("%1/%2").arg(QLatin1String(p_name)).arg(count);
    return forms;
}

} // namespace

// Qt Test runs the private slots as tests and takes the rows of a test from the slot with the same
// name plus _data, so both names must change together.
class TestRVCommonQmlUtils : public QObject
{
    Q_OBJECT

private slots:
    void curveSlotIsTheFirstMethod();
    void invokablesInListedOrder();
    void invokablesTakeTheirArgumentNames();

    void doubleClickIntervalWithoutAGuiApplication();
    void pathFormsPadWithMinusOne_data();
    void pathFormsPadWithMinusOne();
    void rawValues();
    void rvLocalizedStringfBranchesOnNullArguments_data();
    void rvLocalizedStringfBranchesOnNullArguments();
    void localizedNamesComeFromTheirTables();
    void bandListsTakeOnlyDrawablesThatTakePart_data();
    void bandListsTakeOnlyDrawablesThatTakePart();
    void entriesThatAreNotDrawablesAreSkipped();

    void notchIndexesOfNotchBandsOnly();
    void notchIndexesRound_data();
    void notchIndexesRound();

    void flatResponseLiesOnTheZeroLine();
    void levelsMapOntoTheGainAxis();
    void nothingIsAppendedWithoutWidthOrPoints_data();
    void nothingIsAppendedWithoutWidthOrPoints();
    void pointsAreAppended();
    void densePointsAreThinnedToOnePerUnit();
    void notchPullsDownTheNextDrawnPoint_data();
    void notchPullsDownTheNextDrawnPoint();
    void rightEdge_data();
    void rightEdge();
    void onlyTheGivenMagnitudesAreDrawn();

    void curveOfSerialAndParallelBands();
    void curveAlwaysHasTwoLists_data();
    void curveAlwaysHasTwoLists();
};

void TestRVCommonQmlUtils::curveSlotIsTheFirstMethod()
{
    const QMetaObject& meta = RVCommonQmlUtils::staticMetaObject;
    QCOMPARE(QByteArray(meta.className()), QByteArray("RVCommonQmlUtils"));
    // Position 0 of the class's own methods, the place from which the positions used by invokeAt()
    // are counted.
    const QMetaMethod first = meta.method(meta.methodOffset());
    QCOMPARE(first.name(), QByteArray("_eqCalculateAndGeneratePoints"));
    QCOMPARE(first.methodType(), QMetaMethod::Slot);
    QCOMPARE(first.access(), QMetaMethod::Protected);
    QCOMPARE(first.returnType(), int(QMetaType::QVariantList));
    QCOMPARE(first.parameterNames(),
        QList<QByteArray>({"p_EQBands", "p_arrayEQBands", "p_freqNumberOfPoints",
            "p_normalizedFrequencies", "p_parameters"}));
    // Equal count and offset mean that the class adds no property to those it inherits.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());

    // Callable through the meta-object, as a pool thread would run it.
    Utils utils;
    QVariantList result;
    // Q_ARG hands over the type as written text, which is matched against the declared signature.
    // The namespace is therefore spelled out in spite of the using directive above.
    QVERIFY(QMetaObject::invokeMethod(&utils, "_eqCalculateAndGeneratePoints",
        Qt::DirectConnection, Q_RETURN_ARG(QVariantList, result),
        Q_ARG(QVector<RVEQConstants::RVEQBandStruct>, {}),
        Q_ARG(QVector<RVEQConstants::RVEQBandStruct>, {}), Q_ARG(int, 3),
        Q_ARG(QList<qreal>, QList<qreal>({0.1, 0.2, 0.4})),
        Q_ARG(QVector<qreal>, QVector<qreal>({48000, -2, 100, -30, 1, 100, 400, 1, 2}))));
    QCOMPARE(result.size(), 2);
    // With one point per octave from 100 Hz, the right end at 400 Hz is log2(400 / 100) = 2 units
    // along, exactly where the third point falls. No extra edge point joins the three.
    QCOMPARE(pointsOf(result[0]).size(), 3);
}

void TestRVCommonQmlUtils::invokablesInListedOrder()
{
    // The position in this list is the index that invokeAt() takes, counted from 0: path/10 is 3,
    // path/0 is 13, pathMask/0 is 24 and rvLocalizedStringf/1 is 43. Inserting an entry shifts
    // every index after it, here and in the tests that use them.
    QStringList expected {"_eqCalculateAndGeneratePoints/5", "doubleClickInterval/0", "path/1"};
    expected << formsOf("path", 10, 0) << formsOf("pathMask", 10, 0)
             << formsOf("rawValueFromInt", 2, 1) << formsOf("rawValueFromString", 2, 1)
             << formsOf("localizedString", 3, 1) << formsOf("agreementLocalizedString", 2, 2)
             << formsOf("numberedLocalizedString", 3, 1) << formsOf("rvLocalizedString", 2, 1)
             << formsOf("rvLocalizedStringf", 6, 1) << formsOf("rvNumberedLocalizedString", 2, 1)
             << "rvEnumerationString/1" << "localizedInfoName/1" << "localizedGPIOName/1"
             << "eqNormalizedFrequency/2" << "eqNormalizedFrequenciesLin/4"
             << "eqNormalizedFrequenciesLog/4" << "eqNormalizedFrequencies/3"
             << "eqNumberOfPointsPerOctave/3" << "eqNumberOfPointsPerOctaveWithInsets/6"
             << "eqLogarithmicDeltaFreq/1" << "eqLogarithmicFreq/3" << "eqLogarithmicFreqIndex/3"
             << "eqLogarithmicFreqX/5" << "eqLinearToDB/1" << "eqBiquadCoefsMakeWithType/4"
             << "eqBiquadCoefsGain/1" << "eqCalculateMagnitudes/5"
             << "eqGeneratePointsFromMagnitudes/13" << "eqCalculateAndGeneratePoints/15";
    QCOMPARE(expected.size(), 65);

    const QMetaObject& meta = RVCommonQmlUtils::staticMetaObject;
    QStringList listed;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        listed << QStringLiteral("%1/%2")
                      .arg(QString::fromLatin1(method.name()))
                      .arg(method.parameterCount());
        // The first entry is the protected slot, which has its own test; everything after it must
        // be a public invokable.
        if (i > meta.methodOffset()) {
            QCOMPARE(method.methodType(), QMetaMethod::Method);
            QCOMPARE(method.access(), QMetaMethod::Public);
        }
    }
    QCOMPARE(listed, expected);
    // Return types are compared as declared text, for one method of each kind: 60 makes the biquad
    // coefficients, 3 is the ten-argument path, 25 the raw value from an int with its type, and 62
    // the magnitudes.
    QCOMPARE(QByteArray(meta.method(meta.methodOffset() + 60).typeName()),
        QByteArray("RVEQBiquadFilter::RVEQBiquadCoefs"));
    QCOMPARE(QByteArray(meta.method(meta.methodOffset() + 3).typeName()),
        QByteArray("RVProxyParamPath"));
    QCOMPARE(QByteArray(meta.method(meta.methodOffset() + 25).typeName()),
        QByteArray("RVRawValue"));
    QCOMPARE(QByteArray(meta.method(meta.methodOffset() + 62).typeName()),
        QByteArray("QList<qreal>"));
}

void TestRVCommonQmlUtils::invokablesTakeTheirArgumentNames()
{
    const QMetaObject& meta = RVCommonQmlUtils::staticMetaObject;
    // Position 5 is path() with eight arguments, two forms after the full one at 3. A shortened
    // form keeps the names of the arguments it still takes.
    QCOMPARE(meta.method(meta.methodOffset() + 5).parameterNames(),
        QList<QByteArray>({"p_p1", "p_p2", "p_p3", "p_p4", "p_p5", "p_p6", "p_p7", "p_p8"}));
    // Position 40 is rvLocalizedStringf with the text and three arguments, two forms after the
    // full one at 38.
    QCOMPARE(meta.method(meta.methodOffset() + 40).parameterNames(),
        QList<QByteArray>({"p_str", "p_arg1", "p_arg2", "p_arg3"}));
    const QMetaMethod curve = meta.method(meta.methodOffset() + 64);
    QCOMPARE(curve.parameterNames(),
        QList<QByteArray>({"p_EQBands", "p_arrayEQBands", "p_curve", "p_sampleRate",
            "p_freqNumberOfPoints", "p_normalizedFrequencies", "p_gainScaleA", "p_gainScaleB",
            "p_gainBottom", "p_frequencyScaleA", "p_frequencyLeft", "p_frequencyRight",
            "p_frequencyNumberPerOctave", "p_viewWidth", "p_tag"}));
    QCOMPARE(curve.parameterTypes().at(2), QByteArray("QQuickItem*"));
    QCOMPARE(curve.returnType(), int(QMetaType::Void));
}

void TestRVCommonQmlUtils::doubleClickIntervalWithoutAGuiApplication()
{
    // Qt's answer comes from the platform integration, which this program does not have.
    QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    QCOMPARE(CorvanConstants::qDoubleClickInterval(), 400);
    // The method at position 1 takes no arguments, so the second template argument only satisfies
    // invokeAt(). The extra parentheses keep the comma between the template arguments from
    // splitting the macro's arguments.
    QCOMPARE((invokeAt<int, int>(1, {})), 400);
}

void TestRVCommonQmlUtils::pathFormsPadWithMinusOne_data()
{
    using namespace RVProxyParamConstants;
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("arguments");
    QTest::addColumn<bool>("masks");
    QTest::addColumn<QString>("keyPath");

    // The index follows from the number of arguments: 13 minus that number for path(), 24 minus it
    // for pathMask(). Two arguments give 11 and 22.
    QTest::newRow("path()") << 13 << QList<int>() << false << QString();
    QTest::newRow("path(channels, 1)")
        << 11 << QList<int>({RVPPChannels, 1}) << false << QStringLiteral("channels.1");
    QTest::newRow("path(channels, 1, mute)") << 10 << QList<int>({RVPPChannels, 1, RVPPMute})
                                             << false << QStringLiteral("channels.1.mute");
    // A -1 ends the path: the sevens after the fourth place do not show up in the key path.
    QTest::newRow("path(ten)") << 3
                               << QList<int>({RVPPChannels, 2, RVPPMute, -1, 7, 7, 7, 7, 7, 7})
                               << false << QStringLiteral("channels.2.mute");
    // An empty mask still carries its prefix, whereas an empty path has an empty text.
    QTest::newRow("pathMask()") << 24 << QList<int>() << true << QStringLiteral("mask:");
    QTest::newRow("pathMask(channels, 5)")
        << 22 << QList<int>({RVPPChannels, 5}) << true << QStringLiteral("mask:channels.5");
}

void TestRVCommonQmlUtils::pathFormsPadWithMinusOne()
{
    QFETCH(int, index);
    QFETCH(QList<int>, arguments);
    QFETCH(bool, masks);
    QFETCH(QString, keyPath);

    const RVProxyParamPath path = invokeAt<RVProxyParamPath>(index, arguments);
    QList<int> padded = arguments;
    // Rebuilds by hand what the shortened forms should fill in, so path(channels, 1) has to equal
    // channels, 1 and eight times -1. The create functions take one more key than the invokables,
    // and that one is fixed at -1.
    while (padded.size() < 10)
        padded << -1;
    const RVProxyParamPath expected = masks
        ? RVProxyParamPath::RVPPathMaskCreate(padded[0], padded[1], padded[2], padded[3],
            padded[4], padded[5], padded[6], padded[7], padded[8], padded[9], -1)
        : RVProxyParamPath::RVPPathCreate(padded[0], padded[1], padded[2], padded[3], padded[4],
            padded[5], padded[6], padded[7], padded[8], padded[9], -1);
    QVERIFY(path == expected);
    QCOMPARE(path.getStringValue(), keyPath);
    // The text form must lead back to the same path. Masks are left out of this round trip.
    if (!masks)
        QVERIFY(RVCommonQmlUtils::path(keyPath) == path);
}

void TestRVCommonQmlUtils::rawValues()
{
    using namespace RVTransformConstants;
    // Position 26 is the form without a type, which falls back to RVRawTypeInt; the next call
    // names a type and must keep it, along with the negative value.
    const RVRawValue fromInt = invokeAt<RVRawValue, int>(26, {42});
    QCOMPARE(fromInt.type, RVRawTypeInt);
    QCOMPARE(fromInt.value, QVariant(42));
    const RVRawValue typedInt = RVCommonQmlUtils::rawValueFromInt(-3, RVRawTypeDB);
    QCOMPARE(typedInt.type, RVRawTypeDB);
    QCOMPARE(typedInt.value, QVariant(-3));

    // Position 28 is the form without a type, which falls back to RVRawTypeString.
    const RVRawValue fromText = invokeAt<RVRawValue, QString>(28, {QStringLiteral("Stage")});
    QCOMPARE(fromText.type, RVRawTypeString);
    QCOMPARE(fromText.value, QVariant(QStringLiteral("Stage")));
    // A null text is kept as an empty one.
    const RVRawValue fromNull = invokeAt<RVRawValue, QString>(28, {QString()});
    // The variant must still hold a QString, so an empty text stays distinct from an invalid
    // variant.
    QCOMPARE(fromNull.value.userType(), int(QMetaType::QString));
    QVERIFY(!fromNull.value.toString().isNull());
    QVERIFY(fromNull.value.toString().isEmpty());
}

void TestRVCommonQmlUtils::rvLocalizedStringfBranchesOnNullArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // A missing first argument still fills the lowest placeholder with nothing, so %1 disappears
    // while %2 stays.
    QTest::newRow("no argument") << "%1 and %2" << QStringList() << " and %2";
    QTest::newRow("first only") << "%1 and %2" << QStringList({"a"}) << "a and %2";
    // QString::arg() replaces the lowest-numbered placeholder present, which is %2 here, rather
    // than looking for %1.
    QTest::newRow("first only, lowest placeholder")
        << "%2 and %3" << QStringList({"a"}) << "a and %3";
    // Empty and null differ: an empty second argument is inserted and removes %2, while the null
    // one in the next row counts as not given and leaves %2 in the text.
    QTest::newRow("second empty") << "%1 and %2" << QStringList({"a", ""}) << "a and ";
    QTest::newRow("second null") << "%1 and %2" << QStringList({"a", QString()}) << "a and %2";
    QTest::newRow("two, reordered") << "%2 then %1" << QStringList({"a", "b"}) << "b then a";
    // A later argument that is given brings the earlier ones into play, so the null third argument
    // replaces %3 with nothing instead of leaving it.
    QTest::newRow("fourth given, third null")
        << "%1%2[%3]%4" << QStringList({"a", "b", QString(), "d"}) << "ab[]d";
    QTest::newRow("five") << "%5%4%3%2%1" << QStringList({"a", "b", "c", "d", "e"}) << "edcba";
    QTest::newRow("fifth given alone")
        << "<%1|%2|%3|%4|%5>" << QStringList({QString(), QString(), QString(), QString(), "e"})
        << "<||||e>";
}

void TestRVCommonQmlUtils::rvLocalizedStringfBranchesOnNullArguments()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // The form that takes exactly these arguments: 38 takes all five, 43 none.
    QList<QString> all {text};
    all << arguments;
    QCOMPARE((invokeAt<QString, QString>(43 - arguments.size(), all)), expected);
}

void TestRVCommonQmlUtils::localizedNamesComeFromTheirTables()
{
    QCOMPARE(RVCommonQmlUtils::localizedInfoName("mainsAVoltage"), QString("Mains A Voltage"));
    QCOMPARE(RVCommonQmlUtils::localizedGPIOName("GPI_NONE"), QString("No Function"));
    // The key is known to the GPIO table but not to the info table. A key that a lookup does not
    // find comes back unchanged.
    QCOMPARE(RVCommonQmlUtils::localizedInfoName("GPI_NONE"), QString("GPI_NONE"));
    QCOMPARE(RVCommonQmlUtils::rvLocalizedString("notAKey"), QString("notAKey"));
}

void TestRVCommonQmlUtils::bandListsTakeOnlyDrawablesThatTakePart_data()
{
    QTest::addColumn<bool>("parallel");
    QTest::addColumn<int>("on");
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("takesPart");

    QTest::newRow("serial on used") << false << int(CorvanConstants::RVYES) << true << true;
    // The used flag counts for serial bands only: the same unused band takes part once it is in
    // the parallel list.
    QTest::newRow("serial on unused") << false << int(CorvanConstants::RVYES) << false << false;
    QTest::newRow("serial off") << false << int(CorvanConstants::RVNO) << true << false;
    // RVWARNING is neither yes nor no, and a band in that state stays out of both lists.
    QTest::newRow("serial warning") << false << int(CorvanConstants::RVWARNING) << true << false;
    QTest::newRow("parallel on used") << true << int(CorvanConstants::RVYES) << true << true;
    QTest::newRow("parallel on unused") << true << int(CorvanConstants::RVYES) << false << true;
    QTest::newRow("parallel off") << true << int(CorvanConstants::RVNO) << true << false;
    QTest::newRow("parallel warning") << true << int(CorvanConstants::RVWARNING) << true << false;
}

void TestRVCommonQmlUtils::bandListsTakeOnlyDrawablesThatTakePart()
{
    QFETCH(bool, parallel);
    QFETCH(int, on);
    QFETCH(bool, used);
    QFETCH(bool, takesPart);

    const double sampleRate = 48000;
    SwitchableDrawable band(RVEQTypeBell, 1000, 6, 1, CorvanConstants::RVBOOL(on));
    band.setUsed(used);
    const QVariantList bands {QVariant::fromValue<QObject*>(&band)};
    // Frequencies are given as a fraction of half the sample rate: 1000 / 24000 is about 0.0417,
    // the centre of the bell.
    const QList<qreal> frequencies {1000 / (sampleRate / 2)};
    const QList<qreal> magnitudes = RVCommonQmlUtils::eqCalculateMagnitudes(
        parallel ? QVariantList() : bands, parallel ? bands : QVariantList(), sampleRate, 1,
        frequencies);
    QCOMPARE(magnitudes.size(), 1);
    // +6 dB at the centre of the bell, alone or in parallel.
    QVERIFY(qAbs(magnitudes[0] - (takesPart ? std::pow(10.0, 6.0 / 20) : 1.0)) < 1e-6);
    // A band that is left out must not even be asked for its band structure, and one that takes
    // part is asked once.
    QCOMPARE(band.bandStructCalls, takesPart ? 1 : 0);
}

void TestRVCommonQmlUtils::entriesThatAreNotDrawablesAreSkipped()
{
    const double sampleRate = 48000;
    TestDrawable bell(RVEQTypeBell, 1000, 6, 1);
    TestDrawable cut(RVEQTypeBell, 1000, -6, 1);
    QObject notADrawable;
    // The first five entries are a number, an invalid variant, a text, a plain QObject and a null
    // pointer. The two drawables come last, so the list has to be read to its end, and they are
    // stored under different pointer types that must both be recognised.
    const QVariantList serial {42, QVariant(), QStringLiteral("band"),
        QVariant::fromValue(&notADrawable), QVariant::fromValue<QObject*>(nullptr),
        QVariant::fromValue<RVEQDrawable*>(&bell), QVariant::fromValue(&cut)};
    const QList<qreal> magnitudes = RVCommonQmlUtils::eqCalculateMagnitudes(
        serial, {}, sampleRate, 1, {1000 / (sampleRate / 2)});
    QCOMPARE(magnitudes.size(), 1);
    QCOMPARE(bell.bandStructCalls, 1);
    QCOMPARE(cut.bandStructCalls, 1);
    // +6 dB and -6 dB in series.
    QVERIFY(qAbs(magnitudes[0] - 1.0) < 1e-12);
}

void TestRVCommonQmlUtils::notchIndexesOfNotchBandsOnly()
{
    // Only the type and the frequency matter, so the gain and Q of the notches vary freely. The
    // bands are deliberately out of order: the result is sorted, keeps the duplicate 37 and also
    // keeps the index left of the plot.
    const QVector<RVEQBandStruct> bands {
        {RVEQTypeNotch, frequencyOfPoint(60.2), 0, 0},
        {RVEQTypeBell, frequencyOfPoint(10), 6, 1},
        {RVEQTypeNotch, frequencyOfPoint(37.3), -12, 5},
        {RVEQTypeBandPass, frequencyOfPoint(20), 0, 2},
        {RVEQTypeNotch, frequencyOfPoint(-4.2), 0, 1},
        {RVEQTypeNotch, frequencyOfPoint(37.3), 0, 1},
    };
    QCOMPARE(RVCommonQmlUtils::notchIndexes(bands, kFrequencyLeft, kPerOctave),
        QVector<int>({-4, 37, 37, 60}));
    QVERIFY(RVCommonQmlUtils::notchIndexes({}, kFrequencyLeft, kPerOctave).isEmpty());
}

void TestRVCommonQmlUtils::notchIndexesRound_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<QVector<int>>("indexes");

    // The index is kPerOctave * log2(frequency / kFrequencyLeft), rounded to the nearest whole
    // number on both sides of zero.
    QTest::newRow("36.6 up") << frequencyOfPoint(36.6) << QVector<int> {37};
    QTest::newRow("36.4 down") << frequencyOfPoint(36.4) << QVector<int> {36};
    QTest::newRow("-2.4 towards zero") << frequencyOfPoint(-2.4) << QVector<int> {-2};
    QTest::newRow("-2.6 away from zero") << frequencyOfPoint(-2.6) << QVector<int> {-3};
    // log2(0) is -inf: far left of the plot, so the first point is marked.
    QTest::newRow("0 Hz") << 0.0 << QVector<int> {-(1 << 30)};
    // An infinite index is limited to 2^30 on either side, which still fits an int.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QVector<int> {1 << 30};
    // log2 of a negative ratio is undefined: no index.
    QTest::newRow("negative") << -100.0 << QVector<int> {};
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QVector<int> {};
}

void TestRVCommonQmlUtils::notchIndexesRound()
{
    QFETCH(double, frequency);
    QFETCH(QVector<int>, indexes);
    QCOMPARE(RVCommonQmlUtils::notchIndexes(
                 {{RVEQTypeNotch, frequency, 0, 1}}, kFrequencyLeft, kPerOctave),
        indexes);
}

void TestRVCommonQmlUtils::flatResponseLiesOnTheZeroLine()
{
    // 101 points over 100 units with the right end at index 100 put point i at x = i, so the last
    // point is also the right edge.
    const Curve curve = generate(flat(101), 101, 100, 100);
    QCOMPARE(curve.line.size(), 101);
    for (int i = 0; i < curve.line.size(); ++i)
        QCOMPARE(curve.line[i], QPointF(i, kGainScaleB));
    // The outline runs from the left end along the curve and closes on the 0 dB line.
    QCOMPARE(curve.fill.size(), 103);
    QCOMPARE(curve.fill.first(), QPointF(0, kGainScaleB));
    QCOMPARE(curve.fill.mid(1, 101), curve.line);
    QCOMPARE(curve.fill.last(), QPointF(100, kGainScaleB));
}

void TestRVCommonQmlUtils::levelsMapOntoTheGainAxis()
{
    const QVector<long double> magnitudes {10, 0.1L, 0, -1, std::nanl("")};
    // The levels are 20 dB, -20 dB and three times the floor of -1000 dB, which stands in for
    // magnitudes that have no logarithm: y is 60, 140 and then 2100.
    const Curve curve = generate(magnitudes, 5, 4, 4);
    // A lower bound, so an additional point at the right edge would pass as well.
    QVERIFY(curve.line.size() >= 5);
    QCOMPARE(curve.line[0].y(), 20 * kGainScaleA + kGainScaleB);
    QCOMPARE(curve.line[1].y(), -20 * kGainScaleA + kGainScaleB);
    for (int i = 2; i < 5; ++i)
        QCOMPARE(curve.line[i].y(), -1000 * kGainScaleA + kGainScaleB);
}

void TestRVCommonQmlUtils::nothingIsAppendedWithoutWidthOrPoints_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("count");

    // The width must be greater than 0. NaN fails any comparison, so it has to end up on the
    // refusing side too.
    QTest::newRow("width 0") << 0.0 << 11;
    QTest::newRow("width -5") << -5.0 << 11;
    QTest::newRow("width NaN") << std::numeric_limits<double>::quiet_NaN() << 11;
    QTest::newRow("no points") << 10.0 << 0;
    QTest::newRow("negative count") << 10.0 << -1;
}

void TestRVCommonQmlUtils::nothingIsAppendedWithoutWidthOrPoints()
{
    QFETCH(double, width);
    QFETCH(int, count);

    // One point is placed in each list beforehand, so clearing a list would show up just as much
    // as adding to it. The notch at index 0 must not force a point either.
    QVariantList line {QPointF(1, 2)};
    QVariantList fill {QPointF(3, 4)};
    RVCommonQmlUtils::eqGeneratePointsFromMagnitudes(flat(11), line, fill, count, kGainScaleA,
        kGainScaleB, kGainBottom, 1, kFrequencyLeft, frequencyOfPoint(10), kPerOctave, width,
        {0});
    QCOMPARE(line, QVariantList {QPointF(1, 2)});
    QCOMPARE(fill, QVariantList {QPointF(3, 4)});
}

void TestRVCommonQmlUtils::pointsAreAppended()
{
    QVariantList line {QPointF(-1, -1)};
    QVariantList fill {QPointF(-2, -2)};
    RVCommonQmlUtils::eqGeneratePointsFromMagnitudes(flat(3), line, fill, 3, kGainScaleA,
        kGainScaleB, kGainBottom, 1, kFrequencyLeft, frequencyOfPoint(2), kPerOctave, 2, {});
    QVERIFY(line.size() >= 4);
    // Both lists began with one point, so the difference is still the two end points of the
    // outline.
    QCOMPARE(fill.size(), line.size() + 2);
    QCOMPARE(line[0].toPointF(), QPointF(-1, -1));
    QCOMPARE(line[1].toPointF(), QPointF(0, kGainScaleB));
    QCOMPARE(fill[0].toPointF(), QPointF(-2, -2));
    QCOMPARE(fill[1].toPointF(), QPointF(0, kGainScaleB));
}

void TestRVCommonQmlUtils::densePointsAreThinnedToOnePerUnit()
{
    // 1001 points over 100 units: about every tenth is drawn.
    QVector<long double> magnitudes;
    for (int i = 0; i < 1001; ++i)
        magnitudes << 1 + i / 1000.0L;
    const Curve curve = generate(magnitudes, 1001, 100, 1000, {}, 0.1);
    QVERIFY2(curve.line.size() >= 85 && curve.line.size() <= 102,
        qPrintable(QString::number(curve.line.size())));
    QCOMPARE(curve.line.first().x(), 0.0);
    // Drawn points, the right-edge point aside.
    for (int i = 1; i < curve.line.size() - 1; ++i) {
        const double gap = curve.line[i].x() - curve.line[i - 1].x();
        // A point is drawn once it lies at least one unit beyond the last drawn one. Points are
        // 0.1 apart, and where rounding leaves the tenth just short of a full unit, the eleventh
        // is taken at a gap of 1.1.
        QVERIFY2(gap >= 1 && gap < 1.2, qPrintable(QString::number(gap)));
    }
    // Each drawn point carries the level of its own magnitude.
    for (const QPointF& point : curve.line.mid(0, curve.line.size() - 1)) {
        // Turns x back into the index of the magnitude: x = 50 is index 500 with magnitude 1.5, or
        // 3.52 dB, and lies at y = 92.96.
        const int i = qRound(point.x() * 10);
        QVERIFY(qAbs(point.y() - (20 * std::log10(1 + i / 1000.0) * kGainScaleA + kGainScaleB))
            < 1e-9);
    }
}

void TestRVCommonQmlUtils::notchPullsDownTheNextDrawnPoint_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QVector<int>>("notches");
    QTest::addColumn<QVector<int>>("pulledDown");

    // Width 100: every point is drawn; width 50: every other point (x = index / 2).
    QTest::newRow("on a drawn point") << 100.0 << QVector<int> {37} << QVector<int> {37};
    QTest::newRow("between drawn points") << 50.0 << QVector<int> {37} << QVector<int> {38};
    // A notch left of the plot marks the first point, while one past the last point finds no point
    // to mark.
    QTest::newRow("left of the plot") << 100.0 << QVector<int> {-6} << QVector<int> {0};
    QTest::newRow("past the last point") << 100.0 << QVector<int> {101} << QVector<int> {};
    // One drawn point takes up one notch. With even indexes drawn, the first 35 marks 36 and the
    // second has to wait for 38.
    QTest::newRow("two before one drawn point")
        << 50.0 << QVector<int> {35, 35} << QVector<int> {36, 38};
    // The notches are worked off in ascending order, the order in which notchIndexes() returns
    // them: -1 marks 0, the first 7 marks 8 and the second 7 marks 10.
    QTest::newRow("three, one per drawn point")
        << 50.0 << QVector<int> {-1, 7, 7} << QVector<int> {0, 8, 10};
}

void TestRVCommonQmlUtils::notchPullsDownTheNextDrawnPoint()
{
    QFETCH(double, width);
    QFETCH(QVector<int>, notches);
    QFETCH(QVector<int>, pulledDown);

    // Point 100 stays at the right end for both widths. At width 50 the points are half a unit
    // apart, so every second one is drawn and the line has 51 points.
    const double scale = width / 100;
    const Curve curve = generate(flat(101), 101, width, 100, notches, scale);
    const int stride = width == 100 ? 1 : 2;
    QCOMPARE(curve.line.size(), 100 / stride + 1);
    for (int drawn = 0; drawn < curve.line.size(); ++drawn) {
        const int index = drawn * stride;
        const double expected = pulledDown.contains(index) ? kNotchY : kGainScaleB;
        // Exact comparison works because 0 dB gives exactly 100 and the notch mark is a constant.
        QVERIFY2(curve.line[drawn].y() == expected,
            qPrintable(QStringLiteral("point %1 at %2").arg(index).arg(curve.line[drawn].y())));
    }
}

void TestRVCommonQmlUtils::rightEdge_data()
{
    QTest::addColumn<double>("rightIndex");
    QTest::addColumn<bool>("extraPoint");

    QTest::newRow("last point at the right end") << 100.0 << false;
    QTest::newRow("right end beyond the last point") << 104.0 << true;
    // The right edge follows from the right frequency and not from the width. Here it lies left of
    // the last point, so the added point steps back from x = 100 to 97.5.
    QTest::newRow("right end before the last point") << 97.5 << true;
}

void TestRVCommonQmlUtils::rightEdge()
{
    QFETCH(double, rightIndex);
    QFETCH(bool, extraPoint);

    QVector<long double> magnitudes = flat(101);
    // Raising the last magnitude alone to y = 60 shows that the added edge point repeats the level
    // of the last point rather than returning to 0 dB.
    magnitudes.last() = 10; // 20 dB
    const Curve curve = generate(magnitudes, 101, 100, rightIndex);
    const double lastY = 20 * kGainScaleA + kGainScaleB;
    const double xRight = static_cast<double>(rightIndex);
    QCOMPARE(curve.line.size(), 101 + (extraPoint ? 1 : 0));
    QCOMPARE(curve.fill.size(), 1 + curve.line.size() + 1);
    QCOMPARE(curve.line[100], QPointF(100, lastY));
    if (extraPoint) {
        QVERIFY(qAbs(curve.line.last().x() - xRight) < 1e-9);
        QCOMPARE(curve.line.last().y(), lastY);
    }
    QCOMPARE(curve.fill.mid(1, curve.line.size()), curve.line);
    QVERIFY(qAbs(curve.fill.last().x() - xRight) < 1e-9);
    // The outline drops from the last level straight down to the 0 dB line at the right edge,
    // which closes the filled area.
    QCOMPARE(curve.fill.last().y(), kGainScaleB);
}

void TestRVCommonQmlUtils::onlyTheGivenMagnitudesAreDrawn()
{
    // Fewer magnitudes than points: the axis keeps its spacing, the rest is not drawn.
    const Curve curve = generate(flat(4), 11, 10, 10);
    QCOMPARE(curve.line.size(), 5);
    QCOMPARE(curve.line[3], QPointF(3, kGainScaleB));
    QCOMPARE(curve.line[4], QPointF(10, kGainScaleB));
    // No magnitude at all: the edge sits on the 0 dB line.
    const Curve empty = generate({}, 11, 10, 10);
    QCOMPARE(empty.line, QList<QPointF>({QPointF(10, kGainScaleB)}));
    // The single edge point, with the two end points of the outline around it.
    QCOMPARE(empty.fill.size(), 3);
}

void TestRVCommonQmlUtils::curveOfSerialAndParallelBands()
{
    const double sampleRate = 48000;
    const int count = 101;
    const QList<qreal> frequencies
        = RVEQBiquadFilter::eqNormalizedFrequenciesLog(kFrequencyLeft, kPerOctave, count, sampleRate);
    // The serial notch at 50.3 is marked at point 50, although its centre falls between two
    // sampled frequencies.
    const QVector<RVEQBandStruct> serial {
        {RVEQTypeBell, 1000, 6, 1.4},
        {RVEQTypeNotch, frequencyOfPoint(50.3), 0, 8},
    };
    // A parallel notch draws no notch mark.
    const QVector<RVEQBandStruct> parallel {
        {RVEQTypeBandPass, 3000, 6, 2},
        {RVEQTypeNotch, frequencyOfPoint(20), 0, 8},
    };
    // The slot reads these nine values by position: sample rate, gain scale A and B, gain bottom,
    // frequency scale, left and right frequency, points per octave and view width.
    const QVector<qreal> parameters {sampleRate, kGainScaleA, kGainScaleB, kGainBottom, 1,
        kFrequencyLeft, frequencyOfPoint(count - 1), kPerOctave, count - 1};
    const QVariantList result
        = Utils::_eqCalculateAndGeneratePoints(serial, parallel, count, frequencies, parameters);
    QCOMPARE(result.size(), 2);
    const QList<QPointF> line = pointsOf(result[0]);
    const QList<QPointF> fill = pointsOf(result[1]);

    const QVector<long double> magnitudes = RVEQBiquadFilter::eqCalculateMagnitudes(
        serial, parallel, sampleRate, count, frequencies);
    QCOMPARE(line.size(), count);
    QCOMPARE(fill.size(), count + 2);
    // The expected line comes from the filter's own magnitudes, apart from the mark at point 50. A
    // mark for the parallel notch would show up at point 20.
    for (int i = 0; i < count; ++i) {
        const double y = i == 50 ? kNotchY
                                 : double(RVEQBiquadFilter::eqLinearToDB(magnitudes[i]))
                * kGainScaleA
                + kGainScaleB;
        QVERIFY2(qAbs(line[i].y() - y) < 1e-9,
            qPrintable(QStringLiteral("point %1: %2, expected %3").arg(i).arg(line[i].y()).arg(y)));
    }
    // The sampled notch itself is shallow at point 50, the mark is not.
    QVERIFY(RVEQBiquadFilter::eqLinearToDB(magnitudes[50]) > kGainBottom);
}

void TestRVCommonQmlUtils::curveAlwaysHasTwoLists_data()
{
    QTest::addColumn<QVector<qreal>>("parameters");

    // Two empty lists come back even when nothing can be drawn, so a receiver may read both
    // entries without checking the size first.
    QTest::newRow("width 0") << QVector<qreal> {48000, -2, 100, -30, 1, 100, 400, 1, 0};
    QTest::newRow("width -1") << QVector<qreal> {48000, -2, 100, -30, 1, 100, 400, 1, -1};
    // The ninth value, the width, is absent. A vector that is too short gives empty lists just as
    // a width of 0 does.
    QTest::newRow("eight parameters") << QVector<qreal> {48000, -2, 100, -30, 1, 100, 400, 1};
    QTest::newRow("no parameters") << QVector<qreal> {};
}

void TestRVCommonQmlUtils::curveAlwaysHasTwoLists()
{
    QFETCH(QVector<qreal>, parameters);
    const QVariantList result = Utils::_eqCalculateAndGeneratePoints(
        {{RVEQTypeBell, 1000, 6, 1}}, {}, 3, {0.1, 0.2, 0.4}, parameters);
    QCOMPARE(result.size(), 2);
    QCOMPARE(result[0].userType(), int(QMetaType::QVariantList));
    QCOMPARE(result[1].userType(), int(QMetaType::QVariantList));
    QVERIFY(result[0].toList().isEmpty());
    QVERIFY(result[1].toList().isEmpty());
}

// Creates a QCoreApplication instead of a QGuiApplication. The double-click test checks for
// exactly this, so a main with a GUI would make it fail.
QTEST_GUILESS_MAIN(TestRVCommonQmlUtils)
#include "tst_rvcommonqmlutils.moc"
