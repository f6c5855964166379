// The window face's long actions, each with its small modal progress window: the conversion
// run, the list import and export, and the folder import. Each runs its work on a worker thread
// and follows it from a timer, so the main window keeps repainting; each returns when its
// progress window has closed (or a check failed). Problems are shown in warning boxes and the
// status bar, never thrown.
#pragma once

#include "i18n/texts.h"
#include "input/input_list.h"
#include "progress/progress.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace quorlin::gui {

// The records a window action works on; the window face owns them.
struct GuiContext {
    Settings& settings;
    RunState& run;
    const TextTable& texts;
    InputList& inputs;
};

// A file dialog to answer: an open-file or a save-file dialog with its title, start path and name
// filters ("Text Files (*.txt *.lst)"), the first filter selected.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString startPath;
    QStringList filters;
};

// What the progress windows need from the main window.
struct MainWindowAccess {
    QWidget* window = nullptr; // owner; its controls are disabled while a progress window is open
    std::function<void(const QString&)> setStatus;                 // the status bar text
    std::function<std::vector<std::string>()> rows;                // the file list's rows, in order
    std::function<QString()> outputFolderText;                     // the output folder box's text
    std::function<int()> conversionTypeIndex;                      // item data of the selected output format
    std::function<void(const std::string&)> addRecentOutputFolder; // add, then refill the box
    // Answers a file dialog with the chosen path, empty when cancelled; when empty itself, the
    // desktop's file dialog is shown.
    std::function<QString(const FileDialogRequest&)> chooseFile;
};

// Convert: the checks with their warnings, then the run with its progress window.
void runWindowConversion(GuiContext& ctx, const MainWindowAccess& main);

// Import Input Files and Export Input Files (with their file dialogs and questions).
void importInputFiles(GuiContext& ctx, const MainWindowAccess& main);
void exportInputFiles(GuiContext& ctx, const MainWindowAccess& main);

// Imports ctx.run.inputFolder with its subtree (chosen folder, dropped folder). The result count
// is the caller's: it sets windowProgress()'s to 0 before the import (a drop of several folders
// once before the first), and the status bar shows the count added up since.
void importFolderWithProgress(GuiContext& ctx, const MainWindowAccess& main);

// The window face's shared progress state, which every progress window follows.
ProgressState& windowProgress();

// The progress label text shortened to c characters: first k, "...", last k, k = (c - 3) / 2.
std::string shortenLabel(std::string_view text, int c);

} // namespace quorlin::gui
