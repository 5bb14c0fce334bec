/*
 * Loads the settings page into a view, backed by a simulated HID device, and checks what its rows,
 * switches and buttons do to the page stack, the model and the frames the device receives. Most
 * tests go through openPage(), which starts with no device plugged in. The PIN test steers the
 * device itself, since the security row's words and the PIN page's answer depend on the lock state
 * read from it. State is shared through m_fx: a test sets the model and the published values
 * first, then loads the page, clicks, and reads the results back.
 */
#include "HidSimulator.h"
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

// visibleRows() walks this list and keeps its order, and QCOMPARE on string lists compares order
// too, so the expected lists in the tests must name the rows in the same order as here.
const QStringList kRows {"securityRow", "tutorialRow", "helpRow", "testRow", "firmwareRow",
    "updateCheckRow", "logsRow", "devModeRow"};
// What a click on each developer row reaches.
const QStringList kDeveloperControls {
    "testRowButton", "firmwareRowButton", "logsRowSwitch", "devModeRowSwitch"};

constexpr quint8 kSecuritySettings = 0x09;
// The simulated device's PIN, and the frames that lock and unlock with it.
const QString kDevicePin = QStringLiteral("1234");
// The two frames differ in their first byte, 01 to lock and 00 to unlock. Then 04 is the number of
// PIN digits and 31 32 33 34 are the characters 1, 2, 3, 4 in ASCII, so a new kDevicePin needs
// both frames changed with it.
const QString kLockFrame = QStringLiteral("010431323334");
const QString kUnlockFrame = QStringLiteral("000431323334");

// The Security Settings frames the device received, as their data in hex.
QStringList securityFrames()
{
    return ViewFixture::receivedData(kSecuritySettings);
}

} // namespace

class tst_SettingsView : public ViewTestBase
{
    Q_OBJECT

private slots:
    void rowsFollowDeveloperMode_data();
    void rowsFollowDeveloperMode();
    void hiddenRowsTakeNoClick();
    void securityRowNamesTheLockAction();
    void pinPageSendsOnlyTheActionOfTheRow_data();
    void pinPageSendsOnlyTheActionOfTheRow();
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
    // An empty size, the default, is passed on to loadSource() as it is; hiddenRowsTakeNoClick()
    // gives one to have the rows on view together.
    void openPage(bool developerMode, const QSize& size = QSize());
    QStringList visibleRows() const;
    // Scrolls the rows as far as they go, the last rows in view.
    void scrollToEnd();
    // The host's first page counts: 1 means the settings page was left, 2 that it is on top, 3
    // that a page opened from one of its rows is on top.
    int depth() const { return m_fx->eval("stack.depth").toInt(); }
    QString currentPage() const { return m_fx->eval("stack.currentItem.objectName").toString(); }
    // Being connected is not enough: in the "read" case of the PIN test the device is connected
    // while its replies are held, and the Security bit in readGroups() is what tells the two
    // apart.
    bool isLockStateRead() const
    {
        return m_fx->model()->isConnected()
            && (m_fx->model()->readGroups() & ZrqModel::ReadGroup_Security) != 0;
    }
    QString pinTitle() const { return m_fx->item("pinPad")->property("titleText").toString(); }
    void enterPin();
};

// Clicks the keys by object name, for 1234 pinKey1 to pinKey4 and then pinKeyEnter. The PIN page
// must be on top with its transition over, or the clicks may land beside the keys.
void tst_SettingsView::enterPin()
{
    for (const QChar digit : kDevicePin)
        m_fx->click(m_fx->item(QStringLiteral("pinKey") + digit));
    m_fx->click(m_fx->item("pinKeyEnter"));
}

// Developer mode and the active screen are set before the page loads, so its bindings start from
// the wanted values and no row is still fading when the test looks. The wait for a frame comes
// last, because clicks need items that are laid out.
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
    // A row that fades out can still count as visible to Qt Quick while its opacity is above 0, so
    // both are asked. A name that finds no item counts as a row not shown.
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
    // The furthest contentY is the content height less the view height: content of 600 in a view
    // of 400 scrolls to 200. Content of 300 would give -100, which qMax turns into 0, so short
    // content stays at the top.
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
    // The first screenshot shows the top of the list and the second its end. The row check above
    // does not depend on scrolling, since visibleRows() looks at visibility and opacity, not at
    // position.
    scrollToEnd();
    QVERIFY(m_fx->saveScreenshot(developerMode ? "developer-end" : "user-end"));
}

