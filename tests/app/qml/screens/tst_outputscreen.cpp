/*
 * Tests gain, patch, link and compressor editing on the QML outputs screen by playing mouse, wheel
 * and key input against it. Each test loads the screen through loadScreen(), gives the outputs
 * known values, and then compares the outputs, the QML properties and the write requests the model
 * signals. The tests share the fixture m_fx, which holds the model, the root item and the input
 * helpers. Values pushed through the model's update calls or its compressorRead signal stand for
 * reads from the device, and the notifyRequestToWrite signals for what would go back to it. The
 * compressor tests also go through openCompressorEditor(), which must return an editor before
 * editCompressor() can play a gesture in it.
 */
#include "screentestsupport.h"

#include "ZrqOutputItem.h"
#include "ZrqOutputListModel.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using ScreenTest::child;
using ScreenTest::deviceNameOfType;
using ScreenTest::WriteSpies;

namespace {

const QString kOutputScreen = QStringLiteral("qrc:/Views/ApplicationView/OutputScreen.qml");
// High enough for every row of the columns to be in view without scrolling.
const QSize kTallView(480, 1200);

} // namespace

// The outputs screen's edits, with the screen loaded but never shown (the delay list unread).
class tst_OutputScreen : public ViewTestBase
{
    Q_OBJECT

private slots:
    // QtTest runs these slots in the order declared here. A slot whose name ends in _data is not a
    // test: it fills the table of rows for the slot named without the suffix, which then runs once
    // per row.
    void gainEditsAreWrittenInsideTheGainFlag();
    void patchBulletFlipsOnlyItsBit();
    void linkChecksAndAbsoluteLink();
    void compressorSwitchReachesTheLinkedOutputsInListOrder_data();
    void compressorSwitchReachesTheLinkedOutputsInListOrder();
    void compressorThumbnailKeepsValuesMissingFromTheLists();
    void editingControlsRefuseWhileReadOnly_data();
    void editingControlsRefuseWhileReadOnly();
    void frontGainRowByDeviceType();
    void compressorUndoTakesBackWhatTheEditorOpenedOn_data();
    void compressorUndoTakesBackWhatTheEditorOpenedOn();
    void compressorEditorKeepsWhatEachOpeningFinds();
    void heldSliderWritesNothingFromADepartureOn_data();
    void heldSliderWritesNothingFromADepartureOn();
    void heldControlLetsReadsInOnceItsEditorCloses_data();
    void heldControlLetsReadsInOnceItsEditorCloses();

private:
    // Called inside QVERIFY before a test looks up its first item, so that a failed load ends the
    // test there.
    bool loadScreen(int deviceType = 0)
    {
        return ScreenTest::loadScreen(
            *m_fx, kOutputScreen, deviceType, kTallView, {QStringLiteral("gainField0")});
    }
    ZrqModel* model() const { return m_fx->model(); }
    ZrqOutputListModel* outputs() const
    {
        return qobject_cast<ZrqOutputListModel*>(model()->outputList());
    }
    ZrqOutputItem* output(int index) const { return model()->getOutput(index); }
    // The compressor editor opened as the user opens it, by a click on an output's thumbnail,
    // once its value lists are read; null when it did not come.
    QQuickItem* openCompressorEditor(int outputIndex);
    void editCompressor(QQuickItem* editor, const QString& gesture);
};

