/*
 * Exercises the pin pad, notices, two-way switch, scroll bars and swipe area in QML scenes, acting
 * through the fixture m_fx and reading results from item properties and from counters or strings
 * on the scene's root. Several tests are about time: they start a clock before the action and
 * check how long a fade or a notice lasted. Where a change is animated the tests poll for the end
 * state, and where it must be immediate they compare at once, so swapping the two kinds of check
 * changes what is tested.
 */
#include "ViewFixture.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QtTest>

namespace {

const QByteArray kPinPadScene = R"(
import QtQuick 2.10
import "Controls"
Item {
    width: 400; height: 400
    property int entered: 0
    PinPad { objectName: "pad"; anchors.fill: parent; onPinEntered: parent.entered++ }
}
)";

// The three notices are stacked without overlapping, at y 10, 70 and 130 with a height of 50, so a
// click reaches just the one meant. The first and the last leave autoHide at its default.
const QByteArray kNoticeScene = R"(
import QtQuick 2.10
import "Controls"
Item {
    width: 480; height: 320
    property int downloads: 0
    property int discards: 0
    Popup { objectName: "notice"; y: 10; width: 400; height: 50; popupText: "Device is locked" }
    Popup {
        objectName: "stickyNotice"; y: 70; width: 400; height: 50
        popupText: "Stays"; autoHide: false
    }
    PopupDownload {
        objectName: "downloadNotice"; y: 130; width: 480; height: 50
        popupText: "ORVI Quil 2.12 available"
        onDownloadButtonClicked: downloads++
        onDiscardButtonClicked: discards++
    }
}
)";

// The bullets drawn in the pad's row.
QList<QQuickItem*> bullets(ViewFixture& fx)
{
    // Collected afresh at each call, since bullets come and go with the digits. The name filter
    // skips other children of the row; a Repeater, for instance, is itself an item there.
    QList<QQuickItem*> found;
    for (QQuickItem* item : fx.item(QStringLiteral("pinBullets"))->childItems()) {
        if (item->objectName() == QLatin1String("pinBullet"))
            found << item;
    }
    return found;
}

} // namespace

class tst_BasicControls : public ViewTestBase
{
    Q_OBJECT

private slots:
    void pinPadKeys_data();
    void pinPadKeys();
    void pinBulletLightsAndDims();
    void noticeHidesItselfOnlyWithAutoHide();
    void clickOnNoticeHidesIt_data();
    void clickOnNoticeHidesIt();
    void downloadNoticeButtons_data();
    void downloadNoticeButtons();
    void labeledSwitchChoice_data();
    void labeledSwitchChoice();
    void scrollBarsFollowTheContent();
    void swipeDirection_data();
    void swipeDirection();
};

// The keys are endings of object names: "Back" stands for the item pinKeyBack. The last column
// counts how often the pad reported a finished code.
void tst_BasicControls::pinPadKeys_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<int>("entered");

    QTest::newRow("digits") << QStringList {"1", "2", "3"} << "123" << 0;
    QTest::newRow("more than six digits")
        << QStringList {"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"} << "9876543210" << 0;
    QTest::newRow("X removes the last digit") << QStringList {"4", "5", "Back"} << "4" << 0;
    QTest::newRow("X down to empty") << QStringList {"4", "Back"} << "" << 0;
    QTest::newRow("check mark reports the code") << QStringList {"0", "7", "Enter"} << "07" << 1;
}

