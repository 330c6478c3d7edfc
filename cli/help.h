#pragma once
// What kelvor-calc --help prints.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvor::cli {

// `text` followed by blanks up to `width` characters, and at least one blank.
std::string PadRight(std::string_view text, std::size_t width);

// The usage line, the inputs with their default texts and labels, the results, the motion's inputs and
// figures, the options, how a sweep's points are formed, the search, the motion, progress, the accuracy
// warning and the exit statuses.
std::string HelpText();

// What kelvor-calc --rules prints: the window's rules in their order, each with its condition, the window's
// message and its meaning in English.
std::string RulesText();

}  // namespace kelvor::cli
