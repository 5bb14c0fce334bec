/*
 * Checks the QML buttons by loading small scenes from text, sending mouse actions through the
 * shared fixture m_fx and reading back properties or counters kept on the scene's root. Items are
 * found by objectName, so those names in the scenes and the lookups must stay in step.
 * Table-driven tests cover press, release and picture variants, while the others walk one scene
 * through a fixed sequence in which each step starts from the state the previous one left.
 */
#include "ViewFixture.h"

#include <QQuickItem>
#include <QtTest>

namespace {

// One common button in a larger scene, so that a release can land outside it.
QByteArray commonButtonScene(bool isPushButton)
{
    // The flag is pasted between two raw strings as a QML literal. Both button fields start at -1,
    // which is no Qt mouse button value, so an untouched field shows that its handler never ran.
    // In the handlers, button is the signal's argument and parent is the root item.
    return QByteArray(R"(
import QtQuick 2.10
import "Buttons"
Item {
    width: 300; height: 200
    property int clicks: 0
    property int presses: 0
    property int clickedWith: -1
    property int pressedWith: -1
    RVCommonButton {
        objectName: "button"
        x: 100; y: 80; width: 100; height: 40
        text: "Go"
        isPushButton: )")
        + (isPushButton ? "true" : "false") + R"(
        onClicked: { parent.clicks++; parent.clickedWith = button }
        onPressed: { parent.presses++; parent.pressedWith = button }
    }
}
)";
}

// QTest compares a plain string like this with the whole message, so it must match the QML text
// exactly.
const char* const kIgnoredRelease = "RVCommonButton: ignoring mouse release";

} // namespace

// QTest runs the private slots in order of declaration. A slot ending in _data fills the table for
// the slot it is named after, which then runs once per row.
class tst_BasicButtons : public ViewTestBase
{
    Q_OBJECT

private slots:
    void commonButtonClick_data();
    void commonButtonClick();
    void latchingButtonFollowsItsBoundState();
    void commonButtonLooks();
    void pictureButtonLooks_data();
    void pictureButtonLooks();
    void hideButtonTogglesAndIconButtonCanRefuseClicks();
};

void tst_BasicButtons::commonButtonClick_data()
{
    QTest::addColumn<bool>("isPushButton");
    QTest::addColumn<int>("mouseButtonValue");
    QTest::addColumn<bool>("releaseInside");
    QTest::addColumn<bool>("activatedAfter");

    QTest::newRow("push, left") << true << int(Qt::LeftButton) << true << false;
    QTest::newRow("push, right") << true << int(Qt::RightButton) << true << false;
    QTest::newRow("push, released outside") << true << int(Qt::LeftButton) << false << false;
    // A latching button starts unactivated, so one full click leaves it true. Released outside, it
    // must stay false, just as a push button is false after any of its rows.
    QTest::newRow("latching, left") << false << int(Qt::LeftButton) << true << true;
    QTest::newRow("latching, right") << false << int(Qt::RightButton) << true << true;
    QTest::newRow("latching, released outside") << false << int(Qt::RightButton) << false << false;
}

// Press and release are sent separately so that the state in between can be checked: the press is
// already reported and the button highlighted before it is known whether a click will follow.
void tst_BasicButtons::commonButtonClick()
{
    QFETCH(bool, isPushButton);
    QFETCH(int, mouseButtonValue);
    const auto mouseButton = Qt::MouseButton(mouseButtonValue);
    QFETCH(bool, releaseInside);
    QFETCH(bool, activatedAfter);

    QVERIFY2(
        m_fx->loadSource(commonButtonScene(isPushButton)), qPrintable(m_fx->errors().join('\n')));
    QQuickItem* button = m_fx->item("button");
    QVERIFY(button);

    m_fx->press(button, mouseButton);
    QCOMPARE(m_fx->eval("presses").toInt(), 1);
    QCOMPARE(m_fx->eval("pressedWith").toInt(), int(mouseButton));
    QVERIFY(button->property("isHighlighted").toBool());

    // Announced before the release because the message is logged during it. QTest also fails the
    // test if an announced message never comes, so this proves that the release was refused.
    if (!releaseInside)
        QTest::ignoreMessage(QtDebugMsg, kIgnoredRelease);
    // Points are relative to the item. The button is 100 wide, so x = 150 lies 50 to the right of
    // its edge, yet still inside the 300 wide scene.
    m_fx->release(button, mouseButton, releaseInside ? QPointF() : QPointF(150, 20));

    QVERIFY(!button->property("isHighlighted").toBool());
    QCOMPARE(m_fx->eval("clicks").toInt(), releaseInside ? 1 : 0);
    QCOMPARE(m_fx->eval("clickedWith").toInt(), releaseInside ? int(mouseButton) : -1);
    QCOMPARE(button->property("isActivated").toBool(), activatedAfter);
}

