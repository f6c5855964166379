/*
 * Runs the conversion worker end to end on small Targa files written into a temporary folder. The
 * fixture prepares default settings and a run state that writes jpg. Each case pairs them with an
 * input list in a ConversionJob and runs conversionWorker either on the calling thread
 * (runWorkerHere) or on its own thread (startWorkerThread). The outcome is then read from the
 * ProgressState snapshot, the FileReport list and the files in the output folder. Stop and hold
 * are triggered from the job's line callback when it sees a line starting "Processing:". Further
 * cases cover name collisions per OnExist, per-file failure reasons, special files, exceptions
 * inside a worker, numbered names, worker counts and subfolder creation.
 */
#include "run/worker.h"
#include "settings/formats.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {
namespace {

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are reset on every case, so changes one test makes to settings never carry into
        // the next.
        resetToDefaults(settings, true);
        run.conversionType = "jpg";
        // The format id and save flags are derived from the same "jpg" as conversionType, keeping
        // the three consistent.
        run.formatId = formatIdentifier("jpg");
        run.saveFlags = saveFlags(settings, "jpg");
        run.automaticDepth = true;
        run.outputFolder = (dir / "out").string() + "/";
        // The input base is the temporary folder itself, not in/. Relative paths therefore start
        // with in/, and outputs land under out/in/, as the first stop test checks.
        run.inputFolder = dir.path().string() + "/";
        std::filesystem::create_directories(dir / "in" / "deep");
        // Three 8x6 24-bit images. Two sit directly in in/ and one in a subfolder, so folder
        // traversal is exercised.
        for (const char* name : {"in/a.tga", "in/deep/b.tga", "in/c.tga"})
            ASSERT_TRUE(test::writeTarga(test::quadrants(8, 6, 24), dir / name));
        std::filesystem::create_directory(dir / "out");
    }

    test::TempFolder dir;
    Settings settings;
    RunState run;
    InputList inputs;
};

TEST_F(WorkerTest, StopLetsTheCurrentFileFinish) {
    // The whole of in/ is listed, subfolder included, giving the three files.
    inputs.addFolderTree((dir / "in").string() + "/", run);
    ASSERT_EQ(inputs.size(), 3u);
    ProgressState progress;
    const ConversionJob job{settings, run, inputs, [&](std::string_view line) {
                                // The stop is asked for as soon as the first file starts. The
                                // worker still finishes that file and takes no other.
                                if (line.starts_with("Processing:")) progress.requestStop();
                            }};
    runWorkerHere(progress, [&](ProgressState& p) { conversionWorker(job, p); });
    const auto snap = progress.snapshot();
    EXPECT_EQ(snap.resultCount, 1);
    EXPECT_EQ(snap.progressIndex, 1);
    // fileCounter ends one past the number of converted files; the parallel test checks the same
    // relation.
    EXPECT_EQ(run.fileCounter, 2);
    // The subfolder of the first file in name order was created and holds its output.
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "in" / "a.jpg"));
    // c.tga comes after a.tga in name order, so it is never started.
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "in" / "c.jpg"));
}

