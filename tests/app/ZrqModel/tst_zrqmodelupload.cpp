#include "FirmwareLinkTestBase.h"
#include "FirmwareTestSupport.h"
#include "FirmwareUpdateRig.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "ModelSignalLog.h"
#include "ModelTestSupport.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqFirmwareDb.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace FirmwareTestSupport;
using Fw = HidSimulatorFirmwareResponder;

namespace {

// Two presets of each kind, so that the ids sent show which one was asked for.
struct Image
{
    Builder::Section main;
    Builder::Section dsp;
    QList<Builder::Section> presets;

    explicit Image(Builder& builder)
        : main(builder.section("OZRQ", 3, 16, "2.11")),
          dsp(builder.section("ODSP", 2, 16, "2.12")),
          presets({builder.preset("AB1", "PASS", 2, 140, "2.11"),
              builder.preset("KC0", "PASS", 1, 140, "2.11"),
              builder.preset("YY0", "SUB ", 1, 139, "2x11"),
              builder.preset("ZZ3", "SUB ", 2, 139, "2x11")})
    {
    }

    QByteArray bytes() const
    {
        QByteArray image = Builder::frame(main) + Builder::frame(dsp);
        for (const Builder::Section& preset : presets)
            image += Builder::frame(preset);
        return image;
    }
};

// The preset ids the device received, in order: a preset's first block, written after a
// preset start status (0x02 main, 0x03 sub) on the DSP target, starts with its id.
QStringList presetsSent()
{
    const auto dspStatusWrite
        = HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, Fw::kOpDeviceFirmware, 0x02);
    const auto dspBlockWrite
        = HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Write, Fw::kOpDeviceFirmware, 0x03);
    QStringList ids;
    quint8 status = 0;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
        if (dspStatusWrite.matches(frame) && frame.data.size() > 1)
            status = quint8(frame.data.at(1));
        const bool presetUnderWay = status == 0x02 || status == 0x03;
        if (presetUnderWay && dspBlockWrite.matches(frame) && frame.data.size() > 4
            && frame.data.at(1) == 0)
            ids << QString::fromLatin1(frame.data.mid(2, 3));
    }
    ids.removeDuplicates();
    return ids;
}

// The firmware update controller and its catalogue on the simulated link, with the model wired
// to them as the application shell wires it.
struct Rig : FirmwareUpdateRig
{
    Rig()
    {
        using C = ZrqFirmwareUpdateController;
        model.setFirmwareDb(&db);
        QObject::connect(&model, &ZrqModel::notifyRequestToUploadFirmware, controller.get(),
            &C::startUploadFirmware);
        QObject::connect(&model, &ZrqModel::notifyRequestToChangeMainPreset, controller.get(),
            qOverload<const QString&>(&C::startUploadMainPreset));
        QObject::connect(&model, &ZrqModel::notifyRequestToChangeSubPreset, controller.get(),
            qOverload<const QString&>(&C::startUploadSubPreset));
        QObject::connect(
            controller.get(), &C::presetUploadEnded, &model, &ZrqModel::onPresetUploadEnded);
    }

    // The speaker ids of outputs 0, 1 and 2.
    QStringList speakerIds() const
    {
        QStringList ids;
        for (int row = 0; row < 3; ++row)
            ids << model.getOutput(row)->speakerId();
        return ids;
    }

    ZrqModel model;
};

// The speaker mode frame of the protocol (Speaker Mode Settings, the variants' selector).
constexpr quint8 kOpSpeakerMode = 0x08;
constexpr quint8 kVariantsSelector = 0x01;

// The firmware device that takes the variants' frame too: frames of its firmware side go to it,
// a variants' write is acknowledged.
class VariantTakingDevice : public HidSimulatorResponder
{
public:
    explicit VariantTakingDevice(std::shared_ptr<Fw> firmware) : m_firmware(std::move(firmware)) { }

    QList<QByteArray> respond(const HidSimulatorFrame& request) override
    {
        if (request.operationCode == kOpSpeakerMode)
            return {ackFor(request, request.data)};
        return m_firmware->respond(request);
    }

private:
    std::shared_ptr<Fw> m_firmware;
};

