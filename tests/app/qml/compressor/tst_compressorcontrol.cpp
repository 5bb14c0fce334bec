#include "ViewFixture.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A graph whose plot is 360 pixels wide (a tenth of a dB is 0.6 pixel): its margins for the axes
// and the handles around it. Inside a larger view so that a pointer can leave the plot.
// With inPage, the view is a page that scrolls vertically, as the program's list of screens
// does under the outputs screen's panels.
QByteArray graphSource(double threshold, double inverse, bool isOn = true, bool isReadOnly = false,
    bool inPage = false)
{
    return QStringLiteral(R"(
import QtQuick 2.10
import "Controls"
%5 {
    objectName: "page"
    width: 560; height: 500
    %6
    CompressorControl {
        objectName: "graph"
        x: 20; y: 20
        width: 360 + _leftMargin + handleSize / 2
        height: 360 + handleSize / 2 + _bottomMargin
        threshold: %1
        inverseCompressionRatio: %2
        isCompressionEnabled: %3
        isReadOnly: %4
    }
}
)")
        .arg(threshold)
        .arg(inverse)
        .arg(isOn ? "true" : "false")
        .arg(isReadOnly ? "true" : "false")
        .arg(inPage ? "Flickable" : "Rectangle")
        .arg(inPage ? "contentHeight: 1500" : "color: \"#223e4c\"")
        .toUtf8();
}

} // namespace

class tst_CompressorControl : public ViewTestBase
{
    Q_OBJECT

private slots:
    void handlesSitOnTheCurve_data();
    void handlesSitOnTheCurve();
    void axesAndColours();
    void dragsReportTheirValues_data();
    void dragsReportTheirValues();
    void handlesMoveByThePointersTravel_data();
    void handlesMoveByThePointersTravel();
    void ratioDragSendsNothingOnceTheThresholdIsAtTheTop();
    void handleDragIsNotTakenByAScrollingPage();
    void readOnlyGraphReportsOnlyReadOnlyInteraction();
    void heldHandleStopsWhereTheGraphTurnsReadOnly();

private:
    bool loadGraph(double threshold, double inverse, bool isOn = true, bool isReadOnly = false,
        bool inPage = false);
    QQuickItem* graph() const { return m_fx->item(QStringLiteral("graph")); }
    double plotSize() const { return m_fx->item(QStringLiteral("plot"))->width(); }
    // Centre of a handle, in plot coordinates (y down from the plot's top).
    QPointF handleCentre(const QString& name) const;
    // A point given in plot coordinates, in those of the drag area (shifted by half a handle).
    QPointF dragPoint(QPointF plotPoint) const;
};

bool tst_CompressorControl::loadGraph(
    double threshold, double inverse, bool isOn, bool isReadOnly, bool inPage)
{
    if (!m_fx->loadSource(graphSource(threshold, inverse, isOn, isReadOnly, inPage))) {
        qWarning() << m_fx->errors();
        return false;
    }
    return graph() && plotSize() == 360;
}

QPointF tst_CompressorControl::handleCentre(const QString& name) const
{
    QQuickItem* handle = m_fx->item(name);
    return handle->mapToItem(
        m_fx->item(QStringLiteral("plot")), QPointF(handle->width() / 2, handle->height() / 2));
}

QPointF tst_CompressorControl::dragPoint(QPointF plotPoint) const
{
    QQuickItem* plot = m_fx->item(QStringLiteral("plot"));
    return plot->mapToItem(m_fx->item(QStringLiteral("dragArea")), plotPoint);
}

