#include "app/display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace kelvor {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

std::string MissingDisplayReason() {
  if (IsSet("QT_QPA_PLATFORM") || IsSet("WAYLAND_DISPLAY")) return {};
  if (!IsSet("DISPLAY")) return "no display found: DISPLAY is not set";
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool connected = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (!connected)
    return std::string("no display found: cannot connect to the X server at DISPLAY=") +
           std::getenv("DISPLAY");
  return {};
}

}  // namespace kelvor
