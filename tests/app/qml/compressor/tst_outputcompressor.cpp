/*
 * Drives the QML compressor editor with simulated mouse, wheel and key input and checks what
 * reaches the device model, and also pushes device values into the model and checks what the
 * editor shows. A test first calls prepareModel(), which brings the model to a connected state
 * with known values, and then loads the editor, because the controls act on output items that must
 * already exist. Settings travel as row numbers of the threshold and ratio lists, not as dB or
 * ratios. The editing flag of an output ties the tests together: a control holds it during a
 * gesture, and while it is set, device reads are not taken.
 */
#include "ViewFixture.h"

#include "ZrqManager.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"
#include "ZrqOutputListModel.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Threshold rows are half a dB apart, from -60 dB at row 0 to 0 dB at row 120, so -30 dB is (-30 +
// 60) * 2 = 60.
constexpr int kMinus30dB = 60; // threshold list row 60
// The rows used here follow the slope above the threshold, 1 - row / 10: row 5 gives 0.5, which is
// 2:1, row 7 gives 0.3, which is 3.3:1, and row 10 gives 0, which is infinite.
constexpr int kTwoToOne = 5; // ratio list row 5

} // namespace

// The compressor editor loaded as the outputs screen loads it, over the device model of an
// unplugged device driven through its update slots.
class tst_OutputCompressor : public ViewTestBase
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
    // first to get its rows, so the two names must stay in step.
    void controlsWriteTheModel_data();
    void controlsWriteTheModel();
    void editorShowsDeviceValuesFromTheLists_data();
    void editorShowsDeviceValuesFromTheLists();
    void onOffAndUndoActOnALinkedPair();
    void graphWritesALinkedPairOnlyOnAStep_data();
    void graphWritesALinkedPairOnlyOnAStep();
    void everyControlRefusesWhileReadOnly_data();
    void everyControlRefusesWhileReadOnly();
    void escapeAndBackButtonLeaveTheEditor();
    void editorClosedUnderAGestureLetsReadsIn_data();
    void editorClosedUnderAGestureLetsReadsIn();

private:
    void prepareModel();
    bool loadEditor(int outputIndex, const QSize& size = QSize(720, 480));
    ZrqOutputItem* output(int index) const { return m_fx->model()->getOutput(index); }
    ZrqOutputListModel* outputList() const
    {
        // Gives null if the model's list is of another type; the callers use the result without a
        // check.
        return qobject_cast<ZrqOutputListModel*>(m_fx->model()->outputList());
    }
    // Looked up anew on every call, so it turns null once the editor is destroyed; the test that
    // closes the editor waits for exactly that.
    QQuickItem* editor() const { return m_fx->item(QStringLiteral("editor")); }
    // Finds a part inside a named control. Both fields, and likewise both sliders, use the same
    // inner object names, so a search by the inner name alone would be ambiguous.
    QQuickItem* child(const QString& owner, const QString& name) const;
    void typeInto(const QString& field, const QString& text);
    void dragGraph(const QString& handle, QPointF target, bool isEditable = true);
    void dragSlider(const QString& slider, double towards, bool isEditable = true);
};

void tst_OutputCompressor::prepareModel()
{
    m_fx->startDevice(false);
    // The model starts with the state text "WaitingZrq": wait for the loaded firmware image,
    // which takes the machine there and clears the model.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_fx->manager()->firmwareDb()->isCabinetAvailable(QStringLiteral("XX")), 20000);
    // Connecting before this state is reached would be undone, as the machine clears the model on
    // its way there.
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    m_fx->setModelConnected(true);
    // All three outputs get the same start values, so a write that lands on the wrong output shows
    // up as a difference from row 60 or row 5.
    for (int index = 0; index < 3; ++index) {
        output(index)->updateCompressionThreshold(kMinus30dB);
        output(index)->updateCompressionRatio(kTwoToOne);
    }
}

