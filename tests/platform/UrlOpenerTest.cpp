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

TEST(UrlOpener, MailAddressesKeepOnlyTheMessageFields)
{
    struct Case {
        const char *address;
        const char *launched;
    };
    const Case cases[] = {
        {"mailto:a@b.example?attach=/home/user/.ssh/id_rsa", "mailto:a@b.example"},
        {"mailto:a@b.example?subject=Hi&attach=/x&body=Text", "mailto:a@b.example?subject=Hi&body=Text"},
        {"mailto:a@b.example?cc=c@d.example&bcc=e@f.example", "mailto:a@b.example?cc=c@d.example&bcc=e@f.example"},
        // Keys compare without case and after decoding.
        {"mailto:a@b.example?Subject=Hi&ATTACH=/x&Attachment=/y", "mailto:a@b.example?Subject=Hi"},
        {"MAILTO:a@b.example?%61ttach=/x&cc=c@d.example", "mailto:a@b.example?cc=c@d.example"},
        {"mailto:a@b.example?to=x@y.example&attach&bcc=e@f.example", "mailto:a@b.example?bcc=e@f.example"},
        // An encoded "&" inside a value is part of the value, not a new key.
        {"mailto:a@b.example?subject=a%26attach%3D/x", "mailto:a@b.example?subject=a%26attach%3D/x"},
        {"mailto:a@b.example?body=%D8%B3%D9%84%D8%A7%D9%85", "mailto:a@b.example?body=%D8%B3%D9%84%D8%A7%D9%85"},
        {"mailto:a@b.example?", "mailto:a@b.example"},
        {"mailto:a@b.example", "mailto:a@b.example"},
        // Only mail addresses are filtered.
        {"https://example.com/?attach=x", "https://example.com/?attach=x"},
    };
    QList<QUrl> launched;
    UrlOpener::setLauncher([&](const QUrl &url) { launched.append(url); return true; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        launched.clear();
        ASSERT_TRUE(UrlOpener::open(QString::fromUtf8(c.address)));
        ASSERT_EQ(launched.size(), 1);
        EXPECT_EQ(launched[0].toString(QUrl::FullyEncoded), QString::fromUtf8(c.launched));
    }
    UrlOpener::setLauncher({});
}
