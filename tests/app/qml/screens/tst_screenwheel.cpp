#include "screentestsupport.h"

#include "QuilConstants.h"
#include "RVEq.h"
#include "ZrqOutputItem.h"
#include "ZrqPreProcItem.h"

#include <QQuickItem>
#include <QWheelEvent>
#include <QtTest>

using ScreenTest::child;
using ScreenTest::WriteSpies;

namespace {

const QString kOutputScreen = QStringLiteral("qrc:/Views/ApplicationView/OutputScreen.qml");
const QString kInputScreen = QStringLiteral("qrc:/Views/ApplicationView/InputPatchScreen.qml");
// The design's window: the outputs' columns are higher than their panel.
const QSize kDesignView(480, 320);
// High enough for the EQ editor's full band list, which eight bands overfill.
const QSize kEqView(750, 500);
constexpr int kListsTimeoutMs = 240000;
// One notch of a mouse wheel, up: a value field goes one row up.
constexpr int kNotchUp = 120;
// Notches of one gesture: well within the rest time of each other.
constexpr ulong kNotchGapMs = 60;
constexpr ulong kRestMs = QuilConstants::kWheelRestMs + 100;

} // namespace

// Scrolling with the wheel over a screen whose list brings value fields under the pointer: the
// gesture scrolls the list to its end and changes no value; a wheel turned on a field once the
// pointer has rested there, or moved onto it, changes it by one row per notch.
class tst_ScreenWheel : public ViewTestBase
{
    Q_OBJECT

private slots:
    void scrollGestureNeverChangesAValue_data();
    void scrollGestureNeverChangesAValue();

private:
    // The screen (and the EQ editor), its list and the value fields that pass under the pointer.
    bool openScreen(const QString& screen);
    // One wheel event at a point of the window, with its time stamp.
    void notch(const QPointF& point, ulong timestamp, int delta = kNotchUp);
    // A point of the list at that x over no value field, from the list's y highest down to
    // lowest.
    bool freePoint(qreal x, qreal highest, qreal lowest, QPointF* point) const;
    // Where the field's text lies in the list's content.
    qreal contentYOf(QQuickItem* field) const;
    qreal bottom() const
    {
        return m_list->property("contentHeight").toReal() - m_list->height();
    }
    // The list scrolled so that the field's text lies under the point; false when it cannot.
    bool bringUnder(QQuickItem* field, const QPointF& point);
    QQuickItem* textArea(QQuickItem* field) const
    {
        return child(field, QStringLiteral("slideFieldTextArea"));
    }
    qreal contentY() const { return m_list->property("contentY").toReal(); }
    bool waitStill() const
    {
        return QTest::qWaitFor([this] { return !m_list->property("moving").toBool(); });
    }

    QQuickItem* m_list = nullptr;
    QList<QQuickItem*> m_fields;
    // The field's row and how to read its device value.
    std::function<int(int)> m_valueOf;
    // The field the wheel turns once it has rested, and the one the pointer moves onto: one far
    // enough down the list to be brought under the pointer with room left to scroll.
    int m_restField = 0;
    int m_otherField = 1;
};

