/*
 * Shows the SMS panel and opens its dialogs. render() rebuilds two tabs of template boxes from a
 * state; boxes and buttons open dialogs, and the events these add to the bloc lead to the next
 * state to render. The provider and template dialogs keep what is typed in optional members of the
 * screen. Those must be set before the form is built, since the form's fields start from them. The
 * dialogs' callbacks hold the screen through a QPointer and test it, because it may be gone by the
 * time they run.
 */
#include "settings/sms/SmsPanelScreen.h"

#include "common/controls/Buttons.h"
#include "common/controls/CardBox.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/SegmentedTabBar.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ExitConfirmation.h"
#include "common/icons/IconView.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "services/contacts/PhoneBookRepository.h"
#include "settings/sms/BulkSmsDialog.h"
#include "settings/sms/SmsMessageField.h"
#include "settings/sms/SmsTemplateText.h"
#include "settings/sms/SmsWidgets.h"
#include "shell/DesktopTaskbar.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

AppIconButton *smallIconButton(const QString &icon, const ThemeColor &color, QWidget *parent)
{
    return new AppIconButton({.radius = 8, .background = PaletteSlot::tint, .icon = AppIcon::mdi(icon), .iconSize = 20,
                              .iconColor = color, .width = 36.0, .height = 36.0},
                             parent);
}

// A scrolling column of template boxes.
QScrollArea *templateList(QVBoxLayout *&rows)
{
    // Two results leave this function: the scroll area, and through the reference the layout that
    // fillTab later fills.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 4, 0, 12);
    rows->setSpacing(10);
    // The stretch pushes the boxes to the top and must stay the last item: fillTab counts on it
    // when it clears and fills the list.
    rows->addStretch(1);
    scroll->setWidget(inner);
    styleKitScrollBars(scroll);
    return scroll;
}

HeaderIcon smsHeaderIcon()
{
    return HeaderIcon{smsIcon(), 22, PaletteSlot::accent};
}

// An absent value shows as an empty field. Masking takes effect only where the editor is a
// QLineEdit.
LabeledTextField *formField(const QString &label, const std::optional<QString> &value, bool masked, QWidget *parent)
{
    auto *field = new LabeledTextField({.text = value.value_or(QString()), .label = label}, parent);
    if (masked) {
        if (auto *line = qobject_cast<QLineEdit *>(field->editor()))
            line->setEchoMode(QLineEdit::Password);
    }
    return field;
}

AppButton *fullWidthButton(const QString &label, QWidget *parent)
{
    return new AppButton({.height = 55, .label = label}, parent);
}

// Closes the dialog that holds the widget.
void closeDialogOf(QWidget *widget)
{
    if (ModalRoute *route = ModalRoute::of(widget))
        route->close();
}

} // namespace

SmsTemplateBox::SmsTemplateBox(const SmsTemplate &entry, QWidget *parent) : QWidget(parent), m_entry(entry)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *title = new AppText(entry.subject.value_or(QString()), {.size = 17, .bold = true}, this);
    row->addWidget(title, 1);
    auto *edit = smallIconButton(u"pencil"_s, PaletteSlot::accent, this);
    edit->setObjectName(u"sms_edit"_s);
    connect(edit, &TapArea::tapped, this, &SmsTemplateBox::editTapped);
    row->addWidget(edit);
    // Deleting and sending are offered for personal templates only; other boxes have the edit
    // button alone.
    if (entry.isPersonal()) {
        auto *remove = smallIconButton(u"delete"_s, QColor(0xE5, 0x39, 0x35), this);
        remove->setObjectName(u"sms_delete"_s);
        connect(remove, &TapArea::tapped, this, &SmsTemplateBox::deleteTapped);
        row->addWidget(remove);
        auto *send = smallIconButton(u"send"_s, QColor(0x43, 0xA0, 0x47), this);
        send->setObjectName(u"sms_send"_s);
        connect(send, &TapArea::tapped, this, &SmsTemplateBox::sendTapped);
        row->addWidget(send);
    }
    column->addLayout(row);
    const QString content = entry.content.value_or(QString());
    // A template without content gets no text row. A default template shows labels in place of its
    // placeholders, while the text of others is not converted.
    if (!content.isEmpty()) {
        m_content = new AppText(shownTextOf(entry.isDefault() ? placeholdersToLabels(content) : content),
                                {.color = PaletteSlot::textSecondary, .size = 15, .lineHeight = 1.5}, this);
        column->addWidget(m_content);
    }
}

