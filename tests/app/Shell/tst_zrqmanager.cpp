/*
 * Runs the whole device side, made by ZrqManager, against a simulated HID device and checks that
 * signals travel between controller, model, state machine and firmware updater. ManagerSide sets
 * up the simulator, builds the manager and takes it down again, including deletions still pending.
 * Tests that need traffic first wait for the Polling state; the others leave the device unplugged
 * and emit the signals by hand. The wiring is checked twice, once as a table of names and once by
 * taking the connections down.
 */
#include "HidSimulator.h"
#include "HidSimulatorDeviceResponder.h"
#include "LinkTestBase.h"
#include "ListModel.h"
#include "QuilScreenController.h"
#include "QuilSettings.h"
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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <iterator>
#include <memory>

namespace {

// An upper limit for slow machines; the waits end as soon as their condition holds.
constexpr int kLongWaitMs = 20000;
// The command type by which writesSinceMark() tells writes from the reads that polling keeps
// sending.
constexpr quint8 kWrite = 0x01;

using Action = std::function<void(ZrqManager*)>;
using Probe = std::function<QVariant(ZrqModel*)>;

// The device side as the program builds it, in front of a simulated device whose firmware
// matches the built-in image, so the state machine reaches Polling.
struct ManagerSide
{
    // The simulator is prepared before the manager exists, so the first contact already finds the
    // right versions. With plugDevice false there is no device to connect to, and the state
    // machine stops at WaitingZrq.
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
        // The argument turns version checking off, so the manager has no notifier.
        manager.reset(new ZrqManager(false));
        // The state machine is a child of the manager. This pointer, like those from controller()
        // and model(), ends with it.
        machine = manager->findChild<ZrqStateMachine*>();
    }