bool tst_OutputCompressor::loadEditor(int outputIndex, const QSize& size)
{
    // As in a loader beside other items: the keyboard focus is elsewhere until the editor
    // becomes the active screen.
    const QByteArray qml = QStringLiteral(R"(
import QtQuick 2.10
import "Views/ApplicationView"
Item {
    Item { objectName: "elsewhere"; focus: true }
    OutputCompressor {
        objectName: "editor"
        anchors.fill: parent
        currentOutputIndex: %1
        focus: false
    }
}
)")
                               .arg(outputIndex)
                               .toUtf8();
    // The QML errors are logged here because the caller sees only false.
    if (!m_fx->loadSource(qml, size)) {
        qWarning() << m_fx->errors();
        return false;
    }
    // Controls take moves once their lists have loaded.
    return QTest::qWaitFor(
        [this] {
            return editor()->property("thresholdListReady").toBool()
                && editor()->property("ratioListReady").toBool();
        },
        120000);
}

QQuickItem* tst_OutputCompressor::child(const QString& owner, const QString& name) const
{
    // The owner must be loaded already. The search goes through all its descendants, not just its
    // direct children.
    return m_fx->item(owner)->findChild<QQuickItem*>(name);
}

void tst_OutputCompressor::typeInto(const QString& field, const QString& text)
{
    // The click gives the text area the keyboard focus; without it the keys would go to whichever
    // item has it.
    m_fx->click(child(field, QStringLiteral("slideFieldTextArea")));
    for (const QChar c : text)
        QTest::keyClick(m_fx->view(), c.toLatin1());
    // Return confirms the entry; until then the field counts as being typed into and the output
    // stays in editing.
    m_fx->key(Qt::Key_Return);
}

// Drags a handle of the graph to a point given in parts of the plot's width; an editable graph
// holds output 0's editing flag while the handle is pressed.
void tst_OutputCompressor::dragGraph(const QString& handle, QPointF target, bool isEditable)
{
    QQuickItem* plot = child(QStringLiteral("compressorGraph"), QStringLiteral("plot"));
    QQuickItem* area = child(QStringLiteral("compressorGraph"), QStringLiteral("dragArea"));
    QQuickItem* knob = m_fx->item(handle);
    // The press is sent to the drag area, so the centre of the handle is converted from the
    // handle's own coordinates to those of the area.
    const QPointF start = knob->mapToItem(area, QPointF(knob->width() / 2, knob->height() / 2));
    // Both coordinates are scaled by the width. On the threshold axis x = 0.25 is -60 + 0.25 * 60
    // = -45 dB. Values below 0 or above 1 lie outside the plot on purpose, to test the limits.
    const QPointF end = plot->mapToItem(area, target * plot->width());
    m_fx->press(area, Qt::LeftButton, start);
    // When a check fails, the macro returns from this helper only; the calling test is marked as
    // failed but runs on.
    QCOMPARE(output(0)->isEditingCompressor(), isEditable);
    m_fx->move(area, end);
    m_fx->release(area, Qt::LeftButton, end);
    QVERIFY(!output(0)->isEditingCompressor());
}

// Drags a slider's handle far to the left (towards < 0) or to the right; an editable slider
// holds output 0's editing flag while it is pressed.
void tst_OutputCompressor::dragSlider(const QString& slider, double towards, bool isEditable)
{
    QQuickItem* area = child(slider, QStringLiteral("sliderMouseArea"));
    QQuickItem* handle = child(slider, QStringLiteral("sliderHandle"));
    const QPointF start = handle->mapToItem(area, QPointF(handle->width() / 2, 1));
    // One pixel inside either edge, so that the end point still belongs to the mouse area.
    const QPointF end(towards < 0 ? 1 : area->width() - 1, 1);
    m_fx->press(area, Qt::LeftButton, start);
    QCOMPARE(output(0)->isEditingCompressor(), isEditable);
    // The pointer passes the midpoint first, so the slider gets two moves under one press and has
    // to follow both.
    m_fx->move(area, (start + end) / 2);
    m_fx->move(area, end);
    m_fx->release(area, Qt::LeftButton, end);
    QVERIFY(!output(0)->isEditingCompressor());
}

