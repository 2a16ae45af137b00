/*
 * Checks MulDiv(a, b, c), which gives a times b over c rounded to the nearest integer with halves
 * going away from zero. It returns -1 for a zero divisor or a result outside int range, and it can
 * be evaluated at compile time.
 */
#include "picture/model/MulDiv.h"

#include <gtest/gtest.h>

struct MulDivCase {
    int a, b, c, expected;
};

class MulDivRounding : public testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivRounding, RoundsHalvesAwayFromZero)
{
    const MulDivCase& t = GetParam();
    // The failure message shows the operands as a*b/c.
    EXPECT_EQ(MulDiv(t.a, t.b, t.c), t.expected) << t.a << "*" << t.b << "/" << t.c;
}

// 2000000000 squared is 4e18, far past 32 bits, so the exact 2000000000 needs a 64-bit product.
// 2000000000 * 4 is 8e9, outside int range, so that case expects -1.
INSTANTIATE_TEST_SUITE_P(
    Table, MulDivRounding,
    testing::Values(MulDivCase{597, 101, 100, 603},   // 602.97 up
                    MulDivCase{550, 101, 100, 556},   // 555.5 away from zero
                    MulDivCase{301, 50, 100, 151},    // 150.5
                    MulDivCase{-301, 50, 100, -151},  // -150.5 away from zero
                    MulDivCase{301, -50, 100, -151}, MulDivCase{-301, -50, 100, 151},
                    MulDivCase{201, 490, 500, 197},   // 196.98
                    MulDivCase{7, 1, 3, 2}, MulDivCase{8, 1, 3, 3},
                    MulDivCase{0, 5, 7, 0},
                    MulDivCase{2000000000, 2000000000, 2000000000, 2000000000}, // 64-bit intermediate
                    MulDivCase{5, 7, 0, -1},                                    // zero divisor
                    MulDivCase{2000000000, 4, 1, -1}));                         // overflow

// Compiles only if MulDiv is constexpr and gives 603 here.
static_assert(MulDiv(597, 101, 100) == 603, "usable in constant expressions");