// A variants' frame the device received: the main pair's and the sub's variant, and how many
// firmware frames came before it.
struct VariantFrame
{
    int main = -1;
    int sub = -1;
    int firmwareFramesBefore = 0;
};

QList<VariantFrame> variantFramesSent(int* firmwareFrames = nullptr)
{
    const auto variantsWrite = HidSimulatorFrameFilter::of(
        HidSimulatorFrameFilter::Write, kOpSpeakerMode, kVariantsSelector);
    QList<VariantFrame> sent;
    int firmware = 0;
    for (const HidSimulatorFrame& frame : HidSimulator::receivedFrames()) {
        if (frame.operationCode == Fw::kOpDeviceFirmware)
            ++firmware;
        if (variantsWrite.matches(frame) && frame.data.size() == 3)
            sent.append({quint8(frame.data.at(1)), quint8(frame.data.at(2)), firmware});
    }
    if (firmwareFrames)
        *firmwareFrames = firmware;
    return sent;
}

// The rig with the device's variants: the model's variant writes go to the device through the
// speaker settings group, and the model holds, as read from the connected device, the presets
// KC0 and YY0 with the main variant 2 and the sub's 1.
struct VariantRig : Rig
{
    VariantRig()
    {
        HidSimulator::setResponder(std::make_shared<VariantTakingDevice>(fw));
        QObject::connect(&model, &ZrqModel::notifyRequestToWriteSpeakerVariant, &speaker,
            &ZrqController_SpeakerSettings::writeSpeakerVariant);
    }

    bool start(const QString& image)
    {
        if (!Rig::start(image))
            return false;
        model.onZrqConnected();
        model.updateSpeakerPreset(QStringLiteral("KC0"), QStringLiteral("YY0"));
        model.updateSpeakerMode(1, 2, 1);
        HidSimulator::clearReceivedFrames();
        return true;
    }

    // The variants of outputs 0, 1 and 2.
    QList<int> variants() const
    {
        QList<int> shown;
        for (int row = 0; row < 3; ++row)
            shown << model.getOutput(row)->speakerVariant();
        return shown;
    }

    ZrqController_SpeakerSettings speaker {link.processor};
};

} // namespace

class tst_ZrqModelUpload : public FirmwareLinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();

    void loadedImageRechecksMainAndDspButNotPreset();
    void uploadFirmwareStartsAFullUploadWithTheOutputsIds();
    void fullUploadFromAClearedModelLeavesThePresetsAlone();
    void presetChoiceStartsAPresetUpload_data();
    void presetChoiceStartsAPresetUpload();
    void presetChoiceNotUploadedChangesNothingOnTheDevice_data();
    void presetChoiceNotUploadedChangesNothingOnTheDevice();
    void choicesInARowEachPutBackWhatTheyReplaced();
    void presetCutAtItsEndIsChosenAgainAfterASwitchOffAndOn();
    void viewsKeepTheDevicesSpeakerWhenTheCableGoesDuringItsUpload();
    void choiceUploadedWritesItsVariantAfterThePreset_data();
    void choiceUploadedWritesItsVariantAfterThePreset();
    void otherPairsVariantDuringAnUploadCarriesTheHeldOne();
    void speakerAlreadyHeldChosenAgainWritesNothing_data();
    void speakerAlreadyHeldChosenAgainWritesNothing();
    void choiceUploadedAcrossADepartureStillWritesItsVariant_data();
    void choiceUploadedAcrossADepartureStillWritesItsVariant();
};

void tst_ZrqModelUpload::initTestCase()
{
    FirmwareLinkTestBase::initTestCase();
    QStandardPaths::setTestModeEnabled(true);
    routeLogsTo(m_dir);
    // The built-in image logs every section; keep the records few.
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Warning);
}