// Remembers where the developer controls were while shown, hides them with the "Dev mode" switch,
// then clicks the same places. Any control that still took its click would show up in the stack
// depth, the active screen or one of the model values compared at the end.
void tst_SettingsView::hiddenRowsTakeNoClick()
{
    // Tall enough for every row at once: nothing scrolls when the rows go.
    openPage(true, QSize(480, 480));
    // The points are taken before the rows go and clicked as plain window positions later, which
    // is why the page must not scroll or change size in between.
    QList<QPoint> points;
    for (const QString& name : kDeveloperControls) {
        QQuickItem* target = m_fx->item(name);
        QVERIFY(target && target->isVisible());
        points << m_fx->scenePoint(target);
    }

    // The "Dev mode" switch hides the developer rows once they have faded out.
    m_fx->click(m_fx->item("devModeRowSwitch"));
    QVERIFY(!m_fx->model()->devModeEnabled());
    // The model changes with the click, but the rows take time to fade, so this check has to be
    // retried until their opacity reaches 0.
    QTRY_COMPARE(
        visibleRows(), (QStringList {"securityRow", "tutorialRow", "helpRow", "updateCheckRow"}));

    // The log switch is one of the hidden controls. The update switch stays on view, so its value
    // also shows whether a click meant for a hidden row reached it instead.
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

// The button names the action, not the state: locked gives "Unlock device", unlocked gives "Lock
// device", and with nothing read yet it says "Lock device". No device is plugged in, and the test
// hands the lock states to the model itself.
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

void tst_SettingsView::pinPageSendsOnlyTheActionOfTheRow_data()
{
    // The device at the start: "locked" or "unlocked", plugged in and read; "absent": not
    // plugged in.
    QTest::addColumn<QString>("start");
    // The cable pulled before the settings page opens.
    QTest::addColumn<bool>("pulledFirst");
    // The row as clicked: its words, and whether it shows a lock state read (else faded).
    QTest::addColumn<QString>("row");
    // Separate from the words, because "Lock device" is shown both for an unlocked device and for
    // a state not read yet; only the fading tells these apart.
    QTest::addColumn<bool>("rowRead");
    // What keeps the page from its action at the first PIN: "" nothing; "cable" the device
    // away; "read" the device come, its reads unanswered; "unknown" its lock state read
    // answered with a text that gives none. The
    // page's answer then; the PIN is entered again once the device is back and read.
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<QString>("withheldAnswer");
    // The device's lock state once the row was clicked: as it comes, or comes back, or set from
    // elsewhere.
    QTest::addColumn<bool>("locked");
    // Frames from both PIN entries taken together. As the withheld entry must send nothing, a
    // frame listed here comes from the second entry in those cases.
    QTest::addColumn<QStringList>("sent");
    // The page's title at the end; empty: the page closed.
    QTest::addColumn<QString>("answer");

    const QString alreadyLocked = QStringLiteral("The ZRQ is already locked");
    // The device was read as locked, yet the row says "Lock device" and is faded: once the cable
    // is pulled, the earlier reading no longer counts. The page therefore holds the lock action
    // when the device comes back locked, and must refuse it.
    QTest::newRow("read locked, the page opened while away, back locked")
        << "locked" << true << "Lock device" << false << ""
        << "" << true << QStringList() << alreadyLocked;
    QTest::newRow("the page opened before the device, which comes locked")
        << "absent" << false << "Lock device" << false << ""
        << "" << true << QStringList() << alreadyLocked;
    QTest::newRow("read unlocked") << "unlocked" << false << "Lock device" << true << ""
                                   << "" << false << QStringList {kLockFrame} << "";
    QTest::newRow("read locked, unlocked from elsewhere")
        << "locked" << false << "Unlock device" << true << ""
        << "" << false << QStringList() << "The ZRQ is already unlocked";
    QTest::newRow("read locked, the PIN entered while away")
        << "locked" << false << "Unlock device" << true << "cable"
        << "No device connected" << true << QStringList {kUnlockFrame} << "";
    QTest::newRow("the PIN entered while the lock state is read")
        << "absent" << false << "Lock device" << false << "read"
        << "Reading the ZRQ, retry" << false << QStringList {kLockFrame} << "";
    QTest::newRow("read locked, then answered with no lock state")
        << "locked" << false << "Unlock device" << true << "unknown"
        << "Reading the ZRQ, retry" << true << QStringList {kUnlockFrame} << "";
}

// The PIN page sends the action the row named when it was clicked, and only to a device whose
// lock state it changes, read since the device came; else it sends nothing and says why.
void tst_SettingsView::pinPageSendsOnlyTheActionOfTheRow()
{
    QFETCH(QString, start);
    QFETCH(bool, pulledFirst);
    QFETCH(QString, row);
    QFETCH(bool, rowRead);
    QFETCH(QString, withheld);
    QFETCH(QString, withheldAnswer);
    QFETCH(bool, locked);
    QFETCH(QStringList, sent);
    QFETCH(QString, answer);

    const bool plugged = start != QLatin1String("absent");
    // A plugged device begins in the state named by start. An absent one has no earlier state to
    // show, so it gets its final state at once.
    m_fx->device->setLocked(plugged ? start == QLatin1String("locked") : locked);
    m_fx->startDevice(plugged);
    if (plugged)
        QTRY_VERIFY_WITH_TIMEOUT(isLockStateRead(), 20000);
    else
        QVERIFY(m_fx->waitForState(QStringLiteral("WaitingZrq")));
    if (pulledFirst) {
        HidSimulator::unplug();
        // The model must have noticed the unplugging before the page loads, or the row would still
        // show the old lock state.
        QTRY_VERIFY(!m_fx->model()->isConnected());
    }
    m_fx->model()->setActiveScreen(QStringLiteral("settings"));
    QVERIFY(m_fx->loadSource(pageHostSource("qrc:/Views/SettingsView.qml")));
    QVERIFY(waitForFrame(m_fx->view()));
    QCOMPARE(m_fx->item("securityRowButton")->property("text").toString(), row);
    // Full opacity stands for a lock state that is read; any lower value counts as faded.
    QCOMPARE(m_fx->item("securityRow")->opacity() == 1.0, rowRead);

    m_fx->click(m_fx->item("securityRowButton"));
    QCOMPARE(currentPage(), QStringLiteral("pinView"));
    // The PIN page is the current item as soon as the row is clicked, while the push transition
    // still runs. The keys can be clicked reliably once the stack is no longer busy.
    QTRY_COMPARE(m_fx->eval("stack.busy").toBool(), false);
    const QString prompt = row == QLatin1String("Lock device")
        ? QStringLiteral("Enter PIN to lock")
        : QStringLiteral("Enter PIN to unlock");
    QCOMPARE(
        pinTitle(), m_fx->model()->isConnected() ? prompt : QStringLiteral("No device connected"));
    // Locked or unlocked from elsewhere meanwhile, or as it comes.
    m_fx->device->setLocked(locked);

    if (withheld == QLatin1String("cable")) {
        HidSimulator::unplug();
        QTRY_VERIFY(!m_fx->model()->isConnected());
        QCOMPARE(pinTitle(), QStringLiteral("No device connected"));
    } else if (withheld == QLatin1String("read")) {
        // Connected, and no read answered.
        m_fx->device->setHoldReplies(true);
    } else if (withheld == QLatin1String("unknown")) {
        // The capital letter matters: "Locked" is not taken as a lock state, unlike the "locked"
        // that the model is given elsewhere. The Security group then stops counting as read though
        // the device stays connected.
        m_fx->device->setSecurityStatus(QStringLiteral("Locked"));
        QTRY_VERIFY(!isLockStateRead());
    }
    // The device comes, or comes back, unless it is the one withheld.
    if (!m_fx->model()->isConnected() && withheld != QLatin1String("cable")) {
        // replug() brings back a device that was there at the start, while addBridge() brings in
        // one that never was. The "unknown" case is still connected and does not get here.
        if (plugged)
            HidSimulator::replug();
        else
            HidSimulator::addBridge();
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->model()->isConnected(), 20000);
    }
    // With nothing withheld, the PIN must wait for the new state to reach the model. Being read is
    // not enough, since the reading may be older than the change made above, so isLocked() is
    // compared as well.
    if (withheld.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(isLockStateRead(), 20000);
        QTRY_COMPARE(m_fx->model()->isLocked(), locked);
    }

    enterPin();
    // The first try must leave the page open at depth 3 with its answer in the title and no frame
    // sent. Then the obstacle is removed, the lock state is read, and the same page gets the PIN
    // again.
    if (!withheld.isEmpty()) {
        QCOMPARE(pinTitle(), withheldAnswer);
        QCOMPARE(securityFrames(), QStringList());
        QCOMPARE(depth(), 3);
        if (withheld == QLatin1String("cable")) {
            HidSimulator::replug();
            QTRY_VERIFY_WITH_TIMEOUT(m_fx->model()->isConnected(), 20000);
            // Back: the prompt, whatever the last try said.
            QCOMPARE(pinTitle(), prompt);
        } else if (withheld == QLatin1String("read")) {
            m_fx->device->setHoldReplies(false);
        } else {
            // Replaces the unusable status text with a proper lock state again.
            m_fx->device->setLocked(locked);
        }
        QTRY_VERIFY_WITH_TIMEOUT(isLockStateRead(), 20000);
        enterPin();
    }

    QCOMPARE(securityFrames(), sent);
    // After its frame is sent the PIN page closes together with the settings page, down to depth
    // 1. A refusal keeps both open, at depth 3.
    if (answer.isEmpty()) {
        QCOMPARE(depth(), 1);
    } else {
        QCOMPARE(pinTitle(), answer);
        QCOMPARE(depth(), 3);
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("already")));
    }
    // With no frame sent the device keeps the state it was given. Otherwise the frame decides:
    // kLockFrame expects locked, kUnlockFrame expects unlocked, so the PIN is shown to have been
    // accepted and not just sent.
    QCOMPARE(m_fx->device->isLocked(), sent.isEmpty() ? locked : sent.constFirst() == kLockFrame);
}

