#pragma once

// Simulated USB3 Vision cameras for the tests: tevra-camsim --usb3 processes,
// each on a socket of its own, reached through the test libusb that the test
// process loads in place of the real one (TestUsbStack.h). Each is a
// ChildProcess with the simulator's arguments and its "ready" line.

#include <chrono>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace tevratest {

std::string zooPath(const std::string& fileName);

class Usb3Simulator {
public:
    Usb3Simulator() = default;
    ~Usb3Simulator();  // ends the process
    Usb3Simulator(const Usb3Simulator&) = delete;
    Usb3Simulator& operator=(const Usb3Simulator&) = delete;

    // Starts `tevra-camsim --usb3` on a fresh socket and waits (up to 20 s)
    // for its "ready". An empty seed starts without one; `extraSeedLines`
    // follow the seed file's own.
    // `extraArguments` go to the program before the description (--io SOCKET).
    bool start(const std::string& description, const std::string& seed, const std::string& serial,
               const std::vector<std::string>& extraSeedLines = {},
               const std::vector<std::string>& extraArguments = {});
    // A zoo camera: tests/cameras/<name>.xml with its .seed.
    bool startZoo(const std::string& name, const std::string& serial,
                  const std::vector<std::string>& extraSeedLines = {},
                  const std::vector<std::string>& extraArguments = {});
    // Ends it (SIGTERM, then SIGKILL after 5 s) and reaps it.
    void stop();

    // The cable, through the simulator's admin connection.
    bool unplug();
    bool plug();
    // Every later control command answers after `delay`, announced by a
    // pending acknowledge.
    bool setResponseDelay(std::chrono::milliseconds delay);

    const std::string& socketPath() const { return path; }
    const std::string& error() const { return problem; }

private:
    bool admin(unsigned op, unsigned long long arg);

    ChildProcess process;
    std::string path;
    std::string directory;
    std::string problem;
};

// Makes the camera library's discovery see exactly these simulators (and
// nothing of a real USB stack): sets TEVRA_CAMSIM_SOCKETS.
void exposeSimulators(const std::vector<const Usb3Simulator*>& simulators);

}  // namespace tevratest
