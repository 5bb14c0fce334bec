/*
 * Pins down the display names and validity verdicts that free functions give for single protocol
 * bytes: command type, operation code and the selector that goes with an operation. The tests are
 * table driven. Qt Test calls a slot ending in _data first to build the rows, then runs the slot
 * of the same name once per row, so a new case is normally just a new row. The tests share no
 * state and can run in any order.
 */
#include "ZrqProtocolVocabulary.h"

#include <QtTest>

class TestZrqProtocolVocabulary : public QObject
{
    Q_OBJECT

private slots:
    // Name and verdict must agree: in this table the rows marked false are exactly those named
    // "Unknown". The rejected values sit close to accepted ones. For example, 0x41 is 0x01 with
    // 0x40 added, and 0x82 is one past 0x81, so a check that looked only at some of the bits would
    // fail here.
    void commandTypeNamesAndValidity_data()
    {
        // The columns are int because the row values are int literals; Qt Test asserts when a
        // streamed value's type differs from its column's type. The test slot narrows to quint8
        // later.
        QTest::addColumn<int>("commandType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("0x00") << 0x00 << "Read" << true;
        QTest::newRow("0x01") << 0x01 << "Write" << true;
        QTest::newRow("0x80") << 0x80 << "Ack Read" << true;
        QTest::newRow("0x81") << 0x81 << "Ack Write" << true;
        QTest::newRow("0xc0") << 0xC0 << "Nack Read" << true;
        QTest::newRow("0xc1") << 0xC1 << "Nack Write" << true;
        QTest::newRow("0x41") << 0x41 << "Unknown" << false;
        QTest::newRow("0x82") << 0x82 << "Unknown" << false;
        QTest::newRow("0xc2") << 0xC2 << "Unknown" << false;
        QTest::newRow("0xff") << 0xFF << "Unknown" << false;
    }

    void commandTypeNamesAndValidity()
    {
        QFETCH(int, commandType);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The cast loses nothing as long as the rows stay within 0x00 to 0xFF; a row of 0x100
        // would silently test 0x00.
        QCOMPARE(commandTypeToString(quint8(commandType)), text);
        QCOMPARE(isValidCommandType(quint8(commandType)), valid);
    }

    void operationCodeNamesAndValidity_data()
    {
        QTest::addColumn<int>("operationCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("0x00") << 0x00 << "Null Command" << true;
        QTest::newRow("0x01") << 0x01 << "Device Info" << true;
        QTest::newRow("0x02") << 0x02 << "Device Firmware" << true;
        QTest::newRow("0x03") << 0x03 << "Gain Settings" << true;
        QTest::newRow("0x04") << 0x04 << "Delay Settings" << true;
        QTest::newRow("0x05") << 0x05 << "Patch Settings" << true;
        QTest::newRow("0x06") << 0x06 << "Eq Settings" << true;
        QTest::newRow("0x07") << 0x07 << "Compressor Settings" << true;
        QTest::newRow("0x08") << 0x08 << "Speaker Mode Settings" << true;
        QTest::newRow("0x09") << 0x09 << "Security Settings" << true;
        // The accepted codes form two runs, 0x00 to 0x09 and 0xFD to 0xFE. This row and the next
        // probe both edges of the gap between them, and 0xFF probes the value above the second
        // run.
        QTest::newRow("0x0a") << 0x0A << "Unknown" << false;
        QTest::newRow("0xfc") << 0xFC << "Unknown" << false;
        QTest::newRow("0xfd") << 0xFD << "Device Specific Functions" << true;
        QTest::newRow("0xfe") << 0xFE << "Firmware Update" << true;
        QTest::newRow("0xff") << 0xFF << "Unknown" << false;
    }

    void operationCodeNamesAndValidity()
    {
        QFETCH(int, operationCode);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(operationCodeToString(quint8(operationCode)), text);
        QCOMPARE(isValidOperationCode(quint8(operationCode)), valid);
    }

    // A selector is named only together with its operation code: parameter 0x00 is "Device Type"
    // under 0x01 but "Info" under 0x05.
    void selectorNames_data()
    {
        QTest::addColumn<int>("operationCode");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<QString>("text");

        QTest::newRow("info 0x00") << 0x01 << 0x00 << "Device Type";
        QTest::newRow("info 0x03") << 0x01 << 0x03 << "Firmware version";
        QTest::newRow("info 0x04") << 0x01 << 0x04 << "Device status";
        QTest::newRow("info 0x0a") << 0x01 << 0x0A << "Dsp Version";
        QTest::newRow("info 0x0b preset version has no name") << 0x01 << 0x0B << "";
        QTest::newRow("info 0x1f") << 0x01 << 0x1F << "";
        // In the numbered names the high nibble picks the group and the low nibble the index,
        // printed in decimal from zero. So 0x3A splits into 3 for Preproc and 10 for the index,
        // and 0x4F gives Output #15, the highest index a nibble can hold.
        QTest::newRow("info 0x20") << 0x01 << 0x20 << "Input #0 Name";
        QTest::newRow("info 0x21") << 0x01 << 0x21 << "Input #1 Name";
        QTest::newRow("info 0x3a") << 0x01 << 0x3A << "Preproc #10 Name";
        QTest::newRow("info 0x4f") << 0x01 << 0x4F << "Output #15 Name";
        QTest::newRow("info 0x55") << 0x01 << 0x55 << "Mode #5 Name";
        QTest::newRow("info 0x60") << 0x01 << 0x60 << "";
        QTest::newRow("info 0x80") << 0x01 << 0x80 << "Input Meters";
        QTest::newRow("info 0x86") << 0x01 << 0x86 << "Output User Compressor Meters";
        QTest::newRow("info 0x88") << 0x01 << 0x88 << "In/Out Compressor In/Out Meters";
        QTest::newRow("info 0x89") << 0x01 << 0x89 << "";
        QTest::newRow("firmware 0x01") << 0x02 << 0x01 << "Main Block";
        QTest::newRow("firmware 0x03") << 0x02 << 0x03 << "Dsp Block";
        QTest::newRow("firmware 0x04") << 0x02 << 0x04 << "";
        QTest::newRow("gains 0x40") << 0x03 << 0x40 << "Output Gains";
        QTest::newRow("gains 0x80 front panel has no name") << 0x03 << 0x80 << "";
        QTest::newRow("gains 0xff") << 0x03 << 0xFF << "All Gains";
        QTest::newRow("delays 0x20") << 0x04 << 0x20 << "Input Delays";
        QTest::newRow("delays 0xff") << 0x04 << 0xFF << "All Delays";
        QTest::newRow("patch 0x00") << 0x05 << 0x00 << "Info";
        // The same nibble split applies here, with another suffix: 0x32 gives Preproc and 2.
        QTest::newRow("patch 0x32") << 0x05 << 0x32 << "Preproc #2 Patch";
        QTest::newRow("patch 0x41") << 0x05 << 0x41 << "Output #1 Patch";
        QTest::newRow("patch 0x50") << 0x05 << 0x50 << "";
        QTest::newRow("eq 0x31") << 0x06 << 0x31 << "Preproc #1 Eq Settings";
        QTest::newRow("eq 0x40") << 0x06 << 0x40 << "";
        QTest::newRow("compressor 0x42") << 0x07 << 0x42 << "Output #2 Compressor Settings";
        QTest::newRow("compressor 0x30") << 0x07 << 0x30 << "";
        QTest::newRow("speaker 0x00") << 0x08 << 0x00 << "Info";
        QTest::newRow("speaker 0x01") << 0x08 << 0x01 << "Mode Settings";
        QTest::newRow("security 0x00") << 0x09 << 0x00 << "";
        QTest::newRow("null command 0x00") << 0x00 << 0x00 << "";
        QTest::newRow("specific 0x00") << 0xFD << 0x00 << "Digital Mux Status";
        QTest::newRow("specific 0x01") << 0xFD << 0x01 << "Network Delay Compensation";
        QTest::newRow("firmware update 0x00") << 0xFE << 0x00 << "";
        QTest::newRow("unknown operation") << 0x0A << 0x00 << "";
    }

    void selectorNames()
    {
        QFETCH(int, operationCode);
        QFETCH(int, parameter);
        QFETCH(QString, text);
        // The operation code goes first. Both arguments are cast to quint8, so swapping them would
        // still compile and show up only as wrong names.
        QCOMPARE(parameterToString(quint8(operationCode), quint8(parameter)), text);
    }

    void everySelectorIsWellFormed()
    {
        // The counter must be wider than quint8, which would wrap from 255 to 0 and never end the
        // loop. All 256 values are tried, and QVERIFY leaves the slot at the first one refused.
        for (int parameter = 0; parameter <= 0xFF; ++parameter) {
            QVERIFY(isValidParameter(quint8(parameter)));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestZrqProtocolVocabulary)
#include "tst_zrqprotocolvocabulary.moc"
