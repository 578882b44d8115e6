#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return text;
        }
    }
}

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
    int numberPipe[2];
    if (::pipe(numberPipe) != 0) {
        why = "pipe failed";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(numberPipe[1]);
    server = ::fork();
    if (server == 0) {
        // The server goes with the test, even when the test is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(numberPipe[0]);
        const int nullFd = ::open("/dev/null", O_RDWR);
        ::dup2(nullFd, STDIN_FILENO);
        ::dup2(nullFd, STDOUT_FILENO);
        ::dup2(nullFd, STDERR_FILENO);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(numberPipe[1]);
    if (server < 0) {
        ::close(numberPipe[0]);
        why = "fork failed";
        return false;
    }
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kServerStartTimeout;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{numberPipe[0], POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t got = ::read(numberPipe[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
        why = "Xvfb did not start (is the Debian package xvfb installed?)";
        return false;
    }
    const std::string name = ":" + number.substr(0, number.find('\n'));
    Display* connection = XOpenDisplay(name.c_str());
    if (connection == nullptr) {
        why = "Xvfb on " + name + " accepts no connection";
        return false;
    }
    XCloseDisplay(connection);
    displayName = name;
    return true;
}

void XServer::stop() {
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
    server = -1;
}

XServer::~XServer() { stop(); }

ClientRun runClient(const std::string& display, const std::vector<std::string>& arguments) {
    ClientRun run;
    int outPipe[2];
    if (arguments.empty() || ::pipe(outPipe) != 0) return run;
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(outPipe[0]);
        ::dup2(outPipe[1], STDOUT_FILENO);
        const int nullFd = ::open("/dev/null", O_RDWR);
        ::dup2(nullFd, STDIN_FILENO);
        ::dup2(nullFd, STDERR_FILENO);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    run.out = readAll(outPipe[0]);
    ::close(outPipe[0]);
    int waitStatus = 0;
    if (child > 0 && ::waitpid(child, &waitStatus, 0) == child && WIFEXITED(waitStatus)) {
        run.exitCode = WEXITSTATUS(waitStatus);
    }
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