void tst_CompressorControl::handlesSitOnTheCurve_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("inverse");
    // Threshold x and the curve's height at the right edge, as parts of the plot's width.
    QTest::addColumn<double>("xThreshold");
    QTest::addColumn<double>("yCompression");
    QTest::addColumn<QString>("thresholdText");
    QTest::addColumn<QString>("ratioText");

    QTest::newRow("lowest threshold, 1:1") << -60.0 << 1.0 << 0.0 << 1.0 << "-60"
                                           << "1:1";
    QTest::newRow("middle, 2:1") << -30.0 << 0.5 << 0.5 << 0.75 << "-30"
                                 << "2:1";
    QTest::newRow("middle, infinite") << -30.0 << 0.0 << 0.5 << 0.5 << "-30"
                                      << "∞:1";
    QTest::newRow("high, 3.3:1") << -12.0 << 0.3 << 0.8 << 0.86 << "-12"
                                 << "3.3:1";
    QTest::newRow("top of the axis") << 0.0 << 0.5 << 1.0 << 1.0 << "0"
                                     << "2:1";
    QTest::newRow("texts rounded to a tenth")
        << -18.46 << 0.7 << (60 - 18.46) / 60 << 0.7 * (18.46 / 60) + (60 - 18.46) / 60 << "-18.5"
        << "1.4:1";
}

void tst_CompressorControl::handlesSitOnTheCurve()
{
    QFETCH(double, threshold);
    QFETCH(double, inverse);
    QFETCH(double, xThreshold);
    QFETCH(double, yCompression);
    QFETCH(QString, thresholdText);
    QFETCH(QString, ratioText);
    QVERIFY(loadGraph(threshold, inverse));

    const double size = plotSize();
    const QPointF t = handleCentre(QStringLiteral("thresholdHandle"));
    const QPointF r = handleCentre(QStringLiteral("ratioHandle"));
    QVERIFY2(qAbs(t.x() - xThreshold * size) < 0.5, qPrintable(QString::number(t.x())));
    QVERIFY2(qAbs(t.y() - (size - xThreshold * size)) < 0.5, qPrintable(QString::number(t.y())));
    QVERIFY2(qAbs(r.x() - size) < 0.5, qPrintable(QString::number(r.x())));
    QVERIFY2(qAbs(r.y() - (size - yCompression * size)) < 0.5, qPrintable(QString::number(r.y())));
    QCOMPARE(
        m_fx->item(QStringLiteral("thresholdHandle"))->property("label").toString(), thresholdText);
    QCOMPARE(m_fx->item(QStringLiteral("ratioHandle"))->property("label").toString(), ratioText);
}

void tst_CompressorControl::axesAndColours()
{
    QVERIFY(loadGraph(-24, 0.5));
    QStringList xLabels;
    QStringList yLabels;
    for (int step = 0; step <= 6; ++step) {
        xLabels << m_fx->item(QStringLiteral("xLabel%1").arg(step))->property("text").toString();
        yLabels << m_fx->item(QStringLiteral("yLabel%1").arg(step))->property("text").toString();
    }
    const QStringList expected {"-60", "-50", "-40", "-30", "-20", "-10", "0"};
    QCOMPARE(xLabels, expected);
    QCOMPARE(yLabels, expected);
    // Labels run up the vertical axis.
    QVERIFY(
        m_fx->item(QStringLiteral("yLabel6"))->y() < m_fx->item(QStringLiteral("yLabel0"))->y());

    QCOMPARE(graph()->property("state").toString(), QStringLiteral("on"));
    QCOMPARE(graph()->property("curveColor").value<QColor>(), QColor("#007AFF"));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("on")));
    graph()->setProperty("isCompressionEnabled", false);
    QCOMPARE(graph()->property("state").toString(), QStringLiteral("off"));
    QCOMPARE(graph()->property("curveColor").value<QColor>(), QColor("#FF4C33"));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("off")));

    // A positive level gets its sign.
    graph()->setProperty("maxThreshold", 12);
    graph()->setProperty("threshold", 6);
    QCOMPARE(
        m_fx->item(QStringLiteral("xLabel6"))->property("text").toString(), QStringLiteral("+12"));
    QCOMPARE(m_fx->item(QStringLiteral("thresholdHandle"))->property("label").toString(),
        QStringLiteral("+6"));
}

