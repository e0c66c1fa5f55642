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
    return host->findChild<ProvidedObjects *>(QStringLiteral("dv_provided"), Qt::FindDirectChildrenOnly);
}

QList<QPointer<QObject>> &globalObjects()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

bool visitList(const QList<QPointer<QObject>> &objects, const std::function<bool(QObject *)> &visitor)
{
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

void DependencyScope::visit(const QWidget *context, const std::function<bool(QObject *)> &visitor)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (const ProvidedObjects *provided = providedAt(w)) {
            if (visitList(provided->objects, visitor))
                return;
        }
    }
    visitList(globalObjects(), visitor);
}

} // namespace dv
