#pragma once

// The frames the loss injection took: each frame that lost a payload packet
// on first send, by its frame id (the 64-bit count the block ids wrap, from
// the first block id on), one decimal id per line, written and flushed as it
// happens, so that a test can compare them with the gaps a host sees. Without
// resend (--no-resend) each of them is a frame the host never gets whole.

#include <cstdint>
#include <cstdio>
#include <string>

namespace camsim::gige {

class DroppedFrames {
public:
    // No file (and nothing written) for an empty path; a file that cannot be
    // opened is said on stderr once.
    explicit DroppedFrames(const std::string& path);
    ~DroppedFrames();
    DroppedFrames(const DroppedFrames&) = delete;
    DroppedFrames& operator=(const DroppedFrames&) = delete;

    void add(std::uint64_t frameId);

private:
    std::FILE* file = nullptr;
};

}  // namespace camsim::gige