void tst_OutputCompressor::controlsWriteTheModel_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("ratio");

    // From -30 dB (row 60) and 2:1 (row 5).
    QTest::newRow("threshold field wheel") << "thresholdField wheel" << 61 << kTwoToOne;
    // (-20.5 + 60) * 2 = 79.
    QTest::newRow("threshold field typed") << "thresholdField -20.5" << 79 << kTwoToOne;
    QTest::newRow("threshold slider to the end") << "thresholdSlider right" << 120 << kTwoToOne;
    // One wheel notch is one row up the list, from 5 to 6.
    QTest::newRow("ratio field wheel") << "ratioField wheel" << kMinus30dB << 6;
    // 10:1 is a slope of 0.1 above the threshold, hence row 9.
    QTest::newRow("ratio field typed") << "ratioField 10" << kMinus30dB << 9;
    QTest::newRow("ratio slider to the start") << "ratioSlider left" << kMinus30dB << 0;
    // x = 1.1 is past the plot, and the threshold stops at its last row, 120.
    QTest::newRow("graph threshold beyond the right edge")
        << "thresholdHandle 1.1 0.5" << 120 << kTwoToOne;
    QTest::newRow("graph threshold to -45 dB") << "thresholdHandle 0.25 0.5" << 30 << kTwoToOne;
    // A point above the plot stops at 1:1, the steepest line there is.
    QTest::newRow("graph ratio to the top") << "ratioHandle 1 -0.1" << kMinus30dB << 0;
    // With the threshold in the middle of the plot, the right end of the line can lie between y =
    // 0 (1:1) and y = 0.5 (infinite). 0.35 / 0.5 is 0.7 of the way down, which is row 7.
    QTest::newRow("graph ratio to 3.3:1") << "ratioHandle 1 0.35" << kMinus30dB << 7;
    QTest::newRow("graph ratio level with the threshold")
        << "ratioHandle 1 0.5" << kMinus30dB << 10;
}

void tst_OutputCompressor::controlsWriteTheModel()
{
    QFETCH(QString, action);
    QFETCH(int, threshold);
    QFETCH(int, ratio);
    prepareModel();
    QVERIFY(loadEditor(0));

    // The first word is the object name of the control. What follows is "wheel", the text to type,
    // a direction, or the x and y of a graph target.
    const QStringList words = action.split(' ');
    const QString& control = words.at(0);
    // Has to come before the test for "Field": a wheel action also names a field and would
    // otherwise have the word "wheel" typed into it.
    if (words.at(1) == "wheel") {
        // 120 is the angle delta of one notch of a standard mouse wheel.
        m_fx->wheel(child(control, QStringLiteral("slideFieldTextArea")), 120);
    } else if (control.endsWith("Field")) {
        typeInto(control, words.at(1));
    } else if (control.endsWith("Slider")) {
        dragSlider(control, words.at(1) == "left" ? -1 : 1);
    } else {
        dragGraph(control, QPointF(words.at(1).toDouble(), words.at(2).toDouble()));
    }

    // Both settings are compared in every row, so a control that also disturbs the other setting
    // fails.
    QCOMPARE(int(output(0)->compressionThreshold()), threshold);
    QCOMPARE(int(output(0)->compressionRatio()), ratio);
}

void tst_OutputCompressor::editorShowsDeviceValuesFromTheLists_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QString>("thresholdText");
    QTest::addColumn<QString>("thresholdHandle");
    QTest::addColumn<QString>("ratioText");
    QTest::addColumn<QString>("ratioHandle");

    QTest::newRow("lowest") << 0 << 0 << "-60.0"
                            << "-60"
                            << "1.0"
                            << "1:1";
    // Row 75 is -60 + 75 / 2 = -22.5 dB. The field always shows one decimal, while the handle's
    // label drops it for whole numbers, as the other two rows show.
    QTest::newRow("middle") << 75 << 7 << "-22.5"
                            << "-22.5"
                            << "3.3"
                            << "3.3:1";
    QTest::newRow("highest, infinite") << 120 << 10 << "0.0"
                                       << "0"
                                       << "∞"
                                       << "∞:1";
}

