// The logarithm and exponential, one call per iteration: calc/rounded_math's correctly rounded functions
// against glibc's x87 logl and expl (what the calculation called before; called here only to compare) and
// against MPFR alone at 64 bits with the extended type's range, as rounded_math calls it when the first
// evaluation leaves the rounding open. The arguments are 4096 of the sizes a design takes: logarithms of
// 1e-4 to 1e4, exponentials of -30 to 30. The inexact flag is up, as it nearly always is in a calculation
// (the first rounded operation after ClearFaults raises it); with every flag down, rounded_math lowers the
// inexact flag it raised again after each call, which costs it about as much again.

#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "calc/rounded_math.h"

namespace kelvor {
namespace {

std::vector<long double> Arguments(long double from, long double to, bool logarithmic) {
  std::mt19937_64 random(1);
  std::vector<long double> arguments(4096);
  for (long double& x : arguments) {
    const long double t = static_cast<long double>(random() >> 11) * 0x1p-53L;
    x = logarithmic ? rounded::Exp(rounded::Ln(from) + t * (rounded::Ln(to) - rounded::Ln(from)))
                    : from + t * (to - from);
  }
  return arguments;
}

const std::vector<long double>& LnArguments() {
  static const std::vector<long double> arguments = Arguments(1e-4L, 1e4L, true);
  return arguments;
}

const std::vector<long double>& ExpArguments() {
  static const std::vector<long double> arguments = Arguments(-30, 30, false);
  return arguments;
}

long double MpfrAlone(int (*function)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), long double x) {
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(-16444);
  mpfr_set_emax(16384);
  MPFR_DECL_INIT(argument, 64);
  MPFR_DECL_INIT(result, 64);
  mpfr_set_ld(argument, x, MPFR_RNDN);
  mpfr_subnormalize(result, function(result, argument, MPFR_RNDN), MPFR_RNDN);
  const long double y = mpfr_get_ld(result, MPFR_RNDN);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return y;
}

template <typename Function>
void TimeCalls(benchmark::State& state, const std::vector<long double>& arguments, Function function) {
  std::feraiseexcept(FE_INEXACT);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function(arguments[i]));
    i = (i + 1) % arguments.size();
  }
}

void RoundedLn(benchmark::State& state) {
  TimeCalls(state, LnArguments(), rounded::Ln);
}
void GlibcLogl(benchmark::State& state) {
  TimeCalls(state, LnArguments(), [](long double x) { return logl(x); });
}
void MpfrLog(benchmark::State& state) {
  TimeCalls(state, LnArguments(), [](long double x) { return MpfrAlone(mpfr_log, x); });
}
void RoundedExp(benchmark::State& state) {
  TimeCalls(state, ExpArguments(), rounded::Exp);
}
void GlibcExpl(benchmark::State& state) {
  TimeCalls(state, ExpArguments(), [](long double x) { return expl(x); });
}
void MpfrExp(benchmark::State& state) {
  TimeCalls(state, ExpArguments(), [](long double x) { return MpfrAlone(mpfr_exp, x); });
}

BENCHMARK(RoundedLn);
BENCHMARK(GlibcLogl);
BENCHMARK(MpfrLog);
BENCHMARK(RoundedExp);
BENCHMARK(GlibcExpl);
BENCHMARK(MpfrExp);

}  // namespace
}  // namespace kelvor
