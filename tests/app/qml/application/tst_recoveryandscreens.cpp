#include "../pages/PageHost.h"
#include "../screens/screentestsupport.h"
#include "ApplicationTestSupport.h"
#include "ViewFixture.h"

#include "RVEq.h"
#include "ZrqModel.h"
#include "ZrqPreProcItem.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using ScreenTest::WriteSpies;

namespace {

// The recovery code of serial number 123456 under the default key.
const QString kCodeOf123456 = QStringLiteral("18141");

// Window sizes: large, the smallest the program's window takes (at up to 160 dpi) and its
// default.
const QSize kLargeWindow(1800, 1100);
const QSize kSmallestWindow(512, 384);
const QSize kDefaultWindow(640, 480);

} // namespace

class tst_RecoveryAndScreens : public ApplicationViewTestBase
{
    Q_OBJECT

private slots:
    void recoveryTitleCarriesTheSerialNumber_data();
    void recoveryTitleCarriesTheSerialNumber();
    void wrongRecoveryCodeKeepsThePage_data();
    void wrongRecoveryCodeKeepsThePage();
    void validRecoveryCodeStartsTheUploadAndGoesBack();
    void recoveryCodeIsJudgedOnlyOnTheDeviceLockedOnBoot_data();
    void recoveryCodeIsJudgedOnlyOnTheDeviceLockedOnBoot();
    void recoveryBackButtonReturnsToTheFirstPage();
    void screenListWritesTheScreenNames();
    void speakerRequestOpensTheOutputsScreen();
    void flickAwayFromMainHoldsUntilTheBackButton();
    void resizeKeepsTheScreenInPlaceATurnMoves_data();
    void resizeKeepsTheScreenInPlaceATurnMoves();
    void resizeKeepsTheRowAtTheTopOfAList_data();
    void resizeKeepsTheRowAtTheTopOfAList();
    void resizeAtTheEndOfAListKeepsItsTopRow_data();
    void resizeAtTheEndOfAListKeepsItsTopRow();

private:
    // The lists that scroll on the working screens: the outputs, the inputs' matrix and the EQ
    // editor's band list, by name.
    static void addLists();
    // The program's root in a window of that size, on a connected model without a device (the
    // views take edits, which go nowhere), showing the list, its rows (top to bottom) in m_rows;
    // false when it did not come.
    bool openList(const QString& list, const QSize& window);
    // The window and its root resized, as the program's window resizes its root; false when the
    // window did not take the size.
    bool resizeWindow(const QSize& size) const;
    // How far the view's top stands into the row, in pixels: 0 at its top, negative above it.
    qreal intoRow(const QQuickItem* row) const
    {
        return -row->mapToItem(m_list, QPointF()).y();
    }
    // The row of m_rows at the top of the view, or null.
    QQuickItem* rowAtTop() const;
    // The list of screens stands still at its current screen, whole in its place.
    bool isScreenInPlace() const;
    qreal contentY() const { return m_list->property("contentY").toReal(); }
    qreal bottom() const
    {
        return qMax(0.0, m_list->property("contentHeight").toReal() - m_list->height());
    }

    QVariant screenList(const char* property) const;
    bool screenListSettled() const;
    void openRecoveryPage();
    void typeCode(const QString& code);

    QQuickItem* m_list = nullptr;
    QList<QQuickItem*> m_rows;
};

QVariant tst_RecoveryAndScreens::screenList(const char* property) const
{
    return m_fx->item(QStringLiteral("screenList"))->property(property);
}

bool tst_RecoveryAndScreens::screenListSettled() const
{
    QQuickItem* list = m_fx->item(QStringLiteral("screenList"));
    return !list->property("moving").toBool()
        && qFuzzyCompare(1 + list->property("contentY").toReal(),
            1 + list->property("currentIndex").toInt() * list->height());
}