// Edits the middle of three outputs by wheel, drag and double click. Each edit must write the
// gains of all three outputs in one list while isEditingGain() is true, and the flag must be down
// again afterwards.
void tst_OutputScreen::gainEditsAreWrittenInsideTheGainFlag()
{
    QVERIFY(loadScreen());
    ZrqOutputItem* edited = output(1);
    QList<QList<quint8>> writes;
    QList<bool> flagsAtWrites;
    // The lambda runs inside the model's emit, so the flag is sampled at the moment of the write;
    // read after the gesture it would already be false.
    connect(model(), &ZrqModel::notifyRequestToWriteGains, this, [&](QList<quint8> gains) {
        writes << gains;
        flagsAtWrites << edited->isEditingGain();
    });

    // Gains are device values here. 40 is 2 dB; a wheel step changes it by 1, half a dB, to 41 or
    // 39; the slider's end is 72, 18 dB; a double click resets to 36, 0 dB.
    struct Edit
    {
        const char* control;
        const char* gesture;
        quint8 startGain;
        quint8 expectedGain;
    };
    // The slider is in dB: device value (dB + 18) x 2.
    const Edit edits[] = {
        {"gainField1", "wheelUp", 40, 41},
        {"gainField1", "wheelDown", 40, 39},
        {"gainSlider1", "dragToTheEnd", 40, 72},
        {"gainSlider1", "doubleClick", 40, 36},
    };
    for (const Edit& edit : edits) {
        const QByteArray what = QByteArray(edit.control) + ' ' + edit.gesture;
        // Straight to the outputs: the model holds device values back after an edit.
        output(0)->updateGain(30);
        // The neighbours hold 30 and 50, both different from any gain expected here, so the
        // written list shows that they are sent along unchanged and in output order.
        edited->updateGain(edit.startGain);
        output(2)->updateGain(50);
        // Cleared for each edit, so the checks below cannot pass on the writes of the edit before.
        writes.clear();
        flagsAtWrites.clear();
        QQuickItem* item = m_fx->item(QString::fromLatin1(edit.control));
        QVERIFY2(item, what);
        const QByteArray gesture(edit.gesture);
        if (gesture.startsWith("wheel")) {
            // In the outputs' list the field takes the wheel once the user has chosen it.
            QQuickItem* number = child(item, QStringLiteral("slideFieldTextArea"));
            m_fx->click(number);
            m_fx->wheel(number, gesture == "wheelUp" ? 120 : -120);
        } else if (gesture == "dragToTheEnd") {
            // 40 pixels past the right edge, so the value must stop at the slider's maximum
            // instead of following the pointer.
            const QPointF beyond(item->width() + 40, item->height() / 2);
            m_fx->press(child(item, QStringLiteral("sliderHandle")));
            m_fx->move(item, beyond);
            m_fx->release(item, Qt::LeftButton, beyond);
        } else {
            m_fx->doubleClick(item);
        }
        QVERIFY2(int(edited->gain()) == edit.expectedGain, what);
        QVERIFY2(!writes.isEmpty(), what);
        // Only the last write is compared, as a drag may write values on its way. For the first
        // edit the list is {30, 41, 50}.
        QVERIFY2(writes.last() == (QList<quint8> {30, edit.expectedGain, 50}), what);
        QVERIFY2(!flagsAtWrites.contains(false), what);
        QVERIFY2(!edited->isEditingGain(), what);
        // The slider is checked after the field's edits too, since both show the same output: 41
        // gives 41 / 2 - 18 = 2.5 dB.
        QCOMPARE(
            m_fx->item("gainSlider1")->property("value").toReal(), edit.expectedGain / 2.0 - 18);
    }
    // 36 is 0 dB, on the slider and in the field.
    QCOMPARE(child(m_fx->item("gainField1"), "slideFieldText")->property("text").toString(),
        QStringLiteral("0.0"));
}

// The patch is a bit mask in which L is 1 and R is 2. A click must toggle its own bit, leave the
// other as it was, and write the new mask once for the clicked output.
void tst_OutputScreen::patchBulletFlipsOnlyItsBit()
{
    QVERIFY(loadScreen());
    ZrqOutputItem* edited = output(2);
    edited->updatePatch(3);
    QList<int> writes;
    QList<bool> flagsAtWrites;
    connect(
        model(), &ZrqModel::notifyRequestToWriteOutputPatch, this, [&](int channel, uchar patch) {
            // A failed QCOMPARE returns from the lambda only, so a write for another channel is
            // not recorded and the count of writes further down comes out short as well.
            QCOMPARE(channel, 2);
            writes << patch;
            flagsAtWrites << edited->isEditingPatch();
        });

    // Starting from 3, the clicks give 3 - 1 = 2, 2 - 2 = 0, 0 + 1 = 1, 1 + 2 = 3, 3 - 2 = 1 and 1
    // - 1 = 0.
    struct Click
    {
        const char* bullet;
        int expectedPatch;
    };
    // From both inputs: each bullet once off and on again, through no input at all.
    const Click clicks[] = {{"L", 2}, {"R", 0}, {"L", 1}, {"R", 3}, {"R", 1}, {"L", 0}};
    QQuickItem* attenuation = m_fx->item("patchAttenuation2");
    QVERIFY(attenuation->isVisible());
    for (const Click& click : clicks) {
        m_fx->click(m_fx->item(QStringLiteral("patchBullet%1%2").arg(click.bullet).arg(2)));
        QCOMPARE(int(edited->patch()), click.expectedPatch);
        QCOMPARE(writes.last(), click.expectedPatch);
        // The attenuation item shows only while both inputs feed the output, which is mask 3.
        QCOMPARE(attenuation->isVisible(), click.expectedPatch == 3);
    }
    // Six clicks and six writes: one for each click, including the click that leaves no input.
    QCOMPARE(writes.size(), 6);
    QVERIFY(!flagsAtWrites.contains(false));
    QVERIFY(!edited->isEditingPatch());
    QCOMPARE(int(output(0)->patch()), 0);
}

