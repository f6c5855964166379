// The command line: the input is the argument list, arguments separated by NUL bytes (which no
// argument can hold). The conversion itself is not run; the parser must end in an outcome with a
// known status, and an error status must come with an "Error: " line. Profiles named by
// "--profile=" are read from a scratch folder that holds a few; a profile name with a "/" is left
// alone so that no input reaches files outside it.
#include "support.h"

#include "cli/console.h"
#include "cli/options.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace quorlin;

struct ProfileFolder {
    fuzz::ScratchFolder f{"command-line"};
    ProfileFolder() {
        fuzz::writeFile(f / "p.ini", "[CLI]\r\n--JPG-QUALITY = $50\r\n--WIDTH = 50\r\n--WM-TEXT = a%eol%b\r\n"
                                     "--GAMMA = 1e39\r\n--NO-SUBFOLDERS\r\n");
        fuzz::writeFile(f / "empty.ini", "");
        fuzz::writeFile(f / "self.ini", "[CLI]\n--PROFILE = self.ini\n--ROTATION = %101\n");
        std::error_code ec;
        if (std::filesystem::create_directory(f / "folder.ini", ec); ec) fuzz::fail("cannot make a folder");
    }
};

std::vector<std::string> splitArguments(std::string_view bytes) {
    std::vector<std::string> params;
    if (bytes.empty()) return params;
    for (;;) {
        const std::size_t nul = bytes.find('\0');
        params.emplace_back(bytes.substr(0, nul));
        if (nul == std::string_view::npos) break;
        bytes.remove_prefix(nul + 1);
    }
    return params;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> params = splitArguments(fuzz::asText({data, size}));
    for (const std::string& p : params)
        if (optionName(p) == "--PROFILE" && optionValue(std::span(&p, 1), 0).find('/') != std::string::npos)
            return -1;

    Settings settings;
    RunState run;
    TextTable texts;
    BufferConsole console;
    bool converted = false;
    const auto convert = [&](bool) {
        converted = true;
        return kExitOk;
    };
    static const ProfileFolder profiles;
    const fuzz::WorkingFolder inScratch(profiles.f.path());
    const ConsoleOutcome outcome = runConsole(params, {{settings, run, texts}, console, convert, "quorlin"});

    fuzz::check(outcome.status == kExitOk || outcome.status == kExitIncomplete ||
                    outcome.status == kExitError,
                "unknown exit status");
    const bool errorLine = std::ranges::any_of(
        console.lines, [](const std::string& line) { return line.starts_with("Error: "); });
    fuzz::check(errorLine == (outcome.status == kExitError), "exit status and error line disagree");
    fuzz::check(!converted || run.consoleRun, "converted without an input");
    return 0;
}
