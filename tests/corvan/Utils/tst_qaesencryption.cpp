/*
 * Runs an AES class against published vectors and against its own rules for padding, vectors, keys
 * and refusals. Most checks are table driven: a slot ending in _data adds named rows, and Qt Test
 * then calls the slot of the same name once per row, where QFETCH reads the columns by name. The
 * expected bytes come from the constants at the top or stand in the rows as hex text. Test slots
 * share nothing but those constants, so each builds its own cipher object or uses the static
 * functions and can run alone.
 */
#include "QAESEncryption.h"

#include <QtTest>

// The enums become table columns, and Qt Test stores column values by meta type. The macro
// specialises a Qt template, so it has to stand at global scope and ahead of the addColumn and
// QFETCH calls that use these types.
Q_DECLARE_METATYPE(QAESEncryption::Aes)
Q_DECLARE_METATYPE(QAESEncryption::Mode)
Q_DECLARE_METATYPE(QAESEncryption::Padding)

namespace {

// Two digits give one byte, so bytes of value zero can be written without ending the C string.
// fromHex skips characters that are not hex digits instead of failing, so a typing error in a
// vector shows up as a shorter or shifted array and a failed comparison.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// NIST SP 800-38A, appendix F: one plain text, one vector, one key per key size.
const QByteArray kSpPlain = hex("6bc1bee22e409f96e93d7e117393172a"
                                "ae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52ef"
                                "f69f2445df4f9b17ad2b417be66c3710");
// Sixteen bytes, the one vector length that CBC, CFB and OFB accept. ECB tests may pass it as
// well, since that mode ignores it.
const QByteArray kSpIv = hex("000102030405060708090a0b0c0d0e0f");
// The key lengths have to match the level they are used with: 16 bytes here, 24 for kSpKey192 and
// 32 for kSpKey256. A key of another length makes the class return an empty array.
const QByteArray kSpKey128 = hex("2b7e151628aed2a6abf7158809cf4f3c");
const QByteArray kSpKey192 = hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
const QByteArray kSpKey256 = hex("603deb1015ca71be2b73aef0857d7781"
                                 "1f352c073b6108d72d9810a30914dff4");

// Gives a fixed key of the exact length each level requires, for tests that need a valid key but
// compare with no published result. AES_128 takes the default branch, so a new level added to the
// enum would get 16 bytes until it has a case of its own.
QByteArray keyFor(QAESEncryption::Aes level)
{
    switch (level) {
    case QAESEncryption::AES_192:
        return QByteArray(24, '\x5a');
    case QAESEncryption::AES_256:
        return QByteArray(32, '\x3c');
    default:
        return QByteArray(16, '\x11');
    }
}

} // namespace

// Qt Test finds the private slots through the meta object, so a test needs no registration beyond
// being declared there. A failed QCOMPARE or QVERIFY returns from the slot at once, which skips
// the remaining checks of that row only.
class TestQAESEncryption : public QObject
{
    Q_OBJECT

private slots:
    // The key is the byte sequence 00, 01, 02 and so on, cut at 16, 24 or 32 bytes. Values
    // streamed into a row must follow the order and the types of the addColumn calls.
    void fipsAppendixCSingleBlock_data()
    {
        QTest::addColumn<QAESEncryption::Aes>("level");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("cipherText");

        QTest::newRow("AES-128") << QAESEncryption::AES_128
                                 << hex("000102030405060708090a0b0c0d0e0f")
                                 << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
        QTest::newRow("AES-192") << QAESEncryption::AES_192
                                 << hex("000102030405060708090a0b0c0d0e0f1011121314151617")
                                 << hex("dda97ca4864cdfe06eaf70a0ec0d7191");
        QTest::newRow("AES-256")
            << QAESEncryption::AES_256
            << hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f")
            << hex("8ea2b7ca516745bfeafc49904b496089");
    }

    // The text is exactly one block, so ZERO padding leaves it at 16 bytes and the whole cipher
    // text can be compared. No vector is passed, because ECB uses none. Comparing toHex() keeps a
    // failure message readable.
    void fipsAppendixCSingleBlock()
    {
        QFETCH(QAESEncryption::Aes, level);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, cipherText);
        const QByteArray plain = hex("00112233445566778899aabbccddeeff");

