// One design in motion: its force-constant table on threads of their own, then the run; the figures, the
// energy balance and the time series.

#include <pybind11/stl.h>

#include <atomic>
#include <string>
#include <vector>

#include "motion/simulate.h"
#include "python/bindings.h"
#include "study/motion_request.h"

namespace kelvor::python {
namespace {

study::MotionAnswer Simulate(const study::MotionRequest& request, const py::object& jobs) {
  const unsigned threads = JobsOf(jobs);
  const study::MotionStudy study = study::ReadMotion(request);
  study::MotionAnswer answer;
  std::atomic<bool> stop{false};
  RunWatched(
      [&] {
        SetCalculationFloatingPointMode();
        answer = study::AnswerMotion(study, {threads, study::StopToken(stop)});
      },
      stop, {});
  if (answer.kind == study::MotionAnswer::Kind::Stopped) throw std::runtime_error("the motion was stopped");
  return answer;
}

std::vector<const motion::MotionFigureRow*> EveryFigure() {
  std::vector<const motion::MotionFigureRow*> rows;
  for (const motion::MotionFigureRow& row : motion::MotionFigureRows) rows.push_back(&row);
  return rows;
}

}  // namespace

void RegisterMotion(py::module_& m) {
  using Kind = study::MotionAnswer::Kind;
  py::enum_<Kind>(m, "MotionKind", "How far a design in motion got.")
      .value("not_calculated", Kind::NotCalculated)
      .value("input_rejected", Kind::InputRejected)
      .value("failed", Kind::Failed)
      .value("stopped", Kind::Stopped)
      .value("done", Kind::Done);

  py::class_<study::MotionAnswer>(m, "MotionAnswer", "A design in motion.")
      .def_property_readonly("kind", [](const study::MotionAnswer& a) { return a.kind; })
      .def_property_readonly("outcome_kind", [](const study::MotionAnswer& a) { return a.outcome.kind; })
      .def_property_readonly("results", [](const study::MotionAnswer& a) { return ResultsOrNone(a.outcome); })
      .def_property_readonly("texts", [](const study::MotionAnswer& a) { return TextsOrNone(a.outcome); })
      .def_property_readonly(
          "rule", [](const study::MotionAnswer& a) { return std::string(a.outcome.message); },
          "The broken rule's or the fault's message, where the design was not calculated.")
      .def_property_readonly("fault",
                             [](const study::MotionAnswer& a) -> py::object {
                               if (a.outcome.kind != DesignOutcome::Kind::FloatingPointFault)
                                 return py::none();
                               return py::cast(a.outcome.fault);
                             })
      .def_property_readonly(
          "message", [](const study::MotionAnswer& a) { return a.message; },
          "Why a motion input was refused, or where the motion could not be followed.")
      .def_property_readonly("warning", [](const study::MotionAnswer& a) { return WarningOrNone(a.warning); })
      .def_property_readonly("implausible",
                             [](const study::MotionAnswer& a) { return ImplausibleOrNone(a.implausible); })
      .def_property_readonly("figures",
                             [](const study::MotionAnswer& a) -> py::object {
                               if (a.kind != Kind::Done) return py::none();
                               return FiguresList(a.run.figures, EveryFigure());
                             })
      .def_property_readonly("energy",
                             [](const study::MotionAnswer& a) -> py::object {
                               if (a.kind != Kind::Done) return py::none();
                               const motion::EnergyBalance& energy = a.run.run->energy;
                               std::vector<long double> values;
                               for (const motion::EnergyTerm& term : motion::EnergyTerms)
                                 values.push_back(energy.*term.field);
                               values.push_back(energy.Unaccounted());
                               return ArrayOf(values);
                             })
      .def_property_readonly(
          "series",
          [](const study::MotionAnswer& a) -> py::object {
            if (a.kind != Kind::Done) return py::none();
            const motion::MotionSeries& values = a.run.run->series;
            const std::size_t samples = values.t.size();
            Extended columns = NewArray({static_cast<py::ssize_t>(motion::MotionSeriesColumns.size()),
                                         static_cast<py::ssize_t>(samples)});
            long double* cells = columns.mutable_data();
            for (const motion::MotionSeriesColumn& column : motion::MotionSeriesColumns) {
              cells = std::copy((values.*column.values).begin(), (values.*column.values).end(), cells);
            }
            return columns;
          })
      .def_property_readonly("steps", [](const study::MotionAnswer& a) -> long long {
        return a.kind == Kind::Done ? a.run.run->steps : 0;
      });
  m.def("simulate", &Simulate, py::arg("request"), py::kw_only(), py::arg("jobs") = py::none(),
        "A design in motion: its table on `jobs` threads (None: every CPU), then the run.");
}

}  // namespace kelvor::python