void tst_BasicButtons::latchingButtonFollowsItsBoundState()
{
    QVERIFY(m_fx->loadSource(commonButtonScene(false)));
    QQuickItem* button = m_fx->item("button");

    m_fx->click(button);
    QVERIFY(button->property("isActivated").toBool());
    m_fx->click(button);
    QVERIFY(!button->property("isActivated").toBool());

    // The bound state wins whenever it changes, also after clicks broke the initial binding.
    button->setProperty("setActivated", true);
    QVERIFY(button->property("isActivated").toBool());
    m_fx->click(button);
    QVERIFY(!button->property("isActivated").toBool());
    // setActivated was last written as true, and a QML property signals a change only when its
    // value differs. Going through false makes the second write a real change that the button can
    // follow.
    button->setProperty("setActivated", false);
    button->setProperty("setActivated", true);
    QVERIFY(button->property("isActivated").toBool());
}

// Gives the four states four different colours, so the background alone tells which state wins.
// The order matters: hover, then press, then release with the pointer still over the button.
void tst_BasicButtons::commonButtonLooks()
{
    QVERIFY(m_fx->loadSource(R"(
import QtQuick 2.10
import "Buttons"
Item {
    width: 300; height: 100
    RVCommonButton {
        objectName: "button"; x: 20; y: 20; width: 120; height: 40
        text: "Latch"; isPushButton: false
        rvColorBkgdIdle: "#000010"; rvColorBkgdActivated: "#000020"
        rvColorBkgdHovered: "#000030"; rvColorBkgdHighlighted: "#000040"
    }
    RVCommonButton {
        objectName: "checkBox"; x: 160; y: 20; width: 120; height: 40
        isCheckBox: true; icon: "qrc:/images/checkIcon.svg"
    }
})"));
    QQuickItem* button = m_fx->item("button");
    QQuickItem* background = button->findChild<QQuickItem*>("buttonBackground");
    QVERIFY(background);
    // Reads the colour anew at each call, which lets QTRY_VERIFY poll it until the hover has taken
    // effect.
    auto backgroundIs = [&](const char* colour) {
        return background->property("color").value<QColor>() == QColor(colour);
    };

    QVERIFY(backgroundIs("#000010"));
    m_fx->move(button, QPointF(10, 10));
    QTRY_VERIFY(backgroundIs("#000030"));
    m_fx->press(button);
    QVERIFY(backgroundIs("#000040"));
    m_fx->release(button);
    // Activated shows while the pointer still hovers.
    QVERIFY(backgroundIs("#000020"));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("activated")));

    // A check box latches even though it is a push button by default, and shows its mark only
    // while checked.
    QQuickItem* checkBox = m_fx->item("checkBox");
    // Searched under the check box and not in the whole scene, so that an icon of the same name in
    // the other button cannot be picked up.
    QQuickItem* mark = checkBox->findChild<QQuickItem*>("buttonIcon");
    QVERIFY(mark);
    QVERIFY(!mark->isVisible());
    m_fx->click(checkBox);
    QVERIFY(checkBox->property("isActivated").toBool());
    QVERIFY(mark->isVisible());
}

