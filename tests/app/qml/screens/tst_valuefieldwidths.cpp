/*
 * Loads real QML screens at the smallest scale and measures whether value fields have room for
 * their texts. Each test sets the model to the values under test, opens the panel it needs, then
 * goes through kWindowSizes, resizing the view and measuring the named fields through verifyWhole.
 * QtTest macros return only from the function they stand in, so load hands back a bool for the
 * caller to check, and verifyWhole is called through VERIFY_WHOLE, which asks whether the test has
 * failed. Model changes reach the fields through bindings, so a text is waited for before its
 * geometry is read.
 */
#include "screentestsupport.h"

#include "RVEq.h"
#include "ZrqOutputItem.h"
#include "ZrqOutputListModel.h"
#include "ZrqPreProcItem.h"
#include "ZrqPreProcListModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSignalSpy>
#include <QtTest>

using ScreenTest::child;

namespace {

// The smallest scale the program uses (up to 160 dpi), where its minimum window is 512 x 384.
constexpr qreal kSmallestScale = 0.8;

// The page stack of the program's window at its minimum and default sizes: the window's width
// at the design's 3:2 shape.
struct WindowSize
{
    // Ends up in failure messages, and its first 14 characters in screenshot names ("minimum
    // window" becomes "minimum-window"), so those characters must differ between the sizes.
    const char* name;
    QSize stack;
};
// Heights are two thirds of the widths, rounded: 512 gives 341 and 640 gives 427. The first entry
// is also the size that load opens a screen with.
const WindowSize kWindowSizes[] = {
    {"minimum window 512 x 384", QSize(512, 341)},
    {"default window 640 x 480", QSize(640, 427)},
};

// Scene coordinates make items with different parents comparable, and take in any scaling of their
// ancestors.
QRectF sceneRect(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(QPointF(), item->size()));
}

} // namespace

// A failed check of one field ends the test function.
#define VERIFY_WHOLE(...)                                                                          \
    do {                                                                                           \
        verifyWhole(__VA_ARGS__);                                                                  \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// Every value field shows its list's longest value whole, from its first digit, at the
// program's smallest window and at its default one.
class tst_ValueFieldWidths : public ViewTestBase
{
    Q_OBJECT

private slots:
    void outputColumnsShowTheirLongestValues();
    void compressorEditorShowsItsLongestValues();
    void eqEditorShowsItsLongestValues();

private:
    bool load(const QString& url, const QStringList& listFields);
    void resize(const QSize& size);
    // The field shows text, and all of it: its text item's painted width fits, its first and
    // last characters are inside it, the unit is beside it, and the field lies in the window.
    // isLongest: the text is the longest of the field's list.
    void verifyWhole(
        const QString& fieldName, const QString& text, const QString& where, bool isLongest = true);
    ZrqModel* model() const { return m_fx->model(); }
};

// The scale is set before the screen is created, so its items are built with it from the start.
bool tst_ValueFieldWidths::load(const QString& url, const QStringList& listFields)
{
    m_fx->setDevicePixelRatio(kSmallestScale);
    return ScreenTest::loadScreen(*m_fx, url, 0, kWindowSizes[0].stack, listFields);
}

// Sizes the view and the root item alike, then waits for a drawn frame, since geometry read
// earlier could belong to the former size. If no frame comes, the test is marked as failed here,
// and the caller's next VERIFY_WHOLE ends the test function.
void tst_ValueFieldWidths::resize(const QSize& size)
{
    m_fx->view()->resize(size);
    m_fx->root()->setSize(size);
    // Rows and columns place their items when the window next draws.
    QSignalSpy frames(m_fx->view(), &QQuickWindow::frameSwapped);
    // The update asks for a frame even when the size has not changed, as in a loop's first turn
    // after load. The spy already listens by then, so the frame cannot slip past it.
    m_fx->view()->update();
    QVERIFY(frames.wait());
}

void tst_ValueFieldWidths::verifyWhole(
    const QString& fieldName, const QString& text, const QString& where, bool isLongest)
{
    // Kept in a variable because the messages below take raw pointers into its bytes.
    const QByteArray context = (fieldName + ", " + where).toUtf8();
    QQuickItem* field = m_fx->item(fieldName);
    QVERIFY2(field && field->isVisible(), context.constData());
    QQuickItem* input = child(field, QStringLiteral("slideFieldText"));
    QQuickItem* unit = child(field, QStringLiteral("slideFieldUnit"));
    QVERIFY2(input && unit, context.constData());
    // The text follows the model with a delay. Measuring before it has arrived would judge the
    // previous value.
    QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(), text, 10000);
    // Guards the test's own data: if the value list changes and gets a longer text, this fails
    // instead of letting the test go on with a value that is no longer the widest.
    if (isLongest)
        QCOMPARE(field->property("longestText").toString(), text);

    // Half a pixel of tolerance for fractional positions, applied at each edge below.
    const qreal slack = 0.5;
    const qreal painted = input->property("contentWidth").toReal();
    // A painted width of 0 would fit any field, so an empty text has to fail as well.
    QVERIFY2(painted > 0 && painted <= input->width() + slack,
        (context + ": painted " + QByteArray::number(painted) + " in "
            + QByteArray::number(input->width()))
            .constData());
    // A text can fit by its width and still be scrolled sideways, so the ends are located too. The
    // rectangles are in the input's own coordinates, where a negative x means cut off on the left.
    QRectF first;
    QRectF last;
    QVERIFY(QMetaObject::invokeMethod(
        input, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0)));
    // The position after the last character gives the text's right end: "190.00" is asked for
    // positions 0 and 6.
    QVERIFY(QMetaObject::invokeMethod(
        input, "positionToRectangle", Q_RETURN_ARG(QRectF, last), Q_ARG(int, text.size())));
    QVERIFY2(first.x() >= -slack, (context + ": first character cut").constData());
    QVERIFY2(last.x() <= input->width() + slack, (context + ": last character cut").constData());

    const QRectF fieldRect = sceneRect(field);
    const QRectF unitRect = sceneRect(unit);
    // The unit has to start where the input ends, and end inside the field.
    QVERIFY2(unitRect.left() >= sceneRect(input).right() - slack, context.constData());
    QVERIFY2(unitRect.right() <= fieldRect.right() + slack, context.constData());
    // Only the horizontal extent is held against the window.
    QVERIFY2(fieldRect.left() >= -slack && fieldRect.right() <= m_fx->root()->width() + slack,
        context.constData());
}

