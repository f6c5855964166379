// Test helpers for the window actions: the records a window action works on, a main window
// stand-in that records the status bar, and answers to modal windows from a timer.
#pragma once

#include "gui/tasks/progress_windows.h"
#include "i18n/texts.h"
#include "input/input_list.h"
#include "progress/progress.h"
#include "settings/run_state.h"
#include "settings/settings.h"
#include "support/images.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorlin::test {

class ActionWindowTest : public ::testing::Test {
protected:
    ActionWindowTest() {
        resetToDefaults(settings, false);
        texts.load();
        std::filesystem::create_directories(in());
        std::filesystem::create_directories(out());
        main.window = &mainWindow;
        main.setStatus = [this](const QString& text) { status.push_back(text.toStdString()); };
        main.rows = [this] {
            std::vector<std::string> rows;
            for (const InputEntry& e : inputs.entries())
                rows.push_back(e.path);
            return rows;
        };
        main.outputFolderText = [this] { return QString::fromStdString(outputBox); };
        main.conversionTypeIndex = [] { return 0; };
        main.addRecentOutputFolder = [this](const std::string& folder) { recent.push_back(folder); };
        fileList.setParent(&mainWindow);
        mainWindow.resize(400, 300);
        mainWindow.show();
    }
    // Calls act on the active modal window at every tick until it returns true (it is done).
    // The timers go with the test.
    void whenModal(std::function<bool(QWidget*)> act) {
        auto* timer = new QTimer(&timers);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
            QWidget* w = QApplication::activeModalWidget();
            if (w != nullptr && act(w)) timer->stop();
        });
        timer->start();
    }

    // A message box whose text contains needle is answered with the button; its text is kept.
    void answerBox(const std::string& needle, QMessageBox::StandardButton button, QString* seen = nullptr) {
        whenModal([needle = QString::fromStdString(needle), button, seen](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->text().contains(needle)) return false;
            if (seen != nullptr) *seen = box->text();
            box->button(button)->click();
            return true;
        });
    }

    std::filesystem::path in() const { return dir / "in"; }
    std::filesystem::path out() const { return dir / "out"; }

    // n Targa files named prefix + number in the input folder, added to the list.
    void addTargas(int n, const std::string& prefix = "img", int size = 16) {
        for (int i = 0; i < n; ++i) {
            const auto path = in() / (prefix + std::to_string(100 + i) + ".tga");
            ASSERT_TRUE(writeTarga(quadrants(size, size, 24), path));
            ASSERT_TRUE(inputs.addInputFile(path.string(), run));
        }
    }

    std::vector<std::string> outputs() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    QObject timers;
    TempFolder dir;
    Settings settings;
    RunState run;
    TextTable texts;
    InputList inputs;
    gui::GuiContext ctx{{settings, run, texts}, inputs};
    ProgressState progress; // the progress windows' workers report into it
    QWidget mainWindow;
    QWidget fileList; // a control of the main window
    gui::MainWindowAccess main;
    std::string outputBox = (dir / "out").string();
    std::vector<std::string> status;
    std::vector<std::string> recent;
};

} // namespace quorlin::test
