#include "engine/targa.h"

#include "persist/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorlin {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kHeaderBytes = 18;
constexpr std::size_t kFooterBytes = 26;
constexpr std::uint8_t kSignature[] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                       'N', '-', 'X', 'F', 'I', 'L', 'E', '.', '\0'};
// FreeImage reads the extension area but uses only the postage stamp offset at this position.
constexpr std::size_t kStampOffsetField = 486;
constexpr std::uint8_t kRleBit = 0x08;
constexpr std::uint8_t kInterleaveBits = 0xC0;

// FreeImage's stream interface counts in unsigned and seeks with long offsets.
constexpr std::uint64_t kMaxFileBytes = 0x7FFFFFFF;

enum ImageKind : std::uint8_t { kColourMapped = 1, kTrueColour = 2, kGrey = 3 };

// The bytes of a file as the check sees them: all of it, or only its start and its end when the
// file is too large to read whole before it is checked. A byte the source does not hold reads as
// 0 and marks the source as missing bytes; a check that read such a byte is no answer.
class FileBytes {
public:
    explicit FileBytes(Bytes whole) : head_(whole), tailStart_(whole.size()), size_(whole.size()) {}
    FileBytes(Bytes head, Bytes tail, std::size_t size)
        : head_(head), tail_(tail), tailStart_(size - tail.size()), size_(size) {}

    std::size_t size() const { return size_; }
    std::uint8_t operator[](std::size_t at) const {
        const std::uint8_t* p = range(at, 1);
        return p != nullptr ? *p : 0;
    }
    // The n bytes from at, or null when they are not all held.
    const std::uint8_t* range(std::size_t at, std::size_t n) const {
        if (at <= head_.size() && n <= head_.size() - at) return head_.data() + at;
        if (at >= tailStart_ && at <= size_ && n <= size_ - at) return tail_.data() + (at - tailStart_);
        missing_ = true;
        return nullptr;
    }
    bool missing() const { return missing_; }

private:
    Bytes head_;
    Bytes tail_;
    std::size_t tailStart_;
    std::size_t size_;
    mutable bool missing_ = false;
};