void tst_ZrqModelUpload::loadedImageRechecksMainAndDspButNotPreset()
{
    Rig rig;
    QVERIFY(rig.start());
    // The built-in image holds 2.11 throughout: the DSP and the presets differ from the device's.
    ModelSignalLog log(&rig.model);
    rig.model.updateMainFwVersion(QStringLiteral("2.11"));
    rig.model.updateDspFwVersion(QStringLiteral("2.12"));
    rig.model.updatePresetFwVersion(QStringLiteral("2.11/2x11"));
    QCOMPARE(log.take(),
        QStringList({"mainFwVersionChanged", "mainFwChecked", "dspFwVersionChanged",
            "dspFwMismatch", "presetFwVersionChanged", "presetFwMismatch"}));

    Builder builder;
    QVERIFY(rig.reload(write(Image(builder).bytes())));
    QCOMPARE(log.take(), QStringList({"mainFwChecked", "dspFwChecked"}));
    // The next preset version read compares with the new image.
    rig.model.updatePresetFwVersion(QStringLiteral("2.11/2x11"));
    QCOMPARE(log.take(), QStringList({"presetFwChecked"}));
}

void tst_ZrqModelUpload::uploadFirmwareStartsAFullUploadWithTheOutputsIds()
{
    Builder builder;
    const Image image(builder);
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.reload(write(image.bytes())));
    // Neither preset is the image's first; output 2's id is not used.
    rig.model.updateSpeakerPreset(QStringLiteral("KC0"), QStringLiteral("ZZ3"));
    rig.model.getOutput(2)->updateSpeakerId(QStringLiteral("AB1"));
    rig.fw->setReboot(Fw::Reboot::ReturnsAfterDelay, 300, Fw::Mode::Boot);
    HidSimulator::clearReceivedFrames();

    rig.model.uploadFirmware();
    QCOMPARE(rig.controller->displayMessage(), QStringLiteral("Uploading firmware"));
    QVERIFY(rig.log.waitFor(QStringLiteral("presetCompleted"), 1, 30000));
    QVERIFY(rig.waitIdle());

    QCOMPARE(rig.uploadSignals(),
        QStringList({"mainStarted", "mainCompleted", "dspCompleted", "presetCompleted"}));
    QCOMPARE(rig.fw->rebootCount(), 1);
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Main), QList<quint8>({0x01, 0x81}));
    QCOMPARE(
        rig.fw->statusWrites(Fw::Target::Dsp), QList<quint8>({0x01, 0x81, 0x02, 0x82, 0x03, 0x83}));
    QCOMPARE(presetsSent(), QStringList({"KC0", "ZZ3"}));
}

void tst_ZrqModelUpload::fullUploadFromAClearedModelLeavesThePresetsAlone()
{
    // The image holds the fall-back presets XX0 and YY0, which a full update must not put in
    // place of presets the program never read (the recovery re-flash of a device in its boot
    // loader).
    Builder builder;
    Image image(builder);
    image.presets << builder.preset("XX0", "PASS", 1, 140, "2.11")
                  << builder.preset("YY0", "SUB ", 1, 139, "2x11");
    image.presets.removeAt(2); // the first YY0
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.reload(write(image.bytes())));
    rig.model.clear();
    rig.fw->setReboot(Fw::Reboot::ReturnsAfterDelay, 300, Fw::Mode::Boot);
    HidSimulator::clearReceivedFrames();

    rig.model.uploadFirmware();
    QVERIFY(rig.log.waitFor(QStringLiteral("presetCompleted"), 1, 30000));
    QVERIFY(rig.waitIdle());

    QCOMPARE(rig.uploadSignals(),
        QStringList({"mainStarted", "mainCompleted", "dspCompleted", "presetCompleted"}));
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Main), QList<quint8>({0x01, 0x81}));
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Dsp), QList<quint8>({0x01, 0x81}));
    QCOMPARE(presetsSent(), QStringList());
}

void tst_ZrqModelUpload::presetChoiceStartsAPresetUpload_data()
{
    QTest::addColumn<int>("channelIndex");
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<QString>("displayMessage");
    QTest::addColumn<quint8>("startStatus");

    QTest::newRow("sub") << 1 << "ZZ3"
                         << "Uploading preset" << quint8(0x03);
    QTest::newRow("main pair") << 0 << "KC0"
                               << "Uploading main preset" << quint8(0x02);
    QTest::newRow("main pair through output 2") << 2 << "KC0"
                                                << "Uploading main preset" << quint8(0x02);
}