void SmsTemplateBox::paintEvent(QPaintEvent *)
{
    paintCardBox(this);
}

SmsPanelScreen::SmsPanelScreen(SmsPanelBloc &bloc, ApiSession &session, LocalStore &hub, QWidget *parent)
    : QWidget(parent), m_bloc(&bloc), m_session(session), m_hub(hub)
{
    // The column is not in a layout of the screen: place() sets its geometry by hand, as the side
    // margins and the part under the taskbar are computed there.
    m_column = new QWidget(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(12);

    auto *card = new CardBox(m_column);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(14, 14, 14, 14);
    cardColumn->setSpacing(12);
    m_active = new AppText(QString(), {.size = 17, .bold = true}, card);
    m_active->setObjectName(u"sms_active_panel"_s);
    cardColumn->addWidget(m_active);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_newTemplate = new AppButton({.height = 50, .label = u"افزودن قالب جدید"_s}, card);
    m_settings = new AppButton({.height = 50, .label = u"تنظیمات پنل پیامکی"_s}, card);
    buttons->addWidget(m_newTemplate, 1);
    buttons->addWidget(m_settings, 1);
    cardColumn->addLayout(buttons);
    column->addWidget(card);

    m_tabs = new SegmentedTabBar({.labels = {kDefaultTab.toString(), kPersonalTab.toString()}, .width = 680,
                                  .background = PaletteSlot::tint},
                                 m_column);
    column->addWidget(m_tabs);
    m_pages = new QStackedWidget(m_column);
    // Tab label, stacked page and m_lists index share one order, 0 for default and 1 for personal.
    // The tab bar's index is passed straight to the stack, so a change to one needs the same
    // change in the others.
    m_pages->addWidget(templateList(m_lists[0]));
    m_pages->addWidget(templateList(m_lists[1]));
    column->addWidget(m_pages, 1);

    connect(m_tabs, &SegmentedTabBar::changed, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_newTemplate, &TapArea::tapped, this, &SmsPanelScreen::openNewTemplateDialog);
    connect(m_settings, &TapArea::tapped, this, &SmsPanelScreen::openProviderDialog);
    // This comes last because render() uses the title, both lists and the tab bar made above.
    render(bloc.state());
}

// Defined here, where PhoneBookRepository is a complete type, as a std::unique_ptr needs in order
// to delete what it owns.
SmsPanelScreen::~SmsPanelScreen() = default;

// The repository is made on the first call and kept, so later calls return the same object.
PhoneBookRepository &SmsPanelScreen::phoneBook()
{
    if (!m_phoneBook)
        m_phoneBook = std::make_unique<PhoneBookRepository>(m_session, m_hub);
    return *m_phoneBook;
}

// Every box is deleted and made again, so a pointer taken from boxes() must not be kept across a
// call.
void SmsPanelScreen::render(const SmsPanelState &state)
{
    m_active->setText(kActivePrefix + state.activePanelName + u' ');
    fillTab(0, false, state.templates);
    fillTab(1, true, state.templates);
    place();
}

void SmsPanelScreen::fillTab(int tab, bool personal, const std::vector<SmsTemplate> &templates)
{
    QVBoxLayout *rows = m_lists[tab];
    // Stopping at one item spares the closing stretch: with three boxes the count runs 4, 3, 2, 1.
    // Deleting a layout item does not delete its widget, so the widget is deleted separately.
    while (rows->count() > 1) {
        QLayoutItem *item = rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const SmsTemplate &entry : templates) {
        // A template that is neither personal nor default appears in neither tab.
        if (personal ? !entry.isPersonal() : !entry.isDefault())
            continue;
        auto *box = new SmsTemplateBox(entry);
        // The entry is captured by value: the boxes outlive this call, and the vector it comes
        // from may be replaced before a tap.
        connect(box, &SmsTemplateBox::editTapped, this, [this, entry] { openEditDialog(entry); });
        connect(box, &SmsTemplateBox::deleteTapped, this, [this, entry] { askDelete(entry); });
        connect(box, &SmsTemplateBox::sendTapped, this, [this, entry] { openBulkDialog(entry); });
        // Inserting at a running index keeps the order of the state and leaves the stretch behind
        // the boxes: the first goes to 0, the second to 1.
        rows->insertWidget(at++, box);
    }
}

QList<SmsTemplateBox *> SmsPanelScreen::boxes(int tab) const
{
    QList<SmsTemplateBox *> out;
    // A tab out of range reads the nearest list: -3 gives list 0 and 5 gives list 1.
    QVBoxLayout *rows = m_lists[std::clamp(tab, 0, 1)];
    for (int i = 0; i < rows->count(); ++i) {
        // The stretch item has no widget, so the cast yields null and it is passed over.
        if (auto *box = qobject_cast<SmsTemplateBox *>(rows->itemAt(i)->widget()))
            out.append(box);
    }
    return out;
}

void SmsPanelScreen::resizeEvent(QResizeEvent *)
{
    place();
}

// place() ignores the taskbar while the screen is not visible, so the geometry is worked out again
// on showing.
void SmsPanelScreen::showEvent(QShowEvent *)
{
    place();
}

// Sets the column between equal side margins and above the taskbar, then fits the tab bar to it.
// With a width of 1000 and a margin of 100, the column is 800 wide and the tab bar 780.
void SmsPanelScreen::place()
{
    m_margin = sideMargin(width());
    // The desktop's taskbar lies over the bottom of the window: the lists end above it.
    int covered = 0;
    // A screen that is itself the window has no taskbar around it to look for.
    if (window() != this && isVisible()) {
        if (auto *taskbar = window()->findChild<DesktopTaskbar *>(); taskbar && taskbar->isVisible()) {
            // Both rectangles are in window coordinates, so they can be intersected. A screen from
            // 100 to 800 and a bar from 760 to 810 overlap by 40, and the column ends 40 pixels
            // earlier; without an overlap the height is 0.
            const QRect bar(taskbar->mapTo(window(), QPoint(0, 0)), taskbar->size());
            const QRect mine(mapTo(window(), QPoint(0, 0)), size());
            covered = mine.intersected(bar).height();
        }
    }
    const int columnWidth = width() - 2 * m_margin;
    m_column->setGeometry(m_margin, 0, columnWidth, height() - covered);
    // The 20 is the column's left and right contents margins of 10 each; the lower bound keeps a
    // very narrow screen from giving a negative width.
    const double tabsWidth = std::max(0, columnWidth - 20);
    if (m_tabs->options().width != tabsWidth) {
        SegmentedTabBar::Options options = m_tabs->options();
        options.width = tabsWidth;
        // The options are set as a whole, so the tab now selected is written into them; otherwise
        // the index stored there would be applied.
        options.selectedIndex = m_tabs->selectedIndex();
        m_tabs->setOptions(options);
    }
}

// The provider settings

namespace {

// Tells which step the provider dialog shows: first the list, then the token or the account form.
// It is shared by pointer, because the body is built anew between the steps and cannot hold it.
struct ProviderDialogFlags {
    bool formShown = false;
    bool tokenForm = false;
};

class ProviderRow : public TapArea {
public:
    ProviderRow(const SmsProvider &provider, bool marked, QWidget *parent) : TapArea(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(u"sms_provider_row"_s);
        setMinimumHeight(55);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 14, 0);
        auto *name = new AppText(provider.name.value_or(QString()), {.size = 17}, this);
        // The name and the check mark let mouse events through, so a tap on them reaches the row.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name, 1);
        if (marked) {
            auto *check = new IconView(AppIcon::mdi(u"checkCircle"_s), 24, AppPalette::green(), this);
            check->setObjectName(u"sms_provider_check"_s);
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(check);
        }
    }
    QSize sizeHint() const override { return QSize(400, 55); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(AppPalette::color(PaletteSlot::divider), 1));
        // A pen one pixel wide is centred on its line: at a height of 55 the line lies at 54.5 and
        // fills exactly the last pixel row.
        painter.drawLine(QPointF(10, height() - 0.5), QPointF(width() - 10, height() - 0.5));
        QPainterPath shape;
        shape.addRect(QRectF(rect()));
        paintInk(painter, shape);
    }
};

} // namespace

