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
}

QTEST_MAIN(tst_ZrqModelUpload)
#include "tst_zrqmodelupload.moc"