void tst_RecoveryAndScreens::openRecoveryPage()
{
    // A device that stays in its boot mode, as the state machine gives it up.
    m_fx->model()->onZrqConnected();
    m_fx->model()->setState(QStringLiteral("LockedOnBoot"));
    QTRY_COMPARE(item(QStringLiteral("fatalView"))->opacity(), 1.0);
    m_fx->click(item(QStringLiteral("recoveryButton")));
    QTRY_COMPARE(depth(), 2);
    QTRY_VERIFY(!m_fx->eval(QStringLiteral("stackView.busy")).toBool());
}

void tst_RecoveryAndScreens::typeCode(const QString& code)
{
    for (const QChar digit : code)
        m_fx->click(item(QStringLiteral("pinKey") + digit));
    m_fx->click(item(QStringLiteral("pinKeyEnter")));
}

void tst_RecoveryAndScreens::recoveryTitleCarriesTheSerialNumber_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");

    QTest::newRow("no serial number") << "ZRQ"
                                      << "Enter PUK";
    QTest::newRow("serial number") << "ZRQ-T-U-123456"
                                   << "Enter PUK (SN: 123456)";
}

void tst_RecoveryAndScreens::recoveryTitleCarriesTheSerialNumber()
{
    QFETCH(QString, name);
    QFETCH(QString, title);

    loadWithoutDevice();
    m_fx->model()->updateDeviceName(name);
    openRecoveryPage();
    QCOMPARE(item("recoveryPinPad")->property("titleText").toString(), title);
    QVERIFY(!item("recoveryClearButton")->isVisible());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("recovery")));

    // "Clear" empties the pad.
    m_fx->click(item("pinKey4"));
    m_fx->click(item("pinKey2"));
    QTRY_VERIFY(item("recoveryClearButton")->isVisible());
    m_fx->click(item("recoveryClearButton"));
    QCOMPARE(item("recoveryPinPad")->property("pin").toString(), QString());
    QVERIFY(!item("recoveryClearButton")->isVisible());
}

void tst_RecoveryAndScreens::wrongRecoveryCodeKeepsThePage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");

    QTest::newRow("wrong code") << "ZRQ-T-U-123456"
                                << "18142"
                                << "Wrong PUK, retry (SN: 123456)";
    QTest::newRow("no serial number") << "ZRQ" << kCodeOf123456 << "Wrong PUK, retry";
}

void tst_RecoveryAndScreens::wrongRecoveryCodeKeepsThePage()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, title);

    loadWithoutDevice();
    m_fx->model()->updateDeviceName(name);
    openRecoveryPage();
    QSignalSpy requests(m_fx->model(), &ZrqModel::notifyRequestToUploadFirmware);

    typeCode(code);
    QCOMPARE(item("recoveryPinPad")->property("titleText").toString(), title);
    QCOMPARE(item("recoveryPinPad")->property("pin").toString(), QString());
    QCOMPARE(depth(), 2);
    QCOMPARE(requests.count(), 0);
    // A second wrong code is said as a new answer, its attempt on a line of its own.
    typeCode(code);
    QCOMPARE(item("recoveryPinPad")->property("titleText").toString(), title);
    QCOMPARE(item("pinAttempt")->property("text").toString(), QStringLiteral("Attempt 2"));
    QCOMPARE(requests.count(), 0);
}

void tst_RecoveryAndScreens::validRecoveryCodeStartsTheUploadAndGoesBack()
{
    loadWithoutDevice();
    m_fx->model()->updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));
    openRecoveryPage();
    QSignalSpy requests(m_fx->model(), &ZrqModel::notifyRequestToUploadFirmware);

    // A wrong code first: the valid one still counts afterwards.
    typeCode(QStringLiteral("00000"));
    typeCode(kCodeOf123456);
    QCOMPARE(requests.count(), 1);
    QTRY_COMPARE(depth(), 1);
    QTRY_VERIFY(!m_fx->eval(QStringLiteral("stackView.busy")).toBool());
    QCOMPARE(m_fx->eval(QStringLiteral("stackView.currentItem")).value<QObject*>(), m_main);
}

