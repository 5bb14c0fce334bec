/*
 * Follows values through ZrqModel in both directions: device replies enter by its update slots or
 * read signals and settle in the input, output and pre-processing items, while edits of those
 * items leave as notifyRequestToWrite signals. Two things stand between the directions. An editing
 * flag or a recent edit can hold a reply off, and a frame with several values waits until these
 * were read since the connection. Each test or row has its own model and a hand-driven clock,
 * which is created before the model and destroyed after it. The last test repeats the traffic
 * across two threads.
 */
#include "ModelSignalLog.h"
#include "ModelTestSupport.h"
#include "OutputsReadSupport.h"
#include "QuilTypes.h"
#include "RVEQBand.h"
#include "RVEq.h"
#include "ZrqInputItem.h"
#include "ZrqInputListModel.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"
#include "ZrqOutputListModel.h"
#include "ZrqPreProcItem.h"
#include "ZrqWallClock.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using Values = QList<int>;
using Flags = QList<bool>;

namespace {

// deleteLater acts when an event loop runs, which a plain test function does not offer. Sending
// the DeferredDelete events for all receivers, which the null receiver stands for, frees those
// objects now.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets one test body serve gains and delays; the same holds for the enums below, which pick the
// slot or item value that a data row is about.
enum class Setting { Gain, Delay };
// The frames that carry the values of several outputs, or several values of one.
enum class Frame { Gains, Delays, Compressor, Variants };
enum class Meter { Input, Output, Compression, FrontPanelGain };
enum class Text { Status, Security };
enum class Firmware { Main, Dsp, Preset };
// Replies of the device as the settings groups hand them to the model.
enum class Reply {
    Gains,
    GainsOfTwoOutputs,
    FrontPanelGains,
    Delays,
    SpeakerPreset,
    SpeakerMode,
    DigitalMux,
    LockState,
    // The text "Locked" with a capital, which the model does not recognize.
    UnknownLockText,
    OutputPatches,
    // Patches for channels 0, 2, 3 and -1: four replies, yet output 1 is missing and two channels
    // do not exist.
    OutputPatchesButOne,
    Compressors,
    InputPatches,
    OneEq,
    BothEqs,
    Meters,
};

QList<ZrqOutputItem*> outputsOf(const ZrqModel& model)
{
    // Row order matters to the callers: outputs 0 and 2 follow the main preset and variant, output
    // 1 those of the sub. The pointers are good for as long as the model lives.
    return {model.getOutput(0), model.getOutput(1), model.getOutput(2)};
}

QList<ZrqInputItem*> inputsOf(const ZrqModel& model)
{
    // Keeps the list's row order, against which the meter tests compare the reply's values.
    QList<ZrqInputItem*> inputs;
    for (ListItem* item : collectListItems(qobject_cast<ListModel*>(model.inputList())))
        inputs << qobject_cast<ZrqInputItem*>(item);
    return inputs;
}

template<typename T>
QVector<T> vectorOf(const Values& values)
{
    // Each int is narrowed to T without a check, so a row's values have to fit the type: 0 to 255
    // for quint8.
    QVector<T> vector;
    for (int value : values)
        vector << T(value);
    return vector;
}

// The groups whose reads an edit holds off that are read and written channel by channel.
enum class HeldGroup { Eq, InputPatch, OutputPatch };

// A group of channels whose reads an edit holds off (the pre-processing EQs, the input patches,
// the outputs' patches), edited as the views edit it and read as its settings group hands the
// device's replies to the model, with the writes the model sends. A channel's value is its patch
// byte, or the frequencies of its EQ's used rows in row order.
class HeldChannels
{
public:
    // The spy starts here, so writes() counts from the making of this object. Make it before the
    // first edit that is to be counted.
    HeldChannels(ZrqModel& model, HeldGroup group)
        : m_model(model), m_group(group), m_writes(&model, writeSignal(group))
    {
    }

    ZrqModel::enReadGroup readGroup() const
    {
        // The last case leaves the switch instead of returning, so that a return statement ends
        // the function on every path. shown and writeSignal are built the same way.
        switch (m_group) {
        case HeldGroup::Eq:
            return ZrqModel::ReadGroup_Eq;
        case HeldGroup::InputPatch:
            return ZrqModel::ReadGroup_InputPatch;
        case HeldGroup::OutputPatch:
            break;
        }
        return ZrqModel::ReadGroup_OutputPatch;
    }
    // readGroups() is a set of bits; other groups may be read as well without changing the answer.
    bool isGroupRead() const { return (m_model.readGroups() & readGroup()) != 0; }
    int writes() const { return m_writes.count(); }

    Values shown(int channel) const
    {
        // For an EQ, rows that are not in use are skipped whatever frequency they hold, so an
        // empty result means that the channel has no band.
        switch (m_group) {
        case HeldGroup::Eq: {
            Values frequencies;
            const RVEq* eq = m_model.getPreProc(channel)->eq();
            for (int row = 0; row < eq->maxBandCount(); ++row) {
                if (eq->bandAt(row)->isUsed())
                    frequencies << eq->bandAt(row)->frequency();
            }
            return frequencies;
        }
        case HeldGroup::InputPatch:
            return {m_model.getPreProc(channel)->inputPatchValue()};
        case HeldGroup::OutputPatch:
            break;
        }
        return {m_model.getOutput(channel)->patch()};
    }

    // Channel 0's last write: its channel must be 0.
    Values written() const
    {
        // Needs at least one write, as last() has nothing to return from an empty spy; callers
        // compare writes() first. A write of another channel gives an empty list, which then fails
        // the caller's comparison.
        const QVariantList& args = m_writes.last();
        if (args.at(0).toInt() != 0)
            return {};
        // Both patch signals carry the channel and then the byte, while the EQ signal has a bool
        // between the channel and its bands.
        if (m_group != HeldGroup::Eq)
            return {args.at(1).value<uchar>()};
        Values frequencies;
        // The spy holds pointers and not copies of the bands, so this has to run while the bands
        // still exist.
        for (const ZrqEqBand* band : args.at(2).value<QList<ZrqEqBand*>>()) {
            if (band->isUsed())
                frequencies << band->frequency();
        }
        return frequencies;
    }

    void read(int channel, const Values& values)
    {
        switch (m_group) {
        case HeldGroup::Eq: {
            // Every row, children of the group, which releases them once delivered.
            QList<ZrqEqBand*> bands;
            // Rows past the given values are sent as unused with frequency 0, which value()
            // returns out of range. For {40}, row 0 is in use at 40 and the others are empty; for
            // {}, the reply says that the channel has no band.
            for (int row = 0; row < RVEq::kDefaultBandCount; ++row) {
                // The parent frees the bands when this object goes, in case no deferred deletion
                // has run by then.
                auto* band = new ZrqEqBand(&m_bandOwner);
                band->setBandType(1);
                band->setIsEnabled(true);
                band->setIsUsed(row < values.size());
                band->setFrequency(quint8(values.value(row)));
                bands << band;
            }
            // Emitted on the model itself, whose read signals are the entry point for replies that
            // come channel by channel.
            emit m_model.eqRead(channel, true, bands);
            for (ZrqEqBand* band : qAsConst(bands))
                band->deleteLater();
            return;
        }
        case HeldGroup::InputPatch:
            // value(0) gives 0 for an empty list, so an empty reading means a patch with no bit
            // set.
            emit m_model.preProcessingPatchRead(channel, uchar(values.value(0)));
            return;
        case HeldGroup::OutputPatch:
            emit m_model.outputPatchRead(channel, uchar(values.value(0)));
            return;
        }
    }

    void readOthersAsTheyAre()
    {
        // A group counts as read once all its channels are, three for the output patches and two
        // otherwise. Giving the others back what they show fills the group up to channel 0 without
        // changing a value.
        const int count = m_group == HeldGroup::OutputPatch ? 3 : 2;
        for (int channel = 1; channel < count; ++channel)
            read(channel, shown(channel));
    }

    // An edit of channel 0: an EQ band added at that frequency, that input toggled, that bit of
    // the output patch flipped.
    void edit(int step)
    {
        // The step means something different for each group: a frequency, an input counted from 0,
        // or a bit number. With an output patch of 3, step 0 gives 3 ^ 1 = 2, and the same step
        // again gives 3.
        switch (m_group) {
        case HeldGroup::Eq:
            m_model.getPreProc(0)->eq()->addBand(uchar(step));
            return;
        case HeldGroup::InputPatch:
            m_model.getPreProc(0)->toggleInputPatch(step);
            return;
        case HeldGroup::OutputPatch:
            m_model.getOutput(0)->setPatch(uchar(m_model.getOutput(0)->patch() ^ (1 << step)));
            return;
        }
    }

