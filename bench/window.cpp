// The window's file list with 100 000 rows, on Qt's offscreen platform: appending them in the
// batches the window drains every 50 ms, and scrolling through them a page at a time with a
// repaint per step (what a user scrolling the list waits for).
#include "gui/main/file_list_model.h"
#include "i18n/texts.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kBatch = 2000;

std::vector<std::string> rowPaths(int first, int count) {
    std::vector<std::string> rows;
    rows.reserve(std::size_t(count));
    for (int i = first; i < first + count; ++i)
        rows.push_back("/home/user/pictures/2024/holiday/" + std::to_string(i) + ".tga");
    return rows;
}

// The built-in texts, which the list's tooltips are made from.
const quorlin::TextTable& texts() {
    static const quorlin::TextTable table = [] {
        quorlin::TextTable t;
        t.load();
        return t;
    }();
    return table;
}

struct ListView {
    quorlin::gui::FileListModel model{QStringLiteral("Filename"), &texts()};
    QTreeView view;
    ListView() {
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&model);
        view.resize(380, 400);
        view.show();
    }
};

void BM_AppendInBatches(benchmark::State& state) {
    for (auto _ : state) {
        ListView list;
        for (int first = 0; first < kRows; first += kBatch) {
            list.model.appendRows(rowPaths(first, kBatch));
            QApplication::processEvents();
        }
        benchmark::DoNotOptimize(list.model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendInBatches)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state) {
    ListView list;
    list.model.appendRows(rowPaths(0, kRows));
    QApplication::processEvents();
    QScrollBar* bar = list.view.verticalScrollBar();
    QImage canvas(list.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next > bar->maximum()) next = 0;
        bar->setValue(next);
        list.view.viewport()->render(&canvas); // paints the rows now on the page
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
