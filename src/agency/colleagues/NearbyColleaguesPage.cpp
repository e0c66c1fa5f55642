/*
 * Shows the nearby colleagues as a scrolling column of cards with a map button floating over it.
 * The page owns the bloc: scrolling, the first load and a point picked on the map go to it, and
 * each state it publishes comes back through draw, which adds only the cards not yet shown. A tap
 * on a card with a channel leads through openChannel to channelAddress, which decides whether the
 * link may be opened. The list and the button have no layout; an event filter on the body places
 * both.
 */
#include "agency/colleagues/NearbyColleaguesPage.h"

#include "common/controls/Buttons.h"
#include "common/controls/ScrollStyle.h"
#include "common/desktop/OpenUrl.h"
#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/map/MapPageArgs.h"
#include "common/media/AppImage.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "widgets/publish/PublishWidgets.h"
#include "shell/DesktopTaskbar.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
constexpr int kNarrowMargin = 10;
constexpr int kAvatarSize = 56;

// Holds the list in a column at most 700 wide, centred with equal margins.
class ColumnHost : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A width of 1000 gives 150 on each side and leaves 700 for the cards; a width of 600 gets the
    // narrow margin of 10. The content must have its layout before its first resize, which is why
    // the constructor creates m_rows before handing the widget to the scroll area.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int side = width() > NearbyColleaguesPage::kColumnWidth
                             ? (width() - NearbyColleaguesPage::kColumnWidth) / 2
                             : kNarrowMargin;
        layout()->setContentsMargins(side, 10, side, 90);
    }
};

// port() is -1 when the address names none, so an address with its scheme's default port written
// out differs from one without it.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}
} // namespace

// Tests the raw text first, then the parsed address, then its decoded path, and gives nothing at
// the first failure. The link "shop/12" passes these text checks, while "/shop", "a//b" and
// "a/../b" are refused.
std::optional<QString> channelAddress(const QString &siteBase, const std::optional<QString> &link)
{
    if (!link || link->trimmed().isEmpty())
        return std::nullopt;
    const QString &path = *link;
    // A link is a path below the site: nothing that leaves it or names another place.
    for (const QString &refused : {u"//"_s, u"@"_s, u"\\"_s, u".."_s}) {
        if (path.contains(refused))
            return std::nullopt;
    }
    // The trim above only serves the test for emptiness, so a blank at either end of the link is
    // refused here as well.
    if (path.startsWith(u'/') || std::any_of(path.begin(), path.end(), [](QChar c) { return c.isSpace() || c < u' '; }))
        return std::nullopt;
    // The slash between the two matters: without it the start of the link could run on into the
    // host name.
    const QString base = siteBase.endsWith(u'/') ? siteBase : siteBase + u'/';
    const QUrl baseUrl(base, QUrl::StrictMode);
    const QUrl address(base + path, QUrl::StrictMode);
    if (!baseUrl.isValid() || !address.isValid() || baseUrl.host().isEmpty() || !sameOrigin(baseUrl, address) ||
        !address.userInfo().isEmpty())
        return std::nullopt;
    // Also through percent signs: the decoded path stays under the site's and goes up nowhere.
    const QString decoded = address.path(QUrl::FullyDecoded);
    // The text "%2e%2e" holds no ".." as written but decodes to it, so the raw checks alone would
    // not catch it.
    if (!decoded.startsWith(baseUrl.path(QUrl::FullyDecoded)) || decoded.contains(u".."_s) ||
        decoded.contains(u"//"_s) || decoded.contains(u'\\'))
        return std::nullopt;
    return address.toString(QUrl::FullyEncoded);
}

// ---- NearbyColleagueCard

NearbyColleagueCard::NearbyColleagueCard(const NearbyColleague &colleague, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_colleague(colleague), m_onTap(std::move(onTap))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *avatar = AppImage::avatar(m_colleague.profileImage.value_or(QString()), kAvatarSize, kAvatarSize);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new AppText(m_colleague.businessName.value_or(QString()),
                                 {.size = 17, .bold = true, .overflow = TextOverflow::ellipsis, .maxLines = 1}));
    texts->addWidget(new AppText(m_colleague.nameFamily.value_or(QString()),
                                 {.size = 15, .overflow = TextOverflow::ellipsis, .maxLines = 1}));
    texts->addWidget(new AppText(m_colleague.address.value_or(QString()),
                                 {.color = PaletteSlot::textSecondary, .size = 14, .overflow = TextOverflow::ellipsis,
                                  .maxLines = 2}));
    row->addLayout(texts, 1);

    auto *end = new QHBoxLayout;
    end->setSpacing(4);
    if (showsChannel())
        end->addWidget(new IconView(AppIcon::mdi(u"television"_s), 22, PaletteSlot::accent));
    end->addWidget(new AppText(distanceText(m_colleague.distance),
                               {.color = PaletteSlot::textSecondary, .size = 14, .maxLines = 1}));
    row->addLayout(end);
    // Lets the card itself receive the mouse wherever it is pressed. It has to come after
    // row->addLayout, because the labels become the card's children only when their layout joins
    // the row.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (showsChannel())
        setCursor(Qt::PointingHandCursor);
}

// A field the colleague lacks still counts as an empty entry, since the constructor makes its
// label either way.
QStringList NearbyColleagueCard::texts() const
{
    QStringList out;
    for (const AppText *text : findChildren<AppText *>())
        out << text->text();
    return out;
}

void NearbyColleagueCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppPalette::cardOutline(), 1));
    painter.setBrush(AppPalette::card());
    // The half-pixel inset keeps the one-pixel outline inside the widget and on whole pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void NearbyColleagueCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the rect test lets a user cancel by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && showsChannel() && m_onTap) {
        event->accept();
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- NearbyColleaguesPage

