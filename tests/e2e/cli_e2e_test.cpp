// The command line as a user meets it: exact bytes on standard output and the exit status.
#include "process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace quorlin::test {
namespace {

namespace fs = std::filesystem;

// Lines as the program writes them when standard output is a pipe.
std::string utf16Lines(const std::string& linesWithLf) {
    std::string bytes;
    for (char c : linesWithLf) {
        if (c == '\n')
            bytes.append("\r\0\n\0", 4);
        else
            bytes.append({c, '\0'});
    }
    return bytes;
}

TEST(CommandLine, HelpPrintsItsLinesExactly) {
    const std::string expected = readFile(fs::path(QUORLIN_TEST_DATA) / "help.txt");
    ASSERT_FALSE(expected.empty());
    for (const char* flag : {"--help", "-h", "-?", "--HELP"}) {
        const Result r = runQuorlin({flag});
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.out, utf16Lines(expected)) << flag;
        EXPECT_EQ(r.err, "") << flag;
    }
}

// A mistyped option still changes nothing on standard output or in the status; standard error
// names it, unless -q is given.
TEST(CommandLine, MistypedOptionIsNamedOnStandardError) {
    const std::vector<std::string> run = {"-i", "/nonexistent/a.tga", "--jpg-qualty=50"};
    std::vector<std::string> quietRun = run;
    quietRun.push_back("-q");
    const Result plain = runQuorlin(run);
    const Result quiet = runQuorlin(quietRun);
    EXPECT_EQ(plain.err, "quorlin: unknown option '--jpg-qualty=50' ignored; did you mean --jpg-quality?\n");
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(quiet.status, 2);
    EXPECT_NE(plain.out.find(utf16Lines("Error: Invalid input file\n")), std::string::npos);
}

// The profile goes to a pipe as UTF-8, not as the UTF-16 of printed lines, so that it can be
// saved and given to --profile.
TEST(CommandLine, PrintedProfileIsReadBackFromAFile) {
    const Result first = runQuorlin({"--jpg-quality=80", "--wm-text=Caf\xC3\xA9", "--width=50",
                                     "--resize-algorithm=lanczos", "--print-profile"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_TRUE(first.out.starts_with("\xEF\xBB\xBF")) << first.out;
    EXPECT_NE(first.out.find("\r\n--WM-TEXT = Caf\xC3\xA9\r\n"), std::string::npos) << first.out;
    const fs::path file =
        fs::temp_directory_path() / ("quorlin-printed-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(file, std::ios::binary) << first.out;
    const Result second = runQuorlin({"--profile=" + file.string(), "--print-profile"});
    fs::remove(file);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, first.out);
}

struct Case {
    std::vector<std::string> args;
    int status;
    std::string lines; // UTF-8, one "\n" per line
};

TEST(CommandLine, VersionErrorsAndPause) {
    const Case cases[] = {
        {{"--version"}, 0, "2.7\n"},
        {{"-v"}, 0, "2.7\n"},
        {{"-V", "--help"}, 0, "2.7\n"},
        {{"--jpg-quality"}, 2, "Error: Incorrect number of parameters\n"},
        {{"-q", "-i"}, 2, "Error: Incorrect number of parameters\n"},
        // No key can arrive from /dev/null: the pause returns at once.
        {{"-p", "--jpg-quality"}, 2, "Error: Incorrect number of parameters\n"},
        {{"--jpg-quality", "-p"}, 2, "Error: Incorrect number of parameters\n"},
        {{"--profile=/nonexistent.ini"}, 2, "Error: Invalid profile file\n"},
    };
    for (const Case& c : cases) {
        const Result r = runQuorlin(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.out, utf16Lines(c.lines)) << c.args[0];
    }
}

TEST(CommandLine, TerminalGetsUtf8AndTheTitle) {
    Options options;
    options.terminal = true;
    const Result r = runQuorlin({"--version"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\x1b]0;Velmoran Tarvelin 2.7\x07"
                     "2.7\r\n");
}

TEST(CommandLine, PauseWaitsForAKeyOnATerminal) {
    Options options;
    options.terminal = true;
    options.input = "x";
    const Result r = runQuorlin({"-p", "--jpg-quality"}, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.aliveAtInput);
    EXPECT_NE(r.out.find("Error: Incorrect number of parameters\r\n"), std::string::npos);
}

} // namespace
} // namespace quorlin::test
