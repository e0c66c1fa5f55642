/*
 * Builds the channel settings screen as a card with one check box above a save button, inside a
 * framed scaffold. User input is turned into events for the state holder, and each state it
 * publishes comes back through draw, which sets the check box and margins or leaves the page. The
 * constructor lays out the controls first, then draws the initial state and asks for the load.
 * Window width decides the side margins, so they are worked out again on every draw and resize.
 */
#include "messages/channel/ChannelSettingsPage.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckRows.h"
#include "common/controls/Surface.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PageNavigator.h"
#include "common/theme/AppPalette.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Added to the side margin when the column is placed and taken off again when the margin is read
// back, so both places must use this same value.
constexpr int kSettingsPadding = 8;

// The elevated card around the check box.
class SettingsCard : public QWidget {
public:
    explicit SettingsCard(QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        // The 4, 3, 4, 4 part matches the strip paintEvent leaves free around the card; the 10 is
        // the padding inside it. Change one and the other has to follow.
        column->setContentsMargins(10 + 4, 10 + 3, 10 + 4, 10 + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, QRectF(rect()).adjusted(4, 3, -4, -4), CornerRadii::all(5), AppPalette::card(), 2);
    }
};

} // namespace

ChannelSettingsPage::ChannelSettingsPage(ChannelServices services, QWidget *parent)
    : QWidget(parent), m_bloc(new ChannelSettingsStateHolder(std::move(services), this))
{
    setObjectName(u"channelSettingsPage"_s);
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setSpacing(0);
    auto *card = new SettingsCard(body);
    m_nearby = new LabeledCheckbox({.label = kNearbyLabel.toString(), .value = false}, card);
    m_nearby->setObjectName(u"nearby"_s);
    card->layout()->addWidget(m_nearby);
    m_column->addWidget(card);
    m_column->addStretch(1);
    // The radius 22.5 is half of 45, which is the height 65 less the two margins of 10; the three
    // numbers belong together.
    m_save = new AppButton({.height = 65, .margin = QMargins(0, 10, 0, 10), .label = u"ثبت"_s, .radii = CornerRadii::all(22.5)},
                           body);
    m_save->setObjectName(u"save"_s);
    m_column->addWidget(m_save);
    connect(m_nearby, &LabeledCheckbox::changed, this, [this](bool checked) {
        m_bloc->add(ToggleChannelPermission{checked, ChannelSettingsStateHolder::kNearbyColleagues});
    });
    connect(m_save, &TapArea::tapped, this, [this] { m_bloc->add(SaveChannelSettings{}); });

    PageHeaderBar::Options header;
    header.title = kTitle.toString();
    header.titleIcon = AppIcon::mdi(u"cog"_s);
    m_frame = new PageFrame({.header = header, .body = body});
    auto *scaffold = new PageScaffold({.key = u"channel_settings"_s, .body = m_frame}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // The controls must exist by now, since draw writes to the check box and the column.
    // Connecting before the load event is added means that no state it publishes is missed.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    m_bloc->add(LoadChannelSettings{});
}

ChannelSettingsPage::~ChannelSettingsPage()
{
    // The close is started but not awaited, as a destructor cannot suspend. The holder is a child
    // of this widget, so it still exists here and is deleted later by the base destructor.
    [[maybe_unused]] QCoro::Task<> closing = m_bloc->close();
}

void ChannelSettingsPage::draw(const ChannelSettingsState &state)
{
    if (state.status == ChannelSettingsStatus::close) {
        // The exchange lets only the first close state navigate; a second one would otherwise go
        // back one page too many.
        if (!std::exchange(m_closing, true))
            if (auto *navigator = PageNavigator::of(this))
                navigator->goBack();
        return;
    }
    m_nearby->setConfiguration(
        {.label = kNearbyLabel.toString(), .value = (state.permission & ChannelSettingsStateHolder::kNearbyColleagues) != 0});
    placeColumn();
}

int ChannelSettingsPage::currentSideMargin() const
{
    return m_column->contentsMargins().left() - kSettingsPadding;
}

void ChannelSettingsPage::placeColumn()
{
    const int w = window()->width();
    // The column is centred by splitting the spare width: a window of 1000 gives (1000 - 700) / 2
    // = 150 a side, and one of 700 or less gives 0.
    const int side = w > kColumnWidth ? (w - kColumnWidth) / 2 : 0;
    m_column->setContentsMargins(side + kSettingsPadding, 8, side + kSettingsPadding, 8);
}

void ChannelSettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

QWidget *buildChannelSettingsPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session in scope there is nothing to load or save, so the route gets an empty
    // widget instead of null.
    if (!session)
        return new QWidget(parent);
    return new ChannelSettingsPage(ChannelServices{*session, {}}, parent);
}

} // namespace dv
