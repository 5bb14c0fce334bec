#include "HidSimulator.h"
#include "LinkFixture.h"
#include "LinkTestBase.h"
#include "QuilTypes.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor.h"

#include <QtTest>

// A failed write ends its request at once, through the write's result; the transport's error
// signal that came with it must not end the request written after it.
class tst_LinkWriteError : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() { QuilTypes::registerTypes(); }
    void init()
    {
        LinkTestBase::init();
        HidSimulator::setReadTimeoutCap(20);
    }

    void writeErrorEndsOnlyItsOwnRequest_data();
    void writeErrorEndsOnlyItsOwnRequest();
};

void tst_LinkWriteError::writeErrorEndsOnlyItsOwnRequest_data()
{
    QTest::addColumn<int>("slowWriteMs");

    QTest::newRow("next request queued") << 0;
    // Each report takes 100 ms: the next request is under way well after the failure.
    QTest::newRow("next request under way") << 100;
}

void tst_LinkWriteError::writeErrorEndsOnlyItsOwnRequest()
{
    QFETCH(int, slowWriteMs);

    LinkFixture link;
    QVERIFY(link.connectDevice());
    HidSimulator::setFaultSlowWrite(slowWriteMs);
    HidSimulator::setFaultWriteError(
        0, -1, 1, HidSimulatorFrameFilter::of(HidSimulatorFrameFilter::Read, 0x01, 0x05));

    ZrqRequest failing;
    failing.setRequest(buildDeviceInfoReadRequest(0x05));
    ZrqRequest next;
    next.setRequest(buildDeviceInfoReadRequest(0x04));
    ZrqRequest later;
    later.setRequest(buildDeviceInfoReadRequest(0x03));
    QVERIFY(link.processor->postRequest(&failing, 2));
    QVERIFY(link.processor->postRequest(&next, 2));
    failing.waitForCompletion();
    next.waitForCompletion();
    QVERIFY(link.processor->postRequest(&later, 2));
    later.waitForCompletion();

    QCOMPARE(failing.status(), int(ZrqRequest::enStatus_CommunicationError));
    QCOMPARE(next.status(), int(ZrqRequest::enStatus_Completed));
    QVERIFY(!next.reply().hasError());
    QCOMPARE(later.status(), int(ZrqRequest::enStatus_Completed));
    // The failed frame never reached the device; the two others did, once each.
    const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0).selector(), 0x04);
    QCOMPARE(frames.at(1).selector(), 0x03);
    QTRY_COMPARE(link.processor->queuedCount(), 0);
}

QTEST_MAIN(tst_LinkWriteError)
#include "tst_linkwriteerror.moc"
