#pragma once
// The supply voltage over time, in pieces that are each smooth: the solver restarts at every break between
// pieces (a square wave's edge, a waveform's sample), so it never steps across a jump or a kink.

#include <cstddef>
#include <optional>
#include <vector>

#include "motion/motion_inputs.h"

namespace kelvor::motion {

class Supply {
 public:
  // The shape of `inputs` at the design's RMS voltage U and frequency f, over [0, duration].
  //   sine:    u = sqrt(2) U sin(2 pi f t); a step of U volts when f = 0,
  //   square:  u = +U for the first half of each period, -U for the second; a step of U volts when f = 0,
  //   samples: straight lines between the samples, the first sample's voltage before it, the last's after.
  Supply(const MotionInputs& inputs, long double U, long double f, long double duration);

  // The first time after `t` and inside (0, duration) at which one piece ends and the next begins; nothing
  // when there is none. A square wave's edges are worked out one at a time as the run reaches them, so that
  // a fast one over a long run costs no memory.
  std::optional<long double> BreakAfter(long double t) const;
  // The piece that starts at `t`: the number of breaks at or before it.
  std::size_t PieceAt(long double t) const;
  // The voltage of `piece` at `t`, V. Beyond its own interval a piece continues smoothly (a straight line
  // goes on, a level stays), so a solver step that overshoots a break sees no jump.
  long double Voltage(std::size_t piece, long double t) const;

  // The largest |u| over the run, V.
  long double Peak() const { return peak_; }
  // A periodic supply's frequency, Hz; 0 for a step or a waveform file.
  long double Frequency() const { return frequency_; }

 private:
  // A square wave's edge j, at j / (2 f): every half period.
  long double Edge(long double j) const { return j / (2 * frequency_); }
  // The number of a square wave's edges at or before `t`.
  long double EdgesBy(long double t) const;

  SupplyShape shape_;
  long double U_;
  long double frequency_;
  long double duration_;
  long double peak_ = 0;
  std::vector<long double> sampleBreaks_;  // a waveform's sample times inside (0, duration)
  std::vector<WaveformSample> samples_;
  std::size_t samplesBeforeStart_ = 0;  // samples at t <= 0
};

}  // namespace kelvor::motion
