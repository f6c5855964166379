/*
 * Keeps the text table and Qt's translators on one language. show loads the language's file into
 * the table and swaps the installed Qt translators for that code's; the destructor removes them
 * from the application before they are freed.
 */
#include "gui/main/window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorlin::gui {

WindowLanguage::WindowLanguage(TextTable& texts, std::vector<std::filesystem::path> folders)
    : texts_(texts), folders_(std::move(folders)) {}

WindowLanguage::~WindowLanguage() {
    for (const auto& translator : translators_)
        QCoreApplication::removeTranslator(translator.get());
}

std::string WindowLanguage::effectiveCode(std::string_view code) const {
    return languageFile(code, folders_).empty() ? std::string(kEnglishCode) : std::string(code);
}

bool WindowLanguage::show(std::string_view code) {
    const std::filesystem::path file = languageFile(code, folders_);
    const std::string wanted = file.empty() ? std::string(kEnglishCode) : std::string(code);
    // The comparison uses the code actually shown, so a code without a file, asked for while
    // English shows, changes nothing; loaded_ forces the first load.
    if (loaded_ && wanted == shown_) return false;
    texts_.load(file);
    loaded_ = true;
    shown_ = wanted;

    // Old translators go before new ones are installed; English installs none.
    for (const auto& translator : translators_)
        QCoreApplication::removeTranslator(translator.get());
    translators_.clear();
    if (wanted == kEnglishCode) return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_", "qt_"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue missing for this code is skipped.
        if (!translator->load(QLatin1String(catalogue) + QString::fromStdString(wanted), folder)) continue;
        QCoreApplication::installTranslator(translator.get());
        translators_.push_back(std::move(translator));
    }
    return true;
}

} // namespace quorlin::gui
