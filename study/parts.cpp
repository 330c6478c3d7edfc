#include "study/parts.h"

#include <algorithm>

#include "calc/fault_check.h"
#include "catalogue/catalogue_error.h"
#include "design/numeric_text.h"
#include "study/request.h"

namespace kelvor::study {

bool ChoiceRequest::NamesAPart(std::string_view text) {
  const std::string_view name = text.substr(0, text.find('='));
  return name.size() < text.size() &&
         std::ranges::any_of(PartInputRows, [&](const PartInputRow& row) { return row.name == name; });
}

ChoiceRequest ChoiceRequest::FromText(std::string_view text) {
  const std::size_t equals = text.find('=');
  const std::size_t place = InputPlace(text.substr(0, equals));
  const auto part = static_cast<PartInput>(place - PartPlace);
  if (part == PartInput::Winding) {
    throw RequestError("--vary chooses between wires or grades: winding is given as winding=TEXT");
  }
  const std::string_view entries = text.substr(equals + 1);
  if (entries.empty()) throw RequestError("--vary " + std::string(InputName(place)) + "= names no entries");
  return {part, std::string(entries)};
}

namespace {

// The entries of a list of `part`'s choices. "none", the part's own default (the design's own D and Lambda,
// or Br), is no catalogue entry to choose.
std::vector<std::string_view> Entries(std::string_view list, PartInput part) {
  const PartInputRow& row = PartInputRows[static_cast<int>(part)];
  std::vector<std::string_view> entries;
  for (std::size_t start = 0;;) {
    const std::size_t end = list.find(',', start);
    entries.push_back(list.substr(start, end == std::string_view::npos ? end : end - start));
    if (entries.back() == row.defaultText) {
      throw RequestError(
          std::string(row.name) + "=" + std::string(row.defaultText) +
          " is no catalogue entry: a sweep or a search chooses between entries of the catalogue");
    }
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

}  // namespace

std::vector<catalogue::Wire> ReadWireChoices(std::string_view entries) {
  const CallersFlagsKept kept;  // a request is read with the caller's flags left as they were
  std::vector<catalogue::Wire> wires;
  const std::size_t colon = entries.find(':');
  if (colon == std::string_view::npos) {
    for (const std::string_view entry : Entries(entries, PartInput::Wire)) {
      wires.push_back(*ReadWirePart(entry));
    }
    return wires;
  }
  // LO:HI[/gradeN], in millimetres.
  const std::size_t slash = entries.find('/');
  const std::string_view hiText =
      entries.substr(colon + 1, slash == std::string_view::npos ? slash : slash - colon - 1);
  int grade = 1;
  if (slash != std::string_view::npos) {
    const std::string_view gradeText = entries.substr(slash + 1);
    if (gradeText != "grade1" && gradeText != "grade2" && gradeText != "grade3") {
      throw RequestError("--vary wire=LO:HI/gradeN takes grade1, grade2 or grade3, not " + Quoted(gradeText));
    }
    grade = gradeText.back() - '0';
  }
  long double lo = 0, hi = 0;
  try {
    lo = ParseNumber(entries.substr(0, colon), '.');
    hi = ParseNumber(hiText, '.');
  } catch (const ConversionError&) {
    throw RequestError("--vary wire=LO:HI takes two diameters in mm, not " + Quoted(entries));
  }
  if (!(lo <= hi)) throw RequestError("--vary wire=LO:HI needs LO at most HI, not " + Quoted(entries));
  try {
    return catalogue::IecWiresBetween(lo, hi, grade);
  } catch (const catalogue::CatalogueError& error) {
    throw RequestError(error.what());
  }
}

std::vector<const catalogue::MagnetGrade*> ReadMagnetChoices(std::string_view entries) {
  const CallersFlagsKept kept;
  std::vector<const catalogue::MagnetGrade*> grades;
  for (const std::string_view entry : Entries(entries, PartInput::Magnet)) {
    grades.push_back(ReadMagnetPart(entry));
  }
  return grades;
}

std::optional<catalogue::Wire> ReadWirePart(std::string_view text) {
  const CallersFlagsKept kept;
  if (text == PartInputRows[static_cast<int>(PartInput::Wire)].defaultText) return std::nullopt;
  try {
    return catalogue::ReadWire(text);
  } catch (const catalogue::CatalogueError& error) {
    throw RequestError(error.what());
  }
}

catalogue::Winding ReadWindingPart(std::string_view text) {
  const CallersFlagsKept kept;
  catalogue::Winding winding;
  if (text == "orthocyclic") return winding;
  if (text == "layer") {
    winding.pattern = catalogue::WindingPattern::Layer;
    return winding;
  }
  std::optional<long double> fill;
  try {
    fill = ParseNumber(text, '.');
  } catch (const ConversionError&) {
  }
  if (!fill || !(*fill > 0 && *fill < 1)) {
    throw RequestError("winding must be orthocyclic, layer, or a copper fill above 0 and below 1, not " +
                       Quoted(text));
  }
  winding.pattern = catalogue::WindingPattern::Fill;
  winding.fill = *fill;
  return winding;
}

const catalogue::MagnetGrade* ReadMagnetPart(std::string_view text) {
  if (text == PartInputRows[static_cast<int>(PartInput::Magnet)].defaultText) return nullptr;
  try {
    return &catalogue::ReadMagnet(text);
  } catch (const catalogue::CatalogueError& error) {
    throw RequestError(error.what());
  }
}

std::string WindingText(const catalogue::Winding& winding) {
  switch (winding.pattern) {
    case catalogue::WindingPattern::Orthocyclic:
      return "orthocyclic";
    case catalogue::WindingPattern::Layer:
      return "layer";
    case catalogue::WindingPattern::Fill:
      break;
  }
  return ShortestText(winding.fill);
}

Parts WithChoice(Parts parts, const PartChoice& choice) {
  if (choice.wire) parts.wire = choice.wire;
  if (choice.magnet != nullptr) parts.magnet = choice.magnet;
  return parts;
}

BuiltDesign Build(const Parts& parts, DriveParameters& p, motion::MotionInputs& m) {
  BuiltDesign built;
  if (parts.magnet != nullptr) {
    p.Br = parts.magnet->Br;
    if (parts.gradeSetsAlpha) m.alpha_Br = parts.magnet->alpha_Br;
    if (parts.gradeSetsDensity) m.magnet_density = parts.magnet->density;
    if (parts.gradeSetsMaximum) m.T_magnet_max = parts.magnet->T_max;
  }
  if (!parts.wire) return built;
  if (const auto bobbin = motion::RejectedBobbin(m)) {
    built.unbuildable = *bobbin;
    return built;
  }
  catalogue::Winding winding = parts.winding;
  winding.bobbinWall = m.bobbin_wall;
  winding.flange = m.flange;
  const long double copper = parts.wire->Copper();
  built.winding = catalogue::CountTurns(winding, p.R1, p.R2, p.H, parts.wire->Overall(), copper);
  if (!built.winding) {
    built.unbuildable = WireDoesNotFit;
    return built;
  }
  p.D = copper;
  p.Lambda = catalogue::PackingForTurns(p, built.winding->turns);
  return built;
}

DesignOutcome EvaluateBuilt(const BuiltDesign& built, const DriveParameters& p, const Evaluator& evaluate) {
  if (built.unbuildable.empty()) return Evaluate(evaluate, p);
  DesignOutcome outcome;
  outcome.kind = DesignOutcome::Kind::BrokenRule;
  const std::optional<std::string_view> rule = ValidateParameters(p);
  outcome.message = rule ? *rule : built.unbuildable;
  return outcome;
}

void FillWindingFigures(const BuiltDesign& built, motion::MotionFigures& figures) {
  if (!built.winding) return;
  figures.turns_per_layer = built.winding->turnsPerLayer;
  figures.layers = built.winding->layers;
}

}  // namespace kelvor::study
