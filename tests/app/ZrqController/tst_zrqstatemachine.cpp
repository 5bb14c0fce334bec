/*
 * Runs the application's state machine against a simulated HID device and checks which states it
 * enters, which state texts it publishes and which frames reach the device. A test sets up the
 * device side first, adds the bridge, starts the machine and then lets events run until a named
 * state is reached. Device replies feed the model and the controller, whose signals drive the
 * transitions; firmware uploads are imitated by emitting the firmware update controller's signals
 * directly. State names and published texts are checked separately, because two states can share
 * one text. Replies are overridden, withheld or held back to keep the machine in a step long
 * enough to look at it.
 */
#include "DeviceSideFixture.h"
#include "LinkTestBase.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqFirmwareUpdateController.h"

#include <QSignalTransition>
#include <QState>

#include <algorithm>

using namespace ControllerTestSupport;

namespace {

// Operation codes and selectors serve both to build the expected frames and to pick the replies to
// override. A selector has a meaning only together with its operation code: 0x00 is the type under
// 0x01 and the preset under 0x08, and 0x01 is the name under one and the mode under the other.
constexpr quint8 kOpDeviceInfo = 0x01;
constexpr quint8 kOpSpeakerModeSettings = 0x08;
constexpr quint8 kSelectorName = 0x01;
constexpr quint8 kSelectorType = 0x00;
constexpr quint8 kSelectorMainFw = 0x03;
constexpr quint8 kSelectorStatus = 0x04;
constexpr quint8 kSelectorSecurity = 0x05;
constexpr quint8 kSelectorDspFw = 0x0A;
constexpr quint8 kSelectorPresetFw = 0x0B;
constexpr quint8 kSelectorOutputMeters = 0x81;
constexpr quint8 kSelectorPreset = 0x00;
constexpr quint8 kSelectorMode = 0x01;

// Generous: the built-in firmware image is read under the sanitizers first.
constexpr int kLongWaitMs = 30000;

// Gives the text of a read frame in the form the tests look for in sentFrames().
QString read(quint8 operationCode, quint8 selector)
{
    // The payload is one byte, the selector. The cast to char may make 0x81 negative, but the
    // stored byte is the same.
    return hex(frame(kRead, operationCode, QByteArray(1, char(selector))));
}

QString infoRead(quint8 selector)
{
    return read(kOpDeviceInfo, selector);
}

// The reads of one tick of the main screen's poll set.
QStringList mainTick()
{
    // The order counts: the step-by-step test compares these four frames, in this order, with what
    // the device received after the version checks.
    return {infoRead(kSelectorOutputMeters), read(kOpSpeakerModeSettings, kSelectorPreset),
        read(kOpSpeakerModeSettings, kSelectorMode), infoRead(kSelectorSecurity)};
}

// The versions of the built-in firmware image.
void matchImage(HidSimulatorDeviceResponder& device)
{
    // Device versions equal to those of the image let the three version checks pass; with any one
    // of them different the machine stops in RequireMainFw instead of going on to Polling.
    device.setMainFwVersion(QStringLiteral("2.11"));
    device.setDspFwVersion(QStringLiteral("2.11"));
    device.setPresetFwVersion(QStringLiteral("2.11/2.11"));
}

using Sender = ZrqStateMachine::Transition::Sender;

// The machine's transitions: source state, sender, signal, target state.
struct ExpectedTransition
{
    // Both ends are state object names, not the published texts. The signal is written as
    // QMetaMethod::methodSignature() gives it, with argument types and without spaces, since rows
    // are compared as text.
    const char* from;
    Sender sender;
    const char* signal;
    const char* to;
};

// Rows stand in the same order as the machine's own table, because the first comparison is row by
// row. Loading, WaitingZrq and UploadingMainFw have no zrqDisconnected() row, so a lost device
// does not move the machine out of them. RequireMainFw is entered from a mismatch of any of the
// three versions.
const ExpectedTransition kExpectedTransitions[] = {
    {"Loading", Sender::FirmwareUpdate, "fwLoaded()", "WaitingZrq"},
    {"WaitingZrq", Sender::Controller, "zrqConnected()", "ReadStartupInfos"},
    {"ReadStartupInfos", Sender::Machine, "deviceInfoRead()", "CheckStatus"},
    {"ReadStartupInfos", Sender::Machine, "deviceUnsupported()", "UnsupportedDevice"},
    {"ReadStartupInfos", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"UnsupportedDevice", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"CheckStatus", Sender::Model, "mainReached()", "ReadLockStatus"},
    {"CheckStatus", Sender::Machine, "waitForMainTimeout()", "LockedOnBoot"},
    {"CheckStatus", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"LockedOnBoot", Sender::FirmwareUpdate, "mainFwUploadStarted()", "UploadingMainFw"},
    {"LockedOnBoot", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"ReadLockStatus", Sender::Machine, "readUnlocked()", "ReadCurrentPreset"},
    {"ReadLockStatus", Sender::Machine, "readLocked()", "PollingLocked"},
    {"ReadLockStatus", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"ReadCurrentPreset", Sender::Speaker, "speakerPresetRead(QString,QString)",
        "CheckMainVersion"},
    {"ReadCurrentPreset", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"CheckMainVersion", Sender::Model, "mainFwChecked()", "CheckDspVersion"},
    {"CheckMainVersion", Sender::Model, "mainFwMismatch()", "RequireMainFw"},
    {"CheckMainVersion", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"RequireMainFw", Sender::FirmwareUpdate, "mainFwUploadStarted()", "UploadingMainFw"},
    {"RequireMainFw", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"UploadingMainFw", Sender::FirmwareUpdate, "presetUploadCompleted()", "Polling"},
    {"UploadingMainFw", Sender::FirmwareUpdate, "failed()", "Failed"},
    {"CheckDspVersion", Sender::Model, "dspFwChecked()", "CheckPresetVersion"},
    {"CheckDspVersion", Sender::Model, "dspFwMismatch()", "RequireMainFw"},
    {"CheckDspVersion", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"CheckPresetVersion", Sender::Model, "presetFwChecked()", "Polling"},
    {"CheckPresetVersion", Sender::Model, "presetFwMismatch()", "RequireMainFw"},
    {"CheckPresetVersion", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"UploadingPreset", Sender::FirmwareUpdate, "presetUploadCompleted()", "Polling"},
    {"UploadingPreset", Sender::FirmwareUpdate, "failed()", "Failed"},
    {"UploadingPreset", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"PollingLocked", Sender::Model, "zrqUnlocked()", "ReadCurrentPreset"},
    {"PollingLocked", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"PollingLocked", Sender::FirmwareUpdate, "failed()", "Failed"},
    {"Polling", Sender::Model, "mainFwVersionChanged()", "ReadStartupInfos"},
    {"Polling", Sender::Model, "dspFwVersionChanged()", "CheckDspVersion"},
    {"Polling", Sender::FirmwareUpdate, "presetUploadStarted()", "UploadingPreset"},
    {"Polling", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"Polling", Sender::FirmwareUpdate, "failed()", "Failed"},
    {"Polling", Sender::Model, "zrqLocked()", "PollingLocked"},
    {"Failed", Sender::Controller, "zrqConnected()", "FatalError"},
    {"Failed", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
    {"FatalError", Sender::Controller, "zrqDisconnected()", "WaitingZrq"},
};

// A transition as text, for comparing lists of them.
QString transitionText(
    const QString& from, const QString& sender, const QByteArray& signal, const QString& to)
{
    // The first expected row becomes "Loading --firmware.fwLoaded()--> WaitingZrq". The four texts
    // are filled in by one arg() call, so a percent sign in one of them is not taken for a place
    // marker.
    return QStringLiteral("%1 --%2.%3--> %4").arg(from, sender, QString::fromLatin1(signal), to);
}

QString senderName(Sender sender)
{
    // Indexed by the enumerator's value: the names must stay in the order of the Sender enum, and
    // a new sender needs its name here, or the index runs past the array.
    static const char* const names[] = {"machine", "controller", "model", "firmware", "speaker"};
    return QString::fromLatin1(names[sender]);
}

QStringList texts(const QSignalSpy& spy)
{
    // Takes the first argument of each recorded emission, so the spied signal must have at least
    // one; here it is the state text of stateChanged.
    QStringList found;
    for (const QList<QVariant>& arguments : spy)
        found << arguments.at(0).toString();
    return found;
}

} // namespace

// Test class for the state machine. Qt Test calls a slot ending in _data first to fill the rows,
// then runs the slot of the same name without that ending once for each row, so both must be kept
// under matching names.
class tst_ZrqStateMachine : public LinkTestBase
{
    Q_OBJECT

private slots:
    void transitionsFollowTheTable();
    void normalDeviceIsCheckedStepByStepUntilPolling();
    void lockedDeviceGoesOnOnlyOnceUnlocked();
    void statusReadBeforeItsStepIsReadAgain_data();
    void statusReadBeforeItsStepIsReadAgain();
    void lockStepShowsNothingNewUntilItsReadAnswers_data();
    void lockStepShowsNothingNewUntilItsReadAnswers();
    void lockStepReadsUntilAnAnswerGivesTheLockState_data();
    void lockStepReadsUntilAnAnswerGivesTheLockState();
    void lockStepReadsEndWithTheDevice();
    void bootModeIsWaitedForUntilTheMainModeTimeout_data();
    void bootModeIsWaitedForUntilTheMainModeTimeout();
    void versionMismatchRequiresMainFirmware_data();
    void versionMismatchRequiresMainFirmware();
    void unplugInEachState_data();
    void unplugInEachState();
    void failedUpdateEndsByTheConnectionState_data();
    void failedUpdateEndsByTheConnectionState();
    void ticksComeOnlyInPollingStates();
    void deviceTypeComesFromTheTypeReadWhenTheNameGivesNone_data();
    void deviceTypeComesFromTheTypeReadWhenTheNameGivesNone();
    void refusedTypeReadLeavesThePollingItsPace();

private:
    // A member of the test object, so it is set up before the first test and lasts until the last
    // one has run.
    TestEnvironment m_environment;
};

// The machine's table, and the transitions it builds from it, row by row.
void tst_ZrqStateMachine::transitionsFollowTheTable()
{
    // Filled in table order for the first comparison; it is sorted further down, once that order
    // is no longer needed.
    QStringList expected;
    for (const ExpectedTransition& row : kExpectedTransitions)
        expected << transitionText(row.from, senderName(row.sender), row.signal, row.to);
    // Pins the number of rows, so that a row removed both here and in the machine's table still
    // fails the test.
    QCOMPARE(expected.size(), 44);

    QStringList table;
    for (const ZrqStateMachine::Transition& row : ZrqStateMachine::transitions()) {
        table << transitionText(
            row.from, senderName(row.sender), row.signal.methodSignature(), row.to);
    }
    QCOMPARE(table, expected);

    // The machine is not started here: its states and transitions are already there once the
    // fixture is built, and they are read straight from the object tree.
    DeviceSideFixture side;
    // Maps the real sender objects back to the names used in the table. A transition that listens
    // to some other object gets "?" as its sender below, which matches no expected row.
    const QHash<const QObject*, QString> senders {{&side.machine, senderName(Sender::Machine)},
        {&side.controller, senderName(Sender::Controller)},
        {&side.model, senderName(Sender::Model)},
        {side.controller.firmwareUpdateController(), senderName(Sender::FirmwareUpdate)},
        {side.controller.speaker(), senderName(Sender::Speaker)}};
    QStringList built;
    QStringList states;
    // Direct children are the top-level states; a nested state would not be listed.
    for (const QState* state :
        side.machine.findChildren<QState*>(QString(), Qt::FindDirectChildrenOnly)) {
        states << state->objectName();
        for (const QAbstractTransition* transition : state->transitions()) {
            // The table describes signal transitions alone, so a transition of another kind fails
            // here rather than being skipped.
            const auto* bySignal = qobject_cast<const QSignalTransition*>(transition);
            QVERIFY(bySignal);
            built << transitionText(state->objectName(),
                senders.value(bySignal->senderObject(), QStringLiteral("?")), bySignal->signal(),
                bySignal->targetState()->objectName());
        }
    }
    // The table has 18 different source states, from Loading to FatalError, so no state of the
    // machine lacks a way out.
    QCOMPARE(states.size(), 18);
    QCOMPARE(side.machine.initialState()->objectName(), QStringLiteral("Loading"));
    // The object tree need not follow the table's order, so both lists are sorted. Duplicates
    // still show, because a transition built twice makes the lists differ in length.
    std::sort(built.begin(), built.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(built, expected);
}

// Follows a healthy, unlocked device with matching versions from Loading to Polling and compares
// the published texts and the sent frames with one list of steps.
void tst_ZrqStateMachine::normalDeviceIsCheckedStepByStepUntilPolling()
{
    DeviceSideFixture side;
    matchImage(*side.device);
    HidSimulator::addBridge();
    // Both signals write into one list, so their order relative to each other is checked too:
    // applicationLoaded has to come before the first state text.
    QStringList events;
    connect(&side.machine, &ZrqStateMachine::applicationLoaded, &side.machine,
        [&] { events << QStringLiteral("applicationLoaded"); });
    connect(&side.machine, &ZrqStateMachine::stateChanged, &side.machine,
        [&](const QString& state) { events << state; });
    QSignalSpy loaded(
        side.controller.firmwareUpdateController(), &ZrqFirmwareUpdateController::fwLoaded);

    // Entering the initial state takes a turn of the event loop, hence the wait for Loading.
    // Loading publishes no text of its own: the machine's text is still empty while the model
    // shows WaitingZrq.
    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("Loading"), 5000));
    QVERIFY(side.machine.stateText().isEmpty());
    QCOMPARE(side.model.state(), QStringLiteral("WaitingZrq"));
    QVERIFY(QTest::qWaitFor([&] { return side.isIn(QStringLiteral("Polling")); }, kLongWaitMs));
    QCOMPARE(loaded.count(), 1);
    // The database holds the preset version once the firmware image has been loaded; it has to
    // equal the one matchImage() gives the device, or the last version check could not pass.
    QCOMPARE(side.db.presetFwVersion(), QStringLiteral("2.11/2.11"));

