#pragma once
// The actuator in motion: the coil's current, the magnet's travel between its end stops and the coil's
// temperature over time, from an ODE solver.
//
//   electrical   L di/dt = u(t) - R(T) i - k_T(z) v        (the back-EMF k_T v opposes the drive)
//                driver=current: i = current while the voltage that takes, R(T) i + k_T(z) v, is within the
//                compliance, else u = +-compliance until i is back at `current` (with a bandwidth B,
//                di/dt = 2 pi B (current - i) within the compliance, the voltage that takes including
//                L di/dt, back from the compliance when that voltage is within it); driver=capacitor:
//                u = u_C, C du_C/dt = -i, u_C(0) = V0, and R_series in series with R(T); driver=pwm, u from
//                the bridge: the supply times duty (averaged) or the supply and 0 V in turn (switched); with
//                a bandwidth a current loop sets the duty: averaged, a current source of that bandwidth whose
//                compliance is U; switched, at the start of each PWM period the loop's voltage R(T) i +
//                k_T(z) v + L 2 pi B (current - i) over U, clamped to -1..1, is the share of the period for
//                which the bridge gives +U (or -U, for a share below 0), then 0 V.
//   mechanical   m dv/dt = k_T(z) i - spring (z - spring_rest) - damping v - c_T(z) v - load + weight
//                          - friction      (c_T(z): a sleeve's eddy braking, motion/eddy_braking.h, times
//                                           the remanence's temperature factor squared)
//                dz/dt = v
//   thermal      C_th dT/dt = i^2 R(T) + c_T(z) v^2 - (T - T_ambient) / R_th   (only with heating on; the
//                sleeve's loss c_T v^2 with a sleeve, which warms with the coil)
//   with         R(T) = R (1 + alpha_Cu (T - 20 C)),   k_T(z) = k(z) (1 + alpha_Br (T - 20 C)).
//
// The power k_T v i that the back-EMF takes from the circuit is the power the magnetic force gives the
// magnet, so the energy drawn, the integral of u i (the capacitor's C (V0^2 - u_C^2) / 2; an ideal current
// source's jump to `current` at t = 0 draws L current^2 / 2 at once), equals the copper loss, the magnetic
// energy L i^2 / 2, the kinetic energy, the spring's energy, the damping loss, the work against the load and
// what the stops take.
//
// The weight is m g along the axis as mounted (towards -z mounted up, +z down, none horizontal). Coulomb
// friction is friction_sliding against the motion while the magnet slides; at rest, mid-stroke or at a stop,
// it holds the magnet as long as the net force of the rest is no more than friction_static (a stop itself
// holds it against any push into it). The start and the end of each slide are events like the stops.
//
// End stops at -stroke and +stroke: the magnet that reaches one rebounds with `restitution` times its speed,
// or, when that is too small to matter (or 0), rests there with v = 0 as long as the force holds it against
// the stop, and leaves the moment the net force pulls it away.
//
// The solver: Boost.Odeint's Dormand–Prince 5(4) pair with its dense output, in 80-bit extended precision,
// each state's error held below tolerance times its value plus tolerance times its scale (see the docs).
// The end stops, the release from a stop, the square wave's edges and the waveform's samples are events:
// located on the dense output with Boost.Math's TOMS 748 root finder, where the solver restarts.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/drive_parameters.h"
#include "motion/force_table.h"
#include "motion/motion_inputs.h"
#include "motion/supply.h"

