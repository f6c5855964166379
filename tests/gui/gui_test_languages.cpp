// The window in every shipped language: no label, button, list entry or page title of the main
// window, the Preferences window (every page and panel) or the progress windows is wider than the
// room its place gives it; the Preferences "Language" list and a change of language after OK,
// which sets the main window's texts and Qt's own translations at once.
#include "gui/main/commands.h"
#include "gui/main/main_window.h"
#include "gui/main/window_language.h"
#include "gui/prefs/preferences.h"
#include "gui/tasks/progress_windows.h"
#include "main_window_fixture.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorlin::gui {
namespace {

const std::vector<std::filesystem::path> kShipped = {QUORLIN_LANG_DIR};
const char* const kLanguages[] = {"en", "de", "es", "fr", "pt_BR"};

// A text as drawn: "&&" shows one "&", a single "&" marks the mnemonic and is not drawn.
QString drawnText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// Every text that does not fit, as "where: widget "text" needs N, has M", and every text the
// table lacks.
class FitReport {
public:
    explicit FitReport(QString window) : window_(std::move(window)) {}

    void check(QWidget* root) {
        for (QWidget* w : root->findChildren<QWidget*>()) {
            w->ensurePolished();
            if (auto* label = qobject_cast<QLabel*>(w))
                checkLabel(label);
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                checkButton(button);
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                checkCombo(combo);
            else if (auto* list = qobject_cast<QListWidget*>(w))
                checkList(list);
            else if (auto* group = qobject_cast<QGroupBox*>(w))
                need(group, group->title(),
                     QFontMetrics(group->font()).horizontalAdvance(group->title()) + 16, group->width());
            else if (auto* bar = qobject_cast<QMenuBar*>(w))
                checkMenuBar(bar);
        }
    }

    const std::vector<std::string>& misfits() const { return misfits_; }

private:
    static QString nameOf(const QWidget* w) {
        if (auto* label = qobject_cast<const QLabel*>(w); label != nullptr && label->buddy() != nullptr)
            return "label of " + label->buddy()->objectName();
        QString name = w->objectName();
        for (const QWidget* p = w->parentWidget(); p != nullptr && name.isEmpty(); p = p->parentWidget())
            if (!p->objectName().isEmpty()) name = "in " + p->objectName();
        return QString::fromLatin1(w->metaObject()->className()) + " " + name;
    }

    void need(const QWidget* w, const QString& text, int needed, int room) {
        // A text the table lacks shows its error text instead: never right, whatever its width.
        const bool missing = text.contains(QString::fromLatin1(kNoStringError.data(), kNoStringError.size()));
        if (needed <= room && !missing) return;
        std::ostringstream line;
        line << window_.toStdString() << ": " << nameOf(w).toStdString() << " \"" << text.toStdString()
             << "\" ";
        if (missing)
            line << "is not in the text table";
        else
            line << "needs " << needed << " px, has " << room;
        // The same widget is seen again on every page shown.
        if (std::ranges::find(misfits_, line.str()) == misfits_.end()) misfits_.push_back(line.str());
    }

    void checkLabel(QLabel* label) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) return;
        const int m = label->margin();
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setDocumentMargin(0);
            doc.setHtml(label->text());
            if (label->wordWrap()) {
                doc.setTextWidth(room.width());
                need(label, doc.toPlainText(), qCeil(doc.size().height()), room.height() + 1);
            } else {
                need(label, doc.toPlainText(), qCeil(doc.idealWidth()), room.width());
            }
            return;
        }
        const QString text = label->buddy() != nullptr ? drawnText(label->text()) : label->text();
        const QFontMetrics fm(label->font());
        if (!label->wordWrap()) {
            need(label, text, widestLine(fm, text) + label->indent(), room.width());
            return;
        }
        // Wrapped: no word wider than the label, and every line within its height.
        for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            need(label, word, fm.horizontalAdvance(word), room.width());
        need(label, text, label->heightForWidth(label->width()), label->height());
    }

    void checkButton(QAbstractButton* button) {
        const QString text = drawnText(button->text());
        if (text.isEmpty()) return;
        const QFontMetrics fm(button->font());
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        const int needed = fm.horizontalAdvance(text) + icon;
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            if (push->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
            if (push->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
            need(button, text, needed,
                 button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width());
        } else if (qobject_cast<QCheckBox*>(button) != nullptr) {
            need(button, text, needed,
                 button->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, button).width());
        } else if (qobject_cast<QRadioButton*>(button) != nullptr) {
            need(button, text, needed,
                 button->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, button).width());
        } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
            need(button, text, fm.horizontalAdvance(text), button->width() - 4);
        }
    }

    void checkCombo(QComboBox* combo) {
        // What is typed into an editable box is the user's, not ours.
        if (combo->isEditable()) return;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = false;
        opt.frame = combo->hasFrame();
        const int room = combo->style()
                             ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                             .width();
        const QFontMetrics fm(combo->font());
        for (int i = 0; i < combo->count(); ++i) {
            const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
            need(combo, combo->itemText(i), fm.horizontalAdvance(combo->itemText(i)) + icon + 2, room);
        }
    }

    void checkList(QListWidget* list) {
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const int room = list->contentsRect().width() - 2 * margin;
        const QFontMetrics fm(list->font());
        for (int i = 0; i < list->count(); ++i)
            need(list, list->item(i)->text(), fm.horizontalAdvance(list->item(i)->text()), room);
    }

    // A menu that does not fit the bar goes behind its overflow button.
    void checkMenuBar(QMenuBar* bar) {
        for (QAction* a : bar->actions()) {
            if (!a->isVisible()) continue;
            const QRect place = bar->actionGeometry(a);
            need(bar, drawnText(a->text()), place.isEmpty() ? 1 : place.right() + 1, bar->width());
        }
    }

    QString window_;
    std::vector<std::string> misfits_;
};

