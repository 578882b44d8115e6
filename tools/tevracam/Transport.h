#pragma once

// The transport (GigE or USB3) of a listed camera, for `tevracam list` and
// `tevracam info`.
//
// The public interface lists serials only, so the transport is known here just
// for simulated cameras: it is the TYPE of their TEVRA_SIM_CAMERAS entry, the
// same configuration the camera library builds them from. Any other camera
// reads "unknown" until the interface reports transports.

#include <string>

namespace tevracam {

// "GigE", "USB3" or "unknown".
std::string transportOf(const std::string& serial);

}  // namespace tevracam
