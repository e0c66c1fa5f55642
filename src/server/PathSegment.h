#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace dv {

// An id or a link the user or the server gave, as exactly one segment of a request path:
// every character outside the unreserved set is percent-encoded, so "a/b" stays one segment
// and "?" or "#" start no query. None for an empty text, "." and "..": the first would
// address the collection ("contact/"), the others a parent path, each with the user's token.
std::optional<QString> pathSegment(QStringView text);

// `prefix` followed by the one segment of `text`; none where `pathSegment` gives none.
std::optional<QString> pathWithSegment(QStringView prefix, QStringView text);

} // namespace dv
