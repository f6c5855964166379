// A theme pack: the input is the zip file, placed in a scratch folder of packs beside a sound
// one. The scan and loading the pack as the chosen theme must end, within the pack's budget of
// bytes and time, whatever the entries claim; the sound pack is still found.
#include "support.h"

#include "theme/theme.h"

#include <QGuiApplication>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using namespace quorlin;

// Pictures need the toolkit's application object; no display is used.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "fuzz_theme_pack";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorlin::gui;
    application();
    static const fuzz::ScratchFolder scratch("theme-pack");
    // An empty zip: a sound pack the scan must list whatever stands beside it.
    static const bool sound = [] {
        fuzz::writeFile(scratch / "a-sound.zip", std::string_view("PK\x05\x06" + std::string(18, '\0')));
        return true;
    }();
    (void)sound;
    fuzz::writeFile(scratch / "fuzz.zip", std::span<const std::uint8_t>(data, size));

    // Processor time, not wall time: a fuzzer run at low priority on a busy machine may wait far
    // longer than it works.
    const std::clock_t start = std::clock();
    const std::vector<ThemePack> packs = scanThemes({scratch.path()});
    fuzz::check(packs.size() == 2 && packs[0].key == "a-sound" && packs[1].key == "fuzz",
                "the scan did not list both packs");
    for (const int toolbarSize : {16, 32}) {
        ThemeImages images;
        std::string theme = "fuzz";
        images.load(theme, packs, kAllImageSets, toolbarSize);
        fuzz::check(theme == "fuzz", "the chosen pack was not kept");
        for (const auto name : iconNames())
            fuzz::check(!images.menuIcon(name).isNull(), "a pack took away an icon");
    }
    // The budgets are a tenth and four tenths of a second per pass; a sanitizer build is slower.
    fuzz::check(std::clock() - start < 10 * CLOCKS_PER_SEC, "a pack took too long");
    return 0;
}
