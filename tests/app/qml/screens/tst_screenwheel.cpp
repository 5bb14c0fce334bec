#include "../application/ApplicationTestSupport.h"
#include "screentestsupport.h"

#include "RVEQBand.h"
#include "RVEq.h"
#include "ZrqOutputItem.h"
#include "ZrqPreProcItem.h"

#include <QFontMetricsF>
#include <QQuickItem>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

using ScreenTest::child;
using ScreenTest::textItem;
using ScreenTest::WriteSpies;

namespace {

// The design's window: the outputs' columns are higher than their panel.
const QSize kOutputsWindow(480, 320);
// High enough for the EQ editor's full band list, which eight bands overfill.
const QSize kEqWindow(750, 500);
// The program's default window.
const QSize kDefaultWindow(640, 480);
// Large: a field's column, kept for its longest value, is far wider than a short number.
const QSize kLargeWindow(1800, 1100);
// One notch of a mouse wheel: up takes a value field one row up and scrolls a list back.
constexpr int kNotchUp = 120;
constexpr int kNotchDown = -120;
// Notches of one gesture: well within the rest time of each other.
constexpr int kNotchGapMs = 60;
// Before the first notch of a gesture.
constexpr int kRestMs = 2000;
// The frame of a chosen field.
const QColor kChosenFrame("#479efc");

QPointF centreOf(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

} // namespace

// The wheel over the value fields of a list that scrolls (the outputs, the EQ editor's band
// list) in the program's window: a scroll never writes, whatever the pauses, wherever it begins
// and however the pointer drifts; a field the user has chosen takes the wheel, one row and one
// write per notch, until the user leaves it; a field is chosen by a touch on its number as drawn,
// never on the blank width its column keeps for longer values. A field in nothing that scrolls
// takes the wheel over its number and unit, and only there. Every list's scroll bar scrolls it,
// by the wheel and by its thumb; the list of screens turns one screen per gesture, alike both
// ways, and a wheel over a screen's own list scrolls that list alone.
class tst_ScreenWheel : public ViewTestBase
{
    Q_OBJECT

private slots:
    void scrollNeverWrites_data();
    void scrollNeverWrites();
    void chosenFieldTakesTheWheelUntilLeft_data();
    void chosenFieldTakesTheWheelUntilLeft();
    void fieldOutsideAListTakesTheWheelOverItsNumberOnly_data();
    void fieldOutsideAListTakesTheWheelOverItsNumberOnly();
    void clickBesideAShortNumberChoosesNothing_data();
    void clickBesideAShortNumberChoosesNothing();
    void scrollBarScrollsItsList_data();
    void scrollBarScrollsItsList();
    void screensTurnOnePerGestureAlikeBothWays();
    void bandsBesideThePagesTurnTheScreensAsTheMiddleDoes_data();
    void bandsBesideThePagesTurnTheScreensAsTheMiddleDoes();
    void bandsTurnNothingWhereTheMiddleTurnsNothing_data();
    void bandsTurnNothingWhereTheMiddleTurnsNothing();

private:
    // The data rows of the lists, by the name open takes.
    static void addLists();
    // The list's screen in the program's window (of its list's size when none is given): the
    // list, the field a gesture begins on, another field, a label beside the field and every
    // value the list's fields edit.
    bool open(const QString& list, QSize window = QSize());
    // One wheel event at a point of the window, that long after the last mouse or wheel event.
    // Wheel and mouse events share one clock, the one that QTest stamps its mouse events with:
    // a list reads the time between them.
    void notch(const QPointF& point, int delta, int afterMs);
    // Points of a band of the window beside the pages' 3:2 shape ("top", "bottom", "left",
    // "right"): its middle and one near the window's edge; empty when the window has no such
    // band.
    QList<QPointF> bandPoints(const QString& band) const;
    // The list of screens' index, once it stands still at a screen; -1 when it does not come to
    // rest.
    int restingScreen() const;
    // A point on the blank width of the field beside its number: half-way from the handle (or the
    // field's left edge) to the number.
    QPointF besideNumber(QQuickItem* field) const;
    bool waitStill() const
    {
        return QTest::qWaitFor([this] { return !m_list->property("moving").toBool(); });
    }
    qreal contentY() const { return m_list->property("contentY").toReal(); }
    qreal bottom() const { return m_list->property("contentHeight").toReal() - m_list->height(); }
    void bringIntoView(const QQuickItem* item) { ScreenTest::bringIntoView(m_list, item); }
    // The field's drawn number and unit, where it takes the wheel.
    QQuickItem* face(QQuickItem* field) const
    {
        return child(field, QStringLiteral("slideFieldWheelArea"));
    }
    int row(QQuickItem* field) const { return field->property("value").toInt(); }
    bool isFramed(QQuickItem* field) const
    {
        // The number and its frame, nothing else.
        return ViewFixture::showsColour(m_fx->grab(face(field)->parentItem()), kChosenFrame);
    }

