// Arbitrary simulated camera lists (the TEVRA_SIM_CAMERAS grammar), from which
// the camera library builds its device records. The camera object lists the
// cameras, opens each one listed and closes it again.
//
// Promises checked: the library lists as many cameras as it reports; every
// listed serial opens and closes (the first GigE or USB3 camera of that serial);
// unknown serials are NOT_FOUND; nothing is left behind.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"

using fuzzsupport::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startInput();
    const std::string list(reinterpret_cast<const char*>(data), size);
    const int cameras = camtest::setSimCameras(list);
    require(cameras >= 0, "camera count");

    auto camera = fuzzsupport::newCamera();
    std::vector<std::string> serials;
    const Status listed = camera->enumerateDevices(serials);
    require(listed == (cameras > 0 ? TevraCamera::OK : TevraCamera::NO_DEVICE), "enumerateDevices status");
    require(serials.size() == static_cast<std::size_t>(cameras), "one serial per camera");

    std::set<std::string> seen;
    for (const auto& serial : serials) {
        require(!serial.empty() && serial.size() <= CAM_USB3_SERIAL_SIZE, "serial length");
        require(seen.insert(serial).second, "serials are unique");
        require(camera->open(serial.c_str()) == TevraCamera::OK, "a listed camera opens");
        require(camera->getSerialNumber() == serial, "serial of the opened camera");
        require(camera->close() == TevraCamera::OK, "close");
    }
    require(camera->open("\x01no such camera") == (cameras > 0 ? TevraCamera::NOT_FOUND : TevraCamera::NO_DEVICE),
            "unknown serial");
    camera.reset();
    fuzzsupport::requireNothingLeft();
    camtest::reset();
    return 0;
}