void tst_RecoveryAndScreens::recoveryCodeIsJudgedOnlyOnTheDeviceLockedOnBoot_data()
{
    // Where the device stands when the right code is entered, after a departure: away, or back
    // in a state of the state machine, its name read again or not.
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("nameRead");
    // The page's title afterwards; empty: the page closed, the update started.
    QTest::addColumn<QString>("title");
    // The step the title names, taken: the code again once the machine holds the device locked
    // on boot ("retry"), or the back button ("go back"); empty: none.
    QTest::addColumn<QString>("step");

    const QString reading = QStringLiteral("Reading the ZRQ, retry (SN: 123456)");
    const QString noRecovery = QStringLiteral("The ZRQ needs no recovery, go back (SN: 123456)");
    QTest::newRow("away") << false << "WaitingZrq" << false << "No device connected (SN: 123456)"
                          << "";
    QTest::newRow("back, being connected") << true << "WaitingZrq" << false << reading << "retry";
    QTest::newRow("back, its name being read")
        << true << "ReadStartupInfos" << false << reading << "retry";
    QTest::newRow("back, its status being checked")
        << true << "CheckStatus" << true << reading << "retry";
    QTest::newRow("back, locked on boot") << true << "LockedOnBoot" << true << ""
                                          << "";
    // Back in main mode: no retry changes the answer.
    QTest::newRow("back in main mode, its lock state being read")
        << true << "ReadLockStatus" << true << noRecovery << "go back";
    QTest::newRow("back in main mode, polled")
        << true << "Polling" << true << noRecovery << "go back";
    QTest::newRow("back in main mode, its firmware to update")
        << true << "RequireMainFw" << true << noRecovery << "go back";
    QTest::newRow("back, its update failed")
        << true << "FatalError" << true << "Unplug and replug the ZRQ, then retry (SN: 123456)"
        << "";
    QTest::newRow("back, of no known type")
        << true << "UnsupportedDevice" << false << "Unsupported device, go back (SN: 123456)"
        << "go back";
}

// The right code entered while the device is not there and read in its boot mode is neither
// called wrong nor starts the update; the title keeps the serial number and names a step that
// works.
void tst_RecoveryAndScreens::recoveryCodeIsJudgedOnlyOnTheDeviceLockedOnBoot()
{
    QFETCH(bool, connected);
    QFETCH(QString, state);
    QFETCH(bool, nameRead);
    QFETCH(QString, title);
    QFETCH(QString, step);

    const QString name = QStringLiteral("ZRQ-T-U-123456");
    loadWithoutDevice();
    m_fx->model()->updateDeviceName(name);
    openRecoveryPage();
    QSignalSpy requests(m_fx->model(), &ZrqModel::notifyRequestToUploadFirmware);
    QQuickItem* pad = item("recoveryPinPad");

    // Gone, as the state machine and the link leave the model.
    m_fx->model()->onZrqDisconnected();
    m_fx->model()->clear();
    m_fx->model()->setState(QStringLiteral("WaitingZrq"));
    QCOMPARE(
        pad->property("titleText").toString(), QStringLiteral("No device connected (SN: 123456)"));
    if (connected) {
        m_fx->model()->onZrqConnected();
        m_fx->model()->setState(state);
        QCOMPARE(pad->property("titleText").toString(), QStringLiteral("Enter PUK (SN: 123456)"));
    }
    if (nameRead)
        m_fx->model()->updateDeviceName(name);

    typeCode(kCodeOf123456);
    QCOMPARE(pad->property("pin").toString(), QString());
    if (title.isEmpty()) {
        QCOMPARE(requests.count(), 1);
        QTRY_COMPARE(depth(), 1);
        return;
    }
    QCOMPARE(pad->property("titleText").toString(), title);
    QCOMPARE(item("pinAttempt")->property("text").toString(), QString());
    QCOMPARE(requests.count(), 0);
    QCOMPARE(depth(), 2);
    // The answer faded in whole, for the picture.
    QTRY_COMPARE(item("pinTitle")->opacity(), 1.0);
    QVERIFY(m_fx->saveScreenshot(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));

    if (step == QLatin1String("retry")) {
        m_fx->model()->updateDeviceName(name);
        m_fx->model()->setState(QStringLiteral("LockedOnBoot"));
        typeCode(kCodeOf123456);
        QCOMPARE(requests.count(), 1);
        QTRY_COMPARE(depth(), 1);
    } else if (step == QLatin1String("go back")) {
        m_fx->click(item("recoveryBackButton"));
        QTRY_COMPARE(depth(), 1);
        QCOMPARE(requests.count(), 0);
    }
}

