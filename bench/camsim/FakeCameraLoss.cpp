#include "FakeCameraLoss.h"

#include <arv.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <opencv2/core.hpp>

#include "Processes.h"
#include "TevraCamera.h"

namespace benchloss {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSerial = "BLFAKE";
constexpr double kFramesPerSecond = 100;
constexpr double kRunSeconds = 2.0;
constexpr unsigned kAravisBuffers = 50;  // aravissrc's num-arv-buffers default
constexpr int kPathMtu = 1500;
constexpr int kLoopbackMtu = 65536;  // lo's own

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::string> dropRule(const char* action, const char* probability) {
    return {"iptables",  "-w",     "5",      action,          "OUTPUT",    "-o",         "lo",
            "-p",        "udp",    "-m",     "length",        "--length",  "1000:65535", "-m",
            "statistic", "--mode", "random", "--probability", probability, "-j",         "DROP"};
}

// The library's grab loop: whole frames in the run, and every frame it was
// given (whole or refused as incomplete; time-outs are none).
void libraryRun(double& whole, double& seen) {
    whole = seen = 0;
    auto camera = TevraCamera::createInstance(HaiKang);
    if (!camera || camera->open(kSerial) != TevraCamera::OK) return;
    camera->setTriggerMode(TevraCamera::TRIGGER_MODE_OFF);
    camera->setPixelFormat(TevraCamera::PIXEL_FORMAT_MONO8);
    if (camera->startGrabbing() == TevraCamera::OK) {
        cv::Mat image;
        const auto start = Clock::now();
        while (secondsSince(start) < kRunSeconds) {
            const Status status = camera->grabImage(image);
            if (status == TevraCamera::OK) ++whole;
            if (status != TevraCamera::TIMEOUT) ++seen;
        }
        camera->stopGrabbing();
    }
    camera->close();
}

// Aravis alone, as aravissrc streams: whole frames in the run, and every
// frame the stream handed out (whole or not).
void aravisRun(double& whole, double& seen) {
    whole = seen = 0;
    GError* error = nullptr;
    ArvCamera* camera = arv_camera_new("127.0.0.1", &error);
    if (camera == nullptr) {
        g_clear_error(&error);
        return;
    }
    const gint payload = arv_camera_get_payload(camera, nullptr);
    ArvStream* stream = arv_camera_create_stream(camera, nullptr, nullptr, &error);
    if (stream != nullptr && payload > 0) {
        for (unsigned i = 0; i < kAravisBuffers; ++i)
            arv_stream_push_buffer(stream, arv_buffer_new_allocate(static_cast<std::size_t>(payload)));
        arv_camera_start_acquisition(camera, nullptr);
        const auto start = Clock::now();
        while (secondsSince(start) < kRunSeconds) {
            ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 100000);
            if (buffer == nullptr) continue;
            ++seen;
            if (arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS) ++whole;
            arv_stream_push_buffer(stream, buffer);
        }
        arv_camera_stop_acquisition(camera, nullptr);
    }
    g_clear_error(&error);
    if (stream != nullptr) g_object_unref(stream);
    g_object_unref(camera);
}

}  // namespace

SideBySide fakeCameraUnderLoss(int rounds, const char* probability) {
    SideBySide result;
    tevratest::FakeCameraProcess camera(kSerial);
    if (!camera.start() || !tevratest::setFakeCameraRate(kFramesPerSecond)) {
        std::fprintf(stderr, "the GigE Vision simulator did not start: %s\n", camera.error().c_str());
        return result;
    }
    if (tevratest::runCommand(dropRule("-A", probability)) != 0) {
        std::fprintf(stderr, "iptables cannot add the drop rule here\n");
        camera.kill();
        return result;
    }
    result.ran = true;
    // Standard Ethernet frames, so that both clients stream with packets of
    // the same size and the stream paths, not the packet sizes, are compared.
    tevratest::runCommand({"ip", "link", "set", "lo", "mtu", std::to_string(kPathMtu)});
    for (int round = 0; round < rounds; ++round) {
        double whole = 0;
        double seen = 0;
        libraryRun(whole, seen);
        result.library.push_back(whole);
        result.librarySeen.push_back(seen);
        aravisRun(whole, seen);
        result.aravis.push_back(whole);
        result.aravisSeen.push_back(seen);
    }
    tevratest::runCommand(dropRule("-D", probability));
    tevratest::runCommand({"ip", "link", "set", "lo", "mtu", std::to_string(kLoopbackMtu)});
    camera.kill();
    return result;
}

}  // namespace benchloss
