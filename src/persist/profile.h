// Profile files: the [CLI] section of an INI file holding "--OPTION = value" lines, applied to
// the settings record in file order. Fails only when the path is empty or the file cannot be
// opened; then nothing changes. The writer produces the same lines from a settings record.
#pragma once

#include "settings/settings.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

class IniFile;

// Applies the file's [CLI] section. unused, when given, receives the lines no setting took (see
// below); it is left alone when the file cannot be opened.
bool applyProfile(Settings& s, const std::filesystem::path& path, std::vector<std::string>* unused = nullptr);
// The lines no setting took, in file order: unknown keys of the [CLI] section (run options such
// as --INPUT among them) as "KEY = VALUE", or the key alone when it had no value, and the lines
// of every other section as "[SECTION] KEY = VALUE".
std::vector<std::string> applyProfile(Settings& s, const IniFile& ini);

// One setting the profile cannot carry, and why.
struct ProfileLeftOut {
    std::string_view option; // the option that would have carried it ("--WM-TEXT")
    std::string reason;
};

// The settings of a record as profile lines: for each setting that an option reaches (in the
// order of the settings table), an "--OPTION = value" line, or the option's name alone for a
// switch, when its value differs from the console's default. Read back onto the console's
// defaults, the lines give the same record in every setting a conversion uses:
//  - a value that only matters while its step is off is not written, since its option would
//    switch the step on (a resize width with resizing off, the image of a text watermark);
//  - a step that is on with all its values at their defaults is switched on by one of its
//    options with its current value ("--BRIGHTNESS = 0");
//  - the custom file date is written while the file date is Custom: its default is the moment of
//    the run, which no saved value equals;
//  - a value no line can hold is left out and named in leftOut: a text that begins or ends with
//    a blank or holds a line break (the reader trims the value and ends it at the line's end), a
//    line past the reader's length limit, a number that is not finite, a choice without a word.
struct ProfileLines {
    std::vector<std::string> lines; // "--JPG-QUALITY = 80", "--INVERT"
    std::vector<ProfileLeftOut> leftOut;
};
ProfileLines profileLines(const Settings& s);

// A whole profile file: UTF-8 with its byte-order mark (the reader takes a file without one for
// Latin-1), CR LF line ends, a comment naming the program and its version, one comment per
// setting left out, then the [CLI] section with profileLines. The console's defaults give an
// empty section.
std::string profileText(const Settings& s);

} // namespace quorlin
