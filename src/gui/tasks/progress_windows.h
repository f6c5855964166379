// The window face's long actions, each with its small modal progress window: the conversion
// run, the list import and export, and the folder import. Each runs its work on a worker thread
// and follows it from a timer, so the main window keeps repainting; each returns when its
// progress window has closed (or a check failed). The worker reports into the progress state the
// caller passes, which also holds the result count after the return. Problems are shown in
// warning boxes and the status bar, never thrown.
#pragma once

#include "gui/dialogs/desktop.h"
#include "input/input_list.h"
#include "progress/progress.h"
#include "run/session.h"
#include "run/worker.h"

#include <QString>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace quorlin::gui {

// The records a window action works on; the window face owns them.
struct GuiContext : Session {
    InputList& inputs;
};

// What the progress windows need from the main window.
struct MainWindowAccess {
    QWidget* window = nullptr; // owner; its controls are disabled while a progress window is open
    std::function<void(const QString&)> setStatus;                 // the status bar text
    std::function<std::vector<std::string>()> rows;                // the file list's rows, in order
    std::function<QString()> outputFolderText;                     // the output folder box's text
    std::function<int()> conversionTypeIndex;                      // item data of the selected output format
    std::function<void(const std::string&)> addRecentOutputFolder; // add, then refill the box
    Desktop desktop = systemDesktop(); // the list-file dialogs and the output folder's opening
    // After a run: what became of each file, in list order (rows not reached are empty).
    std::function<void(const std::vector<FileReport>&)> showOutcomes;
    // Removes these paths from the input list and the file list.
    std::function<void(std::span<const std::string>)> removePaths;
};

// Convert: the checks with their warnings, then the run with its progress window.
void runWindowConversion(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress);

// Import Input Files and Export Input Files (with their file dialogs and questions).
void importInputFiles(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress);
void exportInputFiles(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress);

// Imports ctx.run.inputFolder with its subtree (chosen folder, dropped folder). The result count
// is the caller's: it sets progress's to 0 before the import (a drop of several folders once
// before the first), and the status bar shows the count added up since.
void importFolderWithProgress(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress);

// Admits the paths of a long drop or hand-over in order, each looked at on the import's worker
// with its progress window and Stop: a folder with its tree (it becomes the input folder), a file
// when its extension is an input's. The result count grows as with a folder import; returns how
// many paths were passed over for their extension.
int importPathsWithProgress(GuiContext& ctx, const MainWindowAccess& main, ProgressState& progress,
                            std::vector<std::string> paths);

// The progress label text shortened to c characters: first k, "...", last k, k = (c - 3) / 2.
std::string shortenLabel(std::string_view text, int c);

} // namespace quorlin::gui
