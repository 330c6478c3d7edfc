#include "study/front.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <nlopt.hpp>
#include <pagmo/algorithms/nsga2.hpp>
#include <pagmo/bfe.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>
#include <pagmo/utils/hypervolume.hpp>
#include <ranges>

#include "calc/rounded_math.h"
#include "design/numeric_text.h"
#include "design/rules_accuracy.h"
#include "study/threads.h"
#include "study/trials.h"

namespace kelvor::study {
namespace {

// What a design that is not feasible scores in every goal: worse than any feasible design, and the worse the
// more it breaks its limits, so that the search moves towards the feasible ones.
constexpr double Infeasible = 1e200;
constexpr double Unusable = 1e207;

// NSGA-II's settings: simulated binary crossover and polynomial mutation with the distribution indices that
// Deb and Agrawal's studies recommend (20 each), crossover for 95 % of pairs, and mutation of one input a
// design on average.
constexpr double Margin = 0.05;
// A polish's first step, in shares of each input's range: small, as it starts on the front.
constexpr double PolishFirstStep = 0.02;
// The designs of the front that are polished, per member of the population.
constexpr std::size_t AnchorsPerMember = 3;
// A broken constraint's cost in the second polish, per unit of the search's scale broken.
constexpr double PenaltyPerUnitBroken = 1e3;
constexpr double CrossoverProbability = 0.95;
constexpr double CrossoverIndex = 20;
constexpr double MutationIndex = 20;

// The scale on which the search compares a goal's values: sign(c) ln(1 + |c| / 1e-12), which keeps their
// order (so which designs dominate which is as on their own scale) and spreads the population evenly over the
// decades a goal spans (a coil's power may span ten): NSGA-II's crowding distance measures on this scale.
long double SearchScale(long double cost) {
  const long double size = rounded::Ln(1 + std::fabs(cost) / 1e-12L);
  return std::signbit(cost) ? -size : size;
}

// A design the search evaluated.
struct Evaluation {
  std::vector<double> shares;
  std::vector<double> costs;       // what NSGA-II minimises: each goal's value, negated for a maximum
  bool usable = false;             // calculated, with a value for every goal
  std::vector<double> scaled;      // a usable design's costs on the search's scale, limits or not
  std::vector<double> violations;  // a usable design's violation of each limit (above 0: broken)
  bool feasible = false;
  std::vector<long double> goals;  // for a feasible design, each goal's value
  DriveResults results;
  std::optional<motion::MotionOutcome> motion;
};

// One front's search: the problem, how its designs are evaluated, and every design evaluated, in order.
class FrontRun {
 public:
  FrontRun(const FrontProblem& problem, const RunControl& control,
           const std::function<void(std::uint64_t)>& onEvaluation)
      : problem_(problem), control_(control), onEvaluation_(onEvaluation) {
    const bool variesGeometry = std::ranges::any_of(problem.search.varied, [](const VariedInput& input) {
      return std::ranges::find(CoilSumsInputs, input.field) != CoilSumsInputs.end();
    });
    const Problem& search = problem.search;
    if (search.reuse && !search.evaluate && search.sums == nullptr) {
      own_.emplace(variesGeometry ? static_cast<std::size_t>(std::min<std::uint64_t>(
                                        MostFrontEvaluations(problem), CoilSumsCache::MostEntries))
                                  : 1);
    }
    CoilSumsCache* const sums = !search.reuse || search.evaluate ? nullptr : own_ ? &*own_ : search.sums;
    evaluate_ =
        sums != nullptr
            ? Evaluator([sums](const DriveParameters& p) { return EvaluateDesign(p, {}, sums->Source()); })
            : search.evaluate;
  }

  std::size_t Dimension() const { return problem_.search.varied.size(); }
  std::size_t Goals() const { return problem_.goals.size(); }
  bool Stopped() const { return control_.stop.Requested(); }

  // The designs of `shares` (one after another, Dimension() values each), on the run's threads, kept in
  // order.
  std::vector<double> EvaluateBatch(const std::vector<double>& shares) {
    const std::size_t count = shares.size() / Dimension();
    std::vector<Evaluation> batch(count);
    if (!Stopped()) {
      std::atomic<std::size_t> next{0};
      RunOnThreads(std::min<std::size_t>(JobsOf(control_), std::max<std::size_t>(count, 1)), [&] {
        SetCalculationFloatingPointMode();
        for (std::size_t i = next++; i < count && !Stopped(); i = next++) {
          const auto first = shares.begin() + static_cast<std::ptrdiff_t>(i * Dimension());
          batch[i] = Evaluate(std::vector<double>(first, first + static_cast<std::ptrdiff_t>(Dimension())));
          const std::uint64_t evaluated = ++evaluations_;
          if (onEvaluation_) onEvaluation_(evaluated);
        }
      });
    }
    std::vector<double> costs;
    for (std::size_t i = 0; i < count; ++i) {
      if (batch[i].costs.empty()) batch[i].costs.assign(Goals(), Unusable);  // not evaluated: a stop
      costs.insert(costs.end(), batch[i].costs.begin(), batch[i].costs.end());
    }
    if (!Stopped()) {
      const std::lock_guard lock(mutex_);
      for (Evaluation& evaluation : batch) archive_.push_back(std::move(evaluation));
    }
    return costs;
  }