// Checks the link boxes and the absolute/relative switch in both directions, from click to model
// and from model to control. Neither is a device setting, so the write count must still be zero at
// the end.
void tst_OutputScreen::linkChecksAndAbsoluteLink()
{
    QVERIFY(loadScreen());
    WriteSpies writes(model());
    QQuickItem* check = m_fx->item("linkCheck2");

    m_fx->click(check);
    QVERIFY(output(2)->isLinked());
    QVERIFY(!output(0)->isLinked());
    // QTRY_COMPARE keeps the event loop running until the value is reached, which leaves the icon
    // time to fade in.
    QTRY_COMPARE(m_fx->item("gainLinkIcon2")->opacity(), 1.0);
    m_fx->click(check);
    QVERIFY(!output(2)->isLinked());
    // The checks follow the model too.
    outputs()->setIsLinked(1, true);
    QVERIFY(m_fx->item("linkCheck1")->property("isActivated").toBool());

    QQuickItem* absRel = m_fx->item("absoluteLinkSwitch");
    QVERIFY(!model()->isAbsoluteLink());
    // Index 0 of the switch is absolute and 1 relative, so a model that is not in absolute mode
    // shows index 1.
    QCOMPARE(absRel->property("currentIndex").toInt(), 1);
    m_fx->click(child(absRel, QStringLiteral("choice0")));
    QVERIFY(model()->isAbsoluteLink());
    m_fx->click(child(absRel, QStringLiteral("choice1")));
    QVERIFY(!model()->isAbsoluteLink());
    model()->setIsAbsoluteLink(true);
    QCOMPARE(absRel->property("currentIndex").toInt(), 0);
    QCOMPARE(writes.total(), 0);
}

void tst_OutputScreen::compressorSwitchReachesTheLinkedOutputsInListOrder_data()
{
    QTest::addColumn<QList<int>>("linked");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("expectedWrites");

    // The switch is clicked on output 2, yet 0 is written first: linked outputs are written in
    // list order, not starting from the one clicked.
    QTest::newRow("linked pair, switched on the last")
        << QList<int> {0, 2} << 2 << QList<int> {0, 2};
    QTest::newRow("unlinked beside a linked pair") << QList<int> {0, 2} << 1 << QList<int> {1};
}

void tst_OutputScreen::compressorSwitchReachesTheLinkedOutputsInListOrder()
{
    QFETCH(QList<int>, linked);
    QFETCH(int, clicked);
    QFETCH(QList<int>, expectedWrites);

    QVERIFY(loadScreen());
    for (int index : linked)
        outputs()->setIsLinked(index, true);
    QList<int> writes;
    QList<bool> flagsAtWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteCompressor, this,
        [&](int channel, uchar, uchar, uchar, bool isEnabled) {
            writes << channel;
            // Joins two conditions in one entry: the write carries "on" and comes while the output
            // is marked as being edited. Switching off adds false entries, so the list can be
            // checked only before the second click.
            flagsAtWrites << (isEnabled && output(channel)->isEditingCompressor());
        });

    QQuickItem* thumbnail = m_fx->item(QStringLiteral("compressorThumbnail%1").arg(clicked));
    m_fx->click(child(thumbnail, QStringLiteral("compressorThumbnailSwitch")));

    QCOMPARE(writes, expectedWrites);
    QVERIFY(!flagsAtWrites.contains(false));
    // Goes over all three outputs, so one that should not follow the click is seen to stay off.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(output(i)->isCustomCompressionEnabled(), expectedWrites.contains(i));
        QVERIFY(!output(i)->isEditingCompressor());
    }
    QVERIFY(thumbnail->property("isOn").toBool());

    // And off again, the same way.
    m_fx->click(child(thumbnail, QStringLiteral("compressorThumbnailSwitch")));
    // The list was not cleared after switching on, so it now holds the same sequence twice, for
    // example {0, 2, 0, 2}.
    QCOMPARE(writes, expectedWrites + expectedWrites);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!output(i)->isCustomCompressionEnabled());
}

// The arguments of compressorRead are output, ratio, decay, threshold and on/off. A threshold
// converts to dB as value / 2 - 60, so 0 is -60 dB and 120 is 0 dB, the two limits checked below.
void tst_OutputScreen::compressorThumbnailKeepsValuesMissingFromTheLists()
{
    QVERIFY(loadScreen());
    QQuickItem* thumbnail = m_fx->item("compressorThumbnail0");
    // Threshold device value 80 is -20 dB; ratio 10 (100:1) the inverse 0.
    emit model()->compressorRead(0, 10, 0, 80, true);
    QTRY_COMPARE(thumbnail->property("threshold").toReal(), -20.0);
    QTRY_COMPARE(thumbnail->property("inverseCompressionRatio").toReal(), 0.0);
    QCOMPARE(thumbnail->property("minThreshold").toReal(), -60.0);
    QCOMPARE(thumbnail->property("maxThreshold").toReal(), 0.0);
    QVERIFY(thumbnail->property("isOn").toBool());

    // By the same scale 200 would be 40 dB, above the maximum of 0, and ratio 11 lies past the 10
    // read before. The thumbnail must go on showing the last values it could resolve.
    output(0)->updateCompressionThreshold(200);
    output(0)->updateCompressionRatio(11);
    QCOMPARE(thumbnail->property("threshold").toReal(), -20.0);
    QCOMPARE(thumbnail->property("inverseCompressionRatio").toReal(), 0.0);
}