void tst_RecoveryAndScreens::recoveryBackButtonReturnsToTheFirstPage()
{
    loadWithoutDevice();
    openRecoveryPage();
    QSignalSpy requests(m_fx->model(), &ZrqModel::notifyRequestToUploadFirmware);
    m_fx->click(item("recoveryBackButton"));
    QTRY_COMPARE(depth(), 1);
    QCOMPARE(requests.count(), 0);
}

void tst_RecoveryAndScreens::screenListWritesTheScreenNames()
{
    loadWithoutDevice();
    ZrqModel* model = m_fx->model();
    QCOMPARE(screenList("currentIndex").toInt(), 1);
    QCOMPARE(model->activeScreen(), QStringLiteral("main"));

    // The patch button leads to the inputs and holds the list there.
    m_fx->click(item("patchButton"));
    QCOMPARE(screenList("currentIndex").toInt(), 0);
    QCOMPARE(model->activeScreen(), QStringLiteral("input"));
    QVERIFY(!screenList("interactive").toBool());
    QTRY_VERIFY(screenListSettled());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("inputs")));

    QVERIFY(QMetaObject::invokeMethod(item("inputPatchScreen"), "backButtonClicked"));
    QCOMPARE(screenList("currentIndex").toInt(), 1);
    QCOMPARE(model->activeScreen(), QStringLiteral("main"));
    QVERIFY(screenList("interactive").toBool());
    QTRY_VERIFY(screenListSettled());

    // The outputs' button holds the list there too: the wheel turned over the screen, where
    // nothing takes it, leaves the outputs in place.
    m_fx->click(item("outputSettingsButton"));
    QCOMPARE(screenList("currentIndex").toInt(), 2);
    QCOMPARE(model->activeScreen(), QStringLiteral("output"));
    QVERIFY(!screenList("interactive").toBool());
    QTRY_VERIFY(screenListSettled());
    // A hand turning the wheel: a notch every 60 ms.
    for (ulong notch = 1; notch <= 8; ++notch)
        m_fx->wheel(item("screenList"), 120, QPointF(240, 10), 1000 + 60 * notch);
    QTRY_VERIFY(screenListSettled());
    QCOMPARE(screenList("currentIndex").toInt(), 2);

    QVERIFY(QMetaObject::invokeMethod(item("outputScreen"), "backButtonClicked"));
    QCOMPARE(screenList("currentIndex").toInt(), 1);
    QCOMPARE(model->activeScreen(), QStringLiteral("main"));
    QTRY_VERIFY(screenListSettled());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("main")));
}

void tst_RecoveryAndScreens::speakerRequestOpensTheOutputsScreen()
{
    loadWithoutDevice();
    QVERIFY(QMetaObject::invokeMethod(item("mainScreen"), "editSpeaker", Q_ARG(int, 2)));
    QCOMPARE(screenList("currentIndex").toInt(), 2);
    QVERIFY(!screenList("interactive").toBool());
    QCOMPARE(item("outputScreen")->property("currentOutputIndex").toInt(), 2);
}

