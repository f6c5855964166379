/*
 * Tests the conversion worker: stopping mid-run with one worker and with four, a tiny memory
 * budget, an empty input list, numbered output names, the worker count and nested output folders.
 * The fixture writes three 8x6 Targa files under in/ and in/deep/ and sets up a JPEG run from the
 * test folder into out/. Each test fills the input list with addFolderTree, wraps settings, run
 * state and inputs in a ConversionJob, and runs conversionWorker through startWorkerAndWait. It
 * then checks the ProgressState snapshot, the run's file counter and the files in out/.
 */
#include "engine/worker.h"
#include "settings/formats.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorlin {
namespace {

class WorkerTest : public ::testing::Test {
protected:
    // Both folder strings end in "/". The input folder is the test root, so each file's relative
    // path begins with "in/", and its output lands under out/in/.
    void SetUp() override {
        resetToDefaults(settings, true);
        run.conversionType = "jpg";
        run.formatId = formatIdentifier("jpg");
        run.saveFlags = saveFlags(settings, "jpg");
        run.automaticDepth = true;
        run.outputFolder = (dir / "out").string() + "/";
        run.inputFolder = dir.path().string() + "/";
        std::filesystem::create_directories(dir / "in" / "deep");
        for (const char* name : {"in/a.tga", "in/deep/b.tga", "in/c.tga"})
            ASSERT_TRUE(test::writeTarga(test::quadrants(8, 6, 24), dir / name));
        std::filesystem::create_directory(dir / "out");
    }

    test::TempFolder dir;
    Settings settings;
    RunState run;
    InputList inputs;
};

// The callback asks for a stop at the first "Processing:" line. The file already being processed
// still finishes, so one result is counted and the file counter reads 2, that is 1 + 1 converted.
TEST_F(WorkerTest, StopLetsTheCurrentFileFinish) {
    inputs.addFolderTree((dir / "in").string() + "/", run);
    ASSERT_EQ(inputs.size(), 3u);
    ProgressState progress;
    const ConversionJob job{settings, run, inputs, [&](std::string_view line) {
                                if (line.starts_with("Processing:")) progress.requestStop();
                            }};
    startWorkerAndWait(progress, [&](ProgressState& p) { conversionWorker(job, p); });
    const auto snap = progress.snapshot();
    EXPECT_EQ(snap.resultCount, 1);
    EXPECT_EQ(snap.progressIndex, 1);
    EXPECT_EQ(run.fileCounter, 2);
    // The subfolder of the first file in name order was created and holds its output.
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "in" / "a.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "in" / "c.jpg"));
}

// Twelve inputs (the three fixture files plus nine 64x48 ones) go to four workers, and the stop
// comes with the first "Processing:" line. Only files already taken by a worker finish, each
// writes exactly one output file, and the counter again ends at 1 + converted.
TEST_F(WorkerTest, StopDuringAParallelRunFinishesTheFilesInHand) {
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(
            test::writeTarga(test::quadrants(64, 48, 24), dir / ("in/p" + std::to_string(i) + ".tga")));
    inputs.addFolderTree((dir / "in").string() + "/", run);
    ASSERT_EQ(inputs.size(), 12u);
    ProgressState progress;
    ConversionJob job{settings, run, inputs, [&](std::string_view line) {
                          if (line.starts_with("Processing:")) progress.requestStop();
                      }};
    job.jobs = 4;
    startWorkerAndWait(progress, [&](ProgressState& p) { conversionWorker(job, p); });
    const std::int32_t converted = progress.snapshot().resultCount;
    std::int32_t written = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "out"))
        if (e.is_regular_file()) ++written;
    EXPECT_GE(converted, 1);
    EXPECT_LE(converted, 4); // no file starts once the stop is seen
    EXPECT_EQ(written, converted);
    EXPECT_EQ(run.fileCounter, 1 + converted);
}

// A budget this small must not stall the run. All three inputs still give a result even though
// three jobs were asked for.
TEST_F(WorkerTest, ATinyMemoryBudgetStillConvertsEverything) {
    inputs.addFolderTree((dir / "in").string() + "/", run);
    ProgressState progress;
    ConversionJob job{settings, run, inputs};
    job.jobs = 3;
    job.memoryBudget = 1; // one file at a time
    startWorkerAndWait(progress, [&](ProgressState& p) { conversionWorker(job, p); });
    EXPECT_EQ(progress.snapshot().resultCount, 3);
}

// " (n)" goes before the extension of the last path component only. A dot in a folder name, or a
// name that starts with a dot, has no extension, so the suffix goes at the end. A requested worker
// count is kept, and 0 still yields at least one worker.
TEST(WorkerNames, NumberedNames) {
    EXPECT_EQ(numberedName("/o/x.jpg", 2), "/o/x (2).jpg");
    EXPECT_EQ(numberedName("/o/x", 3), "/o/x (3)");
    EXPECT_EQ(numberedName("/o.d/x", 2), "/o.d/x (2)");
    EXPECT_EQ(numberedName("/o/.jpg", 2), "/o/.jpg (2)");
    EXPECT_EQ(workerCount(3), 3);
    EXPECT_GE(workerCount(0), 1);
}

// No inputs were added and the callback is empty, so the worker returns with nothing counted.
TEST_F(WorkerTest, NothingToDoLeavesZeroes) {
    ProgressState progress;
    const ConversionJob job{settings, run, inputs, {}};
    startWorkerAndWait(progress, [&](ProgressState& p) { conversionWorker(job, p); });
    EXPECT_EQ(progress.snapshot().progressIndex, 0);
    EXPECT_EQ(progress.snapshot().resultCount, 0);
}

// Every level of "x/y/z/" is created under the output folder. stat then confirms that the deepest
// level exists and is a directory.
TEST_F(WorkerTest, SubfoldersAreCreatedLevelByLevel) {
    makeOutputSubfolders(run.outputFolder, "x/y/z/");
    struct stat st {};
    EXPECT_EQ(::stat((dir / "out" / "x" / "y" / "z").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

} // namespace
} // namespace quorlin
