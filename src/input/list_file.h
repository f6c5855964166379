// List files as the window face writes them: UTF-8 with a byte-order mark, one path per line,
// each line ended by CR LF, in the order of the rows. Reading them is the list import's work
// (input_list.h). Failures are counts: a file that cannot be written holds nothing new.
#pragma once

#include "progress/progress.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorlin {

// Whether a list line can hold the path so that it reads back as the same path: the reader ends
// lines at LF (a CR before it goes too) and trims blanks and tabs at both ends.
bool listLineHolds(std::string_view path);

// The bytes of a list file of these rows.
std::string listFileBytes(std::span<const std::string> rows);

// The export worker: writes rows while the progress state runs (advancing it per row) and
// replaces path with them whole, through a temporary file beside it. Adds the number of rows
// written to the result count: 0 when the file could not be written, so an existing file stays
// as it was.
void exportList(const std::string& path, std::span<const std::string> rows, ProgressState& progress);

// The number of line-feed bytes in a regular file; 0 when it cannot be opened.
std::int64_t lineCount(const std::string& path);

} // namespace quorlin