    // What each step publishes and sends, in order.
    const QList<QPair<QString, QStringList>> steps {
        {QStringLiteral("WaitingZrq"), {}},
        {QStringLiteral("ReadStartupInfos"), {infoRead(kSelectorName), infoRead(kSelectorType)}},
        {QStringLiteral("CheckStatus"), {infoRead(kSelectorStatus)}},
        {QStringLiteral("ReadLockStatus"), {infoRead(kSelectorSecurity)}},
        {QStringLiteral("ReadCurrentPreset"), {read(kOpSpeakerModeSettings, kSelectorPreset)}},
        {QStringLiteral("CheckMainVersion"), {infoRead(kSelectorMainFw)}},
        {QStringLiteral("CheckDspVersion"), {infoRead(kSelectorDspFw)}},
        {QStringLiteral("CheckPresetVersion"), {infoRead(kSelectorPresetFw)}},
        {QStringLiteral("Polling"), mainTick()},
    };
    // Flattens the steps into two lists. The frames come to 12: two for identification, one for
    // each of the six steps from CheckStatus to CheckPresetVersion, and four for the first poll
    // tick.
    QStringList expectedEvents {QStringLiteral("applicationLoaded")};
    QStringList expectedFrames;
    for (const auto& step : steps) {
        expectedEvents << step.first;
        expectedFrames << step.second;
    }
    QCOMPARE(events, expectedEvents);
    QCOMPARE(side.model.state(), QStringLiteral("Polling"));
    // The first tick comes some time after Polling is entered, so its frames are waited for.
    // Polling then goes on, so what was sent is cut to the expected length before it is compared.
    QTRY_VERIFY(sentFrames().size() >= expectedFrames.size());
    QCOMPARE(sentFrames().mid(0, expectedFrames.size()), expectedFrames);
}

