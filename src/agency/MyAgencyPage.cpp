/*
 * Shows the agency's members in a table with a search field and two sortable headings, and offers
 * the actions on one member in a menu. Taps and typing become events for the MyAgencyBloc the page
 * creates; its states come back through draw, which rebuilds the rows or opens a dialog, depending
 * on the status. A menu choice sends a further event, pushes a route or opens another dialog.
 * Callbacks that reach back to the page or the bloc from dialogs and routes hold a QPointer, and
 * do nothing once the target is gone.
 */
#include "agency/MyAgencyPage.h"

#include "agency/AgencyColumn.h"
#include "agency/MemberAccessDialogs.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/media/AppImage.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteHelpers.h"
#include "common/state/PageEventRegistry.h"
#include "common/state/RoleTitles.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "widgets/outputs/ColleagueAddDialog.h"
#include "services/files/FileListArgs.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// A header column: its title and, while it is the sort, the arrow of the direction.
TapArea *headerColumn(QStringView title, IconView *&arrow, QWidget *parent)
{
    auto *column = new TapArea(parent);
    column->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(column);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *label = new AppText(title.toString(), {.color = PaletteSlot::textSecondary, .size = 15, .bold = true}, column);
    // Label and arrow let the mouse through, so a tap on either counts as a tap on the whole
    // column.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label);
    // The arrow is handed back through the reference parameter, because setArrow later changes its
    // icon and visibility. It starts hidden, as no sort is chosen at first.
    arrow = new IconView(AppIcon::mdi(u"arrowUp"_s), 18, PaletteSlot::accent, column);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->hide();
    row->addWidget(arrow);
    row->addStretch();
    column->setMinimumHeight(36);
    return column;
}

} // namespace

// ---- AgencyMemberRow

AgencyMemberRow::AgencyMemberRow(const User &member, QWidget *parent) : QWidget(parent), m_member(member)
{
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kBarWidth + 10, 0, 10, 0);
    row->setSpacing(10);
    auto *picture = AppImage::avatar(m_member.image.value_or(QString()), kPictureSize, kPictureSize, {}, this);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(picture);
    // The colours are chosen once, at construction. A changed status shows because draw replaces
    // the rows instead of updating them.
    const ThemeColor textColor = isActive() ? ThemeColor(PaletteSlot::text) : ThemeColor(PaletteSlot::hint);
    m_name = new AppText(nameText(), {.color = textColor, .size = 17, .maxLines = 1}, this);
    m_type = new AppText(typeText(), {.color = isActive() ? ThemeColor(PaletteSlot::textSecondary) : textColor,
                                       .size = 15, .maxLines = 1}, this);
    // With the texts and the picture transparent to the mouse, the row itself gets the release and
    // can test it against its own rectangle.
    for (AppText *text : {m_name, m_type})
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The stretch factors 2 and 1 are those of the header columns and must change together with
    // them, or titles and texts drift apart.
    row->addWidget(m_name, 2);
    row->addWidget(m_type, 1);
}

QString AgencyMemberRow::nameText() const
{
    return m_member.fullName.value_or(QString());
}

QString AgencyMemberRow::typeText() const
{
    // A member without a type is titled as a plain agent.
    return agentTypeTitle(m_member.agentType.value_or(AgentType::agent));
}

QColor AgencyMemberRow::barColor() const
{
    return isActive() ? QColor(0x21, 0x96, 0xF3) : QColor(0xF4, 0x43, 0x36);
}

void AgencyMemberRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Layouts mirror themselves for right-to-left text but painting does not, so the bar's edge is
    // worked out by hand: its x is width() - kBarWidth there and 0 otherwise.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The bar keeps 6 pixels free above and below; a row 60 high would get a bar of 48.
    const QRect bar(rightToLeft ? width() - kBarWidth : 0, 6, kBarWidth, height() - 12);
    painter.fillRect(bar, barColor());
    painter.setPen(QPen(AppPalette::divider(), 1));
    // The half pixel puts the one-pixel pen on the middle of the last pixel row, inside the
    // widget.
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void AgencyMemberRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A press may be dragged off the row before the button is let go; such a release emits
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

// ---- MyAgencyPage