    ~ManagerSide()
    {
        // The manager goes first, while the simulated device is still there for closing the link.
        manager.reset();
        // Objects handed to deleteLater() are freed only when their events are delivered, and no
        // event loop runs here. Further rounds take what earlier ones leave posted, so that
        // nothing reaches into the next test.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool isIn(const QString& stateName) const
    {
        // The configuration holds all active states, parents of nested ones included, so the name
        // is looked for among them rather than compared with a single state.
        for (QAbstractState* state : machine->configuration()) {
            if (state->objectName() == stateName)
                return true;
        }
        return false;
    }

    bool waitFor(const QString& stateName)
    {
        // Keeps handling events while it waits, which the state machine needs to move on. Returns
        // false when the time runs out, so callers have to check the result.
        return QTest::qWaitFor([&] { return isIn(stateName); }, kLongWaitMs);
    }

    ZrqController* controller() const { return manager->controller(); }
    ZrqModel* model() const { return manager->model(); }

    // Set by a member initializer, so it is ready when the constructor's body uses it.
    std::shared_ptr<HidSimulatorDeviceResponder> device
        = std::make_shared<HidSimulatorDeviceResponder>();
    std::unique_ptr<ZrqManager> manager;
    ZrqStateMachine* machine = nullptr;
};

int writesSinceMark(quint8 operationCode)
{
    const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
    int count = 0;
    // The frames since the mark are the end of the list. With 10 frames in all and 4 since the
    // mark, the loop starts at index 6.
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
    // The model hands out its inputs as a general list, so both the list and the item are cast to
    // their real types. The index counts from 0.
    return qobject_cast<ZrqInputItem*>(qobject_cast<ListModel*>(model->inputList())->at(index));
}

using Part = ZrqManager::Connection::Part;

// The wiring of the device side: sender, signal, receiver and slot (a signal where the receiver
// relays the value), by name. Rows up to kLastModelRow are made once the model exists, the
// others once the state machine exists.
struct ExpectedRow
{
    // Names the row in failure messages, and decides through kLastModelRow which stage is
    // expected.
    int row;
    Part sender;
    // Plain member names without class or parameters, as nameInRow() and methodOf() work with
    // them.
    const char* signal;
    Part receiver;
    const char* slot;
};

// Rows 1 to 33 belong to the model stage, 34 to 37 to the state machine stage. A row added to the
// first group moves this limit.
constexpr int kLastModelRow = 33;

// The order has to match ZrqManager::connections(), because the two are compared index by index.
// In rows 17, 18, 21 and 23 the receiver's entry is a signal of the model with the same name. The
// notifier's row has to stay last, since everyRowIsConnected() picks it by position.
const ExpectedRow kExpectedRows[] = {
    {1, Part::Controller, "zrqConnected", Part::Model, "onZrqConnected"},
    {2, Part::Controller, "zrqDisconnected", Part::Model, "onZrqDisconnected"},
    {3, Part::DeviceInfo, "deviceNameRead", Part::Model, "updateDeviceName"},
    {4, Part::DeviceInfo, "outputMetersRead", Part::Model, "updateOutputMeters"},
    {5, Part::DeviceInfo, "inputMetersRead", Part::Model, "updateInputMeters"},
    {6, Part::DeviceInfo, "outputCompressorMetersRead", Part::Model, "updateCompressorMeters"},
    {7, Part::DeviceInfo, "mainFwVersionRead", Part::Model, "updateMainFwVersion"},
    {8, Part::DeviceInfo, "dspFwVersionRead", Part::Model, "updateDspFwVersion"},
    {9, Part::DeviceInfo, "presetFwVersionRead", Part::Model, "updatePresetFwVersion"},
    {10, Part::DeviceInfo, "deviceStatusRead", Part::Model, "updateDeviceStatus"},
    {11, Part::DeviceInfo, "deviceSecurityStatusRead", Part::Model, "updateSecurityStatus"},
    {12, Part::Gains, "outputGainsRead", Part::Model, "updateOutputGains"},
    {13, Part::Gains, "frontPanelGainsRead", Part::Model, "updateFrontPanelGains"},
    {14, Part::Model, "notifyRequestToWriteGains", Part::Gains, "writeOutputGains"},
    {15, Part::Delays, "outputDelaysRead", Part::Model, "updateOutputDelays"},
    {16, Part::Model, "notifyRequestToWriteDelays", Part::Delays, "writeOutputDelays"},
    {17, Part::Patch, "preProcessingPatchRead", Part::Model, "preProcessingPatchRead"},
    {18, Part::Patch, "outputPatchRead", Part::Model, "outputPatchRead"},
    {19, Part::Model, "notifyRequestToWritePreProcessingPatch", Part::Patch,
        "writePreProcessingPatch"},
    {20, Part::Model, "notifyRequestToWriteOutputPatch", Part::Patch, "writeOutputPatch"},
    {21, Part::Eq, "eqRead", Part::Model, "eqRead"},
    {22, Part::Model, "notifyRequestToWriteEq", Part::Eq, "write"},
    {23, Part::Compressor, "compressorRead", Part::Model, "compressorRead"},
    {24, Part::Model, "notifyRequestToWriteCompressor", Part::Compressor, "write"},
    {25, Part::Speaker, "speakerModeRead", Part::Model, "updateSpeakerMode"},
    {26, Part::Speaker, "speakerPresetRead", Part::Model, "updateSpeakerPreset"},
    {27, Part::Model, "notifyRequestToWriteSpeakerVariant", Part::Speaker, "writeSpeakerVariant"},
    {28, Part::SpecificFunctions, "digitalMuxStatusRead", Part::Model, "updateDigitalMux"},
    {29, Part::Model, "notifyRequestToWriteDigitalMux", Part::SpecificFunctions,
        "writeDigitalMuxStatus"},
    {30, Part::Model, "notifyRequestToChangeMainPreset", Part::FirmwareUpdate,
        "startUploadMainPreset"},
    {31, Part::Model, "notifyRequestToChangeSubPreset", Part::FirmwareUpdate,
        "startUploadSubPreset"},
    {32, Part::Model, "notifyRequestToUploadFirmware", Part::FirmwareUpdate, "startUploadFirmware"},
    {33, Part::FirmwareUpdate, "presetUploadEnded", Part::Model, "onPresetUploadEnded"},
    {34, Part::StateMachine, "started", Part::Controller, "start"},
    {35, Part::StateMachine, "stateChanged", Part::Model, "setState"},
    {36, Part::StateMachine, "pollingTimeout", Part::ScreenController, "pollingTimeout"},
    {37, Part::StateMachine, "applicationLoaded", Part::Notifier, "startProcess"},
};

// The member a row of the manager's table names: "&Class::member", or the same inside a
// qOverload<...>(...).
QByteArray nameInRow(const char* text)
{
    // Takes the word after the last "::", with or without a closing bracket behind it. Both
    // "&ZrqModel::setState" and "qOverload<int>(&ZrqModel::setState)" give "setState". Text that
    // does not fit gives an empty name, so the comparison with the expected row fails.
    static const QRegularExpression member(QStringLiteral("::(\\w+)\\)?$"));
    return member.match(QLatin1String(text)).captured(1).toLatin1();
}

// The method of an object by name (the first of its overloads).
QMetaMethod methodOf(const QObject* object, const char* text)
{
    const QMetaObject* meta = object->metaObject();
    // Counting from 0 includes the methods inherited from base classes. When no name fits, the
    // result is an invalid QMetaMethod, which isConnected() takes as a failure.
    for (int i = 0; i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == text)
            return meta->method(i);
    }
    return QMetaMethod();
}

