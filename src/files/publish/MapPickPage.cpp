/*
 * Lets a click on a plain map surface pick a point and hands that point back. m_point holds the
 * position: the constructor fills it from the arguments or the default, eventFilter turns a click
 * into a new one through pointAt, and moveTo stores it and shifts the map. confirm gives it to the
 * opener's callback and then to the navigator as the page's return value.
 */
#include "files/publish/MapPickPage.h"

#include "common/controls/Buttons.h"
#include "common/controls/MapPreviewBox.h"
#include "common/frames/PageFrame.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/PendingRouteResult.h"
#include "services/files/FileJson.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"

#include <utility>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
// Web map pixels at a zoom: 256 per tile, 2^zoom tiles around the world.
double pixelsAround(double zoom) { return 256.0 * std::pow(2.0, zoom); }
} // namespace

MapPickPage::MapPickPage(const MapPageArgs &args, QWidget *parent)
    : QWidget(parent)
    , m_args(args)
    , m_result(takePendingRouteResult())
    , m_point(args.place.value_or(QPointF(PublicAdEditor::kDefaultLat, PublicAdEditor::kDefaultLng)))
    , m_map(new MapController(this))
{
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(15, 15, 15, 15);
    m_preview = new MapPreviewBox(m_point.x(), m_point.y(), MapPreviewBox::MapType::normal, m_map, body);
    m_preview->setMinimumHeight(300);
    column->addWidget(m_preview, 1);
    m_confirm = new AppButton({.height = 55, .margin = QMargins(0, 10, 0, 0), .label = u"ثبت"_s, .labelSize = 20},
                              body);
    m_confirm->setVisible(m_args.selectable);
    column->addWidget(m_confirm);
    auto *frame = new PageFrame({.header = {.title = u"نقشه"_s}, .body = body}, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    // The surface lets clicks through to its parent; they are read here.
    body->installEventFilter(this);
    connect(m_confirm, &TapArea::tapped, this, &MapPickPage::confirm);
    m_map->moveTo(m_point.x(), m_point.y(), kZoom);
}

QPointF MapPickPage::pointAt(QPointF position) const
{
    // Through QRectF the centre is exactly half the size; QRect::center would round it to a whole
    // pixel.
    const QPointF offset = position - QRectF(m_preview->rect()).center();
    // At zoom 14 the world is 256 * 16384 = 4194304 pixels around, so 100 pixels to the right add
    // about 0.0086 degrees of longitude.
    const double perPixel = 360.0 / pixelsAround(kZoom);
    const double lng = m_point.y() + offset.x() * perPixel;
    // Screen y grows downwards, hence the minus. The cosine is the Mercator shrink: at latitude
    // 35.7 it is about 0.81, so 100 pixels up add about 0.0070 degrees.
    const double lat = m_point.x() - offset.y() * perPixel * std::cos(m_point.x() * std::numbers::pi / 180.0);
    // Longitude wraps around the world, 190 becoming -170, while latitude stops at 85.
    return QPointF(std::clamp(lat, -85.0, 85.0), std::remainder(lng, 360.0));
}

void MapPickPage::moveTo(QPointF point)
{
    m_point = point;
    m_map->moveTo(point.x(), point.y(), kZoom);
}

void MapPickPage::confirm()
{
    if (!m_args.selectable)
        return;
    // The callback is moved out before it runs, so a second confirm finds none to call.
    if (m_result && *m_result)
        std::exchange(m_result, std::nullopt).value()(QVariant(m_point));
    if (auto *navigator = PageNavigator::of(this))
        navigator->goBack(QVariant(m_point));
}

bool MapPickPage::eventFilter(QObject *watched, QEvent *event)
{
    if (m_args.selectable && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF inPreview = m_preview->mapFrom(static_cast<QWidget *>(watched), mouse->position().toPoint());
        if (m_preview->rect().contains(inPreview.toPoint())) {
            moveTo(pointAt(inPreview));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *buildMapPickPage(const RouteRequest &request, QWidget *parent)
{
    // Text that gives no object opens the page with default arguments: not selectable, at the
    // default point.
    const auto json = filejson::objectOfText(routeText(request.value));
    return new MapPickPage(json ? MapPageArgs::fromJson(*json) : MapPageArgs{}, parent);
}

} // namespace dv
