/*
 * Shows the agency user form, turns taps into bloc events and redraws from the bloc's state in one
 * draw method. Adding a member gives a sliding pager with rights, binders and wardrobes; editing
 * gives the rights alone. The constructor builds the widgets first, then the bloc, then the
 * connections, and sends the load event last. The type selector and the pager animate their own
 * positions, so a redraw with an unchanged target does not disturb them.
 */
#include "agency/AgencyUserFormPage.h"

#include "agency/AgencyColumn.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/CheckRows.h"
#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/media/AppImage.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/TabActions.h"
#include "common/state/RoleTitles.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "repositories/AccessRights.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

AppText *formHeading(QStringView text, QWidget *parent)
{
    return new AppText(text.toString(), {.color = PaletteSlot::accentText, .size = 18, .bold = true}, parent);
}

QWidget *thinDivider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    fillBackground(line, PaletteSlot::divider);
    return line;
}

QScrollArea *scrolling(QWidget *content)
{
    // Created without a parent; the layout or pager it is added to takes it over, and setWidget
    // makes it the owner of the content. Since the content follows the viewport's width, no
    // horizontal bar is offered.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// The tappable back arrow of the compact header.
class FormBackArrow : public TapArea {
public:
    explicit FormBackArrow(QWidget *parent) : TapArea(parent)
    {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        // Right to left, "back" points to the right.
        auto *icon = new IconView(AppIcon::mdi(u"arrowRight"_s), 26, PaletteSlot::accent, this);
        // (40 - 26) / 2 = 7 on each side centres the icon in the tap area.
        icon->setGeometry(7, 7, 26, 26);
        // The icon covers most of the arrow, so it lets mouse events through to the TapArea
        // beneath.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

} // namespace

// ---- AgentTypeSelector

const std::vector<AgentType> &AgentTypeSelector::types()
{
    // This order is the order of the segments: setType turns a type into its index here, and
    // tapSegment turns the index back.
    static const std::vector<AgentType> kTypes{AgentType::agent, AgentType::secretary, AgentType::viceManager};
    return kTypes;
}

AgentTypeSelector::AgentTypeSelector(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(46);
    setCursor(Qt::PointingHandCursor);
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    // The value is the highlight's place counted in segments, so 0.5 lies halfway between the
    // first and the second. Only the highlight follows it; m_chosen has already changed by then.
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toDouble();
        update();
    });
}

void AgentTypeSelector::setType(AgentType type)
{
    const auto at = std::find(types().begin(), types().end(), type);
    // A type that has no segment gives -1, which draws no highlight.
    const int index = at == types().end() ? -1 : int(at - types().begin());
    if (index == m_chosen)
        return;
    const int before = m_chosen;
    m_chosen = index;
    // With no segment to come from or go to, there is nothing to slide between, so the highlight
    // jumps and any running slide is dropped.
    if (index < 0 || before < 0) {
        m_slide.stop();
        m_offset = std::max(index, 0);
        update();
        return;
    }
    m_slide.stop();
    // Starts from where the highlight is now, not from the old segment, so a change in the middle
    // of a slide goes on without a jump.
    m_slide.setStartValue(m_offset);
    m_slide.setEndValue(double(index));
    m_slide.start();
}

void AgentTypeSelector::tapSegment(int index)
{
    if (index < 0 || index >= int(types().size()))
        return;
    // Only reports the tap. The highlight moves once the new type comes back through setType,
    // which keeps the bloc's state in charge.
    Q_EMIT chosen(types()[std::size_t(index)]);
}

QRectF AgentTypeSelector::segmentRect(int index) const
{
    // At 300 wide each of the three segments takes 100; index 0 starts at x = 200 right to left
    // and at 0 left to right.
    const double width = double(this->width()) / double(types().size());
    // The first segment sits at the start edge: the right, right to left.
    const double x = layoutDirection() == Qt::RightToLeft ? this->width() - (index + 1) * width : index * width;
    return QRectF(x, 0, width, height());
}

void AgentTypeSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::choiceBackground());
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
    const double width = double(this->width()) / double(types().size());
    if (m_chosen >= 0) {
        // The formula of segmentRect with a fractional index: at 300 wide, right to left, an
        // offset of 0.5 gives 300 - 1.5 * 100 = 150, midway between the segments at 200 and 100.
        const double x = layoutDirection() == Qt::RightToLeft ? this->width() - (m_offset + 1) * width : m_offset * width;
        painter.setBrush(AppPalette::choiceSelected());
        painter.drawRoundedRect(QRectF(x, 0, width, height()).adjusted(3, 3, -3, -3), 8, 8);
    }
    QFont font = painter.font();
    font.setFamily(u"IranBakhFarsi"_s);
    font.setPixelSize(16);
    painter.setFont(font);
    for (int i = 0; i < int(types().size()); ++i) {
        // Follows the chosen index, so the label changes colour at once while the highlight is
        // still on its way.
        painter.setPen(i == m_chosen ? AppPalette::choiceSelectedText() : AppPalette::choiceText());
        painter.drawText(segmentRect(i), Qt::AlignCenter, agentTypeTitle(types()[std::size_t(i)]));
    }
}

void AgentTypeSelector::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The release point is tested against the same rectangles the labels are drawn in; a release
    // outside the selector matches none and does nothing.
    for (int i = 0; i < int(types().size()); ++i) {
        if (segmentRect(i).contains(event->position()))
            tapSegment(i);
    }
}

// ---- FormPager

FormPager::FormPager(QWidget *parent) : QWidget(parent)
{
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::InOutCubic);
    // The position is counted in pages and may be fractional during a slide; every step lays the
    // pages out again.
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        place();
    });
}

void FormPager::addPage(QWidget *page)
{
    // The pager becomes the page's parent and so its owner; the order of adding gives the page
    // numbers that slideTo takes.
    page->setParent(this);
    m_pages.append(page);
    place();
}

void FormPager::slideTo(int page)
{
    // With no pages the inner max keeps the upper bound at 0, as std::clamp must not get an upper
    // bound below the lower one.
    page = std::clamp(page, 0, std::max(0, int(m_pages.size()) - 1));
    // A redraw that asks for the page under way lets its slide run on.
    if (page == m_target)
        return;
    m_target = page;
    m_slide.stop();
    // Turning back midway starts from the position reached: at 0.6 on the way to page 1, a call
    // for page 0 slides from 0.6 to 0.
    m_slide.setStartValue(m_position);
    m_slide.setEndValue(double(page));
    m_slide.start();
}

void FormPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void FormPager::place()
{
    // The next page waits beyond the end edge: to the left, right to left.
    const double sign = layoutDirection() == Qt::RightToLeft ? -1.0 : 1.0;
    for (int i = 0; i < int(m_pages.size()); ++i) {
        // At 600 wide and position 0.25, right to left, page 0 lies at x = 150 and page 1 at -450,
        // so the two meet edge to edge.
        const double x = sign * (i - m_position) * width();
        m_pages[i]->setGeometry(int(std::lround(x)), 0, width(), height());
        // At rest the difference is 0 for one page and at least 1 for the others, so one page is
        // visible; during a slide the two neighbours are.
        m_pages[i]->setVisible(std::abs(i - m_position) < 1.0);
    }
}

// ---- AgencyUserFormPage

