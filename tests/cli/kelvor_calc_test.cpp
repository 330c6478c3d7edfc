// kelvor-calc as a user runs it: the built program, its standard output, standard error and exit status, byte
// for byte.

#include <gtest/gtest.h>
#include <locale.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "design/default_design.h"
#include "tests/support/extended_compare.h"
#include "tests/support/program_run.h"

namespace kelvor {
namespace {

test::ProgramRun KelvorCalc(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment = {}) {
  return test::RunProgram(KELVOR_CALC_PATH, arguments, environment);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
    cells.push_back(line.substr(start, comma - start));
  }
  cells.push_back(line.substr(start));
  return cells;
}

const char* const ExpectedUsageLine =
    "usage: kelvor-calc [NAME=TEXT ...] [--sweep NAME=FROM:TO:COUNT[:log] | --sweep NAME=V1,V2,... ...]\n"
    "                   [--shard K/N] [--maximize|--minimize RESULT --vary NAME=LO:HI ... [--limit "
    "RESULT<=VALUE ...]]\n"
    "                   [--csv] [--full] [--jobs N] [--quiet] [--help]\n";

TEST(KelvorCalc, TheDefaultDesignPlainAndAsCsv) {
  const struct {
    std::vector<std::string> arguments;
    const char* out;
  } rows[] = {
      {{},
       "Число витков (на одну катушку): 1910\n"
       "Сопротивление дифф. соленоида, Ом: 382.7\n"
       "Индуктивность дифф. соленоида, Гн: 0.05518\n"
       "Потребляемый действующий ток, А: 0.002613\n"
       "Потребляемая мощность, Вт: 0.002613\n"
       "Развиваемое действующее усилие, Н: 0.01428\n"
       "Усилие на единицу тока, Н/А: 5.465\n"
       "Усилие на единицу мощности, Н/Вт: 5.465\n"},
      {{"--csv"},
       "N,R,L,I,P,F,K1,K2\n"
       "1910,382.7,0.05518,0.002613,0.002613,0.01428,5.465,5.465\n"},
      // The window's second worked example: 50 Hz changes the current, the power, the force and K2.
      {{"--csv", "f=50"},
       "N,R,L,I,P,F,K1,K2\n"
       "1910,382.7,0.05518,0.00261,0.002607,0.01426,5.465,5.47\n"},
  };
  for (const auto& row : rows) {
    const test::ProgramRun run = KelvorCalc(row.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST(KelvorCalc, FullOutputReadsBackToTheCalculatedValues) {
  SetCalculationFloatingPointMode();
  const DriveResults expected = CalculateDrive(DefaultDesign());
  const long double fields[] = {expected.N, expected.R, expected.L,  expected.I,
                                expected.P, expected.F, expected.K1, expected.K2};

  const test::ProgramRun csv = KelvorCalc({"--full", "--csv"});
  ASSERT_EQ(csv.status, 0);
  const std::vector<std::string> lines = Lines(csv.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "N,R,L,I,P,F,K1,K2");
  const std::vector<std::string> cells = Cells(lines[1]);
  ASSERT_EQ(cells.size(), 8u);
  EXPECT_EQ(cells[0], "1.90985934968143227719e+03");
  EXPECT_EQ(cells[1], "3.82735813676159028318e+02");
  for (std::size_t i = 0; i < 8; ++i) {
    long double read = 0;
    std::from_chars(cells[i].data(), cells[i].data() + cells[i].size(), read);
    EXPECT_TRUE(test::SameBits(read, fields[i])) << cells[i];
  }

  const test::ProgramRun plain = KelvorCalc({"--full"});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(Lines(plain.out).front(), "Число витков (на одну катушку): 1.90985934968143227719e+03");
  EXPECT_EQ(Lines(plain.out).at(1), "Сопротивление дифф. соленоида, Ом: 3.82735813676159028318e+02");
}

TEST(KelvorCalc, ErrorsGiveTheWindowsTextsAndTheirExitStatus) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } rows[] = {
      {{"Lambda=1", "U=0"}, 1, "Введите Lambda < 1\n"},  // the first broken rule only
      {{"D1=-0.001"}, 1, "Введите D1 >= 0\n"},
      // Every text is read before any rule is checked, and the first bad one in the window's order is
      // reported.
      {{"U= abc ", "D1=-1", "D2=x"}, 2, "'x' is not a valid floating point value.\n"},
      {{"D=0"}, 3, "Floating point division by zero.\n"},
      {{"H=-0.005", "D=-0.006"}, 3, "Invalid floating point operation.\n"},
      {{"D=1E-2470"}, 3, "Floating point overflow.\n"},
      {{"D1=abc", "--sweep", "dz=0:1:0"},
       2,
       std::string("kelvor-calc: the sweep's COUNT must be a whole number from 1 to 1000000, not '0'\n") +
           ExpectedUsageLine},
      {{"--csv", "X=1"},
       2,
       std::string("kelvor-calc: unknown input 'X'; the inputs are D1 D2 h Br dz R1 R2 H s D Lambda f U\n") +
           ExpectedUsageLine},
  };
  for (const auto& row : rows) {
    const test::ProgramRun run = KelvorCalc(row.arguments);
    EXPECT_EQ(run.status, row.status) << row.err;
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.out, "") << row.err;
  }
}

TEST(KelvorCalc, HelpPrintsTheUsageAndTheInputs) {
  const test::ProgramRun run = KelvorCalc({"D1=abc", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out.starts_with(ExpectedUsageLine)) << run.out;
  EXPECT_NE(run.out.find("  Lambda  0.6     Фактор упаковки Lambda (<1)\n"), std::string::npos) << run.out;
}

// Nine points of dz, each row equal to the design run alone at the row's dz text, digit for digit.
TEST(KelvorCalc, ASweepsRowsAreTheSingleRunsOfTheirPoints) {
  const test::ProgramRun sweep = KelvorCalc({"--sweep", "dz=-0.004:0.004:9", "--full"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  EXPECT_EQ(sweep.err, "");
  const std::vector<std::string> lines = Lines(sweep.out);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "dz,N,R,L,I,P,F,K1,K2,status");
  const char* const dz[] = {"-0.004",
                            "-0.0029999999999999999998",
                            "-0.002",
                            "-0.0010000000000000000001",
                            "0",
                            "0.0010000000000000000001",
                            "0.0019999999999999999997",
                            "0.0029999999999999999998",
                            "0.004"};
  for (std::size_t i = 0; i < 9; ++i) {
    const std::string point = Cells(lines[i + 1]).front();
    EXPECT_EQ(point, dz[i]);
    const test::ProgramRun alone = KelvorCalc({"dz=" + point, "--csv", "--full"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::vector<std::string> single = Lines(alone.out);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ(lines[i + 1], point + "," + single[1] + ",ok");
  }
}

TEST(KelvorCalc, ASweepsOutputIsTheSameForAnyNumberOfJobs) {
  // A fault row in the middle, and a rule row, among rows that calculate.
  const struct {
    std::vector<std::string> arguments;
    const char* stoppedRow;
  } sweeps[] = {
      {{"--sweep", "D=-0.0001:0.0001:33", "--full"}, "\n0,,,,,,,,,Floating point division by zero\n"},
      {{"--sweep", "Lambda=0.5:1:11"}, "\n1,,,,,,,,,Введите Lambda < 1\n"},
  };
  for (const auto& sweep : sweeps) {
    std::vector<std::string> serial = sweep.arguments, parallel = sweep.arguments;
    serial.insert(serial.end(), {"--jobs", "1"});
    parallel.insert(parallel.end(), {"--jobs", "4"});
    const test::ProgramRun one = KelvorCalc(serial);
    const test::ProgramRun four = KelvorCalc(parallel);
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(four.status, 0);
    EXPECT_EQ(one.out, four.out);
    EXPECT_EQ(one.err + four.err, "");
    EXPECT_NE(one.out.find(sweep.stoppedRow), std::string::npos) << one.out;
  }
}

// The decimal separator is the full stop whatever the locale, so that scripts are portable.
TEST(KelvorCalc, TheFullStopIsTheSeparatorUnderACommaLocale) {
  const std::string cLocale = KelvorCalc({"D1=0.003", "--csv"}).out;
  const std::string cSweep = KelvorCalc({"--sweep", "dz=-0.001:0.001:3", "--full"}).out;
  int tried = 0;
  for (const char* locale : {"ru_RU.UTF-8", "de_DE.UTF-8"}) {
    const locale_t available = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    if (available == static_cast<locale_t>(nullptr)) continue;
    freelocale(available);
    ++tried;
    const std::vector<std::string> environment = {std::string("LC_ALL=") + locale};
    const test::ProgramRun stop = KelvorCalc({"D1=0.003", "--csv"}, environment);
    EXPECT_EQ(stop.status, 0) << locale;
    EXPECT_EQ(stop.out, cLocale) << locale;
    EXPECT_EQ(KelvorCalc({"--sweep", "dz=-0.001:0.001:3", "--full"}, environment).out, cSweep) << locale;

    const test::ProgramRun comma = KelvorCalc({"D1=0,003"}, environment);
    EXPECT_EQ(comma.status, 2) << locale;
    EXPECT_EQ(comma.err, "'0,003' is not a valid floating point value.\n") << locale;
    EXPECT_EQ(comma.out, "") << locale;
  }
  if (tried == 0)
    GTEST_SKIP() << "neither ru_RU.UTF-8 nor de_DE.UTF-8 is generated here (scripts/setup makes them)";
}

}  // namespace
}  // namespace kelvor
