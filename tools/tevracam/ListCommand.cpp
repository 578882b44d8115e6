// tevracam list: one line per attached camera, "<serial>\t<transport>", on
// stdout in the camera library's listing order.

#include <tevrahost/CameraFacts.h>
#include <cstdio>

#include "Commands.h"
#include "ExitCode.h"
#include "Printable.h"

namespace tevracam {

// One discovery: the camera library's records give both the serial and the
// transport, which the interface's list alone does not.
int runList() {
    const auto cameras = tevra::listCameras();
    if (cameras.empty()) {
        std::fprintf(stderr, "tevracam: no camera found\n");
        return kExitNotFound;
    }
    for (const auto& camera : cameras) {
        std::printf("%s\t%s\n", printable(camera.serial).c_str(), camera.transport.c_str());
    }
    return kExitSuccess;
}

}  // namespace tevracam
