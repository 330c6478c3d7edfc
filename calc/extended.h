#pragma once
// The number type of the whole calculation: the x87 80-bit extended real, 64-bit significand, every operation
// rounded to nearest. Results are meant to agree with the design figures to the last printed digit, so
// nothing else will do.

#include <limits>

namespace kelvor {

static_assert(std::numeric_limits<long double>::digits == 64,
              "Kelvor needs long double to be the 80-bit extended type (64-bit significand)");
static_assert(std::numeric_limits<long double>::is_iec559);
// The options that give up IEEE arithmetic, where the compiler says so. The fault check needs infinities and
// NaNs to exist and the trap flags to be raised where the operations stand; the results need signed zeros and
// every division done as written. CMake refuses these options and those no macro reveals
// (-fno-trapping-math, -fassociative-math) before anything is compiled.
#if defined(__FAST_MATH__)
#error "Kelvor must not be built with -ffast-math: its results depend on exact IEEE arithmetic"
#elif __FINITE_MATH_ONLY__
#error "Kelvor must not be built with -ffinite-math-only: its fault check tests for infinities and NaNs"
#elif defined(__GCC_IEC_559) && __GCC_IEC_559 == 0  // GCC's word that IEEE arithmetic is off
#error "Kelvor must be built with IEEE arithmetic: no -fno-signed-zeros, -freciprocal-math or the like"
#endif

// The eight-digit pi every formula uses; its multiples are derived from it, never from the exact pi.
inline constexpr long double PiApprox = 3.1415926L;
// 2 PiApprox = 6.2831852, exactly twice PiApprox.
inline constexpr long double TwoPiApprox = 6.283185200000000000201267L;

}  // namespace kelvor
