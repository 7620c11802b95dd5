/*
 * Recovers 1000 samples from a message of 2033 numbers. Each number is cut to a byte, the 32 bytes
 * behind the first 2000 serve as salt, and the SHA-256 digest of salt and key is XORed over those
 * 2000 to give 16-bit samples. The hash works as a stream on a caller-owned state: Init first,
 * then Update as often as needed, then Final. Update and Final pass full 64-byte blocks to
 * Transform, which folds them into the eight chaining words.
 */
#include "unscramble.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace halvex {
namespace {

const uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay within 1 to 31, since a shift by 32 bits is undefined for n = 0.
inline uint32_t rotr(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// A number of the scrambled message as a byte: truncated toward zero to a
// 32-bit integer, low 8 bits kept. Values outside the int range saturate
// instead of invoking undefined conversion.
uint8_t toByte(double v)
{
    int32_t i = 0;
    // NaN is the one value unequal to itself. It must be caught here because both range tests are
    // false for it, and the cast would then be undefined.
    if (v != v)
        i = 0;
    else if (v >= 2147483647.0)
        i = INT_MAX;
    else if (v <= -2147483648.0)
        i = INT_MIN;
    else
        i = static_cast<int32_t>(v);
    // Going through unsigned gives negatives their two's complement byte: -1.0 becomes 255, and
    // 300.7 becomes 300 and then 44.
    return static_cast<uint8_t>(static_cast<uint32_t>(i) & 0xFFu);
}

} // namespace

void sha256Init(Sha256State *s)
{
    static const uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(s->h, init, sizeof init);
    std::memset(s->block, 0, sizeof s->block);
    // byteCount counts the bytes waiting in block, bitCount only the bits of blocks already
    // transformed, so the message length is the sum of both.
    s->byteCount = 0;
    s->bitCount = 0;
}

void sha256Transform(Sha256State *s, const uint8_t *b)
{
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] =
            (uint32_t(b[4 * i]) << 24) | (uint32_t(b[4 * i + 1]) << 16) | (uint32_t(b[4 * i + 2]) << 8) | b[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = s->h[0], bb = s->h[1], c = s->h[2], d = s->h[3], e = s->h[4], f = s->h[5], g = s->h[6], h = s->h[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        const uint32_t ch = (e & f) ^ (~e & g);
        const uint32_t t1 = h + S1 + ch + kRound[i] + w[i];
        const uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        const uint32_t maj = (a & bb) ^ (a & c) ^ (bb & c);
        const uint32_t t2 = S0 + maj;
        // The shift runs from h down to a so that each variable takes its neighbour's old value; e
        // needs d before d is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = bb;
        bb = a;
        a = t1 + t2;
    }
    s->h[0] += a;
    s->h[1] += bb;
    s->h[2] += c;
    s->h[3] += d;
    s->h[4] += e;
    s->h[5] += f;
    s->h[6] += g;
    s->h[7] += h;
}

void sha256Update(Sha256State *s, const uint8_t *data, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        s->block[s->byteCount] = data[i];
        ++s->byteCount;
        // Flushing at 64 leaves byteCount between 0 and 63, so Final has room for its 0x80 marker.
        if (s->byteCount == 64) {
            sha256Transform(s, s->block);
            s->bitCount += 512;
            s->byteCount = 0;
        }
    }
}

void sha256Final(Sha256State *s, uint8_t digest[32])
{
    uint64_t i = s->byteCount;
    const uint64_t totalBits = s->bitCount + s->byteCount * 8;
    s->block[i++] = 0x80;
    // The last 8 bytes of the final block hold the length. With 55 bytes waiting, i is 56 and one
    // block is enough; with 56 it is 57, so this block is zero-filled and another follows.
    if (i > 56) {
        while (i < 64)
            s->block[i++] = 0;
        sha256Transform(s, s->block);
        i = 0;
    }
    while (i < 56)
        s->block[i++] = 0;
    for (int k = 0; k < 8; ++k)
        s->block[63 - k] = static_cast<uint8_t>(totalBits >> (8 * k));
    sha256Transform(s, s->block);
    for (int k = 0; k < 8; ++k) {
        digest[4 * k] = static_cast<uint8_t>(s->h[k] >> 24);
        digest[4 * k + 1] = static_cast<uint8_t>(s->h[k] >> 16);
        digest[4 * k + 2] = static_cast<uint8_t>(s->h[k] >> 8);
        digest[4 * k + 3] = static_cast<uint8_t>(s->h[k]);
    }
}

void decryptPressureSignal(const double *scrambled, int n, double *out, const uint8_t *key)
{
    if (!scrambled || !out || !key || n != kScrambledSignalLength)
        return;
    uint8_t bytes[kScrambledSignalLength];
    for (int j = 0; j < kScrambledSignalLength; ++j)
        bytes[j] = toByte(scrambled[j]);
    uint8_t salt[32];
    std::memcpy(salt, bytes + (kScrambledSignalLength - 33), 32);
    Sha256State st;
    sha256Init(&st);
    // Salt goes before key; swapping the two gives a different digest and so a different pad.
    sha256Update(&st, salt, 32);
    sha256Update(&st, key, 32);
    uint8_t pad[32];
    sha256Final(&st, pad);
    uint8_t plain[2000];
    for (int j = 0; j < 2000; ++j)
        plain[j] = bytes[j] ^ pad[j & 31];
    // The low byte comes first: 0x34, 0x12 gives 52 + 256 * 18 = 4660.
    for (int i = 0; i < 1000; ++i)
        out[i] = plain[2 * i] + 256.0 * plain[2 * i + 1];
}

} // namespace halvex