std::uint16_t le16(const FileBytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t le32(const FileBytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(le16(b, at)) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

struct Header {
    std::uint8_t idLength, mapType, imageType;
    std::uint16_t mapFirst, mapLength;
    std::uint8_t mapEntryBits;
    std::uint16_t width, height;
    std::uint8_t pixelBits, descriptor;
};

Header parseHeader(const FileBytes& b) {
    return {b[0], b[1], b[2], le16(b, 3), le16(b, 5), b[7], le16(b, 12), le16(b, 14), b[16], b[17]};
}

// The colour indices FreeImage maps correctly. It puts map entry k into palette slot first + k
// but fills slots only below min(length, 256), so an index from length up to first + length, or
// one outside the map altogether, would show its default grey ramp instead of a map colour.
struct IndexRange {
    unsigned lo = 0, hi = 256;
    bool coversAll() const { return lo == 0 && hi >= 256; }
};

bool indicesWithin(const std::uint8_t* p, std::size_t n, IndexRange range) {
    if (p == nullptr) return true; // not held: the caller learns it from the source
    unsigned outside = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned index = p[i];
        outside |= static_cast<unsigned>(index < range.lo) | static_cast<unsigned>(index >= range.hi);
    }
    return outside == 0;
}

std::string_view checkUncompressed(const FileBytes& b, std::size_t offset, std::uint64_t pixels,
                                   std::size_t pixelBytes, IndexRange indices) {
    const std::uint64_t need = pixels * pixelBytes;
    if (b.size() - offset < need) return "truncated image data";
    if (!indices.coversAll() && !indicesWithin(b.range(offset, need), need, indices))
        return "colour index outside the colour map";
    return {};
}

// Walks the packet headers only; literal pixels are stepped over unless their indices need a look.
std::string_view checkRle(const FileBytes& b, std::size_t offset, std::uint64_t pixels,
                          std::size_t pixelBytes, IndexRange indices) {
    const std::uint8_t* p = b.range(offset, b.size() - offset);
    if (p == nullptr) return {}; // not held: the caller learns it from the source
    const std::uint8_t* const end = p + (b.size() - offset);
    std::uint64_t done = 0;
    while (done < pixels) {
        if (p == end) return "truncated RLE data";
        const std::uint8_t packet = *p++;
        const unsigned count = (packet & 0x7Fu) + 1;
        // FreeImage bounds a packet by the bitmap's end without counting row padding, so a packet
        // past the last pixel writes beyond the bitmap.
        if (count > pixels - done) return "RLE data overruns the image";
        const std::size_t data = (packet & 0x80) ? pixelBytes : count * pixelBytes;
        if (static_cast<std::size_t>(end - p) < data) return "truncated RLE data";
        if (!indices.coversAll() && !indicesWithin(p, data, indices))
            return "colour index outside the colour map";
        p += data;
        done += count;
    }
    return {};
}

bool hasFooter(const FileBytes& b) {
    if (b.size() <= sizeof kSignature) return false;
    const std::uint8_t* end = b.range(b.size() - sizeof kSignature, sizeof kSignature);
    return end != nullptr && std::equal(std::begin(kSignature), std::end(kSignature), end);
}

// The TGA 2.0 footer leads FreeImage to the extension area and from there to the postage stamp,
// which it decodes at the image's depth; each must lie within the file.
std::string_view checkFooter(const FileBytes& b, unsigned pixelBits) {
    if (!hasFooter(b)) return {};
    if (b.size() < kFooterBytes) return "truncated footer";
    const std::size_t footerAt = b.size() - kFooterBytes;
    const std::uint32_t extension = le32(b, footerAt);
    if (extension == 0) return {};
    if (extension > b.size() || b.size() - extension < kStampOffsetField + 4)
        return "extension area runs past the end of the file";
    const std::uint32_t stamp = le32(b, extension + kStampOffsetField);
    if (stamp == 0 || stamp >= footerAt) return {};
    const std::size_t room = footerAt - stamp;
    if (room < 2) return "truncated postage stamp";
    const unsigned width = b[stamp], height = b[stamp + 1];
    if (width == 0 || height == 0) return {};
    // FreeImage has no 15-bit bitmap: it would allocate the stamp with 8 bits and copy the
    // 15-bit rows over its end.
    if (pixelBits == 15) return "unsupported postage stamp depth";
    if (room - 2 < std::size_t{height} * (pixelBits * width / 8)) return "truncated postage stamp";
    return {};
}

TargaCheck refuse(std::string_view reason) { return TargaCheck{reason, 0}; }

// Memory for whole files; null when there is none. Its bytes are never initialised. A large
// buffer gets its own mapping, on huge pages where the kernel offers them and faulted in with one
// call: taken page by page, the faults on a fresh 48 MB buffer cost over half as much as decoding
// the image in it.
class FileBuffer {
public:
    FileBuffer() = default;
    explicit FileBuffer(std::size_t capacity) : capacity_(capacity) {
        if (capacity >= kHugePage) {
            mappingSize_ = (capacity + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
            mapping_ =
                ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping_ == MAP_FAILED) {
                mapping_ = nullptr;
                return;
            }
            const auto start =
                (reinterpret_cast<std::uintptr_t>(mapping_) + kHugePage - 1) / kHugePage * kHugePage;
            data_ = reinterpret_cast<std::uint8_t*>(start);
            // Both are hints: without them the buffer is simply faulted in page by page.
            ::madvise(data_, capacity, MADV_HUGEPAGE);
            ::madvise(data_, capacity, MADV_POPULATE_WRITE); // Linux 5.14 and later
        } else {
            heap_.reset(new (std::nothrow) std::uint8_t[capacity]);
            data_ = heap_.get();
        }
    }
    FileBuffer(FileBuffer&& other) noexcept { swap(other); }
    FileBuffer& operator=(FileBuffer&& other) noexcept {
        FileBuffer gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~FileBuffer() {
        if (mapping_ != nullptr) ::munmap(mapping_, mappingSize_);
    }

    explicit operator bool() const { return data_ != nullptr; }
    std::uint8_t* data() const { return data_; }
    std::size_t capacity() const { return data_ != nullptr ? capacity_ : 0; }

private:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;

    void swap(FileBuffer& other) noexcept {
        std::swap(heap_, other.heap_);
        std::swap(mapping_, other.mapping_);
        std::swap(mappingSize_, other.mappingSize_);
        std::swap(data_, other.data_);
        std::swap(capacity_, other.capacity_);
    }

    std::unique_ptr<std::uint8_t[]> heap_;
    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
};

// Files up to this size are read into a buffer that the thread keeps for its next file, so that
// a batch of them takes no fresh pages and no zeroing per file; a 1920x1080 image at 32 bits fits.
// A larger file gets a buffer of its own, which goes with it.
constexpr std::size_t kKeptBufferBytes = std::size_t{16} << 20;
thread_local FileBuffer keptBuffer;

// The bytes of one input file: in the thread's kept buffer or in one of their own.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Room for size bytes; false when there is no memory for them.
    bool reserve(std::size_t size) { return size <= kKeptBufferBytes ? reserveKept(size) : reserveOwn(size); }
    bool reserveOwn(std::size_t size) {
        own_ = FileBuffer(size);
        buffer_ = &own_;
        size_ = size;
        return own_.capacity() >= size;
    }
    std::uint8_t* data() const { return buffer_->data(); }
    std::size_t size() const { return size_; }
    // A file that shrank while it was read is what was read of it.
    void shrink(std::size_t size) { size_ = std::min(size_, size); }
    Bytes view() const { return {buffer_->data(), size_}; }

private:
    bool reserveKept(std::size_t size) {
        if (keptBuffer.capacity() < size) {
            // Grown in steps, so that files of rising sizes do not each cost a new buffer; the old
            // one goes first.
            const std::size_t grown = std::max(size, std::min(2 * keptBuffer.capacity(), kKeptBufferBytes));
            keptBuffer = FileBuffer();
            keptBuffer = FileBuffer(grown);
        }
        buffer_ = &keptBuffer;
        size_ = size;
        return keptBuffer.capacity() >= size;
    }

    FileBuffer own_;
    FileBuffer* buffer_ = &own_;
    std::size_t size_ = 0;
};

// Reads up to n bytes from offset: the count read, short only at the end of the file; -1 when
// the file cannot be read.
ssize_t readAt(int fd, std::uint8_t* to, std::size_t n, std::size_t offset) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, to + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Reads the whole file into input; false when it cannot be read.
bool readInputFile(int fd, std::size_t size, InputFile& input) {
    if (!input.reserve(size)) return false;
    const ssize_t got = readAt(fd, input.data(), size, 0);
    if (got < 0) return false;
    input.shrink(static_cast<std::size_t>(got));
    return true;
}

// The file followed by padding zeros and, when it has one, a copy of its TGA 2.0 footer, so
// FreeImage still finds the footer at the end and the offsets in it still hold.
// False when there is no memory for it.
bool withPadding(Bytes file, std::size_t padding, InputFile& padded) {
    const std::size_t footer = hasFooter(FileBytes(file)) ? kFooterBytes : 0;
    // Not into the kept buffer: that holds the file.
    if (!padded.reserveOwn(file.size() + padding + footer)) return false;
    std::memcpy(padded.data(), file.data(), file.size());
    std::memset(padded.data() + file.size(), 0, padding);
    std::memcpy(padded.data() + file.size() + padding, file.data() + file.size() - footer, footer);
    return true;
}

// FreeImage reads a file through this stream: the bytes the check read come from memory (the
// whole file, or its start and its end), any others straight from the file through a small
// window. Bytes the file no longer has when they are read (it shrank after the check) read as
// zeros and mark the stream short, which spoils the load. FreeImage's own memory stream copies
// one item at a time, which makes a row read a loop of three-byte copies; this one copies each
// read whole and otherwise behaves like a stdio stream: seeking past the end is allowed, reads
// there are short.
struct ByteStream {
    Bytes head;           // the file's first bytes: all of it when it was read whole
    Bytes tail;           // its last bytes
    std::size_t size = 0; // its size when it was checked
    int fd = -1;          // the file, for the bytes between head and tail
    std::span<std::uint8_t> window{};
    std::size_t windowStart = 0;
    std::size_t windowSize = 0;
    std::size_t position = 0;
    bool shortFile = false;

    static ByteStream over(Bytes whole) { return {whole, {}, whole.size()}; }

    static unsigned read(void* buffer, unsigned size, unsigned count, fi_handle handle) {
        auto* s = static_cast<ByteStream*>(handle);
        if (size == 0 || s->position >= s->size) return 0;
        const std::size_t n = std::min<std::size_t>(std::size_t{size} * count, s->size - s->position);
        s->copy(static_cast<std::uint8_t*>(buffer), n);
        return static_cast<unsigned>(n / size);
    }
    static unsigned write(void*, unsigned, unsigned, fi_handle) { return 0; }
    static int seek(fi_handle handle, long offset, int origin) {
        auto* s = static_cast<ByteStream*>(handle);
        long base = 0;
        switch (origin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<long>(s->position); break;
        case SEEK_END: base = static_cast<long>(s->size); break;
        default: return -1;
        }
        if (offset < -base) return -1;
        s->position = static_cast<std::size_t>(base + offset);
        return 0;
    }
    static long tell(fi_handle handle) {
        return static_cast<long>(static_cast<ByteStream*>(handle)->position);
    }

private:
    // n bytes from position, which the caller keeps within the file.
    void copy(std::uint8_t* to, std::size_t n) {
        const std::size_t tailStart = size - tail.size();
        while (n > 0) {
            std::size_t k = 0;
            if (position < head.size()) {
                k = std::min(n, head.size() - position);
                std::memcpy(to, head.data() + position, k);
            } else if (position >= tailStart) {
                k = n;
                std::memcpy(to, tail.data() + (position - tailStart), k);
            } else {
                k = fromFile(to, std::min(n, tailStart - position));
            }
            to += k;
            position += k;
            n -= k;
        }
    }

    // Up to n bytes from position (before the tail), through the window; how many (at least one).
    std::size_t fromFile(std::uint8_t* to, std::size_t n) {
        if (position < windowStart || position >= windowStart + windowSize) {
            const std::size_t want = std::min(window.size(), size - tail.size() - position);
            const ssize_t got = readAt(fd, window.data(), want, position);
            const std::size_t have = got < 0 ? 0 : static_cast<std::size_t>(got);
            if (have < want) {
                std::memset(window.data() + have, 0, want - have);
                shortFile = true;
            }
            windowStart = position;
            windowSize = want;
        }
        const std::size_t k = std::min(n, windowStart + windowSize - position);
        std::memcpy(to, window.data() + (position - windowStart), k);
        return k;
    }
};

void makeOpaque(FIBITMAP* image) {
    const unsigned width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image);
    for (unsigned y = 0; y < height; ++y) {
        BYTE* p = FreeImage_GetScanLine(image, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, p += 4)
            p[FI_RGBA_ALPHA] = 0xFF;
    }
}

