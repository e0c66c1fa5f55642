/*
 * Looks up a person by mobile number and offers the one found for confirmation. ColleagueAddDialog
 * holds the state of the search and is kept by shared pointers, while ColleagueAddBody only
 * displays it. A tap on search runs searchByMobile, which checks the number, awaits the finder and
 * calls notify; that reaches the body through the changed hook, and refresh reads the state again.
 * Confirming closes the dialog and hands the user to the owner's callback.
 */
#include "widgets/outputs/ColleagueAddDialog.h"

#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/media/AppImage.h"
#include "common/messages/AppToast.h"
#include "common/text/AppText.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The dialog's content: built once, shown again in place whenever the record changes,
// so the field keeps its text and its focus.
class ColleagueAddBody : public QWidget {
public:
    // The dialog must not be null, as refresh reads it before the constructor ends. The body
    // shares its ownership, so the record lives at least as long as the widget.
    ColleagueAddBody(std::shared_ptr<ColleagueAddDialog> dialog, QWidget *parent)
        : QWidget(parent), m_dialog(std::move(dialog))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        AppTextField::Options field;
        field.hint = ColleagueAddDialog::kMobileLabel.toString();
        field.keyboard = KeyboardType::phone;
        field.textAlign = Qt::AlignCenter;
        // The length searchByMobile accepts: 09 and nine more digits.
        field.maxLength = 11;
        m_field = new AppTextField(field, this);
        m_field->setObjectName(u"colleague_mobile"_s);
        column->addWidget(m_field);
        column->addSpacing(10);
        AppButton::Options search;
        search.label = ColleagueAddDialog::kSearchLabel.toString();
        search.height = 50;
        m_search = new AppButton(search, this);
        m_search->setObjectName(u"colleague_search"_s);
        column->addWidget(m_search);
        m_gap = new QWidget(this);
        m_gap->setFixedHeight(20);
        column->addWidget(m_gap);
        m_result = new QWidget(this);
        m_resultLayout = new QVBoxLayout(m_result);
        m_resultLayout->setContentsMargins(0, 0, 0, 0);
        m_resultLayout->setSpacing(0);
        column->addWidget(m_result);

        const std::weak_ptr<ColleagueAddDialog> weak = m_dialog;
        connect(m_field, &AppTextField::changed, this, [weak] {
            if (auto shown = weak.lock())
                shown->textEdited();
        });
        // The returned task is not awaited: it runs up to its first wait inside this handler and
        // goes on by itself later.
        connect(m_search, &TapArea::tapped, this, [weak, this] {
            if (auto shown = weak.lock())
                shown->searchByMobile(m_field->text());
        });
        const QPointer<ColleagueAddBody> self(this);
        // There is one hook, so the body built last receives the notifications.
        m_dialog->changed = [self] {
            if (self)
                self->refresh();
        };
        refresh();
    }
    ~ColleagueAddBody() override
    {
        // The record can outlive the body, for example during a search, and must not keep a hook
        // to it.
        if (m_dialog)
            m_dialog->changed = nullptr;
    }

    void refresh()
    {
        const ColleagueAddDialog &dialog = *m_dialog;
        m_search->setLabel((dialog.busy() ? ColleagueAddDialog::kBusyLabel : ColleagueAddDialog::kSearchLabel).toString());
        // Search stays off while a user is shown; editing the number drops that user and turns it
        // on again.
        m_search->setButtonEnabled(!dialog.busy() && !dialog.found());
        // Appears with the first search, even one whose number was refused.
        m_gap->setVisible(dialog.searched());
        const std::optional<QString> shownId = dialog.found() ? dialog.found()->serverId : std::nullopt;
        // A change of the busy state alone leaves the result panel as it is. Presence is compared
        // besides the id, because a user without a server id and no user at all both give an empty
        // id.
        if (dialog.found().has_value() == m_showsUser && shownId == m_shownId)
            return;
        m_showsUser = dialog.found().has_value();
        m_shownId = shownId;
        // Takes the old panel out of the layout together with its texts and buttons; on the first
        // build it is null, which delete allows.
        delete m_found;
        m_found = nullptr;
        if (m_showsUser)
            buildFound(*dialog.found());
        m_result->setVisible(m_showsUser);
    }

