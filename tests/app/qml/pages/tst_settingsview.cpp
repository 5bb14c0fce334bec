#include "PageHost.h"
#include "RVQuilConstants.h"
#include "UrlRecorder.h"
#include "ViewFixture.h"
#include "ZrqModel.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kRows {"securityRow", "tutorialRow", "helpRow", "testRow", "firmwareRow",
    "updateCheckRow", "logsRow", "devModeRow"};
// What a click on each developer row reaches.
const QStringList kDeveloperControls {
    "testRowButton", "firmwareRowButton", "logsRowSwitch", "devModeRowSwitch"};

} // namespace

class tst_SettingsView : public ViewTestBase
{
    Q_OBJECT

private slots:
    void rowsFollowDeveloperMode_data();
    void rowsFollowDeveloperMode();
    void hiddenRowsTakeNoClick();
    void securityRowNamesTheLockAction();
    void switchInvertsItsModelValue_data();
    void switchInvertsItsModelValue();
    void rowOpensItsPage_data();
    void rowOpensItsPage();
    void tutorialRowRestartsTheTutorial();
    void helpOpensTheUserGuideBesideTheProgram_data();
    void helpOpensTheUserGuideBesideTheProgram();
    void helpSaysWhenTheUserGuideIsMissing_data();
    void helpSaysWhenTheUserGuideIsMissing();
    void backLeavesThePage_data();
    void backLeavesThePage();

private:
    void openPage(bool developerMode, const QSize& size = QSize());
    QStringList visibleRows() const;
    // Scrolls the rows as far as they go, the last rows in view.
    void scrollToEnd();
    int depth() const { return m_fx->eval("stack.depth").toInt(); }
    QString currentPage() const { return m_fx->eval("stack.currentItem.objectName").toString(); }
};

void tst_SettingsView::openPage(bool developerMode, const QSize& size)
{
    m_fx->startDevice(false);
    m_fx->model()->setDevModeEnabled(developerMode);
    m_fx->model()->setActiveScreen(QStringLiteral("settings"));
    QVERIFY2(m_fx->loadSource(pageHostSource("qrc:/Views/SettingsView.qml"), size),
        qPrintable(m_fx->errors().join('\n')));
    QVERIFY(m_fx->item("settingsView"));
    QVERIFY(waitForFrame(m_fx->view()));
}

QStringList tst_SettingsView::visibleRows() const
{
    QStringList rows;
    for (const QString& name : kRows) {
        QQuickItem* row = m_fx->item(name);
        // As the user sees it.
        if (row && row->isVisible() && row->opacity() > 0)
            rows << name;
    }
    return rows;
}

void tst_SettingsView::scrollToEnd()
{
    QQuickItem* flickable = m_fx->item("settingsFlickable");
    const qreal end = flickable->property("contentHeight").toReal() - flickable->height();
    flickable->setProperty("contentY", qMax<qreal>(0, end));
}

void tst_SettingsView::rowsFollowDeveloperMode_data()
{
    QTest::addColumn<bool>("developerMode");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("off") << false
                         << QStringList {"securityRow", "tutorialRow", "helpRow", "updateCheckRow"};
    QTest::newRow("on") << true << kRows;
}

void tst_SettingsView::rowsFollowDeveloperMode()
{
    QFETCH(bool, developerMode);
    QFETCH(QStringList, rows);

    openPage(developerMode);
    QCOMPARE(visibleRows(), rows);
    QVERIFY(m_fx->saveScreenshot(developerMode ? "developer" : "user"));
    scrollToEnd();
    QVERIFY(m_fx->saveScreenshot(developerMode ? "developer-end" : "user-end"));
}

void tst_SettingsView::hiddenRowsTakeNoClick()
{
    // Tall enough for every row at once: nothing scrolls when the rows go.
    openPage(true, QSize(480, 480));
    QList<QPoint> points;
    for (const QString& name : kDeveloperControls) {
        QQuickItem* target = m_fx->item(name);
        QVERIFY(target && target->isVisible());
        points << m_fx->scenePoint(target);
    }

    // The "Dev mode" switch hides the developer rows once they have faded out.
    m_fx->click(m_fx->item("devModeRowSwitch"));
    QVERIFY(!m_fx->model()->devModeEnabled());
    QTRY_COMPARE(
        visibleRows(), (QStringList {"securityRow", "tutorialRow", "helpRow", "updateCheckRow"}));

    const bool logEnabled = m_fx->model()->logEnabled();
    const bool autoUpdateEnabled = m_fx->model()->autoUpdateEnabled();
    for (const QPoint& point : qAsConst(points))
        QTest::mouseClick(m_fx->view(), Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(depth(), 2);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("settings"));
    QVERIFY(!m_fx->model()->devModeEnabled());
    QCOMPARE(m_fx->model()->logEnabled(), logEnabled);
    QCOMPARE(m_fx->model()->autoUpdateEnabled(), autoUpdateEnabled);
}

