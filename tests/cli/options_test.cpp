#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "design/default_design.h"
#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"

namespace kelvor::cli {
namespace {

CommandLine Parse(std::vector<std::string_view> arguments) {
  return ParseCommandLine(arguments);
}

std::string UsageErrorOf(std::vector<std::string_view> arguments) {
  try {
    (void)Parse(arguments);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "no usage error";
}

std::string ConversionErrorOf(std::vector<std::string_view> arguments) {
  const CommandLine commandLine = Parse(arguments);
  try {
    (void)ReadDesign(commandLine);
  } catch (const ConversionError& error) {
    return error.what();
  }
  return "no conversion error";
}

TEST(CommandLine, TakesOptionsInAnyOrderAndEitherValueForm) {
  const std::vector<std::vector<std::string_view>> orders = {
      {"--full", "D1=0.003", "--sweep", "dz=-1:1:5", "--jobs", "3", "--csv"},
      {"--csv", "--jobs=3", "--sweep=dz=-1:1:5", "D1=0.003", "--full"},
  };
  for (const auto& arguments : orders) {
    const CommandLine c = Parse(arguments);
    EXPECT_TRUE(c.csv);
    EXPECT_TRUE(c.full);
    EXPECT_EQ(c.jobs, 3u);
    ASSERT_TRUE(c.sweep.has_value());
    EXPECT_EQ(FormInputs[c.sweep->input].name, "dz");
    EXPECT_EQ(c.sweep->fromText, "-1");
    EXPECT_EQ(c.sweep->toText, "1");
    EXPECT_EQ(c.sweep->count, 5u);
    EXPECT_EQ(c.texts[0], "0.003");  // D1
  }
  const CommandLine none = Parse({});
  EXPECT_FALSE(none.csv || none.full || none.jobs || none.sweep);
}

TEST(CommandLine, UsageErrorsNameWhatIsWrong) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* message;
  } rows[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-5"}, "unknown option '-5'"},
      {{"D1"}, "'D1' is not NAME=TEXT"},
      {{"=0.1"}, "'=0.1' is not NAME=TEXT"},
      {{"d1=0.1"}, "unknown input 'd1'; the inputs are D1 D2 h Br dz R1 R2 H s D Lambda f U"},
      {{"D1=0.1", "U=2", "D1=0.2"}, "input 'D1' is given twice"},
      {{"--sweep", "dz=0:1"}, "--sweep takes NAME=FROM:TO:COUNT, not 'dz=0:1'"},
      {{"--sweep", "dz=0:1:2:3"}, "--sweep takes NAME=FROM:TO:COUNT, not 'dz=0:1:2:3'"},
      {{"--sweep", "0:1:2"}, "--sweep takes NAME=FROM:TO:COUNT, not '0:1:2'"},
      {{"--sweep", "Q=0:1:2"}, "unknown input 'Q'; the inputs are D1 D2 h Br dz R1 R2 H s D Lambda f U"},
      {{"--sweep", "dz=0:1:0"}, "the sweep's COUNT must be a whole number from 1 to 1000000, not '0'"},
      {{"--sweep", "dz=0:1:+3"}, "the sweep's COUNT must be a whole number from 1 to 1000000, not '+3'"},
      {{"--sweep", "dz=0:1:2.5"}, "the sweep's COUNT must be a whole number from 1 to 1000000, not '2.5'"},
      {{"--sweep", "dz=0:1:1000001"},
       "the sweep's COUNT must be a whole number from 1 to 1000000, not '1000001'"},
      {{"--sweep", "dz=0:1:99999999999999999999999"},
       "the sweep's COUNT must be a whole number from 1 to 1000000, not '99999999999999999999999'"},
      {{"--sweep", "dz=0:1:2", "--sweep", "D=0:1:2"}, "only one --sweep can be given"},
      {{"dz=0", "--sweep", "dz=0:1:2"}, "input 'dz' is both swept and given a text"},
      {{"--sweep", "dz=0:1:2", "dz=0"}, "input 'dz' is both swept and given a text"},
      {{"--jobs", "0"}, "--jobs takes a whole number from 1 to 1024, not '0'"},
      {{"--jobs=1025"}, "--jobs takes a whole number from 1 to 1024, not '1025'"},
      {{"--jobs", "two"}, "--jobs takes a whole number from 1 to 1024, not 'two'"},
      {{"--jobs", "2", "--jobs", "2"}, "--jobs is given twice"},
      {{"--jobs"}, "--jobs needs a value"},
      {{"--sweep"}, "--sweep needs a value"},
      // Usage comes first: a bad text before the usage error is not what is reported.
      {{"D1=abc", "--csv", "--bogus"}, "unknown option '--bogus'"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(UsageErrorOf(row.arguments), row.message) << row.arguments.front();
  }
}

TEST(ReadDesign, InputsNotNamedTakeTheWindowsDefaultTexts) {
  const Design design = ReadDesign(Parse({"D=0.00005", "f=50"}));
  DriveParameters expected = DefaultDesign();
  expected.D = ParseNumber("0.00005", '.');
  expected.f = 50;
  for (const FormInput& input : FormInputs) {
    EXPECT_TRUE(test::SameBits(design.parameters.*input.field, expected.*input.field)) << input.name;
  }
  EXPECT_FALSE(design.sweep.has_value());
}

TEST(ReadDesign, TheFirstBadTextInTheWindowsOrderIsReported) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* message;
  } rows[] = {
      {{"U=abc", "D2=x"}, "'x' is not a valid floating point value"},  // D2 is read before U
      {{"D1= 0,004 "},
       "'0,004' is not a valid floating point value"},  // trimmed, and the comma is no separator
      {{"h="}, "'' is not a valid floating point value"},
      {{"--sweep", "dz=a:b:3", "D2=x"}, "'x' is not a valid floating point value"},
      {{"--sweep", "dz=a:b:3", "s=x"}, "'a' is not a valid floating point value"},  // FROM, then TO
      {{"--sweep", "dz=0:b:3"}, "'b' is not a valid floating point value"},
      {{"Br=1E5000"}, "'1E5000' is not a valid floating point value"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ConversionErrorOf(row.arguments), row.message) << row.arguments.front();
  }
}

TEST(ReadDesign, TheSweptInputHoldsFromAndTheRangeIsRead) {
  const Design design = ReadDesign(Parse({"--sweep", "Lambda=0.5:.7:11"}));
  ASSERT_TRUE(design.sweep.has_value());
  EXPECT_EQ(design.sweep->field, &DriveParameters::Lambda);
  EXPECT_EQ(design.sweep->name, "Lambda");
  EXPECT_TRUE(test::SameBits(design.sweep->from, ParseNumber("0.5", '.')));
  EXPECT_TRUE(test::SameBits(design.sweep->to, ParseNumber(".7", '.')));
  EXPECT_EQ(design.sweep->count, 11u);
  EXPECT_TRUE(test::SameBits(design.parameters.Lambda, design.sweep->from));
}

}  // namespace
}  // namespace kelvor::cli
