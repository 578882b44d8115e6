// Parses the simulated-camera list (grammar in SimCameraList.h). Hand-written rather
// than strtol/strtod so that signs, blanks, exponents and the locale's decimal
// point cannot slip through.

#include "SimCameraList.h"

#include <algorithm>
#include <set>

#include "SimPattern.h"
#include "tevracamsdk/CameraLibrary.h"

namespace camsdk::sim {
namespace {

std::string printable(const std::string& entry);

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// A decimal without sign, at most `limit`; false when malformed or above it.
bool parseUnsigned(const std::string& text, std::uint64_t limit, std::uint64_t& out) {
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > limit) return false;  // stops before the product can overflow
    }
    out = value;
    return true;
}

// DIGITS[.DIGITS], at most kMaxFps.
bool parseFps(const std::string& text, double& out) {
    auto dot = text.find('.');
    std::uint64_t whole = 0;
    if (!parseUnsigned(text.substr(0, dot), static_cast<std::uint64_t>(kMaxFps), whole)) return false;
    double value = static_cast<double>(whole);
    if (dot != std::string::npos) {
        const std::string fraction = text.substr(dot + 1);
        if (fraction.empty()) return false;
        double scale = 0.1;
        for (char c : fraction) {
            if (!isDigit(c)) return false;
            value += scale * (c - '0');
            scale /= 10;
        }
    }
    if (value > kMaxFps || (value > 0 && value < kMinFps)) return false;
    out = value;
    return true;
}

bool validSerialCharacters(const std::string& serial) {
    for (char c : serial) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == ',' || c == ':') return false;
    }
    return true;
}

// Empty when `text` is a well-formed FORMATS field for `config` (filling its
// formats), else why it is not.
std::string parseFormats(const std::string& text, CameraConfig& config) {
    std::vector<std::uint32_t> formats;
    for (const auto& name : split(text, '+')) {
        std::uint32_t code = 0;
        if (!camPixelFormatCode(name.c_str(), code)) return "unknown pixel format '" + printable(name) + "'";
        if (std::find(formats.begin(), formats.end(), code) != formats.end()) {
            return "pixel format " + name + " listed twice";
        }
        if (patternBytes(code, config.width, config.height) == 0) {
            return "pixel format " + name + " cannot be sent at " + std::to_string(config.width) + "x" +
                   std::to_string(config.height);
        }
        formats.push_back(code);
    }
    config.formats = std::move(formats);
    return {};
}

// Empty when `entry` is well formed (filling `out`), else why it is not.
std::string parseEntry(const std::string& entry, CameraConfig& out) {
    const auto fields = split(entry, ':');
    if (fields.size() < 2 || fields.size() > 6) return "expected TYPE:SERIAL[:WIDTHxHEIGHT[:FPS[:FORMATS[:stamp]]]]";

    unsigned serialSize = 0;
    if (fields[0] == "gige") {
        out.transportType = CAM_TRANSPORT_GIGE;
        serialSize = CAM_GIGE_SERIAL_SIZE;
    } else if (fields[0] == "usb3") {
        out.transportType = CAM_TRANSPORT_USB3;
        serialSize = CAM_USB3_SERIAL_SIZE;
    } else {
        return "type must be gige or usb3";
    }

    out.serial = fields[1];
    if (out.serial.empty()) return "empty serial";
    if (out.serial.size() > serialSize) {
        return "serial longer than " + std::to_string(serialSize) + " characters";
    }
    if (!validSerialCharacters(out.serial)) return "serial must be printable ASCII without blanks";

    if (fields.size() >= 3) {
        const auto size = split(fields[2], 'x');
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        if (size.size() != 2 || !parseUnsigned(size[0], kMaxSide, width) || !parseUnsigned(size[1], kMaxSide, height) ||
            width == 0 || height == 0) {
            return "size must be WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide);
        }
        if (width * height > kMaxArea) return "area above " + std::to_string(kMaxArea) + " pixels";
        out.width = static_cast<std::uint16_t>(width);
        out.height = static_cast<std::uint16_t>(height);
    }

    if (fields.size() >= 4 && !parseFps(fields[3], out.fps)) {
        return "fps must be 0, or a decimal from 0.001 to " + std::to_string(static_cast<int>(kMaxFps));
    }
    if (fields.size() >= 5) {
        std::string why = parseFormats(fields[4], out);
        if (!why.empty()) return why;
    }
    if (fields.size() == 6) {
        if (fields[5] != "stamp") return "unknown flag '" + printable(fields[5]) + "' (only stamp)";
        for (std::uint32_t code : out.formats) {
            if (patternBytes(code, out.width, out.height) < kStampBytes) return "frame too small to carry a stamp";
        }
        out.stamp = true;
    }
    return {};
}

// The entry as it may be echoed in a log line: printable, not too long.
std::string printable(const std::string& entry) {
    constexpr std::size_t kEcho = 80;
    std::string text;
    for (char c : entry.substr(0, kEcho)) {
        auto byte = static_cast<unsigned char>(c);
        text += (byte < 0x20 || byte >= 0x7F) ? '?' : c;
    }
    if (entry.size() > kEcho) text += "...";
    return text;
}

}  // namespace

std::vector<std::uint32_t> CameraConfig::defaultFormats() { return {CAM_PIXEL_MONO8, CAM_PIXEL_RGB8}; }

std::vector<CameraConfig> parseCameraList(const std::string& cameraList, std::vector<std::string>& problems) {
    std::vector<CameraConfig> cameras;
    std::set<std::string> serials;
    for (const auto& raw : split(cameraList, ',')) {
        const std::string entry = trimmed(raw);
        if (entry.empty()) continue;
        CameraConfig config;
        std::string why = parseEntry(entry, config);
        if (why.empty() && !serials.insert(config.serial).second) why = "duplicate serial";
        if (!why.empty()) {
            problems.push_back("entry '" + printable(entry) + "': " + why);
            continue;
        }
        cameras.push_back(std::move(config));
    }
    return cameras;
}

}  // namespace camsdk::sim