// Whether the manager's row is made: true when its connection could be taken down.
bool isConnected(const ZrqManager& manager, const ExpectedRow& row)
{
    const QObject* sender = manager.part(row.sender);
    const QObject* receiver = manager.part(row.receiver);
    const QMetaMethod signal = methodOf(sender, row.signal);
    // The checks stand before the disconnect, so it is reached only with a real signal and an
    // existing receiver method. The empty QMetaMethod matches any slot, so everything from this
    // signal to this receiver is taken down, and a second call for the same pair returns false.
    // Which slot it was is not seen here; the table test compares the names.
    return signal.methodType() == QMetaMethod::Signal && methodOf(receiver, row.slot).isValid()
        && QObject::disconnect(sender, signal, receiver, QMetaMethod());
}

} // namespace

// Lets QVariant carry the function types, as the test data columns need. It has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Probe)

class tst_ZrqManager : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();

    void catalogueIsFilledBeforeLoadingIsLeft();
    void connectionTableHoldsEveryRow();
    void everyRowIsConnected();
    void modelWriteRequestSendsOneFrame_data();
    void modelWriteRequestSendsOneFrame();
    void groupReadReachesModel_data();
    void groupReadReachesModel();
    void groupReadReachesRelaySignal_data();
    void groupReadReachesRelaySignal();
    void uploadRequestsReachFirmwareUpdateController_data();
    void uploadRequestsReachFirmwareUpdateController();
    void pollingTicksReachScreenController();
    void modelReadsTheRecoveryKeyFromTheStore();
    void destroyedWithVersionReadsInFlight();
};

void tst_ZrqManager::initTestCase()
{
    // Sends the standard paths to test folders before the first manager is made, so the user's own
    // settings stay untouched.
    QStandardPaths::setTestModeEnabled(true);
    QuilTypes::registerTypes();
}

void tst_ZrqManager::catalogueIsFilledBeforeLoadingIsLeft()
{
    // Without a device the state machine comes to rest in WaitingZrq, the state checked at the
    // end.
    ManagerSide side(false);
    QString presetVersionWhenLoaded;
    int loadedCount = 0;
    // Connecting after construction is early enough, since a QStateMachine begins its work only
    // from the event loop, which runs in the wait below.
    connect(side.machine, &ZrqStateMachine::applicationLoaded, side.machine, [&] {
        ++loadedCount;
        // Read at the moment of the signal. A look after the wait could not show that the
        // catalogue was filled before loading ended.
        presetVersionWhenLoaded = side.manager->firmwareDb()->presetFwVersion();
    });
    QTRY_COMPARE_WITH_TIMEOUT(loadedCount, 1, kLongWaitMs);
    // The built-in image has the same version that ManagerSide gives its simulated device.
    QCOMPARE(presetVersionWhenLoaded, QStringLiteral("2.11/2.11"));
    QVERIFY(!side.manager->firmwareDb()->mains().isEmpty());
    QCOMPARE(side.model()->state(), QStringLiteral("WaitingZrq"));
}