// A locked device is polled for its lock state without any version check; unlocking leads through
// the preset and the version checks, and locking again leads back without a new text.
void tst_ZrqStateMachine::lockedDeviceGoesOnOnlyOnceUnlocked()
{
    DeviceSideFixture side;
    matchImage(*side.device);
    // Set before the bridge is added, so that the very first lock-state read already finds the
    // device locked.
    side.device->setLocked(true);
    HidSimulator::addBridge();
    QSignalSpy states(&side.machine, &ZrqStateMachine::stateChanged);

    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("PollingLocked"), kLongWaitMs));
    // The last text is "Polling" although the state is PollingLocked: both polling states publish
    // the same text, which is why the state itself is waited for by name.
    QCOMPARE(texts(states),
        (QStringList {
            "WaitingZrq", "ReadStartupInfos", "CheckStatus", "ReadLockStatus", "Polling"}));
    // The polling of the lock state sees the unlock.
    states.clear();
    // The polled answer raises zrqUnlocked(), and the machine enters ReadCurrentPreset, not
    // ReadLockStatus. The preset and version steps were not passed while locked, so all four of
    // them appear now.
    side.device->setLocked(false);
    QVERIFY(side.waitFor(QStringLiteral("Polling")));
    QCOMPARE(texts(states),
        (QStringList {"ReadCurrentPreset", "CheckMainVersion", "CheckDspVersion",
            "CheckPresetVersion", "Polling"}));

    // Locked again while polling: the same text, so nothing is published.
    states.clear();
    side.device->setLocked(true);
    QVERIFY(side.waitFor(QStringLiteral("PollingLocked")));
    QCOMPARE(states.count(), 0);
    QCOMPARE(side.model.state(), QStringLiteral("Polling"));
}

