#pragma once
// The natural and decimal logarithm and exponential, correctly rounded to the extended type: each returns the
// extended value nearest to the exact result, so the numbers are the same on every x86-64 processor. The C
// library's logl, expl, log10l and powl are not: they use the x87 instructions FYL2X and F2XM1, whose last
// bit is the processor maker's microcode. Nothing else in Kelvor may call them.
//
// Each function first evaluates the result to about 128 bits in pairs of extended values (hi + lo, IEEE
// additions and multiplications only), with a bound on its error; when every value within the bound rounds
// to the same extended value, that is the result. Otherwise, about once in ten thousand arguments, MPFR
// computes it at 64 bits with the extended type's exponent range and subnormals. MPFR's exponent range and
// flags belong to each thread: they are set for the call and put back as they were, so the functions may be
// called from any number of threads at once.
//
// The floating-point flags: a logarithm of zero raises division by zero (the result is -infinity), of a
// negative number invalid operation (the result is a NaN), an exponential beyond the largest extended value
// overflow (the result is +infinity); an exponential below the smallest rounds towards 0 and raises nothing.
// Every other flag is left as the function found it, the inexact flag included.

#include <optional>

#include "calc/extended.h"

namespace kelvor::rounded {

long double Ln(long double x);     // ln x
long double Exp(long double x);    // e^x
long double Log10(long double x);  // log10 x
long double Exp10(long double x);  // 10^x

// The first evaluation, for the tests that hold it to MPFR on millions of arguments: the unevaluated sum
// hi + lo, hi the extended value nearest to it, within `bound` of the exact result.
namespace detail {

struct Approximation {
  long double hi = 0, lo = 0, bound = 0;
  int exponent = 0;  // the result is (hi + lo) 2^exponent: the pair is rounded first, then scaled exactly
};

// For x > 0 finite, x != 1.
Approximation LnApproximation(long double x);
Approximation Log10Approximation(long double x);
// For |x| <= FastExpLimit and |x| >= 2^-66 (|x| ln 10 for Exp10).
inline constexpr long double FastExpLimit = 11355;
Approximation ExpApproximation(long double x);
Approximation Exp10Approximation(long double x);

// hi 2^exponent when every value within `bound` of hi + lo rounds to hi; nothing when that is not certain.
std::optional<long double> RoundedIfCertain(const Approximation& approximation);

}  // namespace detail
}  // namespace kelvor::rounded
