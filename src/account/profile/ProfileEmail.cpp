/*
 * Checks an e-mail address's form and combines that with its numeric status to choose the field's
 * decoration.
 */
#include "ProfileEmail.h"

#include <QtCore/QRegularExpression>

namespace dv {

bool matchesEmailPattern(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[\w\-\.]+@([\w-]+\.)+[\w-]{2,4}\z)"));
    return pattern.match(address).hasMatch();
}

EmailDecoration emailDecorationFor(std::optional<qint64> status, const std::optional<QString> &address)
{
    const bool matches = address && matchesEmailPattern(*address);
    const qint64 value = status.value_or(-1);
    if (value == 2)
        return matches ? EmailDecoration::verified : EmailDecoration::none;
    if (value == 1)
        return address && !address->isEmpty() ? EmailDecoration::pending : EmailDecoration::none;
    return matches ? EmailDecoration::confirm : EmailDecoration::none;
}

} // namespace dv
