#pragma once
// The texts of the window's thirteen input fields and eight result fields, in the one place that the window,
// the command-line tool and the tests all read them from. No Qt here: the tool and the core tests include it.

#include <array>
#include <string_view>

#include "calc/drive_parameters.h"

namespace kelvor {

// One input field, in the order Calculate reads them.
struct FormInput {
  long double DriveParameters::*field;
  std::string_view name;         // the field's name in DriveParameters, which is also its command-line name
  std::string_view control;      // the edit box
  std::string_view defaultText;  // the text the window opens with
  std::string_view label;        // the caption beside the edit box
  std::string_view meaning;      // what it is, in English, with its unit (for the other front ends' help)
  std::string_view unit;         // its SI unit ("" for a pure number), as the other front ends' texts may end
};

inline constexpr std::array<FormInput, 13> FormInputs = {{
    {&DriveParameters::D1, "D1", "eD1", "0.004", "Диаметр отверстия D1, м",
     "bore diameter of the magnet, m (0: a solid cylinder)", "m"},
    {&DriveParameters::D2, "D2", "eD2", "0.009", "Внешний диаметр магнита D2, м",
     "outer diameter of the magnet, m", "m"},
    {&DriveParameters::h, "h", "eh", "0.003", "Высота магнита h, м", "height of the magnet, m", "m"},
    {&DriveParameters::Br, "Br", "eBr", "0.9", "Остаточная индукция Br, Тл",
     "remanent induction of the magnet, T", "T"},
    {&DriveParameters::dz, "dz", "edz", "0", "Сдвиг относительно центра dz, м",
     "shift of the magnet's mid-plane from the solenoid's centre, towards coil 1, m", "m"},
    {&DriveParameters::R1, "R1", "eR1", "0.005", "Внутренний радиус R1, м", "inner radius of the coils, m",
     "m"},
    {&DriveParameters::R2, "R2", "eR2", "0.01", "Внешний радиус R2, м", "outer radius of the coils, m", "m"},
    {&DriveParameters::H, "H", "eHH", "0.005", "Высота одной катушки H, м", "height of one coil, m", "m"},
    {&DriveParameters::s, "s", "eSS", "0.001", "Расстояние между катушками s, м",
     "gap between the two coils, m", "m"},
    {&DriveParameters::D, "D", "eDD", "0.0001", "Диаметр провода D, м", "wire diameter, m", "m"},
    {&DriveParameters::Lambda, "Lambda", "eLambda", "0.6", "Фактор упаковки Lambda (<1)",
     "packing factor: the share of the winding's cross-section filled by copper (< 1)", ""},
    {&DriveParameters::f, "f", "eFREQ", "0", "Частота, Гц", "supply frequency, Hz (0: direct voltage)", "Hz"},
    {&DriveParameters::U, "U", "eEd", "1", "Действующее напряжение, В", "RMS supply voltage, V", "V"},
}};

// One result field, in the order Calculate writes them.
struct FormResult {
  long double DriveResults::*field;
  std::string_view name;     // the field's name in DriveResults
  std::string_view control;  // the edit box
  std::string_view label;    // the caption beside the edit box
  std::string_view meaning;  // what it is, in English, with its unit (for the other front ends' help)
};

inline constexpr std::array<FormResult, 8> FormResults = {{
    {&DriveResults::N, "N", "eN", "Число витков (на одну катушку)",
     "turns of one coil (not rounded to whole turns)"},
    {&DriveResults::R, "R", "eR", "Сопротивление дифф. соленоида, Ом",
     "resistance of the two coils in series, ohm"},
    {&DriveResults::L, "L", "eL", "Индуктивность дифф. соленоида, Гн",
     "inductance of the differential solenoid, H"},
    {&DriveResults::I, "I", "eId", "Потребляемый действующий ток, А", "RMS current, A"},
    {&DriveResults::P, "P", "eP", "Потребляемая мощность, Вт", "power drawn, W"},
    {&DriveResults::F, "F", "eF", "Развиваемое действующее усилие, Н", "RMS force on the magnet, N"},
    {&DriveResults::K1, "K1", "eK1", "Усилие на единицу тока, Н/А", "force per ampere, N/A"},
    {&DriveResults::K2, "K2", "eK2", "Усилие на единицу мощности, Н/Вт", "force per watt, N/W"},
}};

}  // namespace kelvor
