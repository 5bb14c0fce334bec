#include "screentestsupport.h"

#include "RVEq.h"
#include "ZrqPreProcItem.h"
#include "ZrqPreProcListModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using ScreenTest::child;
using ScreenTest::deviceNameOfType;
using ScreenTest::WriteSpies;

namespace {

const QString kInputScreen = QStringLiteral("qrc:/Views/ApplicationView/InputPatchScreen.qml");
// High enough for the six inputs to be in view without scrolling.
const QSize kTallView(480, 1000);
// The editor reads its three value lists under the sanitizers.
constexpr int kEqListsTimeoutMs = 240000;

} // namespace

class tst_InputPatchScreen : public ViewTestBase
{
    Q_OBJECT

private slots:
    void patchBulletTogglesOneInput();
    void digitalSourceByDeviceType();
    void eqSwitchLinkedAndUnlinked();
    void linkEqAndTheLinkageChoice_data();
    void linkEqAndTheLinkageChoice();
    void linkAgainAfterACopyAsksNothing_data();
    void linkAgainAfterACopyAsksNothing();
    void linkEqWaitsForBothEqsReadAfterAReturn_data();
    void linkEqWaitsForBothEqsReadAfterAReturn();
    void linkageChoiceOpenAcrossAReturnWaitsForTheRead_data();
    void linkageChoiceOpenAcrossAReturnWaitsForTheRead();
    void editingControlsRefuseWhileReadOnly_data();
    void editingControlsRefuseWhileReadOnly();
    void eqThumbnailOpensTheEditorAndKeysLeave();
    void eqEditorIsLaidOutOnceBeforeItShows();
    void screenshots();

private:
    bool loadScreen(int deviceType = 1, QSize size = kTallView)
    {
        if (!ScreenTest::loadScreen(*m_fx, kInputScreen, deviceType, size, {}))
            return false;
        // The thumbnails come from loaders in the background; a frame drawn after that has laid
        // them out (rows place their items only then), so that clicks find them.
        return QTest::qWaitFor([this] {
            return m_fx->item(QStringLiteral("eqThumbnail0"))
                && m_fx->item(QStringLiteral("eqThumbnail1"));
        }) && !m_fx->grab().isNull();
    }
    ZrqModel* model() const { return m_fx->model(); }
    ZrqPreProcListModel* preProcs() const
    {
        return qobject_cast<ZrqPreProcListModel*>(model()->preProcList());
    }
    ZrqPreProcItem* preProc(int index) const { return model()->getPreProc(index); }
    QQuickItem* eqSwitch(int channel) const
    {
        return child(m_fx->item(QStringLiteral("eqThumbnail%1").arg(channel)),
            QStringLiteral("eqThumbnailSwitch"));
    }
    // Channel 0 gets a band that channel 1 does not have.
    void makeTheEqsDiffer() { preProcs()->addBand(0, 60, 42, 20); }
    // The device gone and back: no group read since, the EQs kept as they were.
    void departAndReturn()
    {
        model()->onZrqDisconnected();
        model()->clear();
        model()->onZrqConnected();
    }
    // A channel's EQ read as the model holds it (a reply without bands leaves the rows).
    void readEq(int channel)
    {
        emit model()->eqRead(channel, preProc(channel)->eq()->isEnabled(), {});
    }
};

