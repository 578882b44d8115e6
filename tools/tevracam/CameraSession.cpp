#include "CameraSession.h"

#include <TevraCameraExtensions.h>
#include <tevrahost/StatusText.h>
#include <cstdio>

#include "ExitCode.h"
#include "Printable.h"
#include "TevraCameraExtensions.h"

namespace tevracam {
namespace {

const char* openFailureText(tevra::OpenFailure cause) {
    switch (cause) {
        case tevra::OpenFailure::NotReachable: return "it does not answer (not reachable)";
        case tevra::OpenFailure::HeldElsewhere: return "another program or host holds it";
        case tevra::OpenFailure::RefusedByCamera: return "the camera refused";
        case tevra::OpenFailure::BrokenDescription:
            return "its GenICam description is broken (the log line above names the feature)";
        case tevra::OpenFailure::AlreadyOpen:
        case tevra::OpenFailure::None: break;
    }
    return "the camera library refused";
}

}  // namespace

CameraSession::~CameraSession() {
    if (!cameraObject) return;
    if (!keep && !remembered.empty()) {
        cameraObject->stopGrabbing();  // the pixel format and the region are locked while grabbing
        for (const tevra::RefusedSetting& refused : tevra::applySettings(*cameraObject, remembered)) {
            std::fprintf(stderr, "tevracam: warning: camera %s: putting back %s: %s\n", printable(openedSerial).c_str(),
                         printable(refused.name).c_str(), printable(refused.reason).c_str());
        }
    }
    const Status status = cameraObject->close();
    if (status != TevraCamera::OK) {
        std::fprintf(stderr, "tevracam: warning: closing camera %s failed: %s\n", printable(openedSerial).c_str(),
                     tevra::statusText(status).c_str());
    }
}

int CameraSession::open(const std::string& serial) {
    auto created = TevraCamera::createInstance(HaiKang);
    if (!created) {
        std::fprintf(stderr, "tevracam: error: the camera library offers no HaiKang back end\n");
        return kExitCameraFailed;
    }
    const Status status = created->open(serial.c_str());
    switch (status) {
        case TevraCamera::OK:
            cameraObject = std::move(created);
            openedSerial = serial;
            return kExitSuccess;
        case TevraCamera::NO_DEVICE:
            std::fprintf(stderr, "tevracam: error: no camera with serial '%s': no camera found at all\n",
                         printable(serial).c_str());
            return kExitNotFound;
        case TevraCamera::NOT_FOUND:
            std::fprintf(stderr,
                         "tevracam: error: no camera with serial '%s' (tevracam list shows the attached ones)\n",
                         printable(serial).c_str());
            return kExitNotFound;
        default:
            std::fprintf(stderr, "tevracam: error: camera %s could not be opened: %s: %s\n", printable(serial).c_str(),
                         openFailureText(tevra::lastOpenFailure(*created)), tevra::statusText(status).c_str());
            return kExitCameraFailed;
    }
}

int CameraSession::open(const CameraTarget& target) {
    if (target.address.empty()) return open(target.serial);
    auto created = TevraCamera::createInstance(HaiKang);
    if (!created) {
        std::fprintf(stderr, "tevracam: error: the camera library offers no HaiKang back end\n");
        return kExitCameraFailed;
    }
    const Status status = tevra::openAddress(*created, target.address.c_str());
    if (status == TevraCamera::OK) {
        cameraObject = std::move(created);
        openedSerial = target.address;
        return kExitSuccess;
    }
    std::fprintf(stderr, "tevracam: error: %s\n", printable(tevra::lastRefusal(*created)).c_str());
    return status == TevraCamera::NOT_FOUND ? kExitNotFound : kExitCameraFailed;
}

void CameraSession::remember(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        bool known = false;
        for (const tevra::SavedSetting& setting : remembered) known = known || setting.name == name;
        std::string value;
        if (!known && tevra::getFeature(*cameraObject, name, value) == TevraCamera::OK) {
            remembered.push_back({name, value});
        }
    }
}

int CameraSession::refusedFeature(const std::string& option) const {
    std::fprintf(stderr, "tevracam: error: camera %s: %s: %s\n", printable(openedSerial).c_str(), option.c_str(),
                 printable(tevra::lastRefusal(*cameraObject)).c_str());
    return kExitCameraFailed;
}

int CameraSession::refused(const std::string& what, Status status) const {
    std::fprintf(stderr, "tevracam: error: camera %s refused %s: %s\n", printable(openedSerial).c_str(), what.c_str(),
                 tevra::statusText(status).c_str());
    return kExitCameraFailed;
}

int CameraSession::failed(const std::string& what, Status status) const {
    std::fprintf(stderr, "tevracam: error: camera %s: %s failed: %s\n", printable(openedSerial).c_str(), what.c_str(),
                 tevra::statusText(status).c_str());
    return kExitCameraFailed;
}

}  // namespace tevracam
