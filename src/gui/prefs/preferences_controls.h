// The Preferences window's controls, one binder per control kind: how a row of the binding table
// (preferences_bindings.h) builds its widgets, fills them from the settings and stores them back,
// and what its "..." or swatch button opens. The kinds' pixel sizes are a table here too. The
// window itself only walks the rows; nothing here fails.
#pragma once

#include "gui/dialogs/desktop.h"
#include "gui/prefs/preferences_bindings.h"
#include "i18n/texts.h"
#include "settings/settings.h"
#include "theme/theme.h"

#include <QIcon>
#include <QString>

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QWidget;

namespace quorlin::gui {

namespace prefs {

// A widget's place in its row: left edge and top (from the row's top) and size, in
// device-independent pixels.
struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The rows of a page or panel: where the first one starts, their pitch and their label.
struct RowLayout {
    int firstTop;
    int pitch;
    Box label;
};
// The label column is wide enough for the longest label of every shipped language (French and
// Spanish need 213 pixels); the controls take the 240 pixels right of it.
inline constexpr RowLayout kRowLayout{.firstTop = 10, .pitch = 30, .label = {10, 3, 220, 20}};
inline constexpr int kControlsLeft = kRowLayout.label.left + kRowLayout.label.width;
inline constexpr int kControlsWidth = 240;

// The widgets of one row; only those of its control kind are set.
struct Row {
    const Binding* binding = nullptr;
    QLabel* label = nullptr;
    QWidget* main = nullptr;
    QSpinBox* spin = nullptr;        // a slider's spin box
    QDoubleSpinBox* gamma = nullptr; // a hundredths slider's spin box
    QComboBox* unit = nullptr;
    QToolButton* choose = nullptr; // "..."
    QLineEdit* hex = nullptr;
    std::vector<int> bpp; // Bpp lists: the numbers after "Auto"

    std::vector<QWidget*> widgets() const;
};

// What the controls need from the window they sit in.
struct ControlContext {
    const TextTable& texts;
    Settings& values; // what the controls are filled from (the window's copy)
    Settings& record; // the program's record: colour and font history additions go here too
    const std::vector<ThemePack>& themes;
    const std::vector<std::filesystem::path>& languageFolders;
    const QIcon& formatIcon;
    const Desktop& choosers;
    QWidget* window;               // the choosers' parent and the receiver of changes
    std::function<void()> changed; // a control changed its value
    std::function<Row*(std::string_view group, std::string_view key)> find; // another row

    QString text(std::string_view key) const;       // group "Preferences"
    QString dialogText(std::string_view key) const; // group "Dialog"
};

// One control kind: its widgets' boxes and its functions.
struct Binder {
    Control kind;
    Box main;      // the control
    Box side = {}; // the spin box, unit list, hexadecimal edit or "..." button beside it
    void (*build)(Row& r, QWidget* parent, int top, const ControlContext& ctx);
    void (*load)(Row& r, ControlContext& ctx);
    void (*store)(const Row& r, Settings& s);
    void (*choose)(Row& r, ControlContext& ctx) = nullptr; // its button was clicked
};

// The binder of a kind; every kind has one.
const Binder& binderFor(Control kind);

// Builds the row's widgets on parent at the given top, names them after the row and gives
// them its label text as accessible name.
Row buildRow(const Binding& b, QWidget* parent, int top, const ControlContext& ctx);

} // namespace prefs
} // namespace quorlin::gui
