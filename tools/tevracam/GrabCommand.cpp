// tevracam grab: configure a camera, grab N frames, write them as PNG files.
//
// Order matters: the output directory is checked before the camera is touched,
// and every setting is applied before grabbing starts, because the pixel
// format is locked while a camera grabs. A frame that does not arrive or
// cannot be written is counted and the run goes on; only a run in which every
// frame failed ends with kExitAllFramesFailed.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <TevraCamera.h>

#include "CameraSession.h"
#include "Commands.h"
#include "ExitCode.h"
#include "OutputDirectory.h"
#include "Printable.h"
#include "ProgressBar.h"
#include "StatusText.h"

namespace tevracam {
namespace {

// Selectors of the interface's setters.
constexpr int kPixelFormatMono8 = 0;
constexpr int kPixelFormatRgb8 = 1;
constexpr int kTriggerModeOff = 0;
constexpr int kTriggerModeOn = 1;
constexpr int kTriggerSourceSoftware = 0;

volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void requestInterrupt(int) { interruptRequested = 1; }

// Ctrl-C ends the run after the current frame, so the camera is stopped and
// closed and the summary still printed. A second Ctrl-C kills as usual.
void catchInterrupt() {
    struct sigaction action {};
    action.sa_handler = requestInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

const char* formatName(PixelFormat format) { return format == PixelFormat::Mono8 ? "mono8" : "rgb8"; }

int expectedChannels(PixelFormat format) { return format == PixelFormat::Mono8 ? 1 : 3; }

// "%g" text of a setting's value, as the user would have typed it.
std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The pixel format setter reports no refusal; the first frame's channel count
// tells whether it was applied.
int applySettings(CameraSession& session, const GrabOptions& options) {
    TevraCamera& camera = session.camera();
    camera.setPixelFormat(options.format == PixelFormat::Mono8 ? kPixelFormatMono8 : kPixelFormatRgb8);
    if (options.trigger == TriggerChoice::Software) {
        if (const Status status = camera.setTriggerMode(kTriggerModeOn); status != TevraCamera::OK) {
            return session.refused("trigger mode on", status);
        }
        if (const Status status = camera.setTriggerSource(kTriggerSourceSoftware); status != TevraCamera::OK) {
            return session.refused("trigger source software", status);
        }
    } else if (const Status status = camera.setTriggerMode(kTriggerModeOff); status != TevraCamera::OK) {
        return session.refused("trigger mode off (free-running)", status);
    }
    if (options.exposureMicroseconds) {
        const float value = *options.exposureMicroseconds;
        if (const Status status = camera.setExposureTime(value); status != TevraCamera::OK) {
            return session.refused("exposure time " + numberText(static_cast<double>(value)) + " us", status);
        }
    }
    if (options.gain) {
        const float value = *options.gain;
        if (const Status status = camera.setGain(value); status != TevraCamera::OK) {
            return session.refused("gain " + numberText(static_cast<double>(value)), status);
        }
    }
    if (options.triggerDelayMilliseconds) {
        const int value = *options.triggerDelayMilliseconds;
        if (const Status status = camera.setTriggerDelay(value); status != TevraCamera::OK) {
            return session.refused("trigger delay " + std::to_string(value) + " ms", status);
        }
    }
    return kExitSuccess;
}

// OpenCV reports some write failures by exception, others by return value.
bool writePng(const std::filesystem::path& file, const cv::Mat& image, std::string& why) {
    try {
        if (cv::imwrite(file.string(), image)) return true;
        why = "the PNG encoder refused it";
    } catch (const cv::Exception& error) {
        why = error.what();
    }
    return false;
}

// The settings read back through the interface, so that what the camera took
// is shown rather than what was asked for.
void printSettings(TevraCamera& camera, const std::string& shownSerial, const GrabOptions& options) {
    std::printf("%s: %s, trigger %s, exposure %g us, gain %g\n", shownSerial.c_str(), formatName(options.format),
                options.trigger == TriggerChoice::Software ? "software" : "free-running",
                static_cast<double>(camera.getExposureTime()), static_cast<double>(camera.getGain()));
}

// The interface tells a frame's number only by fetching another frame, so the
// line gives the frame's place in the run.
void printFrame(unsigned frame, const cv::Mat& image, double milliseconds, const std::filesystem::path& file) {
    std::printf("  frame %u: %dx%d %s, %.2f ms, %s\n", frame, image.cols, image.rows,
                image.channels() == 1 ? "mono8" : "rgb8", milliseconds, file.filename().string().c_str());
}

struct RunCounts {
    unsigned written = 0;
    unsigned failed = 0;
};

}  // namespace

int runGrab(const GrabOptions& options) {
    const std::filesystem::path directory(options.outputDirectory);
    if (const int exitCode = prepareOutputDirectory(directory); exitCode != kExitSuccess) return exitCode;

    CameraSession session;
    if (const int exitCode = session.open(options.serial); exitCode != kExitSuccess) return exitCode;
    if (const int exitCode = applySettings(session, options); exitCode != kExitSuccess) return exitCode;
    TevraCamera& camera = session.camera();
    if (const Status status = camera.startGrabbing(); status != TevraCamera::OK) {
        return session.failed("starting to grab", status);
    }

    catchInterrupt();
    const std::string shownSerial = printable(options.serial);
    if (options.verbose) printSettings(camera, shownSerial, options);
    ProgressBar progress(options.count);
    RunCounts counts;
    cv::Mat image;
    const auto started = std::chrono::steady_clock::now();
    for (unsigned frame = 1; frame <= options.count && interruptRequested == 0; ++frame) {
        const auto frameStarted = std::chrono::steady_clock::now();
        const Status status = options.trigger == TriggerChoice::Software ? camera.triggerGrabImage(image)
                                                                         : camera.grabImage(image);
        if (status != TevraCamera::OK) {
            ++counts.failed;
            progress.clear();
            std::fprintf(stderr, "tevracam: frame %u of %s: no image: %s\n", frame, shownSerial.c_str(),
                         statusText(status).c_str());
        } else if (image.channels() != expectedChannels(options.format)) {
            progress.clear();
            std::fprintf(stderr,
                         "tevracam: error: camera %s refused pixel format %s: it delivers %d-channel frames\n",
                         shownSerial.c_str(), formatName(options.format), image.channels());
            return kExitCameraFailed;
        } else {
            const auto file = directory / frameFileName(options.serial, frame);
            std::string why;
            const double milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStarted).count();
            if (writePng(file, image, why)) {
                ++counts.written;
                if (options.verbose) {
                    progress.clear();
                    printFrame(frame, image, milliseconds, file);
                }
            } else {
                ++counts.failed;
                progress.clear();
                std::fprintf(stderr, "tevracam: frame %u of %s: cannot write '%s': %s\n", frame,
                             shownSerial.c_str(), file.string().c_str(), why.c_str());
            }
        }
        progress.update(frame, counts.failed);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    progress.clear();
    camera.stopGrabbing();

    const double framesPerSecond = seconds > 0 ? counts.written / seconds : 0.0;
    const std::string where = std::filesystem::absolute(directory).lexically_normal().string();
    std::printf("%s: %u frames written, %u failed, %.1f frames/s, in %s%s\n", shownSerial.c_str(), counts.written,
                counts.failed, framesPerSecond, where.c_str(), interruptRequested != 0 ? " (interrupted)" : "");
    std::fflush(stdout);

    if (interruptRequested != 0) return kExitInterrupted;
    if (counts.written == 0) {
        std::fprintf(stderr, "tevracam: error: camera %s: not one of %u frames was written\n", shownSerial.c_str(),
                     counts.failed);
        return kExitAllFramesFailed;
    }
    return kExitSuccess;
}

}  // namespace tevracam
