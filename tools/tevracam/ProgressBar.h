#pragma once

// The progress bar of `tevracam grab` on stderr, drawn only when stderr is a
// terminal so that logs and pipes get the summary line alone.

#include <cstdint>

namespace tevracam {

class ProgressBar {
public:
    explicit ProgressBar(std::uint64_t totalFrames);

    // Redraws the bar in place after a frame.
    void update(std::uint64_t framesDone, std::uint64_t framesFailed, std::uint64_t framesDropped);

    // Clears the bar's line so that a message or the summary can take it.
    void clear();

private:
    std::uint64_t totalFrames;
    bool drawn = false;
    bool enabled;
};

}  // namespace tevracam
