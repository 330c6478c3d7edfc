#pragma once
// The window's rules in plain words, for the front ends that are not the window (kelvor-calc --rules, the
// explanation after a broken rule's message, Python's RuleError.rule and .explanation, docs/rules.md). The
// window shows its own message alone and checks the same rules (calc/drive_parameters.cpp); nothing here
// changes what they let through.

#include <array>
#include <string_view>

namespace kelvor {

// One rule, in the fixed order ValidateParameters checks them: the first broken one is the one shown.
struct RuleWords {
  int number;                    // its place in the order, from 1
  std::string_view condition;    // what must hold, as the code checks it
  std::string_view message;      // the window's message when it does not
  std::string_view explanation;  // the message in English, and what it means for the design
};

inline constexpr std::array<RuleWords, 13> RulesInWords = {{
    {1, "D1 >= 0", "Введите D1 >= 0",
     "Enter D1 >= 0: the magnet's bore diameter cannot be negative (0 is a solid cylinder)."},
    {2, "D2 > D1", "Введите D2 > D1", "Enter D2 > D1: the magnet's outer diameter must exceed its bore."},
    {3, "h > 0", "Введите h > 0", "Enter h > 0: the magnet must have a height."},
    {4, "Br >= 0", "Введите Br >= 0", "Enter Br >= 0: the magnet's remanent induction cannot be negative."},
    {5, "R2 > R1", "Введите R2 > R1",
     "Enter R2 > R1: the coils' outer radius must exceed their inner radius, or there is no room to wind."},
    {6, "D <= R2 - R1", "Введите D < R2 - R1",
     "Enter D < R2 - R1: the wire cannot be thicker than the winding is deep (a wire exactly as thick "
     "passes, and so does a negative D)."},
    {7, "D <= H", "Введите D < H",
     "Enter D < H: the wire cannot be thicker than a coil is high (a wire exactly as thick passes, and so "
     "does a negative D); a coil of height 0 breaks this rule, as no wire fits it."},
    {8, "s > 0", "Введите s > 0", "Enter s > 0: the two coils must have a gap between them."},
    {9, "Lambda > 0", "Введите Lambda > 0",
     "Enter Lambda > 0: the packing factor, the share of the winding filled by copper, must be above 0."},
    {10, "Lambda < 1", "Введите Lambda < 1",
     "Enter Lambda < 1: the packing factor must be below 1, since round wire never fills a winding."},
    {11, "R1 > 0.5 D2", "Введите R1 > 0.5D2",
     "Enter R1 > 0.5 D2: the coils' inner radius must exceed the magnet's outer radius, so that the "
     "magnet fits in the bore."},
    {12, "f >= 0", "Введите частоту >= 0",
     "Enter a frequency >= 0: the supply's frequency cannot be negative (0 is a direct voltage)."},
    {13, "U > 0", "Введите действующее напряжение > 0",
     "Enter an RMS voltage > 0: the supply's RMS voltage must be above 0."},
}};

// The rule whose message is `message`, or null for a message that is no rule's.
constexpr const RuleWords* RuleOfMessage(std::string_view message) {
  for (const RuleWords& rule : RulesInWords) {
    if (rule.message == message) return &rule;
  }
  return nullptr;
}

}  // namespace kelvor
