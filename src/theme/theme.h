// The window's pictures: the built-in button images, menu icons and toolbar icons, replaced
// image by image by those of a theme pack (a zip file holding theme.cfg and PNG files). The
// store owns every picture; widgets receive copies (QIcon and QPixmap share their data).
// Nothing here fails loudly: a missing or broken pack leaves the pictures as they were.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin::gui {

// The three image sets of a theme, combinable as flags for loadTheme.
enum ImageSetFlag : unsigned {
    kButtonImages = 1u << 0, // theme.cfg [Buttons]: Convert, InFiles, InFolder
    kMenuIcons = 1u << 1,    // theme.cfg [Icons], loaded at 16 pixels
    kToolbarIcons = 1u << 2, // theme.cfg [Icons], loaded at the toolbar icon size
    kAllImageSets = kButtonImages | kMenuIcons | kToolbarIcons,
};

// The image names of the button set and of the icon sets (menu and toolbar share theirs), in
// the order of the image tables.
std::span<const std::string_view> buttonImageNames();
std::span<const std::string_view> iconNames();

// One theme pack found by the scan: its key (file name without ".zip"), display name and file.
struct ThemePack {
    std::string key;
    std::string displayName;
    std::filesystem::path file;
};

// The folders that may hold theme packs, in the order they are searched: gfx/ below
// $XDG_DATA_HOME/quorlin, below each $XDG_DATA_DIRS entry + /quorlin, and beside the program.
std::vector<std::filesystem::path> themeFolders();

// The most bytes taken from one pack's file, whatever its entry headers claim: by the scan, which
// looks only for theme.cfg, and by the load of the chosen pack's pictures. Each read also stops at
// a time budget.
inline constexpr std::int64_t kThemeScanBytes = 1 << 20;
inline constexpr std::int64_t kThemeLoadBytes = 8 << 20;

// Every pack of those folders; a key found in an earlier folder hides the same key later on.
std::vector<ThemePack> scanThemes(const std::vector<std::filesystem::path>& folders);

// The value of KEY in [SECTION] of theme.cfg text (case-insensitive section and key prefix
// match after CR LF); empty when there is none.
std::string themeValue(std::string_view cfg, std::string_view section, std::string_view key);

// The toolbar icon size in pixels for the "UI Size" setting (0..4; anything else is 16).
int toolbarIconSize(int uiSize);

class ThemeImages {
public:
    ThemeImages(); // the built-in pictures

    // Loads the requested sets from the pack named uiTheme. When no pack of that name exists and
    // the list is not empty, uiTheme becomes the key of the last pack of the list.
    void load(std::string& uiTheme, const std::vector<ThemePack>& packs, unsigned sets, int toolbarSize);

    QIcon button(std::string_view name) const;
    QIcon menuIcon(std::string_view name) const;
    QIcon toolbarIcon(std::string_view name) const;
    QPixmap banner() const; // 360 x 40 device-independent pixels, for the About window

private:
    struct Store;
    std::shared_ptr<Store> store_;
};

} // namespace quorlin::gui