void tst_ZrqManager::connectionTableHoldsEveryRow()
{
    // The table is static, so its content can be checked without a manager.
    const std::vector<ZrqManager::Connection>& rows = ZrqManager::connections();
    // Checked before the loop, which uses the index of one table in the other; a longer table
    // would read past the end of kExpectedRows.
    QCOMPARE(rows.size(), std::size(kExpectedRows));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ZrqManager::Connection& row = rows.at(i);
        const ExpectedRow& expected = kExpectedRows[i];
        // Gives the row's number in every message, because the checks run in a loop and the line
        // alone does not tell which row failed.
        const QByteArray where = "row " + QByteArray::number(expected.row);
        QVERIFY2(row.stage
                == (expected.row <= kLastModelRow ? ZrqManager::Connection::ModelWiring
                                                  : ZrqManager::Connection::StateMachineWiring),
            where);
        QVERIFY2(row.sender == expected.sender, where);
        // The message adds the text found in the table, which shows a misspelt or exchanged member
        // at once.
        QVERIFY2(nameInRow(row.signal) == expected.signal, where + ": " + row.signal);
        QVERIFY2(row.receiver == expected.receiver, where);
        QVERIFY2(nameInRow(row.slot) == expected.slot, where + ": " + row.slot);
    }
}

// Each row is taken down once: only a connection the manager made can be.
void tst_ZrqManager::everyRowIsConnected()
{
    {
        // Enclosed in its own block, so this manager is gone before the second one is made.
        ManagerSide side(false);
        QVERIFY(!side.manager->part(Part::Notifier));
        for (const ExpectedRow& row : kExpectedRows) {
            // The notifier's row is left out here, as there is no receiver for it without version
            // checking.
            if (row.receiver != Part::Notifier)
                QVERIFY2(isConnected(*side.manager, row), QByteArray::number(row.row));
        }
    }
    // With version checking on, the notifier waits for the end of loading.
    auto manager = std::make_unique<ZrqManager>(true);
    QVERIFY(manager->part(Part::Notifier));
    // The last expected row, which connects applicationLoaded to the notifier.
    QVERIFY(isConnected(*manager, kExpectedRows[std::size(kExpectedRows) - 1]));
    manager.reset();
    // This manager was made without ManagerSide, so its pending deletions have to be delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each action emits one request signal of the model, so the request passes through the manager's
// connection to the controller group and on to the device. The second column is the operation code
// that the resulting frame must carry.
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
    // Both patch rows expect 0x05: the writes for pre-processing and output share one operation
    // code.
    QTest::newRow("pre-processing patch") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToWritePreProcessingPatch(1, 0x03);
    }) << 0x05;
    QTest::newRow("output patch") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToWriteOutputPatch(1, 0x02);
    }) << 0x05;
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
    // The link has to be up, and the reads of the start-up done, before requests are counted.
    QVERIFY(side.waitFor(QStringLiteral("Polling")));

    // Set right before the request, so that earlier writes do not count.
    HidSimulator::markFrames();
    request(side.manager.get());
    // Waits for the first frame only. A second one could still be queued at this moment, so the
    // exact count is taken further down.
    QVERIFY(QTest::qWaitFor([&] { return writesSinceMark(quint8(operationCode)) > 0; }, 5000));
    // A read posted afterwards is answered only once everything before it went out.
    QSignalSpy nameRead(side.controller()->deviceInfo(), &ZrqController_DeviceInfo::deviceNameRead);
    side.controller()->deviceInfo()->readDeviceName();
    QVERIFY(nameRead.wait(5000));
    // Exactly one write: a connection made twice would send two.
    QCOMPARE(writesSinceMark(quint8(operationCode)), 1);
}

