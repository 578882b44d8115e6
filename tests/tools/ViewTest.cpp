// tevracam view on an X server of the test's own (Xvfb): the window shows
// the simulated pattern scaled to fit with an overlay, and the keys do what
// the help says. Screens are read back with ImageMagick's import, keys typed
// with xdotool.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "ExitCode.h"
#include "Pattern.h"
#include "ToolRun.h"
#include "XServer.h"

namespace tevratest {
namespace {

// The exit codes as the tool defines them; its --help lists them.
using namespace tevracam;

using std::chrono::milliseconds;
using std::chrono::seconds;

// A camera larger than the window's default 1024x768 box: shown at
// 768 / 2048 = 0.375, 918x768.
constexpr const char* kCamera = "gige:VIEW1:2448x2048:30";
constexpr const char* kTitle = "tevracam view VIEW1";
// A sanitized viewer on a loaded machine can take a while to map its window.
constexpr std::chrono::seconds kWindowWait{60};
constexpr double kScale = 0.375;
constexpr int kShownWidth = 918;
constexpr int kShownHeight = 768;

// Presses `key` until the viewer's stdout shows `answer`: a window that has
// just appeared may not take keys yet, and a frame may not have arrived.
bool pressUntil(const std::string& display, unsigned long window, const std::string& key, const ToolProcess& view,
                const std::string& answer, int attempts = 60) {
    // A window not yet mapped refuses the focus: that attempt just fails.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const bool pressed = pressKey(display, window, key);
        if (view.waitForOutput(answer, milliseconds(pressed ? 250 : 100))) return true;
    }
    return false;
}

// Xvfb, a scratch directory as the viewer's working directory, and the
// environment that points the viewer at both.
class TevracamView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << server.failure();
        std::filesystem::create_directory(scratch.path() / "runtime");
        std::filesystem::permissions(scratch.path() / "runtime", std::filesystem::perms::owner_all);
    }

    std::vector<EnvSetting> environment() const {
        return {{"DISPLAY", server.display()},
                {"XDG_RUNTIME_DIR", (scratch.path() / "runtime").string()},
                // Sanitized builds: the window system's own leaks are not the tool's.
                {"LSAN_OPTIONS", std::string("suppressions=") + TEVRACAM_LSAN_SUPPRESSIONS + ":print_suppressions=0"}};
    }

    std::unique_ptr<ToolProcess> startView(std::vector<std::string> extra) {
        std::vector<std::string> arguments{"--simulate", kCamera, "view", "--serial", "VIEW1", "--format", "rgb8"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return std::make_unique<ToolProcess>(arguments, environment(), scratch.path());
    }

    XServer server{1280, 1024};
    TempDir scratch;
};

// The colour of the scaled pattern at window pixel (u, v), when the pixels
// it averages do not straddle one of the pattern's wrap-around lines.
bool expectedShown(int u, int v, cv::Vec3b& colour) {
    const double x = (u + 0.5) / kScale - 0.5;
    const double y = (v + 0.5) / kScale - 0.5;
    const auto awayFromWrap = [](double value) {
        const double phase = value - 256.0 * static_cast<int>(value / 256.0);
        return phase > 4 && phase < 251;
    };
    if (!awayFromWrap(x) || !awayFromWrap(y) || !awayFromWrap(x + y)) return false;
    const auto wrapped = [](double value) { return static_cast<int>(value + 0.5) % 256; };
    colour = cv::Vec3b(static_cast<std::uint8_t>(wrapped(x + y)), static_cast<std::uint8_t>(wrapped(y)),
                       static_cast<std::uint8_t>(wrapped(x)));
    return true;
}

// Unset, or naming no X server: a clear line and 2, not the window system's
// abort.
TEST(TevracamViewWithoutDisplay, SaysSoAndExitsTwo) {
    const std::vector<std::pair<EnvSetting, const char*>> cases{
        {{"DISPLAY", "", true}, "DISPLAY is not set"},
        {{"DISPLAY", ":9999"}, "the X display ':9999' cannot be reached"}};
    for (const auto& [display, needle] : cases) {
        const ToolRun run = runTool({"--simulate", kCamera, "view", "--serial", "VIEW1"}, {display});
        EXPECT_EQ(run.exitCode, kExitNoDisplay) << run.err;
        EXPECT_NE(run.err.find(needle), std::string::npos) << run.err;
    }
}