TEST_F(WorkerTest, StopDuringAParallelRunFinishesTheFilesInHand) {
    // The first file is tiny and the others large, so the stop (asked for when the first file is
    // committed) comes while the other workers still hold their first large file.
    const auto many = dir / "many";
    std::filesystem::create_directory(many);
    ASSERT_TRUE(test::writeTarga(test::quadrants(8, 6, 24), many / "f00.tga"));
    // Names are padded to two digits, f00 to f15, so name order matches number order and the small
    // file comes first.
    for (int i = 1; i < 16; ++i)
        ASSERT_TRUE(
            test::writeTarga(test::quadrants(640, 480, 24),
                             many / ("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".tga")));
    inputs.addFolderTree(many.string() + "/", run);
    ASSERT_EQ(inputs.size(), 16u);
    ProgressState progress;
    ConversionJob job{settings, run, inputs, [&](std::string_view line) {
                          if (line.starts_with("Processing:")) progress.requestStop();
                      }};
    // Four workers, so several large files are in hand when the first commit triggers the stop.
    job.jobs = 4;
    runWorkerHere(progress, [&](ProgressState& p) { conversionWorker(job, p); });
    const std::int32_t converted = progress.snapshot().resultCount;
    EXPECT_GE(converted, 1);
    // Of 16 files, at least five must be left unconverted. This rules out a run that kept taking
    // files after the stop.
    EXPECT_LT(converted, 12); // no file starts once the stop is seen
    EXPECT_EQ(run.fileCounter, 1 + converted);
    // The outputs are exactly the first files in list order, and nothing half-written is left.
    std::set<std::string> written;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "out"))
        if (e.is_regular_file()) written.insert(e.path().filename().string());
    std::set<std::string> expected;
    // The expected names come from the first `converted` list entries, each stem with .jpg. Any
    // skipped or half-written file would break the set equality.
    for (std::int32_t i = 0; i < converted; ++i)
        expected.insert(std::filesystem::path(inputs.entries()[i].path).stem().string() + ".jpg");
    EXPECT_EQ(written, expected);
}

TEST_F(WorkerTest, AHoldKeepsTheNextFileUntilReleaseOrStop) {
    inputs.addFolderTree((dir / "in").string() + "/", run);
    // Released, the run goes on with every file; stopped, it ends with the file it had.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        ProgressState progress;
        // held makes the hold happen only once, on the first Processing line. After release, later
        // lines pass through.
        bool held = false;
        const ConversionJob job{settings, run, inputs, [&](std::string_view line) {
                                    if (!held && line.starts_with("Processing:")) {
                                        progress.hold();
                                        held = true;
                                    }
                                }};
        std::jthread worker =
            startWorkerThread(progress, [&](ProgressState& p) { conversionWorker(job, p); });
        // Polls for up to 500 × 10 ms, about five seconds, until the first file is finished.
        for (int i = 0; i < 500 && progress.snapshot().finished < 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The extra 50 ms would give a worker that ignored the hold time to move on, so the checks
        // below mean something.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(progress.snapshot().progressIndex, 1);
        EXPECT_EQ(progress.snapshot().finished, 1);
        // The stop is set before release, so the worker sees it as soon as it wakes and takes no
        // further file.
        if (stop) progress.requestStop();
        progress.release();
        worker.join();
        // Released, all three files convert; stopped, only the file held at the time counts.
        EXPECT_EQ(progress.snapshot().resultCount, stop ? 1 : 3);
        EXPECT_EQ(progress.snapshot().finished, stop ? 1 : 3);
    }
}

TEST_F(WorkerTest, ATinyMemoryBudgetStillConvertsEverything) {
    inputs.addFolderTree((dir / "in").string() + "/", run);
    ProgressState progress;
    ConversionJob job{settings, run, inputs};
    job.jobs = 3;
    // A budget smaller than any single file; every file is still expected to convert.
    job.memoryBudget = 1; // one file at a time
    runWorkerHere(progress, [&](ProgressState& p) { conversionWorker(job, p); });
    EXPECT_EQ(progress.snapshot().resultCount, 3);
}

// Two inputs named x.tga with x.jpg and "x (2).jpg" already in the output folder.
TEST_F(WorkerTest, TakenNamesPerOnExist) {
    struct Case {
        OnExist onExist;
        std::vector<std::string> targets; // the report's output names, in list order
        bool skipped;
        // Whether out/x.jpg still holds the text "earlier" after the run.
        bool earlierKept;
    };
    // Rename overwrites x.jpg and x (2).jpg. RenameFree takes the next free numbers, 3 and 4. Skip
    // reports x.jpg twice and writes nothing.
    const std::vector<Case> cases = {
        {OnExist::Rename, {"x.jpg", "x (2).jpg"}, false, false},
        {OnExist::RenameFree, {"x (3).jpg", "x (4).jpg"}, false, true},
        {OnExist::Skip, {"x.jpg", "x.jpg"}, true, true},
    };
    // With subfolders not kept, both inputs map to out/x.jpg, so the second one collides with the
    // first as well as with the earlier files.
    settings.keepSubfolders = 0; // both outputs in the one folder
    std::filesystem::create_directories(dir / "in" / "again");
    ASSERT_TRUE(test::writeTarga(test::quadrants(8, 6, 24), dir / "in" / "x.tga"));
    ASSERT_TRUE(test::writeTarga(test::quadrants(8, 6, 24), dir / "in" / "again" / "x.tga"));
    ASSERT_TRUE(inputs.addInputFile((dir / "in" / "x.tga").string(), run));
    ASSERT_TRUE(inputs.addInputFile((dir / "in" / "again" / "x.tga").string(), run));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.onExist));
        // The output folder is cleared and seeded again for every case, so renames made in one
        // case do not shift the numbers in the next.
        std::filesystem::remove_all(dir / "out");
        std::filesystem::create_directory(dir / "out");
        for (const char* name : {"x.jpg", "x (2).jpg"})
            std::ofstream(dir / "out" / name) << "earlier";
        std::vector<FileReport> report;
        ProgressState progress;
        ConversionJob job{settings, run, inputs};
        job.onExist = c.onExist;
        job.report = &report;
        runWorkerHere(progress, [&](ProgressState& p) { conversionWorker(job, p); });
        ASSERT_EQ(report.size(), 2u);
        for (std::size_t i = 0; i < report.size(); ++i) {
            EXPECT_EQ(std::filesystem::path(report[i].output).filename(), c.targets[i]);
            // A skipped file still counts as converted in the report.
            EXPECT_TRUE(report[i].converted);
            EXPECT_EQ(report[i].skipped, c.skipped);
        }
        std::ifstream first(dir / "out" / "x.jpg");
        const std::string bytes((std::istreambuf_iterator<char>(first)), {});
        EXPECT_EQ(bytes == "earlier", c.earlierKept);
    }
}

