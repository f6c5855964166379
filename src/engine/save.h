// Saving an output file safely: the encoder writes into a temporary file beside the output,
// which is renamed over the output only when everything succeeded, so a failure never leaves a
// partial file or a damaged old output. Temporary files in flight are recorded so that an
// interrupt (Ctrl+C, SIGTERM, SIGHUP) removes them before the process ends.
#pragma once

#include <FreeImage.h>

#include <string>

namespace quorlin {

// False when the bitmap is null or the encoder, the file system or the rename failed.
bool saveAtomically(FIBITMAP* dib, int fif, const std::string& path, int flags);

// Installs the interrupt handlers that remove the temporary files in flight and then end the
// process as the signal would; also ignores SIGXFSZ so that a file-size limit fails the write
// (and the file) instead of killing the process with a partial file left behind.
void installInterruptCleanup();

} // namespace quorlin