    QQuickItem* m_list = nullptr;
    QQuickItem* m_field = nullptr;
    QQuickItem* m_otherField = nullptr;
    QQuickItem* m_label = nullptr;
    std::function<QVariantList()> m_values;
};

bool tst_ScreenWheel::open(const QString& list, QSize window)
{
    if (!ScreenTest::startWithoutDevice(*m_fx))
        return false;
    ZrqModel* model = m_fx->model();
    QList<QQuickItem*> fields;
    if (list == QLatin1String("outputs")) {
        for (int i = 0; i < 3; ++i) {
            model->getOutput(i)->updateGain(uchar(30 + i));
            model->getOutput(i)->updateDelay(ushort(100 * i));
        }
        if (!showWorkingScreen(*m_fx, 2, window.isValid() ? window : kOutputsWindow))
            return false;
        m_list = m_fx->item(QStringLiteral("outputFlickable"));
        for (int i = 0; i < 3; ++i) {
            fields << m_fx->item(QStringLiteral("gainField%1").arg(i))
                   << m_fx->item(QStringLiteral("delayField%1").arg(i));
        }
        m_field = fields.value(0);
        m_otherField = fields.value(2);
        m_label = m_list ? textItem(m_list, QStringLiteral("User Gain")) : nullptr;
        m_values = [model] {
            QVariantList values;
            for (int i = 0; i < 3; ++i)
                values << model->getOutput(i)->gain() << model->getOutput(i)->delay();
            return values;
        };
    } else {
        RVEq* eq = model->getPreProc(0)->eq();
        m_list = showEqWithEveryBand(
            *m_fx, window.isValid() ? window : kEqWindow, ScreenTest::kListLoadTimeoutMs);
        if (!m_list)
            return false;
        for (int band = 0; band < eq->maxBandCount(); ++band) {
            QQuickItem* row = m_fx->item(QStringLiteral("eqBandRow_%1").arg(band));
            fields << child(row, QStringLiteral("bandFrequencyField"))
                   << child(row, QStringLiteral("bandGainField"))
                   << child(row, QStringLiteral("bandQField"));
        }
        // Band 2's gain; band 3's.
        m_field = fields.value(4);
        m_otherField = fields.value(7);
        m_label = textItem(m_fx->item(QStringLiteral("eqBandRow_1")), QStringLiteral("2"));
        m_values = [eq] {
            QVariantList values;
            for (int band = 0; band < eq->maxBandCount(); ++band) {
                const RVEQBand* each = eq->bandAt(band);
                values << each->frequency() << each->gain() << each->qualityFactor();
            }
            return values;
        };
    }
    if (!m_list || fields.contains(nullptr) || !m_label)
        return false;
    for (QQuickItem* field : qAsConst(fields)) {
        if (!QTest::qWaitFor([field] { return field->property("isLoaded").toBool(); },
                ScreenTest::kListLoadTimeoutMs))
            return false;
    }
    // Positioners lay their rows out when the window next draws: draw it now, so that where a
    // field lies is where the wheel finds it.
    m_fx->view()->grabWindow();
    bringIntoView(m_field);
    return bottom() > 0;
}

void tst_ScreenWheel::notch(const QPointF& point, int delta, int afterMs)
{
    QWheelEvent event(point, m_fx->view()->mapToGlobal(point.toPoint()), QPoint(), QPoint(0, delta),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QTest::lastMouseTimestamp += afterMs;
    event.setTimestamp(ulong(QTest::lastMouseTimestamp));
    QCoreApplication::sendEvent(m_fx->view(), &event);
}

QList<QPointF> tst_ScreenWheel::bandPoints(const QString& band) const
{
    const QQuickItem* stack = m_fx->item(QStringLiteral("stackView"));
    const QRectF page(stack->mapToScene(QPointF()), QSizeF(stack->width(), stack->height()));
    const qreal width = m_fx->root()->width();
    const qreal height = m_fx->root()->height();
    // Where the edge's pixels begin: a pointer at the window's last pixel still counts.
    const qreal edge = 2;
    if (band == QLatin1String("top") && page.top() >= 2 * edge)
        return {QPointF(width / 2, page.top() / 2), QPointF(width / 3, edge)};
    if (band == QLatin1String("bottom") && height - page.bottom() >= 2 * edge)
        return {
            QPointF(width / 2, (page.bottom() + height) / 2), QPointF(width / 3, height - edge)};
    if (band == QLatin1String("left") && page.left() >= 2 * edge)
        return {QPointF(page.left() / 2, height / 2), QPointF(edge, height / 3)};
    if (band == QLatin1String("right") && width - page.right() >= 2 * edge)
        return {QPointF((page.right() + width) / 2, height / 2), QPointF(width - edge, height / 3)};
    return {};
}

int tst_ScreenWheel::restingScreen() const
{
    QQuickItem* screens = m_fx->item(QStringLiteral("screenList"));
    const bool isAtRest = QTest::qWaitFor([screens] {
        auto* current = screens->property("currentItem").value<QQuickItem*>();
        return current && !screens->property("moving").toBool()
            && qAbs(current->mapToScene(QPointF()).y() - screens->mapToScene(QPointF()).y()) < 0.5;
    });
    return isAtRest ? screens->property("currentIndex").toInt() : -1;
}

QPointF tst_ScreenWheel::besideNumber(QQuickItem* field) const
{
    const QQuickItem* number = face(field);
    const QQuickItem* handle = child(field, QStringLiteral("slideFieldHandle"));
    const qreal left = handle->isVisible() ? handle->mapToScene(QPointF(handle->width(), 0)).x()
                                           : field->mapToScene(QPointF()).x();
    return QPointF((left + number->mapToScene(QPointF()).x()) / 2, centreOf(number).y());
}

void tst_ScreenWheel::addLists()
{
    QTest::addColumn<QString>("list");

    QTest::newRow("outputs") << "outputs";
    QTest::newRow("EQ band list") << "eq";
}

void tst_ScreenWheel::scrollNeverWrites_data()
{
    addLists();
}

void tst_ScreenWheel::scrollNeverWrites()
{
    QFETCH(QString, list);

    QVERIFY(open(list));
    WriteSpies writes(m_fx->model());
    const QVariantList values = m_values();
    const struct
    {
        const char* name;
        bool isOnNumber; // else on the blank beside it
        int pauseMs; // between notches
        int driftPx; // the pointer's move between notches
    } gestures[] = {
        {"one gesture begun beside a number", false, kNotchGapMs, 0},
        {"one gesture begun on a number", true, kNotchGapMs, 0},
        {"on a number, 0.3 s pauses", true, 300, 0},
        {"on a number, 0.8 s pauses", true, 800, 0},
        {"on a number, 2 s pauses", true, 2000, 0},
        {"beside a number, 2 s pauses", false, 2000, 0},
        {"on a number, 10 px drift", true, kNotchGapMs, 10},
    };
    for (const auto& gesture : gestures) {
        const QByteArray name(gesture.name);
        QVERIFY(waitStill());
        bringIntoView(m_field);
        const QQuickItem* number = face(m_field);
        const QPointF point = gesture.isOnNumber ? centreOf(number) : besideNumber(m_field);
        QVERIFY2(m_list->contains(m_list->mapFromScene(point)), name);
        QVERIFY2(m_field->contains(m_field->mapFromScene(point)), name);
        QVERIFY2(number->contains(number->mapFromScene(point)) == gesture.isOnNumber, name);
        m_fx->move(m_fx->root(), point);

        // Down the list, the pointer resting (or drifting) where the gesture began: each notch
        // scrolls and changes nothing.
        for (int i = 0; i < 3; ++i) {
            const QByteArray where = name + ", notch " + QByteArray::number(i + 1);
            const QPointF at = point + QPointF(i % 2 ? gesture.driftPx : 0, 0);
            if (gesture.driftPx != 0)
                m_fx->move(m_fx->root(), at);
            const qreal before = contentY();
            QVERIFY2(before < bottom(), where + ": no room left to scroll");
            notch(at, kNotchDown, i == 0 ? kRestMs : gesture.pauseMs);
            QTRY_VERIFY2(contentY() > before, where);
            QVERIFY2(waitStill(), where);
            QVERIFY2(writes.total() == 0, where);
        }
        QVERIFY2(m_values() == values, name);
    }
}

void tst_ScreenWheel::chosenFieldTakesTheWheelUntilLeft_data()
{
    addLists();
}

void tst_ScreenWheel::chosenFieldTakesTheWheelUntilLeft()
{
    QFETCH(QString, list);

    QVERIFY(open(list));
    WriteSpies writes(m_fx->model());
    QQuickItem* number = face(m_field);
    QQuickItem* scrollBar = m_fx->item(QStringLiteral("outputScrollBar"));
    QStringList leavings
        = {"a click beside the number", "a click on a label", "a click on another field", "Escape",
            "Tab", "a drag of the list begun on the number", "a drag of the list begun beside it"};
    if (list == QLatin1String("outputs"))
        leavings << "a press on the scroll bar";
    int direction = 1;
    for (const QString& leaving : qAsConst(leavings)) {
        const QByteArray name = leaving.toUtf8();
        QVERIFY(waitStill());
        bringIntoView(m_field);
        QVERIFY2(!isFramed(m_field), name);
        m_fx->click(number);
        QVERIFY2(m_field->property("isChosen").toBool(), name);
        QVERIFY2(isFramed(m_field), name);

        // Each notch over it, whatever the pauses, is one row and a write; the list stays.
        // (Up for one leaving, down for the next, so that the rows stay within the list.)
        const QPointF point = centreOf(number);
        const int first = row(m_field);
        const qreal still = contentY();
        const int pauses[] = {kRestMs, kNotchGapMs, 300, 800, 2000};
        int step = 0;
        for (int pause : pauses) {
            const int before = writes.total();
            notch(point, direction * kNotchUp, pause);
            ++step;
            QVERIFY2(row(m_field) == first + direction * step, name);
            QVERIFY2(writes.total() > before, name);
        }
        QVERIFY(waitStill());
        QVERIFY2(contentY() == still, name);

        // The user leaves it.
        const QPointF beside = besideNumber(m_field);
        if (leaving == QLatin1String("a click beside the number")) {
            m_fx->click(m_fx->root(), Qt::LeftButton, beside);
        } else if (leaving == QLatin1String("a click on a label")) {
            m_fx->click(m_label);
        } else if (leaving == QLatin1String("a click on another field")) {
            m_fx->click(face(m_otherField));
            QVERIFY2(m_otherField->property("isChosen").toBool(), name);
        } else if (leaving == QLatin1String("Escape")) {
            m_fx->key(Qt::Key_Escape);
        } else if (leaving == QLatin1String("Tab")) {
            m_fx->key(Qt::Key_Tab);
        } else if (leaving.startsWith(QLatin1String("a drag"))) {
            const QPointF from = leaving.endsWith(QLatin1String("number")) ? point : beside;
            m_fx->press(m_fx->root(), Qt::LeftButton, from);
            for (int y = 5; y <= 60; y += 5)
                m_fx->move(m_fx->root(), from - QPointF(0, y));
            m_fx->release(m_fx->root(), Qt::LeftButton, from - QPointF(0, 60));
            QTRY_VERIFY2(contentY() > still, name);
        } else {
            QVERIFY2(scrollBar && scrollBar->isVisible(), name);
            m_fx->click(scrollBar, Qt::LeftButton,
                QPointF(scrollBar->width() / 2, scrollBar->height() - 2));
        }
        QVERIFY2(!m_field->property("isChosen").toBool(), name);
        QVERIFY2(!isFramed(m_field), name);
        const int left = row(m_field);
        QVERIFY2(left == first + direction * step, name);

        // Scrolling again: the notch over its number moves the list and writes nothing.
        QVERIFY(waitStill());
        bringIntoView(m_field);
        const int written = writes.total();
        const qreal before = contentY();
        notch(centreOf(number), kNotchDown, kRestMs);
        QTRY_VERIFY2(contentY() > before, name);
        QVERIFY2(row(m_field) == left, name);
        QVERIFY2(writes.total() == written, name);
        direction = -direction;
    }
}

void tst_ScreenWheel::fieldOutsideAListTakesTheWheelOverItsNumberOnly_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QStringList>("fieldNames");

    QTest::newRow("compressor editor")
        << "compressor" << QStringList {"thresholdField", "ratioField"};
    QTest::newRow("EQ editor's reduced bar") << "reduced" << QStringList {"reducedGainField"};
}

void tst_ScreenWheel::fieldOutsideAListTakesTheWheelOverItsNumberOnly()
{
    QFETCH(QString, panel);
    QFETCH(QStringList, fieldNames);

    QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
    // Large: the fields are wider than their numbers.
    const QSize window(1800, 1100);
    if (panel == QLatin1String("compressor")) {
        QQuickItem* screen = showWorkingScreen(*m_fx, 2, window);
        QVERIFY(screen);
        m_fx->eval(QStringLiteral("editCompressor(0)"), screen);
    } else {
        RVEq* eq = m_fx->model()->getPreProc(0)->eq();
        eq->addBand(68, 48, 17, true, RVEQBand::BandType1);
        eq->selectBand(0);
        QQuickItem* screen = showWorkingScreen(*m_fx, 0, window);
        QVERIFY(screen);
        m_fx->eval(QStringLiteral("openEq(0)"), screen);
        QObject* loader = m_fx->object(QStringLiteral("eqPanelLoader"));
        QVERIFY(loader);
        QTRY_VERIFY_WITH_TIMEOUT(
            loader->property("isItemReady").toBool(), ScreenTest::kListLoadTimeoutMs);
        m_fx->click(m_fx->item(QStringLiteral("eqHideButton")));
    }
    for (const QString& fieldName : qAsConst(fieldNames)) {
        const QByteArray name = fieldName.toUtf8();
        QQuickItem* field = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (field = m_fx->item(fieldName)) != nullptr, ScreenTest::kListLoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            field->property("isLoaded").toBool(), ScreenTest::kListLoadTimeoutMs);
        QTRY_VERIFY(field->isVisible() && field->property("opacity").toReal() == 1.0);
        m_fx->view()->grabWindow();
        const QQuickItem* number = face(field);
        const QPointF onNumber = centreOf(number);
        const QPointF beside = besideNumber(field);
        QVERIFY2(field->contains(field->mapFromScene(beside))
                && !number->contains(number->mapFromScene(beside)),
            name + ": no blank width beside the number");

        WriteSpies writes(m_fx->model());
        const int first = row(field);
        notch(beside, kNotchUp, kRestMs);
        QVERIFY2(row(field) == first, name);
        QVERIFY2(writes.total() == 0, name);
        // Not chosen, each notch of a gesture begun over the number is a row and a write.
        notch(onNumber, kNotchUp, kRestMs);
        notch(onNumber, kNotchUp, kNotchGapMs);
        QVERIFY2(row(field) == first + 2, name);
        QVERIFY2(writes.total() > 0, name);
        QVERIFY2(!field->property("isChosen").toBool(), name);
    }
}

