#pragma once

// An X server of the test's own (Xvfb) and the X clients the viewer tests
// drive it with: xdotool to find windows and press keys, ImageMagick's import
// for screenshots. Nothing of the caller's display is touched.

#include <chrono>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

#include "ChildProcess.h"

namespace tevratest {

class XServer {
public:
    // Starts Xvfb with one screen of `width` x `height` at 24 bits, on the
    // first free display number (Xvfb picks it: -displayfd).
    XServer(int width, int height);
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    bool running() const { return !displayName.empty(); }
    // ":N"
    const std::string& display() const { return displayName; }
    // Why it is not running.
    const std::string& failure() const { return why; }

private:
    bool start(int width, int height);
    void stop();

    ChildProcess server;
    std::string displayName;
    std::string why;
};

struct ClientRun {
    int exitCode = -1;
    std::string out;
};

// Runs an X client (found on PATH) on `display` and collects its stdout.
ClientRun runClient(const std::string& display, const std::vector<std::string>& arguments);

// The id of the window titled `title`, polled until `timeout`; 0 when none.
unsigned long findWindow(const std::string& display, const std::string& title, std::chrono::milliseconds timeout);

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

bool windowGeometry(const std::string& display, unsigned long window, WindowGeometry& geometry);

// Focuses `window` and types `key` (an X key name: "s", "q", "plus").
bool pressKey(const std::string& display, unsigned long window, const std::string& key);

// Holds shift, then types `key`, as a person does: OpenCV's Qt back end
// reports shift as a key of its own and the letter unshifted, so the pause
// lets the viewer see the shift before the letter.
bool pressShifted(const std::string& display, unsigned long window, const std::string& key);

// The whole screen, as an 8-bit BGR image; empty on failure.
cv::Mat screenshot(const std::string& display);

// Asks the window to close as a window manager does when its close button is
// clicked (a WM_DELETE_WINDOW message).
bool closeWindow(const std::string& display, unsigned long window);

}  // namespace tevratest
