/*
 * Checks the SilabChipInfo record: its default values, the fields that take part in comparison,
 * the filtering of strings and the loading of a configuration blob from hex text. Each test
 * function builds its own record, changes it through the public setters or the load call and reads
 * it back, so no state passes from one test to the next. Blob files live in a temporary directory
 * that is removed when the test function returns.
 */
#include "SilabChipInfo.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_SilabChipInfo : public QObject
{
    Q_OBJECT

private slots:
    void newRecordHoldsFactoryDefaults();
    void fieldsThatCountForEquality_data();
    void fieldsThatCountForEquality();
    void stringSettersDropNulCharacters();
    void blobIsReadFromHexTextAcrossLines();
    void missingBlobFileChangesNothing();
};

void tst_SilabChipInfo::newRecordHoldsFactoryDefaults()
{
    SilabChipInfo info;
    // hexString() gives lower-case digits without separators, and the comparison is one of plain
    // text: "10C4" would fail.
    QCOMPARE(info.vid().hexString(), QStringLiteral("10c4"));
    QCOMPARE(info.pid().hexString(), QStringLiteral("eab0"));
    QCOMPARE(info.lockBytes().byteLen(), 0);
    // QCOMPARE wants the same type on both sides, hence the int conversions here and below.
    QCOMPARE(int(info.power()), 0x32);
    QCOMPARE(info.powerMode(), int(SilabChipInfo::enPowerMode_BusPowered));
    QCOMPARE(info.releaseVersion().hexString(), QStringLiteral("0000"));
    QCOMPARE(int(info.flushBuffers()), 0x05);
    QCOMPARE(int(info.mask()), 0xFF);
    QCOMPARE(info.manufacturingString(), QStringLiteral("Silicon Laboratories Inc."));
    QCOMPARE(info.productString(), QStringLiteral("CP2110 HID USB-to-UART Bridge"));
    QCOMPARE(info.serialNumber(), QStringLiteral("0001"));
    // 19 bytes; the zeros at the end belong to the value, so a shorter array would not match.
    QCOMPARE(info.pinConfiguration().hexString(),
        QStringLiteral("03030303030404040403040302020000000000"));
    QCOMPARE(info.configurationBlob().byteLen(), 0);
    // The base for the equality table: two fresh records are equal, so a difference found there
    // comes from the one field changed.
    QVERIFY(info == SilabChipInfo());
}

// "equal" says whether a record still equals a fresh one after that field alone has changed. Mask,
// lock bytes and configuration blob are left out of the comparison: a mask of 0x0F against the
// default 0xFF still gives equal records.
void tst_SilabChipInfo::fieldsThatCountForEquality_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("equal");
    QTest::newRow("vid") << "vid" << false;
    QTest::newRow("pid") << "pid" << false;
    QTest::newRow("power") << "power" << false;
    QTest::newRow("power mode") << "powerMode" << false;
    QTest::newRow("release version") << "releaseVersion" << false;
    QTest::newRow("flush buffers") << "flushBuffers" << false;
    QTest::newRow("manufacturer") << "manufacturingString" << false;
    QTest::newRow("product") << "productString" << false;
    QTest::newRow("serial") << "serialNumber" << false;
    QTest::newRow("pin configuration") << "pinConfiguration" << false;
    QTest::newRow("mask") << "mask" << true;
    QTest::newRow("lock bytes") << "lockBytes" << true;
    QTest::newRow("configuration blob") << "configurationBlob" << true;
}

// The text in "field" picks the setter. The last branch takes whatever name is left, so a new row
// needs a branch of its own or it would test the blob instead.
void tst_SilabChipInfo::fieldsThatCountForEquality()
{
    QFETCH(QString, field);
    QFETCH(bool, equal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SilabChipInfo info;
    // Differs from the defaults of all the fields it is given to; a value equal to the default
    // would prove nothing.
    const QRawData other(QStringLiteral("0102"));
    if (field == "vid") {
        info.setVid(other);
    } else if (field == "pid") {
        info.setPid(other);
    } else if (field == "power") {
        info.setPower(0x64);
    } else if (field == "powerMode") {
        info.setPowerMode(SilabChipInfo::enPowerMode_SelfPoweredVoltageRegulatorEnabled);
    } else if (field == "releaseVersion") {
        info.setReleaseVersion(other);
    } else if (field == "flushBuffers") {
        info.setFlushBuffers(0);
    } else if (field == "manufacturingString") {
        info.setManufacturingString(QStringLiteral("ORVI"));
    } else if (field == "productString") {
        info.setProductString(QStringLiteral("Quil"));
    } else if (field == "serialNumber") {
        info.setSerialNumber(QStringLiteral("0002"));
    } else if (field == "pinConfiguration") {
        info.setPinConfiguration(other);
    } else if (field == "mask") {
        info.setMask(0x0F);
    } else if (field == "lockBytes") {
        info.setLockBytes(other);
    } else {
        QFile file(dir.filePath(QStringLiteral("blob.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0a0b");
        // Closing flushes the text to disk before the load opens the file by name.
        file.close();
        info.loadConfigurationBlob(file.fileName());
        // Equality is expected for this row, and a load that did nothing would give it too. This
        // check shows that the blob really changed.
        QCOMPARE(info.configurationBlob().hexString(), QStringLiteral("0a0b"));
    }
    const SilabChipInfo defaults;
    QCOMPARE(info == defaults, equal);
    // Both operators and both operand orders are tried, so that == and != cannot disagree and the
    // comparison is symmetric.
    QCOMPARE(info != defaults, !equal);
    QCOMPARE(defaults == info, equal);
}

void tst_SilabChipInfo::stringSettersDropNulCharacters()
{
    SilabChipInfo info;
    // Five characters with a NUL in the middle and one at the end. The result "ABC" shows that
    // NULs are taken out, while the text after the first one is kept.
    const QString withNul = QStringLiteral("AB") + QChar(0) + QStringLiteral("C") + QChar(0);
    info.setManufacturingString(withNul);
    info.setProductString(withNul);
    info.setSerialNumber(withNul);
    QCOMPARE(info.manufacturingString(), QStringLiteral("ABC"));
    QCOMPARE(info.productString(), QStringLiteral("ABC"));
    QCOMPARE(info.serialNumber(), QStringLiteral("ABC"));
}

void tst_SilabChipInfo::blobIsReadFromHexTextAcrossLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("blob.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A space inside a line and CR LF between lines are both skipped: "01 02" and "0a0b" join to
    // 01020a0b. The file is opened without text mode, so the line ends are written as given on
    // every platform.
    file.write("01 02\r\n0a0b\r\n");
    file.close();
    SilabChipInfo info;
    info.loadConfigurationBlob(file.fileName());
    QCOMPARE(info.configurationBlob().hexString(), QStringLiteral("01020a0b"));
}

void tst_SilabChipInfo::missingBlobFileChangesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("blob.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("aabb");
    file.close();
    SilabChipInfo info;
    // Loads a blob first, so that a failed load which cleared the field could be told from one
    // that left it alone.
    info.loadConfigurationBlob(file.fileName());
    // This name was never created in the fresh directory, so there is nothing to open.
    info.loadConfigurationBlob(dir.filePath(QStringLiteral("missing.txt")));
    QCOMPARE(info.configurationBlob().hexString(), QStringLiteral("aabb"));
}

QTEST_GUILESS_MAIN(tst_SilabChipInfo)
#include "tst_silabchipinfo.moc"
