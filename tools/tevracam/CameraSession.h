#pragma once

// One opened camera for the length of a command. Opening names what failed and
// picks the exit code; the destructor stops grabbing, writes back what the
// command changed (remember) unless told to keep it, and closes, so every exit
// path of a command leaves the camera free, and as it was, for the next
// program.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <TevraCamera.h>
#include <tevrahost/SettingsFile.h>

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

    // Reads the features' values now, each the first time it is named (those
    // the camera lacks are skipped), to be written back at the end: in this
    // order, what is refused tried once more (tevrahost/SettingsFile.h), so
    // name a value before its auto feature (ExposureTime, ExposureAuto).
    void remember(std::initializer_list<const char*> names);
    // What the command changed stays on the camera.
    void keepChanges() { keep = true; }

    // A refused setting: one error line on stderr, and the exit code to return.
    int refused(const std::string& what, Status status) const;
    // Any other failed operation, named by `what` ("fetching a frame").
    int failed(const std::string& what, Status status) const;
    // A feature write refused through the extension, for `option`: its
    // sentence (lastRefusal) names the value and what the camera allows.
    int refusedFeature(const std::string& option) const;

private:
    std::shared_ptr<TevraCamera> cameraObject;
    std::string openedSerial;
    std::vector<tevra::SavedSetting> remembered;
    bool keep = false;
};

}  // namespace tevracam
