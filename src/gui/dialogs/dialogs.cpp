/*
 * Builds the small modal windows and the addresses they open. Each dialog is laid out in fixed
 * geometry through the local helpers, which create labels, icon buttons and rich-text links as
 * children of the dialog, so Qt deletes them with it. Texts come from the text table by group and
 * key. Links and searches are never opened here but passed to the OpenUrl handler each dialog was
 * given. Callers read the outcome after a dialog closes: the chooser's choice, or the find
 * dialog's accepted result.
 */
#include "gui/dialogs/dialogs.h"

#include "settings/product.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

namespace quorlin::gui {
namespace {

// Uses the view's explicit size, so the text needs no terminating null.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QString textOf(const TextTable& texts, std::string_view group, std::string_view key) {
    return qs(texts.lookup(group, key));
}

// Besides the fixed size and modality, the context-help button is taken off the title bar where
// the platform adds one.
void fixSize(QDialog* dialog, int w, int h) {
    dialog->setFixedSize(w, h);
    dialog->setModal(true);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// Vertical centring is always added to the given horizontal alignment, so text stays in the middle
// of a taller label.
QLabel* label(QWidget* parent, const QString& text, QRect where, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(where);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QPushButton* imageButton(QWidget* parent, const QIcon& icon, const QString& name, QRect where) {
    auto* b = new QPushButton(parent);
    b->setGeometry(where);
    b->setIcon(icon);
    b->setIconSize(QSize(48, 48));
    if (icon.isNull()) b->setText(name); // without a picture the button still says what it does
    // The name also becomes the accessible name and tooltip, so a picture-only button is still
    // announced and explained.
    b->setAccessibleName(name);
    b->setToolTip(name);
    return b;
}

// The address and the shown text are both HTML-escaped before they go into the anchor, so an & or
// < in either keeps the markup intact.
QLabel* link(QWidget* parent, const QString& shown, const QUrl& target, QRect where,
             const Desktop::OpenUrl& open) {
    // No colour of its own: the link takes the palette's link colour, readable on dark palettes too.
    auto* l = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toString().toHtmlEscaped(), shown.toHtmlEscaped()),
        parent);
    l->setGeometry(where);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setAccessibleName(shown);
    // The activated href string is ignored; the captured target goes to a copy of the handler, and
    // with the label as context the connection ends when the label is deleted.
    QObject::connect(l, &QLabel::linkActivated, l, [open, target](const QString&) { open(target); });
    return l;
}

// Lower-cases, cuts to 12 characters, then keeps only ASCII letters and digits, so the cut comes
// before stripping: ".JPEG" gives "jpeg", while "abc.def.ghi.jkl" is cut to "abc.def.ghi." and
// gives "abcdefghi".
QString searchPart(const QString& s) {
    QString out;
    for (QChar c : s.toLower().left(12))
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out += c;
    return out;
}

} // namespace

std::optional<QString> converterSearchAddress(const QString& from, const QString& to, std::string_view site) {
    const QString a = searchPart(from);
    const QString b = searchPart(to);
    // An extension with nothing usable left, such as "" or "***", gives no address, which the find
    // dialog turns into a warning.
    if (a.isEmpty() || b.isEmpty()) return std::nullopt;
    // For site S, "PNG" and ".jpg" give S/find/png-jpg/.
    return QString::fromUtf8(site.data(), qsizetype(site.size())) + QStringLiteral("/find/") + a + u'-' + b +
           u'/';
}

QUrl siteUrl() { return QUrl(qs(product::kSiteAddress)); }
QUrl homePageUrl() { return QUrl(qs(product::kWebAddress)); }
QUrl supportMailUrl(std::string_view subject) {
    QString address = QStringLiteral("mailto:") + qs(product::kSupportMail);
    // An empty subject leaves the bare mailto address with no query part.
    if (!subject.empty()) address += QStringLiteral("?subject=") + qs(subject);
    return QUrl(address);
}

InputChooser::InputChooser(QWidget* parent, const TextTable& texts, const ThemeImages& images)
    : QDialog(parent) {
    setWindowTitle(textOf(texts, "Menu", "Select Input Files"));
    fixSize(this, 270, 160);
    const QString filesText = textOf(texts, "Menu", "Select Input File");
    const QString folderText = textOf(texts, "Menu", "Select Input Folder");
    files_ = imageButton(this, images.button("InFiles"), filesText, QRect(30, 30, 80, 80));
    folder_ = imageButton(this, images.button("InFolder"), folderText, QRect(160, 30, 80, 80));
    label(this, filesText, QRect(10, 120, 120, 30), Qt::AlignHCenter);
    label(this, folderText, QRect(140, 120, 120, 30), Qt::AlignHCenter);
    // The choice is stored before accept(), so a caller reading choice() after the dialog returns
    // sees it; closing the window any other way leaves None.
    connect(files_, &QPushButton::clicked, this, [this] {
        choice_ = Choice::Files;
        accept();
    });
    connect(folder_, &QPushButton::clicked, this, [this] {
        choice_ = Choice::Folder;
        accept();
    });
    files_->setFocus();
}