void tst_OutputScreen::editingControlsRefuseWhileReadOnly_data()
{
    QTest::addColumn<QString>("cause");

    QTest::newRow("locked") << "locked";
    QTest::newRow("hardware mode") << "hardware mode";
    QTest::newRow("no device") << "no device";
    QTest::newRow("device back, its values not read yet") << "not read";
}

// Touches five kinds of control under each cause of read-only. Each touch must give one refusal on
// the screen's root item, no write, no changed value and no editing flag left set.
void tst_OutputScreen::editingControlsRefuseWhileReadOnly()
{
    QFETCH(QString, cause);

    QVERIFY(loadScreen());
    // Set while the model still takes values, so the unchanged gain can be checked against a known
    // 36 at the end.
    model()->updateOutputGains({36, 36, 36});
    if (cause == QLatin1String("locked"))
        model()->updateSecurityStatus(QStringLiteral("locked"));
    else if (cause == QLatin1String("hardware mode"))
        model()->updateIsHwMode(true);
    else
        m_fx->setModelConnected(false);
    // This cause builds on the disconnection just made: the device goes and comes back, but none
    // of its values is read, and the controls must still refuse.
    if (cause == QLatin1String("not read"))
        model()->onZrqConnected();
    // The signal belongs to the QML item and has no C++ member to point to, so the spy needs the
    // SIGNAL() string form.
    QSignalSpy refusals(m_fx->root(), SIGNAL(readOnlyInteraction()));
    WriteSpies writes(model());

    // Each control and the part of it a finger touches; each touch moves, as on a slider.
    const QPair<const char*, const char*> controls[] = {
        {"gainField0", "slideFieldTextArea"},
        {"gainSlider0", nullptr},
        {"delayField0", "slideFieldHandle"},
        {"patchBulletL0", nullptr},
        {"compressorThumbnail0", "compressorThumbnailSwitch"},
    };
    int expectedRefusals = 0;
    for (const auto& control : controls) {
        QQuickItem* item = m_fx->item(QString::fromLatin1(control.first));
        // Without a named part the control itself is touched.
        QQuickItem* target
            = control.second ? child(item, QString::fromLatin1(control.second)) : item;
        QVERIFY2(target, control.first);
        const QPointF end(target->width() * 0.9, target->height() / 2);
        m_fx->press(target, Qt::LeftButton, QPointF(target->width() * 0.6, target->height() / 2));
        m_fx->move(target, end);
        m_fx->release(target, Qt::LeftButton, end);
        // The count must rise by exactly one per control, although each touch is a press, a move
        // and a release.
        QVERIFY2(refusals.count() == ++expectedRefusals, control.first);
    }

    QCOMPARE(writes.total(), 0);
    QCOMPARE(int(output(0)->gain()), 36);
    QCOMPARE(int(output(0)->patch()), 0);
    QVERIFY(!output(0)->isCustomCompressionEnabled());
    QVERIFY(!output(0)->isEditingGain());
    QVERIFY(!output(0)->isEditingDelay());
}

void tst_OutputScreen::frontGainRowByDeviceType()
{
    QVERIFY(loadScreen(0));
    // An unknown type (the device gone) keeps the row of the last type known in its place.
    const QList<QPair<int, bool>> types {
        {0, true}, {1, true}, {2, false}, {3, false}, {255, false}, {1, true}, {255, true}};
    // 255 appears twice to show that it depends on what came before: after type 3 the row stays
    // hidden, after type 1 it stays visible. The order of the list therefore matters.
    for (const auto& type : types) {
        model()->updateDeviceName(deviceNameOfType(type.first));
        QCOMPARE(model()->deviceType(), type.first);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_fx->item(QStringLiteral("frontGainRow%1").arg(i))->isVisible(), type.second);
        }
    }
    // Shown, never edited: a front-panel gain of 40 reads 2 dB, on the slider too.
    model()->updateFrontPanelGains({40, 36, 36});
    QCOMPARE(m_fx->item("frontGainSlider0")->property("value").toReal(), 2.0);
    QCOMPARE(child(m_fx->item("frontGainField0"), "slideFieldText")->property("text").toString(),
        QStringLiteral("2.0"));
    QVERIFY(m_fx->item("frontGainField0")->property("isReadOnly").toBool());
    QVERIFY(m_fx->item("frontGainSlider0")->property("isReadOnly").toBool());
}