void tst_ZrqStateMachine::statusReadBeforeItsStepIsReadAgain_data()
{
    // answeredIn names the state text at which the early answer is put in; reached names the state
    // the machine has to arrive at all the same.
    QTest::addColumn<QString>("answeredIn");
    QTest::addColumn<bool>("isSecurity");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("reached");

    // A poll still queued when the device came back is answered during an earlier step: the step
    // that waits for that status must still end.
    QTest::newRow("main mode") << "ReadStartupInfos" << false << "main mode" << false
                               << "Polling";
    QTest::newRow("unlocked") << "CheckStatus" << true << "unlocked" << false << "Polling";
    QTest::newRow("locked") << "CheckStatus" << true << "locked" << true << "PollingLocked";
}

// Puts a status into the model before the step that waits for it, as the late answer to an old
// poll would, and checks that the step still gets its own answer and ends.
void tst_ZrqStateMachine::statusReadBeforeItsStepIsReadAgain()
{
    QFETCH(QString, answeredIn);
    QFETCH(bool, isSecurity);
    QFETCH(QString, status);
    QFETCH(bool, locked);
    QFETCH(QString, reached);

    DeviceSideFixture side;
    matchImage(*side.device);
    side.device->setLocked(locked);
    HidSimulator::addBridge();
    // The status given here equals what the device will report later, so the step's own read
    // brings the model nothing new and the step must end on it nevertheless.
    connect(&side.machine, &ZrqStateMachine::stateChanged, &side.machine,
        [&](const QString& state) {
            if (state != answeredIn)
                return;
            if (isSecurity)
                side.model.updateSecurityStatus(status);
            else
                side.model.updateDeviceStatus(status);
        });

    side.machine.start();
    // A step that took the repeated status for no news would stay where it is, or, in CheckStatus,
    // run into its time-out and LockedOnBoot, which leads on only by a firmware upload or an
    // unplug.
    QVERIFY(side.waitFor(reached, kLongWaitMs));
    QVERIFY(!side.isIn(QStringLiteral("LockedOnBoot")));
}

void tst_ZrqStateMachine::lockStepShowsNothingNewUntilItsReadAnswers_data()
{
    QTest::addColumn<bool>("locked");

    QTest::newRow("locked meanwhile") << true;
    QTest::newRow("still unlocked") << false;
}

// The lock step entered again with the lock state read and shown: what the settings page shows
// (the lock state and whether it was read) stays until the step's own read answers.
void tst_ZrqStateMachine::lockStepShowsNothingNewUntilItsReadAnswers()
{
    QFETCH(bool, locked);

    DeviceSideFixture side;
    matchImage(*side.device);
    HidSimulator::addBridge();
    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));
    QVERIFY(!side.model.isLocked());
    // The groups are a set of bits. The security bit has to be set already, otherwise the
    // comparison below could not show that the step leaves it alone.
    const int readGroups = side.model.readGroups();
    QVERIFY(readGroups & ZrqModel::ReadGroup_Security);
    // Only the steps read the lock state from here on.
    side.model.setActiveScreen(QStringLiteral("invalid"));
    QSignalSpy lockChanges(&side.model, &ZrqModel::isLockedChanged);
    QSignalSpy readGroupChanges(&side.model, &ZrqModel::readGroupsChanged);
    // As the lock step begins, the device takes its new lock state and holds its answers until
    // the test lets them go.
    int framesBefore = -1;
    // Connected after the first run, so it acts on the second entry alone. Replies are held from
    // the start of the step, and both spies are cleared so that they count nothing from the steps
    // before it.
    connect(
        &side.machine, &ZrqStateMachine::stateChanged, &side.machine, [&](const QString& state) {
            if (state != QLatin1String("ReadLockStatus"))
                return;
            side.device->setLocked(locked);
            side.device->setHoldReplies(true);
            // Marks where the step's frames begin: a lock-state read from the first run or an
            // earlier poll lies before this index and is not taken for the step's own.
            framesBefore = HidSimulator::receivedFrames().size();
            lockChanges.clear();
            readGroupChanges.clear();
        });

    // A new main firmware version leads through identification into the lock step again.
    side.model.updateMainFwVersion(QStringLiteral("2.12"));
    QVERIFY(side.waitFor(QStringLiteral("ReadLockStatus"), kLongWaitMs));
    // The step's read has reached the device.
    QVERIFY(QTest::qWaitFor(
        [&] { return sentFrames().mid(framesBefore).contains(infoRead(kSelectorSecurity)); },
        kLongWaitMs));
    // The read is out and its answer is held back: the model must still show the old lock state
    // and the unchanged read groups, even where the device is already locked.
    QCOMPARE(lockChanges.count(), 0);
    QCOMPARE(readGroupChanges.count(), 0);
    QVERIFY(!side.model.isLocked());
    QCOMPARE(side.model.readGroups(), readGroups);

    side.device->setHoldReplies(false);
    QVERIFY(side.waitFor(
        locked ? QStringLiteral("PollingLocked") : QStringLiteral("Polling"), kLongWaitMs));
    // A device locked meanwhile changes the flag once, from false to true, when the answer
    // arrives; one still unlocked changes nothing.
    QCOMPARE(lockChanges.count(), locked ? 1 : 0);
    QCOMPARE(side.model.isLocked(), locked);
    QCOMPARE(side.model.readGroups(), readGroups);
}

