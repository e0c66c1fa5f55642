/*
 * Finds a widget's navigator by walking up its parents, and turns route names into paths through
 * one replaceable, process-wide resolver.
 */
#include "common/routing/PageNavigator.h"

#include <QtWidgets/QWidget>

namespace dv {

namespace {
RoutePaths::Resolver &resolver()
{
    static RoutePaths::Resolver r;
    return r;
}
} // namespace

PageNavigator *PageNavigator::of(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        // PageNavigator is no QObject, so only dynamic_cast can get from the widget to it.
        if (auto *navigator = dynamic_cast<PageNavigator *>(const_cast<QWidget *>(w)))
            return navigator;
    }
    return nullptr;
}

void RoutePaths::setResolver(Resolver r)
{
    resolver() = std::move(r);
}

QString RoutePaths::pathOf(const QString &routeName)
{
    if (resolver())
        return resolver()(routeName);
    return u'/' + routeName;
}

} // namespace dv
