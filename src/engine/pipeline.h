// Convert one file: load the current input file, pass it through the image steps in their
// fixed order, bring it to the output depth, name it and save it. Reports only whether the file
// was saved; the reasons a file fails are values for the runs to count, never exceptions.
#pragma once

#include "engine/bitmap.h"
#include "engine/problem.h"
#include "engine/save.h"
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

enum class Stage {
    NameOnly, // load, transform to the output size and name the output: nothing is written
    Encode,   // everything but the final rename
};

struct PreparedFile {
    FileResult result;     // Converted: named (and with Stage::Encode encoded, waiting in output)
    PendingOutput output;  // the encoded file in a temporary file beside its destination
    FileProblem problem{}; // why, when the result is not Converted
};

// The image steps of one file on a bitmap already in memory, in the order the conversion runs
// them: rotate, resize, flip, colours, greyscale, threshold, frame, watermark, and the output
// depth (run.bpp, or the automatic depth, for run.conversionType). Writes run.sourceBpp, run.bpp
// (in automatic depth) and run.outputWidth/Height. The window's preview shows its result. Null
// passes through; a failed step yields null.
Bitmap processImage(Bitmap image, const Settings& s, RunState& run);

// The conversion of one file up to the given stage; the caller commits the output.
PreparedFile prepareFile(const Settings& s, RunState& run, Stage stage);

} // namespace quorlin
