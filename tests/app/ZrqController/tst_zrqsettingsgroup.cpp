#include "ControllerTestSupport.h"
#include "LinkTestBase.h"
#include "QuilConstants.h"
#include "ZrqController_CompressorSettings.h"
#include "ZrqController_DelaysSettings.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_EqSettings.h"
#include "ZrqController_GainsSettings.h"
#include "ZrqController_PatchSettings.h"
#include "ZrqController_SpecificFunctions.h"
#include "ZrqEqBand.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <functional>

using namespace ControllerTestSupport;

namespace {

// Every settings group on one processor, as the device controller holds them.
struct Groups
{
    explicit Groups(ZrqRequestProcessor* processor)
        : deviceInfo(processor),
          gains(processor),
          delays(processor),
          patch(processor),
          eq(processor),
          compressor(processor),
          specific(processor)
    {
    }

    QList<QObject*> all()
    {
        return {&deviceInfo, &gains, &delays, &patch, &eq, &compressor, &specific};
    }

    int liveRequests()
    {
        flushEvents();
        int count = 0;
        for (QObject* group : all())
            count += group->findChildren<ZrqRequest*>().size();
        return count;
    }

    ZrqController_DeviceInfo deviceInfo;
    ZrqController_GainsSettings gains;
    ZrqController_DelaysSettings delays;
    ZrqController_PatchSettings patch;
    ZrqController_EqSettings eq;
    ZrqController_CompressorSettings compressor;
    ZrqController_SpecificFunctions specific;
};

struct Action
{
    const char* name;
    std::function<void(Groups&)> run;
};

// Every public slot that makes a request.
const QList<Action>& actions()
{
    static const QList<Action> list {
        {"readDeviceName", [](Groups& g) { g.deviceInfo.readDeviceName(); }},
        {"readDeviceType", [](Groups& g) { g.deviceInfo.readDeviceType(); }},
        {"readOutputsMeters", [](Groups& g) { g.deviceInfo.readOutputsMeters(); }},
        {"readOutputCompressorMeters",
            [](Groups& g) { g.deviceInfo.readOutputCompressorMeters(); }},
        {"readInputsMeters", [](Groups& g) { g.deviceInfo.readInputsMeters(); }},
        {"readMainFwVersion", [](Groups& g) { g.deviceInfo.readMainFwVersion(); }},
        {"readDspFwVersion", [](Groups& g) { g.deviceInfo.readDspFwVersion(); }},
        {"readPresetFwVersion", [](Groups& g) { g.deviceInfo.readPresetFwVersion(); }},
        {"readDeviceStatus", [](Groups& g) { g.deviceInfo.readDeviceStatus(); }},
        {"readSecurityStatus", [](Groups& g) { g.deviceInfo.readSecurityStatus(true); }},
        {"readOutputGains", [](Groups& g) { g.gains.readOutputGains(); }},
        {"readFrontPanelGains", [](Groups& g) { g.gains.readFrontPanelGains(); }},
        {"writeOutputGains",
            [](Groups& g) {
                g.gains.writeOutputGains({1, 2, 3});
            }},
        {"readOutputDelays", [](Groups& g) { g.delays.readOutputDelays(); }},
        {"writeOutputDelays",
            [](Groups& g) {
                g.delays.writeOutputDelays({1, 2, 3});
            }},
        {"readPreProcessingPatch", [](Groups& g) { g.patch.readPreProcessingPatch(); }},
        {"readOutputPatch", [](Groups& g) { g.patch.readOutputPatch(); }},
        {"writePreProcessingPatch", [](Groups& g) { g.patch.writePreProcessingPatch(1, 5); }},
        {"writeOutputPatch", [](Groups& g) { g.patch.writeOutputPatch(2, 1); }},
        {"readEq", [](Groups& g) { g.eq.read(); }},
        {"writeEq", [](Groups& g) { g.eq.write(0, true, {}); }},
        {"readCompressor", [](Groups& g) { g.compressor.read(); }},
        {"writeCompressor", [](Groups& g) { g.compressor.write(1, 3, 20, 100, true); }},
        {"readDigitalMuxStatus", [](Groups& g) { g.specific.readDigitalMuxStatus(); }},
        {"writeDigitalMuxStatus", [](Groups& g) { g.specific.writeDigitalMuxStatus(1); }},
    };
    return list;
}

// Posts a device-status read; the one request it made, or none when it made another count.
ZrqRequest* postStatusRead(ZrqController_DeviceInfo& group)
{
    group.readDeviceStatus();
    const QList<ZrqRequest*> posted = group.findChildren<ZrqRequest*>();
    return posted.size() == 1 ? posted.first() : nullptr;
}

} // namespace