// texts_ holds a reference, so the table must outlive the dialog; search() needs it for the
// warning.
FindConverterDialog::FindConverterDialog(QWidget* parent, const TextTable& texts, Desktop::OpenUrl open)
    : QDialog(parent), texts_(texts), open_(std::move(open)) {
    setWindowTitle(textOf(texts, "Custom-Converter", "Title"));
    fixSize(this, 370, 60);
    auto* fromLabel = label(this, textOf(texts, "Custom-Converter", "From"), QRect(10, 23, 40, 20));
    from_ = new QLineEdit(this);
    from_->setGeometry(50, 20, 80, 20);
    from_->setAccessibleName(fromLabel->text());
    fromLabel->setBuddy(from_);
    auto* toLabel = label(this, textOf(texts, "Custom-Converter", "To"), QRect(150, 23, 30, 20));
    to_ = new QLineEdit(this);
    to_->setGeometry(180, 20, 80, 20);
    to_->setAccessibleName(toLabel->text());
    toLabel->setBuddy(to_);
    search_ = new QPushButton(textOf(texts, "Custom-Converter", "Search"), this);
    search_->setGeometry(280, 18, 80, 25);
    // As the default button it is pressed by Enter in either edit.
    search_->setDefault(true);
    search_->setAutoDefault(true);
    connect(search_, &QPushButton::clicked, this, &FindConverterDialog::search);
    from_->setFocus();
}

void FindConverterDialog::search() {
    const auto address = converterSearchAddress(from_->text(), to_->text(), product::kSiteAddress);
    // The dialog stays open after the warning, so the extensions can be corrected.
    if (!address) {
        showWarning(this, texts_, textOf(texts_, "Msg", "Empty extensions"));
        return;
    }
    // Hidden before the handler runs, so it is off screen while the address opens; accept() then
    // sets the Accepted result and ends exec().
    hide();
    open_(QUrl(*address));
    accept();
}

AboutDialog::AboutDialog(QWidget* parent, const TextTable& texts, const ThemeImages& images,
                         Desktop::OpenUrl open)
    : QDialog(parent) {
    setWindowTitle(textOf(texts, "About", "Title"));
    fixSize(this, 360, 240);
    // The banner covers the top 40 pixels, the boxed frame the band from 40 to 190, and the OK
    // button sits below at 200.
    auto* banner = new QLabel(this);
    banner->setGeometry(0, 0, 360, 40);
    banner->setPixmap(images.banner());
    banner->setAccessibleName(qs(product::kTitle));
    auto* frame = new QFrame(this);
    frame->setGeometry(0, 40, 360, 150);
    frame->setFrameShape(QFrame::Box);
    label(this, qs(displayTitle()), QRect(20, 50, 320, 20), Qt::AlignHCenter);
    // The copyright line wraps onto a second line rather than being cut where a font runs wide.
    QLabel* notice = label(this, qs(product::kNotice), QRect(20, 70, 320, 36), Qt::AlignHCenter);
    notice->setObjectName(QStringLiteral("aboutNotice"));
    notice->setWordWrap(true);
    label(this, textOf(texts, "About", "Website"), QRect(80, 115, 60, 20));
    label(this, textOf(texts, "About", "Email"), QRect(80, 135, 50, 20));
    link(this, qs(product::kSiteAddress), siteUrl(), QRect(140, 115, 215, 20), open);
    link(this, qs(product::kSupportMail), supportMailUrl(), QRect(140, 135, 215, 20), open);
    auto* ok = new QPushButton(textOf(texts, "Dialog", "OK"), this);
    ok->setGeometry(140, 200, 80, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

// No parent, so it is a top-level window of its own.
UninstallWindow::UninstallWindow(const TextTable& texts, Desktop::OpenUrl open) : QDialog(nullptr) {
    setWindowTitle(textOf(texts, "Uninstall", "Title"));
    fixSize(this, 300, 100);
    check_ = new QCheckBox(textOf(texts, "Uninstall", "Uninstall Text"), this);
    check_->setGeometry(30, 20, 250, 20);
    // Checked from the start: Next alone opens the uninstall page.
    check_->setChecked(true);
    next_ = new QPushButton(textOf(texts, "Uninstall", "Next"), this);
    next_->setGeometry(200, 60, 80, 25);
    next_->setDefault(true);
    // accept() runs whether or not the page was opened.
    connect(next_, &QPushButton::clicked, this, [this, open = std::move(open)] {
        if (check_->isChecked()) open(QUrl(qs(product::kUninstallPage)));
        accept();
    });
    next_->setFocus();
}

} // namespace quorlin::gui
