/*
 * Unit tests for the console front end: the option-reading helpers, runConsole's outcomes,
 * warnings for skipped parameters, the help text, how option values reach Settings and RunState,
 * the pause prompt, profile reading and printing, and the UTF-16 line bytes. Every run goes
 * through ConsoleRun, which hands fresh settings, run state, texts, an input list and a
 * BufferConsole to runConsole and keeps the outcome. Each test then inspects what the
 * BufferConsole captured: printed lines, warnings, window titles, written bytes and the number of
 * key waits. Profile tests write their own files into a folder made with mkdtemp and remove it at
 * the end.
 */
#include "cli/console.h"
#include "cli/options.h"
#include "cli/run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorlin {
namespace {

// Owns every object that runConsole borrows, so all of them outlive the call; outcome is assigned
// in the constructor body, after all members exist.
struct ConsoleRun {
    Settings settings;
    RunState run;
    TextTable texts;
    InputList inputs;
    BufferConsole console;
    ConsoleOutcome outcome;

    // The whole console run happens at construction, so a test only reads the members afterwards.
    explicit ConsoleRun(std::vector<std::string> params) {
        outcome = runConsole(
            params, {settings, run, texts, console,
                     [&](bool quiet) {
                         // Captures this object's members by reference, so conversion works on the
                         // same settings, run state and texts that option parsing filled, plus the
                         // input list and the console.
                         return runConsoleConversion(quiet, {{settings, run, texts}, console, inputs});
                     },
                     "quorlin"});
    }
};

// For a "--" parameter optionName upper-cases the part before the first '=', while a single-dash
// parameter is upper-cased whole, '=' included; a parameter without a dash gives empty.
// optionValue(p, i) reads parameter i itself: the text after its first '=', or the whole parameter
// when it has none. Both optionValue and parameterText give empty past the end.
TEST(ParameterValues, OptionNameAndValue) {
    const std::vector<std::string> p = {"--jpg-quality=80=9", "-i", "--Input=a.tga", "plain", "--x"};
    EXPECT_EQ(optionName(p[0]), "--JPG-QUALITY");
    EXPECT_EQ(optionName("-i"), "-I");
    EXPECT_EQ(optionName("-dfoo=1"), "-DFOO=1");
    EXPECT_EQ(optionName("plain"), "");
    EXPECT_EQ(optionName("--\xC4\xB1nvert"), "--INVERT"); // dotless i folds to I
    EXPECT_EQ(optionValue(p, 0), "80=9");
    EXPECT_EQ(optionValue(p, 1), "-i");
    EXPECT_EQ(optionValue(p, 2), "a.tga");
    EXPECT_EQ(optionValue(p, 4), "--x");
    EXPECT_EQ(optionValue(p, 9), "");
    EXPECT_EQ(parameterText(p, 3), "plain");
    EXPECT_EQ(parameterText(p, 5), "");
}

TEST(RunConsole, Outcomes) {
    // One row per run: parameters, expected next step, exit status and exact console lines; none
    // of the rows pass -p, so no key wait is expected.
    struct Case {
        std::vector<std::string> params;
        ConsoleOutcome::Next next;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {{}, ConsoleOutcome::Next::WindowMode, 0, {}},
        {{"picture.tga"}, ConsoleOutcome::Next::WindowMode, 0, {}},
        {{"--help-me", "-q"}, ConsoleOutcome::Next::WindowMode, 0, {}},
        {{"-v"}, ConsoleOutcome::Next::Exit, 0, {"2.7"}},
        {{"--VERSION", "-i"}, ConsoleOutcome::Next::Exit, 0, {"2.7"}},
        {{"-U"}, ConsoleOutcome::Next::UninstallWindow, 0, {}},
        {{"--jpg-quality"}, ConsoleOutcome::Next::Exit, 2, {"Error: Incorrect number of parameters"}},
        {{"-i"}, ConsoleOutcome::Next::Exit, 2, {"Error: Incorrect number of parameters"}},
        {{"-i", "-o", "out"}, ConsoleOutcome::Next::Exit, 2, {"Error: Incorrect number of parameters"}},
        {{"--input"}, ConsoleOutcome::Next::Exit, 2, {"Error: Incorrect number of parameters"}},
        {{"--input="}, ConsoleOutcome::Next::Exit, 2, {"Error: Incorrect number of parameters"}},
        {{"-i", "-file.tga"}, ConsoleOutcome::Next::Exit, 2, {"Error: Incorrect number of parameters"}},
        {{"-q", "--gamma=--1"}, ConsoleOutcome::Next::Exit, 2, {"Error: Incorrect number of parameters"}},
        {{"--profile"}, ConsoleOutcome::Next::Exit, 2, {"Error: Incorrect number of parameters"}},
        {{"--profile=/nonexistent/p.ini"}, ConsoleOutcome::Next::Exit, 2, {"Error: Invalid profile file"}},
        {{"-i", "/nonexistent/x.tga", "-q", "--help"},
         ConsoleOutcome::Next::Exit,
         2,
         {"Error: Invalid input file"}},
        {{"-i", "/nonexistent/x.tga"},
         ConsoleOutcome::Next::Exit,
         2,
         {"Velmoran Tarvelin 2.7", "Copyright (c) 2024-2026 Velmoran. All rights reserved.",
          "https://velmoran.example.org/quorlin/", " ", "Preparing...", "Error: Invalid input file"}},
    };
    // A fresh ConsoleRun per row keeps settings and captured lines from carrying over; the first
    // parameter labels any failure. The rows show that -v and --VERSION win whatever follows them,
    // and that a needed value that is missing, empty or starting with '-' ("-file.tga", "--1")
    // ends the run with status 2.
    for (const Case& c : cases) {
        ConsoleRun r(c.params);
        const std::string label = c.params.empty() ? "(none)" : c.params[0];
        EXPECT_EQ(r.outcome.next, c.next) << label;
        EXPECT_EQ(r.outcome.status, c.status) << label;
        EXPECT_EQ(r.console.lines, c.lines) << label;
        EXPECT_EQ(r.console.keyWaits, 0) << label;
    }
}

// Skipped parameters are named on standard error (never on standard output), with the one
// close option when there is one; -q anywhere silences them.
TEST(RunConsole, IgnoredParametersAreNamed) {
    // warnings holds what the console captured for standard error. The case of a typo does not
    // matter, the suggestion is spelt in lower case, and each skipped parameter gets its own line
    // in parameter order.
    struct Case {
        std::vector<std::string> params;
        std::vector<std::string> warnings;
    } cases[] = {
        {{"--jpg-qualty=50"},
         {"quorlin: unknown option '--jpg-qualty=50' ignored; did you mean --jpg-quality?"}},
        {{"--JPG-QAULITY=50"},
         {"quorlin: unknown option '--JPG-QAULITY=50' ignored; did you mean --jpg-quality?"}},
        {{"--greyscal", "--dryrun"},
         {"quorlin: unknown option '--greyscal' ignored; did you mean --greyscale?",
          "quorlin: unknown option '--dryrun' ignored; did you mean --dry-run?"}},
        {{"--zzzzzzzz"}, {"quorlin: unknown option '--zzzzzzzz' ignored"}},
        {{"-x"}, {"quorlin: unknown option '-x' ignored"}}, // as close to -i as to -o: no guess
        {{"photo.tga"}, {"quorlin: parameter 'photo.tga' is no option and was ignored"}},
        {{"--jpg-qualty=50", "-q"}, {}},
        {{"-q", "stray"}, {}},
        {{"--jpg-quality=50", "--invert"}, {}},
    };
    // A skipped parameter is no error: every row must still go on to window mode without printing
    // a console line.
    for (const Case& c : cases) {
        ConsoleRun r(c.params);
        EXPECT_EQ(r.console.warnings, c.warnings) << c.params[0];
        EXPECT_EQ(r.outcome.next, ConsoleOutcome::Next::WindowMode) << c.params[0];
        EXPECT_TRUE(r.console.lines.empty()) << c.params[0];
    }
    // The typo changes nothing: the quality stays at its default.
    ConsoleRun typo({"--jpg-qualty=50"});
    // --invert is the baseline because it is accepted and does not touch jpgQuality, so any
    // difference could only come from the misspelt option.
    ConsoleRun none({"--invert"});
    EXPECT_EQ(typo.settings.jpgQuality, none.settings.jpgQuality);
}

// The help goes to the console lines, 38 of them, with the examples and option list at fixed
// positions.
TEST(RunConsole, HelpHasItsLines) {
    ConsoleRun r({"-?"});
    ASSERT_EQ(r.console.lines.size(), 38u);
    EXPECT_EQ(r.console.lines[1], "Usage: quorlin -i <filename> [options]");
    EXPECT_EQ(r.console.lines[7], "  quorlin -i /tmp/ -o /tmp/converted --jpg-quality=95");
    EXPECT_EQ(r.console.lines[8], "  quorlin -i /tmp/ -o /tmp/converted -c jpg --jpg-quality=95");
    EXPECT_EQ(r.console.lines[37], "  -v, --version             Display version information and exit");
    // titles records each window title the console was given; the help run sets it exactly once.
    EXPECT_EQ(r.console.titles, std::vector<std::string>{"Velmoran Tarvelin 2.7"});
}

TEST(RunConsole, ValuesReachTheSettingsAndRunState) {
    // The parameters mix spaces inside values, '$' values, a value on an on/off switch, lower- and
    // upper-case mode words, and two unknown parameters that must be skipped without changing
    // anything.
    ConsoleRun r({"-i", "in dir/", "--output=/out", "-c", "png", "--brightness=-40", "--jpg-quality=$50",
                  "--Invert=no", "--gamma=2.5", "--rotation-type=advanced", "-d", "-q", "--wm-text=a b",
                  "--wm-text-size=scale", "--wm-text-scale=30", "--wm-image-size=SCALE",
                  "--wm-image-scale=$40", "unknown", "--unknown=1"});
    // -i fills inputPath and marks the run as a console run.
    EXPECT_EQ(r.run.inputPath, "in dir/");
    EXPECT_TRUE(r.run.consoleRun);
    EXPECT_EQ(r.run.outputFolder, "/out");
    EXPECT_EQ(r.run.conversionType, "png");
    // -d puts the run in DEBUG mode, which is why the input line is printed below.
    EXPECT_EQ(r.run.runMode, "DEBUG");
    EXPECT_EQ(r.settings.brightness, -40);
    // A leading '$' reads the value as hexadecimal: $50 gives 80.
    EXPECT_EQ(r.settings.jpgQuality, 80);
    // --Invert=no still sets invert to 1: the text after '=' is not looked at for this switch.
    EXPECT_EQ(r.settings.invert, 1);
    // doColorCorrection is never passed directly; it is switched on by the colour options given
    // here (brightness, invert, gamma).
    EXPECT_EQ(r.settings.doColorCorrection, 1);
    EXPECT_FLOAT_EQ(r.settings.gamma, 2.5f);
    EXPECT_EQ(r.settings.rotationType, 1);
    EXPECT_EQ(r.settings.wmText, "a b");
    // Size modes are matched case-blind: "scale" and "SCALE" both give 1.
    EXPECT_EQ(r.settings.wmTextSize, 1);
    EXPECT_EQ(r.settings.wmTextScale, 30);
    EXPECT_EQ(r.settings.wmImageSize, 1);
    // $40 read as hexadecimal gives 64.
    EXPECT_EQ(r.settings.wmImageScale, 64);
    EXPECT_EQ(r.settings.keepAspectRatio, 0);
    // Quiet: no banner; debug: the input line, then the error of the missing folder.
    EXPECT_EQ(r.console.lines, (std::vector<std::string>{"Input: in dir/", "Error: Invalid input folder"}));
    // randomNumber differs between runs, so only its range 1 to 99999 is checked.
    EXPECT_GE(r.run.randomNumber, 1);
    EXPECT_LE(r.run.randomNumber, 99999);
    EXPECT_EQ(r.run.fileCounter, 1);

    // A word where a number is expected leaves jpgQuality at 0.
    ConsoleRun high({"-i", "x.tga", "--jpg-quality=high"});
    EXPECT_EQ(high.settings.jpgQuality, 0);
}

TEST(RunConsole, PauseWaitsOnlyWhenGivenBeforeTheError) {
    // -p is read before the failing option, so the error still triggers the one key wait; after
    // the error, parsing has stopped and a later -p is never seen.
    ConsoleRun before({"-p", "--jpg-quality"});
    EXPECT_EQ(before.console.lines, std::vector<std::string>{"Error: Incorrect number of parameters"});
    EXPECT_EQ(before.console.keyWaits, 1);
    ConsoleRun after({"--jpg-quality", "-p"});
    EXPECT_EQ(after.console.keyWaits, 0);
    // In a conversion run, -p adds the exit prompt after the error line, even with -q.
    ConsoleRun run({"-i", "/nonexistent/x.tga", "-q", "-p"});
    EXPECT_EQ(run.console.lines,
              (std::vector<std::string>{"Error: Invalid input file", "Press any key to exit."}));
    EXPECT_EQ(run.console.keyWaits, 1);
}

TEST(RunConsole, ProfilesApplyInCommandLineOrder) {
    // mkdtemp rewrites the trailing X's in place, so dir names the created folder afterwards.
    std::string dir = (std::filesystem::temp_directory_path() / "quorlin-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string profile = dir + "/p.ini";
    // Profile lines spell the option as optionName returns it, followed by " = value" under a
    // [CLI] section.
    std::ofstream(profile) << "[CLI]\n--JPG-QUALITY = 80\n";
    // Options and profiles are applied left to right, so the later one wins: 70 overrides the
    // profile's 80, then the profile's 80 overrides 50.
    ConsoleRun first({"-i", "x.tga", "--profile=" + profile, "--jpg-quality=70"});
    EXPECT_EQ(first.settings.jpgQuality, 70);
    ConsoleRun last({"-i", "x.tga", "--jpg-quality=50", "--profile=" + profile});
    EXPECT_EQ(last.settings.jpgQuality, 80);
    // Options before a failing profile stay applied; nothing after it is read.
    ConsoleRun failing({"--width=5", "--profile=" + dir + "/none.ini", "--height=7"});
    // The missing profile ends the run as an error even though no -i was given.
    EXPECT_EQ(failing.outcome.status, kExitError);
    EXPECT_EQ(failing.settings.imageWidth, 5);
    EXPECT_EQ(failing.settings.imageHeight, 0);
    std::filesystem::remove_all(dir);
}

// --print-profile converts nothing: it writes the settings the options made as profile bytes,
// which --profile reads back to the same settings.
TEST(RunConsole, PrintProfileWritesWhatProfileReads) {
    std::string dir = (std::filesystem::temp_directory_path() / "quorlin-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string profile = dir + "/p.ini";
    std::ofstream(profile) << "[CLI]\n--JPG-QUALITY = 80\n--FLIP-VERTICAL\n";
    // The input path does not exist, yet --print-profile ends the run with status OK before any
    // input check, so neither the banner nor an error line appears.
    ConsoleRun printed({"-i", "/nonexistent/x.tga", "--profile=" + profile, "--gamma=1.5",
                        "--wm-text=Caf\xC3\xA9 %n%", "--webp-lossy", "--print-profile"});
    EXPECT_EQ(printed.outcome.next, ConsoleOutcome::Next::Exit);
    EXPECT_EQ(printed.outcome.status, kExitOk);
    EXPECT_TRUE(printed.console.lines.empty()) << "no banner and no conversion";
    EXPECT_TRUE(printed.console.warnings.empty());
    const std::string& text = printed.console.written;
    // The written text starts with the UTF-8 byte order mark and uses CR LF line ends. Each
    // expected line is searched for with the line ends on both sides, so only whole lines match.
    // Switches such as --FLIP-VERTICAL are written without " = value".
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF")) << text;
    for (const char* line : {"\r\n--JPG-QUALITY = 80\r\n", "\r\n--FLIP-VERTICAL\r\n", "\r\n--GAMMA = 1.5\r\n",
                             "\r\n--WM-TEXT = Caf\xC3\xA9 %n%\r\n", "\r\n--WEBP-LOSSY\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // Binary mode keeps the CR LF line ends and the leading mark byte for byte.
    std::ofstream(dir + "/printed.ini", std::ios::binary) << text;
    // Printing a profile that was itself printed must give the same bytes, so the format reads
    // back exactly.
    ConsoleRun again({"--profile=" + dir + "/printed.ini", "--print-profile"});
    EXPECT_EQ(again.console.written, text);
    // customTimestamp and updateDate are taken from the second run before comparing, because they
    // are not expected to survive the round trip; every other setting must.
    Settings expected = printed.settings;
    expected.customTimestamp = again.settings.customTimestamp;
    expected.updateDate = again.settings.updateDate;
    EXPECT_EQ(again.settings, expected);

    // A value no line can hold is named on standard error, unless quiet; a bad profile is an error.
    ConsoleRun blank({"--wm-font= Arial", "--print-profile"});
    EXPECT_EQ(blank.console.warnings.size(), 1u);
    EXPECT_NE(blank.console.written.find("; left out: --WM-FONT"), std::string::npos);
    ConsoleRun quiet({"--wm-font= Arial", "--print-profile", "-q"});
    EXPECT_TRUE(quiet.console.warnings.empty());
    // The failing profile comes after --print-profile, yet nothing is written, so printing happens
    // only once every parameter has been read.
    ConsoleRun failing({"--print-profile", "--profile=" + dir + "/none.ini"});
    EXPECT_EQ(failing.outcome.status, kExitError);
    EXPECT_TRUE(failing.console.written.empty());
    std::filesystem::remove_all(dir);
}

// Each case compares exact bytes: the UTF-8 input re-encoded as little-endian UTF-16 with CR LF
// appended. A four-byte sequence becomes two 16-bit units, and a lone invalid byte becomes one
// replacement unit.
TEST(ConsoleBytes, Utf16LittleEndianWithCrLf) {
    EXPECT_EQ(utf16leLine("A\xC3\xA9"), std::string("A\0\xE9\0\r\0\n\0", 8));
    EXPECT_EQ(utf16leLine("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE\r\0\n\0", 8));
    EXPECT_EQ(utf16leLine("\xFF"), std::string("\xFD\xFF\r\0\n\0", 6));
}

} // namespace
} // namespace quorlin
