#pragma once

#include "corvan_global.h"

#include <QByteArray>

// AES block cipher (128-bit blocks; 128-, 192- or 256-bit keys) in ECB, CBC, CFB (whole 16-byte
// feedback) or OFB mode, on byte arrays in memory. There is no authentication: a wrong key or
// vector decodes to wrong bytes.
//
// Refused with an empty result: a vector other than 16 bytes in any mode but ECB, a key whose
// length does not match the key size, and ECB or CBC cipher text that is not whole blocks.
//
// An object keeps a pointer to the block being worked on during a call, so it must not be used by
// two threads at once; the static functions make their own object.
class CORVAN_EXPORT QAESEncryption
{
public:
    enum Aes : int { AES_128 = 0, AES_192 = 1, AES_256 = 2 };
    enum Mode : int { ECB = 0, CBC = 1, CFB = 2, OFB = 3 };
    enum Padding : int { ZERO = 0, PKCS7 = 1, ISO = 2 };

    QAESEncryption(Aes level, Mode mode, Padding padding);

    static QByteArray Crypt(Aes level, Mode mode, const QByteArray& rawText, const QByteArray& key,
        const QByteArray& iv, Padding padding);
    static QByteArray Decrypt(Aes level, Mode mode, const QByteArray& rawText,
        const QByteArray& key, const QByteArray& iv, Padding padding);
    static QByteArray ExpandKey(Aes level, Mode mode, const QByteArray& key);
    static QByteArray RemovePadding(const QByteArray& rawText, Padding padding);

    // The cipher text of the padded text.
    QByteArray encode(
        const QByteArray& rawText, const QByteArray& key, const QByteArray& iv = QByteArray());
    // The padded plain text; the padding stays.
    QByteArray decode(
        const QByteArray& rawText, const QByteArray& key, const QByteArray& iv = QByteArray());
    QByteArray removePadding(const QByteArray& rawText);
    // Nb * (Nr + 1) * 4 bytes: 176, 208 or 240; empty for a key of the wrong length.
    QByteArray expandKey(const QByteArray& key);

private:
    static constexpr int kNb = 4;
    static constexpr int kBlockLen = 16;

    quint8 getSBoxValue(quint8 num) const { return m_sbox[num]; }
    quint8 getSBoxInvert(quint8 num) const { return m_rsbox[num]; }

    void addRoundKey(quint8 round, const QByteArray& expKey);
    void subBytes();
    void shiftRows();
    void mixColumns();
    void invMixColumns();
    void invSubBytes();
    void invShiftRows();
    QByteArray getPadding(int currSize, int alignment) const;
    // The expanded key for encode and decode; empty when the mode needs a vector and iv is not one
    // block, for a mode number outside the enumeration, or for a key of the wrong length.
    QByteArray checkedExpandKey(const QByteArray& key, const QByteArray& iv);
    QByteArray cipher(const QByteArray& expKey, const QByteArray& in);
    QByteArray invCipher(const QByteArray& expKey, const QByteArray& in);
    QByteArray byteXor(const QByteArray& a, const QByteArray& b) const;
    // The stream of cipher(iv), cipher(cipher(iv)), ... for OFB, length bytes long.
    QByteArray outputFeedbackStream(const QByteArray& expKey, const QByteArray& iv, int length);

    int m_nb = kNb;
    int m_blocklen = kBlockLen;
    Aes m_level;
    Mode m_mode;
    int m_nk;
    int m_keyLen;
    int m_nr;
    Padding m_padding;
    QByteArray* m_state = nullptr;

    quint8 m_sbox[256];
    quint8 m_rsbox[256];
    // Round constants of the key expansion; index 0 is never used.
    quint8 m_rcon[14]
        = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36, 0x6c, 0xd8, 0xab};
};
