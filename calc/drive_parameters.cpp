#include "calc/drive_parameters.h"

namespace kelvor {

std::optional<std::string_view> ValidateParameters(const DriveParameters& p) {
  // The order is fixed: the first broken rule is the one shown.
  if (!(p.D1 >= 0)) return "Введите D1 >= 0";
  if (!(p.D2 > p.D1)) return "Введите D2 > D1";
  if (!(p.h > 0)) return "Введите h > 0";
  if (!(p.Br >= 0)) return "Введите Br >= 0";
  if (!(p.R2 > p.R1)) return "Введите R2 > R1";
  if (!(p.D <= p.R2 - p.R1)) return "Введите D < R2 - R1";  // a wire exactly as wide as the build fits
  if (!(p.D <= p.H)) return "Введите D < H";                // likewise as wide as the coil is high
  if (!(p.s > 0)) return "Введите s > 0";
  if (!(p.Lambda > 0)) return "Введите Lambda > 0";
  if (!(p.Lambda < 1)) return "Введите Lambda < 1";
  if (!(p.R1 > 0.5L * p.D2)) return "Введите R1 > 0.5D2";  // the magnet must clear the coils' bore
  if (!(p.f >= 0)) return "Введите частоту >= 0";
  if (!(p.U > 0)) return "Введите действующее напряжение > 0";
  return std::nullopt;
}

}  // namespace kelvor
