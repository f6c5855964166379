// The binary against the world as it is: full and read-only disks, file-size limits, signals
// during a save, concurrent runs, special files, and numbers and texts at their limits.
#include "process.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quorlin::test {
namespace {

namespace fs = std::filesystem;

// Lists the plain names of every entry directly in the folder, of any type and including
// dot-files, so a leftover temporary file would show up. The names are sorted for a stable
// comparison.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Random pixels: a JPEG of such an image is large, so a small disk fills up.
Bitmap noise(int width, int height) {
    Bitmap dib(FreeImage_Allocate(width, height, 24));
    std::minstd_rand random(7);
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib.get(), y);
        for (int x = 0; x < width * 3; ++x)
            line[x] = static_cast<BYTE>(random());
    }
    return dib;
}

// unshare -rm needs unprivileged user and mount namespaces. An exit status of 0 shows the machine
// allows them.
bool canMountPrivately() { return std::system("unshare -rm true >/dev/null 2>&1") == 0; }

// Runs the binary with a private tmpfs of the given size (and mode) mounted over folder.
Options onPrivateTmpfs(const fs::path& folder, const std::string& mountOptions) {
    Options o;
    // sh runs inside the new namespaces. After mounting, exec "$0" "$@" replaces it with the
    // binary and its arguments, which execChild appends after the prefix, so the binary path
    // arrives as $0.
    o.prefix = {"unshare", "-rm", "sh", "-c",
                "mount -t tmpfs -o " + mountOptions + " tmpfs '" + folder.string() +
                    "' && exec \"$0\" \"$@\""};
    return o;
}

// Each test gets a fresh TempFolder: in/ holds a 400×400 noise image and an 8×6 image, and out/
// starts empty.
class Hardening : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        ASSERT_TRUE(writeTarga(noise(400, 400), dir / "in" / "big.tga"));
        ASSERT_TRUE(writeTarga(quadrants(8, 6, 24), dir / "in" / "small.tga"));
    }
    std::string in() const { return (dir / "in").string(); }
    std::string out() const { return (dir / "out").string(); }
    TempFolder dir;
};

TEST_F(Hardening, FileSizeLimitFailsTheFileAndLeavesNothingPartial) {
    Options limited;
    // At 64 KiB the small JPEG is expected to fit and the noise JPEG not to. signal 0 means the
    // run was not ended by a signal, such as the SIGXFSZ that exceeding RLIMIT_FSIZE raises.
    limited.fileSizeLimit = 64 * 1024;
    const Result r = runQuorlin({"-d", "-q", "-i", in(), "-o", out()}, limited);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = linesOf(r);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Not OK"), lines.end());
    EXPECT_EQ(namesIn(dir / "out"), std::vector<std::string>{"small.jpg"});
}

TEST_F(Hardening, FullAndReadOnlyFileSystems) {
    if (!canMountPrivately()) GTEST_SKIP() << "no private mounts on this machine";
    // A 64k tmpfs over out: the noise JPEG cannot fit, and with -q no line is expected, only
    // status 1. A read-only mount instead ends the run with "Conversion stopped".
    const Result full = runQuorlin({"-q", "-i", in(), "-o", out()}, onPrivateTmpfs(dir / "out", "size=64k"));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(linesOf(full), std::vector<std::string>{});
    const Result readOnly = runQuorlin({"-q", "-i", in(), "-o", out()}, onPrivateTmpfs(dir / "out", "ro"));
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_EQ(linesOf(readOnly), std::vector<std::string>{"Conversion stopped"});
}

TEST_F(Hardening, InterruptRemovesTheFileBeingWritten) {
    // Large files, and the signal sent once the first output exists: it arrives while the
    // next ones are being encoded.
    ASSERT_TRUE(writeTarga(noise(1600, 1200), dir / "in" / "a-first.tga"));
    for (int i = 0; i < 6; ++i)
        fs::copy_file(dir / "in" / "a-first.tga", dir / "in" / ("copy" + std::to_string(i) + ".tga"));
    for (int sig : {SIGTERM, SIGINT}) {
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        Options o;
        const fs::path first = dir / "out" / "a-first.jpg";
        const fs::path outDir = dir / "out";
        // Once the first output exists, wait for the temporary file of a later one.
        o.killWhen = [first, outDir] {
            if (!fs::exists(first)) return false;
            for (const auto& e : fs::directory_iterator(outDir))
                if (e.path().filename().string().starts_with(".")) return true;
            return false;
        };
        o.killSignal = sig;
        const Result r = runQuorlin({"-q", "-i", in(), "-o", out()}, o);
        // The run must end by the signal sent, not by an exit. Every remaining name must then end
        // in .jpg and load, so the interrupted temporary file is gone.
        EXPECT_EQ(r.signal, sig);
        EXPECT_TRUE(fs::exists(first));
        for (const std::string& name : namesIn(dir / "out")) {
            EXPECT_TRUE(name.ends_with(".jpg")) << name;
            EXPECT_TRUE(loadJpeg(dir / "out" / name)) << name; // the files already written stay whole
        }
    }
}

