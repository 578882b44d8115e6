#pragma once

// The frames tevracam grab writes from the GigE camera: a thread picks up each
// finished file (tevracam renames it into place when complete), checks its
// pixels against the simulator's pattern, and removes it, so that weeks of
// frames need no disk. It also notes when frames resume after each restart of
// the simulator.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tevratest {

enum class FramePattern {
    AravisRamp,  // Aravis's simulator: (x + y + frame id) mod 255
    Mono8,       // tevra-camsim: (x + 2y) mod 256
};

struct FrameFileCounts {
    std::uint64_t checked = 0;  // files whose pixels match the pattern
    std::uint64_t wrong = 0;    // unreadable, or pixels that do not
    std::string firstProblem;
};

class FrameFileCheck {
public:
    using Clock = std::chrono::steady_clock;

    FrameFileCheck(std::filesystem::path directory, FramePattern pattern);
    ~FrameFileCheck();  // stop()
    FrameFileCheck(const FrameFileCheck&) = delete;
    FrameFileCheck& operator=(const FrameFileCheck&) = delete;

    void start();
    // Checks what is left, then ends the thread.
    void stop();

    // From now on, waits for the first frame newer than every frame so far;
    // resumeSeconds() gets the time from this call to it.
    void markRestart();
    // Per restart: seconds to the first new frame, or -1 while none came.
    std::vector<double> resumeSeconds() const;
    FrameFileCounts counts() const;

private:
    void run();
    void sweep();
    bool check(const std::filesystem::path& file, std::string& problem);

    const std::filesystem::path directory;
    const FramePattern pattern;
    std::atomic<bool> stopping{false};
    std::thread thread;
    mutable std::mutex mutex;
    FrameFileCounts tally;
    std::uint64_t highestIndex = 0;
    std::uint64_t restartIndex = 0;
    bool awaitingResume = false;
    Clock::time_point restartAt;
    std::vector<double> resumes;
    std::vector<std::uint8_t> bytes;  // the thread's own, reused from file to file
};

}  // namespace tevratest