void tst_InputPatchScreen::patchBulletTogglesOneInput()
{
    QVERIFY(loadScreen());
    QList<QPair<int, int>> writes;
    QList<bool> flagsAtWrites;
    connect(model(), &ZrqModel::notifyRequestToWritePreProcessingPatch, this,
        [&](int channel, uchar patch) {
            writes << qMakePair(channel, int(patch));
            flagsAtWrites << preProc(channel)->isEditingPatch();
        });

    const struct
    {
        int channel;
        int input;
        int expectedPatch;
    } clicks[] = {{0, 0, 1}, {0, 5, 33}, {1, 2, 4}, {0, 0, 32}, {1, 2, 0}};
    for (const auto& click : clicks) {
        QQuickItem* bullet
            = m_fx->item(QStringLiteral("patchBullet%1_%2").arg(click.channel).arg(click.input));
        QVERIFY(bullet);
        m_fx->click(bullet);
        QCOMPARE(int(preProc(click.channel)->inputPatchValue()), click.expectedPatch);
        QCOMPARE(writes.last(), qMakePair(click.channel, click.expectedPatch));
        QTRY_COMPARE(bullet->property("color").value<QColor>(),
            QColor((click.expectedPatch >> click.input) & 1 ? "#A8A8A8" : "#223e4c"));
    }
    QCOMPARE(writes.size(), 5);
    QVERIFY(!flagsAtWrites.contains(false));
    QVERIFY(!preProc(0)->isEditingPatch());
    QVERIFY(!preProc(1)->isEditingPatch());
}

void tst_InputPatchScreen::digitalSourceByDeviceType()
{
    QVERIFY(loadScreen(0));
    QQuickItem* row = m_fx->item("digitalSourceRow");
    QQuickItem* source = m_fx->item("digitalSourceSwitch");
    // An unknown type (the device gone) keeps the row of the last type known in its place.
    const QList<QPair<int, bool>> types {
        {0, false}, {1, true}, {2, false}, {3, true}, {255, true}, {0, false}, {255, false}};
    for (const auto& type : types) {
        model()->updateDeviceName(deviceNameOfType(type.first));
        QCOMPARE(row->isVisible(), type.second);
    }
    model()->updateDeviceName(deviceNameOfType(3));
    model()->updateDigitalMux(0);
    QCOMPARE(source->property("currentIndex").toInt(), 0);
    QCOMPARE(child(source, "choice0")->childItems().first()->property("text").toString(),
        QStringLiteral("Dante"));

    QList<int> writes;
    QList<bool> flagsAtWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteDigitalMux, this, [&](uchar mux) {
        writes << mux;
        flagsAtWrites << model()->isEditingDigitalMux();
    });
    m_fx->click(child(source, QStringLiteral("choice1")));
    QCOMPARE(model()->digitalMux(), 1);
    QCOMPARE(writes, QList<int> {1});
    QCOMPARE(flagsAtWrites, QList<bool> {true});
    QVERIFY(!model()->isEditingDigitalMux());
    // The current choice again writes nothing; the device's value is followed.
    m_fx->click(child(source, QStringLiteral("choice1")));
    QCOMPARE(writes.size(), 1);
    model()->updateDigitalMux(0);
    QCOMPARE(source->property("currentIndex").toInt(), 0);
    m_fx->click(child(source, QStringLiteral("choice1")));
    QCOMPARE(writes, (QList<int> {1, 1}));
}

void tst_InputPatchScreen::eqSwitchLinkedAndUnlinked()
{
    QVERIFY(loadScreen());
    QList<int> writes;
    QList<bool> flagsAtWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteEq, this,
        [&](int channel, bool, QList<ZrqEqBand*>) {
            writes << channel;
            flagsAtWrites << preProc(channel)->eq()->isEditing();
        });
    RVEq* left = preProc(0)->eq();
    RVEq* right = preProc(1)->eq();
    const bool wasEnabled = left->isEnabled();
    QCOMPARE(right->isEnabled(), wasEnabled);

    m_fx->click(eqSwitch(0));
    QCOMPARE(left->isEnabled(), !wasEnabled);
    QCOMPARE(right->isEnabled(), wasEnabled);
    QCOMPARE(m_fx->item("eqThumbnail0")->property("isOn").toBool(), !wasEnabled);
    m_fx->click(eqSwitch(0));
    QCOMPARE(left->isEnabled(), wasEnabled);
    QCOMPARE(writes, (QList<int> {0, 0}));

    // Linked (equal EQs: no choice asked): the other channel takes the same state, between its
    // own editing flags.
    m_fx->click(m_fx->item("eqLinkButton"));
    QVERIFY(preProcs()->isEqLinked());
    QVERIFY(!m_fx->item("linkageChoice")->isVisible());
    writes.clear();
    m_fx->click(eqSwitch(1));
    QCOMPARE(right->isEnabled(), !wasEnabled);
    QCOMPARE(left->isEnabled(), !wasEnabled);
    QCOMPARE(writes, (QList<int> {1, 0}));
    QVERIFY(!flagsAtWrites.contains(false));
    QVERIFY(!left->isEditing());
    QVERIFY(!right->isEditing());
    QCOMPARE(m_fx->item("eqThumbnail0")->property("isOn").toBool(), !wasEnabled);
}