AgencyUserFormPage::AgencyUserFormPage(AgencyRepository agency, const QString &query, QWidget *parent)
    : QWidget(parent)
{
    // Taken now: the slot is empty again before anything else can open.
    std::optional<PendingRouteResult> callback = takePendingRouteResult();
    // Parsed here because the widgets depend on it before the bloc exists; the bloc parses the
    // same query again when it loads.
    const AgentFormArgs args = AgentFormArgs::fromJsonText(query);
    m_editing = args.isEditing;

    auto *content = new QWidget;
    m_stack = new QStackedLayout(content);
    // The first widget added is the current one, so this blank page shows until a loaded state
    // lets draw choose the form or the refusal.
    m_stack->addWidget(new QWidget);

    auto *column = new AgencyColumn;
    m_form = column;
    m_largeHeader = buildHeader(args, false);
    column->column()->addWidget(m_largeHeader);
    m_compactHeader = buildHeader(args, true);
    m_compactHeader->hide();
    column->column()->addWidget(m_compactHeader);
    QWidget *rights = buildRightsPage();
    // Editing creates no pager and no list pages, which is why draw tests m_pager before it
    // touches the lists.
    if (m_editing) {
        column->column()->addWidget(scrolling(rights), 1);
    } else {
        m_pager = new FormPager(column);
        m_pager->addPage(scrolling(rights));
        m_pager->addPage(buildListPage(1));
        m_pager->addPage(buildListPage(2));
        column->column()->addWidget(m_pager, 1);
    }
    AppButton::Options bottom;
    bottom.label = m_editing ? kSubmitLabel.toString() : kNextLabel.toString();
    m_bottom = new AppButton(bottom, column);
    m_bottom->setObjectName(u"agent_form_button"_s);
    column->column()->addWidget(m_bottom);
    m_stack->addWidget(column);

    // Takes the form's place when loading finds that the signed-in user may not add or edit
    // members.
    m_refusal = new AppText(kAccessRestrictedText.toString(),
                            {.color = PaletteSlot::textSecondary, .size = 18, .align = Qt::AlignCenter}, content);
    m_stack->addWidget(m_refusal);

    PageFrame::Options frame;
    frame.header.title = m_editing ? kEditTitle.toString() : kCreateTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(m_editing ? u"accountEdit"_s : u"accountPlus"_s);
    frame.body = content;
    m_frame = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    fillBackground(this, PaletteSlot::background);

    // Made before the connections below, which use it at once. The handlers set up while building
    // the pages read m_bloc only when they run, so they could be connected earlier.
    m_bloc = new AgencyUserFormBloc(std::move(agency), std::move(callback), {}, this);
    connect(m_type, &AgentTypeSelector::chosen, this, [this](AgentType type) { m_bloc->add(AgentTypeChanged{type}); });
    for (const auto &[right, control] : m_switches) {
        // Plain copies of the pair's parts, for the lambda to capture by value.
        AppSwitch *toggle = control;
        const AgentAccess value = right;
        connect(toggle, &AppSwitch::changed, this, [this, toggle, value](bool on) {
            // A vice-manager's switches only show its bits.
            if (m_bloc->state().type == AgentType::viceManager) {
                toggle->setShownValue(isSetIn(value, m_bloc->state().access));
                return;
            }
            m_bloc->add(AgentAccessToggled{value, on});
        });
    }
    connect(m_bottom, &TapArea::tapped, this, [this] { pressBottomButton(); });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    // Sent last, with the changed signal already connected, so the state it publishes reaches
    // draw.
    m_bloc->add(LoadAgentAccess{query});
}

// Called once for each size. Picture, name and mobile come from the query, not from the bloc's
// state, so no redraw updates them; draw only decides which of the two headers is visible. The
// back arrow exists in the compact one alone.
QWidget *AgencyUserFormPage::buildHeader(const AgentFormArgs &args, bool compact)
{
    auto *header = new QWidget;
    auto *picture = AppImage::avatar(args.image, compact ? 48 : 90, compact ? 48 : 90, {}, header);
    auto *name = new AppText(args.fullName, {.size = compact ? 17.0 : 20.0, .bold = true,
                                             .align = compact ? Qt::Alignment() : Qt::AlignHCenter, .maxLines = 1},
                             header);
    auto *mobile = new AppText(args.mobile, {.color = PaletteSlot::textSecondary, .size = 15,
                                             .align = compact ? Qt::Alignment() : Qt::AlignHCenter},
                               header);
    if (!compact) {
        auto *column = new QVBoxLayout(header);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(4);
        column->addWidget(picture, 0, Qt::AlignHCenter);
        column->addWidget(name);
        column->addWidget(mobile);
        return header;
    }
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    auto *back = new FormBackArrow(header);
    m_back = back;
    connect(back, &TapArea::tapped, this, [this] {
        // From page 2 this asks for 1; at page 0 the max keeps the request at 0.
        m_bloc->add(AgentFormPageChanged{std::max(0, m_bloc->state().page - 1)});
    });
    row->addWidget(back);
    row->addWidget(picture);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(name);
    texts->addWidget(mobile);
    row->addLayout(texts, 1);
    return header;
}