QQuickItem* tst_OutputScreen::openCompressorEditor(int outputIndex)
{
    QQuickItem* thumbnail = m_fx->item(QStringLiteral("compressorThumbnail%1").arg(outputIndex));
    // Clear of the on/off switch in its lower right corner.
    m_fx->click(child(thumbnail, QStringLiteral("compressorThumbnailArea")), Qt::LeftButton,
        QPointF(thumbnail->width() / 4, thumbnail->height() / 4));
    QObject* loader = m_fx->object(QStringLiteral("compressorPanelLoader"));
    QQuickItem* editor = nullptr;
    const bool isOpen = QTest::qWaitFor(
        [&] {
            // The loader's item is fetched again on each poll, as it is null until the editor has
            // been created. On a reopening the caller must first wait for the loader to become
            // inactive, or the old editor could be found here.
            editor = qobject_cast<QQuickItem*>(loader->property("item").value<QObject*>());
            return editor && editor->property("thresholdListReady").toBool()
                && editor->property("ratioListReady").toBool();
        },
        120000);
    return isOpen ? editor : nullptr;
}

// One gesture in the editor: "<field> type <text>", "<slider> drag <left|right>",
// "<graph handle> drag <x> <y>" (in parts of the plot's width), or "decay <value>", which no
// control shows and only the output's property changes.
void tst_OutputScreen::editCompressor(QQuickItem* editor, const QString& gesture)
{
    // The first word names the target, the second the action, and the rest are its arguments.
    // Typing needs a single word, since the text is split at spaces.
    const QStringList words = gesture.split(' ');
    const QString& target = words.at(0);
    if (target == QLatin1String("decay")) {
        // Evaluated in the editor's own context, where "output" is the output being edited.
        m_fx->eval(QStringLiteral("output.compressionDecay = %1").arg(words.at(1)), editor);
        return;
    }
    QQuickItem* control = child(editor, target);
    QVERIFY2(control, qPrintable(gesture));
    if (words.at(1) == QLatin1String("type")) {
        // The click gives the field the focus: the keys go to the window, which passes them to the
        // focused item. Return then commits the text.
        m_fx->click(child(control, QStringLiteral("slideFieldTextArea")));
        for (const QChar c : words.at(2))
            QTest::keyClick(m_fx->view(), c.toLatin1());
        m_fx->key(Qt::Key_Return);
    } else if (target.endsWith(QLatin1String("Slider"))) {
        QQuickItem* area = child(control, QStringLiteral("sliderMouseArea"));
        QQuickItem* handle = child(control, QStringLiteral("sliderHandle"));
        // The handle's position depends on the current value, so the press point is worked out
        // from the handle and mapped into the mouse area that takes the events.
        const QPointF start = handle->mapToItem(area, QPointF(handle->width() / 2, 1));
        const QPointF end(words.at(2) == QLatin1String("left") ? 1 : area->width() - 1, 1);
        m_fx->press(area, Qt::LeftButton, start);
        m_fx->move(area, (start + end) / 2);
        m_fx->move(area, end);
        m_fx->release(area, Qt::LeftButton, end);
    } else {
        QQuickItem* graph = child(editor, QStringLiteral("compressorGraph"));
        QQuickItem* plot = child(graph, QStringLiteral("plot"));
        QQuickItem* area = child(graph, QStringLiteral("dragArea"));
        const QPointF start
            = control->mapToItem(area, QPointF(control->width() / 2, control->height() / 2));
        // Both coordinates are scaled by the plot's width. With a plot 200 wide, "0.25 0.5" is the
        // point (50, 100) and "1 -0.1" is (200, -20), above the plot at its right edge.
        const QPointF end = plot->mapToItem(
            area, QPointF(words.at(2).toDouble(), words.at(3).toDouble()) * plot->width());
        m_fx->press(area, Qt::LeftButton, start);
        m_fx->move(area, end);
        m_fx->release(area, Qt::LeftButton, end);
    }
}

void tst_OutputScreen::compressorUndoTakesBackWhatTheEditorOpenedOn_data()
{
    QTest::addColumn<bool>("isReadBeforeOpening");
    QTest::addColumn<QList<int>>("linked");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QStringList>("gestures");
    // The outputs Undo writes, in order: once for each value that differs from the backup.
    QTest::addColumn<QList<int>>("undoWrites");

    QTest::newRow("opened and closed without a change")
        << true << QList<int>() << 0 << QStringList() << QList<int>();
    QTest::newRow("opened before the values are read, closed without a change")
        << false << QList<int>() << 0 << QStringList() << QList<int>();
    // -20.5 dB is device value (-20.5 + 60) x 2 = 79, where output 1 was opened on 50.
    QTest::newRow("threshold typed")
        << true << QList<int>() << 1 << QStringList {"thresholdField type -20.5"} << QList<int> {1};
    QTest::newRow("ratio slider") << true << QList<int>() << 0
                                  << QStringList {"ratioSlider drag left"} << QList<int> {0};
    // Two values of the same output differ, so Undo writes output 2 twice.
    QTest::newRow("threshold and ratio on the graph")
        << true << QList<int>() << 2
        << QStringList {"thresholdHandle drag 0.25 0.5", "ratioHandle drag 1 -0.1"}
        << QList<int> {2, 2};
    QTest::newRow("decay") << true << QList<int>() << 0 << QStringList {"decay 7"}
                           << QList<int> {0};
    // Undo begins with the output whose editor is open and then takes the linked one, hence 2
    // before 0; the on/off switch goes in list order instead.
    QTest::newRow("linked pair, ratio typed in the second's editor")
        << true << QList<int> {0, 2} << 2 << QStringList {"ratioField type 10"}
        << QList<int> {2, 0};
    QTest::newRow("opened before the values are read, threshold typed")
        << false << QList<int>() << 0 << QStringList {"thresholdField type -20.5"}
        << QList<int> {0};
    // Output 0 differs in threshold and decay and is written twice. Output 1 followed the linked
    // slider but not the decay, which was set on output 0 alone, and is written once.
    QTest::newRow("opened before the values are read, linked pair, slider and decay")
        << false << QList<int> {0, 1} << 0 << QStringList {"thresholdSlider drag right", "decay 3"}
        << QList<int> {0, 0, 1};
}