        QAESEncryption aes(level, QAESEncryption::ECB, QAESEncryption::ZERO);
        QCOMPARE(aes.encode(plain, key).toHex(), cipherText.toHex());
        QCOMPARE(aes.decode(cipherText, key).toHex(), plain.toHex());
    }

    // Takes the same cipher through the static Crypt, which gets level, mode and padding as
    // arguments instead of from a constructor. The empty vector is allowed because the mode is
    // ECB.
    void fipsAppendixBExample()
    {
        const QByteArray cipherText = QAESEncryption::Crypt(QAESEncryption::AES_128,
            QAESEncryption::ECB, hex("3243f6a8885a308d313198a2e0370734"), kSpKey128, QByteArray(),
            QAESEncryption::ZERO);
        QCOMPARE(cipherText.toHex(), QByteArray("3925841d02dc09fbdc118597196a0b32"));
    }

    // The schedule holds one 16-byte round key per round plus an initial one: 16 * 11 = 176 for
    // ten rounds, 16 * 13 = 208 for twelve and 16 * 15 = 240 for fourteen.
    void keyExpansionMatchesFipsAppendixA_data()
    {
        QTest::addColumn<QAESEncryption::Aes>("level");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("lastWords");

        QTest::newRow("AES-128") << QAESEncryption::AES_128 << kSpKey128 << 176
                                 << hex("d014f9a8c9ee2589e13f0cc8b6630ca6");
        QTest::newRow("AES-192") << QAESEncryption::AES_192 << kSpKey192 << 208
                                 << hex("e98ba06f448c773c8ecc720401002202");
        QTest::newRow("AES-256") << QAESEncryption::AES_256 << kSpKey256 << 240
                                 << hex("fe4890d1e6188d0b046df344706c631e");
    }

    // Looks at both ends of the schedule. It has to begin with the key itself, and since each
    // later word is derived from earlier ones, a mistake in the middle would carry through to the
    // last 16 bytes.
    void keyExpansionMatchesFipsAppendixA()
    {
        QFETCH(QAESEncryption::Aes, level);
        QFETCH(QByteArray, key);
        QFETCH(int, length);
        QFETCH(QByteArray, lastWords);

        const QByteArray expanded = QAESEncryption::ExpandKey(level, QAESEncryption::ECB, key);
        QCOMPARE(expanded.size(), length);
        QCOMPARE(expanded.left(key.size()), key);
        QCOMPARE(expanded.right(16).toHex(), lastWords.toHex());
    }

    // For each key size the CFB and OFB rows share their first 16 bytes, since both modes XOR the
    // first plain block with the encrypted vector. They part from the second block on, where CFB
    // feeds back cipher text and OFB feeds back key stream, so only the later blocks tell the two
    // apart.
    void nistSp80038aVectors_data()
    {
        QTest::addColumn<QAESEncryption::Aes>("level");
        QTest::addColumn<QAESEncryption::Mode>("mode");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("cipherText");

        QTest::newRow("ECB-AES128") << QAESEncryption::AES_128 << QAESEncryption::ECB << kSpKey128
                                    << hex("3ad77bb40d7a3660a89ecaf32466ef97"
                                           "f5d3d58503b9699de785895a96fdbaaf"
                                           "43b1cd7f598ece23881b00e3ed030688"
                                           "7b0c785e27e8ad3f8223207104725dd4");
        QTest::newRow("ECB-AES192") << QAESEncryption::AES_192 << QAESEncryption::ECB << kSpKey192
                                    << hex("bd334f1d6e45f25ff712a214571fa5cc"
                                           "974104846d0ad3ad7734ecb3ecee4eef"
                                           "ef7afd2270e2e60adce0ba2face6444e"
                                           "9a4b41ba738d6c72fb16691603c18e0e");
        QTest::newRow("ECB-AES256") << QAESEncryption::AES_256 << QAESEncryption::ECB << kSpKey256
                                    << hex("f3eed1bdb5d2a03c064b5a7e3db181f8"
                                           "591ccb10d410ed26dc5ba74a31362870"
                                           "b6ed21b99ca6f4f9f153e7b1beafed1d"
                                           "23304b7a39f9f3ff067d8d8f9e24ecc7");
        QTest::newRow("CBC-AES128") << QAESEncryption::AES_128 << QAESEncryption::CBC << kSpKey128
                                    << hex("7649abac8119b246cee98e9b12e9197d"
                                           "5086cb9b507219ee95db113a917678b2"
                                           "73bed6b8e3c1743b7116e69e22229516"
                                           "3ff1caa1681fac09120eca307586e1a7");
        QTest::newRow("CBC-AES192") << QAESEncryption::AES_192 << QAESEncryption::CBC << kSpKey192
                                    << hex("4f021db243bc633d7178183a9fa071e8"
                                           "b4d9ada9ad7dedf4e5e738763f69145a"
                                           "571b242012fb7ae07fa9baac3df102e0"
                                           "08b0e27988598881d920a9e64f5615cd");
        QTest::newRow("CBC-AES256") << QAESEncryption::AES_256 << QAESEncryption::CBC << kSpKey256
                                    << hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"
                                           "9cfc4e967edb808d679f777bc6702c7d"
                                           "39f23369a9d9bacfa530e26304231461"
                                           "b2eb05e2c39be9fcda6c19078c6a9d1b");
        QTest::newRow("CFB128-AES128")
            << QAESEncryption::AES_128 << QAESEncryption::CFB << kSpKey128
            << hex("3b3fd92eb72dad20333449f8e83cfb4a"
                   "c8a64537a0b3a93fcde3cdad9f1ce58b"
                   "26751f67a3cbb140b1808cf187a4f4df"
                   "c04b05357c5d1c0eeac4c66f9ff7f2e6");
        QTest::newRow("CFB128-AES192")
            << QAESEncryption::AES_192 << QAESEncryption::CFB << kSpKey192
            << hex("cdc80d6fddf18cab34c25909c99a4174"
                   "67ce7f7f81173621961a2b70171d3d7a"
                   "2e1e8a1dd59b88b1c8e60fed1efac4c9"
                   "c05f9f9ca9834fa042ae8fba584b09ff");
        QTest::newRow("CFB128-AES256")
            << QAESEncryption::AES_256 << QAESEncryption::CFB << kSpKey256
            << hex("dc7e84bfda79164b7ecd8486985d3860"
                   "39ffed143b28b1c832113c6331e5407b"
                   "df10132415e54b92a13ed0a8267ae2f9"
                   "75a385741ab9cef82031623d55b1e471");
        QTest::newRow("OFB-AES128") << QAESEncryption::AES_128 << QAESEncryption::OFB << kSpKey128
                                    << hex("3b3fd92eb72dad20333449f8e83cfb4a"
                                           "7789508d16918f03f53c52dac54ed825"
                                           "9740051e9c5fecf64344f7a82260edcc"
                                           "304c6528f659c77866a510d9c1d6ae5e");
        QTest::newRow("OFB-AES192") << QAESEncryption::AES_192 << QAESEncryption::OFB << kSpKey192
                                    << hex("cdc80d6fddf18cab34c25909c99a4174"
                                           "fcc28b8d4c63837c09e81700c1100401"
                                           "8d9a9aeac0f6596f559c6d4daf59a5f2"
                                           "6d9f200857ca6c3e9cac524bd9acc92a");
        QTest::newRow("OFB-AES256") << QAESEncryption::AES_256 << QAESEncryption::OFB << kSpKey256
                                    << hex("dc7e84bfda79164b7ecd8486985d3860"
                                           "4febdc6740d20b3ac88f6ad82a4fb08d"
                                           "71ab47a086e86eedf39d1c5bba97c408"
                                           "0126141d67f37be8538f5a8be740e484");
    }

    // Runs each vector in both directions, through an object and through the static functions,
    // which must agree. The vector is passed for the ECB rows too, where it must have no effect.
    void nistSp80038aVectors()
    {
        QFETCH(QAESEncryption::Aes, level);
        QFETCH(QAESEncryption::Mode, mode);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, cipherText);

        // Four whole blocks: ZERO padding adds nothing.
        QAESEncryption aes(level, mode, QAESEncryption::ZERO);
        QCOMPARE(aes.encode(kSpPlain, key, kSpIv).toHex(), cipherText.toHex());
        QCOMPARE(aes.decode(cipherText, key, kSpIv).toHex(), kSpPlain.toHex());
        // The object keeps nothing between calls.
        QCOMPARE(aes.encode(kSpPlain, key, kSpIv).toHex(), cipherText.toHex());
        // The static calls receive the same settings as the object above, so a difference here
        // points at how they pass their arguments on, not at the cipher.
        QCOMPARE(QAESEncryption::Crypt(level, mode, kSpPlain, key, kSpIv, QAESEncryption::ZERO),
            cipherText);
        QCOMPARE(QAESEncryption::Decrypt(level, mode, cipherText, key, kSpIv, QAESEncryption::ZERO),
            kSpPlain);
    }

    // Both texts are the first 26 bytes of the AES-128 vectors for their mode: one whole block and
    // 10 bytes of the second.
    void streamModesDecodeAShortLastBlockOverItsLength_data()
    {
        QTest::addColumn<QAESEncryption::Mode>("mode");
        QTest::addColumn<QByteArray>("cipherText");

        QTest::newRow("CFB") << QAESEncryption::CFB
                             << hex("3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3");
        QTest::newRow("OFB") << QAESEncryption::OFB
                             << hex("3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c");
    }

    // CFB and OFB only XOR the text with a key stream, so a last block of 10 bytes can be decoded
    // and the result must be 26 bytes long, not 32. Only decoding is tested, because encode pads
    // to whole blocks in these modes too and would not produce such a length.
    void streamModesDecodeAShortLastBlockOverItsLength()
    {
        QFETCH(QAESEncryption::Mode, mode);
        QFETCH(QByteArray, cipherText);
        const QByteArray plain = QAESEncryption::Decrypt(
            QAESEncryption::AES_128, mode, cipherText, kSpKey128, kSpIv, QAESEncryption::ZERO);
        QCOMPARE(plain.toHex(), kSpPlain.left(cipherText.size()).toHex());
    }

    // A text of n bytes lacks 16 - n % 16 bytes to the next border. For 21 bytes that is 16 - 5 =
    // 11, so PKCS7 adds eleven bytes of value 0x0b. At a border PKCS7 still adds a whole block of
    // 0x10, while ISO and ZERO add nothing.
    void paddingLengths_data()
    {
        QTest::addColumn<QAESEncryption::Padding>("padding");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<QByteArray>("expectedPadding");

        QTest::newRow("PKCS7 16") << QAESEncryption::PKCS7 << 16 << QByteArray(16, '\x10');
        QTest::newRow("PKCS7 15") << QAESEncryption::PKCS7 << 15 << hex("01");
        QTest::newRow("PKCS7 0") << QAESEncryption::PKCS7 << 0 << QByteArray(16, '\x10');
        QTest::newRow("PKCS7 21") << QAESEncryption::PKCS7 << 21 << QByteArray(11, '\x0b');
        QTest::newRow("ISO 16") << QAESEncryption::ISO << 16 << QByteArray();
        // Six bytes are missing: the marker 0x80 and then five zeros. With 31 bytes, as in the
        // next row, only the marker fits.
        QTest::newRow("ISO 10") << QAESEncryption::ISO << 10 << hex("800000000000");
        QTest::newRow("ISO 31") << QAESEncryption::ISO << 31 << hex("80");
        QTest::newRow("ZERO 10") << QAESEncryption::ZERO << 10 << QByteArray(6, '\0');
        QTest::newRow("ZERO 32") << QAESEncryption::ZERO << 32 << QByteArray();
        // A number outside the enum must act like ZERO when padding is added: 13 + 3 = 16 bytes.
        QTest::newRow("unknown scheme pads with zeros")
            << QAESEncryption::Padding(7) << 13 << QByteArray(3, '\0');
    }

    // The padding becomes visible because decode returns it along with the text; taking it off is
    // a separate call. ECB is used so that no vector is needed.
    void paddingLengths()
    {
        QFETCH(QAESEncryption::Padding, padding);
        QFETCH(int, textLength);
        QFETCH(QByteArray, expectedPadding);

        const QByteArray text(textLength, 'p');
        QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::ECB, padding);
        const QByteArray cipherText = aes.encode(text, kSpKey128);
        QCOMPARE(cipherText.size(), textLength + expectedPadding.size());
        QCOMPARE(aes.decode(cipherText, kSpKey128).toHex(), (text + expectedPadding).toHex());
    }

    // The inputs need not be whole blocks, since removal looks only at the end of the array. Where
    // the end does not fit the scheme, the text has to come back unchanged instead of being cut or
    // emptied.
    void removePadding_data()
    {
        QTest::addColumn<QAESEncryption::Padding>("padding");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("empty") << QAESEncryption::PKCS7 << QByteArray() << QByteArray();
        QTest::newRow("PKCS7 three")
            << QAESEncryption::PKCS7 << hex("aabbcc030303") << hex("aabbcc");
        // This is what encoding an empty text leaves after decoding: the count 16 equals the
        // length, so everything is removed.
        QTest::newRow("PKCS7 whole block")
            << QAESEncryption::PKCS7 << QByteArray(16, '\x10') << QByteArray();
        QTest::newRow("PKCS7 zero removes nothing")
            << QAESEncryption::PKCS7 << hex("aabb00") << hex("aabb00");
        // 0x80 is -128 as a signed char and 128 as an unsigned one. Neither is a usable count for
        // a text of three bytes, so nothing may be cut.
        QTest::newRow("PKCS7 negative removes nothing")
            << QAESEncryption::PKCS7 << hex("aabb80") << hex("aabb80");
        // The last byte asks for five bytes to be removed from a text of two.
        QTest::newRow("PKCS7 above length removes nothing")
            << QAESEncryption::PKCS7 << hex("aa05") << hex("aa05");
        // The three zeros at the end are passed over, then the 0x80 before them is dropped as
        // well, which leaves 12 of the 16 bytes.
        QTest::newRow("ISO block end")
            << QAESEncryption::ISO << hex("00112233445566778899aabb80000000")
            << hex("00112233445566778899aabb");
        QTest::newRow("ISO 80 last") << QAESEncryption::ISO << hex("aa80") << hex("aa");
        // Zeros alone are no ISO padding: the byte before them is 0x7f and not the marker, so the
        // zeros stay too.
        QTest::newRow("ISO no marker") << QAESEncryption::ISO << hex("aa7f0000") << hex("aa7f0000");
        QTest::newRow("ISO all zero") << QAESEncryption::ISO << hex("000000") << hex("000000");
        // Only the run of zeros at the end goes; the zero between aa and bb is kept. ZERO cannot
        // tell padding from text that itself ends in zeros, as the next row shows by removing
        // everything.
        QTest::newRow("ZERO trailing zeros")
            << QAESEncryption::ZERO << hex("aa00bb0000") << hex("aa00bb");
        QTest::newRow("ZERO all zero") << QAESEncryption::ZERO << hex("00000000") << QByteArray();
        // Removal with an unknown scheme leaves even trailing bytes that look like padding,
        // although adding with an unknown scheme pads with zeros.
        QTest::newRow("unknown scheme")
            << QAESEncryption::Padding(5) << hex("aa000101") << hex("aa000101");
    }

    // The static function takes the scheme as an argument and the member uses the one given to the
    // constructor. Both must give the same result for each row.
    void removePadding()
    {
        QFETCH(QAESEncryption::Padding, padding);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(QAESEncryption::RemovePadding(text, padding).toHex(), expected.toHex());
        QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::ECB, padding);
        QCOMPARE(aes.removePadding(text).toHex(), expected.toHex());
    }

    // Lengths just below and above 16 catch a check that only tests for a minimum or a maximum.
    void vectorMustBe16BytesOutsideEcb_data()
    {
        QTest::addColumn<QAESEncryption::Mode>("mode");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<bool>("accepted");

        // Row names start with the number of the mode, which keeps them distinct across the three
        // modes. A null and an empty QByteArray are different values in Qt, yet both have length
        // zero and must be refused alike.
        for (auto mode : {QAESEncryption::CBC, QAESEncryption::CFB, QAESEncryption::OFB}) {
            const QByteArray name = QByteArray::number(int(mode));
            QTest::newRow(name + " null") << mode << QByteArray() << false;
            QTest::newRow(name + " empty") << mode << QByteArray("") << false;
            QTest::newRow(name + " 15") << mode << QByteArray(15, 'i') << false;
            QTest::newRow(name + " 17") << mode << QByteArray(17, 'i') << false;
            QTest::newRow(name + " 16") << mode << QByteArray(16, 'i') << true;
        }
        QTest::newRow("ECB ignores it") << QAESEncryption::ECB << QByteArray(3, 'i') << true;
        QTest::newRow("ECB null") << QAESEncryption::ECB << QByteArray() << true;
    }

    // A refusal shows as an empty result, so the inputs are chosen to give a non-empty one
    // otherwise. PKCS7 fills the nine characters up to 16 bytes, and decode returns its whole
    // block without judging the padding, so arbitrary bytes serve as cipher text.
    void vectorMustBe16BytesOutsideEcb()
    {
        QFETCH(QAESEncryption::Mode, mode);
        QFETCH(QByteArray, iv);
        QFETCH(bool, accepted);

        QAESEncryption aes(QAESEncryption::AES_128, mode, QAESEncryption::PKCS7);
        const QByteArray cipherText = aes.encode("some text", kSpKey128, iv);
        QCOMPARE(!cipherText.isEmpty(), accepted);
        QCOMPARE(!aes.decode(QByteArray(16, 'c'), kSpKey128, iv).isEmpty(), accepted);
        // Accepting any vector is not enough for ECB: the output must also be the same as with a
        // different one.
        if (mode == QAESEncryption::ECB)
            QCOMPARE(cipherText, aes.encode("some text", kSpKey128, QByteArray(16, 'x')));
    }

    // CBC mixes the previous cipher block into the next plain block, so two equal blocks come out
    // different. ECB encrypts each block by itself, so they come out equal, which also proves that
    // the mode argument is honoured.
    void cbcChainsEqualBlocksEcbDoesNot()
    {
        const QByteArray twoEqualBlocks = QByteArray(16, 'a') + QByteArray(16, 'a');

        const QByteArray cbc = QAESEncryption::Crypt(QAESEncryption::AES_128, QAESEncryption::CBC,
            twoEqualBlocks, kSpKey128, kSpIv, QAESEncryption::ZERO);
        QCOMPARE(cbc.size(), 32);
        QVERIFY(cbc.left(16) != cbc.mid(16));

        const QByteArray ecb = QAESEncryption::Crypt(QAESEncryption::AES_128, QAESEncryption::ECB,
            twoEqualBlocks, kSpKey128, QByteArray(), QAESEncryption::ZERO);
        QCOMPARE(ecb.size(), 32);
        QCOMPARE(ecb.left(16), ecb.mid(16));
    }

    // An empty array is the only sign of refusal, so callers have to test for it. Each call gets
    // one wrong input while the others are valid: for instance the 32 bytes to decode are whole
    // blocks with a proper vector, and only the key is 16 bytes instead of 32.
    void wrongKeyLengthOrBrokenBlocksAreRefused()
    {
        QAESEncryption aes256(QAESEncryption::AES_256, QAESEncryption::CBC, QAESEncryption::PKCS7);
        QVERIFY(aes256.encode("text", kSpKey128, kSpIv).isEmpty());
        QVERIFY(aes256.decode(QByteArray(32, 'c'), kSpKey128, kSpIv).isEmpty());
        QVERIFY(aes256.expandKey(QByteArray(33, 'k')).isEmpty());
        QVERIFY(aes256.expandKey(QByteArray()).isEmpty());

        QAESEncryption ecb(QAESEncryption::AES_128, QAESEncryption::ECB, QAESEncryption::ZERO);
        // ECB and CBC can decode whole blocks only. One byte more than a block and one byte less
        // than two blocks must both give nothing, not a partial result.
        QVERIFY(ecb.decode(QByteArray(17, 'c'), kSpKey128).isEmpty());
        QAESEncryption cbc(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::ZERO);
        QVERIFY(cbc.decode(QByteArray(31, 'c'), kSpKey128, kSpIv).isEmpty());
    }

    void unknownNumbersFallBack()
    {
        // A key size number other than 1 and 2 is AES-128.
        QAESEncryption aes(QAESEncryption::Aes(9), QAESEncryption::ECB, QAESEncryption::ZERO);
        // 176 bytes is the schedule length of AES-128, and the 32 hex digits compared next are the
        // first block of the ECB-AES128 vector.
        QCOMPARE(aes.expandKey(kSpKey128).size(), 176);
        QCOMPARE(aes.encode(kSpPlain, kSpKey128).toHex().left(32),
            QByteArray("3ad77bb40d7a3660a89ecaf32466ef97"));

        // An unknown mode encodes and decodes nothing.
        QAESEncryption badMode(
            QAESEncryption::AES_128, QAESEncryption::Mode(4), QAESEncryption::ZERO);
        // Text, key and vector are all valid here, so the empty result can come only from the mode
        // number.
        QVERIFY(badMode.encode(kSpPlain, kSpKey128, kSpIv).isEmpty());
        QVERIFY(badMode.decode(kSpPlain, kSpKey128, kSpIv).isEmpty());
    }

    // A wrong key of the right length is not reported: decode returns 64 bytes that simply differ
    // from the text. Code that has to notice a wrong key needs a check of its own.
    void wrongKeyDecodesToOtherBytes()
    {
        const QByteArray cipherText = QAESEncryption::Crypt(QAESEncryption::AES_128,
            QAESEncryption::CBC, kSpPlain, kSpKey128, kSpIv, QAESEncryption::ZERO);
        QByteArray otherKey = kSpKey128;
        // Flips the lowest bit of the first byte, 0x2b to 0x2a. Writing through operator[]
        // detaches the implicitly shared copy, so kSpKey128 keeps its value for the other tests.
        otherKey[0] = char(otherKey.at(0) ^ 1);
        const QByteArray plain = QAESEncryption::Decrypt(QAESEncryption::AES_128,
            QAESEncryption::CBC, cipherText, otherKey, kSpIv, QAESEncryption::ZERO);
        QCOMPARE(plain.size(), kSpPlain.size());
        QVERIFY(plain != kSpPlain);
    }

    // Builds each combination of 3 levels, 4 modes and 3 paddings, 36 rows in all. The text beside
    // each enum value serves only to name the row, such as "192 CBC ISO".
    void decodeThenRemovePaddingInvertsEncode_data()
    {
        QTest::addColumn<QAESEncryption::Aes>("level");
        QTest::addColumn<QAESEncryption::Mode>("mode");
        QTest::addColumn<QAESEncryption::Padding>("padding");

        const QList<QPair<QAESEncryption::Aes, const char*>> levels {
            {QAESEncryption::AES_128, "128"}, {QAESEncryption::AES_192, "192"},
            {QAESEncryption::AES_256, "256"}};
        const QList<QPair<QAESEncryption::Mode, const char*>> modes {{QAESEncryption::ECB, "ECB"},
            {QAESEncryption::CBC, "CBC"}, {QAESEncryption::CFB, "CFB"},
            {QAESEncryption::OFB, "OFB"}};
        const QList<QPair<QAESEncryption::Padding, const char*>> paddings {
            {QAESEncryption::ZERO, "ZERO"}, {QAESEncryption::PKCS7, "PKCS7"},
            {QAESEncryption::ISO, "ISO"}};
        for (const auto& level : levels) {
            for (const auto& mode : modes) {
                for (const auto& padding : paddings) {
                    QTest::addRow("%s %s %s", level.second, mode.second, padding.second)
                        << level.first << mode.first << padding.first;
                }
            }
        }
    }

    // Encodes, decodes and unpads with one object for all the lengths of a row, so anything left
    // over from an earlier length would spoil a later one.
    void decodeThenRemovePaddingInvertsEncode()
    {
        QFETCH(QAESEncryption::Aes, level);
        QFETCH(QAESEncryption::Mode, mode);
        QFETCH(QAESEncryption::Padding, padding);

        const QByteArray key = keyFor(level);
        QAESEncryption aes(level, mode, padding);
        // Texts end in a byte other than 0x00 and 0x80, so that ZERO and ISO can be undone.
        for (int length : {1, 10, 15, 16, 17, 31, 32, 33, 100}) {
            QByteArray text(length, '\0');
            // Fills the text with bytes that vary by position and length: for length 10 they begin
            // 10, 47, 84. As 37 is odd, no value repeats within these lengths, so swapped or
            // repeated blocks would be noticed.
            for (int i = 0; i < length; ++i)
                text[i] = char((i * 37 + length) & 0xFF);
            // At length 16 ISO and ZERO add nothing, and removal then looks at the text's own last
            // byte. A 0x80 or 0x00 there would be cut off as padding.
            text[length - 1] = 'z';

            const QByteArray cipherText = aes.encode(text, key, kSpIv);
            QCOMPARE(cipherText.size() % 16, 0);
            QVERIFY(cipherText.size() >= length);
            // Catches output that still carries the plain text. Shorter texts are left out,
            // because a single byte could match by chance.
            if (length >= 8)
                QVERIFY(!cipherText.startsWith(text.left(8)));

            const QByteArray decoded = aes.decode(cipherText, key, kSpIv);
            // decode keeps the padding, so its result is as long as the cipher text until
            // removePadding is called.
            QCOMPARE(decoded.size(), cipherText.size());
            QCOMPARE(aes.removePadding(decoded).toHex(), text.toHex());
        }
    }

    // With no text the padding is still a full block, so the cipher text is 16 bytes and not
    // empty. That keeps a valid empty message apart from a refusal, which is an empty array.
    void emptyTextWithPkcs7IsOneWholePaddingBlock()
    {
        QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
        const QByteArray cipherText = aes.encode(QByteArray(), kSpKey128, kSpIv);
        QCOMPARE(cipherText.size(), 16);
        QCOMPARE(aes.removePadding(aes.decode(cipherText, kSpKey128, kSpIv)), QByteArray());
    }

    // Four threads make 50 calls each with the same input, and each result must equal the one
    // computed beforehand on the test's own thread. State shared between calls could show up as a
    // differing result.
    void staticFunctionsRunOnAnyThread()
    {
        QVector<QThread*> threads;
        QAtomicInt mismatches;
        const QByteArray expected = QAESEncryption::Crypt(QAESEncryption::AES_256,
            QAESEncryption::CBC, kSpPlain, kSpKey256, kSpIv, QAESEncryption::ZERO);
        for (int t = 0; t < 4; ++t) {
            // The lambda captures the counter and the expected bytes by reference, so both must
            // outlive the threads. Workers only count mismatches in an atomic, and the verdict is
            // left to the test's own thread, where a failed check can end the slot.
            threads << QThread::create([&]() {
                for (int i = 0; i < 50; ++i) {
                    if (QAESEncryption::Crypt(QAESEncryption::AES_256, QAESEncryption::CBC,
                            kSpPlain, kSpKey256, kSpIv, QAESEncryption::ZERO)
                        != expected)
                        mismatches.ref();
                }
            });
            threads.last()->start();
        }
        // QThread::create leaves the object to the caller, and a QThread must not be deleted while
        // it is running, so the wait comes before the delete.
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        QCOMPARE(mismatches.loadRelaxed(), 0);
    }
};

// Supplies a main() with a QCoreApplication, so the test runs without a display. The .moc include
// has to follow the class, because a class with Q_OBJECT defined in a .cpp file needs its
// generated code compiled into the same file.
QTEST_GUILESS_MAIN(TestQAESEncryption)
#include "tst_qaesencryption.moc"