void tst_ScreenWheel::clickBesideAShortNumberChoosesNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("fieldName");

    // "0.00" ms in a column kept for "1000.00" and the like.
    QTest::newRow("outputs' delay") << "outputs" << kDefaultWindow << "" << "delayField0";
    // Band 3's "0.0" dB in a column kept for "-18.0".
    QTest::newRow("EQ band's gain") << "eq" << kLargeWindow << "eqBandRow_2" << "bandGainField";
    // Band 1's "20.0" Hz in a column kept for "20000.0".
    QTest::newRow("EQ band's frequency")
        << "eq" << kLargeWindow << "eqBandRow_0" << "bandFrequencyField";
}

// A click on the blank width of a field's column, left of a short number, chooses nothing: the
// wheel then scrolls the list and writes nothing. A click on the number as drawn chooses it.
void tst_ScreenWheel::clickBesideAShortNumberChoosesNothing()
{
    QFETCH(QString, list);
    QFETCH(QSize, window);
    QFETCH(QString, row);
    QFETCH(QString, fieldName);

    QVERIFY(open(list, window));
    QQuickItem* field = row.isEmpty() ? m_fx->item(fieldName)
                                      : child(m_fx->item(row), fieldName);
    QVERIFY(field);
    QTRY_VERIFY_WITH_TIMEOUT(field->property("isLoaded").toBool(), ScreenTest::kListLoadTimeoutMs);
    QVERIFY(waitStill());
    bringIntoView(field);
    m_fx->view()->grabWindow();
    QQuickItem* text = child(field, QStringLiteral("slideFieldText"));
    // The number is drawn at the right of its column, which is as wide as the longest value of
    // the list: the blank between lies left of the number as drawn and its margin.
    const qreal glyphsLeft = text->width() - text->property("contentWidth").toReal();
    const qreal longest = QFontMetricsF(text->property("font").value<QFont>())
                              .horizontalAdvance(field->property("longestText").toString());
    const qreal columnLeft = text->width() - longest;
    const qreal blankRight = glyphsLeft - field->property("_textMargin").toReal();
    const QPointF blank
        = text->mapToScene(QPointF((columnLeft + blankRight) / 2, text->height() / 2));
    const QByteArray shown = text->property("text").toByteArray();
    QVERIFY2(blankRight - columnLeft > 8, "no blank beside " + shown);
    QVERIFY(field->contains(field->mapFromScene(blank)));
    QVERIFY(m_list->contains(m_list->mapFromScene(blank)));

    WriteSpies writes(m_fx->model());
    const QVariantList values = m_values();
    m_fx->click(m_fx->root(), Qt::LeftButton, blank);
    QVERIFY2(!field->property("isChosen").toBool(), shown);
    QVERIFY2(!text->hasActiveFocus(), shown);
    for (int i = 0; i < 2; ++i) {
        const qreal before = contentY();
        QVERIFY(before < bottom());
        notch(blank, kNotchDown, i == 0 ? kRestMs : kNotchGapMs);
        QTRY_VERIFY2(contentY() > before, shown);
        QVERIFY(waitStill());
    }
    QCOMPARE(writes.total(), 0);
    QCOMPARE(m_values(), values);

    bringIntoView(field);
    m_fx->view()->grabWindow();
    QVERIFY(waitStill());
    const QPointF number = text->mapToScene(
        QPointF(text->width() - text->property("contentWidth").toReal() / 2, text->height() / 2));
    m_fx->click(m_fx->root(), Qt::LeftButton, number);
    QVERIFY2(field->property("isChosen").toBool(), shown);
    QVERIFY(isFramed(field));
    QCOMPARE(writes.total(), 0);
}

