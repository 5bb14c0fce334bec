/*
 * Checks the communication test page and its configuration page, both with a protocol tester, the
 * bench, and without one. openWithBench() starts the device, attaches the bench to the
 * controller's processor, publishes it to the page, and clears the simulator's logs once the
 * application has stopped polling. What the logs hold afterwards comes from the test's own clicks,
 * and benchFrames() and bridgeResetSent() read it. Results are also checked through the page's
 * message, the bench's properties and the page stack.
 */
#include "HidSimulator.h"
#include "PageHost.h"
#include "ViewFixture.h"
#include "ZrqController.h"
#include "ZrqModel.h"
#include "ZrqProtocolTester.h"

#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

// These buttons stay on view with or without a bench; the start, stop and configuration buttons
// depend on the bench's state and are looked up separately.
const QStringList kBenchButtons {"testResetUartButton", "testRebootButton", "testLockBootButton",
    "testGetStatusButton", "testGetSnButton", "testGetDevTypeButton"};

// The frames only the bench sends once the application polls nothing (screen "test"): Null
// Command frames and the Device Info reads of the type, serial number and status.
QStringList benchFrames()
{
    // Returns whole frames as lower-case hex, as toHex() writes them, so expected frames in the
    // tests must be lower case too. The code 0x00 is matched for any command type, which takes in
    // both the reboot and the lock boot frame.
    QStringList frames;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
        const bool nullCommand = frame.operationCode == 0x00;
        const bool infoRead = frame.commandType == 0x00 && frame.operationCode == 0x01
            && (frame.selector() == 0x00 || frame.selector() == 0x02 || frame.selector() == 0x04);
        if (nullCommand || infoRead)
            frames << QString::fromLatin1(frame.bytes.toHex());
    }
    return frames;
}

bool bridgeResetSent()
{
    for (const QByteArray& report : HidSimulator::sentFeatureReports()) {
        // The first byte of a feature report is its report ID, and 0x40 marks the reset. Empty
        // reports are skipped first, since at(0) needs at least one byte.
        if (!report.isEmpty() && quint8(report.at(0)) == 0x40)
            return true;
    }
    return false;
}

} // namespace

class tst_TestCommunicationView : public ViewTestBase
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. It hides the slot of the base
    // class, so it has to call that one itself.
    void cleanup();

    void pagesWithoutBenchShowNothingAndDoNothing();
    void buttonSendsItsRequest_data();
    void buttonSendsItsRequest();
    void testAndStopRunTheStressRequest();
    void requestRowSetsTheTestRequest_data();
    void requestRowSetsTheTestRequest();
    void fieldEditSetsTheBench_data();
    void fieldEditSetsTheBench();
    void backLeavesEachPage();

private:
    // The page with a bench on the device side's processor, the device polled for nothing.
    void openWithBench(const QString& pageUrl);
    void openWithoutBench(const QString& pageUrl);
    QString message() const { return m_fx->item("testMessage")->property("text").toString(); }
    int depth() const { return m_fx->eval("stack.depth").toInt(); }
    QString currentPage() const { return m_fx->eval("stack.currentItem.objectName").toString(); }
    void typeInto(const QString& field, const QString& text);

    // Owned here, while the page is given a bare pointer, so the bench must live as long as the
    // view does.
    std::unique_ptr<ZrqProtocolTester> m_bench;
};

void tst_TestCommunicationView::cleanup()
{
    ViewTestBase::cleanup();
    // After the view that binds to it; it outlives the processor safely.
    m_bench.reset();
}

// The order matters. The device starts first, since the bench needs the controller's processor,
// and the bench is published before the page loads and binds to it. Changing the screen to "test"
// ends the polling, and the logs are cleared after that, so the earlier reads do not count as the
// bench's.
void tst_TestCommunicationView::openWithBench(const QString& pageUrl)
{
    m_fx->startDevice();
    m_bench.reset(new ZrqProtocolTester());
    m_bench->setRequestProcessor(m_fx->controller()->processor());
    m_fx->publish(QStringLiteral("protocolTester"), QVariant::fromValue<QObject*>(m_bench.get()));
    QVERIFY2(m_fx->loadSource(pageHostSource(pageUrl)), qPrintable(m_fx->errors().join('\n')));
    QVERIFY(waitForFrame(m_fx->view()));
    QVERIFY(m_fx->waitForState(QStringLiteral("Polling")));
    m_fx->model()->setActiveScreen(QStringLiteral("test"));
    HidSimulator::clearReceivedFrames();
    HidSimulator::clearFeatureReportLog();
}

// Publishes no protocolTester and plugs in no device, so the page has to manage with neither.
void tst_TestCommunicationView::openWithoutBench(const QString& pageUrl)
{
    m_fx->startDevice(false);
    QVERIFY2(m_fx->loadSource(pageHostSource(pageUrl)), qPrintable(m_fx->errors().join('\n')));
    QVERIFY(waitForFrame(m_fx->view()));
}

