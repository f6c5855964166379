#include "progress/progress.h"

namespace quorlin {

void runWorkerHere(ProgressState& progress, const Worker& worker) {
    progress.begin();
    progress.setResults(0);
    // The caller would only wait for it, so the worker runs on the caller's thread: a thread of
    // its own costs a one-file run its start, its stack and its own heap arena. It ends as a
    // thread's worker would: what it throws fails the task and goes no further.
    if (!runAtThreadEdge([&] { worker(progress); })) progress.fail();
}

std::jthread startWorkerThread(ProgressState& progress, Worker worker) {
    progress.begin();
    return std::jthread([&progress, worker = std::move(worker)] {
        if (!runAtThreadEdge([&] { worker(progress); })) progress.fail();
    });
}

} // namespace quorlin
