/*
 * Accepts valid http or https addresses with a host; QUrl lowercases the scheme, so "HTTP:" passes
 * too.
 */
#include "server/WebAddress.h"

#include <QtCore/QUrl>

namespace dv {

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

} // namespace dv
