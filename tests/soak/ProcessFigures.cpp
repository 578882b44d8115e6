#include "ProcessFigures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tevratest {

ProcessFigures processFigures(pid_t pid) {
    ProcessFigures figures;
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream status(base + "/status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "VmRSS:") words >> figures.residentKiB;
        if (key == "Threads:") words >> figures.threads;
    }
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(base + "/fd", error), end; !error && it != end; it.increment(error)) {
        ++count;
    }
    if (!error) figures.descriptors = count;
    return figures;
}

ProcessFigures steadyFigures(pid_t pid, int samples) {
    ProcessFigures steady = processFigures(pid);
    for (int i = 1; i < samples && steady.valid(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const ProcessFigures now = processFigures(pid);
        if (!now.valid()) return now;
        steady.residentKiB = now.residentKiB;
        steady.descriptors = std::min(steady.descriptors, now.descriptors);
        steady.threads = std::min(steady.threads, now.threads);
    }
    return steady;
}

std::string figuresText(const ProcessFigures& figures) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f MiB, %d descriptors, %d threads",
                  static_cast<double>(figures.residentKiB) / 1024.0, figures.descriptors, figures.threads);
    return text;
}

}  // namespace tevratest
