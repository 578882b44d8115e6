#include "ProcessFigures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace soak {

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

std::string figuresText(const ProcessFigures& figures) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f MiB, %d descriptors, %d threads",
                  static_cast<double>(figures.residentKiB) / 1024.0, figures.descriptors, figures.threads);
    return text;
}

}  // namespace soak