    void setIsEditing(bool isEditing)
    {
        // Sets channel 0's flag alone. For the EQ it sits on the channel's RVEq, for the patches
        // on the item itself.
        switch (m_group) {
        case HeldGroup::Eq:
            return m_model.getPreProc(0)->eq()->setIsEditing(isEditing);
        case HeldGroup::InputPatch:
            return m_model.getPreProc(0)->setIsEditingPatch(isEditing);
        case HeldGroup::OutputPatch:
            return m_model.getOutput(0)->setIsEditingPatch(isEditing);
        }
    }

private:
    static const char* writeSignal(HeldGroup group)
    {
        // The three signals differ in their arguments, so pointers to them would have three types.
        // The text form lets one spy member serve them all, but it has to match the model's
        // declarations exactly.
        switch (group) {
        case HeldGroup::Eq:
            return SIGNAL(notifyRequestToWriteEq(int, bool, QList<ZrqEqBand*>));
        case HeldGroup::InputPatch:
            return SIGNAL(notifyRequestToWritePreProcessingPatch(int, uchar));
        case HeldGroup::OutputPatch:
            break;
        }
        return SIGNAL(notifyRequestToWriteOutputPatch(int, uchar));
    }

    // A reference, so the model has to outlive this object.
    ZrqModel& m_model;
    HeldGroup m_group;
    QSignalSpy m_writes;
    // Parent of the bands made by read().
    QObject m_bandOwner;
};

// Receives the model's write requests by name on another thread.
class WriteReceiver : public QObject
{
    Q_OBJECT

public:
    // Guards the fields below: the slots write them on the receiver's thread while the test polls
    // them from its own.
    QMutex mutex;
    QList<quint8> gains;
    QList<quint16> delays;
    // Starts at -1, as eqBandCount does, because no write carries that value. The test can thus
    // tell a write that came from one still under way.
    int compressorChannel = -1;
    uchar threshold = 0;
    int eqBandCount = -1;
    uchar mainVariant = 0;
    uchar subVariant = 0;

public slots:
    // The parameter types are spelled as in the model's signal, since the connection is made by
    // comparing the two texts.
    void onGains(QList<quint8> values)
    {
        QMutexLocker lock(&mutex);
        gains = values;
    }
    void onDelays(QList<quint16> values)
    {
        QMutexLocker lock(&mutex);
        delays = values;
    }
    void onCompressor(int channelId, uchar, uchar, uchar threshold_, bool)
    {
        // Both fields change under one lock, so a reader that sees the new channel finds the
        // threshold of the same write.
        QMutexLocker lock(&mutex);
        compressorChannel = channelId;
        threshold = threshold_;
    }
    void onEq(int, bool, QList<ZrqEqBand*> bands)
    {
        // Keeps the number of bands and reads none of them: the list holds pointers to objects
        // that the other thread works with.
        QMutexLocker lock(&mutex);
        eqBandCount = bands.size();
    }
    void onVariant(uchar main, uchar sub)
    {
        QMutexLocker lock(&mutex);
        mainVariant = main;
        subVariant = sub;
    }
};

// Sends device values, as the settings groups declare them, from another thread.
class ReadEmitter : public QObject
{
    Q_OBJECT

signals:
    // The argument lists mirror the model's slots and signals, to which the test connects these by
    // name. They have to be emitted on the emitter's thread, or the connections would not cross
    // threads.
    void outputGainsRead(QVector<quint8> gains);
    void outputDelaysRead(QVector<quint16> delays);
    void inputMetersRead(QVector<quint8> levels);
    void deviceNameRead(QString name);
    void outputPatchRead(int channelId, uchar patchValue);
    void compressorRead(int channelId, uchar ratio, uchar decay, uchar threshold, bool isEnabled);
    void speakerModeRead(uchar hwMode, uchar mainMode, uchar subMode);
};

} // namespace

// The data tables store these enums in a QVariant, which needs them declared as metatypes. The
// macro specializes a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Setting)
Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(Meter)
Q_DECLARE_METATYPE(Text)
Q_DECLARE_METATYPE(Firmware)
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(HeldGroup)

class tst_ZrqModelUpdates : public QObject
{
    Q_OBJECT

private slots:
    // init and cleanup run around every data row too, so a row starts with a model that has never
    // been connected, read or edited.
    void initTestCase();
    void init();
    void cleanup();

    void statusAndLockTextsAnnounceOnlyChanges_data();
    void statusAndLockTextsAnnounceOnlyChanges();
    void everyVersionUpdateRunsItsCheck_data();
    void everyVersionUpdateRunsItsCheck();
    void connectionAndDisconnectionMoment();
    void readGroupsFollowTheRepliesSinceTheConnection_data();
    void readGroupsFollowTheRepliesSinceTheConnection();
    void clearForgetsTheGroupsBeforeTheValues();

    void gainsAndDelaysUnderTheEditRule_data();
    void gainsAndDelaysUnderTheEditRule();
    void metersAndFrontPanelGainsByRow_data();
    void metersAndFrontPanelGainsByRow();
    void speakerModeAndPresetGoToMainAndSub_data();
    void speakerModeAndPresetGoToMainAndSub();

    void gainAndDelayWritesCarryEveryOutput_data();
    void gainAndDelayWritesCarryEveryOutput();
    void variantOfAMainOutputIsMirrored_data();
    void variantOfAMainOutputIsMirrored();
    void relaysCarryTheSendersValues();
    void relaysWithoutSenderDoNothing();
    void framesWaitForTheirValuesReadAfterAReturn_data();
    void framesWaitForTheirValuesReadAfterAReturn();
    void firstReadAfterAReturnIsTakenWhateverTheHoldOff_data();
    void firstReadAfterAReturnIsTakenWhateverTheHoldOff();
    void firstReadAtTheStartIsTaken_data();
    void firstReadAtTheStartIsTaken();

    void signalsCrossThreadsQueued();

private:
    QTemporaryDir m_dir;
    // Stands before the model so that it is destroyed after it, even if cleanup did not run.
    std::unique_ptr<ZrqElapsedClock::ManualTime> m_time;
    std::unique_ptr<ZrqModel> m_model;
};

void tst_ZrqModelUpdates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    routeLogsTo(m_dir);
    // signalsCrossThreadsQueued looks argument types up by name and finds them unregistered
    // without a registration.
    QuilTypes::registerTypes();
}

void tst_ZrqModelUpdates::init()
{
    // The clock comes first: the items' clocks start when the model makes them, and they have to
    // start on the hand-driven time.
    m_time = std::make_unique<ZrqElapsedClock::ManualTime>();
    m_model = std::make_unique<ZrqModel>();
}

void tst_ZrqModelUpdates::cleanup()
{
    // The reverse of init: the items go while their time source still exists, and whatever was
    // left to deleteLater goes last.
    m_model.reset();
    m_time.reset();
    runDeferredDeletes();
}

void tst_ZrqModelUpdates::statusAndLockTextsAnnounceOnlyChanges_data()
{
    // The texts are handed over in order, the expected signal names cover the whole sequence, and
    // the value is the state after the last text.
    QTest::addColumn<Text>("text");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("value");

    QTest::newRow("main mode twice") << Text::Status << QStringList {"main mode", "main mode"}
                                     << QStringList {"deviceStatusChanged", "mainReached"} << 1;
    QTest::newRow("boot then main")
        << Text::Status << QStringList {"boot mode", "main mode"}
        << QStringList {"deviceStatusChanged", "deviceStatusChanged", "mainReached"} << 1;
    // The empty text puts the state back to unknown, so the second "main mode" is a change again
    // and announces mainReached once more.
    QTest::newRow("main after unknown again")
        << Text::Status << QStringList {"main mode", "", "main mode"}
        << QStringList {"deviceStatusChanged", "mainReached", "deviceStatusChanged",
               "deviceStatusChanged", "mainReached"}
        << 1;
    // "Main mode" is not a known text. The state goes from boot to unknown, 255, which is
    // announced as a change but not as reaching main mode.
    QTest::newRow("case matters") << Text::Status << QStringList {"boot mode", "Main mode"}
                                  << QStringList {"deviceStatusChanged", "deviceStatusChanged"}
                                  << 255;
    // A new model starts at unknown, so another unknown text changes nothing and stays silent.
    QTest::newRow("unknown from unknown")
        << Text::Status << QStringList {"what"} << QStringList {} << 255;
    QTest::newRow("locked twice") << Text::Security << QStringList {"locked", "locked"}
                                  << QStringList {"isLockedChanged", "zrqLocked"} << 1;
    QTest::newRow("locked then unlocked")
        << Text::Security << QStringList {"locked", "unlocked"}
        << QStringList {"isLockedChanged", "zrqLocked", "isLockedChanged", "zrqUnlocked"} << 0;
    QTest::newRow("unlocked twice") << Text::Security << QStringList {"unlocked", "unlocked"}
                                    << QStringList {"isLockedChanged", "zrqUnlocked"} << 0;
    // As with the status, passing through unknown makes the second "locked" news again. The step
    // to unknown itself announces neither locked nor unlocked.
    QTest::newRow("locked after unknown again")
        << Text::Security << QStringList {"locked", "", "locked"}
        << QStringList {"isLockedChanged", "zrqLocked", "isLockedChanged", "isLockedChanged",
               "zrqLocked"}
        << 1;
    QTest::newRow("case matters, lock")
        << Text::Security << QStringList {"unlocked", "Locked"}
        << QStringList {"isLockedChanged", "zrqUnlocked", "isLockedChanged"} << 255;
}

