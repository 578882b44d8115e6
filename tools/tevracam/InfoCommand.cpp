// tevracam info: what one camera reports, reading and changing nothing.
//
// Who the camera is comes from the open camera (describeCamera), so that info
// discovers once, or not at all by address. Size, formats and
// trigger mode are read as features; nothing is started. Only with --frame is
// a free-running camera started for a moment, for a frame's pixel format and
// number: a triggered camera is never switched to free-running, nor
// triggered, since another program set it up so. Exposure time and gain come
// through the interface, which reads 0 for a feature the camera lacks
// (CameraSettings.h).

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <TevraCamera.h>
#include <TevraCameraExtensions.h>
#include <tevrahost/CameraFacts.h>
#include <tevrahost/PixelFormatNames.h>
#include <tevrahost/StatusText.h>
#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include "CameraSession.h"
#include "CameraSettings.h"
#include "Commands.h"
#include "ExitCode.h"
#include "Printable.h"

namespace tevracam {
namespace {

constexpr const char* kNotReadTriggered = "not read (the camera is triggered)";
constexpr const char* kNotReadUnasked = "not read (--frame starts the camera for one)";

// The interface gives Mono8 as one 8-bit channel, RGB8 as three, deeper
// formats in 16-bit containers.
std::string pixelFormatName(const cv::Mat& image) {
    const std::string kind = imageKind(image);
    if (kind == "mono8") return "Mono8";
    if (kind == "rgb8") return "RGB8";
    if (kind == "mono16") return "mono, 16-bit container";
    if (kind == "rgb16") return "colour, 16-bit container";
    return "other";
}

struct FrameFacts {
    bool read = false;  // a frame was fetched
    std::string pixelFormat;
    std::string frameNumber;
};

// One frame of a free-running camera, started and stopped again.
int readFrameFacts(CameraSession& session, FrameFacts& facts) {
    TevraCamera& camera = session.camera();
    if (const Status status = camera.startGrabbing(); status != TevraCamera::OK) {
        return session.failed("starting to grab", status);
    }
    // The number of the very frame whose format is shown (getFrameNumber
    // would fetch the next one).
    cv::Mat image;
    tevra::FrameInfo info;
    const Status status = tevra::grabFrame(camera, image, info);
    camera.stopGrabbing();
    facts.read = true;
    facts.frameNumber = "unavailable";
    if (status == TevraCamera::FRAME_UNCONVERTIBLE) {
        facts.pixelFormat = "other (neither Mono8 nor RGB8)";
    } else if (status != TevraCamera::OK) {
        return session.failed("fetching a frame for its pixel format", status);
    } else {
        facts.pixelFormat = pixelFormatName(image);
    }
    if (status == TevraCamera::OK) facts.frameNumber = std::to_string(info.frameId);
    return kExitSuccess;
}

std::string featureText(TevraCamera& camera, const char* name) {
    std::string value;
    return tevra::getFeature(camera, name, value) == TevraCamera::OK ? value : std::string();
}

std::string offeredText(const tevra::CameraFormats& formats) {
    if (formats.status != 0) return "unavailable (" + tevra::statusText(formats.status) + ")";
    std::string text;
    for (const unsigned code : formats.offered) text += (text.empty() ? "" : ", ") + tevra::pixelFormatCodeName(code);
    return text.empty() ? "none" : text;
}

std::string intText(TevraCamera& camera, const char* name) {
    std::int64_t value = 0;
    return tevra::getIntFeature(camera, name, value) == TevraCamera::OK ? std::to_string(value) : "unavailable";
}

// A number in JSON, or null for "unavailable".
nlohmann::json jsonInteger(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return nullptr;
    return std::stoll(text);
}

}  // namespace

int runInfo(const CameraTarget& target, bool json, bool withFrame) {
    CameraSession session;
    if (const int exitCode = session.open(target); exitCode != kExitSuccess) return exitCode;
    TevraCamera& camera = session.camera();
    tevra::CameraDescription described;
    if (tevra::describeCamera(camera, described) != TevraCamera::OK) {
        described.serial = camera.getSerialNumber();
        described.transport = "unknown";
    }

    tevra::CameraFormats formats;
    formats.status = tevra::readPixelFormats(camera, formats);
    const std::string triggerMode = featureText(camera, "TriggerMode");
    FrameFacts frame;
    frame.pixelFormat = frame.frameNumber = withFrame ? kNotReadTriggered : kNotReadUnasked;
    if (withFrame && triggerMode != "On") {
        if (const int exitCode = readFrameFacts(session, frame); exitCode != kExitSuccess) return exitCode;
    }
    const std::string width = intText(camera, "Width");
    const std::string height = intText(camera, "Height");
    const std::string cameraFormat =
        formats.status == 0 ? tevra::pixelFormatCodeName(formats.current) : offeredText(formats);
    const std::string exposure = exposureText(camera.getExposureTime());
    const std::string gain = gainText(camera.getGain());

    if (json) {
        nlohmann::json object = {{"serial", described.serial},       {"vendor", described.vendor},
                                 {"model", described.model},         {"userName", described.userName},
                                 {"transport", described.transport}, {"firmwareVersion", described.firmwareVersion},
                                 {"width", jsonInteger(width)},      {"height", jsonInteger(height)},
                                 {"pixelFormat", cameraFormat},      {"triggerMode", triggerMode},
                                 {"exposureTime", exposure},         {"gain", gain}};
        if (described.transport == "GigE") {
            object["address"] = described.address;
            object["macAddress"] = described.macAddress;
        }
        std::vector<std::string> offered;
        for (const unsigned code : formats.offered) offered.push_back(tevra::pixelFormatCodeName(code));
        object["pixelFormats"] = offered;
        // null unless --frame fetched one.
        object["frame"] = nullptr;
        if (frame.read) {
            object["frame"] = {{"pixelFormat", frame.pixelFormat}, {"number", jsonInteger(frame.frameNumber)}};
        }
        std::printf("%s\n", object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return kExitSuccess;
    }
    std::printf("serial:         %s\n", printable(described.serial).c_str());
    std::printf("transport:      %s\n", described.transport.c_str());
    std::printf("vendor:         %s\n", printable(described.vendor).c_str());
    std::printf("model:          %s\n", printable(described.model).c_str());
    std::printf("user name:      %s\n", printable(described.userName).c_str());
    if (described.transport == "GigE") {
        std::printf("address:        %s\n", printable(described.address).c_str());
        std::printf("MAC address:    %s\n", printable(described.macAddress).c_str());
    }
    std::printf("firmware:       %s\n", printable(described.firmwareVersion).c_str());
    std::printf("width:          %s\n", width.c_str());
    std::printf("height:         %s\n", height.c_str());
    std::printf("pixel format:   %s\n", frame.pixelFormat.c_str());
    std::printf("camera format:  %s\n", cameraFormat.c_str());
    std::printf("formats:        %s\n", offeredText(formats).c_str());
    std::printf("trigger mode:   %s\n", triggerMode.empty() ? "unavailable" : triggerMode.c_str());
    std::printf("exposure time:  %s\n", exposure.c_str());
    std::printf("gain:           %s\n", gain.c_str());
    std::printf("frame number:   %s\n", frame.frameNumber.c_str());
    return kExitSuccess;
}

}  // namespace tevracam