LoadedImage decode(ByteStream& stream) {
    FreeImageIO io{&ByteStream::read, &ByteStream::write, &ByteStream::seek, &ByteStream::tell};
    LoadedImage loaded{adoptBitmap(FreeImage_LoadFromHandle(FIF_TARGA, &io, &stream, 0)), {}};
    Bitmap& image = loaded.image;
    if (image && (FreeImage_GetWidth(image.get()) == 0 || FreeImage_GetHeight(image.get()) == 0))
        image.reset();
    if (!image) loaded.problem.kind = Problem::NotDecoded;
    // A 32-bit file whose header gives no attribute (alpha) bits holds no transparency in its
    // fourth bytes, often zero everywhere; FreeImage takes them as alpha all the same, which
    // would make the picture invisible where alpha is kept and all background where it is laid
    // on one. Such a picture is opaque.
    if (image && FreeImage_GetBPP(image.get()) == 32 && stream.head.size() > 17 &&
        (stream.head[17] & 0x0F) == 0)
        makeOpaque(image.get());
    if (stream.shortFile) {
        image.reset();
        loaded.problem.kind = Problem::ChangedWhileRead;
    }
    return loaded;
}

LoadedImage decode(Bytes whole) {
    ByteStream stream = ByteStream::over(whole);
    return decode(stream);
}

} // namespace

