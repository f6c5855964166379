#include "cli/options.h"

#include "persist/profile.h"
#include "settings/formats.h"
#include "settings/options.h"
#include "settings/product.h"
#include "settings/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <random>

namespace quorlin {
namespace {

constexpr std::string_view kErrorParameters = "Incorrect number of parameters";
constexpr std::string_view kErrorProfile = "Invalid profile file";

// The words of --on-exist, in the order of their numbers.
constexpr std::string_view kOnExistWords[] = {"OVERWRITE", "SKIP", "RENAME", "FAIL"};

constexpr RunOption kRunOptions[] = {
    {"-I", "--INPUT", RunAction::Input, RunValue::ShortOrLong},
    {"-O", "--OUTPUT", RunAction::Output, RunValue::ShortOrLong},
    {"-C", "--CONVERSION", RunAction::Conversion, RunValue::ShortOrLong},
    {"", "--PROFILE", RunAction::Profile, RunValue::Long},
    {"-D", "--DEBUG", RunAction::Debug, RunValue::None},
    {"-Q", "--QUIET", RunAction::Quiet, RunValue::None},
    {"-P", "--PAUSE", RunAction::Pause, RunValue::None},
    {"", "--JOBS", RunAction::Jobs, RunValue::Long},
    {"", "--DRY-RUN", RunAction::DryRun, RunValue::None},
    {"", "--REPORT", RunAction::Report, RunValue::Long},
    {"", "--ON-EXIST", RunAction::OnExist, RunValue::Long, kOnExistWords},
    {"", "--SHARD", RunAction::Shard, RunValue::Long},
    {"", "--PRINT-PROFILE", RunAction::PrintProfile, RunValue::None},
};

constexpr FirstSwitch kFirstSwitches[] = {
    {"-U", Switch::Uninstall},      {"-T", Switch::Screenshot}, {"-V", Switch::Version},
    {"--VERSION", Switch::Version}, {"-H", Switch::Help},       {"-?", Switch::Help},
    {"--HELP", Switch::Help},
};

// "%s1%" is the program name; "%s2%" an input extension in the first three examples and the
// first output extension in the last one.
constexpr std::array<std::string_view, 38> kHelp = {
    " ",
    "Usage: %s1% -i <filename> [options]",
    " ",
    "  %s1% -i example.%s2%",
    "  %s1% -i /tmp/example.%s2%",
    "  %s1% -i /tmp/example.%s2% -o /tmp/converted",
    "  %s1% -i /tmp/filelist.txt",
    "  %s1% -i /tmp/ -o /tmp/converted --jpg-quality=95",
    "  %s1% -i /tmp/ -o /tmp/converted -c %s2% --jpg-quality=95",
    " ",
    "Options:",
    " ",
    "  -h, -?, --help            Display this help and exit",
    "  -i FILE, --input=FILE     Set input file/list/folder",
    "  -o PATH, --output=PATH    Set output folder",
    "  -c STR, --conversion=STR  Set output extension, STR = (jpg | bmp | ...)",
    " ",
    "Advanced options:",
    " ",
    "  --width=NUM               Set output image width",
    "  --height=NUM              Set output image height",
    "  --filename-mask=STR       Define output filename format",
    "  --flip-horizontal         Flip output image horizontally",
    "  --flip-vertical           Flip output image vertically",
    "  --brightness=NUM          Set output image brightness, NUM = -100..100",
    "  --contrast=NUM            Set output image contrast, NUM = -100..100",
    "  --gamma=NUM               Set output image gamma, NUM = 0.01..9.99",
    "  --invert                  Invert output image",
    "  --greyscale               Greyscale output image",
    "  --profile=FILE            Set configuration file with required settings",
    "    ...                     Refer documentation for all available options",
    " ",
    "Other options:",
    " ",
    "  -q, --quiet               Don't print status messages to stdout",
    "  -d, --debug               Print debug information to stdout",
    "  -p, --pause               Pause at exit",
    "  -v, --version             Display version information and exit",
};
constexpr std::size_t kLastHelpExample = 8; // the line that names an output extension

const RunOption* findRunOption(std::string_view name) {
    for (const RunOption& o : kRunOptions)
        if (name == o.longName || (!o.shortName.empty() && name == o.shortName)) return &o;
    return nullptr;
}

std::optional<Switch> firstSwitch(std::string_view name) {
    for (const FirstSwitch& s : kFirstSwitches)
        if (s.name == name) return s.action;
    return std::nullopt;
}

// Edit distance with adjacent transpositions (optimal string alignment).
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

// Every option name the loop knows, upper case.
std::vector<std::string_view> knownOptionNames() {
    std::vector<std::string_view> names;
    for (const RunOption& o : kRunOptions) {
        names.push_back(o.longName);
        if (!o.shortName.empty()) names.push_back(o.shortName);
    }
    for (const SettingOption& o : settingOptions())
        names.push_back(o.name);
    return names;
}

// The one known option closest to an unknown upper-case name, lower case; empty when none is
// close (at most two edits, and fewer than a third of the name) or two are equally close.
std::string closestOption(std::string_view name) {
    std::string_view best;
    std::size_t bestDistance = 3;
    bool tie = false;
    for (const std::string_view known : knownOptionNames()) {
        const std::size_t d = editDistance(name, known);
        if (d < bestDistance) {
            best = known;
            bestDistance = d;
            tie = false;
        } else if (d == bestDistance) {
            tie = true;
        }
    }
    if (best.empty() || tie || bestDistance * 3 >= best.size()) return {};
    std::string lower(best);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::string ignoredParameter(std::string_view parameter, std::string_view upperName) {
    std::string note;
    if (upperName.empty()) {
        note = "parameter '" + std::string(parameter) + "' is no option and was ignored";
    } else {
        note = "unknown option '" + std::string(parameter) + "' ignored";
        const std::string suggestion = closestOption(upperName);
        if (!suggestion.empty()) note += "; did you mean " + suggestion + "?";
    }
    return note;
}

std::string_view randomInputExtension() {
    const auto list = inputFormatList();
    std::minstd_rand pick{std::random_device{}()};
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(pick)];
}

} // namespace

std::span<const RunOption> runOptions() { return kRunOptions; }
std::span<const FirstSwitch> firstSwitches() { return kFirstSwitches; }

std::string parameterText(std::span<const std::string> params, std::size_t k) {
    return k < params.size() ? params[k] : std::string();
}

std::string optionValue(std::span<const std::string> params, std::size_t k) {
    std::string p = parameterText(params, k);
    if (p.starts_with("--")) {
        const std::size_t eq = p.find('=');
        if (eq != std::string::npos) return p.substr(eq + 1);
    }
    return p;
}

std::string optionName(std::string_view parameter) {
    if (!parameter.starts_with("-")) return {};
    if (parameter.starts_with("--")) parameter = parameter.substr(0, parameter.find('='));
    return toUpper(parameter);
}

std::vector<std::string> helpLines(std::string_view programName) {
    std::vector<std::string> lines;
    lines.reserve(kHelp.size());
    const std::string_view input = randomInputExtension();
    for (std::size_t i = 0; i < kHelp.size(); ++i) {
        const std::string_view s2 = i == kLastHelpExample ? outputFormatList().front() : input;
        lines.push_back(fillMessage(kHelp[i], programName, s2));
    }
    return lines;
}

namespace {

// What the parameters after the first switch said about the run itself.
struct LineFlags {
    std::string error; // the text after "Error: ", empty when the parameters were taken
    bool quiet = false;
    bool pause = false;
    bool pauseBeforeError = false; // -p came before the parameter that failed
    bool printProfile = false;
    std::vector<std::string> ignored; // told on standard error unless quiet; skipped all the same
};

// The first parameter may be a switch that is the whole command: help, version, uninstall or
// screenshot mode.
std::optional<ConsoleOutcome> answerFirstSwitch(std::span<const std::string> params, ConsoleContext& ctx) {
    const auto sw = firstSwitch(optionName(params[0]));
    if (!sw) return std::nullopt;
    switch (*sw) {
    case Switch::Uninstall: return ConsoleOutcome::then(ConsoleOutcome::Next::UninstallWindow);
    case Switch::Screenshot:
        return ConsoleOutcome::then(ConsoleOutcome::Next::ScreenshotMode, optionValue(params, 1));
    case Switch::Version:
        ctx.console.setTitle(displayTitle());
        ctx.console.printLine(versionText(product::kVersionNumber));
        return ConsoleOutcome::exit(kExitOk);
    case Switch::Help:
        ctx.console.setTitle(displayTitle());
        for (const std::string& line : helpLines(ctx.programName))
            ctx.console.printLine(line);
        return ConsoleOutcome::exit(kExitOk);
    }
    return std::nullopt;
}

// "K/N" with 1 <= K <= N, both plain decimal numbers (no sign, no blanks, at most 1 000 000).
bool parseShard(std::string_view value, int& index, int& count) {
    const std::size_t slash = value.find('/');
    if (slash == std::string_view::npos) return false;
    auto number = [](std::string_view digits) {
        if (digits.empty() || digits.size() > 7) return -1;
        int n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return -1;
            n = n * 10 + (c - '0');
        }
        return n <= 1'000'000 ? n : -1;
    };
    const int k = number(value.substr(0, slash));
    const int n = number(value.substr(slash + 1));
    if (k < 1 || n < 1 || k > n) return false;
    index = k - 1;
    count = n;
    return true;
}

// The value of a run option at params[k]: after "=" for the long form, or the next parameter for
// the short form (k then moves past it). Empty, with the error set, when the value is missing.
std::string runOptionValue(const RunOption& option, std::span<const std::string> params, std::size_t& k,
                           std::string& error) {
    std::string value;
    if (option.value == RunValue::Long) {
        // Long form only: the value follows "=".
        value = optionValue(params, k);
        if (value.empty() || value.starts_with("--")) error = kErrorParameters;
        return value;
    }
    // Short or long form: "-i FILE" or "--input=FILE".
    if (params[k].starts_with("--")) {
        value = optionValue(params, k);
    } else {
        value = optionValue(params, k + 1);
        ++k;
    }
    if (value.empty() || value.starts_with("-")) error = kErrorParameters;
    return value;
}

void applyRunOption(const RunOption& option, const std::string& value, ConsoleContext& ctx, LineFlags& line) {
    switch (option.action) {
    case RunAction::Input:
        ctx.run.inputPath = value;
        ctx.run.consoleRun = true;
        break;
    case RunAction::Output: ctx.run.outputFolder = value; break;
    case RunAction::Conversion: ctx.run.conversionType = value; break;
    case RunAction::Profile:
        if (!applyProfile(ctx.settings, value)) line.error = kErrorProfile;
        break;
    case RunAction::Debug: ctx.run.runMode = "DEBUG"; break;
    case RunAction::Quiet: line.quiet = true; break;
    case RunAction::Pause: line.pause = true; break;
    case RunAction::Jobs:
        ctx.run.jobs = parseNumber(value);
        if (ctx.run.jobs < 1) line.error = "Invalid jobs value";
        break;
    case RunAction::DryRun: ctx.run.dryRun = true; break;
    case RunAction::PrintProfile: line.printProfile = true; break;
    case RunAction::Report: ctx.run.reportPath = value; break;
    case RunAction::Shard:
        if (!parseShard(value, ctx.run.shardIndex, ctx.run.shardCount)) line.error = "Invalid shard value";
        break;
    case RunAction::OnExist: {
        const std::string word = toUpper(trimBlanks(value));
        const auto found = std::find(option.words.begin(), option.words.end(), word);
        if (found == option.words.end())
            line.error = "Invalid on-exist value";
        else
            ctx.run.onExist = static_cast<int>(found - option.words.begin());
        break;
    }
    }
}

// Reads every parameter in order into the run state and the settings, up to the first error.
LineFlags readParameters(std::span<const std::string> params, ConsoleContext& ctx) {
    LineFlags line;
    for (std::size_t k = 0; k < params.size() && line.error.empty(); ++k) {
        const std::string name = optionName(params[k]);
        if (name.empty()) {
            line.ignored.push_back(ignoredParameter(params[k], name));
            continue;
        }
        line.pauseBeforeError = line.pause;

        if (const RunOption* run = findRunOption(name)) {
            std::string value;
            if (run->value != RunValue::None) {
                value = runOptionValue(*run, params, k, line.error);
                if (!line.error.empty()) break;
            }
            applyRunOption(*run, value, ctx, line);
            continue;
        }

        if (const SettingOption* option = findSettingOption(name)) {
            std::string value;
            if (option->value != OptionValue::Flag) {
                value = optionValue(params, k);
                if (value.empty() || value.starts_with("--")) {
                    line.error = kErrorParameters;
                    break;
                }
            }
            applySettingOption(ctx.settings, *option, value, RealSyntax::DecimalOrSpecial);
            continue;
        }
        line.ignored.push_back(ignoredParameter(params[k], name));
    }
    return line;
}

// The banner, the conversion and the pause at the end.
int convertWithBanner(ConsoleContext& ctx, const LineFlags& line) {
    ctx.console.setTitle(displayTitle());
    if (!line.quiet) {
        ctx.console.printLine(displayTitle());
        ctx.console.printLine(product::kNotice);
        ctx.console.printLine(product::kWebAddress);
        ctx.console.printLine(" ");
    }
    const int status = ctx.convert ? ctx.convert(line.quiet) : kExitError;
    if (line.pause) {
        ctx.console.printLine("Press any key to exit.");
        ctx.console.waitForKey();
    }
    return status;
}

// --print-profile: the settings the options made, as a profile that --profile reads back, and no
// conversion. The profile goes out as UTF-8 bytes, not through printLine: printed lines become
// UTF-16 when standard output is not a terminal, and a profile saved that way (without the
// UTF-8 byte-order mark the reader looks for) would read back as something else.
int printProfile(ConsoleContext& ctx, const LineFlags& line) {
    ctx.console.writeBytes(profileText(ctx.settings));
    if (!line.quiet)
        for (const ProfileLeftOut& left : profileLines(ctx.settings).leftOut)
            ctx.console.warn(ctx.programName + ": left out of the profile: " + std::string(left.option) +
                             " (" + left.reason + ")");
    return kExitOk;
}

} // namespace

ConsoleOutcome runConsole(std::span<const std::string> params, ConsoleContext ctx) {
    if (params.empty()) return ConsoleOutcome::then(ConsoleOutcome::Next::WindowMode);

    resetRunState(ctx.run);
    resetToDefaults(ctx.settings, true);
    ctx.texts.load(ctx.languageFile);
    if (auto answered = answerFirstSwitch(params, ctx)) return *answered;

    const LineFlags line = readParameters(params, ctx);
    if (!line.quiet)
        for (const std::string& note : line.ignored)
            ctx.console.warn(ctx.programName + ": " + note);
    if (!line.error.empty()) {
        ctx.console.setTitle(displayTitle());
        ctx.console.printLine("Error: " + line.error);
        if (line.pauseBeforeError) ctx.console.waitForKey();
        return ConsoleOutcome::exit(kExitError);
    }
    if (line.printProfile) return ConsoleOutcome::exit(printProfile(ctx, line));
    if (!ctx.run.consoleRun) return ConsoleOutcome::then(ConsoleOutcome::Next::WindowMode);
    return ConsoleOutcome::exit(convertWithBanner(ctx, line));
}

} // namespace quorlin
