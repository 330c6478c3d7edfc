#pragma once
// A design under tolerances as a request (kelvor-calc --tolerance and --sensitivity, kelvor.tolerance and
// kelvor.sensitivity): the tolerances from the text NAME=+-X% (or NAME=+-ABS, with ± for +-, and :normal
// after it) or from values, the samples, the limits of the yield and the figures; checked and read into the
// plans study/ runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "study/design_request.h"
#include "study/search_request.h"
#include "study/tolerance.h"

namespace kelvor::study {

// The most samples a tolerance run draws.
inline constexpr std::uint64_t MaxSamples = 10000000;
inline constexpr std::uint64_t DefaultSamples = 10000;

// --tolerance NAME=+-X%: an input and its tolerance, not yet read.
struct ToleranceRequest {
  std::size_t input = 0;  // its place, a number's
  NumberInput half;       // X
  bool relative = false;  // X is in per cent of the input's value
  Spread spread = Spread::Uniform;

  // NAME=+-X%, NAME=+-X, with ± for +-, and :normal (or :uniform) after it.
  static ToleranceRequest FromText(std::string_view text);
  static ToleranceRequest Of(std::string_view name, NumberInput half, bool relative, Spread spread);
};

// --samples N: a whole number from 1 to MaxSamples.
std::uint64_t ReadSamples(std::string_view text);

struct TolerancesRequest {
  DesignInputs inputs;  // the nominal design
  std::vector<ToleranceRequest> tolerances;
  std::vector<LimitRequest> limits;  // for the yield
  FigureRequest figures;             // figures summed up beside the eight results
  std::uint64_t samples = DefaultSamples;

  // At least one tolerance, each input once and not also named, and the samples within their limit.
  void Check() const;
};

struct SensitivityRequest {
  DesignInputs inputs;                       // the design
  FigureRequest figures;                     // figures besides the eight results, as rows
  std::vector<ToleranceRequest> tolerances;  // with any: Morris's screening over them

  void Check() const;
};

// A request read: the plan, and the first motion input that breaks its rule (nothing is run then).
struct ToleranceStudy {
  TolerancePlan plan;
  std::optional<std::string> rejected;
};
struct SensitivityStudy {
  SensitivityPlan plan;
  std::optional<std::string> rejected;
};

// Check the request, then read its numbers in the window's order (each input's text, then its tolerance),
// then the supply's shape, then the limits. Throws RequestError for a tolerance below 0.
ToleranceStudy ReadTolerances(const TolerancesRequest& request);
SensitivityStudy ReadSensitivity(const SensitivityRequest& request);

}  // namespace kelvor::study
