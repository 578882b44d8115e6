#include "CamsimProcess.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace zootest {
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

CamsimProcess::~CamsimProcess() {
    process.kill();
    if (!seedPath.empty()) std::remove(seedPath.c_str());
}

bool CamsimProcess::start(const std::string& name, const std::string& serial,
                          const std::vector<std::string>& extraSeedLines) {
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
    if (!process.start({TEVRA_CAMSIM_PROGRAM, "--gige", "127.0.0.1", "--serial", serial, "--seed", seedPath,
                        cameraFile(name, ".xml")})) {
        problem = process.error();
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (process.ended()) {
            problem = "tevra-camsim serving " + name + " ended before it answered (its reason is on stderr)";
            return false;
        }
        if (tevratest::cameraAnswers(100)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    process.kill();
    problem = "tevra-camsim serving " + name + " did not answer on 127.0.0.1 within 20 s";
    return false;
}

}  // namespace zootest
