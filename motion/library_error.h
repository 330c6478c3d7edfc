#pragma once
// What the libraries under the motion throw, as the message of the motion's failure. Boost's root finder,
// its interpolator and odeint complain by exception about values that overflow or underflow on the way
// (a stroke of 1e4932 m, a step that rounds to 0); the motion catches them where it is entered and hands
// them on as the failure of that design, never as an error of the whole program. Out of memory is not a
// complaint about values: std::bad_alloc passes on.

#include <exception>
#include <string>
#include <string_view>

namespace kelvor::motion {

// `what` followed by the exception's own text, without the line break some end with.
inline std::string Complaint(std::string_view what, const std::exception& error) {
  std::string_view text = error.what();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return std::string(what) + ": " + std::string(text);
}

}  // namespace kelvor::motion
