// Holds calc/rounded_math's first evaluation to MPFR on random arguments of each function, and prints what it
// found. For every argument:
//   - the pair hi + lo must lie within its stated bound of the exact result (MPFR at 256 bits);
//   - where the first evaluation says its rounding is certain, its result must be MPFR's at 64 bits;
//   - the function itself (first evaluation or MPFR) must give MPFR's result, bit for bit.
// It also prints the largest error seen as a fraction of the bound, how often the first evaluation left the
// rounding to MPFR, and the arguments whose results lie closest to a rounding boundary.
//
// usage: kelvor_rounded_math_check [COUNT [SEED]]   (COUNT arguments per function, default 100000)
// Exit status 0 when every check held, 1 otherwise.

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "calc/rounded_math.h"

namespace kelvor::rounded {
namespace {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// MPFR at 64 bits with the extended type's exponents and subnormals: the correctly rounded result.
long double Reference(MpfrFunction function, long double x) {
  mpfr_set_emin(-16444);
  mpfr_set_emax(16384);
  MPFR_DECL_INIT(argument, 64);
  MPFR_DECL_INIT(result, 64);
  mpfr_set_ld(argument, x, MPFR_RNDN);
  mpfr_subnormalize(result, function(result, argument, MPFR_RNDN), MPFR_RNDN);
  const long double y = mpfr_get_ld(result, MPFR_RNDN);
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
  return y;
}

struct Near {
  long double argument;
  double distance;  // of the exact result from the nearest midpoint, in units in the last place
};

struct Tally {
  long count = 0, inRange = 0, certain = 0, fastMismatches = 0, mismatches = 0, outsideBound = 0;
  double worstOfBound = 0;
  std::vector<Near> hardest;
};

void Check(Tally& tally, long double x, MpfrFunction function,
           detail::Approximation (*approximate)(long double), long double (*rounded)(long double),
           bool fastPath) {
  ++tally.count;
  const long double expected = Reference(function, x);
  if (!(rounded(x) == expected || (std::isnan(expected) && std::isnan(rounded(x))))) {
    ++tally.mismatches;
    std::printf("  mismatch: f(%La) = %La, MPFR %La\n", x, rounded(x), expected);
  }
  if (!fastPath) return;
  ++tally.inRange;

  const detail::Approximation a = approximate(x);
  if (const std::optional<long double> y = detail::RoundedIfCertain(a)) {
    ++tally.certain;
    if (*y != expected) {
      ++tally.fastMismatches;
      std::printf("  first evaluation wrong: f(%La) = %La, MPFR %La\n", x, *y, expected);
    }
  }
  // The error of hi + lo against the exact result scaled by 2^-exponent, as a fraction of the bound.
  MPFR_DECL_INIT(argument, 64);
  MPFR_DECL_INIT(exact, 256);
  MPFR_DECL_INIT(sum, 256);
  mpfr_set_ld(argument, x, MPFR_RNDN);
  function(exact, argument, MPFR_RNDN);
  mpfr_mul_2si(exact, exact, -a.exponent, MPFR_RNDN);
  mpfr_set_ld(sum, a.hi, MPFR_RNDN);
  MPFR_DECL_INIT(lo, 64);
  mpfr_set_ld(lo, a.lo, MPFR_RNDN);
  mpfr_add(sum, sum, lo, MPFR_RNDN);
  mpfr_sub(sum, sum, exact, MPFR_RNDN);
  const double ofBound = std::fabs(mpfr_get_d(sum, MPFR_RNDN)) / static_cast<double>(a.bound);
  if (ofBound > 1) {
    ++tally.outsideBound;
    std::printf("  outside the bound: f(%La), error %.3g of the bound\n", x, ofBound);
  }
  tally.worstOfBound = std::max(tally.worstOfBound, ofBound);

  // Distance of the exact result from the midpoint nearest to it, in units in the last place of the result.
  MPFR_DECL_INIT(midpoint, 256);
  mpfr_set_ld(midpoint, a.hi, MPFR_RNDN);
  mpfr_sub(sum, exact, midpoint, MPFR_RNDN);  // exact - hi, within about half a unit
  int exponent = 0;
  std::frexp(a.hi, &exponent);
  mpfr_mul_2si(sum, sum, 64 - exponent, MPFR_RNDN);  // in units in the last place of hi
  const double offset = std::fabs(mpfr_get_d(sum, MPFR_RNDN));
  const double distance = std::fabs(offset - 0.5);
  tally.hardest.push_back({x, distance});
  std::sort(tally.hardest.begin(), tally.hardest.end(),
            [](const Near& p, const Near& q) { return p.distance < q.distance; });
  if (tally.hardest.size() > 4) tally.hardest.pop_back();
}

long double Uniform(std::mt19937_64& random, long double from, long double to) {
  const long double unit = static_cast<long double>(random() >> 1) * 0x1p-63L;  // [0, 1) with 63 bits
  return from + (to - from) * unit;
}

// 2^u with u uniform in [from, to): magnitudes spread evenly over the binades, all 64 bits random.
long double LogUniform(std::mt19937_64& random, int from, int to) {
  const auto binade = static_cast<int>(random() % static_cast<unsigned>(to - from)) + from;
  const long double significand = static_cast<long double>(random() | (std::uint64_t{1} << 63)) * 0x1p-63L;
  return std::ldexp(significand, binade);
}

int Report(const char* name, const Tally& t) {
  std::printf(
      "%-6s %ld arguments, %ld in the first evaluation's range: its rounding certain for %ld (%.4f %% "
      "left to MPFR), %ld of them wrong; %ld results differ from MPFR; %ld outside the bound, largest "
      "error %.4f of the bound\n",
      name, t.count, t.inRange, t.certain,
      100.0 * static_cast<double>(t.inRange - t.certain) / static_cast<double>(t.inRange), t.fastMismatches,
      t.mismatches, t.outsideBound, t.worstOfBound);
  for (const Near& n : t.hardest)
    std::printf("       closest to a boundary: %La, %.3g units in the last place from a midpoint\n",
                n.argument, n.distance);
  return t.fastMismatches + t.mismatches + t.outsideBound == 0 ? 0 : 1;
}

int Run(long count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  int status = 0;
  const long third = count / 3;

  Tally ln, log10;
  for (long i = 0; i < count; ++i) {
    long double x;
    if (i < third) {
      x = LogUniform(random, -16445, 16384);  // every binade, subnormals included
    } else if (i < 2 * third) {
      const long double step = LogUniform(random, -64, 0);  // near 1, from either side
      x = random() & 1 ? 1 + step : 1 - step / 2;
    } else {
      x = Uniform(random, 0.5L, 2);
    }
    if (x <= 0 || std::isinf(x) || x == 1) continue;
    Check(ln, x, mpfr_log, detail::LnApproximation, Ln, true);
    Check(log10, x, mpfr_log10, detail::Log10Approximation, Log10, true);
  }
  status |= Report("ln", ln);
  status |= Report("log10", log10);

  Tally exp, exp10;
  for (long i = 0; i < count; ++i) {
    const long double sign = random() & 1 ? 1 : -1;
    if (i < third) {
      const long double x = Uniform(random, -11400, 11360);  // past both ends of the range
      Check(exp, x, mpfr_exp, detail::ExpApproximation, Exp, std::fabs(x) <= detail::FastExpLimit);
      const long double y = Uniform(random, -4951, 4933);
      Check(exp10, y, mpfr_exp10, detail::Exp10Approximation, Exp10, std::fabs(y) <= 4931);
    } else if (i < 2 * third) {
      const long double x = sign * LogUniform(random, -66, 13);
      Check(exp, x, mpfr_exp, detail::ExpApproximation, Exp, std::fabs(x) <= detail::FastExpLimit);
      const long double y = sign * LogUniform(random, -68, 12);
      Check(exp10, y, mpfr_exp10, detail::Exp10Approximation, Exp10, std::fabs(y) <= 4931);
    } else {
      const long double x = Uniform(random, -1, 1);
      Check(exp, x, mpfr_exp, detail::ExpApproximation, Exp, std::fabs(x) >= 0x1p-66L);
      Check(exp10, x, mpfr_exp10, detail::Exp10Approximation, Exp10, std::fabs(x) >= 0x1p-68L);
    }
  }
  status |= Report("exp", exp);
  status |= Report("exp10", exp10);
  return status;
}

}  // namespace
}  // namespace kelvor::rounded

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 100000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  if (count <= 0) {
    std::fprintf(stderr, "usage: kelvor_rounded_math_check [COUNT [SEED]]\n");
    return 2;
  }
  return kelvor::rounded::Run(count, seed);
}