void tst_OutputCompressor::editorShowsDeviceValuesFromTheLists()
{
    QFETCH(int, threshold);
    QFETCH(int, ratio);
    QFETCH(QString, thresholdText);
    QFETCH(QString, thresholdHandle);
    QFETCH(QString, ratioText);
    QFETCH(QString, ratioHandle);
    prepareModel();
    // Loaded before the values are set, so the editor has to follow changes of the model and not
    // just read it once at the start.
    QVERIFY(loadEditor(1));

    // Shown again after values outside both lists, which change nothing.
    for (const int outside : {0, 1}) {
        // 121 and 11 are one past the last rows, 120 and 10. The second pass expects the same
        // texts and rows as the first.
        output(1)->updateCompressionThreshold(outside ? 121 : threshold);
        output(1)->updateCompressionRatio(outside ? 11 : ratio);
        QCOMPARE(
            child("thresholdField", "slideFieldText")->property("text").toString(), thresholdText);
        QCOMPARE(m_fx->item("thresholdSlider")->property("value").toInt(), threshold);
        QCOMPARE(m_fx->item("thresholdHandle")->property("label").toString(), thresholdHandle);
        QCOMPARE(child("ratioField", "slideFieldText")->property("text").toString(), ratioText);
        QCOMPARE(m_fx->item("ratioSlider")->property("value").toInt(), ratio);
        QCOMPARE(m_fx->item("ratioHandle")->property("label").toString(), ratioHandle);
    }
}

void tst_OutputCompressor::onOffAndUndoActOnALinkedPair()
{
    prepareModel();
    // Outputs 0 and 2 are the main pair; output 1 stays unlinked and serves as the control that
    // must not change.
    outputList()->setIsLinked(0, true);
    outputList()->setIsLinked(2, true);
    // Every compressor write of the pair is made inside the editing flags.
    QList<bool> flagsAtWrite;
    for (int index : {0, 2}) {
        ZrqOutputItem* item = output(index);
        // The lambda runs during the emission, so it records the flag as it stands at the moment
        // of the write, not after the click has finished.
        connect(item, &ZrqOutputItem::notifyRequestToWriteCompressor, this,
            [item, &flagsAtWrite] { flagsAtWrite << item->isEditingCompressor(); });
    }
    // Opened on the second output of the pair, so a write must also find its way back to output 0.
    QVERIFY(loadEditor(2));
    QCOMPARE(
        m_fx->item("titleNames")->property("text").toString(), QStringLiteral("Main L + Main R"));
    QQuickItem* onOff = m_fx->item("onOffButton");
    QQuickItem* undo = m_fx->item("undoButton");

    m_fx->click(onOff);
    QVERIFY(output(0)->isCustomCompressionEnabled());
    QVERIFY(!output(1)->isCustomCompressionEnabled());
    QVERIFY(output(2)->isCustomCompressionEnabled());
    QCOMPARE(onOff->property("text").toString(), QStringLiteral("On"));
    // One click makes exactly one write for each output of the pair.
    QCOMPARE(flagsAtWrite, QList<bool>({true, true}));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("on")));
    m_fx->click(onOff);
    QVERIFY(!output(0)->isCustomCompressionEnabled());
    QVERIFY(!output(2)->isCustomCompressionEnabled());
    QCOMPARE(onOff->property("text").toString(), QStringLiteral("Off"));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("off")));

    // Undo brings both back to what was saved, and goes away.
    output(0)->saveBackup();
    output(2)->saveBackup();
    // Values equal to the backup leave nothing to undo. The wheel step below moves row 60 to 61,
    // and that difference brings the button up.
    QVERIFY(!undo->isVisible());
    m_fx->wheel(child("thresholdField", "slideFieldTextArea"), 120);
    QCOMPARE(int(output(0)->compressionThreshold()), kMinus30dB + 1);
    QCOMPARE(int(output(2)->compressionThreshold()), kMinus30dB + 1);
    QVERIFY(undo->isVisible());
    m_fx->click(undo);
    QCOMPARE(int(output(0)->compressionThreshold()), kMinus30dB);
    QCOMPARE(int(output(2)->compressionThreshold()), kMinus30dB);
    QVERIFY(!undo->isVisible());

    // A change is made first, so that the button is known to be visible and its going away can
    // only come from hardware mode.
    m_fx->wheel(child("thresholdField", "slideFieldTextArea"), 120);
    QVERIFY(undo->isVisible());
    m_fx->model()->updateIsHwMode(true);
    QVERIFY(!undo->isVisible());

    // Unlinked, the title names the output alone.
    outputList()->setIsLinked(0, false);
    // Clearing the flag of output 0 is enough for the editor of output 2 to drop the other name.
    QCOMPARE(m_fx->item("titleNames")->property("text").toString(), QStringLiteral("Main R"));
}