void tst_ZrqModelUpdates::statusAndLockTextsAnnounceOnlyChanges()
{
    QFETCH(Text, text);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);
    QFETCH(int, value);

    ModelSignalLog log(m_model.get());
    for (const QString& each : texts) {
        if (text == Text::Status)
            m_model->updateDeviceStatus(each);
        else
            m_model->updateSecurityStatus(each);
    }
    QCOMPARE(log.entries(), expected);
    if (text == Text::Status) {
        QCOMPARE(m_model->deviceStatus(), value);
    } else {
        // The lock state has three values, so isLocked() is checked as well: it is true for 1
        // alone, and an unknown state of 255 does not count as locked.
        QCOMPARE(m_model->securityStatus(), value);
        QCOMPARE(m_model->isLocked(), value == 1);
    }
}

void tst_ZrqModelUpdates::everyVersionUpdateRunsItsCheck_data()
{
    QTest::addColumn<Firmware>("firmware");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<QStringList>("expected");

    // Four updates, six signals: the empty version equals the starting one and is just checked;
    // 1.0 is a change and then a mismatch; the same 1.0 is a mismatch without a change; the empty
    // version is a change and then passes. The change comes before the verdict, so a listener to
    // the verdict finds the new version in place.
    QTest::newRow("main") << Firmware::Main << QStringList {"", "1.0", "1.0", ""}
                          << QStringList {"mainFwChecked", "mainFwVersionChanged", "mainFwMismatch",
                                 "mainFwMismatch", "mainFwVersionChanged", "mainFwChecked"};
    QTest::newRow("dsp") << Firmware::Dsp << QStringList {"", "2.0", "2.0", ""}
                         << QStringList {"dspFwChecked", "dspFwVersionChanged", "dspFwMismatch",
                                "dspFwMismatch", "dspFwVersionChanged", "dspFwChecked"};
    QTest::newRow("preset") << Firmware::Preset << QStringList {"", "3.0", "3.0", ""}
                            << QStringList {"presetFwChecked", "presetFwVersionChanged",
                                   "presetFwMismatch", "presetFwMismatch", "presetFwVersionChanged",
                                   "presetFwChecked"};
}

void tst_ZrqModelUpdates::everyVersionUpdateRunsItsCheck()
{
    QFETCH(Firmware, firmware);
    QFETCH(QStringList, versions);
    QFETCH(QStringList, expected);

    ModelSignalLog log(m_model.get());
    // Repeated versions are passed on as they are: the verdict has to come again even if the
    // version has not changed, since a caller may be waiting for it.
    for (const QString& version : versions) {
        switch (firmware) {
        case Firmware::Main:
            m_model->updateMainFwVersion(version);
            break;
        case Firmware::Dsp:
            m_model->updateDspFwVersion(version);
            break;
        case Firmware::Preset:
            m_model->updatePresetFwVersion(version);
            break;
        }
    }
    QCOMPARE(log.entries(), expected);
}

void tst_ZrqModelUpdates::connectionAndDisconnectionMoment()
{
    const QDateTime moment(QDate(2024, 5, 6), QTime(7, 8, 9));
    // Fixes the wall clock for this scope. The text "last viewed today, 07:08" thus holds on
    // whatever day and at whatever hour the test runs.
    ZrqWallClock::ManualNow now(moment);
    ModelSignalLog log(m_model.get());

    // Not connected: a disconnection changes nothing.
    m_model->onZrqDisconnected();
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(m_model->lastConnectionTime(), QDateTime());

    // The second call finds the model connected already and must stay silent.
    m_model->onZrqConnected();
    m_model->onZrqConnected();
    QCOMPARE(log.take(), QStringList {"isConnectedChanged"});
    QCOMPARE(m_model->isConnected(), true);

    m_model->onZrqDisconnected();
    // The order is part of the rule: whoever reacts to isConnectedChanged already finds the new
    // time text.
    QCOMPARE(log.take(), (QStringList {"lastConnectionTimeStringChanged", "isConnectedChanged"}));
    QCOMPARE(m_model->isConnected(), false);
    QCOMPARE(m_model->lastConnectionTime(), moment);
    QCOMPARE(m_model->lastConnectionTimeString(), QStringLiteral("last viewed today, 07:08"));

    // Same moment again: the text is not announced again.
    m_model->onZrqConnected();
    // The clock has not moved, so the moment is the same. The two entries are the connection and
    // the disconnection; no time text is among them.
    m_model->onZrqDisconnected();
    QCOMPARE(log.take(), (QStringList {"isConnectedChanged", "isConnectedChanged"}));
}

void tst_ZrqModelUpdates::readGroupsFollowTheRepliesSinceTheConnection_data()
{
    // The group is the bit that the reply has to set; 0 stands for a reply that must not mark
    // anything as read.
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("group");

    QTest::newRow("gains") << Reply::Gains << int(ZrqModel::ReadGroup_Gains);
    // With a value for two outputs, the third would still show something the device never told, so
    // the group does not count as read.
    QTest::newRow("gains of two outputs only") << Reply::GainsOfTwoOutputs << 0;
    QTest::newRow("front-panel gains")
        << Reply::FrontPanelGains << int(ZrqModel::ReadGroup_FrontPanelGains);
    QTest::newRow("delays") << Reply::Delays << int(ZrqModel::ReadGroup_Delays);
    QTest::newRow("speaker presets")
        << Reply::SpeakerPreset << int(ZrqModel::ReadGroup_SpeakerPreset);
    QTest::newRow("speaker mode") << Reply::SpeakerMode << int(ZrqModel::ReadGroup_SpeakerMode);
    QTest::newRow("digital mux") << Reply::DigitalMux << int(ZrqModel::ReadGroup_DigitalMux);
    QTest::newRow("lock state") << Reply::LockState << int(ZrqModel::ReadGroup_Security);
    QTest::newRow("unknown lock text") << Reply::UnknownLockText << 0;
    QTest::newRow("every output's patch")
        << Reply::OutputPatches << int(ZrqModel::ReadGroup_OutputPatch);
    QTest::newRow("two outputs' patch and a channel the device lacks")
        << Reply::OutputPatchesButOne << 0;
    QTest::newRow("every output's compressor")
        << Reply::Compressors << int(ZrqModel::ReadGroup_Compressor);
    QTest::newRow("both channels' input patch")
        << Reply::InputPatches << int(ZrqModel::ReadGroup_InputPatch);
    QTest::newRow("one channel's EQ") << Reply::OneEq << 0;
    QTest::newRow("both channels' EQ") << Reply::BothEqs << int(ZrqModel::ReadGroup_Eq);
    // Meter levels belong to no read group: they are shown but never edited and written back.
    QTest::newRow("meters") << Reply::Meters << 0;
}

