/*
 * Checks how objects are looked up through the widget tree and how views are rebuilt or told to
 * reload. A test provides an object at a widget, or for the whole application, and then asks for
 * it by type from a widget further down. The answer comes from the nearest provider on the way up,
 * with an overlay's opener taken before its parents and the application-wide objects last. The
 * restart tests build a view through a callback and compare it before and after a restart, and the
 * notifier test counts reloads per listener.
 */
#include "common/routing/AppRestartScope.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/UiRefreshNotifier.h"

#include "QtPrinters.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using namespace dv;
using namespace Qt::StringLiterals;

// Session and Holder have no members because only their types matter: a lookup for one must not
// return an object of the other.
class Session : public QObject {
    Q_OBJECT
};
class Holder : public QObject {
    Q_OBJECT
};

TEST(DependencyScope, TheNearestProvidedObjectWins)
{
    Session outer;
    Session inner;
    QWidget root;
    auto *middle = new QWidget(&root);
    auto *leaf = new QWidget(middle);
    DependencyScope::provide(&root, &outer);
    EXPECT_EQ(DependencyScope::find<Session>(leaf), &outer);
    DependencyScope::provide(middle, &inner);
    EXPECT_EQ(DependencyScope::find<Session>(leaf), &inner);
    EXPECT_EQ(DependencyScope::find<Session>(&root), &outer);
    // Sessions are provided at two levels above the leaf, yet a lookup for another type gives null
    // instead of the nearest object.
    EXPECT_EQ(DependencyScope::find<Holder>(leaf), nullptr);
    // Withdrawing the nearer object uncovers the outer one again, so providing at an inner widget
    // hides the outer entry and does not replace it.
    DependencyScope::withdraw(middle, &inner);
    EXPECT_EQ(DependencyScope::find<Session>(leaf), &outer);
}

TEST(DependencyScope, AnOverlayFindsWhatItsOpenerFinds)
{
    // A dialog hangs on its window, beside the page that opened it: it finds the page's
    // session, and the window's own objects once the page is gone.
    Session pages;
    Session window;
    QWidget root;
    DependencyScope::provide(&root, &window);
    auto *scope = new QWidget(&root);
    DependencyScope::provide(scope, &pages);
    auto *page = new QWidget(scope);
    auto *overlay = new QWidget(&root);
    auto *inside = new QWidget(overlay);
    // Without an opener the overlay is only a child of root, so the search goes from inside to
    // overlay to root and passes by scope.
    EXPECT_EQ(DependencyScope::find<Session>(inside), &window);
    DependencyScope::setOpener(overlay, page);
    EXPECT_EQ(DependencyScope::find<Session>(inside), &pages);
    // A second overlay opened from inside the first one reaches the page through it.
    auto *second = new QWidget(&root);
    DependencyScope::setOpener(second, inside);
    EXPECT_EQ(DependencyScope::find<Session>(second), &pages);
    // An opener inside the overlay itself is no way out.
    DependencyScope::setOpener(overlay, inside);
    EXPECT_EQ(DependencyScope::find<Session>(inside), &window);
    DependencyScope::setOpener(overlay, page);
    // Deleting the page also ends the overlay's link to it, and the lookup falls back to the
    // overlay's own parents.
    delete page;
    EXPECT_EQ(DependencyScope::find<Session>(inside), &window);
}

TEST(DependencyScope, ObjectsForTheWholeApplicationComeLast)
{
    Holder global;
    Holder local;
    QWidget root;
    DependencyScope::provideGlobally(&global);
    EXPECT_EQ(DependencyScope::find<Holder>(&root), &global);
    DependencyScope::provide(&root, &local);
    EXPECT_EQ(DependencyScope::find<Holder>(&root), &local);
    // Global objects outlive a single widget tree, so this one is taken back before the local
    // variable it points to is destroyed.
    DependencyScope::withdrawGlobally(&global);
}

TEST(DependencyScope, ADestroyedObjectIsNoLongerFound)
{
    QWidget root;
    {
        Session session;
        DependencyScope::provide(&root, &session);
    }
    EXPECT_EQ(DependencyScope::find<Session>(&root), nullptr);
}

TEST(DependencyScope, AFieldSetOnlyOnce)
{
    Session first;
    Session second;
    SetOnce<Session> field;
    EXPECT_FALSE(field.isSet());
    EXPECT_TRUE(field.set(&first));
    // The second set is refused and reports false, and the first pointer stays in place.
    EXPECT_FALSE(field.set(&second));
    EXPECT_EQ(field.get(), &first);
}

TEST(AppRestartScope, RestartBuildsEverythingAgainWithTheSameSession)
{
    Session session;
    int builds = 0;
    // QPointer turns null when its widget is deleted, which lets the test see that the old view is
    // really gone.
    QList<QPointer<QWidget>> views;
    AppRestartScope scope(&session, [&](QWidget *parent) {
        ++builds;
        auto *view = new QWidget(parent);
        views.append(view);
        return view;
    });
    // The scope builds its view in its constructor, so one build has happened before any restart.
    ASSERT_EQ(builds, 1);
    EXPECT_EQ(DependencyScope::find<Session>(views[0]), &session);
    const quint64 key = scope.restartKey();

    AppRestartScope::restart();
    // An object passed to deleteLater goes only when its DeferredDelete event is delivered. No
    // event loop runs here, so the test delivers it by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(builds, 2);
    EXPECT_NE(scope.restartKey(), key);
    EXPECT_TRUE(views[0].isNull());
    ASSERT_FALSE(views[1].isNull());
    EXPECT_EQ(scope.view(), views[1]);
    EXPECT_EQ(DependencyScope::find<Session>(views[1]), &session);
}

TEST(AppRestartScope, RestartWithoutAScopeDoesNothing)
{
    // A scope left over from another test would be rebuilt by the call below, so the test stops
    // here if one is current.
    ASSERT_EQ(AppRestartScope::current(), nullptr);
    AppRestartScope::restart();
    SUCCEED();
}

TEST(UiRefreshNotifier, EveryNotificationReloadsEveryListeningPage)
{
    UiRefreshNotifier notifier;
    QObject mainPage;
    QObject bindersPage;
    int mainLoads = 0;
    int binderLoads = 0;
    notifier.listen(&mainPage, [&] { ++mainLoads; });
    notifier.listen(&bindersPage, [&] { ++binderLoads; });
    notifier.notify();
    notifier.notify();
    EXPECT_EQ(mainLoads, 2);
    EXPECT_EQ(binderLoads, 2);
}

} // namespace

#include "DependencyScopeTest.moc"
