// The window's update check: the check on request (Check For New Version) and the scheduled
// check at start-up, with their message boxes. The exchange with the server runs on a worker
// thread; the window follows it from a timer and keeps handling events, and the answer's box is
// shown once the answer is in. The functions return at once; the boxes are application-modal
// and delete themselves when answered. A check in progress belongs to its parent window and is
// stopped when the window goes. Nothing is reported to the caller: every failure ends in the
// "Internet connection problems" box.
//
// Builds made with QUORLIN_UPDATE_CHECK=0 have no update check: these functions are then not
// defined, and the window offers neither the command nor the Preferences row.
#pragma once

#include "gui/dialogs/desktop.h"
#include "i18n/texts.h"
#include "quorlin_config.h"
#include "settings/settings.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace quorlin::gui {

inline constexpr bool kUpdateCheckBuilt = QUORLIN_UPDATE_CHECK != 0;

// Object name of a check in progress (a child of its parent window).
inline constexpr const char* kUpdateCheckObjectName = "updateCheck";

struct UpdateCheckOptions {
    std::string url; // empty: the update file's address, or QUORLIN_UPDATE_URL when set
    std::optional<std::chrono::milliseconds> silenceTimeout; // empty: the client's 10 s
    Desktop::OpenUrl openUrl;                                // empty: the desktop's default handler
};

// Command 23: asks the server and shows "Error", "No Update" or the "New Update" question; Yes
// opens the program's home page. While a check of this parent is in progress, a second request
// is ignored.
void checkForUpdatesInteractive(QWidget* parent, const TextTable& texts,
                                const UpdateCheckOptions& options = {});

// At start-up: when "Update Range" is not "never" and its interval has passed since "Update
// Date", sets "Update Date" to now and asks "Do you want to check for updates?"; Yes runs the
// check above. settings is only used during the call.
void scheduledUpdateCheck(QWidget* parent, Settings& settings, const TextTable& texts,
                          const UpdateCheckOptions& options = {});

} // namespace quorlin::gui