MyAgencyPage::MyAgencyPage(AgencyRepository agency, PageEventRegistry &events, QWidget *parent) : QWidget(parent)
{
    auto *content = new QWidget;
    // The stack holds three pages: a blank one, the table and the refusal text. draw switches to
    // one of the last two once a loaded state arrives.
    m_stack = new QStackedLayout(content);
    // Nothing is shown until the members are read.
    m_stack->addWidget(new QWidget);

    auto *column = new AgencyColumn;
    m_table = column;
    AppButton::Options add;
    add.label = kNewAgentLabel.toString();
    add.height = 45;
    m_newAgent = new AppButton(add, column);
    m_newAgent->setObjectName(u"agency_new_agent"_s);
    column->column()->addWidget(m_newAgent);
    // The field starts without a controller, because the bloc makes that at load; draw attaches it
    // afterwards.
    m_search = new AppSearchField({.hint = kSearchHint.toString()}, column);
    column->column()->addWidget(m_search);

    auto *header = new QWidget(column);
    auto *headerRow = new QHBoxLayout(header);
    // The rows' margins and a gap the width of their pictures: each title stands over its texts.
    headerRow->setContentsMargins(AgencyMemberRow::kBarWidth + 10, 0, 10, 0);
    headerRow->setSpacing(10);
    m_nameColumn = headerColumn(kNameColumn, m_nameArrow, header);
    m_typeColumn = headerColumn(kTypeColumn, m_typeArrow, header);
    headerRow->addSpacing(AgencyMemberRow::kPictureSize);
    headerRow->addWidget(m_nameColumn, 2);
    headerRow->addWidget(m_typeColumn, 1);
    column->column()->addWidget(header);
    m_list = new AgencyScrollList(column);
    // Only the list has a stretch factor in this column, so it takes the height the button, search
    // field and header leave over.
    column->column()->addWidget(m_list, 1);
    m_stack->addWidget(column);

    m_refusal = new AppText(kAccessRestrictedText.toString(),
                            {.color = PaletteSlot::textSecondary, .size = 18, .align = Qt::AlignCenter}, content);
    m_stack->addWidget(m_refusal);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"store"_s);
    frame.body = content;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);

    // The bloc is made after the widgets, since its changed signal leads to draw, which uses them.
    // The empty toast argument selects the application's own.
    m_bloc = new MyAgencyBloc(std::move(agency), events, {}, this);
    connect(m_newAgent, &TapArea::tapped, this, [this] { m_bloc->add(NewAgentRequested{}); });
    connect(m_search, &AppSearchField::changed, this, [this](const QString &text) { m_bloc->add(AgentSearchChanged{text}); });
    connect(m_nameColumn, &TapArea::tapped, this, [this] {
        // The current key is read at the time of the click. The pairs 1, 2 for the name and 3, 4
        // for the type must agree with those draw passes to setArrow.
        m_bloc->add(AgentSortChanged{MyAgencyBloc::nextSortKey(m_bloc->state().sortKey, 1, 2)});
    });
    connect(m_typeColumn, &TapArea::tapped, this, [this] {
        m_bloc->add(AgentSortChanged{MyAgencyBloc::nextSortKey(m_bloc->state().sortKey, 3, 4)});
    });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    // The status is still open at this point, so this call returns early and the blank page stays.
    // The load event is added after the signal is connected, so that its state reaches draw.
    draw(m_bloc->state());
    m_bloc->add(MyAgencyLoadRequested{});
}

QList<AgencyMemberRow *> MyAgencyPage::rows() const
{
    QList<AgencyMemberRow *> out;
    for (QWidget *row : m_list->rowWidgets()) {
        // Row widgets of other types in the list are left out of the result.
        if (auto *member = qobject_cast<AgencyMemberRow *>(row))
            out.append(member);
    }
    return out;
}

void MyAgencyPage::setArrow(IconView *arrow, QString &name, int sortKey, int ascending, int descending)
{
    // With sort key 4 the type arrow gets arrowDown, while the name arrow gets an empty name and
    // is hidden. A hidden arrow keeps its former icon, as setIcon is skipped for an empty name.
    name = sortKey == ascending ? u"arrowUp"_s : sortKey == descending ? u"arrowDown"_s : QString();
    arrow->setVisible(!name.isEmpty());
    if (!name.isEmpty())
        arrow->setIcon(AppIcon::mdi(name));
}

void MyAgencyPage::draw(const MyAgencyState &state)
{
    // newAgent and contextMenu only open something: their handlers leave the members alone, so the
    // rows on screen are still right and need no rebuilding.
    if (state.status == MyAgencyStatus::newAgent) {
        openAddDialog(state);
        return;
    }
    if (state.status == MyAgencyStatus::contextMenu) {
        openMemberMenu(state);
        return;
    }
    if (state.status == MyAgencyStatus::open)
        return;
    m_stack->setCurrentWidget(state.mayManage() ? m_table : static_cast<QWidget *>(m_refusal));
    // Successive states share one controller, so the field is configured when the pointer changes
    // and not again for each search or sort.
    if (state.searchController.get() != m_boundController) {
        m_boundController = state.searchController.get();
        m_search->setConfiguration({.hint = kSearchHint.toString(), .controller = m_boundController});
    }
    setArrow(m_nameArrow, m_nameArrowName, state.sortKey, 1, 2);
    setArrow(m_typeArrow, m_typeArrowName, state.sortKey, 3, 4);
    m_list->clearRows();
    const QPointer<MyAgencyBloc> bloc = m_bloc;
    for (const User &member : state.agents) {
        auto *row = new AgencyMemberRow(member);
        // The member is captured by value, because the vector it comes from belongs to a state
        // that the next published one replaces.
        connect(row, &AgencyMemberRow::tapped, this, [bloc, member] {
            if (bloc)
                bloc->add(AgentRowTapped{member});
        });
        m_list->addRow(row);
    }
}

