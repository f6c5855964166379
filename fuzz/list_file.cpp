// The list-file import: the input is a list file, one path a line, read against a scratch
// folder that holds a small tree of input files and things that are not (an empty file, other
// extensions, a FIFO, links, a link loop). Every entry admitted must be a distinct non-empty
// regular file with an accepted extension, and the count reported must match the list. Inputs
// that could name anything outside the scratch folder (a line starting with "/", or "..") are
// left alone, so that no input walks the machine's own folders.
#include "support.h"

#include "input/input_list.h"
#include "progress/progress.h"
#include "settings/formats.h"

#include <set>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

using namespace quorlin;

struct InputTree {
    fuzz::ScratchFolder f{"list-file"};
    InputTree() {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (const char* name : {"sub/deeper", "folder.tga"})
            if (fs::create_directories(f / name, ec); ec) fuzz::fail("cannot make the input tree");
        for (const char* name : {"a.tga", "b.TGA", "c.targa", "name with blanks.tga", "back\\slash.tga",
                                 "\xC3\xBCmlaut.tga", "sub/d.tga", "sub/deeper/e.tga", "folder.tga/f.tga"})
            fuzz::writeFile(f / name, "not really a picture");
        fuzz::writeFile(f / "empty.tga", "");
        fuzz::writeFile(f / "notes.txt", "a.tga\n");
        fuzz::writeFile(f / "picture.jpg", "x");
        if (::mkfifo((f / "fifo.tga").c_str(), 0600) != 0) fuzz::fail("cannot make a FIFO");
        const std::pair<const char*, const char*> links[] = {
            {"a.tga", "link.tga"}, {"sub", "folder-link"}, {".", "loop"}, {"missing.tga", "dangling.tga"}};
        for (const auto& [target, name] : links)
            if (fs::create_symlink(target, f / name, ec); ec) fuzz::fail("cannot make a link");
    }
};

// True when some line, after what the reader may skip at its start (blanks, a carriage return,
// byte-order mark bytes), starts with "/", or when ".." appears anywhere. NUL bytes are looked
// through, so that a UTF-16 list in either byte order ("\0/" or "/\0") is judged by its
// characters: such a list naming "/" once walked the whole machine, and a file another process
// removed meanwhile failed the checks below.
bool mayLeaveTheTree(std::string_view bytes) {
    std::string text;
    for (const char c : bytes)
        if (c != '\0') text.push_back(c);
    if (text.find("..") != std::string::npos) return true;
    bool lineStart = true;
    for (const char c : text) {
        if (c == '\n') {
            lineStart = true;
            continue;
        }
        if (!lineStart) continue;
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '\t' || c == '\r' || u == 0xEF || u == 0xBB || u == 0xBF || u == 0xFE ||
            u == 0xFF)
            continue;
        if (c == '/') return true;
        lineStart = false;
    }
    return false;
}

bool isAdmissible(const std::string& path) {
    struct stat st {};
    const auto extension = pathExtension(path);
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && extension &&
           isAcceptedExtension(*extension);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText({data, size});
    if (mayLeaveTheTree(text)) return -1;

    static const InputTree tree;
    const std::filesystem::path list = tree.f / "list.txt";
    fuzz::writeFile(list, text);
    const fuzz::WorkingFolder inTree(tree.f.path());

    RunState run;
    run.consoleRun = true;
    run.inputPath = list.string();
    InputList inputs;
    ProgressState progress;
    runWorkerHere(progress, [&](ProgressState& p) { inputs.importList(run, p); });

    fuzz::check(progress.resultCount() == static_cast<std::int32_t>(inputs.size()),
                "the count differs from the list");
    std::set<std::string> seen;
    for (const InputEntry& e : inputs.entries()) {
        fuzz::check(seen.insert(e.path).second, "a path is listed twice");
        fuzz::check(isAdmissible(e.path), "a listed path is no input file");
        fuzz::check(inputs.contains(e.path), "a listed path is not found");
    }
    return 0;
}
