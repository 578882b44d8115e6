// tevracam list: one line per attached camera, "<serial>\t<transport>", on
// stdout in the camera library's listing order; with --json an array of what
// discovery knows of each camera.

#include <tevrahost/CameraFacts.h>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "ExitCode.h"
#include "Printable.h"

namespace tevracam {

int runList(bool json) {
    const auto cameras = tevra::describeAttachedCameras();
    if (cameras.empty()) {
        std::fprintf(stderr, "tevracam: no camera found\n");
        return kExitNotFound;
    }
    if (!json) {
        for (const auto& camera : cameras) {
            std::printf("%s\t%s\n", printable(camera.serial).c_str(), camera.transport.c_str());
        }
        return kExitSuccess;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& camera : cameras) {
        nlohmann::json object = {{"serial", camera.serial},       {"vendor", camera.vendor},
                                 {"model", camera.model},         {"userName", camera.userName},
                                 {"transport", camera.transport}, {"firmwareVersion", camera.firmwareVersion}};
        if (camera.transport == "GigE") {
            object["address"] = camera.address;
            object["macAddress"] = camera.macAddress;
        }
        list.push_back(std::move(object));
    }
    // Invalid UTF-8 from a device record is replaced, never thrown on.
    std::printf("%s\n", list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return kExitSuccess;
}

}  // namespace tevracam
