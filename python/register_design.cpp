// One design: its outcome as the window gives it, with the accuracy warning, its converged references and the
// figures of the motion asked for.

#include <pybind11/stl.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "python/bindings.h"
#include "study/design_request.h"
#include "study/exact_results.h"
#include "study/warnings.h"

namespace kelvor::python {
namespace {

// The answer and the figures the request asked for.
struct DesignReply {
  study::DesignAnswer answer;
  std::vector<const motion::MotionFigureRow*> figures;
};

Extended ResultsArray(const DriveResults& results) {
  std::vector<long double> values;
  for (const FormResult& result : FormResults) values.push_back(results.*result.field);
  return ArrayOf(values);
}

}  // namespace

py::object ResultsOrNone(const DesignOutcome& outcome) {
  return outcome.kind == DesignOutcome::Kind::Calculated ? py::object(ResultsArray(outcome.results))
                                                         : py::none();
}

py::object TextsOrNone(const DesignOutcome& outcome) {
  if (outcome.kind != DesignOutcome::Kind::Calculated) return py::none();
  py::tuple texts(FormResults.size());
  for (std::size_t i = 0; i < FormResults.size(); ++i)
    texts[i] = FormatResult(outcome.results.*FormResults[i].field, '.');
  return texts;
}

py::object ImplausibleOrNone(const study::Implausible& implausible) {
  return implausible.Any() ? py::object(py::str(study::ImplausibleText(implausible))) : py::none();
}

py::object WarningOrNone(const AccuracyWarning& warning) {
  return warning.Any() ? py::object(py::str(study::MayBeOffText(warning))) : py::none();
}

py::list FiguresList(const motion::MotionFigures& figures,
                     std::span<const motion::MotionFigureRow* const> rows) {
  py::list values;
  for (const motion::MotionFigureRow* row : rows) values.append(OptionalScalar(figures.*row->field));
  return values;
}

void RegisterDesign(py::module_& m) {
  py::enum_<DesignOutcome::Kind>(m, "OutcomeKind", "What the rules made of a design.")
      .value("calculated", DesignOutcome::Kind::Calculated)
      .value("broken_rule", DesignOutcome::Kind::BrokenRule)
      .value("fault", DesignOutcome::Kind::FloatingPointFault);
  py::enum_<FloatingPointFault>(m, "Fault", "The first floating-point fault of a calculation.")
      .value("invalid_operation", FloatingPointFault::InvalidOperation)
      .value("division_by_zero", FloatingPointFault::DivisionByZero)
      .value("overflow", FloatingPointFault::Overflow);
  py::enum_<motion::MotionOutcome::Kind>(m, "MotionOutcomeKind", "What became of a design's motion.")
      .value("done", motion::MotionOutcome::Kind::Done)
      .value("input_rejected", motion::MotionOutcome::Kind::InputRejected)
      .value("failed", motion::MotionOutcome::Kind::Failed)
      .value("stopped", motion::MotionOutcome::Kind::Stopped);

  py::class_<DesignReply>(m, "DesignAnswer", "One design's outcome, references and figures.")
      .def_property_readonly("kind", [](const DesignReply& r) { return r.answer.outcome.kind; })
      .def_property_readonly("results", [](const DesignReply& r) { return ResultsOrNone(r.answer.outcome); })
      .def_property_readonly("texts", [](const DesignReply& r) { return TextsOrNone(r.answer.outcome); })
      .def_property_readonly("message",
                             [](const DesignReply& r) { return std::string(r.answer.outcome.message); })
      .def_property_readonly("fault",
                             [](const DesignReply& r) -> py::object {
                               if (r.answer.outcome.kind != DesignOutcome::Kind::FloatingPointFault)
                                 return py::none();
                               return py::cast(r.answer.outcome.fault);
                             })
      .def_property_readonly(
          "warning", [](const DesignReply& r) { return WarningOrNone(r.answer.warning); },
          "Where the rules' L or F may be off by more than 1 %, the warning's text.")
      .def_property_readonly(
          "implausible", [](const DesignReply& r) { return ImplausibleOrNone(r.answer.implausible); },
          "Where the design the rules let through cannot be built, the warning's text.")
      .def_property_readonly("exact",
                             [](const DesignReply& r) -> py::object {
                               const auto& reference = r.answer.reference;
                               if (!reference || !reference->converged) return py::none();
                               std::vector<long double> values;
                               for (const study::ExactResult& result : study::ExactResults)
                                 values.push_back(reference->values.*result.exact);
                               return ArrayOf(values);
                             })
      .def_property_readonly("motion_kind",
                             [](const DesignReply& r) -> py::object {
                               return r.answer.motion ? py::cast(r.answer.motion->kind) : py::none();
                             })
      .def_property_readonly(
          "motion_message",
          [](const DesignReply& r) { return r.answer.motion ? r.answer.motion->message : ""; })
      .def_property_readonly("figure_names",
                             [](const DesignReply& r) {
                               std::vector<std::string> names;
                               for (const motion::MotionFigureRow* row : r.figures)
                                 names.emplace_back(row->name);
                               return names;
                             })
      .def_property_readonly("figures", [](const DesignReply& r) -> py::object {
        if (!r.answer.motion || r.answer.motion->kind != motion::MotionOutcome::Kind::Done) return py::none();
        return FiguresList(r.answer.motion->figures, r.figures);
      });

  m.def(
      "calculate",
      [](const study::DesignRequest& request, const py::object& jobs) {
        DesignReply reply;
        const unsigned threads = JobsOf(jobs);
        const study::DesignStudy study = study::ReadDesignRequest(request);
        reply.figures = study.figures;
        if (!study.exact && study.figures.empty()) {
          // The rules alone: milliseconds, on this thread.
          py::gil_scoped_release release;
          const CalculationMode mode;
          reply.answer = study::AnswerDesign(study, {threads, {}});
          return reply;
        }
        std::atomic<bool> stop{false};
        RunWatched(
            [&] {
              SetCalculationFloatingPointMode();
              reply.answer = study::AnswerDesign(study, {threads, study::StopToken(stop)});
            },
            stop, {});
        return reply;
      },
      py::arg("request"), py::kw_only(), py::arg("jobs") = py::none(),
      "One design: the rules and the calculation, then its references and figures as asked.");
}

}  // namespace kelvor::python
