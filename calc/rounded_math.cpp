#include "calc/rounded_math.h"

#include <mpfr.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

#include "calc/fault_check.h"
#include "calc/rounded_math_tables.h"

namespace kelvor::rounded {
namespace {

using detail::Approximation;

// ---- Exact sums and products of extended values (Knuth, Dekker). Each holds with IEEE round-to-nearest
// arithmetic alone, away from overflow and underflow, which the values here never come near.

struct Pair {
  long double hi, lo;  // the unevaluated sum hi + lo
};

// a + b = hi + lo exactly, hi the rounded sum; needs |a| >= |b| or a = 0.
Pair FastTwoSum(long double a, long double b) {
  const long double hi = a + b;
  return {hi, b - (hi - a)};
}

// a + b = hi + lo exactly, hi the rounded sum, whatever the sizes of a and b.
Pair TwoSum(long double a, long double b) {
  const long double hi = a + b;
  const long double bPart = hi - a;
  return {hi, (a - (hi - bPart)) + (b - bPart)};
}

// a = hi + lo, each with at most 32 significant bits, so that every product of two halves is exact.
Pair Split(long double a) {
  const long double scaled = 0x1.00000001p32L * a;  // (2^32 + 1) a
  const long double hi = scaled - (scaled - a);
  return {hi, a - hi};
}

// a b = hi + lo exactly, hi the rounded product.
Pair TwoProduct(long double a, long double b) {
  const Pair x = Split(a), y = Split(b);
  const long double hi = a * b;
  return {hi, ((x.hi * y.hi - hi) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// ---- The bits of an extended value: a 64-bit significand with its leading bit explicit, a 15-bit biased
// exponent (16383 for [1, 2)) and the sign, not needed here.

constexpr int ExponentBias = 16383;
constexpr std::uint64_t LeadingBit = std::uint64_t{1} << 63;

struct Bits {
  std::uint64_t significand;
  int exponentField;  // 0 for zero and the subnormals
};

Bits BitsOf(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof x);
  Bits bits{};
  std::memcpy(&bits.significand, bytes, 8);
  std::uint16_t signAndExponent = 0;
  std::memcpy(&signAndExponent, bytes + 8, 2);
  bits.exponentField = signAndExponent & 0x7FFF;
  return bits;
}

// The positive value with these bits; exponentField 1 ... 32766 and the leading bit set.
long double FromBits(std::uint64_t significand, int exponentField) {
  long double x = 0;
  unsigned char bytes[sizeof(long double)] = {};
  const auto signAndExponent = static_cast<std::uint16_t>(exponentField);
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signAndExponent, 2);
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

// x, a whole number below 2^63 in magnitude, as an integer: FISTP rounds in the current mode, which leaves a
// whole number as it is (a cast would switch the x87 rounding mode to truncation and back).
std::int64_t WholeNumber(long double x) {
  std::int64_t n = 0;
  asm("fistpll %0" : "=m"(n) : "t"(x) : "st");
  return n;
}

// 2^n for a normal power of two.
long double TwoTo(int n) {
  return FromBits(LeadingBit, n + ExponentBias);
}

// ---- The first evaluations. Each bound is a relative error bound on the pair, one and a half to two times
// the sum of the worst cases its comment adds up (kelvor_rounded_math_check measures a fraction of it).

// ln x = e ln 2 - ln c + ln(1 + r) for x = 2^e m, m in [1, 2) (or m/2 in [1 - 2^-9, 1) with e + 1 when m
// is within 2^-8 of 2, so that ln x near 0 never comes from a difference), c = 1 / (1 + i/128) to 24 bits
// for the i nearest to 128 (m - 1), and r = m c - 1, |r| < 2^-8, exact as a pair. ln(1 + r) is its Taylor
// series to r^11 / 11 (the rest below 2^-83.6 |r|): r - r^2/2 with r^2 exact as a pair, the terms from r^3
// on in extended arithmetic. Their rounding is the error: r^3 (1/3 - ...) with r's low part left out, 2^-79
// |r|, and the sums of the low parts, 2^-79 |r|; in all 2^-77.8 |r|, and |r| <= 1.01 |ln x| for every x.
// e ln 2 and ln c come as pairs, e Ln2Hi exact, to about 2^-96 absolute, and |ln x| > 2^-9 where they are
// not 0.
constexpr long double LnBound = 0x1p-77L;

Approximation LnOfPositive(long double x) {
  Bits bits = BitsOf(x);
  int e = bits.exponentField - ExponentBias;
  if (bits.exponentField == 0) {  // a subnormal: its significand shifted up to a leading bit
    const int shift = std::countl_zero(bits.significand);
    bits.significand <<= shift;
    e = 1 - ExponentBias - shift;
  }
  const std::uint64_t significand = bits.significand;
  auto i = static_cast<unsigned>(((significand - LeadingBit) + (std::uint64_t{1} << 55)) >> 56);
  int mField = ExponentBias;  // m in [1, 2)
  if (i == 128) {             // m within 2^-8 of 2: m/2 with e + 1, and c = 1
    i = 0;
    ++e;
    --mField;
  }
  const LogEntry& entry = LogTable[i];
  const long double c = entry.reciprocal;
  // m = mHi + mLo, the top 40 bits of the significand and the 24 below: mHi c and mLo c are exact, and so
  // is mHi c - 1 (mHi c lies within 2^-8 of 1).
  constexpr std::uint64_t Low24 = (std::uint64_t{1} << 24) - 1;
  const long double mHi = FromBits(significand & ~Low24, mField);
  const auto low = static_cast<std::int64_t>(significand & Low24);
  const long double mLo = static_cast<long double>(low) * TwoTo(mField - ExponentBias - 63);
  const Pair r = TwoSum(mHi * c - 1, mLo * c);

  // ln(1 + r) = r - r^2/2 + r^3 (1/3 - r/4 + ... + r^8/11), the series in r^2 and r^4 (Estrin's scheme:
  // shorter chains of dependent operations than Horner's, to the same precision here).
  const long double rh = r.hi;
  const Pair square = TwoProduct(rh, rh);
  const long double r2 = square.hi, r4 = r2 * r2;
  const long double series =
      ((1.0L / 3 - rh * (1.0L / 4)) + r2 * (1.0L / 5 - rh * (1.0L / 6))) +
      r4 * (((1.0L / 7 - rh * (1.0L / 8)) + r2 * (1.0L / 9 - rh * (1.0L / 10))) + r4 * (1.0L / 11));
  const Pair head = FastTwoSum(rh, -square.hi / 2);
  const long double tail = square.hi * rh * series - (square.lo / 2 + rh * r.lo) + r.lo + head.lo;

  // e ln 2 - ln c
  const long double le = static_cast<long double>(e);
  const Pair scaled = TwoSum(le * Ln2Hi, entry.hi);
  const long double scaledLo = scaled.lo + (le * Ln2Lo + entry.lo);

  const Pair sum = TwoSum(scaled.hi, head.hi);
  const Pair result = FastTwoSum(sum.hi, sum.lo + (scaledLo + tail));
  return {result.hi, result.lo, std::fabs(result.hi) * LnBound, 0};
}

// log10 x = ln x (1 / ln 10), the product of two pairs: its own error is about 2^-125, beside ln x's.
constexpr long double Log10Bound = 0x1.1p-77L;

Approximation Log10OfPositive(long double x) {
  const Approximation ln = LnOfPositive(x);
  const Pair product = TwoProduct(ln.hi, InverseLn10Hi);
  const Pair result = FastTwoSum(product.hi, product.lo + (ln.hi * InverseLn10Lo + ln.lo * InverseLn10Hi));
  return {result.hi, result.lo, std::fabs(result.hi) * Log10Bound, 0};
}

// e^x for x = xh + xl, |xh| <= FastExpLimit: x = (128 k + j) ln 2 / 128 + r with |r| <= ln 2 / 256, so
// e^x = 2^k 2^(j/128) e^r. n = 128 k + j comes from rounding x 128 / ln 2; r = x - n ln 2 / 128 with ln 2 /
// 128 in three parts, the first of 42 bits so that xh - n Step1 is exact, to about 2^-92. e^r = 1 + q, q the
// Taylor series to r^8 / 8! (the rest below 2^-95): r exact as a pair, r^2/2 and the rest in extended
// arithmetic, q - r to 2^-80.4. 2^(j/128) (1 + q) = T + T r + T (q - r) with T < 2 and T r exact as a pair:
// 2^-79.4 from q, four roundings of 2^-81 in the low sum, in all 2^-78.2, and the result is at least 0.997.
// The pair is the result before the exact scaling by 2^k.
constexpr long double ExpBound = 0x1p-77L;
constexpr long double RoundingShift = 0x1.8p63L;  // adding it rounds a value below 2^62 to a whole number

Approximation ExpOfSum(long double xh, long double xl) {
  const long double n = (xh * InverseStep + RoundingShift) - RoundingShift;
  const std::int64_t whole = WholeNumber(n);
  const Pair reduced = TwoSum(xh - n * Step1, -(n * Step2));
  const Pair r = TwoSum(reduced.hi, reduced.lo + (xl - n * Step3));

  const long double rh = r.hi;
  const long double rh2 = rh * rh;
  // q = r + r^2/2 + r^3 (1/6 + r/24 + ... + r^5/8!), the series in r^2 and r^4 (Estrin's scheme).
  const long double series = ((1.0L / 6 + rh * (1.0L / 24)) + rh2 * (1.0L / 120 + rh * (1.0L / 720))) +
                             (rh2 * rh2) * (1.0L / 5040 + rh * (1.0L / 40320));
  const long double qLo = r.lo + (rh2 / 2 + (rh * r.lo + rh2 * rh * series));  // q - rh

  const ExpEntry& t = ExpTable[whole & 127];
  const Pair tr = TwoProduct(t.hi, rh);
  const Pair head = FastTwoSum(t.hi, tr.hi);  // t.hi >= 1 > |tr.hi|
  const long double tail = head.lo + (tr.lo + (t.hi * qLo + (t.lo + t.lo * (rh + qLo))));
  const Pair result = FastTwoSum(head.hi, tail);
  return {result.hi, result.lo, result.hi * ExpBound, static_cast<int>(whole >> 7)};
}

// ---- The flags. The first evaluation uses the x87 unit alone, so its flags are all it can raise.

constexpr unsigned X87Flags = 0x3F;  // invalid, denormal operand, zero divide, overflow, underflow, precision

unsigned X87FlagsRaised() {
  std::uint16_t status = 0;
  asm volatile("fnstsw %0" : "=m"(status));
  return status & X87Flags;
}

// Lowers the x87 exception flags `flags`, and no others.
void LowerX87Flags(unsigned flags) {
  struct {
    std::uint16_t control, unused, status, rest[11];
  } environment;  // what FNSTENV stores, 28 bytes
  asm volatile("fnstenv %0" : "=m"(environment));
  environment.status = static_cast<std::uint16_t>(environment.status & ~flags);
  asm volatile("fldenv %0" : : "m"(environment));
}

// The SSE unit's exception flags, which MPFR's conversions may raise, and putting them back as they were.
unsigned SseFlagsRaised() {
  std::uint32_t control = 0;
  asm volatile("stmxcsr %0" : "=m"(control));
  return control & 0x3F;  // the same six flags, in the same bits
}

void SetSseFlags(unsigned flags) {
  std::uint32_t control = 0;
  asm volatile("stmxcsr %0" : "=m"(control));
  control = (control & ~0x3Fu) | flags;
  asm volatile("ldmxcsr %0" : : "m"(control));
}

// evaluate(x), with every x87 flag it raised lowered again.
template <typename Evaluate>
long double X87FlagsAsFound(long double x, Evaluate evaluate) {
  const unsigned before = X87FlagsRaised();
  KeepInMemory(x);  // nothing computed from x before the flags are read
  long double y = evaluate(x);
  KeepInMemory(y);  // all of it computed before they are read again
  if (const unsigned raised = X87FlagsRaised() & ~before) {
    if (before == 0) {
      asm volatile("fnclex");  // all of them, much faster than the environment's store and load
    } else {
      LowerX87Flags(raised);
    }
  }
  return y;
}

// ---- MPFR, for the arguments the first evaluation leaves open and those outside its range.

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// MPFR's exponents for the extended type, MPFR writing a value as m 2^e with m in [1/2, 1): the largest
// finite value lies below 2^16384, the smallest subnormal is 2^-16445 (mpfr_subnormalize rounds to the
// subnormals' spacing below 2^-16382).
constexpr mpfr_exp_t ExtendedEmax = 16384;
constexpr mpfr_exp_t ExtendedEmin = -16444;

// MPFR keeps caches per thread (constants such as ln 2 at the precisions asked for), which live as long as
// the thread unless freed: a thread that called it frees them as it ends.
struct MpfrCachesFreedAtThreadExit {
  MpfrCachesFreedAtThreadExit() = default;
  MpfrCachesFreedAtThreadExit(const MpfrCachesFreedAtThreadExit&) = delete;
  MpfrCachesFreedAtThreadExit& operator=(const MpfrCachesFreedAtThreadExit&) = delete;
  ~MpfrCachesFreedAtThreadExit() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
};

// MPFR may raise flags of either unit: both are put back as they were.
long double ByMpfr(MpfrFunction function, long double x) {
  thread_local const MpfrCachesFreedAtThreadExit freedAtExit;
  const unsigned x87Before = X87FlagsRaised(), sseBefore = SseFlagsRaised();
  KeepInMemory(x);
  // MPFR keeps its exponent range and flags per thread when built for it, as Debian builds it; otherwise
  // they are shared, and only one thread at a time may use them.
  static std::mutex sharedState;
  std::unique_lock lock(sharedState, std::defer_lock);
  if (!mpfr_buildopt_tls_p()) lock.lock();

  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  const mpfr_flags_t flags = mpfr_flags_save();
  mpfr_set_emin(ExtendedEmin);
  mpfr_set_emax(ExtendedEmax);
  MPFR_DECL_INIT(argument, 64);
  MPFR_DECL_INIT(result, 64);
  mpfr_set_ld(argument, x, MPFR_RNDN);  // exact: 64 bits, in range
  const int direction = function(result, argument, MPFR_RNDN);
  mpfr_subnormalize(result, direction, MPFR_RNDN);
  long double y = mpfr_get_ld(result, MPFR_RNDN);  // exact: it is an extended value now
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  mpfr_flags_restore(flags, MPFR_FLAGS_ALL);

  KeepInMemory(y);
  if (const unsigned raised = X87FlagsRaised() & ~x87Before) LowerX87Flags(raised);
  if (SseFlagsRaised() != sseBefore) SetSseFlags(sseBefore);
  return y;
}

// ---- The special arguments, and the choice between the first evaluation and MPFR.

template <Approximation (*Approximate)(long double), MpfrFunction Exact>
long double Result(long double x) {
  if (const std::optional<long double> y = detail::RoundedIfCertain(Approximate(x))) return *y;
  return ByMpfr(Exact, x);
}

// ln x or log10 x: zero gives -infinity and division by zero, a negative number a NaN and invalid
// operation, as the x87 instruction does; 1 gives +0. The comparisons are inside the x87 flags' care too:
// they raise the denormal-operand flag for a subnormal x.
template <Approximation (*Approximate)(long double), MpfrFunction Exact>
long double Logarithm(long double x) {
  if (std::isnan(x)) return x + x;
  int fault = 0;
  const long double y = X87FlagsAsFound(x, [&fault](long double v) -> long double {
    if (v == 0) {
      fault = FE_DIVBYZERO;
      return -std::numeric_limits<long double>::infinity();
    }
    if (v < 0) {
      fault = FE_INVALID;
      return std::numeric_limits<long double>::quiet_NaN();
    }
    if (v == 1) return 0;
    if (std::isinf(v)) return v;
    return Result<Approximate, Exact>(v);
  });
  if (fault != 0) std::feraiseexcept(fault);
  return y;
}

// e^x or 10^x: beyond the largest extended value +infinity and overflow, below the smallest 0 and no flag.
// Arguments below `tiny` in magnitude give 1: the result lies within a quarter of a unit in the last place
// of 1. Those beyond `limit` go to MPFR.
template <Approximation (*Approximate)(long double), MpfrFunction Exact>
long double Exponential(long double x, long double tiny, long double limit) {
  if (std::isnan(x)) return x + x;
  const long double y = X87FlagsAsFound(x, [tiny, limit](long double v) -> long double {
    const long double magnitude = std::fabs(v);
    if (magnitude < tiny) return 1;
    if (magnitude > limit) return ByMpfr(Exact, v);
    return Result<Approximate, Exact>(v);
  });
  if (std::isinf(y) && !std::isinf(x)) std::feraiseexcept(FE_OVERFLOW);
  return y;
}

constexpr long double Exp10Limit = 4931;  // 4931 ln 10 < FastExpLimit

}  // namespace

namespace detail {

Approximation LnApproximation(long double x) {
  return LnOfPositive(x);
}

Approximation Log10Approximation(long double x) {
  return Log10OfPositive(x);
}

Approximation ExpApproximation(long double x) {
  return ExpOfSum(x, 0);
}

// 10^x = e^(x ln 10), x ln 10 as a pair to about 2^-115.
Approximation Exp10Approximation(long double x) {
  const Pair product = TwoProduct(x, Ln10Hi);
  return ExpOfSum(product.hi, product.lo + x * Ln10Lo);
}

std::optional<long double> RoundedIfCertain(const Approximation& a) {
  // Rounding is monotonic: when hi + (lo - bound) and hi + (lo + bound) both round to hi, so does every value
  // between them. (A value exactly at a midpoint rounds to hi only when hi is the even one of its two
  // neighbours, which is right. The rounding of lo +- bound is far inside the bound's margin.)
  if (a.hi + (a.lo + a.bound) != a.hi || a.hi + (a.lo - a.bound) != a.hi) return std::nullopt;
  return a.exponent == 0 ? a.hi : a.hi * TwoTo(a.exponent);
}

}  // namespace detail

long double Ln(long double x) {
  return Logarithm<detail::LnApproximation, mpfr_log>(x);
}

long double Log10(long double x) {
  return Logarithm<detail::Log10Approximation, mpfr_log10>(x);
}

long double Exp(long double x) {
  return Exponential<detail::ExpApproximation, mpfr_exp>(x, 0x1p-66L, detail::FastExpLimit);
}

long double Exp10(long double x) {
  return Exponential<detail::Exp10Approximation, mpfr_exp10>(x, 0x1p-68L, Exp10Limit);
}

}  // namespace kelvor::rounded