std::string listed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += "\n  " + l;
    return out;
}

class LanguageLayout : public test::WindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        texts.load(languageFile(GetParam(), kShipped));
    }
};

// The main window at its smallest, with a full list, its labels and every menu in the bar.
TEST_P(LanguageLayout, MainWindowTextsFit) {
    MainWindow& w = open();
    w.resize(w.minimumSize());
    QApplication::processEvents();
    FitReport report(QString("main window (%1)").arg(GetParam()));
    report.check(&w);
    EXPECT_TRUE(report.misfits().empty()) << listed(report.misfits());
}

// Every page of the Preferences window, and on the Output page the panel of every format.
TEST_P(LanguageLayout, PreferencesTextsFit) {
    PreferencesContext ctx({settings, run, texts});
    ctx.languageFolders = kShipped;
    PreferencesDialog d(nullptr, ctx);
    d.show();
    auto* pages = d.findChild<QListWidget*>("pageList");
    ASSERT_NE(pages, nullptr);
    FitReport report(QString("Preferences (%1)").arg(GetParam()));
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentRow(page);
        QApplication::processEvents();
        report.check(&d);
    }
    d.reject();
    // The checks above saw every row: rows of hidden panels keep their places.
    EXPECT_TRUE(report.misfits().empty()) << listed(report.misfits());
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageLayout, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param); });

class ProgressLayout : public quorlin::test::ActionWindowTest,
                       public ::testing::WithParamInterface<const char*> {
protected:
    ProgressLayout() { texts.load(languageFile(GetParam(), kShipped)); }
};

// The finished conversion window with a failed file, its lines, list and buttons; and the
// import window.
TEST_P(ProgressLayout, ProgressWindowTextsFit) {
    addTargas(2);
    const auto broken = in() / "broken.tga";
    std::ofstream(broken) << "this is no picture";
    ASSERT_TRUE(inputs.addInputFile(broken.string(), run));
    main.removePaths = [](std::span<const std::string>) {};
    FitReport report(QString("conversion window (%1)").arg(GetParam()));
    bool seen = false;
    whenModal([&](QWidget* w) {
        auto* ok = w->findChild<QPushButton*>("okButton");
        if (ok == nullptr || !ok->isEnabled()) return false;
        QApplication::processEvents();
        report.check(w);
        seen = true;
        ok->click();
        return true;
    });
    runWindowConversion(ctx, main, progress);
    ASSERT_TRUE(seen);

    FitReport importReport(QString("import window (%1)").arg(GetParam()));
    bool imported = false;
    whenModal([&](QWidget* w) {
        if (w->objectName() != "taskProgressWindow") return false;
        importReport.check(w);
        imported = true;
        return true;
    });
    run.inputFolder = in().string() + "/";
    importFolderWithProgress(ctx, main, progress);
    EXPECT_TRUE(imported);
    EXPECT_TRUE(report.misfits().empty()) << listed(report.misfits());
    EXPECT_TRUE(importReport.misfits().empty()) << listed(importReport.misfits());
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgressLayout, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param); });

