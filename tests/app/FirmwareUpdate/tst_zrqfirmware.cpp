/*
 * Tests how ZrqFirmware reads one framed section out of a file's bytes, and how it turns down
 * damaged ones. The cases build the bytes with Builder, or lay out a header by hand where its
 * fields must contradict the data, then wrap them with raw and pass them to load with an offset.
 * Fields, blocks, signals and log lines are compared with what was put in. The cases share one log
 * capture, installed once and emptied before each of them, so that a case can count log lines
 * exactly.
 */
#include "FirmwareTestSupport.h"
#include "LogCapture.h"
#include "QRawData.h"
#include "ZrqFirmware.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using namespace FirmwareTestSupport;

namespace {

QRawData raw(const QByteArray& bytes)
{
    QRawData data;
    data.setByteArray(bytes);
    return data;
}

// A section laid out by hand: a header whose fields need not match the bytes that follow.
QByteArray header(const QByteArray& tag, quint32 blockSize, quint32 blockCount)
{
    // 24 bytes in all: the 4-byte tag, three 32-bit words, the 4-byte version and 4 filler bytes.
    // Blocks follow it, each a 4-byte identifier and its payload, so N blocks of B bytes make a
    // section of 24 + N x (4 + B) bytes.
    return tag + Builder::bigEndian(0) + Builder::bigEndian(blockSize)
        + Builder::bigEndian(blockCount) + QByteArray("2.11") + QByteArray(4, '\x5a');
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then init before each case and each data row,
// and cleanupTestCase last. A slot whose name ends in _data only fills the table for the slot of
// the same name.
class tst_ZrqFirmware : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void readsEveryFieldAndUnmasksTheBlocks();
    void readsTheFrameAtItsOffset();
    void crcMismatchIsLoggedAtTraceAndTheSectionReadOn();
    void sectionWithoutBlocksIsValidAndParsedAtOnce();
    void firstBlockWithAnIdentifierWins();
    void hostileFramesAreReadWithinTheirBounds_data();
    void hostileFramesAreReadWithinTheirBounds();
    void everyCutOfAFrameIsRefused();
};

void tst_ZrqFirmware::initTestCase()
{
    LogCapture::install();
}

void tst_ZrqFirmware::init()
{
    // Sync first, clear second: a record of the previous case that came in after the clear would
    // be counted in the next one.
    QVERIFY(LogCapture::sync());
    LogCapture::clear();
}

void tst_ZrqFirmware::cleanupTestCase()
{
    LogCapture::uninstall();
}

void tst_ZrqFirmware::readsEveryFieldAndUnmasksTheBlocks()
{
    Builder builder;
    // Three blocks of 16 bytes, so the section takes 24 + 3 x (4 + 16) = 84 bytes. The offset size
    // differs from the other numbers, so that a field read from the wrong place shows.
    const Builder::Section section = builder.section("OZRQ", 3, 16, "2.11", 8192);
    const QByteArray sectionBytes = Builder::sectionBytes(section);

    ZrqFirmware firmware;
    // Both spies are attached before load, because load itself already emits both signals.
    QSignalSpy loaded(&firmware, &ZrqFirmware::dataLoaded);
    QSignalSpy parsed(&firmware, &ZrqFirmware::blockParsed);
    QVERIFY(firmware.load(raw(Builder::frame(sectionBytes)), 0));

    QCOMPARE(loaded.count(), 1);
    QVERIFY(firmware.isValid());
    QVERIFY(!firmware.allBlocksParsed());
    QCOMPARE(firmware.targetDev(), QStringLiteral("OZRQ"));
    QCOMPARE(firmware.offsetSize(), 8192u);
    QCOMPARE(firmware.blockSize(), 16u);
    QCOMPARE(firmware.blockCount(), 3u);
    QCOMPARE(firmware.fwVersion().byteArray(), QByteArray("2.11"));
    QCOMPARE(firmware.checksum().byteArray(), Builder::payloadChecksum(section));
    // Payload bytes alone, 3 x 16, without the block identifiers; fwSize below counts the whole
    // section, header and identifiers included, but not what the frame adds around it.
    QCOMPARE(firmware.dataSize(), qint64(48));
    QCOMPARE(firmware.crc(), Builder::crc32(sectionBytes));
    QCOMPARE(firmware.fwSize(), sectionBytes.size());

    // Loading parses the first block only.
    QCOMPARE(firmware.blocks().keys(), QList<quint32>({0}));
    QCOMPARE(firmware.blocks().value(0).byteArray(), section.blocks.at(0).payload);
    QCOMPARE(parsed.count(), 1);

    firmware.parseAll();
    QVERIFY(firmware.allBlocksParsed());
    const QMap<quint32, QRawData> blocks = firmware.blocks();
    QCOMPARE(blocks.keys(), QList<quint32>({0, 1, 2}));
    for (const Builder::Block& block : section.blocks)
        QCOMPARE(blocks.value(block.id).byteArray(), block.payload);
    // Two more signals, not three: parseAll does not announce block 0, which load has parsed, a
    // second time.
    QCOMPARE(parsed.count(), 3);
    QCOMPARE(parsed.last().first().toUInt(), 2u);

    QVERIFY(LogCapture::sync());
    QCOMPARE(
        LogCapture::count(
            QStringLiteral("Checksum: 0x%1").arg(QString::fromLatin1(section.checksum.toHex())),
            QStringLiteral("[Trace]")),
        1);
    // One firmware object has been made since init emptied the log, hence one such line.
    QCOMPARE(LogCapture::count(QStringLiteral("Logger created"), QStringLiteral("[Debug]")), 1);
}

// Two frames lie back to back with different tags, so a load that ignored the offset would report
// ODSP. The version "2x11" must come back byte for byte, with no dot put in place of its third
// character... of its letter.
void tst_ZrqFirmware::readsTheFrameAtItsOffset()
{
    Builder builder;
    const QByteArray first = Builder::frame(builder.section("ODSP", 2, 8));
    const Builder::Section second = builder.section("OPRS", 1, 140, "2x11");

    ZrqFirmware firmware;
    QVERIFY(firmware.load(raw(first + Builder::frame(second)), first.size()));
    QCOMPARE(firmware.targetDev(), QStringLiteral("OPRS"));
    QCOMPARE(firmware.fwVersion().byteArray(), QByteArray("2x11"));
    QCOMPARE(firmware.blocks().value(0).byteArray(), second.blocks.at(0).payload);
}

void tst_ZrqFirmware::crcMismatchIsLoggedAtTraceAndTheSectionReadOn()
{
    // A section whose CRC has its top bit set: both values must be logged unsigned.
    Builder builder;
    Builder::Section section;
    QByteArray sectionBytes;
    // Draws new sections until one has a CRC of at least 2^31; about half of all CRC values are,
    // so a few rounds do. This relies on the builder giving different bytes at each call.
    do {
        section = builder.section("ODSP", 2, 32);
        sectionBytes = Builder::sectionBytes(section);
    } while (Builder::crc32(sectionBytes) < 0x80000000u);

    // 4275878552 unsigned; printed as a signed number it would read -19088744, and the log line
    // expected below would not be found.
    const quint32 stored = 0xFEDCBA98u;
    ZrqFirmware firmware;
    QVERIFY(firmware.load(raw(Builder::frame(sectionBytes, sectionBytes.size(), stored)), 0));
    QVERIFY(firmware.isValid());
    // The getter gives the CRC stored in the file, not the computed one, even when the two differ.
    QCOMPARE(firmware.crc(), stored);

    QVERIFY(LogCapture::sync());
    const QString line = QStringLiteral("Error parsing file, bad crc (computed[%1] != parsed[%2])")
                             .arg(Builder::crc32(sectionBytes))
                             .arg(stored);
    QCOMPARE(LogCapture::count(line, QStringLiteral("[Trace]")), 1);
    // The mismatch is no error to the user of the class: load succeeded, and nothing may be logged
    // at the Error level.
    QCOMPARE(LogCapture::count(QStringLiteral("[ZrqFirmware]"), QStringLiteral("[Error]")), 0);
}

void tst_ZrqFirmware::sectionWithoutBlocksIsValidAndParsedAtOnce()
{
    ZrqFirmware firmware;
    // The header is the whole section. The block size of 512 takes no part in its length, as 24 +
    // 0 x (4 + 512) = 24.
    QVERIFY(firmware.load(raw(Builder::frame(header("OCAB", 512, 0))), 0));
    QVERIFY(firmware.isValid());
    QCOMPARE(firmware.fwSize(), 24);
    QVERIFY(firmware.blocks().isEmpty());
    // There is no block 0 to parse, so this fails, yet the section as a whole still counts as
    // parsed after parseAll.
    QVERIFY(!firmware.parseBlock(0));
    firmware.parseAll();
    QVERIFY(firmware.allBlocksParsed());
}

void tst_ZrqFirmware::firstBlockWithAnIdentifierWins()
{
    Builder builder;
    Builder::Section section = builder.section("OZRQ", 3, 8);
    // The identifiers are now 0, 1, 1. The third block repeats the second one's and must neither
    // replace it nor be announced.
    section.blocks[2].id = 1;

    ZrqFirmware firmware;
    QSignalSpy parsed(&firmware, &ZrqFirmware::blockParsed);
    QVERIFY(firmware.load(raw(Builder::frame(section)), 0));
    firmware.parseAll();
    // Complete with two blocks in the map although the header declares three: completeness can't
    // be told by comparing blocks().size() with blockCount().
    QVERIFY(firmware.allBlocksParsed());
    QCOMPARE(firmware.blocks().size(), 2);
    QCOMPARE(firmware.blocks().value(1).byteArray(), section.blocks.at(1).payload);
    QCOMPARE(parsed.count(), 2);
}

void tst_ZrqFirmware::hostileFramesAreReadWithinTheirBounds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("parsedBlocks"); // after parseAll
    QTest::addColumn<QString>("errorLine");