void tst_SettingsView::securityRowNamesTheLockAction()
{
    m_fx->startDevice(false);
    QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    QVERIFY(m_fx->loadSource(pageHostSource("qrc:/Views/SettingsView.qml")));
    QQuickItem* button = m_fx->item("securityRowButton");
    QCOMPARE(button->property("text").toString(), QStringLiteral("Lock device"));
    m_fx->model()->updateSecurityStatus(QStringLiteral("locked"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Unlock device"));
    m_fx->model()->updateSecurityStatus(QStringLiteral("unlocked"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("Lock device"));
}

void tst_SettingsView::switchInvertsItsModelValue_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QByteArray>("property");

    QTest::newRow("update check") << "updateCheckRow" << QByteArray("autoUpdateEnabled");
    QTest::newRow("logs") << "logsRow" << QByteArray("logEnabled");
    QTest::newRow("dev mode") << "devModeRow" << QByteArray("devModeEnabled");
}

void tst_SettingsView::switchInvertsItsModelValue()
{
    QFETCH(QString, row);
    QFETCH(QByteArray, property);

    openPage(true);
    scrollToEnd();
    ZrqModel* model = m_fx->model();
    QQuickItem* rowItem = m_fx->item(row);
    const bool before = model->property(property).toBool();
    QCOMPARE(rowItem->property("switchOn").toBool(), before);

    m_fx->click(m_fx->item(row + "Switch"));
    QCOMPARE(model->property(property).toBool(), !before);
    QCOMPARE(rowItem->property("switchOn").toBool(), !before);
    model->setProperty(property, before);
}

void tst_SettingsView::rowOpensItsPage_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("screen");

    QTest::newRow("security") << "securityRow"
                              << "pinView"
                              << "settings";
    QTest::newRow("test") << "testRow"
                          << "testCommunicationView"
                          << "test";
    QTest::newRow("firmware") << "firmwareRow"
                              << "firmwareView"
                              << "settings";
}

void tst_SettingsView::rowOpensItsPage()
{
    QFETCH(QString, row);
    QFETCH(QString, page);
    QFETCH(QString, screen);

    openPage(true);
    m_fx->click(m_fx->item(row + "Button"));
    QCOMPARE(depth(), 3);
    QCOMPARE(currentPage(), page);
    QCOMPARE(m_fx->model()->activeScreen(), screen);
    QTRY_COMPARE(m_fx->eval("stack.busy").toBool(), false);
}

void tst_SettingsView::tutorialRowRestartsTheTutorial()
{
    openPage(false);
    QObject* tutorial = m_fx->object("tutorialStub");
    QVERIFY(tutorial);
    m_fx->click(m_fx->item("tutorialRowButton"));
    QCOMPARE(tutorial->property("tutorialIndex").toInt(), 0);
    QCOMPARE(tutorial->property("opacity").toReal(), 1.0);
    QCOMPARE(depth(), 2);
}

void tst_SettingsView::helpOpensTheUserGuideBesideTheProgram_data()
{
    QTest::addColumn<QString>("folder");

    QTest::newRow("plain folder") << QStringLiteral("program");
    QTest::newRow("characters a URL reserves") << QStringLiteral("Orvi #1/a?b/100%");
}

void tst_SettingsView::helpOpensTheUserGuideBesideTheProgram()
{
    QFETCH(QString, folder);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString directory = root.filePath(folder);
    QVERIFY(QDir().mkpath(directory));
    const QString guide = directory + '/'
        + RVQuilConstants::getString(RVQuilConstants::RVQuilConstant_UserGuide_En);
    QFile file(guide);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    m_fx->publish(QStringLiteral("applicationDirPath"), directory);
    openPage(false);
    UrlRecorder sink;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    m_fx->click(m_fx->item("helpRowButton"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(sink.opened.size(), 1);
    QVERIFY(sink.opened.first().isLocalFile());
    QCOMPARE(sink.opened.first().toLocalFile(), guide);
    QCOMPARE(sink.opened.first(), QUrl::fromLocalFile(guide));
    QVERIFY(!m_fx->item("userGuidePopup")->isVisible());
}

void tst_SettingsView::helpSaysWhenTheUserGuideIsMissing_data()
{
    QTest::addColumn<QString>("entry");

    QTest::newRow("no file") << QString();
    QTest::newRow("a folder of that name") << QStringLiteral("folder");
}

void tst_SettingsView::helpSaysWhenTheUserGuideIsMissing()
{
    QFETCH(QString, entry);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString name = RVQuilConstants::getString(RVQuilConstants::RVQuilConstant_UserGuide_En);
    if (entry == QLatin1String("folder"))
        QVERIFY(QDir(directory.path()).mkdir(name));
    m_fx->publish(QStringLiteral("applicationDirPath"), directory.path());
    openPage(false);
    UrlRecorder sink;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    m_fx->click(m_fx->item("helpRowButton"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QVERIFY(sink.opened.isEmpty());
    QQuickItem* notice = m_fx->item("userGuidePopup");
    QTRY_VERIFY(notice->opacity() > 0.5);
    QCOMPARE(notice->property("popupText").toString(), "User guide not found: " + name);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("user-guide-missing")));
    QCOMPARE(depth(), 2);
}

void tst_SettingsView::backLeavesThePage_data()
{
    QTest::addColumn<QString>("control");

    QTest::newRow("back button") << "settingsBackButton";
    QTest::newRow("title") << "settingsTitleButton";
}

void tst_SettingsView::backLeavesThePage()
{
    QFETCH(QString, control);

    openPage(false);
    m_fx->click(m_fx->item(control));
    QCOMPARE(depth(), 1);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));
}

QTEST_MAIN(tst_SettingsView)
#include "tst_settingsview.moc"
