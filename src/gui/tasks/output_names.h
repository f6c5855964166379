// Taken output names in the window run. Before the first file is written the batch's output names
// are looked at on a worker thread (the window keeps repainting) and, only when some name is
// taken (by another file of the batch or by a file on disk), the user is asked once what to do
// with those files. The answer may be remembered in the settings and is then used without asking.
#pragma once

#include "gui/tasks/progress_windows.h"
#include "run/worker.h"

#include <optional>
#include <string_view>

namespace quorlin::gui {

// The remembered answer of the setting; none for "Ask" and for a word that is no answer.
std::optional<OnExist> rememberedOnExist(std::string_view setting);

// How the run treats taken names: the remembered answer, Overwrite when no name is taken, or the
// user's answer; none when the user cancels. Reads the prepared run state and the input list.
std::optional<OnExist> chooseOnExist(GuiContext& ctx, const MainWindowAccess& main);

} // namespace quorlin::gui