// Crosses nine buttons with three looks into 27 rows. The picture name plus suffix serves as both
// row name and expected file, for example btn_lock_hover. The BackButton without properties
// expects the left arrow, which pins down its default direction.
void tst_BasicButtons::pictureButtonLooks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QString>("picture");

    struct Button
    {
        const char* type;
        const char* properties;
        const char* picture;
    };
    const Button buttons[] = {
        {"BackButton", "direction: \"up\"", "back_icon_up"},
        {"BackButton", "direction: \"down\"", "back_icon_down"},
        {"BackButton", "", "back_icon_left"},
        {"BackButton", "direction: \"right\"", "back_icon_right"},
        {"PatchButton", "", "btn_patch"},
        {"OutputSettingsButton", "", "btn_output_settings"},
        {"SettingsButton", "", "btnSettings"},
        {"LockButton", "", "btn_lock"},
        {"HideButton", "", "btnHide"},
    };
    for (const Button& button : buttons) {
        for (const char* look : {"", "_hover", "_pressed"}) {
            QTest::addRow("%s%s", button.picture, look)
                << button.type << button.properties << QString(button.picture) + look;
        }
    }
}

// The suffix of the expected picture also selects the mouse action, so a new look needs both a
// suffix in the table and a branch here.
void tst_BasicButtons::pictureButtonLooks()
{
    QFETCH(QString, type);
    QFETCH(QString, properties);
    QFETCH(QString, picture);

    const QString scene = QStringLiteral("import QtQuick 2.10\nimport \"Buttons\"\n"
                                         "Item { width: 200; height: 200\n"
                                         "%1 { objectName: \"button\"; x: 100; y: 100; %2 } }")
                              .arg(type, properties);
    QVERIFY2(m_fx->loadSource(scene.toUtf8()), qPrintable(m_fx->errors().join('\n')));
    QQuickItem* button = m_fx->item("button");
    // The scene sets no size, so this is the button's own default.
    QCOMPARE(button->size(), QSizeF(60, 60));
    QQuickItem* icon = button->findChild<QQuickItem*>("buttonIcon");
    QVERIFY(icon);

    // Takes the pointer to (50, 50) in the scene, outside the button at (100, 100), so that a
    // position left by an earlier row cannot pass for hovering.
    m_fx->move(button, QPointF(-50, -50));
    if (picture.endsWith("_hover"))
        m_fx->move(button, QPointF(30, 30));
    else if (picture.endsWith("_pressed"))
        m_fx->press(button);

    // The source is awaited before the status. The other way round, Ready could still belong to
    // the picture shown before.
    QTRY_COMPARE(
        icon->property("source").toUrl(), QUrl(QStringLiteral("qrc:/images/%1.svg").arg(picture)));
    QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready: the picture exists
    // Ends the press, so no mouse button is still held down when the next row loads its scene.
    if (picture.endsWith("_pressed"))
        m_fx->release(button);
}

void tst_BasicButtons::hideButtonTogglesAndIconButtonCanRefuseClicks()
{
    QVERIFY(m_fx->loadSource(R"(
import QtQuick 2.10
import "Buttons"
Item {
    width: 200; height: 100
    property int iconClicks: 0
    HideButton { objectName: "hide"; x: 0; y: 0 }
    IconButton {
        objectName: "icon"; x: 100; y: 0
        iconSource: "qrc:/images/help.svg"; clickEnabled: false
        onClicked: parent.iconClicks++
    }
})"));
    QQuickItem* hide = m_fx->item("hide");
    m_fx->click(hide);
    QVERIFY(hide->property("checked").toBool());
    m_fx->click(hide);
    QVERIFY(!hide->property("checked").toBool());

    QQuickItem* icon = m_fx->item("icon");
    m_fx->click(icon);
    QCOMPARE(m_fx->eval("iconClicks").toInt(), 0);
    // The same click is repeated with clicks enabled. Without this, the zero above could merely
    // mean that the click missed the button.
    icon->setProperty("clickEnabled", true);
    m_fx->click(icon);
    QCOMPARE(m_fx->eval("iconClicks").toInt(), 1);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("buttons")));
}

QTEST_MAIN(tst_BasicButtons)
#include "tst_basicbuttons.moc"
