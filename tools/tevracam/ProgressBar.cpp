#include "ProgressBar.h"

#include <unistd.h>

#include <string>

namespace tevracam {
namespace {

constexpr unsigned kBarWidth = 30;

}  // namespace

ProgressBar::ProgressBar(unsigned total) : totalFrames(total), enabled(::isatty(STDERR_FILENO) == 1) {}

void ProgressBar::update(unsigned framesDone, unsigned framesFailed) {
    if (!enabled || totalFrames == 0) return;
    const auto filled = static_cast<unsigned>(static_cast<unsigned long long>(kBarWidth) * framesDone / totalFrames);
    std::string bar(filled, '#');
    bar.append(kBarWidth - filled, '-');
    std::fprintf(stderr, "\r[%s] %u/%u", bar.c_str(), framesDone, totalFrames);
    if (framesFailed != 0) std::fprintf(stderr, " (%u failed)", framesFailed);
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