// The compressor editor keeps what its outputs held, as read from the device, from the moment
// it is opened: Undo shows once a threshold, ratio or decay differs from it and writes each value
// that differs back. Opening, and values that arrive after the opening, write nothing.
void tst_OutputScreen::compressorUndoTakesBackWhatTheEditorOpenedOn()
{
    QFETCH(bool, isReadBeforeOpening);
    QFETCH(QList<int>, linked);
    QFETCH(int, opened);
    QFETCH(QStringList, gestures);
    QFETCH(QList<int>, undoWrites);

    // -30, -35 and -40 dB, each 2:1, as the device holds them.
    const uchar thresholds[] = {60, 50, 40};
    // Ratio, decay and the thresholds all differ from the 0, 0 and 18 of an unread output. A
    // backup taken from those would make Undo appear as soon as the reads arrive.
    const uchar ratio = 5;
    const uchar decay = 16;
    const auto readFromTheDevice = [&] {
        for (int i = 0; i < 3; ++i)
            emit model()->compressorRead(i, ratio, decay, thresholds[i], true);
    };
    QVERIFY(loadScreen());
    // The outputs hold the values of a device not yet read: ratio 0, threshold 18, decay 0.
    QCOMPARE(int(output(0)->compressionThreshold()), 18);
    if (isReadBeforeOpening) {
        readFromTheDevice();
    } else {
        // The device back, its values not read yet.
        m_fx->setModelConnected(false);
        model()->onZrqConnected();
    }
    for (int index : linked)
        outputs()->setIsLinked(index, true);
    // Created after the first reads and the linking, so it counts only what comes from opening the
    // editor onwards.
    WriteSpies writes(model());
    QList<int> compressorWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteCompressor, this,
        [&](int channel) { compressorWrites << channel; });

    QQuickItem* editor = openCompressorEditor(opened);
    QVERIFY(editor);
    QQuickItem* undo = child(editor, QStringLiteral("undoButton"));
    QVERIFY(!undo->isVisible());
    // The reads arrive with the editor already open. It must take them as its backup, so Undo
    // stays hidden when the editor stops being read-only.
    if (!isReadBeforeOpening) {
        readFromTheDevice();
        QTRY_VERIFY(!editor->property("isReadOnly").toBool());
        QVERIFY(!undo->isVisible());
    }
    QCOMPARE(writes.total(), 0);

    for (const QString& gesture : gestures)
        editCompressor(editor, gesture);
    QCOMPARE(undo->isVisible(), !undoWrites.isEmpty());
    if (!undoWrites.isEmpty()) {
        const int editWrites = writes.total();
        QVERIFY(editWrites > 0);
        // Drops the writes of the gestures, leaving only those of Undo to compare in order.
        compressorWrites.clear();
        m_fx->click(undo);
        QCOMPARE(compressorWrites, undoWrites);
        // The total over all kinds of write must grow by the same number, so Undo sends nothing
        // besides the compressor writes.
        QCOMPARE(writes.total(), editWrites + undoWrites.size());
        QVERIFY(!undo->isVisible());
    }
    // Holds for every row, with or without Undo, and for the outputs that were never touched.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(int(output(i)->compressionThreshold()), int(thresholds[i]));
        QCOMPARE(int(output(i)->compressionRatio()), int(ratio));
        QCOMPARE(int(output(i)->compressionDecay()), int(decay));
    }
    if (gestures.isEmpty())
        QCOMPARE(writes.total(), 0);
    const int writesBeforeClosing = writes.total();
    // Closing must write nothing either, whether or not something was edited. The loader is waited
    // for, so a write made while the editor is released would be counted.
    ScreenTest::closePanel(*m_fx, m_fx->item("compressorPanel"), "compressorPanelLoader");
    QTRY_VERIFY(!m_fx->object("compressorPanelLoader")->property("active").toBool());
    QCOMPARE(writes.total(), writesBeforeClosing);
}

