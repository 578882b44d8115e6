#include "XServer.h"

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include "ToolRun.h"

// Last: Xlib defines macros (Status, None, Bool) that other headers use as names.
#include <X11/Xlib.h>

namespace tevratest {
namespace {

constexpr auto kServerStartTimeout = std::chrono::seconds(15);
constexpr int kStartAttempts = 3;

}  // namespace

XServer::XServer(int width, int height) {
    // A server that dies while starting (a busy machine, a display number
    // raced for) is started again.
    for (int attempt = 0; attempt < kStartAttempts && displayName.empty(); ++attempt) {
        if (start(width, height)) break;
        stop();
    }
}

bool XServer::start(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The server goes with the test, even when the test is killed.
    ChildOptions options;
    options.input = Input::Null;
    options.err = Output::Discard;
    options.endWithParent = true;
    // Xvfb writes the display number to descriptor 3, our pipe, once it
    // accepts connections, and then closes it. Not its stdout: a client's
    // socket would then take descriptor 1, and what Xvfb prints would go there.
    // -noreset: an X server resets when its last client leaves, and refuses a
    // client that connects meanwhile. The tests' clients come and go (our own
    // check below, the viewer's display check, each xdotool), so one would
    // sometimes find no display, the more often the busier the machine.
    const char* command = "exec Xvfb -displayfd 3 -screen 0 \"$0\" -nolisten tcp -noreset 3>&1 >/dev/null";
    if (!server.start({"sh", "-c", command, screen}, options)) {
        why = server.error();
        return false;
    }
    const std::string number = server.readLine(kServerStartTimeout);
    if (number.empty()) {
        why = "Xvfb did not start (is the Debian package xvfb installed?)";
        return false;
    }
    const std::string name = ":" + number;
    Display* connection = XOpenDisplay(name.c_str());
    if (connection == nullptr) {
        why = "Xvfb on " + name + " accepts no connection";
        return false;
    }
    XCloseDisplay(connection);
    displayName = name;
    return true;
}

void XServer::stop() { server.stop(SIGTERM, std::chrono::seconds(10)); }

XServer::~XServer() { stop(); }

ClientRun runClient(const std::string& display, const std::vector<std::string>& arguments) {
    ClientRun run;
    ChildOptions options;
    options.environment = {"DISPLAY=" + display};
    options.input = Input::Null;
    options.err = Output::Discard;
    ChildProcess client;
    if (arguments.empty() || !client.start(arguments, options)) return run;
    const int status = client.wait();
    if (!client.endedBySignal()) run.exitCode = status;
    run.out = client.output();
    return run;
}

unsigned long findWindow(const std::string& display, const std::string& title, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const ClientRun run = runClient(display, {"xdotool", "search", "--name", "^" + title + "$"});
        if (run.exitCode == 0 && !run.out.empty()) return std::strtoul(run.out.c_str(), nullptr, 10);
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool windowGeometry(const std::string& display, unsigned long window, WindowGeometry& geometry) {
    const ClientRun run = runClient(display, {"xdotool", "getwindowgeometry", "--shell", std::to_string(window)});
    if (run.exitCode != 0) return false;
    std::istringstream lines(run.out);
    std::string line;
    int found = 0;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X") geometry.x = value, ++found;
        if (name == "Y") geometry.y = value, ++found;
        if (name == "WIDTH") geometry.width = value, ++found;
        if (name == "HEIGHT") geometry.height = value, ++found;
    }
    return found == 4;
}

bool pressKey(const std::string& display, unsigned long window, const std::string& key) {
    const std::string id = std::to_string(window);
    return runClient(display, {"xdotool", "windowfocus", "--sync", id, "key", "--clearmodifiers", key}).exitCode == 0;
}

bool pressShifted(const std::string& display, unsigned long window, const std::string& key) {
    const std::string id = std::to_string(window);
    return runClient(display, {"xdotool", "windowfocus", "--sync", id, "keydown", "Shift_L", "sleep", "0.3", "key", key,
                               "keyup", "Shift_L"})
               .exitCode == 0;
}

cv::Mat screenshot(const std::string& display) {
    TempDir temp;
    const auto file = temp.path() / "screen.png";
    if (runClient(display, {"import", "-window", "root", file.string()}).exitCode != 0) return {};
    return cv::imread(file.string(), cv::IMREAD_COLOR);
}

bool closeWindow(const std::string& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(connection, window, False, NoEventMask, &event);
    XFlush(connection);
    XCloseDisplay(connection);
    return sent != 0;
}

}  // namespace tevratest