void tst_OutputCompressor::graphWritesALinkedPairOnlyOnAStep_data()
{
    QTest::addColumn<QString>("handle");
    // Where the press lands from the handle's centre, in pixels.
    QTest::addColumn<QPointF>("pressedAt");
    // How far the pointer then goes, in pixels, or with inRows in rows of the handle's list.
    QTest::addColumn<QPointF>("travel");
    QTest::addColumn<bool>("inRows");
    // Whether the step reaches row 1 of the handle's list on both outputs, one write each.
    QTest::addColumn<bool>("isStep");

    QTest::newRow("still click on the threshold handle")
        << "thresholdHandle" << QPointF() << QPointF() << false << false;
    QTest::newRow("still click on the ratio handle")
        << "ratioHandle" << QPointF() << QPointF() << false << false;
    // Pressing beside the centre must keep the handle where it is. Were the handle to jump to the
    // pointer, the threshold would change without any movement.
    QTest::newRow("still click 20 px right of the threshold handle's centre")
        << "thresholdHandle" << QPointF(20, 0) << QPointF() << false << false;
    QTest::newRow("still click 20 px below the ratio handle's centre")
        << "ratioHandle" << QPointF(0, 20) << QPointF() << false << false;
    // One pixel is less than half a row, so the nearest row is still the one held.
    QTest::newRow("threshold handle moved 1 px right")
        << "thresholdHandle" << QPointF() << QPointF(1, 0) << false << false;
    // The threshold is read from the horizontal position alone, so vertical travel has no effect;
    // the ratio handle below is the reverse.
    QTest::newRow("threshold handle moved 20 px down")
        << "thresholdHandle" << QPointF() << QPointF(0, 20) << false << false;
    QTest::newRow("ratio handle moved 1 px down")
        << "ratioHandle" << QPointF() << QPointF(0, 1) << false << false;
    QTest::newRow("ratio handle moved 20 px right")
        << "ratioHandle" << QPointF() << QPointF(20, 0) << false << false;
    QTest::newRow("threshold dragged a row right")
        << "thresholdHandle" << QPointF() << QPointF(1, 0) << true << true;
    QTest::newRow("ratio dragged a row down")
        << "ratioHandle" << QPointF() << QPointF(0, 1) << true << true;
}

// Main L at -60 dB and 1:1 linked with Main R at -30 dB and 2:1, in an editor of the smallest
// graph (a pixel is less than half a threshold row): the graph writes the pair only when a move
// reaches another row than Main L holds, and holds Main L's device reads off while a handle is
// held.
void tst_OutputCompressor::graphWritesALinkedPairOnlyOnAStep()
{
    QFETCH(QString, handle);
    QFETCH(QPointF, pressedAt);
    QFETCH(QPointF, travel);
    QFETCH(bool, inRows);
    QFETCH(bool, isStep);
    prepareModel();
    // Output 0 is moved away from the values of output 2. With the pair unequal, even a write that
    // repeats row 0 would show, as it would pull output 2 from row 60 to 0.
    output(0)->updateCompressionThreshold(0);
    output(0)->updateCompressionRatio(0);
    outputList()->setIsLinked(0, true);
    outputList()->setIsLinked(2, true);
    // The spies exist before the editor does, so a write made merely by loading it is counted too.
    QSignalSpy mainLWrites(output(0), &ZrqOutputItem::notifyRequestToWriteCompressor);
    QSignalSpy subWrites(output(1), &ZrqOutputItem::notifyRequestToWriteCompressor);
    QSignalSpy mainRWrites(output(2), &ZrqOutputItem::notifyRequestToWriteCompressor);
    QVERIFY(loadEditor(0, QSize(1000, 750)));

    QQuickItem* plot = child(QStringLiteral("compressorGraph"), QStringLiteral("plot"));
    QQuickItem* area = child(QStringLiteral("compressorGraph"), QStringLiteral("dragArea"));
    QQuickItem* knob = m_fx->item(handle);
    const bool isThreshold = handle == QLatin1String("thresholdHandle");
    // 120 threshold rows across the plot; 10 ratio rows from the threshold (at the bottom) up.
    const double rowPixels = plot->width() / (isThreshold ? 120 : 10);
    // Guards the premise of the 1 px rows of the table: one pixel has to stay under half a row.
    // The plot's width is printed on failure.
    QVERIFY2(rowPixels > 2, qPrintable(QString::number(plot->width())));
    const QPointF start
        = knob->mapToItem(area, QPointF(knob->width() / 2, knob->height() / 2)) + pressedAt;
    // Rounding to whole pixels is off by half a pixel at most, less than a quarter of a row, so
    // the pointer still lands nearest to row 1.
    const QPointF end = start + (inRows ? travel * qRound(rowPixels) : travel);

    m_fx->press(area, Qt::LeftButton, start);
    QVERIFY(output(0)->isEditingCompressor());
    // A read of the device while the handle is held is not taken.
    output(0)->onCompressorRead(output(0)->channelIndex(), 3, 0, 40, false);
    // The read offered threshold row 40; row 0 shows that the held handle kept it out.
    QCOMPARE(int(output(0)->compressionThreshold()), 0);
    // A still click sends no move at all, so press and release alone must not write.
    if (!travel.isNull())
        m_fx->move(area, end);
    m_fx->release(area, Qt::LeftButton, end);
    QVERIFY(!output(0)->isEditingCompressor());

    const int written = isStep ? 1 : 0;
    QCOMPARE(mainLWrites.count(), written);
    QCOMPARE(mainRWrites.count(), written);
    QCOMPARE(subWrites.count(), 0);
    QCOMPARE(int(output(0)->compressionThreshold()), isStep && isThreshold ? 1 : 0);
    QCOMPARE(int(output(0)->compressionRatio()), isStep && !isThreshold ? 1 : 0);
    // Only the setting that was dragged is carried over to the other output. A threshold step
    // takes output 2 from row 60 to 1 and leaves its ratio at row 5.
    QCOMPARE(int(output(2)->compressionThreshold()), isStep && isThreshold ? 1 : kMinus30dB);
    QCOMPARE(int(output(2)->compressionRatio()), isStep && !isThreshold ? 1 : kTwoToOne);
}