void tst_SettingsView::switchInvertsItsModelValue_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QByteArray>("property");

    QTest::newRow("update check") << "updateCheckRow" << QByteArray("autoUpdateEnabled");
    QTest::newRow("logs") << "logsRow" << QByteArray("logEnabled");
    QTest::newRow("dev mode") << "devModeRow" << QByteArray("devModeEnabled");
}

// Follows the value both ways: the row must show the model's value before the click, and the model
// and the row must both show the opposite after it.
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

    // The switch is found by the row's name plus "Switch", so "logsRow" leads to "logsRowSwitch";
    // new rows in the data need items named in that way.
    m_fx->click(m_fx->item(row + "Switch"));
    QCOMPARE(model->property(property).toBool(), !before);
    QCOMPARE(rowItem->property("switchOn").toBool(), !before);
    // Puts the value back, so the test leaves the model as it found it.
    model->setProperty(property, before);
}

void tst_SettingsView::rowOpensItsPage_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("page");
    // The test page changes the active screen to "test"; the PIN and firmware pages leave it at
    // "settings".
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
    // Lets the push transition finish before the test ends and its view goes.
    QTRY_COMPARE(m_fx->eval("stack.busy").toBool(), false);
}

// The host's stub stands for the tutorial: its index must go to 0 and its opacity to 1, while the
// settings page stays on top of the stack.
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
    // In a URL, # begins the fragment, ? the query and % an escape, so a path pasted into one as
    // text would be cut or misread. The slashes make nested folders, which is why mkpath() is
    // used.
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
    // An empty file will do, as the page is expected to open the guide whatever it contains.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Published before the page loads, so the page looks for the guide in this folder.
    m_fx->publish(QStringLiteral("applicationDirPath"), directory);
    openPage(false);
    UrlRecorder sink;
    // Sends file URLs to sink.open() instead of the desktop's own program. The handler is removed
    // straight after the click, ahead of the checks, because a failed check returns from the
    // function at once.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
    m_fx->click(m_fx->item("helpRowButton"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(sink.opened.size(), 1);
    QVERIFY(sink.opened.first().isLocalFile());
    QCOMPARE(sink.opened.first().toLocalFile(), guide);
    // The local path alone could match for a URL that was built differently; comparing the whole
    // URL also covers how the reserved characters are escaped.
    QCOMPARE(sink.opened.first(), QUrl::fromLocalFile(guide));
    QVERIFY(!m_fx->item("userGuidePopup")->isVisible());
}

void tst_SettingsView::helpSaysWhenTheUserGuideIsMissing_data()
{
    QTest::addColumn<QString>("entry");

    QTest::newRow("no file") << QString();
    // A folder with the guide's name exists but is no file, so the page must treat it as missing.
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
    // The notice fades in, so its opacity is polled, and the screenshot waits until it can be
    // seen.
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

// The back button and the title do the same: the settings page leaves the stack and the active
// screen returns to "main".
void tst_SettingsView::backLeavesThePage()
{
    QFETCH(QString, control);

    openPage(false);
    m_fx->click(m_fx->item(control));
    QCOMPARE(depth(), 1);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the class.
QTEST_MAIN(tst_SettingsView)
#include "tst_settingsview.moc"