void tst_ZrqModelUpload::presetChoiceStartsAPresetUpload()
{
    QFETCH(int, channelIndex);
    QFETCH(QString, presetId);
    QFETCH(QString, displayMessage);
    QFETCH(quint8, startStatus);

    Builder builder;
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.reload(write(Image(builder).bytes())));
    rig.model.updateSpeakerPreset(QStringLiteral("AB1"), QStringLiteral("YY0"));
    HidSimulator::clearReceivedFrames();

    rig.model.uploadSpeakerPreset(channelIndex, presetId);
    QCOMPARE(rig.controller->displayMessage(), displayMessage);
    QVERIFY(rig.log.waitFor(QStringLiteral("presetCompleted")));
    QVERIFY(rig.waitIdle());

    QCOMPARE(rig.uploadSignals(), QStringList({"presetStarted", "presetCompleted"}));
    QCOMPARE(rig.fw->rebootCount(), 0);
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Main), QList<quint8>());
    QCOMPARE(rig.fw->statusWrites(Fw::Target::Dsp),
        QList<quint8>({startStatus, quint8(startStatus | 0x80)}));
    QCOMPARE(presetsSent(), QStringList {presetId});
    // Uploaded: the choice stays.
    QCOMPARE(rig.model.getOutput(channelIndex)->speakerId(), presetId);
}

void tst_ZrqModelUpload::presetChoiceNotUploadedChangesNothingOnTheDevice_data()
{
    QTest::addColumn<int>("channelIndex");
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<QString>("fault");

    for (const int channel : {1, 0}) {
        const char* kind = channel == 1 ? "sub" : "main pair";
        const QString id = channel == 1 ? QStringLiteral("ZZ3") : QStringLiteral("AB1");
        QTest::addRow("%s, cable gone during the upload", kind) << channel << id << "unplug";
        QTest::addRow("%s, cable gone with its end status", kind) << channel << id << "end";
        QTest::addRow("%s, an earlier upload under way on the device", kind)
            << channel << id << "deviceBusy";
        QTest::addRow("%s, the uploader busy with the firmware", kind)
            << channel << id << "uploaderBusy";
        QTest::addRow("%s, no preset of the kind in the image", kind)
            << channel << id << "noPreset";
    }
}

// However a speaker choice's upload ends short of the device, failed, refused, dropped or never
// started, nothing of the choice but the upload's own frames reaches the device, and every screen
// shows again the speaker and the variant the device holds: the new speaker's first variant, and
// one the user picks while the upload runs, go with the choice.
void tst_ZrqModelUpload::presetChoiceNotUploadedChangesNothingOnTheDevice()
{
    QFETCH(int, channelIndex);
    QFETCH(QString, presetId);
    QFETCH(QString, fault);

    Builder builder;
    Image image(builder);
    // Only the presets of the other kind: main presets first, then sub presets.
    if (fault == QLatin1String("noPreset"))
        image.presets = channelIndex == 1 ? image.presets.mid(0, 2) : image.presets.mid(2);
    VariantRig rig;
    QVERIFY(rig.start(write(image.bytes())));
    const QStringList heldIds = rig.speakerIds();
    const QList<int> heldVariants = rig.variants();
    const bool sub = channelIndex == 1;
    // A cut cable comes back (after the failure, or within the end's status poll): a variant
    // written at any time after it would reach the device.
    if (fault == QLatin1String("unplug")) {
        rig.fw->setUnplugAfterBlock(1);
    } else if (fault == QLatin1String("end")) {
        rig.fw->setUnplugAtEnd(sub ? Fw::Section::SubPreset : Fw::Section::MainPreset);
        HidSimulator::setCablePlan(200);
    } else if (fault == QLatin1String("deviceBusy")) {
        rig.fw->setStatus(Fw::Target::Dsp, 0x01);
    }
    // The uploads the row starts end before the rig goes, whatever the row's outcome: the
    // firmware upload that keeps the uploader busy fails on its disconnection time-out, the device
    // ignoring its reboot.
    const auto endUpload = qScopeGuard([&rig] {
        if (!QTest::qWaitFor([&rig] { return !rig.controller->isUploading(); }, 60000)
            || !rig.waitIdle(60000))
            qWarning("The firmware upload did not end");
    });
    if (fault == QLatin1String("uploaderBusy")) {
        rig.fw->setReboot(Fw::Reboot::Ignored);
        rig.controller->startUploadMainFirmware();
        QVERIFY(rig.log.waitFor(QStringLiteral("state:Reboot")));
    }
    QSignalSpy ended(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadEnded);
    QSignalSpy variantWrites(&rig.model, &ZrqModel::notifyRequestToWriteSpeakerVariant);
    // The user picks another variant of the new speaker while its upload runs.
    QObject::connect(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadStarted,
        &rig.model,
        [&rig, channelIndex] { rig.model.getOutput(channelIndex)->setSpeakerVariant(3); });

    rig.model.uploadSpeakerPreset(channelIndex, presetId);
    QVERIFY(ended.count() == 1 || ended.wait(30000));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first(), QVariantList({sub, presetId, false}));
    QCOMPARE(rig.speakerIds(), heldIds);
    QCOMPARE(rig.variants(), heldVariants);
    QCOMPARE(variantWrites.count(), 0);
    const bool started = fault == QLatin1String("unplug") || fault == QLatin1String("end")
        || fault == QLatin1String("deviceBusy");
    QCOMPARE(rig.uploadSignals().contains(QStringLiteral("presetStarted")), started);

    if (fault == QLatin1String("unplug"))
        HidSimulator::replug();
    if (fault == QLatin1String("uploaderBusy"))
        rig.fw->setReboot(Fw::Reboot::ReturnsAfterDelay, 300, Fw::Mode::Main);
    QVERIFY(rig.waitIdle(60000));
    QTRY_VERIFY(rig.link.processor->isZrqConnected());
    QCOMPARE(variantFramesSent().size(), 0);
}

