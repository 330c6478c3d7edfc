#pragma once
// What the motion needs beyond the design: the moving parts, the run, the supply's shape and the coil's
// heating. SI units throughout, temperatures in degrees Celsius. One table of rows names every numeric input
// with its default text, unit and meaning, for whatever front end reads or lists them.
//
// The design itself supplies the rest: the magnet starts at rest at z = dz (its shift from the solenoid's
// centre), the supply is U volts RMS at f hertz (f = 0: a step of U volts at t = 0), and the coils' R and L
// are the design's.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "calc/drive_parameters.h"

namespace kelvor::motion {

// The supply's shape: a sine of RMS U, a square wave of amplitude U (its RMS value), both at the design's f
// and a step of U volts when f = 0; or the voltage samples of a waveform file, drawn straight between them.
// A pulse: U volts for on_time at the start of each period, `hold` volts for the rest.
enum class SupplyShape { Sine, Square, Samples, Pulse };

struct WaveformSample {
  long double t = 0;  // s
  long double u = 0;  // V
};

// The most samples a waveform may hold. The solver restarts at every sample inside the run, so each costs a
// step or more of its work budget (motion/simulate.h); a million of them is a second of sound at 1 MHz.
inline constexpr std::size_t MaxWaveformSamples = 1'000'000;

// The most periods of a sine or square supply a run may span: the supply's phase 2 f t is worked out in 64
// bits, good to 2^-64 of f t relative, and at 1e12 periods that is 5e-8 of a period at the run's end. Faster
// supplies alias (at 1e25 Hz a sine's phase is noise); this holds whatever the work budget lets a run do.
inline constexpr long double MaxSupplyPeriods = 1e12L;

// The temperature at which the design's remanence Br and the wire's resistivity hold, degrees Celsius.
inline constexpr long double ReferenceTemperature = 20;

struct MotionInputs {
  // The moving parts. z is the magnet's mid-plane from the solenoid's centre, positive towards coil 1 (the
  // design's dz); a positive force pushes towards +z.
  long double stroke = 0.002L;      // m: the end stops stand at -stroke and +stroke
  std::optional<long double> mass;  // kg, moving mass; none: the magnet's own (sintered NdFeB, 7500 kg/m^3)
  long double spring = 0;           // N/m, spring rate: the spring pushes with -spring (z - spring_rest)
  long double spring_rest = 0;      // m, where the spring is relaxed
  long double damping = 0;          // N s/m, viscous damping: the force -damping v
  long double load = 0;             // N, constant load against the +z direction: the force -load
  long double restitution = 0;      // the share of its speed the magnet keeps, reversed, from a stop: 0 to 1

  // The run.
  long double duration = 0.05L;            // s
  std::optional<long double> sample_step;  // s, between the time series' samples; none: duration / 1000
  long double tolerance = 1e-9L;           // the solver's relative tolerance
  long double table_points = 33;           // positions of the force-constant table, a whole number, 5 to 2001

  // The coil's heating: one thermal capacity and one resistance to ambient for both coils.
  long double heating = 0;             // 1: the coil warms by its copper loss; 0: it stays at T_start
  long double T_ambient = 20;          // degrees C
  std::optional<long double> T_start;  // degrees C, the coil at t = 0; none: T_ambient
  std::optional<long double> R_th;     // K/W, coil to ambient; none: from the coils' outer surface
  std::optional<long double> C_th;     // J/K; none: the copper of both coils and the magnet
  // 1/K, copper's resistance rises by this per kelvin above 20 C: annealed copper's 0.00393 at 20 C, IEC
  // 60028 (International standard of resistance for copper).
  long double alpha_Cu = 0.00393L;
  // 1/K, the remanence, and so k, changes by this per kelvin: sintered NdFeB's reversible coefficient, -0.09
  // to -0.13 %/K by grade (J. M. D. Coey, Magnetism and Magnetic Materials, Cambridge 2010, ch. 14).
  long double alpha_Br = -0.0012L;

  // Friction and gravity, off by default. Coulomb friction: the force -friction_sliding sign(v) while the
  // magnet slides; at rest it sticks (mid-stroke, or at a stop it is pulled away from) while the net force of
  // everything else is no more than friction_static.
  long double friction_sliding = 0;            // N
  std::optional<long double> friction_static;  // N, breakaway; none: friction_sliding
  // The axis: Mounting::Horizontal, Up (+z points up: the weight pulls towards -z) or Down (+z points down).
  long double mounting = 0;
  long double carrier_mass = 0;  // kg, moved with the magnet: added to `mass`

