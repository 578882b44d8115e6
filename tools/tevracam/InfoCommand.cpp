// tevracam info: what one camera reports through the interface.
//
// Width, height and frame number each fetch a frame, so the camera is switched
// to free-running and started for the length of the command; the pixel format
// is what a grabbed image carries. Exposure time and gain are read after
// grabbing stops; the interface reads 0 for a feature the camera lacks, shown
// as such (CameraSettings.h). The format the camera holds and the formats it
// offers are read first, through the host support's camera facts
// (tevrahost/CameraFacts.h).

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include <TevraCamera.h>
#include <tevrahost/CameraFacts.h>
#include <tevrahost/PixelFormatNames.h>
#include <tevrahost/StatusText.h>
#include <opencv2/core/mat.hpp>

#include "CameraSession.h"
#include "CameraSettings.h"
#include "Commands.h"
#include "ExitCode.h"
#include "Printable.h"

namespace tevracam {
namespace {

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
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t frameNumber = 0;
    std::string pixelFormat;
};

int readFrameFacts(CameraSession& session, FrameFacts& facts) {
    TevraCamera& camera = session.camera();
    if (const Status status = camera.getWidth(facts.width); status != TevraCamera::OK) {
        return session.failed("fetching a frame for its width", status);
    }
    if (const Status status = camera.getHeight(facts.height); status != TevraCamera::OK) {
        return session.failed("fetching a frame for its height", status);
    }
    if (const Status status = camera.getFrameNumber(facts.frameNumber); status != TevraCamera::OK) {
        return session.failed("fetching a frame for its frame number", status);
    }
    cv::Mat image;
    const Status status = camera.grabImage(image);
    if (status == TevraCamera::FRAME_UNCONVERTIBLE) {
        facts.pixelFormat = "other (neither Mono8 nor RGB8)";
    } else if (status != TevraCamera::OK) {
        return session.failed("fetching a frame for its pixel format", status);
    } else {
        facts.pixelFormat = pixelFormatName(image);
    }
    return kExitSuccess;
}

std::string offeredText(const tevra::CameraFormats& formats) {
    if (formats.status != 0) return "unavailable (" + tevra::statusText(formats.status) + ")";
    std::string text;
    for (const unsigned code : formats.offered) text += (text.empty() ? "" : ", ") + tevra::pixelFormatCodeName(code);
    return text.empty() ? "none" : text;
}

}  // namespace

int runInfo(const std::string& serial) {
    const tevra::CameraFormats formats = tevra::readCameraFormats(serial);
    CameraSession session;
    if (const int exitCode = session.open(serial); exitCode != kExitSuccess) return exitCode;
    TevraCamera& camera = session.camera();

    if (const Status status = camera.setTriggerMode(TevraCamera::TRIGGER_MODE_OFF); status != TevraCamera::OK) {
        return session.refused("trigger mode off (free-running)", status);
    }
    if (const Status status = camera.startGrabbing(); status != TevraCamera::OK) {
        return session.failed("starting to grab", status);
    }
    FrameFacts facts;
    const int exitCode = readFrameFacts(session, facts);
    camera.stopGrabbing();
    if (exitCode != kExitSuccess) return exitCode;

    std::printf("serial:         %s\n", printable(serial).c_str());
    std::printf("transport:      %s\n", formats.transport.c_str());
    std::printf("width:          %" PRIu64 "\n", facts.width);
    std::printf("height:         %" PRIu64 "\n", facts.height);
    std::printf("pixel format:   %s\n", facts.pixelFormat.c_str());
    std::printf("camera format:  %s\n", formats.status == 0 ? tevra::pixelFormatCodeName(formats.current).c_str()
                                                            : offeredText(formats).c_str());
    std::printf("formats:        %s\n", offeredText(formats).c_str());
    std::printf("exposure time:  %s\n", exposureText(camera.getExposureTime()).c_str());
    std::printf("gain:           %s\n", gainText(camera.getGain()).c_str());
    std::printf("frame number:   %" PRIu64 "\n", facts.frameNumber);
    return kExitSuccess;
}

}  // namespace tevracam