void tst_ValueFieldWidths::outputColumnsShowTheirLongestValues()
{
    QVERIFY(load(QStringLiteral("qrc:/Views/ApplicationView/OutputScreen.qml"),
        {QStringLiteral("gainField0"), QStringLiteral("frontGainField0")}));
    model()->setActiveScreen(QStringLiteral("output"));
    // The load above waits on gain fields only, so the delay list gets a wait of its own before
    // any delay is measured.
    QQuickItem* delay = m_fx->item("delayField0");
    QTRY_VERIFY_WITH_TIMEOUT(delay->property("isLoaded").toBool(), ScreenTest::kListLoadTimeoutMs);
    auto* outputs = qobject_cast<ZrqOutputListModel*>(model()->outputList());
    // -18 dB on every gain, the longest delay of each unit.
    model()->updateOutputGains({0, 0, 0});
    model()->updateFrontPanelGains({0, 0, 0});
    model()->updateOutputDelays({2280, 2280, 2280});
    // Delays are set in twelfths of a millisecond, so 2280 / 12 = 190 ms. The other two units show
    // the same delay as a distance: 64.60 m, which is 211.94 ft.
    const QPair<int, QString> delays[] = {{0, "190.00"}, {1, "64.60"}, {2, "211.94"}};

    for (const WindowSize& size : kWindowSizes) {
        resize(size.stack);
        for (const auto& unit : delays) {
            // One call switches the unit for all three delay columns. The gains do not depend on
            // it, but are measured again beside each unit.
            outputs->setUnitOfMeasure(unit.first);
            for (int column = 0; column < 3; ++column) {
                VERIFY_WHOLE(QStringLiteral("delayField%1").arg(column), unit.second, size.name);
                VERIFY_WHOLE(QStringLiteral("gainField%1").arg(column), "-18.0", size.name);
                VERIFY_WHOLE(QStringLiteral("frontGainField%1").arg(column), "-18.0", size.name);
            }
        }
        // Taken after the inner loops, so the picture shows the last unit of the table.
        QVERIFY(m_fx->saveScreenshot(QString::fromLatin1(size.name).left(14).replace(' ', '-')));
    }
    // The typed delays of the report: 12.5, 20 and 100 ms.
    outputs->setUnitOfMeasure(0);
    // The loop above left the last unit selected, hence the return to unit 0 first. In twelfths of
    // a millisecond, 150 is 12.5, 240 is 20 and 1200 is 100.
    model()->updateOutputDelays({150, 240, 1200});
    for (const WindowSize& size : kWindowSizes) {
        resize(size.stack);
        // These are ordinary values and not the longest of the list, so the comparison with
        // longestText is switched off.
        VERIFY_WHOLE(QStringLiteral("delayField0"), "12.50", size.name, false);
        VERIFY_WHOLE(QStringLiteral("delayField1"), "20.00", size.name, false);
        VERIFY_WHOLE(QStringLiteral("delayField2"), "100.00", size.name, false);
    }
}

