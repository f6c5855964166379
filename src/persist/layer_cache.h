// Watermark layers kept on disk between console runs. Drawing a text needs the toolkit and the
// system's font configuration, and reading a picture needs the toolkit's image decoders; their
// start costs far more than converting a small file, yet a text that holds no placeholder, and
// any picture, comes out the same for every file and every run with the same settings. The run
// that draws such a layer stores it here, with the stamps (identity, size and times) of
// everything its pixels could depend on: the picture file, or the font configuration files and
// the font folders, and every library the drawing process had loaded. A later run with the same
// settings and environment takes the layer back only while every stamp still holds, so an
// edited picture, a font installed or removed, a changed configuration or an updated library
// means drawing again.
// The cache lives in $XDG_CACHE_HOME/Velmoran/quorlin/watermark-layers (~/.cache when unset),
// beside the settings' own folder below the configuration home; it holds at most
// kMaxLayerEntries entries and is only ever a shortcut: an entry that is missing, broken,
// foreign or stale is a miss, and a store that fails changes nothing.
#pragma once

#include "settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

// A 32-bit layer: B, G, R, A bytes per pixel with straight alpha, rows in the order a FreeImage
// bitmap stores them (the bottom row first), width * height * 4 bytes.
struct LayerPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// What a path was when a layer was stored: missing, or its kind, identity, size and times.
struct PathStamp {
    std::string path;
    bool exists = false;
    std::uint32_t mode = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;  // nanoseconds (status change)

    bool operator==(const PathStamp&) const = default;
};
PathStamp stampPath(const std::string& path);

inline constexpr std::size_t kMaxLayerEntries = 32;
// A layer larger than this is drawn each run instead (a text box of 4 Mi pixels).
inline constexpr std::size_t kMaxLayerBytes = std::size_t{16} << 20;

// Everything a text layer is drawn from: the settings of the text, its font and its box, and the
// environment the toolkit and the font configuration read. Two runs with the same key draw the
// same layer while the stamps stored with it hold.
std::string textLayerKey(const Settings& s);
// The settings part of that key alone, which tells two text layers of one process apart.
std::string textLayerSettings(const Settings& s);

// Everything a picture's layer is made from: the file's name, the opacity and the grey of the
// picture, and the environment the toolkit reads. The file itself is held by its stamp.
std::string pictureLayerKey(const Settings& s);

// $XDG_CACHE_HOME/Velmoran/quorlin/watermark-layers, or the same below ~/.cache; empty when neither
// names an absolute folder.
std::filesystem::path layerCacheFolder();

// The layer stored under the key, when its entry is whole, the user's own and every stamp in it
// still holds.
std::optional<LayerPixels> loadLayer(const std::filesystem::path& folder, std::string_view key);

// Stores the layer under the key with the stamps of the given paths, taken now, and the stamps
// given (taken before the layer was made from what they name), making the folder (0700) when
// needed and dropping the oldest entries beyond kMaxLayerEntries. False when nothing was stored.
bool storeLayer(const std::filesystem::path& folder, std::string_view key, const LayerPixels& layer,
                std::span<const std::string> watchedPaths, std::span<const PathStamp> heldStamps = {});

// The files of the shared objects this process has loaded (the program's own modules included).
std::vector<std::string> loadedObjectFiles();

} // namespace quorlin
