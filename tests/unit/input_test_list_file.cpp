// List files as the window writes them: the exact bytes, the export worker and the line count.
#include "input/list_file.h"

#include <gtest/gtest.h>

#include "support/images.h"

#include <fstream>
#include <sstream>

namespace quorlin {
namespace {

// Reads the file back in binary mode, so the comparisons see every byte as written, including the
// leading mark and the CR before each LF.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each row, the last one included, ends with CR LF after the three mark bytes, and rows pass
// through byte for byte. An empty list still produces the mark on its own.
TEST(ListFile, BytesAreAMarkAndOneCrLfLinePerRow) {
    const std::vector<std::string> rows = {"/a/b.tga", "/c/d é.tga", "/e.targa"};
    EXPECT_EQ(listFileBytes(rows), "\xEF\xBB\xBF/a/b.tga\r\n/c/d \xC3\xA9.tga\r\n/e.targa\r\n");
    EXPECT_EQ(listFileBytes({}), "\xEF\xBB\xBF");
}

// A name fits on one line only if reading that line back gives the same name. A CR inside the name
// is kept. An empty name, a line feed, a trailing CR, and a blank or tab at either end would each
// change the name or split it when the line is read.
TEST(ListFile, ALineHoldsEveryNameThatReadsBackTheSame) {
    for (const std::string name : {"/a/b.tga", "/a/in\rside.tga", "/a/caf\xE9 x.tga", "/sp ace/x.tga"})
        EXPECT_TRUE(listLineHolds(name)) << name;
    for (const std::string name :
         {"", "/a/line\nfeed.tga", "/a/b.tga\r", "/a/b.tga ", " /a/b.tga", "/a/b.tga\t"})
        EXPECT_FALSE(listLineHolds(name)) << name;
}

// When the stop is requested before the export starts, only the mark is written and zero rows are
// counted. In both cases the file's old content is replaced.
TEST(ListFile, ExportWritesTheRowsTakenAndCountsThem) {
    test::TempFolder dir;
    const std::vector<std::string> rows = {"/x/1.tga", "/x/2.tga"};
    struct Case {
        const char* name;
        bool stopFirst;
        std::string expected;
        std::int32_t count;
    };
    const std::vector<Case> cases = {
        {"whole", false, "\xEF\xBB\xBF/x/1.tga\r\n/x/2.tga\r\n", 2},
        {"stopped before the first row", true, "\xEF\xBB\xBF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "list.txt";
        // The stale text shows that the export truncates the file rather than appending to it.
        std::ofstream(path, std::ios::binary) << "old content";
        ProgressState progress;
        // The checks after this call read the file and the count directly, so the export has
        // finished by the time runWorkerHere returns.
        runWorkerHere(progress, [&](ProgressState& p) {
            if (c.stopFirst) p.requestStop();
            exportList(path.string(), rows, p);
        });
        EXPECT_EQ(readBytes(path), c.expected);
        EXPECT_EQ(progress.resultCount(), c.count);
    }
}

// A target inside a folder that does not exist fails without creating that folder, and the result
// count stays at zero.
TEST(ListFile, AnExportThatCannotBeWrittenCountsNothing) {
    test::TempFolder dir;
    ProgressState progress;
    const std::vector<std::string> rows = {"/x/1.tga"};
    runWorkerHere(progress,
                  [&](ProgressState& p) { exportList((dir / "no/such/list.txt").string(), rows, p); });
    EXPECT_EQ(progress.resultCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// Only LF bytes are counted. A last line without a line feed adds nothing, and CR LF counts once.
// The big case has a line feed every 1000 bytes over 200000 bytes, so it gives 200, spread over
// more than one read block.
TEST(ListFile, LineCountCountsLineFeedBytes) {
    test::TempFolder dir;
    std::string big(200000, 'a');
    for (std::size_t i = 0; i < big.size(); i += 1000)
        big[i] = '\n';
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t count;
    };
    const std::vector<Case> cases = {
        {"empty", "", 0},
        {"no end of line", "/a.tga", 0},
        {"CR LF and LF", "\xEF\xBB\xBF/a\r\n/b\n/c", 2},
        {"across blocks", big, 200},
    };
    for (const Case& c : cases) {
        const auto path = dir / "l.txt";
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(lineCount(path.string()), c.count) << c.name;
    }
    // A missing file and a folder both count as zero lines.
    EXPECT_EQ(lineCount((dir / "missing.txt").string()), 0);
    EXPECT_EQ(lineCount(dir.path().string()), 0);
}

} // namespace
} // namespace quorlin
