/*
 * Exercises the state holder that screens build on: an event given to add is matched by its type
 * to a coroutine handler, which publishes a new state that listeners hear about through the
 * changed signal. Two small holders cover the two kinds of state, one carrying an identity and one
 * compared by its fields. Gates keep handlers waiting at a chosen point, so the tests can close,
 * delete or feed the holder in the meantime. The last tests follow a holder's page event
 * subscriptions until it is closed or destroyed.
 */
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/PageEventRegistry.h"
#include "common/state/ScreenStatuses.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace dv;
using namespace Qt::StringLiterals;

// A wait the test opens by hand, so that handlers can be made to interleave.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The identity is part of the compared fields, so a copied state counts as new even when status
// and files are the same.
struct ListState : FieldEquality<ListState> {
    StateIdentity identity;
    FileListStatus status = FileListStatus::open;
    QStringList files;
    auto equalityFields() const { return std::tie(identity, status, files); }
};

struct SplashState : FieldEquality<SplashState> {
    SplashStatus status = SplashStatus::open;
    int version = 0;
    auto equalityFields() const { return std::tie(status, version); }
};

// The base class is the first element when this is built with braces, which is why the tests write
// an empty pair of braces before the files.
struct Load : FieldEquality<Load> {
    QStringList files;
    auto equalityFields() const { return std::tie(files); }
};
struct Append : FieldEquality<Append> {
    QString file;
    // Borrowed from the test, which must keep the gate alive while the handler waits on it.
    Gate *gate = nullptr;
    auto equalityFields() const { return std::tie(file, gate); }
};
// Events need no equality to be added; this one and SetVersion are plain structs.
struct Fail {};
struct SetVersion {
    int version;
};

class ListBloc : public Bloc<ListState> {
public:
    // The text is the prefix of the holder's owner key, and handlers are registered here so they
    // are in place before the first event arrives.
    ListBloc() : Bloc(ListState(), u"file_list_page_"_s)
    {
        on(&ListBloc::onLoad);
        on(&ListBloc::onAppend);
        on(&ListBloc::onFail);
    }
    using Bloc::subscribePageEvent;

    QStringList failures;

private:
    QCoro::Task<> onLoad(Load event)
    {
        ListState next = state();
        next.status = FileListStatus::normal;
        next.files = event.files;
        publish(std::move(next));
        co_return;
    }
    // The event is taken by value so that the coroutine keeps its own copy across the wait, after
    // the caller's temporary is gone.
    QCoro::Task<> onAppend(Append event)
    {
        // The pointer turns null when the holder is destroyed during the wait. It has to be
        // checked before any member is used, state included.
        QPointer self(this);
        co_await qCoro(event.gate, &Gate::opened);
        if (!self)
            co_return;
        // Re-read the state after the wait: another handler may have published.
        ListState next = state();
        next.files.append(event.file);
        publish(std::move(next));
    }
    QCoro::Task<> onFail(Fail)
    {
        throw std::runtime_error("store closed");
        // Not reached, but it makes the function a coroutine, so the exception travels through the
        // task and not straight out of the call.
        co_return;
    }
    void handlerFailed(const std::exception_ptr &error) override
    {
        // An exception_ptr cannot be inspected directly; rethrowing it here is how the message is
        // recovered.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            failures.append(QString::fromUtf8(e.what()));
        }
    }
};

class SplashBloc : public Bloc<SplashState> {
public:
    SplashBloc() : Bloc(SplashState()) { on(&SplashBloc::onVersion); }

private:
    QCoro::Task<> onVersion(SetVersion event)
    {
        SplashState next = state();
        next.version = event.version;
        publish(next);
        co_return;
    }
};

int countChanges(BlocBase &bloc, int &counter)
{
    // The counter is captured by reference, so tests read their own variable afterwards. The
    // returned number is just the count at the time of connecting.
    QObject::connect(&bloc, &BlocBase::changed, [&counter] { ++counter; });
    return counter;
}

TEST(Bloc, IdentityFirstStatesReachTheScreenEvenWhenUnchanged)
{
    ListBloc bloc;
    int changes = 0;
    countChanges(bloc, changes);
    // Both loads carry the same list, but each handler publishes a copy with a fresh identity, so
    // two changes are counted.
    bloc.add(Load{{}, {u"a"_s}});
    bloc.add(Load{{}, {u"a"_s}});
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(bloc.state().status, FileListStatus::normal);
    EXPECT_EQ(bloc.state().files, QStringList{u"a"_s});
}