bool tst_ScreenWheel::openScreen(const QString& screen)
{
    m_list = nullptr;
    m_fields.clear();
    if (!ScreenTest::startWithoutDevice(*m_fx))
        return false;
    ZrqModel* model = m_fx->model();
    if (screen == QLatin1String("outputs")) {
        if (!m_fx->load(kOutputScreen, kDesignView))
            return false;
        m_list = m_fx->item(QStringLiteral("outputFlickable"));
        for (int i = 0; i < 3; ++i) {
            model->getOutput(i)->updateGain(uchar(30 + i));
            m_fields << m_fx->item(QStringLiteral("gainField%1").arg(i));
        }
        m_valueOf = [model](int i) { return int(model->getOutput(i)->gain()); };
        m_restField = 0;
        m_otherField = 1;
    } else {
        RVEq* eq = model->getPreProc(0)->eq();
        for (int band = 0; band < eq->maxBandCount(); ++band)
            eq->addBand(uchar(20 + 10 * band), 36, 17, true, RVEQBand::BandType1);
        eq->clearSelected();
        if (!m_fx->load(kInputScreen, kEqView))
            return false;
        m_fx->eval(QStringLiteral("openEq(0)"));
        QObject* loader = m_fx->object(QStringLiteral("eqPanelLoader"));
        if (!loader
            || !QTest::qWaitFor(
                [loader] { return loader->property("isItemReady").toBool(); }, kListsTimeoutMs))
            return false;
        m_list = m_fx->item(QStringLiteral("eqBandList"));
        for (int band = 0; band < eq->maxBandCount(); ++band) {
            m_fields << child(m_fx->item(QStringLiteral("eqBandRow_%1").arg(band)),
                QStringLiteral("bandFrequencyField"));
        }
        m_valueOf = [eq](int band) { return int(eq->bandAt(band)->frequency()); };
        m_restField = 4;
        m_otherField = 6;
    }
    if (!m_list || m_fields.contains(nullptr))
        return false;
    for (QQuickItem* field : qAsConst(m_fields)) {
        if (!QTest::qWaitFor(
                [field] { return field->property("isLoaded").toBool(); }, kListsTimeoutMs))
            return false;
    }
    // Positioners lay their rows out when the window next draws: draw it now, so that where a
    // field lies is where the wheel finds it.
    m_fx->view()->grabWindow();
    return m_list->property("contentHeight").toReal() > m_list->height() + 1;
}

