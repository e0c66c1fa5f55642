/*
 * Draws the band above a file list and turns taps in it into bloc events. A new state enters
 * through FileListHeader::setState(), which passes it to the three built-in bars, works out which
 * of the four bars fits and slides that one in while the previous one slides out. Modes and
 * filters are not switched here: a bar adds an event to the bloc and shows the outcome when the
 * next state arrives. The sort dialog differs in holding a working choice of its own until it is
 * saved. The header dereferences the state it is given, so it must not be null.
 */
#include "FileListHeader.h"

#include "common/clock/KitTimer.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/Surface.h"
#include "common/controls/TextController.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ListDialogs.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "files/list/FileListBloc.h"
#include "repositories/AccountRepository.h"
#include "services/files/LabelColor.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <boost/json/array.hpp>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// The elevated card that holds a group of the sort dialog's rows.
class ElevatedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, QRectF(rect()).adjusted(2, 2, -2, -2), CornerRadii::all(10), AppPalette::card(), 2);
    }
};

// The state is null until the first setState(), and the band may be painted before that, so the
// palette's header colour stands in.
QColor headerColorOf(const FileListState *state)
{
    return state && state->actionBarSwatch ? *state->actionBarSwatch : AppPalette::header();
}

} // namespace

// ---- badge button

CountBadgeButton::CountBadgeButton(QWidget *child, QColor badgeColor, QColor countColor, QWidget *parent)
    : QWidget(parent), m_child(child), m_badgeColor(badgeColor), m_countColor(countColor)
{
    m_child->setParent(this);
    // Mouse events pass through the child to this widget, so a tap on the icon also ends in
    // tapped(). Without this the child would take the tap itself.
    m_child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CountBadgeButton::setCount(std::optional<qint64> count)
{
    m_count = count;
    update();
}

QSize CountBadgeButton::sizeHint() const
{
    return m_child->sizeHint();
}

QRectF CountBadgeButton::badgeRect() const
{
    // A width of 0 means no badge, and the empty rectangle returned then also tells paintEvent()
    // to draw nothing.
    const int width = badgeWidthFor(m_count);
    if (width == 0)
        return {};
    // Above and to the left of the child's centre: 42 in from its right, 23 up from its bottom.
    const QPointF centre = QRectF(m_child->geometry()).center();
    // The terms add up so that the badge's middle stays 12 left of the centre whatever its width,
    // and a wider count grows evenly to both sides. With the centre at (30, 30) and a width of 18,
    // the left edge is 30 + 21 - 42 - 9 + 9 = 9 and the top is 7.
    return QRectF(centre.x() + 21 - 42 - width / 2.0 + 9, centre.y() - 23, width, 18);
}

void CountBadgeButton::resizeEvent(QResizeEvent *)
{
    // The child keeps its own preferred size and is centred, while the tap area is this whole
    // widget. A child 36 wide in a width of 60 starts at x = 12.
    const QSize size = m_child->sizeHint();
    m_child->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void CountBadgeButton::paintEvent(QPaintEvent *)
{
    const QRectF badge = badgeRect();
    // The count is dereferenced further down without a check of its own, so a missing count has to
    // leave here.
    if (badge.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_badgeColor);
    painter.drawRoundedRect(badge, 10, 10);
    painter.setFont(appFont(12, false, u"roboto"_s));
    painter.setPen(m_countColor);
    painter.drawText(badge, Qt::AlignCenter, QString::number(*m_count));
}

void CountBadgeButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must happen inside the widget: pressing, dragging out and letting go cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

// ---- app bar

FileListAppBar::FileListAppBar(FileListBloc *bloc, QWidget *parent) : QWidget(parent), m_bloc(bloc)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
}

// The order here is the order on screen, starting from the right because the bar is laid out right
// to left. Without a state there are no buttons, which also keeps rebuild() from reading a null
// state.
std::vector<std::pair<FileListAppBar::Button, bool>> FileListAppBar::shownButtons() const
{
    std::vector<std::pair<Button, bool>> buttons;
    if (!m_state)
        return buttons;
    const auto &s = *m_state;
    buttons.emplace_back(Button::search, false);
    buttons.emplace_back(Button::pin, s.status == FileListStatus::pinMode);
    buttons.emplace_back(Button::filter, false);
    buttons.emplace_back(Button::sort, false);
    if (s.hasAgents)
        buttons.emplace_back(Button::privateFiles, s.status == FileListStatus::isPrivateMode);
    if (s.accessRights && s.accessRights->isManager())
        buttons.emplace_back(Button::bin, s.status == FileListStatus::binMode);
    return buttons;
}

void FileListAppBar::setState(std::shared_ptr<const FileListState> state)
{
    m_state = std::move(state);
    rebuild();
}

void FileListAppBar::rebuild()
{
    // The buttons are made anew for each state instead of being updated. takeAt() hands over the
    // layout item, which must be deleted here, but not the widget inside it. That goes through
    // deleteLater(), since a rebuild may be set off by the tap signal of the very button being
    // removed.
    auto *row = static_cast<QHBoxLayout *>(layout());
    while (auto *entry = row->takeAt(0)) {
        if (auto *widget = entry->widget())
            widget->deleteLater();
        delete entry;
    }
    // The old bin button is about to be deleted and the new state may have none, so the pointer is
    // cleared before the loop can set it again.
    m_bin = nullptr;
    const QColor red(0xF4, 0x43, 0x36);
    for (const auto &[button, on] : shownButtons()) {
        QString icon;
        switch (button) {
        case Button::search: icon = u"magnify"_s; break;
        case Button::pin: icon = u"pin"_s; break;
        case Button::filter: icon = u"filter"_s; break;
        case Button::sort: icon = u"sort"_s; break;
        case Button::privateFiles: icon = u"fileLock"_s; break;
        case Button::bin: icon = u"recycle"_s; break;
        }
        AppIconButton::Options options;
        options.radius = 18;
        options.icon = AppIcon::mdi(icon);
        options.iconSize = 20;
        options.background = PaletteSlot::card;
        options.iconColor = on ? ThemeColor(red) : ThemeColor(PaletteSlot::actionIcon);
        auto *iconButton = new AppIconButton(options);
        QWidget *cell = iconButton;
        // A plain copy for the lambdas to capture, as the pair belongs to a temporary list that is
        // gone when a tap arrives.
        const Button pressed = button;
        if (button == Button::bin) {
            // The icon inside the badge button no longer receives the mouse, so the tap is taken
            // from the wrapper here and from the icon itself in the other branch.
            m_bin = new CountBadgeButton(iconButton, QColor(0xe0, 0xe0, 0xe0), Qt::black);
            m_bin->setCount(m_state->binCount);
            // The larger cell leaves room above the icon, since the badge starts 23 above the
            // centre and would be cut off in a lower widget.
            m_bin->setMinimumSize(60, 60);
            connect(m_bin, &CountBadgeButton::tapped, this, [this, pressed] { press(pressed); });
            cell = m_bin;
        } else {
            connect(iconButton, &TapArea::tapped, this, [this, pressed] { press(pressed); });
        }
        row->addWidget(cell, 1, Qt::AlignCenter);
    }
}

// Mode buttons ask for the opposite of the current mode, so pressing the bin in bin mode leaves
// it. The null check here also covers the helpers called below, which read the state without one.
void FileListAppBar::press(Button button)
{
    if (!m_state || !m_bloc)
        return;
    const FileListStatus status = m_state->status;
    switch (button) {
    case Button::search: m_bloc->add(SearchBarToggled{true}); break;
    case Button::pin: m_bloc->add(PinModeToggled{status != FileListStatus::pinMode}); break;
    case Button::filter: openFilter(); break;
    case Button::sort: openSortDialog(); break;
    case Button::privateFiles:
        // The main account gets the list of members even when private mode is already on, because
        // that list has its own entry for turning the mode off. Other accounts toggle their own
        // private files, with 0 as the id if no user is known.
        if (m_state->accessRights && m_state->accessRights->isMainAccount()) {
            choosePrivateFiles();
        } else if (status == FileListStatus::isPrivateMode) {
            m_bloc->add(PrivateModeToggled{false, 0});
        } else {
            const auto user = m_state->accessRights ? m_state->accessRights->user() : std::nullopt;
            m_bloc->add(PrivateModeToggled{true, user ? user->id : 0});
        }
        break;
    case Button::bin: m_bloc->add(BinModeToggled{status != FileListStatus::binMode}); break;
    }
}

void FileListAppBar::openFilter()
{
    boost::json::array filters;
    // Taken by value on purpose: marking a criterion as default must change the copy sent to the
    // filter page and not the shared state.
    for (FilterCriterion criterion : m_state->filters) {
        criterion.isDefault = true;
        filters.push_back(criterion.toJson());
    }
    boost::json::object args{{"filters", filters}, {"can_change_trade", false}, {"return_results", false}};
    // The trade and property types are optional, and an unset one is left out of the arguments
    // instead of being sent as null.
    if (m_state->tradeType)
        args["trade_type"] = *m_state->tradeType;
    if (m_state->propertyType)
        args["property_type"] = *m_state->propertyType;
    pushRoute(this, u"filter"_s, queryArguments(args));
}

void FileListAppBar::openSortDialog()
{
    // The dialog can outlive the list page, so the bloc is held weakly and a late save is dropped.
    QPointer<FileListBloc> bloc = m_bloc;
    // Created without a parent and not deleted here, because show() arranges for the dialog object
    // to delete itself.
    auto *dialog = new SortDialog(*m_state, [bloc](const QString &field, const QString &order) {
        if (bloc)
            bloc->add(SortChanged{field, order});
    });
    dialog->show(this);
}

void FileListAppBar::choosePrivateFiles()
{
    auto *session = DependencyScope::find<SessionManager>(this);
    if (!session || !m_state->accessRights)
        return;
    const AccountRepository accounts(session->apiSession(), session->store());
    const std::vector<User> members = accounts.agencyMembers(m_state->accessRights->accountOwner());
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = u"فایل های شخصی شده"_s;
    dialog->icon = HeaderIcon{AppIcon::mdi(u"fileLock"_s), 22};
    // Two fixed entries come before the members, and onSelect below counts on exactly two. Adding
    // another means changing its offset as well.
    dialog->entries = {ListDialogItem{u"همه فایلها"_s}, ListDialogItem{u"مدیر"_s}};
    std::vector<qint64> ids;
    for (const User &member : members) {
        // A member without a name still gets a row, a blank one, so that rows and ids stay in
        // step.
        dialog->entries.append(ListDialogItem{member.fullName.value_or(QString())});
        ids.push_back(member.id);
    }
    QPointer<FileListBloc> bloc = m_bloc;
    dialog->onSelect = [bloc, ids](int entry) {
        if (!bloc || entry < 0)
            return;
        // Entry 0 turns private mode off and entry 1 turns it on with id 0. From entry 2 on, the
        // member is found by subtracting the two fixed rows, so entry 4 picks ids[2]. Negative or
        // too large entries do nothing.
        if (entry == 0)
            bloc->add(PrivateModeToggled{false, 0});
        else if (entry == 1)
            bloc->add(PrivateModeToggled{true, 0});
        else if (size_t(entry - 2) < ids.size())
            bloc->add(PrivateModeToggled{true, ids[size_t(entry - 2)]});
    };
    SearchableListDialog::show(dialog, this);
}

// ---- label bar

LabelFilterBar::LabelFilterBar(FileListBloc *bloc, QWidget *parent) : QWidget(parent), m_bloc(bloc)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
}

