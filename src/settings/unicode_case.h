// Unicode case mapping of UTF-8 text, for the names the program makes: the full mappings of the
// Unicode character database (one character may become several, as ß becomes SS), applied to
// each character on its own. Bytes that do not form UTF-8 characters are kept as they are, so a
// file name in another encoding loses nothing. The data is a generated table
// (unicode_case_table.h); nothing here fails.
#pragma once

#include <string>
#include <string_view>

namespace quorlin {

std::string upperCase(std::string_view utf8);
std::string lowerCase(std::string_view utf8);
// The first character in upper case, the rest in lower case.
std::string titleCase(std::string_view utf8);

} // namespace quorlin