void tst_ScreenWheel::scrollBarScrollsItsList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("barName");

    QTest::newRow("outputs") << "outputs" << "outputScrollBar";
    QTest::newRow("inputs and patching") << "inputs" << "patchScrollBar";
    // Eight bands, four or five in view: the bar says that more follow.
    QTest::newRow("EQ band list") << "eq" << "eqBandScrollBar";
}

// Each list that holds more than it shows has a scroll bar, and the bar moves the list: the
// wheel over it as over the list, a drag of its thumb, a press on its track. Nothing is written.
void tst_ScreenWheel::scrollBarScrollsItsList()
{
    QFETCH(QString, list);
    QFETCH(QString, barName);

    if (list == QLatin1String("inputs")) {
        QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
        QVERIFY(showWorkingScreen(*m_fx, 0, kOutputsWindow));
        m_list = m_fx->item(QStringLiteral("patchFlickable"));
        QVERIFY(m_list);
        m_fx->view()->grabWindow();
    } else {
        QVERIFY(open(list));
    }
    m_list->setProperty("contentY", 0);
    QQuickItem* bar = m_fx->item(barName);
    QVERIFY(bar);
    QTRY_VERIFY(bar->isVisible());
    QVERIFY(bottom() > 0);
    QQuickItem* thumb = child(bar, QStringLiteral("scrollHandle"));
    WriteSpies writes(m_fx->model());
    const auto thumbCentre = [thumb] { return centreOf(thumb); };
    const QPointF onBar = centreOf(bar);

    // The wheel over it: down, then back up.
    notch(onBar, kNotchDown, kRestMs);
    QTRY_VERIFY(contentY() > 0);
    QVERIFY(waitStill());
    const qreal down = contentY();
    notch(onBar, kNotchUp, kRestMs);
    QTRY_VERIFY(contentY() < down);
    QVERIFY(waitStill());

    // The thumb dragged to the bar's end and back: the list follows to its end and back.
    m_list->setProperty("contentY", 0);
    QTRY_COMPARE(thumb->y(), 0.0);
    const QPointF grabbed = thumbCentre();
    const qreal room = bar->height() - thumb->height();
    // The mouse moves by whole pixels: one is this much of the list.
    const qreal tolerance = bottom() / room + 0.5;
    m_fx->press(m_fx->root(), Qt::LeftButton, grabbed);
    for (int step = 1; step <= 10; ++step)
        m_fx->move(m_fx->root(), grabbed + QPointF(0, (room + 20) * step / 10));
    QVERIFY(qAbs(contentY() - bottom()) < 0.5);
    QVERIFY(qAbs(thumb->y() - room) < 0.5);
    m_fx->move(m_fx->root(), grabbed + QPointF(0, room / 2));
    QVERIFY(qAbs(contentY() - bottom() / 2) < tolerance);
    m_fx->release(m_fx->root(), Qt::LeftButton, grabbed + QPointF(0, room / 2));
    QVERIFY(qAbs(contentY() - bottom() / 2) < tolerance);

    // A press on the track brings the thumb there.
    m_list->setProperty("contentY", 0);
    m_fx->click(bar, Qt::LeftButton, QPointF(bar->width() / 2, bar->height() - 1));
    QVERIFY(qAbs(contentY() - bottom()) < 0.5);
    QCOMPARE(writes.total(), 0);
}