NearbyColleaguesPage::NearbyColleaguesPage(NearbyColleaguesServices services, Hooks hooks, QWidget *parent)
    : QWidget(parent), m_hooks(std::move(hooks))
{
    if (!m_hooks.openAddress)
        m_hooks.openAddress = [](const QString &address) { openUrl(address); };
    if (!m_hooks.siteBase)
        m_hooks.siteBase = [] { return webBaseAddress(); };

    // The scroll area and the map button are plain children of this widget. Its Show and Resize
    // events, seen through the filter, are what give them their geometry.
    m_body = new QWidget;
    m_body->installEventFilter(this);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    styleKitScrollBars(m_scroll);
    auto *content = new ColumnHost;
    content->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(content);
    m_rows->setSpacing(8);
    // This stretch stays the last item and pushes the cards to the top; draw relies on it when
    // inserting.
    m_rows->addStretch(1);
    m_scroll->setWidget(content);

    m_map = new AppIconButton({.radius = 28, .background = PaletteSlot::accent, .icon = AppIcon::mdi(u"map"_s),
                               .iconSize = 26, .iconColor = QColor(Qt::white), .elevation = 3},
                              m_body);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"mapMarker"_s);
    frame.body = m_body;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);

    m_bloc = new NearbyColleaguesBloc(std::move(services), this);
    // The distance is the part still to scroll: with a maximum of 2000 and a value of 1750 it is
    // 250, near enough for the next page.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_bloc->listScrolled(m_scroll->verticalScrollBar()->maximum() - value);
    });
    connect(m_map, &TapArea::tapped, this, &NearbyColleaguesPage::pickCenter);
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    // The initial state is drawn and the signal connected before the load is requested, so no
    // change is missed.
    draw(m_bloc->state());
    m_bloc->add(NearbyColleaguesLoadRequested{});
}

QList<NearbyColleagueCard *> NearbyColleaguesPage::cards() const
{
    QList<NearbyColleagueCard *> out;
    for (int i = 0; i < m_rows->count(); ++i) {
        // The closing stretch has no widget, and the cast of null gives null, which skips it.
        if (auto *card = qobject_cast<NearbyColleagueCard *>(m_rows->itemAt(i)->widget()))
            out << card;
    }
    return out;
}

void NearbyColleaguesPage::draw(const NearbyColleaguesState &state)
{
    const bool restarted = state.listStart != m_listStart;
    // A new start or a shorter list rebuilds all cards; otherwise only the tail is added. With 20
    // shown and 40 in the state, the loop below creates those at index 20 to 39.
    if (restarted || int(state.colleagues.size()) < m_shown) {
        // cards() returns a list of its own, so deleting a card, which also takes it out of the
        // layout, does not disturb the loop.
        for (NearbyColleagueCard *card : cards())
            delete card;
        m_shown = 0;
    }
    m_listStart = state.listStart;
    // Pages are only ever added at the end: the cards already shown stay.
    for (int i = m_shown; i < int(state.colleagues.size()); ++i) {
        const NearbyColleague &colleague = state.colleagues[std::size_t(i)];
        // The colleague is captured by value, because the state it comes from is replaced by later
        // ones.
        auto *card = new NearbyColleagueCard(colleague, [this, colleague] { openChannel(colleague); });
        // Goes in just before the stretch: with only the stretch present the count is 1 and the
        // first card lands at 0.
        m_rows->insertWidget(m_rows->count() - 1, card);
    }
    m_shown = int(state.colleagues.size());
    if (restarted)
        m_scroll->verticalScrollBar()->setValue(0);
}

void NearbyColleaguesPage::openChannel(const NearbyColleague &colleague)
{
    if (!colleague.channel)
        return;
    // A refused link opens nothing and shows no message.
    if (const auto address = channelAddress(m_hooks.siteBase(), colleague.channel->link))
        m_hooks.openAddress(*address);
}

void NearbyColleaguesPage::pickCenter()
{
    // The result may arrive after this page and its bloc are gone; the guarded pointer then drops
    // the point.
    QPointer<NearbyColleaguesBloc> bloc(m_bloc);
    const MapPageArgs args{true, m_bloc->state().center};
    pushRouteForResult(this, u"map"_s, queryArguments(args.toJson()), routeResultOf<QPointF>([bloc](const QPointF &point) {
                           if (bloc)
                               bloc->add(NearbyColleaguesCenterChanged{point});
                       }));
}

bool NearbyColleaguesPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeMapButton();
    // The event is only observed here and still reaches the body.
    return QWidget::eventFilter(watched, event);
}

void NearbyColleaguesPage::placeMapButton()
{
    // The desktop's taskbar lies over the bottom of the window: the list and the button end above it.
    const int height = std::max(0, m_body->height() - DesktopTaskbar::coveredHeightOf(m_body));
    m_scroll->setGeometry(0, 0, m_body->width(), height);
    // With 600 usable pixels and a button 56 high, its top lands at 600 - 56 - 24 = 520.
    const QSize size = m_map->sizeHint();
    // Bottom end of the page, as floating buttons stand.
    m_map->setGeometry(24, height - size.height() - 24, size.width(), size.height());
    // The list is a sibling filling the same area, so the button has to stay above it to be seen
    // and tapped.
    m_map->raise();
}

QWidget *buildNearbyColleaguesPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session in scope the route still gets a widget, an empty one, instead of null.
    if (!session)
        return new QWidget(parent);
    return new NearbyColleaguesPage(NearbyColleaguesServices::of(*session), {}, parent);
}

} // namespace dv
