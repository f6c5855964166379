// Theme packs: reading theme.cfg, finding packs, loading their pictures, and refusing packs
// built to cost memory.
#include "theme/theme.h"

#include "theme_packs.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

using namespace quorlin::gui;
using quorlin::test::centre;
using quorlin::test::png;
using quorlin::test::TempFolder;
using quorlin::test::writeZip;

// These four colours differ in their centre pixel, which tells which picture a lookup returned.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);

// UI sizes 0 to 4 map to 16, 24, 32, 48 and 64 pixels. Out-of-range values such as 5 and -1 fall
// back to 16.
TEST(ThemeSizes, UiSizeSelectsTheToolbarIconSize) {
    const std::pair<int, int> cases[] = {{0, 16}, {1, 24}, {2, 32}, {3, 48}, {4, 64}, {5, 16}, {-1, 16}};
    for (auto [ui, px] : cases)
        EXPECT_EQ(toolbarIconSize(ui), px) << ui;
}

TEST(ThemeValue, ReadingRules) {
    struct Case {
        const char* what;
        std::string cfg;
        const char* section;
        const char* key;
        const char* value;
    };
    // Lines count only when they end in CR LF. A section header may sit mid-line. The first line
    // whose key starts with the asked key wins, so NewFolder answers New when it comes first. The
    // value stops at the next '='. Trimming removes blanks and then TAB, CR and LF, so " \t v a l
    // \t " becomes " v a l ".
    const Case cases[] = {
        {"plain", "[Theme]\r\nName=Hand\r\n", "Theme", "Name", "Hand"},
        {"section and key without case", "[THEME]\r\nname=Hand\r\n", "theme", "NAME", "Hand"},
        {"section found anywhere", "x=1[Icons]\r\nCopy=c\r\n", "Icons", "Copy", "c"},
        {"LF-only lines give nothing", "[Theme]\nName=Hand\n", "Theme", "Name", ""},
        {"prefix key, first line wins", "[Icons]\r\nNewFolder=nf\r\nNew=new\r\n", "Icons", "New", "nf"},
        {"exact key before a longer one", "[Icons]\r\nNew=new\r\nNewFolder=nf\r\n", "Icons", "New", "new"},
        {"key only in the next section", "[Icons]\r\nCopy=c\r\n[Buttons]\r\nNew=n\r\n", "Icons", "New", ""},
        {"key only before the section", "[A]\r\nNew=a\r\n[Icons]\r\nCopy=c\r\n", "Icons", "New", ""},
        {"missing section", "[Icons]\r\nNew=n\r\n", "Buttons", "New", ""},
        {"value ends at the next =", "[A]\r\nK=one=two\r\n", "A", "K", "one"},
        {"blanks first, then TAB CR LF", "[A]\r\nK = \t v a l \t \r\n", "A", "K", " v a l "},
        {"line without =", "[A]\r\nK value\r\nL=l\r\n", "A", "K", ""},
        {"last line without CR LF", "[A]\r\nK=v", "A", "K", "v"},
        {"empty value", "[A]\r\nK=\r\n", "A", "K", ""},
        {"section name must be whole", "[Icons2]\r\nNew=n\r\n", "Icons", "New", ""},
    };
    // A missing key and an empty value both come back as "".
    for (const auto& c : cases)
        EXPECT_EQ(themeValue(c.cfg, c.section, c.key), c.value) << c.what;
}

// A pack folder with the packs of one test.
struct PackFolder {
    TempFolder temp;
    std::filesystem::path add(const std::string& key, const std::string& cfg,
                              quorlin::test::Entries pictures) {
        pictures.insert(pictures.begin(), {"theme.cfg", QByteArray::fromStdString(cfg)});
        const auto file = temp.path() / (key + ".zip");
        EXPECT_TRUE(writeZip(file, pictures));
        return file;
    }
};

