// A design as text: the design file's lines and the arguments' line read back to the inputs that wrote them,
// a later input replacing an earlier one, and the file --save writes naming every input so that it reads back
// to the same bits, the values given from Python's numbers too.

#include "study/design_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/numeric_text.h"
#include "study/search_request.h"
#include "tests/support/extended_compare.h"

namespace kelvor::study {
namespace {

std::string Names(const std::vector<NamedText>& named) {
  std::string text;
  for (const NamedText& input : named) text += std::string(InputName(input.place)) + "=" + input.text + ";";
  return text;
}

template <typename Work>
std::string RequestErrorOf(Work work) {
  try {
    work();
  } catch (const RequestError& error) {
    return error.what();
  }
  return "no request error";
}

TEST(DesignFile, LinesAreNameEqualsTextWithBlankLinesAndComments) {
  const std::string text =
      "# the bench design\n"
      "\n"
      "  dz = -2mm  \r\n"
      "\t# a comment after blanks\n"
      "U=12\n"
      "waveform=a file#1.csv\n"
      "dz=0";  // the last line without its end, and a later dz
  EXPECT_EQ(Names(ReadDesignText(text, "d.txt")), "dz=-2mm;U=12;waveform=a file#1.csv;dz=0;");
  DesignInputs inputs;
  GiveAll(inputs, ReadDesignText(text, "d.txt"));
  EXPECT_EQ(inputs.NumberAt(InputPlace("dz"))->text, "0");
  EXPECT_EQ(inputs.supply->path, "a file#1.csv");

  EXPECT_EQ(RequestErrorOf([] { ReadDesignText("U=1\n\ndz 0\n", "d.txt"); }),
            "d.txt, line 3: 'dz 0' is not NAME=TEXT");
  EXPECT_EQ(RequestErrorOf([] { ReadDesignText("=1\n", "d.txt"); }), "d.txt, line 1: '=1' is not NAME=TEXT");
  EXPECT_THROW(ReadDesignText("Q=1\n", "d.txt"), UnknownNameError);
  EXPECT_EQ(RequestErrorOf([] { ReadDesignFile("/nonexistent/d.txt"); }),
            "/nonexistent/d.txt: cannot be read: No such file or directory");
  EXPECT_EQ(RequestErrorOf([] { ReadDesignFile("/"); }), "/: cannot be read: not a regular file");
}

// The answer's line as AnswerArguments writes it, shell quotes and all, reads back to its texts.
TEST(DesignFile, TheArgumentsLineReadsBackAsShellWords) {
  SearchRequest request;
  request.inputs.Give(InputPlace("dz"), NumberInput::Text("-0.001"));
  request.inputs.Give(InputPlace("D"), NumberInput::Text("it's 1"));
  request.inputs.Give(InputPlace("mass"), NumberInput::Text("20g"));
  request.inputs.supply = SupplyRequest::File("sine");
  const std::string line = DesignArguments(request.inputs);
  EXPECT_EQ(Names(ReadArgumentsText(line + "\n")), "dz=-0.001;D=it's 1;mass=20g;waveform=./sine;");
  EXPECT_EQ(Names(ReadArgumentsText("  U=1   U=2 ")), "U=1;U=2;");
  EXPECT_EQ(RequestErrorOf([] { ReadArgumentsText("U=1 'D=2"); }), "a quote is left open in 'U=1 'D=2'");
  EXPECT_EQ(RequestErrorOf([] { ReadArgumentsText("U=1 --csv"); }), "'--csv' is not NAME=TEXT");
}

// --save's file names every input; read back, it gives every input the same bits and the same supply, the
// texts given (units too), the defaults and the values given as numbers alike.
TEST(DesignFile, TheSavedFileReadsBackToEveryInputBitForBit) {
  DesignInputs inputs;
  inputs.Give(InputPlace("R2"), NumberInput::Text("20mm"));
  inputs.Give(InputPlace("dz"), NumberInput::Value(-0.0038999999999999999996L));
  inputs.Give(InputPlace("U"), NumberInput::Value(0.1L));
  inputs.Give(InputPlace("mass"), NumberInput::Text("0.02"));
  inputs.supply = SupplyRequest::FromText("square");
  const std::string file = DesignFileText(inputs);
  EXPECT_TRUE(file.starts_with("# ")) << file;
  DesignInputs again;
  GiveAll(again, ReadDesignText(file, "saved"));
  const InputValues before = ReadInputs(inputs);
  const InputValues after = ReadInputs(again);
  for (std::size_t place = 0; place < MotionInputPlace; ++place) {
    EXPECT_TRUE(
        test::SameBits(before.parameters.*DesignFieldAt(place), after.parameters.*DesignFieldAt(place)))
        << InputName(place);
    EXPECT_TRUE(again.Gives(place)) << InputName(place);
  }
  for (std::size_t place = MotionInputPlace; place < WaveformPlace; ++place) {
    EXPECT_EQ(again.NumberAt(place)->text,
              inputs.NumberAt(place) ? inputs.NumberAt(place)->text : MotionRowAt(place)->defaultText)
        << InputName(place);
  }
  EXPECT_EQ(before.motion.mass, after.motion.mass);
  EXPECT_EQ(again.supply->kind, SupplyRequest::Kind::Square);

  // A search's answer in place of the inputs' own texts.
  const std::string answer = DesignFileText(inputs, {{InputPlace("H"), "0.0071"}});
  EXPECT_NE(answer.find("\nH=0.0071\n"), std::string::npos) << answer;
  // A text that cannot stand on a line is refused rather than written wrong.
  inputs.Give(InputPlace("D"), NumberInput::Text("1\n2"));
  EXPECT_EQ(RequestErrorOf([&] { DesignFileText(inputs); }),
            "the text of input 'D' cannot stand on a line of a design file: '1\n2'");
}

}  // namespace
}  // namespace kelvor::study
