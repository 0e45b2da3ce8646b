#pragma once

namespace archive {

// The 80-bit extended value of the x87 layout (64-bit significand with an
// explicit integer bit, then 15-bit exponent biased by 16383 and the sign),
// as archive headers and entries store their totals and dates.
class Extended80 {
public:
    static void encode(double value, unsigned char out[10]);
    static double decode(const unsigned char in[10]);
};

} // namespace archive