void tst_ValueFieldWidths::compressorEditorShowsItsLongestValues()
{
    QVERIFY(load(QStringLiteral("qrc:/Views/ApplicationView/OutputScreen.qml"),
        {QStringLiteral("gainField0")}));
    model()->setActiveScreen(QStringLiteral("output"));
    // Threshold -60 dB, ratio 10:1 (the infinite one after it).
    ZrqOutputItem* output = model()->getOutput(0);
    output->updateCompressionThreshold(0);
    output->updateCompressionRatio(9);
    // Opens the panel through the screen's own function. The loader has no item until the panel
    // exists, so the fields are looked up only after the wait.
    m_fx->eval(QStringLiteral("editCompressor(0)"));
    QObject* loader = m_fx->object("compressorPanelLoader");
    QTRY_VERIFY_WITH_TIMEOUT(
        loader->property("item").value<QObject*>(), ScreenTest::kListLoadTimeoutMs);
    for (const char* name : {"thresholdField", "ratioField"}) {
        QQuickItem* field = m_fx->item(QLatin1String(name));
        QTRY_VERIFY_WITH_TIMEOUT(
            field->property("isLoaded").toBool(), ScreenTest::kListLoadTimeoutMs);
    }

    for (const WindowSize& size : kWindowSizes) {
        resize(size.stack);
        // The end of each turn leaves the ratio at the infinite step, so the next size needs 10:1
        // set again.
        output->updateCompressionRatio(9);
        VERIFY_WHOLE(QStringLiteral("thresholdField"), "-60.0", size.name);
        VERIFY_WHOLE(QStringLiteral("ratioField"), "10.0", size.name);
        output->updateCompressionRatio(10);
        // For the infinite ratio only the text is compared, not its geometry.
        QTRY_COMPARE(child(m_fx->item("ratioField"), QStringLiteral("slideFieldText"))
                         ->property("text")
                         .toString(),
            QStringLiteral("\u221E"));
    }
}

void tst_ValueFieldWidths::eqEditorShowsItsLongestValues()
{
    QVERIFY(load(QStringLiteral("qrc:/Views/ApplicationView/InputPatchScreen.qml"), {}));
    // A bell band at 20 kHz, -18 dB and Q 10 (the Q list runs downwards).
    auto* preProcs = qobject_cast<ZrqPreProcListModel*>(model()->preProcList());
    // Frequency row 120 is 20 kHz, gain value 0 is -18 dB and Q value 0 is Q 10. The type is set
    // on the selected band, so the band has to be added first.
    preProcs->addBand(0, 120, 0, 0);
    preProcs->setSelectedBandType(0, 1);
    QCOMPARE(model()->getPreProc(0)->eq()->usedBandCount(), 1);
    model()->setActiveScreen(QStringLiteral("input"));
    m_fx->eval(QStringLiteral("openEq(0)"));
    auto* loader = qobject_cast<QQuickItem*>(m_fx->object("eqPanelLoader"));
    // The panel's item is fetched only once the loader shows, and is then required to exist.
    QTRY_VERIFY_WITH_TIMEOUT(loader->isVisible(), ScreenTest::kListLoadTimeoutMs);
    QObject* editor = loader->property("item").value<QObject*>();
    QVERIFY(editor);

    // The three lists run in parallel: index i pairs a field with its expected text.
    const QStringList bandFields {"bandFrequencyField", "bandGainField", "bandQField"};
    const QStringList reducedFields {"reducedFrequencyField", "reducedGainField", "reducedQField"};
    const QStringList texts {"20000.0", "-18.0", "10.00"};
    for (const WindowSize& size : kWindowSizes) {
        resize(size.stack);
        // The band list where the editor is high enough for it, and the reduced bar anyway.
        const QString name = QString::fromLatin1(size.name);
        // Whether the editor starts out reduced depends on the window's height. Where it does not,
        // the band list is measured first and the bar then hidden, so both cases reach the reduced
        // checks below in the same state.
        if (!editor->property("isReduced").toBool()) {
            for (int i = 0; i < bandFields.size(); ++i)
                VERIFY_WHOLE(bandFields.at(i), texts.at(i), name + ", band list");
            QVERIFY(m_fx->saveScreenshot(name.left(14).replace(' ', '-') + "-band-list"));
            m_fx->eval(QStringLiteral("setBottomBarHidden(true)"), editor);
        }
        QVERIFY(editor->property("isReduced").toBool());
        // The bar moves over several frames, and positions read on the way would be neither the
        // old layout nor the new one.
        QTRY_VERIFY(!editor->property("isBottomBarMoving").toBool());
        for (int i = 0; i < reducedFields.size(); ++i)
            VERIFY_WHOLE(reducedFields.at(i), texts.at(i), name + ", reduced bar");
        QVERIFY(m_fx->saveScreenshot(name.left(14).replace(' ', '-') + "-reduced-bar"));
        // Undoes the hiding, so that in the next turn isReduced reflects the new window size and
        // not this turn's call.
        m_fx->eval(QStringLiteral("setBottomBarHidden(false)"), editor);
        QTRY_VERIFY(!editor->property("isBottomBarMoving").toBool());
    }
}

QTEST_MAIN(tst_ValueFieldWidths)
#include "tst_valuefieldwidths.moc"
