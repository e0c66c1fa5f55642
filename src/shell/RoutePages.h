#pragma once

#include "shell/RouteTable.h"

#include <QtCore/QString>

#include <functional>

class QWidget;

namespace dv {

// What a page builder receives: the route, the full location it was opened at and its
// decoded parameter.
struct RouteRequest {
    const RouteEntry *route = nullptr;
    QString location;
    RouteValue value;
    RouterKind router = RouterKind::main;
};

using RoutePageBuilder = std::function<QWidget *(const RouteRequest &request, QWidget *parent)>;

// The screens of the routes, by route name. A feature registers its page once at
// start-up (src/app/RoutePageTable.cpp); a route without a page opens the placeholder
// that says the screen is not available yet. One builder serves both routers.
class RoutePages {
public:
    // Replaces any builder registered before for the name; an unknown name is refused.
    static bool add(QStringView routeName, RoutePageBuilder builder);
    static void remove(QStringView routeName);
    static bool has(QStringView routeName);
    // Forgets every builder (tests).
    static void clear();

    // The route's page, or the placeholder.
    static QWidget *build(const RouteRequest &request, QWidget *parent);
};

// The page of a route whose screen is not built yet.
QWidget *buildNotAvailablePage(const RouteRequest &request, QWidget *parent);
inline constexpr QStringView kNotAvailableText = u"این بخش هنوز در دسترس نیست.";
inline constexpr QStringView kNotAvailableTitle = u"به‌زودی";

} // namespace dv