void tst_InputPatchScreen::linkEqAndTheLinkageChoice_data()
{
    QTest::addColumn<bool>("differ");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("expectedLinked");
    // The channel whose EQ is written, -1 for none.
    QTest::addColumn<int>("writtenChannel");

    QTest::newRow("equal EQs: no choice") << false << "" << true << -1;
    QTest::newRow("copy left to right") << true << "copyLeftToRight" << true << 1;
    QTest::newRow("copy right to left") << true << "copyRightToLeft" << true << 0;
    QTest::newRow("cancel: no link") << true << "cancelEqLink" << false << -1;
}

void tst_InputPatchScreen::linkEqAndTheLinkageChoice()
{
    QFETCH(bool, differ);
    QFETCH(QString, choice);
    QFETCH(bool, expectedLinked);
    QFETCH(int, writtenChannel);

    QVERIFY(loadScreen());
    // What the user copied in the EQ editor, an EQ that neither channel has.
    preProcs()->addBand(1, 100, 30, 10);
    preProcs()->copyChannelEq(1);
    preProc(1)->eq()->removeAllBands();
    const RVEq copied(*preProcs()->channelEqCopy());
    QSignalSpy copyChanges(preProcs(), &ZrqPreProcListModel::hasEqCopyChanged);
    if (differ)
        makeTheEqsDiffer();
    QList<int> writes;
    QList<bool> flagsAtWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteEq, this,
        [&](int channel, bool, QList<ZrqEqBand*>) {
            writes << channel;
            flagsAtWrites << preProc(channel)->eq()->isEditing();
        });
    QQuickItem* linkButton = m_fx->item("eqLinkButton");
    QQuickItem* linkageChoice = m_fx->item("linkageChoice");
    QCOMPARE(
        child(linkButton, "buttonText")->property("text").toString(), QStringLiteral("Link Eq"));

    m_fx->click(linkButton);
    QCOMPARE(linkageChoice->isVisible(), differ);
    // Two different EQs are linked only once the question is answered: till then the button,
    // its picture and the model say they are not.
    QCOMPARE(preProcs()->isEqLinked(), !differ);
    if (differ) {
        QCOMPARE(child(linkButton, "buttonText")->property("text").toString(),
            QStringLiteral("Link Eq"));
        QCOMPARE(m_fx->item("eqLinkIcon")->opacity(), 0.0);
        const RVEq expected(differ && choice == QLatin1String("copyRightToLeft")
                ? *preProc(1)->eq()
                : *preProc(0)->eq());
        m_fx->click(m_fx->item(choice));
        QVERIFY(!linkageChoice->isVisible());
        if (choice != QLatin1String("cancelEqLink")) {
            QVERIFY(preProcs()->hasSameEq());
            QVERIFY(*preProc(0)->eq() == expected);
        } else {
            QVERIFY(!preProcs()->hasSameEq());
        }
    }
    QCOMPARE(preProcs()->isEqLinked(), expectedLinked);
    QCOMPARE(child(linkButton, "buttonText")->property("text").toString(),
        expectedLinked ? QStringLiteral("Unlink Eq") : QStringLiteral("Link Eq"));
    QTRY_COMPARE(m_fx->item("eqLinkIcon")->opacity(), expectedLinked ? 1.0 : 0.0);
    QCOMPARE(writes.isEmpty(), writtenChannel < 0);
    for (int channel : qAsConst(writes))
        QCOMPARE(channel, writtenChannel);
    QVERIFY(!flagsAtWrites.contains(false));
    QVERIFY(!preProc(0)->eq()->isEditing());
    QVERIFY(!preProc(1)->eq()->isEditing());
    // The editor's copy buffer is as the user left it.
    QCOMPARE(copyChanges.count(), 0);
    QVERIFY(*preProcs()->channelEqCopy() == copied);
}

