#include "ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace tevracam {
namespace {

constexpr unsigned kBarWidth = 30;

}  // namespace

ProgressBar::ProgressBar(std::uint64_t total) : totalFrames(total), enabled(::isatty(STDERR_FILENO) == 1) {}

void ProgressBar::update(std::uint64_t framesDone, std::uint64_t framesFailed, std::uint64_t framesDropped) {
    if (!enabled || totalFrames == 0) return;
    // In floating point: kBarWidth * framesDone would overflow for counts near 2^64.
    const auto filled = static_cast<unsigned>(static_cast<double>(kBarWidth) * static_cast<double>(framesDone) /
                                              static_cast<double>(totalFrames));
    std::string bar(std::min(filled, kBarWidth), '#');
    bar.append(kBarWidth - bar.size(), '-');
    std::fprintf(stderr, "\r[%s] %" PRIu64 "/%" PRIu64, bar.c_str(), framesDone, totalFrames);
    if (framesFailed != 0) std::fprintf(stderr, " (%" PRIu64 " failed)", framesFailed);
    if (framesDropped != 0) std::fprintf(stderr, " (%" PRIu64 " dropped)", framesDropped);
    std::fflush(stderr);
    drawn = true;
}

void ProgressBar::clear() {
    if (!drawn) return;
    // Carriage return, then erase to the end of the line.
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn = false;
}

}  // namespace tevracam
