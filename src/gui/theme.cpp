/*
 * Every theme query here returns an empty result (no folders, no packs, empty values, icons and
 * banner), and loading images changes nothing; only toolbarIconSize computes a value, from a fixed
 * table of five sizes.
 */
#include "gui/theme.h"

namespace quorlin::gui {

struct ThemeImages::Store {};

std::vector<std::filesystem::path> themeFolders() { return {}; }
std::vector<ThemePack> scanThemes(const std::vector<std::filesystem::path>&) { return {}; }
std::string themeValue(std::string_view, std::string_view, std::string_view) { return {}; }
// Maps the size setting 0 to 4 onto 16, 24, 32, 48 or 64 pixels, so 2 gives 32; a negative setting
// or one of 5 or more falls back to 16.
int toolbarIconSize(int uiSize) {
    static constexpr int kSizes[] = {16, 24, 32, 48, 64};
    return uiSize >= 0 && uiSize < 5 ? kSizes[uiSize] : 16;
}

ThemeImages::ThemeImages() : store_(std::make_shared<Store>()) {}
void ThemeImages::load(std::string&, const std::vector<ThemePack>&, unsigned, int) {}
QIcon ThemeImages::button(std::string_view) const { return {}; }
QIcon ThemeImages::menuIcon(std::string_view) const { return {}; }
QIcon ThemeImages::toolbarIcon(std::string_view) const { return {}; }
QPixmap ThemeImages::banner() const { return {}; }

} // namespace quorlin::gui
