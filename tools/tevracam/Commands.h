#pragma once

// The commands of tevracam. Each returns the process exit code (ExitCode.h)
// and prints its own error lines.

#include <cstdint>
#include <string>
#include <vector>

#include "CameraSession.h"
#include "CameraSettings.h"
#include "FrameFile.h"

namespace tevracam {

// What the frame files of a run are numbered by: their place in the run
// (1 to --count), or the camera's frame id.
enum class NameBy { Index, Id };

struct GrabOptions {
    std::string serial;
    std::uint64_t count = 1;  // any value up to 2^64 - 1: the loop counts up to it and cannot wrap
    std::string outputDirectory;
    CameraSettings camera;
    unsigned jobs = 0;  // encoder threads; 0: from the machine (defaultJobs)
    FileEncoding encoding;
    bool verbose = false;    // the settings as the camera reports them, and a line per frame
    bool reconnect = false;  // wait for a lost camera and go on (ReconnectingCamera)
    // Fetches that may fail in a row before the run gives up; 0: never.
    unsigned maxFailures = 30;
    bool overwrite = false;  // replace the frames of an earlier run of this camera
    NameBy nameBy = NameBy::Index;
};

struct ViewOptions {
    std::string serial;
    CameraSettings camera;
    std::string outputDirectory = ".";  // where `s` saves a frame
    FileEncoding encoding;
    int windowWidth = 1024;  // frames are scaled down to fit, never up
    int windowHeight = 768;
};

// Encoder threads when --jobs is not given: one per processor, at most
// kMaxDefaultJobs (more only add memory in flight).
constexpr unsigned kMaxDefaultJobs = 8;
constexpr unsigned kMaxJobs = 64;
unsigned defaultJobs();

int runList(bool json);
// Reads only; withFrame also fetches one frame of a free-running camera.
int runInfo(const CameraTarget& target, bool json, bool withFrame);
int runFeatures(const CameraTarget& target, bool all, bool json);
int runGet(const CameraTarget& target, const std::vector<std::string>& names);
int runSet(const CameraTarget& target, const std::vector<std::string>& assignments);
int runSettingsSave(const CameraTarget& target, const std::string& path);
int runSettingsLoad(const CameraTarget& target, const std::string& path);
int runUserSet(const CameraTarget& target, bool save, unsigned number);
int runGrab(const GrabOptions& options);
int runView(const ViewOptions& options);

}  // namespace tevracam