// A choice dropped while the one before it uploads puts back the speaker of the one before; when
// that one fails too, the speaker the device held comes back.
void tst_ZrqModelUpload::choicesInARowEachPutBackWhatTheyReplaced()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.reload(write(Image(builder).bytes())));
    rig.model.updateSpeakerPreset(QStringLiteral("KC0"), QStringLiteral("YY0"));
    rig.fw->setUnplugAfterBlock(1);
    QSignalSpy ended(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadEnded);

    rig.model.uploadSpeakerPreset(0, QStringLiteral("AB1"));
    QCOMPARE(rig.speakerIds(), QStringList({"AB1", "YY0", "AB1"}));
    rig.model.uploadSpeakerPreset(2, QStringLiteral("KC0"));
    rig.model.uploadSpeakerPreset(0, QStringLiteral("XX9"));
    QCOMPARE(ended.count(), 2);
    QCOMPARE(rig.speakerIds(), QStringList({"AB1", "YY0", "AB1"}));

    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.last(), QVariantList({false, QStringLiteral("AB1"), false}));
    QCOMPARE(rig.speakerIds(), QStringList({"KC0", "YY0", "KC0"}));
    QVERIFY(rig.waitIdle());
}

// The journey of a speaker choice whose end the device never took: the choice fails and the
// speaker goes back; chosen again, the device refuses it while it holds the old download, and the
// message asks for a switch off and on; after it, the choice is uploaded.
void tst_ZrqModelUpload::presetCutAtItsEndIsChosenAgainAfterASwitchOffAndOn()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.reload(write(Image(builder).bytes())));
    rig.model.updateSpeakerPreset(QStringLiteral("KC0"), QStringLiteral("YY0"));
    const QStringList held = rig.speakerIds();
    QSignalSpy ended(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadEnded);
    const auto choose = [&] {
        const int before = ended.count();
        rig.model.uploadSpeakerPreset(1, QStringLiteral("ZZ3"));
        return (ended.count() > before || ended.wait(30000)) && rig.waitIdle();
    };

    // The cable goes with the preset's end status, and comes back within the status poll: the
    // device holds the download, which the reconnection does not end.
    rig.fw->setUnplugAtEnd(Fw::Section::SubPreset);
    HidSimulator::setCablePlan(200);
    QVERIFY(choose());
    QCOMPARE(ended.last().at(2).toBool(), false);
    QCOMPARE(rig.speakerIds(), held);
    QCOMPARE(rig.controller->failureMessage(),
        QStringLiteral("Speaker preset upload failed: Communication Error. The ZRQ may still "
                       "hold the unfinished upload. Switch it off and on, then choose the "
                       "speaker again."));
    QTRY_VERIFY(rig.link.processor->isZrqConnected());
    QCOMPARE(int(rig.fw->status(Fw::Target::Dsp)), 0x03);

    // As it says.
    const quint64 departures = rig.link.processor->departureCount();
    HidSimulator::unplug();
    rig.fw->powerCycle();
    HidSimulator::replugAfter(100);
    QTRY_VERIFY(rig.link.processor->departureCount() > departures
        && rig.link.processor->isZrqConnected());

    QVERIFY(choose());
    QCOMPARE(ended.last().at(2).toBool(), true);
    QCOMPARE(rig.model.getOutput(1)->speakerId(), QStringLiteral("ZZ3"));
    QCOMPARE(rig.fw->endStatus(Fw::Target::Dsp).status, quint8(0x83));
    QCOMPARE(int(rig.fw->status(Fw::Target::Dsp)), 0);
}

