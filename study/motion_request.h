#pragma once
// One design in motion as a request (kelvor-calc --motion, kelvor.simulate): the design and the motion's
// inputs, the supply's shape, the force constants' source and whether the time series is kept; run with its
// force-constant table on several threads.

#include <functional>
#include <optional>
#include <string>

#include "design/evaluate_design.h"
#include "design/rules_accuracy.h"
#include "motion/motion_figures.h"
#include "study/control.h"
#include "study/design_request.h"

namespace kelvor::study {

struct MotionRequest {
  DesignInputs inputs;
  bool exact = false;   // the force constants and operating point from the converged references
  bool series = false;  // keep the run's time series
};

// A motion request read: its design, the motion's inputs (the supply's shape not yet read) and the request.
struct MotionStudy {
  InputValues values;
  std::optional<SupplyRequest> supply;
  bool exact = false;
  bool series = false;
};

// Reads the request's numbers in the window's order (ConversionError for one that is not a number).
MotionStudy ReadMotion(const MotionRequest& request);

// What a design in motion comes to.
struct MotionAnswer {
  // How far it got: the design not calculated (a broken rule or a fault: `outcome` says which), a motion
  // input or the supply refused (`message`), the motion not followed (`message` says where), stopped, or
  // done.
  enum class Kind { NotCalculated, InputRejected, Failed, Stopped, Done };
  Kind kind = Kind::Done;
  DesignOutcome outcome;    // the rules' outcome of the design
  AccuracyWarning warning;  // for a calculated design
  Implausible implausible;  // when done: what of the design cannot be built
  std::string message;
  motion::MotionOutcome run;  // when done: the figures and the run (its series when asked for)
};

// The design's rules and calculation, then the supply's shape (a waveform file that cannot be used is an
// input refused) and the motion's inputs, then `ready` (where a front end opens what it writes into), then
// the force-constant table on up to `control.jobs` threads and the run, until a stop is requested.
MotionAnswer AnswerMotion(const MotionStudy& study, const RunControl& control,
                          const std::function<void()>& ready = {});

}  // namespace kelvor::study
