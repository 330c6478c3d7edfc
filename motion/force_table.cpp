#include "motion/force_table.h"

#include <boost/math/interpolators/cardinal_cubic_b_spline.hpp>
#include <boost/math/tools/toms748_solve.hpp>
#include <new>
#include <stdexcept>
#include <utility>

#include "calc/fault_check.h"
#include "calc/winding_figures.h"
#include "design/evaluate_design.h"
#include "design/numeric_text.h"
#include "motion/library_error.h"
#include "reference/exact_design.h"
#include "reference/exact_force.h"

namespace kelvor::motion {

std::vector<long double> TablePositions(long double stroke, int points) {
  std::vector<long double> z(static_cast<std::size_t>(points));
  const long double last = static_cast<long double>(points - 1);
  for (int j = 0; j < points; ++j) z[static_cast<std::size_t>(j)] = stroke * (2 * j - (points - 1)) / last;
  return z;
}

ForceConstant ForceConstantAt(const DriveParameters& design, long double z, ForceSource source,
                              const std::atomic<bool>* stop, const CoilSumsSource& sums) {
  DriveParameters p = design;
  p.dz = z;
  p.f = 0;
  p.U = 1;
  ForceConstant answer;
  if (source == ForceSource::Rules) {
    const DesignOutcome outcome = EvaluateDesign(p, {}, sums);
    if (outcome.kind != DesignOutcome::Kind::Calculated) {
      answer.fault = std::string(outcome.message);
    } else {
      answer.k = outcome.results.K1;
    }
    return answer;
  }
  if (const auto brokenRule = ValidateParameters(p)) {
    answer.fault = std::string(*brokenRule);
    return answer;
  }
  try {
    const long double turns = WindingFigures(p).N;
    reference::WorkBudget work(reference::DefaultWorkBudget, stop);
    const reference::ForceReference force =
        reference::ExactCoilForce(p, turns, 1, reference::ReferenceTolerance, &work);
    if (work.Stopped()) {
      answer.stopped = true;
    } else if (!force.converged) {
      answer.fault = "No converged reference: the quadrature did not converge within its limits";
    } else {
      answer.k = force.F;
    }
  } catch (const FloatingPointError& error) {
    answer.fault = error.what();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    answer.fault = Complaint("the converged force", error);
  }
  return answer;
}

ForceConstants ForceConstantsAt(const DriveParameters& design, std::span<const long double> positions,
                                ForceSource source, const std::atomic<bool>* stop, const CoilSumsSource& sums,
                                const ForEachPosition& forEach) {
  const std::size_t count = positions.size();
  std::vector<ForceConstant> points(count, ForceConstant{0, std::nullopt, true});  // none done yet
  std::atomic<std::size_t> firstFault{count};
  const std::function<void(std::size_t)> body = [&](std::size_t j) {
    if (j > firstFault.load() || (stop != nullptr && stop->load(std::memory_order_relaxed))) return;
    points[j] = ForceConstantAt(design, positions[j], source, stop, sums);
    if (!points[j].fault) return;
    for (std::size_t first = firstFault.load(); j < first && !firstFault.compare_exchange_weak(first, j);) {
    }
  };
  if (forEach) {
    forEach(count, body);
  } else {
    for (std::size_t j = 0; j < count; ++j) body(j);
  }

  ForceConstants table;
  table.k.reserve(count);
  for (std::size_t j = 0; j < count; ++j) {
    if (points[j].stopped) {
      table.kind = ForceConstants::Kind::Stopped;
      table.k.clear();
      return table;
    }
    if (points[j].fault) {
      table.kind = ForceConstants::Kind::Failed;
      table.message = "k at z = " + FormatResult(positions[j], '.') + " m: " + *points[j].fault;
      table.k.clear();
      return table;
    }
    table.k.push_back(points[j].k);
  }
  return table;
}

namespace {

// The spline on the table's equal steps: first point -stroke, step 2 stroke / (points - 1), its end slopes
// from the five values at each end by the one-sided differences exact to the fourth degree,
//   k'(-stroke) = (-25 k0 + 48 k1 - 36 k2 + 16 k3 - 3 k4) / (12 step)   and its mirror at +stroke.
// Boost 1.74 estimates the slope at the right end with these coefficients in the wrong order and sign (fixed
// in Boost 1.80), so both are passed in.
boost::math::interpolators::cardinal_cubic_b_spline<long double> SplineThrough(
    long double stroke, const std::vector<long double>& k) {
  const std::size_t n = k.size();
  if (n < 5) throw std::invalid_argument("a force table needs at least five points");
  const long double step = 2 * stroke / static_cast<long double>(n - 1);
  const long double left = (-25 * k[0] + 48 * k[1] - 36 * k[2] + 16 * k[3] - 3 * k[4]) / (12 * step);
  const long double right =
      (25 * k[n - 1] - 48 * k[n - 2] + 36 * k[n - 3] - 16 * k[n - 4] + 3 * k[n - 5]) / (12 * step);
  return {k.data(), n, -stroke, step, left, right};
}

}  // namespace

ForceTable::ForceTable(long double stroke, std::vector<long double> k)
    : stroke_(stroke), step_(2 * stroke / static_cast<long double>(k.size() - 1)), k_(std::move(k)) {
  const auto spline = SplineThrough(stroke_, k_);
  const std::vector<long double> z = positions();
  // The slopes at the positions, over a piece's length: the Hermite form of each cubic piece.
  std::vector<long double> d(z.size());
  for (std::size_t j = 0; j < z.size(); ++j) d[j] = spline.prime(z[j]) * step_;
  for (std::size_t j = 0; j + 1 < z.size(); ++j) {
    const long double rise = k_[j + 1] - k_[j];
    pieces_.push_back({k_[j], d[j], 3 * rise - 2 * d[j] - d[j + 1], d[j] + d[j + 1] - 2 * rise});
  }
}

std::pair<const ForceTable::Piece*, long double> ForceTable::PieceAt(long double z) const {
  const long double s = (z + stroke_) / step_;
  const std::size_t last = pieces_.size() - 1;
  const std::size_t j = !(s >= 1)                             ? 0
                        : s >= static_cast<long double>(last) ? last
                                                              : static_cast<std::size_t>(s);
  return {&pieces_[j], s - static_cast<long double>(j)};
}

long double ForceTable::operator()(long double z) const {
  const auto [p, t] = PieceAt(z);
  return p->k + t * (p->d + t * (p->c + t * p->e));
}

long double ForceTable::Slope(long double z) const {
  const auto [p, t] = PieceAt(z);
  return (p->d + t * (2 * p->c + t * (3 * p->e))) / step_;
}

long double ForceTable::Minimum() const {
  const std::vector<long double> z = positions();
  long double least = k_.front();
  for (std::size_t j = 1; j < z.size(); ++j) {
    if (k_[j] < least) least = k_[j];
    // Each interval holds one cubic piece: where its slope rises through zero it has a minimum inside.
    const long double a = z[j - 1];
    const long double b = z[j];
    const long double slopeA = Slope(a);
    const long double slopeB = Slope(b);
    if (slopeA < 0 && slopeB > 0) {
      std::uintmax_t iterations = 200;
      const auto bracket =
          boost::math::tools::toms748_solve([this](long double x) { return Slope(x); }, a, b, slopeA, slopeB,
                                            boost::math::tools::eps_tolerance<long double>(), iterations);
      const long double inside = (*this)((bracket.first + bracket.second) / 2);
      if (inside < least) least = inside;
    }
  }
  return least;
}

long double ForceTable::Mean() const {
  const std::vector<long double> z = positions();
  long double integral = 0;
  for (std::size_t j = 1; j < z.size(); ++j) {
    const long double a = z[j - 1];
    const long double b = z[j];
    integral += (b - a) / 6 * (k_[j - 1] + 4 * (*this)((a + b) / 2) + k_[j]);
  }
  return integral / (2 * stroke_);
}

ForceTableOutcome MakeForceTable(const DriveParameters& design, long double stroke, int points,
                                 ForceSource source, const std::atomic<bool>* stop,
                                 const CoilSumsSource& sums, const ForEachPosition& forEach) {
  const std::vector<long double> z = TablePositions(stroke, points);
  ForceConstants constants = ForceConstantsAt(design, z, source, stop, sums, forEach);
  ForceTableOutcome outcome;
  outcome.kind = constants.kind;
  outcome.message = std::move(constants.message);
  if (constants.kind != ForceConstants::Kind::Complete) return outcome;
  try {
    outcome.table.emplace(stroke, std::move(constants.k));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {  // a stroke whose steps underflow or overflow
    outcome.kind = ForceConstants::Kind::Failed;
    outcome.message = Complaint("the force-constant table over +-stroke could not be made", error);
  }
  return outcome;
}

}  // namespace kelvor::motion
