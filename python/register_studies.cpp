// The studies of trade-offs and tolerances: a Pareto front, a design under tolerances and its sensitivities,
// each a request of study/ made from values and run on threads of its own; their outcomes as tables of
// extended values for the package to make pandas frames of.

#include <pybind11/stl.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "design/form_texts.h"
#include "python/bindings.h"
#include "study/front.h"
#include "study/front_request.h"
#include "study/tolerance.h"
#include "study/tolerance_request.h"
#include "study/warnings.h"

namespace kelvor::python {
namespace {

constexpr long double NotANumber = std::numeric_limits<long double>::quiet_NaN();

// A table of `rows` by `columns` extended values, filled by `at(row, column)` (NaN for none).
template <typename At>
Extended Table(std::size_t rows, std::size_t columns, At&& at) {
  Extended table = NewArray({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
  long double* cells = table.mutable_data();
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) cells[r * columns + c] = at(r, c).value_or(NotANumber);
  }
  return table;
}

std::vector<std::string> Names(const std::vector<study::NamedResult>& results) {
  std::vector<std::string> names;
  for (const study::NamedResult& result : results) names.emplace_back(result.name);
  return names;
}

struct FrontReply {
  study::FrontStudy study;
  study::FrontAnswer answer;
  std::vector<std::string> arguments;
};

struct ToleranceReply {
  study::ToleranceStudy study;
  study::ToleranceAnswer answer;
};

struct SensitivityReply {
  study::SensitivityStudy study;
  study::SensitivityAnswer answer;
};

FrontReply RunFront(const study::FrontRequest& request, const py::object& jobs, const py::object& progress) {
  const unsigned threads = JobsOf(jobs);
  FrontReply reply;
  {
    py::gil_scoped_release release;  // a waveform file may take a while
    reply.study = study::ReadFront(request);
  }
  if (reply.study.rejected) ThrowPackageError("MotionInputError", *reply.study.rejected);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> done{0};
  RunWatched(
      [&] {
        reply.answer = study::Front(
            reply.study.problem, {threads, study::StopToken(stop)}, [&](std::uint64_t evaluations) {
              std::uint64_t seen = done.load();
              while (seen < evaluations && !done.compare_exchange_weak(seen, evaluations)) {
              }
            });
      },
      stop, Reporter(progress, done));
  for (const study::FrontDesign& design : reply.answer.designs)
    reply.arguments.push_back(study::AnswerArguments(request.search, design.texts));
  return reply;
}

ToleranceReply RunTolerances(const study::TolerancesRequest& request, const py::object& jobs,
                             const py::object& progress, bool keepSamples) {
  const unsigned threads = JobsOf(jobs);
  ToleranceReply reply;
  {
    py::gil_scoped_release release;  // a waveform file may take a while
    reply.study = study::ReadTolerances(request);
  }
  reply.study.plan.keepSamples = keepSamples;
  if (reply.study.rejected) ThrowPackageError("MotionInputError", *reply.study.rejected);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> done{0};
  RunWatched(
      [&] {
        reply.answer = study::Tolerances(reply.study.plan, {threads, study::StopToken(stop)},
                                         [&](std::uint64_t count) { done = std::max(done.load(), count); });
      },
      stop, Reporter(progress, done));
  return reply;
}

SensitivityReply RunSensitivities(const study::SensitivityRequest& request, const py::object& jobs) {
  const unsigned threads = JobsOf(jobs);
  SensitivityReply reply;
  {
    py::gil_scoped_release release;  // a waveform file may take a while
    reply.study = study::ReadSensitivity(request);
  }
  if (reply.study.rejected) ThrowPackageError("MotionInputError", *reply.study.rejected);
  std::atomic<bool> stop{false};
  RunWatched(
      [&] {
        reply.answer = study::Sensitivities(reply.study.plan, {threads, study::StopToken(stop)});
      },
      stop, {});
  return reply;
}

std::vector<study::ToleranceRequest> TolerancesOf(const std::vector<std::string>& texts) {
  std::vector<study::ToleranceRequest> tolerances;
  for (const std::string& text : texts) tolerances.push_back(study::ToleranceRequest::FromText(text));
  return tolerances;
}

std::vector<study::LimitRequest> LimitsOf(const std::vector<std::string>& texts) {
  std::vector<study::LimitRequest> limits;
  for (const std::string& text : texts) limits.push_back(study::LimitRequest::FromText(text));
  return limits;
}

}  // namespace

void RegisterStudies(py::module_& m) {
  py::class_<study::FrontRequest>(m, "FrontRequest",
                                  "A Pareto front: goals over a search's ranges and limits.")
      .def(py::init(
               [](study::DesignInputs inputs, const std::vector<std::string>& goals,
                  const std::vector<std::tuple<std::string, study::NumberInput, study::NumberInput>>& varied,
                  const std::vector<std::string>& limits, const std::vector<std::string>& figures) {
                 study::FrontRequest request;
                 request.search.inputs = std::move(inputs);
                 std::string list;
                 for (const std::string& goal : goals) list.append(list.empty() ? "" : ",").append(goal);
                 request.goals = study::GoalRequest::ListFromText(list);
                 for (const auto& [name, lo, hi] : varied)
                   request.search.varied.push_back(study::RangeRequest::Of(name, lo, hi));
                 request.search.limits = LimitsOf(limits);
                 request.search.figures = FigureRequestOf(figures);
                 request.Check();
                 return request;
               }),
           py::kw_only(), py::arg("inputs"), py::arg("goals"), py::arg("varied"),
           py::arg("limits") = std::vector<std::string>{}, py::arg("figures") = std::vector<std::string>{});

  py::class_<FrontReply>(m, "FrontTable", "A front's designs, in order of the first goal.")
      .def_property_readonly("varied_names",
                             [](const FrontReply& r) {
                               std::vector<std::string> names;
                               for (const study::VariedInput& v : r.study.problem.search.varied)
                                 names.emplace_back(v.name);
                               return names;
                             })
      .def_property_readonly("goal_names",
                             [](const FrontReply& r) {
                               std::vector<std::string> names;
                               for (const study::FrontGoal& g : r.study.problem.goals)
                                 names.push_back(study::GoalName(g));
                               return names;
                             })
      .def_property_readonly("figure_names",
                             [](const FrontReply& r) {
                               std::vector<std::string> names;
                               for (const motion::MotionFigureRow* row : r.study.figures)
                                 names.emplace_back(row->name);
                               return names;
                             })
      .def_property_readonly(
          "varied",
          [](const FrontReply& r) {
            const auto& varied = r.study.problem.search.varied;
            return Table(r.answer.designs.size(), varied.size(), [&](std::size_t d, std::size_t v) {
              const study::FrontDesign& design = r.answer.designs[d];
              const study::VariedInput& input = varied[v];
              if (input.motionInput == nullptr) {
                return std::optional<long double>(design.parameters.*input.field);
              }
              return std::visit(
                  [&](auto member) -> std::optional<long double> { return design.motionInputs.*member; },
                  input.motionInput->field);
            });
          })
      .def_property_readonly("goals",
                             [](const FrontReply& r) {
                               return Table(r.answer.designs.size(), r.study.problem.goals.size(),
                                            [&](std::size_t d, std::size_t g) {
                                              return std::optional<long double>(r.answer.designs[d].goals[g]);
                                            });
                             })
      .def_property_readonly(
          "results",
          [](const FrontReply& r) {
            return Table(r.answer.designs.size(), FormResults.size(), [&](std::size_t d, std::size_t k) {
              return std::optional<long double>(r.answer.designs[d].results.*FormResults[k].field);
            });
          })
      .def_property_readonly(
          "figures",
          [](const FrontReply& r) {
            return Table(r.answer.designs.size(), r.study.figures.size(), [&](std::size_t d, std::size_t f) {
              const auto& motion = r.answer.designs[d].motion;
              if (!motion || motion->kind != motion::MotionOutcome::Kind::Done) {
                return std::optional<long double>();
              }
              return motion->figures.*r.study.figures[f]->field;
            });
          })
      .def_property_readonly("arguments", [](const FrontReply& r) { return r.arguments; })
      .def_property_readonly("hypervolume", [](const FrontReply& r) { return Scalar(r.answer.hypervolume); })
      .def_property_readonly("reference", [](const FrontReply& r) { return ArrayOf(r.answer.reference); })
      .def_property_readonly("evaluations", [](const FrontReply& r) { return r.answer.evaluations; })
      .def_property_readonly("count_warning", [](const FrontReply& r) -> py::object {
        if (r.answer.mayBeOff == 0) return py::none();
        return py::str(study::CountOffText(r.answer.mayBeOff, r.answer.evaluations, "designs evaluated"));
      });
  m.def("front", &RunFront, py::arg("request"), py::kw_only(), py::arg("jobs") = py::none(),
        py::arg("progress") = py::none(), "A Pareto front on `jobs` threads (None: every CPU).");

  py::class_<study::TolerancesRequest>(m, "TolerancesRequest", "A design under tolerances.")
      .def(py::init([](study::DesignInputs inputs, const std::vector<std::string>& tolerances,
                       const std::vector<std::string>& limits, const std::vector<std::string>& figures,
                       const py::object& samples) {
             study::TolerancesRequest request{std::move(inputs), TolerancesOf(tolerances), LimitsOf(limits),
                                              FigureRequestOf(figures),
                                              study::ReadSamples(py::str(samples).cast<std::string>())};
             request.Check();
             return request;
           }),
           py::kw_only(), py::arg("inputs"), py::arg("tolerances"),
           py::arg("limits") = std::vector<std::string>{}, py::arg("figures") = std::vector<std::string>{},
           py::arg("samples") = study::DefaultSamples);

  py::class_<ToleranceReply>(m, "ToleranceTable", "Each result's spread under the tolerances, and the yield.")
      .def_property_readonly("names", [](const ToleranceReply& r) { return Names(r.study.plan.results); })
      .def_property_readonly("counts",
                             [](const ToleranceReply& r) {
                               std::vector<std::uint64_t> counts;
                               for (const study::Spread1D& s : r.answer.spreads) counts.push_back(s.count);
                               return counts;
                             })
      .def_property_readonly(
          "statistics",
          [](const ToleranceReply& r) {
            return Table(r.answer.spreads.size(), 5, [&](std::size_t k, std::size_t c) {
              const study::Spread1D& s = r.answer.spreads[k];
              if (s.count == 0) return std::optional<long double>();
              const long double values[] = {s.mean, s.deviation, s.p1, s.p50, s.p99};
              return std::optional<long double>(values[c]);
            });
          },
          "Per name: mean, sd, p1, p50, p99 (NaN where no sample has a value).")
      .def_property_readonly("yield_",
                             [](const ToleranceReply& r) -> py::object {
                               if (!r.answer.yield) return py::none();
                               const study::Yield& y = *r.answer.yield;
                               return py::make_tuple(Scalar(y.share), Scalar(y.low), Scalar(y.high), y.within,
                                                     y.of);
                             })
      .def_property_readonly("samples", [](const ToleranceReply& r) { return r.answer.samples; })
      .def_property_readonly(
          "values",
          [](const ToleranceReply& r) {
            const std::size_t samples = r.answer.values.empty() ? 0 : r.answer.values[0].size();
            return Table(r.answer.values.size(), samples,
                         [&](std::size_t k, std::size_t i) { return r.answer.values[k][i]; });
          },
          "With keep_samples: per name, each sample's value (NaN where it has none).")
      .def_property_readonly("calculated", [](const ToleranceReply& r) { return r.answer.calculated; })
      .def_property_readonly("count_warning", [](const ToleranceReply& r) -> py::object {
        if (r.answer.mayBeOff == 0) return py::none();
        return py::str(study::CountOffText(r.answer.mayBeOff, r.answer.calculated, "samples"));
      });
  m.def("tolerance", &RunTolerances, py::arg("request"), py::kw_only(), py::arg("jobs") = py::none(),
        py::arg("progress") = py::none(), py::arg("keep_samples") = false,
        "The samples of a design under tolerances, on `jobs` threads.");

  py::class_<study::SensitivityRequest>(m, "SensitivityRequest", "A design's sensitivities.")
      .def(py::init([](study::DesignInputs inputs, const std::vector<std::string>& figures,
                       const std::vector<std::string>& tolerances) {
             study::SensitivityRequest request{std::move(inputs), FigureRequestOf(figures),
                                               TolerancesOf(tolerances)};
             request.Check();
             return request;
           }),
           py::kw_only(), py::arg("inputs"), py::arg("figures") = std::vector<std::string>{},
           py::arg("tolerances") = std::vector<std::string>{});

  py::class_<SensitivityReply>(m, "SensitivityTable", "Elasticities, and Morris's screening over tolerances.")
      .def_property_readonly("result_names",
                             [](const SensitivityReply& r) { return Names(r.study.plan.results); })
      .def_property_readonly("input_names",
                             [](const SensitivityReply& r) {
                               std::vector<std::string> names;
                               for (const study::SensitivityInput& input : r.study.plan.inputs)
                                 names.emplace_back(input.name);
                               return names;
                             })
      .def_property_readonly("screened_names",
                             [](const SensitivityReply& r) {
                               std::vector<std::string> names;
                               for (const study::ToleratedInput& input : r.study.plan.screened)
                                 names.emplace_back(input.name);
                               return names;
                             })
      .def_property_readonly("elasticities",
                             [](const SensitivityReply& r) {
                               return Table(
                                   r.study.plan.results.size(), r.study.plan.inputs.size(),
                                   [&](std::size_t y, std::size_t x) { return r.answer.elasticities[y][x]; });
                             })
      .def_property_readonly("mu_star",
                             [](const SensitivityReply& r) {
                               return Table(
                                   r.answer.muStar.size(), r.study.plan.screened.size(),
                                   [&](std::size_t y, std::size_t x) { return r.answer.muStar[y][x]; });
                             })
      .def_property_readonly("sigma", [](const SensitivityReply& r) {
        return Table(r.answer.sigma.size(), r.study.plan.screened.size(),
                     [&](std::size_t y, std::size_t x) { return r.answer.sigma[y][x]; });
      });
  m.def("sensitivity", &RunSensitivities, py::arg("request"), py::kw_only(), py::arg("jobs") = py::none(),
        "Elasticities of every result to every input, and with tolerances Morris's screening.");
}

}  // namespace kelvor::python