void tst_ZrqModelUpdates::readGroupsFollowTheRepliesSinceTheConnection()
{
    QFETCH(Reply, reply);
    QFETCH(int, group);

    // Connected first, because replies count as read during a connection alone, as the second half
    // of the test shows.
    m_model->onZrqConnected();
    QSignalSpy changed(m_model.get(), &ZrqModel::readGroupsChanged);
    // Gains, delays, presets and the like come as one call with all their values, while patches,
    // compressors and EQs come as one signal per channel. The latter count once the last channel
    // is in.
    const auto give = [this](Reply kind) {
        ZrqModel& model = *m_model;
        switch (kind) {
        case Reply::Gains:
            return model.updateOutputGains({40, 41, 42});
        case Reply::GainsOfTwoOutputs:
            return model.updateOutputGains({40, 41});
        case Reply::FrontPanelGains:
            return model.updateFrontPanelGains({40, 41, 42});
        case Reply::Delays:
            return model.updateOutputDelays({1, 2, 3});
        case Reply::SpeakerPreset:
            return model.updateSpeakerPreset(QStringLiteral("XX0"), QStringLiteral("YY0"));
        case Reply::SpeakerMode:
            return model.updateSpeakerMode(1, 1, 2);
        case Reply::DigitalMux:
            return model.updateDigitalMux(0);
        case Reply::LockState:
            return model.updateSecurityStatus(QStringLiteral("locked"));
        case Reply::UnknownLockText:
            return model.updateSecurityStatus(QStringLiteral("Locked"));
        case Reply::OutputPatches:
            for (int channel = 0; channel < 3; ++channel)
                emit model.outputPatchRead(channel, 3);
            return;
        case Reply::OutputPatchesButOne:
            // Neither a channel past the end nor a negative one may stand in for the missing
            // output 1.
            for (int channel : {0, 2, 3, -1})
                emit model.outputPatchRead(channel, 3);
            return;
        case Reply::Compressors:
            for (int channel = 0; channel < 3; ++channel)
                emit model.compressorRead(channel, 2, 0, 40, true);
            return;
        case Reply::InputPatches:
            // Channel 1 comes before channel 0, as the order of the channels must not matter.
            emit model.preProcessingPatchRead(1, 5);
            emit model.preProcessingPatchRead(0, 5);
            return;
        case Reply::OneEq:
            // The same channel twice: two replies are not two channels, so the group must stay
            // unread.
            emit model.eqRead(1, true, {});
            emit model.eqRead(1, true, {});
            return;
        case Reply::BothEqs:
            emit model.eqRead(1, true, {});
            emit model.eqRead(0, true, {});
            return;
        case Reply::Meters:
            model.updateInputMeters({1, 2, 3, 4, 5, 6});
            model.updateOutputMeters({1, 2, 3});
            return model.updateCompressorMeters({1, 2, 3});
        }
    };

    give(reply);
    QCOMPARE(m_model->readGroups(), group);
    // One announcement for the whole group, given with the reply that completes it and not with
    // each channel.
    QCOMPARE(changed.count(), group ? 1 : 0);
    // A second reply is no news.
    give(reply);
    QCOMPARE(changed.count(), group ? 1 : 0);

    // Gone: nothing counts as read, not even a reply that was under way, and a channel read
    // before counts no more.
    m_model->onZrqDisconnected();
    QCOMPARE(m_model->readGroups(), 0);
    // A reply that arrives after the departure must not mark anything.
    give(reply);
    QCOMPARE(m_model->readGroups(), 0);
    m_model->onZrqConnected();
    // Channels 0 and 2 were read before the departure, and their replies came again during it. If
    // the model still remembered them, this one reply for channel 1 would complete the group.
    if (reply == Reply::OutputPatchesButOne) {
        emit m_model->outputPatchRead(1, 3);
        QCOMPARE(m_model->readGroups(), 0);
    }
}

void tst_ZrqModelUpdates::clearForgetsTheGroupsBeforeTheValues()
{
    // Two groups are read, one whose value sits in the model and one whose values sit in the
    // outputs, so that the order can be followed through both.
    m_model->onZrqConnected();
    m_model->updateSpeakerPreset(QStringLiteral("XX0"), QStringLiteral("YY0"));
    m_model->updateSecurityStatus(QStringLiteral("locked"));
    QCOMPARE(m_model->readGroups(),
        int(ZrqModel::ReadGroup_SpeakerPreset | ZrqModel::ReadGroup_Security));
    QStringList order;
    // The three handlers write into one list, which shows the order across signals that come from
    // different objects.
    connect(m_model.get(), &ZrqModel::readGroupsChanged, this, [&] { order << "groups"; });
    connect(m_model.get(), &ZrqModel::isLockedChanged, this, [&] { order << "lock"; });
    connect(
        m_model->getOutput(1), &ZrqOutputItem::speakerIdChanged, this, [&] { order << "speaker"; });

    // The state machine waits for a device: the views stop following before the values go, and
    // the lock state it clears is no read.
    m_model->clear();
    QCOMPARE(order, (QStringList {"groups", "lock", "speaker"}));
    QCOMPARE(m_model->readGroups(), 0);
}

void tst_ZrqModelUpdates::gainsAndDelaysUnderTheEditRule_data()
{
    // An editedOutput of -1 means no edit, and sinceEdit is then not used. The outputs hold 10, 20
    // and 30 when the reply comes, so those numbers in the expected column mark values that were
    // kept.
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<Flags>("editing");
    QTest::addColumn<int>("editedOutput");
    QTest::addColumn<int>("sinceEdit");
    QTest::addColumn<Values>("reply");
    QTest::addColumn<Values>("expected");

    const Flags none = {false, false, false};
    for (Setting setting : {Setting::Gain, Setting::Delay}) {
        const char* name = setting == Setting::Gain ? "gain" : "delay";
        // The edited value is 25 for a gain and 25 * 100 = 2500 for a delay. The latter does not
        // fit in one byte, so a delay cut down to a byte would show.
        const int e = setting == Setting::Gain ? 1 : 100;
        QTest::addRow("%s: none under edit", name)
            << setting << none << -1 << 0 << Values {1, 2, 3} << Values {1, 2, 3};
        // The rule works output by output: output 0 keeps its 10 while the other two take 2 and 3
        // from the same reply.
        QTest::addRow("%s: flag on output 0, the others follow", name)
            << setting << Flags {true, false, false} << -1 << 0 << Values {1, 2, 3}
            << Values {10, 2, 3};
        QTest::addRow("%s: flag on output 2", name) << setting << Flags {false, false, true} << -1
                                                    << 0 << Values {1, 2, 3} << Values {1, 2, 30};
        QTest::addRow("%s: flags on outputs 0 and 1", name)
            << setting << Flags {true, true, false} << -1 << 0 << Values {1, 2, 3}
            << Values {10, 20, 3};
        // At 999 ms the edit still holds the reply off, so output 1 keeps the edited value.
        QTest::addRow("%s: output 1 edited 999 ms ago", name)
            << setting << none << 1 << 999 << Values {1, 2, 3} << Values {1, 25 * e, 3};
        QTest::addRow("%s: output 0 edited 999 ms ago", name)
            << setting << none << 0 << 999 << Values {1, 2, 3} << Values {25 * e, 2, 3};
        // The limit itself is outside the hold-off: at exactly 1000 ms the device's 3 replaces the
        // edited value.
        QTest::addRow("%s: output 2 edited 1000 ms ago", name)
            << setting << none << 2 << 1000 << Values {1, 2, 3} << Values {1, 2, 3};
        // A reply with one value changes output 0 and leaves 20 and 30 alone; it must not read
        // past its end or fill up with zeros.
        QTest::addRow("%s: short reply", name)
            << setting << none << -1 << 0 << Values {7} << Values {7, 20, 30};
        QTest::addRow("%s: empty reply", name)
            << setting << none << -1 << 0 << Values {} << Values {10, 20, 30};
        // The fourth value has no output and is dropped.
        QTest::addRow("%s: long reply", name)
            << setting << none << -1 << 0 << Values {7, 8, 9, 10} << Values {7, 8, 9};
    }
}

void tst_ZrqModelUpdates::gainsAndDelaysUnderTheEditRule()
{
    QFETCH(Setting, setting);
    QFETCH(Flags, editing);
    QFETCH(int, editedOutput);
    QFETCH(int, sinceEdit);
    QFETCH(Values, reply);
    QFETCH(Values, expected);

    const bool isGain = setting == Setting::Gain;
    const int scale = isGain ? 1 : 100;
    const QList<ZrqOutputItem*> outputs = outputsOf(*m_model);
    // Past the hold-off that follows construction.
    m_time->advance(ZrqOutputItem::kEditHoldOffMs);
    // The starting values go in before the flags are set, while no output is under edit. The
    // update calls act as the device would, not as an edit.
    for (int i = 0; i < 3; ++i) {
        isGain ? outputs[i]->updateGain(uchar(10 * (i + 1)))
               : outputs[i]->updateDelay(ushort(10 * (i + 1)));
        isGain ? outputs[i]->setIsEditingGain(editing[i])
               : outputs[i]->setIsEditingDelay(editing[i]);
    }
    // setGain and setDelay are the user's way in and start the hold-off, which the clock then runs
    // down by the row's time.
    if (editedOutput >= 0) {
        isGain ? outputs[editedOutput]->setGain(uchar(25))
               : outputs[editedOutput]->setDelay(ushort(25 * scale));
        m_time->advance(sinceEdit);
    }

    // Made after the edit, so they see just what the reply causes. A device value that was sent
    // straight back as a write would show in the count at the end.
    QSignalSpy gainWrites(m_model.get(), &ZrqModel::notifyRequestToWriteGains);
    QSignalSpy delayWrites(m_model.get(), &ZrqModel::notifyRequestToWriteDelays);
    if (isGain)
        m_model->updateOutputGains(vectorOf<quint8>(reply));
    else
        m_model->updateOutputDelays(vectorOf<quint16>(reply));

    Values values;
    for (ZrqOutputItem* output : outputs)
        values << (isGain ? int(output->gain()) : int(output->delay()));
    QCOMPARE(values, expected);
    QCOMPARE(gainWrites.count() + delayWrites.count(), 0);
}