namespace kelvor::motion {

// The work a run may do, in evaluations of the model's right-hand side (the solver's stages, its probes of a
// step and the root finders' iterations each take one): a stiff model (a tiny mass, a heavy damping) or an
// endless one (a run of days) needs ever more of them, and ends here as a failure that says where it got
// to. An evaluation takes 0.2 to 0.8 microseconds of a core (the most with a fast sine supply; measured on
// two busy cores), so the budget is 4 to 13 s; it is no smaller because the ten-minute warming of the default
// design behind a 12 V step (heating=1 duration=600, stiff under the coil's 0.14 ms time constant) takes 14
// million of them.
inline constexpr std::uint64_t MotionWorkBudget = 16'000'000;

// Every input of the model as a number, the design's and the defaults it gives included.
struct MotionModel {
  long double R = 0;  // ohm, the two coils at 20 C
  long double L = 0;  // H
  long double stroke = 0;
  long double start = 0;  // m, z at t = 0 (the design's dz)
  long double mass = 0;
  long double spring = 0;
  long double springRest = 0;
  long double damping = 0;
  long double load = 0;
  long double restitution = 0;
  long double weight = 0;           // N along +z: the moving mass's weight as mounted
  long double frictionSliding = 0;  // N
  long double frictionStatic = 0;   // N
  Driver driver = Driver::Voltage;
  long double current = 0;     // A, driver=current
  long double compliance = 0;  // V, driver=current: infinity for none
  long double loopRate = 0;    // 1/s, driver=current: 2 pi bandwidth, infinity for an ideal source
  // Hz, driver=pwm with a bandwidth, switched: the bridge's loop samples the current and sets the duty once
  // in each of these periods, `compliance` being the bridge's rail (U); 0 for any other driver.
  long double bridgeLoopFrequency = 0;
  long double capacitance = 0;              // F, driver=capacitor
  long double V0 = 0;                       // V, driver=capacitor
  long double Rseries = 0;                  // ohm, driver=capacitor
  std::optional<ForceTable> sleeveDamping;  // N s/m at 20 C over the stroke: a sleeve's c(z); none without
  bool heating = false;
  long double ambient = 20;
  long double startTemperature = 20;
  long double Rth = 0;
  long double Cth = 0;
  long double alphaCu = 0;
  long double alphaBr = 0;
  long double duration = 0;
  long double sampleStep = 0;
  long double tolerance = 0;
  std::uint64_t workBudget = MotionWorkBudget;
};

// The model of `design` with `inputs` (which have passed ValidateMotionInputs) and the coil's R and L.
MotionModel ResolveModel(const DriveParameters& design, const MotionInputs& inputs, long double R,
                         long double L);

// The time series, one entry per sample: every sample_step from 0, and the end.
struct MotionSeries {
  std::vector<long double> t;      // s
  std::vector<long double> z;      // m
  std::vector<long double> v;      // m/s
  std::vector<long double> i;      // A
  std::vector<long double> u;      // V, the supply
  std::vector<long double> force;  // N, the magnetic force k_T(z) i
  std::vector<long double> emf;    // V, the back-EMF k_T(z) v
  std::vector<long double> power;  // W, drawn: u i
  std::vector<long double> T;      // degrees C, the coil
};

// The series' columns in order, with their names and units, for whatever writes or plots them.
struct MotionSeriesColumn {
  std::vector<long double> MotionSeries::*values;
  std::string_view name;
  std::string_view unit;
};
inline constexpr std::array<MotionSeriesColumn, 9> MotionSeriesColumns = {{
    {&MotionSeries::t, "t", "s"},
    {&MotionSeries::z, "z", "m"},
    {&MotionSeries::v, "v", "m/s"},
    {&MotionSeries::i, "i", "A"},
    {&MotionSeries::u, "u", "V"},
    {&MotionSeries::force, "force", "N"},
    {&MotionSeries::emf, "emf", "V"},
    {&MotionSeries::power, "power", "W"},
    {&MotionSeries::T, "T", "C"},
}};

// What the run comes to. The stroke runs from the start towards the first stop reached (when none is, towards
// the side the magnet moved furthest to); a time is absent when the magnet never got so far.
struct MotionSummary {
  std::optional<long double> t10, t50, t90;  // s, first reaching 10 %, 50 %, 90 % of the stroke
  std::optional<long double> t_stop;         // s, first reaching a stop
  long double i_peak = 0;                    // A, the largest |i|
  long double F_peak = 0;                    // N, the largest |k_T(z) i|
  std::optional<long double> E_stroke;       // J, drawn from the start until the first stop
  long double T_final = 0;                   // degrees C, the coil at the end
  // Periodic supply, over the run's last period: the fundamental of z, z1 = A sin(2 pi f t + phase),
  // against the supply's own sin(2 pi f t).
  std::optional<long double> z_amplitude;  // m, A
  std::optional<long double> z_phase;      // degrees, (-180, 180]
  // The impacts on the stops: the speed and kinetic energy of the first, and the largest of all.
  std::optional<long double> v_impact, E_impact;          // m/s, J
  std::optional<long double> v_impact_max, E_impact_max;  // m/s, J
  // Periodic supply over at least two periods: A over each of the last two whole periods, by Gauss-Legendre
  // quadrature on the solver's dense output; z_settling = |A_last - A_before| / A_last, and z_settled =
  // A_last once that is below SettledChange (the motion has settled), else none.
  std::optional<long double> z_settled;   // m
  std::optional<long double> z_settling;  // relative
  // Periodic supply: the coil's temperature once a long run of such periods has warmed it to its periodic
  // steady state, T_ambient + R_th P, P the copper loss averaged over the run's last period (with R at the
  // run's own temperatures; the thermal capacity sets only the ripple about it).
  std::optional<long double> T_duty;  // degrees C
};

// The largest change of the fundamental's amplitude from one period to the next at which the motion counts
// as settled.
inline constexpr long double SettledChange = 1e-4L;

// The energy over the whole run, J: what was drawn, and where it went (stored energies as their changes).
struct EnergyBalance {
  long double drawn = 0;     // integral of u i
  long double copper = 0;    // integral of i^2 R(T)
  long double magnetic = 0;  // L i^2 / 2
  long double kinetic = 0;   // m v^2 / 2
  long double spring = 0;    // spring (z - spring_rest)^2 / 2
  long double damping = 0;   // integral of damping v^2
  long double load = 0;      // load (z_end - z_start)
  long double impacts = 0;   // lost in the stops: m (v_in^2 - v_out^2) / 2 at each
  long double friction = 0;  // integral of friction_sliding |v|
  long double gravity = 0;   // the weight's potential energy: -weight (z_end - z_start)
  long double series = 0;    // integral of R_series i^2
  long double eddy = 0;      // integral of c(z) v^2, the sleeve's loss
  long double Unaccounted() const {
    return drawn - (copper + magnetic + kinetic + spring + damping + load + impacts + friction + gravity +
                    series + eddy);
  }
};

// The balance's terms by name, in the order a front end shows them: what was drawn, then where it went.
struct EnergyTerm {
  long double EnergyBalance::*field;
  std::string_view name;
};
inline constexpr std::array<EnergyTerm, 12> EnergyTerms = {{
    {&EnergyBalance::drawn, "drawn"},
    {&EnergyBalance::copper, "copper"},
    {&EnergyBalance::magnetic, "magnetic"},
    {&EnergyBalance::kinetic, "kinetic"},
    {&EnergyBalance::spring, "spring"},
    {&EnergyBalance::damping, "damping"},
    {&EnergyBalance::load, "load"},
    {&EnergyBalance::impacts, "impacts"},
    {&EnergyBalance::friction, "friction"},
    {&EnergyBalance::gravity, "gravity"},
    {&EnergyBalance::series, "series"},
    {&EnergyBalance::eddy, "eddy"},
}};

struct MotionRun {
  MotionSummary summary;
  EnergyBalance energy;
  MotionSeries series;  // empty unless asked for
  long long steps = 0;  // the solver's accepted steps
};

struct MotionRunOutcome {
  enum class Kind { Done, Failed, Stopped };
  Kind kind = Kind::Done;
  MotionRun run;
  std::string message;  // when failed
};

// Runs `model` with the force constants `k` and the supply from t = 0, the coil without current and the
// magnet at rest, to model.duration. Keeps the time series when `keepSeries`. Checks `stop` at every step.
// Fails, saying at what time, when the solution grows beyond every bound, the solver cannot hold its
// tolerance, model.workBudget is spent, or a root finder gives up; throws std::bad_alloc alone.
MotionRunOutcome Simulate(const ForceTable& k, const MotionModel& model, const Supply& supply,
                          bool keepSeries, const std::atomic<bool>* stop = nullptr);

// The angle of the point (x, y) in degrees, in (-180, 180]; 0 for the origin. From the library's sine and
// cosine and a root finder alone, so that it is the same on every machine (x87's arctangent is not).
long double AngleDegrees(long double y, long double x);

}  // namespace kelvor::motion
