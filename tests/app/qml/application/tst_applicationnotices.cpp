/*
 * Checks the notices that appear over the application view: those that say why an edit was
 * refused, and the one that announces a newer program version. The root is loaded with no bridge
 * plugged in, then the model is put straight into the wanted condition through its own setters,
 * and the popups are found by objectName and judged by opacity, visibility and text. Loading has
 * to come first, since the popups and screens exist only in the loaded root. The outputs screen is
 * also driven with real mouse input, to show that a refused gesture changes no value and requests
 * no write.
 */
#include "ApplicationTestSupport.h"
#include "UrlRecorder.h"
#include "ViewFixture.h"

#include "RVAppVersion.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

// Qt Test pairs each _data function with the test of the same name and runs the base's init() and
// cleanup() around every row, so each row starts with a new stub uploader.
class tst_ApplicationNotices : public ApplicationViewTestBase
{
    Q_OBJECT

private slots:
    void refusedEditShowsTheMatchingNotice_data();
    void refusedEditShowsTheMatchingNotice();
    void outputsScreenRefusesEditsWithNoDevice();
    void noticeGoesWhenWhatItSaysNoLongerHolds_data();
    void noticeGoesWhenWhatItSaysNoLongerHolds();
    void newVersionNoticeNamesTheVersion_data();
    void newVersionNoticeNamesTheVersion();
    void newVersionNoticeButtons_data();
    void newVersionNoticeButtons();

private:
    // isBeta is a letter, not a flag: '~' stands for a release, 'a' for an alpha, and the other
    // letters tried here read as beta. The url matters only to a test that presses the download
    // button.
    void publishNewVersion(QChar isBeta, const QString& url = QString());
};

void tst_ApplicationNotices::publishNewVersion(QChar isBeta, const QString& url)
{
    RVAppVersion version;
    version.setVersionString(QStringLiteral("2.12"));
    version.setIsBeta(isBeta);
    version.setUrlWin(url);
    // The version goes in before the flag that announces it, so whatever reacts to the flag finds
    // the number and address already in place.
    m_fx->model()->setLatestAppDistantVersion(version);
    m_fx->model()->setHasNewAppDistantVersion(true);
}

void tst_ApplicationNotices::refusedEditShowsTheMatchingNotice_data()
{
    // The rows also fix which reason wins when several hold: no device, then locked, then hardware
    // mode, and last values not yet read. With connected, locked and hwMode all true, for example,
    // the locked notice is expected.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("hwMode");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("text");

    const QString offlineText = QStringLiteral("No device connected");
    const QString lockedText = QStringLiteral("Device is locked. Unlock to edit settings");
    const QString hwModeText = QStringLiteral(
        "Device in hardware mode. Please put mode switch in USER position to edit");
    QTest::newRow("no device, outputs")
        << "outputScreen" << false << false << false << "offlinePopup" << offlineText;
    // What a device said before it left no longer holds.
    QTest::newRow("no device, was locked in hardware mode, inputs")
        << "inputPatchScreen" << false << true << true << "offlinePopup" << offlineText;
    QTest::newRow("locked, outputs")
        << "outputScreen" << true << true << false << "lockedPopup" << lockedText;
    QTest::newRow("locked in hardware mode, inputs")
        << "inputPatchScreen" << true << true << true << "lockedPopup" << lockedText;
    QTest::newRow("hardware mode, inputs")
        << "inputPatchScreen" << true << false << true << "hwModePopup" << hwModeText;
    QTest::newRow("hardware mode, outputs")
        << "outputScreen" << true << false << true << "hwModePopup" << hwModeText;
    // Connected, its values not read yet (the model's connection flag alone).
    QTest::newRow("values not read yet, outputs")
        << "outputScreen" << true << false << false << "readingPopup"
        << "Reading the device, please wait";
}

void tst_ApplicationNotices::refusedEditShowsTheMatchingNotice()
{
    QFETCH(QString, screen);
    QFETCH(bool, connected);
    QFETCH(bool, locked);
    QFETCH(bool, hwMode);
    QFETCH(QString, notice);
    QFETCH(QString, text);

    loadWithoutDevice();
    // The model's connection flag alone: no bridge is plugged in.
    if (connected)
        m_fx->model()->onZrqConnected();
    m_fx->model()->updateSecurityStatus(
        locked ? QStringLiteral("locked") : QStringLiteral("unlocked"));
    m_fx->model()->updateIsHwMode(hwMode);
    // Called by name on the screen itself, so no particular control has to be worked. invokeMethod
    // answers false when the screen has no such method, which fails the test here.
    QVERIFY(QMetaObject::invokeMethod(item(screen), "readOnlyInteraction"));

    for (const QString& each : {QStringLiteral("offlinePopup"), QStringLiteral("lockedPopup"),
             QStringLiteral("hwModePopup"), QStringLiteral("readingPopup")}) {
        // The expected notice is polled because its opacity takes time to rise; 0.5 is passed on
        // the way to the full 0.8. The other three must not be visible at all.
        if (each == notice)
            QTRY_VERIFY(item(each)->opacity() > 0.5);
        else
            QCOMPARE(item(each)->isVisible(), false);
    }
    QCOMPARE(item(notice)->property("popupText").toString(), text);
    QVERIFY(m_fx->saveScreenshot(notice));
}