void tst_RecoveryAndScreens::flickAwayFromMainHoldsUntilTheBackButton()
{
    loadWithoutDevice();
    QQuickItem* list = item("screenList");
    const auto dragUp = [&] {
        m_fx->press(list, Qt::LeftButton, QPointF(240, 300));
        for (int y = 280; y >= 20; y -= 20)
            m_fx->move(list, QPointF(240, y));
        m_fx->release(list, Qt::LeftButton, QPointF(240, 20));
    };
    const auto dragDown = [&] {
        m_fx->press(list, Qt::LeftButton, QPointF(240, 20));
        for (int y = 40; y <= 300; y += 20)
            m_fx->move(list, QPointF(240, y));
        m_fx->release(list, Qt::LeftButton, QPointF(240, 300));
    };

    dragUp();
    QTRY_VERIFY(screenListSettled());
    QCOMPARE(screenList("currentIndex").toInt(), 2);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("output"));
    QVERIFY(!screenList("interactive").toBool());

    dragDown();
    QTRY_VERIFY(screenListSettled());
    QCOMPARE(screenList("currentIndex").toInt(), 2);

    QVERIFY(QMetaObject::invokeMethod(item("outputScreen"), "backButtonClicked"));
    QTRY_VERIFY(screenListSettled());
    QCOMPARE(screenList("currentIndex").toInt(), 1);
    QVERIFY(screenList("interactive").toBool());

    // Back on the main screen the list can be swiped again.
    dragDown();
    QTRY_VERIFY(screenListSettled());
    QCOMPARE(screenList("currentIndex").toInt(), 0);
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("input"));
}

void tst_RecoveryAndScreens::resizeKeepsTheScreenInPlaceATurnMoves_data()
{
    QTest::addColumn<int>("screen");

    QTest::newRow("inputs") << 0;
    QTest::newRow("main") << 1;
    QTest::newRow("outputs") << 2;
}

// A window resized on a working screen shows that screen whole, in its place, in the next frame
// (large to the smallest and back); only a change of screen moves the list, on its way between
// the two screens.
void tst_RecoveryAndScreens::resizeKeepsTheScreenInPlaceATurnMoves()
{
    QFETCH(int, screen);

    loadWithoutDevice();
    QQuickView* view = m_fx->view();
    QQuickItem* list = item(QStringLiteral("screenList"));
    // As the program's window resizes its root.
    const auto resize = [&](const QSize& size) {
        view->resize(size);
        m_fx->root()->setSize(size);
        return QTest::qWaitFor([&] { return view->size() == size; });
    };
    const auto inPlace = [&] {
        auto* current = list->property("currentItem").value<QQuickItem*>();
        return current && current->height() == list->height()
            && qAbs(current->mapToScene(QPointF()).y() - list->mapToScene(QPointF()).y()) < 0.5;
    };
    const QSize large(1800, 1100);
    QVERIFY(resize(large));
    QTRY_VERIFY(screenListSettled());
    // There as the main screen's buttons turn the list.
    if (screen == 0)
        m_fx->click(item(QStringLiteral("patchButton")));
    else if (screen == 2)
        m_fx->click(item(QStringLiteral("outputSettingsButton")));
    QCOMPARE(screenList("currentIndex").toInt(), screen);
    QTRY_VERIFY(inPlace() && !list->property("moving").toBool());

    for (const QSize& size : {QSize(512, 384), large}) {
        const QByteArray name
            = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        QVERIFY2(resize(size), name);
        QVERIFY2(waitForFrame(view), name);
        QVERIFY2(inPlace(), name);
        QVERIFY2(!list->property("moving").toBool(), name);
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("resized-%1").arg(QLatin1String(name))));
    }

    // A change of screen: back to the main screen, or from it to the outputs.
    const qreal from = list->property("contentY").toReal();
    if (screen == 0)
        QVERIFY(QMetaObject::invokeMethod(
            item(QStringLiteral("inputPatchScreen")), "backButtonClicked"));
    else if (screen == 2)
        QVERIFY(
            QMetaObject::invokeMethod(item(QStringLiteral("outputScreen")), "backButtonClicked"));
    else
        m_fx->click(item(QStringLiteral("outputSettingsButton")));
    QCOMPARE(screenList("currentIndex").toInt(), screen == 1 ? 2 : 1);
    // Where the list stands as the frames go by (a screen a second: many frames).
    QList<qreal> seen;
    QVERIFY(QTest::qWaitFor([&] {
        seen << list->property("contentY").toReal();
        return inPlace() && !list->property("moving").toBool();
    }));
    const qreal to = list->property("contentY").toReal();
    QVERIFY(qAbs(to - from) > list->height() / 2);
    const bool isOnItsWay = std::any_of(seen.cbegin(), seen.cend(),
        [from, to](qreal y) { return qMin(from, to) + 1 < y && y < qMax(from, to) - 1; });
    QVERIFY2(isOnItsWay, "the list jumped to the screen");
}

