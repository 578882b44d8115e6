#include "ZooCamsim.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tevratest {
namespace {

std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    ok = static_cast<bool>(in);
    return text.str();
}

std::string cameraFile(const std::string& name, const char* extension) {
    return std::string(TEVRA_ZOO_CAMERAS_DIR) + "/" + name + extension;
}

}  // namespace

std::string camsimProblem() {
    const std::string program = TEVRA_CAMSIM_PROGRAM;
    if (program.empty()) return "tevra-camsim is not part of this build";
    if (::access(program.c_str(), X_OK) != 0) return program + " is not built";
    return {};
}

ZooCamsim::~ZooCamsim() {
    process.kill();
    if (!seedPath.empty()) std::remove(seedPath.c_str());
}

bool ZooCamsim::start(const std::string& name, const std::string& serial,
                      const std::vector<std::string>& extraSeedLines, const std::string& address,
                      const std::vector<std::string>& extraArguments) {
    bool ok = false;
    std::string seed = readFile(cameraFile(name, ".seed"), ok);
    if (!ok) {
        problem = "cannot read " + cameraFile(name, ".seed");
        return false;
    }
    seed += "\n# the test's own settings\n";
    for (const auto& line : extraSeedLines) seed += line + "\n";
    char path[] = "/tmp/tevra-zoo-seed-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        problem = "cannot make a temporary seed file";
        return false;
    }
    seedPath = path;
    const bool written = ::write(fd, seed.data(), seed.size()) == static_cast<ssize_t>(seed.size());
    ::close(fd);
    if (!written) {
        problem = "cannot write " + seedPath;
        return false;
    }
    std::vector<std::string> arguments = {"--serial", serial, "--seed", seedPath};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    if (!process.start(TEVRA_CAMSIM_PROGRAM, address, cameraFile(name, ".xml"), arguments)) {
        problem = "tevra-camsim serving " + name + ": " + process.error();
        return false;
    }
    return true;
}

}  // namespace tevratest
