// kelvor-accuracy-sample COUNT SEED: draws COUNT random designs, and for each prints as CSV its inputs, the
// accuracy warning's estimates and decisions (design/rules_accuracy.h) and the rules' true relative errors in
// L and F against the converged references; on standard error, how many designs the warning flags, how many
// of those really are off by more than 1 %, and how many unflagged ones are. docs/model.md reports a run.
//
// The designs (every length in metres; log-uniform: uniform in the logarithm):
//   R1 log-uniform 2 to 20 mm; R2 = R1 times log-uniform 1.1 to 6; H = R1 times log-uniform 0.1 to 10;
//   s = R1 times log-uniform 0.02 to 2, at least 0.1 mm; the clearance R1 - D2/2 log-uniform from 0.02 mm to
//   R1/2; D1 = 0 (a solid magnet) one time in four, else D2 times uniform 0 to 0.8; h = D2 times log-uniform
//   0.2 to 3; dz uniform within +-(s + H)/2 (the magnet's centre anywhere between the coils' outer ends);
//   D = min(R2 - R1, H) over log-uniform 5 to 100; f = 0 one time in two, else log-uniform 10 Hz to 10 kHz;
//   Lambda, Br and U as in the default design (the relative errors do not depend on them).

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "calc/fault_check.h"
#include "calc/rounded_math.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "design/rules_accuracy.h"
#include "reference/exact_design.h"

namespace {

using kelvor::DriveParameters;

// Uniform on [0, 1) from the generator's top 53 bits: the same numbers from every standard library.
double Uniform(std::mt19937_64& engine) {
  return static_cast<double>(engine() >> 11) * 0x1p-53;
}
double Between(std::mt19937_64& engine, double low, double high) {
  return low + (high - low) * Uniform(engine);
}
// low (high / low)^u, from the correctly rounded logarithm and exponential: the same draws on every machine.
double LogBetween(std::mt19937_64& engine, double low, double high) {
  const long double ratio = static_cast<long double>(high) / low;
  return low * static_cast<double>(kelvor::rounded::Exp(Uniform(engine) * kelvor::rounded::Ln(ratio)));
}

DriveParameters Draw(std::mt19937_64& engine) {
  DriveParameters p = kelvor::DefaultDesign();
  p.R1 = LogBetween(engine, 2e-3, 20e-3);
  p.R2 = p.R1 * LogBetween(engine, 1.1, 6);
  p.H = p.R1 * LogBetween(engine, 0.1, 10);
  p.s = std::max(1e-4, static_cast<double>(p.R1) * LogBetween(engine, 0.02, 2));
  p.D2 = 2 * (p.R1 - LogBetween(engine, 2e-5, static_cast<double>(p.R1) / 2));
  const bool solid = Uniform(engine) < 0.25;
  const double bore = Between(engine, 0, 0.8);
  p.D1 = solid ? 0 : p.D2 * bore;
  p.h = p.D2 * LogBetween(engine, 0.2, 3);
  p.dz = Between(engine, -1, 1) * (p.s + p.H) / 2;
  p.D = std::min(p.R2 - p.R1, p.H) / LogBetween(engine, 5, 100);
  const bool direct = Uniform(engine) < 0.5;
  const double frequency = LogBetween(engine, 10, 1e4);
  p.f = direct ? 0 : frequency;
  return p;
}

std::string Text(long double value) {
  char text[40];
  return std::string(text,
                     std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10).ptr);
}

struct Row {
  DriveParameters p;
  bool calculated = false, converged = false;
  kelvor::RulesErrorEstimate estimate;
  kelvor::AccuracyWarning warning;
  long double inductance = 0, force = 0;  // (rules - exact) / exact
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kelvor-accuracy-sample COUNT SEED\n";
    return 2;
  }
  const int count = std::atoi(argv[1]);
  std::mt19937_64 engine(std::strtoull(argv[2], nullptr, 10));
  std::vector<Row> rows(std::max(count, 0));
  for (Row& row : rows) row.p = Draw(engine);

  std::atomic<std::size_t> next{0};
  auto work = [&] {
    kelvor::SetCalculationFloatingPointMode();
    for (std::size_t n; (n = next++) < rows.size();) {
      Row& row = rows[n];
      const kelvor::DesignOutcome outcome = kelvor::EvaluateDesign(row.p);
      if (outcome.kind != kelvor::DesignOutcome::Kind::Calculated) continue;
      row.calculated = true;
      row.estimate = kelvor::EstimateRulesError(row.p, outcome.results);
      row.warning = kelvor::RulesMayBeOff(row.p, outcome.results);
      const kelvor::reference::DesignReference exact =
          kelvor::reference::ExactOperatingPoint(row.p, outcome.results.N, outcome.results.R);
      row.converged = exact.converged;
      row.inductance = kelvor::reference::RelativeDifference(outcome.results.L, exact.values.L);
      row.force = kelvor::reference::RelativeDifference(outcome.results.F, exact.values.F);
    }
  };
  std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
  for (std::thread& thread : threads) thread = std::thread(work);
  for (std::thread& thread : threads) thread.join();

  std::cout << "D1,D2,h,dz,R1,R2,H,s,D,f,L_estimate,F_estimate,L_flag,F_flag,L_diff,F_diff,status\n";
  int used = 0, flagged = 0, flaggedOff = 0, unflaggedOff = 0, off = 0;
  for (const Row& row : rows) {
    const DriveParameters& p = row.p;
    for (const long double v : {p.D1, p.D2, p.h, p.dz, p.R1, p.R2, p.H, p.s, p.D, p.f})
      std::cout << Text(v) << ',';
    std::cout << Text(row.estimate.inductance) << ',' << Text(row.estimate.force) << ','
              << row.warning.inductance << ',' << row.warning.force << ',' << Text(row.inductance) << ','
              << Text(row.force) << ','
              << (!row.calculated ? "not calculated"
                  : row.converged ? "ok"
                                  : "no converged reference")
              << '\n';
    if (!row.converged) continue;
    ++used;
    const bool isOff = std::fabs(row.inductance) > kelvor::AccuracyWarningLevel ||
                       std::fabs(row.force) > kelvor::AccuracyWarningLevel;
    off += isOff;
    flagged += row.warning.Any();
    flaggedOff += row.warning.Any() && isOff;
    unflaggedOff += !row.warning.Any() && isOff;
  }
  std::cerr << used << " designs with converged references (of " << rows.size() << "); " << off
            << " off by more than 1 % in L or F; flagged " << flagged << ", of which " << flaggedOff
            << " are off by more than 1 %; unflagged but off: " << unflaggedOff << "\n";
}