namespace {

TargaCheck checkBytes(const FileBytes& bytes) {
    if (bytes.size() < kHeaderBytes) return refuse("truncated header");
    const Header h = parseHeader(bytes);

    switch (h.imageType) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11: break;
    case 0: return refuse("no image data");
    default: return refuse("unsupported image type");
    }
    const auto kind = static_cast<ImageKind>(h.imageType & ~kRleBit);
    const bool rle = (h.imageType & kRleBit) != 0;

    if (h.width == 0 || h.height == 0) return refuse("zero width or height");
    const std::uint64_t pixels = std::uint64_t{h.width} * h.height;
    if (pixels > kMaxTargaPixels) return refuse("too many pixels");

    // FreeImage decodes colour-mapped and grey pixels of 8 bits only, true colour of 15, 16, 24
    // and 32 bits; for anything else it returns null.
    const bool depthOk = kind == kTrueColour ? (h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 ||
                                                h.pixelBits == 32)
                                             : h.pixelBits == 8;
    if (!depthOk) return refuse("unsupported pixel depth");
    if ((h.descriptor & kInterleaveBits) != 0) return refuse("interleaved rows");

    if (h.mapType > 1) return refuse("unsupported colour map type");
    const std::size_t mapBytes = h.mapType == 1 ? std::size_t{(h.mapEntryBits + 7u) / 8u} * h.mapLength : 0;
    IndexRange indices;
    if (kind == kColourMapped) {
        if (h.mapType == 0) return refuse("colour-mapped image without a colour map");
        // FreeImage builds a palette only from 16-, 24- and 32-bit entries, and for any other size
        // also misjudges where the pixels start.
        if (h.mapEntryBits != 16 && h.mapEntryBits != 24 && h.mapEntryBits != 32)
            return refuse("unsupported colour map entry size");
        indices = {h.mapFirst, std::min<unsigned>(h.mapLength, 256)};
        if (indices.lo >= indices.hi) return refuse("colour map out of range");
    } else if (mapBytes > 0) {
        // FreeImage steps over a colour map only before 15- and 16-bit pixels: before 24- and
        // 32-bit pixels it reads the map as pixels, and it paints a greyscale image with it.
        if (kind == kGrey) return refuse("colour map on a greyscale image");
        if (h.pixelBits > 16) return refuse("colour map before 24- or 32-bit pixels");
    }