class tst_ZrqSettingsGroup : public LinkTestBase
{
    Q_OBJECT

private slots:
    void withoutConnectedDeviceNoRequestIsMade_data();
    void withoutConnectedDeviceNoRequestIsMade();
    void channelOutOfRangeSendsNothing_data();
    void channelOutOfRangeSendsNothing();
    void noRequestOutlivesManyReadsWithMixedOutcomes();
    void repostPauseDoublesUpToItsLongest_data();
    void repostPauseDoublesUpToItsLongest();
    void repostsOfARefusedReadArePacedUntilOneSucceeds();
    void readStillBeingSignalledIsReleasedWithoutWaiting_data();
    void readStillBeingSignalledIsReleasedWithoutWaiting();
    void readDeletedBeforeItsParserRunsGivesNoReply();
    void detachedReadOutlivingItsGroupIsReleased();

private:
    TestEnvironment m_environment;
};

void tst_ZrqSettingsGroup::withoutConnectedDeviceNoRequestIsMade_data()
{
    QTest::addColumn<int>("action");
    for (int i = 0; i < actions().size(); ++i)
        QTest::newRow(actions().at(i).name) << i;
}

void tst_ZrqSettingsGroup::withoutConnectedDeviceNoRequestIsMade()
{
    QFETCH(int, action);

    // A processor that has not connected (not even started), none at all, and one deleted under
    // the groups (the controller's stop deletes it before the groups' deferred delete).
    LinkFixture link;
    Groups disconnected(link.processor);
    Groups withoutProcessor(nullptr);
    auto* doomed = new ZrqRequestProcessor(false);
    Groups processorGone(doomed);
    delete doomed;
    for (Groups* groups : {&disconnected, &withoutProcessor, &processorGone}) {
        actions().at(action).run(*groups);
        QCOMPARE(groups->liveRequests(), 0);
    }
    QCOMPARE(link.processor->queuedCount(), 0);
}

// The selector is the channel added to the item's base: a channel out of range would read or
// write another item (pre-processing channel 16 is the first output).
const QList<Action>& outOfRangeActions()
{
    static const QList<Action> list {
        {"pre-processing patch read 2", [](Groups& g) { g.patch.readPreProcessingPatch(2); }},
        {"pre-processing patch write 16",
            [](Groups& g) { g.patch.writePreProcessingPatch(16, 1); }},
        {"pre-processing patch write -1",
            [](Groups& g) { g.patch.writePreProcessingPatch(-1, 1); }},
        {"output patch read 3", [](Groups& g) { g.patch.readOutputPatch(3); }},
        {"output patch write -16", [](Groups& g) { g.patch.writeOutputPatch(-16, 1); }},
        {"output patch count 4",
            [](Groups& g) {
                g.patch.setOutputChannelCount(4);
                g.patch.readOutputPatch();
            }},
        {"eq read 2", [](Groups& g) { g.eq.read(2); }},
        {"eq write 16", [](Groups& g) { g.eq.write(16, true, {}); }},
        {"compressor read 3", [](Groups& g) { g.compressor.read(3); }},
        {"compressor write -1", [](Groups& g) { g.compressor.write(-1, 1, 2, 3, true); }},
    };
    return list;
}

void tst_ZrqSettingsGroup::channelOutOfRangeSendsNothing_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("frames");
    for (int i = 0; i < outOfRangeActions().size(); ++i)
        QTest::newRow(outOfRangeActions().at(i).name) << i << (i == 5 ? 3 : 0);
}

void tst_ZrqSettingsGroup::channelOutOfRangeSendsNothing()
{
    QFETCH(int, action);
    QFETCH(int, frames);

    HidSimulator::setResponder(std::make_shared<HidSimulatorDeviceResponder>());
    HidSimulator::setReadTimeoutCap(20);
    LinkFixture link;
    Groups groups(link.processor);
    QVERIFY(link.connectDevice());
    HidSimulator::clearReceivedFrames();

    outOfRangeActions().at(action).run(groups);
    QVERIFY(QTest::qWaitFor([&] { return groups.liveRequests() == 0; }, 5000));

    // Only the channels in range of a read of all channels.
    QCOMPARE(HidSimulator::receivedFrames().size(), frames);
    link.processor->stop();
    flushEvents();
}

