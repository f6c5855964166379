// What the fuzz targets share: a scratch folder for the files a target hands to the program (a
// fuzz input written to disk, a small tree of input files), removed with the object, and a guard
// that makes a folder the working folder for one call. Failures abort: a target that cannot set
// up its folder would only report nonsense.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quorlin::fuzz {

// A fresh folder below $TMPDIR (or /tmp), named after the target; removed with its contents.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Replaces the file's contents with the bytes; aborts when it cannot.
void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The working folder is the given one while the object lives. The program takes relative paths
// against it, so a target can keep every path an input names inside its scratch folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    int previous_;
};

// Stops the process with a message when a property of the program fails to hold; libFuzzer and
// the corpus replayer both report the abort with the input that caused it.
[[noreturn]] void fail(std::string_view what);
inline void check(bool condition, std::string_view what) {
    if (!condition) fail(what);
}

inline std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace quorlin::fuzz

// The libFuzzer entry point every target defines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
