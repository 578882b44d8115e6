#include "DroppedFrames.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace camsim::gige {

DroppedFrames::DroppedFrames(const std::string& path) {
    if (path.empty()) return;
    file = std::fopen(path.c_str(), "w");
    if (file == nullptr) std::fprintf(stderr, "tevra-camsim: %s: %s\n", path.c_str(), std::strerror(errno));
}

DroppedFrames::~DroppedFrames() {
    if (file != nullptr) std::fclose(file);
}

void DroppedFrames::add(std::uint64_t frameId) {
    if (file == nullptr) return;
    std::fprintf(file, "%" PRIu64 "\n", frameId);
    std::fflush(file);
}

}  // namespace camsim::gige
