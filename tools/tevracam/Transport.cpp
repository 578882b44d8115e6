#include "Transport.h"

#include <cstdlib>
#include <sstream>
#include <string_view>

namespace tevracam {
namespace {

constexpr const char* kUnknownTransport = "unknown";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The sim provider is active unless TEVRA_PROVIDERS names others only.
bool simulatorActive() {
    const char* providers = std::getenv("TEVRA_PROVIDERS");
    if (providers == nullptr || *providers == '\0') return true;
    std::stringstream names(providers);
    std::string name;
    while (std::getline(names, name, ',')) {
        if (name == "sim") return true;
    }
    return false;
}

}  // namespace

std::string transportOf(const std::string& serial) {
    const char* cameraList = std::getenv("TEVRA_SIM_CAMERAS");
    if (cameraList == nullptr || !simulatorActive()) return kUnknownTransport;
    // Entries are TYPE:SERIAL[:SIZE[:FPS]]. The first entry with the serial
    // wins, as the simulator drops later duplicates.
    std::stringstream entries(cameraList);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        const std::string_view text = trimmed(entry);
        const auto typeEnd = text.find(':');
        if (typeEnd == std::string_view::npos) continue;
        const auto serialEnd = text.find(':', typeEnd + 1);
        const std::string_view entrySerial = text.substr(typeEnd + 1, serialEnd == std::string_view::npos
                                                                          ? std::string_view::npos
                                                                          : serialEnd - typeEnd - 1);
        if (entrySerial != serial) continue;
        const std::string_view type = text.substr(0, typeEnd);
        if (type == "gige") return "GigE";
        if (type == "usb3") return "USB3";
    }
    return kUnknownTransport;
}

}  // namespace tevracam