// The main screen's list of screens: one gesture of the wheel turns it by one screen, up to the
// screen above (the inputs), down to the one below (the outputs), wherever the pointer rests on
// the main screen; the rest of the gesture moves nothing on the screen that comes. A wheel over
// the outputs' list scrolls the list alone, also once it has reached its end. Nothing is written.
void tst_ScreenWheel::screensTurnOnePerGestureAlikeBothWays()
{
    QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
    QVERIFY(showWorkingScreen(*m_fx, 1, kDefaultWindow));
    QQuickItem* screens = m_fx->item(QStringLiteral("screenList"));
    QQuickItem* outputs = m_fx->item(QStringLiteral("outputFlickable"));
    QQuickItem* inputs = m_fx->item(QStringLiteral("patchFlickable"));
    QQuickItem* main = m_fx->item(QStringLiteral("mainScreen"));
    QVERIFY(screens && outputs && inputs && main);
    m_fx->view()->grabWindow();
    const auto index = [screens] { return screens->property("currentIndex").toInt(); };
    const auto settled = [screens] {
        return QTest::qWaitFor([screens] {
            return !screens->property("moving").toBool()
                && qFuzzyCompare(1 + screens->property("contentY").toReal(),
                    1 + screens->property("currentIndex").toInt() * screens->height());
        });
    };
    QQuickItem* subName = textItem(main, QStringLiteral("Sub"));
    QVERIFY(subName);
    WriteSpies writes(m_fx->model());
    const QList<QPair<QByteArray, QPointF>> places {
        {"blank space of the main screen",
            main->mapToScene(QPointF(main->width() / 2, main->height() - 4))},
        {"the sub's name", centreOf(subName)},
    };
    for (const auto& place : places) {
        for (const int direction : {kNotchDown, kNotchUp}) {
            const QByteArray name = place.first + (direction < 0 ? ", down" : ", up");
            const int expected = direction < 0 ? 2 : 0;
            QQuickItem* list = direction < 0 ? outputs : inputs;
            list->setProperty("contentY", 0);
            m_fx->move(m_fx->root(), place.second);
            // One gesture of three notches, as a hand turns the wheel.
            notch(place.second, direction, kRestMs);
            notch(place.second, direction, kNotchGapMs);
            notch(place.second, direction, kNotchGapMs);
            QVERIFY2(settled(), name);
            QVERIFY2(index() == expected, name);
            QVERIFY2(list->property("contentY").toReal() == 0, name);
            QVERIFY(m_fx->saveScreenshot(QString::fromLatin1(name).replace(' ', '-')));

            // Over the screen's own list: the list scrolls, the screens stay.
            if (direction < 0) {
                const QPointF onList = centreOf(outputs);
                m_fx->move(m_fx->root(), onList);
                for (int i = 0; i < 20 && outputs->property("contentY").toReal()
                         < outputs->property("contentHeight").toReal() - outputs->height() - 0.5;
                     ++i) {
                    notch(onList, kNotchDown, kRestMs);
                    QVERIFY(QTest::qWaitFor([outputs] {
                        return !outputs->property("moving").toBool();
                    }));
                }
                QVERIFY2(outputs->property("contentY").toReal() > 0, name);
                // At its end, and back up past its top.
                notch(onList, kNotchDown, kRestMs);
                for (int i = 0; i < 20; ++i)
                    notch(onList, kNotchUp, kNotchGapMs);
                QVERIFY2(settled(), name);
                QVERIFY2(index() == expected, name);
            }
            QVERIFY2(turnScreens(*m_fx, 1), name);
            QVERIFY2(settled(), name);
        }
    }
    QCOMPARE(writes.total(), 0);
}