    const std::size_t idEnd = kHeaderBytes + h.idLength;
    if (idEnd > bytes.size()) return refuse("truncated image ID");
    const std::size_t pixelOffset = idEnd + mapBytes;
    if (pixelOffset > bytes.size()) return refuse("truncated colour map");

    const std::size_t pixelBytes = (h.pixelBits + 7u) / 8u;
    std::string_view refusal = rle ? checkRle(bytes, pixelOffset, pixels, pixelBytes, indices)
                                   : checkUncompressed(bytes, pixelOffset, pixels, pixelBytes, indices);
    if (refusal.empty()) refusal = checkFooter(bytes, h.pixelBits);
    if (!refusal.empty()) return refuse(refusal);

    TargaCheck ok;
    if (rle) {
        const std::size_t readAhead = std::size_t{h.height} * pixelBytes;
        const std::size_t after = bytes.size() - pixelOffset;
        if (after < readAhead) ok.padding = readAhead - after;
    }
    return ok;
}

} // namespace

TargaCheck checkTarga(Bytes bytes) { return checkBytes(FileBytes(bytes)); }

namespace {

// A file larger than this is checked from its first and last bytes first. When they are enough
// (an uncompressed image whose pixels need no look, with its footer, extension area and postage
// stamp header among the last bytes), FreeImage reads the pixels straight from the file through
// the window, not from a copy of the whole file: a one-file run then takes no fresh pages for
// it, and a batch copies every such file once less. Otherwise the file is read whole.
constexpr std::size_t kStreamAbove = std::size_t{64} << 10;
constexpr std::size_t kHeadBytes = std::size_t{16} << 10; // header, image ID, a 256-entry map
constexpr std::size_t kTailBytes = std::size_t{4} << 10;  // footer, extension area
constexpr std::size_t kWindowBytes = std::size_t{64} << 10;

struct StreamBuffers {
    std::uint8_t head[kHeadBytes];
    std::uint8_t tail[kTailBytes];
    std::uint8_t window[kWindowBytes];
};

// The thread's buffers, made on its first large file and kept; null when there is no memory.
StreamBuffers* streamBuffers() {
    thread_local const std::unique_ptr<StreamBuffers> buffers(new (std::nothrow) StreamBuffers);
    return buffers.get();
}

// How the Targa check's refusals read to the user; any other refusal is "not a Targa image"
// with the check's words.
struct RefusalKind {
    std::string_view refusal;
    Problem kind;
};
constexpr RefusalKind kRefusalKinds[] = {
    {"truncated header", Problem::CutShort},
    {"truncated image ID", Problem::CutShort},
    {"truncated colour map", Problem::CutShort},
    {"truncated image data", Problem::CutShort},
    {"truncated RLE data", Problem::CutShort},
    {"truncated footer", Problem::CutShort},
    {"truncated postage stamp", Problem::CutShort},
    {"extension area runs past the end of the file", Problem::CutShort},
    {"unsupported pixel depth", Problem::UnsupportedDepth},
    {"unsupported colour map entry size", Problem::UnsupportedDepth},
    {"unsupported postage stamp depth", Problem::UnsupportedDepth},
};

// The problem of a refused file; bytes are its first bytes (at least its header when it has one).
FileProblem refusalProblem(std::string_view refusal, const FileBytes& bytes) {
    FileProblem problem{Problem::NotTarga, refusal, 0};
    for (const RefusalKind& k : kRefusalKinds)
        if (k.refusal == refusal) problem.kind = k.kind;
    if (problem.kind != Problem::CutShort || bytes.size() < kHeaderBytes) return problem;
    // Cut where the pixels would begin, or before: nothing but the header is there, which says
    // all there is to say.
    const Header h = parseHeader(bytes);
    const std::size_t mapBytes = h.mapType == 1 ? std::size_t{(h.mapEntryBits + 7u) / 8u} * h.mapLength : 0;
    if (bytes.size() <= kHeaderBytes + h.idLength + mapBytes) problem = {Problem::HeaderOnly, {}, 0};
    return problem;
}

// The image when the first and last bytes decide the file (null when they refuse it or the file
// shrank while it was decoded); nothing when the whole file has to be read.
std::optional<LoadedImage> loadFromEnds(int fd, std::size_t size, bool decodeIt) {
    StreamBuffers* buffers = streamBuffers();
    if (buffers == nullptr) return std::nullopt;
    if (readAt(fd, buffers->head, kHeadBytes, 0) != static_cast<ssize_t>(kHeadBytes) ||
        readAt(fd, buffers->tail, kTailBytes, size - kTailBytes) != static_cast<ssize_t>(kTailBytes))
        return std::nullopt;
    const Bytes head(buffers->head, kHeadBytes), tail(buffers->tail, kTailBytes);
    const FileBytes ends(head, tail, size);
    const TargaCheck check = checkBytes(ends);
    // Padding is for RLE data, which is read whole.
    if (ends.missing() || check.padding != 0) return std::nullopt;
    if (!check.ok()) return LoadedImage{{}, refusalProblem(check.refusal, ends)};
    if (!decodeIt) return LoadedImage{};
    ByteStream stream{head, tail, size, fd, buffers->window};
    return decode(stream);
}

// Why a path could not be opened as a regular file.
FileProblem openProblem(const std::filesystem::path& path, int openError) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? Problem::Missing : Problem::Unreadable, {}, errno};
    if (!S_ISREG(st.st_mode)) return {Problem::NotAFile, {}, 0};
    return {Problem::Unreadable, {}, openError};
}

