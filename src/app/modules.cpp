#include "app/modules.h"

#include "cli/options.h"
#include "persist/layer_cache.h"

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <optional>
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

// The module's entry point, kept loaded until the process ends (the libraries it brings have
// their own exit work); null after an "Error: " line.
void* loadEntry(const char* file, const char* entry, const char* what, Console& console) {
    void* module = ::dlopen(moduleFile(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    void* symbol = module != nullptr ? ::dlsym(module, entry) : nullptr;
    if (symbol == nullptr) {
        const char* why = ::dlerror();
        console.printLine(std::string("Error: Unable to load the ") + what +
                          " module: " + (why != nullptr ? why : "unknown reason"));
    }
    return symbol;
}

} // namespace

int runConversionModule(const ConsoleRunHandles& handles) {
    // A watermark's layer an earlier run drew with the same settings, fonts, picture and
    // libraries comes from the cache, and the run then needs no toolkit.
    const Settings& s = *handles.settings;
    if (s.doWatermark == 1 || s.doWatermark == 2) {
        const bool text = s.doWatermark == 1;
        if (std::optional<LayerPixels> layer =
                loadLayer(layerCacheFolder(), text ? textLayerKey(s) : pictureLayerKey(s)))
            (text ? handles.run->textLayer : handles.run->pictureLayer) =
                std::make_shared<const LayerPixels>(std::move(*layer));
    }
    const bool stored = handles.run->textLayer || handles.run->pictureLayer;
    const char* name = drawsWatermark(s) && !stored ? kDrawingRunModule : kPlainRunModule;
    auto entry = reinterpret_cast<RunEntry>(loadEntry(name, kRunEntry, "conversion", *handles.console));
    return entry != nullptr ? entry(&handles) : kExitError;
}

int runWindowModule(const WindowHandles& handles) {
    auto entry =
        reinterpret_cast<WindowEntry>(loadEntry("quorlin-gui.so", kWindowEntry, "window", *handles.console));
    return entry != nullptr ? entry(&handles) : kExitError;
}

} // namespace quorlin
