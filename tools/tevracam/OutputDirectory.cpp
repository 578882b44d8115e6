#include "OutputDirectory.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "ExitCode.h"

namespace tevracam {
namespace {

bool safeInFileName(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// mkstemp in `directory`: the most direct proof that files can be created there.
int probeWritable(const std::filesystem::path& directory) {
    const std::string pattern = (directory / ".tevracam-write-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(name.data());
    return 0;
}

std::string fileNameSerial(const std::string& serial) {
    std::string safeSerial;
    safeSerial.reserve(serial.size());
    for (const char c : serial) safeSerial.push_back(safeInFileName(c) ? c : '_');
    if (safeSerial.empty()) safeSerial = "camera";
    return safeSerial;
}

// "<prefix><digits><extension>" with one of the extensions of FrameFile.h.
bool isFrameName(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::size_t digitsEnd = name.find_first_not_of("0123456789", prefix.size());
    if (digitsEnd == prefix.size() || digitsEnd == std::string::npos) return false;
    const std::string extension = name.substr(digitsEnd);
    return extension == ".png" || extension == ".tiff" || extension == ".pgm" || extension == ".ppm";
}

}  // namespace

int prepareOutputDirectory(const std::filesystem::path& directory) {
    const std::string shown = directory.string();
    if (shown.empty()) {
        std::fprintf(stderr, "tevracam: error: the output directory is empty\n");
        return kExitOutputFailed;
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "tevracam: error: cannot create output directory '%s': %s\n", shown.c_str(),
                     error.message().c_str());
        return kExitOutputFailed;
    }
    if (!std::filesystem::is_directory(directory, error)) {
        std::fprintf(stderr, "tevracam: error: output directory '%s' is not a directory\n", shown.c_str());
        return kExitOutputFailed;
    }
    if (const int probeError = probeWritable(directory); probeError != 0) {
        std::fprintf(stderr, "tevracam: error: output directory '%s' is not writable: %s\n", shown.c_str(),
                     std::strerror(probeError));
        return kExitOutputFailed;
    }
    return kExitSuccess;
}

std::string frameFileName(const std::string& serial, std::uint64_t frameNumber, const std::string& extension) {
    char number[24];
    std::snprintf(number, sizeof number, "%06" PRIu64, frameNumber);
    return fileNameSerial(serial) + "-" + number + extension;
}

std::string framesCsvName(const std::string& serial) { return fileNameSerial(serial) + "-frames.csv"; }

std::vector<std::filesystem::path> earlierFrames(const std::filesystem::path& directory, const std::string& serial) {
    const std::string prefix = fileNameSerial(serial) + "-";
    const std::string csvName = framesCsvName(serial);
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (isFrameName(name, prefix) || name == csvName) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace tevracam