  // A design to polish: from `anchor`, goal `goal` made as good as it can be while, for a design along the
  // front, every other goal stays as good as the anchor's (`alongFront`), or, for an end of the front, only
  // the limits hold.
  struct Polishing {
    Evaluation anchor;
    std::size_t goal = 0;
    bool alongFront = true;
  };

  // Each polishing run (Polish), side by side on the run's threads: the best design each found, in their
  // order; the anchor itself where its polish found none better.
  std::vector<Evaluation> PolishAll(const std::vector<Polishing>& polishings, std::size_t trials) {
    std::vector<Evaluation> polished;
    for (const Polishing& polishing : polishings) polished.push_back(polishing.anchor);
    std::atomic<std::size_t> next{0};
    RunOnThreads(std::min<std::size_t>(JobsOf(control_), std::max<std::size_t>(polishings.size(), 1)), [&] {
      SetCalculationFloatingPointMode();
      for (std::size_t a = next++; a < polishings.size() && !Stopped(); a = next++) {
        const Polishing& polishing = polishings[a];
        for (const Evaluation& design : Polish(polishing, trials)) {
          const bool keeps =
              design.feasible && (!polishing.alongFront || KeepsTheOtherGoals(design, polishing));
          if (keeps && design.scaled[polishing.goal] < polished[a].scaled[polishing.goal])
            polished[a] = design;
        }
      }
    });
    return polished;
  }

  const std::vector<Evaluation>& Archive() const { return archive_; }
  std::uint64_t Evaluations() const { return evaluations_.load(); }
  std::uint64_t MayBeOff() const { return mayBeOff_.load(); }

 private:
  // From a design of the front, COBYLA (NLopt) towards the front: the first goal as good as it can be made
  // while every other goal stays as good as the anchor's and every limit holds, within `trials` designs.
  // Each anchor's polish is the same whatever the threads; the designs it tried, in order.
  bool KeepsTheOtherGoals(const Evaluation& design, const Polishing& polishing) const {
    for (std::size_t g = 0; g < Goals(); ++g) {
      if (g != polishing.goal && design.scaled[g] > polishing.anchor.scaled[g]) return false;
    }
    return true;
  }

