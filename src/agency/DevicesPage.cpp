/*
 * Shows an account's devices as a column of cards and asks for confirmation before one is signed
 * out. The page owns its bloc and redraws title and cards from the state on each change. A tap on
 * a card opens a sheet, and confirming it sends the card's place in the list to the bloc, whose
 * next state brings the redraw. The builder at the end takes session and store from the
 * surrounding dependency scope.
 */
#include "agency/DevicesPage.h"

#include "agency/AgencyColumn.h"
#include "common/controls/CardBox.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kDeviceIconDiameter = 48;

// The platform's icon on a round tinted disc.
class PlatformDisc : public QWidget {
public:
    PlatformDisc(std::optional<qint64> platform, QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kDeviceIconDiameter, kDeviceIconDiameter);
        auto *icon = new IconView(AppIcon::mdi(DeviceCard::platformIconName(platform)), 28,
                                  DeviceCard::platformIconColor(platform), this);
        // Centres the 28-pixel icon on the 48-pixel disc: (48 - 28) / 2 leaves 10 on each side.
        icon->setGeometry((kDeviceIconDiameter - 28) / 2, (kDeviceIconDiameter - 28) / 2, 28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::tint());
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

// A missing platform is treated as 0 and so gets the account icon, as does any code not listed.
QString DeviceCard::platformIconName(std::optional<qint64> platform)
{
    switch (platform.value_or(0)) {
    case 64: return u"laptop"_s;
    case 128: return u"android"_s;
    case 256: return u"appleIos"_s;
    default: return u"account"_s;
    }
}

// The cases must be kept in step with the icon names above. Code 64 has no case here, so the
// laptop shares the default blue with unknown platforms.
QColor DeviceCard::platformIconColor(std::optional<qint64> platform)
{
    switch (platform.value_or(0)) {
    case 128: return QColor(0x4C, 0xAF, 0x50);
    // Black would vanish on a dark background, so dark mode takes a light grey.
    case 256: return isDarkMode() ? QColor(0xEE, 0xEE, 0xEE) : QColor(0, 0, 0);
    default: return QColor(0x21, 0x96, 0xF3);
    }
}

// Lays out the disc, then the app, model and address texts, then the last-seen date. The middle
// column has the stretch, so it takes the spare width and pushes the date to the far edge. Missing
// texts become empty labels, which keeps the three rows in place.
DeviceCard::DeviceCard(const AccountDevice &device, QWidget *parent) : QWidget(parent), m_device(device)
{
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new PlatformDisc(device.platform, this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *app = new AppText(device.app.value_or(QString()),
                            {.size = 16, .bold = true, .overflow = TextOverflow::ellipsis, .maxLines = 2}, this);
    auto *model = new AppText(device.model.value_or(QString()), {.color = PaletteSlot::textSecondary, .size = 14}, this);
    auto *ip = new AppText(device.ip.value_or(QString()), {.color = PaletteSlot::hint, .size = 14}, this);
    for (AppText *text : {app, model, ip}) {
        // Lets clicks on the text fall through to the card, which handles the tap for its whole
        // area.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(text);
    }
    row->addLayout(texts, 1);
    auto *seen = new AppText(formatJalaliDate(device.lastSeen), {.color = PaletteSlot::textSecondary, .size = 14}, this);
    seen->setObjectName(u"device_last_seen"_s);
    seen->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(seen, 0, Qt::AlignVCenter);
}

void DeviceCard::paintEvent(QPaintEvent *)
{
    paintCardBox(this);
}

void DeviceCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and released outside does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

// The widgets are built before the bloc, because drawing needs both the frame and the list.
DevicesPage::DevicesPage(ApiSession &session, LocalStore &hub, const QString &query, QWidget *parent) : QWidget(parent)
{
    auto *column = new AgencyColumn;
    m_list = new AgencyScrollList(column);
    m_list->rows()->setSpacing(8);
    column->column()->addWidget(m_list, 1);

    PageFrame::Options frame;
    frame.header.title = kTitlePrefix.toString();
    frame.header.titleIcon = AppIcon::mdi(u"devices"_s);
    frame.body = column;
    m_frame = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    fillBackground(this, PaletteSlot::background);

    m_bloc = new DevicesBloc(session, hub, this);
    // Connected before the load is requested, so that its result cannot be missed.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    // Draws the initial state at once: the title for one's own devices and no cards, until the
    // load publishes.
    draw(m_bloc->state());
    m_bloc->add(DeviceListLoadRequested{query});
}

// For a member the name follows the prefix; a member who is not stored, or has no name, leaves the
// prefix alone.
QString DevicesPage::title() const
{
    const DevicesState &state = m_bloc->state();
    if (state.isCurrentUser)
        return kTitlePrefix + kOwnTitle;
    return kTitlePrefix + (state.shownUser ? state.shownUser->fullName.value_or(QString()) : QString());
}

QList<DeviceCard *> DevicesPage::cards() const
{
    QList<DeviceCard *> out;
    for (QWidget *row : m_list->rowWidgets()) {
        // Rows that are not device cards are skipped, so positions here count cards.
        if (auto *card = qobject_cast<DeviceCard *>(row))
            out.append(card);
    }
    return out;
}

void DevicesPage::draw(const DevicesState &state)
{
    m_frame->headerBar()->titleText()->setText(title());
    // The cards are rebuilt from scratch on each change. This keeps the place captured by each
    // card equal to its device's index in the state, also after a removal has moved later devices
    // up.
    m_list->clearRows();
    if (state.status == DeviceStatus::open)
        return;
    for (int i = 0; i < int(state.devices.size()); ++i) {
        auto *card = new DeviceCard(state.devices[std::size_t(i)]);
        connect(card, &DeviceCard::tapped, this, [this, i] { askSignOut(i); });
        m_list->addRow(card);
    }
}

// The wording depends on whose list is shown, and nothing is sent until the sheet's action runs.
void DevicesPage::askSignOut(int index)
{
    // The sheet's action may run after the page and its bloc are gone; the guarded pointer then
    // turns it into a no-op.
    const QPointer<DevicesBloc> bloc = m_bloc;
    const QString text = m_bloc->state().isCurrentUser ? kOwnSignOutText.toString() : kMemberSignOutText.toString();
    MessageSheet sheet = MessageSheet::confirmation(text, [bloc, index] {
        if (bloc)
            bloc->add(DeviceRemoveRequested{index});
    }, AppGlobals::assetsDirectory() + u"/lottie/anim_log_out.json"_s);
    MessageSheetRoute::present(std::move(sheet), this);
}

// Without a session manager in scope there is nothing to load from, so the route gets a blank
// widget instead of a null pointer.
QWidget *buildDevicesPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new DevicesPage(session->apiSession(), session->store(), routeText(request.value), parent);
}

} // namespace dv
