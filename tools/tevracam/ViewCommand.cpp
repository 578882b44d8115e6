// tevracam view: a window showing a camera's frames as they arrive, to aim,
// focus and set up a camera by eye.
//
// The window (OpenCV's highgui) lives on this thread, the camera on its own
// (ViewCamera), so keys are answered while a fetch waits, and while a lost
// camera is waited for (the overlay says so). Keys:
//   s       save the current frame, full size and depth, as a file
//   t       software trigger (in software-trigger mode: one frame)
//   + / -   exposure time up / down by a factor of kExposureFactor
//   g / G   gain up / down by kGainStep
//   q, Esc  quit; so does closing the window

#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <TevraCamera.h>
#include <opencv2/core.hpp>

#include "CameraReconnect.h"
#include "CameraSession.h"
#include "CameraSettings.h"
#include "Commands.h"
#include "DisplayProbe.h"
#include "ExitCode.h"
#include "FrameFile.h"
#include "Imaging.h"
#include "OutputDirectory.h"
#include "Printable.h"
#include "ViewCamera.h"
#include "ViewScreen.h"

namespace tevracam {
namespace {

// How long the window waits for a key per round: short enough for 60
// frames/s, long enough to leave the processor alone.
constexpr int kKeyWaitMilliseconds = 10;
constexpr int kEscapeKey = 27;
// X key symbols of the shift keys, which waitKeyEx reports as keys of their own.
constexpr int kShiftLeftKey = 0xffe1;
constexpr int kShiftRightKey = 0xffe2;
// OpenCV's Qt back end reports a letter typed with shift as the plain letter,
// after a separate shift key, and never reports a key's release. So the key
// right after a shift key, within this time, counts as shifted: G lowers the
// gain there as with the GTK back end, which reports 'G' itself.
constexpr auto kShiftHold = std::chrono::milliseconds(1000);

// The key of waitKeyEx as the character the user typed, or -1 for keys that
// stand for no character (shift itself, arrows).
class KeyReader {
public:
    int character(int key) {
        const auto now = std::chrono::steady_clock::now();
        if (key == kShiftLeftKey || key == kShiftRightKey) {
            shiftedUntil = now + kShiftHold;
            return -1;
        }
        if (key < 0) return -1;
        const bool shifted = now < shiftedUntil;
        shiftedUntil = {};  // a shift applies to one key: '+' typed as shift and '=' uses it up
        if (key > 0x7f) return -1;
        if (shifted && key >= 'a' && key <= 'z') return key - 'a' + 'A';
        return key;
    }

private:
    std::chrono::steady_clock::time_point shiftedUntil{};
};

volatile std::sig_atomic_t quitRequested = 0;

extern "C" void onViewInterrupt(int) { quitRequested = 1; }

std::string overlayRate(double framesPerSecond) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f fps", framesPerSecond);
    return text;
}

std::vector<std::string> overlayLines(const std::string& shownSerial, const ViewSnapshot& snapshot) {
    std::string first = shownSerial;
    if (!snapshot.frame.empty()) {
        first += "  " + std::to_string(snapshot.frame.cols) + "x" + std::to_string(snapshot.frame.rows) + " " +
                 imageKind(snapshot.frame) + "  " + overlayRate(snapshot.framesPerSecond);
    }
    std::vector<std::string> lines{
        first, "exposure " + exposureText(snapshot.exposureMicroseconds) + "  gain " + gainText(snapshot.gain)};
    if (!snapshot.message.empty()) lines.push_back(snapshot.message);
    lines.push_back("s save  t trigger  +/- exposure  g/G gain  q quit");
    return lines;
}

// "<serial>-view-<n>" with the first n that names no file yet, so a save
// never replaces an earlier one.
std::filesystem::path saveName(const std::filesystem::path& directory, const std::string& serial,
                               const std::string& extension) {
    for (std::uint64_t n = 1;; ++n) {
        auto file = directory / frameFileName(serial + "-view", n, extension);
        std::error_code error;
        if (!std::filesystem::exists(file, error)) return file;
    }
}

// Saves the current frame, full size and depth; what happened, also on stdout.
std::string saveFrame(const ViewOptions& options, const std::string& shownSerial, const cv::Mat& frame) {
    if (frame.empty()) {
        std::printf("%s: no frame to save yet\n", shownSerial.c_str());
        std::fflush(stdout);
        return "no frame to save yet";
    }
    const std::filesystem::path directory(options.outputDirectory);
    if (prepareOutputDirectory(directory) != kExitSuccess) return "cannot save: see the terminal";
    const auto file = saveName(directory, options.serial, fileExtension(options.encoding.format, frame.channels()));
    std::string why;
    if (!writeFrameFile(file, frame, options.encoding, why)) {
        std::fprintf(stderr, "tevracam: cannot write '%s': %s\n", file.string().c_str(), why.c_str());
        return "cannot save: " + why;
    }
    std::printf("%s: saved %s\n", shownSerial.c_str(), file.string().c_str());
    std::fflush(stdout);
    return "saved " + file.filename().string();
}

}  // namespace