void tst_CompressorControl::dragsReportTheirValues_data()
{
    QTest::addColumn<QString>("handle");
    // Where the pointer goes, in parts of the plot's width from its top left.
    QTest::addColumn<QPointF>("target");
    QTest::addColumn<QString>("expectedSignal");
    QTest::addColumn<double>("expectedValue");

    // The graph starts at -30 dB and 2:1: "T" at the plot's centre, "R" a quarter from the top.
    QTest::newRow("threshold beyond the right edge")
        << "T" << QPointF(1.3, 0.5) << "threshold" << 0.0;
    QTest::newRow("threshold beyond the left edge")
        << "T" << QPointF(-0.1, 0.5) << "threshold" << -60.0;
    QTest::newRow("threshold to a quarter") << "T" << QPointF(0.25, 0.2) << "threshold" << -45.0;
    QTest::newRow("threshold to a tenth") << "T" << QPointF(0.6123, 0.5) << "threshold" << -23.3;
    QTest::newRow("ratio to the top") << "R" << QPointF(1.0, -0.1) << "ratio" << 1.0;
    QTest::newRow("ratio level with the threshold") << "R" << QPointF(1.0, 0.5) << "ratio" << 0.0;
    QTest::newRow("ratio below the threshold") << "R" << QPointF(1.0, 0.9) << "ratio" << 0.0;
    QTest::newRow("ratio to 3.3:1") << "R" << QPointF(1.0, 0.35) << "ratio" << 0.3;
    QTest::newRow("press beside both handles") << "" << QPointF(0.5, 0.9) << "" << 0.0;
}

void tst_CompressorControl::dragsReportTheirValues()
{
    QFETCH(QString, handle);
    QFETCH(QPointF, target);
    QFETCH(QString, expectedSignal);
    QFETCH(double, expectedValue);
    QVERIFY(loadGraph(-30, 0.5));
    QSignalSpy thresholdMoved(graph(), SIGNAL(thresholdMoved(double)));
    QSignalSpy ratioMoved(graph(), SIGNAL(ratioMoved(double)));
    QSignalSpy readOnly(graph(), SIGNAL(readOnlyInteraction()));

    const double size = plotSize();
    QQuickItem* area = m_fx->item(QStringLiteral("dragArea"));
    const QPointF start = handle == "T" ? handleCentre(QStringLiteral("thresholdHandle"))
        : handle == "R"                 ? handleCentre(QStringLiteral("ratioHandle"))
                                        : QPointF(0.1 * size, 0.1 * size);
    const QPointF end(target.x() * size, target.y() * size);
    m_fx->press(area, Qt::LeftButton, dragPoint(start));
    m_fx->move(area, dragPoint((start + end) / 2));
    m_fx->move(area, dragPoint(end));
    m_fx->release(area, Qt::LeftButton, dragPoint(end));

    QCOMPARE(readOnly.count(), 0);
    if (expectedSignal.isEmpty()) {
        QCOMPARE(thresholdMoved.count() + ratioMoved.count(), 0);
        return;
    }
    QSignalSpy& reported = expectedSignal == "threshold" ? thresholdMoved : ratioMoved;
    const QSignalSpy& other = expectedSignal == "threshold" ? ratioMoved : thresholdMoved;
    // Every move; the release reports nothing of its own.
    QCOMPARE(reported.count(), 2);
    QCOMPARE(other.count(), 0);
    QCOMPARE(reported.last().at(0).toDouble(), expectedValue);
}

