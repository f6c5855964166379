#include "gui/prefs/preview.h"

#include "gui/tasks/follow.h"
#include "gui/tasks/run_problems.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>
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
        pending_ = Request{generation, s};
    }
    wake_.notify_one();
}

std::vector<PreviewResult> PreviewRenderer::takeResults() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

void PreviewRenderer::setBeforeConvert(std::function<void(std::uint64_t)> hook) {
    std::lock_guard lock(mutex_);
    beforeConvert_ = std::move(hook);
}

void PreviewRenderer::run(std::stop_token stop) {
    Bitmap source;
    while (true) {
        std::optional<Request> request;
        std::function<void(std::uint64_t)> hook;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return pending_.has_value(); })) return;
            request.swap(pending_);
            hook = beforeConvert_;
        }
        if (!source) source = draw::loadPreviewSource(source_);
        if (hook) hook(request->generation);
        if (stop.stop_requested()) return;
        PreviewResult result = draw::renderPreview(source.get(), request->settings, windowSettingChecks());
        result.generation = request->generation;
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(result));
    }
}

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setMinimumSize(160, 120); }

void ImageView::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, image_);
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
      renderer_(std::move(source)) {
    setObjectName("previewWindow");
    setWindowTitle(text(texts, "Title"));
    original_->setObjectName("previewOriginal");
    original_->setAccessibleName(text(texts, "Original"));
    converted_->setObjectName("previewConverted");
    converted_->setAccessibleName(text(texts, "Converted"));
    info_->setObjectName("previewInfo");

    auto* layout = new QVBoxLayout(this);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(captioned(this, text(texts, "Original"), original_), 1);
    pictures->addWidget(captioned(this, text(texts, "Converted"), converted_), 1);
    layout->addLayout(pictures, 1);
    layout->addWidget(info_);
    resize(720, 360);

    debounce_.setSingleShot(true);
    debounce_.setInterval(150);
    connect(&debounce_, &QTimer::timeout, this, &PreviewWindow::requestNow);
    following_ = follow(
        this, [this](std::stop_token stop) { renderer_.run(stop); }, [this] { showFinished(); }, {},
        kResultPoll);
    requestNow();
}

PreviewWindow::~PreviewWindow() {
    if (following_) following_->stop();
}

void PreviewWindow::scheduleUpdate() { debounce_.start(); }

void PreviewWindow::requestNow() {
    ++requested_;
    info_->setText(text(texts_, "Working"));
    renderer_.submit(requested_, current_());
}

void PreviewWindow::showFinished() {
    for (const PreviewResult& result : renderer_.takeResults())
        showResult(result);
}

void PreviewWindow::showResult(const PreviewResult& result) {
    // A result of older values than the newest request is never shown.
    if (result.generation != requested_) {
        ++dropped_;
        return;
    }
    shown_ = result.generation;
    original_->setImage(result.original);
    converted_->setImage(result.converted);
    if (result.problem != RunProblem::None) {
        RunState run;
        run.conversionType = result.conversionType;
        info_->setText(windowProblemText(texts_, result.problem, current_(), run));
    } else if (result.converted.isNull()) {
        info_->setText(text(texts_, "Failed"));
    } else {
        info_->setText(QString::fromStdString(fillMessage(
            texts_.lookup("Preview", "Size"), std::to_string(result.width), std::to_string(result.height),
            result.encodedBytes < 0 ? std::string("?") : std::to_string(result.encodedBytes))));
    }
    emit resultShown(result.generation);
}

const QImage& PreviewWindow::convertedImage() const { return converted_->image(); }

QString PreviewWindow::infoText() const { return info_->text(); }

void PreviewWindow::setBeforeConvert(std::function<void(std::uint64_t)> hook) {
    renderer_.setBeforeConvert(std::move(hook));
}

} // namespace quorlin::gui
