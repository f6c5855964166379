// Every Targa file of the Targa test data through the real binary: files FreeImage can load
// become JPEGs of the same size, the others are counted as not converted and leave no output,
// and no file takes the process down.
#include "process.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace quorlin::test {
namespace {

namespace fs = std::filesystem;

// Files the converter refuses: truncated or overrunning data, or layouts the decoder mishandles.
const std::set<std::string> kRefused = {
    "gdk-empty-file.tga",
    "imagers-orientation-zero-width.tga",
    "gdk-androstanRezeptor.tga",
    "imagers-slice-copy-length.tga",
    "gdk-rle-too-many-pixels.tga",
    "imagers-overfull-image.tga",
    "gdk-colormap-image-without-colormap.tga",
    "imagers-b5-cmap.tga",
    "pillow-p_8.tga",
    "imagers-cmap_offset.tga",
    "gdk-gtk-logo-gray-rle-16bpp-bottom-left.tga",
    "pillow-200x32_la_bl_rle.tga",
    "imagers-sixteen-bit-gray-colormap2.tga",
};

// Width and height as the Targa header declares them.
std::pair<unsigned, unsigned> declaredSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[18] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    return {h[12] | (h[13] << 8u), h[14] | (h[15] << 8u)};
}

TEST(SharedTestData, EveryFileConvertsOrIsRefusedCleanly) {
    const fs::path data = fs::path(QUORLIN_TGA_DIR);
    ASSERT_TRUE(fs::is_directory(data)) << data;
    TempFolder out;
    const Result r = runQuorlin({"-d", "-q", "-i", data.string(), "-o", out.path().string()});
    ASSERT_NE(r.status, -1) << "the process did not exit normally";

    // Pair each "Processing:" line with its verdict.
    std::map<std::string, bool> verdicts;
    std::istringstream lines(fromUtf16le(r.out));
    std::string line, current;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("Processing: ")) current = fs::path(line.substr(12)).filename().string();
        if (line == "OK" || line == "Not OK") verdicts[current] = line == "OK";
    }

    std::size_t tgaFiles = 0, listed = 0, converted = 0, refused = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().extension() != ".tga") continue;
        ++tgaFiles;
        const std::string name = entry.path().filename().string();
        const fs::path jpg = out / (entry.path().stem().string() + ".jpg");
        if (fs::file_size(entry.path()) == 0) {
            // An empty file is not even listed.
            EXPECT_FALSE(verdicts.contains(name)) << name;
            EXPECT_FALSE(fs::exists(jpg)) << name;
            continue;
        }
        ++listed;
        ASSERT_TRUE(verdicts.contains(name)) << name;
        EXPECT_EQ(verdicts[name], !kRefused.contains(name)) << name;
        if (!verdicts[name]) {
            ++refused;
            EXPECT_FALSE(fs::exists(jpg)) << name;
            continue;
        }
        ++converted;
        const Bitmap image = loadJpeg(jpg);
        ASSERT_TRUE(image) << name;
        const auto [w, h] = declaredSize(entry.path());
        EXPECT_EQ(FreeImage_GetWidth(image.get()), w) << name;
        EXPECT_EQ(FreeImage_GetHeight(image.get()), h) << name;
    }
    EXPECT_EQ(verdicts.size(), listed);
    EXPECT_EQ(converted + refused, listed);
    EXPECT_GT(converted, tgaFiles / 2);
    EXPECT_EQ(r.status, 1); // fewer converted than listed
    // Nothing but the outputs: no temporary file is left behind.
    std::size_t written = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(out.path()))
        ++written;
    EXPECT_EQ(written, converted);
}

} // namespace
} // namespace quorlin::test
