// Saving an output file safely: the encoder writes into a temporary file beside the output,
// which is renamed over the output only when everything succeeded, so a failure never leaves a
// partial file or a damaged old output. Temporary files in flight are recorded so that an
// interrupt (Ctrl+C, SIGTERM, SIGHUP) removes them before the process ends.
#pragma once

#include <FreeImage.h>

#include <string>

namespace quorlin {

// An encoded output waiting in a temporary file beside its destination. Committing renames it
// over the destination; dropping it uncommitted removes the temporary file.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(PendingOutput&& other) noexcept;
    PendingOutput& operator=(PendingOutput&& other) noexcept;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();

    // Encodes into a new temporary file in the folder of outputPath; an empty (not ok) object
    // when the bitmap is null or the encoder or the file system failed.
    static PendingOutput encode(FIBITMAP* dib, int fif, const std::string& outputPath, int flags);

    bool ok() const { return pending_; }
    // The system's error number of the last failure of encode or commit; 0 when it gave none
    // (the encoder refused the bitmap).
    int error() const { return error_; }
    // Renames the temporary file to path (same folder as the one it was made for); false when
    // nothing is pending or the rename failed, in which case the temporary file is removed.
    bool commit(const std::string& path);
    void discard();

private:
    std::string path_;
    int slot_ = -1;
    bool pending_ = false;
    int error_ = 0;
};

// Encodes dib in the format fif through io and handle: with FreeImage's writer, or with the
// program's own for a format FreeImage cannot write (JPEG XR). False when the encoder refused the
// bitmap or io failed.
bool encodeToHandle(FIBITMAP* dib, int fif, FreeImageIO* io, fi_handle handle, int flags);

// Encodes and commits in one go: false when the bitmap is null or the encoder, the file system
// or the rename failed.
bool saveAtomically(FIBITMAP* dib, int fif, const std::string& path, int flags);

// Installs the interrupt handlers that remove the temporary files in flight and then end the
// process as the signal would; also ignores SIGXFSZ so that a file-size limit fails the write
// (and the file) instead of killing the process with a partial file left behind.
void installInterruptCleanup();

} // namespace quorlin
