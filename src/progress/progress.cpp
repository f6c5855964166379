#include "progress/progress.h"

namespace quorlin {

void runWorkerHere(ProgressState& progress, const Worker& worker) {
    progress.begin();
    progress.setResults(0);
    // The caller would only wait for it, so the worker runs on the caller's thread: a thread of
    // its own costs a one-file run its start, its stack and its own heap arena.
    worker(progress);
}

std::jthread startWorkerThread(ProgressState& progress, Worker worker) {
    progress.begin();
    return std::jthread([&progress, worker = std::move(worker)] { worker(progress); });
}

} // namespace quorlin
