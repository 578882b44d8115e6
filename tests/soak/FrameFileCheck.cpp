#include "FrameFileCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

namespace tevratest {
namespace {

constexpr auto kSweepInterval = std::chrono::milliseconds(100);
constexpr std::size_t kMaxFrameBytes = std::size_t{64} << 20;

// The frame index of "<serial>-<index>.pgm", or 0.
std::uint64_t frameIndex(const std::string& name) {
    const auto dash = name.rfind('-');
    const auto dot = name.rfind('.');
    if (dash == std::string::npos || dot == std::string::npos || dot <= dash + 1) return 0;
    std::uint64_t index = 0;
    for (std::size_t i = dash + 1; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        index = index * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    return index;
}

}  // namespace

FrameFileCheck::FrameFileCheck(std::filesystem::path frameDirectory, FramePattern framePattern)
    : directory(std::move(frameDirectory)), pattern(framePattern) {
    resumes.reserve(4096);  // no growth in the middle of a run
}

FrameFileCheck::~FrameFileCheck() { stop(); }

void FrameFileCheck::start() {
    thread = std::thread([this] { run(); });
}

void FrameFileCheck::stop() {
    stopping = true;
    if (thread.joinable()) thread.join();
}

void FrameFileCheck::markRestart() {
    std::lock_guard<std::mutex> lock(mutex);
    restartIndex = highestIndex;
    restartAt = Clock::now();
    awaitingResume = true;
    resumes.push_back(-1);
}

std::vector<double> FrameFileCheck::resumeSeconds() const {
    std::lock_guard<std::mutex> lock(mutex);
    return resumes;
}

FrameFileCounts FrameFileCheck::counts() const {
    std::lock_guard<std::mutex> lock(mutex);
    return tally;
}

void FrameFileCheck::run() {
    while (!stopping) {
        sweep();
        std::this_thread::sleep_for(kSweepInterval);
    }
    sweep();
}

void FrameFileCheck::sweep() {
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;  // a write in progress
        // tevracam's table of the frames it wrote (<serial>-frames.csv) is
        // not a frame, and tevracam keeps appending to it.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) continue;
        files.emplace_back(frameIndex(name), it->path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& [index, file] : files) {
        std::string problem;
        const bool right = check(file, problem);
        ::unlink(file.c_str());
        const auto seen = Clock::now();
        std::lock_guard<std::mutex> lock(mutex);
        if (right) {
            ++tally.checked;
        } else {
            ++tally.wrong;
            if (tally.firstProblem.empty()) tally.firstProblem = file.filename().string() + ": " + problem;
        }
        highestIndex = std::max(highestIndex, index);
        if (awaitingResume && index > restartIndex) {
            resumes.back() = std::chrono::duration<double>(seen - restartAt).count();
            awaitingResume = false;
        }
    }
}

// A binary PGM ("P5 W H 255"), its pixels the pattern.
bool FrameFileCheck::check(const std::filesystem::path& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();  // the single blank after the header
    if (!in || magic != "P5" || width <= 0 || height <= 0 || maxValue != 255 ||
        std::size_t(width) * std::size_t(height) > kMaxFrameBytes) {
        problem = "not an 8-bit binary PGM";
        return false;
    }
    bytes.resize(std::size_t(width) * std::size_t(height));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        problem = "shorter than its header says";
        return false;
    }
    // The ramp moves with the frame id, which the file does not carry: its
    // first pixel gives it.
    const unsigned base = bytes[0];
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const unsigned expected = pattern == FramePattern::AravisRamp ? (base + static_cast<unsigned>(x + y)) % 255
                                                                          : static_cast<unsigned>(x + 2 * y) % 256;
            if (row[x] != expected) {
                char where[96];
                std::snprintf(where, sizeof where, "pixel (%d, %d) is %u, the pattern says %u", x, y, row[x], expected);
                problem = where;
                return false;
            }
        }
    }
    return true;
}

}  // namespace tevratest
