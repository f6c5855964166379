// What the progress windows share: the poll interval, the status bar through the main window's
// access, and the main window disabled for as long as a progress window is open.
#pragma once

#include "gui/progress_windows.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace quorlin::gui {

// The longest a progress window waits before it looks at its worker again.
inline constexpr int kPollMilliseconds = 15;

inline void setStatus(const MainWindowAccess& main, const QString& text) {
    if (main.setStatus) main.setStatus(text);
}

// Disables the main window's own controls (its child widgets that are not windows themselves:
// a disabled window would disable the progress window it owns too) for its lifetime, then
// enables them and gives the main window the focus again.
class MainWindowDisabled {
public:
    explicit MainWindowDisabled(QWidget* window) : window_(window) {
        if (!window_) return;
        for (QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || !child->isEnabled()) continue;
            child->setEnabled(false);
            disabled_.push_back(child);
        }
    }
    ~MainWindowDisabled() {
        for (const QPointer<QWidget>& child : disabled_)
            if (child) child->setEnabled(true);
        if (window_) window_->activateWindow();
    }
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

private:
    QPointer<QWidget> window_;
    std::vector<QPointer<QWidget>> disabled_;
};

} // namespace quorlin::gui
