#pragma once

// The progress bar of `tevracam grab` on stderr, drawn only when stderr is a
// terminal so that logs and pipes get the summary line alone.

#include <cstdio>

namespace tevracam {

class ProgressBar {
public:
    explicit ProgressBar(unsigned totalFrames);

    // Redraws the bar in place after a frame.
    void update(unsigned framesDone, unsigned framesFailed);

    // Clears the bar's line so that a message or the summary can take it.
    void clear();

private:
    unsigned totalFrames;
    bool drawn = false;
    bool enabled;
};

}  // namespace tevracam