void tst_OutputCompressor::everyControlRefusesWhileReadOnly_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("locked") << "locked";
    QTest::newRow("hardware mode") << "hardware mode";
    QTest::newRow("no device") << "no device";
}

void tst_OutputCompressor::everyControlRefusesWhileReadOnly()
{
    QFETCH(QString, cause);
    prepareModel();
    if (cause == QLatin1String("locked"))
        m_fx->model()->updateSecurityStatus(QStringLiteral("locked"));
    else if (cause == QLatin1String("hardware mode"))
        m_fx->model()->updateIsHwMode(true);
    else
        m_fx->setModelConnected(false);
    // Loaded after the cause is set, so the editor is read-only from the start.
    QVERIFY(loadEditor(0));
    // The signal is declared in QML and has no C++ member to point to, so the spy takes it by its
    // signature.
    QSignalSpy refused(editor(), SIGNAL(readOnlyInteraction()));
    // Spies on the model and not on one output, so a write for any of the outputs counts.
    QSignalSpy writes(m_fx->model(), &ZrqModel::notifyRequestToWriteCompressor);

    int seen = 0;
    // Tells whether at least one refusal has come since the last call and then moves the mark on.
    // Each control is thus judged by itself, however many refusals a single gesture sends.
    const auto refusedAgain = [&refused, &seen] {
        const bool isRefused = refused.count() > seen;
        seen = refused.count();
        return isRefused;
    };
    m_fx->click(child("thresholdField", "slideFieldTextArea"));
    QVERIFY2(refusedAgain(), "threshold field");
    m_fx->click(child("ratioField", "slideFieldTextArea"));
    QVERIFY2(refusedAgain(), "ratio field");
    // The last argument makes the helper check that the press did not take the editing flag.
    dragSlider(QStringLiteral("thresholdSlider"), 1, false);
    QVERIFY2(refusedAgain(), "threshold slider");
    dragGraph(QStringLiteral("thresholdHandle"), QPointF(1.1, 0.5), false);
    QVERIFY2(refusedAgain(), "graph");
    m_fx->click(m_fx->item("onOffButton"));
    QVERIFY2(refusedAgain(), "on/off");

    QCOMPARE(writes.count(), 0);
    QCOMPARE(int(output(0)->compressionThreshold()), kMinus30dB);
    QVERIFY(!output(0)->isCustomCompressionEnabled());
}