TEST_F(Hardening, TwoRunsIntoOneFolder) {
    for (int i = 0; i < 20; ++i)
        fs::copy_file(dir / "in" / "small.tga", dir / "in" / ("s" + std::to_string(i) + ".tga"));
    Result a, b;
    std::thread first([&] { a = runQuorlin({"-q", "-i", in(), "-o", out()}); });
    b = runQuorlin({"-q", "-i", in(), "-o", out()});
    first.join();
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    const std::vector<std::string> names = namesIn(dir / "out");
    // 22 is the 20 copies plus big and small. Both runs write the same names, so each file must be
    // a whole JPEG whichever run wrote it last.
    EXPECT_EQ(names.size(), 22u);
    for (const std::string& name : names)
        EXPECT_TRUE(loadJpeg(dir / "out" / name)) << name;
}

TEST_F(Hardening, SpecialFilesAreNeverOpened) {
    ASSERT_EQ(::mkfifo((dir / "in" / "fifo.tga").c_str(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "in" / "socket.tga").string();
    // The memcpy also copies the terminating null, so the path plus that byte must fit in
    // sun_path; a longer path leaves the socket unbound.
    if (socketPath.size() < sizeof addr.sun_path) {
        std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    // The symlink points at in itself, so following it while walking the folder would loop without
    // end.
    fs::create_directory_symlink(dir / "in", dir / "in" / "loop");
    const Result r = runQuorlin({"-q", "-i", in(), "-o", out()});
    ::close(sock);
    EXPECT_EQ(r.status, 0);
    // Only the two Targa files become JPEGs. The FIFO, the socket and the looping link produce
    // nothing, and the run still ends with status 0.
    EXPECT_EQ(namesIn(dir / "out"), (std::vector<std::string>{"big.jpg", "small.jpg"}));
    // Named directly, a FIFO is no input file.
    const Result direct = runQuorlin({"-q", "-i", (dir / "in" / "fifo.tga").string()});
    EXPECT_EQ(linesOf(direct), std::vector<std::string>{"Error: Invalid input file"});
}

TEST_F(Hardening, NumbersAndTextsAtTheirLimits) {
    const std::string small = (dir / "in" / "small.tga").string();
    const std::string longName(300, 'n');
    // The profile carries the same out-of-range quality as the first case, so the limit is checked
    // on the INI path too.
    std::ofstream(dir / "huge.ini") << "[CLI]\n--JPG-QUALITY = 4294967391\n";
    struct Case {
        std::vector<std::string> options;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {{"--jpg-quality=4294967391"}, 2, {"Error: Invalid jpg-quality value"}},
        {{"--jpg-quality=-4294967201"}, 2, {"Error: Invalid jpg-quality value"}},
        {{"--profile=" + (dir / "huge.ini").string()}, 2, {"Error: Invalid jpg-quality value"}},
        {{"--gamma=1e99"}, 2, {"Error: Invalid gamma value"}},
        {{"--gamma=-inf"}, 2, {"Error: Invalid gamma value"}},
        {{"--brightness=99999999999999"}, 2, {"Error: Invalid brightness value"}},
        {{"--width=1000000", "--height=1000000"}, 1, {"Conversion stopped"}},
        {{"--width=4294967296", "--height=50"}, 1, {"Conversion stopped"}},
        {{"--rotation=90", "--rotation-back-color=" + std::string(100000, 'F')}, 0, {}},
        {{"--filename-mask=" + longName + ".%ext%"}, 1, {"Conversion stopped"}},
        {{"--filename-mask=" + std::string(20000, '%') + "%n%"}, 1, {"Conversion stopped"}},
        {{"--filename-mask=" + std::string(200, 'm') + ".%ext%"}, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q", "-i", small, "-o", out()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = runQuorlin(args);
        // Some options are thousands of characters long, so only their first 40 characters label a
        // failure.
        const std::string label = c.options[0].substr(0, 40);
        EXPECT_EQ(r.status, c.status) << label;
        EXPECT_EQ(linesOf(r), c.lines) << label;
    }
    // After every case, no dot-file remains in out, so no failed save left a temporary file
    // behind.
    for (const std::string& name : namesIn(dir / "out"))
        EXPECT_FALSE(name.starts_with(".")) << name;
}

} // namespace
} // namespace quorlin::test
