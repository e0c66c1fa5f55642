/*
 * Checks that any text put into a URL path is percent-encoded into exactly one segment, and that
 * texts which cannot be a segment give nothing.
 */
#include "TestHelpers.h"

#include "server/PathSegment.h"

#include <QtCore/QUrl>

#include <gtest/gtest.h>

using namespace dv;
using namespace Qt::StringLiterals;
using dv::test::u8;

TEST(PathSegment, AnyTextStaysOneSegmentAndEmptyOrDotTextsGiveNone)
{
    struct Case { const char *in; const char *out; bool none; };
    // The percent sign is encoded as well, so "%2F" becomes "%252F" and decodes to itself, not to
    // a slash. "." and ".." have no encoded form that helps, as URLs resolve them as path steps;
    // ".a" is an ordinary name.
    const Case cases[] = {
        {"64f1a2b3c4d5e6f708091a2b", "64f1a2b3c4d5e6f708091a2b", false},
        {"a/b", "a%2Fb", false},
        {"../setting", "..%2Fsetting", false},
        {"a b?c=1#d", "a%20b%3Fc%3D1%23d", false},
        {"%2F", "%252F", false},
        {"کانال", "%DA%A9%D8%A7%D9%86%D8%A7%D9%84", false},
        {".a", ".a", false},
        {"", "", true},
        {".", "", true},
        {"..", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const std::optional<QString> segment = pathSegment(u8(c.in));
        ASSERT_EQ(!segment, c.none);
        if (!segment)
            continue;
        EXPECT_EQ(*segment, u8(c.out));
        // Read back by a URL, the segment is the whole text and nothing else.
        const QUrl url(u"http://127.0.0.1/v1/contact/"_s + *segment, QUrl::TolerantMode);
        EXPECT_EQ(url.path(QUrl::FullyEncoded), u"/v1/contact/"_s + *segment);
        EXPECT_EQ(QUrl::fromPercentEncoding(segment->toLatin1()), u8(c.in));
    }
    EXPECT_EQ(pathWithSegment(u"contact/", u"a/b"), std::optional<QString>(u"contact/a%2Fb"_s));
    // The refusal is passed on, so no bare "contact/" path comes out.
    EXPECT_EQ(pathWithSegment(u"contact/", u""), std::nullopt);
}
