/*
 * Checks which image address stands for a user: the user's own if it is set and not empty, else
 * the default picture.
 */
#include "common/media/AppImage.h"
#include "store/entities/User.h"

#include <gtest/gtest.h>

namespace dv {
namespace {

TEST(ProfileImage, UsersImageElseTheDefaultPicture)
{
    AppImage::setDefaultProfilePictureUrl(QUrl(QStringLiteral("https://media.example/profile.webp")));
    const QString fallback = QStringLiteral("https://media.example/profile.webp");
    struct Case {
        const char *name;
        bool hasUser;
        std::optional<QString> image;
        QString expected;
    };
    // An empty QString is a set optional, unlike std::nullopt, so a has_value() test alone would
    // not send the third case to the default.
    const Case cases[] = {
        {"no user", false, std::nullopt, fallback},
        {"no image", true, std::nullopt, fallback},
        {"empty image", true, QString(), fallback},
        {"own image", true, QStringLiteral("https://media.example/u/7.jpg"), QStringLiteral("https://media.example/u/7.jpg")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        User user;
        user.image = c.image;
        EXPECT_EQ(profileImageUrlOrDefault(c.hasUser ? &user : nullptr), c.expected);
    }
    // The default is static, so it is cleared for tests that run later.
    AppImage::setDefaultProfilePictureUrl(QUrl());
}

} // namespace
} // namespace dv
