// The cache of text layers: an entry comes back only whole, under its own key and while every
// path stamped with it is as it was; anything else is a miss, never a wrong layer.
#include "persist/layer_cache.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace quorlin {
namespace {

namespace fs = std::filesystem;

class LayerCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the case if the scratch folder gave no path. An empty root would put every path
        // below relative to the working folder.
        ASSERT_FALSE(root.empty());
        fs::create_directory(root / "fonts");
        write(root / "fonts.conf", "<fontconfig/>");
        layer = LayerPixels{3, 2, {}};
        // The bytes are i*7 for i from 0 to 23, so they run 0, 7, …, 161. All are distinct and fit
        // a byte, so a byte lost or moved on the round trip changes the comparison.
        for (int i = 0; i < 3 * 2 * 4; ++i)
            layer.pixels.push_back(static_cast<std::uint8_t>(i * 7));
    }
    // Empties the scratch folder for the next case.
    void TearDown() override {
        for (const fs::directory_entry& e : fs::directory_iterator(root))
            fs::remove_all(e.path());
    }

    // Truncates so a rewrite replaces the whole contents. The temporary stream is flushed and
    // closed at the end of the statement, before the next load looks at the file.
    static void write(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Three stamped paths: a folder that exists, a file that exists, and user-fonts, which does
    // not exist at store time, so its absence is stamped too.
    std::vector<std::string> watched() const {
        return {(root / "fonts").string(), (root / "fonts.conf").string(), (root / "user-fonts").string()};
    }
    // Gives an empty path unless the cache folder holds exactly one entry. The broken-entry test
    // asserts this before it tampers with the file.
    fs::path onlyEntry() const {
        std::vector<fs::path> entries;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            entries.push_back(e.path());
        return entries.size() == 1 ? entries.front() : fs::path();
    }

    const test::TempFolder scratch;
    const fs::path root = scratch.path();
    // The cache folder need not exist beforehand; storeLayer makes it, and the first test checks
    // the mode it gets.
    const fs::path folder = root / "cache" / "Velmoran" / "quorlin" / "watermark-layers";
    LayerPixels layer;
    // The key holds newlines. Keys differing only by an appended line are still different entries.
    const std::string key = "quorlin text layer 1\nText=2:Hi\n";
};

TEST_F(LayerCacheTest, StoredLayerComesBackWhole) {
    // watched() is passed at store time only; loadLayer gets just the folder and key, so the
    // stamps must live with the entry.
    ASSERT_TRUE(storeLayer(folder, key, layer, watched()));
    const std::optional<LayerPixels> back = loadLayer(folder, key);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, layer.pixels);
    // The folder is the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Another key is another entry.
    EXPECT_FALSE(loadLayer(folder, key + "Font Color=6:FF0000\n"));
}

TEST_F(LayerCacheTest, AnyChangeToAStampedPathIsAMiss) {
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a font added to a folder", [&] { write(root / "fonts" / "new.ttf", "x"); }},
        {"a configuration file rewritten", [&] { write(root / "fonts.conf", "<fontconfig></fontconfig>"); }},
        {"a configuration file replaced by a new one",
         [&] {
             // The new file has the same bytes as the old one. The miss can only come from the
             // file itself having been replaced, not from its contents.
             write(root / "other.conf", "<fontconfig/>");
             fs::rename(root / "other.conf", root / "fonts.conf");
         }},
        {"a missing folder made", [&] { fs::create_directory(root / "user-fonts"); }},
        {"a folder removed", [&] { fs::remove_all(root / "fonts"); }},
    };
    // TearDown and SetUp rebuild the root between cases, so each change is made against a fresh
    // store and freshly written stamped paths.
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        ASSERT_TRUE(storeLayer(folder, key, layer, watched())) << c.what;
        ASSERT_TRUE(loadLayer(folder, key)) << c.what;
        c.change();
        // A hit right before the change and a miss right after it tie the miss to that change
        // alone.
        EXPECT_FALSE(loadLayer(folder, key)) << c.what;
    }
}