// One run through the main job: the window appears at the fitted size, shows
// the pattern and the overlay, the keys change the settings and save a file,
// q quits with 0.
TEST_F(TevracamView, ShowsThePatternScaledWithAnOverlayAndAnswersTheKeys) {
    auto view = startView({});
    const unsigned long window = findWindow(server.display(), kTitle, kWindowWait);
    ASSERT_NE(window, 0u) << describe(*view);
    // The first frame is up once s can save it; the window then takes the
    // frame's fitted size (before, it shows a smaller blank picture).
    ASSERT_TRUE(pressUntil(server.display(), window, "s", *view, "VIEW1: saved ")) << describe(*view);
    WindowGeometry geometry;
    const auto deadline = std::chrono::steady_clock::now() + seconds(5);
    while (windowGeometry(server.display(), window, geometry) && geometry.width != kShownWidth &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_EQ(geometry.width, kShownWidth);
    EXPECT_EQ(geometry.height, kShownHeight);
    std::this_thread::sleep_for(milliseconds(300));  // for the X server to paint the resized window

    const cv::Mat screen = screenshot(server.display());
    ASSERT_FALSE(screen.empty()) << "import -window root failed";
    ASSERT_LE(geometry.x + kShownWidth, screen.cols);
    ASSERT_LE(geometry.y + kShownHeight, screen.rows);
    const cv::Mat shown = screen(cv::Rect(geometry.x, geometry.y, kShownWidth, kShownHeight));
    if (const char* keep = std::getenv("TEVRACAM_VIEW_SCREENSHOT")) cv::imwrite(keep, shown);

    // Below the overlay: the pattern, scaled by 0.375.
    int checked = 0;
    int wrong = 0;
    std::string firstWrong;
    for (int v = 160; v < kShownHeight; v += 7) {
        for (int u = 0; u < kShownWidth; u += 11) {
            cv::Vec3b expected;
            if (!expectedShown(u, v, expected)) continue;
            ++checked;
            const cv::Vec3b got = shown.at<cv::Vec3b>(v, u);
            if (cv::norm(cv::Vec3i(got) - cv::Vec3i(expected), cv::NORM_INF) > 3) {
                if (wrong++ == 0) {
                    firstWrong = "(" + std::to_string(u) + "," + std::to_string(v) + ")";
                }
            }
        }
    }
    EXPECT_GT(checked, 2000);
    EXPECT_EQ(wrong, 0) << "first at window pixel " << firstWrong;
    // The overlay: white text in the top-left corner, where the pattern is
    // never white (its green is the row, below 60 / 0.375 = 160 there).
    const cv::Mat corner = shown(cv::Rect(0, 0, 300, 60));
    cv::Mat white;
    cv::inRange(corner, cv::Scalar(250, 250, 250), cv::Scalar(255, 255, 255), white);
    EXPECT_GT(cv::countNonZero(white), 200);

    // The saved frame is the camera's, full size.
    const std::string saved = "VIEW1-view-000001.png";
    const cv::Mat frame = cv::imread((scratch.path() / saved).string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(frame.empty()) << saved << "\n" << describe(*view);
    EXPECT_EQ(frame.cols, 2448);
    EXPECT_EQ(frame.rows, 2048);
    ASSERT_EQ(frame.type(), CV_8UC3);
    EXPECT_EQ(patternMismatch(frame), "");

    // Exposure by a factor of 1.25, gain by 1, as the camera reports them.
    const std::vector<std::pair<const char*, const char*>> keys{{"plus", "VIEW1: exposure now 12500 us"},
                                                                {"minus", "VIEW1: exposure now 10000 us"},
                                                                {"g", "VIEW1: gain now 1\n"},
                                                                {"G", "VIEW1: gain now 0 (or unavailable)"},
                                                                {"t", "VIEW1: software trigger"}};
    for (const auto& [key, line] : keys) {
        const bool shifted = std::string(key) == "G";
        ASSERT_TRUE(shifted ? pressShifted(server.display(), window, "g") : pressKey(server.display(), window, key))
            << key;
        EXPECT_TRUE(view->waitForOutput(line, seconds(5))) << key << "\n" << describe(*view);
    }

    ASSERT_TRUE(pressKey(server.display(), window, "q"));
    EXPECT_EQ(view->waitFor(seconds(10)), kExitSuccess) << describe(*view);
}

TEST_F(TevracamView, ClosingTheWindowQuitsWithZero) {
    auto view = startView({});
    const unsigned long window = findWindow(server.display(), kTitle, kWindowWait);
    ASSERT_NE(window, 0u) << describe(*view);
    // Once a key is answered, the window is fully set up.
    ASSERT_TRUE(pressUntil(server.display(), window, "s", *view, "VIEW1: saved ")) << describe(*view);
    ASSERT_TRUE(closeWindow(server.display(), window));
    EXPECT_EQ(view->waitFor(seconds(10)), kExitSuccess) << describe(*view);
}

// Software-triggered, nothing arrives until t is pressed.
TEST_F(TevracamView, SoftwareTriggerShowsAFrameOnlyOnT) {
    auto view = startView({"--trigger", "software", "--file-format", "pgm"});
    const unsigned long window = findWindow(server.display(), kTitle, kWindowWait);
    ASSERT_NE(window, 0u) << describe(*view);
    ASSERT_TRUE(pressUntil(server.display(), window, "s", *view, "VIEW1: no frame to save yet")) << describe(*view);
    // The frame is shown once the camera thread has it; s until then says so.
    // A key press can be lost on a loaded X server, so t is pressed again
    // when a few seconds pass without a frame.
    bool saved = false;
    for (int trigger = 0; trigger < 5 && !saved; ++trigger) {
        ASSERT_TRUE(pressKey(server.display(), window, "t"));
        saved = pressUntil(server.display(), window, "s", *view, "VIEW1: saved ", 16);
    }
    ASSERT_TRUE(saved) << describe(*view);
    const cv::Mat frame = cv::imread((scratch.path() / "VIEW1-view-000001.ppm").string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(frame.empty()) << describe(*view);
    EXPECT_EQ(patternMismatch(frame), "");
    ASSERT_TRUE(pressKey(server.display(), window, "q"));
    EXPECT_EQ(view->waitFor(seconds(10)), kExitSuccess) << describe(*view);
}

}  // namespace
}  // namespace tevratest