// Keys sort in byte order, so "B" comes before "a". A valid zip takes its display name from
// [Theme] Name, and an empty or missing name gives "". An empty or non-zip file keeps its key as
// its name. other.ZIP and the folder named folder.zip are not listed. The second folder's "a" is
// hidden by the first's, and the missing folder adds nothing.
TEST(ThemeScan, KeysInByteOrderFirstFolderWinsDisplayNamesFromThePack) {
    PackFolder first, second;
    first.add("c", "[Theme]\r\nName=Alpha\r\n", {});
    first.add("a", "[Theme]\r\nName=Beta\r\n", {});
    first.add("b", "[Theme]\r\nName=\r\n", {});
    first.add("B", "[Theme]\r\nName=Upper\r\n", {});
    // The Name line comes after a 260-character line, and the expected name for this pack is "".
    first.add("late", "[Theme]\r\n" + std::string(260, ' ') + "\r\nName=Late\r\n", {});
    first.add("nocfg", "", {});
    std::ofstream(first.temp.path() / "empty.zip");
    std::ofstream(first.temp.path() / "text.zip") << "not a zip";
    std::ofstream(first.temp.path() / "other.ZIP") << "skipped";
    std::filesystem::create_directory(first.temp.path() / "folder.zip");
    second.add("a", "[Theme]\r\nName=Hidden\r\n", {});
    second.add("z", "[Theme]\r\nName=Zed\r\n", {});

    const auto packs = scanThemes({first.temp.path(), "/nonexistent/gfx", second.temp.path()});
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& p : packs)
        got.emplace_back(p.key, p.displayName);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"B", "Upper"}, {"a", "Beta"}, {"b", ""},        {"c", "Alpha"}, {"empty", "empty"},
        {"late", ""},   {"nocfg", ""}, {"text", "text"}, {"z", "Zed"}};
    EXPECT_EQ(got, want);
    // packs[1] is "a", and its file is the one from the first folder.
    EXPECT_EQ(packs[1].file, first.temp.path() / "a.zip");
}

// The order is XDG_DATA_HOME, then each XDG_DATA_DIRS entry, with the empty and relative ones
// dropped, each followed by quorlin/gfx. Last comes the gfx folder beside the running executable.
TEST(ThemeFolders, XdgOrderThenTheProgramFolder) {
    ::setenv("XDG_DATA_HOME", "/home/u/data", 1);
    ::setenv("XDG_DATA_DIRS", "/opt/share::relative:/usr/share", 1);
    auto folders = themeFolders();
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[0], "/home/u/data/quorlin/gfx");
    EXPECT_EQ(folders[1], "/opt/share/quorlin/gfx");
    EXPECT_EQ(folders[2], "/usr/share/quorlin/gfx");
    EXPECT_EQ(folders[3].filename(), "gfx");
    EXPECT_EQ(folders[3].parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());

    // A relative XDG_DATA_HOME counts as unset.
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::unsetenv("XDG_DATA_DIRS");
    ::setenv("HOME", "/home/v", 1);
    folders = themeFolders();
    ASSERT_EQ(folders.size(), 4u);
    // With XDG_DATA_HOME unusable, HOME/.local/share is used. With XDG_DATA_DIRS unset,
    // /usr/local/share and /usr/share are used.
    EXPECT_EQ(folders[0], "/home/v/.local/share/quorlin/gfx");
    EXPECT_EQ(folders[1], "/usr/local/share/quorlin/gfx");
    EXPECT_EQ(folders[2], "/usr/share/quorlin/gfx");
}

// A bare stem such as "copy" becomes stem_16.png for the menu and stem_<size>.png for the toolbar;
// here size 4 gives 64. A name that already has an extension (Del.PNG) is used as is for both.
TEST(ThemeLoad, FileNamesFromStemsAndSizes) {
    PackFolder gfx;
    gfx.add("t", "[Icons]\r\nCopy=copy\r\nDelete=Del.PNG\r\n[Buttons]\r\nConvert=go\r\n",
            {{"copy_16.png", png(16, kRed)},
             {"copy_64.png", png(64, kGreen)},
             {"Del.PNG", png(20, kBlue)},
             {"go_16.png", png(16, kBlack)}});
    ThemeImages images;
    std::string theme = "t";
    // theme is passed in and out: load may rewrite it to the pack it actually used.
    images.load(theme, scanThemes({gfx.temp.path()}), kAllImageSets, toolbarIconSize(4));
    EXPECT_EQ(theme, "t");
    EXPECT_EQ(centre(images.menuIcon("Copy"), 16), kRed);
    EXPECT_EQ(centre(images.toolbarIcon("Copy"), 64), kGreen);
    // Only the 64-pixel picture is put into the toolbar icon; copy_16.png is not added.
    EXPECT_EQ(images.toolbarIcon("Copy").availableSizes(), QList<QSize>{QSize(64, 64)});
    EXPECT_EQ(centre(images.menuIcon("Delete"), 20), kBlue);
    EXPECT_EQ(centre(images.toolbarIcon("Delete"), 20), kBlue);
    EXPECT_EQ(centre(images.button("Convert"), 16), kBlack);
}

