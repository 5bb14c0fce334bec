/*
 * Follows a curve request from RVCommonQmlUtils through the global thread pool and back to the
 * item's onGenerationFinished. Bands are read on the calling thread, the points are computed in
 * the pool, and the result arrives through the event loop of the item's thread. A future watcher,
 * child of the singleton, stands for a request in flight, so counting these children tells whether
 * one was started or dropped. The pool is cut to one thread, which lets PoolGate hold requests
 * back. Singleton and pool are shared by the tests, so cleanup() waits until both are idle.
 */
#include "RVCommonQmlUtils.h"
#include "RVEQBiquadFilter.h"
#include "TestDrawable.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <cmath>

using namespace RVEQConstants;

namespace {

// The plot of the tests: 10 points per octave from 100 Hz, 0 dB at y 100, 2 units per dB.
constexpr double kSampleRate = 48000;
// Negative because y grows downwards: +6 dB lies at 100 - 2 * 6 = 88.
constexpr double kGainScaleA = -2;
constexpr double kGainScaleB = 100;
constexpr double kGainBottom = -30;
constexpr double kFrequencyLeft = 100;
constexpr double kPerOctave = 10;

// One delivery as the item saw it, with the thread it ran on.
struct Call
{
    QVariantList line;
    QVariantList fill;
    QVariant tag;
    QThread* thread;
};

// An item that records the curves it is given, in a log that outlives it.
class CurveItem : public QQuickItem
{
    Q_OBJECT

public:
    explicit CurveItem(QList<Call>* p_log) : m_log(p_log) { }

    // Invokable by name with QVariant parameters, the signature an untyped QML function also has,
    // so C++ and QML items can be called the same way.
    Q_INVOKABLE void onGenerationFinished(
        const QVariant& p_linePoints, const QVariant& p_fillPoints, const QVariant& p_tag)
    {
        m_log->append({p_linePoints.toList(), p_fillPoints.toList(), p_tag, QThread::currentThread()});
    }

private:
    // Not owned. The tests declare the list before the item, so it is destroyed after it.
    QList<Call>* m_log;
};

// Exposes the pool computation, which the class keeps protected.
class Utils : public RVCommonQmlUtils
{
public:
    using RVCommonQmlUtils::_eqCalculateAndGeneratePoints;
};

// Holds the pool's only thread until opened, so that requests stay in flight.
class PoolGate
{
public:
    // Returns only once the blocking job occupies the thread, so later jobs queue behind it. Every
    // close() needs an open(), or the job never ends, and the gate must live until the job has
    // left its semaphores.
    void close()
    {
        QThreadPool::globalInstance()->start([this]() {
            m_entered.release();
            m_open.acquire();
        });
        m_entered.acquire();
    }
    void open() { m_open.release(); }

private:
    QSemaphore m_entered;
    QSemaphore m_open;
};

// Point 10 is one octave up: 100 * 2^(10 / 10) = 200 Hz, the right edge of an 11-point plot.
double frequencyOfPoint(double p_index)
{
    return kFrequencyLeft * std::pow(2.0, p_index / kPerOctave);
}

// Normalized means a fraction of half the sample rate: 100 Hz becomes 100 / 24000.
QList<qreal> frequencies(int p_count)
{
    return RVEQBiquadFilter::eqNormalizedFrequenciesLog(
        kFrequencyLeft, kPerOctave, p_count, kSampleRate);
}

// Fixes the arguments the tests do not vary. The plot's right edge follows from the point count,
// so the frequency list and the axis stay consistent.
void request(QQuickItem* p_item, const QVariantList& p_bands, int p_count, double p_width,
    int p_tag)
{
    RVCommonQmlUtils::instance()->eqCalculateAndGeneratePoints(p_bands, {}, p_item, kSampleRate,
        p_count, frequencies(p_count), kGainScaleA, kGainScaleB, kGainBottom, 1, kFrequencyLeft,
        frequencyOfPoint(p_count - 1), kPerOctave, p_width, p_tag);
}

// What the pool computes for these bands.
QVariantList expectedCurve(const QVector<RVEQBandStruct>& p_bands, int p_count, double p_width)
{
    // Runs directly on the calling thread. The arguments must stay in step with those in
    // request(), or the comparison means nothing. Element 0 of the result is the line, element 1
    // the fill.
    return Utils::_eqCalculateAndGeneratePoints(p_bands, {}, p_count, frequencies(p_count),
        {kSampleRate, kGainScaleA, kGainScaleB, kGainBottom, 1, kFrequencyLeft,
            frequencyOfPoint(p_count - 1), kPerOctave, p_width});
}

int watchers()
{
    // QFutureWatcher is a template without a meta-object of its own, so the search uses its base,
    // which finds watchers of whatever result type.
    return RVCommonQmlUtils::instance()
        ->findChildren<QFutureWatcherBase*>(QString(), Qt::FindDirectChildrenOnly)
        .size();
}

} // namespace

