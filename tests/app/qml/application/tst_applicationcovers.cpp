#include "ApplicationTestSupport.h"
#include "HidSimulatorProfiles.h"
#include "ViewFixture.h"

#include "ZrqController.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqModel.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QStringList kCovers = {QStringLiteral("firmwareRequestView"),
    QStringLiteral("firmwareUploadingView"), QStringLiteral("waitingView"),
    QStringLiteral("fatalView"), QStringLiteral("unsupportedView")};

} // namespace

class tst_ApplicationCovers : public ApplicationViewTestBase
{
    Q_OBJECT

private slots:
    void coverFollowsTheStates();
    void coversSwallowInput();
    void updateButtonAsksForTheUpload();
    void updateGoesStraightToTheUploadCover();
    void loadingCoverShowsWholeOverAnOpenEditor();
    void titlesAndTheCoverChangeTogetherWhenTheDeviceReturns();
};

void tst_ApplicationCovers::coverFollowsTheStates()
{
    struct Case
    {
        const char* name;
        QString state;
        QString uploaderState;
        QStringList shown;
    };
    // One view through every case, as the texts change in a run.
    const QList<Case> cases = {
        {"firmware request", "RequireMainFw", "Idle", {"firmwareRequestView"}},
        {"fatal error", "FatalError", "Idle", {"waitingView"}},
        {"reading the identity", "ReadStartupInfos", "Idle", {"waitingView"}},
        {"checking status", "CheckStatus", "Idle", {"waitingView"}},
        {"reading lock", "ReadLockStatus", "Idle", {"waitingView"}},
        {"locked on boot", "LockedOnBoot", "Idle", {"fatalView"}},
        {"unsupported device", "UnsupportedDevice", "Idle", {"unsupportedView"}},
        {"reading preset", "ReadCurrentPreset", "Idle", {}},
        {"polling", "Polling", "Idle", {}},
        {"uploader starting", "RequireMainFw", "Uploading", {"firmwareRequestView"}},
        // The upload cover lies above the request cover.
        {"uploading main", "RequireMainFw", "UploadingMain",
            {"firmwareRequestView", "firmwareUploadingView"}},
        {"uploading dsp", "Polling", "UploadingDsp", {"firmwareUploadingView"}},
        {"uploading preset", "ReadCurrentPreset", "UploadingPreset", {"firmwareUploadingView"}},
        {"upload failed", "Polling", "Failed", {}},
        {"waiting for a device", "WaitingZrq", "Idle", {}},
    };

    loadWithoutDevice();
    for (const Case& each : cases) {
        // A device whose name and type read give no known type.
        if (each.state == QLatin1String("UnsupportedDevice"))
            m_fx->model()->updateDeviceName(QStringLiteral("ZRQ-T-X-000001"));
        m_fx->model()->setState(each.state);
        m_uploader->set(each.uploaderState, 0.4, QStringLiteral("Uploading DSP firmware"));
        for (const QString& cover : kCovers) {
            const bool expected = each.shown.contains(cover);
            QTRY_VERIFY2(qFuzzyCompare(1 + item(cover)->opacity(), expected ? 2.0 : 1.0),
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(each.name), cover)));
            QVERIFY2(item(cover)->isVisible() == expected, each.name);
        }
        if (each.shown.contains("waitingView")) {
            QCOMPARE(item("waitingView")->findChild<QQuickItem*>("coverText")->property("text"),
                QVariant("Loading, please wait"));
        }
        if (each.shown.contains("unsupportedView")) {
            QCOMPARE(item("unsupportedView")->findChild<QQuickItem*>("coverText")->property("text"),
                QVariant("Unsupported device: ZRQ-T-X-000001"));
        }
        if (each.shown.contains("firmwareUploadingView")) {
            QCOMPARE(item("uploadGauge")->property("value").toReal(), 0.4);
            QCOMPARE(item("uploadMessage")->property("text").toString(),
                QStringLiteral("Uploading DSP firmware"));
        }
        if (!each.shown.isEmpty())
            QVERIFY(m_fx->saveScreenshot(each.shown.last()));
    }
}

