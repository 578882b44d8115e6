#pragma once

// pixel_format's names: every format the interface converts, by its PFNC name
// in any case (TEVRA_PIXEL_FORMATS). 'mono8' and 'rgb8' go to setPixelFormat as
// 0 and 1, any other name as its PFNC code.

#include <string>

namespace tevrapy {

struct PixelFormatSetting {
    int value;         // setPixelFormat's argument
    std::string name;  // the name in lower case, as pixel_format reads it back
};

// Raises ValueError, naming every accepted name, for any other name.
PixelFormatSetting pixelFormatSetting(const std::string& typed);

}  // namespace tevrapy