// "English" first, then the installed languages by their own names; OK stores the code.
TEST(LanguageList, OffersEveryInstalledLanguageByItsOwnName) {
    QTemporaryDir dir;
    Settings live;
    RunState run;
    TextTable texts;
    resetToDefaults(live, false);
    texts.load();
    live.language = "pt_BR";
    PreferencesContext ctx({live, run, texts});
    ctx.languageFolders = kShipped;
    ctx.configPath = std::filesystem::path(dir.path().toStdString()) / "config.ini";
    PreferencesDialog d(nullptr, ctx);
    auto* list = qobject_cast<QComboBox*>(d.control("General", "Language"));
    ASSERT_NE(list, nullptr);
    QStringList names, codes;
    for (int i = 0; i < list->count(); ++i) {
        names << list->itemText(i);
        codes << list->itemData(i).toString();
    }
    EXPECT_EQ(names, (QStringList{"English", "Deutsch", "Español", "Français", "Português (Brasil)"}));
    EXPECT_EQ(codes, (QStringList{"en", "de", "es", "fr", "pt_BR"}));
    EXPECT_EQ(list->currentText(), "Português (Brasil)");
    list->setCurrentIndex(3);
    d.findChild<QPushButton*>("okButton")->click();
    EXPECT_EQ(live.language, "fr");
}

class LanguageSwitch : public test::WindowTest {};

// After OK the main window shows the new language at once: menus, commands, labels, the list's
// header and hint, the status line; Qt's own buttons follow. Back to English, all of it again.
TEST_F(LanguageSwitch, OkChangesTheWindowsTextsAtOnce) {
    WindowLanguage language(texts, kShipped);
    language.show("en");
    MainWindow& w = open();
    w.setLanguage(&language);
    EXPECT_EQ(w.findChild<QMenu*>("menuFile")->title(), "&File");

    auto shown = [&w] {
        return QStringList{w.findChild<QMenu*>("menuFile")->title(),
                           w.findChild<QMenu*>("menuFile")->windowTitle(),
                           w.action(cmd::Convert)->iconText(),
                           w.toolbar()->actions().isEmpty() ? QString()
                                                            : w.toolbar()->actions().front()->toolTip(),
                           w.fileModel().headerData(0, Qt::Horizontal).toString(),
                           w.folderBox()->accessibleName(),
                           w.statusText()};
    };
    const QStringList english = shown();
    EXPECT_EQ(english[4], "Filename");
    EXPECT_EQ(english[6], "Ready");

    settings.language = "de";
    w.applyPreferences(ThemeReload::None);
    EXPECT_EQ(language.shown(), "de");
    const QStringList german = shown();
    EXPECT_EQ(german[0], "&Datei"); // opened with Alt+D: "File"'s F is not in it
    EXPECT_EQ(german[1], "Datei");
    EXPECT_EQ(german[2], "Konvertieren");
    EXPECT_EQ(german[3], QString::fromUtf8(texts.lookup("Menu", "New").data()));
    EXPECT_EQ(german[4], "Dateiname");
    EXPECT_EQ(german[5], "Ausgabeordner:");
    EXPECT_EQ(german[6], "Bereit");
    EXPECT_EQ(w.fileList()->accessibleDescription(),
              QString::fromUtf8(texts.lookup("General", "List hint").data()));
    const std::filesystem::path qtCatalogue =
        std::filesystem::path(QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString()) /
        "qtbase_de.qm";
    if (std::filesystem::exists(qtCatalogue)) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    }

    // A status line the window made is made again in the new language, again and again.
    w.addPaths({file("a.tga"), file("b.txt")});
    settings.language = "fr";
    w.applyPreferences(ThemeReload::None);
    const QString french =
        QString::fromUtf8(fillMessage(texts.lookup("General", "Files added, some not Targa"), "1", "1"));
    EXPECT_EQ(w.statusText(), french);
    settings.language = "de";
    w.applyPreferences(ThemeReload::None);
    EXPECT_EQ(w.statusText(), QString::fromUtf8(fillMessage(
                                  texts.lookup("General", "Files added, some not Targa"), "1", "1")));
    EXPECT_NE(w.statusText(), french);
    w.newList();

    // A language without its file shows English; the same language again changes nothing.
    settings.language = "it";
    w.applyPreferences(ThemeReload::None);
    EXPECT_EQ(language.shown(), "en");
    EXPECT_EQ(shown(), english);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_FALSE(language.show("en"));
}

} // namespace
} // namespace quorlin::gui
