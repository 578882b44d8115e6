#include "TestUsbStack.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tevratest {
namespace {

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

bool startsWithTestDirectory(const char* value) {
    const std::string directory = TEVRA_CAMSIM_LIBUSB_DIR;
    return value != nullptr && std::strncmp(value, directory.c_str(), directory.size()) == 0 &&
           (value[directory.size()] == '\0' || value[directory.size()] == ':');
}

}  // namespace

std::string runWithTestUsbStack(char** argv) {
    const char* current = getenv("LD_LIBRARY_PATH");
    if (startsWithTestDirectory(current)) return "";
    if (getenv("TEVRA_USB3_TEST_RESTARTED") != nullptr) return "LD_LIBRARY_PATH was set, yet it lacks the test libusb";
    std::string value = TEVRA_CAMSIM_LIBUSB_DIR;
    if (current != nullptr && *current != '\0') value += std::string(":") + current;
    setenv("LD_LIBRARY_PATH", value.c_str(), 1);
    setenv("TEVRA_USB3_TEST_RESTARTED", "1", 1);
    execv("/proc/self/exe", argv);
    return std::string("cannot run itself again: ") + std::strerror(errno);
}

std::string loadedLibusbPath() {
    void* symbol = dlsym(RTLD_DEFAULT, "libusb_init");
    Dl_info info{};
    if (symbol == nullptr || dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return "";
    return realPath(info.dli_fname);
}

bool testUsbStackLoaded() {
    const std::string loaded = loadedLibusbPath();
    return !loaded.empty() && loaded == realPath(std::string(TEVRA_CAMSIM_LIBUSB_DIR) + "/libusb-1.0.so.0");
}

}  // namespace tevratest
