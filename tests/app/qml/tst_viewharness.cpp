/*
 * Tests the view fixture itself with small QML sources written in the test instead of the
 * program's screens. Ratios, flags and stubs are set on the fixture first, then loadSource builds
 * the scene, and the checks read it back through eval, the recorded warnings or the layout walk.
 * The layout test is driven by a table whose rows each give the items of a scene and a part of the
 * fault they should cause.
 */
#include "ViewFixture.h"

#include "ZrqModel.h"

#include <QQuickItem>
#include <QtTest>

namespace {

// Reads every context property the program publishes.
const QByteArray kEveryProperty = R"(
import QtQuick 2.10
Rectangle {
    width: 480 * devicePixelRatio; height: 320 * devicePixelRatio
    color: "#303030"
    property string stateText: zrq.state
    property bool speakerDbPublished: speakerDb !== null
    property bool securityToolPublished: securityTool !== null
    property bool testerIsNull: protocolTester === null
    property string uploaderState: firmwareUpdater.state
    property bool firmwareDbPublished: firmwareDb !== null
    property string font: applicationFont
    property bool firstUse: isFirstUse
    property string dirPath: applicationDirPath
    property int clicks: 0
    Text {
        anchors.centerIn: parent
        font.family: applicationFont
        font.pixelSize: 20 * devicePixelRatio
        color: "white"
        text: "State: " + zrq.state + ", uploader: " + firmwareUpdater.state
    }
    MouseArea { objectName: "area"; anchors.fill: parent; onClicked: parent.clicks++ }
}
)";

} // namespace

class tst_ViewHarness : public ViewTestBase
{
    Q_OBJECT

private slots:
    void viewReadsEveryContextProperty();
    void qmlWarningIsRecorded();
    void stubReplacesOnePublishedObject();
    void layoutWalkFindsCoveredNoticesAndSmallTexts_data();
    void layoutWalkFindsCoveredNoticesAndSmallTexts();

private:
    // Outlives the fixture, which cleanup destroys.
    QObject m_stub;
};

void tst_ViewHarness::viewReadsEveryContextProperty()
{
    // Both settings come before the load, because the scene's bindings read them as it is created.
    m_fx->setDevicePixelRatio(2);
    m_fx->setIsFirstUse(true);
    QVERIFY2(m_fx->loadSource(kEveryProperty), qPrintable(m_fx->errors().join('\n')));
    // The state changes while the device side runs, so stateText is compared only after the wait.
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling")));

    // The root multiplies its size by the ratio: 480 x 2 = 960 and 320 x 2 = 640.
    QCOMPARE(m_fx->root()->size(), QSizeF(960, 640));
    QCOMPARE(m_fx->eval("stateText").toString(), QStringLiteral("Polling"));
    QVERIFY(m_fx->eval("speakerDbPublished").toBool());
    QVERIFY(m_fx->eval("securityToolPublished").toBool());
    // The name must be published and hold null. Reading an unpublished name throws in the binding,
    // which would leave the property at its default, false.
    QVERIFY(m_fx->eval("testerIsNull").toBool());
    QVERIFY(!m_fx->eval("uploaderState").toString().isEmpty());
    QVERIFY(m_fx->eval("firmwareDbPublished").toBool());
    QCOMPARE(m_fx->eval("font").toString(), QStringLiteral("Segoe UI"));
    QVERIFY(m_fx->eval("firstUse").toBool());
    QCOMPARE(m_fx->eval("dirPath").toString(), QCoreApplication::applicationDirPath());

    // The mouse area fills the root and its handler adds to the root's counter, so a count of
    // exactly 1 shows that the click arrived once.
    m_fx->click(m_fx->item("area"));
    QCOMPARE(m_fx->eval("clicks").toInt(), 1);

    QVERIFY(ViewFixture::hasContent(m_fx->grab()));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("polling")));
}

void tst_ViewHarness::qmlWarningIsRecorded()
{
    // A binding that throws does not stop a component from loading. The load therefore succeeds,
    // and the fault is visible only as a warning.
    QVERIFY(m_fx->loadSource("import QtQuick 2.10\n"
                             "Item { width: 10; height: 10; property int n: undefinedName.length }",
        QSize(10, 10)));
    const QStringList warnings = takeQmlWarnings();
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains("undefinedName"), qPrintable(warnings.first()));
}

void tst_ViewHarness::stubReplacesOnePublishedObject()
{
    m_stub.setObjectName(QStringLiteral("stub uploader"));
    // Replaces the object before the scene exists, so the name binding already finds the stub at
    // its first evaluation.
    m_fx->publish(QStringLiteral("firmwareUpdater"), QVariant::fromValue<QObject*>(&m_stub));
    QVERIFY(m_fx->loadSource("import QtQuick 2.10\n"
                             "Item { property string name: firmwareUpdater.objectName }",
        QSize(10, 10)));
    QCOMPARE(m_fx->eval("name").toString(), QStringLiteral("stub uploader"));
    // Publishing one name has to leave the others in place.
    QVERIFY(m_fx->eval("zrq !== null").toBool());
}

