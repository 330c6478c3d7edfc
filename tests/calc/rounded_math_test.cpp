#include "calc/rounded_math.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "calc/fault_check.h"
#include "tests/support/extended_compare.h"

namespace kelvor::rounded {
namespace {

using test::SameBits;

struct Case {
  long double argument, result;
};

struct Function {
  const char* name;
  long double (*function)(long double);
  std::vector<Case> cases;
};

// Every result is the exact value rounded to the nearest extended value, computed independently of MPFR and
// of this machine: mpmath at 320 bits (scripts/rounded-math-values FUNCTION ARGUMENT ... prints the rows).
// glibc's logl, expl, log10l and powl(10, x) use x87 instructions whose last bit depends on the processor:
// on an AMD EPYC they miss 25 of these rows by a unit or two in the last place (those marked x87 among them).
TEST(RoundedMath, GivesTheNearestExtendedValue) {
  const Function functions[] = {
      {"ln",
       Ln,
       {
           // The logarithms the default design's four coil inductances take: its own and its powers' bases.
           {0xa.aaaaaaaaaaaaaabp-5L, -0x8.c9f53d5681854bbp-3L},
           {0xe.8ba2e8ba2e8ba2fp-5L, -0xc.9d857710e164047p-4L},
           {0xd.555555555555555p-4L, -0xb.ab2808f24b3b1ccp-6L},
           {0xc.ccccccccccccccdp-5L, -0xe.a9207870703bd04p-4L},
           {0xb.bbbbbbbbbbbbbbbp-4L, -0x9.ecca0738434d26p-5L},
           {0xap-1L, 0xc.e020fbf6c699b58p-3L},
           {0x8.888888888888888p-7L, -0xa.d50b1ca6a40f80ap-2L},
           {0xcp+0L, 0x9.f08b5e69cf3e734p-2L},
           {0xap+0L, 0x9.35d8dddaaa8ac17p-2L},
           {0xa.e8ba2e8ba2e8ba4p-1L, 0xd.9254014b2dcae44p-3L},
           {0x9.99999999999999ap-3L, 0xb.ab2808f24b3b1cdp-6L},
           {0x8.ccccccccccccccdp-2L, 0xc.9d857710e164048p-4L},
           // Powers of ten, each the extended value nearest to 10^k, from 10^-4900 to 10^4900.
           {0xb.bb4df56baf62972p-16281L, -0xb.04aaaf66d6847dep+10L},
           {0x9.c3d73864f3805cp-13291L, -0x8.fe95c8a78a8b80ep+10L},
           {0x8.68a9188a89e1467p-3325L, -0x8.fe95c8a78a8b80ep+8L},
           {0xd.ff9772470297ebdp-336L, -0xe.6422daa5aa78ce4p+4L},
           {0xb.ce5086492111aebp-70L, -0xb.834f1551552d71dp+2L},
           {0x8.3126e978d4fdf3bp-13L, -0xd.d0c54cc7ffd0222p-1L},
           {0xc.ccccccccccccccdp-7L, -0x9.35d8dddaaa8ac17p-2L},
           {0xf.ap+6L, 0xd.d0c54cc7ffd0222p-1L},  // x87: ln 1000 + 2^-61
           {0xa.d78ebc5ac62p+63L, 0xb.834f1551552d71dp+2L},
           {0x9.24d692ca61be758p+329L, 0xe.6422daa5aa78ce4p+4L},
           {0xf.38db1f9dd3dac05p+3318L, 0x8.fe95c8a78a8b80ep+8L},
           {0xd.1ba8323fe558c61p+13284L, 0x8.fe95c8a78a8b80ep+10L},
           {0xa.e9204275937a4c1p+16274L, 0xb.04aaaf66d6847dep+10L},
           // The ends of the range, and 2.
           {0x8p-16448L, -0xb.21b38b6aa03736cp+10L},
           {0xf.fffffffffffffffp+16380L, 0xb.17217f7d1cf79acp+10L},
           {0x8p-2L, 0xb.17217f7d1cf79acp-4L},
           // Hard to round: 1 - 2^-63 gives -2^-63 - 2^-127 - 2^-190/3, 2^-190/3 past a midpoint.
           {0xf.ffffffffffffffep-4L, -0x8.000000000000001p-66L},
           {0x8.000000000000001p-3L, 0xf.fffffffffffffffp-67L},
           {0x8.000000000000014p-3L, 0x9.ffffffffffffff4p-62L},
           {0x8.000000000000006p-3L, 0xb.ffffffffffffffcp-64L},
       }},
      {"exp",
       Exp,
       {
           // The exponentials of the default design's powers: 4 ln(base) for each base above.
           {-0x8.c9f53d5681854bbp-1L, 0xc.a4587e6b74f032bp-10L},
           {-0xc.9d857710e164047p-2L, 0xa.ed9f845855bf454p-8L},
           {-0xb.ab2808f24b3b1ccp-4L, 0xf.6e9e06522c3f35ap-5L},
           {-0xe.a9207870703bd04p-2L, 0xd.1b71758e219652cp-9L},
           {-0x9.ecca0738434d26p-3L, 0x9.412ab6f6fbd6983p-5L},
           {0xc.e020fbf6c699b58p-1L, 0x9.c4p+6L},  // 5^4 = 625 exactly; x87: 625 + 2^-54
           {-0xa.d50b1ca6a40f80ap+0L, 0xa.5b36e19fb566f87p-19L},
           {0x8p-3L, 0xa.df85458a2bb4a9bp-2L},
           {-0x8p-3L,
            0xb.c5ab1b16779be35p-5L},  // x87: e^-1 + 2^-65
                                       // Hard to round: e^(2^-64) = 1 + 2^-64 + 2^-129 and e^(-2^-65) = 1 -
                                       // 2^-65 + 2^-131, each just past a midpoint.
           {0x8p-67L, 0x8.000000000000001p-3L},
           {-0x8p-68L, 0x8p-3L},
           // Just below the overflow; the subnormals, down to the smallest and 0 below half of it.
           {0xb.17217f7d1cf79abp+10L, 0xf.fffffffffffcd87p+16380L},
           {-0xb.16ep+10L, 0xb.2170e2c64df4782p-16386L},
           {-0xb.1f8p+10L, 0xd.07p-16436L},
           {-0xb.21dfe7f09e2baa9p+10L, 0x8p-16448L},
           {-0xb.21dfe7f09e2baabp+10L, 0},
           // Hard to round, found among ten million random arguments: 3e-8 and 5e-8 units in the last place
           // from a midpoint.
           {0xa.f5c19c8b6c4c822p+10L, 0xa.938bfb57fec684cp+16188L},
           {-0xd.34b34d9b8bd83ep-4L, 0xe.04b4cc350533249p-5L},
       }},
      {"log10",
       Log10,
       {
           {0xb.bb4df56baf62972p-16281L, -0x9.92p+9L},  // 10^k gives k, from -4900 to 4900
           {0x9.c3d73864f3805cp-13291L, -0xf.ap+8L},
           {0x8.68a9188a89e1467p-3325L, -0xf.ap+6L},
           {0xd.ff9772470297ebdp-336L, -0xc.8p+3L},
           {0xb.ce5086492111aebp-70L, -0xap+1L},
           {0x8.3126e978d4fdf3bp-13L, -0xcp-2L},
           {0xc.ccccccccccccccdp-7L, -0x8p-3L},
           {0xap+0L, 0x8p-3L},
           {0xf.ap+6L, 0xcp-2L},  // x87: 3 + 2^-62
           {0xa.d78ebc5ac62p+63L, 0xap+1L},
           {0x9.24d692ca61be758p+329L, 0xc.8p+3L},
           {0xf.38db1f9dd3dac05p+3318L, 0xf.ap+6L},
           {0xd.1ba8323fe558c61p+13284L, 0xf.ap+8L},
           {0xa.e9204275937a4c1p+16274L, 0x9.92p+9L},
           {0x8p-2L, 0x9.a209a84fbcff799p-5L},
           {0xb.97712ba0ac3d253p-3L, 0xa.4eae4ba0a97ae0ap-6L},    // hard: 3e-8 units from a midpoint
           {0xf.ffffffffef4e7e1p-4L, -0xe.7febe81ec19de36p-45L},  // hard: 9e-8 units
       }},
      {"exp10",
       Exp10,
       {
           {-0x9.92p+9L, 0xb.bb4df56baf62972p-16281L},  // 10^k for whole k, from -4900 to 4900
           {-0xf.ap+8L, 0x9.c3d73864f3805cp-13291L},
           {-0xf.ap+6L, 0x8.68a9188a89e1467p-3325L},
           {-0xc.8p+3L, 0xd.ff9772470297ebdp-336L},
           {-0xap+1L, 0xb.ce5086492111aebp-70L},
           {-0xcp-2L, 0x8.3126e978d4fdf3bp-13L},  // x87: a unit in the last place off
           {-0x8p-3L, 0xc.ccccccccccccccdp-7L},
           {0x8p-3L, 0xap+0L},
           {0xcp-2L, 0xf.ap+6L},
           {0xap+1L, 0xa.d78ebc5ac62p+63L},
           {0xc.8p+3L, 0x9.24d692ca61be758p+329L},
           {0xf.ap+6L, 0xf.38db1f9dd3dac05p+3318L},
           {0xf.ap+8L, 0xd.1ba8323fe558c61p+13284L},
           {0x9.92p+9L, 0xa.e9204275937a4c1p+16274L},
           {-0xep-2L, 0xa.5cb5f4e16d15f14p-15L},                 // 10^-3.5
           {0x8p-4L, 0xc.a62c1d6d2da949p-2L},                    // 10^0.5, the square root of 10 rounded
           {0x9.a08ac05cd8fcdddp-16L, 0x8.00b15e38593f16ep-3L},  // hard: 4e-8 units from a midpoint
           {0xb.75204b0582a65cp-5L, 0x9.1f538c6d5256e68p-2L},    // hard: 4e-8 units
       }},
  };
  for (const Function& f : functions) {
    for (const Case& c : f.cases) {
      EXPECT_TRUE(SameBits(f.function(c.argument), c.result))
          << f.name << "(" << test::Show(c.argument) << ")";
    }
  }
  EXPECT_TRUE(SameBits(Exp10(0.5L), std::sqrt(10.0L)));
}

// 10^k rounded lies within a unit in the last place of 10^k, so its decimal logarithm rounds to k.
TEST(RoundedMath, TheDecimalLogarithmOfEveryPowerOfTenIsItsExponent) {
  for (int k = -4900; k <= 4900; ++k) ASSERT_TRUE(SameBits(Log10(Exp10(k)), k)) << k;
}

// The faults as the x87 instructions raise them: ln 0 divides by zero, ln of a negative number is invalid, an
// exponential beyond the largest value overflows, one below the smallest does not fault. Every flag else is
// left as it was, whether every flag was down or up before, on the first evaluation's path and on MPFR's.
TEST(RoundedMath, RaisesTheX87FaultsAndLeavesEveryOtherFlagAsItFoundIt) {
  constexpr long double Infinity = std::numeric_limits<long double>::infinity();
  const struct {
    const char* what;
    long double (*function)(long double);
    long double argument, result;
    int raises;
  } rows[] = {
      {"ln 0", Ln, 0, -Infinity, FE_DIVBYZERO},
      {"ln -0", Ln, -0.0L, -Infinity, FE_DIVBYZERO},
      {"ln -1", Ln, -1, std::numeric_limits<long double>::quiet_NaN(), FE_INVALID},
      {"ln -inf", Ln, -Infinity, std::numeric_limits<long double>::quiet_NaN(), FE_INVALID},
      {"log10 0", Log10, 0, -Infinity, FE_DIVBYZERO},
      {"log10 -1e-4950", Log10, -0x8p-16448L, std::numeric_limits<long double>::quiet_NaN(), FE_INVALID},
      {"exp 20000", Exp, 20000, Infinity, FE_OVERFLOW},
      {"exp, just past the largest", Exp, 0xb.17217f7d1cf79acp+10L, Infinity, FE_OVERFLOW},
      {"10^4933", Exp10, 4933, Infinity, FE_OVERFLOW},
      // No fault.
      {"exp -20000", Exp, -20000, 0, 0},
      {"exp, a subnormal", Exp, -0xb.1f8p+10L, 0xd.07p-16436L, 0},
      {"10^-5000", Exp10, -5000, 0, 0},
      {"ln inf", Ln, Infinity, Infinity, 0},
      {"ln 1", Ln, 1, 0, 0},
      {"log10 1", Log10, 1, 0, 0},
      {"exp inf", Exp, Infinity, Infinity, 0},
      {"exp -inf", Exp, -Infinity, 0, 0},
      {"exp -0", Exp, -0.0L, 1, 0},
      {"ln 1 - 2^-63, by MPFR", Ln, 0xf.ffffffffffffffep-4L, -0x8.000000000000001p-66L, 0},
      {"exp 2^-64", Exp, 0x8p-67L, 0x8.000000000000001p-3L, 0},
      {"ln 12", Ln, 12, 0x9.f08b5e69cf3e734p-2L, 0},
      {"10^-3.5", Exp10, -3.5L, 0xa.5cb5f4e16d15f14p-15L, 0},
      {"ln NaN", Ln, std::numeric_limits<long double>::quiet_NaN(),
       std::numeric_limits<long double>::quiet_NaN(), 0},
  };
  for (const auto& row : rows) {
    for (const int before : {0, FE_ALL_EXCEPT}) {
      std::feclearexcept(FE_ALL_EXCEPT);
      std::feraiseexcept(before);
      const long double result = row.function(row.argument);
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), before | row.raises) << row.what;
      EXPECT_TRUE(std::isnan(row.result) ? std::isnan(result) : SameBits(result, row.result)) << row.what;
    }
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// MPFR's exponent range and flags belong to each thread: the functions set them for a call and put them back,
// so that threads computing at once neither disturb one another nor the caller's own use of MPFR.
TEST(RoundedMath, ThreadsAtOnceGetTheSameResultsAndMpfrIsLeftAsFound) {
  ASSERT_TRUE(mpfr_buildopt_tls_p());
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(-100);
  mpfr_set_emax(100);
  mpfr_clear_flags();
  mpfr_set_inexflag();

  // Arguments MPFR settles (hard to round) and ones the first evaluation settles, each with its result.
  const Case lnCases[] = {{0xf.ffffffffffffffep-4L, -0x8.000000000000001p-66L},
                          {12, 0x9.f08b5e69cf3e734p-2L}};
  const Case expCases[] = {{0x8p-67L, 0x8.000000000000001p-3L}, {-0xb.1f8p+10L, 0xd.07p-16436L}};
  EXPECT_TRUE(SameBits(Ln(lnCases[0].argument), lnCases[0].result));  // on this thread too
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      mpfr_set_emin(-static_cast<mpfr_exp_t>(t) - 10);  // each thread's own range, which must stay its own
      for (int i = 0; i < 2000; ++i) {
        for (const Case& c : lnCases) wrong[t] += !SameBits(Ln(c.argument), c.result);
        for (const Case& c : expCases) wrong[t] += !SameBits(Exp(c.argument), c.result);
      }
      wrong[t] += mpfr_get_emin() != -static_cast<mpfr_exp_t>(t) - 10;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;

  EXPECT_EQ(mpfr_get_emin(), -100);
  EXPECT_EQ(mpfr_get_emax(), 100);
  EXPECT_EQ(mpfr_flags_save(), MPFR_FLAGS_INEXACT);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
}

}  // namespace
}  // namespace kelvor::rounded