void LabelFilterBar::setState(std::shared_ptr<const FileListState> state)
{
    m_state = std::move(state);
    // Dots exist only while the bar is in use, so this loop may have nothing to do. Dots made
    // later take their selection from the stored state in setDotsShown().
    for (auto *dot : m_dots)
        dot->setSelected(m_state->labelCode && dot->options().value == *m_state->labelCode);
}

void LabelFilterBar::setDotsShown(bool shown)
{
    // Repeated calls with the same value return here, so a new state in label mode does not
    // rebuild the dots.
    if (shown == showsDots())
        return;
    if (!shown) {
        for (auto *dot : m_dots)
            dot->deleteLater();
        // Emptied at once although the widgets are deleted later, because showsDots() goes by this
        // list.
        m_dots.clear();
        return;
    }
    // Code 6 comes first and so sits at the right end of the right-to-left row, with code 1 at the
    // left.
    for (int code : {6, 5, 4, 3, 2, 1}) {
        ColorDotButton::Options options;
        options.value = code;
        options.color = ThemeColor(labelColor(code));
        options.diameter = 34;
        options.ringWidth = 2;
        options.ringColor = ThemeColor(Qt::white);
        options.tickSize = 22;
        options.selected = m_state && m_state->labelCode == code;
        auto *dot = new ColorDotButton(options);
        connect(dot, &TapArea::tapped, this, [this, code] {
            if (m_bloc)
                m_bloc->add(LabelFilterSelected{code});
        });
        layout()->addWidget(dot);
        static_cast<QHBoxLayout *>(layout())->setAlignment(dot, Qt::AlignCenter);
        m_dots.push_back(dot);
    }
}