void tst_ScreenWheel::bandsBesideThePagesTurnTheScreensAsTheMiddleDoes_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("band");

    // Lower than 3:2: bands above and below the pages.
    QTest::newRow("default window, top") << kDefaultWindow << "top";
    QTest::newRow("default window, bottom") << kDefaultWindow << "bottom";
    QTest::newRow("smallest window, top") << QSize(512, 384) << "top";
    QTest::newRow("smallest window, bottom") << QSize(512, 384) << "bottom";
    // Wider: bands left and right.
    QTest::newRow("large window, left") << kLargeWindow << "left";
    QTest::newRow("large window, right") << kLargeWindow << "right";
}

// The main screen as the user sees it takes the whole window: a wheel gesture over a band beside
// the pages' 3:2 shape turns the screens as one over the main screen's middle does, one screen
// per gesture, however the gesture runs (a hand's notches, a trackpad's many small deltas,
// pauses within it) and whatever the user clicked before it. Nothing is written.
void tst_ScreenWheel::bandsBesideThePagesTurnTheScreensAsTheMiddleDoes()
{
    QFETCH(QSize, window);
    QFETCH(QString, band);

    QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
    QVERIFY(showWorkingScreen(*m_fx, 1, window));
    QQuickItem* main = m_fx->item(QStringLiteral("mainScreen"));
    QVERIFY(main);
    m_fx->view()->grabWindow();
    const QList<QPointF> points = bandPoints(band);
    QVERIFY2(!points.isEmpty(), "no such band");
    const QPointF blank = main->mapToScene(QPointF(main->width() / 2, main->height() - 4));
    WriteSpies writes(m_fx->model());
    const struct
    {
        const char* name;
        int events;
        int step; // of the angle delta, per event
        int gapMs;
        const char* clickBefore; // "band", "blank" or none
    } gestures[] = {
        {"a hand's three notches", 3, 120, kNotchGapMs, ""},
        {"a trackpad's small deltas", 40, 6, 8, ""},
        {"notches 0.4 s apart", 3, 120, 400, ""},
        {"after a click on the band", 3, 120, kNotchGapMs, "band"},
        {"after a click on the main screen's blank space", 3, 120, kNotchGapMs, "blank"},
    };
    for (const QPointF& point : points) {
        for (const auto& gesture : gestures) {
            for (const int direction : {-1, 1}) {
                const QByteArray name = QByteArray(gesture.name) + " at "
                    + QByteArray::number(point.x()) + "," + QByteArray::number(point.y())
                    + (direction < 0 ? ", down" : ", up");
                const int expected = direction < 0 ? 2 : 0;
                QVERIFY2(restingScreen() == 1, name);
                if (qstrcmp(gesture.clickBefore, "band") == 0)
                    m_fx->click(m_fx->root(), Qt::LeftButton, point);
                else if (qstrcmp(gesture.clickBefore, "blank") == 0)
                    m_fx->click(m_fx->root(), Qt::LeftButton, blank);
                m_fx->move(m_fx->root(), point);
                for (int i = 0; i < gesture.events; ++i)
                    notch(point, direction * gesture.step, i == 0 ? kRestMs : gesture.gapMs);
                QVERIFY2(restingScreen() == expected, name);
                // The next gesture finds the screens left: they stay.
                notch(point, direction * 120, kRestMs);
                notch(point, direction * 120, kNotchGapMs);
                QVERIFY2(restingScreen() == expected, name);
                QVERIFY2(turnScreens(*m_fx, 1), name);
            }
        }
    }
    QCOMPARE(writes.total(), 0);
}