// Fills the screen's shared values from the provider's saved configuration, the first match
// winning, or with empty texts when there is none. Only the values of the provider's own form are
// set; the other form's stay as they were, and saving does not read them.
void SmsPanelScreen::chooseProvider(const SmsProvider &provider)
{
    selectedProviderId = provider.id.value_or(0);
    std::optional<SmsProviderConfig> config;
    for (const SmsProviderConfig &entry : state().configs) {
        // The test for an id is needed because two empty optionals compare equal: without it, a
        // provider lacking an id would match a configuration that names no provider.
        if (provider.id && entry.provider == provider.id) {
            config = entry;
            break;
        }
    }
    const auto of = [&](std::optional<QString> SmsProviderConfig::*field) {
        return config ? (*config).*field : std::optional<QString>();
    };
    if (provider.isTokenBased()) {
        token = of(&SmsProviderConfig::token).value_or(QString());
        sender = of(&SmsProviderConfig::sender).value_or(QString());
    } else {
        username = of(&SmsProviderConfig::username).value_or(QString());
        password = of(&SmsProviderConfig::password).value_or(QString());
        sender = of(&SmsProviderConfig::sender).value_or(QString());
    }
}

void SmsPanelScreen::openProviderDialog()
{
    if (const auto active = activeConfig(state().configs))
        markedProviderId = active->provider.value_or(-1);
    auto flags = std::make_shared<ProviderDialogFlags>();
    QPointer<SmsPanelScreen> screen(this);
    AppDialogOptions options;
    options.title = u"سامانه پیامکی"_s;
    options.icon = smsHeaderIcon();
    // The builder runs again on redraw and picks its step from the flags: the provider rows until
    // one is tapped, then the form. It reads the screen's state when it runs, not when the dialog
    // was opened.
    options.body = BodyBuilder([screen, flags](QWidget *parent, const Redraw &redraw) -> QWidget * {
        auto *body = new QWidget(parent);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(16, 8, 16, 16);
        column->setSpacing(12);
        if (!screen)
            return body;
        if (!flags->formShown) {
            column->setSpacing(0);
            for (const SmsProvider &provider : screen->state().providers) {
                auto *row = new ProviderRow(provider, provider.id && *provider.id == screen->markedProviderId, body);
                QObject::connect(row, &TapArea::tapped, body, [screen, flags, provider, redraw] {
                    if (!screen)
                        return;
                    // The values and flags must be set before redraw, since the form built by it
                    // reads both.
                    screen->chooseProvider(provider);
                    flags->formShown = true;
                    flags->tokenForm = provider.isTokenBased();
                    redraw();
                });
                column->addWidget(row);
            }
            return body;
        }
        // Ties a field to one of the screen's optional texts, named by a member pointer, so that
        // each change is stored there at once. The connection ends with the body that holds the
        // field.
        const auto bind = [body](LabeledTextField *field, std::optional<QString> SmsPanelScreen::*value,
                                 QPointer<SmsPanelScreen> owner) {
            QObject::connect(field, &LabeledTextField::changed, body, [owner, value](const QString &text) {
                if (owner)
                    (*owner).*value = text;
            });
        };
        if (flags->tokenForm) {
            auto *key = formField(u"کلید Api در سامانه پیامکی"_s, screen->token, true, body);
            key->setObjectName(u"sms_token"_s);
            bind(key, &SmsPanelScreen::token, screen);
            column->addWidget(key);
            focusFirstField(key);
        } else {
            auto *user = formField(u"نام کاربری"_s, screen->username, false, body);
            user->setObjectName(u"sms_username"_s);
            bind(user, &SmsPanelScreen::username, screen);
            column->addWidget(user);
            focusFirstField(user);
            auto *pass = formField(u"رمز عبور"_s, screen->password, true, body);
            pass->setObjectName(u"sms_password"_s);
            bind(pass, &SmsPanelScreen::password, screen);
            column->addWidget(pass);
        }
        auto *line = formField(u"سرشماره پیامکی"_s, screen->sender, false, body);
        line->setObjectName(u"sms_sender"_s);
        bind(line, &SmsPanelScreen::sender, screen);
        column->addWidget(line);
        auto *save = fullWidthButton(u"ذخیره تنظیمات"_s, body);
        QObject::connect(save, &TapArea::tapped, body, [screen, flags, body] {
            // The dialog closes before the bloc checks anything, so a refusal appears as a toast
            // with the dialog already gone. The values come from the screen's members, which bind
            // keeps current, so the fields are no longer needed.
            closeDialogOf(body);
            if (!screen)
                return;
            SmsPanelScreen &s = *screen;
            if (flags->tokenForm)
                s.bloc().add(SaveSmsTokenConfig{s.selectedProviderId, s.token.value_or(QString()),
                                                s.sender.value_or(QString())});
            else
                s.bloc().add(SaveSmsAccountConfig{s.selectedProviderId, s.username.value_or(QString()),
                                                  s.password.value_or(QString()), s.sender.value_or(QString())});
        });
        column->addWidget(save);
        return body;
    });
    AppDialog::present(options, this);
}

