#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

// What the e-mail row of the profile shows at its end, from the stored confirmation
// status and the address in the field.
enum class EmailDecoration {
    none,
    verified, // a green check: the address is confirmed
    pending,  // "در انتظار تأیید" and a refresh icon that sends the confirmation again
    confirm,  // the "تأیید" button that sends the confirmation
};

// The whole address must match; the part before the at sign may hold points and
// hyphens, the last label has two to four characters.
bool matchesEmailPattern(const QString &address);

// The status is the stored `email_verified` value (0 not requested, 1 pending,
// 2 verified; anything else is no status).
EmailDecoration emailDecorationFor(std::optional<qint64> status, const std::optional<QString> &address);

} // namespace dv
