// tevracam list: one line per attached camera, "<serial>\t<transport>", on
// stdout in the camera library's listing order.

#include <cstdio>
#include <string>
#include <vector>

#include <TevraCamera.h>

#include "Commands.h"
#include "ExitCode.h"
#include "Printable.h"
#include "StatusText.h"
#include "Transport.h"

namespace tevracam {

int runList() {
    auto camera = TevraCamera::createInstance(HaiKang);
    if (!camera) {
        std::fprintf(stderr, "tevracam: error: the camera library offers no HaiKang back end\n");
        return kExitCameraFailed;
    }
    std::vector<std::string> serials;
    const Status status = camera->enumerateDevices(serials);
    if (status != TevraCamera::OK && status != TevraCamera::NO_DEVICE) {
        std::fprintf(stderr, "tevracam: error: listing cameras failed: %s\n", statusText(status).c_str());
        return kExitCameraFailed;
    }
    if (serials.empty()) {
        std::fprintf(stderr, "tevracam: no camera found\n");
        return kExitNotFound;
    }
    const auto transports = listTransports();
    for (const auto& serial : serials) {
        std::printf("%s\t%s\n", printable(serial).c_str(), transportOf(transports, serial).c_str());
    }
    return kExitSuccess;
}

}  // namespace tevracam
