// The window face's ways in, through the real binary: no arguments (and arguments that name no
// input) reach it, a second start that reaches no window says so, "-T" writes its two pictures, and console
// runs never load the widget library.
#include "process.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace quorlin::test {
namespace {

namespace fs = std::filesystem;

class WindowFace : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorlin-window-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "runtime");
        fs::create_directories(dir / "config");
        options.env = {"XDG_RUNTIME_DIR=" + (dir / "runtime").string(),
                       "XDG_CONFIG_HOME=" + (dir / "config").string(),
                       "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    Options options;
};

TEST_F(WindowFace, WithoutADisplayTheWindowSaysSoAndTouchesNoConfiguration) {
    // A lone file name is no option, so it also goes to the window face.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"photo.tga"}, {"--add", "a.tga"}}) {
        const Result r = runQuorlin(args, options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(fromUtf16le(r.out), "Error: No display to open the window on (DISPLAY is not set).\r\n");
    }
    EXPECT_FALSE(fs::exists(dir / "config" / "Velmoran"));
}

TEST_F(WindowFace, ASecondStartThatReachesNoWindowSaysSo) {
    // This process plays the running window: it holds the lock, and nobody listens.
    const fs::path lockFile = dir / "runtime" / "Velmoran Tarvelin 2.7.lock";
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--add", "/tmp/a.tga"}}) {
        const Result r = runQuorlin(args, options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "quorlin: The running window cannot be reached; " + std::to_string(args.size() / 2) +
                             " path(s) given were not added.\n");
    }
    // Console runs never take the lock, so they work beside the window.
    EXPECT_EQ(runQuorlin({"--version"}, options).status, 0);
    ::close(fd);

    // A lock that cannot be taken at all is no running window: the start opens its own.
    options.env.front() = "XDG_RUNTIME_DIR=" + (dir / "missing").string();
    const Result own = runQuorlin({"--add", "/tmp/a.tga"}, options);
    EXPECT_EQ(own.status, 2);
    EXPECT_EQ(fromUtf16le(own.out), "Error: No display to open the window on (DISPLAY is not set).\r\n");
}

struct Size {
    unsigned width = 0, height = 0;
};
Size jpegSize(const fs::path& file) {
    FIBITMAP* image = FreeImage_Load(FIF_JPEG, file.c_str(), 0);
    if (image == nullptr) return {};
    const Size s{FreeImage_GetWidth(image), FreeImage_GetHeight(image)};
    FreeImage_Unload(image);
    return s;
}

TEST_F(WindowFace, ScreenshotModeWritesThePictureAndItsThumbnail) {
    // No display: screenshot mode draws offscreen.
    const Result r = runQuorlin({"-T", dir.string()}, options);
    EXPECT_EQ(r.status, 0);
    const Size full = jpegSize(dir / "quorlin1.jpg");
    const Size thumb = jpegSize(dir / "quorlin1x.jpg");
    ASSERT_GE(full.width, 510u);
    ASSERT_GE(full.height, 330u);
    EXPECT_EQ(thumb.width, 180u);
    EXPECT_EQ(thumb.height, unsigned(std::lround(180.0 * full.height / full.width)));
    EXPECT_FALSE(fs::exists(dir / "config" / "Velmoran"));

    // A folder that does not exist gets nothing, and the run says so and ends with 2.
    const Result missing = runQuorlin({"-T", (dir / "missing").string()}, options);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("quorlin: No screenshot was saved: " + (dir / "missing").string() + "/"),
              std::string::npos)
        << missing.err;
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(WindowFace, ConsoleRunsNeverLoadTheWidgetLibrary) {
    options.env.push_back("LD_DEBUG=files");
    fs::copy_file(fs::path(QUORLIN_TGA_DIR) / "imagesharp-rgb24_top_left.tga", dir / "a.tga");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-q", "-i", (dir / "a.tga").string(), "-o", dir.string()}}) {
        const Result r = runQuorlin(args, options);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.err.find("libQt6Widgets"), std::string::npos) << args[0];
    }
    EXPECT_TRUE(fs::exists(dir / "a.jpg"));
}

} // namespace
} // namespace quorlin::test