void tst_ViewHarness::layoutWalkFindsCoveredNoticesAndSmallTexts_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QString>("fault"); // a part of the one fault expected, none when empty

    // The notice covers x 20 to 220 and y 20 to 60, the control x 60 to 100 and y 30 to 70, so
    // they share an area of 40 x 30. Siblings are painted in the order of declaration, which lets
    // the rows choose the upper one by the order in which they join the two texts.
    const QByteArray notice = "Popup { objectName: \"notice\"; x: 20; y: 20; width: 200; "
                              "height: 40; opacity: 0.8; popupText: \"Notice\" }\n";
    const QByteArray control = "Rectangle { objectName: \"control\"; x: 60; y: 30; width: 40; "
                               "height: 40; color: \"red\" }\n";
    QTest::newRow("a control drawn over a notice")
        << notice + control << "control at (60, 30, 40 x 40) is drawn over the notice notice";
    // Cutting the last two characters, the closing brace and the line break, leaves room to add z:
    // 1. The control then paints above the notice although it is declared first.
    QTest::newRow("a control raised over a notice declared after it")
        << control.left(control.size() - 2) + "; z: 1 }\n" + notice << "is drawn over the notice";
    QTest::newRow("a notice over a control") << control + notice << QString();
    // The replacement is made on a copy, since QByteArray::replace changes the array it is called
    // on. At opacity 0 the notice is not visible, so nothing can cover it.
    QTest::newRow("a hidden notice under a control")
        << QByteArray(notice).replace("opacity: 0.8", "opacity: 0") + control << QString();
    // The smallest text at devicePixelRatio 0.8 is 12 pixels, whose capitals stand 9 pixels high
    // in the tests' font; those of 11 pixels, 8.
    QTest::newRow("a small font") << QByteArray("Text { text: \"Small\"; font.pixelSize: 11 }\n")
                                  << "has capitals 8.0 px high, lower than 9.0 px";
    QTest::newRow("the smallest font")
        << QByteArray("Text { text: \"Smallest\"; font.pixelSize: 12 }\n") << QString();
    QTest::newRow("a small typed text")
        << QByteArray("TextInput { text: \"Typed\"; font.pixelSize: 11 }\n")
        << "has capitals 8.0 px high";
    // The font size alone would pass, but 22 pixels at scale 0.5 appear as 11, so the walk must
    // count the scale of the ancestors.
    QTest::newRow("a scaled parent")
        << QByteArray("Item { width: 100; height: 40; scale: 0.5\n"
                      "    Text { text: \"Scaled\"; font.pixelSize: 22 } }\n")
        << "has capitals 8.0 px high";
    // Turning by 60 degrees about the vertical axis halves the width (cos 60 = 0.5) and hardly
    // changes the height, so a walk that looked at heights alone would miss it.
    QTest::newRow("a text turned away")
        << QByteArray("Text { x: 100; text: \"Turned\"; font.pixelSize: 16\n"
                      "    transform: Rotation { axis { x: 0; y: 1; z: 0 } angle: 60 } }\n")
        << "lower than 9.0 px";
    // Text.Fit shrinks the font to suit a box 6 pixels high, so the declared 20 pixels say nothing
    // about the drawn size. The row leaves the exact height out of the expected text.
    QTest::newRow("a text fitted to a small box")
        << QByteArray("Text { width: 30; height: 6; text: \"Fitted text\"; font.pixelSize: 20;\n"
                      "    fontSizeMode: Text.Fit; minimumPixelSize: 1 }\n")
        << "lower than 9.0 px";
}

void tst_ViewHarness::layoutWalkFindsCoveredNoticesAndSmallTexts()
{
    QFETCH(QByteArray, items);
    QFETCH(QString, fault);

    // The limit for small texts depends on this ratio, and the pixel sizes in the table are chosen
    // for 0.8.
    m_fx->setDevicePixelRatio(0.8);
    QVERIFY2(m_fx->loadSource("import QtQuick 2.10\nimport \"Controls\"\n"
                              "Item {\n    width: 400; height: 300\n"
                              + items + "}\n"),
        qPrintable(m_fx->errors().join('\n')));
    // Only the notice's own check: siblings may lie on a notice.
    const QStringList faults = m_fx->layoutFaults(nullptr, {QStringLiteral("notice")});
    if (fault.isEmpty()) {
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    } else {
        // Exactly one fault is allowed, so a scene that also triggers a second one fails even if
        // the expected text is found.
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults.first().contains(fault), qPrintable(faults.first()));
    }
}

QTEST_MAIN(tst_ViewHarness)
#include "tst_viewharness.moc"