// The views stop following the model as the device goes and keep what they showed: the speaker
// the device reported, not a choice whose upload the departure cut short.
void tst_ZrqModelUpload::viewsKeepTheDevicesSpeakerWhenTheCableGoesDuringItsUpload()
{
    Builder builder;
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.reload(write(Image(builder).bytes())));
    // As the device controller relays them.
    QObject::connect(rig.link.processor, &ZrqRequestProcessor::zrqDisconnected, &rig.model,
        &ZrqModel::onZrqDisconnected, Qt::QueuedConnection);
    rig.model.onZrqConnected();
    rig.model.updateSpeakerPreset(QStringLiteral("KC0"), QStringLiteral("YY0"));
    QVERIFY(rig.model.readGroups() & ZrqModel::ReadGroup_SpeakerPreset);
    const QStringList held = rig.speakerIds();
    QStringList keptByTheViews;
    QObject::connect(&rig.model, &ZrqModel::readGroupsChanged, &rig.model, [&] {
        if (rig.model.readGroups() == 0)
            keptByTheViews = rig.speakerIds();
    });
    rig.fw->setUnplugAfterBlock(1);
    QSignalSpy ended(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadEnded);

    rig.model.uploadSpeakerPreset(1, QStringLiteral("ZZ3"));
    QCOMPARE(rig.speakerIds(), QStringList({"KC0", "ZZ3", "KC0"}));
    QVERIFY(ended.wait(30000));
    QCOMPARE(keptByTheViews, held);
    QVERIFY(rig.waitIdle());
}

void tst_ZrqModelUpload::choiceUploadedWritesItsVariantAfterThePreset_data()
{
    QTest::addColumn<int>("channelIndex");
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<int>("pickedDuringUpload"); // -1: none
    QTest::addColumn<QList<int>>("written"); // main, sub

    QTest::newRow("sub, its first variant") << 1 << "ZZ3" << -1 << QList<int> {2, 0};
    QTest::newRow("sub, a variant picked during the upload")
        << 1 << "ZZ3" << 3 << QList<int> {2, 3};
    QTest::newRow("main pair, its first variant") << 0 << "AB1" << -1 << QList<int> {0, 1};
    QTest::newRow("main pair through output 2, a variant picked during the upload")
        << 2 << "AB1" << 3 << QList<int> {3, 1};
}

// The new speaker's variant reaches the device once its preset is uploaded, after the preset's
// last frame, and once: the first variant, or the one the user picked while it uploaded.
void tst_ZrqModelUpload::choiceUploadedWritesItsVariantAfterThePreset()
{
    QFETCH(int, channelIndex);
    QFETCH(QString, presetId);
    QFETCH(int, pickedDuringUpload);
    QFETCH(QList<int>, written);

    Builder builder;
    VariantRig rig;
    QVERIFY(rig.start(write(Image(builder).bytes())));
    QSignalSpy ended(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadEnded);
    QSignalSpy variantWrites(&rig.model, &ZrqModel::notifyRequestToWriteSpeakerVariant);
    QList<int> shownDuringUpload;
    QObject::connect(
        rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadStarted, &rig.model, [&] {
            shownDuringUpload = rig.variants();
            if (pickedDuringUpload >= 0)
                rig.model.getOutput(channelIndex)->setSpeakerVariant(uchar(pickedDuringUpload));
        });

    rig.model.uploadSpeakerPreset(channelIndex, presetId);
    // The new speaker shows its first variant while it uploads; nothing is written yet.
    QCOMPARE(shownDuringUpload, channelIndex == 1 ? QList<int>({2, 0, 2}) : QList<int>({0, 1, 0}));
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.first(), QVariantList({channelIndex == 1, presetId, true}));
    QCOMPARE(variantWrites.count(), 1);
    QTRY_COMPARE(variantFramesSent().size(), 1);
    QVERIFY(rig.waitIdle());

    int firmwareFrames = 0;
    const QList<VariantFrame> sent = variantFramesSent(&firmwareFrames);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QList<int>({sent.first().main, sent.first().sub}), written);
    QVERIFY(firmwareFrames > 0);
    QCOMPARE(sent.first().firmwareFramesBefore, firmwareFrames);
    QCOMPARE(rig.variants(), QList<int>({written.at(0), written.at(1), written.at(0)}));
    QCOMPARE(rig.model.getOutput(channelIndex)->speakerId(), presetId);
}

