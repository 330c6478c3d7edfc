// kelvor-calc --exact in process: the usual output unchanged, then the converged references.

#include "cli/exact_columns.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <vector>

#include "calc/fault_check.h"
#include "cli/output.h"
#include "cli/run.h"

namespace kelvor::cli {
namespace {

struct Outcome {  // of one run
  int status;
  std::string out, err;
};

// What was written to a file in memory, read through a second descriptor of it.
std::string Contents(int file) {
  std::string text;
  lseek(file, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(file);
  return text;
}

Outcome KelvorCalc(std::vector<std::string_view> arguments) {
  SetCalculationFloatingPointMode();
  const int out = memfd_create("out", MFD_CLOEXEC), err = memfd_create("err", MFD_CLOEXEC);
  const int outCopy = dup(out);  // the output closes `out` at the end
  int status = 0;
  {
    Output output(out, err);
    status = RunKelvorCalc(arguments, output);
  }
  if (fcntl(out, F_GETFD) != -1) close(out);
  return {status, Contents(outCopy), Contents(err)};
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

// The default design: the converged F and L agree with an independent finite-element solution of the same
// model (1.427784e-2 N and 0.05506008 H) to the seven digits shown; the rules' F is 0.0015 % above it, their
// L 0.21 % above, and at f = 0 the current is U/R either way.
TEST(KelvorCalcExact, AddsOneLinePerResultAfterTheUsualOutput) {
  const Outcome usual = KelvorCalc({});
  const Outcome exact = KelvorCalc({"--exact"});
  ASSERT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(exact.err, "");
  ASSERT_TRUE(exact.out.starts_with(usual.out)) << exact.out;
  EXPECT_EQ(exact.out.substr(usual.out.size()),
            "L converged: 0.05506008; the rules' value differs by +0.21 %\n"
            "I converged: 0.002612768; the rules' value differs by 0 %\n"
            "P converged: 0.002612768; the rules' value differs by 0 %\n"
            "F converged: 0.01427784; the rules' value differs by +0.0015 %\n"
            "K1 converged: 5.464642; the rules' value differs by +0.0015 %\n"
            "K2 converged: 5.464642; the rules' value differs by +0.0015 %\n");
}

// With 0.1 mm between the magnet and the winding, the 60-point angular rule underestimates the field by the
// winding's edge, and the rules' F comes out about 0.11 % low.
TEST(KelvorCalcExact, AddsTwoCsvColumnsPerResult) {
  const Outcome usual = KelvorCalc({"--csv", "D2=0.0098"});
  const Outcome exact = KelvorCalc({"--csv", "D2=0.0098", "--exact"});
  ASSERT_EQ(exact.status, 0) << exact.err;
  const std::vector<std::string> usualLines = Split(usual.out, '\n');
  const std::vector<std::string> lines = Split(exact.out, '\n');
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            usualLines[0] +
                ",L_exact,L_diff,I_exact,I_diff,P_exact,P_diff,F_exact,F_diff,K1_exact,K1_diff,K2_exact,"
                "K2_diff");
  EXPECT_TRUE(lines[1].starts_with(usualLines[1] + ",")) << lines[1];
  const std::vector<std::string> cells = Split(lines[1], ',');
  ASSERT_EQ(cells.size(), 20u);
  long double forceDifference = 0;
  std::from_chars(cells[15].data(), cells[15].data() + cells[15].size(), forceDifference);
  EXPECT_LT(forceDifference, -0.0010L) << cells[15];
  EXPECT_GT(forceDifference, -0.0012L) << cells[15];
}

// Every row of a sweep carries the columns: empty where the point was stopped, and otherwise the cells the
// design gives alone, whatever the number of jobs.
TEST(KelvorCalcExact, ASweepCarriesTheColumnsOnEveryRow) {
  const Outcome one = KelvorCalc({"--sweep", "D=-0.0001:0.0001:3", "--exact", "--jobs", "1"});
  const Outcome two = KelvorCalc({"--sweep", "D=-0.0001:0.0001:3", "--exact", "--jobs", "2"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, two.out);
  const std::vector<std::string> rows = Split(one.out, '\n');
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(
      rows[0].ends_with(",status,L_exact,L_diff,I_exact,I_diff,P_exact,P_diff,F_exact,F_diff,K1_exact,"
                        "K1_diff,K2_exact,K2_diff"));
  EXPECT_EQ(rows[2], "0,,,,,,,,,Floating point division by zero,,,,,,,,,,,,");
  const std::string usual = Split(KelvorCalc({"--csv", "D=0.0001"}).out, '\n')[1];
  const std::string exact = Split(KelvorCalc({"--csv", "--exact", "D=0.0001"}).out, '\n')[1];
  EXPECT_EQ(rows[3], "0.0001," + usual + ",ok" + exact.substr(usual.size()));
}

TEST(KelvorCalcExact, BeforeLineEndKeepsTheLineBreakLast) {
  EXPECT_EQ(BeforeLineEnd("a,b\n", ",c"), "a,b,c\n");
  EXPECT_EQ(BeforeLineEnd("a,b", ",c"), "a,b,c");
  EXPECT_EQ(BeforeLineEnd("a\n", ""), "a\n");
}

}  // namespace
}  // namespace kelvor::cli
