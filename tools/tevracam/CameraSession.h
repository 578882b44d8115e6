#pragma once

// One opened camera for the length of a command. Opening names what failed and
// picks the exit code; the destructor stops grabbing and closes, so every exit
// path of a command leaves the camera free for the next program.

#include <memory>
#include <string>

#include <TevraCamera.h>

namespace tevracam {

// Which camera a command opens: by its serial (through discovery), or a GigE
// camera by its address (without discovery). Exactly one is set.
struct CameraTarget {
    std::string serial;
    std::string address;
};

class CameraSession {
public:
    CameraSession() = default;
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;
    ~CameraSession();

    // kExitSuccess, or the exit code after an error line on stderr.
    int open(const std::string& serial);
    int open(const CameraTarget& target);

    TevraCamera& camera() { return *cameraObject; }
    // The same object, for a ReconnectingCamera to share.
    std::shared_ptr<TevraCamera> sharedCamera() const { return cameraObject; }
    // The serial asked for, or the address the camera was opened at.
    const std::string& serial() const { return openedSerial; }

    // A refused setting: one error line on stderr, and the exit code to return.
    int refused(const std::string& what, Status status) const;
    // Any other failed operation, named by `what` ("fetching a frame").
    int failed(const std::string& what, Status status) const;

private:
    std::shared_ptr<TevraCamera> cameraObject;
    std::string openedSerial;
};

}  // namespace tevracam
