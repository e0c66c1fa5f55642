#include "RoutePageTable.h"

#include "account/LoginPage.h"
#include "shell/RoutePages.h"
#include "shell/splash/SplashPage.h"

namespace dv {

// One line per built screen, in the route table's order:
//     RoutePages::add(u"login", &buildLoginPage);
// where the builder is QWidget *(const RouteRequest &request, QWidget *parent) and reads
// its parameter from request.value (routeText, routeFlag, routeInteger, ...).
void registerRoutePages()
{
    RoutePages::add(u"splash", &buildSplashPage);
    RoutePages::add(u"login", &buildLoginPage);
}

} // namespace dv
