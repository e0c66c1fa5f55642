/*
 * Builds the wardrobe form and keeps it in step with a ShelvesBloc. The screen makes the bloc,
 * listens to it and then asks for the load; the first loaded state decides between a single page
 * and a two-step dialog, and that choice stands until the screen closes. Input goes to the bloc as
 * events, and each new state comes back through the draw methods; the typed name is the exception,
 * written straight into the bloc's text controller. Leaving goes through holdsOn, which can
 * refuse, except after a save. Once m_closing is set, later states are no longer drawn.
 */
#include "binders/WardrobeFormScreen.h"

#include "binders/ShelfSignColor.h"
#include "common/assets/AssetImage.h"
#include "common/assets/AssetPictures.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/TextFields.h"
#include "common/controls/WardrobeDesignCarousel.h"
#include "common/desktop/AppGlobals.h"
#include "common/frames/PageHeaderBar.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/RouteHelpers.h"
#include "common/routing/TabActions.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "shell/DesktopTaskbar.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <boost/json/object.hpp>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The width of the chosen design at scale 1; its neighbours get less.
constexpr int kDesignWidth = 400;
constexpr int kButtonHeight = 75;

// The body colour of a design, for a door whose picture is missing.
QColor designBodyColor(qint64 design)
{
    // Design 11 and the designs below 7 share the default colour.
    switch (design) {
    case 7: return AppPalette::wardrobeColor7();
    case 8: return AppPalette::wardrobeColor8();
    case 9: return AppPalette::wardrobeColor9();
    case 10: return AppPalette::wardrobeColor10();
    case 12: return AppPalette::wardrobeColor12();
    case 13: return AppPalette::wardrobeColor13();
    default: return AppPalette::wardrobeColor11();
    }
}

// The height of the widget's window, or 800 while that has none. A widget without a parent is its
// own window, so the answer can change once it is put in place; callers therefore ask again
// whenever they draw.
int screenHeightOf(const QWidget *widget)
{
    const QWidget *top = widget->window();
    return top && top->height() > 0 ? top->height() : 800;
}

PageHeaderBar *formHeader(const std::function<void()> &onLeave, QWidget *parent)
{
    PageHeaderBar::Options header;
    header.title = WardrobeFormScreen::kTitle.toString();
    header.titleIcon = AppIcon::mdi(u"wardrobe"_s);
    header.actionIcon = AppIcon::mdi(u"close"_s);
    header.showAction = true;
    // Back must not close the route by itself: both buttons run onLeave, where the form can still
    // refuse.
    header.backClosesRoute = false;
    auto *bar = new PageHeaderBar(header, parent);
    QObject::connect(bar, &PageHeaderBar::actionTapped, parent, onLeave);
    QObject::connect(bar, &PageHeaderBar::backTapped, parent, onLeave);
    return bar;
}

AppButton *wideButton(const QStringView label, QWidget *parent)
{
    AppButton::Options options;
    options.label = label.toString();
    options.height = kButtonHeight;
    options.margin = QMargins(10, 5, 10, 10);
    return new AppButton(options, parent);
}

