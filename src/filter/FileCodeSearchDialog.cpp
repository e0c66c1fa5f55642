/*
 * Shows a dialog that looks up a file by its code or its identifier, with a button to the filter
 * page for users who may search further. The body is built anew on each redraw, so the mode and
 * the typed text live in a SearchState shared by the builder and the handlers of its widgets.
 * Searches navigate from the widget that opened the dialog, and the dialog hides while the page
 * they open is on top. The builder leaves object names and a property on the body, through which
 * partsOf() and modeOf() read it back.
 */
#include "filter/FileCodeSearchDialog.h"

#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/theme/AppPalette.h"
#include "services/files/QuickActions.h"
#include "repositories/AccessRights.h"
#include "server/JsonFields.h"
#include "shell/RouteNavigator.h"
#include "shell/SessionManager.h"
#include "shell/TaskbarActions.h"

#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QHBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

const QColor kBlue900(0x0D, 0x47, 0xA1);
const QColor kTeal900(0x00, 0x4D, 0x40);

// What the dialog keeps across redraws of its body.
struct SearchState {
    // Becomes null if the opener is destroyed while the dialog is open; the handlers then use the
    // body as context instead.
    QPointer<QWidget> opener;
    FileCodeSearchDialog::Mode mode = FileCodeSearchDialog::Mode::byCode;
    QString text;
    // Worked out once in show(), so a redraw does not look at the rights again.
    bool advanced = false;
};

// A code takes digits of any script; anything else typed is refused.
EditValue digitsOnly(const EditValue &old, const EditValue &edited)
{
    // One wrong character rejects the whole edit: pasting "3a" after "12" leaves "12", not "123".
    // Empty text passes, so the field can be cleared.
    for (const QChar c : edited.text) {
        if (!c.isDigit())
            return old;
    }
    return edited;
}

// The opener's context reaches the session; the dialog's own widgets lie outside it.
void search(QWidget *context, const SearchState &state)
{
    if (state.mode == FileCodeSearchDialog::Mode::byCode) {
        // The field accepts digits of other scripts, so a code is normalised before the lookup. An
        // identifier below is only trimmed.
        openFileByCode(context, normaliseDigits(state.text.trimmed()));
        return;
    }
    pushRoute(context, u"file_list"_s, queryArguments(codeSearchFileListArguments(state.text.trimmed())));
}

AppButton *modeButton(const QString &label, bool selected, QWidget *parent)
{
    return new AppButton({.height = 50,
                          .background = selected ? ThemeColor(kBlue900) : ThemeColor(PaletteSlot::fieldBackground),
                          .labelColor = selected ? ThemeColor(AppPalette::white()) : ThemeColor(PaletteSlot::text),
                          .label = label,
                          .labelSize = 18,
                          .elevation = 0,
                          .radii = CornerRadii::all(10)},
                         parent);
}

// The dialog stays open under the page a search opens: hidden while a page stands above
// the one it was opened on, shown again when that page is back on top. Drawn over the
// opened page instead, it would hide the very result it led to. A page that replaces the
// one below (the splash giving way to the home page) leaves it shown.
void keepUnderPushedPages(AppDialog *dialog, QWidget *context)
{
    // If the context has no navigator of this type, the dialog simply stays visible.
    auto *navigator = dynamic_cast<RouteNavigator *>(PageNavigator::of(context));
    if (!dialog || !navigator)
        return;
    const int openedAt = navigator->depth();
    // With the dialog as receiver, the connection ends when the dialog is destroyed. The navigator
    // can be a plain pointer because its own signal is what runs the lambda.
    QObject::connect(navigator, &RouteNavigator::locationChanged, dialog,
                     [dialog = QPointer<AppDialog>(dialog), navigator, openedAt](const QString &) {
                         // Without this check a page change during closing could make the dialog
                         // visible again.
                         if (!dialog || dialog->isClosing())
                             return;
                         // Opened at depth 2, a pushed page gives 3 and hides the dialog; going
                         // back gives 2 and shows it. A replaced page keeps the depth at 2, so
                         // nothing changes.
                         dialog->setVisible(navigator->depth() <= openedAt);
                         if (dialog->isVisible())
                             dialog->raise();
                     });
}

} // namespace

