/*
 * Shows the form that creates or edits a file or a request, and sends the user's input to
 * FileFormBloc as events. Each reported change goes through render, which leaves the page,
 * announces a save, or compares a Layout snapshot to decide between building the list again and
 * refreshing its widgets in place. The form cards come first; the other sections and the bottom
 * bar appear once both a trade type and a property type are chosen. Sheets and pickers answer
 * through guarded pointers, since the page may be gone by then. Leaving goes through one method
 * that acts once and hands the file to the opener.
 */
#include "files/form/FileFormPage.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/FileDialogs.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/map/MapGeometry.h"
#include "common/map/MapPreviewBox.h"
#include "common/messages/AppToast.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/routing/TabActions.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/ThemeChange.h"
#include "widgets/form/FormCardFrame.h"
#include "files/details/VisitHoursEditor.h"
#include "widgets/form/DistrictPicker.h"
#include "files/form/RequestedDistrictsPanel.h"
#include "files/form/FileHashtagsCard.h"
#include "files/form/FileLabelRow.h"
#include "files/form/FileMediaSection.h"
#include "files/form/FormCardSection.h"
#include "repositories/AccountRepository.h"
#include "services/files/FileListArgs.h"
#include "services/files/FileListQuery.h"
#include "services/hashtags/HashtagService.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"
#include "store/entities/Location.h"
#include "store/entities/PersonalInfo.h"

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <boost/json/object.hpp>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
constexpr double kRowTextSize = 20;
constexpr int kButtonHeight = 55;
constexpr int kMapPreviewHeight = 300;
const QString kWaitText = u"لطفا منتظر بمانید ..."_s;

// The values index the flag arrays in fillOptions and optionChanged, so those arrays must list the
// flags in this order.
enum Option { postToChannel, isPrivate, moveToArchive, sendSms };

// Both types count from 1; until both are set, the page shows no sections and no bottom bar, and
// leaves without asking.
bool chosen(const FileFormState &state) { return state.tradeType >= 1 && state.propertyType >= 1; }
// Trade types 1 to 4 get the map parts of the form; other chosen types get the requested districts
// panel instead.
bool isOffer(const FileFormState &state) { return state.tradeType >= 1 && state.tradeType <= 4; }
// False for a missing file as well as for a missing or empty id. The draft button and two of the
// options depend on it.
bool hasServerId(const FileFormState &state)
{
    return state.file && !state.file->file().serverId.value_or(QString()).isEmpty();
}
// Anything that is not one of the two edit types counts as creating, the unknown type included.
bool isCreatePage(FilePageType type) { return type != FilePageType::fileEdit && type != FilePageType::requestEdit; }
bool isRequestPage(FilePageType type)
{
    return type == FilePageType::requestCreate || type == FilePageType::requestEdit;
}

AppIcon pageIcon(FilePageType type)
{
    return AppIcon::mdi(isRequestPage(type) ? u"accountSearch"_s : u"homeCity"_s);
}

} // namespace

// What the list was last built for: a change of any of these builds it again, anything
// else only refreshes the elements in place (a typed letter must not cost the focus).
struct FileFormPage::Layout {
    // The pointers are compared by address and not followed: putting another object in the state
    // rebuilds the list, while changing the inside of the same object does not.
    const void *cards = nullptr;
    const void *file = nullptr;
    const void *description = nullptr;
    const void *media = nullptr;
    const void *mapController = nullptr;
    qint64 tradeType = 0;
    qint64 propertyType = 0;
    FilePageType pageType = FilePageType::unknown;
    // Kept next to the media pointer because the media section exists only for a list that is not
    // empty, and the same list object may be filled later.
    bool hasMedia = false;
    // The agent row and some of the options depend on the access data, so its arrival has to build
    // the list again.
    bool hasAccess = false;
    bool operator==(const Layout &) const = default;

    static Layout of(const FileFormState &state)
    {
        return {state.cards.get(), state.file.get(), state.description.get(), state.media.get(),
                state.mapController.get(), state.tradeType, state.propertyType, state.pageType,
                !state.media->empty(), state.access.has_value()};
    }
};

FileFormPageServices FileFormPageServices::of(SessionManager &session)
{
    FileFormPageServices services{FileFormServices{session.store(), session.apiSession(), {}, {}, {}, {}}};
    services.uploads = &session.uploads();
    // The check may be called after the session is gone, and then it answers offline.
    QPointer<SessionManager> guard(&session);
    services.isRealtimeOnline = [guard] { return guard && guard->isRealtimeConnected(); };
    return services;
}

// ---- FileFormSectionRow