void MyAgencyPage::openAddDialog(const MyAgencyState &state)
{
    // The finder works on its own copy of the repository, so starting a lookup needs neither the
    // page nor the bloc.
    AgencyRepository agency = m_bloc->agency();
    const QPointer<MyAgencyPage> self(this);
    ColleagueAddDialog::Options options;
    options.confirmLabel = kAddConfirmLabel.toString();
    options.present = state.agents;
    options.rights = state.rights;
    options.finder = [agency](QString mobile) mutable -> QCoro::Task<std::optional<User>> {
        return agency.findUserByMobile(std::move(mobile));
    };
    // Confirming does not add the user yet. It opens the agent form for the user found, and the
    // list is read again once that form returns a saved agent.
    options.onConfirm = [self](const User &found) {
        if (self)
            self->openAgentForm(AgentFormArgs::ofFoundUser(found));
    };
    m_addDialog = std::make_shared<ColleagueAddDialog>(std::move(options));
    ColleagueAddDialog::show(m_addDialog, this);
}

void MyAgencyPage::openMemberMenu(const MyAgencyState &state)
{
    if (!state.selectedAgent)
        return;
    const User &member = *state.selectedAgent;
    const bool active = member.status == 1;
    // The order is tied to MenuEntry, because the chosen position is cast to it: an entry inserted
    // here needs the same place in the enum. The first title names the action and not the present
    // condition, so an active member is offered deactivation with a lock.
    const struct {
        QString title;
        const char16_t *icon;
    } entries[] = {
        {active ? u"غیر فعال"_s : u"فعال"_s, active ? u"lock" : u"lockOpen"},
        {u"ویرایش"_s, u"accountEdit"},
        {u"گزارش کار"_s, u"fileChart"},
        {u"لیست فایل ها"_s, u"folderAccount"},
        {u"دستگاه ها"_s, u"cellphoneLink"},
        {kMemberBindersTitle.toString(), u"viewWeek"},
        {kMemberWardrobesTitle.toString(), u"wardrobe"},
        {u"حذف"_s, u"deleteEmpty"},
    };
    m_menu = std::make_shared<SearchableListDialog>();
    m_menu->title = member.fullName.value_or(QString());
    m_menu->icon = HeaderIcon{AppIcon::mdi(u"account"_s)};
    int value = 0;
    for (const auto &entry : entries) {
        ListDialogItem item;
        item.title = entry.title;
        // Values run from 0 for the first entry to 7 for the last, and onSelect receives one of
        // them.
        item.value = value++;
        item.icon = AppIcon::mdi(QString::fromUtf16(entry.icon));
        m_menu->entries.append(item);
    }
    const QPointer<MyAgencyPage> self(this);
    m_menu->onSelect = [self](int chosen) {
        if (self)
            self->runMenuEntry(MenuEntry(chosen));
    };
    SearchableListDialog::show(m_menu, this);
}

json::object MyAgencyPage::memberFilesArgs(const User &member)
{
    FileListArgs args;
    // The filter takes the member's id, whereas the bloc's changes address the member by serverId;
    // the two are not interchangeable.
    args.filters = {FilterCriterion::make(u"agent_id"_s, QString::number(member.id)),
                    FilterCriterion::make(u"trade_ref"_s, u"1"_s, u"16"_s),
                    FilterCriterion::make(u"ignore_delete"_s, u"true"_s)};
    // Without a full name the title is the prefix alone.
    args.pageTitle = kFilesTitlePrefix + member.fullName.value_or(QString());
    args.channelPage = false;
    args.removeWhenDelete = false;
    args.isSearch = false;
    args.isFiltered = true;
    args.canSetArchiveDate = false;
    args.lottieAnimation = AppGlobals::assetsDirectory() + u"/image/placeholder/dravonel_empty.webp"_s;
    return args.toJson();
}