void tst_ScreenWheel::bandsTurnNothingWhereTheMiddleTurnsNothing_data()
{
    QTest::addColumn<QString>("over");

    QTest::newRow("a cover") << "cover";
    QTest::newRow("the tutorial") << "tutorial";
    QTest::newRow("the settings page") << "settings";
}

// Where a wheel over the main screen's middle turns nothing, one over the bands beside the pages
// turns nothing either: under a cover, under the tutorial, with another page over the
// application view. Nothing is written.
void tst_ScreenWheel::bandsTurnNothingWhereTheMiddleTurnsNothing()
{
    QFETCH(QString, over);

    QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
    QVERIFY(showWorkingScreen(*m_fx, 1, kDefaultWindow));
    QQuickItem* main = m_fx->item(QStringLiteral("mainScreen"));
    QVERIFY(main);
    QList<QPointF> points
        = bandPoints(QStringLiteral("top")) + bandPoints(QStringLiteral("bottom"));
    QQuickItem* shown = nullptr;
    if (over == QLatin1String("cover")) {
        m_fx->model()->setState(QStringLiteral("CheckStatus"));
        shown = m_fx->item(QStringLiteral("waitingView"));
    } else if (over == QLatin1String("tutorial")) {
        m_fx->eval(QStringLiteral("tutorial.opacity = 1"));
        shown = m_fx->item(QStringLiteral("demo"));
    } else {
        m_fx->eval(QStringLiteral("openPage(\"qrc:/Views/SettingsView.qml\")"), main);
        QTRY_VERIFY(m_fx->item(QStringLiteral("settingsView")));
        QTRY_VERIFY(!m_fx->eval(QStringLiteral("stackView.busy")).toBool());
        shown = m_fx->item(QStringLiteral("settingsView"));
    }
    QVERIFY(shown);
    QTRY_VERIFY(shown->isVisible() && ViewFixture::drawnOpacity(shown) == 1.0);
    // Under a cover the middle turns nothing too (a page of its own scrolls there).
    if (over != QLatin1String("settings"))
        points << main->mapToScene(QPointF(main->width() / 2, main->height() / 2));
    const QString screen = m_fx->model()->activeScreen();
    WriteSpies writes(m_fx->model());
    for (const QPointF& point : qAsConst(points)) {
        for (const int delta : {kNotchDown, kNotchUp}) {
            m_fx->move(m_fx->root(), point);
            notch(point, delta, kRestMs);
            notch(point, delta, kNotchGapMs);
            QCOMPARE(restingScreen(), 1);
        }
    }
    QCOMPARE(m_fx->model()->activeScreen(), screen);
    QVERIFY(m_fx->saveScreenshot(over));
    QCOMPARE(writes.total(), 0);
}

QTEST_MAIN(tst_ScreenWheel)
#include "tst_screenwheel.moc"