TEST(ThemeLoad, IconSizeChangeTouchesOnlyToolbarIcons) {
    PackFolder gfx;
    gfx.add("t", "[Icons]\r\nCopy=copy\r\n[Buttons]\r\nConvert=copy\r\n",
            {{"copy_16.png", png(16, kRed)}, {"copy_32.png", png(32, kGreen)}});
    const auto packs = scanThemes({gfx.temp.path()});
    ThemeImages images;
    std::string theme = "t";
    images.load(theme, packs, kAllImageSets, 16);
    // cacheKey identifies the pixmap, so an unchanged key means that picture was not rebuilt.
    const qint64 menuKey = images.menuIcon("Copy").cacheKey();
    const qint64 buttonKey = images.button("Convert").cacheKey();
    EXPECT_EQ(centre(images.toolbarIcon("Copy"), 16), kRed);

    // Loading with only kToolbarIcons at 32 pixels rebuilds the toolbar icons and leaves the menu
    // icons and buttons as they were.
    images.load(theme, packs, kToolbarIcons, 32);
    EXPECT_EQ(centre(images.toolbarIcon("Copy"), 32), kGreen);
    EXPECT_EQ(images.menuIcon("Copy").cacheKey(), menuKey);
    EXPECT_EQ(images.button("Convert").cacheKey(), buttonKey);
    EXPECT_EQ(centre(images.menuIcon("Copy"), 16), kRed);
}

// An unknown theme falls back to the last pack by key and writes that key back into theme. Entries
// the fallback pack cannot supply keep the picture they already had.
TEST(ThemeLoad, MissingThemeFallsBackToTheLastPackAndKeepsWhatItLacks) {
    PackFolder gfx;
    gfx.add("a", "[Icons]\r\nCopy=copy\r\n", {{"copy_16.png", png(16, kRed)}});
    gfx.add("b", "[Icons]\r\nDelete=del\r\nCopy=none\r\nNew=zero\r\n",
            {{"del_16.png", png(16, kGreen)}, {"zero_16.png", {}}});
    const auto packs = scanThemes({gfx.temp.path()});
    ThemeImages images;
    // The key is taken before any load, so it is the built-in New picture.
    const qint64 builtinNew = images.menuIcon("New").cacheKey();

    std::string theme = "a";
    // Loading a first makes the red Copy come from pack a, so keeping it later shows that b's
    // missing file changed nothing.
    images.load(theme, packs, kAllImageSets, 16);
    theme = "gone";
    images.load(theme, packs, kAllImageSets, 16);
    EXPECT_EQ(theme, "b");
    EXPECT_EQ(centre(images.menuIcon("Delete"), 16), kGreen);
    // b names a Copy file it does not hold and an empty New file: both keep their pictures.
    EXPECT_EQ(centre(images.menuIcon("Copy"), 16), kRed);
    EXPECT_EQ(images.menuIcon("New").cacheKey(), builtinNew);
}

// With no packs, the theme name and the built-in pictures stay as they are. Every known icon and
// button name still has a picture, and an unknown name gives a null one.
TEST(ThemeLoad, NoPacksKeepsTheBuiltInPictures) {
    const auto packs = scanThemes({"/nonexistent/gfx"});
    EXPECT_TRUE(packs.empty());
    ThemeImages images;
    const qint64 before = images.toolbarIcon("Copy").cacheKey();
    // Any name may be asked for here; no pack exists to match it.
    std::string theme = "handdrawn";
    images.load(theme, packs, kAllImageSets, 32);
    EXPECT_EQ(theme, "handdrawn");
    EXPECT_EQ(images.toolbarIcon("Copy").cacheKey(), before);
    for (auto name : iconNames()) {
        EXPECT_FALSE(images.menuIcon(name).isNull()) << name;
        EXPECT_FALSE(images.toolbarIcon(name).isNull()) << name;
    }
    for (auto name : buttonImageNames())
        EXPECT_FALSE(images.button(name).isNull()) << name;
    EXPECT_TRUE(images.menuIcon("NoSuchImage").isNull());
}

