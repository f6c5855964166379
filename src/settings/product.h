// Fixed facts about the program: names, version, maker. One place for every face to read.
#pragma once

#include <string_view>

namespace quorlin::product {

inline constexpr std::string_view kTitle = "Velmoran Tarvelin";
inline constexpr std::string_view kShortName = "quorlin";
inline constexpr std::string_view kMaker = "Velmoran";
inline constexpr int kVersionNumber = 270;
inline constexpr std::string_view kNotice = "Copyright (c) 2024-2026 Velmoran. All rights reserved.";
inline constexpr std::string_view kSiteAddress = "https://velmoran.example.org"; // the maker's web site
inline constexpr std::string_view kWebAddress = "https://velmoran.example.org/quorlin/"; // the program's page
inline constexpr std::string_view kSupportMail = "support@velmoran.example.org";
inline constexpr std::string_view kUninstallPage = "https://velmoran.example.org/quorlin/uninstall/";
// Reverse-DNS id of the desktop entry, AppStream component and window class.
inline constexpr std::string_view kAppId = "org.velmoran.Quorlin";
inline constexpr std::string_view kDefaultWatermarkText = "Velmoran Tarvelin (c) 2024-2026 Velmoran";

} // namespace quorlin::product

#include <string>

namespace quorlin {
// "270" -> "2.7"; "271" -> "2.7.1": a point before the second and the third digit, and a
// trailing ".0" dropped.
std::string versionText(int number);
// Product title, a blank, the version text.
std::string displayTitle();
} // namespace quorlin
