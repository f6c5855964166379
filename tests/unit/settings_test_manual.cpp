// The user manual (doc/manual.html) names every console option there is.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Lowers only the ASCII letters A to Z and leaves every other byte as it is, so option names keep
// their dashes and digits.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Each option passes when the manual holds "<code>" followed directly by its text; a longer option
// with the same start also satisfies the search, so a hit only proves that some code element
// begins with it.
TEST(Manual, NamesEveryConsoleOption) {
    // Binary mode hands the HTML bytes over unchanged, with no line-ending translation on any
    // platform.
    std::ifstream in(QUORLIN_TEST_DATA "/../../doc/manual.html", std::ios::binary);
    ASSERT_TRUE(in) << "doc/manual.html";
    const std::string manual((std::istreambuf_iterator<char>(in)), {});

    // Options that set no field of the settings table.
    const std::string_view runOptions[] = {"-i",         "--input",      "-o",
                                           "-c",         "--conversion", "-q",
                                           "--quiet",    "-d",           "--debug",
                                           "-p",         "--pause",      "-h",
                                           "--help",     "-v",           "--version",
                                           "--profile",  "--jobs",       "--dry-run",
                                           "--report",   "--on-exist",   "--no-subfolders",
                                           "quorlin -T", "quorlin -U",   "quorlin --add"};
    for (auto option : runOptions)
        EXPECT_NE(manual.find("<code>" + std::string(option)), std::string::npos) << option;
    // Table options are lowered before the search, so the manual must write them in lower case;
    // fields with an empty option have no console form and are skipped.
    for (const auto& field : quorlin::settingsTable()) {
        if (field.option.empty()) continue;
        EXPECT_NE(manual.find("<code>" + lowerCase(field.option)), std::string::npos) << field.option;
    }
}

} // namespace
