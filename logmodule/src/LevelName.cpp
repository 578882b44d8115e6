#include "LevelName.h"

#include <cstdio>
#include <cstdlib>

namespace tevralog {
namespace {

// Bytes of an unknown value shown in its report; the rest is counted only.
constexpr std::size_t kShownBytes = 32;

bool sameLetters(std::string_view value, std::string_view lowerCase) {
    if (value.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCase[i]) return false;
    }
    return true;
}

// `value` between double quotes as a C string literal would write it: printable
// ASCII as is, quote and backslash escaped, every other byte as \xHH.
std::string quoted(std::string_view value) {
    std::string text = "\"";
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text + "\"";
}

}  // namespace

std::optional<Level> levelFromName(std::string_view name) {
    if (sameLetters(name, "debug")) return Level::Debug;
    if (sameLetters(name, "warn") || sameLetters(name, "warning")) return Level::Warn;
    if (sameLetters(name, "error")) return Level::Error;
    if (sameLetters(name, "off")) return Level::Off;
    return std::nullopt;
}

std::string unknownLevelReport(std::string_view value) {
    std::string shown = quoted(value.substr(0, kShownBytes));
    if (value.size() > kShownBytes) shown += "... (" + std::to_string(value.size()) + " bytes)";
    return "tevralog: TEVRA_LOG_LEVEL " + shown + " is not a level (debug, warn, error, off); using warn";
}

Level levelFromEnvironment() {
    const char* value = std::getenv("TEVRA_LOG_LEVEL");
    if (value == nullptr || *value == '\0') return Level::Warn;
    if (auto level = levelFromName(value)) return *level;
    // Straight to stderr: the logger this value was meant for is not set up yet.
    std::fprintf(stderr, "%s\n", unknownLevelReport(value).c_str());
    return Level::Warn;
}

}  // namespace tevralog
