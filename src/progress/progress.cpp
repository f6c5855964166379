#include "progress/progress.h"

namespace quorlin {

void startWorkerAndWait(ProgressState& progress, const Worker& worker) {
    progress.begin();
    progress.setResults(0);
    std::thread thread([&] { worker(progress); });
    thread.join();
}

std::jthread startWorkerForWindow(ProgressState& progress, Worker worker) {
    progress.begin();
    return std::jthread([&progress, worker = std::move(worker)] { worker(progress); });
}

} // namespace quorlin
