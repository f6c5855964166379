// What became of one file of a window run, in the window's words: converted, failed or skipped,
// and for a failure the reason found where the file was refused, through the text table.
#pragma once

#include "engine/problem.h"
#include "i18n/texts.h"

#include <QString>

#include <cstdint>

namespace quorlin {
struct FileReport;
}

namespace quorlin::gui {

enum class FileStatus : std::uint8_t { Unknown, Converted, Failed, Skipped };

// What a run's report row says of its file.
FileStatus statusOf(const FileReport& row);

// "cut short (truncated RLE data)", "cannot be written: Permission denied", "converted", ...;
// empty for Unknown.
QString outcomeText(const TextTable& texts, FileStatus status, const FileProblem& problem);

} // namespace quorlin::gui