// One frame carries both pairs' variants: one sent while the sub's new speaker uploads (the main
// pair's variant changed) carries the sub's variant as the device holds it, not the one the sub
// is to take once uploaded.
void tst_ZrqModelUpload::otherPairsVariantDuringAnUploadCarriesTheHeldOne()
{
    Builder builder;
    VariantRig rig;
    QVERIFY(rig.start(write(Image(builder).bytes())));
    QSignalSpy ended(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadEnded);
    QSignalSpy variantWrites(&rig.model, &ZrqModel::notifyRequestToWriteSpeakerVariant);
    QObject::connect(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadStarted,
        &rig.model, [&rig] { rig.model.getOutput(0)->setSpeakerVariant(4); });

    rig.model.uploadSpeakerPreset(1, QStringLiteral("ZZ3"));
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.first().at(2).toBool(), true);
    QCOMPARE(variantWrites.count(), 2);
    QTRY_COMPARE(variantFramesSent().size(), 2);
    QVERIFY(rig.waitIdle());

    int firmwareFrames = 0;
    const QList<VariantFrame> sent = variantFramesSent(&firmwareFrames);
    QCOMPARE(QList<int>({sent.at(0).main, sent.at(0).sub}), QList<int>({4, 1}));
    QCOMPARE(QList<int>({sent.at(1).main, sent.at(1).sub}), QList<int>({4, 0}));
    QCOMPARE(sent.at(1).firmwareFramesBefore, firmwareFrames);
    QCOMPARE(rig.variants(), QList<int>({4, 0, 4}));
}

void tst_ZrqModelUpload::speakerAlreadyHeldChosenAgainWritesNothing_data()
{
    QTest::addColumn<int>("channelIndex");
    QTest::addColumn<QString>("presetId");

    QTest::newRow("sub") << 1 << "YY0";
    QTest::newRow("main pair") << 0 << "KC0";
    QTest::newRow("main pair through output 2") << 2 << "KC0";
}

// "Ok" on the speaker the outputs already hold starts no upload and writes nothing: the variant
// the device holds stays.
void tst_ZrqModelUpload::speakerAlreadyHeldChosenAgainWritesNothing()
{
    QFETCH(int, channelIndex);
    QFETCH(QString, presetId);

    Builder builder;
    VariantRig rig;
    QVERIFY(rig.start(write(Image(builder).bytes())));
    const QStringList heldIds = rig.speakerIds();
    ModelSignalLog log(&rig.model);
    QSignalSpy ended(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadEnded);

    rig.model.uploadSpeakerPreset(channelIndex, presetId);
    QCOMPARE(log.entries(), QStringList());
    QCOMPARE(ended.count(), 0);
    QCOMPARE(rig.speakerIds(), heldIds);
    QCOMPARE(rig.variants(), QList<int>({2, 1, 2}));
    QCOMPARE(rig.controller->state(), QStringLiteral("Idle"));
    QCOMPARE(HidSimulator::receivedFrames().size(), 0);
}