// ---- quick search

QuickSearchBar::QuickSearchBar(FileListBloc *bloc, QWidget *parent)
    : QWidget(parent), m_bloc(bloc), m_field(new QLineEdit(this))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(10);
    AppIconButton::Options options;
    options.radius = 14;
    options.icon = AppIcon::mdi(u"close"_s);
    options.iconSize = 20;
    options.background = PaletteSlot::card;
    options.iconColor = PaletteSlot::actionIcon;
    auto *close = new AppIconButton(options);
    row->addWidget(close);
    row->addWidget(m_field, 1);
    m_field->setPlaceholderText(kHint.toString());
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setLayoutDirection(Qt::RightToLeft);
    m_field->setFont(appFont(16));
    m_field->setStyleSheet(u"QLineEdit { background: transparent; color: white; border: none; padding: 0; }"_s);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(0xe0, 0xe0, 0xe0));
    m_field->setPalette(palette);
    // Typing searches nothing: only Enter does.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        // This signal comes from typing and not from setText(), so refilling the field in
        // setState() does not write back into the controller.
        if (m_state && m_state->searchController)
            m_state->searchController->setText(text);
    });
    // The event carries no text. The controller has followed each edit, so it already holds what
    // is to be searched.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        m_field->clearFocus();
        if (m_bloc)
            m_bloc->add(QuickSearchSubmitted{});
    });
    connect(close, &TapArea::tapped, this, [this] {
        m_field->clearFocus();
        if (m_bloc)
            m_bloc->add(SearchBarToggled{false});
    });
}

