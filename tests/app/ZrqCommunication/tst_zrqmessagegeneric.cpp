/*
 * Checks how protocol frames are decoded, encoded, compared and copied, with hex strings as input.
 * A frame is a start byte, a two-byte count NB with its high byte first, a command type, an
 * operation code, data and a two-byte checksum; with an operation code present it is NB + 5 bytes
 * long. The checksum is the negated sum of the bytes before it, cut to 16 bits. SignalLog notes
 * the change signals of a message, and FrameSource sends a decoded message from a second thread.
 * Types are registered first, because test columns, QVariant and queued signals carry messages as
 * metatypes.
 */
#include "ZrqEqBand.h"
#include "ZrqProtocol.h"
#include "ZrqProtocolTypes.h"

#include <QtTest>

namespace {
// Two hex digits make one byte, so "0300" gives the bytes 03 00.
QRawData bytes(const QString& hexText)
{
    return QRawData(hexText);
}

// setData also sets the byte count to the data length plus 2, so "40010203" gives NB 6. The
// checksum and the valid flag keep their defaults.
ZrqMessageGeneric message(
    quint8 startOfFrame, quint8 commandType, quint8 operationCode, const char* data)
{
    ZrqMessageGeneric result;
    result.setStartOfFrame(startOfFrame);
    result.setCommandType(commandType);
    result.setOperationCode(operationCode);
    result.setData(bytes(QString::fromLatin1(data)));
    return result;
}

// Records the change signals of one message in emission order.
class SignalLog : public QObject
{
public:
    explicit SignalLog(ZrqMessageGeneric* message)
    {
        record(message, &ZrqMessageGeneric::startOfFrameChanged, "startOfFrameChanged");
        record(message, &ZrqMessageGeneric::numberOfBytesChanged, "numberOfBytesChanged");
        record(message, &ZrqMessageGeneric::commandTypeChanged, "commandTypeChanged");
        record(message, &ZrqMessageGeneric::hasErrorChanged, "hasErrorChanged");
        record(message, &ZrqMessageGeneric::isSlaveMessageChanged, "isSlaveMessageChanged");
        record(message, &ZrqMessageGeneric::operationCodeChanged, "operationCodeChanged");
        record(message, &ZrqMessageGeneric::dataChanged, "dataChanged");
        record(message, &ZrqMessageGeneric::checksumChanged, "checksumChanged");
        record(message, &ZrqMessageGeneric::isValidChanged, "isValidChanged");
        record(message, &ZrqMessageGeneric::messageChanged, "messageChanged");
    }

    // Tests clear this list between steps, so that a comparison sees just the signals emitted
    // since then.
    QStringList names;

private:
    void record(ZrqMessageGeneric* message, void (ZrqMessageGeneric::*signal)(), const char* name)
    {
        // Message and log live on the same thread, so the lambda runs inside the emit and the
        // names stay in emission order. With the log as context object, the connection ends when
        // the log is destroyed. The lambda keeps the bare name pointer, which is fine for string
        // literals.
        connect(message, signal, this, [this, name] { names << QString::fromLatin1(name); });
    }
};
} // namespace

// Decodes frames on its own thread and hands them on by value.
class FrameSource : public QObject
{
    Q_OBJECT

public:
    // Decodes on whichever thread calls it; the test has the call posted to this object's thread.
    // A queued connection copies the argument, so the local message may go when this returns.
    void decodeAndSend(const QRawData& buffer)
    {
        ZrqMessageGeneric message;
        decodeMessage(buffer, &message);
        emit frameDecoded(message);
    }

signals:
    void frameDecoded(ZrqMessageGeneric message);
};

