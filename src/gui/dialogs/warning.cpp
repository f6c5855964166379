/*
 * Shows the shared warning message boxes; both public calls go through one helper that builds a
 * stack-allocated box with the table's warning title and blocks until it closes.
 */
#include "gui/dialogs/warning.h"

#include <QMessageBox>

namespace quorlin::gui {

namespace {

int showBox(QWidget* parent, const TextTable& texts, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(QMessageBox::Warning, uiText(texts.lookup("Msg", "Warning")), text, buttons, parent);
    box.setObjectName("warningBox");
    box.setDefaultButton(defaultButton);
    // exec() runs the box's own event loop and returns the standard button that closed it.
    return box.exec();
}

} // namespace

QString uiText(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

void showWarning(QWidget* parent, const TextTable& texts, const QString& text) {
    showBox(parent, texts, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool askWarningQuestion(QWidget* parent, const TextTable& texts, const QString& text) {
    // Yes is the default button; any other result gives false.
    return showBox(parent, texts, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

} // namespace quorlin::gui