void tst_ZrqModelUpdates::metersAndFrontPanelGainsByRow_data()
{
    // Each row starts at 9, a value that no reply contains, so a 9 in the expected column marks a
    // row that the reply did not reach.
    QTest::addColumn<Meter>("meter");
    QTest::addColumn<Values>("reply");
    QTest::addColumn<Values>("expected");

    QTest::newRow("input meters") << Meter::Input << Values {1, 2, 3, 4, 5, 6}
                                  << Values {1, 2, 3, 4, 5, 6};
    QTest::newRow("input meters, short")
        << Meter::Input << Values {1, 2} << Values {1, 2, 9, 9, 9, 9};
    // Seven values for six inputs: the last one is ignored.
    QTest::newRow("input meters, long")
        << Meter::Input << Values {1, 2, 3, 4, 5, 6, 7} << Values {1, 2, 3, 4, 5, 6};
    QTest::newRow("output meters") << Meter::Output << Values {1, 2, 3} << Values {1, 2, 3};
    QTest::newRow("output meters, short") << Meter::Output << Values {1} << Values {1, 9, 9};
    QTest::newRow("compression meters")
        << Meter::Compression << Values {4, 5, 6, 7} << Values {4, 5, 6};
    QTest::newRow("front-panel gains")
        << Meter::FrontPanelGain << Values {70, 0, 35} << Values {70, 0, 35};
    // Zero is a real gain here and is taken for output 1, while output 2, left out of the reply,
    // keeps its 9.
    QTest::newRow("front-panel gains, short")
        << Meter::FrontPanelGain << Values {70, 0} << Values {70, 0, 9};
}

void tst_ZrqModelUpdates::metersAndFrontPanelGainsByRow()
{
    QFETCH(Meter, meter);
    QFETCH(Values, reply);
    QFETCH(Values, expected);

    const QList<ZrqInputItem*> inputs = inputsOf(*m_model);
    const QList<ZrqOutputItem*> outputs = outputsOf(*m_model);
    for (ZrqInputItem* input : inputs)
        input->updateLevel(9);
    // All three values of an output start at 9, and the switch below reads back the one that the
    // meter at hand should have changed.
    for (ZrqOutputItem* output : outputs) {
        output->updateOutputLevel(9);
        output->updateCompressionLevel(9);
        output->updateFrontPanelGain(9);
    }
    // Under edit, which meters and front-panel gains do not heed.
    outputs[0]->setIsEditingGain(true);

    Values values;
    // Each case pairs one update slot with the getter that shows its result, both in row order.
    switch (meter) {
    case Meter::Input:
        m_model->updateInputMeters(vectorOf<quint8>(reply));
        for (ZrqInputItem* input : inputs)
            values << input->level();
        break;
    case Meter::Output:
        m_model->updateOutputMeters(vectorOf<quint8>(reply));
        for (ZrqOutputItem* output : outputs)
            values << output->outputLevel();
        break;
    case Meter::Compression:
        m_model->updateCompressorMeters(vectorOf<quint8>(reply));
        for (ZrqOutputItem* output : outputs)
            values << output->compressionLevel();
        break;
    case Meter::FrontPanelGain:
        m_model->updateFrontPanelGains(vectorOf<quint8>(reply));
        for (ZrqOutputItem* output : outputs)
            values << output->frontPanelGain();
        break;
    }
    QCOMPARE(values, expected);
}

void tst_ZrqModelUpdates::speakerModeAndPresetGoToMainAndSub_data()
{
    // The two other arguments of the reply are fixed in the test, as the switch position affects
    // just the mode flag.
    QTest::addColumn<int>("hwMode");
    QTest::addColumn<bool>("isHwMode");
    QTest::addColumn<QStringList>("expected");

    // Position 1 leaves the flag as a new model has it, hence no signal. Both other positions, 0
    // and 2, turn it on.
    QTest::newRow("user position") << 1 << false << QStringList {};
    QTest::newRow("hardware 0") << 0 << true << QStringList {"isHwModeChanged"};
    QTest::newRow("hardware 2") << 2 << true << QStringList {"isHwModeChanged"};
}

void tst_ZrqModelUpdates::speakerModeAndPresetGoToMainAndSub()
{
    QFETCH(int, hwMode);
    QFETCH(bool, isHwMode);
    QFETCH(QStringList, expected);

    const QList<ZrqOutputItem*> outputs = outputsOf(*m_model);
    QSignalSpy variantWrites(m_model.get(), &ZrqModel::notifyRequestToWriteSpeakerVariant);
    ModelSignalLog log(m_model.get());

    // The arguments are the switch position, the main variant and the sub variant. Outputs 0 and 2
    // take the 3, output 1 takes the 4.
    m_model->updateSpeakerMode(uchar(hwMode), 3, 4);
    QCOMPARE(log.take(), expected);
    QCOMPARE(m_model->isHwMode(), isHwMode);
    QCOMPARE(outputs[0]->speakerVariant(), uchar(3));
    QCOMPARE(outputs[1]->speakerVariant(), uchar(4));
    QCOMPARE(outputs[2]->speakerVariant(), uchar(3));

    m_model->updateSpeakerPreset(QStringLiteral("MAIN"), QStringLiteral("SUB"));
    QCOMPARE(outputs[0]->speakerId(), QStringLiteral("MAIN"));
    QCOMPARE(outputs[1]->speakerId(), QStringLiteral("SUB"));
    QCOMPARE(outputs[2]->speakerId(), QStringLiteral("MAIN"));
    // Values that came from the device must not go back to it as a write.
    QCOMPARE(variantWrites.count(), 0);
    // The preset is announced by the outputs it belongs to, not by the model, so the model's log
    // stays empty.
    QCOMPARE(log.take(), QStringList());
}

void tst_ZrqModelUpdates::gainAndDelayWritesCarryEveryOutput_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<bool>("linked");
    // One inner list per frame, in the order sent, with the values of all three outputs in each.
    QTest::addColumn<QList<Values>>("writes");

    QTest::newRow("gain, one output")
        << Setting::Gain << false << QList<Values> {Values {40, 2, 3}};
    // A linked edit moves the outputs one after the other, and each sends its request as it
    // changes. The frames therefore show the steps: {40, 2, 3}, {40, 40, 3} and {40, 40, 40}.
    QTest::newRow("gain, all linked")
        << Setting::Gain << true
        << QList<Values> {Values {40, 2, 3}, Values {40, 40, 3}, Values {40, 40, 40}};
    QTest::newRow("delay, one output")
        << Setting::Delay << false << QList<Values> {Values {40, 2, 3}};
    QTest::newRow("delay, all linked")
        << Setting::Delay << true
        << QList<Values> {Values {40, 2, 3}, Values {40, 40, 3}, Values {40, 40, 40}};
}

void tst_ZrqModelUpdates::gainAndDelayWritesCarryEveryOutput()
{
    QFETCH(Setting, setting);
    QFETCH(bool, linked);
    QFETCH(QList<Values>, writes);

    auto* list = qobject_cast<ZrqOutputListModel*>(m_model->outputList());
    // With the absolute link, linked outputs take the same value, so 1, 2 and 3 all end at 40
    // whatever their distance was.
    m_model->setIsAbsoluteLink(true);
    const QList<ZrqOutputItem*> outputs = outputsOf(*m_model);
    for (int i = 0; i < 3; ++i) {
        // Three different starting values, so a frame that mixed up the outputs or repeated one of
        // them would show.
        outputs[i]->updateGain(uchar(i + 1));
        outputs[i]->updateDelay(ushort(i + 1));
        outputs[i]->setIsLinked(linked);
    }
    // A frame with the values of several outputs is held back until those values have been read.
    // Without this step, the edits below would send nothing.
    readOutputsAsTheyAre(*m_model);

    QSignalSpy gainWrites(m_model.get(), &ZrqModel::notifyRequestToWriteGains);
    QSignalSpy delayWrites(m_model.get(), &ZrqModel::notifyRequestToWriteDelays);
    QList<Values> written;
    if (setting == Setting::Gain) {
        // Goes through the list, as it is the list that passes an edit on to the linked outputs.
        list->setGain(0, 40);
        for (const QVariantList& args : gainWrites) {
            Values values;
            for (quint8 gain : args.at(0).value<QList<quint8>>())
                values << gain;
            written << values;
        }
        // An edit of one kind must not send a frame of the other.
        QCOMPARE(delayWrites.count(), 0);
    } else {
        list->setDelay(0, 40);
        for (const QVariantList& args : delayWrites) {
            Values values;
            for (quint16 delay : args.at(0).value<QList<quint16>>())
                values << delay;
            written << values;
        }
        QCOMPARE(gainWrites.count(), 0);
    }
    QCOMPARE(written, writes);
}

