/*
 * Builds the send-to-colleagues page and its rows. Input goes to the bloc as events, and each
 * state it publishes comes back through draw(), which makes the rows anew from the shown list. A
 * row's selection is the exception: it is written straight to the shared colleague, where the bloc
 * reads it at the send. Callbacks that may outlive a row or the page hold copies or guarded
 * pointers instead of the widget.
 */
#include "files/outputs/SendToColleaguesPage.h"

#include "common/clock/KitTimer.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageFrame.h"
#include "common/media/AppImage.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/TabActions.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "files/actions/FileConfirmations.h"
#include "widgets/outputs/ColleagueAddDialog.h"
#include "services/files/FileService.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The page's card: the card colour with round corners of radius 10.
class ColleaguesCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::card());
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Holds the card in a column at most 700 wide, centred with equal margins.
class ColumnHost : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // A width of 1000 gives (1000 - 700) / 2 = 150 on each side; a width of 600 gives -50,
        // which is raised to 0, so the card takes the full width.
        const int side = std::max(0, (width() - SendToColleaguesPage::kColumnWidth) / 2);
        // Relies on a layout being there already: the page sets one right after making the host,
        // and these margins then replace the ones it began with.
        layout()->setContentsMargins(side, 10, side, 10);
    }
};

AppButton *wideButton(const QStringView label, const QString &name, QWidget *parent)
{
    AppButton::Options options;
    options.label = label.toString();
    options.height = 45;
    auto *button = new AppButton(options, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// ---- SendToColleaguesItem

SendToColleaguesItem::SendToColleaguesItem(ColleagueRef colleague, std::function<void(const User &)> onRemove,
                                           QWidget *parent)
    : QWidget(parent), m_colleague(std::move(colleague)), m_onRemove(std::move(onRemove))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    auto *avatar = AppImage::avatar(m_colleague->image.value_or(QString()), 50, 50, {}, this);
    // The picture and the texts let the mouse through, so that a press anywhere on the row reaches
    // the row's own handlers.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new AppText(m_colleague->fullName.value_or(QString()), {.size = 20, .maxLines = 1}, this);
    auto *mobile = new AppText(m_colleague->mobile.value_or(QString()), {.color = PaletteSlot::textSecondary, .size = 16}, this);
    for (QWidget *label : {static_cast<QWidget *>(name), static_cast<QWidget *>(mobile)}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    m_pressTimer = new KitTimer(this);
    m_pressTimer->setSingleShot(true);
    m_pressTimer->setInterval(kLongPressMs);
    // The flag is set before the question opens, so that the release ending this press does not
    // flip the selection too.
    connect(m_pressTimer, &KitTimer::timeout, this, [this] {
        m_longPressed = true;
        askRemoval();
    });
    setCursor(Qt::PointingHandCursor);
    takeSelection();
}

// The row paints from its own copy of the flag, so a change made on the colleague elsewhere shows
// only after this call.
void SendToColleaguesItem::takeSelection()
{
    m_selected = m_colleague->selected;
    update();
}

// Written to the shared colleague at once, so rows made by a later redraw start with the same
// selection.
void SendToColleaguesItem::toggle()
{
    m_selected = !m_selected;
    m_colleague->selected = m_selected;
    update();
}

void SendToColleaguesItem::askRemoval()
{
    // The question can stay open while a redraw deletes this row. Its answer therefore works on
    // copies of the callback and the user and never touches the row.
    const std::function<void(const User &)> remove = m_onRemove;
    const User colleague = *m_colleague;
    MessageSheet sheet = MessageSheet::confirmation(kRemoveMessage.toString(), [remove, colleague] {
        if (remove)
            remove(colleague);
    }, confirmationAnimation(u"/lottie/anim_delete.json"_s));
    sheet.title = kRemoveTitle.toString();
    MessageSheetRoute::present(std::move(sheet), this);
}

void SendToColleaguesItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_selected)
        painter.fillRect(rect(), AppPalette::highlight());
    painter.setPen(QPen(AppPalette::cardOutline(), 1));
    // The half pixel puts the 1-wide pen on the middle of the last pixel row: at height 66 the
    // line runs at 65.5 and covers 65 to 66.
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

// A right click asks at once. A left press only starts the timer, and whichever comes first
// decides: the timeout makes it a long press, the release a tap.
void SendToColleaguesItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        askRemoval();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_longPressed = false;
        m_pressTimer->start();
    }
}

void SendToColleaguesItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // With the 500 ms limit, a release after 200 ms stops the timer before it fires and counts as
    // a tap; after 700 ms the timer has fired and the flag blocks the flip. Letting go outside the
    // row changes nothing either.
    m_pressTimer->stop();
    if (!m_longPressed && rect().contains(event->position().toPoint()))
        toggle();
    m_longPressed = false;
}

// ---- SendToColleaguesPage

