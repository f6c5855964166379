/*
 * Saves the current settings as a profile file and loads a profile into them, using the desktop's
 * file choosers and warning boxes. Both choosers start at profile.ini in the home folder with an
 * *.ini filter. The chosen name is converted with QFile::encodeName, and errno is cleared just
 * before the persist call so any reason shown comes from that call. A load that succeeds but
 * leaves lines unused still returns true and lists those lines in a warning.
 */
#include "gui/tasks/profile_actions.h"

#include "gui/dialogs/warning.h"
#include "persist/files.h"
#include "persist/ini.h"
#include "persist/paths.h"
#include "persist/profile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace quorlin::gui {
namespace {

QString profileFilter(const TextTable& texts) {
    return uiText(texts.lookup("Dialog", "Profile Files")) + QStringLiteral(" (*.ini)");
}

QString startFile() { return QDir::home().filePath(QStringLiteral("profile.ini")); }

// The name and, when the system gave one, the reason, for the message boxes.
std::string failure(const std::string& path, int error) {
    // With error 0 only the path is shown, with no reason line.
    return error == 0 ? path : path + "\n" + std::strerror(error);
}

// Up to ten lines, each cut at 200 bytes, and a count of the rest.
std::string shownLines(const std::vector<std::string>& lines) {
    constexpr std::size_t kShown = 10;
    constexpr std::size_t kLineBytes = 200;
    std::string text;
    // With 13 lines, the first 10 are shown and then "... (+3)".
    for (std::size_t i = 0; i < std::min(kShown, lines.size()); ++i) {
        if (i > 0) text += '\n';
        // A 250-byte line shows its first 200 bytes followed by "...".
        text += lines[i].size() > kLineBytes ? lines[i].substr(0, kLineBytes) + "..." : lines[i];
    }
    if (lines.size() > kShown) text += "\n... (+" + std::to_string(lines.size() - kShown) + ")";
    return text;
}

} // namespace

bool saveSettingsAsProfile(GuiContext& ctx, const MainWindowAccess& main) {
    const QString chosen =
        main.desktop.chooseSaveFile(main.window, uiText(ctx.texts.lookup("Dialog", "Save Profile")),
                                    startFile(), profileFilter(ctx.texts));
    // An empty name means the chooser was cancelled, so nothing is written.
    if (chosen.isEmpty()) return false;
    std::string path = QFile::encodeName(chosen).toStdString();
    // ".ini" is added only when the name has no extension, so "a.txt" is kept as it is.
    if (!pathExtension(path)) path += ".ini";
    // An existing file with content needs the user's consent; declining returns false without
    // writing.
    if (hasSize(path) &&
        !askWarningQuestion(main.window, ctx.texts, uiText(ctx.texts.lookup("Msg", "Ask overwrite file"))))
        return false;
    errno = 0;
    if (!writeFileAtomically(path, profileText(ctx.settings))) {
        // errno is read at once, before the lookups and the box can change it.
        const int error = errno;
        showWarning(main.window, ctx.texts,
                    uiText(fillMessage(ctx.texts.lookup("Msg", "Profile not saved"), failure(path, error))));
        return false;
    }
    return true;
}

bool loadProfileIntoSettings(GuiContext& ctx, const MainWindowAccess& main) {
    const QString chosen =
        main.desktop.chooseFile(main.window, uiText(ctx.texts.lookup("Dialog", "Load Profile")), startFile(),
                                profileFilter(ctx.texts));
    if (chosen.isEmpty()) return false;
    const std::string path = QFile::encodeName(chosen).toStdString();
    std::vector<std::string> unused;
    errno = 0;
    if (!applyProfile(ctx.settings, path, &unused)) {
        const int error = errno;
        showWarning(main.window, ctx.texts,
                    uiText(fillMessage(ctx.texts.lookup("Msg", "Profile not loaded"), failure(path, error))));
        return false;
    }
    // The profile has already been applied at this point; the ignored lines are reported without
    // undoing it.
    if (!unused.empty())
        showWarning(
            main.window, ctx.texts,
            uiText(fillMessage(ctx.texts.lookup("Msg", "Profile lines ignored"), shownLines(unused))));
    return true;
}

} // namespace quorlin::gui