// Wraps a step so that it follows the width and scrolls only up and down. setWidget takes
// ownership of the content, so callers may pass a widget without a parent.
QScrollArea *scrollOf(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    styleKitScrollBars(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// Names the door picture. Designs 0 to 6 use their own number, so 2 gives
// shelves/img_shelves02_door_preview. Designs 7 to 13 go through the table into a second series: 7
// takes entry 0, which is 4, and gives shelves/img_shelves04_door2_preview.
QString shelfDoorPreviewAsset(qint64 design)
{
    static const int kPictureOf[] = {4, 5, 6, 3, 0, 1, 2}; // designs 7 to 13
    if (design >= 7 && design <= 13)
        return u"shelves/img_shelves0"_s + QString::number(kPictureOf[design - 7]) + u"_door2_preview"_s;
    return u"shelves/img_shelves0"_s + QString::number(design) + u"_door_preview"_s;
}

// Sizes a design by its distance from the chosen one, the same on either side: with 5 chosen, 3
// and 7 both get 0.75. From three pages away on it stays at 0.65.
double wardrobeDesignPageScale(qint64 distance)
{
    distance = std::abs(distance);
    if (distance == 0)
        return 1.0;
    if (distance == 1)
        return 0.85;
    if (distance == 2)
        return 0.75;
    return 0.65;
}

// ---- WardrobeColorRow

WardrobeColorRow::WardrobeColorRow(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WardrobeColorRow::setChosen(qint64 number)
{
    if (number == m_chosen)
        return;
    m_chosen = number;
    update();
}

// Painting and taps both ask here where a circle lies, so the two agree. In a row 420 wide a cell
// is 60 and a circle 46; right to left, colour 1 is centred at 390 and colour 7 at 30. In a
// narrower row the circle shrinks to leave 8 free per cell.
QRectF WardrobeColorRow::circleOf(qint64 number) const
{
    const double cell = width() / 7.0;
    const double diameter = std::min(46.0, cell - 8);
    // Right to left: colour 1 stands at the right.
    const double centreX = isRightToLeft() ? width() - (number - 0.5) * cell : (number - 0.5) * cell;
    return QRectF(centreX - diameter / 2, (height() - diameter) / 2, diameter, diameter);
}

void WardrobeColorRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (qint64 number = 1; number <= 7; ++number) {
        const QRectF circle = circleOf(number);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shelfSignColor(number));
        painter.drawEllipse(circle);
        if (number != m_chosen)
            continue;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppPalette::text(), 3));
        painter.drawEllipse(circle.adjusted(-5, -5, 5, 5));
        QPainterPath tick;
        const QPointF c = circle.center();
        // The tick grows with the circle: at 46 across, s is 9.2, so it starts 9.2 left of the
        // centre, dips 7.4 below it and ends 10.1 to the right and 6.4 above.
        const double s = circle.width() / 5;
        tick.moveTo(c + QPointF(-s, 0));
        tick.lineTo(c + QPointF(-s / 3, s * 0.8));
        tick.lineTo(c + QPointF(s * 1.1, -s * 0.7));
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    }
}

void WardrobeColorRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (qint64 number = 1; number <= 7; ++number) {
        // The tap area reaches 4 past the circle on each side. Circles are at least 8 apart, so
        // two areas do not overlap.
        if (circleOf(number).adjusted(-4, -12, 4, 12).contains(event->position())) {
            // m_chosen is left alone here: the ring moves when the bloc's new state comes back
            // through setChosen.
            Q_EMIT picked(number);
            return;
        }
    }
}

// ---- WardrobeDesignPage

WardrobeDesignPage::WardrobeDesignPage(qint64 design, qint64 chosenDesign, qint64 color, QWidget *parent)
    : QWidget(parent), m_design(design), m_color(color)
{
    // Presses pass through the page to the widget it lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_target = wardrobeDesignPageScale(design - chosenDesign);
    // A new page takes its size at once; only a later change of the choice is animated.
    m_scale = m_target;
    m_resize.setDuration(kResizeMs);
    m_resize.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_resize, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toDouble();
        update();
    });
    loadPictures();
}

// Takes over the chosen design and the colour. It runs for each drawn state, so it does nothing
// when neither changes the page.
void WardrobeDesignPage::show(qint64 chosenDesign, qint64 color)
{
    if (color != m_color) {
        m_color = color;
        loadPictures();
    }
    const double target = wardrobeDesignPageScale(m_design - chosenDesign);
    // Compared with the target and not with the present scale, so a state that arrives in
    // mid-resize leaves the running animation alone.
    if (target == m_target)
        return;
    m_target = target;
    m_resize.stop();
    // Goes on from the scale now on screen, so an interrupted resize does not jump. When the
    // choice moves one page away, the box shrinks from 400 to 340 wide.
    m_resize.setStartValue(m_scale);
    m_resize.setEndValue(target);
    m_resize.start();
}

// In a window 1000 high the chosen design is 400 x 600 and its neighbour 340 x 510.
QSizeF WardrobeDesignPage::boxSize() const
{
    return QSizeF(m_scale * kDesignWidth, m_scale * 0.6 * screenHeightOf(this));
}

void WardrobeDesignPage::loadPictures()
{
    // The same sign picture the wall shows for this colour.
    const QString signName = shelfSignImageAsset(int(m_color));
    if (signName != m_signName) {
        m_signName = signName;
        // The old sign is dropped before the load, not after it: paintEvent then draws a plain
        // sign in the new colour, and a picture delivered at once is not wiped.
        m_sign = QPixmap();
        loadAssetImage(signName, false, this, [this](const QPixmap &picture) {
            m_sign = picture;
            update();
        });
    }
    // The door depends on the design alone, so a colour change does not load it again.
    if (m_door.isNull()) {
        loadAssetImage(shelfDoorPreviewAsset(m_design), false, this, [this](const QPixmap &picture) {
            m_door = picture;
            update();
        });
    }
}

void WardrobeDesignPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF box = boxSize();
    // Width and height are limited separately, so a small page can change the proportions of the
    // box.
    box = box.boundedTo(QSizeF(width(), height()));
    const QRectF area(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
    // The sign takes the top sixth and the door the rest: a box 510 high gives 85 and 425.
    const QRectF sign(area.left(), area.top(), area.width(), area.height() / 6);
    const QRectF door(area.left(), sign.bottom(), area.width(), area.height() - sign.height());
    if (!m_sign.isNull()) {
        painter.drawPixmap(sign, m_sign, QRectF(m_sign.rect()));
    } else {
        painter.setPen(Qt::NoPen);
        QColor color = shelfSignColor(m_color);
        color.setAlpha(220);
        painter.setBrush(color);
        painter.drawRoundedRect(sign.adjusted(sign.width() * 0.1, 4, -sign.width() * 0.1, -4), 6, 6);
    }
    if (!m_door.isNull()) {
        painter.drawPixmap(door, m_door, QRectF(m_door.rect()));
        return;
    }
    // Without the picture: the body in the design's colour with two doors and their handles.
    const QColor body = designBodyColor(m_design);
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    QPainterPath shape;
    shape.addRoundedRect(door, 8, 8);
    painter.drawPath(shape);
    const QRectF inner = door.adjusted(door.width() * 0.06, door.height() * 0.04, -door.width() * 0.06,
                                       -door.height() * 0.05);
    painter.setBrush(body.lighter(115));
    painter.setPen(QPen(body.darker(140), 2));
    const QRectF left(inner.left(), inner.top(), inner.width() / 2, inner.height());
    // Starts at the middle, so the two doors meet without a gap.
    const QRectF right(inner.center().x(), inner.top(), inner.width() / 2, inner.height());
    painter.drawRect(left);
    painter.drawRect(right);
    painter.setBrush(body.darker(160));
    painter.setPen(Qt::NoPen);
    // The handles mirror each other about the middle: with an inner width of 300 each is 6 wide
    // and 72 high, and lies 12 to 18 away from it.
    const double handle = std::max(3.0, inner.width() * 0.02);
    painter.drawRoundedRect(QRectF(inner.center().x() - 3 * handle, inner.center().y() - 6 * handle, handle,
                                   12 * handle), handle / 2, handle / 2);
    painter.drawRoundedRect(QRectF(inner.center().x() + 2 * handle, inner.center().y() - 6 * handle, handle,
                                   12 * handle), handle / 2, handle / 2);
}

// ---- WardrobeNameStep

WardrobeNameStep::WardrobeNameStep(ShelvesBloc &bloc, QWidget *parent) : QWidget(parent), m_bloc(&bloc)
{
    const ShelvesState &state = bloc.state();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(12);
    m_first = new AppText(kFirstText.toString(), {.size = 22, .align = Qt::AlignCenter}, this);
    column->addWidget(m_first);
    m_name = new LabeledTextField({.text = state.nameController ? state.nameController->text() : QString(),
                                   .label = kNameLabel.toString()},
                                  this);
    m_name->setObjectName(u"shelf_name"_s);
    column->addWidget(m_name);
    column->addWidget(new AppText(kColorCaption.toString(), {.size = 22}, this));
    m_colors = new WardrobeColorRow(this);
    column->addWidget(m_colors);
    // The carousel asks for its pages through the function below, perhaps when the step is gone,
    // hence the guarded pointer. A page is made from the state of that moment, not the one at
    // construction, and kept in m_pages so that draw can reach it.
    const QPointer<WardrobeNameStep> self(this);
    m_carousel = new WardrobeDesignCarousel(
        int(state.type),
        [self](int index, int, QWidget *host) -> QWidget * {
            if (!self || !self->m_bloc)
                return nullptr;
            const ShelvesState &now = self->m_bloc->state();
            auto *page = new WardrobeDesignPage(index, now.type, now.color, host);
            self->m_pages.push_back(page);
            return page;
        },
        this);
    m_carousel->setMinimumHeight(int(0.6 * 800) + 32);
    column->addWidget(m_carousel, 1);

    // Typing goes into the bloc's controller without an event, so no state is published per
    // letter; onSubmit reads the text from there.
    connect(m_name, &LabeledTextField::changed, this, [this](const QString &text) {
        if (m_boundName)
            m_boundName->setText(text);
    });
    connect(m_colors, &WardrobeColorRow::picked, this, [this](qint64 number) {
        if (m_bloc)
            m_bloc->add(ShelfColorChanged{number});
    });
    connect(m_carousel, &WardrobeDesignCarousel::pageChanged, this, [this](int page) {
        if (m_bloc)
            m_bloc->add(WardrobePageChanged{page});
    });
    draw(state);
}