// A zip with one stored entry whose header claims size bytes but holds only a few.
QByteArray lyingZip(const char* name, std::uint32_t size) {
    QByteArray zip;
    auto u16 = [&](unsigned v) { zip.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
    u32(0x04034b50);
    u16(10), u16(0), u16(0), u16(0), u16(0); // version, flags, stored, time, date
    u32(0), u32(size), u32(size);            // crc, sizes
    u16(unsigned(strlen(name))), u16(0);
    zip.append(name);
    zip.append(QByteArray(64, 'x'));
    return zip;
}

// On Linux ru_maxrss is the process's peak resident size in KiB, and it never goes down.
long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// In each case the evil pack must leave Copy at its built-in picture. Loading it must also raise
// the peak resident size by less than 24 MiB.
TEST(ThemeLoad, HostilePacksAreRefusedCheaply) {
    const std::string cfg = "[Icons]\r\nCopy=copy\r\n";
    // 96 MiB of zeros deflate to about 100 KiB. The buffer lives through every case, so the
    // process's peak size stays close to its current size and any large allocation shows.
    const QByteArray bomb(96 << 20, '\0');
    // 3000 filler entries stand before theme.cfg and the picture. The pack must still be refused,
    // though its theme.cfg and picture are well formed.
    quorlin::test::Entries many;
    for (int i = 0; i < 3000; ++i)
        many.push_back({"filler" + std::to_string(i), "x"});
    many.push_back({"theme.cfg", QByteArray::fromStdString(cfg)});
    many.push_back({"copy_16.png", png(16, kRed)});

    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"zip bomb",
         [&](const auto& file) {
             writeZip(file, {{"theme.cfg", QByteArray::fromStdString(cfg)}, {"copy_16.png", bomb}});
         }},
        {"header claiming 2 GiB",
         [&](const auto& file) {
             QByteArray bytes;
             TempFolder t;
             // Only the theme.cfg part of this zip is kept.
             writeZip(t.path() / "x.zip", {{"theme.cfg", QByteArray::fromStdString(cfg)}}, true);
             std::ifstream in(t.path() / "x.zip", std::ios::binary);
             std::string head((std::istreambuf_iterator<char>(in)), {});
             // Keep the theme.cfg entry, drop the central directory, append the lying entry.
             bytes = QByteArray::fromStdString(head.substr(0, head.find("PK\x01\x02")));
             bytes += lyingZip("copy_16.png", 0x7ffffff0u);
             quorlin::test::writeFile(file, bytes);
         }},
        {"theme.cfg claiming 2 GiB",
         [&](const auto& file) { quorlin::test::writeFile(file, lyingZip("theme.cfg", 0x7ffffff0u)); }},
        {"picture of 300 by 300 pixels",
         [&](const auto& file) {
             // A real 300 by 300 PNG, small on disk, must be refused all the same.
             writeZip(file, {{"theme.cfg", QByteArray::fromStdString(cfg)}, {"copy_16.png", png(300, kRed)}});
         }},
        {"thousands of entries first", [&](const auto& file) { writeZip(file, many); }},
    };
    for (const auto& c : cases) {
        TempFolder gfx;
        // Each case gets its own folder holding the single pack evil.zip, and theme asks for it by
        // key.
        c.make(gfx.path() / "evil.zip");
        ThemeImages images;
        const qint64 before = images.menuIcon("Copy").cacheKey();
        // The peak is read just before loading, so only growth caused by this load counts.
        const long peak = peakKiB();
        std::string theme = "evil";
        images.load(theme, scanThemes({gfx.path()}), kAllImageSets, 16);
        EXPECT_EQ(images.menuIcon("Copy").cacheKey(), before) << c.what;
        EXPECT_LT(peakKiB() - peak, 24 * 1024) << c.what;
    }
}