// Each row emits a read signal of a controller group as if the device had answered, and the probe
// then looks at one value in the model. The numbers within a list differ, so a value that lands on
// the wrong channel is noticed.
void tst_ZrqManager::groupReadReachesModel_data()
{
    QTest::addColumn<Action>("read");
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("device name") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->deviceNameRead(QStringLiteral("ZRQ-I-N-000042"));
    }) << Probe([](ZrqModel* model) { return QVariant(model->name()); })
                                 << QVariant(QStringLiteral("ZRQ-I-N-000042"));
    // The probe takes output 2, counted from 0, so it expects the third number, 33.
    QTest::newRow("output meters") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->outputMetersRead({11, 22, 33});
    }) << Probe([](ZrqModel* model) { return QVariant(output(model, 2)->outputLevel()); })
                                   << QVariant(33);
    // The probe takes the last of six inputs. int() brings the level to the type of the expected
    // value.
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
    // The model turns the status text into a number, here 1 for "main mode".
    QTest::newRow("device status") << Action([](ZrqManager* m) {
        emit m->controller()->deviceInfo()->deviceStatusRead(QStringLiteral("main mode"));
    }) << Probe([](ZrqModel* model) { return QVariant(model->deviceStatus()); })
                                   << QVariant(1);
    // The text "locked" becomes the flag isLocked().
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
    // The first argument is the output and the third the variant. The three numbers differ, so
    // exchanged arguments would not give 3.
    QTest::newRow("speaker mode") << Action([](ZrqManager* m) {
        emit m->controller()->speaker()->speakerModeRead(1, 2, 3);
    }) << Probe([](ZrqModel* model) { return QVariant(int(output(model, 1)->speakerVariant())); })
                                  << QVariant(3);
    // Carries one preset id per output; the second one belongs to output 1.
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
    // No device is plugged in, so no real answer can change the model between the two probes.
    ManagerSide side(false);
    // Past the hold-off of the edit rule, which the items' set-up may have started.
    ZrqElapsedClock::ManualTime time;
    time.advance(ZrqOutputItem::kEditHoldOffMs);

    // The model must not hold the expected value beforehand, or the row would pass without any
    // connection.
    QVERIFY(probe(side.model()) != expected);
    read(side.manager.get());
    QCOMPARE(probe(side.model()), expected);
}

// These reads are passed on by a signal of the model under the same name, so they are checked
// there with a spy and not by looking at a value.
void tst_ZrqManager::groupReadReachesRelaySignal_data()
{
    QTest::addColumn<Action>("read");
    QTest::addColumn<QByteArray>("relay");
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("pre-processing patch") << Action([](ZrqManager* m) {
        emit m->controller()->patch()->preProcessingPatchRead(1, 0x21);
    }) << QByteArray(SIGNAL(preProcessingPatchRead(int, uchar)))
                                          << QVariantList {1, QVariant::fromValue(uchar(0x21))};
    // Given as uchar, the type in the signal's signature; a plain 0x03 would be stored as an int.
    QTest::newRow("output patch") << Action([](ZrqManager* m) {
        emit m->controller()->patch()->outputPatchRead(2, 0x03);
    }) << QByteArray(SIGNAL(outputPatchRead(int, uchar)))
                                  << QVariantList {2, QVariant::fromValue(uchar(0x03))};
    // Lists two of the three arguments. The comparison runs over the expected ones, so the band
    // list is left out of it.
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
    // The signature is text, so a misspelt one shows only at run time. Without this check the row
    // would fail later with a misleading count of 0.
    QVERIFY(spy.isValid());

    read(side.manager.get());
    // No waiting is needed: the signal is passed on before emit returns.
    QCOMPARE(spy.count(), 1);
    // Runs over the expected arguments, which may be fewer than those the signal carries.
    for (int i = 0; i < arguments.size(); ++i)
        QCOMPARE(spy.at(0).at(i), arguments.at(i));
}

// The signal in the second column shows that the request arrived at the updater; the upload itself
// is not followed to its end.
void tst_ZrqManager::uploadRequestsReachFirmwareUpdateController_data()
{
    QTest::addColumn<Action>("request");
    QTest::addColumn<QByteArray>("started");

    QTest::newRow("main preset") << Action([](ZrqManager* m) {
        // The catalogue is read when the action runs, not when the row is made. By then the state
        // machine has reached Polling, so the lists are filled and first() has an entry to return.
        emit m->model()->notifyRequestToChangeMainPreset(m->firmwareDb()->mains().first());
    }) << QByteArray(SIGNAL(presetUploadStarted()));
    QTest::newRow("sub preset") << Action([](ZrqManager* m) {
        emit m->model()->notifyRequestToChangeSubPreset(m->firmwareDb()->subs().first());
    }) << QByteArray(SIGNAL(presetUploadStarted()));
    // Uploading everything begins with the main firmware, so a different start signal is expected
    // than for a single preset.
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
    // Checked directly after the request: the start signal has to come within the call, since no
    // event loop runs in between.
    QCOMPARE(spy.count(), 1);
}

