// The values of the current run that live beside the settings record: paths, the conversion
// type and what is derived from it, the naming counters and the console flags. The faces own
// the one instance; the engine receives it as a parameter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorlin {

struct DrawingSteps;
struct LayerPixels;
class WatermarkFont;
class WatermarkPicture;

struct RunState {
    std::string inputPath; // "-i": a file, a list file or a folder
    std::string inputFolder;
    std::string relativeSubfolder; // of the file being converted
    std::string outputPath;        // of the file being converted
    std::string outputFolder;      // "-o"
    std::string conversionType;    // "-c": an output extension
    int formatId = -1;
    std::int32_t bpp = 0;
    std::int32_t saveFlags = 0;
    bool automaticDepth = false;
    int sourceBpp = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    std::int32_t randomNumber = 1; // 1..99999, for "%rnd%"
    std::int32_t fileCounter = 1;  // for "%n%"
    bool consoleRun = false;       // the command line names an input
    std::string runMode;           // "", "DEBUG" or "T"
    // Console batch options: worker threads (0: one per core), names only, per-file report,
    // and what to do with taken output names (0 overwrite, 1 skip, 2 rename, 3 fail).
    int jobs = 0;
    bool dryRun = false;
    std::string reportPath;
    int onExist = 0;
    // --shard=K/N: this run converts the listed files at positions K, K+N, K+2N, ... (counted
    // from 1) of the whole batch, named as the whole batch names them. shardIndex is K - 1.
    int shardIndex = 0;
    int shardCount = 1;
    // The drawing layer's entry points, attached by a face whose run draws (see needsDrawing);
    // null for a run that draws nothing, which then never loads the toolkit.
    const DrawingSteps* drawing = nullptr;
    // The text watermark's font, made by the run before the first file and dropped after the
    // last; null when the run draws no text.
    std::shared_ptr<const WatermarkFont> watermarkFont;
    // The text watermark's layer when its text is the same for every file: drawn once by the run,
    // or taken from the cache of an earlier console run (persist/layer_cache.h), in which
    // case the run needs neither the font nor the toolkit. Null when each file draws its own.
    std::shared_ptr<const LayerPixels> textLayer;
    // The pixels of the picture watermark's layer, taken from the cache of an earlier console
    // run; the run then needs no toolkit to read the picture. Null when the file is read.
    std::shared_ptr<const LayerPixels> pictureLayer;
    // The picture watermark's layer, made by the run before the first file from pictureLayer or
    // the file; null when the run stamps no picture or the file cannot be read as one.
    std::shared_ptr<const WatermarkPicture> watermarkPicture;
};

// Clears the run state for a new run: paths and the conversion type empty, the counter at 1, a
// fresh random number.
void resetRunState(RunState& state);

// The folder of the running executable, ending in "/".
std::string programFolder();

// A random number in 1..99999.
std::int32_t drawRandomNumber();

} // namespace quorlin
