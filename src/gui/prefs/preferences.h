// The Preferences window: a page list, a header and nine pages of controls built from the
// binding table (preferences_bindings.h), with Defaults, Preview, OK and Cancel. It edits a copy
// of the settings; OK stores every control into the copy, writes it back into the caller's
// record and saves config.ini; Defaults (after its question) resets the record and saves it;
// Cancel, Escape and the close box store nothing. The one thing kept on Cancel is what the
// colour and font "..." buttons add to their histories, which goes into the caller's record at
// once. A failed save is reported in the result, never thrown. Each row's tooltip is the first
// sentence of its option's help text; the mouse wheel changes a list, slider or spin box only
// while it has the focus, and otherwise scrolls the page.
#pragma once

#include "gui/dialogs/desktop.h"
#include "gui/prefs/preferences_bindings.h"
#include "gui/prefs/preview.h"
#include "i18n/languages.h"
#include "run/session.h"
#include "theme/theme.h"

#include <QDialog>
#include <QIcon>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quorlin::gui {

// What the main window must reload after the window closed by OK or Defaults.
enum class ThemeReload {
    None,
    IconSize, // the toolbar icons at the new "UI Size"
    Theme,    // every image set of the new "UI Theme"
};

struct PreferencesResult {
    bool defaults = false; // closed by Defaults rather than OK
    ThemeReload reload = ThemeReload::None;
    bool saved = false; // config.ini was written
};

// The session's settings are the program's record: OK and Defaults write it.
struct PreferencesContext : Session {
    explicit PreferencesContext(const Session& session) : Session(session) {}

    std::vector<ThemePack> themes; // as found by the theme scan, any order
    // Where the "Language" list finds the language files.
    std::vector<std::filesystem::path> languageFolders = quorlin::languageFolders();
    std::filesystem::path configPath; // config.ini
    PreviewSource preview;            // the picture of the Preview window
    std::filesystem::path firstFile;  // the file list's first file, named by the mask's example
    prefs::Page startPage = prefs::Page::General;
    QIcon formatIcon;                   // the "New" menu icon of the format lists' entries
    DesktopSize desktop;                // Defaults centres the main window's default position on it
    Desktop choosers = systemDesktop(); // what the "..." and colour buttons open
};

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    PreferencesDialog(QWidget* parent, PreferencesContext ctx);
    ~PreferencesDialog() override;

    // Set when the window closed by OK or by Defaults answered Yes; empty otherwise.
    const std::optional<PreferencesResult>& outcome() const { return outcome_; }

    // The values the controls hold now, stored into a copy of the settings as OK stores them
    // (with "Do Image Color Correction" set). Changes nothing.
    Settings controlValues() const;

    // The open Preview window, or null.
    PreviewWindow* previewWindow() const;
    // Opens the Preview window (the Preview button), or raises it when open.
    void openPreview();

    // The main control of the row editing group/key (a check box, list, edit, slider, ...); the
    // row's other controls carry its object name followed by "#spin", "#unit", "#hex" or "#choose".
    QWidget* control(std::string_view group, std::string_view key) const;
    // The page shown now (0..8).
    int currentPage() const;

private:
    struct Impl;
    void ok();
    void askDefaults();
    void controlsChanged();

    std::unique_ptr<Impl> impl_;
    std::optional<PreferencesResult> outcome_;
};

// Opens the Preferences window modally on ctx.startPage and returns when it closes: the result
// of OK or Defaults, or nothing for Cancel.
std::optional<PreferencesResult> showPreferences(QWidget* parent, PreferencesContext ctx);

// Whether this build shows the row: a build without the update check has no "Check for Updates".
bool rowOffered(const prefs::Binding& b);

} // namespace quorlin::gui
