/*
 * Sets each non-default rounding mode with altered SSE control bits and a raised exception flag,
 * then checks that one resetFloatingPointState call restores the defaults, in the registers and in
 * computed results.
 */
#include "GameEngine/Common/System/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <xmmintrin.h>

namespace {

constexpr unsigned int MXCSR_CONTROL_BITS = 0xFFC0; // masks, rounding, FTZ, DAZ

TEST(FloatingPoint, ResetRestoresRoundToNearestAndDefaultControl)
{
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        _mm_setcsr((_mm_getcsr() | 0x8040u) & ~0x0200u); // flush-to-zero, denormals-are-zero, unmask divide
        std::feraiseexcept(FE_INEXACT);

        resetFloatingPointState();

        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        EXPECT_EQ(_mm_getcsr() & MXCSR_CONTROL_BITS, 0x1F80u);
        EXPECT_FALSE(std::fetestexcept(FE_ALL_EXCEPT));
        // Volatile keeps the divisions at run time, so they use the state just reset instead of a
        // folded constant.
        volatile float tiny = 1e-38f;
        EXPECT_NE(tiny / 1000.0f, 0.0f) << "denormals are kept";
        volatile float third = 1.0f;
        EXPECT_EQ(third / 3.0f, 0x1.555556p-2f) << "rounded to nearest";
        EXPECT_EQ(-third / 3.0f, -0x1.555556p-2f) << "rounded to nearest";
    }
}

} // namespace