void tst_ApplicationCovers::coversSwallowInput()
{
    loadWithoutDevice();
    m_fx->model()->setState(QStringLiteral("LockedOnBoot"));
    QTRY_COMPARE(item("fatalView")->opacity(), 1.0);

    QQuickItem* list = item("screenList");
    QQuickItem* patch = item("patchButton");
    m_fx->click(patch);
    m_fx->doubleClick(patch);
    m_fx->wheel(list, -360);
    m_fx->press(list, Qt::LeftButton, QPointF(240, 300));
    for (int y = 280; y >= 20; y -= 20)
        m_fx->move(list, QPointF(240, y));
    m_fx->release(list, Qt::LeftButton, QPointF(240, 20));
    QCOMPARE(list->property("currentIndex").toInt(), 1);
    QCOMPARE(list->property("contentY").toReal(), list->height());
    QCOMPARE(m_fx->model()->activeScreen(), QStringLiteral("main"));

    // Once the cover has gone the same click reaches the button.
    m_fx->model()->setState(QStringLiteral("Polling"));
    QTRY_VERIFY(!item("fatalView")->isVisible());
    m_fx->click(patch);
    QCOMPARE(list->property("currentIndex").toInt(), 0);
}

void tst_ApplicationCovers::updateButtonAsksForTheUpload()
{
    loadWithoutDevice();
    m_fx->model()->setState(QStringLiteral("RequireMainFw"));
    QTRY_COMPARE(item("firmwareRequestView")->opacity(), 1.0);
    QSignalSpy requests(m_fx->model(), &ZrqModel::notifyRequestToUploadFirmware);

    m_fx->click(item("updateButton"));
    QCOMPARE(requests.count(), 1);
}

// A device whose firmware does not fit, the real uploader: from the click on "Update ZRQ" to the
// upload of the first block (the device reboots into its loader and is gone from the link
// meanwhile) every frame drawn is covered whole, by the request cover or the upload's, so that
// the main screen never shows, nor its title saying the device is offline.
void tst_ApplicationCovers::updateGoesStraightToTheUploadCover()
{
    HidSimulatorProfiles::Profile profile;
    QVERIFY(HidSimulatorProfiles::profileFor(
        QStringLiteral("mismatch"), QStringLiteral("ZRQ-T-U-123456"), QString(), &profile));
    HidSimulatorProfiles::configureDevice(m_fx->device, profile);
    m_fx->startDevice(true);
    ZrqFirmwareUpdateController* uploader = m_fx->controller()->firmwareUpdateController();
    m_fx->publish(QStringLiteral("firmwareUpdater"), QVariant::fromValue<QObject*>(uploader));
    m_main = loadRoot(*m_fx);
    QVERIFY(m_main);
    // Only a hang takes longer: the device's reads under the sanitizers on a busy machine.
    constexpr int kUploadTimeoutMs = 180000;
    QVERIFY(m_fx->waitForState(QStringLiteral("RequireMainFw"), kUploadTimeoutMs));
    QQuickItem* request = item("firmwareRequestView");
    QQuickItem* upload = item("firmwareUploadingView");
    QQuickItem* title = item("mainTitle");
    QTRY_COMPARE(ViewFixture::drawnOpacity(request), 1.0);

    QStringList uncovered;
    QStringList states;
    int frames = 0;
    const auto covered = [](QQuickItem* cover) {
        return cover->isVisible() && ViewFixture::drawnOpacity(cover) == 1.0;
    };
    const QMetaObject::Connection watch
        = connect(m_fx->view(), &QQuickWindow::frameSwapped, this, [&] {
              ++frames;
              if (!covered(request) && !covered(upload)) {
                  uncovered << QStringLiteral("frame %1 (%2, %3): request cover at %4, upload "
                                              "cover at %5, title \"%6\"")
                                   .arg(frames)
                                   .arg(m_fx->model()->state(), uploader->state())
                                   .arg(ViewFixture::drawnOpacity(request))
                                   .arg(ViewFixture::drawnOpacity(upload))
                                   .arg(title->property("text").toString());
              }
          });
    const QMetaObject::Connection passed
        = connect(uploader, &ZrqFirmwareUpdateController::stateChanged, this,
            [&] { states << uploader->state(); });
    m_fx->click(item("updateButton"));
    QTRY_VERIFY_WITH_TIMEOUT(
        uploader->state() == QLatin1String("UploadingMain"), kUploadTimeoutMs);
    // The cover as the first block goes, drawn.
    const int framesBefore = frames;
    m_fx->view()->update();
    QTRY_VERIFY(frames > framesBefore);
    disconnect(watch);
    disconnect(passed);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("uploading")));
    QVERIFY2(uncovered.isEmpty(), qPrintable(uncovered.join(QLatin1Char('\n'))));
    // The way the fault was met: the device rebooted into its loader on the way.
    QVERIFY2(states.contains(QStringLiteral("Reboot"))
            && states.contains(QStringLiteral("WaitReconnection")),
        qPrintable(states.join(QStringLiteral(", "))));
    QCOMPARE(item("uploadMessage")->property("text").toString(), uploader->displayMessage());
}