// Every check of a load; the image is decoded only when asked for (otherwise an accepted file
// gives an empty image with no problem).
LoadedImage inspectInput(const std::filesystem::path& path, bool decodeIt) {
    struct stat st {};
    errno = 0;
    const FileDescriptor fd = openRegularFile(path, &st);
    if (!fd) return {{}, openProblem(path, errno)};
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes)
        return {{}, {Problem::TooLarge, {}, 0}};
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) return {{}, {Problem::Empty, {}, 0}};
    if (size > kStreamAbove) {
        if (std::optional<LoadedImage> loaded = loadFromEnds(fd.get(), size, decodeIt))
            return std::move(*loaded);
    }
    InputFile file;
    errno = 0;
    if (!readInputFile(fd.get(), size, file)) return {{}, {Problem::Unreadable, {}, errno}};
    const TargaCheck check = checkTarga(file.view());
    if (!check.ok()) return {{}, refusalProblem(check.refusal, FileBytes(file.view()))};
    if (check.padding == 0) return decodeIt ? decode(file.view()) : LoadedImage{};
    InputFile padded;
    // The moved footer widens the range FreeImage takes a postage stamp from; check again.
    if (!withPadding(file.view(), check.padding, padded)) return {{}, {Problem::TooLarge, {}, ENOMEM}};
    if (const TargaCheck again = checkTarga(padded.view()); !again.ok())
        return {{}, refusalProblem(again.refusal, FileBytes(padded.view()))};
    return decodeIt ? decode(padded.view()) : LoadedImage{};
}

} // namespace

LoadedImage loadInput(const std::filesystem::path& path) { return inspectInput(path, true); }

FileProblem checkInput(const std::filesystem::path& path) { return inspectInput(path, false).problem; }

Bitmap loadInputImage(const std::filesystem::path& path) { return loadInput(path).image; }

} // namespace quorlin
