#pragma once

// The pixel formats --format accepts: every format the interface converts, by
// its PFNC name typed in any case (TEVRA_PIXEL_FORMATS). mono8 and rgb8 go to
// setPixelFormat as 0 and 1, as they always did (rgb8 keeps the camera
// library's colour fallback); any other name as its PFNC code.

#include <optional>
#include <string>

namespace tevracam {

// What setPixelFormat is given for the typed name, or nothing for a name that
// is none of the formats.
std::optional<int> pixelFormatSetting(const std::string& typed);

// The setting's name as the user types it, in lower case ("mono8", "bayerrg12").
std::string pixelFormatSettingName(int setting);

// Channels of the images a setting gives: 1 for monochrome formats, else 3.
int pixelFormatChannels(int setting);

// Every accepted name, in lower case, comma-separated, for --help.
std::string pixelFormatList();

// The PFNC name of a code, or "0x%08X (not converted)" for one outside the table.
std::string pixelFormatCodeName(unsigned code);

}  // namespace tevracam