void WardrobeNameStep::draw(const ShelvesState &state)
{
    m_first->setVisible(state.firstShelf);
    // The field is filled only when the controller is another one, as after a load. Filling it on
    // each state could disturb the user while he types.
    if (state.nameController.get() != m_boundName) {
        m_boundName = state.nameController.get();
        const QString text = m_boundName ? m_boundName->text() : QString();
        if (m_name->text() != text)
            m_name->setText(text);
    }
    m_colors->setChosen(state.color);
    m_carousel->setColorNumber(int(state.type));
    m_carousel->setMinimumHeight(int(0.6 * screenHeightOf(this)) + 32);
    // Each page holds its own copy of the colour and its size, so all of them have to be told.
    for (WardrobeDesignPage *page : m_pages)
        page->show(state.type, state.color);
}

// ---- WardrobeAccessStep

WardrobeAccessStep::WardrobeAccessStep(ShelvesBloc &bloc, QWidget *parent) : QWidget(parent), m_bloc(&bloc)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    m_search = new AppSearchField({.hint = kSearchHint.toString()}, this);
    column->addWidget(m_search);
    m_list = new QWidget;
    auto *rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_all = new LabeledCheckbox({.label = kSelectAll.toString(), .value = false}, m_list);
    rows->addWidget(m_all);
    // The stretch stays last and holds the rows at the top; draw inserts new rows in front of it.
    rows->addStretch();
    column->addWidget(scrollOf(m_list, this), 1);
    connect(m_search, &AppSearchField::changed, this, [this](const QString &text) {
        if (m_bloc)
            m_bloc->add(ShelfUsersSearched{text});
    });
    connect(m_all, &LabeledCheckbox::changed, this, [this](bool value) {
        if (m_bloc)
            m_bloc->add(ShelfSelectAllToggled{value});
    });
    draw(bloc.state());
}

void WardrobeAccessStep::draw(const ShelvesState &state)
{
    m_all->setConfiguration({.label = kSelectAll.toString(), .value = state.allSelected});
    auto *rows = static_cast<QVBoxLayout *>(m_list->layout());
    // The vectors compare by pointer, so they differ when a load or search changes who is listed,
    // but not after a mere tick. A tick thus keeps the rows, among them the checkbox that sent it.
    if (state.shownUsers != m_shown) {
        for (LabeledCheckbox *row : m_rows)
            delete row;
        m_rows.clear();
        m_shown = state.shownUsers;
        int index = 0;
        for (const ShelfMemberRef &member : m_shown) {
            auto *row = new LabeledCheckbox({.label = member->user.fullName.value_or(QString()), .value = member->marked},
                                            m_list);
            const int at = index++;
            const qint64 id = member->user.id;
            // onUserToggled finds the member by id, so the tick reaches the right one even when a
            // search has changed the row numbers.
            connect(row, &LabeledCheckbox::changed, this, [this, at, id](bool value) {
                if (m_bloc)
                    m_bloc->add(ShelfUserToggled{at, id, value});
            });
            // With select all and the stretch the count is 2, so the first member goes in at 1 and
            // the next at 2, which keeps the order of the list.
            rows->insertWidget(rows->count() - 1, row);
            m_rows.push_back(row);
        }
        return;
    }
    // Same members as before: m_rows and m_shown run in parallel, so index i is the row of member
    // i and takes its present tick.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setConfiguration({.label = m_shown[i]->user.fullName.value_or(QString()), .value = m_shown[i]->marked});
}

// ---- WardrobeFormPage

WardrobeFormPage::WardrobeFormPage(ShelvesBloc &bloc, std::function<void()> onLeave, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = formHeader(onLeave, this);
    column->addWidget(m_header);
    m_step = new WardrobeNameStep(bloc, this);
    column->addWidget(scrollOf(m_step, this), 1);
    m_submit = wideButton(kSubmit, this);
    m_submit->setObjectName(u"shelf_submit"_s);
    column->addWidget(m_submit);
    // The button's handler holds the bloc weakly, so a press after the bloc is gone does nothing.
    const QPointer<ShelvesBloc> holder(&bloc);
    connect(m_submit, &TapArea::tapped, this, [holder] {
        if (holder)
            holder->add(SubmitShelfForm{});
    });
    draw(bloc.state());
}

