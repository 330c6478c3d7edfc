#pragma once
// Globally adaptive Gauss–Kronrod quadrature of one variable, in extended precision.
//
// Each interval is integrated by the 15-point Kronrod rule, and the difference from the embedded 7-point
// Gauss rule is taken as its error. That estimate is the Gauss rule's error, which exceeds the Kronrod rule's
// by many orders of magnitude on a smooth integrand, so it bounds the error of the value returned. The
// interval with the largest estimate is halved until the estimates sum to at most the tolerance: relative to
// the integral of |f| (so an integrand that changes sign and nearly cancels still converges) or absolute.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <queue>
#include <vector>

namespace kelvor::reference {

// The relative tolerance of the references: each value is converged to well within 1e-6 of itself.
inline constexpr long double ReferenceTolerance = 1e-8L;

struct QuadratureResult {
  long double value = 0;
  long double error = 0;     // the summed error estimates
  long double absolute = 0;  // the integral of |f|, as estimated
  long long evaluations = 0;
  bool converged = false;  // false when the interval budget ran out first
};

struct QuadratureTolerance {
  long double relative = 1e-10L;  // against the integral of |f|
  long double absolute = 0;
  int maxIntervals = 4000;
};

// The work that the quadratures of one computation may still do between them, in units of about one simple
// integrand evaluation, and a flag that ends them early. Every quadrature takes the cost of its evaluations
// from it before it makes them, so once it is spent (or the flag reads true) each one returns unconverged at
// its next interval, the nested ones first.
class WorkBudget {
 public:
  explicit WorkBudget(std::uint64_t units, const std::atomic<bool>* stop = nullptr)
      : left_(units), stop_(stop) {}

  // Takes `units`; false, now and ever after, when they are not left or the flag reads true.
  bool Take(std::uint64_t units) {
    if (ended_) return false;
    if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
      stopped_ = ended_ = true;
    } else if (units > left_) {
      ended_ = true;
    } else {
      left_ -= units;
    }
    return !ended_;
  }
  std::uint64_t Left() const { return left_; }
  bool Ended() const { return ended_; }
  bool Stopped() const { return stopped_; }  // ended by the flag, not by the budget

 private:
  std::uint64_t left_;
  const std::atomic<bool>* stop_;
  bool ended_ = false, stopped_ = false;
};

// What a quadrature takes from a budget: the cost of one evaluation of its integrand (0 for an integrand that
// is itself a quadrature taking its own), or nothing without a budget.
struct WorkShare {
  WorkBudget* budget = nullptr;
  std::uint64_t evaluationCost = 1;
};

namespace detail {

// The 15-point Kronrod nodes on [-1, 1] (the positive half, largest first; odd places are the 7-point Gauss
// nodes) and the two rules' weights.
inline constexpr std::array<long double, 8> KronrodNodes = {
    0.991455371120812639206854697526329L, 0.949107912342758524526189684047851L,
    0.864864423359769072789712788640926L, 0.741531185599394439863864773280788L,
    0.586087235467691130294144845693013L, 0.405845151377397166906606412076961L,
    0.207784955007898467600689403773245L, 0.0L};
inline constexpr std::array<long double, 8> KronrodWeights = {
    0.022935322010529224963732008058970L, 0.063092092629978553290700663189204L,
    0.104790010322250183839876322541518L, 0.140653259715525918745189590510238L,
    0.169004726639267902826583426598550L, 0.190350578064785409913256402421014L,
    0.204432940075298892414161999234649L, 0.209482141084727828012999174891714L};
inline constexpr std::array<long double, 4> GaussWeights = {  // for nodes 1, 3, 5 and 7
    0.129484966168869693270611432679082L, 0.279705391489276667901467771423780L,
    0.381830050505118944950369775488975L, 0.417959183673469387755102040816327L};

struct Interval {
  long double a = 0, b = 0, value = 0, error = 0, absolute = 0;
  bool operator<(const Interval& other) const { return error < other.error; }
};

template <typename Function>
Interval KronrodInterval(Function& f, long double a, long double b) {
  const long double centre = (a + b) / 2;
  const long double half = (b - a) / 2;
  long double kronrod = 0, gauss = 0, absolute = 0;
  for (int i = 0; i < 8; ++i) {
    long double sum = 0, magnitude = 0;
    if (i == 7) {
      sum = f(centre);
      magnitude = std::fabs(sum);
    } else {
      const long double x = half * KronrodNodes[i];
      const long double left = f(centre - x), right = f(centre + x);
      sum = left + right;
      magnitude = std::fabs(left) + std::fabs(right);
    }
    kronrod += KronrodWeights[i] * sum;
    absolute += KronrodWeights[i] * magnitude;
    if (i % 2 == 1) gauss += GaussWeights[i / 2] * sum;
  }
  return {a, b, kronrod * half, std::fabs((kronrod - gauss) * half), absolute * std::fabs(half)};
}

}  // namespace detail

// The integral of f over [a, b], split first at the given interior points (where f has a kink or a peak).
// With a work budget, the cost of each interval's 15 evaluations is taken from it first; when it is not
// there, the result is the sum so far, unconverged.
template <typename Function>
QuadratureResult Integrate(Function&& f, long double a, long double b, const QuadratureTolerance& tolerance,
                           std::initializer_list<long double> splits = {}, WorkShare work = {}) {
  auto afford = [work](std::uint64_t intervals) {
    return work.budget == nullptr || work.budget->Take(intervals * 15 * work.evaluationCost);
  };
  long long evaluations = 0;
  auto counted = [&](long double x) {
    ++evaluations;
    return f(x);
  };
  std::vector<long double> edges{a};
  for (long double x : splits) {
    if (x > std::min(a, b) && x < std::max(a, b)) edges.push_back(x);
  }
  std::sort(edges.begin() + 1, edges.end(),
            [a, b](long double x, long double y) { return a < b ? x < y : x > y; });
  edges.push_back(b);

  std::priority_queue<detail::Interval> intervals;
  QuadratureResult result;
  if (!afford(edges.size() - 1)) return result;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    intervals.push(detail::KronrodInterval(counted, edges[i], edges[i + 1]));
  }
  auto totals = [&] {
    long double value = 0, error = 0, absolute = 0;
    auto copy = intervals;
    for (; !copy.empty(); copy.pop()) {
      value += copy.top().value;
      error += copy.top().error;
      absolute += copy.top().absolute;
    }
    result.value = value;
    result.error = error;
    result.absolute = absolute;
  };
  totals();
  while (result.error > std::max(tolerance.absolute, tolerance.relative * result.absolute)) {
    if (static_cast<int>(intervals.size()) >= tolerance.maxIntervals || !afford(2)) break;
    const detail::Interval worst = intervals.top();
    intervals.pop();
    const long double middle = (worst.a + worst.b) / 2;
    const detail::Interval left = detail::KronrodInterval(counted, worst.a, middle);
    const detail::Interval right = detail::KronrodInterval(counted, middle, worst.b);
    intervals.push(left);
    intervals.push(right);
    result.value += left.value + right.value - worst.value;
    result.error += left.error + right.error - worst.error;
    result.absolute += left.absolute + right.absolute - worst.absolute;
  }
  totals();  // the running sums, formed again without their cancellations
  result.converged = result.error <= std::max(tolerance.absolute, tolerance.relative * result.absolute) &&
                     (work.budget == nullptr || !work.budget->Ended());
  result.evaluations = evaluations;
  return result;
}

}  // namespace kelvor::reference
