// Build-time painter of the pictures we ship: the theme packs (a zip of theme.cfg and PNG files
// per style) and the application icon at the sizes of the hicolor theme. Both come from the
// same drawings as the program's built-in pictures, each style in its own palette and stroke.
//
//   make_theme pack KEY OUT.zip      KEY is handdrawn or contrast
//   make_theme appicon SIDE OUT.png
#include "theme/theme.h"
#include "theme/theme_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace quorlin::gui;

// key is matched against the command line, displayName becomes the Name line of theme.cfg, and
// style is called once per pack to get its palette and stroke.
struct PackStyle {
    std::string_view key;
    std::string_view displayName;
    PictureStyle (*style)();
};

constexpr PackStyle kPacks[] = {
    {"handdrawn", "Hand-drawn", handDrawnStyle},
    {"contrast", "High Contrast", contrastStyle},
};

// Every icon is painted once at each of these sides, giving five PNG files per icon.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64};

// Button pictures are named with their size, so the pack gives them at their full size.
constexpr std::pair<std::string_view, int> kButtonSizes[] = {
    {"Convert", 64}, {"InFiles", 48}, {"InFolder", 48}};

// Lowers only A to Z, which is enough for the ASCII picture names used in file names.
std::string lowerCase(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Encodes into memory, so the zip gets its bytes without temporary files.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each picture starts as a fully transparent square, and draw fills the box from (0,0) to
// (side,side).
template <typename Paint> QImage paint(int side, Paint draw) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(0, 0, side, side));
    return image;
}

// The archive is freed by the unique_ptr on every return, including the early false ones after a
// failed open, header or data write.
bool writeZip(const char* file, const std::vector<std::pair<std::string, QByteArray>>& entries) {
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(a.get());
    if (archive_write_open_filename(a.get(), file) != ARCHIVE_OK) return false;
    for (const auto& [name, data] : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(e.get(), name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), data.size());
        // A fixed time keeps the packs the same from build to build.
        archive_entry_set_mtime(e.get(), 1767225600, 0);
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK) return false;
        // A short write counts as a failure just like an error.
        if (archive_write_data(a.get(), data.constData(), size_t(data.size())) != data.size()) return false;
    }
    return archive_write_close(a.get()) == ARCHIVE_OK;
}

// Returns 2 for an unknown key, 1 when the zip cannot be written and 0 on success. theme.cfg uses
// CRLF lines and the sections Theme, Buttons and Icons. A button maps its name to one file, so
// Convert at 64 gives "Convert=button_convert_64.png". An icon maps only to its lowered stem, and
// its files are stem_16.png through stem_64.png.
int makePack(std::string_view key, const char* out) {
    const PackStyle* pack = nullptr;
    for (const auto& p : kPacks)
        if (p.key == key) pack = &p;
    if (!pack) {
        std::fprintf(stderr, "make_theme: unknown pack %.*s\n", int(key.size()), key.data());
        return 2;
    }
    const PictureStyle style = pack->style();
    std::vector<std::pair<std::string, QByteArray>> pictures;
    std::string cfg = "[Theme]\r\nName=" + std::string(pack->displayName) + "\r\n[Buttons]\r\n";
    for (auto [name, side] : kButtonSizes) {
        const std::string file = "button_" + lowerCase(name) + "_" + std::to_string(side) + ".png";
        cfg += std::string(name) + "=" + file + "\r\n";
        pictures.emplace_back(file, pngBytes(paint(side, [&](QPainter& p, const QRectF& box) {
                                  paintPicture(p, name, box, style);
                              })));
    }
    cfg += "[Icons]\r\n";
    for (auto name : iconNames()) {
        const std::string stem = lowerCase(name);
        cfg += std::string(name) + "=" + stem + "\r\n";
        for (int side : kIconSizes)
            pictures.emplace_back(stem + "_" + std::to_string(side) + ".png",
                                  pngBytes(paint(side, [&](QPainter& p, const QRectF& box) {
                                      paintPicture(p, name, box, style);
                                  })));
    }
    // Inserting at the front makes theme.cfg the first entry of the zip, ahead of every picture.
    pictures.insert(pictures.begin(), {"theme.cfg", QByteArray::fromStdString(cfg)});
    if (!writeZip(out, pictures)) {
        std::fprintf(stderr, "make_theme: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

// Uses the built-in style rather than a pack style. A side outside 1 to 1024 is reported with the
// same "cannot write" message and exit code 1 as a failed save.
int makeAppIcon(int side, const char* out) {
    const QImage image =
        paint(side, [](QPainter& p, const QRectF& box) { paintAppIcon(p, box, builtinStyle()); });
    if (side < 1 || side > 1024 || !image.save(out, "PNG")) {
        std::fprintf(stderr, "make_theme: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

} // namespace

// The offscreen platform is set before QGuiApplication exists, so painting needs no display. A
// non-numeric SIDE reads as 0 through atoi and is then rejected by the range check. Any other
// argument shape prints usage and exits with 2.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0) return makePack(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "appicon") == 0) return makeAppIcon(std::atoi(argv[2]), argv[3]);
    std::fprintf(stderr, "usage: make_theme pack KEY OUT.zip | make_theme appicon SIDE OUT.png\n");
    return 2;
}