  std::vector<Evaluation> Polish(const Polishing& polishing, std::size_t trials) {
    const Evaluation& anchor = polishing.anchor;
    std::vector<Evaluation> tried;
    const std::size_t dimension = Dimension();
    nlopt::opt local(nlopt::LN_COBYLA, static_cast<unsigned>(dimension));
    local.set_lower_bounds(0.0);
    local.set_upper_bounds(1.0);
    local.set_maxeval(static_cast<int>(trials));
    local.set_initial_step(PolishFirstStep);
    local.set_xtol_abs(1e-13);
    std::vector<double> lastX;
    // NLopt asks for the cost and then each constraint at one point: the design is evaluated once for them.
    auto at = [&](const double* x) -> const Evaluation& {
      if (tried.empty() || !std::equal(lastX.begin(), lastX.end(), x)) {
        if (Stopped()) throw nlopt::forced_stop();
        lastX.assign(x, x + dimension);
        std::vector<double> shares(lastX);
        for (double& share : shares) share = std::clamp(share, 0.0, 1.0);
        tried.push_back(Evaluate(std::move(shares)));
        const std::uint64_t count = ++evaluations_;
        if (onEvaluation_) onEvaluation_(count);
      }
      return tried.back();
    };
    std::function<double(const double*)> cost = [&](const double* x) {
      const Evaluation& e = at(x);
      return e.usable ? e.scaled[polishing.goal] : Unusable;
    };
    std::vector<std::function<double(const double*)>> constraints;
    for (std::size_t g = 0; g < Goals() && polishing.alongFront; ++g) {
      if (g == polishing.goal) continue;
      constraints.emplace_back([&, g](const double* x) {
        const Evaluation& e = at(x);
        return e.usable ? e.scaled[g] - anchor.scaled[g] : 1.0;
      });
    }
    for (std::size_t k = 0; k < problem_.search.limits.size(); ++k) {
      constraints.emplace_back([&, k](const double* x) {
        const Evaluation& e = at(x);
        return e.usable ? e.violations[k] : 1.0;
      });
    }
    auto call = [](unsigned, const double* x, double*, void* data) -> double {
      return (*static_cast<std::function<double(const double*)>*>(data))(x);
    };
    local.set_min_objective(call, &cost);
    for (auto& constraint : constraints) local.add_inequality_constraint(call, &constraint, 0.0);
    std::vector<double> x(anchor.shares);
    for (double& share : x) share = std::clamp(share, 0.0, 1.0);
    double value = 0;
    try {
      local.optimize(x, value);
    } catch (const nlopt::forced_stop&) {
    } catch (const std::runtime_error&) {  // roundoff-limited, or a failure inside NLopt
    } catch (const std::invalid_argument&) {
    }
    // Then Subplex from the best design so far, on the goal with each broken constraint as a steep penalty:
    // where the front follows a kink of a goal (a ridge), COBYLA's linear models stall, a simplex does not.
    std::size_t best = tried.size();
    for (std::size_t t = 0; t < tried.size(); ++t) {
      const Evaluation& e = tried[t];
      const bool keeps = e.feasible && (!polishing.alongFront || KeepsTheOtherGoals(e, polishing));
      if (keeps && (best == tried.size() || e.scaled[polishing.goal] < tried[best].scaled[polishing.goal]))
        best = t;
    }
    if (best == tried.size() || Stopped()) return tried;
    std::function<double(const double*)> penalised = [&](const double* y) {
      const Evaluation& e = at(y);
      if (!e.usable) return Unusable;
      double broken = 0;
      for (auto& constraint : constraints) broken += std::max(0.0, constraint(y));
      return e.scaled[polishing.goal] + PenaltyPerUnitBroken * broken;
    };
    nlopt::opt simplex(nlopt::LN_SBPLX, static_cast<unsigned>(dimension));
    simplex.set_lower_bounds(0.0);
    simplex.set_upper_bounds(1.0);
    simplex.set_maxeval(static_cast<int>(trials));
    simplex.set_initial_step(PolishFirstStep / 4);
    simplex.set_xtol_abs(1e-13);
    simplex.set_min_objective(call, &penalised);
    std::vector<double> y(tried[best].shares);
    try {
      simplex.optimize(y, value);
    } catch (const nlopt::forced_stop&) {
    } catch (const std::runtime_error&) {
    } catch (const std::invalid_argument&) {
    }
    return tried;
  }

  Evaluation Evaluate(std::vector<double> shares) {
    Evaluation evaluation;
    const TrialDesign design = DesignAt(problem_.search, shares);
    evaluation.shares = std::move(shares);
    Evaluated evaluated = EvaluateTrial(problem_.search, evaluate_, design, {1, control_.stop});
    if (evaluated.outcome.kind == DesignOutcome::Kind::Calculated &&
        RulesMayBeOff(design.parameters, evaluated.outcome.results).Any()) {
      mayBeOff_.fetch_add(1, std::memory_order_relaxed);
    }
    evaluation.costs.assign(Goals(), Unusable);
    if (!evaluated.Usable()) return evaluation;
    const DriveResults& results = evaluated.outcome.results;
    std::vector<long double> goals;
    for (const FrontGoal& goal : problem_.goals) {
      const std::optional<long double> value =
          ResultValue(goal.field, goal.figure, results, evaluated.Figures());
      if (!value || !std::isfinite(*value)) return evaluation;
      goals.push_back(*value);
    }
    double broken = 0;
    for (const ResultLimit& limit : problem_.search.limits) {
      evaluation.violations.push_back(Violation(limit, results, evaluated.Figures()));
      broken += std::max(evaluation.violations.back(), 0.0);
    }
    evaluation.usable = true;
    for (std::size_t g = 0; g < Goals(); ++g) {
      const long double cost = problem_.goals[g].goal == Goal::Maximize ? -goals[g] : goals[g];
      evaluation.scaled.push_back(static_cast<double>(SearchScale(cost)));
    }
    const bool feasible = std::ranges::all_of(problem_.search.limits, [&](const ResultLimit& limit) {
      return limit.HoldsFor(results, evaluated.Figures());
    });
    if (!feasible) {
      evaluation.costs.assign(Goals(), Infeasible * (1 + std::min(broken, 1e6)));
      return evaluation;
    }
    evaluation.costs = evaluation.scaled;
    evaluation.feasible = true;
    evaluation.goals = std::move(goals);
    evaluation.results = results;
    evaluation.motion = std::move(evaluated.motion);
    return evaluation;
  }

