#pragma once

// The lines the library logs, for the tests that check what a refusal says.
// Header only: the program links tevralog.

#include <mutex>
#include <string>
#include <vector>

#include "tevralog/TevraLog.h"

namespace tevratest {

// Every line the library logs while alive, debug lines included.
class LogCapture {
public:
    LogCapture() : previousLevel(tevralog::level()) {
        tevralog::setLevel(tevralog::Level::Debug);
        tevralog::setCallback([this](tevralog::Level, const char* line) {
            std::lock_guard<std::mutex> lock(mutex);
            captured.emplace_back(line);
        });
    }
    ~LogCapture() {
        tevralog::setCallback(nullptr);
        tevralog::setLevel(previousLevel);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines that mention `text`.
    std::vector<std::string> linesWith(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> found;
        for (const auto& line : captured) {
            if (line.find(text) != std::string::npos) found.push_back(line);
        }
        return found;
    }

private:
    tevralog::Level previousLevel;
    std::mutex mutex;
    std::vector<std::string> captured;
};

}  // namespace tevratest
