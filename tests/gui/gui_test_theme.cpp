// Toolbar icon sizes for each "UI Size" value.
#include "gui/theme.h"

#include <gtest/gtest.h>

TEST(ThemeSizes, UiSizeSelectsTheToolbarIconSize) {
    const std::pair<int, int> cases[] = {{0, 16}, {1, 24}, {2, 32}, {3, 48}, {4, 64}, {5, 16}, {-1, 16}};
    for (auto [ui, px] : cases)
        EXPECT_EQ(quorlin::gui::toolbarIconSize(ui), px) << ui;
}
