/*
 * Builds the real Desktop record from Qt's static dialogs and QDesktopServices, and wraps an
 * address opener so that a failure turns into a warning box. Each chooser forwards to the matching
 * Qt call. Cancelled colour and font dialogs become an empty optional. The single-file choosers
 * preselect the first entry of the filter.
 */
#include "gui/dialogs/desktop.h"

#include "gui/dialogs/warning.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QPointer>

namespace quorlin::gui {
namespace {

// The text before the first ";;", or the whole filter when it has none.
QString firstFilter(const QString& filter) { return filter.section(QStringLiteral(";;"), 0, 0); }

} // namespace

Desktop systemDesktop() {
    Desktop d;
    d.chooseFiles = [](QWidget* parent, const QString& title, const QString& start, const QString& filter) {
        return QFileDialog::getOpenFileNames(parent, title, start, filter);
    };
    d.chooseFile = [](QWidget* parent, const QString& title, const QString& start, const QString& filter) {
        QString selected = firstFilter(filter);
        return QFileDialog::getOpenFileName(parent, title, start, filter, &selected);
    };
    d.chooseSaveFile = [](QWidget* parent, const QString& title, const QString& start,
                          const QString& filter) {
        QString selected = firstFilter(filter);
        return QFileDialog::getSaveFileName(parent, title, start, filter, &selected,
                                            QFileDialog::DontConfirmOverwrite);
    };
    d.chooseFolder = [](QWidget* parent, const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, title, start);
    };
    d.chooseColour = [](QWidget* parent, QColor initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, parent);
        // QColorDialog returns an invalid colour when cancelled.
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    };
    d.chooseFont = [](QWidget* parent, QFont initial) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
        // On cancel QFontDialog returns the initial font with ok false, so ok alone decides.
        if (!ok) return std::nullopt;
        return chosen;
    };
    d.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return d;
}

Desktop::OpenUrl sayingWhenUnopened(QWidget* parent, const TextTable& texts, Desktop::OpenUrl open) {
    // Becomes null if parent is destroyed first, so the warning is then handed a null parent
    // instead of a dangling one.
    QPointer<QWidget> owner(parent);
    // texts is captured by reference, so the TextTable must outlive the returned function.
    return [owner, &texts, open = std::move(open)](const QUrl& url) {
        // An empty open counts as no handler.
        if (open && open(url)) return true;
        // A local file is named by its path, any other address by its display form.
        const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
        showWarning(owner, texts,
                    uiText(fillMessage(texts.lookup("Msg", "No handler"), shown.toStdString())));
        return false;
    };
}

} // namespace quorlin::gui