void tst_ApplicationNotices::outputsScreenRefusesEditsWithNoDevice()
{
    // Small enough for the gain and patch rows to be in the window without scrolling.
    m_fx->setDevicePixelRatio(0.5);
    loadWithoutDevice();
    ZrqModel* model = m_fx->model();
    QVERIFY(!model->isConnected());
    m_fx->click(item("outputSettingsButton"));
    QTRY_COMPARE(model->activeScreen(), QStringLiteral("output"));
    QQuickItem* screens = item("screenList");
    // The outputs are screen 2 and each screen is as tall as the list, so a list 320 high comes to
    // rest at 640.
    QTRY_COMPARE(screens->property("contentY").toReal(), 2 * screens->height());
    const ZrqOutputItem* output = model->getOutput(0);
    const int gain = output->gain();
    const int patch = output->patch();
    // The spies catch a request leaving the model even if the gain or patch itself ends up
    // unchanged.
    QSignalSpy gainWrites(model, &ZrqModel::notifyRequestToWriteGains);
    QSignalSpy patchWrites(model, &ZrqModel::notifyRequestToWriteOutputPatch);

    // The slider dragged to its right end, the value field's wheel, a patch bullet.
    QQuickItem* slider = item("gainSlider0");
    const qreal sliderValue = slider->property("value").toReal();
    const qreal middle = slider->height() / 2;
    // The drag starts mid-slider, moves in two steps and stops one pixel inside the right edge, as
    // x equal to the width is already outside. A slider 200 wide gets 100, 150 and 199.
    m_fx->press(slider, Qt::LeftButton, QPointF(slider->width() / 2, middle));
    m_fx->move(slider, QPointF(slider->width() * 0.75, middle));
    m_fx->move(slider, QPointF(slider->width() - 1, middle));
    m_fx->release(slider, Qt::LeftButton, QPointF(slider->width() - 1, middle));
    // Searched for under gainField0, so that the text area found belongs to this field.
    auto* fieldText
        = item("gainField0")->findChild<QQuickItem*>(QStringLiteral("slideFieldTextArea"));
    QVERIFY(fieldText);
    m_fx->wheel(fieldText, 120);
    // The patch row in sight: the words that nothing was read yet stand over the columns.
    QQuickItem* bullet = item("patchBulletR0");
    QQuickItem* list = item("outputFlickable");
    // How far the bullet's lower edge lies below the list's. An edge at 350 in a list 320 high
    // gives 30, and the content is scrolled on by that much; zero or less means it needs no
    // scrolling.
    const qreal below = bullet->mapToItem(list, QPointF(0, bullet->height())).y() - list->height();
    if (below > 0)
        list->setProperty("contentY", list->property("contentY").toReal() + below);
    m_fx->click(bullet);

    QQuickItem* notice = item("offlinePopup");
    QTRY_VERIFY(notice->opacity() > 0.5);
    QCOMPARE(notice->property("popupText").toString(), QStringLiteral("No device connected"));
    QCOMPARE(int(output->gain()), gain);
    QCOMPARE(int(output->patch()), patch);
    QCOMPARE(slider->property("value").toReal(), sliderValue);
    QCOMPARE(gainWrites.count(), 0);
    QCOMPARE(patchWrites.count(), 0);
    // A refused drag must not leave the output marked as being edited either.
    QVERIFY(!output->isEditingGain());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("offline-edit")));
}

void tst_ApplicationNotices::noticeGoesWhenWhatItSaysNoLongerHolds_data()
{
    QTest::addColumn<QString>("before"); // "offline", "locked", "hardware mode", "reading"
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("after");

    // The device back: the cover "Loading, please wait" comes, and nothing stays over it.
    QTest::newRow("no device, then the device back") << "offline" << "offlinePopup" << "reading";
    QTest::newRow("locked, then unlocked") << "locked" << "lockedPopup" << "unlocked";
    QTest::newRow("hardware mode, then user mode")
        << "hardware mode" << "hwModePopup" << "unlocked";
    QTest::newRow("reading, then the device gone") << "reading" << "readingPopup" << "offline";
}