// The templates

namespace {

// The body of the new and the edit template dialogs: the subject, the placeholders' chips
// when asked for, the text and "ذخیره", which closes the dialog and hands on what was
// typed. The fields keep the screen's shared values as they are typed.
using TemplateSave = std::function<void(SmsPanelScreen &, const QString &subject, const QString &text)>;
// The two dialogs differ by the flags: the new one passes false for both, while the edit one turns
// the line-break rule on and asks for chips unless the template is personal. The save callback is
// skipped when the screen is gone, so it may use its reference freely.
QWidget *templateFormBody(QWidget *parent, const QPointer<SmsPanelScreen> &screen, const QString &textLabel,
                          bool lineBreakRule, bool chips, TemplateSave save)
{
    auto *body = new CardBox(parent);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    if (!screen)
        return body;
    auto *title = formField(u"موضوع پیامک"_s, screen->subject, false, body);
    title->setObjectName(u"sms_subject"_s);
    column->addWidget(title);
    // The field is made before the chips because they capture it, yet it joins the layout after
    // them and so stands below.
    auto *message = new SmsMessageField(textLabel, screen->text.value_or(QString()), lineBreakRule, body);
    message->setObjectName(u"sms_text"_s);
    if (chips) {
        auto *wrap = new ChipWrap(body);
        wrap->setObjectName(u"sms_chips"_s);
        for (const SmsPlaceholder &row : kSmsPlaceholders) {
            // A chip inserts just what it shows, the label in brackets. The edit dialog's save
            // passes the text through labelsToPlaceholders.
            const QString label = u'[' + row.label.toString() + u']';
            auto *chip = new SmsChip(label, wrap);
            QObject::connect(chip, &TapArea::tapped, message, [message, label] { message->insertAtCursor(label); });
            wrap->add(chip);
        }
        column->addWidget(wrap);
    }
    column->addWidget(message);
    QObject::connect(title, &LabeledTextField::changed, body, [screen](const QString &value) {
        if (screen)
            screen->subject = value;
    });
    QObject::connect(message, &SmsMessageField::valueChanged, body, [screen](const QString &value) {
        if (screen)
            screen->text = value;
    });
    auto *button = fullWidthButton(u"ذخیره"_s, body);
    QObject::connect(button, &TapArea::tapped, body, [screen, title, message, body, save = std::move(save)] {
        // Read before the dialog, and the fields with it, is closed.
        const QString typedSubject = title->text();
        const QString typedText = message->value();
        closeDialogOf(body);
        if (screen)
            save(*screen, typedSubject, typedText);
    });
    column->addWidget(button);
    focusFirstField(title);
    return body;
}

} // namespace