void tst_TestCommunicationView::typeInto(const QString& field, const QString& text)
{
    QQuickItem* item = m_fx->item(field);
    QVERIFY(item);
    // Key events need an active window and a focused field, so both are waited for before typing.
    m_fx->view()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_fx->view()));
    m_fx->click(item);
    QTRY_VERIFY(item->hasActiveFocus());
    // Ctrl+A selects the old text, so the first character typed replaces it. Return then ends the
    // edit, which sets the value if the text is acceptable. toLatin1() limits the text to Latin-1
    // characters.
    QTest::keyClick(m_fx->view(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar character : text)
        QTest::keyClick(m_fx->view(), character.toLatin1());
    QTest::keyClick(m_fx->view(), Qt::Key_Return);
}

void tst_TestCommunicationView::pagesWithoutBenchShowNothingAndDoNothing()
{
    openWithoutBench(QStringLiteral("qrc:/Test/TestCommunication.qml"));
    QCOMPARE(message(), QString());
    // With no bench there is no state to choose between these buttons, so all three are hidden.
    for (const char* stateButton : {"testStartButton", "testStopButton", "testConfigButton"})
        QVERIFY(!m_fx->item(stateButton)->isVisible());
    for (const QString& button : kBenchButtons) {
        QVERIFY(m_fx->item(button)->isVisible());
        m_fx->click(m_fx->item(button));
    }
    QCOMPARE(message(), QString());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("panel")));

    // Pushed with StackView.Immediate, so there is no transition to wait for before the clicks.
    m_fx->eval("stack.push(\"qrc:/Test/ConfigureTest.qml\", {}, StackView.Immediate)");
    QVERIFY(waitForFrame(m_fx->view()));
    for (const char* field : {"customRequestField", "intervalField", "maxRetryField"})
        QCOMPARE(m_fx->item(field)->property("text").toString(), QString());
    m_fx->click(m_fx->item("longRequestRow"));
    // The choice of request is kept by the page too, so it changes even with no bench to receive
    // it.
    QCOMPARE(m_fx->item("configureTestView")->property("currentRequest").toInt(), 1);
    typeInto(QStringLiteral("customRequestField"), QStringLiteral("55 00"));
    typeInto(QStringLiteral("intervalField"), QStringLiteral("20"));
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("configuration")));
}

void tst_TestCommunicationView::buttonSendsItsRequest_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("text");

    // In these frames 00 03 counts the bytes up to the checksum: 00, 01 and selector 04. The
    // checksum is the two's complement of the sum before it: 55+00+03+00+01+04 is 5D, and 10000
    // less 5D is FFA3, all in hex.
    QTest::newRow("Get status") << "testGetStatusButton"
                                << "550003000104ffa3"
                                << "Device status is main mode";
    QTest::newRow("Get SN") << "testGetSnButton"
                            << "550003000102ffa5"
                            << "Device SN is 004217";
    QTest::newRow("Get Dev Type") << "testGetDevTypeButton"
                                  << "550003000100ffa7"
                                  << "Device status is ZRQ";
    QTest::newRow("Reboot") << "testRebootButton"
                            << "5500020100ffa8"
                            << "Reset done";
    QTest::newRow("Lock boot") << "testLockBootButton"
                               << "5500020000ffa9"
                               << "Reset done";
    // The bridge's reset report, no frame.
    QTest::newRow("Reset UART") << "testResetUartButton" << QString() << QString();
}

void tst_TestCommunicationView::buttonSendsItsRequest()
{
    QFETCH(QString, button);
    QFETCH(QString, frame);
    QFETCH(QString, text);

    // Gives the simulated device the serial number that the "Get SN" row expects in its message;
    // it is set before the device starts.
    m_fx->device->setItem(0x01, 0x02, QByteArrayLiteral("004217"));
    openWithBench(QStringLiteral("qrc:/Test/TestCommunication.qml"));
    m_fx->click(m_fx->item(button));

    // Read without waiting, so the answer must already be in the message when click() returns.
    QCOMPARE(message(), text);
    // An empty frame marks the UART reset, which goes out as a feature report. Each kind of button
    // is also checked for not causing the other kind of traffic.
    if (frame.isEmpty()) {
        QVERIFY(bridgeResetSent());
        QCOMPARE(benchFrames(), QStringList());
    } else {
        QVERIFY(!bridgeResetSent());
        QCOMPARE(benchFrames(), QStringList {frame});
    }
    if (button == "testGetStatusButton")
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("status")));
}

