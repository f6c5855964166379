// Converter > Save Settings as Profile... and Load Profile...: the files they write and read, their
// questions and warnings, and a profile saved by the window converting on the command line to
// the same bytes as the window.
#include "gui/main/commands.h"
#include "gui/tasks/profile_actions.h"
#include "main_window_fixture.h"
#include "persist/profile.h"
#include "window_fixture.h"

#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include <fstream>
#include <iterator>

namespace quorlin {
namespace {

std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

namespace gui::test {
namespace {

class ProfileCommands : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        desktop.chooseSaveFile = [this](QWidget*, const QString& title, const QString& start,
                                        const QString& filter) {
            asked.push_back({title, start, filter});
            return fileToChoose;
        };
        desktop.chooseFile = desktop.chooseSaveFile;
    }
    // Answers the next message box with the button and keeps its text.
    void answerBox(QMessageBox::StandardButton button) {
        answerModal([this, button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) return;
            boxes.push_back(box->text().toStdString());
            box->button(button)->click();
        });
    }
    QString fileToChoose;
    std::vector<std::string> boxes;
};

TEST_F(ProfileCommands, SaveWritesTheProfileAndAsksBeforeReplacingAFile) {
    MainWindow& w = open();
    settings.jpgQuality = 70;
    settings.flipVertical = 1;
    fileToChoose = QString::fromStdString((dir / "web").string());
    w.action(cmd::SaveProfile)->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Save Settings as Profile"));
    EXPECT_TRUE(asked[0].start.endsWith(QStringLiteral("/profile.ini"))) << asked[0].start;
    EXPECT_EQ(asked[0].filter, QStringLiteral("Profile Files (*.ini)"));
    // A name without an extension gets ".ini".
    const std::string saved = bytesOf(dir / "web.ini");
    EXPECT_EQ(saved, profileText(settings));
    EXPECT_NE(saved.find("\r\n--JPG-QUALITY = 70\r\n--KEEP-ASPECT-RATIO\r\n--FLIP-VERTICAL\r\n"),
              std::string::npos)
        << saved;
    EXPECT_TRUE(boxes.empty());

    // An existing file is replaced only after Yes.
    settings.jpgQuality = 40;
    fileToChoose = QString::fromStdString((dir / "web.ini").string());
    answerBox(QMessageBox::No);
    w.action(cmd::SaveProfile)->trigger();
    EXPECT_EQ(bytesOf(dir / "web.ini"), saved);
    answerBox(QMessageBox::Yes);
    w.action(cmd::SaveProfile)->trigger();
    EXPECT_NE(bytesOf(dir / "web.ini").find("--JPG-QUALITY = 40"), std::string::npos);
    EXPECT_EQ(boxes.size(), 2u);

    // A folder that does not exist: nothing written, the reason in the box.
    fileToChoose = QString::fromStdString((dir / "missing" / "p.ini").string());
    answerBox(QMessageBox::Ok);
    w.action(cmd::SaveProfile)->trigger();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(
        boxes[2].starts_with("The profile could not be saved:\n" + (dir / "missing" / "p.ini").string()))
        << boxes[2];
    EXPECT_NE(boxes[2].find("No such file or directory"), std::string::npos) << boxes[2];
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // Cancelled: nothing happens.
    fileToChoose.clear();
    w.action(cmd::SaveProfile)->trigger();
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(ProfileCommands, LoadAppliesTheFileKeepsTheRestAndListsWhatItDidNotUse) {
    MainWindow& w = open();
    w.setConfigFile(dir / "config.ini");
    settings.webpQuality = 33;
    std::ofstream(dir / "p.ini", std::ios::binary)
        << "; comment\n[CLI]\n--JPG-QUALITY = 60\n--INPUT = a.tga\n--WM-TEXT = Hi\n[Other]\nk = v\n";
    fileToChoose = QString::fromStdString((dir / "p.ini").string());
    answerBox(QMessageBox::Ok);
    w.action(cmd::LoadProfile)->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Load Profile"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("Profile Files (*.ini)"));
    EXPECT_EQ(settings.jpgQuality, 60);
    EXPECT_EQ(settings.wmText, "Hi");
    EXPECT_EQ(settings.doWatermark, 1);
    EXPECT_EQ(settings.webpQuality, 33) << "what the file does not name stays";
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "These lines of the profile were not used:\n--INPUT = a.tga\n[Other] k = v"});
    // The loaded settings are the window's from now on.
    EXPECT_NE(bytesOf(dir / "config.ini").find("JPG Quality = 60\r\n"), std::string::npos);

