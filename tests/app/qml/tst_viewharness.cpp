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

private:
    // Outlives the fixture, which cleanup destroys.
    QObject m_stub;
};

void tst_ViewHarness::viewReadsEveryContextProperty()
{
    m_fx->setDevicePixelRatio(2);
    m_fx->setIsFirstUse(true);
    QVERIFY2(m_fx->loadSource(kEveryProperty), qPrintable(m_fx->errors().join('\n')));
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling")));

    QCOMPARE(m_fx->root()->size(), QSizeF(960, 640));
    QCOMPARE(m_fx->eval("stateText").toString(), QStringLiteral("Polling"));
    QVERIFY(m_fx->eval("speakerDbPublished").toBool());
    QVERIFY(m_fx->eval("securityToolPublished").toBool());
    QVERIFY(m_fx->eval("testerIsNull").toBool());
    QVERIFY(!m_fx->eval("uploaderState").toString().isEmpty());
    QVERIFY(m_fx->eval("firmwareDbPublished").toBool());
    QCOMPARE(m_fx->eval("font").toString(), QStringLiteral("Segoe UI"));
    QVERIFY(m_fx->eval("firstUse").toBool());
    QCOMPARE(m_fx->eval("dirPath").toString(), QCoreApplication::applicationDirPath());

    m_fx->click(m_fx->item("area"));
    QCOMPARE(m_fx->eval("clicks").toInt(), 1);

    QVERIFY(ViewFixture::hasContent(m_fx->grab()));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("polling")));
}

void tst_ViewHarness::qmlWarningIsRecorded()
{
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
    m_fx->publish(QStringLiteral("firmwareUpdater"), QVariant::fromValue<QObject*>(&m_stub));
    QVERIFY(m_fx->loadSource("import QtQuick 2.10\n"
                             "Item { property string name: firmwareUpdater.objectName }",
        QSize(10, 10)));
    QCOMPARE(m_fx->eval("name").toString(), QStringLiteral("stub uploader"));
    QVERIFY(m_fx->eval("zrq !== null").toBool());
}

QTEST_MAIN(tst_ViewHarness)
#include "tst_viewharness.moc"
