#pragma once

// The GigE Vision front end: one camera on UDP port 3956 of a loopback
// address. GVCP: discovery (broadcast and unicast), READREG, WRITEREG,
// READMEM, WRITEMEM, PACKETRESEND, the control privilege with its heartbeat.
// GVSP: GvspSender.

#include "GvspSender.h"

#include <functional>
#include <string>

namespace camsim {
class CameraModel;
}

namespace camsim::gige {

struct GigEOptions {
    std::string address;          // dotted IPv4 address to answer on, e.g. 127.0.0.2
    std::string descriptionPath;  // GenICam file
    std::string seedPath;
    std::string serial;
    LossSettings loss;
    bool resend = true;              // false: resend requests are ignored
    std::uint16_t firstBlockId = 1;  // of each acquisition's first frame
    // Called with the loaded camera before "ready" (the I/O channel starts
    // here); false ends the program with status 1.
    std::function<bool(CameraModel&)> onLoaded;
    bool testPackets = true;  // false: asked for a test packet, it sends none
    // Nonzero: the stream goes out from this UDP port, and the stream source
    // port register reads 0, as a camera that does not report its port.
    std::uint16_t hiddenSourcePort = 0;
};

// Runs the camera until the process is ended; prints "ready" once it answers
// discovery. Returns the process's exit status when it cannot start.
int runGigECamera(const GigEOptions& options);

}  // namespace camsim::gige
