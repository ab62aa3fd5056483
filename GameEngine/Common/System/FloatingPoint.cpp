#include "GameEngine/Common/System/FloatingPoint.h"

#include <cfenv>
#include <xmmintrin.h>

namespace {
// MXCSR after processor reset: the six exception masks set, round to nearest, FTZ and DAZ off.
constexpr unsigned int DEFAULT_MXCSR = 0x1F80;
} // namespace

void resetFloatingPointState()
{
    std::fesetenv(FE_DFL_ENV);
    _mm_setcsr(DEFAULT_MXCSR);
    std::fesetround(FE_TONEAREST);
}