// QtTest runs the private slots in declaration order. A slot ending in _data fills the rows for
// the slot of the same name, which then runs once for each row.
class TestZrqMessageGeneric : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the other slots. QMetaType::type finds a type by name only after it has
    // been registered.
    void initTestCase() { ZrqProtocolTypes::registerTypes(); }

    // The result column is the decoder's answer to its caller: the length of a whole frame, 1 to
    // drop one byte, or -1 to wait for more. A length is returned for a bad checksum too, so only
    // the valid flag tells a good frame from a damaged one. Fields that were not decoded are
    // expected to hold the defaults of a fresh message: 0, no data, and an NB of 2.
    void decoderReadsFrameAtStartOfBuffer_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("startOfFrame");
        QTest::addColumn<int>("numberOfBytes");
        QTest::addColumn<int>("commandType");
        QTest::addColumn<int>("operationCode");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("checksum");

        // The bytes before the checksum add up to 0x59, and 0x10000 - 0x59 is 0xFFA7. NB 3 counts
        // the command type, the operation code and one data byte, which makes 3 + 5 = 8 bytes in
        // all.
        QTest::newRow("device type read")
            << "550003000100ffa7" << 8 << true << 0x55 << 3 << 0x00 << 0x01 << "00" << 0xFFA7;
        // The sum is 0x5E, which calls for 0xFFA2, but the frame carries 0xFFA1. The fields are
        // filled in all the same, and the length lets a caller step over the frame.
        QTest::newRow("bad checksum still gives whole length")
            << "55000400020300ffa1" << 9 << false << 0x55 << 4 << 0x00 << 0x02 << "0300" << 0xFFA1;
        // The last data byte raises the sum to 0x5F, so the checksum that was wrong in the row
        // above is right here.
        QTest::newRow("same checksum valid for other data")
            << "55000400020301ffa1" << 9 << true << 0x55 << 4 << 0x00 << 0x02 << "0301" << 0xFFA1;
        QTest::newRow("shortest frame the program builds")
            << "5500020000ffa9" << 7 << true << 0x55 << 2 << 0x00 << 0x00 << "" << 0xFFA9;
        // NB 1 leaves room for the command type alone: the frame has 1 + 5 = 6 bytes, and the
        // operation code stays 0.
        QTest::newRow("six-byte frame with NB 1")
            << "55000180ff2a" << 6 << true << 0x55 << 1 << 0x80 << 0x00 << "" << 0xFF2A;
        // NB + 5 would give 5 bytes here, yet the command type is still read and the length is 6.
        // The sum 0x55 + 0x80 is 0xD5, hence 0xFF2B.
        QTest::newRow("six-byte frame with NB 0")
            << "55000080ff2b" << 6 << true << 0x55 << 0 << 0x80 << 0x00 << "" << 0xFF2B;
        QTest::newRow("alternate start byte")
            << "aa0003000100ff52" << 8 << true << 0xAA << 3 << 0x00 << 0x01 << "00" << 0xFF52;
        // The buffer has 10 bytes but 8 is returned, so the two bytes behind the frame stay for
        // the next call.
        QTest::newRow("next frame's start left in buffer")
            << "550003000100ffa75500" << 8 << true << 0x55 << 3 << 0x00 << 0x01 << "00" << 0xFFA7;
        QTest::newRow("device refusal")
            << "550003c10300fee4" << 8 << true << 0x55 << 3 << 0xC1 << 0x03 << "00" << 0xFEE4;

        // Not a start byte: the caller drops one byte.
        QTest::newRow("empty buffer") << "" << 1 << false << 0 << 2 << 0 << 0 << "" << 0;
        QTest::newRow("junk before start byte")
            << "12550003000100ffa7" << 1 << false << 0 << 2 << 0 << 0 << "" << 0;
        QTest::newRow("zero byte") << "00" << 1 << false << 0 << 2 << 0 << 0 << "" << 0;

        // Incomplete: the caller keeps the bytes. SOF and NB are read once 5 bytes are there.
        QTest::newRow("start byte alone") << "55" << -1 << false << 0 << 2 << 0 << 0 << "" << 0;
        QTest::newRow("start byte and 3 bytes")
            << "55000300" << -1 << false << 0 << 2 << 0 << 0 << "" << 0;
        // Five bytes cover the start byte and NB, so these two are stored although the frame is
        // unfinished. The command type 0x80 is already in the buffer but is not stored before the
        // whole frame is there.
        QTest::newRow("NB 1 with 5 bytes")
            << "55000180ff" << -1 << false << 0x55 << 1 << 0 << 0 << "" << 0;
        QTest::newRow("NB 0 with 5 bytes")
            << "55000080ff" << -1 << false << 0x55 << 0 << 0 << 0 << "" << 0;
        QTest::newRow("one byte short")
            << "550003000100ff" << -1 << false << 0x55 << 3 << 0 << 0 << "" << 0;
        // NB 0xFFFF calls for 65540 bytes. The decoder does not refuse such a count; it answers -1
        // and leaves any limit to its caller.
        QTest::newRow("large NB") << "55ffff0001" << -1 << false << 0x55 << 0xFFFF << 0 << 0 << ""
                                  << 0;
    }

    void decoderReadsFrameAtStartOfBuffer()
    {
        QFETCH(QString, buffer);
        QFETCH(int, result);
        QFETCH(bool, valid);
        QFETCH(int, startOfFrame);
        QFETCH(int, numberOfBytes);
        QFETCH(int, commandType);
        QFETCH(int, operationCode);
        QFETCH(QString, data);
        QFETCH(int, checksum);

        ZrqMessageGeneric message;
        QCOMPARE(decodeMessage(bytes(buffer), &message), result);
        QCOMPARE(message.isValid(), valid);
        QCOMPARE(int(message.startOfFrame()), startOfFrame);
        QCOMPARE(int(message.numberOfBytes()), numberOfBytes);
        QCOMPARE(int(message.commandType()), commandType);
        QCOMPARE(int(message.operationCode()), operationCode);
        QCOMPARE(message.data().hexString(), data);
        QCOMPARE(int(message.checksum()), checksum);

        // The decoder that makes a new message finds the same, behind other bytes too; short of a
        // whole frame it gives a fresh message.
        const QRawData behind = bytes(QStringLiteral("12") + buffer);
        int made = 0;
        // The added 12 moves the frame to offset 1. A decoder that ignored the offset would meet a
        // byte that is no start byte and report 1.
        const ZrqMessageGeneric decoded = decodedMessage(behind, 1, &made);
        QCOMPARE(made, result);
        // For an unfinished frame of 5 bytes or more the two decoders differ: decodeMessage has
        // stored the start byte and NB, decodedMessage gives defaults. For "one byte short" that
        // is 0x55 and 3 against 0 and 2.
        const bool whole = result > 1;
        QCOMPARE(decoded.isValid(), valid);
        QCOMPARE(int(decoded.startOfFrame()), whole ? startOfFrame : 0);
        QCOMPARE(int(decoded.numberOfBytes()), whole ? numberOfBytes : 2);
        QCOMPARE(int(decoded.commandType()), commandType);
        QCOMPARE(int(decoded.operationCode()), operationCode);
        QCOMPARE(decoded.data().hexString(), data);
        QCOMPARE(int(decoded.checksum()), checksum);
    }

    void receiverResynchronisesOnJunkAndSkipsDamagedFrames()
    {
        // Junk, a frame, a damaged frame, a frame, then the start of another.
        QRawData buffer = bytes("1234"
                                "550003000100ffa7"
                                "55000400020300ffa1"
                                "55000401020001ffa3"
                                "550003");
        QStringList validFrames;
        int dropped = 0;
        int invalid = 0;
        for (;;) {
            // A new message for each pass, so that no field of the previous frame is carried over.
            ZrqMessageGeneric message;
            const int result = decodeMessage(buffer, &message);
            if (result == -1) {
                break;
            }
            if (result == 1) {
                ++dropped;
            } else if (message.isValid()) {
                validFrames << encodeMessage(message).hexString();
            } else {
                ++invalid;
            }
            // The result is 1 or a frame length here, so the buffer shrinks on each pass and the
            // loop ends. The passes take 1, 1, 8, 9 and 9 bytes; the three bytes left are too few
            // for reading a count, so the next answer is -1.
            buffer = buffer.getRange(result, -1);
        }
        QCOMPARE(dropped, 2);
        QCOMPARE(invalid, 1);
        QCOMPARE(validFrames, QStringList({"550003000100ffa7", "55000401020001ffa3"}));
        QCOMPARE(buffer.hexString(), QStringLiteral("550003"));
    }

    void encoderComputesChecksumFromStoredFields()
    {
        ZrqMessageGeneric message;
        message.setStartOfFrame(0x55);
        QCOMPARE(encodeMessage(message).hexString(), QStringLiteral("5500020000ffa9"));

        // The stored checksum is neither read nor updated by encodeMessage.
        message.setChecksum(0x1234);
        QCOMPARE(encodeMessage(message).hexString(), QStringLiteral("5500020000ffa9"));
        QCOMPARE(message.checksum(), quint16(0x1234));
        QCOMPARE(encodeMessageAsIs(message).hexString(), QStringLiteral("55000200001234"));

        // NB is written as stored, not recomputed from the data.
        message.setData(bytes("00"));
        // One data byte would make NB 3. The stored 9 goes into the frame and into the sum: 0x55 +
        // 0x09 is 0x5E, hence 0xFFA2.
        message.setNumberOfBytes(9);
        QCOMPARE(encodeMessage(message).hexString(), QStringLiteral("550009000000ffa2"));
    }

    void checksumKeepsLowSixteenBitsOfLargeSums()
    {
        ZrqMessageGeneric message;
        message.setStartOfFrame(0x55);
        message.setCommandType(0x01);
        message.setOperationCode(0x02);
        // NB is 602 (0x025A), so the header adds 180 and the total is 153180. Negated and cut to
        // 16 bits this is 0xA9A4; the frame is valid only if encoder and decoder cut the sum
        // alike.
        message.setData(QRawData(600, 0xFF)); // data sum 153000
        const QRawData frame = encodeMessage(message);
        QCOMPARE(frame.byteLen(), 607);

        ZrqMessageGeneric decoded;
        QCOMPARE(decodeMessage(frame, &decoded), 607);
        QVERIFY(decoded.isValid());
        QCOMPARE(decoded.data().byteLen(), 600);
    }

    void checksumOverloadsSumTheirRange_data()
    {
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
        const QRawData data = bytes("010203ff");
        // 1 + 2 + 3 + 255 is 261. The functions return the negated sum as an int, not yet cut to
        // 16 bits.
        QTest::newRow("whole buffer") << computeChecksum(data) << -261;
        QTest::newRow("empty buffer") << computeChecksum(QRawData()) << 0;
        QTest::newRow("first two") << computeChecksum(data, 2) << -3;
        QTest::newRow("count 0") << computeChecksum(data, 0) << 0;
        QTest::newRow("count whole length") << computeChecksum(data, 4) << -261;
        // The range includes its first index and leaves out its second: bytes 1 and 2 hold 02 and
        // 03, which gives -5. An empty or reversed range gives 0.
        QTest::newRow("from 1 to 3") << computeChecksum(data, 1u, 3u) << -5;
        QTest::newRow("from equals to") << computeChecksum(data, 2u, 2u) << 0;
        QTest::newRow("from above to") << computeChecksum(data, 3u, 1u) << 0;
    }

    void checksumOverloadsSumTheirRange()
    {
        QFETCH(int, actual);
        QFETCH(int, expected);
        QCOMPARE(actual, expected);
        // A frame carries only the low 16 bits; -261 becomes 0xFEFB.
        QCOMPARE(quint16(actual & 0xFFFF), quint16(expected & 0xFFFF));
    }

    void settingDataKeepsByteCountInStep()
    {
        ZrqMessageGeneric message;
        SignalLog log(&message);
        message.setData(bytes("010203"));
        // A fresh message starts with NB 2, and three data bytes make it 5. The count is announced
        // before the data, and each of the two changes brings its own messageChanged.
        QCOMPARE(message.numberOfBytes(), quint16(5));
        QCOMPARE(log.names,
            QStringList(
                {"numberOfBytesChanged", "messageChanged", "dataChanged", "messageChanged"}));

        log.names.clear();
        message.setData(bytes("010203"));
        QVERIFY(log.names.isEmpty());

        // Other bytes of the same length: the byte count is already right.
        message.setData(bytes("030201"));
        QCOMPARE(log.names, QStringList({"dataChanged", "messageChanged"}));

        log.names.clear();
        // The coupling works in one direction: setting the count leaves the data alone, so 40
        // stands beside three bytes.
        message.setNumberOfBytes(40);
        QCOMPARE(message.data().hexString(), QStringLiteral("030201"));
        QCOMPARE(log.names, QStringList({"numberOfBytesChanged", "messageChanged"}));
    }

    void commandTypeBitsEmitTheirSignals()
    {
        ZrqMessageGeneric message;
        SignalLog log(&message);
        // 0xC1 is 0x80 (slave) + 0x40 (error) + 0x01. One call changes all three properties but
        // ends in a single messageChanged.
        message.setCommandType(0xC1);
        QVERIFY(message.hasError());
        QVERIFY(message.isSlaveMessage());
        QCOMPARE(log.names,
            QStringList({"commandTypeChanged", "hasErrorChanged", "isSlaveMessageChanged",
                "messageChanged"}));

        log.names.clear();
        message.setCommandType(0xC1);
        message.setHasError(true);
        message.setIsSlaveMessage(true);
        QVERIFY(log.names.isEmpty());

        // Clearing 0x40 turns 0xC1 into 0x81, and clearing 0x80 below leaves 0x01. A flag is a bit
        // of the command type, so commandTypeChanged is emitted along with the flag's own signal,
        // while the other flag stays silent.
        message.setHasError(false);
        QCOMPARE(message.commandType(), quint8(0x81));
        QCOMPARE(
            log.names, QStringList({"commandTypeChanged", "hasErrorChanged", "messageChanged"}));

        log.names.clear();
        message.setIsSlaveMessage(false);
        QCOMPARE(message.commandType(), quint8(0x01));
        QCOMPARE(log.names,
            QStringList({"commandTypeChanged", "isSlaveMessageChanged", "messageChanged"}));
    }

    void assignmentCopiesFieldByField()
    {
        ZrqMessageGeneric source;
        decodeMessage(bytes("55000400020301ffa1"), &source);

        ZrqMessageGeneric target;
        SignalLog log(&target);
        // The fields are set one at a time, the byte count before the data. Equal fields are
        // silent: the command type is 0 on both sides and is missing from the list. Two data bytes
        // ask for NB 4, which is already set, so the count is not announced twice.
        target = source;
        QCOMPARE(encodeMessageAsIs(target).hexString(), QStringLiteral("55000400020301ffa1"));
        QVERIFY(target.isValid());
        QCOMPARE(log.names,
            QStringList(
                {"startOfFrameChanged", "messageChanged", "numberOfBytesChanged", "messageChanged",
                    "operationCodeChanged", "messageChanged", "dataChanged", "messageChanged",
                    "checksumChanged", "messageChanged", "isValidChanged", "messageChanged"}));

        // Same data: a copied byte count survives.
        source.setNumberOfBytes(9);
        target = source;
        QCOMPARE(target.numberOfBytes(), quint16(9));

        // Changed data: the byte count follows the data again.
        source.setData(bytes("0302"));
        // setData has just put the source's count to 4, so 9 must be set again. On assignment the
        // target takes 9 first, then the changed data brings its count back to 2 + 2 = 4.
        source.setNumberOfBytes(9);
        target = source;
        QCOMPARE(target.numberOfBytes(), quint16(4));

        const ZrqMessageGeneric copy(source);
        QCOMPARE(copy.parent(), nullptr);
        QCOMPARE(encodeMessageAsIs(copy).hexString(), encodeMessageAsIs(source).hexString());
        QCOMPARE(copy.isValid(), source.isValid());
    }

    void toStringShowsFieldsInHex()
    {
        ZrqMessageGeneric message;
        decodeMessage(bytes("550003000100ffa7"), &message);
        QCOMPARE(message.toString(),
            QStringLiteral(
                "SOF: [55]\nNB: [0003]\nCMD: [00]\nOP: [01]\nDATA: [00]\nCHECKSUM: [ffa7]\n"));
    }

    // In these rows a pair is alike when start byte, command type, operation code, data length and
    // first data byte agree. Later data bytes do not count: 40010203 and 40090909 are alike, while
    // 3003 and 3103 are not.
    void likeRequestsShareHeaderLengthAndSelector_data()
    {
        QTest::addColumn<ZrqMessageGeneric>("first");
        QTest::addColumn<ZrqMessageGeneric>("second");
        QTest::addColumn<bool>("alike");

        QTest::newRow("two null reads")
            << message(0x55, 0x00, 0x00, "") << message(0x55, 0x00, 0x00, "") << true;
        QTest::newRow("null read and null write")
            << message(0x55, 0x00, 0x00, "") << message(0x55, 0x01, 0x00, "") << false;
        QTest::newRow("gain writes with other gains")
            << message(0x55, 0x01, 0x03, "40010203") << message(0x55, 0x01, 0x03, "40090909")
            << true;
        QTest::newRow("data lengths differ") << message(0x55, 0x01, 0x03, "400102")
                                             << message(0x55, 0x01, 0x03, "40010203") << false;
        QTest::newRow("patch channel 0 and channel 1")
            << message(0x55, 0x01, 0x05, "3003") << message(0x55, 0x01, 0x05, "3103") << false;
        QTest::newRow("main block writes of other blocks")
            << message(0x55, 0x01, 0x02, "010aaabb") << message(0x55, 0x01, 0x02, "010bccdd")
            << true;
        QTest::newRow("operation codes differ")
            << message(0x55, 0x00, 0x01, "00") << message(0x55, 0x00, 0x02, "00") << false;
        QTest::newRow("start bytes differ")
            << message(0x55, 0x00, 0x01, "00") << message(0xAA, 0x00, 0x01, "00") << false;
        QTest::newRow("one with data, one without")
            << message(0x55, 0x00, 0x00, "") << message(0x55, 0x00, 0x00, "00") << false;
    }

    void likeRequestsShareHeaderLengthAndSelector()
    {
        QFETCH(ZrqMessageGeneric, first);
        QFETCH(ZrqMessageGeneric, second);
        QFETCH(bool, alike);
        // The answer must not depend on which request asks, and comparing the keys must give the
        // same answer as the direct call.
        QCOMPARE(first.isSameRequest(second), alike);
        QCOMPARE(second.isSameRequest(first), alike);
        QCOMPARE(first.sameRequestKey() == second.sameRequestKey(), alike);
    }

    void likeRequestIgnoresByteCountChecksumAndValidity()
    {
        ZrqMessageGeneric a = buildOutputGainsWriteRequest({1, 2, 3});
        ZrqMessageGeneric b = buildOutputGainsWriteRequest({4, 5, 6});
        b.setNumberOfBytes(99);
        b.setChecksum(0x1234);
        b.setIsValid(true);
        QVERIFY(a.isSameRequest(b));
    }

    void typesAreRegisteredUnderTheirNames()
    {
        const int messageType = QMetaType::type("ZrqMessageGeneric");
        QCOMPARE(messageType, qMetaTypeId<ZrqMessageGeneric>());
        QCOMPARE(QMetaType::type("QRawData"), qMetaTypeId<QRawData>());
        QCOMPARE(QMetaType::type("QList<ZrqEqBand*>"), qMetaTypeId<QList<ZrqEqBand*>>());

        // Built by name, as a reader of signal arguments does.
        const ZrqMessageGeneric original = buildDeviceInfoReadRequest(0x04);
        // QVariant copies the message from the pointer, knowing no more of it than its type id.
        const QVariant variant(messageType, &original);
        QCOMPARE(encodeMessage(variant.value<ZrqMessageGeneric>()).hexString(),
            encodeMessage(original).hexString());
    }

    void messageCrossesThreadsIntactThroughQueuedConnection()
    {
        QThread worker;
        FrameSource source;
        source.moveToThread(&worker);
        worker.start();

        ZrqMessageGeneric received;
        QThread* receivedOn = nullptr;
        int count = 0;
        // The source lives on the worker and this object on the test's thread, so the automatic
        // connection queues the call. The lambda runs in the event loop of QTRY_COMPARE, and only
        // the test's thread touches the captured variables.
        connect(&source, &FrameSource::frameDecoded, this, [&](const ZrqMessageGeneric& message) {
            received = message;
            receivedOn = QThread::currentThread();
            ++count;
        });

        // NB 8 counts six data bytes and two header bytes. The sum is 0x3A0, hence the checksum
        // 0xFC60.
        const QRawData frame = bytes("55000801020305deadbeeffc60");
        QMetaObject::invokeMethod(&source, [&source, frame] { source.decodeAndSend(frame); });
        QTRY_COMPARE(count, 1);
        // The worker must have ended before it and the source go out of scope, because destroying
        // a running QThread aborts the program.
        worker.quit();
        QVERIFY(worker.wait(5000));

        QCOMPARE(receivedOn, thread());
        QVERIFY(received.isValid());
        QCOMPARE(received.startOfFrame(), quint8(0x55));
        QCOMPARE(received.numberOfBytes(), quint16(8));
        QCOMPARE(received.commandType(), quint8(0x01));
        QCOMPARE(received.operationCode(), quint8(0x02));
        QCOMPARE(received.data().hexString(), QStringLiteral("0305deadbeef"));
        QCOMPARE(received.checksum(), quint16(0xFC60));
    }
};

// Gives the test a QCoreApplication without a GUI, which the event loops need. The moc output is
// included below because classes with Q_OBJECT are defined in this .cpp.
QTEST_GUILESS_MAIN(TestZrqMessageGeneric)
#include "tst_zrqmessagegeneric.moc"
