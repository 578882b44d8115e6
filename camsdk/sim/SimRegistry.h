#pragma once

// The process-wide list of simulated cameras. Cameras are shared_ptr-owned: a
// handle keeps its camera alive after the list is replaced, but a replaced
// camera is no longer listed, found by serial, or reachable by its deviceKey
// (like a camera that was unplugged). A replacement makes new cameras with
// fresh settings and new deviceKeys, even for serials that were listed before.

#include <memory>
#include <string>
#include <vector>

#include "SimCamera.h"

namespace camsdk::sim {

// Whether an unplugged camera (camtest::setCameraLost) counts.
enum class Listing { PluggedIn, IncludingLost };

// The cameras, in listing order. Loaded from TEVRA_SIM_CAMERAS on first use.
std::vector<std::shared_ptr<SimCamera>> listedCameras(Listing listing = Listing::PluggedIn);

// Null when no such camera is listed. The test-control API finds cameras by
// serial whether plugged in or not; discovery and open see plugged-in ones.
std::shared_ptr<SimCamera> cameraBySerial(const std::string& serial, Listing listing = Listing::IncludingLost);
std::shared_ptr<SimCamera> cameraByKey(std::uint32_t deviceKey);

// Replaces the list from `cameraList`; malformed entries are logged, each line
// naming `source`. Returns the number of cameras now listed.
int replaceCameras(const std::string& cameraList, const char* source);

// Puts the cameras back as a fresh process has them: TEVRA_SIM_CAMERAS read again.
void reloadFromEnvironment();

}  // namespace camsdk::sim
