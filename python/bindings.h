#pragma once
// What the extension module's topics share: numbers as numpy arrays of long double, the calculation's
// floating-point mode, a study run on threads of its own while the interpreter's thread watches for Ctrl+C,
// and the registration of each topic.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calc/fault_check.h"
#include "design/evaluate_design.h"
#include "design/rules_accuracy.h"
#include "motion/motion_figures.h"
#include "study/design_request.h"

namespace kelvor::python {

namespace py = pybind11;

// An array of extended values as numpy holds them (dtype longdouble): the same 80-bit type on x86-64.
using Extended = py::array_t<long double, py::array::c_style | py::array::forcecast>;

// How often the interpreter's thread looks for Ctrl+C and draws progress while a study runs.
inline constexpr std::chrono::milliseconds WatchInterval{50};

// Runs a calculation on the calling thread in the calculation's floating-point mode, and puts the caller's
// floating-point environment (its control words and sticky flags, which numpy reads) back afterwards.
class CalculationMode {
 public:
  CalculationMode() {
    std::fegetenv(&saved_);
    SetCalculationFloatingPointMode();
  }
  ~CalculationMode() { std::fesetenv(&saved_); }
  CalculationMode(const CalculationMode&) = delete;
  CalculationMode& operator=(const CalculationMode&) = delete;

 private:
  std::fenv_t saved_;
};

Extended NewArray(std::vector<py::ssize_t> shape);
Extended ArrayOf(std::span<const long double> values);
// A numpy.longdouble scalar holding `value` exactly; None for nothing.
py::object Scalar(long double value);
py::object OptionalScalar(const std::optional<long double>& value);
// The one value of a 1-element array (a numpy scalar or a 0-d array passes as one).
long double OneValue(const Extended& array, const char* what);

// Runs `work` on a thread of its own with the GIL released, while this thread checks for signals (Ctrl+C)
// and calls `report` with the GIL held. A Python exception there (KeyboardInterrupt, or one from `report`)
// sets `stop`, and is raised once the work under way has ended.
void RunWatched(const std::function<void()>& work, std::atomic<bool>& stop,
                const std::function<void()>& report);

// A progress callback's call with the count done so far; nothing for None.
std::function<void()> Reporter(const py::object& progress, const std::atomic<std::uint64_t>& done);

// The threads a study asks for: None for every CPU the process may use (0), else a whole number that
// study::CheckedJobs takes.
unsigned JobsOf(const py::object& jobs);

// A design's eight results as an array, and their texts as the window shows them; None where the rules did
// not calculate it.
py::object ResultsOrNone(const DesignOutcome& outcome);
py::object TextsOrNone(const DesignOutcome& outcome);
// The accuracy warning's text; None where there is none.
py::object WarningOrNone(const AccuracyWarning& warning);
// The plausibility warning's text, or None where the design can be built.
py::object ImplausibleOrNone(const study::Implausible& implausible);
// The figures `rows` of `figures`, each a numpy.longdouble or None.
py::list FiguresList(const motion::MotionFigures& figures,
                     std::span<const motion::MotionFigureRow* const> rows);

// The figures named, as a request asks for them (UnknownNameError, RequestError as study::FigurePlaces).
study::FigureRequest FigureRequestOf(const std::vector<std::string>& names);

// Raises the package's exception `name` (kelvor/_errors.py) with `message`.
[[noreturn]] void ThrowPackageError(const char* name, const std::string& message);

// Each topic's classes and functions.
void RegisterNames(py::module_& m);
void RegisterRequests(py::module_& m);
void RegisterDesign(py::module_& m);
void RegisterSweep(py::module_& m);
void RegisterSearch(py::module_& m);
void RegisterMotion(py::module_& m);
void RegisterStudies(py::module_& m);

}  // namespace kelvor::python
