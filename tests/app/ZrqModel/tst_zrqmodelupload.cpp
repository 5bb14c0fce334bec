#include "FirmwareLinkTestBase.h"
#include "FirmwareTestSupport.h"
#include "FirmwareUpdateRig.h"
#include "HidSimulator.h"
#include "HidSimulatorFirmwareResponder.h"
#include "ModelSignalLog.h"
#include "ModelTestSupport.h"
#include "ZrqFirmwareDb.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqModel.h"
#include "ZrqOutputItem.h"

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
    void presetChoiceNotUploadedPutsTheSpeakerBack_data();
    void presetChoiceNotUploadedPutsTheSpeakerBack();
    void choicesInARowEachPutBackWhatTheyReplaced();
    void presetCutAtItsEndIsChosenAgainAfterASwitchOffAndOn();
    void viewsKeepTheDevicesSpeakerWhenTheCableGoesDuringItsUpload();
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

void tst_ZrqModelUpload::presetChoiceNotUploadedPutsTheSpeakerBack_data()
{
    QTest::addColumn<int>("channelIndex");
    QTest::addColumn<QString>("presetId");
    QTest::addColumn<QString>("fault");

    for (const int channel : {1, 0}) {
        const char* kind = channel == 1 ? "sub" : "main pair";
        const QString id = channel == 1 ? QStringLiteral("ZZ3") : QStringLiteral("AB1");
        QTest::addRow("%s, cable gone during the upload", kind) << channel << id << "unplug";
        QTest::addRow("%s, an earlier upload under way on the device", kind)
            << channel << id << "deviceBusy";
        QTest::addRow("%s, the uploader busy with the firmware", kind)
            << channel << id << "uploaderBusy";
        QTest::addRow("%s, no preset of the kind in the image", kind)
            << channel << id << "noPreset";
    }
}

// However a speaker choice's upload ends short of the device, failed, refused, dropped or never
// started, every screen shows again the speaker the device holds.
void tst_ZrqModelUpload::presetChoiceNotUploadedPutsTheSpeakerBack()
{
    QFETCH(int, channelIndex);
    QFETCH(QString, presetId);
    QFETCH(QString, fault);

    Builder builder;
    Image image(builder);
    // Only the presets of the other kind: main presets first, then sub presets.
    if (fault == QLatin1String("noPreset"))
        image.presets = channelIndex == 1 ? image.presets.mid(0, 2) : image.presets.mid(2);
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.reload(write(image.bytes())));
    rig.model.updateSpeakerPreset(QStringLiteral("KC0"), QStringLiteral("YY0"));
    const QStringList held = rig.speakerIds();
    if (fault == QLatin1String("unplug")) {
        rig.fw->setUnplugAfterBlock(1);
    } else if (fault == QLatin1String("deviceBusy")) {
        rig.fw->setStatus(Fw::Target::Dsp, 0x01);
    } else if (fault == QLatin1String("uploaderBusy")) {
        rig.fw->setReboot(Fw::Reboot::Ignored);
        rig.controller->startUploadMainFirmware();
        QVERIFY(rig.log.waitFor(QStringLiteral("state:Reboot")));
    }
    QSignalSpy ended(rig.controller.get(), &ZrqFirmwareUpdateController::presetUploadEnded);

    rig.model.uploadSpeakerPreset(channelIndex, presetId);
    QVERIFY(ended.count() == 1 || ended.wait(30000));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first(), QVariantList({channelIndex == 1, presetId, false}));
    QCOMPARE(rig.speakerIds(), held);
    const bool started = fault == QLatin1String("unplug") || fault == QLatin1String("deviceBusy");
    QCOMPARE(rig.uploadSignals().contains(QStringLiteral("presetStarted")), started);
    QVERIFY(rig.waitIdle());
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

QTEST_MAIN(tst_ZrqModelUpload)
#include "tst_zrqmodelupload.moc"
