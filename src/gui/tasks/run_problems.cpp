#include "gui/tasks/run_problems.h"

#include "gui/dialogs/warning.h"
#include "persist/config.h"

namespace quorlin::gui {
namespace {

// How a warning text is filled: not at all, with the setting's value, or with the setting's key
// and value.
enum class Fill : std::uint8_t { None, Value, KeyAndValue };

struct Words {
    RunProblem problem;
    std::string_view key; // in group "Msg"
    Fill fill;
};

// clang-format off
constexpr Words kWords[] = {
    {RunProblem::InvalidConversionType, "Invalid setting", Fill::KeyAndValue},
    {RunProblem::InvalidBpp, "Invalid setting", Fill::KeyAndValue},
    {RunProblem::InvalidQuality, "Invalid setting", Fill::KeyAndValue},
    {RunProblem::InvalidWidth, "Invalid width", Fill::None},
    {RunProblem::InvalidHeight, "Invalid height", Fill::None},
    {RunProblem::InvalidBrightness, "Invalid setting", Fill::KeyAndValue},
    {RunProblem::InvalidContrast, "Invalid setting", Fill::KeyAndValue},
    {RunProblem::InvalidGamma, "Invalid setting", Fill::KeyAndValue},
    {RunProblem::InvalidWatermarkFont, "Invalid watermark font", Fill::Value},
    {RunProblem::EmptyWatermarkImage, "Empty watermark image", Fill::None},
    {RunProblem::InvalidWatermarkImage, "Invalid watermark image", Fill::Value},
    {RunProblem::InvalidTextScale, "Invalid setting", Fill::KeyAndValue},
    {RunProblem::InvalidImageScale, "Invalid setting", Fill::KeyAndValue},
    {RunProblem::InvalidAlphaBackground, "Invalid setting", Fill::KeyAndValue},
};

// Width and height first, as the window always checked them; then the values that config.ini
// may hold out of range; then the watermark's font and picture.
constexpr RunCheck kChecks[] = {
    checkWidth, checkHeight, checkBpp, checkQuality, checkAlphaBackground, checkBrightness, checkContrast, checkGamma,
    checkTextScale, checkImageScale, checkWatermarkFont, checkWatermarkImageNamed, checkWatermarkImage,
};
// clang-format on

const Words* wordsFor(RunProblem problem) {
    for (const Words& w : kWords)
        if (w.problem == problem) return &w;
    return nullptr;
}

} // namespace

std::span<const RunCheck> windowSettingChecks() { return kChecks; }

QString windowProblemText(const TextTable& texts, RunProblem problem, const Settings& s,
                          const RunState& run) {
    const Words* w = wordsFor(problem);
    if (w == nullptr) return {};
    const std::string_view message = texts.lookup("Msg", w->key);
    const FieldInfo* field = problemField(problem, run);
    const std::string key = field != nullptr ? std::string(field->key) : "Format";
    const std::string value = field != nullptr ? configValueText(s, *field) : run.conversionType;
    std::string filled;
    switch (w->fill) {
    case Fill::None: filled = std::string(message); break;
    case Fill::Value: filled = fillMessage(message, value); break;
    case Fill::KeyAndValue: filled = fillMessage(message, key, value); break;
    }
    return uiText(filled);
}

} // namespace quorlin::gui
