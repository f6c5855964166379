// Test helpers for theme packs: zip files written with libarchive, flat PNG pictures, and a
// temporary folder removed at the end of a test.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace quorlin::test {

using Entries = std::vector<std::pair<std::string, QByteArray>>;

// A zip file holding the entries in order (deflate unless store is set). With sizesAfter, each
// entry's sizes follow its data (a data descriptor) instead of standing in its header.
inline bool writeZip(const std::filesystem::path& file, const Entries& entries, bool store = false,
                     bool sizesAfter = false) {
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(a.get());
    if (store) archive_write_set_options(a.get(), "zip:compression=store");
    if (archive_write_open_filename(a.get(), file.c_str()) != ARCHIVE_OK) return false;
    for (const auto& [name, data] : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(e.get(), name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        if (!sizesAfter) archive_entry_set_size(e.get(), data.size());
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK) return false;
        if (!data.isEmpty() && archive_write_data(a.get(), data.constData(), data.size()) != data.size())
            return false;
    }
    return archive_write_close(a.get()) == ARCHIVE_OK;
}

inline QByteArray png(int side, QColor colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The colour at the centre of an icon drawn at side pixels.
inline QColor centre(const QIcon& icon, int side) {
    return icon.pixmap(QSize(side, side), 1.0).toImage().pixelColor(side / 2, side / 2);
}

inline void writeFile(const std::filesystem::path& file, const QByteArray& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorlin-theme-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace quorlin::test
