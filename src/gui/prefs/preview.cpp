/*
 * Runs the preview's conversions on a worker thread and shows their results. PreviewRenderer keeps
 * at most one waiting request under its mutex. run() takes that request, converts it and appends
 * the result to finished_. The window numbers each request with a rising generation and submits
 * it, then collects results on each poll. It shows only the result whose generation matches its
 * newest request. Two paired ImageViews draw their pictures at one shared factor.
 */
#include "gui/prefs/preview.h"

#include "gui/dialogs/warning.h"
#include "gui/tasks/follow.h"
#include "gui/tasks/run_problems.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace quorlin::gui {

namespace {

// How often the window looks for finished results.
constexpr std::chrono::milliseconds kResultPoll{15};

} // namespace

PreviewRenderer::PreviewRenderer(PreviewSource source) : source_(std::move(source)) {}

void PreviewRenderer::submit(std::uint64_t generation, const Settings& s) {
    {
        std::lock_guard lock(mutex_);
        // Assigning replaces any request that run() has not taken yet, so only the newest settings
        // wait.
        pending_ = Request{generation, s};
    }
    wake_.notify_one();
}

std::vector<PreviewResult> PreviewRenderer::takeResults() {
    std::lock_guard lock(mutex_);
    // The vector is handed over whole and left empty, so each result is returned once.
    return std::exchange(finished_, {});
}

void PreviewRenderer::setBeforeConvert(std::function<void(std::uint64_t)> hook) {
    std::lock_guard lock(mutex_);
    beforeConvert_ = std::move(hook);
}

void PreviewRenderer::run(std::stop_token stop) {
    draw::LoadedSource source;
    while (true) {
        std::optional<Request> request;
        std::function<void(std::uint64_t)> hook;
        {
            std::unique_lock lock(mutex_);
            // The predicate guards against spurious wake-ups. The wait returns false only when a
            // stop is requested, and that ends the worker.
            if (!wake_.wait(lock, stop, [&] { return pending_.has_value(); })) return;
            // Swapping leaves pending_ empty for the next submit. The hook is copied under the
            // lock so that setBeforeConvert can replace it meanwhile.
            request.swap(pending_);
            hook = beforeConvert_;
        }
        // The source is loaded on the first request and loaded again on each later request while
        // its bitmap stays null.
        if (!source.bitmap) source = draw::loadPreviewSource(source_);
        // The hook runs outside the lock, so a slow hook never holds up submit() or takeResults().
        if (hook) hook(request->generation);
        if (stop.stop_requested()) return;
        PreviewResult result =
            draw::renderPreview(source.bitmap.get(), request->settings, windowSettingChecks());
        result.generation = request->generation;
        result.sample = source.sample;
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(result));
    }
}

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setMinimumSize(160, 120); }

void ImageView::setImage(QImage image) {
    image_ = std::move(image);
    update();
    // The partner's drawn factor depends on this picture's fit factor, so it is repainted too.
    if (partner_ != nullptr) partner_->update();
}

void ImageView::pair(ImageView& a, ImageView& b) {
    a.partner_ = &b;
    b.partner_ = &a;
}

double ImageView::fitScale() const {
    if (image_.isNull()) return 0;
    // The factor that fits both sides. For example, a 320x240 view and a 640x360 picture give
    // min(0.5, 0.667) = 0.5.
    return std::min(static_cast<double>(width()) / image_.width(),
                    static_cast<double>(height()) / image_.height());
}

double ImageView::scale() const {
    const double own = fitScale();
    const double other = partner_ != nullptr ? partner_->fitScale() : 0;
    // When either view has no picture, the other's factor is ignored.
    if (own == 0 || other == 0) return own;
    return std::min(own, other);
}

QRect ImageView::shownRect() const {
    const double factor = scale();
    if (factor <= 0) return {};
    // Each side is rounded and kept at least 1 pixel. The leftover room is halved to centre the
    // picture. For example, 640x360 at 0.5 becomes 320x180, placed at (0, 30) in a 320x240 view.
    const QSize shown(std::max(1, static_cast<int>(std::lround(image_.width() * factor))),
                      std::max(1, static_cast<int>(std::lround(image_.height() * factor))));
    return {QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

void ImageView::paintEvent(QPaintEvent*) {
    const QRect target = shownRect();
    if (target.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}

QString byteSizeText(const TextTable& texts, std::int64_t bytes) {
    struct Unit {
        std::string_view key;
        double size;
    };
    static constexpr Unit kUnits[] = {{"KiB", 1024.0}, {"MiB", 1024.0 * 1024.0}};
    // Counts below 1024 are shown as plain bytes.
    if (bytes < 1024) return uiText(fillMessage(texts.lookup("Preview", "Bytes"), std::to_string(bytes)));
    // The largest unit that gives at least 1.0 once rounded to tenths.
    const Unit* unit = &kUnits[0];
    for (const Unit& u : kUnits)
        if (std::round(static_cast<double>(bytes) / u.size * 10) >= 10) unit = &u;
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(bytes) / unit->size);
    return uiText(fillMessage(texts.lookup("Preview", unit->key), number));
}

namespace {

QString text(const TextTable& texts, std::string_view key) {
    return QString::fromStdString(std::string(texts.lookup("Preview", key)));
}

QWidget* captioned(QWidget* parent, const QString& caption, ImageView* view) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, box);
    // The caption keeps its height, and the view gets the stretch.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(label);
    layout->addWidget(view, 1);
    return box;
}

} // namespace