void tst_ZrqModelUpdates::variantOfAMainOutputIsMirrored_data()
{
    // The variants are those of the three outputs after the edit, starting from 1, 2, 1. The
    // written pair is main, then sub.
    QTest::addColumn<int>("edited");
    QTest::addColumn<Values>("variants");
    QTest::addColumn<Values>("written");

    QTest::newRow("output 0") << 0 << Values {5, 2, 5} << Values {5, 2};
    QTest::newRow("output 2") << 2 << Values {5, 2, 5} << Values {5, 2};
    // The sub stands alone: both main outputs keep their 1, and the frame still carries it beside
    // the new 5.
    QTest::newRow("output 1, the sub") << 1 << Values {1, 5, 1} << Values {1, 5};
}

void tst_ZrqModelUpdates::variantOfAMainOutputIsMirrored()
{
    QFETCH(int, edited);
    QFETCH(Values, variants);
    QFETCH(Values, written);

    const QList<ZrqOutputItem*> outputs = outputsOf(*m_model);
    m_model->onZrqConnected();
    // The reply counts as a read, without which the edit would not be written: position 1, main
    // variant 1, sub variant 2.
    m_model->updateSpeakerMode(1, 1, 2);
    // A QSignalSpy cannot be copied, which a QList asks of its elements, so the list holds shared
    // pointers.
    QList<std::shared_ptr<QSignalSpy>> itemWrites;
    for (ZrqOutputItem* output : outputs) {
        itemWrites << std::make_shared<QSignalSpy>(
            output, &ZrqOutputItem::notifyRequestToWriteSpeakerVariant);
    }
    QSignalSpy writes(m_model.get(), &ZrqModel::notifyRequestToWriteSpeakerVariant);

    outputs[edited]->setSpeakerVariant(5);

    Values values;
    for (ZrqOutputItem* output : outputs)
        values << output->speakerVariant();
    QCOMPARE(values, variants);
    // One frame, although two outputs change when a main output is edited. A second one would
    // repeat the same pair.
    QCOMPARE(writes.count(), 1);
    QCOMPARE(writes.at(0).at(0).value<uchar>(), uchar(written[0]));
    QCOMPARE(writes.at(0).at(1).value<uchar>(), uchar(written[1]));
    // The mirrored output asked for no write of its own.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(itemWrites[i]->count(), i == edited ? 1 : 0);
}

void tst_ZrqModelUpdates::relaysCarryTheSendersValues()
{
    const QList<ZrqOutputItem*> outputs = outputsOf(*m_model);
    // The relays hold a write back until the values beside the edited one were read, for the
    // outputs as well as for the pre-processing channels.
    readOutputsAsTheyAre(*m_model);
    readChannelsAsTheyAre(*m_model);
    QSignalSpy compressor(m_model.get(), &ZrqModel::notifyRequestToWriteCompressor);
    QSignalSpy outputPatch(m_model.get(), &ZrqModel::notifyRequestToWriteOutputPatch);
    QSignalSpy preProcPatch(m_model.get(), &ZrqModel::notifyRequestToWritePreProcessingPatch);

    // Distinct values, so that the order ratio, decay, threshold, enable shows.
    outputs[1]->updateCompressionRatio(3);
    outputs[1]->updateCompressionDecay(7);
    outputs[1]->updateCompressionThreshold(25);
    // The three updates above act as device values and send nothing. This edit sends the one
    // frame, and it has to carry all of them along with the new state.
    outputs[1]->setIsCustomCompressionEnabled(true);
    QCOMPARE(compressor.count(), 1);
    // QVariant has no constructor for uchar, so a bare uchar would be stored as an int. fromValue
    // keeps the type that the signal's arguments have.
    QCOMPARE(compressor.at(0),
        (QVariantList {1, QVariant::fromValue(uchar(3)), QVariant::fromValue(uchar(7)),
            QVariant::fromValue(uchar(25)), true}));

    // The other outputs' patches are not part of this frame: it holds the channel and its byte
    // alone.
    outputs[2]->setPatch(6);
    QCOMPARE(outputPatch.count(), 1);
    QCOMPARE(outputPatch.at(0), (QVariantList {2, QVariant::fromValue(uchar(6))}));

    // Toggling adds one bit at a time: input 0 gives 1, input 5 adds 32, so the second frame
    // carries 33.
    m_model->getPreProc(1)->toggleInputPatch(0);
    m_model->getPreProc(1)->toggleInputPatch(5);
    QCOMPARE(preProcPatch.count(), 2);
    QCOMPARE(preProcPatch.at(1), (QVariantList {1, QVariant::fromValue(uchar(33))}));
}

void tst_ZrqModelUpdates::relaysWithoutSenderDoNothing()
{
    // Called straight from the test, the slots have no signal behind them, so Qt's sender() is
    // null inside. They have to return without a write instead of taking values from an item that
    // is not there.
    ModelSignalLog log(m_model.get());
    m_model->onRequestToWriteGains();
    m_model->onRequestToWriteDelays();
    m_model->onRequestToWritePreProcessingPatch();
    m_model->onRequestToWriteOutputPatch();
    m_model->onRequestToWriteCompressor();
    m_model->onRequestToWriteSpeakerVariant();
    QCOMPARE(log.entries(), QStringList());
}

void tst_ZrqModelUpdates::framesWaitForTheirValuesReadAfterAReturn_data()
{
    QTest::addColumn<Frame>("frame");
    // The edit made before the read, then the one made after it, and the one frame this one
    // sends.
    QTest::addColumn<int>("firstOutput");
    // May be the same output as the first, as in the compressor row, where the frame holds the
    // values of one output.
    QTest::addColumn<int>("secondOutput");
    // The frame's values in order (a compressor's: channel, ratio, decay, threshold, on).
    QTest::addColumn<Values>("written");

    // After the return the device holds 20, 21 and 22; the edit puts 51 on output 1. A 10 or 12 in
    // the frame would be from before the departure, a 50 from an edit that was not sent.
    QTest::newRow("gains") << Frame::Gains << 0 << 1 << Values {20, 51, 22};
    QTest::newRow("delays") << Frame::Delays << 2 << 1 << Values {200, 51, 202};
    // Channel 1, ratio 2 and decay 4 as read after the return, the edited threshold of 51, and 1
    // for enabled, which the device reports in its second state alone.
    QTest::newRow("a compressor's threshold")
        << Frame::Compressor << 1 << 1 << Values {1, 2, 4, 51, 1};
    // The second read gives main 2 and sub 4. Editing output 0 to 51 sends 51 with the sub's 4, so
    // neither the sub's 3 from before the departure nor its edits of 40 and 50 come through.
    QTest::newRow("variants, the sub's then the main pair's")
        << Frame::Variants << 1 << 0 << Values {51, 4};
}