int runView(const ViewOptions& options) {
    if (const std::string problem = displayProblem(); !problem.empty()) {
        std::fprintf(stderr,
                     "tevracam: error: view needs a display, and %s (grab writes frames to files without one)\n",
                     problem.c_str());
        return kExitNoDisplay;
    }
    CameraSession session;
    if (const int exitCode = session.open(options.serial); exitCode != kExitSuccess) return exitCode;
    if (const int exitCode = applySettings(session, options.camera); exitCode != kExitSuccess) return exitCode;
    TevraCamera& camera = session.camera();
    if (const Status status = camera.startGrabbing(); status != TevraCamera::OK) {
        return session.failed("starting to grab", status);
    }
    std::signal(SIGINT, onViewInterrupt);
    std::signal(SIGTERM, onViewInterrupt);

    const std::string shownSerial = printable(options.serial);
    const std::string title = "tevracam view " + shownSerial;
    std::string why;
    const ImagingFunctions* window = imaging(why);
    if (window == nullptr || !window->openWindow(title, why)) {
        std::fprintf(stderr, "tevracam: error: cannot open a window on display '%s': %s\n", std::getenv("DISPLAY"),
                     why.c_str());
        camera.stopGrabbing();
        return kExitNoDisplay;
    }
    const cv::Size box(options.windowWidth, options.windowHeight);
    ViewCamera viewCamera(session.sharedCamera(), options.serial, shownSerial, keptSettingsOf(options.camera),
                          options.camera.trigger);
    std::uint64_t shownFrame = ~std::uint64_t{0};
    std::string shownMessage;
    bool first = true;
    std::string savedMessage;
    KeyReader keys;
    for (;;) {
        ViewSnapshot snapshot = viewCamera.snapshot();
        if (!savedMessage.empty()) snapshot.message = savedMessage;
        if (first || snapshot.frameCount != shownFrame || snapshot.message != shownMessage) {
            cv::Mat shown = snapshot.frame.empty() ? cv::Mat(box.height / 2, box.width / 2, CV_8UC3, cv::Scalar::all(0))
                                                   : displayImage(snapshot.frame, fitScale(snapshot.frame.size(), box));
            drawOverlay(shown, overlayLines(shownSerial, snapshot));
            window->showImage(title, shown);
            shownFrame = snapshot.frameCount;
            shownMessage = snapshot.message;
            first = false;
        }
        const int key = keys.character(window->waitKey(kKeyWaitMilliseconds));
        if (quitRequested != 0 || !window->windowOpen(title) || key == 'q' || key == 'Q' || key == kEscapeKey) break;
        if (key < 0) continue;
        savedMessage.clear();
        switch (key) {
            case 's':
            case 'S': savedMessage = saveFrame(options, shownSerial, snapshot.frame); break;
            case 't':
            case 'T': viewCamera.request(ViewRequest::Trigger); break;
            case '+':
            case '=': viewCamera.request(ViewRequest::ExposureUp); break;
            case '-':
            case '_': viewCamera.request(ViewRequest::ExposureDown); break;
            case 'g': viewCamera.request(ViewRequest::GainUp); break;
            case 'G': viewCamera.request(ViewRequest::GainDown); break;
            default: break;
        }
    }
    viewCamera.stop();
    window->closeWindows();
    camera.stopGrabbing();
    return quitRequested != 0 ? kExitInterrupted : kExitSuccess;
}

}  // namespace tevracam