void tst_InputPatchScreen::linkAgainAfterACopyAsksNothing_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("source");

    QTest::newRow("copy left to right") << "copyLeftToRight" << 0;
    QTest::newRow("copy right to left") << "copyRightToLeft" << 1;
}

// The copy the linkage choice makes leaves the two EQs the same, also from an EQ with an empty row
// between its bands: unlinked and linked again, they are linked at once.
void tst_InputPatchScreen::linkAgainAfterACopyAsksNothing()
{
    QFETCH(QString, choice);
    QFETCH(int, source);

    QVERIFY(loadScreen());
    for (int frequency : {20, 60, 100})
        preProcs()->addBand(source, frequency, 30, 10);
    preProc(source)->eq()->removeBand(1);
    preProcs()->addBand(1 - source, 40, 42, 20);
    QQuickItem* linkButton = m_fx->item("eqLinkButton");
    QQuickItem* linkageChoice = m_fx->item("linkageChoice");

    m_fx->click(linkButton);
    QVERIFY(linkageChoice->isVisible());
    m_fx->click(m_fx->item(choice));
    QVERIFY(preProcs()->isEqLinked());
    QVERIFY(preProcs()->hasSameEq());
    m_fx->click(linkButton);
    QVERIFY(!preProcs()->isEqLinked());

    m_fx->click(linkButton);
    QVERIFY(!linkageChoice->isVisible());
    QVERIFY(preProcs()->isEqLinked());
    QCOMPARE(
        child(linkButton, "buttonText")->property("text").toString(), QStringLiteral("Unlink Eq"));
}

void tst_InputPatchScreen::linkEqWaitsForBothEqsReadAfterAReturn_data()
{
    QTest::addColumn<bool>("differ");

    QTest::newRow("equal EQs") << false;
    QTest::newRow("different EQs") << true;
}

// After a return the EQs shown are those kept from before it, which may only look alike: "Link
// Eq" refuses as the EQ editor does until both are read.
void tst_InputPatchScreen::linkEqWaitsForBothEqsReadAfterAReturn()
{
    QFETCH(bool, differ);

    QVERIFY(loadScreen());
    if (differ)
        makeTheEqsDiffer();
    departAndReturn();
    QSignalSpy refusals(m_fx->root(), SIGNAL(readOnlyInteraction()));
    WriteSpies writes(model());
    QQuickItem* linkButton = m_fx->item("eqLinkButton");
    QQuickItem* linkageChoice = m_fx->item("linkageChoice");

    // Before any read, then with one EQ read.
    for (int channel : {0, 1}) {
        m_fx->click(linkButton);
        QCOMPARE(refusals.count(), channel + 1);
        QVERIFY(!preProcs()->isEqLinked());
        QVERIFY(!linkageChoice->isVisible());
        QCOMPARE(child(linkButton, "buttonText")->property("text").toString(),
            QStringLiteral("Link Eq"));
        readEq(channel);
    }
    m_fx->click(linkButton);
    QCOMPARE(refusals.count(), 2);
    QCOMPARE(linkageChoice->isVisible(), differ);
    QCOMPARE(preProcs()->isEqLinked(), !differ);
    QCOMPARE(writes.total(), 0);
}