void tst_ZrqStateMachine::lockStepReadsUntilAnAnswerGivesTheLockState_data()
{
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("failures");

    // Two answers that carry no lock state: the selector byte 0x05 alone, and the same byte
    // followed by the text "open". With no reply and a Nack this makes four kinds, each for 2 and
    // 5 failures, eight rows in all.
    const QByteArray selectorOnly(1, char(kSelectorSecurity));
    const QByteArray noLockState = selectorOnly + "open";
    for (const int failures : {2, 5}) {
        const QByteArray times = " " + QByteArray::number(failures) + " times";
        QTest::newRow("unanswered" + times) << int(NoReply) << QByteArray() << failures;
        QTest::newRow("Nack" + times) << int(Nack) << QByteArray() << failures;
        QTest::newRow("selector only" + times) << int(Data) << selectorOnly << failures;
        QTest::newRow("no lock state" + times) << int(Data) << noLockState << failures;
    }
}

// A device that leaves the lock step's reads unanswered, refuses them or answers them without a
// lock state is asked again until it gives one: the machine then goes on.
void tst_ZrqStateMachine::lockStepReadsUntilAnAnswerGivesTheLockState()
{
    QFETCH(int, replyKind);
    QFETCH(QByteArray, reply);
    QFETCH(int, failures);

    DeviceSideFixture side;
    matchImage(*side.device);
    // The reply column is used for the data kind alone; the rows for no reply and Nack leave it
    // empty.
    const Override failure = replyKind == Nack ? Override::nack()
        : replyKind == NoReply                 ? Override::noReply()
                                               : Override::data(reply);
    // The failure applies to the given number of reads, after which the device answers with its
    // real lock state.
    side.device->overrideReply(kOpDeviceInfo, kSelectorSecurity, failure, failures);
    HidSimulator::addBridge();
    // The lock-state reads sent when the step is left.
    int lockReads = -1;
    // Counted when the next step begins: the poll tick in Polling reads the same item, and a count
    // taken there would include those reads.
    connect(
        &side.machine, &ZrqStateMachine::stateChanged, &side.machine, [&](const QString& state) {
            if (state == QLatin1String("ReadCurrentPreset"))
                lockReads = sentFrames().count(infoRead(kSelectorSecurity));
        });

    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));
    // Each failed read is followed by exactly one more: 2 failures make 3 reads and 5 failures
    // make 6. Fewer would mean the step was left without an answer, more that reads were doubled.
    QCOMPARE(lockReads, failures + 1);
    QVERIFY(!side.model.isLocked());
}

// The cable pulled while the lock step's read waits for its next attempt, and plugged in again
// at once: the departed device's series posts nothing to the device that came back, whose own
// lock step reads it afresh.
void tst_ZrqStateMachine::lockStepReadsEndWithTheDevice()
{
    DeviceSideFixture side;
    matchImage(*side.device);
    // Refusing this read until further notice holds the machine in ReadLockStatus while the pause
    // between its attempts grows.
    side.device->overrideReply(kOpDeviceInfo, kSelectorSecurity, Override::nack(),
        HidSimulatorDeviceResponder::kUntilCleared);
    HidSimulator::addBridge();
    const QString lockRead = infoRead(kSelectorSecurity);
    // The lock-state reads sent before the step is entered again.
    int earlyLockReads = -1;
    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("ReadLockStatus"), kLongWaitMs));
    // Five refusals leave the fifth re-post waiting, and repostDelayMs(5) is 1600 ms. That leaves
    // time to unplug and plug in again before it falls due, which is the case under test.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return sentFrames().count(lockRead) >= 5
                && side.controller.deviceInfo()->waitingReposts() == 1;
        },
        kLongWaitMs));

    // Connected only now, so the first entry into the step is not seen. The check for a negative
    // value keeps the count of the first re-entry if the step were entered once more.
    connect(
        &side.machine, &ZrqStateMachine::stateChanged, &side.machine, [&](const QString& state) {
            if (state == QLatin1String("ReadLockStatus") && earlyLockReads < 0)
                earlyLockReads = sentFrames().count(lockRead);
        });
    HidSimulator::unplug();
    QVERIFY(side.waitFor(QStringLiteral("WaitingZrq")));
    // The refusals end and the record is emptied before the device returns: from here on a
    // lock-state read sent before the step can come only from the old series.
    side.device->clearReplyOverrides();
    HidSimulator::clearReceivedFrames();
    HidSimulator::replug();
    QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));
    // Zero also shows that the step's own read goes out after its text is published.
    QCOMPARE(earlyLockReads, 0);
    QVERIFY(!side.model.isLocked());
}

void tst_ZrqStateMachine::bootModeIsWaitedForUntilTheMainModeTimeout_data()
{
    // A bootModeReads of -1 stands for a device that stays in boot mode; a positive number is how
    // many status reads report boot mode before the device reports its main mode.
    QTest::addColumn<int>("bootModeReads");
    QTest::addColumn<int>("mainModeTimeoutMs");
    QTest::addColumn<QString>("reached");

    // Long enough for two status reads however busy the machine; the test then ends the wait.
    QTest::newRow("boot mode throughout") << -1 << 10 * kLongWaitMs << "LockedOnBoot";
    QTest::newRow("boot mode twice, then main mode") << 2 << 30000 << "ReadCurrentPreset";
}