// Each opening keeps what the outputs hold then: a change left in place when the editor closed is
// not undone by the next opening's Undo.
void tst_OutputScreen::compressorEditorKeepsWhatEachOpeningFinds()
{
    QVERIFY(loadScreen());
    emit model()->compressorRead(1, 5, 16, 60, true);
    QQuickItem* editor = openCompressorEditor(1);
    QVERIFY(editor);
    // Dragging to the left end takes the threshold from 60 to 0, which is -60 dB, and the editor
    // is closed with that change in place.
    editCompressor(editor, QStringLiteral("thresholdSlider drag left"));
    QCOMPARE(int(output(1)->compressionThreshold()), 0);
    QVERIFY(child(editor, QStringLiteral("undoButton"))->isVisible());
    ScreenTest::closePanel(*m_fx, m_fx->item("compressorPanel"), "compressorPanelLoader");
    // The old editor must be gone before the next opening, or openCompressorEditor() could return
    // it with its old backup.
    QTRY_VERIFY(!m_fx->object("compressorPanelLoader")->property("active").toBool());

    editor = openCompressorEditor(1);
    QVERIFY(editor);
    QQuickItem* undo = child(editor, QStringLiteral("undoButton"));
    QVERIFY(!undo->isVisible());
    editCompressor(editor, QStringLiteral("ratioSlider drag right"));
    QVERIFY(undo->isVisible());
    m_fx->click(undo);
    // The second backup holds ratio 5 and threshold 0. Undo brings back the ratio, while the
    // threshold stays at 0 and does not return to the 60 of the first opening.
    QCOMPARE(int(output(1)->compressionRatio()), 5);
    QCOMPARE(int(output(1)->compressionThreshold()), 0);
}

void tst_OutputScreen::heldSliderWritesNothingFromADepartureOn_data()
{
    QTest::addColumn<QString>("slider");

    QTest::newRow("a gain slider") << "gainSlider1";
    QTest::newRow("the compressor's threshold slider") << "thresholdSlider";
}

// A slider held while the cable goes and comes back, and moved on after it: nothing of the drag
// is written from the departure on, before the values are read again or after, and no other
// value changes (the other outputs' gains, the compressor's ratio and on/off: what the device
// holds). A new press edits again, beside the device's values.
void tst_OutputScreen::heldSliderWritesNothingFromADepartureOn()
{
    QFETCH(QString, slider);
    QVERIFY(loadScreen());
    const bool isGain = slider.startsWith(QLatin1String("gain"));
    // What the device holds before the departure, and after it (its ratio and on/off changed).
    const auto readDevice = [this](bool isBack) {
        // Every gain, ratio and threshold is one higher after the return, and on/off is reversed,
        // so a value left over from before the departure can be told from a fresh one.
        const int d = isBack ? 1 : 0;
        model()->updateOutputGains({quint8(30 + d), quint8(40 + d), quint8(50 + d)});
        for (int channel = 0; channel < 3; ++channel)
            emit model()->compressorRead(channel, uchar(5 + d), 0, uchar(60 + d), !isBack);
    };
    readDevice(false);
    QQuickItem* control = nullptr;
    if (isGain) {
        control = m_fx->item(slider);
    } else {
        QQuickItem* editor = openCompressorEditor(1);
        QVERIFY(editor);
        control = child(editor, slider);
    }
    QVERIFY(control);
    QQuickItem* area = child(control, QStringLiteral("sliderMouseArea"));
    QQuickItem* handle = child(control, QStringLiteral("sliderHandle"));
    // Spies on the held control itself, not on the screen's root item.
    QSignalSpy refusals(control, SIGNAL(readOnlyInteraction()));
    WriteSpies writes(model());
    QList<QList<quint8>> gainWrites;
    QList<QList<int>> compressorWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteGains, this,
        [&gainWrites](QList<quint8> gains) { gainWrites << gains; });
    connect(model(), &ZrqModel::notifyRequestToWriteCompressor, this,
        [&compressorWrites](int channel, uchar ratio, uchar decay, uchar threshold, bool isOn) {
            compressorWrites << QList<int> {channel, ratio, decay, threshold, isOn};
        });
    // Computed on each call, because the handle moves with the value. The drag below measures its
    // steps from one fixed start; the new press at the end asks again for where the handle is
    // then.
    const auto handleCentre = [area, handle] {
        return handle->mapToItem(area, QPointF(handle->width() / 2, handle->height() / 2));
    };
    const QPointF start = handleCentre();
    const auto at = [&start](qreal dx) { return start + QPointF(dx, 0); };

    m_fx->press(area, Qt::LeftButton, at(0));
    m_fx->move(area, at(15));
    // The drag must have written something before the departure, or finding no writes after it
    // would prove nothing.
    QVERIFY(writes.total() > 0);
    const int written = writes.total();

    // Gone, and the model cleared as the state machine waits for the device.
    m_fx->setModelConnected(false);
    model()->clear();
    // The departure itself ends the hold and gives one refusal. The later moves of the same press
    // add none, as the second check of this count shows.
    QCOMPARE(refusals.count(), 1);
    m_fx->move(area, at(25));
    // Back, its values not read yet.
    model()->onZrqConnected();
    m_fx->move(area, at(35));
    readDevice(true);
    m_fx->move(area, at(45));
    m_fx->release(area, Qt::LeftButton, at(45));
    // Covers all three moves after the departure: with no device, with the device back but unread,
    // and with its values read.
    QCOMPARE(writes.total(), written);
    QCOMPARE(refusals.count(), 1);
    QCOMPARE(int(output(0)->gain()), 31);
    QCOMPARE(int(output(1)->gain()), 41);
    QCOMPARE(int(output(2)->gain()), 51);
    QCOMPARE(int(output(1)->compressionRatio()), 6);
    QCOMPARE(int(output(1)->compressionThreshold()), 61);
    QCOMPARE(output(1)->isCustomCompressionEnabled(), false);

    const QPointF again = handleCentre();
    m_fx->press(area, Qt::LeftButton, again);
    m_fx->move(area, again + QPointF(15, 0));
    m_fx->release(area, Qt::LeftButton, again + QPointF(15, 0));
    QVERIFY(writes.total() > written);
    if (isGain) {
        // Gains are written for all outputs together, so the neighbours must carry 31 and 51, the
        // values read after the return, not 30 and 50.
        QCOMPARE(gainWrites.last().at(0), quint8(31));
        QCOMPARE(gainWrites.last().at(2), quint8(51));
    } else {
        // The entries are output, ratio, decay, threshold and on/off. The threshold is what the
        // drag changes, so the check is on the ratio of 6 and the "off" read after the return.
        const QList<int> last = compressorWrites.last();
        QCOMPARE(last.at(0), 1);
        QCOMPARE(last.at(1), 6);
        QCOMPARE(last.at(4), 0);
    }
}