// The device goes and comes back: a frame that carries values of several outputs (or several
// values of one) is sent only once those values are read again. Edits before that read send
// nothing, and the read is not held off by them; after it, a frame carries the device's values
// beside the one edited.
void tst_ZrqModelUpdates::framesWaitForTheirValuesReadAfterAReturn()
{
    QFETCH(Frame, frame);
    QFETCH(int, firstOutput);
    QFETCH(int, secondOutput);
    QFETCH(Values, written);

    ZrqModel& model = *m_model;
    const QList<ZrqOutputItem*> outputs = outputsOf(model);
    // What the device holds, told by its first digit: 1 before the departure, 2 after it.
    const auto readDevice = [&model](int generation) {
        const int g = 10 * generation;
        model.updateOutputGains({quint8(g), quint8(g + 1), quint8(g + 2)});
        model.updateOutputDelays({quint16(10 * g), quint16(10 * g + 1), quint16(10 * g + 2)});
        for (int channel = 0; channel < 3; ++channel)
            emit model.compressorRead(channel, uchar(generation), uchar(generation + 2),
                uchar(g + channel), generation == 2);
        model.updateSpeakerMode(1, uchar(generation), uchar(generation + 2));
    };
    // Uses the outputs' own setters, the way an edit comes from a view, so the hold-off starts and
    // a write is requested.
    const auto editOutput = [&outputs, frame](int row, int value) {
        ZrqOutputItem* output = outputs.at(row);
        switch (frame) {
        case Frame::Gains:
            return output->setGain(uchar(value));
        case Frame::Delays:
            return output->setDelay(ushort(value));
        case Frame::Compressor:
            return output->setCompressionThreshold(uchar(value));
        case Frame::Variants:
            return output->setSpeakerVariant(uchar(value));
        }
    };
    const auto shown = [&outputs, frame](int row) {
        const ZrqOutputItem* output = outputs.at(row);
        switch (frame) {
        case Frame::Gains:
            return int(output->gain());
        case Frame::Delays:
            return int(output->delay());
        case Frame::Compressor:
            return int(output->compressionThreshold());
        case Frame::Variants:
            return int(output->speakerVariant());
        }
        return -1;
    };
    model.onZrqConnected();
    readDevice(1);
    // Lets the time that follows the model's making run out, so that the edits below are the only
    // recent ones.
    m_time->advance(ZrqOutputItem::kEditHoldOffMs);
    QSignalSpy gains(&model, &ZrqModel::notifyRequestToWriteGains);
    QSignalSpy delays(&model, &ZrqModel::notifyRequestToWriteDelays);
    QSignalSpy compressor(&model, &ZrqModel::notifyRequestToWriteCompressor);
    QSignalSpy variants(&model, &ZrqModel::notifyRequestToWriteSpeakerVariant);
    // Adds up all four kinds, so a frame of the wrong kind is noticed as well as one sent too
    // early.
    const auto writes
        = [&] { return gains.count() + delays.count() + compressor.count() + variants.count(); };

    model.onZrqDisconnected();
    model.clear();
    // An edit without a device must neither be sent now nor be kept for later.
    editOutput(firstOutput, 40);
    QCOMPARE(writes(), 0);
    // The connection alone is not enough: the other values that the frame would carry are still
    // those left by clear(), not the device's.
    model.onZrqConnected();
    editOutput(firstOutput, 50);
    QCOMPARE(writes(), 0);

    // Within the hold-off of the edit: no edit of it was written, so the device's value stands.
    readDevice(2);
    // The 50 from the edit gives way to the reading. Gains: output 0 shows 20; delays: output 2
    // shows 202; compressor: output 1 shows 21; variants: the sub shows 4.
    QCOMPARE(shown(firstOutput),
        frame == Frame::Delays         ? 200 + firstOutput
            : frame == Frame::Variants ? (firstOutput == 1 ? 4 : 2)
                                       : 20 + firstOutput);
    // The reading does not release the earlier edits either: they are gone, not postponed.
    QCOMPARE(writes(), 0);
    editOutput(secondOutput, 51);
    QCOMPARE(writes(), 1);
    Values sent;
    switch (frame) {
    case Frame::Gains:
        QCOMPARE(gains.count(), 1);
        for (const quint8 gain : gains.first().at(0).value<QList<quint8>>())
            sent << gain;
        break;
    case Frame::Delays:
        QCOMPARE(delays.count(), 1);
        for (const quint16 delay : delays.first().at(0).value<QList<quint16>>())
            sent << delay;
        break;
    case Frame::Compressor:
        QCOMPARE(compressor.count(), 1);
        // The arguments have three types: an int for the channel, bytes at positions 1 to 3 and a
        // bool at the end. All become ints here so that one list can be compared.
        sent << compressor.first().at(0).toInt();
        for (int i = 1; i < 4; ++i)
            sent << compressor.first().at(i).value<uchar>();
        sent << int(compressor.first().at(4).toBool());
        break;
    case Frame::Variants:
        QCOMPARE(variants.count(), 1);
        sent << variants.first().at(0).value<uchar>() << variants.first().at(1).value<uchar>();
        break;
    }
    QCOMPARE(sent, written);
}

void tst_ZrqModelUpdates::firstReadAfterAReturnIsTakenWhateverTheHoldOff_data()
{
    QTest::addColumn<HeldGroup>("group");
    // Channel 0 as the device holds it at the connection.
    QTest::addColumn<Values>("device");
    // The edit before the departure, then the one after the return (see HeldChannels::edit).
    QTest::addColumn<int>("edit");
    // Used twice: once before the first read, where it must not be written, and once after it,
    // where it must.
    QTest::addColumn<int>("editAfterReturn");
    // After the edit.
    QTest::addColumn<int>("departureMs");
    // Counted from the first edit, like departureMs, and therefore never smaller than it.
    QTest::addColumn<int>("firstReadMs");
    QTest::addColumn<Values>("firstRead");
    // What the edit after the return writes once the first read is taken.
    QTest::addColumn<Values>("written");
    // Comes 100 ms after the last edit and has to be dropped, so it differs from what the channel
    // shows by then.
    QTest::addColumn<Values>("secondRead");

    // The device starts with 40 and is sent 40 and 50, then comes back without bands. The 60 added
    // after the first read is written alone; a 40 or 50 beside it would come from before the
    // departure. The late reading of 40 and 50 is dropped.
    QTest::newRow("EQ: a band added, the device has none after the return")
        << HeldGroup::Eq << Values {40} << 50 << 60 << 500 << 2000 << Values {} << Values {60}
        << Values {40, 50};
    // Steps count from 0, so input 3 is bit 2: 0x03 becomes 0x07. The device returns with 0x07,
    // and bit 5 makes it 0x27, which the late 0x03 must not replace.
    QTest::newRow("input patch: input 3 toggled, then input 6")
        << HeldGroup::InputPatch << Values {0x03} << 2 << 5 << 300 << 900 << Values {0x07}
        << Values {0x27} << Values {0x03};
    // Bit 0 of 3 is flipped off, giving 2. The device returns with 2, the same flip gives 3, and
    // the late reading of 1 is dropped.
    QTest::newRow("output patch: L toggled off, then on")
        << HeldGroup::OutputPatch << Values {3} << 0 << 0 << 300 << 800 << Values {2} << Values {3}
        << Values {1};
}

// The device goes soon after an edit and comes back. No edit is written before a channel's first
// read since the return, and that read is taken however recent the last edit: the channel then
// counts as read, and an edit after it writes on the device's values. A later read within the
// hold-off of a new edit is dropped and changes nothing; a read the editing flag holds off is no
// read.
void tst_ZrqModelUpdates::firstReadAfterAReturnIsTakenWhateverTheHoldOff()
{
    QFETCH(HeldGroup, group);
    QFETCH(Values, device);
    QFETCH(int, edit);
    QFETCH(int, editAfterReturn);
    QFETCH(int, departureMs);
    QFETCH(int, firstReadMs);
    QFETCH(Values, firstRead);
    QFETCH(Values, written);
    QFETCH(Values, secondRead);

    ZrqModel& model = *m_model;
    HeldChannels channels(model, group);
    // Past the hold-off that follows the model's making.
    m_time->advance(RVEq::kEditHoldOffMs);
    model.onZrqConnected();
    // The other channels are read before channel 0, which then completes the group, so the edit
    // that follows goes out at once.
    channels.readOthersAsTheyAre();
    channels.read(0, device);
    QCOMPARE(channels.shown(0), device);
    channels.edit(edit);
    QCOMPARE(channels.writes(), 1);
    // Kept as what the device was last sent, to be offered as a reading further down while the
    // editing flag is set.
    const Values edited = channels.shown(0);

    m_time->advance(departureMs);
    model.onZrqDisconnected();
    model.clear();
    model.onZrqConnected();
    // Changes what is shown but not the count: channel 0 has not been read since the return.
    channels.edit(editAfterReturn);
    QCOMPARE(channels.writes(), 1);
    channels.readOthersAsTheyAre();
    // All channels but 0 are read by now, so the group hangs on that one alone until its reading
    // is taken.
    QVERIFY(!channels.isGroupRead());
    const Values unwritten = channels.shown(0);
    channels.setIsEditing(true);
    // Offered under the editing flag. It must neither change what is shown nor use up the
    // channel's claim that its first reading is taken whatever the hold-off.
    channels.read(0, edited);
    QCOMPARE(channels.shown(0), unwritten);
    QVERIFY(!channels.isGroupRead());
    channels.setIsEditing(false);

    // The clock already stands at departureMs, so just the rest is added: 900 - 300 = 600 ms for
    // the input patch.
    m_time->advance(firstReadMs - departureMs);
    channels.read(0, firstRead);
    QCOMPARE(channels.shown(0), firstRead);
    QVERIFY(channels.isGroupRead());
    // The same edit as after the return, now on the device's values: it is written, and nothing of
    // the unwritten one is left in it.
    channels.edit(editAfterReturn);
    QCOMPARE(channels.writes(), 2);
    QCOMPARE(channels.written(), written);

    // Well within the hold-off of the edit just written. The channel has had its first reading by
    // now, so the usual rule applies to the next one.
    m_time->advance(100);
    const int groups = model.readGroups();
    QSignalSpy groupsChanged(&model, &ZrqModel::readGroupsChanged);
    channels.read(0, secondRead);
    QCOMPARE(channels.shown(0), written);
    // A dropped reading takes nothing away: the group stays read and no change is announced.
    QCOMPARE(model.readGroups(), groups);
    QCOMPARE(groupsChanged.count(), 0);
    QCOMPARE(channels.writes(), 2);
}

