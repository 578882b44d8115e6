#include "DisplayProbe.h"

#include <cstdlib>

// Xlib defines macros (Status, None, Bool) that other headers use as names,
// so it is kept to this file.
#include <X11/Xlib.h>

namespace tevracam {

std::string displayProblem() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return "DISPLAY is not set";
    Display* connection = XOpenDisplay(display);
    if (connection == nullptr) return std::string("the X display '") + display + "' cannot be reached";
    XCloseDisplay(connection);
    return "";
}

}  // namespace tevracam