void SmsPanelScreen::openNewTemplateDialog()
{
    // The edit dialog uses the same two values, so what it left is emptied before the form reads
    // them. An unset value needs no clearing, as the form shows it as empty.
    if (subject)
        subject = QString();
    if (text)
        text = QString();
    QPointer<SmsPanelScreen> screen(this);
    AppDialogOptions options;
    options.title = u"قالب پیامک جدید"_s;
    options.icon = smsHeaderIcon();
    options.body = BodyBuilder([screen](QWidget *parent, const Redraw &) -> QWidget * {
        return templateFormBody(parent, screen, u"متن پیامک"_s, false, false,
                                [](SmsPanelScreen &to, const QString &typedSubject, const QString &typedText) {
                                    // Unlike an edited text, a new one goes to the bloc as typed,
                                    // without turning labels into placeholders.
                                    to.bloc().add(AddSmsTemplate{typedSubject, typedText});
                                });
    });
    AppDialog::present(options, this);
}

void SmsPanelScreen::openEditDialog(const SmsTemplate &entry)
{
    // Both values are set before the dialog is presented, as its fields start from them. The
    // content is converted to labels for editing and back again on saving, for personal templates
    // too, though these get no chips.
    subject = entry.subject.value_or(QString());
    text = placeholdersToLabels(entry.content.value_or(QString()));
    QPointer<SmsPanelScreen> screen(this);
    AppDialogOptions options;
    options.title = u"ویرایش قالب پیامک"_s;
    options.icon = smsHeaderIcon();
    options.body = BodyBuilder([screen, entry](QWidget *parent, const Redraw &) -> QWidget * {
        return templateFormBody(parent, screen, u"متن پیامک."_s, true, !entry.isPersonal(),
                                [entry](SmsPanelScreen &to, const QString &typedSubject, const QString &typedText) {
                                    // The id and the type come from the captured entry and not
                                    // from the form, so editing cannot change them; a missing type
                                    // is sent as 0.
                                    to.bloc().add(EditSmsTemplate{entry.id.value_or(QString()), typedSubject,
                                                                  labelsToPlaceholders(typedText), entry.type.value_or(0)});
                                });
    });
    AppDialog::present(options, this);
}

void SmsPanelScreen::askDelete(const SmsTemplate &entry)
{
    // The coroutine takes the screen and the id as parameters and captures nothing. Captures live
    // in the lambda object, which is gone after this statement, while parameters are copied into
    // the coroutine's frame and last through the wait. The returned task is dropped, and a QCoro
    // coroutine runs on without it.
    [](QPointer<SmsPanelScreen> screen, QString id) -> QCoro::Task<> {
        auto *dialog = ExitConfirmation::present(
            screen, {kDeleteTitle.toString(), kDeleteText.toString(), u"لغو"_s, u"حذف"_s});
        const QVariant answer = co_await dialog->result();
        // The page may have closed while the question stood.
        if (!screen || answer.typeId() != QMetaType::Bool || !answer.toBool())
            co_return;
        screen->bloc().add(DeleteSmsTemplate{id});
    }(QPointer<SmsPanelScreen>(this), entry.id.value_or(QString()));
}

void SmsPanelScreen::openBulkDialog(const SmsTemplate &entry)
{
    BulkSmsDialog::open(this, entry);
}

} // namespace dv
