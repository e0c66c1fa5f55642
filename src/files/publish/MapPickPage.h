#pragma once

#include "common/map/MapPageArgs.h"

#include "common/routing/PendingRouteResult.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class AppButton;
class MapController;
class MapPreviewBox;
struct RouteRequest;

// The page of route "map" until the map with tiles lands: a plain map surface with the
// marker at the point. A click moves the point by the pixels from the centre at zoom 14;
// when the page is selectable, "ثبت" hands the point (x latitude, y longitude) to the
// pending route result and closes the page. It has no tiles, search, zoom or dragging.
class MapPickPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kZoom = 14;

    explicit MapPickPage(const MapPageArgs &args, QWidget *parent = nullptr);

    QPointF point() const { return m_point; }
    AppButton *confirmButton() const { return m_confirm; }
    MapPreviewBox *surface() const { return m_preview; }
    // The point under a position of the surface (the centre is the point itself).
    QPointF pointAt(QPointF position) const;
    void moveTo(QPointF point);
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MapPageArgs m_args;
    // The opener's callback, taken when the page opens.
    std::optional<PendingRouteResult> m_result;
    QPointF m_point;
    MapController *m_map;
    MapPreviewBox *m_preview;
    AppButton *m_confirm;
};

// The builder of the route's page: reads its "query" text as the page's arguments.
QWidget *buildMapPickPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
