#pragma once

// Text from a camera (serials) made safe for a terminal: bytes outside
// printable ASCII are shown as \xNN, so that a camera cannot send escape
// sequences to the user's terminal through `tevracam list`.

#include <string>

namespace tevracam {

std::string printable(const std::string& text);

}  // namespace tevracam