void QuickSearchBar::setState(std::shared_ptr<const FileListState> state)
{
    // Kept only for comparison and not dereferenced after the old state is released.
    const TextController *before = m_state ? m_state->searchController.get() : nullptr;
    m_state = std::move(state);
    const TextController *now = m_state->searchController.get();
    // The field is refilled only when the controller itself is a different one. Doing it on each
    // state would move the cursor while the user types. Losing the controller empties the field.
    if (now != before)
        m_field->setText(now ? now->text() : QString());
}

// ---- header

FileListHeader::FileListHeader(FileListBloc *bloc, QWidget *parent)
    : QWidget(parent), m_appBar(new FileListAppBar(bloc, this)), m_labelBar(new LabelFilterBar(bloc, this)),
      m_searchBar(new QuickSearchBar(bloc, this)), m_selectionBar(new QWidget(this)), m_dotsTimer(new KitTimer(this))
{
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(kHeight);
    m_slide.setDuration(kSlideMs);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve is slow at both ends, fast in between and symmetric, so half the time gives half
    // the way.
    curve.addCubicBezierSegment(QPointF(1.0, 0.0), QPointF(0.0, 1.0), QPointF(1.0, 1.0));
    m_slide.setEasingCurve(curve);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, &FileListHeader::place);
    m_dotsTimer->setSingleShot(true);
    m_dotsTimer->setInterval(kDotsKeptMs);
    // The dots stay while the hidden label bar slides out, then leave the band.
    connect(m_dotsTimer, &KitTimer::timeout, this, [this] { m_labelBar->setDotsShown(false); });
}

void FileListHeader::setSelectionBar(QWidget *bar)
{
    // The header owns the bar and deletes the earlier one immediately, so pass a new, non-null
    // widget and do not call this from a signal of the bar being replaced.
    delete m_selectionBar;
    m_selectionBar = bar;
    bar->setParent(this);
    place();
    bar->show();
}

void FileListHeader::setState(std::shared_ptr<const FileListState> state)
{
    m_state = state;
    // The bars get the state before the dots are switched on below, since new dots read their
    // selection from the label bar's stored state.
    m_appBar->setState(state);
    m_labelBar->setState(state);
    m_searchBar->setState(state);
    const HeaderBar next = shownHeaderBar(*state);
    if (next == HeaderBar::label) {
        // Coming back to the label bar within the waiting time cancels the pending removal, which
        // would otherwise take the dots off a visible bar.
        m_dotsTimer->stop();
        m_labelBar->setDotsShown(true);
    } else if (m_labelBar->showsDots() && !m_dotsTimer->isActive()) {
        // Started only when not yet running, so that further states arriving meanwhile do not keep
        // postponing the removal.
        m_dotsTimer->start();
    }
    if (next != m_shown) {
        m_previous = m_shown;
        m_shown = next;
        // start() does nothing on a running animation, so it is stopped first to make a change in
        // mid-slide begin again from 0.
        m_slide.stop();
        m_slide.start();
    }
    // Needed even without a change of bar, because the stored state and its colour may differ, and
    // the bars must sit right before the first slide has run.
    place();
    update();
}