void tst_RecoveryAndScreens::addLists()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<qreal>("fraction");

    // "User Gain", two fifths of it above the view's top.
    QTest::newRow("outputs") << "outputs"
                             << "gainRow0" << 0.4;
    // The third input.
    QTest::newRow("inputs") << "inputs"
                            << "inputRow2" << 0.3;
    // The third band, half of it above the view's top.
    QTest::newRow("EQ band list") << "eq"
                                  << "eqBandRow_2" << 0.5;
}

bool tst_RecoveryAndScreens::openList(const QString& list, const QSize& window)
{
    if (!ScreenTest::startWithoutDevice(*m_fx))
        return false;
    QStringList rowNames;
    if (list == QLatin1String("outputs")) {
        if (!showWorkingScreen(*m_fx, 2, window))
            return false;
        m_list = m_fx->item(QStringLiteral("outputFlickable"));
        rowNames << QStringLiteral("outputHeader0");
        for (const char* row :
            {"gainRow", "delayRow", "patchRow", "compressorRow", "outLevelRow", "compressionRow"})
            rowNames << QLatin1String(row) + QStringLiteral("0");
    } else if (list == QLatin1String("inputs")) {
        if (!showWorkingScreen(*m_fx, 0, window))
            return false;
        m_list = m_fx->item(QStringLiteral("patchFlickable"));
        for (int input = 0; input < 6; ++input)
            rowNames << QStringLiteral("inputRow%1").arg(input);
    } else {
        m_list = showEqWithEveryBand(*m_fx, window, ScreenTest::kListLoadTimeoutMs);
        for (int band = 0; band < m_fx->model()->getPreProc(0)->eq()->maxBandCount(); ++band)
            rowNames << QStringLiteral("eqBandRow_%1").arg(band);
    }
    m_rows.clear();
    for (const QString& name : qAsConst(rowNames))
        m_rows << m_fx->item(name);
    // Rows and columns place their items when the window next draws.
    return m_list && !m_rows.contains(nullptr) && waitForFrame(m_fx->view());
}

bool tst_RecoveryAndScreens::resizeWindow(const QSize& size) const
{
    QQuickView* view = m_fx->view();
    view->resize(size);
    m_fx->root()->setSize(size);
    return QTest::qWaitFor([&] { return view->size() == size; });
}

QQuickItem* tst_RecoveryAndScreens::rowAtTop() const
{
    for (QQuickItem* row : m_rows) {
        const qreal into = intoRow(row);
        if (row->height() > 0 && into > -0.5 && into < row->height() - 0.5)
            return row;
    }
    return nullptr;
}

bool tst_RecoveryAndScreens::isScreenInPlace() const
{
    QQuickItem* screens = m_fx->item(QStringLiteral("screenList"));
    auto* current = screens->property("currentItem").value<QQuickItem*>();
    return current && !screens->property("moving").toBool()
        && current->height() == screens->height()
        && qAbs(current->mapToScene(QPointF()).y() - screens->mapToScene(QPointF()).y()) < 0.5;
}

// Each list scrolled so that a row stands at the top, part of it above the view's top; the window
// resized from large to the smallest and back, and through the default size: in the first frame
// after each resize, and still once the screens have come to rest, the same row stands at the
// top, the same fraction of it above the view's top. Nothing is written.
void tst_RecoveryAndScreens::resizeKeepsTheRowAtTheTopOfAList_data()
{
    addLists();
}

