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

// The listed cameras, in listing order. Loaded from TEVRA_SIM_CAMERAS on first use.
std::vector<std::shared_ptr<SimCamera>> listedCameras();

// Null when no listed camera has it.
std::shared_ptr<SimCamera> cameraBySerial(const std::string& serial);
std::shared_ptr<SimCamera> cameraByKey(std::uint32_t deviceKey);

// Replaces the list from `cameraList`; malformed entries are logged, each line
// naming `source`. Returns the number of cameras now listed.
int replaceCameras(const std::string& cameraList, const char* source);

// Puts the cameras back as a fresh process has them: TEVRA_SIM_CAMERAS read again.
void reloadFromEnvironment();

}  // namespace camsdk::sim
