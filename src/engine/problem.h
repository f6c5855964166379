// Why one file was not converted, as found where it was refused: the input checks, the decoder,
// the encoder or the file system. Every text in it is a string literal and the system's reason
// is an error number, so a problem is copied and kept without allocating; the faces turn it into
// words.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorlin {

enum class Problem : std::uint8_t {
    None,
    Missing,          // the input no longer exists
    NotAFile,         // a folder, a device or a pipe
    Unreadable,       // opening or reading it failed (error)
    TooLarge,         // larger than any Targa file the program reads
    Empty,            // no bytes at all
    HeaderOnly,       // a header (with its ID and colour map) and no pixels after it
    CutShort,         // ends before its data does (detail: the part cut)
    UnsupportedDepth, // a pixel or colour map depth the decoder cannot read (detail)
    NotTarga,         // refused by the Targa check for another reason (detail)
    NotDecoded,       // the decoder gave no image
    ChangedWhileRead, // cut short while its pixels were read
    RefusedAsInput,   // the output name is the input file itself
    NotEncoded,       // the encoder failed
    NotWritten,       // the output could not be created, written or renamed (error)
};

struct FileProblem {
    Problem kind = Problem::None;
    std::string_view detail; // a literal: the check's own words, e.g. "truncated RLE data"
    int error = 0;           // errno when the system said why, else 0

    bool any() const { return kind != Problem::None; }
    friend bool operator==(const FileProblem&, const FileProblem&) = default;
};

} // namespace quorlin
