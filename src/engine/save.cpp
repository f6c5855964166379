#include "engine/save.h"

#include "engine/jxr_writer.h"
#include "engine/webp_writer.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorlin {
namespace {

// Slots of temporary paths that a signal handler may read: fixed storage, atomic states.
struct Slot {
    std::atomic<bool> active{false};
    std::atomic<bool> taken{false};
    char path[PATH_MAX]{};
};
std::array<Slot, 64> slots;
// Threads between creating a temporary file and recording it. Such a thread blocks the signals,
// but a signal sent to the process runs its handler on another thread, which must wait for the
// record before it removes the files.
std::atomic<int> recording{0};
// Set by the handler before it waits for the records: from then on no thread creates a new
// temporary file, which the handler's pass over the slots could miss. Together with recording
// (both sequentially consistent) either the creating thread sees this set and creates nothing,
// or the handler sees it recording and waits for its record.
std::atomic<bool> dying{false};

int remember(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        bool expected = false;
        if (!slots[i].taken.compare_exchange_strong(expected, true)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].active.store(true, std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1;
}

void forget(int slot) {
    if (slot < 0) return;
    slots[slot].active.store(false, std::memory_order_release);
    slots[slot].taken.store(false, std::memory_order_release);
}

extern "C" void removeTemporariesAndDie(int sig) {
    dying.store(true);
    while (recording.load() > 0) {
        // A few instructions on a thread that keeps running: mkostemp, then the slot.
    }
    for (Slot& s : slots)
        if (s.active.load(std::memory_order_acquire)) ::unlink(s.path);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Signals blocked while a temporary file exists but is not recorded yet.
class BlockInterrupts {
public:
    BlockInterrupts() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~BlockInterrupts() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    BlockInterrupts(const BlockInterrupts&) = delete;
    BlockInterrupts& operator=(const BlockInterrupts&) = delete;

private:
    sigset_t old_{};
};

// FreeImage writes through these; the handle is a stdio stream on our own temporary file.
unsigned writeProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned readProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
int seekProc(fi_handle handle, long offset, int origin) {
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
long tellProc(fi_handle handle) { return std::ftell(static_cast<FILE*>(handle)); }

// The formats the program writes with a writer of its own instead of FreeImage's.
struct OwnWriter {
    FREE_IMAGE_FORMAT fif;
    bool (*write)(FIBITMAP*, FreeImageIO*, fi_handle, int);
};
constexpr OwnWriter kOwnWriters[] = {{FIF_JXR, writeJxr}, {FIF_WEBP, writeWebp}};

mode_t creationMode() {
    // Read once: umask can only be read by setting it.
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

} // namespace

void installInterruptCleanup() {
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndDie;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
}

PendingOutput::PendingOutput(PendingOutput&& other) noexcept
    : path_(std::move(other.path_)), slot_(std::exchange(other.slot_, -1)),
      pending_(std::exchange(other.pending_, false)), error_(other.error_) {}

PendingOutput& PendingOutput::operator=(PendingOutput&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        slot_ = std::exchange(other.slot_, -1);
        pending_ = std::exchange(other.pending_, false);
        error_ = other.error_;
    }
    return *this;
}

PendingOutput::~PendingOutput() { discard(); }

void PendingOutput::discard() {
    if (pending_) ::unlink(path_.c_str());
    pending_ = false;
    forget(std::exchange(slot_, -1));
}

bool PendingOutput::commit(const std::string& path) {
    if (!pending_) return false;
    const bool renamed = ::rename(path_.c_str(), path.c_str()) == 0;
    if (renamed)
        pending_ = false;
    else
        error_ = errno;
    discard();
    return renamed;
}

PendingOutput PendingOutput::encode(FIBITMAP* dib, int fif, const std::string& outputPath, int flags) {
    PendingOutput out;
    if (dib == nullptr) return out;
    // A short name in the output's folder, so that an output name close to the file system's
    // limit still gets a temporary file.
    const std::size_t slash = outputPath.rfind('/');
    out.path_ =
        (slash == std::string::npos ? std::string() : outputPath.substr(0, slash + 1)) + ".quorlin-XXXXXX";
    int fd = -1;
    {
        BlockInterrupts block;
        recording.fetch_add(1);
        if (!dying.load()) fd = ::mkostemp(out.path_.data(), O_CLOEXEC);
        if (fd < 0) out.error_ = errno;
        if (fd >= 0) {
            out.pending_ = true;
            out.slot_ = remember(out.path_);
        }
        recording.fetch_sub(1);
        if (fd < 0) return out;
    }
    FILE* stream = ::fdopen(fd, "w+b");
    if (stream == nullptr) {
        out.error_ = errno;
        ::close(fd);
        out.discard();
        return out;
    }
    // The encoder writes in small pieces; one large buffer turns them into a few system calls.
    // The thread keeps it for its next file: a fresh one would cost new pages every time.
    constexpr std::size_t kStreamBufferBytes = std::size_t{1} << 20;
    thread_local const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kStreamBufferBytes]);
    if (buffer) std::setvbuf(stream, buffer.get(), _IOFBF, kStreamBufferBytes);
    FreeImageIO io{readProc, writeProc, seekProc, tellProc};
    errno = 0;
    bool ok = encodeToHandle(dib, fif, &io, stream, flags);
    ok = ok && std::fflush(stream) == 0 && !std::ferror(stream);
    ok = ok && ::fchmod(fd, creationMode()) == 0;
    if (!ok) out.error_ = errno;
    const bool closed = std::fclose(stream) == 0;
    if (ok && !closed) out.error_ = errno;
    if (!ok || !closed) out.discard();
    return out;
}

bool encodeToHandle(FIBITMAP* dib, int fif, FreeImageIO* io, fi_handle handle, int flags) {
    for (const OwnWriter& own : kOwnWriters)
        if (own.fif == fif) return own.write(dib, io, handle, flags);
    return FreeImage_SaveToHandle(static_cast<FREE_IMAGE_FORMAT>(fif), dib, io, handle, flags) != FALSE;
}

bool saveAtomically(FIBITMAP* dib, int fif, const std::string& path, int flags) {
    return PendingOutput::encode(dib, fif, path, flags).commit(path);
}

} // namespace quorlin
