// The language the window shows: the text table loaded with the language's file and Qt's own
// translations (the buttons and texts of its standard dialogs, from "qtbase_<code>.qm" and
// "qt_<code>.qm" in Qt's translations folder), changed together. A code without a language file
// shows English; so does a code without Qt's translations, in Qt's dialogs only.
#pragma once

#include "i18n/languages.h"
#include "i18n/texts.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTranslator;

namespace quorlin::gui {

class WindowLanguage {
public:
    explicit WindowLanguage(TextTable& texts, std::vector<std::filesystem::path> folders = languageFolders());
    ~WindowLanguage(); // takes Qt's translations out again
    WindowLanguage(const WindowLanguage&) = delete;
    WindowLanguage& operator=(const WindowLanguage&) = delete;

    // The code that code shows: itself when its file is installed, else English.
    std::string effectiveCode(std::string_view code) const;
    // Loads the table and Qt's translations for code. False, changing nothing, when that
    // language is shown already. Only on the window's thread: the table is read there.
    bool show(std::string_view code);
    // The code shown; "en" for the built-in texts, and before the first show.
    const std::string& shown() const { return shown_; }
    const std::vector<std::filesystem::path>& folders() const { return folders_; }

private:
    TextTable& texts_;
    std::vector<std::filesystem::path> folders_;
    std::string shown_{kEnglishCode};
    bool loaded_ = false;
    std::vector<std::unique_ptr<QTranslator>> translators_;
};

} // namespace quorlin::gui
