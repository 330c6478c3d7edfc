#include "motion/motion_inputs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <variant>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/numeric_text.h"
#include "motion/motion_figures.h"
#include "motion/waveform.h"
#include "tests/support/extended_compare.h"

namespace kelvor::motion {
namespace {

// Every row's default text is the record's default: a number read as the window reads one, a choice's word
// (its number), or, for an input the design fills in, a word that is not a number and an empty member.
TEST(MotionInputRows, DefaultTextsAreTheRecordsDefaults) {
  const MotionInputs defaults;
  for (const MotionInputRow& row : MotionInputRows) {
    if (const auto* plain = std::get_if<long double MotionInputs::*>(&row.field)) {
      const long double expected =
          row.words.empty() ? ParseNumber(row.defaultText, '.') : *WordNumber(row.words, row.defaultText);
      EXPECT_TRUE(test::SameBits(defaults.**plain, expected)) << row.name;
    } else {
      const auto optional = std::get<std::optional<long double> MotionInputs::*>(row.field);
      EXPECT_FALSE(defaults.*optional) << row.name;
      EXPECT_THROW(ParseNumber(row.defaultText, '.'), ConversionError) << row.name;
    }
  }
}

// The design's defaults for the default magnet and coils, worked by hand:
//   mass 7500 pi/4 (0.009^2 - 0.004^2) 0.003 = 1.14864e-3 kg,
//   C_th 385 8960 2 pi (0.01^2 - 0.005^2) 0.005 0.6 = 4.87676 J/K,
//   R_th 1 / (15 (2 pi 0.01 0.011 + 2 pi (0.01^2 - 0.005^2))) = 57.3531 K/W,
//   the magnet's heat capacity 440 1.1486448e-3 = 0.505404 J/K, so coil and magnet 5.38216 J/K.
TEST(MotionInputs, DefaultsFromTheDesignAreItsMagnetsMassAndItsCoilsCopperAndSurface) {
  const DriveParameters design = DefaultDesign();
  EXPECT_TRUE(test::RoundsTo(MagnetMass(design), "1.14864e-3"));
  EXPECT_TRUE(test::RoundsTo(CopperHeatCapacity(design), "4.87676"));
  EXPECT_TRUE(test::RoundsTo(SurfaceThermalResistance(design), "57.3531"));
  EXPECT_TRUE(test::RoundsTo(MagnetHeatCapacity(design), "0.505404"));
  EXPECT_TRUE(test::RoundsTo(CoilAndMagnetHeatCapacity(design), "5.38216"));
}

// Each broken input alone, and its message; the rules are checked in a fixed order, so the row that breaks
// two names the first.
TEST(MotionInputs, EachBrokenInputHasItsMessage) {
  struct Case {
    const char* message;
    void (*breakIt)(MotionInputs&, DriveParameters&);
  };
  const Case cases[] = {
      {"stroke must be above 0 m", [](MotionInputs& in, DriveParameters&) { in.stroke = 0; }},
      {"the magnet must start between the stops: -stroke <= dz <= stroke",
       [](MotionInputs&, DriveParameters& p) { p.dz = 0.0021L; }},
      {"mass must be above 0 kg", [](MotionInputs& in, DriveParameters&) { in.mass = -0.001L; }},
      {"mass must be above 0 kg", [](MotionInputs& in, DriveParameters&) { in.mass = 0; }},
      {"spring must be 0 N/m or more", [](MotionInputs& in, DriveParameters&) { in.spring = -1; }},
      {"damping must be 0 N*s/m or more", [](MotionInputs& in, DriveParameters&) { in.damping = -1; }},
      {"restitution must lie between 0 and 1",
       [](MotionInputs& in, DriveParameters&) { in.restitution = 1.5L; }},
      {"duration must be above 0 s", [](MotionInputs& in, DriveParameters&) { in.duration = 0; }},
      // A supply faster than the solver resolves: its phase would alias (1e25 Hz gave 1e-25 A as 6.6e-6 A).
      {"f * duration must be at most 1e12: the solver cannot follow a supply period shorter than 1e-12 of "
       "the run",
       [](MotionInputs& in, DriveParameters& p) {
         in.waveform = SupplyShape::Square;
         p.f = 1e25L;
       }},
      {"sample_step must be above 0 s", [](MotionInputs& in, DriveParameters&) { in.sample_step = 0; }},
      {"sample_step must leave at most 10000000 samples",
       [](MotionInputs& in, DriveParameters&) { in.sample_step = 1e-12L; }},
      {"tolerance must lie between 1e-15 and 1e-3",
       [](MotionInputs& in, DriveParameters&) { in.tolerance = 0.1L; }},
      {"table_points must be a whole number from 5 to 2001",
       [](MotionInputs& in, DriveParameters&) { in.table_points = 32.5L; }},
      {"table_points must be a whole number from 5 to 2001",
       [](MotionInputs& in, DriveParameters&) { in.table_points = 4; }},
      {"heating must be 0 (off) or 1 (on)", [](MotionInputs& in, DriveParameters&) { in.heating = 2; }},
      {"T_ambient must be above -273.15 C", [](MotionInputs& in, DriveParameters&) { in.T_ambient = -300; }},
      {"R_th must be above 0 K/W", [](MotionInputs& in, DriveParameters&) { in.R_th = 0; }},
      {"C_th must be above 0 J/K when heating is on",
       [](MotionInputs& in, DriveParameters&) {
         in.heating = 1;
         in.C_th = 0;
       }},
      {"C_th must be above 0 J/K when heating is on",
       [](MotionInputs& in, DriveParameters&) {
         in.heating = 1;
         in.C_th = -4;
       }},
      {"alpha_Cu must be 0 1/K or more", [](MotionInputs& in, DriveParameters&) { in.alpha_Cu = -0.001L; }},
      {"the coil's resistance must stay above 0 ohm: 1 + alpha_Cu (T - 20) > 0 at T_ambient and T_start",
       [](MotionInputs& in, DriveParameters&) { in.T_start = -260; }},
      {"friction_sliding must be 0 N or more",
       [](MotionInputs& in, DriveParameters&) { in.friction_sliding = -0.01L; }},
      {"friction_static must be at least friction_sliding: a magnet at rest holds on at least as hard as one "
       "that slides",
       [](MotionInputs& in, DriveParameters&) {
         in.friction_sliding = 0.02L;
         in.friction_static = 0.01L;
       }},
      {"friction_static must be at least friction_sliding: a magnet at rest holds on at least as hard as one "
       "that slides",
       [](MotionInputs& in, DriveParameters&) { in.friction_static = -0.01L; }},
      {"mounting must be horizontal, up or down",
       [](MotionInputs& in, DriveParameters&) { in.mounting = 3; }},
      {"mounting must be horizontal, up or down",
       [](MotionInputs& in, DriveParameters&) { in.mounting = 0.5L; }},
      {"carrier_mass must be 0 kg or more", [](MotionInputs& in, DriveParameters&) { in.carrier_mass = -1; }},
      {"driver must be voltage, current, capacitor or pwm",
       [](MotionInputs& in, DriveParameters&) { in.driver = 4; }},
      {"compliance must be above 0 V", [](MotionInputs& in, DriveParameters&) { in.compliance = 0; }},
      {"bandwidth must be above 0 Hz", [](MotionInputs& in, DriveParameters&) { in.bandwidth = -5; }},
      {"capacitance must be 0 F or more",
       [](MotionInputs& in, DriveParameters&) { in.capacitance = -1e-6L; }},
      {"R_series must be 0 ohm or more", [](MotionInputs& in, DriveParameters&) { in.R_series = -1; }},
      {"driver=capacitor needs a capacitance above 0 F",
       [](MotionInputs& in, DriveParameters&) { in.driver = static_cast<long double>(Driver::Capacitor); }},
      {"driver=current and driver=capacitor drive from t = 0 with no waveform: f must be 0 and waveform sine",
       [](MotionInputs& in, DriveParameters& p) {
         in.driver = static_cast<long double>(Driver::Current);
         p.f = 50;
       }},
      {"sleeve_conductivity must be 0 S/m or more",
       [](MotionInputs& in, DriveParameters&) { in.sleeve_conductivity = -1; }},
      {"a sleeve needs 0 < sleeve_inner < sleeve_outer",
       [](MotionInputs& in, DriveParameters&) { in.sleeve = static_cast<long double>(Sleeve::Copper); }},
      {"the sleeve must lie around the magnet: sleeve_inner > D2/2",
       [](MotionInputs& in, DriveParameters&) {
         in.sleeve_conductivity = 1e7L;
         in.sleeve_inner = 0.004L;
         in.sleeve_outer = 0.005L;
       }},
      {"a sleeve needs a sleeve_length above 0 m",
       [](MotionInputs& in, DriveParameters&) {
         in.sleeve = static_cast<long double>(Sleeve::Brass);
         in.sleeve_inner = 0.0047L;
         in.sleeve_outer = 0.005L;
       }},
      {"waveform=pulse needs a period above 0 s",
       [](MotionInputs& in, DriveParameters&) { in.waveform = SupplyShape::Pulse; }},
      {"waveform=pulse needs 0 < on_time < period",
       [](MotionInputs& in, DriveParameters&) {
         in.waveform = SupplyShape::Pulse;
         in.period = 0.01L;
         in.on_time = 0.01L;
       }},
      {"duty must lie between 0 and 1", [](MotionInputs& in, DriveParameters&) { in.duty = 1.5L; }},
      {"duty must lie between 0 and 1", [](MotionInputs& in, DriveParameters&) { in.duty = -0.1L; }},
      {"pwm_frequency must be above 0 Hz and pwm_frequency * duration at most 1e12",
       [](MotionInputs& in, DriveParameters&) { in.pwm_frequency = 0; }},
      {"driver=pwm with a bandwidth is a current loop that sets the duty itself: give duty or bandwidth, not "
       "both",
       [](MotionInputs& in, DriveParameters&) {
         in.driver = static_cast<long double>(Driver::Pwm);
         in.bandwidth = 1000;
         in.duty = 0.5L;
       }},
      {"driver=pwm with a bandwidth holds its current from t = 0 off a steady U: f must be 0 and waveform "
       "sine",
       [](MotionInputs& in, DriveParameters& p) {
         in.driver = static_cast<long double>(Driver::Pwm);
         in.bandwidth = 1000;
         p.f = 50;
       }},
      {"the waveform needs at least two samples",
       [](MotionInputs& in, DriveParameters&) { in.waveform = SupplyShape::Samples; }},
      {"the waveform may hold at most 1000000 samples",
       [](MotionInputs& in, DriveParameters&) {
         in.waveform = SupplyShape::Samples;
         for (long double t = 0; t <= MaxWaveformSamples; ++t) in.samples.push_back({t, 1});
       }},
      {"the waveform's times must increase",
       [](MotionInputs& in, DriveParameters&) {
         in.waveform = SupplyShape::Samples;
         in.samples = {{0, 1}, {0.01L, 2}, {0.01L, 3}};
       }},
      {"stroke must be above 0 m",  // before the mass
       [](MotionInputs& in, DriveParameters&) {
         in.mass = -1;
         in.stroke = -1;
       }},
  };
  for (const Case& c : cases) {
    MotionInputs inputs;
    DriveParameters design = DefaultDesign();
    c.breakIt(inputs, design);
    const auto message = ValidateMotionInputs(inputs, design);
    ASSERT_TRUE(message) << c.message;
    EXPECT_EQ(*message, c.message);
  }
  // A thermal capacity of 0 is no fault while the coil does not heat; the defaults and both stops are fine.
  MotionInputs cold;
  cold.C_th = 0;
  EXPECT_FALSE(ValidateMotionInputs(cold, DefaultDesign()));
  DriveParameters atStop = DefaultDesign();
  atStop.dz = -0.002L;
  EXPECT_FALSE(ValidateMotionInputs(MotionInputs{}, atStop));
  // The fastest supply that passes; a waveform file's samples have no period, and figures without a run
  // need none resolved.
  DriveParameters fast = DefaultDesign();
  fast.f = 2e13L;  // 1e12 periods in the default 0.05 s
  EXPECT_FALSE(ValidateMotionInputs(MotionInputs{}, fast));
  fast.f = 1e25L;
  MotionInputs samples;
  samples.waveform = SupplyShape::Samples;
  samples.samples = {{0, 1}, {1, 2}};
  EXPECT_FALSE(ValidateMotionInputs(samples, fast));
  EXPECT_FALSE(RejectedInput(fast, MotionInputs{}, false));
}

// A broken input, or a broken rule of the design, is the outcome before anything is computed: even with the
// stop already asked for, the answer is the rejection, not the stop that the first computation would see.
TEST(MotionInputs, AreCheckedBeforeAnythingIsComputed) {
  SetCalculationFloatingPointMode();
  const std::atomic<bool> stop{true};
  MotionInputs heavy;
  heavy.mass = -1;
  const MotionOutcome rejected = RunMotion(DefaultDesign(), heavy, ForceSource::Rules, true, &stop);
  EXPECT_EQ(rejected.kind, MotionOutcome::Kind::InputRejected);
  EXPECT_EQ(rejected.message, "mass must be above 0 kg");
  EXPECT_FALSE(rejected.run);
  DriveParameters broken = DefaultDesign();
  broken.U = 0;
  const MotionOutcome rule = RunMotion(broken, MotionInputs{}, ForceSource::Rules, true, &stop);
  EXPECT_EQ(rule.kind, MotionOutcome::Kind::InputRejected);
  EXPECT_EQ(rule.message, "Введите действующее напряжение > 0");
  EXPECT_EQ(RunMotion(DefaultDesign(), MotionInputs{}, ForceSource::Rules, true, &stop).kind,
            MotionOutcome::Kind::Stopped);
}

TEST(Waveform, ReadsTimesAndVoltsWithAHeaderCommentsAndBlankLines) {
  const std::vector<WaveformSample> samples =
      ParseWaveform("# a ramp\r\ntime,volts\r\n0, 0\r\n\r\n 0.001 ,1.5\r\n2e-3,-3\r\n", "ramp.csv");
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_TRUE(test::SameBits(samples[1].t, ParseNumber("0.001", '.')));
  EXPECT_EQ(samples[1].u, 1.5L);
  EXPECT_TRUE(test::SameBits(samples[2].t, ParseNumber("2e-3", '.')));
  EXPECT_EQ(samples[2].u, -3);
}

TEST(Waveform, NamesTheFileAndLineOfWhatIsWrong) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "w.csv: holds no samples"},
      {"# nothing but a comment\n\n", "w.csv: holds no samples"},
      {"t,u\n", "w.csv: holds no samples"},
      {"0,1\n", "w.csv: holds one sample; a waveform needs two or more"},
      {"0,1\n0.001,x\n", "w.csv, line 2: the voltage 'x' is not a number"},
      {"0,1\nsoon,2\n", "w.csv, line 2: the time 'soon' is not a number"},
      {"t,u\nt,u\n", "w.csv, line 2: the time 't' is not a number"},
      {"0,1\n0.001,1,2\n",
       "w.csv, line 2: expected two columns, time in s and voltage in V, separated by a comma"},
      {"0;1\n", "w.csv, line 1: expected two columns, time in s and voltage in V, separated by a comma"},
      {"0,1\n0.002,1\n0.001,1\n",
       "w.csv, line 3: the time 0.001 s does not come after the time before it: times must increase"},
      {"0,1\n0,2\n",
       "w.csv, line 2: the time 0 s does not come after the time before it: times must increase"},
  };
  for (const Case& c : cases) {
    try {
      ParseWaveform(c.text, "w.csv");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const WaveformError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(Waveform, FileThatIsMissingOrEmptyIsAnError) {
  const std::string folder = ::testing::TempDir();
  const std::string missing = folder + "kelvor-no-such-waveform.csv";
  std::remove(missing.c_str());
  try {
    ReadWaveformFile(missing);
    ADD_FAILURE() << "no error for a missing file";
  } catch (const WaveformError& error) {
    EXPECT_EQ(std::string(error.what()), missing + ": cannot be read: No such file or directory");
  }
  const std::string empty = folder + "kelvor-empty-waveform.csv";
  std::ofstream(empty).close();
  try {
    ReadWaveformFile(empty);
    ADD_FAILURE() << "no error for an empty file";
  } catch (const WaveformError& error) {
    EXPECT_EQ(std::string(error.what()), empty + ": holds no samples");
  }
  std::ofstream(empty) << "0,0\n0.01,5\n";
  EXPECT_EQ(ReadWaveformFile(empty)->size(), 2u);

  std::remove(empty.c_str());
}

}  // namespace
}  // namespace kelvor::motion