void tst_ZrqSettingsGroup::noRequestOutlivesManyReadsWithMixedOutcomes()
{
    auto device = std::make_shared<HidSimulatorDeviceResponder>();
    HidSimulator::setResponder(device);
    HidSimulator::setReadTimeoutCap(20);
    LinkFixture link;
    Groups groups(link.processor);
    QVERIFY(link.connectDevice());

    // Nacks, malformed replies and a few time-outs among healthy answers.
    device->overrideReply(0x01, 0x81, Override::nack(), 40);
    device->overrideReply(0x01, 0x80, Override::data(QByteArray::fromHex("800102")), 40);
    device->overrideReply(0x01, 0x04, Override::noReply(), 2);
    device->overrideReply(0x01, 0x01, Override::nack(), 5);
    device->overrideReply(0x01, 0x03, Override::nack(), 3);
    device->overrideReply(0x03, 0x40, Override::nack(), 30);
    device->overrideReply(0x04, 0x40, Override::data(QByteArray::fromHex("4001")), 30);
    device->overrideReply(0x06, 0x30, Override::data(QByteArray::fromHex("3001c13c24")), 30);
    device->overrideReply(0x07, HidSimulatorDeviceResponder::kAnySelector, Override::nack(), 30);
    device->overrideReply(0x05, 0x41, Override::noReply(), 1);
    QSignalSpy mainVersion(&groups.deviceInfo, &ZrqController_DeviceInfo::mainFwVersionRead);
    QSignalSpy names(&groups.deviceInfo, &ZrqController_DeviceInfo::deviceNameRead);

    const QList<Action>& list = actions();
    for (int i = 0; i < 400; ++i) {
        list.at(i % list.size()).run(groups);
        // Let parsers run between posts, so that reads are answered as well as merged.
        QCoreApplication::processEvents();
    }

    // The identity reads go on until they succeed; the version reads belong to no group.
    QTRY_VERIFY_WITH_TIMEOUT(mainVersion.count() > 0 && names.count() > 0, 30000);
    QVERIFY(QTest::qWaitFor([&] { return groups.liveRequests() == 0; }, 30000));
    QCOMPARE(link.processor->queuedCount(), 0);
    QCOMPARE(groups.eq.findChildren<ZrqEqBand*>().size(), 0);

    link.processor->stop();
    flushEvents();
}

void tst_ZrqSettingsGroup::readStillBeingSignalledIsReleasedWithoutWaiting_data()
{
    QTest::addColumn<bool>("postAgain");

    QTest::newRow("by the next post") << true;
    QTest::newRow("at the latest") << false;
}

// The processor's thread is held inside the emission of completed (a slot connected directly
// to it waits) while the parser runs here: the parser neither waits for that thread nor drops
// the request, which goes once the emission has ended.
void tst_ZrqSettingsGroup::readStillBeingSignalledIsReleasedWithoutWaiting()
{
    QFETCH(bool, postAgain);

    HidSimulator::setResponder(std::make_shared<HidSimulatorDeviceResponder>());
    HidSimulator::setReadTimeoutCap(20);
    LinkFixture link;
    ZrqController_DeviceInfo group(link.processor);
    QVERIFY(link.connectDevice());
    QSignalSpy statusRead(&group, &ZrqController_DeviceInfo::deviceStatusRead);

    QPointer<ZrqRequest> request = postStatusRead(group);
    QVERIFY(request);
    QSemaphore emissionMayEnd;
    connect(
        request, &ZrqRequest::completed, request,
        [&emissionMayEnd] { emissionMayEnd.tryAcquire(1, 10000); }, Qt::DirectConnection);

    QVERIFY(statusRead.wait(5000));
    flushEvents();
    QVERIFY(request);
    QVERIFY(request->isCompletingElsewhere());

    emissionMayEnd.release();
    QTRY_VERIFY(!request->isCompletingElsewhere());
    if (postAgain) {
        group.readDeviceStatus();
        flushEvents();
        QVERIFY(request.isNull());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(request.isNull(), QuilConstants::kReleaseLatestMs * 10);
    }
    QVERIFY(QTest::qWaitFor([&] { return group.findChildren<ZrqRequest*>().isEmpty(); }, 5000));
    link.processor->stop();
    flushEvents();
}

// The request goes after its completion was posted to the group and before the parser runs:
// its parser does not run, and nothing reads the freed request.
void tst_ZrqSettingsGroup::readDeletedBeforeItsParserRunsGivesNoReply()
{
    HidSimulator::setResponder(std::make_shared<HidSimulatorDeviceResponder>());
    LinkFixture link;
    ZrqController_DeviceInfo group(link.processor);
    QVERIFY(link.connectDevice());
    QSignalSpy statusRead(&group, &ZrqController_DeviceInfo::deviceStatusRead);

    ZrqRequest* request = postStatusRead(group);
    QVERIFY(request);
    // This thread runs no events meanwhile: the parser waits in its queue.
    QElapsedTimer waited;
    waited.start();
    while (!request->isFinished() || request->isCompletingElsewhere()) {
        QVERIFY2(waited.elapsed() < 10000, "the read never completed");
        QThread::msleep(1);
    }
    QCOMPARE(request->status(), int(ZrqRequest::enStatus_Completed));
    delete request;

    flushEvents();
    QCOMPARE(statusRead.count(), 0);
    QVERIFY(group.findChildren<ZrqRequest*>().isEmpty());
    link.processor->stop();
    flushEvents();
}