void tst_ZrqModelUpdates::firstReadAtTheStartIsTaken_data()
{
    QTest::addColumn<HeldGroup>("group");
    // After the model was made.
    QTest::addColumn<int>("readMs");
    QTest::addColumn<Values>("read");

    QTest::newRow("EQ, two bands") << HeldGroup::Eq << 1000 << Values {30, 90};
    QTest::newRow("input patch") << HeldGroup::InputPatch << 900 << Values {0x05};
    QTest::newRow("output patch") << HeldGroup::OutputPatch << 800 << Values {6};
}

// The items' clocks start with the model, as after an edit; no edit came before the first read.
void tst_ZrqModelUpdates::firstReadAtTheStartIsTaken()
{
    QFETCH(HeldGroup, group);
    QFETCH(int, readMs);
    QFETCH(Values, read);

    // Unlike the test above, no time is run off first: the readings have to be taken although the
    // clocks started with the model just before.
    HeldChannels channels(*m_model, group);
    m_model->onZrqConnected();
    m_time->advance(readMs);
    channels.readOthersAsTheyAre();
    channels.read(0, read);
    QCOMPARE(channels.shown(0), read);
    QVERIFY(channels.isGroupRead());
}

void tst_ZrqModelUpdates::signalsCrossThreadsQueued()
{
    // A queued connection copies its arguments and looks their types up by name. A type that is
    // not registered would make the connection fail at run time, so each name is checked first and
    // printed if it is missing.
    for (const char* name : {"QList<quint8>", "QList<quint16>", "QVector<quint8>",
             "QVector<quint16>", "RVAppVersion", "QList<ZrqEqBand*>"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

    QThread thread;
    WriteReceiver receiver;
    ReadEmitter emitter;
    // Both objects have no parent, which moveToThread asks for, and they are moved before anything
    // is sent to them.
    receiver.moveToThread(&thread);
    emitter.moveToThread(&thread);
    thread.start();
    // Declared after the thread and both objects, so it runs first when the function ends, a
    // failed comparison included. The event loop is then left and the thread finished before the
    // objects in it are destroyed.
    auto stop = qScopeGuard([&thread] {
        thread.quit();
        thread.wait();
    });

    // By name, as a queued connection looks the argument types up.
    ZrqModel* model = m_model.get();
    // Connections by name are checked at run time alone, and connect returns false if a signature
    // does not match, hence a QVERIFY on each. As the receiver lives on another thread, delivery
    // is queued.
    QVERIFY(connect(model, SIGNAL(notifyRequestToWriteGains(QList<quint8>)), &receiver,
        SLOT(onGains(QList<quint8>))));
    QVERIFY(connect(model, SIGNAL(notifyRequestToWriteDelays(QList<quint16>)), &receiver,
        SLOT(onDelays(QList<quint16>))));
    QVERIFY(connect(model, SIGNAL(notifyRequestToWriteCompressor(int, uchar, uchar, uchar, bool)),
        &receiver, SLOT(onCompressor(int, uchar, uchar, uchar, bool))));
    QVERIFY(connect(model, SIGNAL(notifyRequestToWriteEq(int, bool, QList<ZrqEqBand*>)), &receiver,
        SLOT(onEq(int, bool, QList<ZrqEqBand*>))));
    QVERIFY(connect(model, SIGNAL(notifyRequestToWriteSpeakerVariant(uchar, uchar)), &receiver,
        SLOT(onVariant(uchar, uchar))));
    QVERIFY(connect(&emitter, SIGNAL(outputGainsRead(QVector<quint8>)), model,
        SLOT(updateOutputGains(QVector<quint8>))));
    QVERIFY(connect(&emitter, SIGNAL(outputDelaysRead(QVector<quint16>)), model,
        SLOT(updateOutputDelays(QVector<quint16>))));
    QVERIFY(connect(&emitter, SIGNAL(inputMetersRead(QVector<quint8>)), model,
        SLOT(updateInputMeters(QVector<quint8>))));
    QVERIFY(
        connect(&emitter, SIGNAL(deviceNameRead(QString)), model, SLOT(updateDeviceName(QString))));
    // Signal to signal: a patch reply enters the model through its own read signal, not through a
    // slot. The compressor reply below does the same.
    QVERIFY(connect(
        &emitter, SIGNAL(outputPatchRead(int, uchar)), model, SIGNAL(outputPatchRead(int, uchar))));
    QVERIFY(connect(&emitter, SIGNAL(compressorRead(int, uchar, uchar, uchar, bool)), model,
        SIGNAL(compressorRead(int, uchar, uchar, uchar, bool))));
    QVERIFY(connect(&emitter, SIGNAL(speakerModeRead(uchar, uchar, uchar)), model,
        SLOT(updateSpeakerMode(uchar, uchar, uchar))));

    // Writes wait until the values beside the edited one were read, so all channels are read
    // before the five edits.
    const QList<ZrqOutputItem*> outputs = outputsOf(*model);
    readOutputsAsTheyAre(*model);
    readChannelsAsTheyAre(*model);
    outputs[0]->setGain(11);
    outputs[1]->setDelay(222);
    outputs[2]->setCompressionThreshold(33);
    outputs[0]->setSpeakerVariant(4);
    // A change to one band asks for a write of the channel's whole EQ, which is why the band count
    // is compared below.
    model->getPreProc(0)->eq()->bandAt(0)->setGain(1);
    // Runs the given read under the receiver's lock and returns a copy, so the comparison itself
    // works without the lock.
    const auto received = [&receiver](auto read) {
        QMutexLocker lock(&receiver.mutex);
        return read();
    };
    // QTRY_COMPARE keeps asking while events are processed, as the write reaches the other thread
    // at a time the test cannot know. The outputs not edited are carried as 0.
    QTRY_COMPARE(received([&] { return receiver.gains; }), (QList<quint8> {11, 0, 0}));
    QTRY_COMPARE(received([&] { return receiver.delays; }), (QList<quint16> {0, 222, 0}));
    QTRY_COMPARE(received([&] { return receiver.compressorChannel; }), 2);
    // Needs no waiting: the slot sets the threshold under the same lock as the channel that was
    // just seen.
    QCOMPARE(received([&] { return receiver.threshold; }), uchar(33));
    // Every row of the EQ is sent, in use or not, so the count is the full number of bands.
    QTRY_COMPARE(received([&] { return receiver.eqBandCount; }), RVEq::kDefaultBandCount);
    QTRY_COMPARE(received([&] { return receiver.mainVariant; }), uchar(4));

    // Device values, sent from the other thread once the edits are old enough.
    m_time->advance(ZrqOutputItem::kEditHoldOffMs);
    // With the emitter as context, the function runs on the emitter's thread, so the signals are
    // sent from there and cross back to the model as queued calls.
    QMetaObject::invokeMethod(&emitter, [&emitter] {
        emit emitter.outputGainsRead({1, 2, 3});
        emit emitter.outputDelaysRead({4, 5, 6});
        emit emitter.inputMetersRead({7, 8, 9, 10, 11, 12});
        emit emitter.deviceNameRead(QStringLiteral("ZRQ-I-N-123456"));
        emit emitter.outputPatchRead(1, 3);
        emit emitter.compressorRead(0, 1, 2, 40, true);
        emit emitter.speakerModeRead(0, 6, 7);
    });
    // Delivered in the order sent: the last one in means all are in.
    QTRY_COMPARE(outputs[1]->speakerVariant(), uchar(7));
    // Position 0 was sent, one of the two that turn the hardware mode on.
    QCOMPARE(model->isHwMode(), true);
    QCOMPARE(outputs[0]->speakerVariant(), uchar(6));
    // The gains and delays replace the edited 11 and 222, which the advanced clock no longer
    // protects.
    Values gains;
    Values delays;
    for (ZrqOutputItem* output : outputs) {
        gains << output->gain();
        delays << output->delay();
    }
    QCOMPARE(gains, (Values {1, 2, 3}));
    QCOMPARE(delays, (Values {4, 5, 6}));
    // The sixth level goes to the last input, so the whole list came across in order.
    QCOMPARE(inputsOf(*model).last()->level(), uchar(12));
    // The type follows from the device name sent above, which shows that the text arrived as well.
    QCOMPARE(model->deviceType(), 3);
    QCOMPARE(outputs[1]->patch(), uchar(3));
    QCOMPARE(outputs[0]->compressionThreshold(), uchar(40));
}

// Covers the receiver and the emitter too: their Q_OBJECT macros stand in this source file, so the
// code that moc generates for them is included here, after all three classes.
QTEST_MAIN(tst_ZrqModelUpdates)
#include "tst_zrqmodelupdates.moc"