void tst_CompressorControl::handlesMoveByThePointersTravel_data()
{
    QTest::addColumn<QString>("handle");
    // Where the press lands from the handle's centre, and how far the pointer then goes in two
    // moves, in pixels.
    QTest::addColumn<QPointF>("pressedAt");
    QTest::addColumn<QPointF>("travel");
    // What the two moves report; a press and release that moves nothing reports nothing.
    QTest::addColumn<QList<double>>("reports");

    // The graph holds -30 dB and 2:1; a pixel is a sixth of a dB, 18 pixels a tenth of the
    // inverse.
    QTest::newRow("still click on the threshold handle's centre")
        << "T" << QPointF(0, 0) << QPointF(0, 0) << QList<double>();
    QTest::newRow("still click 20 px right of the threshold handle's centre")
        << "T" << QPointF(20, 0) << QPointF(0, 0) << QList<double>();
    QTest::newRow("still click 20 px below the ratio handle's centre")
        << "R" << QPointF(0, 20) << QPointF(0, 0) << QList<double>();
    QTest::newRow("threshold pressed 20 px right of its centre, moved 30 px down")
        << "T" << QPointF(20, 0) << QPointF(0, 30) << QList<double>({-30, -30});
    QTest::newRow("threshold pressed on its centre, moved 60 px right")
        << "T" << QPointF(0, 0) << QPointF(60, 0) << QList<double>({-25, -20});
    QTest::newRow("ratio pressed 20 px below its centre, moved 36 px up")
        << "R" << QPointF(0, 20) << QPointF(0, -36) << QList<double>({0.6, 0.7});
    QTest::newRow("ratio pressed 20 px left of its centre, moved 40 px left")
        << "R" << QPointF(-20, 0) << QPointF(-40, 0) << QList<double>({0.5, 0.5});
}

// A handle moves by the pointer's travel from its press, along its own axis; each gesture on a
// handle is bracketed by the editing signals.
void tst_CompressorControl::handlesMoveByThePointersTravel()
{
    QFETCH(QString, handle);
    QFETCH(QPointF, pressedAt);
    QFETCH(QPointF, travel);
    QFETCH(QList<double>, reports);
    QVERIFY(loadGraph(-30, 0.5));
    QSignalSpy thresholdMoved(graph(), SIGNAL(thresholdMoved(double)));
    QSignalSpy ratioMoved(graph(), SIGNAL(ratioMoved(double)));
    QSignalSpy started(graph(), SIGNAL(notifyEditingStarted()));
    QSignalSpy ended(graph(), SIGNAL(notifyEditingEnded()));

    QQuickItem* area = m_fx->item(QStringLiteral("dragArea"));
    const QPointF start = handleCentre(handle == "T" ? QStringLiteral("thresholdHandle")
                                                     : QStringLiteral("ratioHandle"))
        + pressedAt;
    m_fx->press(area, Qt::LeftButton, dragPoint(start));
    QCOMPARE(started.count(), 1);
    if (!travel.isNull()) {
        m_fx->move(area, dragPoint(start + travel / 2));
        m_fx->move(area, dragPoint(start + travel));
    }
    QCOMPARE(ended.count(), 0);
    m_fx->release(area, Qt::LeftButton, dragPoint(start + travel));
    QCOMPARE(ended.count(), 1);

    const QSignalSpy& reported = handle == "T" ? thresholdMoved : ratioMoved;
    const QSignalSpy& other = handle == "T" ? ratioMoved : thresholdMoved;
    QList<double> values;
    for (const QList<QVariant>& report : reported)
        values << report.at(0).toDouble();
    QCOMPARE(values, reports);
    QCOMPARE(other.count(), 0);
}

void tst_CompressorControl::ratioDragSendsNothingOnceTheThresholdIsAtTheTop()
{
    QVERIFY(loadGraph(-30, 0.5));
    QSignalSpy ratioMoved(graph(), SIGNAL(ratioMoved(double)));
    QQuickItem* area = m_fx->item(QStringLiteral("dragArea"));
    const QPointF start = handleCentre(QStringLiteral("ratioHandle"));
    m_fx->press(area, Qt::LeftButton, dragPoint(start));
    m_fx->move(area, dragPoint(start + QPointF(0, -10)));
    QCOMPARE(ratioMoved.count(), 1);

    // The owner moves the threshold to the top of the axis while the handle is held.
    graph()->setProperty("threshold", 0);
    m_fx->move(area, dragPoint(start + QPointF(0, -20)));
    m_fx->release(area, Qt::LeftButton, dragPoint(start + QPointF(0, -20)));
    QCOMPARE(ratioMoved.count(), 1);
}

