/*
 * Converts a double to and from the 10-byte little-endian x87 layout: eight significand bytes,
 * then two bytes holding sign and exponent. encode normalises with frexp, so a nonzero finite
 * value always has the integer bit set. decode scales the 64-bit significand back as an integer.
 */
#include "archive/Extended80.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace archive {

void Extended80::encode(double value, unsigned char out[10])
{
    std::memset(out, 0, 10);
    uint16_t signBit = std::signbit(value) ? 0x8000 : 0;
    uint16_t exponent = 0;
    uint64_t significand = 0;
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        // NaN is stored with the integer bit and the top fraction bit set; infinity with only the
        // integer bit.
        significand = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        significand = 0x8000000000000000ull;
    } else if (value != 0) {
        int e = 0;
        const double m = std::frexp(std::fabs(value), &e); // m in [0.5, 1)
        // m * 2^64 is exact: a double has 53 significant bits.
        significand = static_cast<uint64_t>(std::ldexp(m, 64));
        // Worked example: 1.0 gives m = 0.5 and e = 1, so the significand is 0x8000000000000000
        // and the exponent is 0 + 16383.
        exponent = static_cast<uint16_t>(e - 1 + 16383);
    }
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(significand >> (8 * i));
    const uint16_t top = signBit | exponent;
    out[8] = static_cast<unsigned char>(top);
    out[9] = static_cast<unsigned char>(top >> 8);
}

double Extended80::decode(const unsigned char in[10])
{
    uint64_t significand = 0;
    for (int i = 0; i < 8; ++i)
        significand |= uint64_t(in[i]) << (8 * i);
    const uint16_t top = uint16_t(in[8] | (in[9] << 8));
    const bool negative = top & 0x8000;
    const int exponent = top & 0x7FFF;
    double value;
    if (exponent == 0x7FFF) {
        // Shifting out the integer bit tests only the fraction: any fraction bit set decodes as
        // NaN, otherwise as infinity.
        value = (significand << 1) ? std::numeric_limits<double>::quiet_NaN()
                                   : std::numeric_limits<double>::infinity();
    } else if (significand == 0) {
        value = 0;
    } else {
        // Denormals (exponent 0) use the same scale as exponent 1.
        const int scale = (exponent == 0 ? 1 : exponent) - 16383 - 63;
        value = std::ldexp(static_cast<double>(significand), scale);
    }
    return negative ? -value : value;
}

} // namespace archive
