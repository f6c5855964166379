#include "gui/tasks/update_check.h"

#include "gui/tasks/follow.h"
#include "settings/product.h"
#include "update/http_client.h"
#include "update/version_check.h"

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quorlin::gui {
namespace {

using update::Verdict;

QString msgText(const TextTable& texts, std::string_view key) {
    const std::string_view text = texts.lookup("Msg", key);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The box that tells each answer of the server.
struct AnswerBox {
    Verdict verdict;
    std::string_view titleKey;
    std::string_view textKey;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

const std::array<AnswerBox, 3> kAnswerBoxes{{
    {Verdict::ConnectionProblem, "Error", "Internet connection problems", QMessageBox::Critical,
     QMessageBox::Ok},
    {Verdict::NoUpdate, "No Update", "No Update Text", QMessageBox::Information, QMessageBox::Ok},
    {Verdict::NewUpdate, "New Update", "New Update Text", QMessageBox::Question,
     QMessageBox::Yes | QMessageBox::No},
}};

// The titles and texts of the answer boxes, in the order of kAnswerBoxes, taken from the text
// table when a check starts so that nothing refers to the table afterwards.
struct AnswerTexts {
    std::array<std::pair<QString, QString>, kAnswerBoxes.size()> boxes;

    explicit AnswerTexts(const TextTable& texts) {
        for (std::size_t i = 0; i < kAnswerBoxes.size(); ++i)
            boxes[i] = {msgText(texts, kAnswerBoxes[i].titleKey), msgText(texts, kAnswerBoxes[i].textKey)};
    }
};

// An application-modal box that deletes itself when answered; onYes runs when Yes closed it.
void openBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons, std::function<void()> onYes = {}) {
    auto* box = new QMessageBox(icon, title, text, buttons, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    if (onYes)
        QObject::connect(box, &QMessageBox::finished, box, [onYes = std::move(onYes)](int result) {
            if (result == QMessageBox::Yes) onYes();
        });
    box->show();
}

void openHomePage(const UpdateCheckOptions& options) {
    const QUrl home(
        QString::fromUtf8(product::kWebAddress.data(), static_cast<qsizetype>(product::kWebAddress.size())));
    if (options.openUrl)
        options.openUrl(home);
    else
        systemDesktop().openUrl(home);
}

update::FetchOptions fetchOptions(const UpdateCheckOptions& options) {
    update::FetchOptions fetch;
    if (options.silenceTimeout) fetch.silenceTimeout = *options.silenceTimeout;
    return fetch;
}

// One check in progress: the exchange on its worker thread, followed from a timer. Owned by its
// window (or the application); it shows the answer's box and then deletes itself. Destroyed
// earlier, it stops the exchange and shows nothing.
class UpdateCheck : public QObject {
public:
    UpdateCheck(QObject* owner, QWidget* boxParent, AnswerTexts texts, UpdateCheckOptions options)
        : QObject(owner), boxParent_(boxParent), texts_(std::move(texts)), options_(std::move(options)) {
        setObjectName(kUpdateCheckObjectName);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // The worker keeps its own copies: it may still run while this object's members go.
        auto answer = std::make_shared<std::string>();
        follow(
            this,
            [answer, url = options_.url.empty() ? update::updateUrl() : options_.url, agent = displayTitle(),
             fetch = fetchOptions(options_)](std::stop_token stop) {
                try {
                    *answer = update::fetchFirstLine(url, agent, fetch, stop);
                } catch (...) {
                    answer->clear(); // out of memory: no usable answer
                }
            },
            {}, [this, answer] { showAnswer(*answer); }, update::kPollInterval);
    }
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;
    ~UpdateCheck() override { QApplication::restoreOverrideCursor(); }

private:
    void showAnswer(const std::string& answer) {
        const Verdict verdict = update::judgeVersion(update::readVersionNumber(answer));
        for (std::size_t i = 0; i < kAnswerBoxes.size(); ++i) {
            const AnswerBox& row = kAnswerBoxes[i];
            if (row.verdict != verdict) continue;
            std::function<void()> onYes;
            if (verdict == Verdict::NewUpdate) onYes = [options = options_] { openHomePage(options); };
            openBox(boxParent_, row.icon, texts_.boxes[i].first, texts_.boxes[i].second, row.buttons,
                    std::move(onYes));
        }
        deleteLater();
    }

    QPointer<QWidget> boxParent_;
    AnswerTexts texts_;
    UpdateCheckOptions options_;
};

void startCheck(QWidget* parent, AnswerTexts texts, const UpdateCheckOptions& options) {
    QObject* owner = parent ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    if (!owner || owner->findChild<QObject*>(kUpdateCheckObjectName, Qt::FindDirectChildrenOnly)) return;
    new UpdateCheck(owner, parent, std::move(texts), options);
}

} // namespace

void checkForUpdatesInteractive(QWidget* parent, const TextTable& texts, const UpdateCheckOptions& options) {
    startCheck(parent, AnswerTexts(texts), options);
}

void scheduledUpdateCheck(QWidget* parent, Settings& settings, const TextTable& texts,
                          const UpdateCheckOptions& options) {
    if (!update::takeScheduledCheck(settings, localNowDate())) return;
    // The box belongs to parent, so its answer never outlives the window it would start from.
    openBox(parent, QMessageBox::Question, msgText(texts, "Check for Updates"),
            msgText(texts, "Ask check for updates"), QMessageBox::Yes | QMessageBox::No,
            [parent, answers = AnswerTexts(texts), options] { startCheck(parent, answers, options); });
}

} // namespace quorlin::gui