class TestRVEQCurveGeneration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void curveReachesTheItemWithItsTag();
    void widthZeroCallsNothing();
    void nullItemReturnsAtOnce();
    void negativeWidthCallsBackWithTwoEmptyLists();
    void eachRequestDeliversItsOwnResult();
    void destroyedItemGetsNoCallAndLeavesNoWatcher();
    void callbackRunsInTheItemThread();
    void qmlItemIsCalledBack();
};

void TestRVEQCurveGeneration::initTestCase()
{
    // One pool thread: a gate holds every computation back.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The QML test imports the module under this same name.
    RVCommonQmlUtils::registerAsSingletonQML("DUZizev.ui");
}

void TestRVEQCurveGeneration::cleanup()
{
    // The order matters: a computation that has ended still has its result waiting as an event,
    // and QTRY_COMPARE runs the event loop that delivers it and lets the watcher go.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QTRY_COMPARE(watchers(), 0);
}

void TestRVEQCurveGeneration::curveReachesTheItemWithItsTag()
{
    QList<Call> log;
    CurveItem item(&log);
    TestDrawable bell(RVEQTypeBell, 300, 6, 2);
    // Switched off, with a gain of its own: if it were counted, the curve would differ from the
    // expected one, which is built from bell alone.
    TestDrawable off(RVEQTypeBell, 300, 12, 2, CorvanConstants::RVNO);
    request(&item, {QVariant::fromValue(&bell), QVariant::fromValue(&off)}, 11, 10, 7);
    QCOMPARE(watchers(), 1);
    // Read on the calling thread, before the computation.
    QCOMPARE(bell.bandStructCalls, 1);

    QTRY_COMPARE(log.size(), 1);
    const QVariantList expected = expectedCurve({bell.bandStruct()}, 11, 10);
    QCOMPARE(log[0].line, expected[0].toList());
    QCOMPARE(log[0].fill, expected[1].toList());
    QCOMPARE(log[0].line.size(), 11);
    QCOMPARE(log[0].tag.userType(), int(QMetaType::Int));
    QCOMPARE(log[0].tag.toInt(), 7);
    QCOMPARE(log[0].thread, QThread::currentThread());
    // Polled, as the watcher may outlast the callback for a moment.
    QTRY_COMPARE(watchers(), 0);
}

void TestRVEQCurveGeneration::widthZeroCallsNothing()
{
    QList<Call> log;
    CurveItem item(&log);
    request(&item, {}, 11, 0, 1);
    QCOMPARE(watchers(), 0);
    // A later request overtakes nothing: its answer is the only one.
    request(&item, {}, 11, 10, 2);
    QTRY_COMPARE(log.size(), 1);
    QCOMPARE(log[0].tag.toInt(), 2);
    // QTRY_COMPARE stops at the first call; the extra wait gives a stray second one time to show
    // up.
    QTest::qWait(10);
    QCOMPARE(log.size(), 1);
}

void TestRVEQCurveGeneration::nullItemReturnsAtOnce()
{
    // No watcher: nothing could ever release it.
    request(nullptr, {}, 11, 10, 1);
    QCOMPARE(watchers(), 0);
}

void TestRVEQCurveGeneration::negativeWidthCallsBackWithTwoEmptyLists()
{
    QList<Call> log;
    CurveItem item(&log);
    // Unlike width 0, a negative width is answered, so the caller still gets its tag back.
    request(&item, {}, 11, -1, 3);
    QTRY_COMPARE(log.size(), 1);
    QVERIFY(log[0].line.isEmpty());
    QVERIFY(log[0].fill.isEmpty());
    QCOMPARE(log[0].tag.toInt(), 3);
}