FileFormSectionRow::FileFormSectionRow(const QString &title, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *card = new FormCardFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    m_title = new AppText(title, {.size = kRowTextSize, .align = Qt::AlignCenter, .maxLines = 1}, card);
    m_button = new AppButton({.height = kButtonHeight, .label = value, .labelSize = kRowTextSize}, card);
    line->addWidget(m_title, 1);
    line->addWidget(m_button, 1);
    card->column()->addLayout(line);
}

QString FileFormSectionRow::title() const { return m_title->text(); }
// Read from the button, because refresh() changes the label after the row is made.
QString FileFormSectionRow::value() const { return m_button->labelText()->text(); }

// Works in two passes: line ends first become "\r\n", then empty lines are padded. "a\n\nb" turns
// into "a\r\n\r\nb" and then "a\r\n \r\nb".
QString normalizeDescriptionLines(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Looks at the input and not at the output, so a "\r\n" that is already complete gets no
        // second "\r".
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            out += u'\r';
        out += text[i];
    }
    // An empty line between two line ends gets a space, scanning on past each pair.
    QString spaced;
    spaced.reserve(out.size() + 8);
    const QString pair = u"\r\n\r\n"_s;
    qsizetype at = 0;
    while (at < out.size()) {
        // A matched pair is consumed whole, so its second line end does not start another match:
        // three line ends in a row get a space in the first gap only, four get one in the first
        // and the third.
        if (out.mid(at, 4) == pair) {
            spaced += u"\r\n \r\n"_s;
            at += 4;
        } else {
            spaced += out[at];
            ++at;
        }
    }
    return spaced;
}

// ---- FileFormPage

