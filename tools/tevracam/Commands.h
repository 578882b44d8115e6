#pragma once

// The three commands of tevracam. Each returns the process exit code
// (ExitCode.h) and prints its own error lines.

#include <optional>
#include <string>

namespace tevracam {

enum class PixelFormat { Mono8, Rgb8 };
enum class TriggerChoice { FreeRunning, Software };

struct GrabOptions {
    std::string serial;
    unsigned count = 1;
    std::string outputDirectory;
    PixelFormat format = PixelFormat::Mono8;
    TriggerChoice trigger = TriggerChoice::Software;
    std::optional<float> exposureMicroseconds;
    std::optional<float> gain;
    std::optional<int> triggerDelayMilliseconds;
    bool verbose = false;  // the settings as the camera reports them, and a line per frame
};

int runList();
int runInfo(const std::string& serial);
int runGrab(const GrabOptions& options);

}  // namespace tevracam
