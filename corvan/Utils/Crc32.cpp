#include "Crc32.h"

#include "CrcFile.h"
#include "QRawData.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CRC32_HAS_FOLDING 1
#endif

namespace {

constexpr unsigned int kPolynomial = 0xEDB88320u;
// Bytes taken per step of the sliced loop.
constexpr int kSlices = 16;

using SliceTables = std::array<std::array<unsigned int, 256>, kSlices>;

// Table s gives the register change of a byte followed by s zero bytes, so that kSlices bytes
// are folded in with one lookup each (slicing-by-16); table 0 is the classic byte table.
constexpr SliceTables makeSliceTables()
{
    SliceTables tables {};
    for (unsigned int i = 0; i < 256; ++i) {
        unsigned int value = i;
        for (int shift = 0; shift < 8; ++shift)
            value = (value & 1) ? (value >> 1) ^ kPolynomial : value >> 1;
        tables[0][i] = value;
    }
    for (int s = 1; s < kSlices; ++s) {
        for (unsigned int i = 0; i < 256; ++i)
            tables[s][i] = (tables[s - 1][i] >> 8) ^ tables[0][tables[s - 1][i] & 0xFF];
    }
    return tables;
}

constexpr SliceTables kSliceTables = makeSliceTables();

static_assert(kSliceTables[0][1] == 0x77073096u && kSliceTables[0][255] == 0x2D02EF8Du,
    "CRC-32 table does not match polynomial 0xEDB88320");

inline unsigned int loadLittleEndian32(const unsigned char* bytes)
{
    return static_cast<unsigned int>(bytes[0]) | static_cast<unsigned int>(bytes[1]) << 8
        | static_cast<unsigned int>(bytes[2]) << 16 | static_cast<unsigned int>(bytes[3]) << 24;
}

#ifdef CRC32_HAS_FOLDING

// Bytes below which folding does not pay.
constexpr int kFoldMinBytes = 64;

#define CRC32_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

CRC32_FOLDING_TARGET inline __m128i load(const unsigned char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The lane carried forward by the distance of k, added to the lane that stands there.
CRC32_FOLDING_TARGET inline __m128i fold(__m128i lane, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x11), next),
        _mm_clmulepi64_si128(lane, k, 0x00));
}

// The register over len bytes (at least 64, a multiple of 16), four 16-byte lanes folded forward
// with carry-less multiplication by x^k mod P, then reduced to 32 bits (Barrett). The constants
// are those powers of x for the reflected polynomial 0xEDB88320: 64-byte and 16-byte fold
// distances, the 64-to-32-bit step, and P with its Barrett quotient.
CRC32_FOLDING_TARGET unsigned int foldRegister(
    const unsigned char* bytes, int len, unsigned int crc)
{
    alignas(16) static const unsigned long long kFold64[2] = {0x0154442bd4ULL, 0x01c6e41596ULL};
    alignas(16) static const unsigned long long kFold16[2] = {0x01751997d0ULL, 0x00ccaa009eULL};
    alignas(16) static const unsigned long long kFold32[2] = {0x0163cd6124ULL, 0};
    alignas(16) static const unsigned long long kBarrett[2] = {0x01db710641ULL, 0x01f7011641ULL};
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold64));
    __m128i x1 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(bytes + 16);
    __m128i x3 = load(bytes + 32);
    __m128i x4 = load(bytes + 48);
    bytes += 64;
    len -= 64;
    while (len >= 64) {
        x1 = fold(x1, k, load(bytes));
        x2 = fold(x2, k, load(bytes + 16));
        x3 = fold(x3, k, load(bytes + 32));
        x4 = fold(x4, k, load(bytes + 48));
        bytes += 64;
        len -= 64;
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold16));
    x1 = fold(x1, k, x2);
    x1 = fold(x1, k, x3);
    x1 = fold(x1, k, x4);
    while (len >= 16) {
        x1 = fold(x1, k, load(bytes));
        bytes += 16;
        len -= 16;
    }

    // 128 to 64 bits, then 64 to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold32));
    x1 = _mm_xor_si128(
        _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), _mm_srli_si128(x1, 4));
    // Barrett reduction modulo P.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), k, 0x00);
    return static_cast<unsigned int>(_mm_extract_epi32(_mm_xor_si128(x1, q), 1));
}

bool canFold()
{
    static const bool supported
        = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

} // namespace

Crc32::Crc32()
{
    // The byte table, computed when the library is built rather than on every construction:
    // the byte buffer builds one calculator per CRC it is asked for.
    std::memcpy(m_table, kSliceTables[0].data(), sizeof(m_table));
}

int Crc32::calculateFromRawData(const QRawData& data) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.byteArray().constData());
    const auto& t = kSliceTables;
    unsigned int crc = 0xFFFFFFFFu;
    int n = data.byteLen();
#ifdef CRC32_HAS_FOLDING
    // Whole 16-byte blocks by folding where the processor multiplies without carry; the tail
    // below gives the same register either way.
    if (n >= kFoldMinBytes && canFold()) {
        const int folded = n & ~15;
        crc = foldRegister(bytes, folded, crc);
        bytes += folded;
        n -= folded;
    }
#endif
    while (n >= kSlices) {
        const unsigned int a = loadLittleEndian32(bytes) ^ crc;
        const unsigned int b = loadLittleEndian32(bytes + 4);
        const unsigned int c = loadLittleEndian32(bytes + 8);
        const unsigned int d = loadLittleEndian32(bytes + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24]
            ^ t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24]
            ^ t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24]
            ^ t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        bytes += kSlices;
        n -= kSlices;
    }
    while (n-- > 0)
        crc = (crc >> 8) ^ m_table[(crc ^ *bytes++) & 0xFF];
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

int Crc32::calculateFromFile(QString path) const
{
    return crcOfFile(*this, path);
}