// Builds the type selector and one switch row for each right. It has to run before the constructor
// connects m_type and walks m_switches, because both are filled here.
QWidget *AgencyUserFormPage::buildRightsPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(formHeading(kTypeHeading, page));
    m_type = new AgentTypeSelector(page);
    column->addWidget(m_type);
    column->addSpacing(6);
    column->addWidget(formHeading(kAccessHeading, page));
    column->addWidget(thinDivider(page));
    const auto &rights = AgencyUserFormBloc::switchRights();
    for (std::size_t i = 0; i < rights.size(); ++i) {
        auto *row = new QWidget(page);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 2, 4, 2);
        line->addWidget(new AppText(agentAccessTitle(rights[i]), {.size = 16}, row), 1);
        // The starting value is a placeholder: draw sets each switch from the rights once the
        // state is loaded.
        auto *toggle = new AppSwitch(true, row);
        line->addWidget(toggle);
        m_switches.emplace_back(rights[i], toggle);
        column->addWidget(row);
        // Dividers stand between rows only: the ten rights get nine, besides the one under the
        // heading.
        if (i + 1 < rights.size())
            column->addWidget(thinDivider(page));
    }
    column->addStretch();
    return page;
}

QWidget *AgencyUserFormPage::buildListPage(int page)
{
    // Pages 1 and 2 use slots 0 and 1 of the search, select-all and list arrays; page 0 has no
    // slot, so passing it would index at -1.
    const int slot = page - 1;
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(formHeading(page == 1 ? kBindersHeading : kWardrobesHeading, host));
    m_search[slot] = new AppSearchField({.hint = kSearchHint.toString()}, host);
    column->addWidget(m_search[slot]);
    m_selectAll[slot] = new LabeledCheckbox({.label = kSelectAllLabel.toString(), .value = false}, host);
    column->addWidget(m_selectAll[slot]);
    m_lists[slot] = new AgencyScrollList(host);
    column->addWidget(m_lists[slot], 1);
    // Neither this event nor the select-all one says which list it came from: the bloc applies
    // them to its current page.
    connect(m_search[slot], &AppSearchField::changed, this, [this](const QString &text) {
        m_bloc->add(AgentAccessSearchChanged{text});
    });
    connect(m_selectAll[slot], &LabeledCheckbox::changed, this, [this](bool value) {
        m_bloc->add(AgentAccessSelectAll{value});
    });
    return host;
}

AppSwitch *AgencyUserFormPage::switchOf(AgentAccess right) const
{
    for (const auto &[value, toggle] : m_switches) {
        if (value == right)
            return toggle;
    }
    // A right that has no switch row gives null, so callers must check.
    return nullptr;
}

AppSearchField *AgencyUserFormPage::searchField(int page) const
{
    // Page 0 and numbers out of range give null instead of reading outside the array.
    return page == 1 || page == 2 ? m_search[page - 1] : nullptr;
}

LabeledCheckbox *AgencyUserFormPage::selectAllBox(int page) const
{
    return page == 1 || page == 2 ? m_selectAll[page - 1] : nullptr;
}

// Gives the boxes of the rows now shown, in their order; an entry hidden by a search has none. The
// pointers hold only until the next draw, which deletes the rows and builds new ones.
QList<LabeledCheckbox *> AgencyUserFormPage::entryBoxes(int page) const
{
    QList<LabeledCheckbox *> out;
    if (page != 1 && page != 2)
        return out;
    for (QWidget *row : m_lists[page - 1]->rowWidgets()) {
        if (auto *box = qobject_cast<LabeledCheckbox *>(row))
            out.append(box);
    }
    return out;
}

