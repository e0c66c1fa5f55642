/*
 * Covers the registry through which screens hear about named events. A callback is subscribed
 * under an event name and an owner key, publish runs the event's callbacks in subscription order,
 * and removing an owner takes its callbacks away. The registry also keeps the last value of an
 * event for as long as the event has listeners. Several tests change the registry from inside a
 * running callback, where the effect on the current round matters. The fixture's log records calls
 * in order, so comparing it checks both who ran and when.
 */
#include "common/state/PageEventRegistry.h"

#include <QtCore/QStringList>
#include <QtCore/QThreadPool>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using namespace dv;
using namespace Qt::StringLiterals;

// A registry and a log of which callback ran with which value.
class PageEvents : public ::testing::Test {
protected:
    // Makes a callback that writes its name and the value as text, so publishing 5 to the callback
    // named a logs a=5. It also expects an empty reply, so it suits plain publications that ask
    // for no answer.
    EventCallback recorder(const QString &name)
    {
        return makeEventCallback([this, name](const QVariant &value, const EventReply &reply) {
            log.append(name + u'=' + value.toString());
            EXPECT_FALSE(reply);
        });
    }

    PageEventRegistry registry;
    QStringList log;
};

TEST_F(PageEvents, PublishCallsEveryListenerInOrderWithTheValue)
{
    registry.subscribe(u"task_notify"_s, recorder(u"a"_s), u"o1"_s);
    registry.subscribe(u"task_notify"_s, recorder(u"b"_s), u"o2"_s);
    // Listens to another event, so it must leave no trace in the log.
    registry.subscribe(u"note_notify"_s, recorder(u"c"_s), u"o2"_s);
    registry.publish(u"task_notify"_s, 5);
    EXPECT_EQ(log, (QStringList{u"a=5"_s, u"b=5"_s}));
}

TEST_F(PageEvents, APublicationWithoutValueKeepsTheLastOne)
{
    registry.subscribe(u"online_changed"_s, recorder(u"a"_s), u"o"_s);
    registry.publish(u"online_changed"_s, true);
    // Without a value the stored true is delivered again, which is why the log holds it twice
    // before false arrives.
    registry.publish(u"online_changed"_s);
    registry.publish(u"online_changed"_s, false);
    EXPECT_EQ(log, (QStringList{u"a=true"_s, u"a=true"_s, u"a=false"_s}));
}

// A long list or map is freed elsewhere when the bus lets go of it: what listeners kept
// stays whole, and the same long value published again still reaches every listener.
TEST_F(PageEvents, LongPayloadsReplacedOrDroppedLeaveTheListenersTheirCopies)
{
    // The mark shifts all 5000 numbers, so maps with marks 0 and 1 differ, while two maps built
    // with the same mark are equal but separate.
    const auto longMap = [](int mark) {
        QVariantList entries;
        for (int i = 0; i < 5000; ++i)
            entries.append(i + mark);
        return QVariantMap{{u"type"_s, u"action"_s}, {u"action"_s, entries}};
    };
    std::vector<QVariantMap> kept;
    registry.subscribe(u"property_notify"_s,
                       makeEventCallback([&](const QVariant &value, const EventReply &) { kept.push_back(value.toMap()); }),
                       u"o"_s);
    registry.publish(u"property_notify"_s, longMap(0));
    // Equal to the value already stored, yet the listener must run again; the count of three below
    // depends on it.
    registry.publish(u"property_notify"_s, longMap(0));
    registry.publish(u"property_notify"_s, longMap(1));
    // Stops the test here if a call is missing, because the elements are read by index further
    // down.
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(registry.notifier(u"property_notify"_s)->value(), QVariant(longMap(1)));
    registry.removeOwner(u"o"_s);
    // Lets work on the global pool finish first, so the comparisons below see the kept maps after
    // any release there is done.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(kept[0], longMap(0));
    EXPECT_EQ(kept[1], longMap(0));
    EXPECT_EQ(kept[2], longMap(1));
}