private:
    void buildFound(const User &user)
    {
        m_found = new QWidget(m_result);
        auto *column = new QVBoxLayout(m_found);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_resultLayout->addWidget(m_found);
        // An absent image, name or mobile is passed on as an empty string, so the panel keeps the
        // same parts for every user.
        column->addWidget(AppImage::avatar(user.image.value_or(QString()), 60, 60, {}, m_found), 0, Qt::AlignHCenter);
        column->addWidget(new AppText(user.fullName.value_or(QString()), {.size = 20, .align = Qt::AlignCenter}, m_found));
        column->addWidget(new AppText(user.mobile.value_or(QString()), {.size = 16, .align = Qt::AlignCenter}, m_found));
        column->addSpacing(20);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        AppButton::Options confirm;
        confirm.label = m_dialog->options().confirmLabel;
        confirm.height = 38;
        auto *add = new AppButton(confirm, m_found);
        add->setObjectName(u"colleague_confirm"_s);
        AppButton::Options cancel;
        cancel.label = ColleagueAddDialog::kCancelLabel.toString();
        cancel.height = 38;
        cancel.background = PaletteSlot::cardOutline;
        cancel.labelColor = PaletteSlot::text;
        auto *no = new AppButton(cancel, m_found);
        no->setObjectName(u"colleague_cancel"_s);
        row->addWidget(add);
        row->addWidget(no);
        column->addLayout(row);
        // A copy of its own, because popping the route may destroy this body and its m_dialog
        // before confirm is called.
        const std::shared_ptr<ColleagueAddDialog> dialog = m_dialog;
        connect(add, &TapArea::tapped, this, [dialog, this] {
            // Popped first, so that whatever onConfirm opens comes after this dialog's route was
            // taken away.
            ModalRoute::popAbove(this);
            dialog->confirm();
        });
        // Cancel only closes: onConfirm does not run.
        connect(no, &TapArea::tapped, this, [this] { ModalRoute::popAbove(this); });
    }

    std::shared_ptr<ColleagueAddDialog> m_dialog;
    AppTextField *m_field = nullptr;
    AppButton *m_search = nullptr;
    QWidget *m_gap = nullptr;
    QWidget *m_result = nullptr;
    QVBoxLayout *m_resultLayout = nullptr;
    QWidget *m_found = nullptr;
    // What the result area shows at present, kept so that refresh can tell whether to rebuild it.
    bool m_showsUser = false;
    std::optional<QString> m_shownId;
};

} // namespace

ColleagueAddDialog::ColleagueAddDialog(Options options) : m_options(std::move(options))
{
    // Filled in here so that searchByMobile can call showMessage without checking it.
    if (!m_options.showMessage)
        m_options.showMessage = [](const QString &text) { showToast(text); };
}

AppDialog *ColleagueAddDialog::show(const std::shared_ptr<ColleagueAddDialog> &dialog, QWidget *context)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = kTitle.toString();
    options.icon = HeaderIcon{AppIcon::mdi(u"accountSearch"_s), 25};
    options.showSearch = false;
    // The builder holds the record too, so the caller may drop its own pointer once the dialog is
    // shown.
    options.body = [dialog](QWidget *parent, const Redraw &) -> QWidget * { return new ColleagueAddBody(dialog, parent); };
    return AppDialog::present(options, context);
}

bool ColleagueAddDialog::isAlreadyListed(const QString &mobile) const
{
    // Numbers are compared as plain text, and a listed user without a mobile never matches.
    return std::any_of(m_options.present.begin(), m_options.present.end(),
                       [&](const User &user) { return user.mobile && *user.mobile == mobile; });
}

// The text is taken by value, since a reference could dangle once the coroutine has been
// suspended. The dialog has to be owned by a shared_ptr, or the pointer taken below is null and
// keeps nothing alive.
QCoro::Task<> ColleagueAddDialog::searchByMobile(QString typed)
{
    // The dialog may be closed while the server answers: the record lives on in here.
    const std::shared_ptr<ColleagueAddDialog> keep = weak_from_this().lock();
    // Dropped before the checks, so that a refused number does not leave the previous user open to
    // confirmation.
    m_found.reset();
    m_searched = true;
    // 09123456789 passes; 9123456789 lacks the leading 0 and 0912345678 is one digit short, so
    // both are refused.
    static const QRegularExpression mobilePattern(u"^09\\d{9}$"_s);
    // \d would take Persian digits too: only ASCII ones make a number here.
    const bool ascii = std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 0x80; });
    QString refusal;
    if (!ascii || !mobilePattern.match(typed).hasMatch())
        refusal = kInvalidText.toString();
    else if (isAlreadyListed(typed))
        refusal = kListedText.toString();
    else if (m_options.rights && m_options.rights->user() && m_options.rights->user()->mobile == typed)
        refusal = kOwnNumberText.toString();
    // The first check that fails sets the text, and an empty one means that all passed. The finder
    // is therefore never asked about a malformed number, a listed one or the user's own.
    if (!refusal.isEmpty()) {
        m_busy = false;
        // The body drops the old result before the message appears.
        notify();
        m_options.showMessage(refusal);
        co_return;
    }
    m_busy = true;
    // Shows the busy label and disables the button, which holds off a second tap while the finder
    // works.
    notify();
    // Not a conditional around co_await: g++ 12 mishandles its temporaries.
    std::optional<User> found;
    // Without a finder the search ends at once with nobody found.
    if (m_options.finder) {
        // A copy in the coroutine's frame keeps the callable and its captures alive until the wait
        // is over.
        Finder finder = m_options.finder;
        found = co_await finder(typed);
    }
    m_busy = false;
    // An empty answer leaves no panel, and the search button is enabled again for another try.
    m_found = std::move(found);
    notify();
}

void ColleagueAddDialog::textEdited()
{
    // With nobody found there is nothing to withdraw, so ordinary typing causes no refresh.
    // Otherwise the user shown would no longer belong to the number in the field.
    if (!m_found)
        return;
    m_found.reset();
    notify();
}

void ColleagueAddDialog::confirm()
{
    // Does nothing without a found user or a callback.
    if (m_found && m_options.onConfirm)
        m_options.onConfirm(*m_found);
}

void ColleagueAddDialog::notify() const
{
    // Empty before a body is built and after it is destroyed; a search that ends then still
    // updates the record but redraws nothing.
    if (changed)
        changed();
}

} // namespace dv