  // What drives the coil: Driver::Voltage, the supply itself; Current, an ideal source of `current` A from
  // t = 0 that can give no more than `compliance` volts; Capacitor, `capacitance` F charged to V0 volts,
  // discharged into the coil through R_series from t = 0.
  long double driver = 0;
  std::optional<long double> current;     // A; none: U / R, the supply's voltage across the coil at 20 C
  std::optional<long double> compliance;  // V; none: without limit
  // Hz; none: ideal, its current at once. Given, a current loop (a PWM amplifier's, averaged) whose current
  // follows `current` as a first-order lag of this bandwidth: di/dt = 2 pi bandwidth (current - i). With
  // driver=pwm the same loop sets the bridge's duty (in place of `duty`), the bridge's U its compliance:
  // averaged, as driver=current; switched, sampled at the start of each PWM period (motion/simulate.h).
  std::optional<long double> bandwidth;
  long double capacitance = 0;    // F
  std::optional<long double> V0;  // V; none: U
  long double R_series = 0;       // ohm

  // A conducting sleeve that brakes the magnet by its eddy currents (motion/eddy_braking.h), off by default:
  // its material (Sleeve::None, Copper, Aluminium, Brass, Stainless) or conductivity, its inner and outer
  // radii and its length, centred on the coils.
  long double sleeve = 0;
  std::optional<long double> sleeve_conductivity;  // S/m; none: the material's
  long double sleeve_inner = 0;                    // m
  long double sleeve_outer = 0;                    // m
  long double sleeve_length = 0;                   // m

  // The pulse supply (waveform=pulse): U volts for on_time from the start of each period, then hold volts.
  long double on_time = 0;  // s
  long double period = 0;   // s
  long double hold = 0;     // V

  // driver=pwm: an H-bridge from the supply switched on for `duty` of each period of pwm_frequency and off
  // (0 V across the coil) for the rest; PwmSwitching::Averaged, the supply times duty, or Switched, each
  // edge.
  long double duty = 1;
  long double pwm_frequency = 20000;  // Hz
  long double pwm_switching = 0;
  // What the magnet and the wire stand, and what the magnet weighs (a magnet's grade sets them).
  long double magnet_density = 7500;  // kg/m^3, sintered NdFeB (MagnetDensity below)
  // degrees C, the magnet's highest working temperature: an N grade of sintered NdFeB, 80 C (GB/T
  // 13560-2017, the sintered NdFeB grades' working temperatures by their suffix).
  long double T_magnet_max = 80;
  // degrees C, the wire's thermal class: class 155, the polyurethane and polyesterimide enamels of fine
  // magnet wire (IEC 60317-20 and IEC 60317-51, grade 1 and 2 wires of class 155).
  long double thermal_class = 155;
  // The bobbin, with a catalogue wire (study/'s parts): its wall between the bore and the winding and each of
  // its two end flanges, m.
  long double bobbin_wall = 0;
  long double flange = 0;