TEST_F(PageEvents, EmptyNamesDoNothing)
{
    registry.subscribe(QString(), recorder(u"a"_s), u"o"_s);
    registry.publish(QString(), 1);
    // An empty name creates no event at all, so the subscription above is dropped and the
    // publication finds nobody.
    EXPECT_FALSE(registry.hasEvent(QString()));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PageEvents, ACallbackSubscribedTwiceRunsTwiceButIsOwnedOnce)
{
    const EventCallback a = recorder(u"a"_s);
    // The same callback object is used in both calls. The event lists it twice, so it runs twice,
    // while the owner's own list holds it once.
    registry.subscribe(u"e"_s, a, u"o"_s).subscribe(u"e"_s, a, u"o"_s);
    EXPECT_EQ(registry.callbacksOf(u"o"_s).size(), 1);
    registry.publish(u"e"_s, 1);
    EXPECT_EQ(log.size(), 2);
}

TEST_F(PageEvents, RemovingOneOwnerLeavesTheOthersWorking)
{
    registry.subscribe(u"task_notify"_s, recorder(u"a"_s), u"o1"_s);
    registry.subscribe(u"task_notify"_s, recorder(u"b"_s), u"o2"_s);
    // The event survives because o2 still listens to it.
    registry.removeOwner(u"o1"_s);
    EXPECT_TRUE(registry.hasEvent(u"task_notify"_s));
    EXPECT_FALSE(registry.hasOwner(u"o1"_s));
    registry.publish(u"task_notify"_s, 1);
    EXPECT_EQ(log, QStringList{u"b=1"_s});
}

TEST_F(PageEvents, RemovingTheLastOwnerDropsTheEventAndItsValue)
{
    registry.subscribe(u"district_notify"_s, recorder(u"a"_s), u"o"_s);
    registry.publish(u"district_notify"_s, 7);
    ASSERT_NE(registry.notifier(u"district_notify"_s), nullptr);
    EXPECT_EQ(registry.notifier(u"district_notify"_s)->value(), QVariant(7));
    // This was the event's sole listener, so the event goes and takes the stored 7 with it.
    registry.removeOwner(u"o"_s);
    EXPECT_FALSE(registry.hasEvent(u"district_notify"_s));

    // A later subscriber starts from no value.
    registry.subscribe(u"district_notify"_s, recorder(u"b"_s), u"p"_s);
    // An invalid QVariant means nothing has been published since the event was created anew; the
    // old 7 must not show up here.
    EXPECT_FALSE(registry.notifier(u"district_notify"_s)->value().isValid());
}

TEST_F(PageEvents, OneCallbackUnderTwoOwnersLeavesWithEither)
{
    const EventCallback shared = recorder(u"s"_s);
    registry.subscribe(u"e"_s, shared, u"o1"_s);
    registry.subscribe(u"e"_s, shared, u"o2"_s);
    registry.subscribe(u"e"_s, recorder(u"x"_s), u"o3"_s);
    // The shared callback is on the event twice, and this takes away one of the two entries,
    // whichever owner asked for it.
    registry.removeOwner(u"o1"_s);
    registry.publish(u"e"_s, 1);
    // One removal per notifier: the second subscription of the shared callback stays.
    EXPECT_EQ(log, (QStringList{u"s=1"_s, u"x=1"_s}));
    log.clear();
    registry.removeOwner(u"o2"_s);
    registry.publish(u"e"_s, 2);
    EXPECT_EQ(log, QStringList{u"x=2"_s});
}

TEST_F(PageEvents, AThrowingCallbackIsSkippedSilently)
{
    registry.subscribe(u"e"_s, recorder(u"a"_s), u"o"_s);
    // Two kinds of throw stand between two recorders, so the second recorder proves that the round
    // goes on after both.
    registry.subscribe(u"e"_s, makeEventCallback([](const QVariant &, const EventReply &) {
                           throw std::runtime_error("broken screen");
                       }),
                       u"o"_s);
    // An int is not a std::exception, so catching that type alone would let this one escape from
    // publish.
    registry.subscribe(u"e"_s, makeEventCallback([](const QVariant &, const EventReply &) { throw 42; }), u"o"_s);
    registry.subscribe(u"e"_s, recorder(u"b"_s), u"o"_s);
    EXPECT_NO_THROW(registry.publish(u"e"_s, 1));
    EXPECT_EQ(log, (QStringList{u"a=1"_s, u"b=1"_s}));
}

