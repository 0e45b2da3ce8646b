/*
 * Checks the 80-bit extended encoding: the exact bytes for one and for zero, and that encoding
 * then decoding returns each sample value unchanged.
 */
#include "archive/Extended80.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using archive::Extended80;

TEST(Extended80Test, OneIsStoredAsTheFormatShows)
{
    unsigned char b[10];
    Extended80::encode(1.0, b);
    // This is the little-endian x87 layout. The explicit integer bit 0x80 tops the mantissa in
    // byte 7, and bytes 8-9 hold the biased exponent 0x3FFF.
    const unsigned char expected[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(0, std::memcmp(b, expected, 10));
    Extended80::encode(0.0, b);
    for (unsigned char c : b)
        EXPECT_EQ(c, 0);
}

TEST(Extended80Test, RoundTripsTotalsAndDates)
{
    for (double v : {0.0, 1.0, 2.0, 65536.0, 273.0, 4294967296.0 * 1000, 45000.5, 36526.000023148,
                     -1.25, 1e-300, 3.5e300}) {
        unsigned char b[10];
        Extended80::encode(v, b);
        EXPECT_EQ(Extended80::decode(b), v) << v;
    }
    // The top exponent 0x7FFF with only the integer bit set must decode to infinity.
    unsigned char inf[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
    EXPECT_TRUE(std::isinf(Extended80::decode(inf)));
}
