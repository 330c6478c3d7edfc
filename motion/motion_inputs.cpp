#include "motion/motion_inputs.h"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <cmath>
#include <variant>

namespace kelvor::motion {

namespace {

constexpr long double Pi = boost::math::constants::pi<long double>();
constexpr long double AbsoluteZero = -273.15L;  // degrees C

bool WholeNumber(long double x) {
  return std::isfinite(x) && std::trunc(x) == x;
}

// Copper's resistance at `T` relative to its resistance at the reference temperature.
long double ResistanceFactor(const MotionInputs& in, long double T) {
  return 1 + in.alpha_Cu * (T - ReferenceTemperature);
}

}  // namespace

const MotionInputRow* MotionInputRowNamed(std::string_view name) {
  for (const MotionInputRow& row : MotionInputRows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

std::optional<long double> WordNumber(std::string_view words, std::string_view text) {
  long double number = 0;
  while (!words.empty()) {
    const std::size_t end = std::min(words.find(' '), words.size());
    if (words.substr(0, end) == text) return number;
    words.remove_prefix(std::min(end + 1, words.size()));
    ++number;
  }
  return std::nullopt;
}

void SetMotionInput(MotionInputs& inputs, const MotionInputRow& row, long double value) {
  std::visit([&](auto field) { inputs.*field = value; }, row.field);
}

std::optional<std::string_view> ValidateMotionInputs(const MotionInputs& in, const DriveParameters& design) {
  // The order is fixed: the first broken rule is the one shown.
  if (!(in.stroke > 0 && std::isfinite(in.stroke))) return "stroke must be above 0 m";
  if (!(design.dz >= -in.stroke && design.dz <= in.stroke)) {
    return "the magnet must start between the stops: -stroke <= dz <= stroke";
  }
  if (in.mass && !(*in.mass > 0 && std::isfinite(*in.mass))) return "mass must be above 0 kg";
  if (!(in.spring >= 0 && std::isfinite(in.spring))) return "spring must be 0 N/m or more";
  if (!std::isfinite(in.spring_rest)) return "spring_rest must be a finite number of metres";
  if (!(in.damping >= 0 && std::isfinite(in.damping))) return "damping must be 0 N*s/m or more";
  if (!std::isfinite(in.load)) return "load must be a finite number of newtons";
  if (!(in.restitution >= 0 && in.restitution <= 1)) return "restitution must lie between 0 and 1";
  if (!(in.duration > 0 && std::isfinite(in.duration))) return "duration must be above 0 s";
  if (in.waveform != SupplyShape::Samples && !(design.f * in.duration <= MaxSupplyPeriods)) {
    return "f * duration must be at most 1e12: the solver cannot follow a supply period shorter than 1e-12 "
           "of "
           "the run";
  }
  if (in.sample_step) {
    if (!(*in.sample_step > 0)) return "sample_step must be above 0 s";
    if (!(in.duration / *in.sample_step <= 1e7L)) return "sample_step must leave at most 10000000 samples";
  }
  if (!(in.tolerance >= 1e-15L && in.tolerance <= 1e-3L)) return "tolerance must lie between 1e-15 and 1e-3";
  if (!(WholeNumber(in.table_points) && in.table_points >= 5 && in.table_points <= 2001)) {
    return "table_points must be a whole number from 5 to 2001";
  }
  if (!(in.heating == 0 || in.heating == 1)) return "heating must be 0 (off) or 1 (on)";
  if (!(in.T_ambient > AbsoluteZero && std::isfinite(in.T_ambient)))
    return "T_ambient must be above -273.15 C";
  if (in.T_start && !(*in.T_start > AbsoluteZero && std::isfinite(*in.T_start))) {
    return "T_start must be above -273.15 C";
  }
  if (in.R_th && !(*in.R_th > 0 && std::isfinite(*in.R_th))) return "R_th must be above 0 K/W";
  if (in.heating == 1 && in.C_th && !(*in.C_th > 0 && std::isfinite(*in.C_th))) {
    return "C_th must be above 0 J/K when heating is on";
  }
  if (!(in.alpha_Cu >= 0 && std::isfinite(in.alpha_Cu))) return "alpha_Cu must be 0 1/K or more";
  if (!std::isfinite(in.alpha_Br)) return "alpha_Br must be a finite number per kelvin";
  if (!(ResistanceFactor(in, in.T_ambient) > 0 &&
        ResistanceFactor(in, in.T_start.value_or(in.T_ambient)) > 0)) {
    return "the coil's resistance must stay above 0 ohm: 1 + alpha_Cu (T - 20) > 0 at T_ambient and T_start";
  }
  if (!(in.magnet_density > 0 && std::isfinite(in.magnet_density)))
    return "magnet_density must be above 0 kg/m^3";
  if (!(in.T_magnet_max > AbsoluteZero && std::isfinite(in.T_magnet_max))) {
    return "T_magnet_max must be above -273.15 C";
  }
  if (!(in.thermal_class > AbsoluteZero && std::isfinite(in.thermal_class))) {
    return "thermal_class must be above -273.15 C";
  }
  if (auto bobbin = RejectedBobbin(in)) return bobbin;
  if (!(in.friction_sliding >= 0 && std::isfinite(in.friction_sliding))) {
    return "friction_sliding must be 0 N or more";
  }
  if (in.friction_static &&
      !(*in.friction_static >= in.friction_sliding && std::isfinite(*in.friction_static))) {
    return "friction_static must be at least friction_sliding: a magnet at rest holds on at least as hard as "
           "one that slides";
  }
  if (!(in.mounting == 0 || in.mounting == 1 || in.mounting == 2)) {
    return "mounting must be horizontal, up or down";
  }
  if (!(in.carrier_mass >= 0 && std::isfinite(in.carrier_mass))) return "carrier_mass must be 0 kg or more";
  if (!(in.driver >= 0 && in.driver <= 3 && WholeNumber(in.driver))) {
    return "driver must be voltage, current, capacitor or pwm";
  }
  if (in.current && !std::isfinite(*in.current)) return "current must be a finite number of amperes";
  if (in.compliance && !(*in.compliance > 0 && std::isfinite(*in.compliance))) {
    return "compliance must be above 0 V";
  }
  if (in.bandwidth && !(*in.bandwidth > 0 && std::isfinite(*in.bandwidth)))
    return "bandwidth must be above 0 Hz";
  if (!(in.capacitance >= 0 && std::isfinite(in.capacitance))) return "capacitance must be 0 F or more";
  if (in.V0 && !std::isfinite(*in.V0)) return "V0 must be a finite number of volts";
  if (!(in.R_series >= 0 && std::isfinite(in.R_series))) return "R_series must be 0 ohm or more";
  if (!(in.sleeve >= 0 && in.sleeve <= 4 && WholeNumber(in.sleeve))) {
    return "sleeve must be none, copper, aluminium, brass or stainless";
  }
  if (in.sleeve_conductivity && !(*in.sleeve_conductivity >= 0 && std::isfinite(*in.sleeve_conductivity))) {
    return "sleeve_conductivity must be 0 S/m or more";
  }
  if (in.sleeve != 0 || in.sleeve_conductivity) {
    if (!(in.sleeve_inner > 0 && in.sleeve_outer > in.sleeve_inner && std::isfinite(in.sleeve_outer))) {
      return "a sleeve needs 0 < sleeve_inner < sleeve_outer";
    }
    if (!(in.sleeve_inner > design.D2 / 2))
      return "the sleeve must lie around the magnet: sleeve_inner > D2/2";
    if (!(in.sleeve_length > 0 && std::isfinite(in.sleeve_length))) {
      return "a sleeve needs a sleeve_length above 0 m";
    }
  }
  if (in.waveform == SupplyShape::Pulse) {
    if (!(in.period > 0 && std::isfinite(in.period))) return "waveform=pulse needs a period above 0 s";
    if (!(in.on_time > 0 && in.on_time < in.period)) return "waveform=pulse needs 0 < on_time < period";
    if (!(in.duration / in.period <= MaxSupplyPeriods)) {
      return "duration / period must be at most 1e12: the solver cannot follow a pulse period shorter than "
             "1e-12 of the run";
    }
  }
  if (!std::isfinite(in.hold)) return "hold must be a finite number of volts";
  if (!(in.duty >= 0 && in.duty <= 1)) return "duty must lie between 0 and 1";
  if (!(in.pwm_frequency > 0 && std::isfinite(in.pwm_frequency) &&
        in.pwm_frequency * in.duration <= MaxSupplyPeriods)) {
    return "pwm_frequency must be above 0 Hz and pwm_frequency * duration at most 1e12";
  }
  if (!(in.pwm_switching == 0 || in.pwm_switching == 1)) return "pwm_switching must be averaged or switched";
  const auto driver = static_cast<Driver>(static_cast<int>(in.driver));
  if (driver == Driver::Capacitor && !(in.capacitance > 0)) {
    return "driver=capacitor needs a capacitance above 0 F";
  }
  if ((driver == Driver::Current || driver == Driver::Capacitor) &&
      (design.f != 0 || in.waveform != SupplyShape::Sine)) {
    return "driver=current and driver=capacitor drive from t = 0 with no waveform: f must be 0 and waveform "
           "sine";
  }
  if (driver == Driver::Pwm && in.bandwidth) {
    if (in.duty != 1) {
      return "driver=pwm with a bandwidth is a current loop that sets the duty itself: "
             "give duty or bandwidth, not both";
    }
    if (design.f != 0 || in.waveform != SupplyShape::Sine) {
      return "driver=pwm with a bandwidth holds its current from t = 0 off a steady U: "
             "f must be 0 and waveform sine";
    }
  }
  if (in.waveform == SupplyShape::Samples) {
    if (in.samples.size() < 2) return "the waveform needs at least two samples";
    if (in.samples.size() > MaxWaveformSamples) return "the waveform may hold at most 1000000 samples";
    for (std::size_t j = 0; j < in.samples.size(); ++j) {
      if (!std::isfinite(in.samples[j].t) || !std::isfinite(in.samples[j].u)) {
        return "the waveform's times and voltages must be finite numbers";
      }
      if (j > 0 && !(in.samples[j].t > in.samples[j - 1].t)) return "the waveform's times must increase";
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> RejectedBobbin(const MotionInputs& in) {
  if (!(in.bobbin_wall >= 0 && std::isfinite(in.bobbin_wall))) return "bobbin_wall must be 0 m or more";
  if (!(in.flange >= 0 && std::isfinite(in.flange))) return "flange must be 0 m or more";
  return std::nullopt;
}

long double MagnetMass(const DriveParameters& p, long double density) {
  return density * (Pi / 4 * (p.D2 * p.D2 - p.D1 * p.D1) * p.h);
}

long double CopperHeatCapacity(const DriveParameters& p) {
  return CopperVolumetricHeat * (2 * Pi * (p.R2 * p.R2 - p.R1 * p.R1) * p.H * p.Lambda);
}

long double MagnetHeatCapacity(const DriveParameters& p, long double density) {
  return MagnetSpecificHeat * MagnetMass(p, density);
}

long double CoilAndMagnetHeatCapacity(const DriveParameters& p, long double density) {
  return CopperHeatCapacity(p) + MagnetHeatCapacity(p, density);
}

long double SurfaceThermalResistance(const DriveParameters& p) {
  const long double outerCylinder = 2 * Pi * p.R2 * (2 * p.H + p.s);
  const long double endFaces = 2 * Pi * (p.R2 * p.R2 - p.R1 * p.R1);
  return 1 / (SurfaceHeatTransfer * (outerCylinder + endFaces));
}

}  // namespace kelvor::motion
