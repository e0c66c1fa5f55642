#include "store/model/StoredFields.h"

#include "platform/TokenProtection.h"

#include <QtCore/QDebug>

namespace dv::model {

std::optional<QString> sealText(const std::optional<QString> &plain)
{
    if (!plain)
        return std::nullopt;
    return TokenProtection::current()->seal(*plain);
}

std::optional<QString> unsealText(const std::optional<QString> &sealed, const char *what)
{
    if (!sealed)
        return std::nullopt;
    auto plain = TokenProtection::current()->unseal(*sealed);
    if (!plain)
        // Never the value itself: the account simply has to sign in again.
        qWarning().noquote() << "store: a stored" << what << "could not be unsealed and reads as none";
    return plain;
}

} // namespace dv::model
