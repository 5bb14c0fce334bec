#include "HidSimulator.h"
#include "HidSimulatorDeviceResponder.h"
#include "LinkTestBase.h"
#include "ListModel.h"
#include "QuilScreenController.h"
#include "QuilTypes.h"
#include "ZrqController.h"
#include "ZrqController_CompressorSettings.h"
#include "ZrqController_DelaysSettings.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_EqSettings.h"
#include "ZrqController_GainsSettings.h"
#include "ZrqController_PatchSettings.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqController_SpecificFunctions.h"
#include "ZrqElapsedClock.h"
#include "ZrqEqBand.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqInputItem.h"
#include "ZrqManager.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"
#include "ZrqRequest.h"
#include "ZrqStateMachine.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int kLongWaitMs = 20000;
constexpr quint8 kWrite = 0x01;

using Action = std::function<void(ZrqManager*)>;
using Probe = std::function<QVariant(ZrqModel*)>;

// The device side as the program builds it, in front of a simulated device whose firmware
// matches the built-in image, so the state machine reaches Polling.
struct ManagerSide
{
    explicit ManagerSide(bool plugDevice = true)
    {
        device->setDeviceName(QStringLiteral("ZRQ-T-U-000001"));
        device->setMainFwVersion(QStringLiteral("2.11"));
        device->setDspFwVersion(QStringLiteral("2.11"));
        device->setPresetFwVersion(QStringLiteral("2.11/2.11"));
        HidSimulator::setResponder(device);
        // Closing the link waits for the listener's blocked read; keep that short.
        HidSimulator::setReadTimeoutCap(20);
        if (plugDevice)
            HidSimulator::addBridge();
        manager.reset(new ZrqManager(false));
        machine = manager->findChild<ZrqStateMachine*>();
    }

    ~ManagerSide()
    {
        manager.reset();
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool isIn(const QString& stateName) const
    {
        for (QAbstractState* state : machine->configuration()) {
            if (state->objectName() == stateName)
                return true;
        }
        return false;
    }

    bool waitFor(const QString& stateName)
    {
        return QTest::qWaitFor([&] { return isIn(stateName); }, kLongWaitMs);
    }

    ZrqController* controller() const { return manager->controller(); }
    ZrqModel* model() const { return manager->model(); }

    std::shared_ptr<HidSimulatorDeviceResponder> device
        = std::make_shared<HidSimulatorDeviceResponder>();
    std::unique_ptr<ZrqManager> manager;
    ZrqStateMachine* machine = nullptr;
};

int writesSinceMark(quint8 operationCode)
{
    const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
    int count = 0;
    for (int i = frames.size() - HidSimulator::framesSinceMark(); i < frames.size(); ++i) {
        const HidSimulatorFrame& frame = frames.at(i);
        if (frame.commandType == kWrite && frame.operationCode == operationCode)
            ++count;
    }
    return count;
}

ZrqOutputItem* output(ZrqModel* model, int index)
{
    return model->getOutput(index);
}

ZrqInputItem* input(ZrqModel* model, int index)
{
    return qobject_cast<ZrqInputItem*>(qobject_cast<ListModel*>(model->inputList())->at(index));
}

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Probe)

class tst_ZrqManager : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();

    void catalogueIsFilledBeforeLoadingIsLeft();
    void modelWriteRequestSendsOneFrame_data();
    void modelWriteRequestSendsOneFrame();
    void groupReadReachesModel_data();
    void groupReadReachesModel();
    void groupReadReachesRelaySignal_data();
    void groupReadReachesRelaySignal();
    void uploadRequestsReachFirmwareUpdateController_data();
    void uploadRequestsReachFirmwareUpdateController();
    void pollingTicksReachScreenController();
    void destroyedWithVersionReadsInFlight();
};

void tst_ZrqManager::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QuilTypes::registerTypes();
}

