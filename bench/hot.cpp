// Benchmarks of the functions quorlin runs once or more per file outside FreeImage: the Targa
// check over a whole 1920x1080 RLE file, the expansion of the default file-name mask and the
// number parser behind every numeric option; and for each further file, quorlin's load of it
// (read, check, decode) beside FreeImage's own load from the path, the floor's.
//
//   bench_hot [--benchmark_... flags] [RLE_TARGA_FILE [TARGA_FILE...]]
//
// Without a file the RLE image is made in memory from a noisy gradient, which, like a photo,
// compresses to mostly literal packets.
#include "engine/naming.h"
#include "engine/targa.h"
#include "paint/frame.h"
#include "settings/options.h"
#include "settings/run_state.h"
#include "settings/settings.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Unload {
    void operator()(FIBITMAP* dib) const noexcept { FreeImage_Unload(dib); }
};
struct CloseMemory {
    void operator()(FIMEMORY* memory) const noexcept { FreeImage_CloseMemory(memory); }
};

Bytes readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes syntheticRleTarga() {
    constexpr int kWidth = 1920, kHeight = 1080;
    const std::unique_ptr<FIBITMAP, Unload> image(FreeImage_Allocate(kWidth, kHeight, 24));
    if (!image) return {};
    std::minstd_rand noise(42);
    for (int y = 0; y < kHeight; ++y) {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < kWidth; ++x) {
            const unsigned grain = noise() % 8;
            row[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(x * 200 / kWidth + grain);
            row[x * 3 + FI_RGBA_GREEN] = static_cast<BYTE>(y * 200 / kHeight + grain);
            row[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>(128 + grain);
        }
    }
    const std::unique_ptr<FIMEMORY, CloseMemory> memory(FreeImage_OpenMemory());
    if (!memory || !FreeImage_SaveToMemory(FIF_TARGA, image.get(), memory.get(), TARGA_SAVE_RLE)) return {};
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!FreeImage_AcquireMemory(memory.get(), &data, &size)) return {};
    return Bytes(data, data + size);
}

Bytes& rleFile() {
    static Bytes bytes;
    return bytes;
}

void BM_CheckTargaRle1080p(benchmark::State& state) {
    const Bytes& bytes = rleFile();
    if (!quorlin::checkTarga(bytes).ok()) {
        state.SkipWithError("the RLE file is refused by checkTarga");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(quorlin::checkTarga(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CheckTargaRle1080p);

void BM_ExpandDefaultMask(benchmark::State& state) {
    quorlin::Settings settings;
    quorlin::resetToDefaults(settings, true);
    quorlin::RunState run;
    run.inputPath = "/home/user/photos/2024/holiday/IMG_0042.tga";
    run.conversionType = "jpg";
    const quorlin::NamingContext context{run, quorlin::localTimeNow()};
    for (auto _ : state)
        benchmark::DoNotOptimize(quorlin::expandMask(settings.filenameMask, context));
}
BENCHMARK(BM_ExpandDefaultMask);

void BM_ParseNumber(benchmark::State& state) {
    // The forms option values come in: decimal, signed with blanks, hexadecimal, binary.
    constexpr std::string_view kTexts[] = {"95", "  -1234", "$50", "%101", "4000"};
    for (auto _ : state)
        for (std::string_view text : kTexts)
            benchmark::DoNotOptimize(quorlin::parseNumber(text));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * std::size(kTexts)));
}
BENCHMARK(BM_ParseNumber);

quorlin::Settings frameSettings() {
    quorlin::Settings s;
    quorlin::resetToDefaults(s, true);
    s.doFrame = 1;
    s.solidLeft = s.solidRight = s.solidTop = 20;
    s.solidBottom = 35;
    s.solidTopColor = "FFFFFF";
    return s;
}

// The frame's layers of a 1920x1080 image painted afresh: what a thread does once per run (and
// per image size), the mitred corners' antialiased polygons included.
void BM_PaintFrameLayers1080p(benchmark::State& state) {
    const quorlin::Settings s = frameSettings();
    const std::vector<quorlin::paint::Rect> windows =
        quorlin::frameWindows(quorlin::frameBands(s, 1920, 1080), 1920, 1080);
    for (auto _ : state)
        for (const quorlin::paint::Rect& window : windows)
            benchmark::DoNotOptimize(quorlin::frameLayer(s, 1920, 1080, window));
}
BENCHMARK(BM_PaintFrameLayers1080p);

// The frame step on a 24-bit 640x480 image with the thread's kept layers: the per-file cost.
void BM_FrameStep640x480(benchmark::State& state) {
    const quorlin::Settings s = frameSettings();
    const std::unique_ptr<FIBITMAP, Unload> image(FreeImage_Allocate(640, 480, 24));
    for (auto _ : state) {
        quorlin::Bitmap copy = quorlin::adoptBitmap(FreeImage_Clone(image.get()));
        benchmark::DoNotOptimize(quorlin::frame(std::move(copy), s, 640, 480));
    }
}
BENCHMARK(BM_FrameStep640x480);

// The file stays in the page cache, so both sides pay the copy out of it but no disk.
void BM_LoadInputImage(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        const quorlin::Bitmap image = quorlin::loadInputImage(path);
        if (!image) {
            state.SkipWithError("quorlin refuses the file");
            return;
        }
    }
}

void BM_FreeImageLoad(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        const std::unique_ptr<FIBITMAP, Unload> image(FreeImage_Load(FIF_TARGA, path.c_str(), 0));
        if (!image) {
            state.SkipWithError("FreeImage cannot load the file");
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1 && argv[1][0] == '-') {
        std::fprintf(stderr, "usage: bench_hot [--benchmark_... flags] [RLE_TARGA_FILE [TARGA_FILE...]]\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        // Named with its folder: the corpus has files of one name in each size's folder.
        const std::filesystem::path file = argv[i];
        const std::string path = file.string(),
                          name = (file.parent_path().filename() / file.filename()).string();
        benchmark::RegisterBenchmark(("BM_LoadInputImage/" + name).c_str(), BM_LoadInputImage, path);
        benchmark::RegisterBenchmark(("BM_FreeImageLoad/" + name).c_str(), BM_FreeImageLoad, path);
    }
    rleFile() = argc >= 2 ? readFile(argv[1]) : syntheticRleTarga();
    if (rleFile().empty()) {
        std::fprintf(stderr, "bench_hot: no RLE Targa file to check\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
