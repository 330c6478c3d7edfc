#include "tests/support/default_design.h"

#include "ui/numeric_text.h"

namespace kelvor::test {

DriveParameters DefaultDesign() {
  auto read = [](const char* text) { return ParseNumber(text, '.'); };
  DriveParameters p;
  p.D1 = read("0.004");
  p.D2 = read("0.009");
  p.h = read("0.003");
  p.Br = read("0.9");
  p.dz = read("0");
  p.R1 = read("0.005");
  p.R2 = read("0.01");
  p.H = read("0.005");
  p.s = read("0.001");
  p.D = read("0.0001");
  p.Lambda = read("0.6");
  p.f = read("0");
  p.U = read("1");
  return p;
}

}  // namespace kelvor::test