void tst_ZrqModelUpload::choiceUploadedAcrossADepartureStillWritesItsVariant_data()
{
    QTest::addColumn<bool>("uploaded");
    // The sub's speaker the device reports once back, before the upload's end.
    QTest::addColumn<QString>("reportedBack");
    QTest::addColumn<bool>("isModeReadFirst"); // the variants read before the upload's end
    // The variants written (main, sub) at the upload's end and at the variants' read.
    QTest::addColumn<QList<int>>("atEnd");
    QTest::addColumn<QList<int>>("atRead");
    QTest::addColumn<QString>("shown");

    QTest::newRow("uploaded, the variants read before its end")
        << true << "ZZ3" << true << QList<int> {2, 0} << QList<int>() << "ZZ3";
    QTest::newRow("uploaded, the variants read after its end, the old speaker reported")
        << true << "YY0" << false << QList<int>() << QList<int> {2, 0} << "ZZ3";
    QTest::newRow("not uploaded, the new speaker reported")
        << false << "ZZ3" << true << QList<int>() << QList<int>() << "ZZ3";
    QTest::newRow("not uploaded, the old speaker reported")
        << false << "YY0" << true << QList<int>() << QList<int>() << "YY0";
}

// The cable goes during a speaker choice's upload and comes back: the screens show the device's
// speaker meanwhile, and the upload's end decides. Uploaded, the new speaker is shown and its
// variant written once the variants are read; otherwise nothing is written, and what the device
// reported stays shown.
void tst_ZrqModelUpload::choiceUploadedAcrossADepartureStillWritesItsVariant()
{
    QFETCH(bool, uploaded);
    QFETCH(QString, reportedBack);
    QFETCH(bool, isModeReadFirst);
    QFETCH(QList<int>, atEnd);
    QFETCH(QList<int>, atRead);
    QFETCH(QString, shown);

    ZrqFirmwareDb db;
    ZrqModel model;
    model.setFirmwareDb(&db);
    QList<QList<int>> written;
    QObject::connect(&model, &ZrqModel::notifyRequestToWriteSpeakerVariant, &model,
        [&written](uchar main, uchar sub) {
            written << QList<int> {main, sub};
        });
    model.onZrqConnected();
    model.updateSpeakerPreset(QStringLiteral("KC0"), QStringLiteral("YY0"));
    model.updateSpeakerMode(1, 2, 1);
    QSignalSpy subPresetAsked(&model, &ZrqModel::notifyRequestToChangeSubPreset);
    model.uploadSpeakerPreset(1, QStringLiteral("ZZ3"));
    QCOMPARE(subPresetAsked.count(), 1);
    QCOMPARE(model.getOutput(1)->speakerId(), QStringLiteral("ZZ3"));
    QCOMPARE(int(model.getOutput(1)->speakerVariant()), 0);

    // Gone: the device's speaker and variant are shown again as the views stop following.
    QString shownAsGone;
    int variantShownAsGone = -1;
    QObject::connect(&model, &ZrqModel::readGroupsChanged, &model, [&] {
        if (model.readGroups() == 0 && shownAsGone.isEmpty()) {
            shownAsGone = model.getOutput(1)->speakerId();
            variantShownAsGone = model.getOutput(1)->speakerVariant();
        }
    });
    model.onZrqDisconnected();
    model.clear();
    QCOMPARE(shownAsGone, QStringLiteral("YY0"));
    QCOMPARE(variantShownAsGone, 1);

    model.onZrqConnected();
    model.updateSpeakerPreset(QStringLiteral("KC0"), reportedBack);
    if (isModeReadFirst)
        model.updateSpeakerMode(1, 2, 1);
    model.onPresetUploadEnded(true, QStringLiteral("ZZ3"), uploaded);
    QCOMPARE(written, atEnd.isEmpty() ? QList<QList<int>>() : QList<QList<int>> {atEnd});
    QCOMPARE(model.getOutput(1)->speakerId(), shown);
    if (!isModeReadFirst)
        model.updateSpeakerMode(1, 2, 1);
    QList<QList<int>> expected;
    for (const QList<int>& frame : {atEnd, atRead}) {
        if (!frame.isEmpty())
            expected << frame;
    }
    QCOMPARE(written, expected);
    QCOMPARE(int(model.getOutput(1)->speakerVariant()), uploaded ? 0 : 1);
    QCOMPARE(int(model.getOutput(0)->speakerVariant()), 2);
}

QTEST_MAIN(tst_ZrqModelUpload)
#include "tst_zrqmodelupload.moc"
