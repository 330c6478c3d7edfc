#include "calc/drive_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "design/default_design.h"

namespace kelvor {
namespace {

struct RuleCase {
  const char* what;
  std::function<void(DriveParameters&)> change;
  const char* message;  // nullptr: every rule holds
};

// Each row changes the default design, which passes every rule, and names the message expected.
TEST(ValidateParameters, NamesTheFirstBrokenRule) {
  const RuleCase cases[] = {
      {"defaults", [](DriveParameters&) {}, nullptr},
      {"negative D1", [](DriveParameters& p) { p.D1 = -0.001L; }, "Введите D1 >= 0"},
      {"solid magnet", [](DriveParameters& p) { p.D1 = 0; }, nullptr},
      {"D2 = D1", [](DriveParameters& p) { p.D2 = p.D1; }, "Введите D2 > D1"},
      {"h = 0", [](DriveParameters& p) { p.h = 0; }, "Введите h > 0"},
      {"negative Br", [](DriveParameters& p) { p.Br = -0.1L; }, "Введите Br >= 0"},
      {"Br = 0", [](DriveParameters& p) { p.Br = 0; }, nullptr},
      {"R2 = R1", [](DriveParameters& p) { p.R2 = p.R1; }, "Введите R2 > R1"},
      {"D = R2 - R1", [](DriveParameters& p) { p.D = p.R2 - p.R1, p.H = 1; }, nullptr},
      {"D just above R2 - R1", [](DriveParameters& p) { p.D = std::nextafter(p.R2 - p.R1, 1.0L), p.H = 1; },
       "Введите D < R2 - R1"},
      {"D = H", [](DriveParameters& p) { p.D = p.H = 0.004L; }, nullptr},
      {"D just above H", [](DriveParameters& p) { p.H = 0.004L, p.D = std::nextafter(p.H, 1.0L); },
       "Введите D < H"},
      {"s = 0", [](DriveParameters& p) { p.s = 0; }, "Введите s > 0"},
      {"Lambda = 0", [](DriveParameters& p) { p.Lambda = 0; }, "Введите Lambda > 0"},
      {"Lambda = 1", [](DriveParameters& p) { p.Lambda = 1; }, "Введите Lambda < 1"},
      {"R1 = 0.5 D2", [](DriveParameters& p) { p.R1 = 0.5L * p.D2; }, "Введите R1 > 0.5D2"},
      {"negative f", [](DriveParameters& p) { p.f = -50; }, "Введите частоту >= 0"},
      {"U = 0", [](DriveParameters& p) { p.U = 0; }, "Введите действующее напряжение > 0"},
      {"negative dz", [](DriveParameters& p) { p.dz = -1; }, nullptr},
      {"large dz", [](DriveParameters& p) { p.dz = 1e9L; }, nullptr},
      {"D = 0", [](DriveParameters& p) { p.D = 0; }, nullptr},
      {"negative D", [](DriveParameters& p) { p.D = -1; }, nullptr},
      // Several broken rules: only the first in order is named.
      {"D1 < 0, D2 < D1 and U = 0", [](DriveParameters& p) { p.D1 = -1, p.D2 = -2, p.U = 0; },
       "Введите D1 >= 0"},
      {"Lambda = 1 and U = 0", [](DriveParameters& p) { p.Lambda = 1, p.U = 0; }, "Введите Lambda < 1"},
      {"R2 < R1 and s = 0", [](DriveParameters& p) { p.R2 = 0.001L, p.s = 0; }, "Введите R2 > R1"},
  };
  for (const RuleCase& c : cases) {
    DriveParameters p = DefaultDesign();
    c.change(p);
    const auto message = ValidateParameters(p);
    if (c.message == nullptr) {
      EXPECT_FALSE(message.has_value()) << c.what << ": " << *message;
    } else {
      ASSERT_TRUE(message.has_value()) << c.what;
      EXPECT_EQ(*message, c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace kelvor
