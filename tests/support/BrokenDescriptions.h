#pragma once

// Broken variants of the simulator's own description
// (tests/aravis/data/tevra-gige-sim.xml), one fault written into each, for
// the tests of whoever reads a description: the Aravis provider at open,
// tevra-camsim at load. A GenICam parser would follow a cycle of links for
// ever once a feature is read, a 50 000-link chain for minutes, and allocate
// a register of a terabyte; each must be refused, and the refusal must say
// `names`.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tevratest {

inline std::string readTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// `text` with its one `from` replaced by `to`; "" when `from` is not there
// exactly once (the sound file changed under the test).
inline std::string replacedOnce(const std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return {};
    return text.substr(0, at) + to + text.substr(at + from.size());
}

inline std::string withNodes(const std::string& text, const std::string& nodes) {
    return replacedOnce(text, "</RegisterDescription>", nodes + "</RegisterDescription>");
}

struct BrokenDescription {
    const char* label;
    std::string xml;    // "" when the sound file no longer has the spot
    const char* names;  // what the refusal must say of the feature
};

// Width reaches its register through `links` Integers in a row.
inline std::string deepWidth(const std::string& sound, int links) {
    std::string nodes;
    for (int i = 0; i < links; ++i) {
        const std::string next = i + 1 < links ? "WidthLink" + std::to_string(i + 1) : "WidthRegister";
        nodes += "<Integer Name=\"WidthLink" + std::to_string(i) + "\"><pValue>" + next + "</pValue></Integer>\n";
    }
    return withNodes(replacedOnce(sound, "<pValue>WidthRegister</pValue>", "<pValue>WidthLink0</pValue>"), nodes);
}

// `sound`: the text of tevra-gige-sim.xml.
inline std::vector<BrokenDescription> brokenDescriptions(const std::string& sound) {
    return {
        {"PayloadSize whose formula reads PayloadSize",
         replacedOnce(sound, "<pVariable Name=\"WIDTH\">WidthRegister</pVariable>",
                      "<pVariable Name=\"WIDTH\">PayloadSize</pVariable>"),
         "feature PayloadSize: its links form a cycle"},
        {"Gain whose maximum reads Gain",
         withNodes(replacedOnce(sound, "<Max>24</Max>", "<pMax>GainMaximum</pMax>"),
                   "<SwissKnife Name=\"GainMaximum\"><pVariable Name=\"G\">Gain</pVariable><Formula>G + 1</Formula>"
                   "</SwissKnife>\n"),
         "Gain -> GainMaximum -> Gain"},
        {"Width 50 000 links from its register", deepWidth(sound, 50000), "a chain of 257 links starts here"},
        {"DeviceVendorName of 1 TiB",
         replacedOnce(sound, "<Address>0x0048</Address>\n    <Length>32</Length>",
                      "<Address>0x0048</Address>\n    <Length>0x10000000000</Length>"),
         "feature DeviceVendorName: its StringReg Length 0x10000000000"},
    };
}

// A description file on disk, removed with the object.
class TemporaryDescription {
public:
    explicit TemporaryDescription(const std::string& xml) {
        char pattern[] = "/tmp/tevra-description-XXXXXX.xml";
        const int fd = mkstemps(pattern, 4);
        if (fd < 0) return;
        const ssize_t written = write(fd, xml.data(), xml.size());
        close(fd);
        if (written == static_cast<ssize_t>(xml.size())) {
            filePath = pattern;
        } else {
            std::remove(pattern);
        }
    }
    ~TemporaryDescription() {
        if (!filePath.empty()) std::remove(filePath.c_str());
    }
    TemporaryDescription(const TemporaryDescription&) = delete;
    TemporaryDescription& operator=(const TemporaryDescription&) = delete;
    // "" when the file could not be written.
    const std::string& path() const { return filePath; }

private:
    std::string filePath;
};

}  // namespace tevratest