    // A file that cannot be read changes nothing.
    const Settings before = settings;
    fileToChoose = QString::fromStdString((dir / "none.ini").string());
    answerBox(QMessageBox::Ok);
    w.action(cmd::LoadProfile)->trigger();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].starts_with("The profile could not be read:\n" + (dir / "none.ini").string()))
        << boxes[1];
    EXPECT_EQ(settings, before);
}

} // namespace
} // namespace gui::test

namespace test {
namespace {

class ProfileRoundTrip : public ActionWindowTest {};

// The window's settings saved as a profile by the menu's own function: the command line given
// that profile converts a file to the same bytes as the window's run.
TEST_F(ProfileRoundTrip, ConsoleWithTheWindowsProfileWritesTheSameBytes) {
    settings.jpgQuality = 70;
    settings.doResize = 1;
    settings.imageWidth = 50;
    settings.widthUnit = 1; // percent
    settings.imageHeight = 50;
    settings.heightUnit = 1;
    settings.keepAspectRatio = 0;
    settings.resizeAlgorithm = 5;
    settings.doColorCorrection = 1;
    settings.gamma = 1.3f;
    settings.flipHorizontal = 1;
    settings.doFrame = 1;
    settings.solidLeft = 3;
    settings.solidTop = 2;
    settings.solidLeftColor = "FF0000";
    settings.doWatermark = 1;
    settings.wmText = "Profile %n%";
    settings.wmFontSize = 9;
    settings.wmTextPosition = 0;
    settings.filenameMask = "%filename%_p%n%.%ext%";
    addTargas(1, "img", 48);

    const std::filesystem::path profile = dir / "window.ini";
    main.desktop.chooseSaveFile = [&](QWidget*, const QString&, const QString&, const QString&) {
        return QString::fromStdString(profile.string());
    };
    ASSERT_TRUE(gui::saveSettingsAsProfile(ctx, main));

    // A warning instead of the run is taken down and told.
    std::vector<std::string> warnings;
    whenModal([&warnings](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            warnings.push_back(box->text().toStdString());
            box->close();
            return true;
        }
        auto* ok = w->findChild<QPushButton*>("okButton");
        if (ok == nullptr || !ok->isEnabled()) return false;
        ok->click();
        return true;
    });
    gui::runWindowConversion(ctx, main, progress);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_EQ(outputs(), std::vector<std::string>{"img100_p00001.jpg"});
    const std::string windowBytes = bytesOf(out() / "img100_p00001.jpg");

    const std::filesystem::path consoleOut = dir / "console";
    std::filesystem::create_directories(consoleOut);
    QProcess console;
    console.start(
        QStringLiteral(QUORLIN_BINARY),
        {QStringLiteral("-i"), QString::fromStdString((in() / "img100.tga").string()), QStringLiteral("-o"),
         QString::fromStdString(consoleOut.string()), QStringLiteral("-c"), QStringLiteral("jpg"),
         QStringLiteral("--profile=") + QString::fromStdString(profile.string()), QStringLiteral("-q")});
    ASSERT_TRUE(console.waitForFinished(60000));
    EXPECT_EQ(console.exitCode(), 0) << console.readAllStandardOutput().toStdString()
                                     << console.readAllStandardError().toStdString();
    const std::string consoleBytes = bytesOf(consoleOut / "img100_p00001.jpg");
    ASSERT_FALSE(consoleBytes.empty());
    EXPECT_TRUE(consoleBytes == windowBytes) << "the console's output differs from the window's";

    // Without the profile the console makes another picture: the settings did travel.
    std::filesystem::remove(consoleOut / "img100_p00001.jpg");
    QProcess plain;
    plain.start(QStringLiteral(QUORLIN_BINARY),
                {QStringLiteral("-i"), QString::fromStdString((in() / "img100.tga").string()),
                 QStringLiteral("-o"), QString::fromStdString(consoleOut.string()), QStringLiteral("-q")});
    ASSERT_TRUE(plain.waitForFinished(60000));
    EXPECT_TRUE(std::filesystem::exists(consoleOut / "img100.jpg"));
    EXPECT_FALSE(bytesOf(consoleOut / "img100.jpg") == windowBytes);
}

} // namespace
} // namespace test
} // namespace quorlin
