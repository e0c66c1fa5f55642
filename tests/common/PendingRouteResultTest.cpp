#include "common/routing/PageNavigator.h"
#include "common/routing/PendingRouteResult.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointF>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

using namespace dv;

namespace {

// A navigator whose pages are callbacks: a page takes the slot's callback when it
// opens, as real pages do, and closes when the test says so.
class StubNavigator : public QWidget, public PageNavigator {
    Q_OBJECT
public:
    QCoro::Task<QVariant> push(QString location) override
    {
        locations.append(location);
        taken.push_back(takePendingRouteResult());
        co_await qCoro(this, &StubNavigator::closedTop);
        co_return QVariant();
    }
    bool canGoBack() const override { return true; }
    QCoro::Task<bool> maybeGoBack() override { co_return true; }
    void goBack(const QVariant & = QVariant()) override { Q_EMIT closedTop(); }

    // The page on top hands back its value and closes.
    void finish(const QVariant &value)
    {
        const auto callback = taken.back();
        taken.pop_back();
        if (callback)
            (*callback)(value);
        goBack();
        QCoreApplication::processEvents();
    }

    QStringList locations;
    std::vector<std::optional<PendingRouteResult>> taken;

Q_SIGNALS:
    void closedTop();
};

class PendingRouteResultTest : public ::testing::Test {
protected:
    void TearDown() override { pendingRouteResult().reset(); }
    StubNavigator navigator;
};

} // namespace

TEST_F(PendingRouteResultTest, TheOpenedPageTakesTheCallbackAndTheNextPageNeverHearsIt)
{
    QStringList sent;
    auto first = pushRouteForResult(&navigator, QStringLiteral("friend"), {},
                                    routeResultOf<QStringList>([&](const QStringList &ids) { sent += ids; }));
    // The page has it; the slot is empty while the page is open.
    ASSERT_EQ(navigator.taken.size(), 1u);
    EXPECT_TRUE(navigator.taken.front().has_value());
    EXPECT_FALSE(pendingRouteResult().has_value());
    navigator.finish(QStringList{QStringLiteral("a-reza")});
    EXPECT_EQ(sent, QStringList{QStringLiteral("a-reza")});

    // A page opened later without a callback of its own hears nothing.
    auto second = pushRouteForResult(&navigator, QStringLiteral("file"), {}, {});
    ASSERT_EQ(navigator.taken.size(), 1u);
    EXPECT_FALSE(navigator.taken.front().has_value());
    navigator.finish(QStringList{QStringLiteral("x")});
    EXPECT_EQ(sent, QStringList{QStringLiteral("a-reza")});
}

TEST_F(PendingRouteResultTest, ACallbackIgnoresValuesOfAnotherType)
{
    int heard = 0;
    const PendingRouteResult callback = routeResultOf<QStringList>([&](const QStringList &) { ++heard; });
    for (const QVariant &value : {QVariant(), QVariant(QStringLiteral("a-reza")), QVariant(QPointF(1, 2)),
                                  QVariant(42), QVariant(QVariantList{QStringLiteral("a")})}) {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        callback(value);
        EXPECT_EQ(heard, 0);
    }
    callback(QStringList{});
    EXPECT_EQ(heard, 1);
}

TEST_F(PendingRouteResultTest, TheOpenerClearsOnlyItsOwnCallbackWhenItsPageReturns)
{
    int stale = 0;
    int fresh = 0;
    // A page that never takes its callback (not built yet): the opener clears it.
    struct NoTake : StubNavigator {
        QCoro::Task<QVariant> push(QString location) override
        {
            locations.append(location);
            co_await qCoro(this, &StubNavigator::closedTop);
            co_return QVariant();
        }
    } lazy;
    auto opened = pushRouteForResult(&lazy, QStringLiteral("map"), {}, [&](const QVariant &) { ++stale; });
    ASSERT_TRUE(pendingRouteResult().has_value());
    lazy.goBack();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pendingRouteResult().has_value());

    // Another opener's callback, put there while the page was open, stays.
    auto again = pushRouteForResult(&lazy, QStringLiteral("map"), {}, [&](const QVariant &) { ++stale; });
    pendingRouteResult() = [&](const QVariant &) { ++fresh; };
    lazy.goBack();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pendingRouteResult().has_value());
    (*pendingRouteResult())(QVariant());
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(stale, 0);
}

TEST_F(PendingRouteResultTest, TakingAnEmptySlotGivesNothing)
{
    EXPECT_FALSE(takePendingRouteResult().has_value());
    pendingRouteResult() = PendingRouteResult();
    EXPECT_FALSE(takePendingRouteResult().has_value());
    EXPECT_FALSE(pendingRouteResult().has_value());
}

#include "PendingRouteResultTest.moc"