AppDialog *FileCodeSearchDialog::show(QWidget *context)
{
    auto state = std::make_shared<SearchState>();
    state->opener = context;
    // Without a session in scope the flag stays false and the advanced button is left out.
    if (auto *session = DependencyScope::find<SessionManager>(context))
        state->advanced = AccessRights::ofCurrentUser(session->store()).canAdvancedSearch();

    AppDialogOptions options;
    options.width = 550;
    options.title = kTitle.toString();
    options.icon = HeaderIcon{AppIcon::mdi(u"magnify"_s), 22};
    options.showSearch = false;
    // The builder holds its own reference to the state, which keeps it alive after show() returns.
    options.body = [state](QWidget *parent, const Redraw &redraw) -> QWidget * {
        auto *body = new QWidget(parent);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(15, 10, 15, 0);
        column->setSpacing(0);
        SearchState &s = *state;
        const bool byCode = s.mode == Mode::byCode;
        // Records the mode this body was built for, which is what modeOf() reads.
        body->setProperty("byCode", byCode);
        FileCodeSearchDialog::Parts parts;

        auto *modes = new QHBoxLayout;
        modes->setSpacing(10);
        parts.codeMode = modeButton(u"کد فایل"_s, byCode, body);
        parts.identifierMode = modeButton(u"شناسه فایل"_s, !byCode, body);
        modes->addWidget(parts.codeMode, 1);
        modes->addWidget(parts.identifierMode, 1);
        column->addLayout(modes);
        // Redraw is captured by copy, since the parameter is a reference that may not outlast the
        // builder. Tapping the mode already chosen returns early and keeps the present field.
        const auto choose = [state, redraw](Mode mode) {
            if (state->mode == mode)
                return;
            state->mode = mode;
            redraw();
        };
        QObject::connect(parts.codeMode, &TapArea::tapped, body, [choose] { choose(Mode::byCode); });
        QObject::connect(parts.identifierMode, &TapArea::tapped, body, [choose] { choose(Mode::byIdentifier); });
        column->addSpacing(10);

        AppTextField::Options field;
        field.hint = byCode ? u"کد فایل را وارد کنید"_s : u"شناسه فایل را وارد کنید"_s;
        field.keyboard = byCode ? KeyboardType::number : KeyboardType::text;
        field.textSize = 20;
        field.cornerRadius = 25;
        field.textAlign = Qt::AlignCenter;
        // Puts back what was typed before a redraw, so switching the mode does not lose it.
        field.text = s.text;
        if (byCode)
            field.formatters.append(&digitsOnly);
        parts.field = new AppTextField(std::move(field), body);
        column->addWidget(parts.field);
        QObject::connect(parts.field, &AppTextField::changed, body, [state](const QString &text) { state->text = text; });
        // Stores the submitted text first, because search() reads the state and not the field.
        QObject::connect(parts.field, &AppTextField::submitted, body, [state, body](const QString &text) {
            state->text = text;
            search(state->opener ? state->opener.data() : body, *state);
        });
        column->addSpacing(20);

        parts.find = new AppButton({.height = 50, .background = kBlue900, .label = u"پیدا کن!"_s, .labelSize = 18}, body);
        column->addWidget(parts.find);
        QObject::connect(parts.find, &TapArea::tapped, body, [state, body] { search(state->opener ? state->opener.data() : body, *state); });
        column->addSpacing(10);

        if (s.advanced) {
            parts.advanced = new AppButton(
                {.height = 50, .background = kTeal900, .label = u"جستجوی پیشرفته"_s, .labelSize = 18}, body);
            column->addWidget(parts.advanced);
            QObject::connect(parts.advanced, &TapArea::tapped, body, [state, body] {
                pushRoute(state->opener ? state->opener.data() : body, u"filter"_s,
                          queryArguments(filterPageArguments()));
            });
            column->addSpacing(10);
        }
        // partsOf() finds the widgets by these names, so the two places have to change together.
        parts.codeMode->setObjectName(u"codeMode"_s);
        parts.identifierMode->setObjectName(u"identifierMode"_s);
        parts.field->setObjectName(u"codeField"_s);
        parts.find->setObjectName(u"find"_s);
        if (parts.advanced)
            parts.advanced->setObjectName(u"advanced"_s);
        // The typing goes on in the new field.
        QPointer<AppTextField> typed = parts.field;
        // Runs on a later turn of the event loop, after the builder has returned the body to the
        // dialog. If another redraw deletes the body first, the timer is dropped with it.
        QTimer::singleShot(0, body, [typed] {
            if (typed && typed->editor())
                typed->editor()->setFocus();
        });
        return body;
    };
    AppDialog *dialog = AppDialog::present(options, context);
    keepUnderPushedPages(dialog, context);
    return dialog;
}

FileCodeSearchDialog::Parts FileCodeSearchDialog::partsOf(AppDialog *dialog)
{
    QWidget *body = dialog ? dialog->body() : nullptr;
    if (!body)
        return {};
    // findChild gives null for a name it does not find, so the last part is null when the advanced
    // button was not built. The order must follow the fields of Parts.
    return {body->findChild<AppButton *>(u"codeMode"_s), body->findChild<AppButton *>(u"identifierMode"_s),
            body->findChild<AppTextField *>(u"codeField"_s), body->findChild<AppButton *>(u"find"_s),
            body->findChild<AppButton *>(u"advanced"_s)};
}

FileCodeSearchDialog::Mode FileCodeSearchDialog::modeOf(AppDialog *dialog)
{
    QWidget *body = dialog ? dialog->body() : nullptr;
    // Without a dialog or a body this gives byCode, the mode a new dialog starts in.
    return body && !body->property("byCode").toBool() ? Mode::byIdentifier : Mode::byCode;
}

} // namespace dv
