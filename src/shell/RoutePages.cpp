/*
 * Keeps one process-wide map from route name to page builder and turns a route request into a
 * widget. The builder stored under the route's name makes the page, and a centred placeholder
 * takes its place when the request has no route, the route has no builder, or the builder returns
 * null. A builder has to be registered before its route is opened, because a page that is already
 * built is not replaced.
 */
#include "shell/RoutePages.h"

#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/text/AppText.h"

#include <QtWidgets/QVBoxLayout>

#include <map>

namespace dv {

namespace {

// The map is created on first use, so a registration that runs during static initialisation still
// finds it constructed.
std::map<QString, RoutePageBuilder> &builders()
{
    static std::map<QString, RoutePageBuilder> table;
    return table;
}

} // namespace

bool RoutePages::add(QStringView routeName, RoutePageBuilder builder)
{
    // An empty function is refused here because calling it in build() would throw
    // std::bad_function_call.
    if (!findRoute(routeName) || !builder)
        return false;
    builders()[routeName.toString()] = std::move(builder);
    return true;
}

void RoutePages::remove(QStringView routeName)
{
    builders().erase(routeName.toString());
}

bool RoutePages::has(QStringView routeName)
{
    return builders().count(routeName.toString()) > 0;
}

void RoutePages::clear()
{
    builders().clear();
}

QWidget *RoutePages::build(const RouteRequest &request, QWidget *parent)
{
    if (request.route) {
        const auto it = builders().find(request.route->name.toString());
        if (it != builders().end()) {
            // A null result falls through to the placeholder, so a builder may decline a request.
            if (QWidget *page = it->second(request, parent))
                return page;
        }
    }
    return buildNotAvailablePage(request, parent);
}

QWidget *buildNotAvailablePage(const RouteRequest &request, QWidget *parent)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // This stretch and the equal one at the end hold the texts at mid-height.
    column->addStretch(1);
    AppTextOptions message;
    message.size = 20;
    message.bold = true;
    message.align = Qt::AlignCenter;
    column->addWidget(new AppText(kNotAvailableText.toString(), message, body));
    // The route's own name, so that a person can tell which screen is missing.
    AppTextOptions name;
    name.size = 14;
    name.align = Qt::AlignCenter;
    name.color = PaletteSlot::hint;
    name.key = QStringLiteral("routeName");
    column->addSpacing(8);
    // Without a route there is no name, so the requested location is shown, query included.
    column->addWidget(new AppText(request.route ? request.route->name.toString() : request.location, name, body));
    column->addStretch(1);

    PageFrame::Options frame;
    frame.header.title = kNotAvailableTitle.toString();
    frame.body = body;
    PageScaffold::Options scaffold;
    scaffold.key = QStringLiteral("notAvailable");
    scaffold.body = new PageFrame(frame);
    auto *page = new PageScaffold(scaffold, parent);
    page->setObjectName(QStringLiteral("notAvailablePage"));
    return page;
}

} // namespace dv