// A notice says why an edit was refused; once that is no longer so it goes at once rather than
// stay over what now holds (a cover, a screen that takes edits again).
void tst_ApplicationNotices::noticeGoesWhenWhatItSaysNoLongerHolds()
{
    QFETCH(QString, before);
    QFETCH(QString, notice);
    QFETCH(QString, after);

    loadWithoutDevice();
    ZrqModel* model = m_fx->model();
    // Puts the model into a named condition, both for the start and for the change under test.
    // Names other than "offline" and "reading" mean a connected, polling device. For those the
    // lock and the mode are both set each time, so "unlocked" clears whichever of the two held
    // before.
    const auto enter = [this, model](const QString& state) {
        if (state == QLatin1String("offline")) {
            m_fx->setModelConnected(false);
            model->setState(QStringLiteral("WaitingZrq"));
            return;
        }
        if (state == QLatin1String("reading")) {
            // Connected, nothing read yet, the device's identity asked for.
            model->onZrqConnected();
            model->setState(QStringLiteral("ReadStartupInfos"));
            return;
        }
        m_fx->setModelConnected(true);
        model->setState(QStringLiteral("Polling"));
        model->updateSecurityStatus(
            state == QLatin1String("locked") ? QStringLiteral("locked") : QStringLiteral("unlocked"));
        model->updateIsHwMode(state == QLatin1String("hardware mode"));
    };
    enter(before);
    QVERIFY(QMetaObject::invokeMethod(item("outputScreen"), "readOnlyInteraction"));
    QQuickItem* shown = item(notice);
    // Waits for the full opacity, so the notice has finished appearing before its reason is taken
    // away.
    QTRY_COMPARE(shown->opacity(), 0.8);

    // Gone well before its own stay of 5 s would end.
    enter(after);
    // The limit is given because the macro's usual 5 s equals the notice's own stay, and a notice
    // that merely ran out could then pass.
    QTRY_VERIFY_WITH_TIMEOUT(!shown->isVisible(), 4000);
}

void tst_ApplicationNotices::newVersionNoticeNamesTheVersion_data()
{
    QTest::addColumn<QChar>("isBeta");
    QTest::addColumn<QString>("text");

    QTest::newRow("release") << QChar('~') << "ORVI Quil 2.12 available";
    QTest::newRow("alpha") << QChar('a') << "ORVI Quil 2.12 (alpha) available";
    QTest::newRow("beta") << QChar('b') << "ORVI Quil 2.12 (beta) available";
    QTest::newRow("other letter") << QChar('r') << "ORVI Quil 2.12 (beta) available";
}

void tst_ApplicationNotices::newVersionNoticeNamesTheVersion()
{
    QFETCH(QChar, isBeta);
    QFETCH(QString, text);

    loadWithoutDevice();
    QQuickItem* notice = item("newAppVersionPopup");
    QVERIFY(!notice->isVisible());
    // Published only after the notice was seen hidden, so its appearance is due to this call.
    publishNewVersion(isBeta);

    QTRY_VERIFY(notice->opacity() > 0.5);
    QCOMPARE(notice->property("popupText").toString(), text);
    if (isBeta == QLatin1Char('~'))
        QVERIFY(m_fx->saveScreenshot(QStringLiteral("newAppVersionPopup")));
}

void tst_ApplicationNotices::newVersionNoticeButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("opened");

    QTest::newRow("download") << "downloadButton" << 1;
    QTest::newRow("discard") << "discardButton" << 0;
}

void tst_ApplicationNotices::newVersionNoticeButtons()
{
    QFETCH(QString, button);
    QFETCH(int, opened);

    const QString url = QStringLiteral("https://downloads.example.invalid/quil-2.12.exe");
    UrlRecorder recorder;
    // Sends https addresses to the recorder's open slot instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // The handler refers to a local object, so it has to be removed on every way out, including
    // the early return of a failed check. Declared after the recorder, the guard runs before the
    // recorder is destroyed.
    const auto unsetHandler
        = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    loadWithoutDevice();
    publishNewVersion(QChar('~'), url);
    QQuickItem* notice = item("newAppVersionPopup");
    QTRY_COMPARE(notice->opacity(), 0.8);

    m_fx->click(item(button));
    // Either button closes the notice; only the download may open an address.
    QTRY_VERIFY(!notice->isVisible());
    QCOMPARE(recorder.opened.count(), opened);
    if (opened)
        QCOMPARE(recorder.opened.first(), QUrl(url));
}

QTEST_MAIN(tst_ApplicationNotices)
#include "tst_applicationnotices.moc"
