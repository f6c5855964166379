// The live preview of the Preferences window: one picture converted with the values the
// controls hold now, beside the original at the same scale, with the output size and the encoded
// size; its title names the file shown. It stays above the window that opens it. The
// conversion runs the engine's own steps on a worker thread; each request carries a generation
// number, a newer request replaces one still waiting, and a result older than the newest
// request is dropped, so the window always ends on the newest values and never waits. The window
// follows its worker from a timer that takes the finished results, and stops and joins it when it
// closes. Failures show as a text in the window.
#pragma once

#include "draw/preview_render.h"
#include "i18n/texts.h"
#include "settings/settings.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

class QLabel;

namespace quorlin::gui {

class Following;

// The rendered picture and its source, as the window names them.
using draw::PreviewResult;
using draw::PreviewSource;

// The worker's side: run() reads the source once, then converts each request it takes until a
// stop is requested; the results wait for takeResults(). submit(), takeResults() and
// setBeforeConvert() may be called from any thread while run() goes on.
class PreviewRenderer {
public:
    explicit PreviewRenderer(PreviewSource source);
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    void run(std::stop_token stop);
    // Replaces a request that has not started yet.
    void submit(std::uint64_t generation, const Settings& s);
    // The results finished since the last call, oldest first.
    std::vector<PreviewResult> takeResults();
    // Called on the worker before each conversion (tests slow an older request down with it).
    void setBeforeConvert(std::function<void(std::uint64_t generation)> hook);

private:
    struct Request {
        std::uint64_t generation;
        Settings settings;
    };

    PreviewSource source_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Request> pending_;
    std::vector<PreviewResult> finished_;
    std::function<void(std::uint64_t)> beforeConvert_;
};

// A picture scaled to fit its widget, aspect ratio kept, centred. Two paired views show their
// pictures at one factor, the largest at which both fit, so that sizes compare at a glance.
class ImageView : public QWidget {
public:
    explicit ImageView(QWidget* parent = nullptr);
    void setImage(QImage image);
    const QImage& image() const { return image_; }
    // Each view scales by the smaller of the two factors from now on.
    static void pair(ImageView& a, ImageView& b);
    // The factor the picture is drawn at; 0 without a picture.
    double scale() const;
    // Where the picture is drawn; empty without a picture.
    QRect shownRect() const;

protected:
    void paintEvent(class QPaintEvent* event) override;

private:
    double fitScale() const; // the factor at which this picture fills this view

    QImage image_;
    ImageView* partner_ = nullptr;
};

// A byte count for people: "512 bytes", "1.5 KiB", "2.0 MiB" (one decimal, 1024 based), with
// the words from the text table.
QString byteSizeText(const TextTable& texts, std::int64_t bytes);

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // current gives the settings the controls hold now; it is called on the window's thread.
    PreviewWindow(QWidget* parent, const TextTable& texts, PreviewSource source,
                  std::function<Settings()> current);
    ~PreviewWindow() override;

    // A control changed: convert again once the changes pause (at most 150 ms later).
    void scheduleUpdate();

    std::uint64_t requestedGeneration() const { return requested_; }
    std::uint64_t shownGeneration() const { return shown_; }
    int droppedResults() const { return dropped_; }
    const QImage& convertedImage() const;
    QString infoText() const;
    void setBeforeConvert(std::function<void(std::uint64_t generation)> hook);

signals:
    void resultShown(quint64 generation);

private:
    void requestNow();
    void showResult(const PreviewResult& result);
    void showFinished();
    void nameSource(bool sample);

    const TextTable& texts_;
    std::function<Settings()> current_;
    QTimer debounce_;
    ImageView* original_;
    ImageView* converted_;
    QLabel* info_;
    std::filesystem::path file_; // the file asked for; the sample stands in when it cannot be read
    std::uint64_t requested_ = 0;
    std::uint64_t shown_ = 0;
    int dropped_ = 0;
    PreviewRenderer renderer_;
    QPointer<Following> following_; // stopped in the destructor: its worker uses renderer_
};

} // namespace quorlin::gui