FileFormPage::FileFormPage(FileFormPageServices services, const QString &query, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    // Made here, so that the form takes the opener's callback before any other page can.
    , m_bloc(new FileFormBloc(m_services.form, this))
    , m_hashtagService(std::make_unique<HashtagService>(m_services.form.api, m_services.form.hub, m_bloc->tokens()))
{
    // The two fallbacks let the rest of the page call these functions without testing them. With
    // no connection check given, the page counts as offline and adding media shows just the
    // message.
    if (!m_services.isRealtimeOnline)
        m_services.isRealtimeOnline = [] { return false; };
    if (!m_services.pickFiles) {
        m_services.pickFiles = [](QWidget *context, std::function<void(const QStringList &)> done) {
            auto *dialog = new QFileDialog(context);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setFileMode(QFileDialog::ExistingFiles);
            dialog->setNameFilter(u"Media (*.jpg *.png *.mp4 *.gif *.jpeg)"_s);
            fitFileDialog(dialog);
            // The context is the receiver of the connection, so the callback is dropped if that
            // widget is destroyed while the dialog is open.
            QObject::connect(dialog, &QFileDialog::filesSelected, context, std::move(done));
            // open() returns at once; the chosen paths arrive later through the signal, and the
            // dialog deletes itself when it closes.
            dialog->open();
        };
    }
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleKitScrollBars(m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);

    m_bar = new QWidget;
    auto *bar = new QHBoxLayout(m_bar);
    bar->setSpacing(0);
    // The register button must exist before the first render, because fillBar uses it without a
    // test. Whether the draft button stays is settled there too.
    makeBarButtons(true);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 5);
    bodyColumn->setSpacing(5);
    bodyColumn->addWidget(m_scroll, 1);
    bodyColumn->addWidget(m_bar);

    PageHeaderBar::Options header;
    header.title = filePageTitle(FilePageType::fileCreate).value_or(QString());
    header.titleIcon = pageIcon(FilePageType::fileCreate);
    // The header's back button reports to backRequested instead of closing the route, so the user
    // can be asked first.
    header.backClosesRoute = false;
    m_frame = new PageFrame({.header = header, .body = body});
    connect(m_frame->headerBar(), &PageHeaderBar::backTapped, this, &FileFormPage::backRequested);
    auto *scaffold = new PageScaffold({.key = u"file"_s, .body = m_frame}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    connect(m_bloc, &BlocBase::changed, this, [this] { render(m_bloc->state()); });
    m_bloc->add(LoadFileForm{query});
    // Rendered by hand as well, so that the page has its content even if loading has not published
    // a state yet.
    render(m_bloc->state());
}

// Defined here, where Layout is a complete type; the unique_ptr that holds it cannot delete it
// otherwise.
FileFormPage::~FileFormPage() = default;

// Half of the width left over beside the column, or 0 when the page is no wider than the column.
int FileFormPage::sideGap(int width) { return width > kColumnWidth ? (width - kColumnWidth) / 2 : 0; }

QList<FormCardSection *> FileFormPage::cardSections() const
{
    // The sections are direct children of the content widget, which does not exist before the
    // first rebuild.
    return m_content ? m_content->findChildren<FormCardSection *>(Qt::FindDirectChildrenOnly) : QList<FormCardSection *>();
}

// The options card is made with the other sections and forgotten at each rebuild, so its pointer
// tells whether they are there, even when the card itself is hidden for lack of options.
bool FileFormPage::showsSections() const { return m_options != nullptr; }
// isHidden() reports the bar's own setting; isVisible() would also be false while the page around
// it is not on screen.
bool FileFormPage::showsBottomBar() const { return !m_bar->isHidden(); }

QList<FileFormSectionRow *> FileFormPage::sectionRows() const
{
    QList<FileFormSectionRow *> out;
    for (FileFormSectionRow *row : {m_dateRow, m_visitRow, m_agentRow}) {
        if (row)
            out.append(row);
    }
    return out;
}

QList<LabeledCheckbox *> FileFormPage::optionBoxes() const
{
    QList<LabeledCheckbox *> out;
    for (const auto &[option, box] : m_optionBoxes)
        out.append(box);
    return out;
}

bool FileFormPage::leavesAtOnce() const { return !chosen(m_bloc->state()); }

// The status decides first. An attribute change touches no widget, and close leaves the page. The
// inserted status shows the saved sheet and then updates the form like other states.
void FileFormPage::render(const FileFormState &state)
{
    switch (state.status) {
    case FileStatus::attrChanged:
        return;
    case FileStatus::close:
        leave();
        return;
    case FileStatus::inserted:
        // The state may be published again while it is still inserted, and the flag keeps a second
        // sheet from opening. Another status that reaches the default branch clears it, so the
        // next save is announced again.
        if (!m_sheetShown) {
            m_sheetShown = true;
            showFileSavedSheet();
        }
        break;
    default:
        m_sheetShown = false;
        break;
    }
    m_frame->headerBar()->titleText()->setText(filePageTitle(state.pageType).value_or(QString()));
    if (!m_built || !(*m_built == Layout::of(state)))
        rebuild(state);
    else
        refresh(state);
}

// Builds a new list for the state and swaps it in, keeping the scroll position. Widget pointers of
// the old list are cleared first, because refresh() and the accessors take a pointer that is not
// null as a living widget of the current list.
void FileFormPage::rebuild(const FileFormState &state)
{
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    m_built = std::make_unique<Layout>(Layout::of(state));
    m_dateRow = m_visitRow = m_agentRow = nullptr;
    m_mediaButton = m_mapButton = nullptr;
    m_description = nullptr;
    m_hashtags = nullptr;
    m_districts = nullptr;
    m_label = nullptr;
    m_media = nullptr;
    m_mapPreview = nullptr;
    m_options = nullptr;
    m_optionBoxes.clear();

    if (m_content) {
        // A tapped chip or button of the old list may still be on the stack.
        QWidget *old = m_scroll->takeWidget();
        old->hide();
        old->deleteLater();
    }
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(10);
    for (const FormCard &card : state.cardList()) {
        auto *section = new FormCardSection(*m_bloc, card, m_content);
        m_column->addWidget(section);
    }
    // refresh() updates only what this made, so a first choice of both types has to arrive as a
    // rebuild, which Layout ensures by comparing the two types.
    if (chosen(state))
        addSections(state, m_column);
    m_column->addStretch();
    m_scroll->setWidget(m_content);
    // The scroll area fills what it holds; the page's own background shows through.
    m_content->setAutoFillBackground(false);
    // Set once the new list is in place; a value past the end of the scroll bar's range is cut to
    // it.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    fillBar(state);
    // The new column starts with default margins, so the side gaps have to be applied again.
    placeColumn();
}

// Updates the existing widgets without replacing them, so the field being edited keeps its focus
// and caret. Sections the current list does not have are null and are passed over. The same method
// gives a freshly built list its first values.
void FileFormPage::refresh(const FileFormState &state)
{
    for (FormCardSection *section : cardSections())
        section->refresh(state);
    if (m_hashtags)
        m_hashtags->refresh();
    if (m_media)
        m_media->refresh();
    const File *file = state.file ? &state.file->file() : nullptr;
    if (m_dateRow && file) {
        // A date below 1 counts as not chosen and shows the prompt instead.
        m_dateRow->button()->setLabel(file->date >= 1 ? formatJalaliDate(file->date) : u"انتخاب کنید"_s);
    }
    if (m_visitRow && file)
        m_visitRow->button()->setLabel(file->visit.target() ? u"مشخص شده"_s : u"انتخاب کنید"_s);
    if (m_agentRow && file) {
        const auto agent = file->agent.target();
        const QString name = agent ? agent->fullName.value_or(QString()) : QString();
        // A file with no agent, or with an agent without a name, shows the same word as the first
        // entry of the agent dialog.
        m_agentRow->button()->setLabel(name.isEmpty() ? u"مدیر"_s : name);
    }
    if (m_mediaButton && isOffer(state)) {
        m_mediaButton->setLabel(state.busy ? kWaitText : u"انتخاب تصویر و ویدئو"_s);
        m_mediaButton->setButtonEnabled(!state.busy);
    }
    fillOptions(state);
    fillBar(state);
}

// Adds the sections below the cards in screen order. The file is read without a test, so a state
// with both types chosen must carry one. Rows are made with empty values, and the closing
// refresh() fills them in.
void FileFormPage::addSections(const FileFormState &state, QVBoxLayout *column)
{
    const bool offer = isOffer(state);
    const File &file = state.file->file();
    if (!offer) {
        m_districts = new RequestedDistrictsPanel(*m_bloc, m_content);
        column->addWidget(m_districts);
    }
    m_hashtags = new FileHashtagsCard(*m_bloc, *m_bloc, *m_hashtagService, m_content);
    column->addWidget(m_hashtags);
    column->addWidget(descriptionCard(state));

    // Trade types from 9 up label the date as the archive date, the others as the registration
    // date. The title is set just here, which suffices because a new trade type rebuilds the list.
    m_dateRow = new FileFormSectionRow(file.tradeType >= 9 ? u"تاریخ بایگانی"_s : u"تاریخ ثبت"_s, QString(), m_content);
    connect(m_dateRow->button(), &TapArea::tapped, this, &FileFormPage::chooseDate);
    column->addWidget(m_dateRow);
    m_visitRow = new FileFormSectionRow(u"ساعت بازدید"_s, QString(), m_content);
    connect(m_visitRow->button(), &TapArea::tapped, this, &FileFormPage::chooseVisitHours);
    column->addWidget(m_visitRow);
    const auto &access = state.access;
    // Assigning needs both a manager or secretary and an agency that has agents. The access data
    // may not have arrived yet; its arrival rebuilds the list.
    if (access && (access->isManager() || access->isSecretary()) && access->hasAgents()) {
        m_agentRow = new FileFormSectionRow(u"اختصاص به"_s, QString(), m_content);
        connect(m_agentRow->button(), &TapArea::tapped, this, [this] { chooseFileAgent(); });
        column->addWidget(m_agentRow);
    }
    m_label = new FileLabelRow(file.label, *m_bloc, m_content);
    column->addWidget(m_label);
    m_options = optionsCard(state);
    column->addWidget(m_options);

    m_mediaButton = new AppButton({.height = kButtonHeight, .label = u"انتخاب تصویر و ویدئو"_s, .labelSize = 20},
                                  m_content);
    connect(m_mediaButton, &TapArea::tapped, this, &FileFormPage::pickFileFormMedia);
    column->addWidget(m_mediaButton);
    if (!state.media->empty()) {
        // The page width less both side gaps, at most the column width. It relies on the gap last
        // set by placeColumn.
        const double width = std::min(this->width() - 2 * m_gap, kColumnWidth);
        m_media = new FileMediaSection(*m_bloc, *m_bloc, m_services.uploads, width, 0, m_content);
        column->addWidget(m_media);
    }
    if (offer) {
        m_mapButton = new AppButton({.height = kButtonHeight, .label = u"انتخاب از نقشه"_s, .labelSize = 20},
                                    m_content);
        connect(m_mapButton, &TapArea::tapped, this, [this] { chooseFileLocation(); });
        column->addWidget(m_mapButton);
        m_mapPreview = mapPreviewCard(state);
        column->addWidget(m_mapPreview);
    }
    refresh(state);
}

// The field takes the controller's text once, when it is built; after that, text flows from the
// field to the controller. A new controller in the state leads to a rebuild and so to a new field.
QWidget *FileFormPage::descriptionCard(const FileFormState &state)
{
    auto *card = new FormCardFrame(m_content);
    card->column()->addWidget(new AppText(u"توضیحات"_s, {.color = PaletteSlot::textSecondary, .size = 15}, card));
    const std::shared_ptr<TextController> controller = state.description;
    m_description = new AppTextField({.minLines = 4, .maxLines = 10, .textAlign = Qt::AlignLeading | Qt::AlignTop,
                                      .text = controller ? controller->text() : QString()},
                                     card);
    m_description->editor()->setLayoutDirection(Qt::RightToLeft);
    card->column()->addWidget(m_description);
    QPointer<AppTextField> field(m_description);
    // The handler shares ownership of the controller but only watches the field, which goes away
    // with the old list.
    connect(m_description, &AppTextField::changed, this, [field, controller](const QString &typed) {
        if (!field || !controller)
            return;
        QPlainTextEdit *box = field->textEdit();
        // Without an inner text box, the end of the text stands in for the caret.
        const int caret = box ? box->textCursor().position() : int(typed.size());
        QString text = typed;
        // Line ends are put in order just after one was entered, when the character before the
        // caret is "\n"; ordinary letters leave the text alone.
        if (!text.isEmpty() && caret > 0 && caret <= text.size() && text[caret - 1] == u'\n' && text.contains(u'\n')) {
            const QString normal = normalizeDescriptionLines(text);
            if (normal != text) {
                field->setText(normal);
                if (box) {
                    QTextCursor cursor = box->textCursor();
                    // setText() replaces the whole text, so the caret is set again: its old
                    // position plus the growth, kept within the new length. For "ab\n" with the
                    // caret at 3, one added "\r" gives 4.
                    cursor.setPosition(std::clamp<int>(caret + int(normal.size() - text.size()), 0, int(normal.size())));
                    box->setTextCursor(cursor);
                }
                text = normal;
            }
        }
        // The controller receives the normalised text, so what is saved matches what was put in
        // the field.
        controller->setText(text);
    });
    return card;
}

// Decides which option boxes this page offers and makes just those. They start unticked;
// fillOptions sets their real values when the sections are refreshed.
QWidget *FileFormPage::optionsCard(const FileFormState &state)
{
    auto *card = new FormCardFrame(m_content);
    const bool create = isCreatePage(state.pageType);
    const bool stored = hasServerId(state);
    const auto &access = state.access;
    const auto owner = access ? access->accountOwner() : std::nullopt;
    QString telegram;
    if (owner) {
        if (const auto info = owner->info.target())
            telegram = info->telegram.value_or(QString());
    }
    const bool smsActive = owner && owner->sms_active.value_or(false);
    // The archive and SMS rows also appear on an edit page while the file has no server id. The
    // channel row needs a create page and an owner with a Telegram entry, and the SMS row an owner
    // with SMS active.
    const struct {
        Option option;
        QString text;
        bool shown;
    } rows[] = {
        {postToChannel, u"ارسال مستقیم فایل و تصاویر به کانال تلگرام"_s, create && !telegram.isEmpty()},
        {isPrivate, u"فایل شخصی و غیر قابل مشاهده برای دیگران"_s, access && access->hasAgents()},
        {moveToArchive, u"این فایل مستقیما به دراونل بایگانی منتقل شود."_s, create || !stored},
        {sendSms, u"پیامک اطلاع رسانی به مشتری ارسال شود."_s, smsActive && (create || !stored)},
    };
    for (const auto &row : rows) {
        if (!row.shown)
            continue;
        auto *box = new LabeledCheckbox({.label = row.text, .value = false, .fontSize = 16}, card);
        card->column()->addWidget(box);
        m_optionBoxes.append({row.option, box});
        // Copied out of the row, because the table is gone by the time the box is tapped.
        const int option = row.option;
        connect(box, &LabeledCheckbox::changed, this, [this, option](bool value) { optionChanged(option, value); });
    }
    // With no row to show, the card is hidden instead of leaving an empty frame.
    card->setVisible(!m_optionBoxes.isEmpty());
    return card;
}

void FileFormPage::fillOptions(const FileFormState &state)
{
    // Listed in the order of the Option values, which serve as the index below.
    const bool values[] = {state.postToChannel, state.file && state.file->file().isPrivate, state.moveToArchive,
                           state.sendSms};
    for (const auto &[option, box] : m_optionBoxes) {
        // Only a box that differs is configured again, so the one just tapped is left alone once
        // the state agrees with it.
        if (box->value() != values[option])
            box->setConfiguration({.label = box->labelText()->text(), .value = values[option], .fontSize = 16});
    }
}

// The event carries the four flags together, so the three that were not tapped are filled in from
// the current state.
void FileFormPage::optionChanged(int option, bool value)
{
    const FileFormState &state = m_bloc->state();
    bool values[] = {state.postToChannel, state.file && state.file->file().isPrivate, state.moveToArchive,
                     state.sendSms};
    values[option] = value;
    // The event takes its flags in another order than Option has them, with the archive flag
    // before the private one; indexing by name keeps them apart.
    m_bloc->add(FileFormOptionsChanged{values[postToChannel], values[moveToArchive], values[isPrivate],
                                       values[sendSms]});
}

QWidget *FileFormPage::mapPreviewCard(const FileFormState &state)
{
    const auto [lat, lng] = startPoint();
    auto *controller = new MapController(m_content);
    auto *box = new MapPreviewBox(lat, lng, controller, m_content);
    box->setFixedHeight(kMapPreviewHeight);
    if (const auto &camera = state.mapController) {
        // The preview's controller is the receiver, and it belongs to the content widget. When the
        // list is rebuilt, the connection ends with it, although the state's map controller may
        // live on.
        connect(camera.get(), &FormMapController::moved, controller,
                [controller](double la, double ln, double zoom) { controller->moveTo(la, ln, zoom); });
    }
    return box;
}

// Latitude and longitude fall back separately: the file's location first, then the user's own,
// then the default. A file with just a latitude of 35.7 and a user with a longitude of 51.4 give
// (35.7, 51.4).
std::pair<double, double> FileFormPage::startPoint() const
{
    const FileFormState &state = m_bloc->state();
    std::optional<double> lat;
    std::optional<double> lng;
    if (state.file) {
        if (const auto location = state.file->file().location.target()) {
            lat = location->lat;
            lng = location->lng;
        }
    }
    if (state.access && state.access->user()) {
        if (const auto own = state.access->user()->location.target()) {
            if (!lat)
                lat = own->lat;
            if (!lng)
                lng = own->lng;
        }
    }
    return {lat.value_or(kDefaultMapLatitude), lng.value_or(kDefaultMapLongitude)};
}

void FileFormPage::makeBarButtons(bool draft)
{
    // One bar rounded at its two outer ends: the register button at the start (the
    // right), the draft button at the end; alone, the register button is rounded whole.
    constexpr double radius = 15;
    for (AppButton *old : {m_register, m_draft}) {
        if (old) {
            // It may be the button whose tap runs this.
            old->hide();
            // Without a parent, the button leaves the bar's layout at once and takes no room
            // beside the new ones until it is deleted.
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    m_draft = nullptr;
    m_register = new AppButton({.height = kBarHeight, .label = u"ثبت"_s, .labelSize = 20,
                                .radii = draft ? CornerRadii{0, radius, radius, 0} : CornerRadii::all(radius)},
                               m_bar);
    m_bar->layout()->addWidget(m_register);
    connect(m_register, &TapArea::tapped, this, [this] { m_bloc->add(SubmitFileForm{}); });
    if (draft) {
        m_draft = new AppButton({.height = kBarHeight, .background = QColor(0x45, 0x5A, 0x64),
                                 .label = u"ذخیره در پیش نویس"_s, .labelSize = 20,
                                 .radii = CornerRadii{radius, 0, 0, radius}},
                                m_bar);
        m_bar->layout()->addWidget(m_draft);
        connect(m_draft, &TapArea::tapped, this, [this] { m_bloc->add(SaveFileDraft{}); });
    }
}

// Shows the bar once both types are chosen and brings its buttons in line with the state. A file
// without a server id can still be saved as a draft; one that has an id gets just the register
// button.
void FileFormPage::fillBar(const FileFormState &state)
{
    const bool shown = chosen(state);
    m_bar->setVisible(shown);
    const bool draft = !hasServerId(state);
    // Made again only when the need for a draft button changes, so ordinary changes keep the same
    // buttons.
    if (draft != (m_draft != nullptr))
        makeBarButtons(draft);
    if (m_draft)
        m_draft->setButtonEnabled(!state.busy);
    // Comes after the step above, which may have replaced m_register with a button that is enabled
    // and has its plain label.
    m_register->setButtonEnabled(!state.busy);
    m_register->setLabel(state.busy ? kWaitText : u"ثبت"_s);
}

// Opens the sheet on the file's date, or without a start value when none is set. The choice goes
// to the bloc, and the row's label follows when the new state is refreshed.
void FileFormPage::chooseDate()
{
    const FileFormState &state = m_bloc->state();
    if (!state.file)
        return;
    const qint64 date = state.file->file().date;
    auto *sheet = new DatePickerSheet({.title = u"انتخاب تاریخ"_s,
                                       .initialValue = date >= 1 ? std::optional<qint64>(date) : std::nullopt,
                                       .mode = PDatePickerMode::day});
    QPointer<FileFormBloc> bloc(m_bloc);
    connect(sheet, &DatePickerSheet::selected, this, [bloc](qint64 millis) {
        if (bloc)
            bloc->add(FileFormRegisterDateChanged{millis});
    });
    sheet->show(this);
}

void FileFormPage::chooseVisitHours()
{
    const FileFormState &state = m_bloc->state();
    if (!state.file)
        return;
    auto editor = std::make_shared<VisitHoursEditor>();
    const auto visit = state.file->file().visit.target();
    // A file without visit hours passes null here.
    editor->hours = VisitHours::fromVisit(visit.get());
    QPointer<FileFormBloc> bloc(m_bloc);
    // The editor is shared with the sheet and may outlast the page, so it holds the bloc by a
    // guarded pointer.
    editor->onSubmit = [bloc](const Visit &edited) {
        if (bloc)
            bloc->add(FileFormVisitHoursChanged{edited});
    };
    showVisitHoursSheet(editor, this);
}

// Lists the agency's members behind a first entry that stands for no agent, and sends the choice
// to the bloc.
QCoro::Task<> FileFormPage::chooseFileAgent()
{
    QPointer self(this);
    const auto &access = m_bloc->state().access;
    const std::vector<User> members =
        AccountRepository(m_services.form.api, m_services.form.hub).agencyMembers(access ? access->accountOwner()
                                                                                         : std::nullopt);
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = u"اختصاص به"_s;
    dialog->icon = HeaderIcon{AppIcon::mdi(u"accountCheck"_s), 22};
    dialog->entries.append(ListDialogItem{.title = u"مدیر"_s});
    for (const User &member : members)
        dialog->entries.append(ListDialogItem{.title = member.fullName.value_or(QString())});
    QPointer<FileFormBloc> bloc(m_bloc);
    // The handler keeps its own copy of the members, so positions still match the entries shown,
    // whatever happens to the store meanwhile.
    dialog->onSelect = [bloc, members](int position) {
        // Position 0 is the extra first entry and clears the agent; position 1 is members[0]. With
        // three members, 0 to 3 are valid.
        if (!bloc || position < 0 || position > int(members.size()))
            return;
        bloc->add(FileFormAgentAssigned{position == 0 ? std::nullopt
                                                      : std::optional<User>(members[std::size_t(position - 1)])});
    };
    if (self)
        SearchableListDialog::show(dialog, this);
    co_return;
}

// Adding media needs the realtime connection; without it the user gets a message and no picker.
void FileFormPage::pickFileFormMedia()
{
    if (!m_services.isRealtimeOnline()) {
        showToast(u"مثل اینکه اینترنت قطعه!"_s);
        return;
    }
    QPointer self(this);
    m_services.pickFiles(this, [self](const QStringList &paths) {
        if (!self)
            return;
        QStringList kept;
        for (const QString &path : paths) {
            if (!path.isEmpty())
                kept << path;
        }
        // Empty paths are dropped, and if nothing is left, no event is sent.
        if (!kept.isEmpty())
            self->m_bloc->add(FileFormMediaAdded{kept});
    });
}

// Opens the map route at the same starting point as the preview. The chosen point comes back as an
// event for the bloc, so the page itself does not change the location.
QCoro::Task<> FileFormPage::chooseFileLocation()
{
    const auto [lat, lng] = startPoint();
    boost::json::object place;
    place["lat"] = lat;
    place["lng"] = lng;
    boost::json::object args;
    args["selectable"] = true;
    args["place"] = std::move(place);
    QPointer<FileFormBloc> bloc(m_bloc);
    co_await pushRouteForResult(this, u"map"_s, queryArguments(args),
                                routeResultOf<QPointF>([bloc](const QPointF &point) {
                                    if (bloc)
                                        bloc->add(FileFormLocationChosen{point.x(), point.y()});
                                }));
}

QString FileFormPage::savedText(FilePageType type, std::optional<qint64> code)
{
    const bool request = isRequestPage(type);
    // A code of -1 stands for a saved draft and has its own text without a number. Otherwise 125
    // puts "125" in the place of %Str, and a missing code leaves that place empty.
    if (code == -1)
        return request ? u"متقاضی با موفقیت پیش نویس شد."_s : u"فایل با موفقیت پیش نویس شد."_s;
    QString text = request ? u"متقاضی با کد %Str با موفقیت ثبت شد."_s : u"فایل با کد %Str با موفقیت ثبت شد."_s;
    return text.replace(u"%Str"_s, code ? QString::number(*code) : QString());
}

MessageSheetRoute *FileFormPage::showFileSavedSheet()
{
    const FileFormState &state = m_bloc->state();
    const bool request = isRequestPage(state.pageType);
    // Taken now, because the buttons first tell the bloc that the result was seen, and the state
    // may have changed by the time the next page opens.
    const qint64 savedId = state.savedFileId.value_or(0);
    QPointer<FileFormBloc> bloc(m_bloc);
    QPointer<QWidget> self(this);
    MessageSheet sheet;
    sheet.title = u"ثبت فایل"_s;
    sheet.message = savedText(state.pageType, state.savedFileCode);
    sheet.firstLabel = u"نمایش"_s;
    sheet.secondLabel = u"مرتبط"_s;
    sheet.thirdLabel = u"خُب!"_s;
    sheet.showSecond = sheet.showThird = true;
    // The sheet cannot be dismissed, so the user answers with one of its three buttons, and each
    // of them reports the result as seen.
    sheet.dismissible = false;
    sheet.firstIcon = AppIcon::mdi(u"fileDocument"_s);
    sheet.secondIcon = AppIcon::mdi(request ? u"attachment"_s : u"clipboardAccount"_s);
    sheet.thirdIcon = AppIcon::mdi(u"checkCircle"_s);
    // The bloc and the page are tested separately: the result is reported whenever the bloc is
    // there, and the details open only if the page is too.
    sheet.firstAction = [self, bloc, savedId] {
        if (bloc)
            bloc->add(FileFormResultSeen{});
        if (!self)
            return;
        FileListQuery query;
        query.fileId = savedId;
        query.currentId = -1;
        query.page = 1;
        pushRoute(self, u"file_details"_s, paramsArguments(query.toJson()));
    };
    sheet.secondAction = [self, bloc, savedId] {
        if (bloc)
            bloc->add(FileFormResultSeen{});
        if (!self)
            return;
        FileListArgs args;
        args.pageTitle = u"فایل های مرتبط"_s;
        args.removeWhenDelete = true;
        // The related list is found through the id of the file just saved.
        args.matchFileId = savedId;
        pushRoute(self, u"file_list"_s, queryArguments(args.toJson()));
    };
    sheet.thirdAction = [bloc] {
        if (bloc)
            bloc->add(FileFormResultSeen{});
    };
    m_resultSheet = MessageSheetRoute::present(std::move(sheet), this);
    return m_resultSheet;
}

MessageSheetRoute *FileFormPage::confirmLeaveFileForm()
{
    // A repeated back press gets the sheet already held, so the questions do not pile up.
    if (m_leaveSheet)
        return m_leaveSheet;
    QPointer self(this);
    MessageSheet sheet;
    sheet.title = u"بازگشت به صفحه قبل"_s;
    sheet.message = u"آیا مطمئن هستید؟"_s;
    sheet.firstLabel = u"بله مطمئنم"_s;
    sheet.secondLabel = u"منصـــرف شدم"_s;
    sheet.showSecond = true;
    sheet.firstAction = [self] {
        if (self)
            self->leave();
    };
    // Choosing to stay needs no work from the page.
    sheet.secondAction = [] {};
    m_leaveSheet = MessageSheetRoute::present(std::move(sheet), this);
    return m_leaveSheet;
}

// Back from the header asks the same question as willPop, but leaves directly when there is
// nothing to confirm.
void FileFormPage::backRequested()
{
    if (leavesAtOnce())
        leave();
    else
        confirmLeaveFileForm();
}

// Answers whether the route may be popped now. When a question is needed, the answer is no and the
// sheet is shown; confirming it calls leave() later.
QCoro::Task<bool> FileFormPage::willPop()
{
    // Once leave() has begun, the answer is yes, so a confirmed departure is not questioned again.
    if (m_leaving || leavesAtOnce())
        co_return true;
    confirmLeaveFileForm();
    co_return false;
}

void FileFormPage::leave()
{
    if (m_leaving)
        return;
    // Set before going back, because willPop reads it.
    m_leaving = true;
    PageNavigator *navigator = PageNavigator::of(this);
    if (navigator && navigator->canGoBack()) {
        // The opener hears the form's file as the page's value (an edit it may show).
        const auto &file = m_bloc->state().file;
        // With no file in the state, the opener receives an empty value.
        navigator->goBack(file ? QVariant::fromValue(*file) : QVariant());
        return;
    }
    // Reached when there is no navigator or it has no page to return to.
    closeScreen(this);
}

void FileFormPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

// Centres the column by widening its margins, so the scroll area itself still spans the whole
// page. It runs on each resize and after each rebuild.
void FileFormPage::placeColumn()
{
    m_gap = sideGap(width());
    // A resize may come before the first rebuild has made the column.
    if (m_column)
        m_column->setContentsMargins(m_gap + 10, 10, m_gap + 10, 10);
    // On a wide page the bar lines up with the column; without side gaps it keeps 5 at both ends.
    const int barInset = m_gap > 0 ? m_gap : 5;
    m_bar->layout()->setContentsMargins(barInset, 0, barInset, 0);
}

QWidget *buildFileFormPage(const RouteRequest &request, QWidget *parent)
{
    // Without a session above the parent, the route gets an empty widget. Otherwise the route's
    // value, read as text, becomes the query the form loads from.
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new FileFormPage(FileFormPageServices::of(*session), routeText(request.value), parent);
}

} // namespace dv