void tst_OutputScreen::heldControlLetsReadsInOnceItsEditorCloses_data()
{
    QTest::addColumn<QString>("control");

    QTest::newRow("the threshold slider") << "thresholdSlider";
    QTest::newRow("the ratio slider") << "ratioSlider";
    QTest::newRow("the graph's threshold handle") << "thresholdHandle";
}

// The compressor editor closed by Escape while the user holds one of its controls, released once
// the editor is gone: the output's compressor follows the device's reads again.
void tst_OutputScreen::heldControlLetsReadsInOnceItsEditorCloses()
{
    QFETCH(QString, control);
    QVERIFY(loadScreen());
    emit model()->compressorRead(1, 5, 0, 60, true);
    QQuickItem* editor = openCompressorEditor(1);
    QVERIFY(editor);
    // Escape reaches the editor only while it has the focus, so the test waits for that before it
    // presses anything.
    QTRY_VERIFY(editor->hasActiveFocus());
    QQuickItem* held = child(editor, control);
    QVERIFY(held);
    // A slider is held by its inner handle. The graph's threshold handle has no such child and is
    // pressed directly.
    if (QQuickItem* sliderHandle = child(held, QStringLiteral("sliderHandle")))
        held = sliderHandle;
    const QPointF at = held->mapToScene(QPointF(held->width() / 2, held->height() / 2));
    WriteSpies writes(model());

    // Pressed and released through the root item at a scene position taken beforehand, because the
    // held control is destroyed with the editor before the release comes.
    m_fx->press(m_fx->root(), Qt::LeftButton, m_fx->root()->mapFromScene(at));
    // The press alone marks the output as being edited, and reads are held back while that lasts.
    // If the mark outlived the editor, the read at the end would not get through.
    QVERIFY(output(1)->isEditingCompressor());
    m_fx->key(Qt::Key_Escape);
    QCOMPARE(model()->activeScreen(), QStringLiteral("output"));
    QObject* loader = m_fx->object(QStringLiteral("compressorPanelLoader"));
    QTRY_VERIFY(!loader->property("active").toBool());
    m_fx->release(m_fx->root(), Qt::LeftButton, m_fx->root()->mapFromScene(at));

    QVERIFY(!output(1)->isEditingCompressor());
    // Ratio 7 and threshold 40 differ from the 5 and 60 held so far, so they can only come from
    // this read.
    emit model()->compressorRead(1, 7, 0, 40, true);
    QCOMPARE(int(output(1)->compressionThreshold()), 40);
    QCOMPARE(int(output(1)->compressionRatio()), 7);
    // The control was held but never moved, so neither the press, the closing nor the late release
    // may write.
    QCOMPARE(writes.total(), 0);
}

// Supplies main(), which creates the application object and runs the class. The .moc file has to
// be included below because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(tst_OutputScreen)
#include "tst_outputscreen.moc"