TEST(Bloc, FieldStatesEqualToTheCurrentOneAreDropped)
{
    SplashBloc bloc;
    int changes = 0;
    countChanges(bloc, changes);
    // The version is already 0, so the new state equals the current one and nothing is signalled.
    // Of the two 224 events below, the first changes the state and the second is dropped.
    bloc.add(SetVersion{0});
    EXPECT_EQ(changes, 0);
    bloc.add(SetVersion{224});
    bloc.add(SetVersion{224});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bloc.state().version, 224);
}

TEST(Bloc, HandlersInterleaveAndReadTheLatestState)
{
    ListBloc bloc;
    Gate first;
    Gate second;
    // Both appends stop at their gates while the load runs straight through, leaving base. Opening
    // second gives base, two, and opening first then adds one. Had a handler kept the state from
    // before its wait, base would be lost.
    bloc.add(Append{{}, u"one"_s, &first});
    bloc.add(Append{{}, u"two"_s, &second});
    bloc.add(Load{{}, {u"base"_s}});
    second.open();
    QCoreApplication::processEvents();
    first.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(bloc.state().files, (QStringList{u"base"_s, u"two"_s, u"one"_s}));
}

TEST(Bloc, NothingIsAcceptedOrPublishedAfterClosing)
{
    ListBloc bloc;
    Gate gate;
    int changes = 0;
    countChanges(bloc, changes);
    bool closedSignal = false;
    QObject::connect(&bloc, &BlocBase::closed, [&] { closedSignal = true; });
    bloc.add(Append{{}, u"late"_s, &gate});
    // The close completes although the append is still waiting at its gate.
    QCoro::waitFor(bloc.close());
    EXPECT_TRUE(closedSignal);
    EXPECT_TRUE(bloc.isClosed());
    gate.open(); // the waiting handler finishes after the close
    QCoreApplication::processEvents();
    bloc.add(Load{{}, {u"x"_s}});
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(bloc.state().files.isEmpty());
}

TEST(Bloc, AHolderDeletedWhileAHandlerWaitsIsLeftAlone)
{
    auto *bloc = new ListBloc;
    Gate gate;
    bloc->add(Append{{}, u"x"_s, &gate});
    // The handler is still suspended at this point, so its coroutine outlives the holder it was
    // started from.
    delete bloc;
    gate.open(); // must not touch the deleted holder
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST(Bloc, AFailingHandlerReachesTheHolderNotTheSender)
{
    ListBloc bloc;
    EXPECT_NO_THROW(bloc.add(Fail{}));
    EXPECT_EQ(bloc.failures, QStringList{u"store closed"_s});
    // A failure does not stop the holder: later events are still handled.
    bloc.add(Load{{}, {u"still works"_s}});
    EXPECT_EQ(bloc.state().files, QStringList{u"still works"_s});
}

TEST(Bloc, EventsWithoutHandlerAreDropped)
{
    ListBloc bloc;
    int changes = 0;
    countChanges(bloc, changes);
    // ListBloc registered no handler for this event type.
    bloc.add(SetVersion{1});
    EXPECT_EQ(changes, 0);
}

TEST(Bloc, ClosingRemovesOnlyItsOwnSubscriptions)
{
    PageEventRegistry registry;
    ListBloc first;
    ListBloc second;
    int firstCalls = 0;
    int secondCalls = 0;
    // Both holders listen to the same event in one registry, so only their owner keys tell the
    // subscriptions apart.
    first.subscribePageEvent(registry, u"property_notify"_s, [&](const QVariant &) { ++firstCalls; });
    second.subscribePageEvent(registry, u"property_notify"_s, [&](const QVariant &) { ++secondCalls; });
    EXPECT_NE(first.ownerKey(), second.ownerKey());
    EXPECT_TRUE(first.ownerKey().startsWith(u"file_list_page_"_s));

    QCoro::waitFor(first.close());
    registry.publish(u"property_notify"_s, 1);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_FALSE(registry.hasOwner(first.ownerKey()));
}

TEST(Bloc, ADeletedHolderLeavesNoCallbackBehind)
{
    PageEventRegistry registry;
    QString key;
    {
        ListBloc bloc;
        bloc.subscribePageEvent(registry, u"activity_notify"_s, [](const QVariant &) { FAIL(); });
        // Copied out because the key is needed after the holder is gone. The scope ends without a
        // call to close, so destruction alone must remove the subscription.
        key = bloc.ownerKey();
    }
    registry.publish(u"activity_notify"_s, 1);
    EXPECT_FALSE(registry.hasOwner(key));
}

TEST(Bloc, ClosingAHolderThatSubscribedToNothingIsFine)
{
    ListBloc bloc;
    QCoro::waitFor(bloc.close());
    EXPECT_TRUE(bloc.isClosed());
}

} // namespace

#include "BlocTest.moc"