// The ratio handle dragged down in steps longer than a drag's threshold, on a page that scrolls
// vertically: the handle follows to the bottom, the page stays where it is.
void tst_CompressorControl::handleDragIsNotTakenByAScrollingPage()
{
    QVERIFY(loadGraph(-30, 0.5, true, false, true));
    QSignalSpy ratioMoved(graph(), SIGNAL(ratioMoved(double)));
    QQuickItem* area = m_fx->item(QStringLiteral("dragArea"));
    const QPointF start = handleCentre(QStringLiteral("ratioHandle"));
    m_fx->press(area, Qt::LeftButton, dragPoint(start));
    QPointF at = start;
    for (int step = 0; step < 8; ++step) {
        at += QPointF(0, 25);
        QTest::qWait(20);
        m_fx->move(area, dragPoint(at));
    }
    m_fx->release(area, Qt::LeftButton, dragPoint(at));

    QCOMPARE(m_fx->root()->property("contentY").toReal(), 0.0);
    QVERIFY(!ratioMoved.isEmpty());
    QCOMPARE(ratioMoved.last().at(0).toDouble(), 0.0);
}

void tst_CompressorControl::readOnlyGraphReportsOnlyReadOnlyInteraction()
{
    QVERIFY(loadGraph(-30, 0.5, true, true));
    QSignalSpy thresholdMoved(graph(), SIGNAL(thresholdMoved(double)));
    QSignalSpy ratioMoved(graph(), SIGNAL(ratioMoved(double)));
    QSignalSpy readOnly(graph(), SIGNAL(readOnlyInteraction()));
    QQuickItem* area = m_fx->item(QStringLiteral("dragArea"));
    const QPointF start = handleCentre(QStringLiteral("thresholdHandle"));
    m_fx->press(area, Qt::LeftButton, dragPoint(start));
    m_fx->move(area, dragPoint(start + QPointF(40, 0)));
    m_fx->release(area, Qt::LeftButton, dragPoint(start + QPointF(40, 0)));

    QCOMPARE(readOnly.count(), 3);
    QCOMPARE(thresholdMoved.count() + ratioMoved.count(), 0);
}

// A handle held while the graph turns read-only (the device gone) is let go there, refused as a
// press would be: none of the gesture's later moves is a step, also once the graph takes edits
// again before the release.
void tst_CompressorControl::heldHandleStopsWhereTheGraphTurnsReadOnly()
{
    QVERIFY(loadGraph(-30, 0.5));
    QSignalSpy thresholdMoved(graph(), SIGNAL(thresholdMoved(double)));
    QSignalSpy ratioMoved(graph(), SIGNAL(ratioMoved(double)));
    QSignalSpy readOnly(graph(), SIGNAL(readOnlyInteraction()));
    QSignalSpy ended(graph(), SIGNAL(notifyEditingEnded()));
    QQuickItem* area = m_fx->item(QStringLiteral("dragArea"));
    const QPointF start = handleCentre(QStringLiteral("thresholdHandle"));
    m_fx->press(area, Qt::LeftButton, dragPoint(start));
    m_fx->move(area, dragPoint(start + QPointF(20, 0)));
    QCOMPARE(thresholdMoved.count(), 1);

    graph()->setProperty("isReadOnly", true);
    QCOMPARE(readOnly.count(), 1);
    QCOMPARE(ended.count(), 1);
    graph()->setProperty("isReadOnly", false);
    m_fx->move(area, dragPoint(start + QPointF(40, 0)));
    m_fx->release(area, Qt::LeftButton, dragPoint(start + QPointF(40, 0)));
    QCOMPARE(thresholdMoved.count(), 1);
    QCOMPARE(ratioMoved.count(), 0);
    QCOMPARE(readOnly.count(), 1);
    QCOMPARE(ended.count(), 1);
}

QTEST_MAIN(tst_CompressorControl)
#include "tst_compressorcontrol.moc"