SendToColleaguesPage::SendToColleaguesPage(ColleaguesRepository colleagues, const QString &query, QWidget *parent)
    : QWidget(parent), m_colleagues(std::move(colleagues))
{
    // Taken now: the slot is empty again before anything else can open.
    std::optional<PendingRouteResult> callback = takePendingRouteResult();

    auto *content = new ColumnHost;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 10, 0, 10);
    m_column = new ColleaguesCard;
    outer->addWidget(m_column);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    m_add = wideButton(kAddLabel, u"friend_add"_s, m_column);
    column->addWidget(m_add);
    column->addSpacing(15);
    m_search = new AppSearchField({.hint = kSearchHint.toString()}, m_column);
    column->addWidget(m_search);
    column->addSpacing(5);
    m_selectAll = new LabeledCheckbox({.label = kSelectAllLabel.toString(), .value = false}, m_column);
    column->addWidget(m_selectAll);
    column->addSpacing(5);
    m_scroll = new QScrollArea(m_column);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // This stretch must stay the last item: it keeps a short list at the top, and draw() relies on
    // it when it clears and fills the rows.
    m_rows->addStretch();
    m_scroll->setWidget(list);
    column->addWidget(m_scroll, 1);
    column->addSpacing(15);
    m_send = wideButton(kSendLabel, u"friend_send"_s, m_column);
    column->addWidget(m_send);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"accountArrowLeft"_s);
    frame.body = content;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);

    // Made after the widgets, so that it outlives them: the search field reads the
    // controller its state holds.
    m_bloc = new ColleaguesBloc(m_colleagues, std::move(callback), this);
    connect(m_search, &AppSearchField::changed, this, [this](const QString &text) {
        m_bloc->add(ColleaguesSearchChanged{text});
    });
    connect(m_selectAll, &LabeledCheckbox::changed, this, [this](bool value) { m_bloc->add(ColleaguesSelectAll{value}); });
    connect(m_add, &TapArea::tapped, this, [this] { openAddDialog(); });
    connect(m_send, &TapArea::tapped, this, [this] { m_bloc->add(ColleaguesSendRequested{}); });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    // Drawn once before the load is asked for: the list is empty and there is no controller yet,
    // so the search field keeps the configuration it was made with.
    draw(m_bloc->state());
    m_bloc->add(ColleaguesLoadRequested{query});
}

std::shared_ptr<ColleagueAddDialog> SendToColleaguesPage::openAddDialog()
{
    // The dialog's callbacks get their own repository copy and a guarded bloc pointer, so they do
    // not depend on the page still being there.
    ColleaguesRepository colleagues = m_colleagues;
    const QPointer<ColleaguesBloc> bloc = m_bloc;
    ColleagueAddDialog::Options options;
    options.confirmLabel = kAddConfirmLabel.toString();
    // The dialog only supplies the user; the bloc asks the server, and the list grows when that
    // succeeds.
    options.onConfirm = [bloc](const User &user) {
        if (bloc)
            bloc->add(ColleagueAdded{user});
    };
    // The lambda is mutable because findByMobile is not const and runs on the captured copy.
    options.finder = [colleagues](QString mobile) mutable -> QCoro::Task<std::optional<User>> {
        return colleagues.findByMobile(std::move(mobile));
    };
    auto dialog = std::make_shared<ColleagueAddDialog>(std::move(options));
    ColleagueAddDialog::show(dialog, this);
    return dialog;
}

void SendToColleaguesPage::draw(const ColleaguesState &state)
{
    // A closing page is not drawn again, so this test stands before any change to the widgets.
    if (state.status == FriendStatus::close) {
        closeScreen(this);
        return;
    }
    // The field is bound again only when the controller's address changes, as after a load; states
    // that share the controller, such as those of a search, skip this.
    if (state.searchController.get() != m_boundController) {
        m_boundController = state.searchController.get();
        m_search->setConfiguration({.hint = kSearchHint.toString(), .controller = m_boundController});
    }
    m_selectAll->setConfiguration({.label = kSelectAllLabel.toString(), .value = state.allSelected});
    // Stops at one item, the stretch: three rows make a count of 4, and three rounds leave 1.
    // takeAt() hands over the layout item but not its widget, so both are deleted here, the widget
    // first because it is reached through the item.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Guarded, because a row's callback is copied into the removal question and may be called
    // after the bloc is gone.
    const QPointer<ColleaguesBloc> bloc = m_bloc;
    int at = 0;
    for (const ColleagueRef &colleague : state.shown) {
        auto *row = new SendToColleaguesItem(colleague, [bloc](const User &user) {
            if (bloc)
                bloc->add(RemoveColleagueEvent{user});
        });
        // Counting up from 0 keeps the order of the shown list and puts each row before the
        // stretch: three rows take 0, 1 and 2, and the stretch moves to 3.
        m_rows->insertWidget(at++, row);
    }
}

QList<SendToColleaguesItem *> SendToColleaguesPage::rows() const
{
    QList<SendToColleaguesItem *> out;
    for (int i = 0; i < m_rows->count(); ++i) {
        // The stretch has no widget, and qobject_cast turns that null into null, so it is left
        // out.
        if (auto *row = qobject_cast<SendToColleaguesItem *>(m_rows->itemAt(i)->widget()))
            out.append(row);
    }
    return out;
}

// The session is looked up from the parent, so the parent must already stand within the scope that
// provides it. Without a session the route still gets a widget, a blank one, and never null.
QWidget *buildSendToColleaguesPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    // The repository keeps a reference to the API session, not a copy, so the session manager must
    // outlive the page.
    ColleaguesRepository colleagues(session->apiSession(), FileService::signedInUserTokens(session->store()));
    return new SendToColleaguesPage(std::move(colleagues), routeText(request.value), parent);
}

} // namespace dv