void TestRVEQCurveGeneration::eachRequestDeliversItsOwnResult()
{
    QList<Call> log;
    CurveItem item(&log);
    PoolGate gate;
    // Closed before the requests, so the first cannot finish before the second is made.
    gate.close();
    request(&item, {}, 11, 10, 1);
    // Point count and width differ from the first request, so swapped results would show in the
    // line sizes.
    request(&item, {}, 21, 20, 2);
    QCOMPARE(watchers(), 2);
    QTest::qWait(10);
    QVERIFY(log.isEmpty());
    gate.open();
    QTRY_COMPARE(log.size(), 2);
    // One pool thread: they end in the order they were asked for.
    QCOMPARE(log[0].tag.toInt(), 1);
    QCOMPARE(log[0].line.size(), 11);
    QCOMPARE(log[1].tag.toInt(), 2);
    QCOMPARE(log[1].line.size(), 21);
}

void TestRVEQCurveGeneration::destroyedItemGetsNoCallAndLeavesNoWatcher()
{
    QList<Call> goneLog;
    QList<Call> log;
    CurveItem item(&log);
    auto* gone = new CurveItem(&goneLog);
    PoolGate gate;
    gate.close();
    request(gone, {}, 11, 10, 1);
    request(&item, {}, 11, 10, 2);
    QCOMPARE(watchers(), 2);
    // The watcher must go at once, during the delete: the next check runs without the event loop
    // in between.
    delete gone;
    QCOMPARE(watchers(), 1);
    gate.open();
    // The deleted item's job was queued first on the single thread, so once this answer arrives
    // its turn has passed and the empty goneLog is conclusive.
    QTRY_COMPARE(log.size(), 1);
    QCOMPARE(log[0].tag.toInt(), 2);
    QVERIFY(goneLog.isEmpty());
}

void TestRVEQCurveGeneration::callbackRunsInTheItemThread()
{
    QList<Call> log;
    QThread thread;
    thread.start();
    // Without a parent, since Qt refuses to move an object that has one to another thread.
    auto* item = new CurveItem(&log);
    item->moveToThread(&thread);
    request(item, {}, 11, 10, 4);
    QTRY_COMPARE(log.size(), 1);
    QCOMPARE(log[0].thread, &thread);
    QCOMPARE(log[0].tag.toInt(), 4);
    QTRY_COMPARE(watchers(), 0);
    // Deleted in its own thread while that thread's event loop still runs; after quit() the queued
    // call would never be executed. Blocking makes sure the item is gone before then.
    QMetaObject::invokeMethod(item, [item]() { delete item; }, Qt::BlockingQueuedConnection);
    thread.quit();
    // Destroying a QThread that is still running aborts the program.
    QVERIFY(thread.wait(10000));
}

void TestRVEQCurveGeneration::qmlItemIsCalledBack()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // In the callback the parameter tag hides the property, hence curve.tag. It is set last, so
    // once the test sees tag 5 both counts are in place.
    component.setData("import QtQuick 2.15\n"
                      "import DUZizev.ui 1.0\n"
                      "Item {\n"
                      "    id: curve\n"
                      "    property int tag: -1\n"
                      "    property int lineCount: -1\n"
                      "    property int fillCount: -1\n"
                      "    function onGenerationFinished(linePoints, fillPoints, tag) {\n"
                      "        lineCount = linePoints.length\n"
                      "        fillCount = fillPoints.length\n"
                      "        curve.tag = tag\n"
                      "    }\n"
                      "    function request(bands) {\n"
                      "        RVCommonUtils.eqCalculateAndGeneratePoints(bands, [], curve, 48000,"
                      " 11, RVCommonUtils.eqNormalizedFrequenciesLog(100, 10, 11, 48000), -2, 100,"
                      " -30, 1, 100, 200, 10, 10, 5)\n"
                      "    }\n"
                      "}\n",
        QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    TestDrawable bell(RVEQTypeBell, 300, 6, 2);
    // Parameters of an untyped QML function are QVariants, so the list is wrapped in one; passing
    // it as a QVariantList argument would not match the signature.
    QVERIFY(QMetaObject::invokeMethod(object.data(), "request",
        Q_ARG(QVariant, QVariant::fromValue(QVariantList {QVariant::fromValue(&bell)}))));
    QCOMPARE(bell.bandStructCalls, 1);
    QTRY_COMPARE(object->property("tag").toInt(), 5);
    QCOMPARE(object->property("lineCount").toInt(), 11);
    // The fill holds two points more than the line: 11 + 2.
    QCOMPARE(object->property("fillCount").toInt(), 13);
}

QTEST_MAIN(TestRVEQCurveGeneration)
#include "tst_rveqcurvegeneration.moc"