void tst_ZrqManager::pollingTicksReachScreenController()
{
    ManagerSide side;
    QVERIFY(side.waitFor(QStringLiteral("Polling")));
    QVERIFY(side.model()->isConnected());
    auto* screen = side.manager->findChild<QuilScreenController*>();
    // The screen controller has a signal of its own under this name, which the state machine's
    // tick sets off through the manager's connection.
    QSignalSpy ticks(screen, &QuilScreenController::pollingTimeout);
    // One tick is enough. Four intervals leave room for a slow machine.
    QVERIFY(ticks.wait(ZrqStateMachine::kPollingIntervalMs * 4));
}

// The version reads outlive their group while the processor holds them; destroying the device
// side must release them all the same (and LeakSanitizer sees none at the end of the run).
// The model's recovery codes follow the key the settings store holds at each check.
void tst_ZrqManager::modelReadsTheRecoveryKeyFromTheStore()
{
    // In Qt's test mode the store lies under the home folder.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // Puts HOME back even when a check fails and leaves the method early. Being declared after the
    // folder, it runs before the folder is removed, and after side has been destroyed.
    const auto restore = qScopeGuard([&previousHome] { qputenv("HOME", previousHome); });
    const QString path = QuilSettings::storePath();
    // Makes sure the store lies in the temporary home folder before anything is written, so a real
    // store cannot be overwritten.
    QVERIFY(path.startsWith(home.path()));
    // QFile creates a file but not the folders above it.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));

    ManagerSide side(false);
    // The name is set directly, without a device. It comes before the checks because a code is
    // valid for a certain device name.
    side.model()->updateDeviceName(QStringLiteral("ZRQ-T-U-123456"));
    // Codes worked out apart from the program under the built-in key and under
    // "cl\u00e9-ma\u00eetre".
    QVERIFY(side.model()->isValidPuk(QStringLiteral("18141")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The doubled backslashes put the texts \xe9 and \xee into the file, escapes that the store
    // has to turn into the accented letters.
    file.write("[RecoverySettings]\nRecoveryKey=cl\\xe9-ma\\xeetre\n");
    // Closing writes the buffered text out before the next check reads the store.
    file.close();
    // The same model is asked again without being told of the change, so the key must be read anew
    // at each check and not kept from the first one.
    QVERIFY(side.model()->isValidPuk(QStringLiteral("45852")));
    // The code that was valid a moment ago is refused: the stored key replaces the built-in one
    // and does not merely add to it.
    QVERIFY(!side.model()->isValidPuk(QStringLiteral("18141")));
}

void tst_ZrqManager::destroyedWithVersionReadsInFlight()
{
    // QPointer turns null when its object is destroyed. The list stands outside the block so that
    // it can be looked at after the device side is gone.
    QList<QPointer<ZrqRequest>> pending;
    {
        ManagerSide side;
        QVERIFY(side.waitFor(QStringLiteral("Polling")));
        // The device answers nothing more: the reads stay with the processor until it stops.
        HidSimulator::setFaultNoReply(-1);
        ZrqController* controller = side.controller();
        // Polling may have requests of its own under way. They are noted first, so that only the
        // new ones are picked out below.
        const QList<ZrqRequest*> before = controller->findChildren<ZrqRequest*>();
        controller->deviceInfo()->readMainFwVersion();
        controller->deviceInfo()->readDspFwVersion();
        controller->deviceInfo()->readPresetFwVersion();
        for (ZrqRequest* request : controller->findChildren<ZrqRequest*>()) {
            if (!before.contains(request))
                pending << request;
        }
        // One request for each of the three reads. No event loop runs between posting and
        // counting, so none can be finished and deleted before it is counted.
        QCOMPARE(pending.size(), 3);
    }
    // The block's end has destroyed the manager and delivered the pending deletions, so the
    // pointers have to be null without further waiting.
    for (const QPointer<ZrqRequest>& request : qAsConst(pending))
        QVERIFY(request.isNull());
}

QTEST_MAIN(tst_ZrqManager)
#include "tst_zrqmanager.moc"
