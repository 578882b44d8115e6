#pragma once

// pixel_format's names: every format the interface converts, by its PFNC name
// in any case (TEVRA_PIXEL_FORMATS). 'mono8' and 'rgb8' go to setPixelFormat as
// 0 and 1, any other name as its PFNC code.

#include <string>

#include <tevrahost/PixelFormatNames.h>

namespace tevrapy {

// The format of a typed name; raises ValueError, naming every accepted name,
// for any other name.
tevra::PixelFormatChoice pixelFormatSetting(const std::string& typed);

}  // namespace tevrapy
