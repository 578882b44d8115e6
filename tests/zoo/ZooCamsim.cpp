#include "ZooCamsim.h"

#include <unistd.h>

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
    process.kill();
    scratch = std::make_unique<TempDir>();
    const std::string seedPath = (scratch->path() / (name + ".seed")).string();
    std::ofstream seedFile(seedPath);
    seedFile << seed;
    seedFile.close();
    if (!seedFile) {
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
