#include "motion/supply.h"

#include <algorithm>
#include <boost/math/special_functions/sin_pi.hpp>
#include <cmath>

namespace kelvor::motion {

Supply::Supply(const MotionInputs& inputs, long double U, long double f, long double duration)
    : shape_(inputs.waveform), U_(U), frequency_(inputs.waveform == SupplyShape::Samples ? 0 : f) {
  switch (shape_) {
    case SupplyShape::Sine:
      peak_ = frequency_ > 0 ? std::sqrt(2.0L) * U_ : U_;
      break;
    case SupplyShape::Square:
      peak_ = U_;
      if (frequency_ > 0) {
        // Edge j at j / (2 f): every half period.
        for (long double j = 1;; ++j) {
          const long double edge = j / (2 * frequency_);
          if (!(edge < duration)) break;
          breaks_.push_back(edge);
        }
      }
      break;
    case SupplyShape::Samples:
      samples_ = inputs.samples;
      for (const WaveformSample& sample : samples_) samplesBeforeStart_ += sample.t <= 0 ? 1 : 0;
      for (const WaveformSample& sample : samples_) {
        peak_ = std::max(peak_, std::fabs(sample.u));
        if (sample.t > 0 && sample.t < duration) breaks_.push_back(sample.t);
      }
      break;
  }
}

std::size_t Supply::PieceAt(long double t) const {
  return static_cast<std::size_t>(std::upper_bound(breaks_.begin(), breaks_.end(), t) - breaks_.begin());
}

long double Supply::Voltage(std::size_t piece, long double t) const {
  switch (shape_) {
    case SupplyShape::Sine:
      // sin_pi reduces 2 f t by whole periods exactly before it takes the sine.
      return frequency_ > 0 ? peak_ * boost::math::sin_pi(2 * frequency_ * t) : U_;
    case SupplyShape::Square:
      return piece % 2 == 0 ? U_ : -U_;
    case SupplyShape::Samples: {
      // The pieces start at 0 and at the samples inside (0, duration).
      const std::size_t next = samplesBeforeStart_ + piece;  // the first sample after the piece's start
      if (next == 0) return samples_.front().u;
      if (next >= samples_.size()) return samples_.back().u;
      const WaveformSample& a = samples_[next - 1];
      const WaveformSample& b = samples_[next];
      return a.u + (b.u - a.u) * ((t - a.t) / (b.t - a.t));
    }
  }
  return 0;
}

}  // namespace kelvor::motion