// The device is read again after a replug, in states that pass faster than the cover fades in,
// with the EQ editor open: the cover shows whole over it, then goes.
void tst_ApplicationCovers::loadingCoverShowsWholeOverAnOpenEditor()
{
    loadWithoutDevice();
    m_fx->setModelConnected(true);
    m_fx->model()->setState(QStringLiteral("Polling"));
    QQuickItem* list = item("screenList");
    list->setProperty("currentIndex", 0);
    m_fx->eval(QStringLiteral("openEq(0)"), item("inputPatchScreen"));
    QObject* loader = m_fx->object(QStringLiteral("eqPanelLoader"));
    QVERIFY(loader);
    QTRY_VERIFY_WITH_TIMEOUT(loader->property("isItemReady").toBool(), 60000);
    QTRY_COMPARE(item("eqPanel")->opacity(), 1.0);
    QQuickItem* cover = item("waitingView");

    for (const char* state : {"CheckStatus", "ReadLockStatus", "ReadCurrentPreset", "Polling"})
        m_fx->model()->setState(QLatin1String(state));
    QTRY_COMPARE(cover->opacity(), 1.0);
    QVERIFY(item("eqPanel")->isVisible());
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("overTheEditor")));
    QTRY_VERIFY(!cover->isVisible());
}

// A device back after an unplug: as the titles lose "(Offline)" the cover comes, whole at once
// rather than fading in, before its first values are read, and stays until they are; the faded
// values never stand under a title that says the device is there without the cover over them.
void tst_ApplicationCovers::titlesAndTheCoverChangeTogetherWhenTheDeviceReturns()
{
    loadWithoutDevice();
    m_fx->setModelConnected(true);
    m_fx->model()->setState(QStringLiteral("Polling"));
    m_fx->setModelConnected(false);
    m_fx->model()->setState(QStringLiteral("WaitingZrq"));
    QQuickItem* title = item("mainTitle");
    QQuickItem* cover = item("waitingView");
    QVERIFY(title->property("text").toString().endsWith(QLatin1String(" (Offline)")));
    QVERIFY(!cover->isVisible());

    // As the link reports the device and the state machine enters its first state with it.
    m_fx->model()->onZrqConnected();
    m_fx->model()->setState(QStringLiteral("ReadStartupInfos"));
    QVERIFY(!title->property("text").toString().endsWith(QLatin1String(" (Offline)")));
    QVERIFY(cover->isVisible());
    QCOMPARE(cover->opacity(), 1.0);
    QVERIFY(m_fx->saveScreenshot(QStringLiteral("deviceBack")));
    for (const char* state : {"CheckStatus", "ReadLockStatus"}) {
        m_fx->model()->setState(QLatin1String(state));
        QCOMPARE(cover->opacity(), 1.0);
    }
    m_fx->model()->setState(QStringLiteral("Polling"));
    QTRY_VERIFY(!cover->isVisible());
}

QTEST_MAIN(tst_ApplicationCovers)
#include "tst_applicationcovers.moc"