// Each failed file carries the reason found where it was refused, while the report's reason
// column keeps its words.
TEST_F(WorkerTest, FailedFilesCarryTheirReasons) {
    using Bytes = std::vector<char>;
    std::ifstream good(dir / "in" / "a.tga", std::ios::binary);
    const Bytes whole((std::istreambuf_iterator<char>(good)), {});
    // The whole file must exceed 40 bytes so that the cuts at 10, 18 and 40 bytes are real
    // prefixes.
    ASSERT_GT(whole.size(), 40u);
    Bytes badDepth = whole;
    // Offset 16 of a Targa header is the pixel depth; 12 is a depth the reader refuses.
    badDepth[16] = 12; // bits per pixel
    const std::string text = "this is no picture";
    struct Case {
        const char* name;
        std::optional<Bytes> input; // nothing: the file is gone by the time the run reaches it
        bool outputFolderIsAFile;
        FileProblem problem;
        // Every load problem shares the one "cannot be loaded" reason. The finer distinction is
        // kept in problem.kind and detail.
        std::string_view reason; // the report's column
    };
    const std::vector<Case> cases = {
        {"converted", whole, false, {Problem::None, {}, 0}, ""},
        {"missing", std::nullopt, false, {Problem::Missing, {}, ENOENT}, "cannot be loaded"},
        {"empty", Bytes{}, false, {Problem::Empty, {}, 0}, "cannot be loaded"},
        {"cut in the header",
         Bytes(whole.begin(), whole.begin() + 10),
         false,
         {Problem::CutShort, "truncated header", 0},
         "cannot be loaded"},
        {"header only",
         Bytes(whole.begin(), whole.begin() + 18),
         false,
         {Problem::HeaderOnly, {}, 0},
         "cannot be loaded"},
        {"cut in the pixels",
         Bytes(whole.begin(), whole.begin() + 40),
         false,
         {Problem::CutShort, "truncated image data", 0},
         "cannot be loaded"},
        {"unsupported depth",
         badDepth,
         false,
         {Problem::UnsupportedDepth, "unsupported pixel depth", 0},
         "cannot be loaded"},
        {"no Targa file",
         Bytes(text.begin(), text.end()),
         false,
         {Problem::NotTarga, "unsupported image type", 0},
         "cannot be loaded"},
        {"output folder is a file", whole, true, {Problem::NotWritten, {}, ENOTDIR}, "save failed"},
    };
    const auto input = dir / "case.tga";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list takes only files with bytes in them; what the run finds is made afterwards.
        std::ofstream(input) << "listed";
        InputList list;
        // A new list per case, so only this one file is run.
        ASSERT_TRUE(list.addInputFile(input.string(), run));
        if (c.input) {
            std::ofstream out(input, std::ios::binary | std::ios::trunc);
            out.write(c.input->data(), static_cast<std::streamsize>(c.input->size()));
        } else {
            // Removed only after it was listed, giving the Missing case with ENOENT.
            std::filesystem::remove(input);
        }
        std::filesystem::remove_all(dir / "out");
        if (c.outputFolderIsAFile)
            std::ofstream(dir / "out") << "a file";
        else
            std::filesystem::create_directory(dir / "out");
        std::vector<FileReport> report;
        ProgressState progress;
        ConversionJob job{settings, run, list};
        job.report = &report;
        runWorkerHere(progress, [&](ProgressState& p) { conversionWorker(job, p); });
        ASSERT_EQ(report.size(), 1u);
        // A file counts as converted exactly when no problem was recorded for it.
        EXPECT_EQ(report[0].converted, !c.problem.any());
        EXPECT_EQ(report[0].problem.kind, c.problem.kind);
        EXPECT_EQ(report[0].problem.detail, c.problem.detail);
        EXPECT_EQ(report[0].problem.error, c.problem.error);
        EXPECT_EQ(report[0].reason, c.reason);
    }
}

