// The conversion worker shared by both faces: walks the input list, converts each file with
// convertOneFile, advances the naming counters after each success, sets output file times, and
// leaves the number converted in the progress state. Debug lines go to a callback; the engine
// itself never prints.
#pragma once

#include "engine/pipeline.h"
#include "engine/progress.h"
#include "input/input_list.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <functional>
#include <string_view>

namespace quorlin {

using LineSink = std::function<void(std::string_view)>;

struct ConversionJob {
    const Settings& settings;
    RunState& run;
    const InputList& inputs;
    LineSink debug; // empty: no debug lines
};

void conversionWorker(const ConversionJob& job, ProgressState& progress);

// Creates every missing level of folder + relativeSubfolder; failures are left to the save.
void makeOutputSubfolders(const std::string& folder, std::string_view relativeSubfolder);

// The file time "File Timestamp" asks for after a successful save: 1 copies the input's
// modification time, 2 sets "Custom Timestamp" (local wall-clock seconds); 0 leaves it.
bool applyFileTimestamp(const Settings& s, const std::string& inputPath, const std::string& outputPath);

// A date value (local wall-clock seconds counted as if UTC) as a real point in time.
std::time_t fromLocalDate(std::int32_t date);

} // namespace quorlin