// Clicks through one row's keys on a fresh pad. Back and Enter are hidden while the pin is empty
// and must have become visible by the time a row clicks them, which is why visibility is checked
// before each click.
void tst_BasicControls::pinPadKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, pin);
    QFETCH(int, entered);

    QVERIFY2(m_fx->loadSource(kPinPadScene), qPrintable(m_fx->errors().join('\n')));
    QQuickItem* pad = m_fx->item("pad");
    QCOMPARE(m_fx->item("pinTitle")->property("text").toString(), QStringLiteral("Enter Pin"));
    QQuickItem* back = m_fx->item("pinKeyBack");
    QQuickItem* enter = m_fx->item("pinKeyEnter");
    QVERIFY(back && enter);
    QVERIFY(!back->isVisible());
    QVERIFY(!enter->isVisible());

    for (const QString& key : keys) {
        QQuickItem* keyItem = m_fx->item("pinKey" + key);
        QVERIFY2(keyItem && keyItem->isVisible(), qPrintable(key));
        m_fx->click(keyItem);
    }

    QCOMPARE(pad->property("pin").toString(), pin);
    QCOMPARE(m_fx->eval("entered").toInt(), entered);
    // Enter does not clear the code: after 0, 7, Enter the pin is still "07" and both keys stay
    // visible.
    QCOMPARE(back->isVisible(), !pin.isEmpty());
    QCOMPARE(enter->isVisible(), !pin.isEmpty());
    // Polled because a removed digit's bullet lingers. After 4, 5, Back the pin has one digit
    // while two bullets may still be drawn.
    QTRY_COMPARE(bullets(*m_fx).size(), pin.size());
    if (pin.size() > 6) {
        // Waits for the newest bullet to light up fully, so that the screenshot does not catch it
        // halfway.
        QTRY_COMPARE(bullets(*m_fx).last()->opacity(), 1.0);
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("ten-digits")));
    }
}

// Follows a single bullet through its life. The lower time bounds fail if it appears or goes
// without its animation; a slow machine only lengthens the measured time and so cannot break them.
void tst_BasicControls::pinBulletLightsAndDims()
{
    QVERIFY(m_fx->loadSource(kPinPadScene));
    QQuickItem* pad = m_fx->item("pad");

    QElapsedTimer clock;
    // Started before the click, so the time the click itself takes counts too and the measured
    // span is never shorter than the fade.
    clock.start();
    m_fx->click(m_fx->item("pinKey5"));
    QCOMPARE(bullets(*m_fx).size(), 1);
    QQuickItem* bullet = bullets(*m_fx).first();
    // Must be checked right after the click, while the bullet is still fading in.
    QVERIFY(bullet->opacity() < 1);
    QTRY_COMPARE(bullet->opacity(), 1.0);
    QVERIFY2(clock.elapsed() >= 240, qPrintable(QString::number(clock.elapsed())));

    clock.restart();
    m_fx->click(m_fx->item("pinKeyBack"));
    QCOMPARE(pad->property("pin").toString(), QString());
    // The bullet stays lit a moment after its digit went, then dims and goes.
    QCOMPARE(bullets(*m_fx).size(), 1);
    QCOMPARE(bullet->opacity(), 1.0);
    QTRY_COMPARE(bullets(*m_fx).size(), 0);
    QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
}

// Shows all three notices together, so when the first has gone, the other two have been up just as
// long and their staying means something.
void tst_BasicControls::noticeHidesItselfOnlyWithAutoHide()
{
    QVERIFY2(m_fx->loadSource(kNoticeScene), qPrintable(m_fx->errors().join('\n')));
    QQuickItem* notice = m_fx->item("notice");
    QQuickItem* sticky = m_fx->item("stickyNotice");
    QQuickItem* download = m_fx->item("downloadNotice");
    QVERIFY(!notice->isVisible());

    QElapsedTimer clock;
    clock.start();
    for (QQuickItem* item : {notice, sticky, download})
        QMetaObject::invokeMethod(item, "show");
    QTRY_VERIFY(notice->isVisible());
    QTRY_COMPARE(notice->opacity(), 0.8);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("shown")));

    // The default limit of QTRY_VERIFY is 5000 ms, less than the 5400 ms the notice must at least
    // last, so a longer one is given.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 10000);
    const qint64 shownFor = clock.elapsed();
    // Measured from before the call to show until the notice is invisible, so any fading is
    // included in the span.
    QVERIFY2(shownFor >= 5400 && shownFor < 8000, qPrintable(QString::number(shownFor)));
    QVERIFY(sticky->isVisible());
    QVERIFY(download->isVisible());
    QCOMPARE(download->opacity(), 0.8);
}

void tst_BasicControls::clickOnNoticeHidesIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("hiding itself") << "notice";
    QTest::newRow("staying") << "stickyNotice";
}