// A listed file that became a FIFO or a device before the run reached it is refused without
// being opened for reading: nothing in the worker may block on it.
TEST_F(WorkerTest, AListedFileThatBecameASpecialFileIsRefusedWithoutBlocking) {
    const auto input = dir / "special.tga";
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"a link to a device",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Listed while still a regular file with bytes, then swapped for the special file before
        // the run starts.
        std::ofstream(input) << "listed";
        InputList list;
        ASSERT_TRUE(list.addInputFile(input.string(), run));
        std::filesystem::remove(input);
        c.make(input);
        std::vector<FileReport> report;
        ProgressState progress;
        ConversionJob job{settings, run, list};
        job.report = &report;
        // Runs on its own thread so that a worker blocked on the FIFO cannot hang the test thread
        // too.
        std::jthread worker =
            startWorkerThread(progress, [&](ProgressState& p) { conversionWorker(job, p); });
        bool ended = false;
        // Waits up to 1000 × 10 ms, about ten seconds, for the one file to be finished.
        for (int i = 0; i < 1000 && !ended; ++i) {
            ended = progress.snapshot().finished == 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            // Lets a reader stuck on the FIFO go, so that the test can end.
            const int writer = ::open(input.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        worker.join();
        EXPECT_TRUE(ended) << "the run blocked on the file";
        ASSERT_EQ(report.size(), 1u);
        EXPECT_FALSE(report[0].converted);
        EXPECT_EQ(report[0].problem.kind, Problem::NotAFile);
        // remove_all because the folder case leaves a directory at this path.
        std::filesystem::remove_all(input);
    }
}

// Whatever a worker throws ends it at its thread's edge, wherever it runs: the task is failed
// and stopped, and the process goes on.
TEST(WorkerEdge, AWorkerThatThrowsFailsItsTaskAndNothingElse) {
    // Two standard exceptions and an int, so the edge has to catch anything thrown, not just
    // std::exception.
    const std::function<void()> throwers[] = {
        [] { throw std::bad_alloc(); },
        [] { throw std::runtime_error("broken"); },
        [] { throw 7; },
    };
    for (const bool onItsThread : {true, false}) {
        for (const auto& thrower : throwers) {
            SCOPED_TRACE(onItsThread ? "a thread of its own" : "the calling thread");
            ProgressState progress;
            const Worker worker = [&](ProgressState& p) {
                // Progress is advanced before the throw, so the check that progressIndex is 1
                // shows the work done before the failure is kept.
                p.advance();
                thrower();
            };
            if (onItsThread)
                startWorkerThread(progress, worker).join();
            else
                runWorkerHere(progress, worker);
            const auto snap = progress.snapshot();
            EXPECT_TRUE(snap.failed);
            EXPECT_FALSE(progress.running());
            EXPECT_EQ(snap.progressIndex, 1);
        }
        // A worker that returns normally leaves failed unset, showing the flag comes from the
        // throw and not from the harness.
        ProgressState fine;
        runWorkerHere(fine, [](ProgressState&) {});
        EXPECT_FALSE(fine.snapshot().failed);
    }
}

TEST(WorkerNames, NumberedNames) {
    // The number goes before the extension. A dot in a folder name (/o.d) is not taken as an
    // extension, and a name that is only ".jpg" gets the number after it.
    EXPECT_EQ(numberedName("/o/x.jpg", 2), "/o/x (2).jpg");
    EXPECT_EQ(numberedName("/o/x", 3), "/o/x (3)");
    EXPECT_EQ(numberedName("/o.d/x", 2), "/o.d/x (2)");
    EXPECT_EQ(numberedName("/o/.jpg", 2), "/o/.jpg (2)");
    EXPECT_EQ(workerCount(3), 3);
    // Asking for zero workers still yields at least one.
    EXPECT_GE(workerCount(0), 1);
}

TEST_F(WorkerTest, NothingToDoLeavesZeroes) {
    ProgressState progress;
    // An empty input list with no callback; the run must end without touching any counter.
    const ConversionJob job{settings, run, inputs, {}};
    runWorkerHere(progress, [&](ProgressState& p) { conversionWorker(job, p); });
    EXPECT_EQ(progress.snapshot().progressIndex, 0);
    EXPECT_EQ(progress.snapshot().resultCount, 0);
}

TEST_F(WorkerTest, SubfoldersAreCreatedLevelByLevel) {
    // The relative path ends in a slash and is three levels deep; every level is created under the
    // output folder.
    makeOutputSubfolders(run.outputFolder, "x/y/z/");
    struct stat st {};
    EXPECT_EQ(::stat((dir / "out" / "x" / "y" / "z").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

} // namespace
} // namespace quorlin