TEST_F(PageEvents, ACallbackRemovingItsOwnerSkipsTheRestOfThatOwner)
{
    registry.subscribe(u"e"_s, recorder(u"before"_s), u"other"_s);
    registry.subscribe(u"e"_s, makeEventCallback([this](const QVariant &, const EventReply &) {
                           log.append(u"leaving"_s);
                           // Removes the owner of the running callback in the middle of a round.
                           // mine-later has not had its turn yet and must be skipped, while
                           // other-later still runs.
                           registry.removeOwner(u"mine"_s);
                       }),
                       u"mine"_s);
    registry.subscribe(u"e"_s, recorder(u"mine-later"_s), u"mine"_s);
    registry.subscribe(u"e"_s, recorder(u"other-later"_s), u"other"_s);
    registry.publish(u"e"_s, 1);
    EXPECT_EQ(log, (QStringList{u"before=1"_s, u"leaving"_s, u"other-later=1"_s}));
}

TEST_F(PageEvents, ACallbackDroppingTheWholeEventEndsTheRound)
{
    registry.subscribe(u"e"_s, makeEventCallback([this](const QVariant &, const EventReply &) {
                           log.append(u"dropping"_s);
                           // Here the event itself goes away during its round, so the listener of
                           // o2 does not run although its owner did nothing.
                           registry.removeEvent(u"e"_s);
                       }),
                       u"o1"_s);
    registry.subscribe(u"e"_s, recorder(u"later"_s), u"o2"_s);
    registry.publish(u"e"_s, 1);
    EXPECT_EQ(log, QStringList{u"dropping"_s});
    // Its listeners left their owners, and owners left empty are forgotten.
    EXPECT_FALSE(registry.hasOwner(u"o1"_s));
    EXPECT_FALSE(registry.hasOwner(u"o2"_s));
}

TEST_F(PageEvents, CallbacksAddedDuringARoundWaitForTheNext)
{
    registry.subscribe(u"e"_s, makeEventCallback([this](const QVariant &, const EventReply &) {
                           log.append(u"adding"_s);
                           // The new listener joins the event at once but is left out of the
                           // running round, so the value 1 does not reach it. Otherwise a callback
                           // that subscribes on each call could keep a round going.
                           registry.subscribe(u"e"_s, recorder(u"new"_s), u"o2"_s);
                       }),
                       u"o1"_s);
    registry.publish(u"e"_s, 1);
    EXPECT_EQ(log, QStringList{u"adding"_s});
}

TEST_F(PageEvents, RemovingUnknownOwnersAndEventsChangesNothing)
{
    registry.subscribe(u"e"_s, recorder(u"a"_s), u"o"_s);
    // Removing something that was not registered is harmless, so callers need not check first.
    registry.removeOwner(u"nobody"_s);
    registry.removeEvent(u"nothing"_s);
    EXPECT_FALSE(registry.hasOwner(u"nobody"_s));
    registry.publish(u"e"_s, 1);
    EXPECT_EQ(log, QStringList{u"a=1"_s});
}

TEST(PageEventOwnerKeys, KeysAreUniqueAndKeepTheirPrefix)
{
    // The first prefix has no underscore at its end and gets one, while the third already ends in
    // one and must not get a second. The two equal prefixes still give different keys.
    const QString a = PageEventRegistry::uniqueOwnerKey(u"district_page");
    const QString b = PageEventRegistry::uniqueOwnerKey(u"district_page");
    const QString c = PageEventRegistry::uniqueOwnerKey(u"file_list_page_");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(u"district_page_"_s));
    EXPECT_TRUE(c.startsWith(u"file_list_page_"_s));
    EXPECT_FALSE(c.startsWith(u"file_list_page__"_s));
}

TEST(PageEventOwnerKeys, TwoScreensOfOneKindStayApart)
{
    PageEventRegistry registry;
    int first = 0;
    int second = 0;
    // Both keys come from one prefix, as with two open screens of the same kind. If they were
    // equal, removing the first would silence the second as well.
    const QString one = PageEventRegistry::uniqueOwnerKey(u"district_page");
    const QString two = PageEventRegistry::uniqueOwnerKey(u"district_page");
    registry.subscribe(u"district_notify"_s, makeEventCallback([&](const QVariant &, const EventReply &) { ++first; }), one);
    registry.subscribe(u"district_notify"_s, makeEventCallback([&](const QVariant &, const EventReply &) { ++second; }), two);
    registry.removeOwner(one);
    // Published without a value and with none stored, the event still reaches the remaining
    // listener.
    registry.publish(u"district_notify"_s);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(PageEventRegistryInstance, OnePerThread)
{
    // Repeated calls on one thread must return the same object, or subscribers and publishers
    // would end up on different registries.
    EXPECT_EQ(&PageEventRegistry::instance(), &PageEventRegistry::instance());
}

} // namespace
