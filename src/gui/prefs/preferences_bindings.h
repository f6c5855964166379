// What the Preferences window shows, as data: its pages and panels, and one row per control, in
// page and row order, saying which setting of the settings table the row edits, with which kind
// of control and scaling, and when the row is enabled or shown. Ranges and list entries come
// from the settings table and its keyword sets. The window builds, loads and stores its
// controls by walking this table; the small conversions between setting values and control
// values live here too, so they can be checked without a window. Nothing here fails.
#pragma once

#include "settings/settings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin::gui {

struct ThemePack;

namespace prefs {

// The pages, in the order the page list shows them.
enum class Page : std::uint8_t {
    General,
    Interface,
    Input,
    Output,
    Transform,
    Adjustment,
    Frame,
    Watermark,
    Advanced,
};
inline constexpr int kPageCount = 9;

struct PageInfo {
    Page page;
    std::string_view title; // text key of its list entry and header
    int scrollHeight = 0;   // the height of its rows when the page scrolls; 0 when it does not
};
// One row per page, in Page order.
std::span<const PageInfo> pages();
const PageInfo& pageInfo(Page page);

enum class Control : std::uint8_t {
    Check,        // check box: 1 or 0
    List,         // drop-down list: the chosen index (the setting's keyword entries, or choices)
    Number,       // digits edit with a unit list (one fixed unit, or a unit setting)
    Slider,       // track bar and spin box in step, over the setting's range
    Colour,       // swatch button and read-only hexadecimal edit
    History,      // drop-down list of colours from a history setting, and "..."
    Font,         // drop-down list of font names from "Fonts", and "..."
    Image,        // file name edit and "..."
    Text,         // edit
    Date,         // date and time picker
    Bpp,          // "Auto" and the format's allowed bits per pixel
    Theme,        // the installed theme packs by display name
    Language,     // "English" and the installed language files by their own names
    InputFormat,  // the input format list
    OutputFormat, // the output format list
    Words,        // drop-down list of fixed words (choices) stored as the setting's text
    Spin,         // spin box over the setting's range, with a unit list of one fixed unit
    Backdrop,     // "None" or "Color" list, swatch button and read-only hexadecimal edit: "none" or RRGGBB
};

// How a slider's setting maps onto its track bar and spin box.
enum class Scale : std::uint8_t {
    Plain,      // both show the value
    Offset100,  // the track bar shows the value plus 100 (brightness, contrast)
    Hundredths, // the track bar shows the value times 100; the spin two decimals (gamma)
};

// Where a row lives: on its page, or on one of the panels below a page's first row.
enum class Panel : std::uint8_t {
    None,         // on the page itself
    InputFormat,  // one panel per input format with loading options (Binding::format)
    OutputFormat, // one panel per output format (Binding::format)
    Frame,
    WatermarkText,
    WatermarkImage,
};

// A row that follows another control: enabled (or shown) while that control's value (a check
// box's 0 or 1, a list's chosen index) is one of the bits of mask. An empty key means always.
struct When {
    std::string_view group;
    std::string_view key;
    std::uint32_t mask = 0;
};

struct PanelInfo {
    Panel panel;
    int scrollHeight = 0;        // the height of its rows when the panel scrolls; 0 when not
    When shownWhen{};            // a fixed panel: the control that shows it
    std::string_view formatOf{}; // a format panel: the group whose Format list picks the one shown
};
const PanelInfo& panelInfo(Panel panel);

struct Binding {
    Page page;
    Panel panel = Panel::None;
    std::string_view format{}; // the panel's format extension ("jpg", "raw") for format panels
    std::string_view label;    // text key in group "Preferences"
    Control control;
    std::string_view group; // the setting edited
    std::string_view key;
    std::span<const std::string_view> choices{}; // List of a setting without keywords: text keys
    Scale scale = Scale::Plain;
    std::string_view unit{};       // Number and Spin: the unit's text key; or, with unitKey, none
    std::string_view unitKey{};    // Number: the setting its unit list stores (same group)
    std::string_view historyKey{}; // History and Font: the list setting (same group)
    When enabledWhen{};
    When shownWhen{};
    std::string_view option{}; // the option documenting a row whose setting has none of its own
};

std::span<const Binding> bindings();

// The upper-case name of the option whose help text explains the row: its own, or else its
// setting's; "" for a row that no option documents.
std::string_view optionOf(const Binding& b);
// The row's tooltip: the first sentence of its option's help text; "" when it has none.
std::string tooltipOf(const Binding& b);

// The field of the settings table a row (or its unit or history) stands for; never null for a
// row of the table.
const FieldInfo& fieldOf(const Binding& b);
const FieldInfo& unitFieldOf(const Binding& b);
const FieldInfo& historyFieldOf(const Binding& b);

// The text keys of a List row's entries, entry i standing for value i: the window entries of
// the setting's keyword set (for a shared set, the row format's slice), or the row's choices.
std::vector<std::string_view> listEntries(const Binding& b);
// The text keys of a Number row's unit list: its unit setting's keyword entries, or its unit.
std::vector<std::string_view> unitEntries(const Binding& b);

// Whether a condition holds for a control value; an empty condition always holds.
bool holds(const When& w, int value);

// Sliders and spin boxes: the spin box's range is the setting's range in the settings table.
Range sliderRange(const Binding& b);
// The track bar position and the spin box value for a setting value, and back.
int trackFromValue(Scale scale, double value);
double valueFromTrack(Scale scale, int track);
int trackMin(const Binding& b);
int trackMax(const Binding& b);

// Gamma text typed into the spin box: read as a decimal number, times 100, rounded, limited to
// the gamma setting's range in hundredths. Nothing when the text holds no number.
std::optional<int> gammaHundredths(std::string_view text);

// Number edits: the value of the text (optional minus sign, then digits; anything after the
// digits is ignored), limited to the 32-bit range; no digits give 0.
std::int64_t numberFromText(std::string_view text);

// Colours: six upper-case hexadecimal digits, red first; a text that is not six characters long
// stands for black (as do digit pairs that are no hexadecimal number).
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
Rgb colourFromText(std::string_view text);
std::string colourText(Rgb c);
// The text key of a named colour ("Red" for FF0000), or "" for any other colour.
std::string_view colourNameKey(Rgb c);
// The entries of a comma-separated list, each trimmed of blanks; empty entries are skipped.
std::vector<std::string> splitList(std::string_view list);

// Text rows store their text trimmed of blanks at both ends and without TAB, CR and LF.
std::string cleanText(std::string_view text);

// The theme list: the packs sorted by key without regard to case, those with a display name;
// empty when none has one (the window then shows the single entry None).
std::vector<const ThemePack*> themeEntries(const std::vector<ThemePack>& packs);

// Bits-per-pixel list entries after "Auto" for an output format ("8,24" gives 8 and 24).
std::vector<int> bppEntries(std::string_view extension);

// "Do Image Color Correction" from the adjustment settings.
bool needsColourCorrection(const Settings& s);

} // namespace prefs
} // namespace quorlin::gui