void tst_BasicControls::clickOnNoticeHidesIt()
{
    QFETCH(QString, name);

    QVERIFY(m_fx->loadSource(kNoticeScene));
    QQuickItem* notice = m_fx->item(name);
    QMetaObject::invokeMethod(notice, "show");
    QTRY_COMPARE(notice->opacity(), 0.8);
    m_fx->click(notice);
    // One second is far below the 5400 ms after which a notice may hide itself, so going this fast
    // must come from the click.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 1000);

    // Shown again after a click, it is whole again.
    QMetaObject::invokeMethod(notice, "show");
    QTRY_COMPARE(notice->opacity(), 0.8);
}

void tst_BasicControls::downloadNoticeButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("downloads");
    QTest::addColumn<int>("discards");

    QTest::newRow("Download") << "downloadButton" << 1 << 0;
    QTest::newRow("Discard") << "discardButton" << 0 << 1;
}

void tst_BasicControls::downloadNoticeButtons()
{
    QFETCH(QString, button);
    QFETCH(int, downloads);
    QFETCH(int, discards);

    QVERIFY(m_fx->loadSource(kNoticeScene));
    QQuickItem* notice = m_fx->item("downloadNotice");
    QMetaObject::invokeMethod(notice, "show");
    QTRY_COMPARE(notice->opacity(), 0.8);
    QQuickItem* buttonItem = m_fx->item(button);
    // With the notice 480 wide, each button takes 120.
    QCOMPARE(buttonItem->width(), notice->width() / 4);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("shown"), notice));

    // A click on its text does not close it.
    m_fx->click(notice, Qt::LeftButton, QPointF(40, 25));
    // A fixed wait, since polling for 0.8 would succeed at once. It gives a wrongly started fade
    // time to show in the opacity.
    QTest::qWait(400);
    QCOMPARE(notice->opacity(), 0.8);

    m_fx->click(buttonItem);
    QCOMPARE(m_fx->eval("downloads").toInt(), downloads);
    QCOMPARE(m_fx->eval("discards").toInt(), discards);
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 1000);
}

// Choice 0 is current at the start. Clicking it again reports nothing, and a read-only switch
// keeps it while counting one refusal.
void tst_BasicControls::labeledSwitchChoice_data()
{
    QTest::addColumn<bool>("isReadOnly");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<QString>("choicesReported");
    QTest::addColumn<int>("refusals");

    QTest::newRow("the other choice") << false << 1 << 1 << "1" << 0;
    QTest::newRow("the current choice") << false << 0 << 0 << "" << 0;
    QTest::newRow("read-only") << true << 1 << 0 << "" << 1;
}