// Packs whose entries carry their sizes after the data, placed before theme.cfg, in every
// position that matters: among others, and chosen. Neither the scan nor loading the chosen pack
// takes long, however much data stands before what they look for.
// What the process has read so far through read() and its kin, by the kernel's own count.
std::int64_t bytesReadByProcess() {
    // The rchar line of /proc/self/io counts bytes read through read() and its kin. -1 means the
    // line was not found, which the test rejects.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

TEST(ThemeLoad, PacksOfAnyShapeAreReadInBoundedBytes) {
    const QByteArray cfg = "[Theme]\r\nName=Slow\r\n[Icons]\r\nCopy=copy\r\n";
    // Noise, and false data descriptors (their signature with sizes that do not match).
    QByteArray noise(8 << 20, '\0');
    std::uint32_t x = 12345;
    // A linear congruential step, keeping its top byte, fills 8 MiB with the same noise on every
    // run.
    for (char& c : noise)
        c = char((x = x * 1103515245u + 12345u) >> 24);
    // Every 16 bytes the noise is overwritten with the data descriptor signature, so a reader
    // looking for it meets many false matches.
    for (qsizetype at = 0; at + 16 <= noise.size(); at += 16)
        noise.replace(at, 4, "PK\x07\x08", 4);
    struct Case {
        const char* what;
        bool store;
        bool chosen;
    } cases[] = {
        {"stored, among others", true, false},
        {"deflated, among others", false, false},
        {"stored, chosen", true, true},
        {"deflated, chosen", false, true},
    };
    for (const Case& c : cases) {
        TempFolder gfx;
        // a-plain sorts before slow, so packs[0] is the plain pack.
        writeZip(gfx.path() / "a-plain.zip", {{"theme.cfg", "[Theme]\r\nName=Plain\r\n"}});
        // c.store chooses stored or deflated entries. The 8 MiB filler comes before theme.cfg.
        ASSERT_TRUE(writeZip(gfx.path() / "slow.zip",
                             {{"filler.bin", noise}, {"theme.cfg", cfg}, {"copy_16.png", png(16, kRed)}},
                             c.store, true));
        const std::int64_t before = bytesReadByProcess();
        ASSERT_GE(before, 0);
        const std::vector<ThemePack> packs = scanThemes({gfx.path()});
        ThemeImages images;
        // In the chosen cases slow.zip is loaded as well as scanned.
        std::string theme = c.chosen ? "slow" : "a-plain";
        images.load(theme, packs, kAllImageSets, 16);
        // Each pack is scanned once and the chosen one read again for its pictures, each read
        // within its budget of bytes whatever the headers claim (the pack is larger than both).
        // theme.cfg is read twice. The rest is slack for the plain pack and the folder listing.
        const std::int64_t read = bytesReadByProcess() - before;
        // The bound does not depend on the 8 MiB of filler: two scan budgets, two load budgets and
        // 256 KiB of slack.
        EXPECT_LE(read, 2 * kThemeScanBytes + 2 * kThemeLoadBytes + (256 << 10)) << c.what;
        ASSERT_EQ(packs.size(), 2u) << c.what;
        EXPECT_EQ(packs[0].displayName, "Plain") << c.what;
        // theme.cfg lies beyond what the scan reads of a pack: the pack is listed without a name,
        // as one without theme.cfg is.
        EXPECT_EQ(packs[1].displayName, "") << c.what;
    }
}

} // namespace

namespace {

// The shipped gfx folder must hold exactly these two packs. At each of the five UI sizes, every
// icon must replace the built-in one, with a 16-pixel menu icon and a toolbar icon of exactly that
// side. Buttons must be 64 pixels for Convert and 48 for the rest.
TEST(ShippedPacks, EveryPictureIsProvidedAtEverySize) {
    const auto packs = scanThemes({QUORLIN_GFX_DIR});
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& p : packs)
        names.emplace_back(p.key, p.displayName);
    const std::vector<std::pair<std::string, std::string>> want = {{"contrast", "High Contrast"},
                                                                   {"handdrawn", "Hand-drawn"}};
    ASSERT_EQ(names, want);

    for (const auto& pack : packs) {
        for (int ui = 0; ui < 5; ++ui) {
            const int side = toolbarIconSize(ui);
            // A fresh unloaded ThemeImages holds the built-in pictures to compare against.
            const ThemeImages builtin;
            ThemeImages images;
            std::string theme = pack.key;
            images.load(theme, packs, kAllImageSets, side);
            EXPECT_EQ(theme, pack.key);
            for (auto name : iconNames()) {
                EXPECT_NE(images.menuIcon(name).cacheKey(), builtin.menuIcon(name).cacheKey()) << name;
                EXPECT_EQ(images.menuIcon(name).availableSizes(), QList<QSize>{QSize(16, 16)}) << name;
                EXPECT_EQ(images.toolbarIcon(name).availableSizes(), QList<QSize>{QSize(side, side)})
                    << pack.key << " " << name << " " << side;
            }
            for (auto name : buttonImageNames()) {
                // Convert is the only button expected at 64 pixels.
                const int full = name == "Convert" ? 64 : 48;
                EXPECT_EQ(images.button(name).availableSizes(), QList<QSize>{QSize(full, full)}) << name;
            }
        }
    }
}

} // namespace
