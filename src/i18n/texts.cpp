#include "i18n/texts.h"

#include "persist/ini.h"
#include "settings/text.h"

#include <array>
#include <optional>

namespace quorlin {
namespace {

// Replaces every "%sN%" (the "s" in either case) of text by value, without rescanning the
// inserted value, so a value holding its own placeholder cannot loop.
std::string replacePlaceholder(std::string_view text, char digit, std::string_view value) {
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%' && i + 3 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'S') &&
            text[i + 2] == digit && text[i + 3] == '%') {
            out += value;
            i += 4;
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

} // namespace

std::string unescapeLanguageText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == '\\')) {
            out.push_back(value[i + 1] == 'n' ? '\n' : '\\');
            ++i;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

bool TextTable::load(const std::filesystem::path& languageFile) {
    loaded_ = true;
    fromFile_.clear();
    if (languageFile.empty()) return true;
    // Translators' editors seldom write a byte-order mark: UTF-8 is taken without one.
    const std::optional<IniFile> ini = IniFile::load(languageFile, Unmarked::Utf8WhenValid);
    // A missing or unreadable language file keeps the built-in texts.
    if (!ini) return true;
    // Only keys the table knows are read; a group without a section keeps all its texts.
    for (const TextGroup& group : builtinTexts()) {
        for (const TextEntry& entry : group.entries) {
            const auto value = ini->value(group.name, entry.key);
            fromFile_.push_back(value ? std::optional<std::string>(unescapeLanguageText(*value))
                                      : std::nullopt);
        }
    }
    return true;
}

std::string_view TextTable::lookup(std::string_view group, std::string_view key) const {
    if (!loaded_) return kNoStringError;
    std::size_t slot = 0;
    for (const TextGroup& g : builtinTexts()) {
        if (equalsIgnoreCase(g.name, group)) {
            for (const TextEntry& entry : g.entries) {
                if (equalsIgnoreCase(entry.key, key))
                    return slot < fromFile_.size() && fromFile_[slot] ? std::string_view(*fromFile_[slot])
                                                                      : entry.text;
                ++slot;
            }
        } else {
            slot += g.entries.size();
        }
    }
    return kNoStringError;
}

std::string fillMessage(std::string_view text, std::string_view s1, std::string_view s2, std::string_view s3,
                        std::string_view s4) {
    std::string out(text);
    if (out.empty()) return out;
    const std::array<std::string_view, 4> values{s1, s2, s3, s4};
    for (std::size_t k = 0; k < values.size(); ++k) {
        // An empty value leaves its placeholder visible rather than silently dropping it.
        if (!values[k].empty()) out = replacePlaceholder(out, static_cast<char>('1' + k), values[k]);
    }
    return out;
}

} // namespace quorlin