void tst_RecoveryAndScreens::resizeKeepsTheRowAtTheTopOfAList()
{
    QFETCH(QString, list);
    QFETCH(QString, rowName);
    QFETCH(qreal, fraction);

    QVERIFY(openList(list, kLargeWindow));
    QQuickItem* row = item(rowName);
    QVERIFY(row);
    WriteSpies writes(m_fx->model());
    const auto* content = m_list->property("contentItem").value<QQuickItem*>();
    m_list->setProperty(
        "contentY", row->mapToItem(content, QPointF()).y() + fraction * row->height());
    QVERIFY(waitForFrame(m_fx->view()));
    QCOMPARE(rowAtTop(), row);
    QVERIFY(qAbs(intoRow(row) - fraction * row->height()) < 0.01);

    for (const QSize& size : {kSmallestWindow, kLargeWindow, kDefaultWindow, kSmallestWindow,
             kDefaultWindow, kLargeWindow}) {
        const QByteArray name
            = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        QVERIFY2(resizeWindow(size), name);
        for (const char* when : {" in the next frame", " at rest"}) {
            if (qstrcmp(when, " at rest") == 0)
                QTRY_VERIFY2(isScreenInPlace(), name);
            else
                QVERIFY2(waitForFrame(m_fx->view()), name);
            const QByteArray where = name + when + ": " + QByteArray::number(intoRow(row))
                + " px into a row of " + QByteArray::number(row->height()) + " px, contentY "
                + QByteArray::number(contentY()) + " of " + QByteArray::number(bottom());
            QVERIFY2(row->height() > 0, where);
            QVERIFY2(rowAtTop() == row, where);
            QVERIFY2(qAbs(intoRow(row) - fraction * row->height()) < 1, where);
            QVERIFY2(!m_list->property("moving").toBool(), where);
        }
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("%1-kept-%2").arg(list, QLatin1String(name))));
    }
    QCOMPARE(writes.total(), 0);
}

// Each list scrolled to its end at the smallest window, then enlarged: a list that then fits
// shows from its top; one still higher than its view keeps the row that stood at the top there,
// as far into it as the list's end allows (in view, never back at the list's top). Back at the
// smallest size, the list stands at its end again, as it stood. Nothing is written.
void tst_RecoveryAndScreens::resizeAtTheEndOfAListKeepsItsTopRow_data()
{
    addLists();
}

void tst_RecoveryAndScreens::resizeAtTheEndOfAListKeepsItsTopRow()
{
    QFETCH(QString, list);

    QVERIFY(openList(list, kSmallestWindow));
    WriteSpies writes(m_fx->model());
    QVERIFY(bottom() > 0);
    m_list->setProperty("contentY", bottom());
    QVERIFY(waitForFrame(m_fx->view()));
    QQuickItem* top = rowAtTop();
    QVERIFY(top);
    const qreal fraction = intoRow(top) / top->height();
    const qreal atEnd = contentY();

    for (const QSize& size : {kDefaultWindow, kLargeWindow, kSmallestWindow}) {
        const QByteArray name
            = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        QVERIFY2(resizeWindow(size), name);
        QVERIFY2(waitForFrame(m_fx->view()), name);
        QTRY_VERIFY2(isScreenInPlace(), name);
        const QByteArray where = name + ": " + top->objectName().toLatin1() + " "
            + QByteArray::number(intoRow(top)) + " px into a row of "
            + QByteArray::number(top->height()) + " px, contentY "
            + QByteArray::number(contentY()) + " of " + QByteArray::number(bottom());
        if (bottom() == 0) {
            QVERIFY2(contentY() == 0, where);
        } else if (fraction * top->height() - intoRow(top) > 1) {
            // Its end comes first: the list shows its end, the row below the top, in view.
            QVERIFY2(qAbs(contentY() - bottom()) < 0.5, where);
            QVERIFY2(intoRow(top) > -m_list->height() / 2, where);
        } else {
            QVERIFY2(qAbs(intoRow(top) - fraction * top->height()) < 1, where);
        }
        QVERIFY2(contentY() > 0 || bottom() == 0, where);
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("%1-end-%2").arg(list, QLatin1String(name))));
    }
    QCOMPARE(rowAtTop(), top);
    QVERIFY(qAbs(intoRow(top) - fraction * top->height()) < 1);
    QVERIFY(qAbs(contentY() - atEnd) < 1);
    QCOMPARE(writes.total(), 0);
}

QTEST_MAIN(tst_RecoveryAndScreens)
#include "tst_recoveryandscreens.moc"
