#include "app/modules.h"

#include "cli/options.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace quorlin {
namespace {

std::filesystem::path moduleFile(const char* name) {
    std::error_code ec;
    const std::filesystem::path exeDir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    const std::filesystem::path beside = exeDir / name;
    if (std::filesystem::exists(beside, ec)) return beside;
    return exeDir / QUORLIN_MODULE_DIR_FROM_BIN / name;
}

} // namespace

int runConversionModule(const ConsoleRunHandles& handles) {
    // Kept loaded until the process ends: the libraries it brings have their own exit work.
    const char* name = needsDrawing(*handles.settings) ? kDrawingRunModule : kPlainRunModule;
    void* module = ::dlopen(moduleFile(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry = module != nullptr ? reinterpret_cast<RunEntry>(::dlsym(module, kRunEntry)) : nullptr;
    if (entry == nullptr) {
        const char* why = ::dlerror();
        handles.console->printLine(std::string("Error: Unable to load the conversion module: ") +
                                   (why != nullptr ? why : "unknown reason"));
        return kExitError;
    }
    return entry(&handles);
}

} // namespace quorlin
