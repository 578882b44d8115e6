// tevracam settings: save every readable and writable feature to a file and
// load it back, or keep the settings in one of the camera's own user sets.
// The work is the host support's (tevrahost/SettingsFile.h), shared with the
// other hosts.

#include <cstdio>
#include <string>
#include <vector>

#include <tevrahost/SettingsFile.h>

#include "CameraSession.h"
#include "Commands.h"
#include "ExitCode.h"
#include "Printable.h"

namespace tevracam {

int runSettingsSave(const CameraTarget& target, const std::string& path) {
    CameraSession session;
    if (const int exitCode = session.open(target); exitCode != kExitSuccess) return exitCode;
    std::string error;
    if (!tevra::saveSettingsFile(session.camera(), path, error)) {
        std::fprintf(stderr, "tevracam: error: camera %s: %s\n", printable(session.serial()).c_str(),
                     printable(error).c_str());
        return kExitOutputFailed;
    }
    return kExitSuccess;
}

int runSettingsLoad(const CameraTarget& target, const std::string& path) {
    CameraSession session;
    if (const int exitCode = session.open(target); exitCode != kExitSuccess) return exitCode;
    std::string error;
    std::vector<tevra::RefusedSetting> refused;
    if (!tevra::loadSettingsFile(session.camera(), path, refused, error)) {
        std::fprintf(stderr, "tevracam: error: %s\n", printable(error).c_str());
        return kExitOutputFailed;
    }
    for (const tevra::RefusedSetting& setting : refused) {
        std::fprintf(stderr, "tevracam: refused: %s\n", printable(setting.reason).c_str());
    }
    if (!refused.empty()) {
        std::fprintf(stderr, "tevracam: error: camera %s refused %zu of the settings in %s\n",
                     printable(session.serial()).c_str(), refused.size(), printable(path).c_str());
        return kExitSettingsRefused;
    }
    return kExitSuccess;
}

int runUserSet(const CameraTarget& target, bool save, unsigned number) {
    CameraSession session;
    if (const int exitCode = session.open(target); exitCode != kExitSuccess) return exitCode;
    std::string error;
    const Status status = save ? tevra::saveUserSet(session.camera(), number, error)
                               : tevra::loadUserSet(session.camera(), number, error);
    if (status != TevraCamera::OK) {
        std::fprintf(stderr, "tevracam: error: camera %s: user set %u: %s\n", printable(session.serial()).c_str(),
                     number, printable(error).c_str());
        return kExitCameraFailed;
    }
    return kExitSuccess;
}

}  // namespace tevracam