QString AgencyUserFormPage::title() const
{
    return m_frame->headerBar()->titleText()->text();
}

void AgencyUserFormPage::pressBottomButton()
{
    const AgentFormState &state = m_bloc->state();
    // Presses before loading has finished, or after the form was told to close, are dropped.
    if (state.status != AgentStatus::normal)
        return;
    // A vice-manager opens every binder and wardrobe: it has no pages for them.
    if (state.type == AgentType::viceManager || state.editing || state.page >= 2) {
        m_bloc->add(AgentFormSubmitted{});
        return;
    }
    // Adding an agent or a secretary takes three presses: page 0 to 1, 1 to 2, and the third
    // submits.
    m_bloc->add(AgentFormPageChanged{state.page + 1});
}

// Going back walks through the pages before it leaves the form: from page 2, two calls lead to
// page 0 and the third returns true. Editing has no pages to step through and may leave at once.
QCoro::Task<bool> AgencyUserFormPage::willPop()
{
    const AgentFormState &state = m_bloc->state();
    if (!state.editing && state.page > 0) {
        m_bloc->add(AgentFormPageChanged{state.page - 1});
        co_return false;
    }
    co_return true;
}

void AgencyUserFormPage::drawList(int page, const std::vector<AccessEntryRef> &shown, bool allSelected)
{
    const int slot = page - 1;
    // The flag is what select-all last set, not a count of the ticks: clearing a single row leaves
    // this box as it is.
    m_selectAll[slot]->setConfiguration({.label = kSelectAllLabel.toString(), .value = allSelected});
    AgencyScrollList *list = m_lists[slot];
    // The rows are rebuilt on each draw. No tick is lost, since the flags live in the shared
    // entries and not in the boxes.
    list->clearRows();
    for (const AccessEntryRef &entry : shown) {
        auto *box = new LabeledCheckbox({.label = entry->label, .value = entry->selected});
        // A single tick sends no event: the row writes the entry's flag itself.
        connect(box, &LabeledCheckbox::changed, box, [entry](bool value) { entry->selected = value; });
        list->addRow(box);
    }
}

// Brings every widget in line with the given state and is called for each change the bloc signals.
// Closing comes first and ends the drawing; before loading, nothing is touched and the blank page
// stays.
void AgencyUserFormPage::draw(const AgentFormState &state)
{
    if (state.status == AgentStatus::close) {
        closeScreen(this);
        return;
    }
    if (state.status == AgentStatus::open)
        return;
    m_stack->setCurrentWidget(state.allowed ? m_form : static_cast<QWidget *>(m_refusal));
    m_frame->headerBar()->titleText()->setText(state.editing ? kEditTitle.toString() : kCreateTitle.toString());
    m_type->setType(state.type);
    // Set on every draw, because choosing another type replaces all the rights at once and not
    // just one bit.
    for (const auto &[right, toggle] : m_switches)
        toggle->setShownValue(isSetIn(right, state.access));
    // The small header leaves more height for the lists on pages 1 and 2; page 0 and editing keep
    // the large one.
    const bool compact = !state.editing && state.page > 0;
    m_largeHeader->setVisible(!compact);
    m_compactHeader->setVisible(compact);
    if (m_pager) {
        m_pager->slideTo(state.page);
        // Both lists are redrawn on any change, also the one out of view, so it is up to date when
        // the pager slides to it.
        drawList(1, state.shownBinders, state.allBindersSelected);
        drawList(2, state.shownWardrobes, state.allWardrobesSelected);
    }
    const bool submits = state.editing || state.page >= 2;
    m_bottom->setLabel(submits ? kSubmitLabel.toString() : kNextLabel.toString());
}

QWidget *buildAgencyUserFormPage(const RouteRequest &request, QWidget *parent)
{
    // Without a session in scope the route still gets a widget, an empty one, and not null.
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    // The repository keeps references to the API session and the store, so both must outlive the
    // page.
    return new AgencyUserFormPage(AgencyRepository(session->apiSession(), session->store()), routeText(request.value),
                                  parent);
}

} // namespace dv
