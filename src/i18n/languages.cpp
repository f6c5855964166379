/*
 * Checks language codes, finds each language's file in an ordered list of folders, and picks the
 * code the window or console starts in. A locale string goes through localeCodes, which yields
 * candidate codes from most to least particular. chooseLanguage and consoleLanguageFile test each
 * candidate against languageFile. languageFile accepts only codes that pass isLanguageCode, so no
 * other text is joined to a folder path. installedLanguages lists the folders for the Preferences
 * list and languageName reads one file's name.
 */
#include "i18n/languages.h"

#include "persist/ini.h"
#include "settings/run_state.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace quorlin {
namespace {

constexpr std::string_view kExtension = ".ini";

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The error_code overload makes a missing or unreadable path count as no file instead of throwing.
bool isRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// An unset variable yields an empty view, which messagesLocale then skips like an empty value.
std::string_view envText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

} // namespace

bool isLanguageCode(std::string_view code) {
    // For "pt_BR" the split is at 2, giving language "pt" and region "BR", so the code passes;
    // without "_" the whole text is the language; "de_" fails because its region is empty.
    const std::size_t split = code.find('_');
    const std::string_view language = code.substr(0, split);
    if (language.size() < 2 || language.size() > 3 || !std::ranges::all_of(language, isAsciiLetter))
        return false;
    if (split == std::string_view::npos) return true;
    const std::string_view region = code.substr(split + 1);
    return region.size() >= 2 && region.size() <= 8 &&
           std::ranges::all_of(region, [](char c) { return isAsciiLetter(c) || isAsciiDigit(c); });
}

std::vector<std::filesystem::path> languageFolders(const std::filesystem::path& programFolder) {
    // Normalizing collapses the ".." steps of the relative install path, so "bin/../share/..."
    // becomes a plain folder path.
    return {programFolder / "lang", (programFolder / QUORLIN_LANG_DIR_FROM_BIN).lexically_normal()};
}

std::vector<std::filesystem::path> languageFolders() { return languageFolders(programFolder()); }

std::filesystem::path languageFile(std::string_view code, std::span<const std::filesystem::path> folders) {
    // Rejecting non-codes before building the file name keeps separators and ".." out of the
    // joined path.
    if (code == kEnglishCode || !isLanguageCode(code)) return {};
    for (const std::filesystem::path& folder : folders) {
        std::filesystem::path file = folder / (std::string(code) + std::string(kExtension));
        if (isRegularFile(file)) return file;
    }
    return {};
}

std::vector<InstalledLanguage> installedLanguages(std::span<const std::filesystem::path> folders) {
    std::vector<InstalledLanguage> found;
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        // A folder that cannot be opened sets ec, so the loop never runs; an error partway through
        // ends that folder only, and the next folder is still listed.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::filesystem::path& file = it->path();
            if (file.extension() != kExtension || !isRegularFile(file)) continue;
            std::string code = file.stem().string();
            if (!isLanguageCode(code) || code == kEnglishCode) continue;
            // Folders are walked in order, so the first folder holding a code wins and later
            // copies are ignored.
            if (std::ranges::any_of(found, [&](const InstalledLanguage& l) { return l.code == code; }))
                continue;
            found.push_back({std::move(code), file});
        }
    }
    std::ranges::sort(found, {}, &InstalledLanguage::code);
    return found;
}

std::string languageName(const InstalledLanguage& language) {
    const std::optional<IniFile> ini = IniFile::load(language.file, Unmarked::Utf8WhenValid);
    if (!ini) return language.code;
    const auto name = ini->value("Language", "Name");
    // An empty Name counts as no name, so the list shows the code instead.
    return name && !name->empty() ? std::string(*name) : language.code;
}

std::string messagesLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
    for (std::string_view value : {lcAll, lcMessages, lang})
        if (!value.empty()) return std::string(value);
    return {};
}

std::string environmentLocale() {
    return messagesLocale(envText("LC_ALL"), envText("LC_MESSAGES"), envText("LANG"));
}

std::vector<std::string> localeCodes(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    // "de_DE.UTF-8" is cut to "de_DE"; "C.UTF-8" is cut to "C" and rejected, as is "en-US", whose
    // hyphen is not a code character.
    if (name == "C" || name == "POSIX" || !isLanguageCode(name)) return {};
    std::vector<std::string> codes{std::string(name)};
    // The bare language follows the territory form, so "pt_BR" gives {"pt_BR", "pt"}.
    if (const std::size_t split = name.find('_'); split != std::string_view::npos)
        codes.emplace_back(name.substr(0, split));
    return codes;
}

std::string chooseLanguage(std::string_view locale,
                           const std::function<bool(std::string_view code)>& installed) {
    for (const std::string& code : localeCodes(locale))
        if (code == kEnglishCode || installed(code)) return code;
    return std::string(kEnglishCode);
}

std::string startLanguage(const std::string* saved, std::string_view locale,
                          std::span<const std::filesystem::path> folders) {
    // A saved code is returned even when it is no valid code or has no file.
    if (saved != nullptr) return *saved;
    return chooseLanguage(locale,
                          [folders](std::string_view code) { return !languageFile(code, folders).empty(); });
}

std::filesystem::path consoleLanguageFile() {
    const std::vector<std::string> codes = localeCodes(environmentLocale());
    // "C" and "POSIX", the usual locale of scripts, look at no folder at all.
    if (codes.empty()) return {};
    const std::vector<std::filesystem::path> folders = languageFolders();
    for (const std::string& code : codes) {
        // Reaching English ends the search with an empty path, since English has no file.
        if (code == kEnglishCode) break;
        if (std::filesystem::path file = languageFile(code, folders); !file.empty()) return file;
    }
    return {};
}

} // namespace quorlin