void tst_InputPatchScreen::linkageChoiceOpenAcrossAReturnWaitsForTheRead_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("target");

    QTest::newRow("copy left to right") << "copyLeftToRight" << 1;
    QTest::newRow("copy right to left") << "copyRightToLeft" << 0;
}

// The choice stays open across a departure; a copy asked before both EQs are read again would
// write an EQ kept from before it, and is refused until then.
void tst_InputPatchScreen::linkageChoiceOpenAcrossAReturnWaitsForTheRead()
{
    QFETCH(QString, choice);
    QFETCH(int, target);

    QVERIFY(loadScreen());
    makeTheEqsDiffer();
    QQuickItem* linkageChoice = m_fx->item("linkageChoice");
    m_fx->click(m_fx->item("eqLinkButton"));
    QVERIFY(linkageChoice->isVisible());
    departAndReturn();
    QSignalSpy refusals(m_fx->root(), SIGNAL(readOnlyInteraction()));
    WriteSpies writes(model());
    QList<int> eqWrites;
    connect(model(), &ZrqModel::notifyRequestToWriteEq, this,
        [&](int channel, bool, QList<ZrqEqBand*>) { eqWrites << channel; });

    m_fx->click(m_fx->item(choice));
    QCOMPARE(refusals.count(), 1);
    QCOMPARE(writes.total(), 0);
    QVERIFY(linkageChoice->isVisible());
    QVERIFY(!preProcs()->isEqLinked());
    QVERIFY(!preProcs()->hasSameEq());

    readEq(0);
    readEq(1);
    m_fx->click(m_fx->item(choice));
    QCOMPARE(refusals.count(), 1);
    QCOMPARE(eqWrites, QList<int> {target});
    QCOMPARE(writes.total(), 1);
    QVERIFY(!linkageChoice->isVisible());
    QVERIFY(preProcs()->isEqLinked());
    QVERIFY(preProcs()->hasSameEq());
}

void tst_InputPatchScreen::editingControlsRefuseWhileReadOnly_data()
{
    QTest::addColumn<QString>("cause");

    QTest::newRow("locked") << "locked";
    QTest::newRow("hardware mode") << "hardware mode";
    QTest::newRow("no device") << "no device";
}

void tst_InputPatchScreen::editingControlsRefuseWhileReadOnly()
{
    QFETCH(QString, cause);

    QVERIFY(loadScreen(3));
    makeTheEqsDiffer();
    model()->updateDigitalMux(1);
    if (cause == QLatin1String("locked"))
        model()->updateSecurityStatus(QStringLiteral("locked"));
    else if (cause == QLatin1String("hardware mode"))
        model()->updateIsHwMode(true);
    else
        model()->onZrqDisconnected();
    QSignalSpy refusals(m_fx->root(), SIGNAL(readOnlyInteraction()));
    WriteSpies writes(model());
    const bool wasEnabled = preProc(0)->eq()->isEnabled();

    m_fx->click(m_fx->item("patchBullet0_3"));
    QCOMPARE(refusals.count(), 1);
    m_fx->click(child(m_fx->item("digitalSourceSwitch"), QStringLiteral("choice0")));
    QCOMPARE(refusals.count(), 2);
    m_fx->click(eqSwitch(0));
    QCOMPARE(refusals.count(), 3);
    // Linking writes nothing: it waits only for the EQs to be read, which a device gone are
    // not. Copying an EQ over the other would write, and is refused.
    m_fx->click(m_fx->item("eqLinkButton"));
    if (cause == QLatin1String("no device")) {
        QCOMPARE(refusals.count(), 4);
    } else {
        QVERIFY(m_fx->item("linkageChoice")->isVisible());
        m_fx->click(m_fx->item("copyLeftToRight"));
        QCOMPARE(refusals.count(), 4);
        QVERIFY(m_fx->item("linkageChoice")->isVisible());
        m_fx->click(m_fx->item("cancelEqLink"));
    }
    QVERIFY(!m_fx->item("linkageChoice")->isVisible());
    QVERIFY(!preProcs()->isEqLinked());

    QCOMPARE(refusals.count(), 4);
    QCOMPARE(writes.total(), 0);
    QCOMPARE(int(preProc(0)->inputPatchValue()), 0);
    QCOMPARE(model()->digitalMux(), 1);
    QCOMPARE(m_fx->item("digitalSourceSwitch")->property("currentIndex").toInt(), 1);
    QCOMPARE(preProc(0)->eq()->isEnabled(), wasEnabled);
    QVERIFY(!preProcs()->hasSameEq());
}

