// The small windows the main window opens: the input chooser, the Find a File Converter dialog,
// the About window and the uninstall window (the shared warning box is in gui/warning.h). Each is a
// fixed-size modal dialog that owns its controls, placed in device-independent pixels; links are opened
// through the desktop's handler the caller passes (gui/dialogs/desktop.h), so tests can record them.
#pragma once

#include "gui/dialogs/desktop.h"
#include "gui/dialogs/warning.h"
#include "i18n/texts.h"
#include "theme/theme.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <optional>
#include <string_view>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorlin::gui {

// The two big buttons that lead to adding files or a folder.
class InputChooser final : public QDialog {
    Q_OBJECT
public:
    enum class Choice { None, Files, Folder };
    InputChooser(QWidget* parent, const TextTable& texts, const ThemeImages& images);
    Choice choice() const { return choice_; }
    QPushButton* filesButton() const { return files_; }
    QPushButton* folderButton() const { return folder_; }

private:
    Choice choice_ = Choice::None;
    QPushButton* files_ = nullptr;
    QPushButton* folder_ = nullptr;
};

// From and To extensions, and a search on the maker's site.
class FindConverterDialog final : public QDialog {
    Q_OBJECT
public:
    FindConverterDialog(QWidget* parent, const TextTable& texts, Desktop::OpenUrl open);
    QLineEdit* fromEdit() const { return from_; }
    QLineEdit* toEdit() const { return to_; }
    QPushButton* searchButton() const { return search_; }
    void search();

private:
    const TextTable& texts_;
    Desktop::OpenUrl open_;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QPushButton* search_ = nullptr;
};

class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    AboutDialog(QWidget* parent, const TextTable& texts, const ThemeImages& images, Desktop::OpenUrl open);
};

// "-U": a check box for the uninstall page and Next; the page opens only when it stays checked.
class UninstallWindow final : public QDialog {
    Q_OBJECT
public:
    UninstallWindow(const TextTable& texts, Desktop::OpenUrl open);
    QCheckBox* checkBox() const { return check_; }
    QPushButton* nextButton() const { return next_; }

private:
    QCheckBox* check_ = nullptr;
    QPushButton* next_ = nullptr;
};

// Addresses the dialogs and the Help menu open.
// The search page for a conversion between two extensions: each text lower-cased, cut to 12
// characters and stripped of everything but ASCII letters and digits. Nothing when either
// extension comes out empty.
std::optional<QString> converterSearchAddress(const QString& from, const QString& to, std::string_view site);

QUrl siteUrl();
QUrl homePageUrl();
QUrl supportMailUrl(std::string_view subject = {}); // mailto:, with ?subject= when given

} // namespace quorlin::gui
