// The languages the program shows: English, built into the text table, and one language file
// "<code>.ini" for each other language (German "de", Brazilian Portuguese "pt_BR", ...). The files
// are looked for in the folder "lang" beside the program (the build tree), then in
// <prefix>/share/quorlin/lang (an installed program in <prefix>/bin). The window shows the
// language saved in config.ini, or at its first start the one the locale asks for; the console's
// text-table lines follow the locale. Nothing here needs a toolkit, and nothing reads a file
// but languageName.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

// The code of the built-in language.
inline constexpr std::string_view kEnglishCode = "en";
// Its own name, the first entry of the Preferences list.
inline constexpr std::string_view kEnglishName = "English";

// Whether a text may name a language file: two or three ASCII letters, then optionally "_" and
// two to eight letters or digits ("de", "pt_BR", "es_419"). Nothing else can reach a file name,
// so a locale or a hand-edited config.ini cannot point outside the language folders.
bool isLanguageCode(std::string_view code);

// The folders language files are looked for in, in order, for a program in programFolder.
std::vector<std::filesystem::path> languageFolders(const std::filesystem::path& programFolder);
// The same for the running program.
std::vector<std::filesystem::path> languageFolders();

// The file of code in the first folder that holds one; empty for English, for a text that is no
// code, and when no folder holds the file. Looks only at the named file.
std::filesystem::path languageFile(std::string_view code, std::span<const std::filesystem::path> folders);

struct InstalledLanguage {
    std::string code; // the file name without ".ini"
    std::filesystem::path file;
};
// The language files of all folders, sorted by code; a code found in two folders is taken from
// the first. Only the folders are listed; no file is read.
std::vector<InstalledLanguage> installedLanguages(std::span<const std::filesystem::path> folders);
// The language's own name, "Name" in the file's section "[Language]"; the code when the file
// gives none or cannot be read.
std::string languageName(const InstalledLanguage& language);

// The locale messages are asked in: the first of LC_ALL, LC_MESSAGES and LANG that is not empty.
std::string messagesLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);
// The same from this process's environment.
std::string environmentLocale();

// The codes a locale may be shown in, most particular first: "de_DE.UTF-8" gives "de_DE", then
// "de"; "pt_BR.UTF-8@euro" gives "pt_BR", then "pt". "C", "POSIX" (with or without a codeset),
// an empty locale and one that is no code give none.
std::vector<std::string> localeCodes(std::string_view locale);
// The first code of the locale that installed says has a file; English when none has.
std::string chooseLanguage(std::string_view locale,
                           const std::function<bool(std::string_view code)>& installed);

// What a window start shows: the saved code when config.ini holds one, else the locale's choice
// among the files of folders. A saved code without a file is kept (the caller shows English).
std::string startLanguage(const std::string* saved, std::string_view locale,
                          std::span<const std::filesystem::path> folders);

// The file the console's text-table lines are read from: the locale's choice among the files of
// the running program's folders; empty for English. Looks at the environment and, only when
// the locale names a language, at the files that language could have.
std::filesystem::path consoleLanguageFile();

} // namespace quorlin