// While the device reports boot mode, CheckStatus keeps reading the status; main mode leads on,
// the time-out leads to LockedOnBoot, where both status reads and poll ticks have stopped.
void tst_ZrqStateMachine::bootModeIsWaitedForUntilTheMainModeTimeout()
{
    QFETCH(int, bootModeReads);
    QFETCH(int, mainModeTimeoutMs);
    QFETCH(QString, reached);

    DeviceSideFixture side;
    matchImage(*side.device);
    // The reply's data is the selector byte followed by the status text. The override answers the
    // first two reads with it, and the third gets the device's own status.
    const QByteArray bootMode = QByteArray(1, char(kSelectorStatus)) + "boot mode";
    if (bootModeReads < 0)
        side.device->setDeviceStatus(QStringLiteral("boot mode"));
    else
        side.device->overrideReply(
            kOpDeviceInfo, kSelectorStatus, Override::data(bootMode), bootModeReads);
    // Set before the start, so that it already holds when CheckStatus begins its wait.
    side.machine.setMainModeTimeout(mainModeTimeoutMs);
    HidSimulator::addBridge();
    QSignalSpy ticks(&side.machine, &ZrqStateMachine::pollingTimeout);

    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("CheckStatus"), kLongWaitMs));
    HidSimulator::clearReceivedFrames();
    if (bootModeReads < 0) {
        // The status is read again and again while the device stays in its boot loader, until
        // the main-mode time-out, which here expires once two reads have gone out.
        QVERIFY(QTest::qWaitFor(
            [] { return sentFrames().count(infoRead(kSelectorStatus)) >= 2; }, kLongWaitMs));
        QVERIFY(side.isIn(QStringLiteral("CheckStatus")));
        // A new time-out also applies to the wait in progress: 0 ends it now. The test thus
        // depends on the number of reads seen and not on the speed of the machine it runs on.
        side.machine.setMainModeTimeout(0);
    }
    QVERIFY(side.waitFor(reached));
    if (bootModeReads > 0) {
        // One status read a second until the main mode is reported.
        QCOMPARE(sentFrames().count(infoRead(kSelectorStatus)), bootModeReads + 1);
        QVERIFY(side.waitFor(QStringLiteral("Polling")));
        return;
    }
    QCOMPARE(side.model.state(), QStringLiteral("LockedOnBoot"));
    QCOMPARE(ticks.count(), 0);
    // The status reads stop with LockedOnBoot.
    const int statusReads = sentFrames().count(infoRead(kSelectorStatus));
    QVERIFY(statusReads >= 2);

    // No upload runs; the signal alone makes the transition, so the frames counted below are not
    // mixed with those of an upload.
    emit side.controller.firmwareUpdateController()->mainFwUploadStarted();
    QVERIFY(side.waitFor(QStringLiteral("UploadingMainFw")));
    QCOMPARE(side.model.state(), QStringLiteral("UploadingMainFw"));
    // Longer than one status interval, so a status timer still running would have sent at least
    // one more read by now.
    QTest::qWait(ZrqStateMachine::kDeviceStatusIntervalMs + 200);
    QCOMPARE(sentFrames().count(infoRead(kSelectorStatus)), statusReads);
    QCOMPARE(ticks.count(), 0);
}

void tst_ZrqStateMachine::versionMismatchRequiresMainFirmware_data()
{
    // Each row has one version that differs from the image. The checks column lists the check
    // steps passed up to and including the one that finds the difference: the chain stops there.
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("dsp");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QStringList>("checks");

    QTest::newRow("main") << "2.10"
                          << "2.11"
                          << "2.11/2.11" << QStringList {"CheckMainVersion"};
    QTest::newRow("dsp") << "2.11"
                         << "2.12"
                         << "2.11/2.11" << QStringList {"CheckMainVersion", "CheckDspVersion"};
    QTest::newRow("preset") << "2.11"
                            << "2.11"
                            << "2.11/2.10"
                            << QStringList {
                                   "CheckMainVersion", "CheckDspVersion", "CheckPresetVersion"};
}

// Whichever version differs, the machine ends in RequireMainFw and waits there until an upload
// starts.
void tst_ZrqStateMachine::versionMismatchRequiresMainFirmware()
{
    QFETCH(QString, main);
    QFETCH(QString, dsp);
    QFETCH(QString, preset);
    QFETCH(QStringList, checks);

    DeviceSideFixture side;
    side.device->setMainFwVersion(main);
    side.device->setDspFwVersion(dsp);
    side.device->setPresetFwVersion(preset);
    HidSimulator::addBridge();
    QSignalSpy states(&side.machine, &ZrqStateMachine::stateChanged);

    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("RequireMainFw"), kLongWaitMs));
    // Skips the five texts before the checks: WaitingZrq, ReadStartupInfos, CheckStatus,
    // ReadLockStatus and ReadCurrentPreset. For the dsp row CheckMainVersion, CheckDspVersion and
    // RequireMainFw have to follow.
    QCOMPARE(texts(states).mid(5), checks + QStringList {"RequireMainFw"});
    // Waits for the user: the firmware update controller's start leads on.
    emit side.controller.firmwareUpdateController()->mainFwUploadStarted();
    QVERIFY(side.waitFor(QStringLiteral("UploadingMainFw")));
    // The preset is the last part of a main firmware upload: its completion, and not that of the
    // main part, leads out of UploadingMainFw. The machine goes straight to Polling without
    // repeating the version checks.
    emit side.controller.firmwareUpdateController()->presetUploadCompleted();
    QVERIFY(side.waitFor(QStringLiteral("Polling")));
}

