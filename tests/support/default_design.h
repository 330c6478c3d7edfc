#pragma once

#include "calc/drive_parameters.h"

namespace kelvor::test {

// The design the window opens with, read from its default texts exactly as Calculate reads them.
DriveParameters DefaultDesign();

}  // namespace kelvor::test
