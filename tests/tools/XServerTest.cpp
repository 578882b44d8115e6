// The viewer tests' own X server keeps its state when its last client leaves.
// An X server that resets then refuses the clients that connect meanwhile:
// the viewer's tests start and stop many (xdotool, import, the viewer's own
// display check), and were seen to find no display on a busy machine.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "XServer.h"

// Last: Xlib defines macros (Status, None, Bool) that other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tevratest {
namespace {

constexpr const char* kMarkName = "TEVRA_TEST_MARK";
constexpr int kRounds = 20;

// A property of the root window, left by a client that then goes. A reset
// makes a new root window and forgets every atom but the built-in ones.
bool leaveMark(const std::string& display, int round) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    const Atom mark = XInternAtom(connection, kMarkName, False);
    // Xlib takes 32-bit items as longs.
    const long value = round;
    XChangeProperty(connection, DefaultRootWindow(connection), mark, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}

// The round the mark holds, -1 when it is gone, -2 when no connection is had.
int readMark(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return -2;
    int round = -1;
    const Atom mark = XInternAtom(connection, kMarkName, True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (mark != 0 &&
        XGetWindowProperty(connection, DefaultRootWindow(connection), mark, 0, 1, False, XA_INTEGER, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
        round = static_cast<int>(*reinterpret_cast<long*>(data));
    }
    if (data != nullptr) XFree(data);
    XCloseDisplay(connection);
    return round;
}

TEST(TestXServer, KeepsItsStateWhenItsLastClientLeaves) {
    XServer server{64, 64};
    ASSERT_TRUE(server.running()) << server.failure();
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(leaveMark(server.display(), round)) << "round " << round;
        // Time for the server to see the client go, when it would reset.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(readMark(server.display()), round) << "round " << round << " (-1: reset, -2: refused)";
    }
}

}  // namespace
}  // namespace tevratest
