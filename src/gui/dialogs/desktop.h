// What the window face asks of the desktop: the file, folder, colour and font choosers, and the
// handler that opens an address. One record of functions, so tests answer the choosers and
// record the addresses instead of opening windows or a browser. Every chooser answers nothing
// (an empty text or list, no value) when it was cancelled.
#pragma once

#include "i18n/texts.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace quorlin::gui {

struct Desktop {
    // filter is Qt's name filter list ("Text Files (*.txt *.lst);;All Files (*)"); its first
    // entry is the one selected.
    using ChooseFiles = std::function<QStringList(QWidget* parent, const QString& title, const QString& start,
                                                  const QString& filter)>;
    using ChooseFile = std::function<QString(QWidget* parent, const QString& title, const QString& start,
                                             const QString& filter)>;
    using ChooseFolder = std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
    using ChooseColour = std::function<std::optional<QColor>(QWidget* parent, QColor initial)>;
    using ChooseFont = std::function<std::optional<QFont>(QWidget* parent, QFont initial)>;
    using OpenUrl = std::function<bool(const QUrl&)>; // false: no handler took the address

    ChooseFiles chooseFiles;   // existing files, several at once
    ChooseFile chooseFile;     // one existing file
    ChooseFile chooseSaveFile; // a file to write; the caller asks about overwriting
    ChooseFolder chooseFolder;
    ChooseColour chooseColour;
    ChooseFont chooseFont;
    OpenUrl openUrl; // a web page, a mail address or a local file or folder
};

// The desktop's own dialogs and handler: QFileDialog, QColorDialog, QFontDialog and
// QDesktopServices.
Desktop systemDesktop();

// open, and when no handler takes the address a warning box on parent that names it, so a click
// never ends in silence. The window wraps its desktop's handler in this once.
Desktop::OpenUrl sayingWhenUnopened(QWidget* parent, const TextTable& texts, Desktop::OpenUrl open);

} // namespace quorlin::gui
