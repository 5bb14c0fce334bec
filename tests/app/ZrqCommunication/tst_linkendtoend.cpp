#include "HidSimulator.h"
#include "HidSimulatorResponder.h"
#include "LinkFixture.h"
#include "LinkTestBase.h"
#include "QLoggerManager.h"
#include "QRawData.h"
#include "ZrqMessageGeneric.h"
#include "ZrqMonitor.h"
#include "ZrqProtocolBuilders.h"
#include "ZrqProtocolTypes.h"
#include "ZrqRequest.h"
#include "ZrqRequestProcessor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Priority at which the settings groups post their writes.
constexpr uchar kWritePriority = 2;

// The HID output report that carries a frame of up to 63 bytes: its length, the frame, zeros.
QByteArray outputReport(const QByteArray& frame)
{
    QByteArray report(64, '\0');
    report[0] = char(frame.size());
    report.replace(1, frame.size(), frame);
    return report;
}

} // namespace

class tst_LinkEndToEnd : public LinkTestBase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void gainsWriteTravelsAsExactFrameAndCompletesOnAck();
    void unrequestedFramesWriteABoundedNumberOfLogLines();

private:
    QTemporaryDir m_dir;
};

void tst_LinkEndToEnd::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    ZrqProtocolTypes::registerTypes();
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestinationFolder(m_dir.path());
    QLogger::QLoggerManager::getInstance()->setDefaultFileDestination(QStringLiteral("link"));
    // As the program logs without developer mode.
    QLogger::QLoggerManager::getInstance()->setDefaultLevel(QLogger::Warning);
}

void tst_LinkEndToEnd::init()
{
    LinkTestBase::init();
    // Closing the link waits for the listener's blocked read; keep that short.
    HidSimulator::setReadTimeoutCap(20);
}

void tst_LinkEndToEnd::cleanupTestCase()
{
    QLogger::QLoggerManager::getInstance()->closeLogger();
}

void tst_LinkEndToEnd::gainsWriteTravelsAsExactFrameAndCompletesOnAck()
{
    LinkFixture link;
    QVERIFY(link.connectDevice());
    HidSimulator::clearReceivedFrames();
    // Request and Ack take their time on the bridge's UART, as on the device.
    HidSimulator::setUartPace(true);

    // What the gains group does for a change of the three output gains.
    auto* request = new ZrqRequest;
    request->setRequest(buildOutputGainsWriteRequest({10, 20, 30}));
    // The signals come from the processor's thread; queued to this one, they keep their order.
    QObject receiver;
    QStringList order;
    QObject::connect(request, &ZrqRequest::posted, &receiver, [&order] { order << "posted"; });
    QObject::connect(request, &ZrqRequest::written, &receiver, [&order] { order << "written"; });
    QObject::connect(
        request, &ZrqRequest::completed, &receiver, [&order] { order << "completed"; });

    QVERIFY(link.processor->postRequest(request, kWritePriority));

    QTRY_VERIFY_WITH_TIMEOUT(order.contains("completed"), 5000);
    QCOMPARE(order, (QStringList {"posted", "written", "completed"}));
    // Completed, not timed out: the Ack came within the reply time-out.
    QCOMPARE(request->status(), int(ZrqRequest::enStatus_Completed));

    // The wire: one frame, byte for byte, in one output report.
    const QByteArray expectedFrame = QByteArray::fromHex("550006010340"
                                                         "0a141e"
                                                         "ff25");
    const QList<HidSimulatorFrame> frames = HidSimulator::receivedFrames();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().bytes.toHex(), expectedFrame.toHex());
    QVERIFY(frames.first().isValid);
    QCOMPARE(HidSimulator::writtenReports(), QList<QByteArray> {outputReport(expectedFrame)});

    // The device's Ack came back through the parser into the request.
    QCOMPARE(request->replyFrame().hexString(),
        QStringLiteral("550006810340"
                       "0a141e"
                       "fea5"));
    const ZrqMessageGeneric reply = request->reply();
    QCOMPARE(int(reply.commandType()), 0x81);
    QCOMPARE(int(reply.operationCode()), 0x03);
    QVERIFY(!reply.hasError());
    QVERIFY(reply.isValid());
    QVERIFY(request->writtenTime().isValid());
    QVERIFY(request->writtenTime() <= request->completedTime());

    // Released by its sender once completed, as the groups do.
    QPointer<ZrqRequest> alive(request);
    request->deleteLater();
    QTRY_VERIFY(alive.isNull());
}

// A device that streams frames nobody asked for: 30 s worth of them at the bridge's 115200 baud
// (10 bits a byte), taken by the link as fast as it can.
void tst_LinkEndToEnd::unrequestedFramesWriteABoundedNumberOfLogLines()
{
    LinkFixture link;
    QVERIFY(link.connectDevice());
    const QByteArray meters = HidSimulatorResponder::encodeFrame(0x80, 0x01, "\x81\x0a\x14\x1e");
    constexpr int kBytesPerSecond = 115200 / 10;
    constexpr int kSeconds = 30;
    const int frames = kSeconds * kBytesPerSecond / meters.size();
    // In slices, as a device sends them: the listener's queue is not what is measured here.
    constexpr int kFramesPerSlice = 500;

    QElapsedTimer clock;
    clock.start();
    for (int sent = 0; sent < frames; sent += kFramesPerSlice) {
        HidSimulator::sendToHost(meters.repeated(qMin(kFramesPerSlice, frames - sent)));
        // The listener reads the slice before the next one comes, however few cores it shares.
        QTRY_COMPARE_WITH_TIMEOUT(HidSimulator::pendingInputReports(), 0, 10000);
    }
    // Behind every frame of the stream: once its reply is in, the processor has seen them all.
    auto* request = new ZrqRequest;
    request->setRequest(buildDeviceInfoReadRequest(0x04));
    QVERIFY(link.processor->postRequest(request, 0));
    QTRY_VERIFY_WITH_TIMEOUT(request->isFinished(), 60000);
    const qint64 elapsedMs = clock.elapsed();
    delete request;
    QVERIFY(QMetaObject::invokeMethod(
        QLogger::QLoggerManager::getInstance(), [] {}, Qt::BlockingQueuedConnection));

    int lines = 0;
    int counted = 0;
    for (const QFileInfo& file : QDir(m_dir.path() + "/logs").entryInfoList(QDir::Files)) {
        QFile log(file.absoluteFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.contains("Unexpected message") || line.contains("Message received"))
                ++lines;
            const int at = line.indexOf("(");
            if (line.contains("Unexpected message: (") && at > 0)
                counted += line.mid(at + 1).split(' ').value(0).toInt();
        }
    }
    qInfo("%d log lines for %d unrequested frames in %lld ms", lines, frames, elapsedMs);
    // A few whole, then one a second with the count of those left out; two lines each.
    const int bound = 2 * (5 + int(elapsedMs / 1000) + 2);
    QVERIFY2(lines >= 2 && lines <= bound,
        qPrintable(QStringLiteral("%1 lines for %2 frames in %3 ms")
                       .arg(lines)
                       .arg(frames)
                       .arg(elapsedMs)));
    QVERIFY(counted <= frames);
}

QTEST_GUILESS_MAIN(tst_LinkEndToEnd)
#include "tst_linkendtoend.moc"
