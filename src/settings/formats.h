// What the program can write and read: the output format table with its bits-per-pixel rules
// and save flags, the input format table and the accepted input extensions. All tables are
// static data built once; lookups of unknown extensions give "nothing" values, never fail.
#pragma once

#include "settings/run_state.h"
#include "settings/settings.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorlin {

inline constexpr int kFifUnknown = -1;
inline constexpr int kFifTarga = 17;

struct OutputFormat {
    std::string_view extension; // lower case
    int fif;                    // FREE_IMAGE_FORMAT value passed to the save
    std::string_view description;
    std::string_view allowedBpp; // "8,24": the values a BPP setting may take besides 0 (Auto)
    std::int32_t Settings::*bppSetting;
};

// All twenty writable formats, keyed by extension.
std::span<const OutputFormat> outputFormatTable();
const OutputFormat* findOutputFormat(std::string_view extension);
// The formats this build offers: every row of the table, "jpg" first.
std::span<const std::string_view> outputFormatList();

bool isValidConversionType(std::string_view extension); // exact membership in the list
int formatIdentifier(std::string_view extension);       // kFifUnknown when no row
std::string_view formatDescription(std::string_view extension);
std::string_view allowedBpp(std::string_view extension);
bool isAllowedBpp(std::string_view extension, std::int32_t value); // 0 (Auto) always allowed
// The BPP setting of the format; nullptr when the extension has no row.
std::int32_t Settings::*bppSetting(std::string_view extension);
// The setting that gives the low part of the format's flag word (JPEG, JNG, JPEG XR and WebP
// quality, the JPEG 2000 rate); nullptr when the format has none.
std::int32_t Settings::*qualitySetting(std::string_view extension);
// The flag word for FreeImage_SaveU from the format's settings; 0 for formats without rules.
std::int32_t saveFlags(const Settings& s, std::string_view extension);
// Why a picture of this size cannot be written in the format ("an icon is square and at most 256
// x 256 pixels"); empty when it can.
std::string_view sizeRefusal(std::string_view extension, std::uint32_t width, std::uint32_t height);
// What a run saves with, from run.conversionType: the format identifier, the bits per pixel of
// the format's BPP setting (0, automatic, when it has none), the save flags and automatic depth.
void deriveOutputFormat(const Settings& s, RunState& run);

struct InputExtension {
    std::string_view extension; // lower case
    std::string_view formatKey; // "tga", "raw", ...
    std::string_view description;
};

// The 79 known input extensions.
std::span<const InputExtension> inputFormatTable();
// The formats this build reads: exactly "tga".
std::span<const std::string_view> inputFormatList();
// Every extension of every listed input format, in table order: "tga", "targa".
std::span<const InputExtension> acceptedExtensions();
bool isAcceptedExtension(std::string_view extension); // case folded

} // namespace quorlin
