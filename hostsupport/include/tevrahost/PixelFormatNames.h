#pragma once

// The pixel formats a host lets its user name: every format the interface
// converts, by its PFNC name typed in any case (TEVRA_PIXEL_FORMATS, the
// public source of the codes). mono8 and rgb8 go to setPixelFormat as 0 and 1,
// as they always did (rgb8 keeps the camera library's colour fallback); any
// other name as its PFNC code.

#include <optional>
#include <string>
#include <vector>

#include "Export.h"

namespace tevra {

// A pixel format by the name a user types.
struct PixelFormatChoice {
    int setting;           // what setPixelFormat is given
    const char* pfncName;  // as TEVRA_PIXEL_FORMATS spells it: "Mono8", "BayerRG12"
    bool shortSetting;     // mono8 or rgb8, given as the selector 0 or 1
};

// The format of a typed name, or nothing for a name that is none of them.
TEVRA_HOST_EXPORT std::optional<PixelFormatChoice> findPixelFormat(const std::string& typed);

// The format a camera's PixelFormat entry holds: a name of the table, or the
// older GigE Vision name of one of its codes (RGB8Packed is RGB8, BGR8Packed
// BGR8, YUV422Packed YUV422_8_UYVY, YUV422_YUYV_Packed YUV422_8); nothing
// for another entry.
TEVRA_HOST_EXPORT std::optional<PixelFormatChoice> findPixelFormatEntry(const std::string& entry);

// What setPixelFormat is given for the typed name, or nothing for a name that
// is none of the formats.
TEVRA_HOST_EXPORT std::optional<int> pixelFormatSetting(const std::string& typed);

// The setting's name as the user types it, in lower case ("mono8", "bayerrg12").
TEVRA_HOST_EXPORT std::string pixelFormatSettingName(int setting);

// Channels of the images a setting gives: 1 for monochrome formats, else 3.
TEVRA_HOST_EXPORT int pixelFormatChannels(int setting);

// Every accepted name, in lower case, in the table's order.
TEVRA_HOST_EXPORT std::vector<std::string> pixelFormatSettingNames();

// The same names comma-separated, for --help.
TEVRA_HOST_EXPORT std::string pixelFormatList();

// The code of a PFNC name spelled exactly as TEVRA_PIXEL_FORMATS does
// ("BayerRG8"), as a camera's PixelFormat entries are; nothing for another.
TEVRA_HOST_EXPORT std::optional<unsigned> pixelFormatCode(const std::string& pfncName);

// The PFNC name of a code, or "0x%08X (not converted)" for one outside the table.
TEVRA_HOST_EXPORT std::string pixelFormatCodeName(unsigned code);

}  // namespace tevra
