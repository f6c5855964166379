/*
 * Turns a file-name mask into the output name. Each placeholder in a fixed table maps to a
 * function that reads the run state or the local time, and expansion replaces one placeholder at a
 * time, walking the table in order. expandMask lowers the whole mask first, so only the table's
 * lower-case texts need matching there; expandPlaceholder on its own matches any ASCII letter
 * case. outputPath joins the output folder, the kept subfolder and the expanded mask.
 */
#include "engine/naming.h"

#include "settings/unicode_case.h"

#include <array>
#include <cstdio>

namespace quorlin {
namespace {

// Pads to at least two digits, so 7 gives "07"; a wider value is kept whole.
std::string twoDigits(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

using Value = std::string (*)(const NamingContext&);

// One mask placeholder: its lower-case text and the function that yields its value.
struct Placeholder {
    std::string_view text;
    Value value;
    bool fromImage = false; // read from the converted image
};

// Table order is expansion order; the lambdas capture nothing, so they convert to the plain
// function pointers a constexpr table needs.
constexpr std::array<Placeholder, 18> kPlaceholders = {{
    {"%filename%", [](const NamingContext& c) { return nameWithoutExtension(c.run.inputPath); }},
    {"%filename[u]%",
     [](const NamingContext& c) { return upperCase(nameWithoutExtension(c.run.inputPath)); }},
    {"%filename[l]%",
     [](const NamingContext& c) { return lowerCase(nameWithoutExtension(c.run.inputPath)); }},
    {"%filename[t]%",
     [](const NamingContext& c) { return titleCase(nameWithoutExtension(c.run.inputPath)); }},
    {"%ext%", [](const NamingContext& c) { return c.run.conversionType; }},
    {"%ext[u]%", [](const NamingContext& c) { return upperCase(c.run.conversionType); }},
    {"%ext[t]%", [](const NamingContext& c) { return titleCase(c.run.conversionType); }},
    {"%yyyy%",
     [](const NamingContext& c) {
         // tm_year counts years since 1900, so the sum is the full year, padded to four digits.
         char buf[16];
         std::snprintf(buf, sizeof buf, "%04d", c.now.tm_year + 1900);
         return std::string(buf);
     }},
    {"%mm%", [](const NamingContext& c) { return twoDigits(c.now.tm_mon + 1); }},
    {"%dd%", [](const NamingContext& c) { return twoDigits(c.now.tm_mday); }},
    {"%hh%", [](const NamingContext& c) { return twoDigits(c.now.tm_hour); }},
    {"%ii%", [](const NamingContext& c) { return twoDigits(c.now.tm_min); }},
    {"%ss%", [](const NamingContext& c) { return twoDigits(c.now.tm_sec); }},
    {"%bpp%", [](const NamingContext& c) { return std::to_string(c.run.bpp); }, true},
    {"%width%", [](const NamingContext& c) { return std::to_string(c.run.outputWidth); }, true},
    {"%height%", [](const NamingContext& c) { return std::to_string(c.run.outputHeight); }, true},
    {"%rnd%", [](const NamingContext& c) { return fiveCharacters(c.run.randomNumber); }},
    {"%n%", [](const NamingContext& c) { return fiveCharacters(c.run.fileCounter); }},
}};

std::array<std::string_view, kPlaceholders.size()> placeholderTexts() {
    std::array<std::string_view, kPlaceholders.size()> texts{};
    for (std::size_t i = 0; i < kPlaceholders.size(); ++i)
        texts[i] = kPlaceholders[i].text;
    return texts;
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of needle in text from pos on, ASCII letters compared without case.
std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t pos) {
    // An empty needle finds nothing rather than matching at pos.
    if (needle.empty() || needle.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = pos; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && foldAscii(text[i + k]) == foldAscii(needle[k]))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = foldAscii(c);
    return out;
}

} // namespace

// Built once on the first call; the span stays valid because it points at the static array.
std::span<const std::string_view> placeholders() {
    static const auto texts = placeholderTexts();
    return texts;
}

std::tm localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct; if it fails, the value-initialized fields stay zero.
    localtime_r(&now, &local);
    return local;
}

std::string nameWithoutExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only the last dot is cut: "/x/a.tar.gz" gives "a.tar", and ".hidden" gives an empty name.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

std::string fiveCharacters(std::int64_t number) {
    std::string digits = std::to_string(number);
    // 42 gives "00042"; 1234567 is cut to its leading digits, "12345".
    if (digits.size() < 5) return std::string(5 - digits.size(), '0') + digits;
    return digits.substr(0, 5);
}

std::string expandPlaceholder(std::string_view text, std::string_view placeholder, const NamingContext& ctx) {
    const Placeholder* entry = nullptr;
    for (const Placeholder& p : kPlaceholders)
        if (p.text == lowerAscii(placeholder)) entry = &p;
    if (entry == nullptr) return std::string(text);
    std::size_t at = findNoCase(text, entry->text, 0);
    if (at == std::string_view::npos) return std::string(text);
    // The value is computed once and reused for every occurrence.
    const std::string value = entry->value(ctx);
    std::string out;
    std::size_t from = 0;
    // Replacements are not searched again: the scan goes on after each inserted value.
    while (at != std::string_view::npos) {
        out.append(text.substr(from, at - from));
        out.append(value);
        from = at + entry->text.size();
        at = findNoCase(text, entry->text, from);
    }
    out.append(text.substr(from));
    return out;
}

std::string expandMask(std::string_view mask, const NamingContext& ctx) {
    return expandMaskWith(mask, ctx, true);
}

std::string expandMaskWith(std::string_view mask, const NamingContext& ctx, bool imageValues) {
    // The whole mask is lowered before expansion, literal text included, and values are inserted
    // after the lowering: "Photo_%FILENAME[u]%" with input "/a/cat.tga" gives "photo_CAT". A value
    // inserted by one placeholder is searched by those later in the table.
    std::string text = lowerCase(mask);
    if (text.empty()) text = "%filename%.%ext%";
    for (const Placeholder& p : kPlaceholders)
        if ((imageValues || !p.fromImage) && text.find(p.text) != std::string::npos)
            text = expandPlaceholder(text, p.text, ctx);
    return text;
}

std::string outputPath(const Settings& s, const NamingContext& ctx) {
    std::string path = ctx.run.outputFolder;
    if (s.keepSubfolders != 0) path += ctx.run.relativeSubfolder;
    // The parts are joined as they are, with no separator added between them.
    return path + expandMask(s.filenameMask, ctx);
}

} // namespace quorlin