void MyAgencyPage::runMenuEntry(MenuEntry entry)
{
    // A copy is taken so that the member stays valid even if an action below causes a new state to
    // be published. The selection can also have been cleared while the menu was open, and then the
    // choice has no effect.
    const std::optional<User> member = m_bloc->state().selectedAgent;
    if (!member)
        return;
    const json::object byUser{{"user_id", member->id}};
    switch (entry) {
    // The event names no member; the bloc takes the selected one from its own state.
    case toggleStatus: m_bloc->add(AgentStatusToggled{}); break;
    // Editing uses the same form and the same return path as adding; only the arguments differ.
    case edit: openAgentForm(AgentFormArgs::ofMember(*member)); break;
    case report: pushRoute(this, u"report"_s, queryArguments(byUser)); break;
    case files: pushRoute(this, u"file_list"_s, queryArguments(memberFilesArgs(*member))); break;
    case devices: pushRoute(this, u"device_list"_s, queryArguments(byUser)); break;
    case binderAccess: openBinderAccess(); break;
    case wardrobeAccess: openWardrobeAccess(); break;
    case remove: askRemoval(); break;
    }
}

void MyAgencyPage::openAgentForm(const AgentFormArgs &args)
{
    const QPointer<MyAgencyBloc> bloc = m_bloc;
    // The saved agent's content is ignored. Its arrival is enough, because AgentSaved makes the
    // bloc read the whole list again from the local source.
    pushRouteForResult(this, u"agent"_s, queryArguments(args.toJson()), routeResultOf<SavedAgent>([bloc](const SavedAgent &) {
        if (bloc)
            bloc->add(AgentSaved{});
    }));
}

void MyAgencyPage::openBinderAccess()
{
    const MyAgencyState &state = m_bloc->state();
    // A vice-manager has every binder by default, so there is nothing to tick and a message takes
    // the place of the check list.
    if (state.selectedAgent && state.selectedAgent->agentType == AgentType::viceManager) {
        showToast(kViceManagerBindersText.toString());
        return;
    }
    if (!state.selectedAgent || !state.rights)
        return;
    const QPointer<MyAgencyBloc> bloc = m_bloc;
    // The state reference is used only while the dialog is being built; the callback captures just
    // the bloc pointer.
    auto dialog = memberBinderAccessDialog(m_bloc->agency().hub(), m_bloc->agency().local(), *state.selectedAgent,
                                           [bloc](const SelectionChange &change) {
                                               // Only the difference is sent: with A and B ticked
                                               // at first, unticking A and ticking C gives added C
                                               // and removed A. The event carries no member, so the
                                               // bloc applies it to whoever is selected on
                                               // confirmation.
                                               if (bloc)
                                                   bloc->add(AgentBinderAccessChanged{change.added, change.removed});
                                           });
    CheckListDialog::show(dialog, this);
}

void MyAgencyPage::openWardrobeAccess()
{
    const MyAgencyState &state = m_bloc->state();
    // The same rule holds for wardrobes as for binders: a vice-manager gets the message and no
    // check list.
    if (state.selectedAgent && state.selectedAgent->agentType == AgentType::viceManager) {
        showToast(kViceManagerWardrobesText.toString());
        return;
    }
    if (!state.selectedAgent || !state.rights)
        return;
    const QPointer<MyAgencyBloc> bloc = m_bloc;
    // The store is not passed here as it is for binders, because a shelf carries its own title.
    auto dialog = memberWardrobeAccessDialog(m_bloc->agency().local(), *state.selectedAgent,
                                             [bloc](const SelectionChange &change) {
                                                 if (bloc)
                                                     bloc->add(AgentWardrobeAccessChanged{change.added, change.removed});
                                             });
    CheckListDialog::show(dialog, this);
}

void MyAgencyPage::askRemoval()
{
    const QPointer<MyAgencyBloc> bloc = m_bloc;
    // Deletion is requested from the confirmation callback alone, so opening the sheet changes
    // nothing. By then the selected member must still be set, or the bloc ends the request without
    // a call.
    MessageSheet sheet = MessageSheet::confirmation(kRemoveMessage.toString(), [bloc] {
        if (bloc)
            bloc->add(AgentDeleteRequested{});
    }, AppGlobals::assetsDirectory() + u"/lottie/anim_delete_user.json"_s);
    sheet.title = kRemoveTitle.toString();
    MessageSheetRoute::present(std::move(sheet), this);
}

QWidget *buildMyAgencyPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session there is nothing to build a repository from, so the caller gets an empty
    // widget and never a null pointer.
    if (!session)
        return new QWidget(parent);
    // The bloc keeps the page event registry by reference, so the registry has to outlive the
    // page.
    return new MyAgencyPage(AgencyRepository(session->apiSession(), session->store()), session->pageEvents(), parent);
}

} // namespace dv