    const QString bad = QStringLiteral("Error parsing file, bad file");
    const QString shorter
        = QStringLiteral("Error parsing file, firmware data length less than declared");
    // A well-formed section of 24 + 1 x (4 + 4) = 32 bytes, so the rows that use it fail only for
    // their offset or their cut.
    const QByteArray good = Builder::frame(header("ODSP", 4, 1) + QByteArray(8, '\1'));

    // Too few bytes are left even for a 32-bit length. This row and the next expect no error line,
    // which the empty last column stands for.
    QTest::newRow("3 bytes after the offset") << good << good.size() - 3 << false << 0 << QString();
    QTest::newRow("negative offset") << good << -1 << false << 0 << QString();
    QTest::newRow("length 0") << Builder::frame(QByteArray(16, '\0'), 0, 0) << 0 << false << 0
                              << bad;
    QTest::newRow("length of 2^31 reads as 0")
        << Builder::frame(QByteArray(16, '\0'), 0x80000000u, 0) << 0 << false << 0 << bad;
    // The frame is intact but for its last byte, so it runs one byte past the end of the file.
    QTest::newRow("frame one byte too long")
        << good.left(good.size() - 1) << 0 << false << 0 << bad;
    // The size is given explicitly because the bytes contain zeros, at the first of which the
    // literal would otherwise end.
    QTest::newRow("section of 10 bytes")
        << Builder::frame(QByteArray("OZRQ\0\0\0\0\0\1", 10)) << 0 << false << 0 << shorter;
    // One byte short of the 24-byte header, the closest a section can come without having one.
    QTest::newRow("section of 23 bytes")
        << Builder::frame(header("OZRQ", 0, 0).left(23)) << 0 << false << 0 << shorter;
    // More or larger blocks than the device takes: refused before any block is looked at.
    const QString beyondDevice = QStringLiteral("the device takes at most 256 of 512");
    QTest::newRow("block count 2^32 - 1")
        << Builder::frame(header("OZRQ", 4, 0xFFFFFFFFu) + QByteArray(8, '\1')) << 0 << false << 0
        << beyondDevice;
    // (N mod 65536) x B + 4N + 24 = 36 in 32 bits, 2^32 + 36 in truth.
    QTest::newRow("declared size wraps in 32 bits")
        << Builder::frame(header("OZRQ", 8, 0x40000001u) + QByteArray(12, '\1')) << 0 << false << 0
        << beyondDevice;
    QByteArray ids;
    for (quint32 id = 0; id < 65536; ++id)
        ids.append(Builder::bigEndian(id));
    // The step from block to block, 4 + 0xFFFFFFFC, is 2^32 and so 0 in 32 bits: every block would
    // seem to start at the same place. The low 16 bits of the count are 0 as well, which leaves 4
    // x 65536 + 24 bytes, just the length of this section, so a size check in that arithmetic
    // would let it pass.
    QTest::newRow("block stride wraps in 32 bits")
        << Builder::frame(header("OZRQ", 0xFFFFFFFCu, 65536) + ids) << 0 << false << 0
        << beyondDevice;
    // The count and the identifiers are those of the row above, so the truncated size matches here
    // too; the block size no longer fits a signed 32-bit integer.
    QTest::newRow("block size of 2^31")
        << Builder::frame(header("OZRQ", 0x80000000u, 65536) + ids) << 0 << false << 0
        << beyondDevice;
    // 65537 blocks of 4 bytes, declared as 4 + 4 x 65537 bytes: the low 16 bits of the count
    // match the section's length.
    QByteArray blocks;
    // 32769 x 8 = 262152 bytes, which is 4 + 4 x 65537.
    for (quint32 id = 0; id < 32769; ++id)
        blocks.append(Builder::bigEndian(id) + QByteArray(4, '\1'));
    QTest::newRow("65537 blocks") << Builder::frame(header("OZRQ", 4, 65537) + blocks) << 0
                                  << false << 0 << beyondDevice;
    // One byte over the limit of 512. The 517 bytes are the identifier and the full payload, so
    // the lengths agree and only the limit can refuse it.
    QTest::newRow("513-byte blocks") << Builder::frame(header("OZRQ", 513, 1) + QByteArray(517, '\1'))
                                     << 0 << false << 0 << beyondDevice;
    // Blocks that do not fill the section exactly: a byte more or less than declared.
    QByteArray twoBlocks = Builder::bigEndian(0) + QByteArray(4, '\1') + Builder::bigEndian(1)
        + QByteArray(4, '\1');
    // 41 bytes where 24 + 2 x 8 = 40 are declared. The surplus gets the same error line as the
    // missing byte of the next row.
    QTest::newRow("a byte past the last block")
        << Builder::frame(header("OZRQ", 4, 2) + twoBlocks + QByteArray(1, '\0')) << 0 << false
        << 0 << shorter;
    QTest::newRow("last block a byte short")
        << Builder::frame(header("OZRQ", 4, 2) + twoBlocks.left(15)) << 0 << false << 0
        << shorter;
}