void tst_OutputCompressor::escapeAndBackButtonLeaveTheEditor()
{
    prepareModel();
    // Another screen is active while the editor loads, so it must not take the focus yet.
    m_fx->model()->setActiveScreen(QStringLiteral("output"));
    QVERIFY(loadEditor(0));
    QSignalSpy back(editor(), SIGNAL(back()));
    QVERIFY(!editor()->hasActiveFocus());
    QVERIFY(m_fx->item("elsewhere")->hasActiveFocus());

    m_fx->model()->setActiveScreen(QStringLiteral("compressor"));
    QVERIFY(editor()->hasActiveFocus());
    m_fx->key(Qt::Key_Escape);
    // Nothing here reacts to the signal, so the editor stays open and the next two ways out can be
    // tried on it; the counts add up.
    QCOMPARE(back.count(), 1);
    m_fx->key(Qt::Key_Backspace);
    QCOMPARE(back.count(), 2);
    m_fx->click(m_fx->item("backButton"));
    QCOMPARE(back.count(), 3);
}

void tst_OutputCompressor::editorClosedUnderAGestureLetsReadsIn_data()
{
    // The control and the part of it pressed and held; none: the threshold field typed into.
    QTest::addColumn<QStringList>("held");

    QTest::newRow("the graph's threshold handle held") << QStringList {"thresholdHandle"};
    QTest::newRow("the threshold slider held") << QStringList {"thresholdSlider", "sliderHandle"};
    QTest::newRow("the ratio slider held") << QStringList {"ratioSlider", "sliderHandle"};
    QTest::newRow("the threshold field typed into") << QStringList {};
}

// The editor closed (by a key) while one of its controls holds the output's editing flag, so that
// the gesture's end (a release, a confirmation) never comes: the output takes the device's reads
// again.
void tst_OutputCompressor::editorClosedUnderAGestureLetsReadsIn()
{
    QFETCH(QStringList, held);
    prepareModel();
    // The editor sits in a loader at the root, so that it can be destroyed while the window and
    // the model live on.
    const QByteArray qml = R"(
import QtQuick 2.10
import "Views/ApplicationView"
Loader {
    sourceComponent: Component {
        OutputCompressor { objectName: "editor"; currentOutputIndex: 0 }
    }
}
)";
    QVERIFY(m_fx->loadSource(qml, QSize(720, 480)));
    QVERIFY(QTest::qWaitFor(
        [this] {
            // The editor may not exist yet when the wait begins, so it is tested for null before
            // its properties are read.
            return editor() && editor()->property("thresholdListReady").toBool()
                && editor()->property("ratioListReady").toBool();
        },
        120000));
    const bool isTyped = held.isEmpty();
    if (isTyped) {
        m_fx->click(child(QStringLiteral("thresholdField"), QStringLiteral("slideFieldTextArea")));
        // No Return follows, so the entry stays open and the field keeps the flag.
        QTest::keyClick(m_fx->view(), '2');
        QVERIFY(m_fx->item(QStringLiteral("thresholdField"))->property("isTyping").toBool());
    } else {
        m_fx->press(held.size() > 1 ? child(held.at(0), held.at(1)) : m_fx->item(held.at(0)));
    }
    // Without the flag set here, the check after closing would pass without proving anything.
    QVERIFY(output(0)->isEditingCompressor());

    m_fx->root()->setProperty("active", false);
    // The loader may delete its item only on a later turn of the event loop, hence the retrying
    // check.
    QTRY_VERIFY(!editor());
    if (!isTyped)
        m_fx->release(m_fx->root(), Qt::LeftButton, QPointF(10, 10));
    // The control that took the flag is gone by now, so closing the editor has to have cleared it;
    // otherwise this output would go on ignoring the device.
    QVERIFY(!output(0)->isEditingCompressor());
    output(0)->onCompressorRead(output(0)->channelIndex(), 3, 0, 40, false);
    // 40 and 3 differ from the prepared rows 60 and 5, so they can only have come from this read.
    QCOMPARE(int(output(0)->compressionThreshold()), 40);
    QCOMPARE(int(output(0)->compressionRatio()), 3);
}

// Supplies main() with a GUI application. The moc output is included below because the class with
// Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(tst_OutputCompressor)
#include "tst_outputcompressor.moc"