QWidget *FileListHeader::barOf(HeaderBar bar) const
{
    switch (bar) {
    case HeaderBar::app: return m_appBar;
    case HeaderBar::label: return m_labelBar;
    case HeaderBar::search: return m_searchBar;
    case HeaderBar::selection: return m_selectionBar;
    }
    return m_appBar;
}

double FileListHeader::bottomOffsetOf(HeaderBar bar) const
{
    // Outside a slide the progress counts as 1, which puts the shown bar at 0 and the rest at
    // -200. At a progress of 0.25 the new bar is at -150 and the previous one at -50.
    const double t = m_slide.state() == QAbstractAnimation::Running ? m_slide.currentValue().toDouble() : 1.0;
    if (bar == m_shown)
        return -200 * (1.0 - t);
    if (bar == m_previous && m_previous != m_shown)
        return -200 * t;
    return -200;
}

void FileListHeader::place()
{
    for (HeaderBar bar : {HeaderBar::app, HeaderBar::label, HeaderBar::search, HeaderBar::selection}) {
        QWidget *widget = barOf(bar);
        const double bottom = bottomOffsetOf(bar);
        // A bottom offset of −200 moves the bar's centred content down out of the band.
        widget->setGeometry(0, int(-bottom), width(), height());
        // Bars at rest outside the band are hidden altogether, so they cannot hold the keyboard
        // focus.
        widget->setVisible(bottom > -200);
    }
}

void FileListHeader::resizeEvent(QResizeEvent *)
{
    place();
}

void FileListHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), headerColorOf(m_state.get()));
}

// ---- sort dialog

SortDialog::SortDialog(const FileListState &state, SaveHandler onSave, QObject *parent)
    : QObject(parent), m_field(state.orderField.value_or(QString())), m_order(state.orderType.value_or(QString())),
      m_tradeType(state.tradeType), m_propertyType(state.propertyType), m_onSave(std::move(onSave))
{
}

void SortDialog::save()
{
    // Closing first is fine for the handler call that follows: the finished signal merely queues
    // this object's deletion. The handler gets both working values, including one the user did not
    // touch.
    if (m_dialog)
        m_dialog->close();
    if (m_onSave)
        m_onSave(m_field, m_order);
}

AppDialog *SortDialog::show(QWidget *context)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = u"ترتیب بر اساس"_s;
    options.showDivider = false;
    options.showSearch = false;
    // A tap outside closes the dialog without calling the save handler, so the working choice is
    // lost.
    options.barrierDismissible = true;
    // The builder and the row handlers live in the dialog and may run after this object is gone,
    // hence the weak pointer checked in each of them.
    QPointer self(this);
    options.body = BodyBuilder([self](QWidget *parent, const Redraw &redraw) -> QWidget * {
        auto *body = new QWidget(parent);
        auto *column = new QVBoxLayout(body);
        if (!self)
            return body;
        // One builder serves both groups, and the flag decides whether rows are compared with and
        // stored into the working order or the working field.
        const auto card = [&](const std::vector<SortField> &rows, bool orders) {
            auto *box = new ElevatedBox;
            auto *list = new QVBoxLayout(box);
            list->setContentsMargins(10, 10, 10, 10);
            for (const auto &row : rows) {
                const bool selected = orders ? row.field == self->m_order : row.field == self->m_field;
                auto *option = new RadioOptionRow({row.label, selected});
                // Copied because the row list is a temporary that ends with this call, while the
                // handler runs on a later tap.
                const QString value = row.field;
                QObject::connect(option, &RadioOptionRow::changed, option, [self, value, orders, redraw](bool on) {
                    if (!self || !on)
                        return;
                    if (orders)
                        self->chooseOrder(value);
                    else
                        self->chooseField(value);
                    // Redrawing runs the whole builder again, which is what clears the mark on the
                    // row chosen before.
                    redraw();
                });
                list->addWidget(option);
            }
            column->addWidget(box);
        };
        card(self->fields(), false);
        card(sortOrders(), true);
        column->addSpacing(10);
        auto *save = new AppButton({.height = 55, .label = u"ذخیره تغییرات"_s});
        QObject::connect(save, &TapArea::tapped, save, [self] {
            if (self)
                self->save();
        });
        column->addWidget(save);
        return body;
    });
    m_dialog = AppDialog::present(options, context);
    // The object lives as long as its dialog. If none could be presented it deletes itself and the
    // caller gets null, so callers should not keep a pointer to it.
    if (m_dialog)
        connect(m_dialog, &ModalRoute::finished, this, &QObject::deleteLater);
    else
        deleteLater();
    return m_dialog;
}

} // namespace dv