void tst_ZrqManager::catalogueIsFilledBeforeLoadingIsLeft()
{
    ManagerSide side(false);
    QString presetVersionWhenLoaded;
    int loadedCount = 0;
    connect(side.machine, &ZrqStateMachine::applicationLoaded, side.machine, [&] {
        ++loadedCount;
        presetVersionWhenLoaded = side.manager->firmwareDb()->presetFwVersion();
    });
    QTRY_COMPARE_WITH_TIMEOUT(loadedCount, 1, kLongWaitMs);
    QCOMPARE(presetVersionWhenLoaded, QStringLiteral("2.11/2.11"));
    QVERIFY(!side.manager->firmwareDb()->mains().isEmpty());
    QCOMPARE(side.model()->state(), QStringLiteral("WaitingZrq"));
}

void tst_ZrqManager::modelWriteRequestSendsOneFrame_data()
{
    QTest::addColumn<Action>("request");
    QTest::addColumn<int>("operationCode");

    QTest::newRow("gains") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToWriteGains({10, 20, 30});
    }) << 0x03;
    QTest::newRow("delays") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToWriteDelays({100, 200, 300});
    }) << 0x04;
    QTest::newRow("pre-processing patch") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToWritePreProcessingPatch(1, 0x03);
    }) << 0x05;
    QTest::newRow("output patch (by signature text)")
        << Action([](ZrqManager* m) { emit m->model()->notifyRequestToWriteOutputPatch(1, 0x02); })
        << 0x05;
    QTest::newRow("eq") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToWriteEq(0, true, {new ZrqEqBand, new ZrqEqBand});
    }) << 0x06;
    QTest::newRow("compressor") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToWriteCompressor(2, 1, 2, 3, true);
    }) << 0x07;
    QTest::newRow("speaker variant")
        << Action([](ZrqManager* m) { emit m->model()->notifyRequestToWriteSpeakerVariant(1, 2); })
        << 0x08;
    QTest::newRow("digital mux") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToWriteDigitalMux(1);
    }) << 0xFD;
}

void tst_ZrqManager::modelWriteRequestSendsOneFrame()
{
    QFETCH(Action, request);
    QFETCH(int, operationCode);
    ManagerSide side;
    QVERIFY(side.waitFor(QStringLiteral("Polling")));

    HidSimulator::markFrames();
    request(side.manager.get());
    QVERIFY(QTest::qWaitFor([&] { return writesSinceMark(quint8(operationCode)) > 0; }, 5000));
    // A read posted afterwards is answered only once everything before it went out.
    QSignalSpy nameRead(side.controller()->deviceInfo(), &ZrqController_DeviceInfo::deviceNameRead);
    side.controller()->deviceInfo()->readDeviceName();
    QVERIFY(nameRead.wait(5000));
    QCOMPARE(writesSinceMark(quint8(operationCode)), 1);
}

