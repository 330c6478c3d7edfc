// kelvor-calc with catalogue parts end to end: what it refuses and with which status, what a wire's winding
// gives, and answers and design files that name their parts and reproduce.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace kelvor {
namespace {

test::ProgramRun KelvorCalc(std::vector<std::string> arguments) {
  arguments.push_back("--quiet");
  return test::RunProgram(KELVOR_CALC_PATH, arguments, std::vector<std::string>{});
}

// The eight results' lines of a run's output, from its first result line on.
std::string ResultLines(const std::string& out) {
  const std::size_t first = out.find("Число витков");
  const std::size_t end = out.find("designs evaluated");
  return out.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

TEST(KelvorCalcParts, BadPartsAreUsageErrorsAndAWireThatDoesNotFitIsABrokenRule) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } rows[] = {
      {{"wire=0.072"}, 2, "no wire 0.072 mm in IEC 60317-0-1; the nearest are 0.071 and 0.075"},
      {{"wire=0.071/grade4"}, 2, "no grade \"4\": the grades are 1, 2 and 3"},
      {{"magnet=N99"}, 2, "no magnet grade \"N99\"; the grades are N35, N38,"},
      {{"winding=layer"},
       2,
       "winding= winds a catalogue wire: it needs wire= (or --sweep or --vary of wires)"},
      {{"wire=0.071", "winding=spiral"},
       2,
       "winding must be orthocyclic, layer, or a copper fill above 0 and below 1, not 'spiral'"},
      {{"wire=0.071", "D=0.1mm"}, 2, "wire= sets D: it cannot be given, swept or varied beside it"},
      {{"magnet=N42", "--sweep", "Br=1,1.2"},
       2,
       "magnet= sets Br: it cannot be given, swept or varied beside it"},
      {{"wire=0.071", "bobbin_wall=-1mm"}, 2, "bobbin_wall must be 0 m or more"},
      {{"--maximize", "F", "--vary", "wire=0.3:0.05"},
       2,
       "--vary wire=LO:HI needs LO at most HI, not '0.3:0.05'"},
      {{"--maximize", "F", "--vary", "winding=layer"},
       2,
       "--vary chooses between wires or grades: winding is given as winding=TEXT"},
      {{"--tolerance", "wire=+-1%"},
       2,
       "the part 'wire' is a catalogue's name: it cannot be given a tolerance as a number (--sweep and "
       "--vary "
       "take wire=LO:HI or a list of wires, magnet=A,B,...)"},
      {{"--sweep", "wire=0.071,0.072"},
       2,
       "no wire 0.072 mm in IEC 60317-0-1; the nearest are 0.071 and 0.075"},
      // "none", a part's default, is no entry to sweep or search over.
      {{"--sweep", "wire=0.071,none"},
       2,
       "wire=none is no catalogue entry: a sweep or a search chooses between entries of the catalogue"},
      {{"--maximize", "F", "--vary", "magnet=none,N42"},
       2,
       "magnet=none is no catalogue entry: a sweep or a search chooses between entries of the catalogue"},
      // The default coils are 5 mm deep: a 3 mm wall leaves 2 mm, less than a 2.5 mm wire.
      {{"wire=2.5", "bobbin_wall=3mm"},
       1,
       "The wire does not fit the winding window: not one whole turn fits in R2 - R1 - bobbin_wall by H - 2 "
       "flange"},
  };
  for (const auto& row : rows) {
    const test::ProgramRun run = KelvorCalc(row.arguments);
    EXPECT_EQ(run.status, row.status) << row.message;
    const std::string shown = run.err.substr(0, run.err.find('\n'));
    EXPECT_NE(shown.find(row.message), std::string::npos) << shown;
  }
}

// A wire's coil counts whole turns: N is the orthocyclic count of its layers, and the rules' results follow.
TEST(KelvorCalcParts, AWireCountsWholeTurnsInLayers) {
  const test::ProgramRun run =
      KelvorCalc({"wire=0.071/grade2", "magnet=N42", "--figures", "turns_per_layer,layers,T_margin"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The default coils' window is 5 mm x 5 mm and the wire 0.091 mm over its enamel: 54 turns a layer (the
  // shifted layers too, as 54.5 wires fit), and 1 + floor(4.909 / 0.0788) = 63 layers, 3402 turns.
  EXPECT_NE(run.out.find("Число витков (на одну катушку): 3402\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("turns_per_layer: 54 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("layers: 63 "), std::string::npos) << run.out;
}

// The answer of a catalogue search names its wire and its grade, and passed back gives its results to every
// digit; a design file of parts keeps them as names and reads back to the same results.
TEST(KelvorCalcParts, AnswersAndDesignFilesNameTheirPartsAndReproduce) {
  const std::string saved = testing::TempDir() + "parts_answer.txt";
  const test::ProgramRun search = KelvorCalc({"U=24", "f=0", "--maximize", "F", "--vary", "H=0.001:0.03",
                                              "--vary", "wire=0.071,0.08,0.09", "--vary", "magnet=N35,N52",
                                              "--limit", "P<=1", "--full", "--save", saved});
  ASSERT_EQ(search.status, 0) << search.err;
  const std::string line = search.out.substr(0, search.out.find('\n'));
  EXPECT_NE(line.find(" wire=0."), std::string::npos) << line;
  EXPECT_NE(line.find(" magnet=N52"), std::string::npos) << line;
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start < line.size();) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    arguments.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  const std::string file = testing::TempDir() + "parts_design.txt";
  std::vector<std::string> save = arguments;
  save.insert(save.end(), {"--full", "--save", file});
  const test::ProgramRun again = KelvorCalc(save);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ResultLines(again.out), ResultLines(search.out));
  const test::ProgramRun fromFile = KelvorCalc({"--design", file, "--full"});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(ResultLines(fromFile.out), ResultLines(search.out));
  // The search's own --save names its chosen parts too.
  const test::ProgramRun fromAnswer = KelvorCalc({"--design", saved, "--full"});
  ASSERT_EQ(fromAnswer.status, 0) << fromAnswer.err;
  EXPECT_EQ(ResultLines(fromAnswer.out), ResultLines(search.out));
  std::remove(file.c_str());
  std::remove(saved.c_str());
}

}  // namespace
}  // namespace kelvor

namespace kelvor {
namespace {

// A sweep of wires and grades names each row's entries, and each row is the design those parts build.
TEST(KelvorCalcParts, ASweepOfPartsNamesItsRowsAndEachIsTheDesignItsPartsBuild) {
  const test::ProgramRun sweep =
      KelvorCalc({"U=12", "--sweep", "wire=0.063,0.071/grade2", "--sweep", "magnet=N35,Y30", "--full"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < sweep.out.size();) {
    const std::size_t end = sweep.out.find('\n', start);
    lines.push_back(sweep.out.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "wire,magnet,N,R,L,I,P,F,K1,K2,status");
  const std::string parts[][2] = {
      {"0.063", "N35"}, {"0.063", "Y30"}, {"0.071/grade2", "N35"}, {"0.071/grade2", "Y30"}};
  for (std::size_t r = 0; r < 4; ++r) {
    const test::ProgramRun one =
        KelvorCalc({"U=12", "wire=" + parts[r][0], "magnet=" + parts[r][1], "--csv", "--full"});
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string values = one.out.substr(one.out.find('\n') + 1);  // past the header
    EXPECT_EQ(lines[r + 1],
              parts[r][0] + "," + parts[r][1] + "," + values.substr(0, values.find('\n')) + ",ok");
  }
}

}  // namespace
}  // namespace kelvor
