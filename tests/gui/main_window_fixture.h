// A main window over records of its own, with a desktop whose choosers answer from the test, and small
// helpers for files and modal boxes. Shared by the window tests.
#pragma once

#include "gui/main/main_window.h"
#include "input/input_list.h"
#include "settings/settings.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

// Readable failure messages for Qt texts.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace quorlin::gui::test {

namespace fs = std::filesystem;

// Runs answer on the first modal window that opens within a few seconds.
inline void answerModal(std::function<void(QWidget*)> answer, int triesLeft = 300) {
    QTimer::singleShot(10, [answer = std::move(answer), triesLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            answer(modal);
            return;
        }
        if (triesLeft > 0) answerModal(std::move(answer), triesLeft - 1);
    });
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorlin-gui-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        resetToDefaults(settings, false, {1280, 1024});
        resetRunState(run);
        texts.load();
        desktop.chooseFiles = [this](QWidget*, const QString& title, const QString& start,
                                     const QString& filter) {
            asked.push_back({title, start, filter});
            return filesToChoose;
        };
        desktop.chooseFolder = [this](QWidget*, const QString& title, const QString& start) {
            asked.push_back({title, start, {}});
            return folderToChoose;
        };
        desktop.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return handlerInstalled;
        };
    }
    void TearDown() override {
        window.reset();
        fs::remove_all(dir);
    }

    MainWindow& open() {
        window = std::make_unique<MainWindow>(GuiContext{{settings, run, texts}, inputs}, images, desktop);
        window->showMainWindow();
        window->activateWindow();
        QApplication::processEvents();
        return *window;
    }

    // A small file with an accepted extension (contents do not matter for the list).
    std::string file(const std::string& relative) {
        const fs::path p = dir / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "tga";
        return p.string();
    }
    std::string folder(const std::string& relative) {
        fs::create_directories(dir / relative);
        return (dir / relative).string();
    }

    struct Asked {
        QString title, start, filter;
    };

    fs::path dir;
    Settings settings;
    RunState run;
    TextTable texts;
    InputList inputs;
    ThemeImages images;
    Desktop desktop = systemDesktop(); // the tests answer the choosers and record the addresses
    std::vector<Asked> asked;
    QStringList filesToChoose;
    QString folderToChoose;
    std::vector<QUrl> opened;
    bool handlerInstalled = true; // false: the desktop has no program for any address
    std::unique_ptr<MainWindow> window;
};

} // namespace quorlin::gui::test
