#include "gui/tasks/output_names.h"

#include "gui/dialogs/warning.h"
#include "gui/tasks/progress_common.h"
#include "run/run_setup.h"
#include "settings/text.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>

#include <string>
#include <vector>

namespace quorlin::gui {

namespace {

// The answers: the word the setting stores, what the run does, and the question's button.
struct Answer {
    std::string_view word;
    OnExist onExist;
    std::string_view textKey; // group "Dialog"
    std::string_view buttonName;
};

// In the order the question offers them. Rename never replaces a file on disk either.
constexpr Answer kAnswers[] = {
    {"Overwrite", OnExist::Overwrite, "Overwrite", "overwriteButton"},
    {"Skip", OnExist::Skip, "Skip existing", "skipButton"},
    {"Rename", OnExist::RenameFree, "Rename", "renameButton"},
};

// The entries whose output name is taken, counted on a worker thread while the window repaints.
std::size_t countTakenNames(GuiContext& ctx, const MainWindowAccess& main) {
    const ConversionJob job{ctx.settings, ctx.run, ctx.inputs, {}, 1, OnExist::Overwrite, nullptr};
    std::size_t taken = 0;
    QEventLoop loop;
    QObject owner; // the worker is joined when this goes
    const MainWindowDisabled disabled(main.window);
    follow(
        &owner, [&job, &taken](std::stop_token) { taken = scanOutputNames(job).takenCount(); }, {},
        [&loop] { loop.quit(); }, kPollInterval);
    // Repaints go on; input waits, so no command can start a second run meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return taken;
}

std::optional<OnExist> askOnExist(GuiContext& ctx, const MainWindowAccess& main, std::size_t taken) {
    auto text = [&](std::string_view group, std::string_view key) {
        return uiText(ctx.texts.lookup(group, key));
    };
    QMessageBox box(QMessageBox::Question, text("Dialog", "Output Names"), text("Msg", "Output names taken"),
                    QMessageBox::NoButton, main.window);
    box.setObjectName("outputNamesQuestion");
    box.setInformativeText(uiText(fillMessage(ctx.texts.lookup("Msg", "Output names count"),
                                              std::to_string(taken), std::to_string(ctx.inputs.size()))));
    std::vector<QPushButton*> buttons;
    for (const Answer& answer : kAnswers) {
        QPushButton* button = box.addButton(text("Dialog", answer.textKey), QMessageBox::AcceptRole);
        button->setObjectName(QString::fromUtf8(answer.buttonName.data(), answer.buttonName.size()));
        button->setAccessibleName(button->text());
        buttons.push_back(button);
    }
    QPushButton* cancel = box.addButton(text("Dialog", "Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName("cancelButton");
    cancel->setAccessibleName(cancel->text());
    box.setEscapeButton(cancel);
    // The answer that loses nothing.
    box.setDefaultButton(buttons.back());
    auto* remember = new QCheckBox(text("Dialog", "Remember my answer"));
    remember->setObjectName("rememberAnswer");
    remember->setAccessibleName(remember->text());
    box.setCheckBox(remember); // the box owns it
    box.exec();

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() != buttons[i]) continue;
        if (remember->isChecked()) ctx.settings.onExistingOutput = std::string(kAnswers[i].word);
        return kAnswers[i].onExist;
    }
    return std::nullopt;
}

} // namespace

std::optional<OnExist> rememberedOnExist(std::string_view setting) {
    for (const Answer& answer : kAnswers)
        if (equalsIgnoreCase(setting, answer.word)) return answer.onExist;
    return std::nullopt;
}

std::optional<OnExist> chooseOnExist(GuiContext& ctx, const MainWindowAccess& main) {
    if (const auto remembered = rememberedOnExist(ctx.settings.onExistingOutput)) return remembered;
    const std::size_t taken = countTakenNames(ctx, main);
    if (taken == 0) return OnExist::Overwrite;
    return askOnExist(ctx, main, taken);
}

} // namespace quorlin::gui