void tst_ZrqManager::groupReadReachesModel_data()
{
    QTest::addColumn<Action>("read");
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("device name") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->deviceNameRead(QStringLiteral("ZRQ-I-N-000042"));
    }) << Probe([](ZrqModel* model) { return QVariant(model->name()); })
                                 << QVariant(QStringLiteral("ZRQ-I-N-000042"));
    QTest::newRow("output meters") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->outputMetersRead({11, 22, 33});
    }) << Probe([](ZrqModel* model) { return QVariant(output(model, 2)->outputLevel()); })
                                   << QVariant(33);
    QTest::newRow("input meters") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->inputMetersRead({1, 2, 3, 4, 5, 66});
    }) << Probe([](ZrqModel* model) { return QVariant(int(input(model, 5)->level())); })
                                  << QVariant(66);
    QTest::newRow("compressor meters") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->outputCompressorMetersRead({7, 8, 9});
    }) << Probe([](ZrqModel* model) { return QVariant(output(model, 1)->compressionLevel()); })
                                       << QVariant(8);
    QTest::newRow("main firmware version") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->mainFwVersionRead(QStringLiteral("9.1"));
    }) << Probe([](ZrqModel* model) { return QVariant(model->mainFwVersion()); })
                                           << QVariant(QStringLiteral("9.1"));
    QTest::newRow("dsp firmware version") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->dspFwVersionRead(QStringLiteral("9.2"));
    }) << Probe([](ZrqModel* model) { return QVariant(model->dspFwVersion()); })
                                          << QVariant(QStringLiteral("9.2"));
    QTest::newRow("preset firmware version") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->presetFwVersionRead(QStringLiteral("9.3/9.3"));
    }) << Probe([](ZrqModel* model) { return QVariant(model->presetFwVersion()); })
                                             << QVariant(QStringLiteral("9.3/9.3"));
    QTest::newRow("device status") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->deviceStatusRead(QStringLiteral("main mode"));
    }) << Probe([](ZrqModel* model) { return QVariant(model->deviceStatus()); })
                                   << QVariant(1);
    QTest::newRow("security status") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->deviceSecurityStatusRead(QStringLiteral("locked"));
    }) << Probe([](ZrqModel* model) { return QVariant(model->isLocked()); })
                                     << QVariant(true);
    QTest::newRow("output gains") << Action([](ZrqManager* m) {
        emit m->controller()->gains()->outputGainsRead({5, 6, 7});
    }) << Probe([](ZrqModel* model) { return QVariant(output(model, 1)->gain()); })
                                  << QVariant(6);
    QTest::newRow("front panel gains") << Action([](ZrqManager* m) {
        emit m->controller()->gains()->frontPanelGainsRead({15, 16, 17});
    }) << Probe([](ZrqModel* model) { return QVariant(output(model, 2)->frontPanelGain()); })
                                       << QVariant(17);
    QTest::newRow("output delays") << Action([](ZrqManager* m) {
        emit m->controller()->delays()->outputDelaysRead({100, 200, 300});
    }) << Probe([](ZrqModel* model) { return QVariant(output(model, 0)->delay()); })
                                   << QVariant(100);
    QTest::newRow("speaker mode") << Action([](ZrqManager* m) {
        emit m->controller()->speaker()->speakerModeRead(1, 2, 3);
    }) << Probe([](ZrqModel* model) { return QVariant(int(output(model, 1)->speakerVariant())); })
                                  << QVariant(3);
    QTest::newRow("speaker preset") << Action([](ZrqManager* m) {
        emit m->controller()->speaker()->speakerPresetRead(
            QStringLiteral("AB01"), QStringLiteral("CD02"));
    }) << Probe([](ZrqModel* model) { return QVariant(output(model, 1)->speakerId()); })
                                    << QVariant(QStringLiteral("CD02"));
    QTest::newRow("digital mux") << Action([](ZrqManager* m) {
        emit m->controller()->specificFunctions()->digitalMuxStatusRead(2);
    }) << Probe([](ZrqModel* model) { return QVariant(model->digitalMux()); })
                                 << QVariant(2);
}

// Emitted by hand, before the event loop runs: the model sees each read at once.
void tst_ZrqManager::groupReadReachesModel()
{
    QFETCH(Action, read);
    QFETCH(Probe, probe);
    QFETCH(QVariant, expected);
    ManagerSide side(false);
    // Past the hold-off of the edit rule, which the items' set-up may have started.
    ZrqElapsedClock::ManualTime time;
    time.advance(ZrqOutputItem::kEditHoldOffMs);

    QVERIFY(probe(side.model()) != expected);
    read(side.manager.get());
    QCOMPARE(probe(side.model()), expected);
}

void tst_ZrqManager::groupReadReachesRelaySignal_data()
{
    QTest::addColumn<Action>("read");
    QTest::addColumn<QByteArray>("relay");
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("pre-processing patch") << Action([](ZrqManager* m) {
        emit m->controller()->patch()->preProcessingPatchRead(1, 0x21);
    }) << QByteArray(SIGNAL(preProcessingPatchRead(int, uchar)))
                                          << QVariantList {1, QVariant::fromValue(uchar(0x21))};
    QTest::newRow("output patch") << Action([](ZrqManager* m) {
        emit m->controller()->patch()->outputPatchRead(2, 0x03);
    }) << QByteArray(SIGNAL(outputPatchRead(int, uchar)))
                                  << QVariantList {2, QVariant::fromValue(uchar(0x03))};
    QTest::newRow("eq") << Action([](ZrqManager* m) {
        emit m->controller()->eq()->eqRead(1, false, {});
    }) << QByteArray(SIGNAL(eqRead(int, bool, QList<ZrqEqBand*>)))
                        << QVariantList {1, false};
    QTest::newRow("compressor") << Action([](ZrqManager* m) {
        emit m->controller()->compressor()->compressorRead(2, 4, 5, 6, true);
    }) << QByteArray(SIGNAL(compressorRead(int, uchar, uchar, uchar, bool)))
                                << QVariantList {2, QVariant::fromValue(uchar(4)),
                                       QVariant::fromValue(uchar(5)), QVariant::fromValue(uchar(6)),
                                       true};
}