// A detached read (a firmware version, held by the group's parent) whose group goes before its
// completion comes back is released then, not left until its parent goes.
void tst_ZrqSettingsGroup::detachedReadOutlivingItsGroupIsReleased()
{
    HidSimulator::setResponder(std::make_shared<HidSimulatorDeviceResponder>());
    LinkFixture link;
    QObject controller;
    auto* group = new ZrqController_DeviceInfo(link.processor, &controller);
    QVERIFY(link.connectDevice());

    group->readMainFwVersion();
    QCOMPARE(controller.findChildren<ZrqRequest*>().size(), 1);
    delete group;
    QVERIFY(QTest::qWaitFor(
        [&] { return controller.findChildren<ZrqRequest*>().isEmpty(); }, 5000));
    QCOMPARE(link.processor->queuedCount(), 0);
    link.processor->stop();
    flushEvents();
}

void tst_ZrqSettingsGroup::repostPauseDoublesUpToItsLongest_data()
{
    QTest::addColumn<int>("repost");
    QTest::addColumn<int>("pauseMs");

    QTest::newRow("first") << 1 << 100;
    QTest::newRow("second") << 2 << 200;
    QTest::newRow("third") << 3 << 400;
    QTest::newRow("fifth") << 5 << 1600;
    QTest::newRow("sixth") << 6 << 2000;
    QTest::newRow("hundredth") << 100 << 2000;
}

void tst_ZrqSettingsGroup::repostPauseDoublesUpToItsLongest()
{
    QFETCH(int, repost);
    QFETCH(int, pauseMs);

    QCOMPARE(ZrqSettingsGroup::repostDelayMs(repost), pauseMs);
}

// The name read refused four times: each re-post waits longer than the one before; once a read
// succeeds, the next series of failures starts again with the shortest pause.
void tst_ZrqSettingsGroup::repostsOfARefusedReadArePacedUntilOneSucceeds()
{
    GroupFixture<ZrqController_DeviceInfo> fixture;
    QVERIFY(fixture.connect());
    QSignalSpy names(&fixture.group, &ZrqController_DeviceInfo::deviceNameRead);
    constexpr quint8 kOpDeviceInfo = 0x01;
    constexpr quint8 kSelectorName = 0x01;
    const auto nameReadTimesUs = [] {
        QList<qint64> times;
        for (const HidSimulatorFrame& received : HidSimulator::receivedFrames()) {
            if (received.operationCode == kOpDeviceInfo && received.selector() == kSelectorName)
                times << received.elapsedUs;
        }
        return times;
    };
    // The pause before a re-post starts when the refusal has been parsed: a gap holds at least
    // the pause, less a little for the clocks of the two sides.
    const auto verifyGaps = [](const QList<qint64>& times, const QList<int>& pausesMs) {
        QCOMPARE(times.size(), pausesMs.size() + 1);
        for (int i = 0; i < pausesMs.size(); ++i) {
            const qint64 gapMs = (times.at(i + 1) - times.at(i)) / 1000;
            QVERIFY2(gapMs >= pausesMs.at(i) - 5,
                qPrintable(QStringLiteral("gap %1: %2 ms").arg(i).arg(gapMs)));
        }
    };

    fixture.device->overrideReply(kOpDeviceInfo, kSelectorName, Override::nack(), 4);
    fixture.group.readDeviceName();
    QVERIFY(fixture.settle(10000));
    QCOMPARE(names.count(), 1);
    verifyGaps(nameReadTimesUs(), {100, 200, 400, 800});

    HidSimulator::clearReceivedFrames();
    fixture.device->overrideReply(kOpDeviceInfo, kSelectorName, Override::nack(), 2);
    fixture.group.readDeviceName();
    QVERIFY(fixture.settle(10000));
    QCOMPARE(names.count(), 2);
    const QList<qint64> second = nameReadTimesUs();
    verifyGaps(second, {100, 200});
    // Started afresh: well below the 1600 ms that a fifth re-post in a row would wait.
    QVERIFY((second.at(1) - second.at(0)) / 1000 < 1600);
}

QTEST_MAIN(tst_ZrqSettingsGroup)
#include "tst_zrqsettingsgroup.moc"
