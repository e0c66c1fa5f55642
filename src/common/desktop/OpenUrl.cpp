/*
 * Passes the address on to UrlOpener unchanged and returns no result.
 */
#include "OpenUrl.h"

#include "platform/UrlOpener.h"

namespace dv {

void openUrl(const QString &address)
{
    UrlOpener::open(address);
}

} // namespace dv