void tst_InputPatchScreen::eqThumbnailOpensTheEditorAndKeysLeave()
{
    QVERIFY(loadScreen());
    WriteSpies writes(model());
    QSignalSpy back(m_fx->root(), SIGNAL(backButtonClicked()));

    model()->setActiveScreen(QStringLiteral("input"));
    QTRY_VERIFY(m_fx->root()->hasActiveFocus());
    m_fx->key(Qt::Key_Escape);
    m_fx->key(Qt::Key_Backspace);
    QCOMPARE(back.count(), 2);

    // Away from the switch in the thumbnail's lower right corner.
    m_fx->click(m_fx->item("eqThumbnail1"), Qt::LeftButton, QPointF(10, 10));
    QVERIFY(preProc(1)->isSelected());
    QVERIFY(!preProc(0)->isSelected());
    QCOMPARE(model()->activeScreen(), QStringLiteral("eq"));
    QQuickItem* panel = m_fx->item("eqPanel");
    QTRY_COMPARE(panel->opacity(), 1.0);
    QObject* loader = m_fx->object("eqPanelLoader");
    QVERIFY(loader->property("active").toBool());
    QTRY_VERIFY(loader->property("status").toInt() != 2);
    if (auto* editor = loader->property("item").value<QObject*>())
        QCOMPARE(editor->property("currentChannelIndex").toInt(), 1);
    // Keys belong to the editor now: a back key closes it, and only it.
    QTRY_VERIFY(!m_fx->root()->hasActiveFocus());
    m_fx->key(Qt::Key_Backspace);
    QCOMPARE(back.count(), 2);
    QVERIFY(!panel->property("isOpen").toBool());
    QCOMPARE(model()->activeScreen(), QStringLiteral("input"));
    QTRY_VERIFY(!panel->isVisible());
    QTRY_VERIFY(!loader->property("active").toBool());
    QCOMPARE(writes.total(), 0);

    m_fx->click(m_fx->item("inputBackButton"));
    QCOMPARE(back.count(), 3);
}

