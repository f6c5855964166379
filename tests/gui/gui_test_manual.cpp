// The manual stays true to the window: every command and its keys, and every page of the
// Preferences window, are named in it, and nothing is called "not available".
#include "gui/main/commands.h"
#include "gui/prefs/preferences_bindings.h"
#include "i18n/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

namespace quorlin::gui {
namespace {

std::string manualText() {
    std::ifstream in(QUORLIN_MANUAL, std::ios::binary);
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The manual sets an ellipsis where the menus write three dots.
    for (std::size_t at; (at = html.find("\xE2\x80\xA6")) != std::string::npos;)
        html.replace(at, 3, "...");
    return html;
}

// "Ctrl+Shift+O" as the manual writes it: <kbd>Ctrl</kbd>+<kbd>Shift</kbd>+<kbd>O</kbd>.
std::string keyMarkup(std::string_view key) {
    std::string out = "<kbd>";
    for (char c : key)
        out += c == '+' ? std::string("</kbd>+<kbd>") : std::string(1, c);
    return out + "</kbd>";
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

TEST(Manual, NamesEveryCommandItsKeysAndEveryPreferencesPage) {
    const std::string html = manualText();
    ASSERT_FALSE(html.empty()) << QUORLIN_MANUAL;
    TextTable texts;
    texts.load();
    for (const Command& c : commandTable()) {
        // The two keys that open menus are commands without a menu entry of their own.
        if (c.textKey != "Menu Bar" && c.textKey != "Pop-up Menu") {
            EXPECT_NE(html.find(std::string(texts.lookup("Menu", c.textKey))), std::string::npos)
                << c.textKey;
        }
        for (std::string_view key : c.shortcuts) {
            if (!key.empty()) {
                EXPECT_NE(html.find(keyMarkup(key)), std::string::npos) << c.textKey << ": " << key;
            }
        }
    }
    for (const prefs::PageInfo& page : prefs::pages()) {
        const std::string heading = "<h3 id=\"prefs-" + lower(page.title) + "\">" +
                                    std::string(texts.lookup("Preferences", page.title));
        EXPECT_NE(html.find(heading), std::string::npos) << page.title;
    }
    EXPECT_NE(html.find("<h3 id=\"preview\">"), std::string::npos);
    EXPECT_EQ(lower(html).find("not available"), std::string::npos);
}

} // namespace
} // namespace quorlin::gui
