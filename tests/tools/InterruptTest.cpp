// Ctrl-C (SIGINT) and SIGTERM end tevracam in every state, also when the
// shell that started it ignores SIGINT for its background jobs (the tool
// then inherits the ignored disposition), and whatever camera call it is in.
// Each case says how tevracam must end.

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ToolRun.h"

namespace tevratest {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The caught-signal mask of /proc/PID/status has signal `number`: the
// tool's handler is in place.
bool catches(pid_t pid, int number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (number - 1)) & 1u;
    }
    return false;
}

bool waitUntilCaught(const ToolProcess& tool, int number) {
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (catches(tool.pid(), number)) return true;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
}

// SIGINT ignored in this process while the tool is started, as a shell
// does for a background job; restored afterwards.
class IgnoredWhileStarting {
public:
    explicit IgnoredWhileStarting(bool ignore) : active(ignore) {
        if (active) previous = ::signal(SIGINT, SIG_IGN);
    }
    ~IgnoredWhileStarting() {
        if (active) ::signal(SIGINT, previous);
    }
    IgnoredWhileStarting(const IgnoredWhileStarting&) = delete;
    IgnoredWhileStarting& operator=(const IgnoredWhileStarting&) = delete;

private:
    bool active;
    sighandler_t previous = SIG_DFL;
};

struct InfoCase {
    const char* label;
    int signalNumber;
    bool ignoredByParent;
    int exitCode;  // how the tool must end
};

// info --frame on a camera that gives a frame every 1000 s: the tool waits on
// the camera library for its frame when the signal comes (or is still opening).
TEST(TevracamInterrupt, InfoWaitingForTheCameraEndsAtTheSignal) {
    const InfoCase cases[] = {
        {"SIGINT: ends as interrupted", SIGINT, false, 130},
        {"SIGINT inherited as ignored: still ends as interrupted", SIGINT, true, 130},
        {"SIGTERM: ends as terminated", SIGTERM, false, 143},
    };
    for (const InfoCase& c : cases) {
        std::unique_ptr<ToolProcess> info;
        {
            IgnoredWhileStarting ignored(c.ignoredByParent);
            info = std::make_unique<ToolProcess>(
                std::vector<std::string>{"--simulate", "gige:SLOW:64x64:0.001", "info", "--frame", "--serial", "SLOW"});
        }
        ASSERT_TRUE(waitUntilCaught(*info, c.signalNumber)) << c.label << ": no handler in place\n" << info->err();
        info->sendSignal(c.signalNumber);
        EXPECT_EQ(info->waitFor(seconds(10)), c.exitCode) << c.label << "\n" << info->err();
    }
}

// SIGTERM in grab's loop ends the run as a Ctrl-C does: the frames fetched
// are written, the summary says interrupted, no temporary file is left.
TEST(TevracamInterrupt, GrabEndsAtSigtermAsAtCtrlC) {
    TempDir temp;
    ToolProcess grab({"--simulate", "usb3:TINY:16x8:0", "grab", "--serial", "TINY", "--count", "100000000", "--out",
                      temp.path().string(), "--file-format", "pgm"});
    const auto deadline = std::chrono::steady_clock::now() + seconds(20);
    while (fileNames(temp.path()).size() < 5 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_GE(fileNames(temp.path()).size(), 5u) << grab.err();
    grab.sendSignal(SIGTERM);
    EXPECT_EQ(grab.waitFor(seconds(10)), 130) << grab.err();
    EXPECT_NE(grab.out().find("(interrupted)"), std::string::npos) << grab.out();
    for (const std::string& name : fileNames(temp.path())) EXPECT_NE(name.front(), '.') << name;
}

}  // namespace
}  // namespace tevratest