void tst_ZrqManager::groupReadReachesRelaySignal()
{
    QFETCH(Action, read);
    QFETCH(QByteArray, relay);
    QFETCH(QVariantList, arguments);
    ManagerSide side(false);
    QSignalSpy spy(side.model(), relay.constData());
    QVERIFY(spy.isValid());

    read(side.manager.get());
    QCOMPARE(spy.count(), 1);
    for (int i = 0; i < arguments.size(); ++i)
        QCOMPARE(spy.at(0).at(i), arguments.at(i));
}

void tst_ZrqManager::uploadRequestsReachFirmwareUpdateController_data()
{
    QTest::addColumn<Action>("request");
    QTest::addColumn<QByteArray>("started");

    QTest::newRow("main preset (by signature text)") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToChangeMainPreset(m->firmwareDb()->mains().first());
    }) << QByteArray(SIGNAL(presetUploadStarted()));
    QTest::newRow("sub preset (by signature text)") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToChangeSubPreset(m->firmwareDb()->subs().first());
    }) << QByteArray(SIGNAL(presetUploadStarted()));
    QTest::newRow("whole firmware") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToUploadFirmware(
            m->firmwareDb()->mains().first(), m->firmwareDb()->subs().first());
    }) << QByteArray(SIGNAL(mainFwUploadStarted()));
}

void tst_ZrqManager::uploadRequestsReachFirmwareUpdateController()
{
    QFETCH(Action, request);
    QFETCH(QByteArray, started);
    ManagerSide side;
    QVERIFY(side.waitFor(QStringLiteral("Polling")));
    QSignalSpy spy(side.controller()->firmwareUpdateController(), started.constData());
    QVERIFY(spy.isValid());

    request(side.manager.get());
    QCOMPARE(spy.count(), 1);
}

void tst_ZrqManager::pollingTicksReachScreenController()
{
    ManagerSide side;
    QVERIFY(side.waitFor(QStringLiteral("Polling")));
    QVERIFY(side.model()->isConnected());
    auto* screen = side.manager->findChild<QuilScreenController*>();
    QSignalSpy ticks(screen, &QuilScreenController::pollingTimeout);
    QVERIFY(ticks.wait(ZrqStateMachine::kPollingIntervalMs * 4));
}

// The version reads outlive their group while the processor holds them; destroying the device
// side must release them all the same (and LeakSanitizer sees none at the end of the run).
void tst_ZrqManager::destroyedWithVersionReadsInFlight()
{
    QList<QPointer<ZrqRequest>> pending;
    {
        ManagerSide side;
        QVERIFY(side.waitFor(QStringLiteral("Polling")));
        // The device answers nothing more: the reads stay with the processor until it stops.
        HidSimulator::setFaultNoReply(-1);
        ZrqController* controller = side.controller();
        const QList<ZrqRequest*> before = controller->findChildren<ZrqRequest*>();
        controller->deviceInfo()->readMainFwVersion();
        controller->deviceInfo()->readDspFwVersion();
        controller->deviceInfo()->readPresetFwVersion();
        for (ZrqRequest* request : controller->findChildren<ZrqRequest*>()) {
            if (!before.contains(request))
                pending << request;
        }
        QCOMPARE(pending.size(), 3);
    }
    for (const QPointer<ZrqRequest>& request : qAsConst(pending))
        QVERIFY(request.isNull());
}

QTEST_MAIN(tst_ZrqManager)
#include "tst_zrqmanager.moc"
