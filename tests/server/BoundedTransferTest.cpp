#include "server/BoundedTransfer.h"

#include <QtCore/QTimer>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace dv;

namespace {

// A reply whose body piles up without readyRead, as Qt's does while its network thread
// outruns a busy interface thread. It ends when the test ends it, or when aborted.
class SilentReply : public QNetworkReply {
public:
    SilentReply()
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void pile(const QByteArray &bytes)
    {
        m_pending += bytes;
        m_piled += bytes.size();
    }
    void end()
    {
        setFinished(true);
        Q_EMIT finished();
    }
    qint64 piled() const { return m_piled; }
    bool aborted() const { return m_aborted; }

    void abort() override
    {
        m_aborted = true;
        m_pending.clear();
        setError(OperationCanceledError, QStringLiteral("aborted"));
        close();
        end();
    }
    qint64 bytesAvailable() const override { return m_pending.size() + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, n);
        return n;
    }

private:
    QByteArray m_pending;
    qint64 m_piled = 0;
    bool m_aborted = false;
};

} // namespace

// The cap holds on what has come, whether or not Qt said so: an answer that piles up
// unsignalled is still cut near the cap, and one that ends below it comes whole.
TEST(ReceiveCapped, TheCapHoldsWithoutReadyRead)
{
    constexpr qint64 kCap = 1 << 20;
    constexpr qint64 kPiece = 64 * 1024;
    struct Case {
        const char *name;
        qint64 total; // -1: "never" ends (at 64 MiB, so that a missed cap fails rather than hangs)
        bool whole;
    };
    const Case cases[] = {
        {"endless", -1, false},
        {"just past the cap", kCap + 1, false},
        {"at the cap", kCap, true},
        {"small", 100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SilentReply reply;
        QTimer feed;
        feed.setInterval(1);
        QObject::connect(&feed, &QTimer::timeout, &reply, [&] {
            if (reply.isFinished())
                return;
            const qint64 total = c.total >= 0 ? c.total : 64 * kCap;
            const qint64 piece = std::min(kPiece, total - reply.piled());
            if (piece > 0)
                reply.pile(QByteArray(int(piece), 'x'));
            if (reply.piled() == total)
                reply.end();
        });
        feed.start();
        const std::optional<QByteArray> received = QCoro::waitFor(receiveCapped(reply, kCap));
        feed.stop();
        EXPECT_EQ(received.has_value(), c.whole);
        // An answer that ends soon after the cap may end before a poll sees it.
        if (c.total < 0) {
            EXPECT_TRUE(reply.aborted());
        }
        if (c.whole) {
            EXPECT_FALSE(reply.aborted());
            EXPECT_EQ(received->size(), c.total);
        }
        // Cut within a few pieces of the cap, not after all the answer could bring.
        EXPECT_LT(reply.piled(), 8 * kCap);
    }
}
