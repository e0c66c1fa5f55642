/*
 * Keeps lists of shared objects on widgets and finds them again from a widget outward. Each list
 * and each opener link is a named QObject child of its widget, so it lives exactly as long as the
 * widget does. A search walks from the context upward, jumps from an overlay to its opener, and
 * ends at the application-wide list.
 */
#include "common/routing/DependencyScope.h"

#include <QtCore/QList>

#include <functional>

namespace dv {

namespace {

// The objects provided at one host, kept as a child of the host.
class ProvidedObjects : public QObject {
public:
    explicit ProvidedObjects(QObject *host) : QObject(host) { setObjectName(QStringLiteral("dv_provided")); }
    QList<QPointer<QObject>> objects;
};

ProvidedObjects *providedAt(const QWidget *host)
{
    // Direct children only: a deeper search would also find lists kept by hosts further down and
    // offer their objects to the wrong widgets.
    return host->findChild<ProvidedObjects *>(QStringLiteral("dv_provided"), Qt::FindDirectChildrenOnly);
}

// The widget an overlay was opened from, kept as a child of the overlay.
class OpenerLink : public QObject {
public:
    explicit OpenerLink(QObject *overlay) : QObject(overlay) { setObjectName(QStringLiteral("dv_opener")); }
    QPointer<QWidget> opener;
};

const QWidget *above(const QWidget *widget)
{
    const auto *link = widget->findChild<OpenerLink *>(QStringLiteral("dv_opener"), Qt::FindDirectChildrenOnly);
    // Without a living opener the walk goes on to the parent widget.
    return link && link->opener ? link->opener.data() : widget->parentWidget();
}

QList<QPointer<QObject>> &globalObjects()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

bool visitList(const QList<QPointer<QObject>> &objects, const std::function<bool(QObject *)> &visitor)
{
    // Newest first: with A and then B provided at one host, B is offered first and A only when the
    // visitor refuses B. Destroyed objects read as null and are skipped.
    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        if (objects[i] && visitor(objects[i]))
            return true;
    }
    return false;
}

} // namespace

void DependencyScope::provide(QWidget *host, QObject *object)
{
    Q_ASSERT(host && object);
    ProvidedObjects *provided = providedAt(host);
    if (!provided)
        provided = new ProvidedObjects(host);
    // An object provided again moves to the end, where it is found first, instead of being listed
    // twice.
    provided->objects.removeAll(QPointer<QObject>(object));
    provided->objects.append(object);
}

void DependencyScope::withdraw(QWidget *host, QObject *object)
{
    if (ProvidedObjects *provided = host ? providedAt(host) : nullptr)
        provided->objects.removeAll(QPointer<QObject>(object));
}

void DependencyScope::provideGlobally(QObject *object)
{
    globalObjects().removeAll(QPointer<QObject>(object));
    globalObjects().append(object);
}

void DependencyScope::withdrawGlobally(QObject *object)
{
    globalObjects().removeAll(QPointer<QObject>(object));
}

void DependencyScope::setOpener(QWidget *overlay, QWidget *opener)
{
    Q_ASSERT(overlay);
    // A later call reuses the link, so an overlay has one opener at most.
    auto *link = overlay->findChild<OpenerLink *>(QStringLiteral("dv_opener"), Qt::FindDirectChildrenOnly);
    if (!link)
        link = new OpenerLink(overlay);
    // An opener inside the overlay itself would lead the search in a circle.
    link->opener = opener && opener != overlay && !overlay->isAncestorOf(opener) ? opener : nullptr;
}

void DependencyScope::visit(const QWidget *context, const std::function<bool(QObject *)> &visitor)
{
    for (const QWidget *w = context; w; w = above(w)) {
        if (const ProvidedObjects *provided = providedAt(w)) {
            if (visitList(provided->objects, visitor))
                return;
        }
    }
    visitList(globalObjects(), visitor);
}

} // namespace dv
