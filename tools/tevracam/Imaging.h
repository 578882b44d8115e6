#pragma once

// The imaging module (imaging/ImagingFunctions.h), loaded on first use: from
// this program itself when it is linked in (the tool's own tests), else from
// beside the program (the build tree), else from where the installation puts
// it (TEVRACAM_IMAGING_MODULE, relative to the program's directory).

#include <string>

#include "imaging/ImagingFunctions.h"

namespace tevracam {

// The module's functions, or null with the reason in `why` (the same on every
// call). Safe from any thread.
const ImagingFunctions* imaging(std::string& why);

}  // namespace tevracam
