// The preview's picture, rendered: the source (a Targa file or a built-in sample), one copy of
// it converted by the engine's own steps with the run preparation every run uses, and the
// pictures as QImage for the window. A problem that stops a run shows as its code in the result;
// nothing here throws.
#pragma once

#include "engine/bitmap.h"
#include "run/run_setup.h"
#include "settings/settings.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace quorlin::draw {

// The picture the preview shows: a Targa file (the first selected row of the file list, else its
// first row), or the built-in sample when the path is empty or the file cannot be read.
struct PreviewSource {
    std::filesystem::path file;
};

// A built-in 24-bit sample: colour bands, a grey ramp and a light square, 320 by 240.
Bitmap previewSample();

// The picture a source gives: the file read as Targa, else the sample.
struct LoadedSource {
    Bitmap bitmap;
    bool sample = false; // the built-in sample stands in (no file, or one that cannot be read)
};
LoadedSource loadPreviewSource(const PreviewSource& source);

struct PreviewResult {
    std::uint64_t generation = 0;
    QImage original;
    QImage converted; // null when a step failed
    int width = 0;    // the output size
    int height = 0;
    std::int64_t encodedBytes = -1; // the output encoded in memory; -1 when the encoder refused
    // What stops a run with these settings (nothing is converted then), and the output format the
    // preview converted to.
    RunProblem problem = RunProblem::None;
    std::string conversionType;
    bool sample = false; // the picture is the built-in sample
};

// Converts a copy of source with the settings as a run of the window would: prepared the same way
// (output format and depth from the settings, the watermark font and picture made for this one
// picture) and refused by the same checks, in their order.
PreviewResult renderPreview(FIBITMAP* source, const Settings& s, std::span<const RunCheck> checks);

// 32-bit straight-alpha copy of any bitmap, top row first; null for a null bitmap.
QImage toQImage(FIBITMAP* dib);

} // namespace quorlin::draw