// The bench's state decides the buttons: Idle shows start and configuration, Working shows stop
// alone. Two frames or more prove that the request repeats, and the message must come to report a
// success rate.
void tst_TestCommunicationView::testAndStopRunTheStressRequest()
{
    openWithBench(QStringLiteral("qrc:/Test/TestCommunication.qml"));
    QQuickItem* start = m_fx->item("testStartButton");
    QQuickItem* stop = m_fx->item("testStopButton");
    QQuickItem* config = m_fx->item("testConfigButton");
    QVERIFY(start->isVisible() && config->isVisible() && !stop->isVisible());

    m_fx->click(start);
    QCOMPARE(m_bench->stateString(), QStringLiteral("Working"));
    QVERIFY(!start->isVisible() && !config->isVisible() && stop->isVisible());
    // The bench's default request, the device status read, again and again.
    QTRY_VERIFY(benchFrames().size() >= 2);
    for (const QString& frame : benchFrames())
        QCOMPARE(frame, QStringLiteral("550003000104ffa3"));
    QTRY_VERIFY(message().contains("success rate"));

    m_fx->click(stop);
    QCOMPARE(m_bench->stateString(), QStringLiteral("Idle"));
    QVERIFY(start->isVisible() && config->isVisible() && !stop->isVisible());
}

void tst_TestCommunicationView::requestRowSetsTheTestRequest_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("request");

    QTest::newRow("short") << "shortRequestRow" << 0 << "550003000100FFA7";
    QTest::newRow("long") << "longRequestRow" << 1 << "55000400020300FFA1";
    QTest::newRow("custom") << "customRequestRow" << 2 << "5500030001";
}

void tst_TestCommunicationView::requestRowSetsTheTestRequest()
{
    QFETCH(QString, row);
    QFETCH(int, current);
    QFETCH(QString, request);

    openWithBench(QStringLiteral("qrc:/Test/ConfigureTest.qml"));
    QQuickItem* page = m_fx->item("configureTestView");
    // The bench's own default request is none of the two fixed ones.
    QCOMPARE(page->property("currentRequest").toInt(), 2);
    // Set after the default was checked, to a text that neither fixed request has, so the custom
    // row can be recognised by the request it selects.
    m_bench->setRawCustomRequest(QStringLiteral("5500030001"));

    // Clicked at its left, clear of the custom field.
    QQuickItem* rowItem = m_fx->item(row);
    // A click in the middle of the row could land in the custom field, so it goes 4 pixels from
    // the left edge, at half height.
    m_fx->click(rowItem, Qt::LeftButton, QPointF(4, rowItem->height() / 2));
    QCOMPARE(page->property("currentRequest").toInt(), current);
    QCOMPARE(m_bench->rawTestRequest(), request);
}

void tst_TestCommunicationView::fieldEditSetsTheBench_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("property");
    // An invalid QVariant means that the property must keep the value it had before the edit.
    QTest::addColumn<QVariant>("value");

    QTest::newRow("custom request, first blank removed")
        << "customRequestField"
        << "55 00 03" << QByteArray("rawCustomRequest") << QVariant(QStringLiteral("5500 03"));
    QTest::newRow("custom request, not hexadecimal")
        << "customRequestField"
        << "55zz" << QByteArray("rawCustomRequest") << QVariant(QStringLiteral("55"));
    QTest::newRow("interval") << "intervalField"
                              << "250" << QByteArray("interval") << QVariant(250);
    // Out of range: the text is not acceptable, the edit does not end and nothing is set.
    QTest::newRow("interval above 1000") << "intervalField"
                                         << "2000" << QByteArray("interval") << QVariant();
    QTest::newRow("max retry") << "maxRetryField"
                               << "7" << QByteArray("maxRetry") << QVariant(7);
    QTest::newRow("max retry above 100") << "maxRetryField"
                                         << "101" << QByteArray("maxRetry") << QVariant();
}

void tst_TestCommunicationView::fieldEditSetsTheBench()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    openWithBench(QStringLiteral("qrc:/Test/ConfigureTest.qml"));
    const QVariant before = m_bench->property(property);
    // The field must first show the bench's own value, which proves that it is bound before the
    // edit is judged.
    QCOMPARE(m_fx->item(field)->property("text").toString(), before.toString());

    typeInto(field, typed);
    // Typing 250 as the interval expects 250; typing 2000 has no valid value in the data, so the
    // earlier interval is expected.
    QCOMPARE(m_bench->property(property), value.isValid() ? value : before);
}

void tst_TestCommunicationView::backLeavesEachPage()
{
    openWithBench(QStringLiteral("qrc:/Test/TestCommunication.qml"));
    m_fx->click(m_fx->item("testConfigButton"));
    QCOMPARE(currentPage(), QStringLiteral("configureTestView"));
    // The next click waits until the stack is no longer busy, since during a transition the two
    // pages are still moving.
    QTRY_COMPARE(m_fx->eval("stack.busy").toBool(), false);

    m_fx->click(m_fx->item("configureBackButton"));
    QCOMPARE(currentPage(), QStringLiteral("testCommunicationView"));
    // Going back from the configuration page keeps the screen at "test"; leaving the test page
    // itself returns it to "main".
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("test"));
    QTRY_COMPARE(m_fx->eval("stack.busy").toBool(), false);

    m_fx->click(m_fx->item("testBackButton"));
    QCOMPARE(depth(), 1);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));
}

// As the Q_OBJECT class is defined in this source file, its moc output is included at the end.
QTEST_MAIN(tst_TestCommunicationView)
#include "tst_testcommunicationview.moc"