  const FrontProblem& problem_;
  RunControl control_;
  const std::function<void(std::uint64_t)>& onEvaluation_;
  std::optional<CoilSumsCache> own_;
  Evaluator evaluate_;
  std::atomic<std::uint64_t> evaluations_{0};
  std::atomic<std::uint64_t> mayBeOff_{0};
  std::mutex mutex_;
  std::vector<Evaluation> archive_;
};

// The problem as pagmo2 sees it: the unit box of the varied inputs' shares, one objective per goal.
struct UnitBoxProblem {
  std::shared_ptr<FrontRun> run;

  pagmo::vector_double fitness(const pagmo::vector_double& shares) const {
    return run->EvaluateBatch(shares);
  }
  // The unit box and a margin: a share beyond an end is that end (ValueAt), so a tenth of each input's span
  // lands on its ends, where fronts often lie (the most force per watt is at the largest coil), and which
  // crossover and mutation alone would seldom reach exactly.
  std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
    return {pagmo::vector_double(run->Dimension(), -Margin),
            pagmo::vector_double(run->Dimension(), 1 + Margin)};
  }
  pagmo::vector_double::size_type get_nobj() const { return run->Goals(); }
};

// Each generation's designs evaluated together, side by side on the run's threads.
struct SideBySide {
  std::shared_ptr<FrontRun> run;