void tst_ZrqStateMachine::unplugInEachState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("after");

    const QString waiting = QStringLiteral("WaitingZrq");
    // Four states are left out. Loading and WaitingZrq have no transition for a lost device,
    // Failed passes on at once, and UnsupportedDevice is unplugged in the device type test.
    for (const char* state : {"ReadStartupInfos", "CheckStatus", "LockedOnBoot", "ReadLockStatus",
             "ReadCurrentPreset", "CheckMainVersion", "CheckDspVersion", "CheckPresetVersion",
             "RequireMainFw", "UploadingPreset", "Polling", "PollingLocked", "FatalError"})
        QTest::newRow(state) << state << waiting;
    // The device reboots during a main-firmware upload.
    QTest::newRow("UploadingMainFw") << "UploadingMainFw"
                                     << "UploadingMainFw";
}

// Brings the machine into the state under test by the means that state needs, pulls the cable
// there and checks where the machine goes and what the model then shows.
void tst_ZrqStateMachine::unplugInEachState()
{
    QFETCH(QString, state);
    QFETCH(QString, after);

    DeviceSideFixture side;
    matchImage(*side.device);
    // Holds the machine in a state that waits for a reply.
    const QHash<QString, QPair<quint8, quint8>> unanswered {
        {QStringLiteral("ReadStartupInfos"), {kOpDeviceInfo, kSelectorName}},
        {QStringLiteral("ReadLockStatus"), {kOpDeviceInfo, kSelectorSecurity}},
        {QStringLiteral("ReadCurrentPreset"), {kOpSpeakerModeSettings, kSelectorPreset}},
        {QStringLiteral("CheckMainVersion"), {kOpDeviceInfo, kSelectorMainFw}},
        {QStringLiteral("CheckDspVersion"), {kOpDeviceInfo, kSelectorDspFw}},
        {QStringLiteral("CheckPresetVersion"), {kOpDeviceInfo, kSelectorPresetFw}},
    };
    if (unanswered.contains(state)) {
        const QPair<quint8, quint8> item = unanswered.value(state);
        side.device->overrideReply(item.first, item.second, Override::noReply(),
            HidSimulatorDeviceResponder::kUntilCleared);
    }
    if (state == QLatin1String("CheckStatus") || state == QLatin1String("LockedOnBoot")) {
        side.device->setDeviceStatus(QStringLiteral("boot mode"));
        // CheckStatus is to last, so its time-out is a minute; for LockedOnBoot it has to expire
        // soon, since the time-out is the way into that state.
        side.machine.setMainModeTimeout(state == QLatin1String("CheckStatus") ? 60000 : 1500);
    }
    // UploadingMainFw is entered here from RequireMainFw, which takes a version that differs from
    // the image's 2.11.
    if (state == QLatin1String("RequireMainFw") || state == QLatin1String("UploadingMainFw"))
        side.device->setMainFwVersion(QStringLiteral("1.0.0"));
    if (state == QLatin1String("PollingLocked"))
        side.device->setLocked(true);
    HidSimulator::addBridge();

    side.machine.start();
    ZrqFirmwareUpdateController* firmware = side.controller.firmwareUpdateController();
    // These three states are not reached by device replies, so the test emits the firmware update
    // controller's signals. failed() leads through Failed to FatalError, because the device is
    // still connected.
    if (state == QLatin1String("UploadingMainFw")) {
        QVERIFY(side.waitFor(QStringLiteral("RequireMainFw"), kLongWaitMs));
        emit firmware->mainFwUploadStarted();
    } else if (state == QLatin1String("UploadingPreset")) {
        QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));
        emit firmware->presetUploadStarted();
    } else if (state == QLatin1String("FatalError")) {
        QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));
        emit firmware->failed();
    }
    QVERIFY(side.waitFor(state, kLongWaitMs));

    QSignalSpy disconnected(&side.controller, &ZrqController::zrqDisconnected);
    HidSimulator::unplug();
    // Waiting for the disconnect first gives the next check its meaning for UploadingMainFw: the
    // machine is in that state before the unplug as well, and has to be there still once the loss
    // is known.
    QVERIFY(disconnected.wait(5000));
    QVERIFY(side.waitFor(after));
    QCOMPARE(side.model.state(),
        after == QLatin1String("UploadingMainFw") ? after : QStringLiteral("WaitingZrq"));
    if (after == QLatin1String("WaitingZrq")) {
        // Cleared for the next device.
        QCOMPARE(side.model.name(), ZrqModel::kDefaultName);
    }
}

void tst_ZrqStateMachine::failedUpdateEndsByTheConnectionState_data()
{
    QTest::addColumn<bool>("devicePresent");
    QTest::addColumn<QString>("ending");

    QTest::newRow("device present") << true << "FatalError";
    QTest::newRow("device gone") << false << "WaitingZrq";
}

// Failed is a state passed through: with the device connected it goes on to FatalError, without it
// to WaitingZrq.
void tst_ZrqStateMachine::failedUpdateEndsByTheConnectionState()
{
    QFETCH(bool, devicePresent);
    QFETCH(QString, ending);

    DeviceSideFixture side;
    matchImage(*side.device);
    HidSimulator::addBridge();
    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));
    QSignalSpy states(&side.machine, &ZrqStateMachine::stateChanged);

    if (!devicePresent) {
        // The processor knows before the machine hears of it.
        HidSimulator::unplug();
        // The machine has to be in Polling still when failed() is emitted. Had it already handled
        // zrqDisconnected() it would be in WaitingZrq, which has no transition for failed().
        QVERIFY(side.waitUntilLinkDown());
    }
    emit side.controller.firmwareUpdateController()->failed();

    // Failed passes on at once, with no further device event.
    QCOMPARE(texts(states), (QStringList {"Failed", ending}));
    QVERIFY(side.isIn(ending));
}

