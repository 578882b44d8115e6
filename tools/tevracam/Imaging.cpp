#include "Imaging.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace tevracam {
namespace {

constexpr const char* kEntryPoint = "tevracamImagingFunctions";
constexpr const char* kModuleFile = "libtevracam-imaging.so";

using EntryPoint = const ImagingFunctions* (*)();

struct Loaded {
    const ImagingFunctions* functions = nullptr;
    std::string why;
};

const ImagingFunctions* fromEntryPoint(void* symbol) {
    return symbol != nullptr ? reinterpret_cast<EntryPoint>(symbol)() : nullptr;
}

Loaded load() {
    Loaded loaded;
    if ((loaded.functions = fromEntryPoint(::dlsym(RTLD_DEFAULT, kEntryPoint))) != nullptr) return loaded;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path directory = error ? std::filesystem::path(".") : program.parent_path();
    for (const std::filesystem::path& candidate :
         {directory / kModuleFile, directory / TEVRACAM_IMAGING_MODULE / kModuleFile}) {
        // The module is never unloaded: its functions serve until the end.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            loaded.why += (loaded.why.empty() ? "" : "; ") + std::string(::dlerror());
            continue;
        }
        if ((loaded.functions = fromEntryPoint(::dlsym(module, kEntryPoint))) != nullptr) return loaded;
        loaded.why = candidate.string() + " has no " + kEntryPoint;
    }
    loaded.why = "the imaging module cannot be loaded: " + loaded.why;
    return loaded;
}

}  // namespace

const ImagingFunctions* imaging(std::string& why) {
    static const Loaded loaded = load();
    if (loaded.functions == nullptr) why = loaded.why;
    return loaded.functions;
}

}  // namespace tevracam
