/*
 * Builds the help shown under the filename mask edit and fills its example line. placeholderLinks
 * renders each placeholder as a link whose target is its index. buildMaskHelp places that label
 * and an empty plain-text example label at top on the parent. Its link handler turns the index
 * back into the placeholder and inserts it into the edit. showFirstFileName fills the example from
 * firstFileName, which expands the mask with the naming code's expandMaskWith.
 */
#include "gui/prefs/mask_help.h"

#include "engine/naming.h"
#include "gui/dialogs/warning.h"
#include "settings/formats.h"

#include <QLabel>
#include <QLineEdit>

namespace quorlin::gui::prefs {
namespace {

// Below the mask row, in device-independent pixels from its top: four lines of placeholders, then
// the name.
constexpr QRect kPlaceholders{10, 26, 460, 64};
// Starts just below the placeholders (26 + 64 = 90), so both labels move together when translated
// by top.
constexpr QRect kExample{10, 92, 460, 20};

} // namespace

std::string firstFileName(const Settings& s, const RunState& run, const std::filesystem::path& file) {
    // A copy, so the caller's run state stays untouched; only the input path and conversion type
    // change.
    RunState first = run;
    first.inputPath = file.empty() ? std::string(kSampleFileName) : file.string();
    // An output format that isn't valid falls back to the first listed one, so the name is still
    // made for a real format.
    first.conversionType =
        isValidConversionType(s.outputFormat) ? s.outputFormat : std::string(outputFormatList().front());
    return expandMaskWith(s.filenameMask, NamingContext{first, localTimeNow()}, false);
}

QString placeholderLinks(const TextTable& texts) {
    // The caption and every placeholder text are HTML-escaped, because the label shows rich text.
    QString html = uiText(texts.lookup("Preferences", "Placeholders")).toHtmlEscaped();
    const auto all = placeholders();
    for (std::size_t i = 0; i < all.size(); ++i)
        html += QStringLiteral(" <a href=\"%1\">%2</a>").arg(i).arg(uiText(all[i]).toHtmlEscaped());
    return html;
}

MaskHelp buildMaskHelp(QLineEdit* mask, QWidget* parent, int top, const TextTable& texts) {
    MaskHelp help;
    help.placeholders = new QLabel(placeholderLinks(texts), parent);
    help.placeholders->setObjectName("maskPlaceholders");
    help.placeholders->setAccessibleName(uiText(texts.lookup("Preferences", "Placeholders")));
    help.placeholders->setGeometry(kPlaceholders.translated(0, top));
    help.placeholders->setWordWrap(true);
    help.placeholders->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    help.placeholders->setTextFormat(Qt::RichText);
    help.placeholders->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(help.placeholders, &QLabel::linkActivated, mask, [mask](const QString& link) {
        bool ok = false;
        // A link that isn't a number, or is past the end of the list, does nothing.
        const std::size_t index = link.toULong(&ok);
        if (!ok || index >= placeholders().size()) return;
        mask->insert(uiText(placeholders()[index]));
        mask->setFocus();
    });

    help.example = new QLabel(parent);
    help.example->setObjectName("maskExample");
    help.example->setGeometry(kExample.translated(0, top));
    // Plain text, so a file name containing < or & shows as written.
    help.example->setTextFormat(Qt::PlainText);
    return help;
}

void showFirstFileName(const MaskHelp& help, const TextTable& texts, const Settings& s, const RunState& run,
                       const std::filesystem::path& file) {
    const QString text =
        uiText(fillMessage(texts.lookup("Preferences", "First file"), firstFileName(s, run, file)));
    help.example->setText(text);
    help.example->setAccessibleName(text);
}

} // namespace quorlin::gui::prefs
