#pragma once

#include <string>

namespace kelvor {

// Says why the window cannot be shown, or returns an empty text when it can: the platform was named in
// QT_QPA_PLATFORM, or an X server answers on DISPLAY, or WAYLAND_DISPLAY names a session. Qt aborts the
// process when it finds no display, so the program asks first and says so plainly.
std::string MissingDisplayReason();

}  // namespace kelvor