void tst_BasicControls::labeledSwitchChoice()
{
    QFETCH(bool, isReadOnly);
    QFETCH(int, clicked);
    QFETCH(int, currentAfter);
    QFETCH(QString, choicesReported);
    QFETCH(int, refusals);

    // Reported indexes are appended to a string, so a choice reported twice would read "11" and
    // fail, where a plain number would hide the repeat.
    QVERIFY(m_fx->loadSource(QByteArray(R"(
import QtQuick 2.10
import "Controls"
Item {
    width: 200; height: 60
    property string reported: ""
    property int refusals: 0
    LabeledSwitch {
        objectName: "switch"; width: 200; height: 40
        model: ListModel { ListElement { name: "Abs" } ListElement { name: "Rel" } }
        isReadOnly: )")
        + (isReadOnly ? "true" : "false") + R"(
        onChoiceClicked: parent.reported += index
        onReadOnlyInteraction: parent.refusals++
    }
})"));
    QQuickItem* labeledSwitch = m_fx->item("switch");
    QQuickItem* choice = m_fx->item(QStringLiteral("choice%1").arg(clicked));
    QVERIFY(choice);
    // Two choices share the width of 200 equally.
    QCOMPARE(choice->width(), 100.0);

    m_fx->click(choice);
    QCOMPARE(labeledSwitch->property("currentIndex").toInt(), currentAfter);
    QCOMPARE(m_fx->eval("reported").toString(), choicesReported);
    QCOMPARE(m_fx->eval("refusals").toInt(), refusals);
    const QColor selected = labeledSwitch->property("selectedColor").value<QColor>();
    // The colours must agree with currentIndex. As there are just two choices, 1 - currentAfter is
    // the index of the other one.
    QCOMPARE(
        m_fx->item(QStringLiteral("choice%1").arg(currentAfter))->property("color").value<QColor>(),
        selected);
    QVERIFY(m_fx->item(QStringLiteral("choice%1").arg(1 - currentAfter))
                ->property("color")
                .value<QColor>()
        != selected);
}

// Handles scale with the visible share of the content: 100 of 200 gives a height of 50 in a track
// of 100, and 100 of 400 gives a width of 25. Content of 50 in a view of 100 needs no scrolling,
// so that bar is hidden.
void tst_BasicControls::scrollBarsFollowTheContent()
{
    QVERIFY(m_fx->loadSource(R"(
import QtQuick 2.10
import "Controls"
Item {
    width: 200; height: 200
    Flickable {
        id: flick; objectName: "flick"; width: 100; height: 100
        contentWidth: 400; contentHeight: 200
    }
    ScrollBar { objectName: "vertical"; x: 100; height: 100; flickable: flick }
    ScrollBarHorizontal { objectName: "horizontal"; y: 100; width: 100; flickable: flick }
    Flickable { id: small; width: 100; height: 100; contentHeight: 50 }
    ScrollBar { objectName: "unneeded"; x: 150; height: 100; flickable: small }
})"));
    QQuickItem* flick = m_fx->item("flick");
    // Both bars name their handle alike, so each is searched for under its own bar.
    QQuickItem* vertical = m_fx->item("vertical")->findChild<QQuickItem*>("scrollHandle");
    QQuickItem* horizontal = m_fx->item("horizontal")->findChild<QQuickItem*>("scrollHandle");
    QVERIFY(m_fx->item("vertical")->isVisible());
    QVERIFY(!m_fx->item("unneeded")->isVisible());
    QCOMPARE(vertical->height(), 50.0);
    QCOMPARE(horizontal->width(), 25.0);
    QCOMPARE(vertical->y(), 0.0);

    // These are the furthest regular positions, content size less view size. The handles then sit
    // at 100 / 200 * 100 = 50 and 300 / 400 * 100 = 75, touching the end of their tracks.
    flick->setProperty("contentY", 100);
    flick->setProperty("contentX", 300);
    QCOMPARE(vertical->y(), 50.0);
    QCOMPARE(horizontal->x(), 75.0);

    // Pulled past its end, the handle stays in its track.
    flick->setProperty("contentY", 150);
    // Unclamped, 150 / 200 * 100 would put the handle at 75, and with its height of 50 it would
    // stick out of the track by 25.
    QCOMPARE(vertical->y(), 50.0);
}

// All swipes start at (100, 100) and drift a little across their direction: left moves by (-80,
// 5), up by (10, -90). The larger part must decide, and a move of (20, 10) is no swipe at all.
void tst_BasicControls::swipeDirection_data()
{
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QString>("swipes");

    QTest::newRow("left") << QPointF(20, 105) << "L";
    QTest::newRow("right") << QPointF(180, 90) << "R";
    QTest::newRow("up") << QPointF(110, 10) << "U";
    QTest::newRow("down") << QPointF(90, 190) << "D";
    QTest::newRow("too short") << QPointF(120, 110) << "";
}

// The area is the root of its scene, so its swipes string can be read directly. Letters are
// appended, which exposes a swipe reported twice or in two directions.
void tst_BasicControls::swipeDirection()
{
    QFETCH(QPointF, to);
    QFETCH(QString, swipes);

    QVERIFY(m_fx->loadSource(R"(
import QtQuick 2.10
import "Controls"
SwipeArea {
    objectName: "area"; width: 200; height: 200
    property string swipes: ""
    onSwipeLeft: swipes += "L"; onSwipeRight: swipes += "R"
    onSwipeUp: swipes += "U"; onSwipeDown: swipes += "D"
})"));
    QQuickItem* area = m_fx->item("area");
    m_fx->press(area, Qt::LeftButton, QPointF(100, 100));
    // The pointer is moved before the release, so the area sees a drag and not just a release at
    // another place.
    m_fx->move(area, to);
    m_fx->release(area, Qt::LeftButton, to);
    QCOMPARE(m_fx->eval("swipes").toString(), swipes);
}

QTEST_MAIN(tst_BasicControls)
#include "tst_basiccontrols.moc"
