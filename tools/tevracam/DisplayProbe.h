#pragma once

// Whether `tevracam view` can open a window at all. OpenCV's highgui (its Qt
// back end) aborts the process when the display named by DISPLAY cannot be
// reached, so the viewer asks the X server first and can say why instead.

#include <string>

namespace tevracam {

// "" when DISPLAY names an X server that accepts a connection; otherwise
// the sentence that says why not.
std::string displayProblem();

}  // namespace tevracam
