// Convert one file: load the current input file, pass it through the image steps in their
// fixed order, bring it to the output depth, name it and save it. Reports only whether the file
// was saved; the reasons a file fails are values for the runs to count, never exceptions.
#pragma once

#include "settings/run_state.h"
#include "settings/settings.h"

#include <ctime>
#include <string>

namespace quorlin {

enum class FileResult {
    Converted,
    NotLoaded,      // missing, unreadable, not a Targa image, or no width or height
    RefusedAsInput, // the output path names the input file itself
    SaveFailed,     // the encoder or the file system refused the output
};

// Reads run.inputPath and run.relativeSubfolder; writes run.sourceBpp, run.bpp (in automatic
// depth), run.outputWidth/Height and run.outputPath (once the output is named).
FileResult convertOneFile(const Settings& s, RunState& run);

} // namespace quorlin