void WardrobeFormPage::draw(const ShelvesState &state)
{
    m_step->draw(state);
    // While a save runs the button shows the waiting text and takes no press. The bloc refuses a
    // second submit too, so this is not the only guard.
    m_submit->setLabel((state.saving ? kWaiting : kSubmit).toString());
    m_submit->setButtonEnabled(!state.saving);
}

// ---- NewWardrobeDialog

NewWardrobeDialog::NewWardrobeDialog(ShelvesBloc &bloc, std::function<void()> onLeave,
                                     std::function<void(const QString &)> toast, QWidget *parent)
    : QWidget(parent), m_bloc(&bloc), m_toast(std::move(toast))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = formHeader(onLeave, this);
    column->addWidget(m_header);
    m_pager = new QWidget(this);
    column->addWidget(m_pager, 1);
    // Made without a parent, because scrollOf moves each into its scroll area. Both steps live
    // from the start, so going back and forth loses neither the name nor the ticks.
    m_name = new WardrobeNameStep(bloc, nullptr);
    m_access = new WardrobeAccessStep(bloc, nullptr);
    for (QWidget *step : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_access)}) {
        auto *scroll = scrollOf(step, m_pager);
        // placeSteps tells the two scroll areas apart by these names, so a change here has to be
        // made there as well.
        scroll->setObjectName(step == m_name ? u"step_name"_s : u"step_access"_s);
    }
    m_action = wideButton(kNext, this);
    m_action->setObjectName(u"shelf_submit"_s);
    column->addWidget(m_action);
    m_slide.setDuration(kSlideMs);
    m_slide.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toDouble();
        placeSteps();
    });
    connect(m_action, &TapArea::tapped, this, &NewWardrobeDialog::press);
    draw(bloc.state());
}

void NewWardrobeDialog::draw(const ShelvesState &state)
{
    m_name->draw(state);
    m_access->draw(state);
}

// m_step is where the dialog is going and m_offset where it stands now. The slide starts from
// m_offset, so turning back half-way does not jump. The button's label changes at once, as press
// already acts on the new step.
void NewWardrobeDialog::goToStep(int step)
{
    step = std::clamp(step, 0, 1);
    if (step == m_step)
        return;
    m_step = step;
    m_action->setLabel((step == 0 ? kNext : kSubmit).toString());
    m_slide.stop();
    m_slide.setStartValue(m_offset);
    m_slide.setEndValue(double(step));
    m_slide.start();
}

// On the second step the button submits. On the first it only moves on, after the same name check
// as in onSubmit, so a missing name is reported before the members are picked.
void NewWardrobeDialog::press()
{
    if (!m_bloc)
        return;
    if (m_step == 1) {
        m_bloc->add(SubmitShelfForm{});
        return;
    }
    const auto &name = m_bloc->state().nameController;
    if (!name || name->text().trimmed().isEmpty()) {
        if (m_toast)
            m_toast(ShelvesBloc::kEmptyNameText.toString());
        return;
    }
    goToStep(1);
}

void NewWardrobeDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSteps();
}

// Puts each step (m_offset - index) page widths from the left edge, with the sign turned for left
// to right. Right to left and 400 wide, the name and access steps stand at 0 and -400 for offset
// 0, at 200 and -200 for 0.5, and at 400 and 0 for 1.
void NewWardrobeDialog::placeSteps()
{
    const int w = m_pager->width();
    const int h = m_pager->height();
    // Right to left the next step comes in from the left.
    const double direction = isRightToLeft() ? 1 : -1;
    const QList<QWidget *> steps = m_pager->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *step : steps) {
        const double index = step->objectName() == u"step_name" ? 0 : 1;
        step->setGeometry(int(std::lround(direction * (m_offset - index) * w)), 0, w, h);
    }
}

// ---- WardrobeFormScreen

WardrobeFormScreen::WardrobeFormScreen(ApiSession &session, LocalStore &hub, const QString &query, Options options,
                                       QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    // Taken now, so that no page opened later hears it.
    std::optional<PendingRouteResult> callback = takePendingRouteResult();
    if (!m_options.toast)
        m_options.toast = [](const QString &text, bool error) { showToast(text, error); };
    fillBackground(this, PaletteSlot::background);
    ShelvesBloc::Options holder;
    holder.resultCallback = std::move(callback);
    holder.errorToast = [toast = m_options.toast](const QString &text) { toast(text, true); };
    holder.refresh = m_options.refresh;
    m_bloc = new ShelvesBloc(session, hub, std::move(holder), this);
    // Connected before the load is asked for, so the first loaded state cannot be missed.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    m_bloc->add(LoadShelfForm{query});
}