TEST_F(LayerCacheTest, BrokenOrForeignEntriesAreMisses) {
    ASSERT_TRUE(storeLayer(folder, key, layer, watched()));
    const fs::path entry = onlyEntry();
    ASSERT_FALSE(entry.empty());
    std::ifstream in(entry, std::ios::binary);
    // The stored entry is read whole once so that every case can start again from the exact
    // original bytes.
    const std::string whole{std::istreambuf_iterator<char>(in), {}};
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"cut short", [&] { write(entry, whole.substr(0, whole.size() - 5)); }},
        {"empty", [&] { write(entry, ""); }},
        {"one bit of a pixel flipped",
         [&] {
             std::string bytes = whole;
             // Counts ten bytes back from the end and changes only the low bit. The size stays the
             // same, so only a check of the contents can catch it.
             bytes[bytes.size() - 10] = static_cast<char>(bytes[bytes.size() - 10] ^ 1);
             write(entry, bytes);
         }},
        {"a longer file", [&] { write(entry, whole + "more"); }},
        {"a folder in its place",
         [&] {
             fs::remove(entry);
             fs::create_directory(entry);
         }},
    };
    for (const auto& c : cases) {
        // remove_all rather than remove, since the previous case may have left a folder at this
        // path.
        fs::remove_all(entry);
        write(entry, whole);
        ASSERT_TRUE(loadLayer(folder, key)) << c.what;
        c.change();
        EXPECT_FALSE(loadLayer(folder, key)) << c.what;
    }
    // Without a folder nothing is stored or found.
    EXPECT_FALSE(storeLayer({}, key, layer, watched()));
    // An empty folder path makes the load miss too, not just the store fail.
    EXPECT_FALSE(loadLayer({}, key));
}

TEST_F(LayerCacheTest, OnlyTheNewestEntriesStay) {
    // Stores kMaxLayerEntries + 5 entries, each under its own key.
    for (std::size_t i = 0; i < kMaxLayerEntries + 5; ++i) {
        ASSERT_TRUE(storeLayer(folder, key + std::to_string(i), layer, watched()));
        // Entries written within one tick of the clock would tie.
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::seconds(1));
    }
    // After the last store, entry i has been pushed back (kMaxLayerEntries + 5 - i) seconds. Key 0
    // is the oldest, and only the five oldest should have been dropped.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(kMaxLayerEntries));
    EXPECT_FALSE(loadLayer(folder, key + "0"));
    // The last key stored, kMaxLayerEntries + 4, is the newest and must survive.
    EXPECT_TRUE(loadLayer(folder, key + std::to_string(kMaxLayerEntries + 4)));
}

TEST(TextLayerKey, HoldsTheTextSettingsAndTheEnvironmentFontsAreFoundBy) {
    Settings s;
    // base is taken with the environment as the test starts. The last check equals it only if
    // FONTCONFIG_FILE was unset at that moment.
    const std::string base = textLayerKey(s);
    s.wmText = "other";
    EXPECT_NE(textLayerKey(s), base);
    s = Settings{};
    s.wmTextPosition = 4; // where the layer goes, not what it holds
    EXPECT_EQ(textLayerKey(s), base);
    ::setenv("FONTCONFIG_FILE", "/elsewhere/fonts.conf", 1);
    // The key reads FONTCONFIG_FILE each time it is built, so a changed environment gives a new
    // key.
    EXPECT_NE(textLayerKey(s), base);
    ::unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(textLayerKey(s), base);
}

TEST(TextLayerCache, FolderFollowsXdgCacheHome) {
    const char* saved = std::getenv("XDG_CACHE_HOME");
    // Copies are taken because the text getenv returns may change once setenv runs below.
    const std::string restore = saved != nullptr ? saved : "";
    const char* home = std::getenv("HOME");
    const std::string restoreHome = home != nullptr ? home : "";
    ::setenv("XDG_CACHE_HOME", "/var/cache-of-user", 1);
    // An absolute value is used as the base as is, and the program's own subpath is appended to
    // it.
    EXPECT_EQ(layerCacheFolder(), fs::path("/var/cache-of-user/Velmoran/quorlin/watermark-layers"));
    // A relative value is not a base folder; the home's .cache is.
    ::setenv("XDG_CACHE_HOME", "relative", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(layerCacheFolder(), fs::path("/home/someone/.cache/Velmoran/quorlin/watermark-layers"));
    // Puts both variables back as they were, unsetting any that were absent, since the process
    // environment outlives this test.
    if (saved != nullptr)
        ::setenv("XDG_CACHE_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    if (home != nullptr)
        ::setenv("HOME", restoreHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace
} // namespace quorlin
