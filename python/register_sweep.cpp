// A sweep: every point of a grid computed on threads of their own and stored, on the thread that computed it,
// into one structured numpy array: a field per swept input, result, reference and figure, each of dtype
// longdouble, and the flags of a point's references and accuracy.

#include <pybind11/stl.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "design/form_texts.h"
#include "python/bindings.h"
#include "study/exact_results.h"
#include "study/sweep_request.h"
#include "study/sweep_rows.h"
#include "study/warnings.h"

namespace kelvor::python {
namespace {

constexpr long double NotANumber = std::numeric_limits<long double>::quiet_NaN();

struct SweepTable {
  py::object rows;            // the structured array, one element per point
  py::list statuses;          // "ok" or the rule's or fault's message, per point
  py::object motionStatuses;  // with figures: "ok", what stopped the motion, or "" where none ran
  std::uint64_t flagged = 0;  // the points where the rules' L or F may be off by more than 1 %
  std::uint64_t total = 0;
};

// A field of the table: its name, whether it holds a flag (else an extended value), and its place in a row.
struct Field {
  std::string name;
  bool flag = false;
  std::size_t offset = 0;
};

void Put(char* row, const Field& field, long double value) {
  std::memcpy(row + field.offset, &value, sizeof value);
}

void Put(char* row, const Field& field, bool value) {
  std::memcpy(row + field.offset, &value, sizeof value);
}

SweepTable Sweep(const study::SweepRequest& request, const py::object& jobs, const py::object& progress) {
  const unsigned threads = JobsOf(jobs);
  // Read with the GIL released: a waveform file may take a while.
  const study::SweepStudy study = [&] {
    py::gil_scoped_release release;
    return study::ReadSweep(request);
  }();
  if (study.rejected) ThrowPackageError("MotionInputError", *study.rejected);
  const study::SweepPlan& plan = study.plan;
  const std::uint64_t total = study.total;
  const bool exact = plan.exact;
  const bool figures = !study.figures.empty();

  // The fields, in the columns' order.
  std::vector<Field> fields;
  for (const study::SweepAxis& axis : plan.axes) fields.push_back({std::string(axis.name)});
  const std::size_t resultsAt = fields.size();
  for (const FormResult& result : FormResults) fields.push_back({std::string(result.name)});
  const std::size_t exactAt = fields.size();
  if (exact) {
    for (const study::ExactResult& result : study::ExactResults)
      fields.push_back({std::string(result.name) + "_exact"});
    fields.push_back({"converged", true});
  }
  const std::size_t figuresAt = fields.size();
  for (const motion::MotionFigureRow* row : study.figures) fields.push_back({std::string(row->name)});
  fields.push_back({"may_be_off", true});

  py::list layout;
  for (const Field& field : fields) layout.append(py::make_tuple(field.name, field.flag ? "?" : "g"));
  const py::object numpy = py::module_::import("numpy");
  const py::object dtype = numpy.attr("dtype")(layout, py::arg("align") = true);
  const py::dict offsets = dtype.attr("fields");
  for (Field& field : fields)
    field.offset = offsets[py::str(field.name)].cast<py::tuple>()[1].cast<std::size_t>();
  py::array table(py::dtype::from_args(dtype), std::vector<py::ssize_t>{static_cast<py::ssize_t>(total)});
  char* const cells = static_cast<char*>(table.mutable_data());
  const auto itemSize = static_cast<std::size_t>(dtype.attr("itemsize").cast<py::ssize_t>());

  std::vector<std::string_view> statuses(total);
  std::vector<std::string> motionStatuses(figures ? total : 0);
  std::atomic<std::uint64_t> flagged{0};
  // Each row is stored on the thread that computed it, in cells of its own.
  auto store = [&](const study::SweepRow& row) {
    char* const cell = cells + row.index * itemSize;
    for (std::size_t a = 0; a < row.point.size(); ++a) Put(cell, fields[a], row.point[a]);
    const bool calculated = row.outcome.kind == DesignOutcome::Kind::Calculated;
    statuses[row.index] = calculated ? std::string_view("ok") : row.outcome.message;
    for (std::size_t r = 0; r < FormResults.size(); ++r) {
      Put(cell, fields[resultsAt + r], calculated ? row.outcome.results.*FormResults[r].field : NotANumber);
    }
    if (exact) {
      const bool good = row.reference && row.reference->converged;
      for (std::size_t r = 0; r < study::ExactResults.size(); ++r) {
        Put(cell, fields[exactAt + r],
            good ? row.reference->values.*study::ExactResults[r].exact : NotANumber);
      }
      Put(cell, fields[exactAt + study::ExactResults.size()], good);
    }
    if (figures) {
      const bool done = row.motion && row.motion->kind == motion::MotionOutcome::Kind::Done;
      for (std::size_t f = 0; f < study.figures.size(); ++f) {
        const std::optional<long double> value =
            done ? row.motion->figures.*study.figures[f]->field : std::nullopt;
        Put(cell, fields[figuresAt + f], value.value_or(NotANumber));
      }
      motionStatuses[row.index] = !row.motion ? "" : done ? "ok" : row.motion->message;
    }
    Put(cell, fields.back(), row.warning.Any());
    if (row.warning.Any()) flagged.fetch_add(1, std::memory_order_relaxed);
  };

  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> done{0};
  RunWatched(
      [&] {
        study::RunSweep<std::uint64_t>(
            plan, {threads, study::StopToken(stop)},
            [&](study::SweepRow&& row) {
              store(row);
              return row.index;
            },
            [&](std::span<std::uint64_t>, std::uint64_t handedOn) { done = handedOn; });
      },
      stop, Reporter(progress, done));
  if (done != total) throw std::runtime_error("the sweep ended after " + std::to_string(done) + " points");

  SweepTable result;
  result.rows = table;
  result.total = total;
  result.flagged = flagged.load();
  // One Python string per distinct status, shared by its rows.
  std::map<std::string_view, py::str> texts;
  const auto text = [&](std::string_view status) {
    auto [at, added] = texts.try_emplace(status);
    if (added) at->second = py::str(status.data(), status.size());
    return at->second;
  };
  for (std::uint64_t i = 0; i < total; ++i) result.statuses.append(text(statuses[i]));
  if (figures) {
    py::list motion;
    for (std::uint64_t i = 0; i < total; ++i) motion.append(text(motionStatuses[i]));
    result.motionStatuses = motion;
  } else {
    result.motionStatuses = py::none();
  }
  return result;
}

}  // namespace

void RegisterSweep(py::module_& m) {
  py::class_<SweepTable>(m, "SweepTable", "A sweep's rows: one structured array, and their statuses.")
      .def_property_readonly(
          "rows", [](const SweepTable& t) { return t.rows; },
          "One element per point: a longdouble field per swept input, result, reference "
          "and figure, and the flags converged and may_be_off.")
      .def_property_readonly("statuses", [](const SweepTable& t) { return t.statuses; })
      .def_property_readonly("motion_statuses", [](const SweepTable& t) { return t.motionStatuses; })
      .def_property_readonly("flagged", [](const SweepTable& t) { return t.flagged; })
      .def_property_readonly("warning", [](const SweepTable& t) -> py::object {
        if (t.flagged == 0) return py::none();
        return py::str(study::CountOffText(t.flagged, t.total, "rows"));
      });
  m.def(
      "sweep", &Sweep, py::arg("request"), py::kw_only(), py::arg("jobs") = py::none(),
      py::arg("progress") = py::none(),
      "Every point of the request's grid, on `jobs` threads (None: every CPU), calling progress(done) a few "
      "times a second.");
}

}  // namespace kelvor::python