  pagmo::vector_double operator()(const pagmo::problem&, const pagmo::vector_double& shares) const {
    return run->EvaluateBatch(shares);
  }
};

// Whether costs `a` are no worse than `b` in every goal and better in one.
bool Dominates(const std::vector<long double>& a, const std::vector<long double>& b) {
  bool better = false;
  for (std::size_t g = 0; g < a.size(); ++g) {
    if (a[g] > b[g]) return false;
    better = better || a[g] < b[g];
  }
  return better;
}

std::vector<long double> CostsOf(const Evaluation& e, const FrontProblem& problem) {
  std::vector<long double> costs;
  for (std::size_t g = 0; g < problem.goals.size(); ++g)
    costs.push_back(problem.goals[g].goal == Goal::Maximize ? -e.goals[g] : e.goals[g]);
  return costs;
}

// The feasible designs of `archive` no other dominates, the first of equal ones kept, in order of the first
// goal's value.
std::vector<const Evaluation*> NonDominated(const std::vector<Evaluation>& archive,
                                            const FrontProblem& problem) {
  std::vector<const Evaluation*> front;
  std::vector<std::vector<long double>> frontCosts;
  for (const Evaluation& candidate : archive) {
    if (!candidate.feasible) continue;
    const std::vector<long double> costs = CostsOf(candidate, problem);
    bool beaten = false;
    for (const std::vector<long double>& kept : frontCosts) {
      if (Dominates(kept, costs) || kept == costs) {
        beaten = true;
        break;
      }
    }
    if (beaten) continue;
    for (std::size_t k = front.size(); k-- > 0;) {
      if (Dominates(costs, frontCosts[k])) {
        front.erase(front.begin() + static_cast<std::ptrdiff_t>(k));
        frontCosts.erase(frontCosts.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
    front.push_back(&candidate);
    frontCosts.push_back(costs);
  }
  std::stable_sort(front.begin(), front.end(),
                   [](const Evaluation* a, const Evaluation* b) { return a->goals[0] < b->goals[0]; });
  return front;
}

// The designs each stage of an anchor's polish may try.
std::size_t PolishTrials(const FrontProblem& problem) {
  return problem.polishTrials != 0 ? problem.polishTrials : 20 + 10 * problem.search.varied.size();
}

}  // namespace

std::size_t DefaultPopulation(std::size_t dimension, std::size_t goals) {
  const std::size_t wanted = std::max<std::size_t>(20, 8 * (dimension + goals));
  return (wanted + 3) / 4 * 4;
}

std::size_t DefaultGenerations(std::size_t dimension) {
  return 30 + 20 * dimension;
}

std::uint64_t MostFrontEvaluations(const FrontProblem& problem) {
  const std::size_t dimension = problem.search.varied.size();
  const std::uint64_t population =
      problem.population != 0 ? problem.population : DefaultPopulation(dimension, problem.goals.size());
  const std::uint64_t generations =
      problem.generations != 0 ? problem.generations : DefaultGenerations(dimension);
  // Each polish: COBYLA's trials, then Subplex's.
  return population * (generations + 1) +
         (AnchorsPerMember * population + problem.goals.size()) * 2 * PolishTrials(problem);
}

FrontAnswer Front(const FrontProblem& problem, const RunControl& control,
                  const std::function<void(std::uint64_t)>& onEvaluation) {
  SetCalculationFloatingPointMode();
  const std::size_t dimension = problem.search.varied.size();
  const std::size_t population =
      problem.population != 0 ? problem.population : DefaultPopulation(dimension, problem.goals.size());
  const std::size_t generations =
      problem.generations != 0 ? problem.generations : DefaultGenerations(dimension);

  auto run = std::make_shared<FrontRun>(problem, control, onEvaluation);
  {
    const pagmo::problem unitBox{UnitBoxProblem{run}};
    const pagmo::bfe sideBySide{SideBySide{run}};
    pagmo::population designs{unitBox, sideBySide, population, problem.seed};
    pagmo::nsga2 nsga2(1u, CrossoverProbability, CrossoverIndex, 1.0 / static_cast<double>(dimension),
                       MutationIndex, problem.seed);
    nsga2.set_bfe(sideBySide);
    for (std::size_t g = 0; g < generations && !run->Stopped(); ++g) designs = nsga2.evolve(designs);
  }
  // The front NSGA-II found, polished: up to Anchors a member of the population, evenly along it, each moved
  // onto the front by its own local search (COBYLA, then Subplex); the front is the polished designs that no
  // other dominates. (The genetic search alone leaves designs near the front that a finer search beats where
  // the front is flat.)
  std::vector<Evaluation> polished;
  if (!run->Stopped()) {
    const std::vector<const Evaluation*> found = NonDominated(run->Archive(), problem);
    std::vector<FrontRun::Polishing> polishings;
    const std::size_t most = AnchorsPerMember * population;
    for (std::size_t a = 0; a < found.size() && a < most; ++a) {
      polishings.push_back({*found[found.size() <= most ? a : a * found.size() / most], 0, true});
    }
    // The front's ends: each goal as good as it can be within the limits alone, from the design best in it.
    for (std::size_t g = 0; g < problem.goals.size() && !found.empty(); ++g) {
      const auto best =
          std::ranges::min_element(found, {}, [&](const Evaluation* e) { return e->scaled[g]; });
      polishings.push_back({**best, g, false});
    }
    polished = run->PolishAll(polishings, PolishTrials(problem));
  }
  const std::vector<const Evaluation*> front =
      NonDominated(run->Stopped() ? run->Archive() : polished, problem);
  const auto costsOf = [&](const Evaluation& e) { return CostsOf(e, problem); };

  FrontAnswer answer;
  answer.evaluations = run->Evaluations();
  answer.mayBeOff = run->MayBeOff();
  answer.stopped = control.stop.Requested();
  for (const Evaluation* design : front) {
    FrontDesign kept;
    const TrialDesign at = DesignAt(problem.search, design->shares);
    kept.parameters = at.parameters;
    kept.motionInputs = at.motionInputs;
    kept.results = design->results;
    kept.motion = design->motion;
    kept.goals = design->goals;
    for (std::size_t v = 0; v < dimension; ++v) {
      const NamedValue named = ValueAt(problem.search.varied[v], design->shares[v]);
      const std::string shortest = ShortestText(named.value);
      kept.texts.push_back(ReadsBackTo(shortest, named.value) ? shortest : named.text);
    }
    answer.designs.push_back(std::move(kept));
  }
  if (answer.designs.empty()) return answer;

  // The reference point: each goal's worst on the front, a tenth of its span further.
  std::vector<pagmo::vector_double> points;
  pagmo::vector_double reference;
  for (std::size_t g = 0; g < problem.goals.size(); ++g) {
    long double worst = -INFINITY, best = INFINITY;
    for (const Evaluation* design : front) {
      const long double cost = costsOf(*design)[g];
      worst = std::fmax(worst, cost);
      best = std::fmin(best, cost);
    }
    const long double span = worst - best;
    const long double beyond = worst + (span > 0 ? span / 10 : 1);
    reference.push_back(static_cast<double>(beyond));
    answer.reference.push_back(problem.goals[g].goal == Goal::Maximize ? -beyond : beyond);
  }
  for (const Evaluation* design : front) {
    const std::vector<long double> costs = costsOf(*design);
    points.emplace_back(costs.begin(), costs.end());
  }
  answer.hypervolume = pagmo::hypervolume(points, false).compute(reference);
  return answer;
}

}  // namespace kelvor::study
