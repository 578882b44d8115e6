// A careless host: one camera in a global shared_ptr, one in a function-local
// static, both open and grabbing when main returns. Their destructors run while
// the process exits, the global's after every static made during main is gone,
// and must still close the cameras cleanly; lines logged through the library
// at that point must still come out.
//
//   ExitHost stderr        lines go to the log module's own logger (stderr)
//   ExitHost callback      lines go to a host callback that prints them
//   ExitHost spdlog-host   the host logs through spdlog in main, so spdlog's
//                          registry is created there and destroyed before the
//                          global camera; the library's first line comes from
//                          the global's exit logger, after that
//
// Exits 0 when everything went well; a crash or a sanitizer report otherwise.
// RunExitHost.cmake runs it and checks what it printed.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>
#include <opencv2/core/mat.hpp>

#include "TevraCamera.h"
#include "tevralog/TevraLog.h"

namespace {

constexpr const char* kGlobalSerial = "EXIT1";
constexpr const char* kStaticSerial = "EXIT2";

std::shared_ptr<TevraCamera> globalCamera;

// Destroyed just before globalCamera (declared after it), after every static
// made during main: logs through the log module and through the camera, which
// is still open and grabbing (an unsupported pixel format logs a warning).
struct GlobalExitLines {
    ~GlobalExitLines() {
        tevralog::logWarn("exit host: global camera still open\n");
        if (globalCamera) globalCamera->setPixelFormat(5);
    }
} globalExitLines;

std::shared_ptr<TevraCamera>& staticCamera() {
    static std::shared_ptr<TevraCamera> camera;
    return camera;
}

// The same for the static camera, as main's last static: destroyed first.
struct StaticExitLines {
    ~StaticExitLines() {
        tevralog::logWarn("exit host: static camera still open\n");
        if (staticCamera()) staticCamera()->setPixelFormat(5);
    }
};

bool openAndGrab(const std::shared_ptr<TevraCamera>& camera, const char* serial) {
    if (!camera || camera->open(serial) != TevraCamera::OK || camera->startGrabbing() != TevraCamera::OK) {
        std::fprintf(stderr, "exit host: cannot open and grab %s\n", serial);
        return false;
    }
    cv::Mat image;
    if (camera->grabImage(image) != TevraCamera::OK || image.empty()) {
        std::fprintf(stderr, "exit host: no frame from %s\n", serial);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "stderr";
    // Simulated cameras only, also when run by hand: never GigE discovery.
    setenv("TEVRA_PROVIDERS", "sim", 1);
    setenv("TEVRA_SIM_CAMERAS", "gige:EXIT1:64x48:0,usb3:EXIT2:64x48:0", 1);

    if (mode == "callback") {
        // Captures nothing, so it is as valid during exit as at any time.
        tevralog::setCallback(
            [](tevralog::Level, const char* line) { std::fprintf(stderr, "host callback: %s", line); });
    } else if (mode == "spdlog-host") {
        spdlog::info("exit host: the host logs through spdlog too");
    }

    globalCamera = TevraCamera::createInstance(HaiKang);
    if (!openAndGrab(globalCamera, kGlobalSerial)) return 1;
    staticCamera() = TevraCamera::createInstance(HaiKang);
    if (!openAndGrab(staticCamera(), kStaticSerial)) return 1;

    if (mode != "spdlog-host") static StaticExitLines staticExitLines;
    std::fprintf(stderr, "exit host: both cameras grabbing, returning from main\n");
    return 0;
}