// Poll ticks start with Polling, stop during a preset upload and start again after it, so that
// polling does not share the link with the upload.
void tst_ZrqStateMachine::ticksComeOnlyInPollingStates()
{
    DeviceSideFixture side;
    matchImage(*side.device);
    HidSimulator::addBridge();
    QSignalSpy ticks(&side.machine, &ZrqStateMachine::pollingTimeout);
    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));
    // Entering the state gives no tick by itself; the first one follows an interval later, for
    // which four intervals are allowed.
    QCOMPARE(ticks.count(), 0);
    QVERIFY(ticks.wait(ZrqStateMachine::kPollingIntervalMs * 4));

    ZrqFirmwareUpdateController* firmware = side.controller.firmwareUpdateController();
    emit firmware->presetUploadStarted();
    QVERIFY(side.isIn(QStringLiteral("UploadingPreset")));
    // Drops the ticks counted in Polling; three intervals without a new one then show that the
    // timer has stopped.
    ticks.clear();
    QTest::qWait(ZrqStateMachine::kPollingIntervalMs * 3);
    QCOMPARE(ticks.count(), 0);

    emit firmware->presetUploadCompleted();
    QVERIFY(side.isIn(QStringLiteral("Polling")));
    QVERIFY(ticks.wait(ZrqStateMachine::kPollingIntervalMs * 4));
}

void tst_ZrqStateMachine::deviceTypeComesFromTheTypeReadWhenTheNameGivesNone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<int>("deviceType");

    // The type read in this row gives "ZRQ", which names no type, so type 0 can come only from the
    // name. The last two rows find no type in either text and expect 255, the model's value for an
    // unknown type.
    QTest::newRow("type in the name") << "ZRQ-T-U-000001"
                                      << "ZRQ" << 0;
    QTest::newRow("unknown type in the name, type read gives it") << "ZRQ-T-X-000001"
                                                                  << "ZRQ-T-N" << 1;
    QTest::newRow("default name, type read gives it") << "ZRQ"
                                                      << "ZRQ-I-U" << 2;
    QTest::newRow("unknown type in the name and the type read") << "ZRQ-T-X-000001"
                                                                << "ZRQ" << 255;
    QTest::newRow("default name, unknown type read") << "ZRQ"
                                                     << "ZRQ" << 255;
}

// The type is taken from the name where the name holds a known one, and otherwise from the type
// read. Where neither gives one, the machine stops in UnsupportedDevice.
void tst_ZrqStateMachine::deviceTypeComesFromTheTypeReadWhenTheNameGivesNone()
{
    QFETCH(QString, name);
    QFETCH(QString, typeText);
    QFETCH(int, deviceType);

    DeviceSideFixture side;
    matchImage(*side.device);
    side.device->setDeviceName(name);
    side.device->setDeviceType(typeText);
    HidSimulator::addBridge();
    QSignalSpy states(&side.machine, &ZrqStateMachine::stateChanged);

    side.machine.start();
    if (deviceType != ZrqModel::kUnknownDeviceType) {
        QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));
        QCOMPARE(side.model.deviceType(), deviceType);
        QCOMPARE(side.model.name(), name);
        return;
    }
    // Said on the cover until the cable is pulled; nothing more is read meanwhile.
    QVERIFY(side.waitFor(QStringLiteral("UnsupportedDevice"), kLongWaitMs));
    QCOMPARE(side.model.state(), QStringLiteral("UnsupportedDevice"));
    QCOMPARE(texts(states), (QStringList {"WaitingZrq", "ReadStartupInfos", "UnsupportedDevice"}));
    QCOMPARE(side.model.name(), name);
    // Startup reads are dropped from the record, so that any frame sent during the next three poll
    // intervals fails the test.
    HidSimulator::clearReceivedFrames();
    QTest::qWait(ZrqStateMachine::kPollingIntervalMs * 3);
    QCOMPARE(sentFrames(), QStringList());

    QSignalSpy disconnected(&side.controller, &ZrqController::zrqDisconnected);
    HidSimulator::unplug();
    QVERIFY(disconnected.wait(5000));
    QVERIFY(side.waitFor(QStringLiteral("WaitingZrq")));
    QCOMPARE(side.model.state(), QStringLiteral("WaitingZrq"));
    QCOMPARE(side.model.deviceType(), int(ZrqModel::kUnknownDeviceType));
}

// A device that refuses its type read while the name gives the type: the read is asked again,
// paced, and the screen's polling keeps its share of the link.
void tst_ZrqStateMachine::refusedTypeReadLeavesThePollingItsPace()
{
    DeviceSideFixture side;
    matchImage(*side.device);
    // Startup passes in spite of the refusals because the name already gives the type; the
    // re-posts of the type read then go on beside the polling.
    side.device->overrideReply(
        kOpDeviceInfo, kSelectorType, Override::nack(), HidSimulatorDeviceResponder::kUntilCleared);
    HidSimulator::addBridge();
    side.machine.start();
    QVERIFY(side.waitFor(QStringLiteral("Polling"), kLongWaitMs));

    constexpr int kWindowMs = 2000;
    HidSimulator::clearReceivedFrames();
    QTest::qWait(kWindowMs);
    const QStringList frames = sentFrames();

    // At most one re-post per 2 s once the pause has grown, a few before.
    QVERIFY2(frames.count(infoRead(kSelectorType)) <= 5,
        qPrintable(QString::number(frames.count(infoRead(kSelectorType)))));
    // About one poll set per 250 ms.
    const int pollSets = kWindowMs / ZrqStateMachine::kPollingIntervalMs;
    for (const QString& read : mainTick()) {
        QVERIFY2(frames.count(read) >= pollSets - 2,
            qPrintable(
                QStringLiteral("%1: %2 of %3").arg(read).arg(frames.count(read)).arg(pollSets)));
    }
}

QTEST_MAIN(tst_ZrqStateMachine)
#include "tst_zrqstatemachine.moc"
