/*
 * Turns outside text into one percent-encoded path segment, refusing texts that would change which
 * path is addressed.
 */
#include "server/PathSegment.h"

#include <QtCore/QUrl>

namespace dv {

std::optional<QString> pathSegment(QStringView text)
{
    // Dots are unreserved and would pass the encoding unchanged, so these must be refused
    // beforehand.
    if (text.isEmpty() || text == u"." || text == u"..")
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(text.toString()));
}

std::optional<QString> pathWithSegment(QStringView prefix, QStringView text)
{
    std::optional<QString> segment = pathSegment(text);
    if (!segment)
        return std::nullopt;
    return prefix.toString() + *segment;
}

} // namespace dv
