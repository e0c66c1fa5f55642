#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

using dv::UrlOpener;

namespace {

struct Case {
    const char *address;
    bool opened;
};

const Case kCases[] = {
    {"https://example.com/a?b=1", true},
    {"http://example.com", true},
    {"HTTPS://EXAMPLE.COM", true},
    {"tel:+989120000000", true},
    {"mailto:agent@example.com", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"ftp://example.com/x", false},
    {"intent://scan", false},
    {"tel:", false},
    {"http://", false},
    {"example.com", false},
    {"", false},
};

} // namespace

TEST(UrlOpener, OpensOnlyWebPhoneAndMailAddresses)
{
    QList<QUrl> launched;
    UrlOpener::setLauncher([&](const QUrl &url) { launched.append(url); return true; });
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.address);
        const auto before = launched.size();
        EXPECT_EQ(UrlOpener::open(QString::fromUtf8(c.address)), c.opened);
        EXPECT_EQ(launched.size() - before, c.opened ? 1 : 0);
    }
    UrlOpener::setLauncher({});
}

TEST(UrlOpener, AFailingHandlerIsReportedAsFailure)
{
    UrlOpener::setLauncher([](const QUrl &) { return false; });
    EXPECT_FALSE(UrlOpener::open(QStringLiteral("https://example.com")));
    UrlOpener::setLauncher({});
}
