// The extension module kelvor._kelvor: the calculation, its studies and the numeric text, for the Python
// package around it (python/kelvor/). Requests are made from values with keyword arguments and checked by
// study/, the one place where every limit and grammar is; outcomes come back as classes with read-only
// properties; numbers cross in numpy arrays of long double, never as Python floats, so every value keeps its
// 64 significant bits, and a sweep's table as one structured array.
//
// A calculation on the interpreter's thread runs with the GIL released, in the calculation's floating-point
// mode, and gives the caller's floating-point environment back. A study (a sweep, an optimisation, a design's
// references or figures, a design in motion) runs on threads of its own through study::RunWatched while the
// interpreter's thread checks for Ctrl+C and reports progress a few times a second; a KeyboardInterrupt sets
// the study's stop flag, waits for the work under way, and is raised.

#include <pybind11/pybind11.h>

#include <algorithm>
#include <exception>
#include <string>

#include "design/numeric_text.h"
#include "motion/waveform.h"
#include "python/bindings.h"
#include "study/request.h"
#include "study/threads.h"

namespace kelvor::python {

Extended NewArray(std::vector<py::ssize_t> shape) {
  return Extended(std::move(shape));
}

Extended ArrayOf(std::span<const long double> values) {
  Extended array = NewArray({static_cast<py::ssize_t>(values.size())});
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

py::object Scalar(long double value) {
  Extended array = NewArray({});
  *array.mutable_data() = value;
  return array[py::tuple()];
}

py::object OptionalScalar(const std::optional<long double>& value) {
  return value ? Scalar(*value) : py::none();
}

long double OneValue(const Extended& array, const char* what) {
  if (array.size() != 1) {
    throw py::value_error(std::string(what) + " is one value, not " + std::to_string(array.size()));
  }
  return *array.data();
}

void RunWatched(const std::function<void()>& work, std::atomic<bool>& stop,
                const std::function<void()>& report) {
  py::gil_scoped_release release;
  study::RunWatched(
      work,
      [&] {
        py::gil_scoped_acquire acquire;
        try {
          if (PyErr_CheckSignals() != 0) throw py::error_already_set();
          if (report) report();
        } catch (...) {
          stop = true;
          throw;
        }
      },
      WatchInterval);
}

std::function<void()> Reporter(const py::object& progress, const std::atomic<std::uint64_t>& done) {
  if (progress.is_none()) return {};
  return [&progress, &done] { progress(done.load()); };
}

unsigned JobsOf(const py::object& jobs) {
  if (jobs.is_none()) return 0;
  if (py::isinstance<py::bool_>(jobs) || !PyIndex_Check(jobs.ptr())) {
    throw py::type_error("jobs takes a whole number or None, not " + std::string(py::repr(jobs)));
  }
  return study::ReadJobs(py::str(py::int_(jobs)).cast<std::string>());
}

namespace {

// Raises the package's exception `name` (kelvor/_errors.py) made from `arguments`.
template <typename... Arguments>
void Raise(const char* name, Arguments&&... arguments) {
  const py::object type = py::module_::import("kelvor._errors").attr(name);
  const py::object error = type(std::forward<Arguments>(arguments)...);
  PyErr_SetObject(type.ptr(), error.ptr());
}

}  // namespace

void ThrowPackageError(const char* name, const std::string& message) {
  Raise(name, message);
  throw py::error_already_set();
}

}  // namespace kelvor::python

PYBIND11_MODULE(_kelvor, m) {
  using namespace kelvor;
  using namespace kelvor::python;
  m.doc() = "Kelvor's calculation and studies for the kelvor package; use kelvor, not this module.";

  // What study/ refuses reaches Python as the package's exceptions, with kelvor-calc's messages.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const study::UnknownNameError& error) {
      Raise("UnknownNameError", error.what());
    } catch (const study::RequestError& error) {
      Raise("RequestError", error.what());
    } catch (const ConversionError& error) {
      Raise("NumberError", std::string(error.what()) + ".", error.text());
    } catch (const motion::WaveformError& error) {
      Raise("MotionInputError", error.what());
    }
  });

  RegisterNames(m);
  RegisterRequests(m);
  RegisterDesign(m);
  RegisterSweep(m);
  RegisterSearch(m);
  RegisterMotion(m);
}
