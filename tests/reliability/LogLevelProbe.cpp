// Run by LogLevelEnvironmentTest with TEVRA_LOG_LEVEL set: logs a line at each
// level twice (the log module reads the variable with its first line), then
// prints on stdout the level it ended up with.

#include <cstdio>

#include "tevralog/TevraLog.h"

namespace {

const char* levelName(tevralog::Level level) {
    switch (level) {
        case tevralog::Level::Debug: return "debug";
        case tevralog::Level::Warn: return "warn";
        case tevralog::Level::Error: return "error";
        case tevralog::Level::Off: return "off";
    }
    return "?";
}

}  // namespace

int main() {
    for (int round = 0; round < 2; ++round) {
        tevralog::logDebug("probe debug line\n");
        tevralog::logWarn("probe warn line\n");
        tevralog::logError("probe error line\n");
    }
    std::printf("%s\n", levelName(tevralog::level()));
    return 0;
}