PreviewWindow::PreviewWindow(QWidget* parent, const TextTable& texts, PreviewSource source,
                             std::function<Settings()> current)
    : QWidget(parent, Qt::Window), texts_(texts), current_(std::move(current)),
      original_(new ImageView(this)), converted_(new ImageView(this)), info_(new QLabel(this)),
      file_(source.file), renderer_(std::move(source)) {
    setObjectName("previewWindow");
    // The title names the file until a result reports that the sample was used.
    nameSource(file_.empty());
    original_->setObjectName("previewOriginal");
    original_->setAccessibleName(text(texts, "Original"));
    converted_->setObjectName("previewConverted");
    converted_->setAccessibleName(text(texts, "Converted"));
    info_->setObjectName("previewInfo");
    ImageView::pair(*original_, *converted_);

    auto* layout = new QVBoxLayout(this);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(captioned(this, text(texts, "Original"), original_), 1);
    pictures->addWidget(captioned(this, text(texts, "Converted"), converted_), 1);
    layout->addLayout(pictures, 1);
    layout->addWidget(info_);
    resize(720, 360);

    debounce_.setSingleShot(true);
    // Single-shot and restarted by each change, so a burst of changes gives one request 150 ms
    // after the last one.
    debounce_.setInterval(150);
    connect(&debounce_, &QTimer::timeout, this, &PreviewWindow::requestNow);
    // The worker body is renderer_.run with follow's stop token, and showFinished collects the
    // results at each poll.
    following_ = follow(
        this, [this](std::stop_token stop) { renderer_.run(stop); }, [this] { showFinished(); }, {},
        kResultPoll);
    // The first conversion starts at once with the controls' initial values.
    requestNow();
}

PreviewWindow::~PreviewWindow() {
    // The worker is stopped while renderer_ still exists. The QPointer is null if the Following
    // object is already gone.
    if (following_) following_->stop();
}

void PreviewWindow::scheduleUpdate() { debounce_.start(); }

void PreviewWindow::requestNow() {
    // The generation is raised before the submit, so showResult can tell stale results from
    // current ones.
    ++requested_;
    info_->setText(text(texts_, "Working"));
    renderer_.submit(requested_, current_());
}

void PreviewWindow::showFinished() {
    for (const PreviewResult& result : renderer_.takeResults())
        showResult(result);
}

void PreviewWindow::nameSource(bool sample) {
    const std::string shown =
        sample ? std::string(texts_.lookup("Preview", "Sample")) : file_.filename().string();
    setWindowTitle(uiText(
        fillMessage(texts_.lookup("Preview", "File Title"), texts_.lookup("Preview", "Title"), shown)));
}

void PreviewWindow::showResult(const PreviewResult& result) {
    // A result of older values than the newest request is never shown.
    if (result.generation != requested_) {
        ++dropped_;
        return;
    }
    shown_ = result.generation;
    // The title follows the result, naming the sample when the file could not be read.
    nameSource(result.sample);
    original_->setImage(result.original);
    converted_->setImage(result.converted);
    if (result.problem == RunProblem::InvalidWatermarkFont) {
        // Said plainly here: the run would stop with the font's warning.
        info_->setText(uiText(fillMessage(texts_.lookup("Preview", "Font not found"), current_().wmFont)));
    } else if (result.problem != RunProblem::None) {
        // Only the conversion type is filled in on this RunState for the problem text.
        RunState run;
        run.conversionType = result.conversionType;
        info_->setText(windowProblemText(texts_, result.problem, current_(), run));
    } else if (result.converted.isNull()) {
        info_->setText(text(texts_, "Failed"));
    } else {
        const QString bytes =
            result.encodedBytes < 0 ? QStringLiteral("?") : byteSizeText(texts_, result.encodedBytes);
        info_->setText(
            QString::fromStdString(fillMessage(texts_.lookup("Preview", "Size"), std::to_string(result.width),
                                               std::to_string(result.height), bytes.toStdString())));
    }
    emit resultShown(result.generation);
}

const QImage& PreviewWindow::convertedImage() const { return converted_->image(); }

QString PreviewWindow::infoText() const { return info_->text(); }

void PreviewWindow::setBeforeConvert(std::function<void(std::uint64_t)> hook) {
    renderer_.setBeforeConvert(std::move(hook));
}

} // namespace quorlin::gui