void tst_ScreenWheel::notch(const QPointF& point, ulong timestamp, int delta)
{
    QWheelEvent event(point, m_fx->view()->mapToGlobal(point.toPoint()), QPoint(),
        QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(m_fx->view(), &event);
}

bool tst_ScreenWheel::freePoint(qreal x, qreal highest, qreal lowest, QPointF* point) const
{
    for (qreal y = qMin(highest, m_list->height() - 2); y >= qMax(lowest, 1.0); y -= 1) {
        const QPointF candidate(x, m_list->mapToScene(QPointF(0, y)).y());
        bool isFree = true;
        for (QQuickItem* field : m_fields) {
            const QQuickItem* text = textArea(field);
            if (text->isVisible() && text->contains(text->mapFromScene(candidate)))
                isFree = false;
        }
        if (isFree) {
            *point = candidate;
            return true;
        }
    }
    return false;
}

qreal tst_ScreenWheel::contentYOf(QQuickItem* field) const
{
    const QQuickItem* text = textArea(field);
    const auto* content = m_list->property("contentItem").value<QQuickItem*>();
    return text->mapToItem(content, QPointF(0, text->height() / 2)).y();
}

bool tst_ScreenWheel::bringUnder(QQuickItem* field, const QPointF& point)
{
    if (!waitStill())
        return false;
    const QQuickItem* text = textArea(field);
    const qreal left = text->mapToScene(QPointF()).x();
    if (point.x() < left || point.x() >= left + text->width())
        return false;
    const qreal target = contentYOf(field) - m_list->mapFromScene(point).y();
    if (target < 0 || target > bottom())
        return false;
    m_list->setProperty("contentY", target);
    const QPointF local = text->mapFromScene(point);
    return text->contains(local);
}

void tst_ScreenWheel::scrollGestureNeverChangesAValue_data()
{
    QTest::addColumn<QString>("screen");

    QTest::newRow("outputs") << "outputs";
    QTest::newRow("inputs, the EQ editor's band list") << "inputs";
}

void tst_ScreenWheel::scrollGestureNeverChangesAValue()
{
    QFETCH(QString, screen);

    QVERIFY(openScreen(screen));
    WriteSpies writes(m_fx->model());
    QList<int> values;
    for (int i = 0; i < m_fields.size(); ++i)
        values << m_valueOf(i);
    // The pointer rests in the first field's column, the list scrolled to its end: the field
    // lies above the pointer, out of sight, and what lies under the pointer is no field. (The
    // pointer stands where the list, scrolling up, brings the field under it with room left to
    // scroll.)
    QQuickItem* first = m_fields.at(m_restField);
    const qreal end = bottom();
    const qreal firstY = contentYOf(first);
    m_list->setProperty("contentY", end);
    QPointF point;
    QVERIFY(freePoint(textArea(first)->mapToScene(QPointF(textArea(first)->width() / 2, 0)).x(),
        firstY - end / 3, firstY - end, &point));
    ulong time = 1000;
    m_fx->move(m_fx->root(), m_fx->root()->mapFromScene(point));

    // The gesture begins on the list, which scrolls up.
    notch(point, time);
    QTRY_VERIFY(contentY() < end);
    // Every field of the column that the scrolling brings under the pointer, twice: the next
    // notches go on scrolling.
    int passed = 0;
    for (int i = m_fields.size() - 1; i >= 0; --i) {
        for (int again = 0; again < 2; ++again) {
            if (!bringUnder(m_fields.at(i), point))
                continue;
            ++passed;
            const qreal before = contentY();
            time += kNotchGapMs;
            notch(point, time);
            QTRY_VERIFY2(contentY() < before, qPrintable(m_fields.at(i)->objectName()));
            QCOMPARE(writes.total(), 0);
            for (int j = 0; j < m_fields.size(); ++j)
                QCOMPARE(m_valueOf(j), values.at(j));
        }
    }
    QVERIFY2(passed >= 2, "too few fields passed under the pointer");
    // On to the list's top, where the gesture's further notches do nothing.
    for (int i = 0; i < 30 && contentY() > 0; ++i) {
        time += kNotchGapMs;
        notch(point, time);
        QVERIFY(waitStill());
    }
    QCOMPARE(contentY(), 0.0);
    QCOMPARE(writes.total(), 0);

    // The wheel rests, then turns on the field under the pointer: one row per notch, and the
    // list stays.
    QVERIFY(bringUnder(first, point));
    const qreal still = contentY();
    time += kRestMs;
    for (int step = 1; step <= 3; ++step) {
        notch(point, time);
        time += kNotchGapMs;
        QCOMPARE(m_valueOf(m_restField), values.at(m_restField) + step);
    }
    QCOMPARE(contentY(), still);
    QVERIFY(writes.total() > 0);

    // Scrolling again from a place with no field, then the pointer moves onto another field:
    // the wheel turns that one.
    QQuickItem* second = m_fields.at(m_otherField);
    m_list->setProperty("contentY", 0);
    QPointF away;
    QVERIFY(freePoint(point.x(), m_list->height(), 0, &away));
    m_fx->move(m_fx->root(), m_fx->root()->mapFromScene(away));
    time += kRestMs;
    notch(away, time, -kNotchUp);
    QTRY_VERIFY(contentY() > 0);
    QVERIFY(waitStill());
    m_list->setProperty("contentY",
        qBound(0.0, contentYOf(second) - m_list->height() / 2, bottom()));
    const QQuickItem* secondText = textArea(second);
    const QPointF onSecond
        = secondText->mapToScene(QPointF(secondText->width() / 2, secondText->height() / 2));
    QVERIFY(m_list->contains(m_list->mapFromScene(onSecond)));
    m_fx->move(m_fx->root(), m_fx->root()->mapFromScene(onSecond));
    time += kNotchGapMs;
    notch(onSecond, time, -kNotchUp);
    QCOMPARE(m_valueOf(m_otherField), values.at(m_otherField) - 1);
}

QTEST_MAIN(tst_ScreenWheel)
#include "tst_screenwheel.moc"
