/*
 * Encrypts and decrypts byte arrays with AES, using substitution tables computed at compile time.
 * encode and decode first check the vector and mode and expand the key, then walk the text in
 * 16-byte blocks and combine each block with its neighbours as the mode requires. The block
 * transforms work in place through m_state, which is set only while cipher or invCipher runs, so
 * they must not be called outside those two. Padding is added by encode but taken off only by a
 * separate call.
 */
#include "QAESEncryption.h"

#include <array>

namespace {

// The S-box of the cipher is the multiplicative inverse in GF(2^8) followed by the affine map
// b ^ rotl(b, 1..4) ^ 0x63; built at compile time so that no table can be mistyped.
constexpr quint8 gfMultiply(quint8 a, quint8 b)
{
    quint8 product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = quint8((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
        b >>= 1;
    }
    return product;
}

constexpr quint8 gfInverse(quint8 a)
{
    // Zero has no inverse and maps to itself, so entry 0 of the S-box is just the constant 0x63.
    if (a == 0)
        return 0;
    // a^254 = a^-1 in GF(2^8).
    quint8 result = 1;
    quint8 base = a;
    int exponent = 254;
    // Square and multiply: 254 is 11111110 in binary, so every square of a except a itself goes
    // into the result.
    while (exponent) {
        if (exponent & 1)
            result = gfMultiply(result, base);
        base = gfMultiply(base, base);
        exponent >>= 1;
    }
    return result;
}

constexpr quint8 rotateLeft(quint8 b, int n)
{
    // The shift works on an int, and the cast drops what passes bit 7: 0x81 turned by 1 gives
    // 0x103, kept as 0x03.
    return quint8((b << n) | (b >> (8 - n)));
}

constexpr std::array<quint8, 256> makeSBox()
{
    std::array<quint8, 256> box {};
    for (int i = 0; i < 256; ++i) {
        const quint8 b = gfInverse(quint8(i));
        box[std::size_t(i)] = quint8(
            b ^ rotateLeft(b, 1) ^ rotateLeft(b, 2) ^ rotateLeft(b, 3) ^ rotateLeft(b, 4) ^ 0x63);
    }
    return box;
}

constexpr std::array<quint8, 256> makeInverseSBox(const std::array<quint8, 256>& box)
{
    std::array<quint8, 256> inverse {};
    // The S-box holds each byte value exactly once, so this fills every entry of the inverse.
    for (int i = 0; i < 256; ++i)
        inverse[box[std::size_t(i)]] = quint8(i);
    return inverse;
}

constexpr std::array<quint8, 256> kSBox = makeSBox();
constexpr std::array<quint8, 256> kInverseSBox = makeInverseSBox(kSBox);

static_assert(kSBox[0x00] == 0x63 && kSBox[0x53] == 0xed && kSBox[0xff] == 0x16,
    "S-box differs from FIPS-197");

// Doubles x in GF(2^8) without a branch: the top bit, as 0 or 1, selects whether 0x1b is applied.
// 0x80 gives 0x1b.
constexpr quint8 xtime(quint8 x)
{
    return quint8((x << 1) ^ (((x >> 7) & 1) * 0x1b));
}

quint8 at(const QByteArray& bytes, int index)
{
    return quint8(bytes.at(index));
}

} // namespace

// The key size fixes the key words, key bytes and rounds together; expandKey and the round loops
// rely on the three agreeing. A level outside the enumeration falls back to AES-128. The mode is
// not checked until checkedExpandKey.
QAESEncryption::QAESEncryption(Aes level, Mode mode, Padding padding)
    : m_level(level), m_mode(mode), m_padding(padding)
{
    switch (level) {
    case AES_192:
        m_nk = 6;
        m_keyLen = 24;
        m_nr = 12;
        break;
    case AES_256:
        m_nk = 8;
        m_keyLen = 32;
        m_nr = 14;
        break;
    default:
        m_level = AES_128;
        m_nk = 4;
        m_keyLen = 16;
        m_nr = 10;
        break;
    }
    std::copy(kSBox.begin(), kSBox.end(), m_sbox);
    std::copy(kInverseSBox.begin(), kInverseSBox.end(), m_rsbox);
}

QByteArray QAESEncryption::Crypt(Aes level, Mode mode, const QByteArray& rawText,
    const QByteArray& key, const QByteArray& iv, Padding padding)
{
    return QAESEncryption(level, mode, padding).encode(rawText, key, iv);
}

QByteArray QAESEncryption::Decrypt(Aes level, Mode mode, const QByteArray& rawText,
    const QByteArray& key, const QByteArray& iv, Padding padding)
{
    return QAESEncryption(level, mode, padding).decode(rawText, key, iv);
}

QByteArray QAESEncryption::ExpandKey(Aes level, Mode mode, const QByteArray& key)
{
    // The expansion depends on neither mode nor padding, so ZERO is only there to satisfy the
    // constructor.
    return QAESEncryption(level, mode, ZERO).expandKey(key);
}

QByteArray QAESEncryption::RemovePadding(const QByteArray& rawText, Padding padding)
{
    if (rawText.isEmpty())
        return rawText;

    QByteArray text(rawText);
    switch (padding) {
    case ZERO:
        while (!text.isEmpty() && text.at(text.size() - 1) == '\0')
            text.chop(1);
        break;
    case PKCS7: {
        // Read as a signed byte: 0x80 and above count as negative and remove nothing.
        const int count = qint8(text.at(text.size() - 1));
        // A count larger than the text leaves it unchanged instead of cutting past its start.
        if (count > 0 && count <= text.size())
            text.chop(count);
        break;
    }
    case ISO: {
        int last = text.size() - 1;
        while (last >= 0 && text.at(last) == '\0')
            --last;
        // Cuts at the marker, which goes too: 41 42 80 00 00 becomes 41 42. Without a marker
        // before the zeros nothing is removed, zeros included.
        if (last >= 0 && quint8(text.at(last)) == 0x80)
            text.truncate(last);
        break;
    }
    default:
        break;
    }
    return text;
}

QByteArray QAESEncryption::expandKey(const QByteArray& key)
{
    if (key.size() != m_keyLen)
        return QByteArray();

    // One word per state column for each round, plus the key added before the first round: AES-128
    // gives 4 * 11 = 44 words, or 176 bytes.
    const int words = m_nb * (m_nr + 1);
    QByteArray roundKey(words * 4, '\0');
    for (int i = 0; i < m_nk * 4; ++i)
        roundKey[i] = key.at(i);

    quint8 temp[4];
    // Each new word is the word m_nk places back XORed with the previous word, which is
    // transformed first at certain positions. The key itself supplies the first m_nk words.
    for (int i = m_nk; i < words; ++i) {
        for (int k = 0; k < 4; ++k)
            temp[k] = at(roundKey, (i - 1) * 4 + k);

        if (i % m_nk == 0) {
            // RotWord, SubWord and the round constant.
            const quint8 first = temp[0];
            // The index starts at 1: for AES-128, word 4 uses m_rcon[1] = 0x01 and word 40, the
            // last such word, uses m_rcon[10] = 0x36.
            temp[0] = quint8(getSBoxValue(temp[1]) ^ m_rcon[i / m_nk]);
            temp[1] = getSBoxValue(temp[2]);
            temp[2] = getSBoxValue(temp[3]);
            temp[3] = getSBoxValue(first);
        } else if (m_nk > 6 && i % m_nk == 4) {
            // Only 256-bit keys get here, at words 12, 20, 28 and so on: a substitution without
            // rotation or round constant.
            for (quint8& byte : temp)
                byte = getSBoxValue(byte);
        }

        for (int k = 0; k < 4; ++k)
            roundKey[i * 4 + k] = char(at(roundKey, (i - m_nk) * 4 + k) ^ temp[k]);
    }
    return roundKey;
}

// Round 2 uses the 16 bytes from offset 32. XOR undoes itself, so encryption and decryption share
// this step.
void QAESEncryption::addRoundKey(quint8 round, const QByteArray& expKey)
{
    QByteArray& state = *m_state;
    const int offset = round * m_nb * 4;
    for (int i = 0; i < m_blocklen; ++i)
        state[i] = char(at(state, i) ^ at(expKey, offset + i));
}

void QAESEncryption::subBytes()
{
    QByteArray& state = *m_state;
    for (int i = 0; i < m_blocklen; ++i)
        state[i] = char(getSBoxValue(at(state, i)));
}

void QAESEncryption::invSubBytes()
{
    QByteArray& state = *m_state;
    for (int i = 0; i < m_blocklen; ++i)
        state[i] = char(getSBoxInvert(at(state, i)));
}

// The state is kept in column order: byte 4 * column + row. Row r turns left by r.
void QAESEncryption::shiftRows()
{
    // The copy keeps the old bytes, because writing to the state detaches it from the shared data.
    // In row 1, byte 1 takes old byte 5 and byte 13 takes old byte 1.
    const QByteArray old(*m_state);
    QByteArray& state = *m_state;
    for (int row = 1; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            state[4 * column + row] = old.at(4 * ((column + row) % 4) + row);
    }
}

void QAESEncryption::invShiftRows()
{
    const QByteArray old(*m_state);
    QByteArray& state = *m_state;
    // Adding 4 keeps the remainder from going negative: for column 0 and row 3 the source column
    // is 1, so byte 3 takes old byte 7.
    for (int row = 1; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            state[4 * column + row] = old.at(4 * ((column - row + 4) % 4) + row);
    }
}

void QAESEncryption::mixColumns()
{
    QByteArray& state = *m_state;
    for (int column = 0; column < 4; ++column) {
        const int base = 4 * column;
        // All four bytes are read before any is written, since each result needs the whole old
        // column.
        const quint8 a0 = at(state, base);
        const quint8 a1 = at(state, base + 1);
        const quint8 a2 = at(state, base + 2);
        const quint8 a3 = at(state, base + 3);
        const quint8 all = quint8(a0 ^ a1 ^ a2 ^ a3);
        // Equals 2*a0 ^ 3*a1 ^ a2 ^ a3 with a single doubling. The column db 13 53 45 gives 0xdb ^
        // 0xde ^ 0x8b = 0x8e here.
        state[base] = char(a0 ^ all ^ xtime(quint8(a0 ^ a1)));
        state[base + 1] = char(a1 ^ all ^ xtime(quint8(a1 ^ a2)));
        state[base + 2] = char(a2 ^ all ^ xtime(quint8(a2 ^ a3)));
        state[base + 3] = char(a3 ^ all ^ xtime(quint8(a3 ^ a0)));
    }
}

// Multiplies each column by the inverse matrix, whose factors 0e, 0b, 0d and 09 turn one place per
// row. They are not simple doublings, hence the general gfMultiply.
void QAESEncryption::invMixColumns()
{
    QByteArray& state = *m_state;
    for (int column = 0; column < 4; ++column) {
        const int base = 4 * column;
        const quint8 a0 = at(state, base);
        const quint8 a1 = at(state, base + 1);
        const quint8 a2 = at(state, base + 2);
        const quint8 a3 = at(state, base + 3);
        state[base] = char(gfMultiply(a0, 0x0e) ^ gfMultiply(a1, 0x0b) ^ gfMultiply(a2, 0x0d)
            ^ gfMultiply(a3, 0x09));
        state[base + 1] = char(gfMultiply(a0, 0x09) ^ gfMultiply(a1, 0x0e) ^ gfMultiply(a2, 0x0b)
            ^ gfMultiply(a3, 0x0d));
        state[base + 2] = char(gfMultiply(a0, 0x0d) ^ gfMultiply(a1, 0x09) ^ gfMultiply(a2, 0x0e)
            ^ gfMultiply(a3, 0x0b));
        state[base + 3] = char(gfMultiply(a0, 0x0b) ^ gfMultiply(a1, 0x0d) ^ gfMultiply(a2, 0x09)
            ^ gfMultiply(a3, 0x0e));
    }
}

// Encrypts one block with an already expanded key. Input beyond 16 bytes is ignored and shorter
// input is filled with zeros, so the transforms can index a full state.
QByteArray QAESEncryption::cipher(const QByteArray& expKey, const QByteArray& in)
{
    QByteArray output(in.left(m_blocklen));
    if (output.size() < m_blocklen)
        output.append(QByteArray(m_blocklen - output.size(), '\0'));
    m_state = &output;

    addRoundKey(0, expKey);
    for (quint8 round = 1; round < m_nr; ++round) {
        subBytes();
        shiftRows();
        mixColumns();
        addRoundKey(round, expKey);
    }
    // The last round has no column mixing; invCipher relies on this when it starts without
    // invMixColumns.
    subBytes();
    shiftRows();
    addRoundKey(quint8(m_nr), expKey);

    m_state = nullptr;
    return output;
}

// Undoes cipher by applying the round keys from last to first. The key is added before
// invMixColumns because the expanded key is used as it stands; swapping those two steps would need
// transformed round keys.
QByteArray QAESEncryption::invCipher(const QByteArray& expKey, const QByteArray& in)
{
    QByteArray output(in.left(m_blocklen));
    if (output.size() < m_blocklen)
        output.append(QByteArray(m_blocklen - output.size(), '\0'));
    m_state = &output;

    addRoundKey(quint8(m_nr), expKey);
    for (quint8 round = quint8(m_nr - 1); round > 0; --round) {
        invShiftRows();
        invSubBytes();
        addRoundKey(round, expKey);
        invMixColumns();
    }
    invShiftRows();
    invSubBytes();
    addRoundKey(0, expKey);

    // The pointer refers to a local array, so it is cleared before that array leaves this call.
    m_state = nullptr;
    return output;
}

// The result has the shorter length, which lets decode handle a short last block and drop surplus
// key stream.
QByteArray QAESEncryption::byteXor(const QByteArray& a, const QByteArray& b) const
{
    const int length = qMin(a.size(), b.size());
    QByteArray result(length, '\0');
    for (int i = 0; i < length; ++i)
        result[i] = char(a.at(i) ^ b.at(i));
    return result;
}

QByteArray QAESEncryption::outputFeedbackStream(
    const QByteArray& expKey, const QByteArray& iv, int length)
{
    QByteArray stream;
    QByteArray block = iv;
    // Grows by whole blocks, so a length of 20 yields 32 bytes, and byteXor leaves the surplus
    // out.
    while (stream.size() < length) {
        block = cipher(expKey, block);
        stream.append(block);
    }
    return stream;
}

QByteArray QAESEncryption::getPadding(int currSize, int alignment) const
{
    // The outer remainder turns a full block into 0: size 20 needs 12 bytes, size 32 needs none.
    const int size = (alignment - currSize % alignment) % alignment;
    switch (m_padding) {
    case PKCS7:
        // PKCS7 adds a whole block to aligned text, so that the last byte is a padding count in
        // every case.
        if (size == 0)
            return QByteArray(alignment, char(alignment));
        return QByteArray(size, char(size));
    case ISO:
        if (size == 0)
            return QByteArray();
        return QByteArray(1, char(0x80)) + QByteArray(size - 1, '\0');
    default:
        return QByteArray(size, '\0');
    }
}

QByteArray QAESEncryption::checkedExpandKey(const QByteArray& key, const QByteArray& iv)
{
    if (m_mode != ECB && (iv.isNull() || iv.size() != m_blocklen))
        return QByteArray();
    if (m_mode != ECB && m_mode != CBC && m_mode != CFB && m_mode != OFB)
        return QByteArray();
    return expandKey(key);
}

// Padding is applied in all four modes, so the cipher text is whole blocks even for CFB and OFB.
// An empty result means refusal, but also comes from empty text when the padding adds nothing.
QByteArray QAESEncryption::encode(
    const QByteArray& rawText, const QByteArray& key, const QByteArray& iv)
{
    const QByteArray expandedKey = checkedExpandKey(key, iv);
    if (expandedKey.isEmpty())
        return QByteArray();

    const QByteArray alignedText = rawText + getPadding(rawText.size(), m_blocklen);
    QByteArray result;
    result.reserve(alignedText.size());

    switch (m_mode) {
    case ECB:
        for (int i = 0; i < alignedText.size(); i += m_blocklen)
            result.append(cipher(expandedKey, alignedText.mid(i, m_blocklen)));
        break;
    case CBC: {
        QByteArray chain = iv;
        for (int i = 0; i < alignedText.size(); i += m_blocklen) {
            // Each cipher block is mixed into the next plain block, so the blocks must be
            // processed in order; the vector stands in for the block before the first.
            chain = cipher(expandedKey, byteXor(alignedText.mid(i, m_blocklen), chain));
            result.append(chain);
        }
        break;
    }
    case CFB: {
        QByteArray feedback = iv;
        for (int i = 0; i < alignedText.size(); i += m_blocklen) {
            // The cipher runs on the previous cipher block, not on the text, whose only treatment
            // is the XOR.
            feedback = byteXor(alignedText.mid(i, m_blocklen), cipher(expandedKey, feedback));
            result.append(feedback);
        }
        break;
    }
    case OFB:
        result = byteXor(alignedText, outputFeedbackStream(expandedKey, iv, alignedText.size()));
        break;
    }
    return result;
}

QByteArray QAESEncryption::decode(
    const QByteArray& rawText, const QByteArray& key, const QByteArray& iv)
{
    // ECB and CBC work on whole blocks only.
    if ((m_mode == ECB || m_mode == CBC) && rawText.size() % m_blocklen != 0)
        return QByteArray();

    const QByteArray expandedKey = checkedExpandKey(key, iv);
    if (expandedKey.isEmpty())
        return QByteArray();

    QByteArray result;
    result.reserve(rawText.size());

    switch (m_mode) {
    case ECB:
        for (int i = 0; i < rawText.size(); i += m_blocklen)
            result.append(invCipher(expandedKey, rawText.mid(i, m_blocklen)));
        break;
    case CBC: {
        QByteArray chain = iv;
        for (int i = 0; i < rawText.size(); i += m_blocklen) {
            const QByteArray block = rawText.mid(i, m_blocklen);
            result.append(byteXor(invCipher(expandedKey, block), chain));
            // The next block needs this cipher text, not the decrypted bytes just appended.
            chain = block;
        }
        break;
    }
    case CFB: {
        QByteArray feedback = iv;
        for (int i = 0; i < rawText.size(); i += m_blocklen) {
            // A short last block is XORed over its own length.
            const QByteArray block = rawText.mid(i, m_blocklen);
            // CFB decrypts with the forward cipher, since encode used it to make the same key
            // stream.
            result.append(byteXor(block, cipher(expandedKey, feedback)));
            feedback = block;
        }
        break;
    }
    case OFB:
        // The stream depends only on key and vector, so the same XOR as in encode restores the
        // text, at any length.
        result = byteXor(rawText, outputFeedbackStream(expandedKey, iv, rawText.size()));
        break;
    }
    return result;
}

QByteArray QAESEncryption::removePadding(const QByteArray& rawText)
{
    return RemovePadding(rawText, m_padding);
}