void WardrobeFormScreen::draw(const ShelvesState &state)
{
    // Nothing is drawn before the load, nor once closing has begun.
    if (state.status == ShelvesStatus::open || m_closing)
        return;
    if (state.status == ShelvesStatus::close) {
        // The form is not drawn again for the close state.
        m_closing = true;
        closeScreen(this);
        return;
    }
    if (!m_form) {
        const QPointer<WardrobeFormScreen> self(this);
        const auto leave = [self] {
            if (self)
                self->requestLeave();
        };
        // Decided once, from the first loaded state; later states go to whichever form was made.
        if (state.withAccessStep) {
            m_dialog = new NewWardrobeDialog(*m_bloc, leave, [self](const QString &text) {
                if (self)
                    self->m_options.toast(text, false);
            }, this);
            m_form = m_dialog;
        } else {
            m_page = new WardrobeFormPage(*m_bloc, leave, this);
            m_form = m_page;
        }
        // The form has already drawn this state in its constructor, so it only needs its place. A
        // child added to a visible parent stays hidden until it is shown.
        placeForm();
        m_form->show();
        return;
    }
    if (m_dialog)
        m_dialog->draw(state);
    if (m_page)
        m_page->draw(state);
}

// Tells whether the form refuses to close, and acts on it: the access step goes back to the name,
// and a first wardrobe brings a message that one is needed. Because of these effects it should run
// once per attempt to leave. The step is tested first, so going back also works while a first
// wardrobe is being made.
bool WardrobeFormScreen::holdsOn()
{
    if (m_dialog && m_dialog->step() == 1) {
        m_dialog->goToStep(0);
        return true;
    }
    if (m_bloc->state().firstShelf) {
        m_options.toast(kMustHaveOne.toString(), false);
        return true;
    }
    return false;
}

void WardrobeFormScreen::requestLeave()
{
    if (m_closing || holdsOn())
        return;
    // Set before the close, so that willPop, if asked on the way, agrees without running holdsOn a
    // second time.
    m_closing = true;
    closeScreen(this);
}

QCoro::Task<bool> WardrobeFormScreen::willPop()
{
    // A close already decided, by leaving or after a save, is let through even for a first
    // wardrobe.
    if (m_closing)
        co_return true;
    co_return !holdsOn();
}

void WardrobeFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeForm();
}

void WardrobeFormScreen::placeForm()
{
    if (!m_form)
        return;
    // A screen 200 wider than kColumnWidth leaves 100 free on each side and the form keeps that
    // width; a screen no wider than kColumnWidth leaves 10.
    const int side = width() > kColumnWidth ? (width() - kColumnWidth) / 2 : 10;
    // The desktop's task bar lies over the bottom of the tabs: keep "ثبت" above it.
    const int bottom = AppGlobals::multiWindowMode() && window() != this ? DesktopTaskbar::kHeight : 0;
    // The sizes are held at 0 or more, as a very small screen would make them negative.
    m_form->setGeometry(side, 0, std::max(0, width() - 2 * side), std::max(0, height() - bottom));
}

QWidget *buildWardrobeFormScreen(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // The form needs the session and its store, so without them the route gets an empty widget.
    if (!session)
        return new QWidget(parent);
    return new WardrobeFormScreen(session->apiSession(), session->store(), routeText(request.value), {}, parent);
}

QCoro::Task<> openWardrobeEditor(QWidget *context, qint64 shelfLocalId,
                                 std::function<void(const ShelfViewModel &)> onSaved)
{
    PendingRouteResult callback;
    if (onSaved)
        callback = routeResultOf<ShelfViewModel>(std::move(onSaved));
    // Offered before the route opens, because the screen's constructor takes the callback; the
    // offer is released only after the opening has been awaited.
    const std::function<void()> release = offerRouteResult(std::move(callback));
    boost::json::object args;
    // These are the keys readArgs looks for. A wardrobe found by this id opens the single page,
    // and with first_shelves false the user may leave without saving.
    args["shelves_id"] = shelfLocalId;
    args["first_shelves"] = false;
    const RouteArguments arguments = queryArguments(args);
    auto opening = openRoute(context, u"shelves"_s, RouteTab{u"ویرایش کمد"_s, u"icon"_s, u"wardrobe"_s}, arguments);
    co_await std::move(opening);
    release();
}

} // namespace dv