  // The supply's shape (not a number: a front end reads it as "sine", "square" or a file's name).
  SupplyShape waveform = SupplyShape::Sine;
  std::vector<WaveformSample> samples;  // with SupplyShape::Samples: times increasing
};

// The choices' words, in the order of their numbers.
enum class Mounting { Horizontal, Up, Down };
enum class Driver { Voltage, Current, Capacitor, Pwm };
enum class PwmSwitching { Averaged, Switched };
enum class Sleeve { None, Copper, Aluminium, Brass, Stainless };

// One numeric input: its member, its name (also the command-line name), its default as text, its unit and
// what it means. An optional member's default text says what stands in for it. An input that is a choice
// names its choices by `words`, separated by blanks: the first is 0, the next 1 and so on; its default
// text is one of them.
struct MotionInputRow {
  std::variant<long double MotionInputs::*, std::optional<long double> MotionInputs::*> field;
  std::string_view name;
  std::string_view defaultText;
  std::string_view unit;
  std::string_view meaning;
  std::string_view words = {};
};

// The number of the word `text` among the blank-separated `words`; nothing when it is none of them.
std::optional<long double> WordNumber(std::string_view words, std::string_view text);

inline constexpr std::array<MotionInputRow, 45> MotionInputRows = {{
    {&MotionInputs::stroke, "stroke", "0.002", "m", "the end stops stand at -stroke and +stroke"},
    {&MotionInputs::mass, "mass", "magnet", "kg",
     "moving mass (magnet: the magnet's own, NdFeB 7500 kg/m^3)"},
    {&MotionInputs::spring, "spring", "0", "N/m", "spring rate"},
    {&MotionInputs::spring_rest, "spring_rest", "0", "m", "position at which the spring is relaxed"},
    {&MotionInputs::damping, "damping", "0", "N*s/m", "viscous damping"},
    {&MotionInputs::load, "load", "0", "N", "constant load, pushing towards -z"},
    {&MotionInputs::restitution, "restitution", "0", "", "share of its speed the magnet keeps from a stop"},
    {&MotionInputs::duration, "duration", "0.05", "s", "time simulated"},
    {&MotionInputs::sample_step, "sample_step", "duration/1000", "s", "time between the series' samples"},
    {&MotionInputs::tolerance, "tolerance", "1e-9", "", "the solver's relative tolerance"},
    {&MotionInputs::table_points, "table_points", "33", "",
     "positions in the force-constant table (5 to 2001)"},
    {&MotionInputs::heating, "heating", "0", "", "1: the coil warms by its copper loss; 0: it does not"},
    {&MotionInputs::T_ambient, "T_ambient", "20", "C", "ambient temperature"},
    {&MotionInputs::T_start, "T_start", "T_ambient", "C", "coil temperature at the start"},
    {&MotionInputs::R_th, "R_th", "coil", "K/W",
     "thermal resistance, coil to ambient (coil: its outer surface)"},
    {&MotionInputs::C_th, "C_th", "coil", "J/K",
     "thermal capacity of the coil and magnet (coil: their copper and NdFeB)"},
    {&MotionInputs::alpha_Cu, "alpha_Cu", "0.00393", "1/K", "temperature coefficient of copper's resistance"},
    {&MotionInputs::alpha_Br, "alpha_Br", "-0.0012", "1/K", "temperature coefficient of the remanence"},
    {&MotionInputs::friction_sliding, "friction_sliding", "0", "N",
     "Coulomb friction while the magnet slides"},
    {&MotionInputs::friction_static, "friction_static", "friction_sliding", "N",
     "breakaway friction: the magnet sticks while the net force is no more"},
    {&MotionInputs::mounting, "mounting", "horizontal", "",
     "the axis: horizontal, up (the weight pulls towards -z) or down (towards +z)", "horizontal up down"},
    {&MotionInputs::carrier_mass, "carrier_mass", "0", "kg", "mass moved with the magnet, added to mass"},
    {&MotionInputs::driver, "driver", "voltage", "",
     "what drives the coil: voltage (the supply), current (a source of current A), capacitor or pwm",
     "voltage current capacitor pwm"},
    {&MotionInputs::current, "current", "U/R", "A",
     "driver=current, or driver=pwm with a bandwidth: the current from t = 0"},
    {&MotionInputs::compliance, "compliance", "none", "V", "driver=current: the most volts it gives"},
    {&MotionInputs::bandwidth, "bandwidth", "ideal", "Hz",
     "a current loop's bandwidth: driver=current's (ideal: at once), driver=pwm's in place of duty"},
    {&MotionInputs::capacitance, "capacitance", "0", "F", "driver=capacitor: its capacitance"},
    {&MotionInputs::V0, "V0", "U", "V", "driver=capacitor: its voltage at t = 0"},
    {&MotionInputs::R_series, "R_series", "0", "ohm", "driver=capacitor: resistance in series with the coil"},
    {&MotionInputs::sleeve, "sleeve", "none", "",
     "a conducting sleeve braking the magnet: none, copper, aluminium, brass or stainless",
     "none copper aluminium brass stainless"},
    {&MotionInputs::sleeve_conductivity, "sleeve_conductivity", "sleeve", "S/m",
     "the sleeve's conductivity (sleeve: its material's at 20 C)"},
    {&MotionInputs::sleeve_inner, "sleeve_inner", "0", "m", "the sleeve's inner radius"},
    {&MotionInputs::sleeve_outer, "sleeve_outer", "0", "m", "the sleeve's outer radius"},
    {&MotionInputs::sleeve_length, "sleeve_length", "0", "m", "the sleeve's length, centred on the coils"},
    {&MotionInputs::on_time, "on_time", "0", "s",
     "waveform=pulse: U volts for on_time from each period's start"},
    {&MotionInputs::period, "period", "0", "s", "waveform=pulse: the pulses' period"},
    {&MotionInputs::hold, "hold", "0", "V", "waveform=pulse: the volts between pulses"},
    {&MotionInputs::duty, "duty", "1", "", "driver=pwm: the share of each PWM period switched on, 0 to 1"},
    {&MotionInputs::pwm_frequency, "pwm_frequency", "20000", "Hz", "driver=pwm: the switching frequency"},
    {&MotionInputs::pwm_switching, "pwm_switching", "averaged", "",
     "driver=pwm: averaged (the supply times duty) or switched (each edge followed)", "averaged switched"},
    {&MotionInputs::magnet_density, "magnet_density", "7500", "kg/m^3", "the magnet's density"},
    {&MotionInputs::T_magnet_max, "T_magnet_max", "80", "C", "the magnet's highest working temperature"},
    {&MotionInputs::thermal_class, "thermal_class", "155", "C", "the wire's thermal class"},
    {&MotionInputs::bobbin_wall, "bobbin_wall", "0", "m", "the bobbin's wall under the winding (with wire=)"},
    {&MotionInputs::flange, "flange", "0", "m", "each of the bobbin's end flanges (with wire=)"},
}};

// The row of the input called `name`; null when there is none.
const MotionInputRow* MotionInputRowNamed(std::string_view name);

// Sets the input of `row` in `inputs` to `value`.
void SetMotionInput(MotionInputs& inputs, const MotionInputRow& row, long double value);

// The input that is not a number: the supply's shape, "sine", "square" or a waveform file's name (study/'s
// SupplyRequest reads the text; motion/waveform.h the file).
struct MotionTextInputRow {
  std::string_view name;
  std::string_view defaultText;
  std::string_view meaning;
};
inline constexpr MotionTextInputRow WaveformInputRow = {
    "waveform", "sine", "the supply's shape: sine, square, pulse, or a CSV file of time (s), volts (V)"};

// Checks the inputs, with the design that the magnet's start (dz) and the supply's frequency (f) come from,
// in a fixed order; returns the first broken rule's message, or nothing when all hold. Nothing is computed
// for inputs that break one. Where neither matters (figures without a run) pass a design with dz = f = 0.
std::optional<std::string_view> ValidateMotionInputs(const MotionInputs& inputs,
                                                     const DriveParameters& design);

// The bobbin's rules alone (a wall and flanges of 0 m or more), which a catalogue wire's winding needs
// whatever figures are asked for; ValidateMotionInputs checks them in their place too.
std::optional<std::string_view> RejectedBobbin(const MotionInputs& inputs);

// The defaults that come from the design.
// Mass of the magnet: its density (sintered NdFeB's 7500 kg/m^3 unless given) times pi/4 (D2^2 - D1^2) h.
long double MagnetMass(const DriveParameters& design, long double density = 7500);
// Heat capacity of the two coils' copper: 385 J/(kg K) times 8960 kg/m^3 times 2 pi (R2^2 - R1^2) H Lambda.
long double CopperHeatCapacity(const DriveParameters& design);
// Heat capacity of the magnet: MagnetSpecificHeat times MagnetMass.
long double MagnetHeatCapacity(const DriveParameters& design, long double density = 7500);
// The thermal node's default capacity: the coils' copper and the magnet they hold, which warm together.
long double CoilAndMagnetHeatCapacity(const DriveParameters& design, long double density = 7500);
// Thermal resistance to ambient of the coil pair's outer surface (the outer cylinder 2 pi R2 (2H + s) and the
// two end faces 2 pi (R2^2 - R1^2); the bore holds the magnet), at 15 W/(m^2 K), a typical coefficient for
// natural convection and radiation together from a small body in still air.
long double SurfaceThermalResistance(const DriveParameters& design);

// Standard acceleration of gravity, m/s^2 (3rd CGPM, 1901; ISO 80000-3).
inline constexpr long double StandardGravity = 9.80665L;

// Sintered NdFeB's density: Nd2Fe14B's own is 7.60 g/cm^3 (Coey, above, table 14.2), sintered magnets 7.4 to
// 7.7 g/cm^3 (IEC 60404-8-1, magnetically hard materials).
inline constexpr long double MagnetDensity = 7500;  // kg/m^3
// Copper's specific heat 385 J/(kg K) and density 8960 kg/m^3 at 20 C (CRC Handbook of Chemistry and Physics,
// "Properties of the elements" and "Heat capacity of the elements at 25 C").
inline constexpr long double CopperVolumetricHeat = 385 * 8960;  // J/(m^3 K)
// Sintered NdFeB's specific heat near room temperature: 0.35 to 0.50 kJ/(kg K) by grade in makers' data
// sheets (IEC 60404-8-1 lists no thermal data); 440 J/(kg K), the value most of them give.
inline constexpr long double MagnetSpecificHeat = 440;  // J/(kg K)
// Free convection in air and radiation together from a small body: free convection in gases 2 to 25 W/(m^2 K)
// (Incropera and DeWitt, Fundamentals of Heat and Mass Transfer, table 1.1), radiation from an enamelled
// winding near 40 C about 6 more; 15 stands between.
inline constexpr long double SurfaceHeatTransfer = 15;  // W/(m^2 K)

}  // namespace kelvor::motion