void tst_ZrqFirmware::hostileFramesAreReadWithinTheirBounds()
{
    QFETCH(QByteArray, file);
    QFETCH(int, offset);
    QFETCH(bool, valid);
    QFETCH(int, parsedBlocks);
    QFETCH(QString, errorLine);

    ZrqFirmware firmware;
    QCOMPARE(firmware.load(raw(file), offset), valid);
    QCOMPARE(firmware.isValid(), valid);
    // Called on a refused section on purpose: it must add no block and must not make the section
    // count as parsed, unlike the valid section with no blocks.
    firmware.parseAll();
    QVERIFY(!firmware.allBlocksParsed());
    QCOMPARE(firmware.blocks().size(), parsedBlocks);

    QVERIFY(LogCapture::sync());
    // An expected line must appear exactly once; a row without one must log no error of this class
    // at all.
    if (!errorLine.isEmpty())
        QCOMPARE(LogCapture::count(errorLine, QStringLiteral("[Error]")), 1);
    else
        QCOMPARE(LogCapture::count(QStringLiteral("[ZrqFirmware]"), QStringLiteral("[Error]")), 0);
}

void tst_ZrqFirmware::everyCutOfAFrameIsRefused()
{
    Builder builder;
    const QByteArray frame = Builder::frame(builder.preset("AB1", "PASS", 2, 140));
    // Fewer log records for the loop.
    QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Warning);
    // A failed QVERIFY returns from the function at once, so the level is restored by a guard.
    // Other cases count Trace and Debug lines and would miss them if it stayed at Warning.
    const auto restoreLevel = qScopeGuard(
        [] { QLogger::QLoggerManager::getInstance()->overwriteLogLevel(QLogger::Trace); });
    // Covers every length from the empty file to one byte short of the frame. Each round has its
    // own object, so nothing is carried over from the cut before, and a failure prints the length
    // it happened at.
    for (int length = 0; length < frame.size(); ++length) {
        ZrqFirmware firmware;
        QVERIFY2(!firmware.load(raw(frame.left(length)), 0), qPrintable(QString::number(length)));
        QVERIFY(!firmware.isValid());
    }
}

// The cases need no window system, so a core application is enough. The include after it brings in
// the meta-object code of the class, which is declared in this source file.
QTEST_GUILESS_MAIN(tst_ZrqFirmware)
#include "tst_zrqfirmware.moc"
