#pragma once
// The design the window opens with.

#include "calc/drive_parameters.h"

namespace kelvor {

// The thirteen default texts of the input fields, read as Calculate reads them (full stop as the separator).
DriveParameters DefaultDesign();

}  // namespace kelvor
