// What tevra-camsim reads from files a user hands it: a seed file and a
// GenICam description (XML, or a zip holding one). The input is the seed
// text, then a NUL, then the description's bytes; without a NUL it is a seed
// text alone. The seed text is parsed; with a description both are loaded
// into a camera model, as tevra-camsim does with the files it is given, and a
// loaded camera is asked for a frame and stopped.
//
// Promises checked: the seed reader either accepts the text with entries that
// stay within it (lines that exist, register values of 1, 2, 4 or 8 bytes or
// a text with its zero, a feature with a name) or names the line it refuses;
// a model either loads with the description's bytes kept as they were given,
// or says why not; no crash or out-of-bounds access in either.

#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CameraModel.h"
#include "FuzzSupport.h"
#include "SeedFile.h"

using fuzzsupport::require;

namespace {

// A directory of this process's own for the two files; removed at exit.
// Plain characters, so that the exit handler never sees a destroyed string.
char workDirectory[] = "/tmp/tevra-fuzz-camsim-XXXXXX";

void removeWorkDirectory() {
    for (const char* file : {"/camera.xml", "/camera.seed"}) std::remove((std::string(workDirectory) + file).c_str());
    rmdir(workDirectory);
}

std::string writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
    static const bool made = [] {
        require(mkdtemp(workDirectory) != nullptr, "a temporary directory");
        std::atexit(removeWorkDirectory);
        return true;
    }();
    (void)made;
    const std::string path = std::string(workDirectory) + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void checkSeed(const std::string& text) {
    std::vector<camsim::SeedEntry> entries;
    std::string error;
    const bool parsed = camsim::parseSeed(text, entries, error);
    if (!parsed) {
        require(error.rfind("line ", 0) == 0, "a refusal names its line");
        return;
    }
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int previous = 0;
    for (const auto& entry : entries) {
        require(entry.line > previous && entry.line <= lines, "entries in the order of lines that exist");
        previous = entry.line;
        if (entry.isRegister) {
            const std::size_t bytes = entry.bytes.size();
            require(bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8 || (bytes > 0 && entry.bytes.back() == 0),
                    "a register value of its width, or a text with its zero");
        } else {
            require(!entry.feature.empty(), "a feature line names its feature");
        }
    }
}

void checkModel(const std::uint8_t* seed, std::size_t seedSize, const std::uint8_t* description,
                std::size_t descriptionSize) {
    camsim::CameraOptions options;
    options.descriptionPath = writeFile("/camera.xml", description, descriptionSize);
    options.seedPath = writeFile("/camera.seed", seed, seedSize);
    std::string error;
    auto model = camsim::CameraModel::load(options, error);
    if (!model) {
        require(!error.empty(), "a model that does not load says why");
        return;
    }
    const auto& served = model->descriptionFile();
    require(served.size() == descriptionSize && std::equal(served.begin(), served.end(), description),
            "the description is served as it was given");
    (void)model->identity();
    // What a seed may have started: a frame as the settings make it.
    camsim::Frame frame;
    if (model->nextFrame(frame, std::chrono::milliseconds(0))) {
        require(frame.width > 0 && frame.height > 0, "a frame has a size");
    }
    model->stopAcquisition();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startInput();
    const auto* nul = std::find(data, data + size, std::uint8_t{0});
    const auto seedSize = static_cast<std::size_t>(nul - data);
    checkSeed(std::string(reinterpret_cast<const char*>(data), seedSize));
    if (nul != data + size) checkModel(data, seedSize, nul + 1, size - seedSize - 1);
    return 0;
}
