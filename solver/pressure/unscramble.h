#pragma once

#include <cstddef>
#include <cstdint>

namespace halvex {

// SHA-256 as in FIPS 180-4; used only to derive the pad of a scrambled signal.
struct Sha256State
{
    uint32_t h[8];
    uint8_t block[64];
    uint64_t byteCount;
    uint64_t bitCount;
};

void sha256Init(Sha256State *s);
void sha256Update(Sha256State *s, const uint8_t *data, size_t count);
void sha256Transform(Sha256State *s, const uint8_t *block);
void sha256Final(Sha256State *s, uint8_t digest[32]);

inline constexpr int kScrambledSignalLength = 2033;

// Turns the scrambled byte values of a message of n numbers back into 1000
// samples with the 32-byte signal key. The message is exactly 2033 numbers;
// any other length leaves the output untouched.
void decryptPressureSignal(const double *scrambled, int n, double *out1000, const uint8_t *key32);

} // namespace halvex
