// The small windows: Find a File Converter, the About window's links, the input chooser and the
// uninstall window; the shared warning box answers the empty-extension case.
#include "main_window_fixture.h"

#include "gui/dialogs/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace quorlin::gui::test {
namespace {

TEST_F(WindowTest, FindAFileConverter) {
    struct Case {
        QString from, to;
        QString address; // empty: the warning, and the dialog stays open
    };
    const Case cases[] = {
        {".JPEG", "tiff 2", "https://velmoran.example.org/find/jpeg-tiff2/"},
        {"abcdefghijklmnop", "png", "https://velmoran.example.org/find/abcdefghijkl-png/"},
        {"abcdefghijk.lmnop", "png",
         "https://velmoran.example.org/find/abcdefghijk-png/"}, // cut, then filtered
        {"...", "png", ""},
        {"tga", "", ""},
        {"tga", "\xC3\xA9\xC3\xA9", ""},
    };
    for (const Case& c : cases) {
        // The list is cleared on each pass, so the size checks count only this case's address.
        opened.clear();
        FindConverterDialog dialog(nullptr, texts, desktop.openUrl);
        dialog.show();
        QApplication::processEvents();
        dialog.fromEdit()->setText(c.from);
        dialog.toEdit()->setText(c.to);
        QString warning;
        // The answerer is set up before the key press because the warning box opens during the
        // press. Cases with an address never set it up.
        if (c.address.isEmpty())
            answerModal([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                // A modal that is not a message box is left open and leaves warning empty, so the
                // expectation below fails for that case.
                if (box == nullptr) return;
                warning = box->windowTitle() + u'|' + box->text();
                box->accept();
            });
        // Enter searches.
        QTest::keyClick(dialog.toEdit(), Qt::Key_Return);
        if (c.address.isEmpty()) {
            EXPECT_EQ(warning, QStringLiteral("Warning|Please, fill all required fields and try again!"))
                << c.from;
            EXPECT_TRUE(opened.empty());
            EXPECT_TRUE(dialog.isVisible());
        } else {
            ASSERT_EQ(opened.size(), 1u) << c.from;
            EXPECT_EQ(opened[0].toString(), c.address);
            EXPECT_FALSE(dialog.isVisible());
        }
    }
    // Escape closes without searching.
    FindConverterDialog dialog(nullptr, texts, desktop.openUrl);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(WindowTest, AboutWindowLinksOpenTheSiteAndTheMailAddress) {
    AboutDialog about(nullptr, texts, images, desktop.openUrl);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
    EXPECT_EQ(about.size(), QSize(360, 240));
    QStringList texts;
    // Each rich-text label gets an empty link. The test expects the site and the mail address
    // anyway, so the address comes from the label, not from the text the signal carries.
    for (QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
        if (label->textFormat() == Qt::RichText) emit label->linkActivated(QString());
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Velmoran Tarvelin 2.7")));
    // The copyright line is shown whole, on a second line when the font needs it.
    auto* notice = about.findChild<QLabel*>(QStringLiteral("aboutNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("Copyright (c) 2024-2026 Velmoran. All rights reserved."));
    // The height the text needs at the label's present width must fit the label's height, so a
    // wrapped notice is not cut off.
    EXPECT_LE(notice->heightForWidth(notice->width()), notice->height());
    for (QLabel* label : about.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("color:")))
            << label->text(); // the palette's link colour
    // The order follows findChildren: the site's label comes before the mail label.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://velmoran.example.org"));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("mailto:support@velmoran.example.org"));
}

TEST_F(WindowTest, DoubleClickOpensTheInputChooserEvenOnAnEmptyList) {
    MainWindow& w = open();
    QString title;
    answerModal([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* chooser = qobject_cast<InputChooser*>(modal);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->size(), QSize(270, 160));
        chooser->folderButton()->click(); // leads to the folder requester
    });
    // Point (10, 10) of an empty list's viewport holds no item. The chooser must open anyway.
    QTest::mouseDClick(w.fileList()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // The folder request comes only after the chooser's button is clicked, so the test waits up to
    // 5 s for asked to fill.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 5000));
    EXPECT_EQ(title, QStringLiteral("Add Input Files..."));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Select Input Folder"));
}

TEST_F(WindowTest, UninstallWindowOpensThePageOnlyWhenChecked) {
    for (bool checked : {true, false}) {
        opened.clear();
        UninstallWindow window(texts, desktop.openUrl);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Uninstall"));
        // The box starts checked, so the true case sets nothing new and the false case is the one
        // that changes it.
        EXPECT_TRUE(window.checkBox()->isChecked());
        window.checkBox()->setChecked(checked);
        window.show();
        window.nextButton()->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(opened.size(), checked ? 1u : 0u);
    }
    // The last pass is the unchecked one and clears the list first, so nothing is left in it.
    EXPECT_TRUE(opened.empty());
}

TEST(ConverterSearch, Rules) {
    const std::string_view site = "https://s";
    // The address builder is called directly with a short site. It gives the same lowercased,
    // filtered name as the dialog's first case.
    EXPECT_EQ(converterSearchAddress(".JPEG", "tiff 2", site), QStringLiteral("https://s/find/jpeg-tiff2/"));
    // Dots alone filter to nothing and give no address. This matches the dialog's "..." warning
    // case.
    EXPECT_EQ(converterSearchAddress("..", "x", site), std::nullopt);
}

} // namespace
} // namespace quorlin::gui::test
