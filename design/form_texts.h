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
};

inline constexpr std::array<FormInput, 13> FormInputs = {{
    {&DriveParameters::D1, "D1", "eD1", "0.004", "Диаметр отверстия D1, м"},
    {&DriveParameters::D2, "D2", "eD2", "0.009", "Внешний диаметр магнита D2, м"},
    {&DriveParameters::h, "h", "eh", "0.003", "Высота магнита h, м"},
    {&DriveParameters::Br, "Br", "eBr", "0.9", "Остаточная индукция Br, Тл"},
    {&DriveParameters::dz, "dz", "edz", "0", "Сдвиг относительно центра dz, м"},
    {&DriveParameters::R1, "R1", "eR1", "0.005", "Внутренний радиус R1, м"},
    {&DriveParameters::R2, "R2", "eR2", "0.01", "Внешний радиус R2, м"},
    {&DriveParameters::H, "H", "eHH", "0.005", "Высота одной катушки H, м"},
    {&DriveParameters::s, "s", "eSS", "0.001", "Расстояние между катушками s, м"},
    {&DriveParameters::D, "D", "eDD", "0.0001", "Диаметр провода D, м"},
    {&DriveParameters::Lambda, "Lambda", "eLambda", "0.6", "Фактор упаковки Lambda (<1)"},
    {&DriveParameters::f, "f", "eFREQ", "0", "Частота, Гц"},
    {&DriveParameters::U, "U", "eEd", "1", "Действующее напряжение, В"},
}};

// One result field, in the order Calculate writes them.
struct FormResult {
  long double DriveResults::*field;
  std::string_view name;     // the field's name in DriveResults
  std::string_view control;  // the edit box
  std::string_view label;    // the caption beside the edit box
};

inline constexpr std::array<FormResult, 8> FormResults = {{
    {&DriveResults::N, "N", "eN", "Число витков (на одну катушку)"},
    {&DriveResults::R, "R", "eR", "Сопротивление дифф. соленоида, Ом"},
    {&DriveResults::L, "L", "eL", "Индуктивность дифф. соленоида, Гн"},
    {&DriveResults::I, "I", "eId", "Потребляемый действующий ток, А"},
    {&DriveResults::P, "P", "eP", "Потребляемая мощность, Вт"},
    {&DriveResults::F, "F", "eF", "Развиваемое действующее усилие, Н"},
    {&DriveResults::K1, "K1", "eK1", "Усилие на единицу тока, Н/А"},
    {&DriveResults::K2, "K2", "eK2", "Усилие на единицу мощности, Н/Вт"},
}};

}  // namespace kelvor
