#pragma once

// tevra-camsim --usb3: a camera model served as a USB3 Vision camera on a Unix
// socket, for the test libusb (camsim/libusb) that a host loads in
// place of the real one. Prints "ready" once the socket accepts connections;
// runs until SIGINT or SIGTERM, then removes the socket.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace camsim {
class CameraModel;
}

namespace camsim::usb3 {

struct Usb3Options {
    std::string socketPath;
    std::string descriptionPath;
    std::string seedPath;
    std::string serial;
    // Called with the loaded camera before "ready" (the I/O channel starts
    // here); false ends the program with status 1.
    std::function<bool(CameraModel&)> onLoaded;
    // The description's size its manifest announces instead of the file's.
    std::optional<std::uint64_t> manifestSize;
};

// The process exit status: 0 after a signal, 1 when the camera or the socket
// cannot be made.
int runUsb3Camera(const Usb3Options& options);

}  // namespace camsim::usb3
