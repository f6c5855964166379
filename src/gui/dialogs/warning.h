// The window face's message boxes: the warning box (title "Warning" from the text table, warning
// icon, OK) and the Yes/No question asked with the same title and icon. Both are modal and run
// their own event loop, so the window keeps repainting while they are open.
#pragma once

#include "i18n/texts.h"

#include <QString>

#include <string_view>

class QWidget;

namespace quorlin::gui {

// A text of the table as a QString; CR LF line breaks become the toolkit's LF.
QString uiText(std::string_view text);

void showWarning(QWidget* parent, const TextTable& texts, const QString& text);

// True on Yes.
bool askWarningQuestion(QWidget* parent, const TextTable& texts, const QString& text);

} // namespace quorlin::gui