void tst_InputPatchScreen::eqEditorIsLaidOutOnceBeforeItShows()
{
    // The program's default window (640 x 480 at the smallest scale): the editor is high enough
    // for the full band bar.
    m_fx->setDevicePixelRatio(0.8);
    QVERIFY(loadScreen(1, QSize(640, 427)));
    // Crossover bands, for the "XOver" toggle.
    model()->updateSpeakerPreset(QStringLiteral("XX0"), QStringLiteral("AS0"));
    model()->updateSpeakerMode(1, 0, 1);
    model()->setActiveScreen(QStringLiteral("input"));
    QObject* loader = m_fx->object("eqPanelLoader");
    auto* loaderItem = qobject_cast<QQuickItem*>(loader);
    QVERIFY(loaderItem);
    m_fx->eval(QStringLiteral("openEq(0)"));
    // The editor as soon as it shows; it must be usable then.
    const auto editor = [loader] { return loader->property("item").value<QQuickItem*>(); };
    QTRY_VERIFY_WITH_TIMEOUT(
        loaderItem->isVisible() && editor() && editor()->isVisible(), kEqListsTimeoutMs);
    // Its frame may already be drawn, and a window draws only what changed: ask for one.
    QSignalSpy frames(m_fx->view(), &QQuickWindow::frameSwapped);
    m_fx->view()->update();
    QVERIFY(frames.wait());

    // The first frame: the editor has its size and its lists, the bar its place.
    QVERIFY(editor()->property("listsReady").toBool());
    QCOMPARE(editor()->size(), m_fx->root()->size());
    QQuickItem* bar = m_fx->item("eqBottomBar");
    QQuickItem* plot = m_fx->item("eqControl");
    QQuickItem* add = m_fx->item("eqAddButton");
    QVERIFY(add->isVisible());
    const auto sceneRect
        = [](QQuickItem* item) { return item->mapRectToScene(QRectF(QPointF(), item->size())); };
    const QRectF barAtFirst = sceneRect(bar);
    const QRectF plotAtFirst = sceneRect(plot);
    const QRectF addAtFirst = sceneRect(add);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("eqEditorFirstFrame")));
    m_fx->click(add);
    QCOMPARE(preProc(0)->eq()->usedBandCount(), 1);

    // Nothing moves afterwards: the bar used to slide up about a second after the editor
    // showed. Waiting is the point here.
    QTest::qWait(2000);
    QCOMPARE(sceneRect(bar), barAtFirst);
    QCOMPARE(sceneRect(plot), plotAtFirst);
    QCOMPARE(sceneRect(add), addAtFirst);

    // "XOver" shows and hides the crossover regions, and the plot keeps its height.
    QQuickItem* toggle = m_fx->item("eqCrossOverToggle");
    QTRY_VERIFY(toggle->isVisible());
    m_fx->click(toggle);
    QTRY_VERIFY(!m_fx->item("eqCrossOverLayer")->isVisible());
    QCOMPARE(sceneRect(plot), plotAtFirst);
    m_fx->click(toggle);
    QTRY_COMPARE(m_fx->item("eqCrossOverLayer")->opacity(), 1.0);
    QCOMPARE(sceneRect(plot), plotAtFirst);
    QCOMPARE(sceneRect(bar), barAtFirst);
}

void tst_InputPatchScreen::screenshots()
{
    m_fx->setDevicePixelRatio(2);
    QVERIFY(ScreenTest::startWithoutDevice(*m_fx));
    // Bands before the thumbnails are drawn.
    preProcs()->addBand(0, 40, 48, 20);
    preProcs()->addBand(0, 90, 28, 14);
    preProcs()->copyChannelEq(0);
    preProcs()->pasteChannelEq(1);
    preProcs()->toggleLinkEq();
    QVERIFY(loadScreen(0, QSize(960, 640)));
    model()->updateInputMeters({200, 180, 90, 60, 0, 30});
    preProc(0)->updateInputPatch(3);
    preProc(1)->updateInputPatch(3 << 2);
    QTRY_COMPARE(
        m_fx->item("patchBullet0_1")->property("color").value<QColor>(), QColor("#A8A8A8"));
    QTRY_VERIFY(m_fx->item("inputMeter0")->property("litCount").toInt() > 0);
    QTRY_VERIFY(m_fx->eval("curveLevels.length", m_fx->item("eqThumbnail0")).toInt() > 0);
    QTRY_VERIFY(m_fx->eval("curveLevels.length", m_fx->item("eqThumbnail1")).toInt() > 0);
    for (int deviceType : {0, 3}) {
        model()->updateDeviceName(deviceNameOfType(deviceType));
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("type%1").arg(deviceType)));
    }
    makeTheEqsDiffer();
    preProcs()->toggleLinkEq();
    m_fx->click(m_fx->item("eqLinkButton"));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("linkageChoice")));
}

QTEST_MAIN(tst_InputPatchScreen)
#include "tst_inputpatchscreen.moc"
