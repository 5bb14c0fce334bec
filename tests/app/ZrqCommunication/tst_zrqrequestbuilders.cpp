/*
 * Checks, byte for byte, the request frames that the protocol builders produce. Table rows pair a
 * built message with the hex text expected on the wire; the test encodes the message, compares it,
 * also compares a directly built frame where the row has one, and decodes the result again. The EQ
 * rows point at bands kept in the fixture, which must be filled before the table is built because
 * the builders read them at that moment. The other tests cover the packed flag byte of an EQ band,
 * the PINs accepted or refused, and the channel ranges that keep one item's selector from becoming
 * another's.
 */
#include "ZrqEqBand.h"
#include "ZrqProtocol.h"
#include "ZrqProtocolTypes.h"

#include <QtTest>

#include <climits>

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestZrqRequestBuilders : public QObject
{
    Q_OBJECT

private:
    // Takes two hex digits per byte, so "aabb" becomes the two bytes aa and bb.
    static QRawData bytes(const char* hexText) { return QRawData(QString::fromLatin1(hexText)); }

    // Bands of the EQ rows; owned by the fixture, the builder only reads them.
    ZrqEqBand m_bandTypeTwo;
    ZrqEqBand m_bandUsedDisabled;
    ZrqEqBand m_bandUnused;

private slots:
    // Runs once before the other slots, so the bands hold their values when the EQ rows are built.
    void initTestCase()
    {
        ZrqProtocolTypes::registerTypes();

        // Type 2 with both flags packs to 0xc2: 0x80 for used, 0x40 for enabled, and the type in
        // the low six bits. With 10, 12 and 5 behind it the band travels as c20a0c05.
        m_bandTypeTwo.setBandType(2);
        m_bandTypeTwo.setIsEnabled(true);
        m_bandTypeTwo.setIsUsed(true);
        m_bandTypeTwo.setFrequency(10);
        m_bandTypeTwo.setGain(12);
        m_bandTypeTwo.setQualityFactor(5);

        // Sets type and flags in one step: 0x81 is used (0x80), not enabled, type 1.
        m_bandUsedDisabled.setTypeByte(0x81);
        m_bandUsedDisabled.setFrequency(30);
        m_bandUsedDisabled.setGain(36);
        m_bandUsedDisabled.setQualityFactor(20);

        // Neither flag is set, so the packed byte is the type alone, 0x05. The EQ row still
        // expects this band on the wire: being unused does not keep a band out of the frame.
        m_bandUnused.setBandType(5);
        m_bandUnused.setFrequency(120);
        m_bandUnused.setGain(72);
        m_bandUnused.setQualityFactor(40);
    }

    // Each frame below was summed by hand: CHK = 0x10000 - (sum of the bytes in front) mod 0x10000.
    void builderFrameIsExactOnTheWire_data()
    {
        QTest::addColumn<ZrqMessageGeneric>("message");
        // True where the row also carries the output of the matching Frame builder, which must
        // equal the encoded message.
        QTest::addColumn<bool>("hasTwin");
        QTest::addColumn<QRawData>("twin");
        QTest::addColumn<QString>("expected");

        // Fills the twin column of rows whose hasTwin is false; it is not compared there.
        const QRawData none;
        const QRawData payload = bytes("aabb");
        const QList<ZrqEqBand*> oneBand {&m_bandTypeTwo};
        // The null entry sits between two real bands, so the row also shows that the builder goes
        // on after skipping it.
        const QList<ZrqEqBand*> bandsWithNull {&m_bandUsedDisabled, nullptr, &m_bandUnused};

        // A frame is 0x55, a two-byte NB, the command type, the operation code, the data and a
        // two-byte checksum, high bytes first. Without data NB is 2, the sum is 0x55 + 0x02 =
        // 0x57, and 0x10000 - 0x57 gives ffa9.
        QTest::newRow("null command read") << buildNullCommandReadRequest() << true
                                           << buildNullCommandReadFrame() << "5500020000ffa9";
        // A write has command type 1 where a read has 0. The sum grows by one, so the checksum
        // falls from ffa9 to ffa8.
        QTest::newRow("null command write") << buildNullCommandWriteRequest() << true
                                            << buildNullCommandWriteFrame() << "5500020100ffa8";
        QTest::newRow("device info device type")
            << buildDeviceInfoReadRequest(0x00) << true << buildDeviceInfoReadFrame(0x00)
            << "550003000100ffa7";
        QTest::newRow("device info compressor meters")
            << buildDeviceInfoReadRequest(0x86) << true << buildDeviceInfoReadFrame(0x86)
            << "550003000186ff21";
        // The data is selector 00, status 81, the value as 12 34 and the payload aa bb. These six
        // bytes plus command type and operation code make NB 8.
        QTest::newRow("main status 0x81 sends value and payload")
            << buildMainStatusWriteRequest(0x81, 0x1234, payload) << true
            << buildMainStatusWriteFrame(0x81, 0x1234, payload) << "550008010200811234aabbfd74";
        // Same arguments as the row above except the status: value and payload are left out and NB
        // shrinks to 4.
        QTest::newRow("main status 0x01 drops value and payload")
            << buildMainStatusWriteRequest(0x01, 0x1234, payload) << true
            << buildMainStatusWriteFrame(0x01, 0x1234, payload) << "55000401020001ffa3";
        QTest::newRow("main status 0x81 three-byte payload")
            << buildMainStatusWriteRequest(0x81, 0x0002, bytes("010203")) << true
            << buildMainStatusWriteFrame(0x81, 0x0002, bytes("010203"))
            << "550009010200810002010203ff16";
        // Without further arguments the value still travels, as 0000, because status 0x81 calls
        // for one; the payload is empty.
        QTest::newRow("main status short form 0x81")
            << buildMainStatusWriteRequest(0x81) << true << buildMainStatusWriteFrame(0x81)
            << "550006010200810000ff21";
        QTest::newRow("main status short form 0x01")
            << buildMainStatusWriteRequest(0x01) << true << buildMainStatusWriteFrame(0x01)
            << "55000401020001ffa3";
        // The high bit of the status alone does not decide whether a value follows: 0x84 has it
        // set and still goes out bare, unlike 0x81 to 0x83 in the rows below.
        QTest::newRow("dsp status 0x84 drops value and payload")
            << buildDspStatusWriteRequest(0x84, 0x1234, payload) << true
            << buildDspStatusWriteFrame(0x84, 0x1234, payload) << "55000401020284ff1e";
        QTest::newRow("dsp status 0x83 sends value and payload")
            << buildDspStatusWriteRequest(0x83, 0x1234, payload) << true
            << buildDspStatusWriteFrame(0x83, 0x1234, payload) << "550008010202831234aabbfd70";
        QTest::newRow("dsp status 0x82 sends value and payload")
            << buildDspStatusWriteRequest(0x82, 0x0100, bytes("7f")) << true
            << buildDspStatusWriteFrame(0x82, 0x0100, bytes("7f")) << "5500070102028201007ffe9d";
        QTest::newRow("dsp status short form 0x81")
            << buildDspStatusWriteRequest(0x81) << true << buildDspStatusWriteFrame(0x81)
            << "550006010202810000ff1f";
        QTest::newRow("dsp status short form 0x01")
            << buildDspStatusWriteRequest(0x01) << true << buildDspStatusWriteFrame(0x01)
            << "55000401020201ffa1";
        QTest::newRow("main status read") << buildMainStatusReadRequest() << true
                                          << buildMainStatusReadFrame() << "550003000200ffa6";
        QTest::newRow("dsp status read") << buildDspStatusReadRequest() << true
                                         << buildDspStatusReadFrame() << "550003000202ffa4";

        int blockIndex = 300; // a counter passed on; travels as its low byte, 0x2c
        QTest::newRow("main block write index 300") << buildMainBlockWriteRequest(blockIndex,
            bytes("01020304")) << false << none << "5500080102012c01020304ff69";
        // Index 0 is sent as a byte of its own, 00, ahead of the payload.
        QTest::newRow("main block write index 0") << buildMainBlockWriteRequest(0, bytes("ff"))
                                                  << false << none << "55000501020100fffea3";
        // DSP blocks travel under selector 03, main blocks under 01; index and payload follow in
        // the same way.
        QTest::newRow("dsp block write")
            << buildDspBlockWriteRequest(5, bytes("deadbeef")) << true
            << buildDspBlockWriteFrame(5, bytes("deadbeef")) << "55000801020305deadbeeffc60";
        QTest::newRow("main block read") << buildMainBlockReadRequest(7) << true
                                         << buildMainBlockReadFrame(7) << "55000400020107ff9d";
        QTest::newRow("dsp block read") << buildDspBlockReadRequest(0xFF) << true
                                        << buildDspBlockReadFrame(0xFF) << "550004000203fffea3";

        // One byte per gain follows selector 40: 10, 20 and 30 become 0a, 14 and 1e.
        QTest::newRow("output gains 10 20 30")
            << buildOutputGainsWriteRequest({10, 20, 30}) << true
            << buildOutputGainsWriteFrame({10, 20, 30}) << "5500060103400a141eff25";
        QTest::newRow("output gains ff 00 80")
            << buildOutputGainsWriteRequest({0xFF, 0x00, 0x80}) << true
            << buildOutputGainsWriteFrame({0xFF, 0x00, 0x80}) << "550006010340ff0080fde2";
        // An empty list still gives a valid write with the selector alone. It differs from the
        // read two rows below only in the command type, hence ff64 against ff65.
        QTest::newRow("output gains none") << buildOutputGainsWriteRequest({}) << true
                                           << buildOutputGainsWriteFrame({}) << "550003010340ff64";
        QTest::newRow("output gains read") << buildOutputGainsReadRequest() << true
                                           << buildOutputGainsReadFrame() << "550003000340ff65";
        QTest::newRow("front panel gains read")
            << buildFrontPanelGainsReadRequest() << true << buildFrontPanelGainsReadFrame()
            << "550003000380ff25";

        // Each delay takes two bytes, high byte first, so 0x0001 travels as 00 01. Inputs use
        // selector 20, outputs 40.
        QTest::newRow("input delays")
            << buildInputDelaysWriteRequest({0xFFFF, 0x0001}) << true
            << buildInputDelaysWriteFrame({0xFFFF, 0x0001}) << "550007010420ffff0001fd80";
        QTest::newRow("output delays three")
            << buildOutputDelaysWriteRequest({0x0102, 0x0304, 0x0506}) << true
            << buildOutputDelaysWriteFrame({0x0102, 0x0304, 0x0506})
            << "550009010440010203040506ff48";
        QTest::newRow("output delays 500")
            << buildOutputDelaysWriteRequest({500}) << true << buildOutputDelaysWriteFrame({500})
            << "55000501044001f4fe6c";
        QTest::newRow("input delays read") << buildInputDelaysReadRequest() << true
                                           << buildInputDelaysReadFrame() << "550003000420ff84";
        QTest::newRow("output delays read") << buildOutputDelaysReadRequest() << true
                                            << buildOutputDelaysReadFrame() << "550003000440ff64";

        // The channel is added to the base selector 0x30, so channel 1 gives 31; the patched
        // source 3 follows.
        QTest::newRow("pre-processing patch write channel 1")
            << buildPreProcessingPatchWriteRequest(1, 3) << false << none << "55000401053103ff6d";
        QTest::newRow("pre-processing patch read channel 0")
            << buildPreProcessingPatchReadRequest(0) << false << none << "550003000530ff73";
        // Outputs count from base 0x40, so channel 2 gives 42.
        QTest::newRow("output patch write channel 2")
            << buildOutputPatchWriteRequest(2, 5) << false << none << "55000401054205ff5a";
        QTest::newRow("output patch read channel 2")
            << buildOutputPatchReadRequest(2) << false << none << "550003000542ff61";
        // 0x40 + 0xC0 is 0x100, of which only the low byte 00 is sent. The builder does not check
        // the channel; the isValid functions tested at the end do.
        QTest::newRow("output patch read selector wraps to a byte")
            << buildOutputPatchReadRequest(0xC0) << false << none << "550003000500ffa3";

        QTest::newRow("eq info read")
            << buildEqInfoReadRequest() << true << buildEqInfoReadFrame() << "550003000600ffa2";
        // The data is selector 0x30 plus the channel, the enabled flag as 01, then four bytes per
        // band: packed type, frequency, gain, quality factor.
        QTest::newRow("eq write one band")
            << buildEqWriteRequest(0, true, oneBand) << true << buildEqWriteFrame(0, true, oneBand)
            << "55000801063001c20a0c05fe8e";
        // Two bands of four bytes, the selector, the flag, the command type and the operation code
        // make NB 12 (0c); the null entry adds nothing.
        QTest::newRow("eq write skips null band")
            << buildEqWriteRequest(1, false, bandsWithNull) << true
            << buildEqWriteFrame(1, false, bandsWithNull) << "55000c01063100811e241405784828fda3";
        QTest::newRow("eq write no bands")
            << buildEqWriteRequest(0, true, {}) << true << buildEqWriteFrame(0, true, {})
            << "55000401063001ff6f";
        QTest::newRow("eq read channel 1")
            << buildEqReadRequest(1) << true << buildEqReadFrame(1) << "550003000631ff71";

        // The wire order differs from the argument order: after the channel (0x40 + 1) come the
        // second, fourth and third arguments, 02 04 03, then the enabled flag. Distinct values
        // make a swap visible.
        QTest::newRow("compressor write ratio decay threshold order")
            << buildCompressorWriteRequest(1, 2, 3, 4, true) << true
            << buildCompressorWriteFrame(1, 2, 3, 4, true) << "55000701074102040301ff51";
        QTest::newRow("compressor write disabled")
            << buildCompressorWriteRequest(2, 0x0A, 0x14, 0x1E, false) << true
            << buildCompressorWriteFrame(2, 0x0A, 0x14, 0x1E, false) << "5500070107420a1e1400ff1e";
        QTest::newRow("compressor read channel 2")
            << buildCompressorReadRequest(2) << true << buildCompressorReadFrame(2)
            << "550003000742ff5f";

        QTest::newRow("speaker preset read") << buildSpeakerPresetReadRequest() << true
                                             << buildSpeakerPresetReadFrame() << "550003000800ffa0";
        QTest::newRow("speaker variant write")
            << buildSpeakerVariantWriteRequest(3, 4) << true << buildSpeakerVariantWriteFrame(3, 4)
            << "5500050108010304ff95";
        QTest::newRow("speaker mode read") << buildSpeakerModeReadRequest() << true
                                           << buildSpeakerModeReadFrame() << "550003000801ff9f";

        // The data is 01 for lock or 00 for unlock, the PIN's length, then one Latin-1 byte per
        // character.
        QTest::newRow("lock 1234")
            << buildLockRequest("1234") << false << none << "5500080109010431323334feca";
        // U+00E9 travels as the single byte e9, so the length is 2; UTF-8 would need two bytes for
        // it.
        QTest::newRow("lock latin-1 pin") << buildLockRequest(QStringLiteral("\u00e9A")) << false
                                          << none << "55000601090102e941fe6e";
        // An empty PIN still sends its length byte, 00.
        QTest::newRow("unlock empty pin")
            << buildUnlockRequest(QString()) << false << none << "55000401090000ff9d";
        QTest::newRow("unlock 0000")
            << buildUnlockRequest("0000") << false << none << "5500080109000430303030fed5";

        QTest::newRow("digital mux read") << buildDigitalMuxStatusReadRequest() << true
                                          << buildDigitalMuxStatusReadFrame() << "55000300fd00feab";
        QTest::newRow("digital mux write")
            << buildDigitalMuxStatusWriteRequest(1) << true << buildDigitalMuxStatusWriteFrame(1)
            << "55000401fd0001fea8";
        QTest::newRow("network delay compensation read")
            << buildNetworkDelayCompensationReadRequest() << true
            << buildNetworkDelayCompensationReadFrame() << "55000300fd01feaa";
        // 500 is 0x01f4, sent high byte first behind selector 01.
        QTest::newRow("network delay compensation 500")
            << buildNetworkDelayCompensationWriteRequest(500) << true
            << buildNetworkDelayCompensationWriteFrame(500) << "55000501fd0101f4fdb2";
        QTest::newRow("network delay compensation ffff")
            << buildNetworkDelayCompensationWriteRequest(0xFFFF) << true
            << buildNetworkDelayCompensationWriteFrame(0xFFFF) << "55000501fd01fffffca9";
    }

    // Checks the message before encoding, the bytes after it, and the way back through the
    // decoder.
    void builderFrameIsExactOnTheWire()
    {
        QFETCH(ZrqMessageGeneric, message);
        QFETCH(bool, hasTwin);
        QFETCH(QRawData, twin);
        QFETCH(QString, expected);

        // The builder leaves the checksum to the encoder and keeps NB in step with the data.
        QCOMPARE(message.startOfFrame(), quint8(0x55));
        // The checksum is still 0 here, so the message does not count as valid until it has been
        // encoded and decoded.
        QCOMPARE(message.checksum(), quint16(0));
        QVERIFY(!message.isValid());
        // NB counts the command type and the operation code besides the data, hence the 2.
        QCOMPARE(int(message.numberOfBytes()), message.data().byteLen() + 2);

        const QRawData frame = encodeMessage(message);
        QCOMPARE(frame.hexString(), expected);
        if (hasTwin) {
            QCOMPARE(twin.hexString(), expected);
        }

        ZrqMessageGeneric decoded;
        // The decoder returns the number of bytes it consumed, which must be the whole frame.
        QCOMPARE(decodeMessage(frame, &decoded), frame.byteLen());
        QVERIFY(decoded.isValid());
    }

    // Follows one packed byte through the setters: each may change its own bits only, as type and
    // flags share the byte.
    void eqBandPackedByteKeepsFlagsApart()
    {
        ZrqEqBand band;
        QCOMPARE(band.typeByte(), quint8(0));
        // 0xC3 is both flags plus type 3. Setting type 5 must leave the flags alone, giving 0xC5;
        // clearing enabled (0x40) gives 0x85, and clearing used (0x80) leaves 0x05.
        band.setTypeByte(0xC3);
        band.setBandType(5);
        QCOMPARE(band.typeByte(), quint8(0xC5));
        band.setIsEnabled(false);
        QCOMPARE(band.typeByte(), quint8(0x85));
        band.setIsUsed(false);
        QCOMPARE(band.typeByte(), quint8(0x05));
        // A code wider than six bits must not switch the flags on.
        band.setBandType(0xC1);
        // Of 0xC1 only the low six bits, 1, are kept; its top two bits are the places of the
        // flags.
        QCOMPARE(band.typeByte(), quint8(0x01));
        QVERIFY(!band.isEnabled());
        QVERIFY(!band.isUsed());
    }

    void pinIsSentAsTypedWithItsLength_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::newRow("empty") << QString();
        QTest::newRow("four digits") << QStringLiteral("4821");
        QTest::newRow("latin-1 letters") << QStringLiteral("\u00e9\u00ff\u0041");
        // 255 is the longest PIN whose length fits the single length byte.
        QTest::newRow("255 characters") << QString(255, QLatin1Char('7'));
    }

    void pinIsSentAsTypedWithItsLength()
    {
        QFETCH(QString, pin);
        // Lock and unlock share the PIN rules and differ in the first data byte, so each row runs
        // through both.
        for (const bool lock : {true, false}) {
            // Starts at the opposite of the expected result, so the check below passes only if the
            // builder sets it.
            bool ok = false;
            const ZrqMessageGeneric message
                = lock ? buildLockRequest(pin, &ok) : buildUnlockRequest(pin, &ok);
            QVERIFY(ok);
            const QRawData data = message.data();
            QCOMPARE(data.byteLen(), pin.size() + 2);
            QCOMPARE(data.at(0), static_cast<unsigned char>(lock ? 0x01 : 0x00));
            QCOMPARE(int(data.at(1)), pin.size());
            // Skips the selector and the length byte; -1 reads to the end of the data.
            QCOMPARE(data.getRange(2, -1).byteArray(), pin.toLatin1());
        }
    }

    void pinThatCannotBeSentAsTypedIsRefused_data()
    {
        QTest::addColumn<QString>("pin");
        // 256 characters would go out with the length byte 0.
        QTest::newRow("256 characters") << QString(256, QLatin1Char('1'));
        // 300 is 0x12c, whose low byte would announce 44 characters.
        QTest::newRow("300 characters") << QString(300, QLatin1Char('1'));
        // Characters above U+00FF would go out as 0.
        QTest::newRow("euro sign") << QStringLiteral("12\u20ac4");
        // U+0416 has no Latin-1 byte.
        QTest::newRow("cyrillic") << QStringLiteral("\u0416");
        // A character outside the Basic Multilingual Plane is two QChar units in a QString, both
        // above U+00FF.
        QTest::newRow("surrogate pair") << QString::fromUtf8("1\xF0\x9F\x94\x92");
    }

    void pinThatCannotBeSentAsTypedIsRefused()
    {
        QFETCH(QString, pin);
        for (const bool lock : {true, false}) {
            // Starts at true so that a builder which left it untouched would fail the check.
            bool ok = true;
            const ZrqMessageGeneric message
                = lock ? buildLockRequest(pin, &ok) : buildUnlockRequest(pin, &ok);
            QVERIFY(!ok);
            // A refused PIN yields an empty message. A start byte of 0 instead of 0x55 lets a
            // caller that passed no flag recognise the refusal.
            QCOMPARE(message.startOfFrame(), quint8(0));
            QCOMPARE(message.operationCode(), quint8(0));
            QCOMPARE(message.data().byteLen(), 0);
        }
        // Without the out-parameter the refusal still builds nothing to send.
        QCOMPARE(buildLockRequest(pin).startOfFrame(), quint8(0));
    }

    void channelChecksKeepSelectorsWithinTheirItems()
    {
        // The two pre-processing channels and the three outputs; anything else would address
        // another item's selector once added to the base.
        for (const int channel : {0, 1})
            QVERIFY(isValidPreProcessingChannel(channel));
        // 2 is the first value past the range, 16 the first to reach the output selectors, and the
        // INT limits show that extreme values are refused too.
        for (const int channel : {-1, 2, 16, INT_MIN, INT_MAX})
            QVERIFY(!isValidPreProcessingChannel(channel));
        for (const int channel : {0, 1, 2})
            QVERIFY(isValidOutputChannel(channel));
        // 0xC0 is the channel whose selector wraps to 00 in the patch row above.
        for (const int channel : {-1, 3, 0xC0, INT_MIN, INT_MAX})
            QVERIFY(!isValidOutputChannel(channel));
        // What the check prevents: channel 16 of the pre-processing lands on the first output.
        QCOMPARE(buildPreProcessingPatchReadRequest(16).data().at(0),
            buildOutputPatchReadRequest(0).data().at(0));
    }
};

QTEST_GUILESS_MAIN(TestZrqRequestBuilders)
#include "tst_zrqrequestbuilders.moc"
