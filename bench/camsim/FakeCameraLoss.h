#pragma once

// Whole frames under packet loss on Aravis's own GigE Vision simulator
// (arv-fake-gv-camera-0.8 on 127.0.0.1, set to 100 frames per second), the
// library's grab loop beside an ArvStream client of Aravis alone (aravissrc's
// default 50 buffers, Aravis's stream defaults; this camera offers no packet
// resend, so Aravis streams without it), in the same run:
// an iptables rule on lo drops 1 % of the stream's data packets at random
// (UDP datagrams of 1000 bytes or more; the kernel here has no netem), with
// lo's MTU at 1500 bytes. Runs of 2 s each, the two clients interleaved.

#include <vector>

namespace benchloss {

struct SideBySide {
    bool ran = false;
    std::vector<double> library;  // whole frames per run
    std::vector<double> aravis;
    std::vector<double> librarySeen;  // frames the library was given, whole or refused
    std::vector<double> aravisSeen;   // frames Aravis alone was given, whole or not
};

// `rounds` interleaved runs of each client at `probability` (e.g. "0.01").
SideBySide fakeCameraUnderLoss(int rounds, const char* probability);

}  // namespace benchloss
